#pragma once
// The one request a second start of the game may send the running one over its local socket:
// "come forward", with the activation tokens the desktop gave the second start, so that the
// desktop can tell the running game's window was asked for by the player. The request is short
// and fixed; anything else a program writes to the socket is ignored. Plain C++, so that the
// reader can be fuzzed and tested without a socket.
//
// On the wire, in ASCII, each line ending in "\n", and nothing after the blank line:
//   pumo come-forward
//   XDG_ACTIVATION_TOKEN=<token>     (optional, at most once)
//   DESKTOP_STARTUP_ID=<id>          (optional, at most once)
//   <blank line>
// A token is 1 to kMaxTokenBytes bytes of printable ASCII without spaces. The running game
// answers an accepted request with "ok\n" and closes the connection.
#include <cstddef>
#include <string>
#include <string_view>

namespace pumo {

struct RaiseRequest {
  std::string activationToken;  // Wayland's xdg-activation token, or empty
  std::string startupId;        // X11's startup notification id, or empty
};

inline constexpr std::size_t kMaxTokenBytes = 255;
// No valid request is longer; a reader stops reading here.
inline constexpr std::size_t kMaxRaiseRequestBytes = 640;
inline constexpr std::string_view kRaiseAccepted = "ok\n";

// The request's bytes; a token that could not be sent whole (too long, or holding a byte a
// token may not hold) is left out.
std::string FormatRaiseRequest(const RaiseRequest& request);

struct RaiseRequestReading {
  enum class State {
    Incomplete,  // a beginning of a valid request: read on
    Complete,    // a whole valid request, in `request`
    Invalid,     // not a request, or bytes after its end: stop and ignore it
  };
  State state = State::Incomplete;
  RaiseRequest request;
};

// Reads what arrived so far.
RaiseRequestReading ReadRaiseRequest(std::string_view bytes);

}  // namespace pumo
