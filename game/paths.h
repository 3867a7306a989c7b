#pragma once
// Where the game's files live, decided once at start from how the program was laid out:
// - installed (a folder ../share/pumo/ beside the program's folder): the pet and the settings
//   always go to the user's XDG data and config folders, the read-only files come from
//   ../share/pumo/;
// - portable (no such folder): everything stays beside the program while that folder is
//   writable; when it is not, the pet and the settings go to the XDG folders, and a pet or
//   settings file found beside the program is copied there first (never over one already
//   there), so a game moved onto read-only media keeps its pet. A pet copied so brings its
//   diary (diary.sqlite, and its journal diary.sqlite-wal where there is one) by the same rules;
//   a pet not copied (already there, or unreadable) brings nothing.
#include <functional>
#include <string>

namespace pumo {

// Every folder ends with '/'.
struct Folders {
  std::string program;    // the folder that holds the executable
  std::string resources;  // read-only files that come with the game: help.html, shutter.wav
  std::string data;       // pumo.dat and its lock
  std::string config;     // setting.ini
};

// Whether the game may create, write and rename files in a folder.
using WritableCheck = std::function<bool(const std::string& folder)>;

// The real check: write and search access for the effective user, which also fails on a
// read-only mount (for root too, whom permission bits do not stop).
bool FolderIsWritable(const std::string& folder);

// Applies the layout rules above to the folder of the executable. The XDG folders come from
// $XDG_DATA_HOME and $XDG_CONFIG_HOME (a relative value is ignored) or ~/.local/share and
// ~/.config, each with "pumo/" added, and are created when used. `writable` is asked only about
// the program's folder, and only in the portable layout.
Folders ResolveFolders(const std::string& programDir,
                       const WritableCheck& writable = FolderIsWritable);

}  // namespace pumo
