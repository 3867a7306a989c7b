#pragma once
// A new pet on the test platform, as the name dialog and the birth values make it.
#include <memory>

#include "pet/pumo.h"
#include "tests/support/test_platform.h"

namespace pumo::testing {

struct NewPet {
  TestPlatform tp;
  TempFolder dir;
  std::unique_ptr<TPumo> pet;
  NewPet() {
    pet = std::make_unique<TPumo>(tp.platform, dir.path() + "pumo.dat");
    pet->saveOnDestroy = false;
  }
  TPumo& operator*() { return *pet; }
  TPumo* operator->() { return pet.get(); }
};

}  // namespace pumo::testing
