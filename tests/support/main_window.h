#pragma once
// The real main window as the window tests want it: over a pet saved in its folder (so no name
// dialog comes up), its message boxes and the desktop's opener going to the test's platform,
// shown, and its timer stopped so that the test says when a tick runs. The window queues its
// boxes: they reach the test's player once the events are processed (ShowQueuedBoxes).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <memory>
#include <string>

#include "base/datetime.h"
#include "tests/pet/pet_fixture.h"
#include "tests/support/test_platform.h"
#include "ui/desktop_platform.h"
#include "ui/main_window.h"

namespace pumo::testing {

// The test platform's clock, generators, microphone and diary with the desktop's canvases,
// capture chain and document opener: the platform the window's tests have always run the real
// window on.
inline Platform WindowPlatform(const TestPlatform& tp) {
  Platform platform = tp.platform;
  const Platform desktop = DesktopPlatform();
  platform.canvasFor = desktop.canvasFor;
  platform.openCapture = desktop.openCapture;
  platform.openDocument = desktop.openDocument;
  return platform;
}

// The test platform's scripted player as the window's dialogs.
inline PlayerDialogs ScriptedDialogs(TestPlatform& tp) { return {tp.messageBox, tp.askPetName}; }

// Lets the window show the boxes it has queued (to the scripted player: they answer at once).
inline void ShowQueuedBoxes() { QCoreApplication::processEvents(); }

// `folder` ends in '/'; the clock is set to 2011-03-04 05:06:07 first.
inline std::unique_ptr<MainWindow> ShownWindowOverSavedPet(TestPlatform& tp,
                                                           const std::string& folder) {
  { FiledPet filed(tp, folder + "pumo.dat"); }
  tp.clock = EncodeDateTime(2011, 3, 4, 5, 6, 7);
  const Folders folders{folder, folder, folder, folder};
  auto window = std::make_unique<MainWindow>(folders, "", WindowPlatform(tp), ScriptedDialogs(tp));
  window->platform().openDocument = tp.platform.openDocument;
  window->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  window->frameTimer->stop();
  return window;
}

}  // namespace pumo::testing
