// The main window's toolbar, popup menu, debug panel, keys and About box as widgets.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTest>

#include "app/fomain.h"
#include "dialogs/foabout.h"
#include "tests/pet/pet_fixture.h"
#include "tests/support/test_platform.h"

namespace pumo {
namespace {

using testing::FiledPet;
using testing::TempFolder;
using testing::TestPlatform;

// The real main window over a saved pet, with message boxes and the shell recorded.
class ToolbarTest : public ::testing::Test {
 protected:
  // The FiledPet lives only in its inner block, so the pet file is fully written before TFo_Main
  // is built and loads it; program, data and config all share the temp folder, and only the
  // resources sit in its "share/" subfolder.
  ToolbarTest() {
    // A saved pet, so that no name dialog comes up.
    { FiledPet filed(tp, folder.path() + "pumo.dat"); }
    // The read-only files apart from the program, as in an installed game.
    const Folders folders{.program = folder.path(), .resources = folder.path() + "share/",
                          .data = folder.path(), .config = folder.path()};
    window = std::make_unique<TFo_Main>(folders, "", tp.platform);
    // These copy the recording hooks into the window's own platform, so every message box and
    // opened document from here on lands in tp.messages and tp.opened, which the tests read.
    window->platform().messageBox = tp.platform.messageBox;
    window->platform().openDocument = tp.platform.openDocument;
  }
  // Hides the popup menu before the window goes, in case a test left it open.
  ~ToolbarTest() override {
    window->PM->hide();
    window.reset();
  }

  Game& game() { return window->game(); }
  // Counts the checked food buttons, each adding 0 or 1 as a bool; one of the eight down gives 1.
  int CheckedFoods() {
    int n = 0;
    for (QToolButton* b : window->Bu_Food) n += b->isChecked();
    return n;
  }
  // Shows the debug panel, as the (normally disabled) debug button would.
  void ShowDebugPanel() {
    // The button starts disabled, as the first test checks, and click() does nothing on a disabled
    // button, so it is enabled first.
    window->SB_Debug->setEnabled(true);
    window->SB_Debug->click();
  }

