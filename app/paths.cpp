/*
 * Decides where the program's files, data and settings live. Everything goes in the program's
 * folder when the process may write there. Otherwise data and settings go in per-user XDG folders
 * ending in pumo/, which are created as needed. Every folder returned ends in '/'.
 */
#include "app/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace pumo {

namespace {

std::string WithSlash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

// Creates every missing folder of path (mode 0700 for the ones we make).
void MakeFolders(const std::string& path) {
  // mkdir runs on each prefix that ends before a '/' and on the whole path, ignoring failures such
  // as folders that already exist; "/home/u/" tries "/home", "/home/u", then "/home/u/".
  for (std::size_t i = 1; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') ::mkdir(path.substr(0, i).c_str(), 0700);
  }
}

std::string XdgFolder(const char* variable, const char* fallbackUnderHome) {
  const char* value = std::getenv(variable);
  // The XDG rules ignore a relative path.
  if (value && value[0] == '/') return WithSlash(value) + "pumo/";
  const char* home = std::getenv("HOME");
  // When no absolute XDG variable and no HOME are set, the folder falls under /tmp, as in
  // /tmp/.config/pumo/.
  return WithSlash(home && home[0] ? home : "/tmp") + fallbackUnderHome + "pumo/";
}

}  // namespace

Folders ResolveFolders(const std::string& programDir) {
  Folders f;
  f.program = WithSlash(programDir);
  if (::access(f.program.c_str(), W_OK) == 0) {
    f.data = f.config = f.program;
    return f;
  }
  f.data = XdgFolder("XDG_DATA_HOME", ".local/share/");
  f.config = XdgFolder("XDG_CONFIG_HOME", ".config/");
  MakeFolders(f.data);
  MakeFolders(f.config);
  return f;
}

}  // namespace pumo
