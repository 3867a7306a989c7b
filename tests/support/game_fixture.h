#pragma once
// A game on the test platform, as every test of the tick and the commands makes it: the pet
// lives in a temporary folder (a new one, so the first tick would open the help), and the
// platform keeps every canvas it hands out with what was drawn on it. The pet is started as the
// window starts it: the box about a short file and the new pet's name go to the test
// platform's player before the game makes the pet.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "game/game.h"
#include "tests/support/test_platform.h"

namespace pumo::testing {

class GameFixture {
 public:
  TestPlatform tp;
  TempFolder folder;

  // Makes a new game over the folder's pet, ending the one before (which saves its pet).
  // `configure` sets the game's controls before Start, which runs unless start is
  // false.
  Game& StartGame(const std::function<void(Game&)>& configure = {}, bool start = true) {
    EndGame();
    LoadedPet loaded = PetStore(tp.platform, savePath()).Load();
    if (loaded.notice) tp.messageBox(loaded.notice->text, loaded.notice->caption, MsgButtons::Ok);
    const std::string name = loaded.isNew ? tp.askPetName() : std::string();
    game_ = std::make_unique<Game>(tp.platform, savePath(), folder.path(), std::move(loaded), name);
    if (configure) configure(*game_);
    if (start) game_->Start();
    return *game_;
  }
  // StartGame with a view of that size.
  Game& StartGame(int viewSize) {
    return StartGame([viewSize](Game& g) { g.controls.viewSize = viewSize; });
  }
  // Ends the game, which saves its pet; a failure is shown to the test platform's player.
  void EndGame() {
    if (!game_) return;
    if (const std::optional<Notice> failed = game_->SaveOnExit())
      tp.messageBox(failed->text, failed->caption, MsgButtons::Ok);
    game_.reset();
  }

  Game& game() { return *game_; }
  bool running() const { return game_ != nullptr; }
  std::string savePath() const { return folder.path() + "pumo.dat"; }

 private:
  std::unique_ptr<Game> game_;
};

}  // namespace pumo::testing
