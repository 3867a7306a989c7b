// Standard error without PortAudio's debug lines: the filter drops exactly those lines, however
// the writes split them, and lets everything else through unchanged and in order.
#include "audio/debug_line_filter.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "audio/portaudio_input.h"

namespace pumo {
namespace {

// What PortAudio 19.6 prints when a read meets a vanished device.
constexpr const char* kLibraryLine =
    "Expression 'alsa_snd_pcm_poll_descriptors_revents( self->pcm, pfds, self->nfds, &revents )' "
    "failed in 'src/hostapi/alsa/pa_linux_alsa.c', line: 3641\n";

std::string FedWhole(const std::string& text) { return DebugLineFilter().Feed(text); }

// The same text in writes of `size` bytes.
std::string FedInPieces(const std::string& text, std::size_t size) {
  DebugLineFilter filter;
  std::string out;
  for (std::size_t at = 0; at < text.size(); at += size) out += filter.Feed(text.substr(at, size));
  return out;
}

TEST(DebugLineFilter, DropsTheLibrarysLinesAndNothingElseHoweverTheWritesSplitThem) {
  const std::string other = "QXcbConnection: could not connect to display\n";
  struct Case {
    const char* what;
    std::string in;
    std::string out;
  } cases[] = {
      {"the library's line", kLibraryLine, ""},
      {"three in a row between others", other + kLibraryLine + kLibraryLine + other + kLibraryLine,
       other + other},
      {"a line that only starts the same", "Expression 'x' is odd\n", "Expression 'x' is odd\n"},
      {"the same words not at a line's start", std::string("note: ") + kLibraryLine,
       std::string("note: ") + kLibraryLine},
      {"an empty line and text without an end", "\n" + other + "pumo: tail",
       "\n" + other + "pumo: tail"},
      {"a line as long as a stack trace", "Expression '" + std::string(5000, 'x') + "\n",
       "Expression '" + std::string(5000, 'x') + "\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FedWhole(c.in), c.out) << c.what;
    for (std::size_t size : {1u, 3u, 12u, 13u, 64u})
      EXPECT_EQ(FedInPieces(c.in, size), c.out) << c.what << ", in writes of " << size;
  }
}

TEST(DebugLineFilter, LetsOtherTextOutAtOnceAndHoldsOnlyWhatMayBeTheLibrarys) {
  DebugLineFilter filter;
  EXPECT_EQ(filter.Feed("pumo: "), "pumo: ");  // a prompt without its line end is not held
  EXPECT_EQ(filter.Feed("saved\nExpr"), "saved\n");
  EXPECT_EQ(filter.Feed("ession 'a' failed in 'b', line: 1"), "");
  EXPECT_EQ(filter.Feed("\nExpress yourself\n"), "Express yourself\n");
}

// The filter as the program entry installs it, in a child so that this process keeps its stderr:
// what the child writes through stderr reaches descriptor 2 without the library's lines, and
// PUMO_AUDIO_DEBUG=1 keeps them.
std::string ChildStderr(bool debug) {
  char path[] = "/tmp/pumo-stderr-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return "mkstemp failed";
  const pid_t child = fork();
  if (child == 0) {
    dup2(fd, STDERR_FILENO);
    if (debug) setenv("PUMO_AUDIO_DEBUG", "1", 1);
    else unsetenv("PUMO_AUDIO_DEBUG");
    DropSoundLibraryDebugLines();
    DropSoundLibraryDebugLines();  // a second call changes nothing
    std::fputs("before\n", stderr);
    std::fprintf(stderr, "%s", kLibraryLine);
    std::fprintf(stderr, "after %d\n", 1);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  close(fd);
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  unlink(path);
  return text.str();
}

TEST(DebugLineFilter, InstalledItFiltersTheProcesssStderrUnlessDebugIsAsked) {
  EXPECT_EQ(ChildStderr(false), "before\nafter 1\n");
  EXPECT_EQ(ChildStderr(true), std::string("before\n") + kLibraryLine + "after 1\n");
}

}  // namespace
}  // namespace pumo
