// The real program's start as a player meets it under a window manager: a pet file that is cut
// short is kept (never over an earlier kept copy) and the player is told before the new pet's
// name is asked; a pet file that cannot be read at all stops the game with a box whose title
// the window manager shows whole; a second start on the same pet brings the running game
// forward, even minimised, and ends at once without a box.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/datetime.h"
#include "tests/pet/pet_fixture.h"
#include "tests/support/program.h"
#include "tests/support/test_platform.h"

namespace pumo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::Eventually;
using testing::Output;
using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

struct Window {
  std::string id, title;
};

// The process's windows that are shown, with the titles they give the window manager.
std::vector<Window> WindowsOf(pid_t pid) {
  std::vector<Window> windows;
  std::istringstream ids(
      Output("xdotool search --onlyvisible --pid " + std::to_string(pid) + " 2>/dev/null"));
  for (std::string id; std::getline(ids, id);) {
    const std::string line = Output("xprop -id " + id + " _NET_WM_NAME 2>/dev/null");
    const std::size_t open = line.find('"'), close = line.rfind('"');
    windows.push_back({id, open < close ? line.substr(open + 1, close - open - 1) : ""});
  }
  return windows;
}

// PATH with a folder first whose xdg-open does nothing.
std::string PathWithStubOpener(const std::string& folder) {
  fs::create_directories(folder + "stubs");
  WriteFile(folder + "stubs/xdg-open", "#!/bin/sh\nexit 0\n");
  ::chmod((folder + "stubs/xdg-open").c_str(), 0755);
  const char* path = std::getenv("PATH");
  return folder + "stubs:" + (path ? path : "/usr/bin:/bin");
}

// The user's private runtime folder, where the running game listens for second starts.
const std::string& RuntimeFolder() {
  static const std::string folder = [] {
    std::string f = fs::temp_directory_path().string() + "/pumo-runtime-XXXXXX";
    ::mkdtemp(f.data());
    ::chmod(f.c_str(), 0700);
    return f;
  }();
  return folder;
}

