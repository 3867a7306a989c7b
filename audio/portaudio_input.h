#pragma once
// The system's default microphone as a SoundInput, over PortAudio's blocking read, and the name
// the game's sound streams carry in the desktop's mixer.
//
// Which device: on a desktop the ALSA "default" device reaches the sound server (PulseAudio or
// PipeWire), and that is the player's own microphone, so it comes first, then the server's own
// ALSA devices ("pipewire", "pulse"), then whatever PortAudio calls the default input. The server
// converts the rate, so a microphone at 44100 Hz still records at the rate asked; a one-channel
// device is read as such and each frame copied to both channels.
//
// Where there is no device at all (a machine without sound card or server) Open answers false,
// and standard error stays quiet: the sound libraries' own complaints about missing cards and
// servers are silenced unless PUMO_AUDIO_DEBUG=1 is set, and so, once the program entry drops
// them, are the library's lines about a device that vanished while it was read.
//
// Beyond the SoundInput contract:
// - A read that the device answers with an error (the server dropped the stream, the device was
//   unplugged) ends the reads: Ended. An overflow (the thread fell behind and the device dropped
//   sound) is not an error; the read goes on with what comes next.
// - Interrupt takes effect within a 1024-frame step of the read (about 21 ms).
// - Open, Read and Close each hold PortAudio for the process while they run; several inputs may
//   exist one after another or side by side.
#include <memory>
#include <string>
#include <vector>

#include "base/sound_input.h"

namespace pumo {

// The default microphone, unopened.
std::unique_ptr<SoundInput> OpenPortAudioInput();

// Names every sound stream the process opens "pumo", with the desktop entry's icon, for the
// sound server's mixer and microphone indicator, through the variables PulseAudio and PipeWire
// clients read when they connect (PULSE_PROP_OVERRIDE_*, PIPEWIRE_PROPS). A variable the player
// set already is left as it is. glibc's getenv is not safe against a concurrent setenv, so this
// must run once, first thing in main, before any thread starts; nothing changes them afterwards.
void NameSoundStreamsInEnvironment();

// The variables NameSoundStreamsInEnvironment set (not those the player had set): a program the
// game starts is given an environment without them, so that it keeps its own name.
const std::vector<std::string>& SoundStreamNameVariables();

// Drops PortAudio's debug lines from standard error (see audio/debug_line_filter.h), unless
// PUMO_AUDIO_DEBUG=1 asks for them: stderr becomes an unbuffered stream that writes to
// descriptor 2 through a DebugLineFilter. Assigning stderr is not safe against another thread
// writing through it, so this too runs first thing in main, before any thread starts. Calling it
// again does nothing.
void DropSoundLibraryDebugLines();

}  // namespace pumo
