// The game as `cmake --install` lays it out under a prefix, run as a player who installed it:
// every file where the desktop looks for it, the files naming each other by the one
// application id, a first start in a home folder that has never seen the game, and the command
// line. Each case installs the current build into a folder of its own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <QString>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "base/identity.h"
#include "tests/pet/pet_fixture.h"
#include "tests/support/diary_file.h"
#include "tests/support/program.h"
#include "tests/support/test_platform.h"

extern char** environ;

namespace pumo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::Eventually;
using testing::Output;
using testing::ReadFile;
using testing::TempFolder;
using testing::TestPlatform;
using testing::WriteFile;

const std::string kId = kApplicationId;

// Every regular file and symbolic link under folder, relative to it.
std::set<std::string> FilesUnder(const std::string& folder) {
  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_directory() || entry.is_symlink())
      files.insert(fs::relative(entry.path(), folder).string());
  }
  return files;
}

// The value of `key=` in the desktop entry's main group, or nullopt.
std::optional<std::string> DesktopValue(const std::string& entry, const std::string& key) {
  std::smatch m;
  if (std::regex_search(entry, m, std::regex("(^|\n)" + key + "=([^\n]*)"))) return m[2].str();
  return std::nullopt;
}

// The installed program started as a child with its standard output and error in files of
// `folder`, in `folder` as its working folder. Killed when still running at the end.
class Started : public testing::ChildProcess {
 public:
  Started(const std::string& program, const std::vector<std::string>& args,
          const std::vector<std::string>& environment, const std::string& folder)
      : out_(folder + "stdout.txt"), err_(folder + "stderr.txt") {
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      const int out = ::open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err = ::open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 ||
          ::chdir(folder.c_str()) != 0)
        _exit(126);
      execve(program.c_str(), argv.data(), envp.data());
      _exit(127);
    }
  }
  std::string Out() const { return ReadFile(out_); }
  std::string Err() const { return ReadFile(err_); }

 private:
  std::string out_, err_;
};

class Installed : public ::testing::Test {
 protected:
  void SetUp() override {
    prefix = root.path() + "prefix/";
    const std::string log = root.path() + "install.log";
    const int status = std::system(("'" PUMO_CMAKE "' --install '" PUMO_BUILD_DIR "' --prefix '" +
                                    prefix + "' >'" + log + "' 2>&1")
                                       .c_str());
    ASSERT_EQ(status, 0) << ReadFile(log);
    program = prefix + "bin/pumo";
    for (const std::string* folder : {&home, &work, &runtime, &stubs})
      fs::create_directory(*folder);
    ::chmod(runtime.c_str(), 0700);
    // The desktop's opener, which only notes what it was handed, so no browser starts.
    WriteFile(stubs + "xdg-open", "#!/bin/sh\necho \"$*\" >>'" + opened + "'\n");
    ::chmod((stubs + "xdg-open").c_str(), 0755);
  }

  // The test's own environment without any XDG_ folder, with a home of its own that the game
  // has never seen, and with the stub opener first on PATH; without DISPLAY and
  // WAYLAND_DISPLAY unless `display`.
  std::vector<std::string> CleanEnvironment(bool display = true) const {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string var = *e;
      const std::string name = var.substr(0, var.find('='));
      if (name.rfind("XDG_", 0) == 0 || name == "HOME" || name == "PATH") continue;
      if (!display && (name == "DISPLAY" || name == "WAYLAND_DISPLAY")) continue;
      env.push_back(var);
    }
    const char* path = std::getenv("PATH");
    env.push_back("PATH=" + stubs + ":" + (path ? path : "/usr/bin:/bin"));
    env.push_back("HOME=" + home);
    // Qt warns on every start without one.
    env.push_back("XDG_RUNTIME_DIR=" + runtime);
    return env;
  }

  // Where game/paths puts the pet of an installed game when no XDG_DATA_HOME is set.
  std::string DataFolder() const { return home + ".local/share/pumo/"; }

  // A pet already saved where the installed game keeps it, so that no name dialog waits.
  void SavePet() {
    fs::create_directories(DataFolder());
    TestPlatform tp;
    testing::FiledPet pet(tp, DataFolder() + "pumo.dat");
  }

  TempFolder root;
  std::string prefix, program;
  std::string home = root.path() + "home/";
  std::string work = root.path() + "work/";  // the program's working folder
  std::string runtime = root.path() + "runtime/";
  std::string stubs = root.path() + "stubs/";
  std::string opened = root.path() + "opened.log";
};

