#pragma once
// Pets for tests: a new one on the test platform, as the name dialog and the birth values make
// it, and one kept in a file the way the game keeps it.
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "pet/pet.h"
#include "pet/store.h"
#include "tests/support/test_platform.h"

namespace pumo::testing {

struct NewPet {
  TestPlatform tp;
  std::unique_ptr<Pet> pet;
  NewPet() { pet = std::make_unique<Pet>(tp.platform, NewPetRecord(tp.platform, tp.petName)); }
  Pet& operator*() { return *pet; }
  Pet* operator->() { return pet.get(); }
};

// Loaded from path through the store (or made new there), and written back when the scope
// ends, failures told, as at the end of a game; unless saveOnExit is cleared. The test
// platform's player is told and asked what the window would tell and ask: the box about a
// short file, then the new pet's name.
struct FiledPet {
  FiledPet(TestPlatform& tp, std::string path)
      : player(tp),
        store(tp.platform, std::move(path)),
        loaded(Load()),
        pet(tp.platform, loaded.record) {}
  ~FiledPet() {
    if (!saveOnExit) return;
    if (const std::optional<Notice> failed = store.SaveOnExit(pet.rec))
      player.messageBox(failed->text, failed->caption, MsgButtons::Ok);
  }
  FiledPet(const FiledPet&) = delete;
  FiledPet& operator=(const FiledPet&) = delete;

  TestPlatform& player;
  PetStore store;
  LoadedPet loaded;
  Pet pet;
  bool saveOnExit = true;

 private:
  LoadedPet Load() {
    LoadedPet found = store.Load();
    if (found.notice) player.messageBox(found.notice->text, found.notice->caption, MsgButtons::Ok);
    if (found.isNew) MakeNewPet(found.record, player.platform, player.askPetName());
    return found;
  }
};

}  // namespace pumo::testing
