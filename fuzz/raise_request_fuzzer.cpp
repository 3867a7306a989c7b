// The request a second start sends the running game over its local socket, which any program
// of the player's may write to: any bytes, read as the running game reads them, a piece at a
// time as they arrive.
//
// Input: the bytes. The reading of every prefix agrees with the whole: a prefix of a complete
// request is still being written, and nothing follows a prefix found invalid. A complete
// request's tokens are sendable, and written again they read back the same.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/raise_request.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using State = pumo::RaiseRequestReading::State;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const pumo::RaiseRequestReading whole = pumo::ReadRaiseRequest(bytes);
  bool invalidSeen = false;
  for (std::size_t n = 0; n < size && n <= pumo::kMaxRaiseRequestBytes + 1; ++n) {
    const State state = pumo::ReadRaiseRequest(bytes.substr(0, n)).state;
    if (whole.state == State::Complete && state != State::Incomplete) std::abort();
    if (invalidSeen && state != State::Invalid) std::abort();
    invalidSeen = state == State::Invalid;
  }
  if (invalidSeen && whole.state != State::Invalid) std::abort();
  if (whole.state == State::Complete) {
    const pumo::RaiseRequestReading again =
        pumo::ReadRaiseRequest(pumo::FormatRaiseRequest(whole.request));
    if (again.state != State::Complete ||
        again.request.activationToken != whole.request.activationToken ||
        again.request.startupId != whole.request.startupId)
      std::abort();
  }
  return 0;
}
