#pragma once
// The photo album: photographs of the view as the player sees it, written as JPEG files named
// after the moment they were taken into the folder chosen in the settings. What the commands
// found is handed back as plain values; the window does the rest (the settings dialog, the
// flash, the shutter sound).
#include <string>

#include "base/bitmap.h"

namespace pumo {

// The photographs' encoder settings: quality 90 with the accurate DCT, defaults otherwise.
constexpr int kPhotographQuality = 90;

// What asking for the album folder came to.
struct AlbumFolder {
  // The folder of the settings with "/" added (also after one it ends with already, which
  // the file system reads as one); empty when no folder is set.
  std::string path;
  // No folder was set and the player answered Yes to setting one: the window runs the settings
  // command. The command that asked still does nothing this time.
  bool openSettings = false;
};

// What taking a photograph did.
struct Photograph {
  std::string path;  // the file written (and handed to the viewer); empty when none was
  Bitmap picture;    // the picture composed for it, at the view's size
  int error = 0;     // errno of the step that failed to write it; the player was told
};

// "yyyymmdd_hhnnss.jpg" for a local date and time (TDateTime).
std::string PhotographName(double now);


}  // namespace pumo
