#pragma once
// The capture thread: camera or looping video file, newest frame kept for the tick.
#include <memory>
#include <string>
#include <vector>

#include "base/platform.h"

namespace pumo {

// Starts a capture thread for the request.
std::unique_ptr<FrameSource> OpenCapture(const CaptureRequest& request);
// Names of the video input devices, in the order deviceIndex counts them.
std::vector<std::string> ListVideoDevices();

}  // namespace pumo
