// The main window's toolbar, popup menu, debug panel, keys, boxes and About box as widgets.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <filesystem>

#include "pet/record.h"
#include "tests/pet/pet_fixture.h"
#include "tests/support/game_probe.h"
#include "tests/support/main_window.h"
#include "tests/support/message_box.h"
#include "tests/support/test_platform.h"
#include "ui/about_dialog.h"
#include "ui/main_window.h"
#include "ui/toolbar.h"

namespace pumo {
namespace {

using testing::ShowQueuedBoxes;
using testing::TempFolder;
using testing::TestPlatform;
using testing::WhenTheBoxShows;

// The real main window over a saved pet, with message boxes and the shell recorded.
class ToolbarTest : public ::testing::Test {
 protected:
  ToolbarTest() {
    // A saved pet, so that no name dialog comes up.
    { testing::FiledPet filed(tp, folder.path() + "pumo.dat"); }
    // The read-only files apart from the program, as in an installed game.
    const Folders folders{.program = folder.path(),
                          .resources = folder.path() + "share/",
                          .data = folder.path(),
                          .config = folder.path()};
    window = std::make_unique<MainWindow>(folders, "", testing::WindowPlatform(tp),
                                          testing::ScriptedDialogs(tp));
    window->platform().openDocument = tp.platform.openDocument;
  }
  ~ToolbarTest() override {
    if (!window) return;
    window->menu->hide();
    window.reset();
  }

  // A window of its own over a pet of the given name, showing its own message boxes.
  std::unique_ptr<MainWindow> WindowWithOwnBoxes(const std::string& petName) {
    window.reset();
    std::filesystem::remove(folder.path() + "pumo.dat");
    tp.petName = petName;
    { testing::FiledPet filed(tp, folder.path() + "pumo.dat"); }
    const Folders folders{folder.path(), folder.path(), folder.path(), folder.path()};
    return std::make_unique<MainWindow>(folders, "", testing::WindowPlatform(tp));
  }

  Game& game() { return window->game(); }
  int CheckedFoods() {
    int n = 0;
    for (QToolButton* b : window->foodButtons) n += b->isChecked();
    return n;
  }
  // Shows the debug panel, as the (normally disabled) debug button would.
  void ShowDebugPanel() {
    window->debugButton->setEnabled(true);
    window->debugButton->click();
  }

