#pragma once
// The few values that several subsystems of the tick share: where the pet's body is and how it
// moves, and where the player's hand is and what it holds. The movement writes the body, the
// overlay reads it; the window's mouse moves the hand, the food buttons fill it and the feeding
// empties it. Each lives once, on the game, and is handed down by reference.
#include <optional>

namespace pumo {

// How the body moves: standing on the ground, creeping along it toward the hand, or in the air
// (leaping in, jumping, falling).
enum class BodyMotion { Resting, Creeping, Airborne };

// The pet's body in the picture. x and y are fractions of the picture's width and height at the
// foot (1.0 is the bottom edge; the body starts below the picture and leaps in).
struct PetBody {
  double x = 0.5, y = 2.0;
  double velocityX = 0;  // fraction of the width per tick
  int velocityY = 0;     // pixels per tick; negative is upward
  BodyMotion motionState = BodyMotion::Resting;
};

// The player's hand over the view, in view pixels, and the food it holds: an index into the
// eight foods, or none.
struct Hand {
  int x = 160, y = 320;
  std::optional<int> heldFood;
};

}  // namespace pumo
