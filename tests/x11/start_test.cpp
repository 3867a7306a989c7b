// The real program's start as a player meets it under a window manager: a pet file that is cut
// short is kept (never over an earlier kept copy) and the player is told before the new pet's
// name is asked; a pet file that cannot be read at all stops the game with a box whose title
// the window manager shows whole.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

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

// The game in a folder of its own, with the desktop's opener stubbed so that the help page a
// new pet opens starts no browser.
class Game : public testing::Program {
 public:
  explicit Game(const std::string& folder)
      : testing::Program(folder, folder + "stderr.txt",
                         [path = PathWithStubOpener(folder)] { setenv("PATH", path.c_str(), 1); }) {}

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

TEST(ShortPetFile, AFolderInThePetFilesPlaceStopsTheGameWithABoxAndStatus1) {
  TempFolder folder;
  fs::create_directory(folder.path() + "pumo.dat");
  Game game(folder.path());
  ASSERT_NO_FATAL_FAILURE(game.Answer("セーブファイル"));
  EXPECT_EQ(game.WaitForExit(10s), 1);
  EXPECT_TRUE(fs::is_directory(folder.path() + "pumo.dat"));
}

}  // namespace
}  // namespace pumo
