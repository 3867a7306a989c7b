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

// The largest view. The tick stretches a frame to the view's height with its aspect kept, so a
// frame taller than this holds rows that no view ever shows.
constexpr int kLargestViewWidth = 960;
constexpr int kLargestViewHeight = 720;

struct FrameSize {
  int width = 0, height = 0;
  friend bool operator==(const FrameSize&, const FrameSize&) = default;
};

// The size at which a source's pictures are handed to the tick. A picture up to
// kLargestViewHeight rows high keeps its own size exactly. A taller one is scaled down in the
// capture pipeline to kLargestViewHeight rows, its width scaled by the same factor and
// truncated (at least 1): the largest view's stretch then covers the same columns as with the
// source's own size, and the copy the tick makes no longer grows with the source (an
// 8000 × 6000 picture becomes 960 × 720). Sizes of 0 or less are returned unchanged.
FrameSize DeliveredFrameSize(int sourceWidth, int sourceHeight);

}  // namespace pumo
