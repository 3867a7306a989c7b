// The album in the game: the folder question, the photograph as a JPEG file of the view, its
// name from the clock, and the failures a player can meet, each told and leaving no file.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/datetime.h"
#include "game/game.h"
#include "tests/support/game_fixture.h"
#include "tests/support/jpeg_file.h"
#include "tests/support/private_disk.h"

namespace pumo {
namespace {

namespace fs = std::filesystem;
using testing::Compare;
using testing::DecodeJpegFile;

// A camera frame that shows which way round a picture is: coloured quarters, one of them a
// ramp, so swapped channels, flipped rows or a mirror all show as large differences.
Bitmap TestFrame(Colour topLeft = clRed) {
  Bitmap frame(320, 240);
  frame.FillRect(0, 0, 160, 120, topLeft);
  frame.FillRect(160, 0, 320, 120, MakeColour(0, 0, 255));
  frame.FillRect(0, 120, 160, 240, MakeColour(255, 255, 0));
  for (int y = 120; y < 240; ++y)
    for (int x = 160; x < 320; ++x) frame.SetPixelColour(x, y, Grey((x - 160) * 255 / 159));
  return frame;
}

std::set<std::string> FilesIn(const std::string& folder) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    names.insert(entry.path().filename().string());
  return names;
}

class AlbumTest : public ::testing::Test, public testing::GameFixture {
 protected:
  AlbumTest() { tp.clock = EncodeDateTime(2010, 12, 31, 23, 59, 59, 250); }

  // A game over a camera showing TestFrame, its album folder set; the start-up help the new
  // pet's first tick opens is forgotten. The sound analyser is left out: the failure cases
  // fork, and a child has no threads but the one that forked it.
  Game& StartWithAlbum(int viewSize = 320) {
    Game& g = StartGame(
        [&](Game& game) {
          game.controls.viewSize = viewSize;
          game.controls.albumDir = album();
        },
        /*start=*/false);
    g.InitCapture();
    ShowFrame(TestFrame());
    tp.opened.clear();
    return g;
  }
  void ShowFrame(const Bitmap& frame) {
    tp.frames.push_back(frame);
    game().Tick();
  }
  // Takes the photograph and shows its box, if any, to the test platform's player, as the
  // window would.
  Photograph Take() {
    Photograph photo = game().TakePhotograph(game().GetAlbumFolder().path);
    Show(photo.notice);
    return photo;
  }
  void Show(const std::optional<Notice>& notice) {
    if (notice) tp.messageBox(notice->text, notice->caption, MsgButtons::Ok);
  }

  std::string album() const { return folder.path() + "album"; }
};

TEST(PhotographNameTest, LocalDateAndTimeToTheSecond) {
  const struct {
    double when;
    const char* name;
  } cases[] = {
      {EncodeDateTime(2010, 12, 31, 23, 59, 59), "20101231_235959.jpg"},
      {EncodeDateTime(2024, 1, 2, 3, 4, 5, 999), "20240102_030405.jpg"},
      {EncodeDateTime(2000, 1, 1), "20000101_000000.jpg"},
  };
  for (const auto& c : cases) EXPECT_EQ(PhotographName(c.when), c.name);
}

class PhotographSizeTest : public AlbumTest, public ::testing::WithParamInterface<int> {};

TEST_P(PhotographSizeTest, IsTheViewAsAJpegNamedByTheClock) {
  const int size = GetParam();
  Game& g = StartWithAlbum(size);
  fs::create_directory(album());

  const Photograph photo = Take();
  const std::string expected = album() + "/20101231_235959.jpg";
  EXPECT_EQ(photo.path, expected);
  EXPECT_EQ(photo.error, 0);
  EXPECT_TRUE(tp.messages.empty());
  // Written whole under its own name; nothing temporary is left beside it.
  EXPECT_EQ(FilesIn(album()), std::set<std::string>{"20101231_235959.jpg"});
  // Then, and only then, handed to the viewer.
  EXPECT_EQ(tp.opened, std::vector<std::string>{expected});

  // The picture on the view, which the test canvas left the camera picture.
  ASSERT_EQ(photo.picture.width, size);
  ASSERT_EQ(photo.picture.height, size * 3 / 4);
  EXPECT_EQ(photo.picture.pixels, g.view.composed.pixels);

  const testing::DecodedJpeg decoded = DecodeJpegFile(expected);
  ASSERT_TRUE(decoded.ok) << decoded.error;
  EXPECT_EQ(decoded.picture.width, size);
  EXPECT_EQ(decoded.picture.height, size * 3 / 4);
  EXPECT_EQ(decoded.components, 3);
  EXPECT_EQ(decoded.lumaTable, testing::LumaTableForQuality(90));
  const testing::PictureDifference d = Compare(decoded.picture, photo.picture);
  EXPECT_LT(d.mean, 1.5);
  EXPECT_LT(d.farShare, 0.01);  // only along the colour edges
}

INSTANTIATE_TEST_SUITE_P(ViewSizes, PhotographSizeTest, ::testing::Values(320, 640, 960),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "View" + std::to_string(info.param);
                         });

