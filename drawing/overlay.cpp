#include "app/game.h"

namespace pumo {

bool Game::ComposeOverlay(Bitmap& picture) {
  picture = displayBitmap;
  return false;
}

void Game::PB_OriginalPaint() {
  const bool reached = ComposeOverlay(composed);
  if (reached) {
    const int food = heldFood;
    heldFood = -1;
    if (releaseFoodButtons) releaseFoodButtons();
    pet.Feed(food);
  }
}

}  // namespace pumo
