// The layout rules for where the pet lives; see paths.h.
#include "game/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "base/diary.h"
#include "pet/safe_file.h"

namespace pumo {

namespace {

std::string WithSlash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

// Creates every missing folder of path (mode 0700 for the ones we make).
void MakeFolders(const std::string& path) {
  for (std::size_t i = 1; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') ::mkdir(path.substr(0, i).c_str(), 0700);
  }
}

std::string XdgFolder(const char* variable, const char* fallbackUnderHome) {
  const char* value = std::getenv(variable);
  // The XDG rules ignore a relative path.
  if (value && value[0] == '/') return WithSlash(value) + "pumo/";
  const char* home = std::getenv("HOME");
  return WithSlash(home && home[0] ? home : "/tmp") + fallbackUnderHome + "pumo/";
}

// The folder of an installed game's read-only files, or "" for the portable layout.
std::string SharedFolder(const std::string& program) {
  const std::filesystem::path shared = program + "../share/pumo";
  std::error_code ec;
  if (!std::filesystem::is_directory(shared, ec)) return {};
  // "/usr/bin/../share/pumo/" reads badly in a message; the resolved name says the same.
  const auto resolved = std::filesystem::canonical(shared, ec);
  return WithSlash(ec ? shared.string() : resolved.string());
}

}  // namespace

bool FolderIsWritable(const std::string& folder) {
  return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

Folders ResolveFolders(const std::string& programDir, const WritableCheck& writable) {
  Folders f;
  f.program = WithSlash(programDir);
  f.resources = SharedFolder(f.program);
  const bool installed = !f.resources.empty();
  if (!installed) {
    f.resources = f.program;
    if (writable(f.program)) {
      f.data = f.config = f.program;
      return f;
    }
  }
  f.data = XdgFolder("XDG_DATA_HOME", ".local/share/");
  f.config = XdgFolder("XDG_CONFIG_HOME", ".config/");
  MakeFolders(f.data);
  MakeFolders(f.config);
  if (!installed) {
    // The program cannot save beside itself any more (copied onto read-only media, say): carry
    // its pet, its diary and the settings over once, so the player goes on with them. What is
    // unreadable or fails to copy is left, and the game starts as it would without it.
    const auto carry = [](const std::string& from, const std::string& to, const std::string& name) {
      return CopyFileNoClobber(from + name, to + name).outcome == CopyOutcome::Copied;
    };
    // The diary goes with its pet and only with it: beside a pet already in the XDG folder, a
    // diary from the program's folder would be another pet's. Its journal (-wal) holds the
    // latest hours not yet in the file, and follows only a diary copied with it, never joins
    // one that was there already.
    const std::string diary = kDiaryFileName;
    if (carry(f.program, f.data, "pumo.dat") && carry(f.program, f.data, diary))
      carry(f.program, f.data, diary + "-wal");
    carry(f.program, f.config, "setting.ini");
  }
  return f;
}

}  // namespace pumo