TEST_F(AlbumTest, TheSameSecondReplacesThePhotographAndTheNextAddsOne) {
  StartWithAlbum();
  fs::create_directory(album());
  const Photograph first = Take();
  ShowFrame(TestFrame(clWhite));
  tp.clock += 0.4 / 86400;  // still 23:59:59
  const Photograph second = Take();
  ASSERT_EQ(second.path, first.path);
  EXPECT_EQ(FilesIn(album()), std::set<std::string>{"20101231_235959.jpg"});
  const testing::DecodedJpeg kept = DecodeJpegFile(second.path);
  ASSERT_TRUE(kept.ok) << kept.error;
  EXPECT_LT(Compare(kept.picture, second.picture).mean, 1.5);
  EXPECT_GT(Compare(kept.picture, first.picture).mean, 10) << "the first photograph was kept";

  tp.clock += 0.4 / 86400;  // 2011-01-01 00:00:00
  Take();
  EXPECT_EQ(FilesIn(album()),
            (std::set<std::string>{"20101231_235959.jpg", "20110101_000000.jpg"}));
}

// A game killed in the middle of writing a photograph leaves its temporary file; the next
// photograph clears those of dead writers away, and nothing else.
TEST_F(AlbumTest, APhotographClearsAwayWhatAKilledGameLeftHalfWritten) {
  StartWithAlbum();
  fs::create_directory(album());
  const pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ::waitpid(dead, nullptr, 0);
  const std::string gone = std::to_string(dead);
  const std::string alive = std::to_string(::getppid());
  const std::set<std::string> kept = {
      "20101230_120000.jpg",
      "20101230_120001.jpg.tmp" + alive + "-0-7",  // another game writing right now
      "holiday.png.tmp" + gone + "-0-7",           // not a photograph's
      "20101230_120002.jpg.tmp" + gone,            // not a name a photograph's write makes
      "notes.txt",
  };
  for (const std::string& name : kept) testing::WriteFile(album() + "/" + name, "x");
  fs::create_directory(album() + "/20101230_120003.jpg.tmp" + gone + "-0-7");  // the player's
  for (const std::string& name :
       {"20101230_120004.jpg.tmp" + gone + "-0-7", "x.jpg.tmp" + gone + "-12-345"}) {
    testing::WriteFile(album() + "/" + name, "half a photograph");
  }
  Take();
  std::set<std::string> expected = kept;
  expected.insert("20101231_235959.jpg");
  expected.insert("20101230_120003.jpg.tmp" + gone + "-0-7");
  EXPECT_EQ(FilesIn(album()), expected);
}

TEST_F(AlbumTest, WithoutAViewerTheBoxSaysWhereThePhotographIs) {
  StartWithAlbum();
  fs::create_directory(album());
  tp.openSucceeds = false;
  const Photograph photo = Take();
  ASSERT_EQ(tp.messages.size(), 1u);
  EXPECT_EQ(tp.messages[0].caption, "写真");
  EXPECT_EQ(tp.messages[0].text, "写真を保存しました。\n" + photo.path);
}

