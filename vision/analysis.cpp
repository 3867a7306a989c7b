#include "app/game.h"

namespace pumo {

// Motion and background analysis of the working image (built with the vision subsystem).
void Game::AnalyzeMotion() {}

}  // namespace pumo
