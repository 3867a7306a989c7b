// The real program on a folder of its own: it keeps its pet through a logout signal, catches
// up the time it was away, refuses to run twice, never replaces a file it cannot read, and
// never holds a logout up behind a box.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QLockFile>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "base/datetime.h"
#include "pet/record.h"
#include "tests/support/program.h"
#include "tests/support/test_platform.h"

namespace pumo {
namespace {

using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

// The program on the offscreen platform.
class Program : public testing::Program {
 public:
  explicit Program(const std::string& folder, const std::string& errorFile = "")
      : testing::Program(folder, errorFile, [] { setenv("QT_QPA_PLATFORM", "offscreen", 1); }) {}
};

using testing::Eventually;

std::string DayOldPet() {
  PumoRecord r{};
  std::memcpy(r.name, "Tama", 4);
  r.birthday = r.lastStep = LocalNow() - 1.0;
  r.targetColour = 0x00001080;
  r.bodyColour = 0x00001080;
  r.moisture = 0.5f;
  r.health = 1;
  r.smell = 0.5f;
  r.weight = 0.8f;
  r.happiness = 0.5f;
  r.temperature = 36;
  r.flyCount = 3;
  return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}

// Sends the logout signal, expects a normal exit and reads back the whole saved record.
void EndBySignal(Program& program, const std::string& dat, PumoRecord& r) {
  program.Signal(SIGTERM);
  EXPECT_EQ(program.WaitForExit(std::chrono::seconds(10)), 0);
  const std::string saved = ReadFile(dat);
  ASSERT_EQ(saved.size(), 560u);
  std::memcpy(&r, saved.data(), sizeof r);
}

TEST(Lifecycle, ADayAwayIsLivedAndTheSignalOfLogoutSavesThePet) {
  TempFolder folder;
  const std::string dat = folder.path() + "pumo.dat";
  const std::string original = DayOldPet();
  WriteFile(dat, original);
  Program program(folder.path());
  // The first tick catches up the day and saves at once.
  ASSERT_TRUE(Eventually([&] { return ReadFile(dat) != original; }, std::chrono::seconds(20)));
  PumoRecord r;
  ASSERT_NO_FATAL_FAILURE(EndBySignal(program, dat, r));
  EXPECT_EQ(std::string(r.name), "Tama");
  EXPECT_NEAR(r.loneliness, 1.0 / 7, 0.002);
  EXPECT_NEAR(r.happiness, 0.43, 0.01);
  EXPECT_NEAR(r.weight, 0.797, 0.001);
  EXPECT_NEAR(r.lastStep, LocalNow(), 0.01);
  EXPECT_FALSE(std::filesystem::exists(dat + ".bak"));
}

TEST(Lifecycle, ASignalWhileTheNewPetIsNamedStillSavesTheNewPet) {
  TempFolder folder;
  const std::string dat = folder.path() + "pumo.dat";
  Program program(folder.path());
  // The name dialog is open (offscreen, nobody answers it) once the lock file exists.
  ASSERT_TRUE(Eventually([&] { return std::filesystem::exists(folder.path() + "pumo.lock"); },
                         std::chrono::seconds(20)));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  PumoRecord r;
  ASSERT_NO_FATAL_FAILURE(EndBySignal(program, dat, r));
  EXPECT_EQ(std::string(r.name), "\x82\xD5\x82\xE0");  // the default name
  EXPECT_EQ(r.weight, 0.8f);
  EXPECT_EQ(r.flyCount, 3);
  EXPECT_EQ(r.bodyColour, 0x00002080u);
}

TEST(Lifecycle, ASaveThatFailsAfterTheSignalOfLogoutIsReportedWithoutWaiting) {
  TempFolder folder;
  const std::string dat = folder.path() + "pumo.dat";
  const std::string errors = folder.path() + "stderr.txt";
  const std::string original = DayOldPet();
  WriteFile(dat, original);
  Program program(folder.path(), errors);
  ASSERT_TRUE(Eventually([&] { return ReadFile(dat) != original; }, std::chrono::seconds(20)));
  // A folder in the save file's place: nothing can be written over it, root or not.
  std::filesystem::remove(dat);
  std::filesystem::create_directory(dat);
  program.Signal(SIGTERM);
  // A box would wait for an answer (offscreen, for ever); the report goes to the log instead.
  EXPECT_EQ(program.WaitForExit(std::chrono::seconds(10)), 0);
  const std::string log = ReadFile(errors);
  EXPECT_NE(log.find("ぷもを保存できませんでした。"), std::string::npos) << log;
  EXPECT_NE(log.find(dat), std::string::npos) << log;
}

TEST(Lifecycle, ASecondCopyOnTheSameFolderLeavesThePetAlone) {
  TempFolder folder;
  const std::string dat = folder.path() + "pumo.dat";
  WriteFile(dat, DayOldPet());
  // The lock the running game holds.
  QLockFile lock(QString::fromStdString(folder.path() + "pumo.lock"));
  ASSERT_TRUE(lock.tryLock(0));
  const std::string before = ReadFile(dat);
  Program second(folder.path());
  // It only tells the player (a message box, which waits offscreen); it never ticks.
  EXPECT_EQ(second.WaitForExit(std::chrono::seconds(2)), -1);
  EXPECT_EQ(ReadFile(dat), before);
}

}  // namespace
}  // namespace pumo
