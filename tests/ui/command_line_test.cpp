// The command line read off argv: which argument is the video file, byte for byte, and which
// lines are help, version or a mistake. The installed program's own answers (status, output,
// no display needed) are in tests/install.
#include "ui/command_line.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "base/identity.h"

namespace pumo {

// Found by argument-dependent lookup, in the enum's own namespace.
void PrintTo(CommandLine::Action a, std::ostream* out) {
  const char* names[] = {"Play", "Help", "Version", "Misused"};
  *out << names[static_cast<int>(a)];
}

namespace {

using Action = CommandLine::Action;

struct LineCase {
  const char* name;
  std::vector<std::string> args;  // after the program's name
  Action action;
  std::string videoFile;
  std::string said = "";  // for a mistake, what the first line says after "pumo: ", when given
};

void PrintTo(const LineCase& c, std::ostream* out) { *out << c.name; }

const LineCase kLines[] = {
    {"Nothing", {}, Action::Play, ""},
    {"AFile", {"clip.webm"}, Action::Play, "clip.webm"},
    {"BytesThatAreNotUtf8",
     {"\x82\xd5\x82\xe0\xff.webm"},
     Action::Play,
     "\x82\xd5\x82\xe0\xff.webm"},
    {"ALoneDashIsAFile", {"-"}, Action::Play, "-"},
    {"DashNameAfterDoubleDash", {"--", "-clip.webm"}, Action::Play, "-clip.webm"},
    {"OptionNameAfterDoubleDash", {"--", "--help"}, Action::Play, "--help"},
    {"SecondDoubleDashIsTheFile", {"--", "--"}, Action::Play, "--"},
    {"FileBeforeDoubleDash", {"clip.webm", "--"}, Action::Play, "clip.webm"},
    {"Help", {"--help"}, Action::Help, ""},
    {"HelpBesideAFile", {"clip.webm", "-h"}, Action::Help, ""},
    {"HelpOverVersion", {"-v", "--help"}, Action::Help, ""},
    {"Version", {"-v"}, Action::Version, ""},
    {"UnknownOption", {"--fullscreen"}, Action::Misused, "", "Unknown option '--fullscreen'."},
    {"UnknownOptionBeforeHelp",
     {"--versoin", "--help"},
     Action::Misused,
     "",
     "Unknown option '--versoin'."},
    {"UnknownOptionWithAValue", {"--size=2"}, Action::Misused, "", "Unknown option '--size'."},
    {"UnknownShortOption", {"-x", "clip.webm"}, Action::Misused, "", "Unknown option '-x'."},
    {"UnknownShortOptionInACluster", {"-vx"}, Action::Misused, "", "Unknown option '-vx'."},
    {"QtsOwnOption", {"-platform", "xcb"}, Action::Misused, "", "Unknown option '-platform'."},
    {"OptionWithAValue", {"--version=2"}, Action::Misused, ""},
    {"TwoFiles", {"my", "clip.webm"}, Action::Misused, ""},
    {"TwoFilesAcrossDoubleDash", {"a.webm", "--", "-b.webm"}, Action::Misused, ""},
};

class ParseCommandLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(ParseCommandLineTest, FindsTheFileOrTheAnswer) {
  const LineCase& c = GetParam();
  std::vector<const char*> argv{"/usr/bin/pumo"};
  for (const std::string& a : c.args) argv.push_back(a.c_str());
  const CommandLine line = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
  EXPECT_EQ(line.action, c.action) << line.text;
  EXPECT_EQ(line.videoFile, c.videoFile);
  switch (c.action) {
    case Action::Play: EXPECT_EQ(line.text, ""); break;
    case Action::Help:
      EXPECT_EQ(line.text.rfind("Usage: pumo [options] [[--] video-file]\n", 0), 0u) << line.text;
      EXPECT_NE(line.text.find("--version"), std::string::npos) << line.text;
      break;
    case Action::Version:
      EXPECT_EQ(line.text, std::string("pumo ") + kApplicationVersion + "\n");
      break;
    case Action::Misused:
      EXPECT_EQ(line.text.rfind("pumo: ", 0), 0u) << line.text;
      EXPECT_NE(line.text.find("Try 'pumo --help'"), std::string::npos) << line.text;
      if (!c.said.empty()) {
        EXPECT_EQ(line.text.substr(0, line.text.find('\n')), "pumo: " + c.said);
      }
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(Lines, ParseCommandLineTest, ::testing::ValuesIn(kLines),
                         [](const auto& info) { return std::string(info.param.name); });

// A start without even the program's name in argv (execve allows it) is an ordinary start.
TEST(ParseCommandLine, AnEmptyArgvStartsTheGame) {
  const CommandLine line = ParseCommandLine(0, nullptr);
  EXPECT_EQ(line.action, Action::Play);
  EXPECT_EQ(line.videoFile, "");
}

}  // namespace
}  // namespace pumo
