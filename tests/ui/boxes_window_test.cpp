// The main window's boxes, real ones in their own event loops: while any of them is open the
// ticks go on (the pet lives and moves), and the command that asked goes on only once the box
// has been answered, never inside it. A box shown from inside the tick's slot would stop the
// timer (a QTimer does not fire its slot again while that slot waits), and a command that went
// on inside its box would have a tick run in its middle.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pet/reports.h"
#include "tests/pet/pet_fixture.h"
#include "tests/support/game_probe.h"
#include "tests/support/main_window.h"
#include "tests/support/test_platform.h"
#include "ui/main_window.h"

namespace pumo {
namespace {

using testing::TempFolder;
using testing::TestPlatform;

constexpr double kMinute = 1.0 / 1440;

// Runs the event loop until `done` holds, at most a bounded number of turns; never sleeps.
bool TurnUntil(const std::function<bool()>& done) {
  for (int i = 0; i < 2000 && !done(); ++i) QCoreApplication::processEvents();
  return done();
}

// What the player saw, in order: "caption: text" for each box, "settings" for the settings
// dialog (which the player cancels).
struct Seen {
  std::vector<std::string> shown;
};

// The player: answers the boxes in turn, each handed to its look while it is open first. A
// modal dialog that is no box is noted and cancelled.
class Player {
 public:
  struct Turn {
    std::function<void(QMessageBox&)> look;  // may be empty
    QMessageBox::StandardButton answer;
  };

  Player(Seen& seen, std::vector<Turn> turns) : seen_(seen), turns_(std::move(turns)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
    timer_.start(0);
  }
  bool done() const { return next_ == turns_.size(); }

 private:
  void Look() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == last_) return;
    last_ = modal;
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (!box) {
      seen_.shown.push_back("settings");
      if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
      return;
    }
    seen_.shown.push_back(box->windowTitle().toStdString() + ": " + box->text().toStdString());
    if (next_ == turns_.size()) {
      ADD_FAILURE() << "a box more than expected: " << seen_.shown.back();
      box->reject();
      return;
    }
    const Turn& turn = turns_[next_++];
    if (turn.look) turn.look(*box);
    if (QAbstractButton* button = box->button(turn.answer)) button->click();
    else box->reject();
  }

  Seen& seen_;
  std::vector<Turn> turns_;
  std::size_t next_ = 0;
  QPointer<QWidget> last_;
  QTimer timer_;
};

class BoxesWindowTest : public ::testing::Test {
 protected:
  BoxesWindowTest() {
    { testing::FiledPet filed(tp, folder.path() + "pumo.dat"); }
    tp.clock = EncodeDateTime(2011, 3, 4, 5, 6, 7);
    const Folders folders{folder.path(), folder.path(), folder.path(), folder.path()};
    // Real boxes; the desktop's opener is the test's.
    window = std::make_unique<MainWindow>(folders, "", testing::WindowPlatform(tp));
    window->platform().openDocument = tp.platform.openDocument;
    window->show();
    // A tick at every turn of the event loop, so the test need not wait for the clock.
    window->frameTimer->setInterval(0);
    TurnUntil([&] { return game().pet.rec.lastStep >= tp.clock; });
  }
  ~BoxesWindowTest() override {
    window->menu->hide();
    window.reset();
  }

  Game& game() { return window->game(); }

  // Turns the event loop until `ticks` ticks have run; false when they did not.
  bool RunTicks(
      int ticks, const std::function<bool()>& also = [] { return true; }) {
    int ran = 0;
    const auto counted = QObject::connect(window->frameTimer, &QTimer::timeout, [&] { ++ran; });
    const bool done = TurnUntil([&] { return ran >= ticks && also(); });
    QObject::disconnect(counted);
    return done;
  }

  // Inside an open box: a few minutes pass and the ticks go on under it, the pet living those
  // minutes and its figure moving.
  void ExpectTheTicksGoOn(QMessageBox& box) {
    EXPECT_TRUE(window->frameTimer->isActive());
    game().pet.figure.waveSpeed = 0.3f;
    const float phase = game().pet.figure.wavePhase;
    tp.clock += 3 * kMinute;
    EXPECT_TRUE(RunTicks(3, [&] { return game().pet.rec.lastStep >= tp.clock; }))
        << "no ticks while the box was open";
    EXPECT_NE(game().pet.figure.wavePhase, phase) << "the pet stood still";
    EXPECT_TRUE(box.isVisible());
  }

  // Runs `action` and lets the window show its boxes to the player.
  void Play(const std::function<void()>& action, Player& player) {
    action();
    TurnUntil([&] { return player.done(); });
    EXPECT_TRUE(player.done()) << "fewer boxes than expected";
    // Whatever the last answer started is over too.
    QCoreApplication::processEvents();
  }

  TestPlatform tp;
  TempFolder folder;
  std::unique_ptr<MainWindow> window;
  Seen seen;
};

