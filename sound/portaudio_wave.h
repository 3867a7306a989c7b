#pragma once
// The system's default sound devices as WaveDevices, over PortAudio.
#include "base/wave_device.h"

namespace pumo {

// Opens the default device of the direction (see WaveOpener).
std::unique_ptr<WaveDevice> OpenPortAudioWave(WaveDirection direction, const WaveFormat& format,
                                              std::function<void()> done);

}  // namespace pumo
