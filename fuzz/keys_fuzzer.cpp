// Key sequences into the main window's key handler, with ticks between them so that the
// motions the digits ask for, the debug mode the access code toggles and the observation of
// Space all run on the pet as they would in play.
//
// Input: 1 byte of controls, then 2-byte little-endian key codes (any int16, so codes outside
// the byte range and negative ones come too); the code 0x7FFF stands for a tick instead of a
// key. At most 8 ticks and 4096 keys.
#include <cstdint>
#include <memory>

#include "fuzz/fuzz_support.h"
#include "game/game.h"
#include "tests/support/game_probe.h"
#include "tests/support/test_platform.h"

namespace {

using pumo::fuzz::InputReader;
constexpr std::int16_t kTick = 0x7FFF;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  InputReader input(data, size);
  const std::uint8_t controls = input.Take<std::uint8_t>();

  pumo::testing::TestPlatform tp;
  tp.openSucceeds = controls & 1;
  const std::string folder = pumo::fuzz::ScratchFolder();
  std::remove((folder + "pumo.dat").c_str());
  pumo::Game game(tp.platform, folder + "pumo.dat", folder);
  game.controls.preview = game.controls.debugDown = controls & 2;
  game.Start();
  if (controls & 4) game.SetDebugMode(true);

  int ticks = 0, keys = 0;
  while (input.restSize() >= 2 && keys < 4096) {
    const std::int16_t code = input.Take<std::int16_t>();
    if (code == kTick) {
      if (++ticks > 8) break;
      game.Tick();
      continue;
    }
    ++keys;
    const int debugBefore = game.pet.debugMode;
    const pumo::KeyAction action = game.KeyPressed(code);
    // Only the access code changes the debug mode, and it changes nothing else.
    if ((game.pet.debugMode != debugBefore) != (action == pumo::KeyAction::DebugToggled))
      std::abort();
    if (pumo::testing::GameProbe::keyHistory(game).back() != static_cast<std::uint8_t>(code & 0xFF))
      std::abort();
  }
  game.Tick();
  return 0;
}
