#pragma once
// The real main window as the window tests want it: over a pet saved in its folder (so no name
// dialog comes up), its message boxes and the desktop's opener going to the test's platform,
// shown, and its timer stopped so that the test says when a tick runs.
#include <gtest/gtest.h>

#include <QTest>
#include <memory>
#include <string>

#include "app/fomain.h"
#include "base/datetime.h"
#include "tests/pet/pet_fixture.h"
#include "tests/support/test_platform.h"

namespace pumo::testing {

// `folder` ends in '/'; the clock is set to 2011-03-04 05:06:07 first.
inline std::unique_ptr<TFo_Main> ShownWindowOverSavedPet(TestPlatform& tp,
                                                         const std::string& folder) {
  { FiledPet filed(tp, folder + "pumo.dat"); }
  tp.clock = EncodeDateTime(2011, 3, 4, 5, 6, 7);
  const Folders folders{folder, folder, folder, folder};
  auto window = std::make_unique<TFo_Main>(folders, "", tp.platform);
  window->platform().messageBox = tp.platform.messageBox;
  window->platform().openDocument = tp.platform.openDocument;
  window->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  window->Ti_Timer->stop();
  return window;
}

}  // namespace pumo::testing
