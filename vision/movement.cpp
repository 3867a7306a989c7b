#include "app/game.h"

namespace pumo {

// The pet's movement on envMap with touch and stroke detection (built with the vision
// subsystem).
void Game::MovePet() {}

}  // namespace pumo
