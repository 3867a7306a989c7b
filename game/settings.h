#pragma once
// The player's settings as one value, and their file "setting.ini" in the config folder. The
// settings dialog edits a copy of the value and the game is handed it whenever it changes, so
// the window, the dialog and the game never read each other's controls; the file is this
// module's alone, written as plain text by game/ini_file, which keeps every line the player
// wrote by hand.
#include <string>

#include "game/ini_file.h"
#include "pet/safe_file.h"

namespace pumo {

// What setting.ini holds: one field for each key, named after its section and key.
struct Settings {
  int viewSize = 320;            // [Screen] Size: 320, 640 or 960, the width of the view
  bool showClock = false;        // [Screen] ShowClock
  bool noCameraCaution = false;  // [Screen] NoCameraCaution: no caution without a camera
  bool dontUseVideo = false;     // [Video] DontUseVideo: the view shows no camera
  // [Video] InputDeviceIndex: the camera's place in the list of video inputs, in the order the
  // capture counts them; -1 for none.
  int videoInput = 0;
  std::string albumDir;  // [Album] AlbumDir: the photographs' folder as typed (UTF-8); "" none

  bool operator==(const Settings&) const = default;
};

// The settings the text of setting.ini holds, key by key (IniText reads the text):
// - Size: 640 or 960 as written; anything else, or no key, is 320.
// - ShowClock, NoCameraCaution: any integer but 0 is true, 0 false; no key, or a value that is
//   no integer, keeps the value `keep` has, as a check box left as it stands.
// - DontUseVideo: any integer but 0 is true; otherwise false.
// - InputDeviceIndex: the integer as written, whatever the inputs present; otherwise 0.
// - AlbumDir: the value as written; no key is "".
// Integers are decimal (ParseDecimal).
Settings ParseSettings(const IniText& ini, const Settings& keep);

// The settings of the file at path, read afresh. A file that is missing or cannot be read
// holds no keys: ParseSettings of an empty text.
Settings LoadSettings(const std::string& path, const Settings& keep);

// Writes all six keys into the file as it now stands, in one replacement (UpdateIni): Screen's
// Size, ShowClock and NoCameraCaution, Video's InputDeviceIndex and DontUseVideo, Album's
// AlbumDir, integers in decimal and flags as 1 or 0. Every other byte of the file stays; a
// file that cannot be read is not written over and its errno is returned.
WriteResult SaveSettings(const std::string& path, const Settings& settings);

}  // namespace pumo
