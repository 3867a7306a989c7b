// Where the pet is kept: beside a writable program, else in the user's XDG folders.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "app/paths.h"
#include "tests/support/test_platform.h"

namespace pumo {
namespace {

TEST(Folders, WritableProgramFolderKeepsEverythingBesideTheProgram) {
  testing::TempFolder folder;
  const Folders f = ResolveFolders(folder.path());
  EXPECT_EQ(f.program, folder.path());
  EXPECT_EQ(f.data, folder.path());
  EXPECT_EQ(f.config, folder.path());
}

TEST(Folders, ReadOnlyProgramFolderUsesTheXdgFolders) {
  testing::TempFolder home;
  setenv("XDG_DATA_HOME", (home.path() + "data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home.path() + "config").c_str(), 1);
  // A folder nobody may write to, not even root: a read-only system folder.
  const std::string program = "/proc/self/";
  if (::access(program.c_str(), W_OK) == 0) GTEST_SKIP() << "no read-only folder here";
  const Folders f = ResolveFolders(program);
  EXPECT_EQ(f.data, home.path() + "data/pumo/");
  EXPECT_EQ(f.config, home.path() + "config/pumo/");
  EXPECT_TRUE(std::filesystem::is_directory(f.data));
  EXPECT_TRUE(std::filesystem::is_directory(f.config));

  // Relative values are ignored, as the XDG rules say.
  setenv("XDG_DATA_HOME", "relative", 1);
  setenv("HOME", home.path().c_str(), 1);
  EXPECT_EQ(ResolveFolders(program).data, home.path() + ".local/share/pumo/");
  unsetenv("XDG_DATA_HOME");
  unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace pumo