  // Declared before window, so both are built before the constructor body uses them and are
  // destroyed only after the window.
  TestPlatform tp;
  TempFolder folder;
  std::unique_ptr<TFo_Main> window;
};

// Each toolbar button sits on Pa_Top at its x and width, 24 high, auto-raised and never focused;
// the food buttons run from 64 in steps of 24, and the 13-wide debug button at 256 leaves capture
// at 270.
TEST_F(ToolbarTest, ButtonsStandInTheirPlacesWithTheirHints) {
  const struct {
    QToolButton* button;
    int x, width;
    const char* hint;
  } buttons[] = {
      {window->SB_Check, 4, 24, "観察 (Space)"}, {window->SB_Observe, 28, 24, "検査"},
      {window->Bu_Food[0], 64, 24, "ご飯"},      {window->Bu_Food[1], 88, 24, "麺"},
      {window->Bu_Food[2], 112, 24, "肉"},       {window->Bu_Food[3], 136, 24, "魚"},
      {window->Bu_Food[4], 160, 24, "野菜"},     {window->Bu_Food[5], 184, 24, "果物"},
      {window->Bu_Food[6], 208, 24, "お菓子"},   {window->Bu_Food[7], 232, 24, "牛乳"},
      {window->SB_Debug, 256, 13, ""},           {window->SB_Capture, 270, 24, "写真 (Enter)"},
      {window->SB_Help, 294, 24, "ヘルプ、設定"},
  };
  for (const auto& b : buttons) {
    EXPECT_EQ(b.button->parentWidget(), window->Pa_Top) << b.hint;
    EXPECT_EQ(b.button->x(), b.x) << b.hint;
    EXPECT_EQ(b.button->width(), b.width) << b.hint;
    EXPECT_EQ(b.button->height(), 24) << b.hint;
    EXPECT_TRUE(b.button->autoRaise()) << b.hint;
    EXPECT_EQ(b.button->focusPolicy(), Qt::NoFocus) << b.hint;
    EXPECT_EQ(b.button->toolTip(), QString::fromUtf8(b.hint));
    EXPECT_FALSE(b.button->icon().isNull()) << b.hint;
  }
  EXPECT_EQ(window->Pa_Top->height(), 32);
  EXPECT_FALSE(window->SB_Debug->isEnabled());
  // Each food button carries its index as "Tag"; clicking index 2 makes heldFood 2 in the next
  // test.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(window->Bu_Food[i]->property("Tag").toInt(), i);
}

// The food buttons are exclusive yet may all be up, and every click puts the hand back at (160,
// -100).
TEST_F(ToolbarTest, FoodButtonsFormAGroupThatMayBeAllUp) {
  auto* meat = window->Bu_Food[2];
  auto* fish = window->Bu_Food[3];
  meat->click();
  EXPECT_TRUE(meat->isChecked());
  EXPECT_EQ(CheckedFoods(), 1);
  EXPECT_EQ(game().heldFood, 2);
  EXPECT_EQ(game().handX, 160);
  EXPECT_EQ(game().handY, -100);

  // The hand is moved to 77 first, so the reset seen afterwards can only come from this click.
  game().handX = game().handY = 77;
  fish->click();
  EXPECT_FALSE(meat->isChecked());
  EXPECT_TRUE(fish->isChecked());
  EXPECT_EQ(CheckedFoods(), 1);
  EXPECT_EQ(game().heldFood, 3);
  EXPECT_EQ(game().handX, 160);
  EXPECT_EQ(game().handY, -100);

  game().handX = game().handY = 77;
  // Clicking the button that is already down releases it: no food button stays checked and
  // heldFood becomes -1.
  fish->click();
  EXPECT_EQ(CheckedFoods(), 0);
  EXPECT_EQ(game().heldFood, -1);
  EXPECT_EQ(game().handX, 160);
  EXPECT_EQ(game().handY, -100);

  // The feeding releases the buttons through the game's callback.
  window->Bu_Food[7]->click();
  // An assertion rather than an expectation, because the callback is called on the next line and
  // must be set.
  ASSERT_TRUE(game().releaseFoodButtons);
  game().releaseFoodButtons();
  EXPECT_EQ(CheckedFoods(), 0);
}

// Check opens one box captioned 観察; with Ok queued as the answer, Observe first asks an OkCancel
// question and then shows the 検査 report.
TEST_F(ToolbarTest, ReportButtonsOpenTheirBoxes) {
  window->SB_Check->click();
  ASSERT_EQ(tp.messages.size(), 1u);
  EXPECT_EQ(tp.messages[0].caption, "観察");
  tp.answers = {MsgResult::Ok};
  window->SB_Observe->click();
  ASSERT_EQ(tp.messages.size(), 3u);
  EXPECT_EQ(tp.messages[1].buttons, MsgButtons::OkCancel);
  EXPECT_EQ(tp.messages[2].caption, "検査");
}

// The menu runs help, separator, settings, album, separator, about; the window is shown later so
// the menu can pop up over it.
TEST_F(ToolbarTest, PopupMenuItemsAndPlace) {
  const QList<QAction*> items = window->PM->actions();
  ASSERT_EQ(items.size(), 6);
  EXPECT_EQ(items[0], window->PM_Help);
  EXPECT_EQ(items[0]->text(), QString::fromUtf8("ヘルプ(&H)"));
  EXPECT_EQ(items[0]->shortcut(), QKeySequence(Qt::Key_F1));
  EXPECT_TRUE(items[1]->isSeparator());
  EXPECT_EQ(items[2]->text(), QString::fromUtf8("設定(&C)..."));
  EXPECT_EQ(items[3]->text(), QString::fromUtf8("アルバムを開く(&O)"));
  EXPECT_TRUE(items[4]->isSeparator());
  EXPECT_EQ(items[5]->text(), QString::fromUtf8("バージョン情報(&A)..."));
  EXPECT_TRUE(items[0]->isEnabled());
  EXPECT_TRUE(items[5]->isEnabled());

  window->show();
  window->SB_Help->click();
  ASSERT_TRUE(window->PM->isVisible());
  // The menu opens under SB_Help, at x 294 and y 28 within Pa_Top, mapped to screen coordinates.
  EXPECT_EQ(window->PM->pos(), window->Pa_Top->mapToGlobal(QPoint(294, 28)));
  window->PM->hide();

  window->PM_Help->trigger();
  ASSERT_EQ(tp.opened.size(), 1u);
  EXPECT_EQ(tp.opened[0], folder.path() + "share/help.html");
}

// Runs the same keys with the focus on a slider, on the debug check box and on the window itself.
TEST_F(ToolbarTest, KeysWorkWhateverHasTheFocus) {
  window->show();
  ShowDebugPanel();
  QWidget* focusTargets[] = {window->TB_Param[1], window->Ch_Debug, window.get()};
  for (QWidget* target : focusTargets) {
    target->setFocus();
    // When nothing inside the window holds the focus, focusWidget() is null and the keys go to the
    // window; the assertion shows that setFocus took effect.
    QWidget* receiver = window->focusWidget() ? window->focusWidget() : window.get();
    ASSERT_EQ(receiver, target);

    tp.messages.clear();
    QTest::keyClick(receiver, Qt::Key_Space);
    ASSERT_EQ(tp.messages.size(), 1u);
    EXPECT_EQ(tp.messages[0].caption, "観察");

    QTest::keyClick(receiver, Qt::Key_Return);
    // Return is recorded in keyHistory as 13 and, unlike Space, opens no message box.
    EXPECT_EQ(game().keyHistory.back(), 13);
    EXPECT_EQ(tp.messages.size(), 1u);

    QTest::keyClick(receiver, Qt::Key_Alt);
    EXPECT_EQ(game().keyHistory.back(), 18);
    EXPECT_TRUE(window->PM->isVisible());
    window->PM->hide();

    tp.opened.clear();
    QTest::keyClick(receiver, Qt::Key_F1);
    // F1 is also the menu item's shortcut, yet the help opens exactly once.
    EXPECT_EQ(tp.opened.size(), 1u) << "once, not again through the menu's shortcut";

    game().pet.requestedMotion = 0;
    QTest::keyClick(receiver, Qt::Key_3);
    EXPECT_EQ(game().pet.requestedMotion, 4);

    const int before = game().pet.debugMode;
    // A typed word followed by Return changes debugMode.
    QTest::keyClicks(receiver, QStringLiteral("gravelpath"));
    QTest::keyClick(receiver, Qt::Key_Return);
    EXPECT_NE(game().pet.debugMode, before);
  }
  // Keys typed into another window are not the main window's.
  QPointer<TFo_About> about = new TFo_About(window.get());
  about->show();
  tp.messages.clear();
  QTest::keyClick(about->Bu_OK, Qt::Key_Space);
  EXPECT_TRUE(tp.messages.empty());
  about->close();
}

TEST_F(ToolbarTest, DebugPanelControls) {
  // The sliders start at 30, 89, 89 and 62; their labels print the float parameter widened to
  // double, so 0.3f shows as 0.299999982118607.
  const int expected[4] = {30, 89, 89, 62};
  const char* labels[4] = {"0.299999982118607", "0.889999985694885", "0.889999985694885",
                           "0.620000004768372"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(window->TB_Param[i]->value(), expected[i]);
    EXPECT_EQ(window->TB_Param[i]->minimum(), 0);
    EXPECT_EQ(window->TB_Param[i]->maximum(), 100);
    EXPECT_EQ(window->TB_Param[i]->tickInterval(), 10);
    EXPECT_EQ(window->La_Param[i]->text(), QString::fromUtf8(labels[i]));
  }
  // Setting 50 sets param3 to 0.5f, which is exact in binary, so the label reads just "0.5".
  window->TB_Param[2]->setValue(50);
  EXPECT_EQ(game().param3, 0.5f);
  EXPECT_EQ(window->La_Param[2]->text(), QStringLiteral("0.5"));

  // Hidden until the debug button is down; the window then fits the analysis views.
  window->show();
  EXPECT_FALSE(window->Pa_Debug->isVisible());
  // Without the panel the window is 320 by 272; with it, 646 by 518.
  EXPECT_EQ(window->size(), QSize(320, 272));
  ShowDebugPanel();
  EXPECT_TRUE(window->Pa_Debug->isVisible());
  EXPECT_EQ(window->size(), QSize(646, 518));
  window->SB_Debug->click();
  EXPECT_FALSE(window->Pa_Debug->isVisible());
  EXPECT_EQ(window->size(), QSize(320, 272));

  window->Ch_Debug->setChecked(true);
  EXPECT_EQ(game().pet.debugMode, 1);
  // Stealth leaves debugMode as it was.
  window->Ch_Stealth->setChecked(true);
  EXPECT_TRUE(game().controls.stealth);
  EXPECT_EQ(game().pet.debugMode, 1);
  window->Ch_Debug->setChecked(false);
  EXPECT_EQ(game().pet.debugMode, 0);

  // Button1 refills fullness from 0 to 1 and sets stretchSpeed to 1.
  game().pet.rec.fullness = 0;
  window->Button1->click();
  EXPECT_EQ(game().pet.rec.fullness, 1.0f);
  EXPECT_EQ(game().pet.stretchSpeed, 1.0f);
}

TEST_F(ToolbarTest, AboutBoxAnimatesAndEscapeClosesItAtAnyFrame) {
  // With the timer stopped, only the hand calls to TimerTimer advance Tag, so Tag equals frames;
  // "+AR" shows only at 62, where the last drawn frame is 61, and stays hidden at 30, where it is
  // 29.
  for (int frames : {0, 30, 62}) {
    QPointer<TFo_About> about = new TFo_About(window.get());
    about->Timer->stop();  // frames are driven by hand here
    about->show();
    EXPECT_EQ(about->windowTitle(), QString::fromUtf8("バージョン情報"));
    EXPECT_EQ(about->size(), QSize(330, 113));
    for (int i = 0; i < frames; ++i) about->TimerTimer();
    EXPECT_EQ(about->Tag(), frames);
    // The last frame drawn is frames - 1; "+AR" shows from frame 61 on.
    EXPECT_EQ(about->La_PlusAR->isVisible(), frames - 1 >= 61);
    QTest::keyClick(about->Bu_OK, Qt::Key_Escape);
    EXPECT_FALSE(about->isVisible());
    // Processes pending deferred deletions, so a box that freed itself on closing leaves the
    // QPointer null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(about.isNull()) << "the box frees itself when closed";
  }
}

}  // namespace
}  // namespace pumo