TEST_F(BoxesWindowTest, EveryBoxLetsThePetLiveAndMove) {
  const struct {
    const char* name;
    std::function<void()> prepare, action;
    const char* caption;
  } cases[] = {
      {"observation", [] {}, [&] { window->observeButton->click(); }, "観察"},
      {"examination's question", [] {}, [&] { window->examineButton->click(); }, "検査"},
      {"help that cannot open", [&] { tp.openSucceeds = false; },
       [&] { window->helpAction->trigger(); }, "ヘルプ"},
      {"album question", [&] { game().controls.albumDir.clear(); },
       [&] { window->openAlbumAction->trigger(); }, "アルバムを開く"},
      {"album folder missing", [&] { game().controls.albumDir = folder.path() + "none"; },
       [&] { window->openAlbumAction->trigger(); }, "アルバムを開く"},
      // A tick's own box: the milk reaches the pet at the next tick (every draw 2 keeps the
      // pet where it is put on the simulated floor).
      {"feeding",
       [&] {
         window->foodButtons[7]->click();
         tp.randConstant = 2;
         game().body = PetBody{160.5 / 320, 165.5 / 240};
         game().hand.x = 160;
         game().hand.y = 176;
       },
       [] {}, "食事"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tp.openSucceeds = true;
    c.prepare();
    seen.shown.clear();
    Player player(seen,
                  {{[&](QMessageBox& box) { ExpectTheTicksGoOn(box); }, QMessageBox::Cancel}});
    Play(c.action, player);
    ASSERT_EQ(seen.shown.size(), 1u);
    EXPECT_EQ(seen.shown[0].substr(0, seen.shown[0].find(':')), c.caption);
  }
}

TEST_F(BoxesWindowTest, TheExaminationRunsOnlyAfterItsOkAndItsResultComesAfterTheQuestion) {
  // The examination clamps the stats; the ticks without a minute to live leave them alone.
  const std::string question = ExaminationQuestion(game().pet.Name());
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    game().pet.rec.happiness = 1.5f;
    seen.shown.clear();
    std::vector<Player::Turn> turns = {{[&](QMessageBox&) {
                                          // The question is open and ticks run: nothing of the
                                          // examination has happened.
                                          EXPECT_TRUE(RunTicks(3));
                                          EXPECT_EQ(game().pet.rec.happiness, 1.5f);
                                        },
                                        ok ? QMessageBox::Ok : QMessageBox::Cancel}};
    if (ok) turns.push_back({nullptr, QMessageBox::Ok});
    Player player(seen, std::move(turns));
    Play([&] { window->examineButton->click(); }, player);
    ASSERT_EQ(seen.shown.size(), ok ? 2u : 1u);
    EXPECT_EQ(seen.shown[0], "検査: " + question);
    if (!ok) {
      EXPECT_EQ(game().pet.rec.happiness, 1.5f) << "a cancelled examination changes nothing";
      continue;
    }
    EXPECT_EQ(seen.shown[1].rfind("検査: 寂しさ\t", 0), 0u) << seen.shown[1];
    EXPECT_NE(seen.shown[1].find("幸せ度\t100%"), std::string::npos) << seen.shown[1];
    EXPECT_EQ(game().pet.rec.happiness, 1.0f);
  }
}

TEST_F(BoxesWindowTest, TheAlbumsQuestionOpensTheSettingsOnlyOnceAnsweredYes) {
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes ? "Yes" : "No");
    game().controls.albumDir.clear();
    seen.shown.clear();
    Player player(seen, {{[&](QMessageBox& box) {
                            ExpectTheTicksGoOn(box);
                            EXPECT_FALSE(window->settingsDialog->isVisible())
                                << "the settings opened before the answer";
                          },
                          yes ? QMessageBox::Yes : QMessageBox::No}});
    // The camera button asks; nothing is photographed either way.
    Play([&] { window->photographButton->click(); }, player);
    TurnUntil([&] { return seen.shown.size() == (yes ? 2u : 1u); });
    ASSERT_EQ(seen.shown.size(), yes ? 2u : 1u);
    EXPECT_EQ(seen.shown[0], "アルバムを開く: アルバムフォルダが未設定です。\n設定しますか？");
    if (yes) {
      EXPECT_EQ(seen.shown[1], "settings");
    }
    EXPECT_TRUE(tp.opened.empty());
  }
}

TEST_F(BoxesWindowTest, AShortSaveFileIsToldBeforeTheNewPetIsNamed) {
  window.reset();
  testing::WriteFile(folder.path() + "pumo.dat", std::string(100, 'a'));
  tp.petName = "ポチ";
  tp.nameAsked = 0;
  tp.messages.clear();
  tp.logEvents = true;
  const Folders folders{folder.path(), folder.path(), folder.path(), folder.path()};
  window = std::make_unique<MainWindow>(folders, "", testing::WindowPlatform(tp),
                                        testing::ScriptedDialogs(tp));
  ASSERT_EQ(tp.messages.size(), 1u);
  EXPECT_EQ(tp.messages[0].caption, "セーブファイル");
  EXPECT_NE(tp.messages[0].text.find(folder.path() + "pumo.dat.bak"), std::string::npos);
  EXPECT_EQ(tp.nameAsked, 1);
  const std::vector<std::string> told = {"messageBox", "askPetName"};
  EXPECT_NE(std::search(tp.events.begin(), tp.events.end(), told.begin(), told.end()),
            tp.events.end())
      << "the box comes before the name dialog";
  EXPECT_EQ(game().pet.Name(), "ポチ");
  EXPECT_TRUE(testing::GameProbe::helpPending(game()));
}

}  // namespace
}  // namespace pumo