  TestPlatform tp;
  TempFolder folder;
  std::unique_ptr<MainWindow> window;
};

TEST_F(ToolbarTest, ButtonsStandInTheirPlacesWithTheirHints) {
  const struct {
    QToolButton* button;
    int x, width;
    const char* hint;
    // clang-format off
  } buttons[] = {
      {window->observeButton, 4, 24, "観察 (Space)"}, {window->examineButton, 28, 24, "検査"},
      {window->foodButtons[0], 64, 24, "ご飯"},      {window->foodButtons[1], 88, 24, "麺"},
      {window->foodButtons[2], 112, 24, "肉"},       {window->foodButtons[3], 136, 24, "魚"},
      {window->foodButtons[4], 160, 24, "野菜"},     {window->foodButtons[5], 184, 24, "果物"},
      {window->foodButtons[6], 208, 24, "お菓子"},   {window->foodButtons[7], 232, 24, "牛乳"},
      {window->debugButton, 256, 13, ""},           {window->photographButton, 270, 24, "写真 (Enter)"},
      {window->helpButton, 294, 24, "ヘルプ、設定"},
  };
  // clang-format on
  for (const auto& b : buttons) {
    EXPECT_EQ(b.button->parentWidget(), window->toolbar) << b.hint;
    EXPECT_EQ(b.button->x(), b.x) << b.hint;
    EXPECT_EQ(b.button->width(), b.width) << b.hint;
    EXPECT_EQ(b.button->height(), 24) << b.hint;
    EXPECT_TRUE(b.button->autoRaise()) << b.hint;
    EXPECT_EQ(b.button->focusPolicy(), Qt::NoFocus) << b.hint;
    EXPECT_EQ(b.button->toolTip(), QString::fromUtf8(b.hint));
    EXPECT_FALSE(b.button->icon().isNull()) << b.hint;
  }
  EXPECT_EQ(window->toolbar->height(), 32);
  EXPECT_FALSE(window->debugButton->isEnabled());
  for (int i = 0; i < 8; ++i) EXPECT_EQ(window->foodButtons[i]->property("food").toInt(), i);
}

TEST_F(ToolbarTest, FoodButtonsFormAGroupThatMayBeAllUp) {
  auto* meat = window->foodButtons[2];
  auto* fish = window->foodButtons[3];
  meat->click();
  EXPECT_TRUE(meat->isChecked());
  EXPECT_EQ(CheckedFoods(), 1);
  EXPECT_EQ(game().hand.heldFood, 2);
  EXPECT_EQ(game().hand.x, 160);
  EXPECT_EQ(game().hand.y, -100);

  game().hand.x = game().hand.y = 77;
  fish->click();
  EXPECT_FALSE(meat->isChecked());
  EXPECT_TRUE(fish->isChecked());
  EXPECT_EQ(CheckedFoods(), 1);
  EXPECT_EQ(game().hand.heldFood, 3);
  EXPECT_EQ(game().hand.x, 160);
  EXPECT_EQ(game().hand.y, -100);

  game().hand.x = game().hand.y = 77;
  fish->click();
  EXPECT_EQ(CheckedFoods(), 0);
  EXPECT_FALSE(game().hand.heldFood.has_value());
  EXPECT_EQ(game().hand.x, 160);
  EXPECT_EQ(game().hand.y, -100);

  // A tick whose overlay hands the food to the pet releases the buttons, and its box shows once
  // the tick has returned. Every draw 2 keeps the pet where it is put on the simulated floor.
  window->foodButtons[7]->click();
  window->frameTimer->stop();
  tp.randConstant = 2;
  game().body = PetBody{160.5 / 320, 165.5 / 240};
  game().hand.x = 160;
  game().hand.y = 176;  // 10 units below the foot
  tp.messages.clear();
  window->Tick();
  EXPECT_EQ(CheckedFoods(), 0);
  EXPECT_FALSE(game().hand.heldFood.has_value());
  EXPECT_TRUE(tp.messages.empty());
  QCoreApplication::processEvents();
  ASSERT_EQ(tp.messages.size(), 1u);
  EXPECT_EQ(tp.messages[0].text, "「牛乳」を与えました");
}

TEST_F(ToolbarTest, ReportButtonsOpenTheirBoxes) {
  window->observeButton->click();
  EXPECT_TRUE(tp.messages.empty()) << "shown once the click has returned";
  ShowQueuedBoxes();
  ASSERT_EQ(tp.messages.size(), 1u);
  EXPECT_EQ(tp.messages[0].caption, "観察");
  tp.answers = {MsgResult::Ok};
  window->examineButton->click();
  ShowQueuedBoxes();
  ASSERT_EQ(tp.messages.size(), 3u);
  EXPECT_EQ(tp.messages[1].buttons, MsgButtons::OkCancel);
  EXPECT_EQ(tp.messages[2].caption, "検査");
}

TEST_F(ToolbarTest, PopupMenuItemsAndPlace) {
  const QList<QAction*> items = window->menu->actions();
  ASSERT_EQ(items.size(), 7);
  EXPECT_EQ(items[0], window->helpAction);
  EXPECT_EQ(items[0]->text(), QString::fromUtf8("ヘルプ(&H)"));
  EXPECT_EQ(items[0]->shortcut(), QKeySequence(Qt::Key_F1));
  EXPECT_TRUE(items[1]->isSeparator());
  EXPECT_EQ(items[2]->text(), QString::fromUtf8("設定(&C)..."));
  EXPECT_EQ(items[3]->text(), QString::fromUtf8("アルバムを開く(&O)"));
  EXPECT_EQ(items[4], window->diaryAction);
  EXPECT_EQ(items[4]->text(), QString::fromUtf8("日記(&D)..."));
  EXPECT_TRUE(items[5]->isSeparator());
  EXPECT_EQ(items[6]->text(), QString::fromUtf8("バージョン情報(&A)..."));
  for (QAction* item : items) EXPECT_TRUE(item->isEnabled()) << item->text().toStdString();

  window->show();
  window->helpButton->click();
  ASSERT_TRUE(window->menu->isVisible());
  EXPECT_EQ(window->menu->pos(), window->toolbar->mapToGlobal(QPoint(294, 28)));
  window->menu->hide();

  window->helpAction->trigger();
  ASSERT_EQ(tp.opened.size(), 1u);
  EXPECT_EQ(tp.opened[0], folder.path() + "share/help.html");
}

TEST_F(ToolbarTest, TheDiaryOpensOnceAndLetsThePetLive) {
  window->show();
  window->diaryAction->trigger();
  QPointer<DiaryWindow> diary = window->diaryWindow;
  ASSERT_TRUE(diary);
  EXPECT_TRUE(diary->isVisible());
  EXPECT_TRUE(diary->isWindow());
  EXPECT_EQ(diary->parentWidget(), window.get()) << "closes with the main window";
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  // No diary file beside this pet yet: a blank diary, not an empty chart.
  EXPECT_FALSE(diary->showsChart());

  // Asked again, the one window comes back.
  diary->close();
  window->diaryAction->trigger();
  EXPECT_EQ(window->diaryWindow, diary.data());
  EXPECT_TRUE(diary->isVisible());

  // The frames go on while it is open.
  EXPECT_TRUE(window->frameTimer->isActive());
}

TEST_F(ToolbarTest, KeysWorkWhateverHasTheFocus) {
  window->show();
  ShowDebugPanel();
  // Only the keys act here: a tick run while the test clicks and processes events would start
  // the motion a digit asks for before the test sees the request.
  window->frameTimer->stop();
  QWidget* focusTargets[] = {window->paramSliders[1], window->debugCheck, window.get()};
  for (QWidget* target : focusTargets) {
    target->setFocus();
    QWidget* receiver = window->focusWidget() ? window->focusWidget() : window.get();
    ASSERT_EQ(receiver, target);

    tp.messages.clear();
    QTest::keyClick(receiver, Qt::Key_Space);
    ShowQueuedBoxes();
    ASSERT_EQ(tp.messages.size(), 1u);
    EXPECT_EQ(tp.messages[0].caption, "観察");

    // Enter photographs; without an album folder it asks first (answered No here).
    tp.answers = {MsgResult::No};
    QTest::keyClick(receiver, Qt::Key_Return);
    EXPECT_EQ(testing::GameProbe::keyHistory(game()).back(), 13);
    ShowQueuedBoxes();
    ASSERT_EQ(tp.messages.size(), 2u);
    EXPECT_EQ(tp.messages[1].caption, "アルバムを開く");

    QTest::keyClick(receiver, Qt::Key_Alt);
    EXPECT_EQ(testing::GameProbe::keyHistory(game()).back(), 18);
    EXPECT_TRUE(window->menu->isVisible());
    window->menu->hide();

    tp.opened.clear();
    QTest::keyClick(receiver, Qt::Key_F1);
    EXPECT_EQ(tp.opened.size(), 1u) << "once, not again through the menu's shortcut";

    game().pet.figure.requestedMotion = 0;
    QTest::keyClick(receiver, Qt::Key_3);
    EXPECT_EQ(game().pet.figure.requestedMotion, 4);

    const int before = game().pet.debugMode;
    QTest::keyClicks(receiver, QStringLiteral("gravelpath"));
    QTest::keyClick(receiver, Qt::Key_Return);
    EXPECT_NE(game().pet.debugMode, before);
  }
  // Keys typed into another window are not the main window's.
  QPointer<AboutDialog> about = new AboutDialog(window.get());
  about->show();
  tp.messages.clear();
  QTest::keyClick(about->okButton, Qt::Key_Space);
  ShowQueuedBoxes();  // which also frees the box its OK button closed
  EXPECT_TRUE(tp.messages.empty());
  if (about) about->close();
}

TEST_F(ToolbarTest, DebugPanelControls) {
  const int expected[4] = {30, 89, 89, 62};
  const char* labels[4] = {"0.299999982118607", "0.889999985694885", "0.889999985694885",
                           "0.620000004768372"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(window->paramSliders[i]->value(), expected[i]);
    EXPECT_EQ(window->paramSliders[i]->minimum(), 0);
    EXPECT_EQ(window->paramSliders[i]->maximum(), 100);
    EXPECT_EQ(window->paramSliders[i]->tickInterval(), 10);
    EXPECT_EQ(window->paramLabels[i]->text(), QString::fromUtf8(labels[i]));
  }
  window->paramSliders[2]->setValue(50);
  EXPECT_EQ(game().param(2), 0.5f);
  EXPECT_EQ(window->paramLabels[2]->text(), QStringLiteral("0.5"));

  // Hidden until the debug button is down; the window then fits the analysis views.
  window->show();
  EXPECT_FALSE(window->debugPanel->isVisible());
  EXPECT_EQ(window->size(), QSize(320, 272));
  ShowDebugPanel();
  EXPECT_TRUE(window->debugPanel->isVisible());
  EXPECT_EQ(window->size(), QSize(646, 518));
  window->debugButton->click();
  EXPECT_FALSE(window->debugPanel->isVisible());
  EXPECT_EQ(window->size(), QSize(320, 272));

  window->debugCheck->setChecked(true);
  EXPECT_EQ(game().pet.debugMode, 1);
  window->stealthCheck->setChecked(true);
  EXPECT_TRUE(game().controls.stealth);
  EXPECT_EQ(game().pet.debugMode, 1);
  window->debugCheck->setChecked(false);
  EXPECT_EQ(game().pet.debugMode, 0);
  // Handed over as it is clicked, like the others: no tick copies it.
  window->previewCheck->setChecked(true);
  EXPECT_TRUE(game().controls.preview);

  game().pet.rec.fullness = 0;
  window->fillUpButton->click();
  EXPECT_EQ(game().pet.rec.fullness, 1.0f);
  EXPECT_EQ(game().pet.figure.stretchSpeed, 1.0f);
}

TEST_F(ToolbarTest, AboutBoxAnimatesAndEscapeClosesItAtAnyFrame) {
  for (int frames : {0, 30, 62}) {
    QPointer<AboutDialog> about = new AboutDialog(window.get());
    about->animationTimer->stop();  // frames are driven by hand here
    about->show();
    EXPECT_EQ(about->windowTitle(), QString::fromUtf8("バージョン情報"));
    EXPECT_EQ(about->size(), QSize(330, 113));
    for (int i = 0; i < frames; ++i) about->Animate();
    EXPECT_EQ(about->animationFrame(), frames);
    // The last frame drawn is frames - 1; "+AR" shows from frame 61 on.
    EXPECT_EQ(about->plusArLabel->isVisible(), frames - 1 >= 61);
    QTest::keyClick(about->okButton, Qt::Key_Escape);
    EXPECT_FALSE(about->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(about.isNull()) << "the box frees itself when closed";
  }
}

QStringList ButtonTexts(const QMessageBox& box) {
  QStringList texts;
  // In the order the standard buttons are declared: OK, Cancel, Yes, No.
  for (auto b : {QMessageBox::Ok, QMessageBox::Cancel, QMessageBox::Yes, QMessageBox::No})
    if (const QAbstractButton* button = box.button(b)) texts << button->text();
  return texts;
}

TEST_F(ToolbarTest, StandardButtonsSpeakJapanese) {
  ASSERT_TRUE(InstallQtJapanese());
  EXPECT_TRUE(InstallQtJapanese()) << "a second call finds it installed";
  const struct {
    MsgButtons buttons;
    QStringList texts;
    // clang-format off
  } cases[] = {
      {MsgButtons::Ok, {QStringLiteral("OK")}},
      {MsgButtons::OkCancel, {QStringLiteral("OK"), QString::fromUtf8("キャンセル")}},
      {MsgButtons::YesNo, {QString::fromUtf8("はい(&Y)"), QString::fromUtf8("いいえ(&N)")}},
  };
  // clang-format on
  for (const auto& c : cases) {
    const auto box = NewMessageBox(QMessageBox::Information, QStringLiteral("t"),
                                   QStringLiteral("x"), c.buttons);
    EXPECT_EQ(ButtonTexts(*box), c.texts) << c.texts.join(',').toStdString();
  }

  // The examination's confirmation as the window shows it.
  auto own = WindowWithOwnBoxes("Tama");
  WhenTheBoxShows([&] { own->examineButton->click(); },
                  [](QMessageBox& box) {
                    EXPECT_EQ(box.windowTitle(), QString::fromUtf8("検査"));
                    EXPECT_EQ(ButtonTexts(box),
                              (QStringList{QStringLiteral("OK"), QString::fromUtf8("キャンセル")}));
                  },
                  QMessageBox::Cancel);
}

TEST_F(ToolbarTest, BoxesShowTheirTextAsWrittenAndTheirCaptionExactly) {
  // A name that reads as markup keeps its brackets, and the report its breaks and tabs.
  auto own = WindowWithOwnBoxes("<b>ぷも");
  auto& ownBox = own->dialogs().messageBox;
  ownBox = tp.messageBox;
  own->Observe();
  ShowQueuedBoxes();
  ownBox = nullptr;
  ASSERT_EQ(tp.messages.size(), 1u);
  const QString report = QString::fromStdString(tp.messages[0].text);
  ASSERT_TRUE(report.startsWith(QString::fromUtf8("名前\t<b>ぷも\n誕生日\t")))
      << report.toStdString();

  WhenTheBoxShows([&] { own->Observe(); },
                  [&](QMessageBox& box) {
                    EXPECT_EQ(box.textFormat(), Qt::PlainText);
                    EXPECT_EQ(box.text(), report);
                    EXPECT_EQ(box.windowTitle(), QString::fromUtf8("観察"));
                  });

  // The window's caption is the name alone, "[*]" and all.
  const struct {
    const char* name;
    const char* title;  // as set, so that Qt shows the name
  } names[] = {{"<b>ぷも", "<b>ぷも"}, {"a[*]b", "a[*][*]b"}, {"[*][*]", "[*][*][*][*]"}};
  for (const auto& n : names) {
    auto named = WindowWithOwnBoxes(n.name);
    named->show();
    EXPECT_EQ(named->windowTitle(), QString::fromUtf8(n.title)) << n.name;
    EXPECT_FALSE(named->isWindowModified());
  }
  EXPECT_EQ(LiteralTitle(QString::fromUtf8("観察")), QString::fromUtf8("観察"));
}

TEST_F(ToolbarTest, StartUpOfTheShownWindowRunsOnce) {
  window->show();
  ASSERT_TRUE(window->frameTimer->isActive());
  const QPoint placed = window->pos() + QPoint(37, 23);
  const struct {
    const char* way;
    std::function<void()> hideAndShow;
    // clang-format off
  } ways[] = {
      {"minimise and restore",
       [&] {
         window->showMinimized();
         window->showNormal();
       }},
      {"hide and show",
       [&] {
         window->hide();
         window->show();
       }},
  };
  // clang-format on
  for (const auto& w : ways) {
    // The player moves the window; the timer is stopped to see whether a show starts it.
    window->move(placed);
    window->frameTimer->stop();
    w.hideAndShow();
    EXPECT_TRUE(window->isVisible()) << w.way;
    EXPECT_EQ(window->pos(), placed) << w.way;
    EXPECT_FALSE(window->frameTimer->isActive()) << w.way;
  }
}

// (native scan code, Qt key, modifiers) as X11 delivers the digit row on four layouts, and
// the code each must give: the key's place, never the character it prints.
TEST(VirtualKeys, TheDigitRowCountsByPlaceOnEveryLayout) {
  const Qt::KeyboardModifiers none = Qt::NoModifier, shift = Qt::ShiftModifier;
  const struct {
    const char* name;
    unsigned scanCode;
    int key;
    Qt::KeyboardModifiers modifiers;
    int code;
    // clang-format off
  } cases[] = {
      {"US 1", 10, Qt::Key_1, none, '1'},
      {"US Shift+1 !", 10, Qt::Key_Exclam, shift, '1'},
      {"US Shift+2 @", 11, Qt::Key_At, shift, '2'},
      {"US Shift+6 ^", 15, Qt::Key_AsciiCircum, shift, '6'},
      {"US Shift+7 &", 16, Qt::Key_Ampersand, shift, '7'},
      {"US Shift+0 )", 19, Qt::Key_ParenRight, shift, '0'},
      {"JIS 7", 16, Qt::Key_7, none, '7'},
      {"JIS Shift+2 \"", 11, Qt::Key_QuoteDbl, shift, '2'},
      {"JIS Shift+6 &", 15, Qt::Key_Ampersand, shift, '6'},
      {"JIS Shift+7 '", 16, Qt::Key_Apostrophe, shift, '7'},
      {"German 3", 12, Qt::Key_3, none, '3'},
      {"German Shift+3 §", 12, Qt::Key_section, shift, '3'},
      {"German Shift+6 &", 15, Qt::Key_Ampersand, shift, '6'},
      {"German Shift+7 /", 16, Qt::Key_Slash, shift, '7'},
      {"German Shift+0 =", 19, Qt::Key_Equal, shift, '0'},
      {"French &", 10, Qt::Key_Ampersand, none, '1'},
      {"French é", 11, Qt::Key_Eacute, none, '2'},
      {"French \"", 12, Qt::Key_QuoteDbl, none, '3'},
      {"French '", 13, Qt::Key_Apostrophe, none, '4'},
      {"French (", 14, Qt::Key_ParenLeft, none, '5'},
      {"French -", 15, Qt::Key_Minus, none, '6'},
      {"French è", 16, Qt::Key_Egrave, none, '7'},
      {"French ç", 18, Qt::Key_Ccedilla, none, '9'},
      {"French à", 19, Qt::Key_Agrave, none, '0'},
      {"French Shift+1", 10, Qt::Key_1, shift, '1'},
      {"French Shift+7", 16, Qt::Key_7, shift, '7'},
  };
  // clang-format on
  for (const auto& c : cases)
    EXPECT_EQ(VirtualKeyFromQt(c.key, c.modifiers, c.scanCode, true), c.code) << c.name;
}

TEST(VirtualKeys, OtherKeysGoByWhatTheyAre) {
  const Qt::KeyboardModifiers none = Qt::NoModifier, shift = Qt::ShiftModifier,
                              keypad = Qt::KeypadModifier;
  const struct {
    const char* name;
    unsigned scanCode;  // 0: a platform without positional codes
    bool positional;
    int key;
    Qt::KeyboardModifiers modifiers;
    int code;
    // clang-format off
  } cases[] = {
      // Letters follow their labels: AZERTY's A sits where QWERTY has Q.
      {"AZERTY A", 24, true, Qt::Key_A, none, 'A'},
      {"AZERTY Shift+A", 24, true, Qt::Key_A, shift, 'A'},
      {"QWERTZ Z", 29, true, Qt::Key_Z, none, 'Z'},
      // Keypad digits keep their own codes.
      {"keypad 1", 87, true, Qt::Key_1, keypad, 97},
      {"keypad 7", 79, true, Qt::Key_7, keypad, 103},
      {"keypad *", 63, true, Qt::Key_Asterisk, keypad, 106},
      {"Return", 36, true, Qt::Key_Return, none, 13},
      {"Alt", 64, true, Qt::Key_Alt, none, 18},
      {"Space", 65, true, Qt::Key_Space, none, 32},
      {"F1", 67, true, Qt::Key_F1, none, 112},
      // Without positional codes (offscreen) a digit is its key, and a symbol is no digit.
      {"offscreen 5", 0, false, Qt::Key_5, none, '5'},
      {"offscreen keypad 5", 0, false, Qt::Key_5, keypad, 101},
      {"offscreen !", 0, false, Qt::Key_Exclam, shift, 0},
      {"offscreen &", 0, false, Qt::Key_Ampersand, none, 0},
      {"offscreen é", 0, false, Qt::Key_Eacute, none, 0},
      // A scan code in the digit row range means nothing where codes are not positional.
      {"not positional", 10, false, Qt::Key_Ampersand, none, 0},
  };
  // clang-format on
  for (const auto& c : cases)
    EXPECT_EQ(VirtualKeyFromQt(c.key, c.modifiers, c.scanCode, c.positional), c.code) << c.name;
}

TEST_F(ToolbarTest, AltAloneOpensTheMenuWhenReleased) {
  window->show();
  QWidget* w = window.get();
  const struct {
    const char* name;
    std::function<void()> between;  // what happens between Alt's press and its release
    bool opens;
    // clang-format off
  } cases[] = {
      {"Alt alone", [] {}, true},
      {"Alt held (repeating)",
       [&] { QTest::sendKeyEvent(QTest::Press, w, Qt::Key_Alt, QString(), Qt::AltModifier, -1); },
       true},
      {"Alt+Tab", [&] { QTest::keyClick(w, Qt::Key_Tab, Qt::AltModifier); }, false},
      {"Alt+F4", [&] { QTest::keyClick(w, Qt::Key_F4, Qt::AltModifier); }, false},
      {"Alt+mouse button",
       [&] { QTest::mousePress(window->viewBox, Qt::LeftButton, Qt::AltModifier); }, false},
      {"Alt, then the window moved by the window manager",
       [&] {
         QMoveEvent moved(QPoint(5, 5), QPoint(0, 0));
         QCoreApplication::sendEvent(w, &moved);
       },
       false},
  };
  // clang-format on
  for (const auto& c : cases) {
    window->menu->hide();
    QTest::keyPress(w, Qt::Key_Alt);
    // The press itself is a key like any other.
    EXPECT_EQ(testing::GameProbe::keyHistory(game()).back(), 18) << c.name;
    EXPECT_FALSE(window->menu->isVisible()) << c.name << ": not before the release";
    c.between();
    QTest::keyRelease(w, Qt::Key_Alt);
    EXPECT_EQ(window->menu->isVisible(), c.opens) << c.name;
    QTest::mouseRelease(window->viewBox, Qt::LeftButton);
  }
  window->menu->hide();
  // With Ctrl held, Alt is part of a combination too.
  QTest::keyPress(w, Qt::Key_Control);
  QTest::keyPress(w, Qt::Key_Alt, Qt::ControlModifier);
  QTest::keyRelease(w, Qt::Key_Alt, Qt::ControlModifier);
  QTest::keyRelease(w, Qt::Key_Control);
  EXPECT_FALSE(window->menu->isVisible());
}

TEST_F(ToolbarTest, CtrlQClosesTheWindowAsItsCloseButtonDoes) {
  const struct {
    Qt::KeyboardModifiers modifiers;
    bool closes;
  } cases[] = {{Qt::NoModifier, false},
               {Qt::ControlModifier | Qt::ShiftModifier, false},
               {Qt::AltModifier, false},
               {Qt::ControlModifier, true}};
  for (const auto& c : cases) {
    window->show();
    QTest::keyClick(window.get(), Qt::Key_Q, c.modifiers);
    EXPECT_EQ(testing::GameProbe::keyHistory(game()).back(), 'Q');
    EXPECT_EQ(!window->isVisible(), c.closes) << c.modifiers.toInt();
    EXPECT_EQ(window->frameTimer->isActive(), !c.closes) << c.modifiers.toInt();
  }

  // In the running program, the last window closed ends the event loop (exit code 0; the
  // guard's 1 would mean it did not end), and the pet is saved on the way out.
  window->show();
  QTimer::singleShot(0, [&] { QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier); });
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
  guard.start(10000);
  EXPECT_EQ(QApplication::exec(), 0);
  game().pet.rec.weight = 0.625f;
  window.reset();
  const std::string saved = testing::ReadFile(folder.path() + "pumo.dat");
  ASSERT_EQ(saved.size(), sizeof(PumoRecord));
  PumoRecord r;
  std::memcpy(&r, saved.data(), sizeof r);
  EXPECT_EQ(r.weight, 0.625f);
}

TEST_F(ToolbarTest, ParameterLabelsShowTheirWholeText) {
  ShowDebugPanel();
  auto fits = [](const QLabel* label) {
    return label->width() >= label->fontMetrics().horizontalAdvance(label->text());
  };
  for (QLabel* label : window->paramLabels) {
    EXPECT_TRUE(fits(label)) << label->text().toStdString();
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
  }
  EXPECT_EQ(window->paramLabels[0]->text(), QStringLiteral("0.299999982118607"));
  const int wide = window->paramLabels[0]->width();
  window->paramSliders[0]->setValue(50);
  EXPECT_TRUE(fits(window->paramLabels[0]));
  EXPECT_LT(window->paramLabels[0]->width(), wide) << "the label follows a shorter text too";
  window->paramSliders[0]->setValue(33);
  EXPECT_EQ(window->paramLabels[0]->text(), QStringLiteral("0.329999983310699"));
  EXPECT_TRUE(fits(window->paramLabels[0]));
}

TEST_F(ToolbarTest, HelpThatCannotOpenSaysWhereThePageIs) {
  tp.openSucceeds = false;
  window->helpAction->trigger();
  ShowQueuedBoxes();
  ASSERT_EQ(tp.opened.size(), 1u);
  ASSERT_EQ(tp.messages.size(), 1u);
  EXPECT_EQ(tp.messages[0].caption, "ヘルプ");
  EXPECT_EQ(tp.messages[0].buttons, MsgButtons::Ok);
  EXPECT_NE(tp.messages[0].text.find(folder.path() + "share/help.html"), std::string::npos)
      << tp.messages[0].text;
}

TEST(DocumentOpener, NoneOnPathMeansNothingOpens) {
  TempFolder folder;
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", "");
  EXPECT_FALSE(DocumentOpenerAvailable());
  EXPECT_FALSE(OpenDocument(folder.path() + "help.html"));
  // An opener anywhere on PATH counts.
  const std::string bin = folder.path() + "bin/";
  std::filesystem::create_directories(bin);
  testing::WriteFile(bin + "xdg-open", "#!/bin/sh\n");
  std::filesystem::permissions(bin + "xdg-open", std::filesystem::perms::owner_all);
  qputenv("PATH", QByteArray::fromStdString(folder.path() + "empty:" + bin));
  EXPECT_TRUE(DocumentOpenerAvailable());
  qputenv("PATH", path);
}

TEST_F(ToolbarTest, AFailedSaveIsShownAtACloseAndWrittenToStandardErrorAfterASignal) {
  // pumo.dat turned into a folder: nothing can be written over it.
  const std::string dat = folder.path() + "pumo.dat";
  auto breakTheSave = [&] {
    std::filesystem::remove(dat);
    std::filesystem::create_directory(dat);
  };
  breakTheSave();
  window->show();
  window->close();
  window.reset();
  ASSERT_EQ(tp.messages.size(), 1u);
  EXPECT_EQ(tp.messages[0].caption, "保存");

  // After a signal nobody may be there to answer: the same report goes to standard error.
  std::filesystem::remove(dat);
  tp.messages.clear();
  { testing::FiledPet filed(tp, dat); }
  const Folders folders{folder.path(), folder.path(), folder.path(), folder.path()};
  window = std::make_unique<MainWindow>(folders, "", testing::WindowPlatform(tp),
                                        testing::ScriptedDialogs(tp));
  window->show();
  breakTheSave();
  ::testing::internal::CaptureStderr();
  window->CloseOnSignal();
  EXPECT_FALSE(window->isVisible());
  window.reset();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(tp.messages.empty());
  EXPECT_NE(err.find("ぷもを保存できませんでした。"), std::string::npos) << err;
  EXPECT_NE(err.find(dat), std::string::npos) << err;
}

TEST_F(ToolbarTest, ASignalDismissesAnOpenBoxAndWhateverWouldFollowIt) {
  auto own = WindowWithOwnBoxes("Tama");
  own->show();
  ::testing::internal::CaptureStderr();
  // The examination's confirmation is open when the signal comes: it counts as cancelled,
  // so no examination follows, and the window closes.
  bool dismissed = false;
  own->Examine();
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    own->CloseOnSignal();
    dismissed = !box->isVisible();
  });
  ShowQueuedBoxes();
  EXPECT_TRUE(dismissed);
  EXPECT_FALSE(own->isVisible());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  // A box asked for now goes to standard error and answers at once; one that opened anyway
  // is closed again by the guard, so the test fails instead of waiting for an answer.
  bool opened = false;
  QTimer guard;
  QObject::connect(&guard, &QTimer::timeout, [&] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      opened = true;
      modal->close();
    }
  });
  guard.start(0);
  EXPECT_EQ(own->dialogs().messageBox("x", "検査", MsgButtons::OkCancel), MsgResult::Cancel);
  EXPECT_EQ(own->dialogs().messageBox("y", "z", MsgButtons::YesNo), MsgResult::No);
  EXPECT_FALSE(opened);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("検査: x"), std::string::npos) << err;
  EXPECT_EQ(err.find("幸せ度"), std::string::npos) << "the examination went on: " << err;
}

}  // namespace
}  // namespace pumo
