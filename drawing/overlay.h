#pragma once
// The picture shown each tick: the camera picture with the pet (or a plain marker in stealth
// mode), its signs, the food in the hand (or the hand itself without a camera) and the clock.
#include <array>

#include "base/bitmap.h"
#include "base/platform.h"
#include "base/scene.h"
#include "pet/pumo.h"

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

// Paints the overlay into `picture` (resized to the camera picture, its buffer reused) on a
// canvas from `platform`. Draws the pet through DrawFigure and DrawMarks, which advance its
// animation by a frame, and sets the figure's screen position from the body; then reads the
// clock from the platform when it is shown. Returns whether the held food reached the pet: the
// point 10 units below its foot lies within 20 units of the hand; the food is then not drawn.
bool ComposeOverlay(Bitmap& picture, TPumo& pet, const OverlayScene& scene, Platform& platform);

}  // namespace pumo
