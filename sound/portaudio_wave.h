#pragma once
// The system's default sound devices as WaveDevices, over PortAudio.
//
// Which device: on a desktop the ALSA "default" device reaches the sound server (PulseAudio or
// PipeWire), and that is the player's own microphone and speakers, so it comes first, then the
// server's own ALSA devices ("pipewire", "pulse"), then whatever PortAudio calls the default. The
// server converts rate and channels, so a one-channel microphone at 44100 Hz still records at
// the format asked; a device with fewer channels than asked is opened with its own and the
// channels are copied across.
//
// Where there is no device at all (a machine without sound card or server) the device is simply
// not open, and standard error stays quiet: the sound libraries' own complaints about missing
// cards and servers are silenced unless PUMO_AUDIO_DEBUG=1 is set. The streams carry the name and
// icon "pumo", so the desktop's mixer and microphone indicator show the game.
//
// Beyond the WaveDevice contract:
// - Calls come from one thread at a time (the wave thread).
// - A playback buffer counts as played once the device has taken all its samples; with nothing
//   queued the device plays silence. A capture device that runs with nothing queued drops what
//   it hears.
// - Unprepare of a queued buffer answers StillBusy; Queue of an unprepared buffer, or of one whose
//   size is not a whole number of frames, answers Failed.
// - Reset stops the stream (playback restarts with the next Queue, capture with the next Start).
// - Close returns any buffer still queued as done and delivers every outstanding notice before it
//   returns; no notice comes after it. `done` must therefore not call Close itself.
// - Reset and Close wait up to a quarter of a second for the stream to stop. A stream on a device
//   that vanished can fail to stop at all (the sound library's thread never ends); then they
//   answer StillBusy, and so do Queue and Start, until a later Reset or Close sees it stopped.
// - Destroying a device whose stream will not stop does not wait for it: every queued buffer is
//   returned as done, with its notice, before the destructor returns, and the device never
//   touches a buffer again; the stream itself is left to stop (and close) when it can.
#include "base/wave_device.h"

namespace pumo {

// Opens the default device of the direction (see WaveOpener).
std::unique_ptr<WaveDevice> OpenPortAudioWave(WaveDirection direction, const WaveFormat& format,
                                              std::function<void()> done);

}  // namespace pumo