// The photograph is the picture on the view, the food in the hand and the clock as the last
// tick drew them. Taking it draws nothing, draws no random number, leaves the animation where it
// was and feeds nothing, even when the hand has since moved onto the pet.
TEST_F(AlbumTest, ThePhotographIsTheViewAndMovesNothing) {
  Game& g = StartWithAlbum();
  fs::create_directory(album());
  g.controls.showClock = true;
  for (int i = 0; i < 8; ++i) g.pictures.foods[static_cast<std::size_t>(i)] = Bitmap(40 + i, 48);
  g.HoldFood(3, true);
  g.hand.x = 40;
  g.hand.y = 50;
  tp.canvases.clear();
  ShowFrame(TestFrame(clGreen));
  std::vector<CanvasCall> food, texts;
  for (const CanvasCall& call : tp.Drawn()) {
    if (call.op == "Draw") food.push_back(call);
    if (call.op == "TextOut") texts.push_back(call);
  }
  ASSERT_EQ(food.size(), 1u);
  EXPECT_EQ(food[0].args, (std::vector<int>{16, 26, 43, 48}));  // food 3, centred on the hand
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back().text, "2010年12月31日 23時59分59秒");

  const FigureState figure = g.pet.figure;
  const MarksState marks = g.pet.marks;
  const float fullness = g.pet.rec.fullness;
  tp.clock += 3.0 / 86400;  // seconds later, with the hand on the pet
  g.hand.x = static_cast<int>(g.body.x * 320);
  g.hand.y = static_cast<int>(g.body.y * 240) + 10;
  tp.canvases.clear();
  tp.messages.clear();
  tp.logEvents = true;
  tp.events.clear();
  const Photograph photo = Take();
  ASSERT_EQ(photo.error, 0);
  EXPECT_TRUE(tp.canvases.empty());
  for (const std::string& event : tp.events) EXPECT_TRUE(event != "random" && event != "rand");
  EXPECT_EQ(photo.picture.pixels, g.view.composed.pixels);
  EXPECT_EQ(std::memcmp(&g.pet.figure, &figure, sizeof figure), 0);
  EXPECT_EQ(std::memcmp(&g.pet.marks, &marks, sizeof marks), 0);
  const testing::DecodedJpeg decoded = DecodeJpegFile(photo.path);
  ASSERT_TRUE(decoded.ok) << decoded.error;
  const testing::PictureDifference d = Compare(decoded.picture, g.view.composed);
  EXPECT_LT(d.mean, 1.5);
  EXPECT_LT(d.farShare, 0.01);
  // The food stays in the hand for the next tick to give.
  EXPECT_EQ(g.hand.heldFood, 3);
  EXPECT_EQ(g.pet.rec.fullness, fullness);
  EXPECT_TRUE(tp.messages.empty());
}

TEST_F(AlbumTest, WithoutAFolderTheQuestionDecidesAndNothingIsPhotographed) {
  Game& g = StartWithAlbum();
  g.controls.albumDir.clear();
  // The question comes back for the window to ask (ui/main_window_album.cpp); the game asks
  // nothing and photographs nothing.
  tp.messages.clear();
  const AlbumFolder asked = g.GetAlbumFolder();
  EXPECT_EQ(asked.path, "");
  ASSERT_TRUE(asked.question);
  EXPECT_EQ(asked.question->text, "アルバムフォルダが未設定です。\n設定しますか？");
  EXPECT_EQ(asked.question->caption, "アルバムを開く");
  EXPECT_TRUE(tp.messages.empty());

  // A folder typed with its own "/" still gets one more, which the file system reads as one.
  tp.messages.clear();
  g.controls.albumDir = album() + "/";
  fs::create_directory(album());
  EXPECT_EQ(g.GetAlbumFolder().path, album() + "//");
  EXPECT_FALSE(g.GetAlbumFolder().question);
  EXPECT_TRUE(tp.messages.empty());
  EXPECT_EQ(Take().path, album() + "//20101231_235959.jpg");
  EXPECT_EQ(FilesIn(album()), std::set<std::string>{"20101231_235959.jpg"});
}

// --- Folders a photograph cannot be written to ------------------------------------------------

// Prepares the album folder in a child process, which may drop its privileges or mount a file
// system of its own there. Returns "" when ready, else why the case cannot run here.
using Prepare = std::function<std::string(const std::string& album)>;

struct FailureCase {
  const char* name;
  Prepare prepare;
  const char* reason;  // the words the message gives
};
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

// The child reports back through a pipe, one field a line, the message text last.
struct ChildReport {
  std::string skip;
  int error = 0;
  std::string opened, files, caption, text;
  bool tickedAfter = false;
};

// For root, whom permission bits do not stop: the rest of the child runs as "nobody".
std::string DropToNobody() {
  if (::geteuid() != 0) return "";
  if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
      ::setresuid(65534, 65534, 65534) != 0)
    return std::string("cannot become nobody: ") + std::strerror(errno);
  return "";
}

// A small file system of the child's own over the album folder, unseen by everyone else.
std::string MountTmpfs(const std::string& album, unsigned long flags) {
  return testing::MountPrivateDisk(album, flags);
}

const FailureCase kFailures[] = {
    {"MissingFolder", [](const std::string&) { return std::string(); },
     "フォルダが見つかりません。"},
    {"FolderIsAFile",
     [](const std::string& album) {
       testing::WriteFile(album, "not a folder");
       return std::string();
     },
     "フォルダではなくファイルです。"},
    {"NoWritePermission",
     [](const std::string& album) {
       fs::create_directory(album);
       ::chmod(album.c_str(), 0555);
       return DropToNobody();
     },
     "フォルダに書き込む権限がありません。"},
    {"ReadOnlyMount",
     [](const std::string& album) {
       fs::create_directory(album);
       return MountTmpfs(album, MS_RDONLY);
     },
     "読み取り専用の場所です。"},
    {"FullDisk",
     [](const std::string& album) {
       fs::create_directory(album);
       if (std::string why = MountTmpfs(album, 0); !why.empty()) return why;
       testing::FillDisk(album + "/filler");
       return std::string();
     },
     "ディスクの空き容量が足りません。"},
};

