#pragma once
// Where the pet and the settings are kept: beside the program when its folder is writable
// (the portable layout), otherwise in the user's XDG data and config folders.
#include <string>

namespace pumo {

struct Folders {
  std::string program;  // the program's folder, with a trailing '/': help.html, shutter.wav
  std::string data;     // pumo.dat and its lock
  std::string config;   // setting.ini
};

Folders ResolveFolders(const std::string& programDir);

}  // namespace pumo
