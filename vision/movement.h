#pragma once
// The pet's movement on the ground map: it stands on cells of 128 and more, creeps toward more
// motion, falls where the ground vanishes, jumps away from a rough hand or toward food, feels
// strokes through the change of the map above its foot, and leaps back into the picture after
// falling out of it. Gravity is one pixel per tick per tick.
//
// The movement moves the body and reports what it felt; the pet's responses to it are the
// caller's, through ApplyMove, so that the movement never reaches into the pet.
#include <optional>
#include <vector>

#include "base/platform.h"
#include "base/scene.h"
#include "pet/pet.h"

namespace pumo {

// The ground: width x height map values, row by row.
struct Ground {
  const int* values = nullptr;
  int width = 0, height = 0;
};

// What the movement reads of the pet and the hand.
struct MoveInput {
  bool holdsFood = false;  // a held food makes the pet jump toward anything that moves
  float fullness = 0;      // below 0.9 a held food makes it jump at once
  int figureMotion = 0;    // a running motion holds back spontaneous jumps and the stretch
};

// What one tick of movement found.
struct MoveResult {
  bool roughTouch = false;  // the map 40 rows above the foot showed a rough hand
  int strokeStrength = 0;   // > 0: a gentle change at the body, felt as a stroke this strong
  // The figure's stretch speed that a take-off or landing sets, after any flinch of a rough
  // touch (a take-off's stretch replaces the flinch's).
  std::optional<float> stretchSpeed;
};

class Movement {
 public:
  // One tick of movement of `body` on `ground`; draws from `rand`. An empty ground (no values,
  // or no width or height) leaves the body as it is.
  MoveResult MovePet(PetBody& body, const Ground& ground, const MoveInput& input, RandSource& rand);
  int lastHeadValue() const { return lastHeadValue_; }

 private:
  // The three parts of a tick, in this order, each on what the one before left; the body's
  // pixel (px, py) is the one at the tick's start, its column held inside the picture.
  // Resting (any motion state but 2): falls where no ground of 128 is under the foot, else
  // creeps, then either searches for a place to jump to (setting motion state 2) or checks
  // for a stroke.
  void Rest(PetBody& body, const Ground& ground, int px, int py, const MoveInput& input,
            RandSource& rand, MoveResult& result);
  // Airborne (motion state 2): rises or drifts by the velocity, or falls a pixel at a time
  // until the ground above 128 is under the foot (motion state 0). Draws nothing.
  static void Fly(PetBody& body, const Ground& ground, int px, const MoveInput& input,
                  MoveResult& result);
  // Re-entry (the body below 1.3): holds it at 1.3 and leaps toward the highest strong place,
  // one draw choosing among equal places; without any, it waits there.
  static void ReEnter(PetBody& body, const Ground& ground, RandSource& rand, MoveResult& result);

  // The map value 20 rows above the foot at the last stroke check.
  int lastHeadValue_ = 0;
};

// The pet's side of a tick's movement, in the order the movement felt it: the flinch of a rough
// touch, then the take-off's stretch, then the stroke (which draws from the platform's
// generators after every draw of the movement).
void ApplyMove(Pet& pet, const MoveResult& result, const float* voiceBands);

}  // namespace pumo