// The game in a folder of its own, with the desktop's opener stubbed so that the help page a
// new pet opens starts no browser. A second game in the same folder runs the same copy of the
// program (a running program's file cannot be written over), so both keep the pet there.
class Game : public testing::ChildProcess {
 public:
  explicit Game(const std::string& folder) {
    const std::string exe = folder + "pumo";
    if (!fs::exists(exe)) fs::copy_file(PUMO_PROGRAM, exe);
    const std::string path = PathWithStubOpener(folder);
    const std::string errors = folder + "stderr.txt";
    const std::string& runtime = RuntimeFolder();
    pid_ = fork();
    if (pid_ == 0) {
      const int fd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      if (fd >= 0) ::dup2(fd, 2);
      setenv("PATH", path.c_str(), 1);
      setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
      execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }

  // Waits for the window titled `title` to be the process's only shown one, and answers it
  // with Enter.
  void Answer(const std::string& title) {
    std::vector<Window> shown;
    ASSERT_TRUE(Eventually(
        [&] {
          shown = WindowsOf(pid());
          return shown.size() == 1 && shown[0].title == title;
        },
        20s))
        << "waiting for \"" << title << "\"; shown: " << Describe(shown);
    ASSERT_EQ(Output("xdotool windowactivate --sync " + shown[0].id + " key Return 2>&1"), "");
  }

  static std::string Describe(const std::vector<Window>& windows) {
    std::string text;
    for (const Window& w : windows) text += "\"" + w.title + "\" ";
    return text.empty() ? "none" : text;
  }
};

// Starts the game on the folder's pet file, answers the boxes titled `boxes` in turn, then the
// name dialog, waits for the game's window and ends the game with a logout signal.
void PlayANewPet(const std::string& folder, const std::vector<std::string>& boxes) {
  Game game(folder);
  for (const std::string& box : boxes) ASSERT_NO_FATAL_FAILURE(game.Answer(box));
  ASSERT_NO_FATAL_FAILURE(game.Answer("名前の入力"));
  ASSERT_TRUE(Eventually(
      [&] {
        const std::vector<Window> shown = WindowsOf(game.pid());
        return shown.size() == 1 && shown[0].title == "ぷも";
      },
      20s));
  game.Signal(SIGTERM);
  EXPECT_EQ(game.WaitForExit(10s), 0) << ReadFile(folder + "stderr.txt");
  EXPECT_EQ(fs::file_size(folder + "pumo.dat"), 560u);
}

TEST(ShortPetFile, EveryShortFileIsKeptUnderAFreeNameAndTheNewPetIsAnnounced) {
  TempFolder folder;
  const std::string dat = folder.path() + "pumo.dat";
  const std::string first(100, 'a'), second(100, 'b');
  WriteFile(dat, first);
  ASSERT_NO_FATAL_FAILURE(PlayANewPet(folder.path(), {"セーブファイル"}));
  EXPECT_EQ(ReadFile(dat + ".bak"), first);

  // A second short file keeps the first copy as it was.
  WriteFile(dat, second);
  ASSERT_NO_FATAL_FAILURE(PlayANewPet(folder.path(), {"セーブファイル"}));
  EXPECT_EQ(ReadFile(dat + ".bak"), first);
  EXPECT_EQ(ReadFile(dat + ".bak.1"), second);

  // An empty file holds nothing to keep or to tell: the name is asked at once.
  WriteFile(dat, "");
  ASSERT_NO_FATAL_FAILURE(PlayANewPet(folder.path(), {}));
  EXPECT_FALSE(fs::exists(dat + ".bak.2"));
}

TEST(ShortPetFile, ALogoutWhileTheBoxIsOpenStillEndsTheGameWithTheNewPetSaved) {
  TempFolder folder;
  const std::string dat = folder.path() + "pumo.dat";
  WriteFile(dat, std::string(100, 'a'));
  Game game(folder.path());
  std::vector<Window> shown;
  ASSERT_TRUE(Eventually(
      [&] {
        shown = WindowsOf(game.pid());
        return shown.size() == 1 && shown[0].title == "セーブファイル";
      },
      20s));
  // The name dialog that would follow the box waits for nobody either.
  game.Signal(SIGTERM);
  EXPECT_EQ(game.WaitForExit(10s), 0) << ReadFile(folder.path() + "stderr.txt");
  EXPECT_EQ(fs::file_size(dat), 560u);
  EXPECT_EQ(ReadFile(dat + ".bak"), std::string(100, 'a'));
}

TEST(ShortPetFile, AFolderInThePetFilesPlaceStopsTheGameWithABoxAndStatus1) {
  TempFolder folder;
  fs::create_directory(folder.path() + "pumo.dat");
  Game game(folder.path());
  ASSERT_NO_FATAL_FAILURE(game.Answer("セーブファイル"));
  EXPECT_EQ(game.WaitForExit(10s), 1);
  EXPECT_TRUE(fs::is_directory(folder.path() + "pumo.dat"));
}

// The window manager's active window, as its id in decimal (as xdotool gives ids).
std::string ActiveWindow() {
  const std::string line = Output("xprop -root _NET_ACTIVE_WINDOW 2>/dev/null");
  const std::size_t at = line.find("0x");
  return at == std::string::npos ? "" : std::to_string(std::stoul(line.substr(at), nullptr, 16));
}

bool Minimised(const std::string& window) {
  return Output("xprop -id " + window + " _NET_WM_STATE 2>/dev/null")
             .find("_NET_WM_STATE_HIDDEN") != std::string::npos;
}

// A pet saved in the folder at the present moment: no name dialog waits, and no years of
// catch-up hold the first tick (and with it the answer to a second start) in a sanitizer's build.
void SavePet(const std::string& folder) {
  testing::TestPlatform tp;
  tp.clock = LocalNow();
  testing::FiledPet pet(tp, folder + "pumo.dat");
}

class SecondStart : public ::testing::Test {
 protected:
  void SetUp() override { SavePet(folder.path()); }
  // Starts the game and waits for its window.
  std::string StartFirst(std::unique_ptr<Game>& game) {
    game = std::make_unique<Game>(folder.path());
    std::string window;
    EXPECT_TRUE(Eventually(
        [&] {
          const std::vector<Window> shown = WindowsOf(game->pid());
          if (shown.size() == 1 && shown[0].title == "ぷも") window = shown[0].id;
          return !window.empty();
        },
        20s));
    return window;
  }
  TempFolder folder;
};

TEST_F(SecondStart, BringsTheMinimisedGameForwardAndEndsWithoutABox) {
  std::unique_ptr<Game> first;
  const std::string window = StartFirst(first);
  ASSERT_FALSE(window.empty());
  ASSERT_EQ(Output("xdotool windowminimize --sync " + window + " 2>&1"), "");
  ASSERT_TRUE(Eventually([&] { return Minimised(window); }, 5s));

  const auto started = std::chrono::steady_clock::now();
  // The copy in the same folder shares the pet, so its start is a second start.
  Game second(folder.path());
  EXPECT_EQ(second.WaitForExit(2s), 0) << ReadFile(folder.path() + "stderr.txt");
  EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
  EXPECT_TRUE(Eventually([&] { return !Minimised(window) && ActiveWindow() == window; }, 5s))
      << "active: " << ActiveWindow() << ", the game's: " << window;
  EXPECT_EQ(Game::Describe(WindowsOf(first->pid())), "\"ぷも\" ");

  first->Signal(SIGTERM);
  EXPECT_EQ(first->WaitForExit(10s), 0);
}

TEST_F(SecondStart, DuringTheNameDialogBringsTheDialogForward) {
  fs::remove(folder.path() + "pumo.dat");
  Game first(folder.path());
  std::string dialog;
  ASSERT_TRUE(Eventually(
      [&] {
        const std::vector<Window> shown = WindowsOf(first.pid());
        if (shown.size() == 1 && shown[0].title == "名前の入力") dialog = shown[0].id;
        return !dialog.empty();
      },
      20s));
  ASSERT_EQ(Output("xdotool windowminimize --sync " + dialog + " 2>&1"), "");
  Game second(folder.path());
  EXPECT_EQ(second.WaitForExit(2s), 0);
  EXPECT_TRUE(Eventually([&] { return !Minimised(dialog) && ActiveWindow() == dialog; }, 5s));
  first.Signal(SIGTERM);
  EXPECT_EQ(first.WaitForExit(10s), 0);
}

TEST_F(SecondStart, ToAGameThatDoesNotAnswerSaysTheGameRuns) {
  std::unique_ptr<Game> first;
  ASSERT_FALSE(StartFirst(first).empty());
  // A game that hangs holds its lock but answers nothing.
  first->Signal(SIGSTOP);
  Game second(folder.path());
  ASSERT_NO_FATAL_FAILURE(second.Answer("ぷも"));
  EXPECT_EQ(second.WaitForExit(10s), 0);
  first->Signal(SIGCONT);
  first->Signal(SIGTERM);
  EXPECT_EQ(first->WaitForExit(10s), 0) << ReadFile(folder.path() + "stderr.txt");
}

TEST_F(SecondStart, GamesOnTwoPetFoldersRunSideBySide) {
  TempFolder other;
  SavePet(other.path());
  std::unique_ptr<Game> first;
  ASSERT_FALSE(StartFirst(first).empty());
  Game second(other.path());
  EXPECT_TRUE(Eventually([&] { return WindowsOf(second.pid()).size() == 1; }, 20s));
  EXPECT_EQ(second.WaitForExit(0ms), -1) << "still running";
  second.Signal(SIGTERM);
  EXPECT_EQ(second.WaitForExit(10s), 0);
  first->Signal(SIGTERM);
  EXPECT_EQ(first->WaitForExit(10s), 0);
}

}  // namespace
}  // namespace pumo
