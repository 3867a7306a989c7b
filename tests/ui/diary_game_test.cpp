// The game with its real diary: a pet away for weeks comes back to a diary window that shows
// those weeks; a new pet's first events show before its first hour; a clock set back writes no
// hour twice; and a diary that cannot be kept (damaged, out of reach, full) changes nothing for
// the pet — its file is byte for byte what a game without a diary writes — while the player is
// told once.
#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/datetime.h"
#include "diary/diary_reader.h"
#include "diary/diary_sql.h"
#include "diary/sql_diary.h"
#include "game/game.h"
#include "tests/support/diary_file.h"
#include "tests/support/game_fixture.h"
#include "tests/support/game_probe.h"
#include "ui/diary_window.h"

namespace pumo {
namespace {

namespace fs = std::filesystem;
using diary_sql::LocalToUtc;
using testing::ReadDiaryFacts;
using testing::ReadFile;

constexpr double kMinute = 1.0 / 1440;
constexpr int kWait = 60000;  // a bound for a hung writer, never reached when it works

// A game fixture whose platform opens the real diary, keeping the store at hand so a test can
// wait for its writes; `pageLimit` makes its disk full.
class RealDiary : public testing::GameFixture {
 public:
  RealDiary() {
    tp.clock = EncodeDateTime(2026, 11, 2, 8, 0, 30);
    tp.platform.openDiary = [this](const DiaryOpening& opening) -> std::unique_ptr<DiaryStore> {
      DiaryOpening o = opening;
      o.pageLimit = pageLimit;
      auto store = OpenSqlDiary(o);
      store_ = store.get();
      return store;
    };
  }
  std::string diaryPath() const { return folder.path() + "diary.sqlite"; }
  void WaitWritten() { ASSERT_TRUE(store_ && store_->WaitWritten(kWait)); }
  // Every notice of the ticks, in order.
  std::vector<Notice> Tick() {
    const TickResult& r = game().Tick();
    return r.notices;
  }

  long long pageLimit = 0;

 private:
  SqlDiary* store_ = nullptr;
};

class DiaryGameTest : public ::testing::Test, public RealDiary {};

TEST_F(DiaryGameTest, APetAwayForWeeksOpensToADiaryOfThoseWeeks) {
  StartGame();
  Tick();
  EndGame();
  // Four weeks away; the next start lives them in its first tick.
  tp.clock += 28 * 1440 * kMinute;
  StartGame();
  Tick();
  EXPECT_EQ(testing::GameProbe::lastCatchUpSteps(game()), 28 * 1440);
  const PumoRecord now = game().pet.rec;
  EndGame();  // the store writes what is queued before it closes

  const testing::DiaryFileFacts facts = ReadDiaryFacts(diaryPath());
  EXPECT_EQ(facts.integrity, "ok");
  EXPECT_EQ(facts.samples, 28 * 24);
  EXPECT_EQ(facts.events, 1);  // the birth

  DiaryWindow::Services services;
  std::vector<DiaryRange> asked;
  const long long nowUtc = LocalToUtc(tp.clock);
  services.read = [&](DiaryRange range) {
    asked.push_back(range);
    return ReadDiary(diaryPath(), range, nowUtc);
  };
  services.exportCsv = [](const std::string&, std::string*) { return true; };
  services.tell = [&](const Notice& notice) {
    tp.messageBox(notice.text, notice.caption, MsgButtons::Ok);
  };
  DiaryWindow window(std::move(services), nullptr);
  window.show();
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.back(), DiaryRange::Month);
  ASSERT_TRUE(window.showsChart());
  QLineSeries* weight = window.line(DiaryLine::Weight);
  ASSERT_EQ(weight->count(), 28 * 24);
  // The last hour ends the day the pet came back to, with the weight it had then (in grams).
  EXPECT_NEAR(weight->at(weight->count() - 1).y(), now.weight * 200, 0.01);
  EXPECT_NEAR(weight->at(0).x(), (LocalToUtc(tp.clock - 28 + 59 * kMinute)) * 1000.0, 1000);
  EXPECT_EQ(window.marks(DiaryEventKind::NewPet).size(), 1u);
  EXPECT_TRUE(tp.messages.empty());
}

TEST_F(DiaryGameTest, AClockSetBackWritesNoHourTwice) {
  StartGame();
  Tick();
  tp.clock += 150 * kMinute;
  Tick();
  WaitWritten();
  auto rows = [&] {
    std::vector<std::pair<long long, double>> out;  // hour, happiness
    {
      QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "clock-back");
      db.setDatabaseName(QString::fromStdString(diaryPath()));
      db.setConnectOptions("QSQLITE_OPEN_READONLY");
      EXPECT_TRUE(db.open());
      QSqlQuery q(db);
      EXPECT_TRUE(q.exec("SELECT hour, happiness FROM samples ORDER BY hour"));
      while (q.next()) out.emplace_back(q.value(0).toLongLong(), q.value(1).toDouble());
    }
    QSqlDatabase::removeDatabase("clock-back");
    return out;
  };
  const auto first = rows();
  ASSERT_EQ(first.size(), 2u);
  // Two hours back, and lived again: the pet's mood has moved on, the diary keeps the first.
  tp.clock -= 120 * kMinute;
  Tick();
  tp.clock += 120 * kMinute;
  Tick();
  EXPECT_EQ(testing::GameProbe::lastCatchUpSteps(game()), 120);
  EXPECT_NE(game().pet.rec.happiness, first[1].second);
  WaitWritten();
  EXPECT_EQ(rows(), first);
  EndGame();
}

