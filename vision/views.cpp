#include "app/game.h"

namespace pumo {

void Game::RenderDiffView(double) {}
void Game::RenderEnvView() {}

}  // namespace pumo
