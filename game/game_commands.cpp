// The main window's commands that need no toolkit: food buttons, reports, the debug panel's
// buttons and the keyboard.
#include <algorithm>
#include <cstring>

#include "game/game.h"

namespace pumo {

namespace {
// Ten letters and Enter; only the last 11 keys are compared, so a longer run that ends with
// the code counts too.
const char kAccessCode[] = "GRAVELPATH\r";
}  // namespace

void Game::HoldFood(int food, bool down) {
  hand.heldFood = down ? std::optional<int>(food) : std::nullopt;
  // The food starts above the view until the mouse moves over it.
  hand.x = 160;
  hand.y = -100;
}

Observation Game::Observe() { return pet.Observe(); }

Examination Game::Examine() { return pet.Examine(); }

void Game::SetDebugMode(bool debugChecked) { pet.debugMode = debugChecked ? 1 : 0; }

void Game::FillUp() {
  pet.rec.fullness = 1.0f;
  pet.figure.stretchSpeed = 1.0f;
}

KeyAction Game::KeyPressed(int key) {
  std::rotate(keyHistory_.begin(), keyHistory_.begin() + 1, keyHistory_.end());
  keyHistory_.back() = static_cast<std::uint8_t>(key & 0xFF);

  // The history reads as text up to its first zero byte.
  const auto end = std::find(keyHistory_.begin(), keyHistory_.end(), std::uint8_t{0});
  const std::size_t length = static_cast<std::size_t>(end - keyHistory_.begin());
  if (length == std::strlen(kAccessCode) &&
      std::memcmp(keyHistory_.data(), kAccessCode, length) == 0) {
    // The Enter that completes the code takes no photograph.
    pet.debugMode = pet.debugMode == 0 ? 1 : 0;
    return KeyAction::DebugToggled;
  }

  switch (key) {
    case kVkSpace: return KeyAction::Observe;
    case kVkReturn: return KeyAction::Photograph;
    case kVkAlt: return KeyAction::PopupMenu;
    case kVkF1:
      // The shortcut of the menu's help item, which works whether or not the menu is open.
      return KeyAction::Help;
    default: break;
  }

  if (pet.figure.motion == 0 && key >= '1' && key <= '7') {
    pet.figure.requestedMotion = 1 << (key - '1');
    return KeyAction::Motion;
  }
  return KeyAction::None;
}

}  // namespace pumo
