#pragma once
// A game on the test platform, as every test of the tick and the commands makes it: the pet
// lives in a temporary folder (a new one, so the first tick would open the help), and the
// platform keeps every canvas it hands out with what was drawn on it.
#include <functional>
#include <memory>
#include <string>

#include "app/game.h"
#include "tests/support/test_platform.h"

namespace pumo::testing {

class GameFixture {
 public:
  TestPlatform tp;
  TempFolder folder;

  // Makes a new game over the folder's pet, ending the one before (which saves its pet).
  // `configure` sets the game's controls before FormCreate, which runs unless formCreate is
  // false.
  Game& StartGame(const std::function<void(Game&)>& configure = {}, bool formCreate = true) {
    game_.reset();
    game_ = std::make_unique<Game>(tp.platform, savePath(), folder.path());
    if (configure) configure(*game_);
    if (formCreate) game_->FormCreate();
    return *game_;
  }
  // StartGame with a view of that size.
  Game& StartGame(int viewSize) {
    return StartGame([viewSize](Game& g) { g.controls.viewSize = viewSize; });
  }
  // Ends the game, which saves its pet.
  void EndGame() { game_.reset(); }

  Game& game() { return *game_; }
  bool running() const { return game_ != nullptr; }
  std::string savePath() const { return folder.path() + "pumo.dat"; }

 private:
  std::unique_ptr<Game> game_;
};

}  // namespace pumo::testing
