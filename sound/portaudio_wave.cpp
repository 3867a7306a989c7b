#include "sound/portaudio_wave.h"

namespace pumo {

// To be written: until then there is no device.
std::unique_ptr<WaveDevice> OpenPortAudioWave(WaveDirection, const WaveFormat&,
                                              std::function<void()>) {
  return std::make_unique<NoWaveDevice>();
}

}  // namespace pumo
