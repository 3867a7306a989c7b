// A disk that fills up under the running game, with the pet and the album on it: the save keeps
// the pet of the last good save and tells the player once, the photograph leaves no part of a
// file and tells the player, the minutes go on being lived, and once space is free again the
// next minute's save succeeds. The disk is a small file system of a child process's own.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "game/game.h"
#include "tests/support/game_fixture.h"
#include "tests/support/game_probe.h"
#include "tests/support/private_disk.h"

namespace pumo {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;

constexpr double kMinute = 61.0 / 86400;  // a little over, so every tick lives one

using testing::Entries;

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class FullDiskTest : public ::testing::Test, public testing::GameFixture {
 protected:
  std::string album() const { return folder.path() + "album"; }
  std::string filler() const { return folder.path() + "filler"; }
  std::string RecordBytes() {
    return std::string(reinterpret_cast<const char*>(&game().pet.rec), sizeof(PumoRecord));
  }
};

TEST_F(FullDiskTest, ThePetOfTheLastGoodSaveStaysThePlayerIsToldAndTheGameGoesOn) {
  const std::string report = testing::TextFromChild([&]() -> std::string {
    std::ostringstream failed;
    const auto check = [&](bool ok, const std::string& what) {
      if (!ok) failed << what << "\n";
    };
    // The whole test folder is the small disk: the pet, the album and the filler share it.
    if (std::string why = testing::MountPrivateDisk(folder.path()); !why.empty())
      return "skip: " + why;
    fs::create_directory(album());
    // The sound analyser is left out: a forked child has no threads but the one that forked.
    Game& g = StartGame([&](Game& game) { game.controls.albumDir = album(); },
                        /*start=*/false);
    g.InitCapture();
    g.Tick();
    tp.clock += kMinute;
    g.Tick();
    const std::string saved = ReadFile(savePath());
    check(saved == RecordBytes(), "the save before the disk filled");

    testing::FillDisk(filler());
    tp.clock += kMinute;
    const TickResult full = g.Tick();
    check(testing::GameProbe::lastCatchUpSteps(g) == 1, "the minute on the full disk was lived");
    check(full.notices.size() == 1, "one notice for the failed save");
    if (!full.notices.empty()) {
      const Notice& n = full.notices[0];
      check(n.caption == "保存", "caption " + n.caption);
      check(Contains(n.text, savePath()) && Contains(n.text, "ディスクの空き容量が足りません。"),
            "the notice names the file and the full disk: " + n.text);
    }
    check(ReadFile(savePath()) == saved, "the last good save is kept");
    check(Entries(folder.path()) == std::set<std::string>{"album", "filler", "pumo.dat"},
          "nothing temporary beside the pet");

    tp.opened.clear();  // the help a new pet opens
    const Photograph photo = g.TakePhotograph(g.GetAlbumFolder().path);
    check(photo.error == ENOSPC && photo.path.empty(), "the photograph failed for the full disk");
    check(photo.notice && photo.notice->caption == "写真" &&
              Contains(photo.notice->text, "ディスクの空き容量が足りません。"),
          "the photograph's failure is told");
    check(Entries(album()).empty(), "no part of a photograph in the album");
    check(tp.opened.empty(), "no viewer for a photograph that is not there");

    // Ten more minutes on the full disk: each lived, the player not told again.
    for (int i = 0; i < 10; ++i) {
      tp.clock += kMinute;
      const TickResult next = g.Tick();
      check(testing::GameProbe::lastCatchUpSteps(g) == 1, "minute " + std::to_string(i) + " lived");
      check(next.notices.empty(), "minute " + std::to_string(i) + " told again");
    }
    check(ReadFile(savePath()) == saved, "still the last good save");

    // Space again: the next minute saves, and a photograph is taken.
    fs::remove(filler());
    tp.clock += kMinute;
    const TickResult freed = g.Tick();
    check(freed.notices.empty(), "no notice once the save works");
    check(ReadFile(savePath()) == RecordBytes(), "the save after space was freed");
    const Photograph later = g.TakePhotograph(g.GetAlbumFolder().path);
    check(later.error == 0 && fs::file_size(later.path) > 0, "a photograph once space is free");

    // Full once more: a new run of failures is told again, and so is the save at the end,
    // by a box, keeping the pet of the last good save.
    testing::FillDisk(filler());
    tp.clock += kMinute;
    check(g.Tick().notices.size() == 1, "a new run of failures is told");
    const std::string lastGood = ReadFile(savePath());
    tp.messages.clear();
    EndGame();
    check(tp.messages.size() == 1 && tp.messages[0].caption == "保存",
          "the failed save at the end is told");
    check(ReadFile(savePath()) == lastGood, "the end keeps the last good save");
    std::set<std::string> left = Entries(folder.path());
    left.erase(album().substr(folder.path().size()));
    check(left == std::set<std::string>{"filler", "pumo.dat"}, "nothing temporary at the end");
    return failed.str();
  });
  if (report.rfind("skip: ", 0) == 0) GTEST_SKIP() << report.substr(6);
  EXPECT_EQ(report, "");
}

}  // namespace
}  // namespace pumo