TEST_F(Installed, PutsEveryFileWhereTheDesktopLooksForIt) {
  // clang-format off
  std::set<std::string> expected = {
      "bin/pumo",
      "share/pumo/help.html",
      "share/pumo/help.en.html",
      "share/pumo/shutter.wav",
      "share/applications/" + kId + ".desktop",
      "share/metainfo/" + kId + ".metainfo.xml",
      "share/icons/hicolor/scalable/apps/" + kId + ".svg",
      "share/man/man6/pumo.6",
      "share/doc/pumo/README.md",
      "share/doc/pumo/LICENSE",
  };
  // clang-format on
  const std::vector<int> sizes = {16, 22, 24, 32, 48, 64, 128, 256};
  for (int size : sizes) {
    expected.insert("share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) +
                    "/apps/" + kId + ".png");
  }
  EXPECT_EQ(FilesUnder(prefix), expected);

  EXPECT_EQ(::access(program.c_str(), X_OK), 0);
  EXPECT_EQ(ReadFile(prefix + "share/pumo/shutter.wav").substr(0, 4), "RIFF");
  for (int size : sizes) {
    SCOPED_TRACE(size);
    const QImage icon(QString::fromStdString(prefix + "share/icons/hicolor/" +
                                             std::to_string(size) + "x" + std::to_string(size) +
                                             "/apps/" + kId + ".png"));
    EXPECT_EQ(icon.size(), QSize(size, size));
    EXPECT_TRUE(icon.hasAlphaChannel());
  }
  EXPECT_NE(ReadFile(prefix + "share/doc/pumo/LICENSE").find("GNU GENERAL PUBLIC LICENSE"),
            std::string::npos);
}

// The desktop finds the icon, the program and the entry by the names the files give each
// other: a rename in one of them alone would leave a menu entry without its icon, or a
// software centre entry that starts nothing.
TEST_F(Installed, TheFilesNameEachOtherByTheApplicationId) {
  const std::string entry = ReadFile(prefix + "share/applications/" + kId + ".desktop");
  EXPECT_EQ(DesktopValue(entry, "Icon"), kId);
  EXPECT_EQ(DesktopValue(entry, "Exec"), "pumo -- %f");
  EXPECT_EQ(DesktopValue(entry, "TryExec"), "pumo");
  const std::string metainfo = ReadFile(prefix + "share/metainfo/" + kId + ".metainfo.xml");
  EXPECT_NE(metainfo.find("<id>" + kId + "</id>"), std::string::npos) << metainfo;
  EXPECT_NE(metainfo.find("<launchable type=\"desktop-id\">" + kId + ".desktop</launchable>"),
            std::string::npos)
      << metainfo;
  EXPECT_NE(metainfo.find("<binary>pumo</binary>"), std::string::npos) << metainfo;
  EXPECT_NE(metainfo.find("<release version=\"" + std::string(kApplicationVersion) + "\""),
            std::string::npos)
      << metainfo;
}

// A player's first start after installing: no pet, no settings, no XDG variables. The name
// dialog comes, then the help page from share/pumo/; the window is of the class the desktop
// entry names; a logout's SIGTERM saves the pet into the XDG data folder, and the game writes
// nothing under its prefix or its working folder.
TEST_F(Installed, AFirstStartKeepsThePetInTheDataFolderAndFindsItsHelp) {
  const std::set<std::string> installed = FilesUnder(prefix);
  Started game(program, {}, CleanEnvironment(), work);
  const std::string pid = std::to_string(game.pid());

  // The name dialog is the game's only window until it is answered; the window manager gives
  // it the focus, and Enter takes the default name.
  std::string dialog;
  ASSERT_TRUE(Eventually(
      [&] {
        dialog = Output("xdotool search --onlyvisible --pid " + pid + " 2>/dev/null");
        return !dialog.empty();
      },
      60s))
      << game.Err();
  dialog = dialog.substr(0, dialog.find('\n'));
  ASSERT_NE(Output("LC_ALL=C.UTF-8 xprop -id " + dialog + " _NET_WM_NAME").find("名前の入力"),
            std::string::npos);
  ASSERT_TRUE(Eventually([&] { return Output("xdotool getactivewindow") == dialog + "\n"; }, 20s));
  Output("xdotool key Return");

  // A new pet's help page opens once, from where the installed game keeps it.
  const std::string help = fs::canonical(prefix + "share/pumo/help.html").string();
  ASSERT_TRUE(Eventually([&] { return ReadFile(opened).find(help) != std::string::npos; }, 30s))
      << "opened: " << ReadFile(opened) << "\nstandard error:\n"
      << game.Err();

  // The main window, grouped under the desktop entry by its class on X11.
  std::string window;
  ASSERT_TRUE(Eventually(
      [&] {
        window = Output("xdotool search --onlyvisible --pid " + pid + " 2>/dev/null");
        return !window.empty() && window.substr(0, window.find('\n')) != dialog;
      },
      20s));
  window = window.substr(0, window.find('\n'));
  const std::string entry = ReadFile(prefix + "share/applications/" + kId + ".desktop");
  const std::optional<std::string> wmClass = DesktopValue(entry, "StartupWMClass");
  ASSERT_TRUE(wmClass);
  const std::string classes = Output("xprop -id " + window + " WM_CLASS");
  EXPECT_NE(classes.find(", \"" + *wmClass + "\""), std::string::npos) << classes;

  game.Signal(SIGTERM);
  ASSERT_EQ(game.WaitForExit(20s), 0) << game.Err();
  EXPECT_TRUE(fs::is_regular_file(DataFolder() + "pumo.dat")) << DataFolder();
  EXPECT_GT(fs::file_size(DataFolder() + "pumo.dat"), 0u);
  // The diary beside the pet, its birth in it: the installed game found its SQLite driver.
  const testing::DiaryFileFacts diary = testing::ReadDiaryFacts(DataFolder() + "diary.sqlite");
  EXPECT_EQ(diary.integrity, "ok");
  EXPECT_EQ(diary.events, 1);
  EXPECT_EQ(FilesUnder(prefix), installed);
  const std::set<std::string> left = FilesUnder(work);
  EXPECT_EQ(left, (std::set<std::string>{"stderr.txt", "stdout.txt"}));
}

