#pragma once
// Pets for tests: a new one on the test platform, as the name dialog and the birth values make
// it, and one kept in a file the way the game keeps it.
#include <memory>
#include <string>
#include <utility>

#include "pet/pumo.h"
#include "pet/store.h"
#include "tests/support/test_platform.h"

namespace pumo::testing {

struct NewPet {
  TestPlatform tp;
  std::unique_ptr<TPumo> pet;
  NewPet() { pet = std::make_unique<TPumo>(tp.platform, NewPetRecord(tp.platform)); }
  TPumo& operator*() { return *pet; }
  TPumo* operator->() { return pet.get(); }
};

// Loaded from path through the store (or made new there), and written back when the scope
// ends, failures told, as at the end of a game; unless saveOnExit is cleared.
struct FiledPet {
  FiledPet(TestPlatform& tp, std::string path)
      : store(tp.platform, std::move(path)),
        loaded(store.LoadOrCreate()),
        pet(tp.platform, loaded.record) {}
  ~FiledPet() {
    if (saveOnExit) store.SaveOnExit(pet.rec);
  }
  FiledPet(const FiledPet&) = delete;
  FiledPet& operator=(const FiledPet&) = delete;

  PetStore store;
  LoadedPet loaded;
  TPumo pet;
  bool saveOnExit = true;
};

}  // namespace pumo::testing
