#pragma once
// The picture shown each tick: the camera picture with the pet (or a plain marker in stealth
// mode), its signs, the food in the hand (or the hand itself without a camera) and the clock.
#include <array>

#include "base/bitmap.h"
#include "base/platform.h"
#include "base/scene.h"
#include "pet/pet.h"

namespace pumo {

// The pictures the front end hands the overlay once: the eight 48x48 food pictures with their
// masks, by food index, and the hand whose white is its transparent colour.
struct OverlayPictures {
  std::array<Bitmap, 8> foods;
  Bitmap hand;
};

// Everything the overlay paints from, besides the pet.
struct OverlayScene {
  const Bitmap* camera = nullptr;  // the mirrored camera picture at the view's size
  const PetBody* body = nullptr;
  const Hand* hand = nullptr;
  const OverlayPictures* pictures = nullptr;
  bool noCamera = false;   // the hand picture stands in for the hand
  bool stealth = false;    // a marker instead of the pet and its signs
  bool showClock = false;  // the date and time at the lower right, read from the platform
};

// Whether the held food has reached the pet on a view `viewHeight` pixels high: the point 10
// working-image units below its foot lies within 20 units of the hand. False with no food held.
bool HeldFoodReachesPet(const PetBody& body, const Hand& hand, int viewHeight);

// Paints the overlay into `picture` (resized to the camera picture, its buffer reused) on a
// canvas from `platform`: the pet's figure and signs as the last step left them
// (pet/animation.h), the held food unless it has reached the pet, and the clock read from the
// platform when it is shown. Reads the pet and the scene only: painting again gives the same
// picture, and no random number is drawn.
void ComposeOverlay(Bitmap& picture, const Pet& pet, const OverlayScene& scene,
                    const Platform& platform);

}  // namespace pumo
