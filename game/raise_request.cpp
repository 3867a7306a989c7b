// The second start's request, written and read by the rules in the header. The reader decides
// on every prefix, so the running game can stop reading at the first byte that makes the
// request invalid instead of waiting for its time-out.
#include "game/raise_request.h"

namespace pumo {

namespace {

constexpr std::string_view kFirstLine = "pumo come-forward\n";
constexpr std::string_view kTokenKey = "XDG_ACTIVATION_TOKEN=";
constexpr std::string_view kStartupKey = "DESKTOP_STARTUP_ID=";

bool IsTokenByte(char c) { return c > ' ' && c < 0x7F; }

bool IsToken(std::string_view value) {
  if (value.empty() || value.size() > kMaxTokenBytes) return false;
  for (char c : value)
    if (!IsTokenByte(c)) return false;
  return true;
}

// Whether `line`, which has no "\n" yet, may still become a valid line of `key`.
bool MayBecome(std::string_view line, std::string_view key) {
  if (line.size() <= key.size()) return key.substr(0, line.size()) == line;
  if (line.substr(0, key.size()) != key) return false;
  const std::string_view value = line.substr(key.size());
  if (value.size() > kMaxTokenBytes) return false;
  for (char c : value)
    if (!IsTokenByte(c)) return false;
  return true;
}

}  // namespace

std::string FormatRaiseRequest(const RaiseRequest& request) {
  std::string out(kFirstLine);
  if (IsToken(request.activationToken))
    out.append(kTokenKey).append(request.activationToken).append("\n");
  if (IsToken(request.startupId)) out.append(kStartupKey).append(request.startupId).append("\n");
  out.append("\n");
  return out;
}

RaiseRequestReading ReadRaiseRequest(std::string_view bytes) {
  using State = RaiseRequestReading::State;
  RaiseRequestReading reading;
  if (bytes.size() > kMaxRaiseRequestBytes) {
    reading.state = State::Invalid;
    return reading;
  }
  if (bytes.size() < kFirstLine.size()) {
    reading.state =
        kFirstLine.substr(0, bytes.size()) == bytes ? State::Incomplete : State::Invalid;
    return reading;
  }
  if (bytes.substr(0, kFirstLine.size()) != kFirstLine) {
    reading.state = State::Invalid;
    return reading;
  }
  bool haveToken = false, haveStartup = false;
  std::string_view rest = bytes.substr(kFirstLine.size());
  while (true) {
    const std::size_t end = rest.find('\n');
    if (end == std::string_view::npos) {
      // The line still being written must be able to become one of the lines still allowed.
      const bool may = rest.empty() || (!haveToken && MayBecome(rest, kTokenKey)) ||
                       (!haveStartup && MayBecome(rest, kStartupKey));
      reading.state = may ? State::Incomplete : State::Invalid;
      return reading;
    }
    const std::string_view line = rest.substr(0, end);
    rest = rest.substr(end + 1);
    if (line.empty()) {
      reading.state = rest.empty() ? State::Complete : State::Invalid;
      return reading;
    }
    if (!haveToken && line.substr(0, kTokenKey.size()) == kTokenKey &&
        IsToken(line.substr(kTokenKey.size()))) {
      haveToken = true;
      reading.request.activationToken = std::string(line.substr(kTokenKey.size()));
    } else if (!haveStartup && line.substr(0, kStartupKey.size()) == kStartupKey &&
               IsToken(line.substr(kStartupKey.size()))) {
      haveStartup = true;
      reading.request.startupId = std::string(line.substr(kStartupKey.size()));
    } else {
      reading.state = State::Invalid;
      return reading;
    }
  }
}

}  // namespace pumo
