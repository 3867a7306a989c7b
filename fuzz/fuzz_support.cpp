// The harnesses' shared pieces. The scratch folder is per process, so several fuzzers (or
// -jobs) never share a save file.
#include "fuzz/fuzz_support.h"

#include <QApplication>
#include <filesystem>

#include "ui/main_window.h"

namespace pumo::fuzz {

const std::string& ScratchFolder() {
  // Never destroyed, so the exit handler that removes the folder can still read its name.
  static const std::string* const folder = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/pumo-fuzz-XXXXXX";
    if (!::mkdtemp(pattern.data())) std::abort();
    std::atexit([] { std::filesystem::remove_all(ScratchFolder()); });
    return new std::string(pattern + "/");
  }();
  return *folder;
}

void EnsureApplication() {
  if (QApplication::instance()) return;
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argc = 1;
  static char name[] = "pumo-fuzz";
  static char* argv[] = {name, nullptr};
  // Lives for the whole run: libFuzzer never returns from its loop normally.
  new QApplication(argc, argv);
  SetUpApplication();
}

}  // namespace pumo::fuzz
