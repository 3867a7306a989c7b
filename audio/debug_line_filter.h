#pragma once
// Standard error without PortAudio's debug lines.
//
// PortAudio 19.6's ALSA layer reports each failed step of a read on a vanished device (the
// sound server dropped the microphone, a USB headset was pulled out) as a line
//   Expression '<C expression>' failed in '<source>', line: <number>
// on standard error, through a printer of its own that the packaged library exports no way to
// replace. A player can do nothing with them, and the game already goes on without sound, so
// they are dropped; every other byte written through stderr passes unchanged and in order.
#include <string>
#include <string_view>

namespace pumo {

// The filter as a pure transformation of a byte stream: Feed takes the next bytes written and
// answers those that may go out now. A line that may still turn out to be PortAudio's is held
// until its end; any other text passes at once, partial lines included. A held line longer than
// 4096 bytes is let out, so the filter never hoards.
class DebugLineFilter {
 public:
  std::string Feed(std::string_view bytes);

 private:
  bool passing_ = false;  // the current line is known not to be PortAudio's
  std::string held_;      // the current line so far, while it might be
};

}  // namespace pumo
