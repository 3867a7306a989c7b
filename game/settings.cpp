// Reading and writing the settings, key by key, over the plain-text file of game/ini_file.
#include "game/settings.h"

#include <optional>
#include <vector>

namespace pumo {
namespace {

// An integer of the file in decimal; a missing key or a value that is no such number gives the
// fallback.
int ReadInteger(const IniText& ini, const char* section, const char* key, int fallback) {
  const std::optional<std::string> value = ini.Value(section, key);
  if (!value) return fallback;
  return ParseDecimal(*value).value_or(fallback);
}

const char* Flag(bool on) { return on ? "1" : "0"; }

}  // namespace

Settings ParseSettings(const IniText& ini, const Settings& keep) {
  Settings s;
  const int size = ReadInteger(ini, "Screen", "Size", 320);
  s.viewSize = size == 640 || size == 960 ? size : 320;
  s.showClock = ReadInteger(ini, "Screen", "ShowClock", keep.showClock) != 0;
  s.noCameraCaution = ReadInteger(ini, "Screen", "NoCameraCaution", keep.noCameraCaution) != 0;
  s.videoInput = ReadInteger(ini, "Video", "InputDeviceIndex", 0);
  s.dontUseVideo = ReadInteger(ini, "Video", "DontUseVideo", 0) != 0;
  s.albumDir = ini.Value("Album", "AlbumDir").value_or("");
  return s;
}

Settings LoadSettings(const std::string& path, const Settings& keep) {
  // A file that cannot be read gives the defaults, and the next save says it cannot write.
  return ParseSettings(LoadIni(path).text, keep);
}

WriteResult SaveSettings(const std::string& path, const Settings& settings) {
  // In this order: a file that lacks them all gets them as the dialog lists them.
  const std::vector<IniEntry> entries = {
      {"Screen", "Size", std::to_string(settings.viewSize)},
      {"Screen", "ShowClock", Flag(settings.showClock)},
      {"Screen", "NoCameraCaution", Flag(settings.noCameraCaution)},
      {"Video", "InputDeviceIndex", std::to_string(settings.videoInput)},
      {"Video", "DontUseVideo", Flag(settings.dontUseVideo)},
      {"Album", "AlbumDir", settings.albumDir},
  };
  return UpdateIni(path, entries);
}

}  // namespace pumo