// The command line, run on the installed program in its working folder. A file named there
// is created empty first: the game then says on standard error that it cannot play that very
// file because it is empty, which shows the name reached the file system byte for byte.
struct CommandCase {
  const char* name;
  std::vector<std::string> args;
  bool display;           // whether DISPLAY is set
  const char* emptyFile;  // created empty in the working folder, or nullptr
  int status;             // the exit status; kRuns: the game runs until signalled
  const char* out;        // standard output begins with this
  const char* err;        // standard error holds this
};
constexpr int kRuns = -1;

void PrintTo(const CommandCase& c, std::ostream* out) { *out << c.name; }

const std::string kVersionLine = std::string("pumo ") + kApplicationVersion + "\n";
// "ぷも.webm" in Shift-JIS: not UTF-8.
const char kShiftJisName[] = "\x82\xd5\x82\xe0.webm";

// clang-format off
const CommandCase kCommandCases[] = {
    {"Help", {"--help"}, false, nullptr, 0, "Usage: pumo [options] [[--] video-file]\n", ""},
    {"ShortHelp", {"-h"}, false, nullptr, 0, "Usage: pumo", ""},
    {"Version", {"--version"}, false, nullptr, 0, kVersionLine.c_str(), ""},
    {"UnknownOption", {"--bogus"}, false, nullptr, 2, "", "pumo: Unknown option '--bogus'."},
    {"QtsOwnOption", {"-platform", "offscreen"}, false, nullptr, 2, "",
     "pumo: Unknown option '-platform'."},
    {"TwoFiles", {"a.webm", "b.webm"}, false, nullptr, 2, "", "one video file at most"},
    {"FileAfterDoubleDash", {"--", "-clip.webm"}, true, "-clip.webm", kRuns, "",
     "pumo: cannot play the video file \"-clip.webm\": the file is empty\n"},
    {"NotUtf8FileName", {kShiftJisName}, true, kShiftJisName, kRuns, "",
     "pumo: cannot play the video file \"\x82\xd5\x82\xe0.webm\": the file is empty\n"},
};
// clang-format on

class InstalledCommandLine : public Installed, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(InstalledCommandLine, DoesWhatTheLineAsks) {
  const CommandCase& c = GetParam();
  if (c.emptyFile) WriteFile(work + c.emptyFile, "");
  if (c.status == kRuns) SavePet();
  Started game(program, c.args, CleanEnvironment(c.display), work);
  if (c.status == kRuns) {
    ASSERT_TRUE(Eventually([&] { return game.Err().find(c.err) != std::string::npos; }, 60s))
        << game.Err();
    EXPECT_EQ(game.WaitForExit(0ms), -1) << "the game ended by itself:\n" << game.Err();
    game.Signal(SIGTERM);
    EXPECT_EQ(game.WaitForExit(20s), 0) << game.Err();
  } else {
    // No display is needed for any of these: a terminal over ssh can ask for help too.
    EXPECT_EQ(game.WaitForExit(20s), c.status) << game.Err();
    EXPECT_NE(game.Err().find(c.err), std::string::npos) << game.Err();
    if (c.status != 0) EXPECT_NE(game.Err().find("Try 'pumo --help'"), std::string::npos);
    else EXPECT_EQ(game.Err(), "");
  }
  if (*c.out) EXPECT_EQ(game.Out().rfind(c.out, 0), 0u) << game.Out();
  else EXPECT_EQ(game.Out(), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, InstalledCommandLine, ::testing::ValuesIn(kCommandCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pumo
