#pragma once
// The program's command line: `pumo [--help] [--version] [[--] VIDEO-FILE]`. It is read before
// anything opens a display, so that --help and --version work on a terminal without one (over
// ssh, say), and so that a mistyped option ends the program with a message instead of a window.
#include <string>

namespace pumo {

struct CommandLine {
  enum class Action {
    Play,     // start the game; videoFile names the video to play, or is empty for the camera
    Help,     // print `text` on standard output and end with status 0
    Version,  // print `text` on standard output and end with status 0
    Misused,  // print `text` on standard error and end with status 2 (the usual usage error)
  };
  Action action = Action::Play;
  // The video file's path exactly as its bytes came in argv: a name that is not UTF-8 (an old
  // Shift-JIS one, say) would not survive a round trip through QString.
  std::string videoFile;
  std::string text;  // ends with a newline
};

// Reads argv[1..argc-1]. The options are -h/--help and -v/--version; an unknown option (or a
// value given to one of these) is a mistake, told before anything else; otherwise help wins
// over version, and either over a video file on the same line. Every other argument that does
// not begin with "-", a lone "-", and everything after the first "--" is the video file; there
// may be one at most (a second is more likely a name with an unquoted space than a wish).
// Anything else that begins with "-" is an unknown option. Qt's own options (-platform,
// -style, ...) are not taken: the display is chosen through the environment (DISPLAY,
// QT_QPA_PLATFORM).
CommandLine ParseCommandLine(int argc, const char* const* argv);

}  // namespace pumo
