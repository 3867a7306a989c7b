// The settings as a value over setting.ini: what a file of any shape reads as (a partial file
// keeps the check boxes as they stand, a broken value its default), and what saving a value
// writes, byte for byte, around what the player wrote; a saved value reads back as itself.
#include "game/settings.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "tests/support/test_platform.h"

namespace pumo {

// Labels each field so a failed comparison shows which setting differs; the fields print in the
// same order as the brace lists in the cases below, for example size 960, clock 1, caution off 1,
// no video 1, input 2.
void PrintTo(const Settings& s, std::ostream* out) {
  *out << "{" << s.viewSize << ", clock " << s.showClock << ", caution off " << s.noCameraCaution
       << ", no video " << s.dontUseVideo << ", input " << s.videoInput << ", \"" << s.albumDir
       << "\"}";
}

namespace {

using namespace std::string_literals;
using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

// One row of the table: what is on disk, what the settings hold before loading, what loading must
// return, what is then saved, and the exact bytes that saving must leave in the file.
struct SettingsCase {
  const char* name;
  std::optional<std::string> before;  // nothing: no file at all
  Settings keep;                      // the check boxes before the file is read
  // Only the two check boxes, showClock and noCameraCaution, come from keep when the file lacks
  // them; every other missing field takes its default.
  Settings loaded;
  Settings saved;  // then written into the file as it stands
  std::string after;
};

void PrintTo(const SettingsCase& c, std::ostream* out) { *out << c.name; }

class SettingsFileTest : public ::testing::TestWithParam<SettingsCase> {
 protected:
  // Each test gets its own TempFolder, so no case sees the file another case wrote.
  std::string path() const { return folder.path() + "setting.ini"; }
  TempFolder folder;
};

TEST_P(SettingsFileTest, LoadsWhatTheFileMeansAndSavesEveryKeyInPlace) {
  const SettingsCase& c = GetParam();
  // With no file content given, nothing is written, so the load sees a missing path.
  if (c.before) WriteFile(path(), *c.before);
  EXPECT_EQ(LoadSettings(path(), c.keep), c.loaded);
  // Loading never makes the file.
  EXPECT_EQ(std::filesystem::exists(path()), c.before.has_value());
  // Saving over the case's file, or creating it when there was none, must succeed before its bytes
  // are compared.
  ASSERT_TRUE(SaveSettings(path(), c.saved).ok());
  EXPECT_EQ(ReadFile(path()), c.after);
  // What was saved is what loads, whatever the boxes stood at.
  EXPECT_EQ(LoadSettings(path(), Settings{}), c.saved);
  EXPECT_EQ(LoadSettings(path(), Settings{320, true, true, true, 5, "/x"}), c.saved);
  // Saving the same again changes no byte.
  ASSERT_TRUE(SaveSettings(path(), c.saved).ok());
  EXPECT_EQ(ReadFile(path()), c.after);
}

// Every field is off its default, and the album folder holds a semicolon, a comma, quotes, a hash,
// an equals sign and a backslash, which the expected file shows written as they are after
// "AlbumDir=".
const Settings kEverything{960, true, true, true, 2, "/home/たま/写真; 2024, \"夏\" #1 = \\"};

// In the broken case the first InputDeviceIndex is read (0x1 gives 0) and rewritten, the second is
// left alone, and "AlbumDir" with no '=' stays while "AlbumDir=/p" goes in before it; in the
// cut-short case "Size=96" reads as 320, and the keys added after it keep CRLF and the missing
// final line break.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsFileTest,
    ::testing::Values(
        SettingsCase{"NoFileGivesTheDefaultsAndTheFirstSaveMakesIt",
                     std::nullopt,
                     {},
                     {},
                     kEverything,
                     "[Screen]\nSize=960\nShowClock=1\nNoCameraCaution=1\n\n"
                     "[Video]\nInputDeviceIndex=2\nDontUseVideo=1\n\n"
                     "[Album]\nAlbumDir=/home/たま/写真; 2024, \"夏\" #1 = \\\n"},
        SettingsCase{"NoFileKeepsTheCheckBoxesOnly",
                     std::nullopt,
                     {640, true, true, true, 1, "/x"},
                     {320, true, true, false, 0, ""},
                     {},
                     "[Screen]\nSize=320\nShowClock=0\nNoCameraCaution=0\n\n"
                     "[Video]\nInputDeviceIndex=0\nDontUseVideo=0\n\n"
                     "[Album]\nAlbumDir=\n"},
        SettingsCase{"AHandWrittenFileInCrLfKeepsItsLines",
                     "\xEF\xBB\xBF; mine\r\n[screen]\r\nsize = 640\r\nSHOWCLOCK=1\r\n"
                     "NoCameraCaution=0\r\n\r\n[Video]\r\nBrightness=80\r\n"
                     "InputDeviceIndex=1\r\nDontUseVideo=0\r\n[Album]\r\n"
                     "AlbumDir=/home/me/Pictures,2010\r\n",
                     {},
                     {640, true, false, false, 1, "/home/me/Pictures,2010"},
                     {640, false, false, true, 1, "/home/me/Pictures,2010"},
                     "\xEF\xBB\xBF; mine\r\n[screen]\r\nsize = 640\r\nSHOWCLOCK=0\r\n"
                     "NoCameraCaution=0\r\n\r\n[Video]\r\nBrightness=80\r\n"
                     "InputDeviceIndex=1\r\nDontUseVideo=1\r\n[Album]\r\n"
                     "AlbumDir=/home/me/Pictures,2010\r\n"},
        SettingsCase{"APartialFileKeepsTheCheckBoxesAndGetsTheMissingKeys",
                     "[Screen]\r\nSize=640\r\n",
                     {320, true, true, true, 3, "/x"},
                     {640, true, true, false, 0, ""},
                     {640, true, true, false, 0, ""},
                     "[Screen]\r\nSize=640\r\nShowClock=1\r\nNoCameraCaution=1\r\n\r\n"
                     "[Video]\r\nInputDeviceIndex=0\r\nDontUseVideo=0\r\n\r\n"
                     "[Album]\r\nAlbumDir=\r\n"},
        SettingsCase{"BrokenValuesReadAsTheirDefaultsAndAreWrittenOver",
                     "[Screen]\nSize=800\nShowClock=yes\nNoCameraCaution=-1\n"
                     "[Video]\nInputDeviceIndex=0x1\nDontUseVideo=2\nInputDeviceIndex=5\n"
                     "[Album]\nAlbumDir\n",
                     {320, true, false, false, 0, ""},
                     {320, true, true, true, 0, ""},
                     {320, true, true, true, -1, "/p"},
                     "[Screen]\nSize=320\nShowClock=1\nNoCameraCaution=1\n"
                     "[Video]\nInputDeviceIndex=-1\nDontUseVideo=1\nInputDeviceIndex=5\n"
                     "[Album]\nAlbumDir=/p\nAlbumDir\n"},
        SettingsCase{"AFileCutShortInItsLastLine",
                     "[Screen]\r\nShowClock=1\r\nSize=96",
                     {},
                     {320, true, false, false, 0, ""},
                     {960, true, false, false, 0, ""},
                     "[Screen]\r\nShowClock=1\r\nSize=960\r\nNoCameraCaution=0\r\n\r\n"
                     "[Video]\r\nInputDeviceIndex=0\r\nDontUseVideo=0\r\n\r\n"
                     "[Album]\r\nAlbumDir="},
        SettingsCase{"NulBytesAndAnIndexPastAnyList",
                     "[Video]\0\nInputDeviceIndex=99\n\0\n"s,
                     {},
                     {320, false, false, false, 99, ""},
                     {320, false, false, false, 99, ""},
                     "[Video]\0\nInputDeviceIndex=99\nDontUseVideo=0\n\0\n\n"
                     "[Screen]\nSize=320\nShowClock=0\nNoCameraCaution=0\n\n"
                     "[Album]\nAlbumDir=\n"s}),
    [](const ::testing::TestParamInfo<SettingsCase>& info) {
      // Test names come from the case names, which use only letters, as gtest requires.
      return std::string(info.param.name);
    });

// A folder at the settings path cannot be read or written: loading gives the same result as no
// file, and saving reports EISDIR in its error and leaves the folder in place.
TEST(SettingsFile, WhatCannotBeReadGivesTheDefaultsAndIsNotWrittenOver) {
  TempFolder folder;
  const std::string path = folder.path() + "setting.ini";
  std::filesystem::create_directory(path);
  const Settings keep{960, true, false, true, 1, "/x"};
  // From keep only showClock (true) and noCameraCaution (false) survive; size 960, input 1 and
  // "/x" fall back to 320, 0 and "".
  EXPECT_EQ(LoadSettings(path, keep), (Settings{320, true, false, false, 0, ""}));
  EXPECT_EQ(SaveSettings(path, keep).error, EISDIR);
  EXPECT_TRUE(std::filesystem::is_directory(path));
}

}  // namespace
}  // namespace pumo
