// setting.ini read and written as plain text: what a person writes by hand is read as they
// meant it, and a write changes the lines of the keys written and no other byte.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "game/ini_file.h"
#include "tests/support/test_platform.h"

namespace pumo {
namespace {

using namespace std::string_literals;
using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

// One expected lookup. nullopt means Value must report the key as absent, which differs from an
// empty string. BlanksAroundNamesAndAnEmptyValue reads "AlbumDir =  " as the empty string.
struct Read {
  const char* section;
  const char* key;
  std::optional<std::string> value;  // nothing: no such key
};

// A case runs in three steps: the reads on the parsed `before`, then the writes applied in order,
// then a byte-for-byte compare of the result with `after`.
struct IniCase {
  const char* name;
  std::string before;
  std::vector<Read> reads;       // in `before`
  std::vector<IniEntry> writes;  // set in order
  std::string after;             // the bytes after the writes
};

void PrintTo(const IniCase& c, std::ostream* out) { *out << c.name; }

class SettingIniTest : public ::testing::TestWithParam<IniCase> {};

// Ends by parsing the written bytes again with a fresh IniText and reading each written key. Set
// must therefore produce text that any parse understands, not only the object that made it.
TEST_P(SettingIniTest, ReadsAsWrittenAndRewritesOnlyTheKeysWritten) {
  const IniCase& c = GetParam();
  IniText ini(c.before);
  for (const Read& r : c.reads)
    EXPECT_EQ(ini.Value(r.section, r.key), r.value) << r.section << "/" << r.key;
  // Writes happen in order, so a later write sees the lines an earlier one added.
  // AnEmptyFileGetsPlainLines relies on this: ShowClock lands after Size under the single [Screen]
  // header the first write created.
  for (const IniEntry& w : c.writes) ini.Set(w.section, w.key, w.value);
  EXPECT_EQ(ini.bytes(), c.after);
  // What was written reads back.
  for (const IniEntry& w : c.writes)
    EXPECT_EQ(IniText(ini.bytes()).Value(w.section, w.key), w.value) << w.section << "/" << w.key;
}

// A hand-made file that mixes both comment marks, blanks around '=', a trailing space after a
// value, a line without '=' and a final blank line. "Size=640 " reads as "640", yet rewriting it
// gives "Size=960 ", so the trailing space stays in place.
const char* const kHandWritten =
    "; pumo settings, edited by hand\n"
    "[Video]\n"
    "# the USB camera is the second one\n"
    "InputDeviceIndex = 1\n"
    "Brightness=80\n"
    "\n"
    "this line means nothing\n"
    "[Screen]\n"
    "Size=640 \n"
    "ShowClock=0\n"
    "\n";

// A new key goes after the last key of its section, ahead of any blank or comment lines that
// follow it. A new section goes at the end after one blank line, in the file's own line ending, so
// CRLF stays CRLF. A file lacking a final line end still ends without one. A repeated header
// counts as one section, and the first header receives new keys.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingIniTest,
    ::testing::Values(
        IniCase{"ACommaIsNoList",
                "[Album]\nAlbumDir=/home/me/Pictures,2010\n",
                {{"Album", "AlbumDir", "/home/me/Pictures,2010"}},
                {{"Album", "AlbumDir", "/home/me/Photos,2011"}},
                "[Album]\nAlbumDir=/home/me/Photos,2011\n"},
        IniCase{"ASemicolonQuotesAndBackslashesAreLiteral",
                "[Album]\nAlbumDir=/home/me/My Photos;old\n"
                "Other = \"C:\\Photos\" ; not a comment = still value \t\n",
                {{"Album", "AlbumDir", "/home/me/My Photos;old"},
                 {"Album", "Other", "\"C:\\Photos\" ; not a comment = still value"}},
                {{"Album", "AlbumDir", "/a;b,\"c\" \\d=e"}},
                "[Album]\nAlbumDir=/a;b,\"c\" \\d=e\n"
                "Other = \"C:\\Photos\" ; not a comment = still value \t\n"},
        IniCase{"NamesInAnyCaseAndTheirSpellingIsKept",
                "[screen]\nsize=960\n",
                {{"Screen", "Size", "960"}, {"SCREEN", "SIZE", "960"}},
                {{"Screen", "Size", "640"}},
                "[screen]\nsize=640\n"},
        IniCase{"TheFirstOfARepeatedKeyIsReadAndRewritten",
                "[Screen]\nSize=640\nSize=960\n",
                {{"Screen", "Size", "640"}},
                {{"Screen", "Size", "320"}},
                "[Screen]\nSize=320\nSize=960\n"},
        IniCase{"CommentsUnknownKeysBlanksAndOrderStay",
                kHandWritten,
                {{"Video", "InputDeviceIndex", "1"},
                 {"Video", "Brightness", "80"},
                 {"Screen", "Size", "640"},
                 {"Video", "this line means nothing", std::nullopt}},
                {{"Screen", "Size", "960"}, {"Video", "InputDeviceIndex", "0"}},
                "; pumo settings, edited by hand\n"
                "[Video]\n"
                "# the USB camera is the second one\n"
                "InputDeviceIndex = 0\n"
                "Brightness=80\n"
                "\n"
                "this line means nothing\n"
                "[Screen]\n"
                "Size=960 \n"
                "ShowClock=0\n"
                "\n"},
        IniCase{"ANewKeyEndsItsSectionBeforeTheBlankLineAndComment",
                "[Screen]\nSize=640\n\n; the camera\n[Video]\nDontUseVideo=0\n",
                {},
                {{"Screen", "ShowClock", "1"}},
                "[Screen]\nSize=640\nShowClock=1\n\n; the camera\n[Video]\nDontUseVideo=0\n"},
        IniCase{"ANewKeyInASectionWithoutKeysFollowsItsLine",
                "[Album]\n; where the photographs go\n",
                {},
                {{"Album", "AlbumDir", "/p"}},
                "[Album]\nAlbumDir=/p\n; where the photographs go\n"},
        IniCase{"ANewSectionGoesAtTheEndAfterABlankLine",
                "[Screen]\nSize=640\n",
                {{"Album", "AlbumDir", std::nullopt}},
                {{"Album", "AlbumDir", "/p"}},
                "[Screen]\nSize=640\n\n[Album]\nAlbumDir=/p\n"},
        IniCase{"AnEmptyFileGetsPlainLines",
                "",
                {{"Screen", "Size", std::nullopt}},
                {{"Screen", "Size", "320"},
                 {"Screen", "ShowClock", "0"},
                 {"Video", "DontUseVideo", "1"}},
                "[Screen]\nSize=320\nShowClock=0\n\n[Video]\nDontUseVideo=1\n"},
        IniCase{
            "CrLfAndTheByteOrderMarkStay",
            "\xEF\xBB\xBF[Screen]\r\nSize=640\r\n\r\n[Video]\r\nDontUseVideo=0\r\n",
            {{"Screen", "Size", "640"}, {"Video", "DontUseVideo", "0"}},
            {{"Screen", "Size", "960"}, {"Screen", "ShowClock", "1"}, {"Album", "AlbumDir", "/p"}},
            "\xEF\xBB\xBF[Screen]\r\nSize=960\r\nShowClock=1\r\n\r\n"
            "[Video]\r\nDontUseVideo=0\r\n\r\n"
            "[Album]\r\nAlbumDir=/p\r\n"},
        IniCase{
            "AFileWithoutTheLastLineEndKeepsItsEnd",
            "[Screen]\nSize=640",
            {{"Screen", "Size", "640"}},
            {{"Screen", "Size", "960"}, {"Screen", "ShowClock", "1"}, {"Album", "AlbumDir", "/p"}},
            "[Screen]\nSize=960\nShowClock=1\n\n[Album]\nAlbumDir=/p"},
        IniCase{"ACrLfCutShortIsCompleted",
                "[Screen]\r\nSize=640\r",
                {{"Screen", "Size", "640"}},
                {{"Screen", "ShowClock", "1"}},
                "[Screen]\r\nSize=640\r\nShowClock=1"},
        IniCase{"AKeyBeforeAnySectionBelongsToNone",
                "Size=960\n[Screen]\n",
                {{"Screen", "Size", std::nullopt}, {"", "Size", std::nullopt}},
                {{"Screen", "Size", "320"}},
                "Size=960\n[Screen]\nSize=320\n"},
        IniCase{"ARepeatedSectionIsOneSection",
                "[Screen]\nSize=640\n[Video]\n[screen]\nShowClock=1\n",
                {{"Screen", "ShowClock", "1"}},
                {{"Screen", "ShowClock", "0"}, {"Screen", "NoCameraCaution", "1"}},
                "[Screen]\nSize=640\nNoCameraCaution=1\n[Video]\n[screen]\nShowClock=0\n"},
        IniCase{"BlanksAroundNamesAndAnEmptyValue",
                "  [ Album ]  trailing words\n\tAlbumDir =  \n",
                {{"Album", "AlbumDir", ""}},
                {{"Album", "AlbumDir", "/p"}},
                "  [ Album ]  trailing words\n\tAlbumDir =  /p\n"},
        IniCase{"NulBytesAndOddLinesAreKept",
                "\0\0[Screen]\0\n[Screen\nSize=6\0 4\n=\n\r\r\n"s,
                {{"Screen", "Size", "6\0 4"s}},
                {{"Screen", "Size", "640"}},
                "\0\0[Screen]\0\n[Screen\nSize=640\n=\n\r\r\n"s}),
    [](const ::testing::TestParamInfo<IniCase>& info) { return std::string(info.param.name); });

// A value holding a line break is cut at the break. "/new\nSize=960" writes only "/new" and cannot
// smuggle in a Size line of its own.
TEST(SettingIni, ALineBreakInAValueEndsIt) {
  IniText ini("[Album]\nAlbumDir=/old\n");
  ini.Set("Album", "AlbumDir", "/new\nSize=960");
  EXPECT_EQ(ini.bytes(), "[Album]\nAlbumDir=/new\n");
}

// The value is 8 << 20 = 8388608 digits of '9'. It is kept as text, but ParseDecimal refuses it
// because it is far past 2147483647. Set then replaces the whole long line with a short one.
TEST(SettingIni, AHugeLineCostsOnlyItsBytes) {
  const std::string huge = "[Screen]\nSize=" + std::string(8 << 20, '9') + "\n";
  IniText ini(huge);
  EXPECT_FALSE(ParseDecimal(*ini.Value("Screen", "Size")));
  ini.Set("Screen", "Size", "640");
  EXPECT_EQ(ini.bytes(), "[Screen]\nSize=640\n");
}

// ParseDecimal accepts an optional sign followed by decimal digits that fill the whole text. Empty
// text, a lone sign, hex, inner blanks, fractions and anything above 2147483647 give nullopt.
// 2147483647 is accepted, while 2147483648, one past it, is refused.
TEST(SettingIni, IntegersAreDecimal) {
  const struct {
    const char* text;
    std::optional<int> value;
    // clang-format off
  } cases[] = {
      {"640", 640},           {"-1", -1},           {"+5", 5},
      {"0", 0},               {"", std::nullopt},   {"-", std::nullopt},
      {"12a", std::nullopt},  {"0x10", std::nullopt}, {"1 2", std::nullopt},
      {"1.5", std::nullopt},  {"2147483647", 2147483647}, {"2147483648", std::nullopt},
  };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(ParseDecimal(c.text), c.value) << '"' << c.text << '"';
}

// ---------------------------------------------------------------------------------------------
// The file on disk.

TEST(SettingIniFile, UpdateKeepsWhatWasWrittenByHandMeanwhile) {
  TempFolder folder;
  const std::string path = folder.path() + "setting.ini";
  // No file yet: made with the entries.
  ASSERT_TRUE(UpdateIni(path, {{"Screen", "Size", "640"}}).ok());
  EXPECT_EQ(ReadFile(path), "[Screen]\nSize=640\n");
  // The file is replaced by hand between updates. The next UpdateIni must work from these new
  // bytes: the comment and Colour survive, Size changes, and [Album] is appended after a blank
  // line.
  WriteFile(path, "; mine\n[Screen]\nSize=640\nColour=blue\n");
  ASSERT_TRUE(UpdateIni(path, {{"Screen", "Size", "960"}, {"Album", "AlbumDir", "/p"}}).ok());
  EXPECT_EQ(ReadFile(path), "; mine\n[Screen]\nSize=960\nColour=blue\n\n[Album]\nAlbumDir=/p\n");
  // LoadIni reports error 0 for a readable file and returns the value the update appended.
  const IniLoad load = LoadIni(path);
  EXPECT_EQ(load.error, 0);
  EXPECT_EQ(load.text.Value("Album", "AlbumDir"), "/p");
}

// Paths that exist but are not regular files. A FIFO gives EINVAL to both LoadIni and UpdateIni
// and is left a FIFO. A folder gives EISDIR on load.
TEST(SettingIniFile, WhatCannotBeReadIsNeitherReadNorWrittenOver) {
  TempFolder folder;
  const std::string path = folder.path() + "setting.ini";
  // A FIFO in the file's place: reading it would wait for a writer, and writing over it would
  // lose it, so both refuse.
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  EXPECT_EQ(LoadIni(path).error, EINVAL);
  EXPECT_EQ(UpdateIni(path, {{"Screen", "Size", "640"}}).error, EINVAL);
  EXPECT_TRUE(std::filesystem::is_fifo(path));
  std::filesystem::remove(path);
  std::filesystem::create_directory(path);
  EXPECT_EQ(LoadIni(path).error, EISDIR);
  // A missing file is no error; a missing folder is one only when writing.
  const std::string nowhere = folder.path() + "none/setting.ini";
  EXPECT_EQ(LoadIni(nowhere).error, 0);
  // UpdateIni does not create a missing parent folder; it reports ENOENT and writes nothing.
  EXPECT_EQ(UpdateIni(nowhere, {{"Screen", "Size", "640"}}).error, ENOENT);
}

}  // namespace
}  // namespace pumo