// A new pet's first minutes as the game hands them to the store: born, fed, stroked and
// photographed, and no hour of its life kept yet. The window opens on the month, which holds
// them, and shows the marks with no line yet.
TEST_F(DiaryGameTest, ANewPetsFirstEventsShowBeforeItsFirstHour) {
  DiaryOpening opening;
  opening.path = diaryPath();
  opening.birthday = tp.clock;
  opening.newPet = true;
  opening.now = tp.clock;
  DiaryBatch batch;
  const auto event = [&](DiaryEventKind kind, int minute, int value, std::string text) {
    DiaryEvent e;
    e.kind = kind;
    e.time = tp.clock + minute * kMinute;
    e.value = value;
    e.text = std::move(text);
    batch.events.push_back(std::move(e));
  };
  event(DiaryEventKind::NewPet, 0, 0, "ぷも");
  event(DiaryEventKind::Meal, 2, 0, "");
  event(DiaryEventKind::Stroke, 3, 0, "");
  event(DiaryEventKind::Photograph, 5, 0, "20261102_080530.jpg");
  {
    auto store = OpenSqlDiary(opening);
    store->Write(std::move(batch));
    ASSERT_TRUE(store->WaitWritten(kWait));
  }

  const long long nowUtc = LocalToUtc(tp.clock + 6 * kMinute);
  DiaryWindow::Services services;
  services.read = [&](DiaryRange range) { return ReadDiary(diaryPath(), range, nowUtc); };
  DiaryWindow window(std::move(services), nullptr);
  window.show();
  EXPECT_EQ(window.range(), DiaryRange::Month);
  ASSERT_TRUE(window.showsChart()) << window.emptyText().toStdString();
  EXPECT_EQ(window.line(DiaryLine::Weight)->count(), 0);
  for (DiaryEventKind kind : {DiaryEventKind::NewPet, DiaryEventKind::Meal, DiaryEventKind::Stroke,
                              DiaryEventKind::Photograph}) {
    int shown = 0;
    for (QScatterSeries* s : window.marks(kind)) shown += static_cast<int>(s->count());
    EXPECT_EQ(shown, 1) << static_cast<int>(kind);
  }
  // The whole life is those minutes, and shows them too.
  window.SetRange(DiaryRange::Life);
  ASSERT_TRUE(window.showsChart()) << window.emptyText().toStdString();
  EXPECT_EQ(window.marks(DiaryEventKind::Stroke)[0]->count(), 1);
}

// The same play with no diary and with a diary in each kind of trouble: the pet's file must come
// out the same, and the player hears of the trouble once.
TEST(DiaryTrouble, ADiaryThatCannotBeKeptChangesNothingForThePet) {
  auto play = [](RealDiary& f, bool diary) {
    if (!diary)
      f.tp.platform.openDiary = [](const DiaryOpening&) -> std::unique_ptr<DiaryStore> {
        return nullptr;
      };
    std::vector<Notice> told;
    f.StartGame();
    for (int i = 0; i < 6; ++i) {
      for (const Notice& n : f.Tick()) told.push_back(n);
      f.tp.clock += (i == 2 ? 30 * 1440 : 1) * kMinute;  // a month away in the middle
    }
    // The writer works apart from the ticks: once it is done, the next tick tells its trouble.
    if (diary) f.WaitWritten();
    for (const Notice& n : f.Tick()) told.push_back(n);
    f.EndGame();
    std::erase_if(told, [](const Notice& n) { return n.caption != "日記"; });
    return told;
  };
  RealDiary plain;
  EXPECT_TRUE(play(plain, false).empty());
  const std::string expected = ReadFile(plain.savePath());
  ASSERT_EQ(expected.size(), sizeof(PumoRecord));

  struct Case {
    const char* name;
    std::function<void(RealDiary&)> spoil;
    const char* told;
  };
  const std::vector<Case> cases = {
      {"damaged",
       [](RealDiary& f) { testing::WriteFile(f.diaryPath(), std::string(5000, '\x5a')); },
       "壊れていた"},
      {"out of reach",
       [](RealDiary& f) { fs::create_symlink("/proc/no-such-folder/diary.sqlite", f.diaryPath()); },
       "書き込めませんでした"},
      {"full", [](RealDiary& f) { f.pageLimit = 12; }, "書き込めませんでした"},  // a day fits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RealDiary f;
    c.spoil(f);
    const std::vector<Notice> told = play(f, true);
    EXPECT_EQ(ReadFile(f.savePath()), expected);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].text.find(c.told), std::string::npos) << told[0].text;
    EXPECT_TRUE(f.tp.messages.empty());
  }
}

}  // namespace
}  // namespace pumo
