#pragma once
// Tests of real message boxes: a box runs its own event loop, so a test can look at it only from
// inside that loop, through a timer armed before the box opens. The main window shows its boxes
// once the code that asked has returned, so the box may come only after `action`.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>

#include <gtest/gtest.h>

namespace pumo::testing {

// Runs `action`, which opens a modal message box or has one queued, and hands the box to `look`
// while it is open (once it is on the screen, when `waitExposed`); then presses `answer` (or just
// closes the box when it has no such button).
inline void WhenTheBoxShows(const std::function<void()>& action,
                            const std::function<void(QMessageBox&)>& look,
                            QMessageBox::StandardButton answer = QMessageBox::Ok,
                            bool waitExposed = false) {
  bool seen = false;
  // A timer of this call only: if no box comes, it never fires into a later test.
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    timer.stop();
    seen = true;
    if (waitExposed) {
      EXPECT_TRUE(QTest::qWaitForWindowExposed(box));
    }
    look(*box);
    if (QAbstractButton* button = box->button(answer)) button->click();
    else box->reject();
  });
  timer.start(0);
  action();
  // A queued box opens when the window's posted call runs, inside this turn of the loop.
  if (!seen) QCoreApplication::processEvents();
  timer.stop();
  EXPECT_TRUE(seen) << "no box came";
}

}  // namespace pumo::testing