class PhotographFailureTest : public AlbumTest, public ::testing::WithParamInterface<FailureCase> {
 protected:
  // Prepares the folder and takes the photograph in a child, then a tick, and lists what the
  // folder holds afterwards; the parent is left as it was.
  ChildReport TakeInChild(const Prepare& prepare) {
    const std::string text = testing::TextFromChild([&] {
      std::ostringstream out;
      const std::string skip = prepare(album());
      if (!skip.empty()) {
        out << "skip: " << skip;
      } else {
        const Photograph photo = Take();
        std::string files;
        for (const std::string& name : FilesIn(album())) files += name + " ";
        out << "ran\n" << photo.error << "\n" << tp.opened.size() << "\n" << files << "\n";
        game().Tick();
        out << "ticked\n";
        out << (tp.messages.empty() ? "" : tp.messages.back().caption) << "\n";
        out << (tp.messages.empty() ? "" : tp.messages.back().text);
      }
      return out.str();
    });
    ChildReport report;
    std::istringstream in(text);
    std::string kind, line;
    std::getline(in, kind);
    if (kind.rfind("skip: ", 0) == 0) {
      report.skip = kind.substr(6);
      return report;
    }
    std::getline(in, line);
    report.error = std::atoi(line.c_str());
    std::getline(in, report.opened);
    std::getline(in, report.files);
    std::getline(in, line);
    report.tickedAfter = line == "ticked";
    std::getline(in, report.caption);
    report.text.assign(std::istreambuf_iterator<char>(in), {});
    return report;
  }
};

TEST_P(PhotographFailureTest, IsToldWithTheFolderAndReasonAndLeavesNoFile) {
  const FailureCase& c = GetParam();
  StartWithAlbum();
  const ChildReport report = TakeInChild(c.prepare);
  if (!report.skip.empty()) GTEST_SKIP() << report.skip;
  EXPECT_NE(report.error, 0);
  EXPECT_EQ(report.opened, "0") << "nothing to show";
  EXPECT_EQ(report.caption, "写真");
  EXPECT_NE(report.text.find(c.reason), std::string::npos) << report.text;
  EXPECT_NE(report.text.find(album()), std::string::npos) << report.text;
  EXPECT_TRUE(report.tickedAfter);
  // No photograph and nothing temporary: only what was there before.
  const std::string before = std::string(c.name) == "FullDisk" ? "filler " : "";
  EXPECT_EQ(report.files, before);
}

INSTANTIATE_TEST_SUITE_P(Folders, PhotographFailureTest, ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<FailureCase>& info) {
                           return std::string(info.param.name);
                         });

// --- Opening the album ------------------------------------------------------------------------

TEST_F(AlbumTest, OpeningTheAlbumHandsTheFolderToTheFileManager) {
  Game& g = StartWithAlbum();
  const struct {
    const char* name;
    std::function<void()> prepare;
    bool openerWorks;
    bool opened;
    const char* told;  // a part of the message; "" for none
  } cases[] = {
      {"folder", [&] { fs::create_directory(album()); }, true, true, ""},
      {"no opener", [&] { fs::create_directory(album()); }, false, true,
       "ファイルマネージャーで開いてください"},
      {"missing", [&] { fs::remove_all(album()); }, true, false, "フォルダが見つかりません。"},
      {"a file", [&] { testing::WriteFile(album(), "x"); }, true, false,
       "フォルダではなくファイルです。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(album());
    c.prepare();
    tp.opened.clear();
    tp.messages.clear();
    tp.openSucceeds = c.openerWorks;
    Show(g.OpenAlbum(g.GetAlbumFolder().path));
    EXPECT_EQ(tp.opened,
              c.opened ? std::vector<std::string>{album() + "/"} : std::vector<std::string>{});
    if (*c.told) {
      ASSERT_EQ(tp.messages.size(), 1u);
      EXPECT_EQ(tp.messages[0].caption, "アルバムを開く");
      EXPECT_NE(tp.messages[0].text.find(c.told), std::string::npos) << tp.messages[0].text;
      EXPECT_NE(tp.messages[0].text.find(album()), std::string::npos) << tp.messages[0].text;
    } else {
      EXPECT_TRUE(tp.messages.empty());
    }
  }
}

}  // namespace
}  // namespace pumo
