#pragma once
// The photo album: photographs of the view as the player sees it, written as JPEG files named
// after the moment they were taken into the folder chosen in the settings. What the commands
// found is handed back as plain values; the window does the rest (the settings dialog, the
// flash, the shutter sound).
#include <optional>
#include <string>

#include "base/bitmap.h"
#include "base/platform.h"

namespace pumo {

// The photographs' encoder settings: quality 90 with the accurate DCT, defaults otherwise.
constexpr int kPhotographQuality = 90;

// What asking for the album folder came to.
struct AlbumFolder {
  // The folder of the settings with "/" added (also after one it ends with already, which
  // the file system reads as one); empty when no folder is set.
  std::string path;
  // No folder is set: the Yes/No question for the window to ask. A Yes runs the settings
  // command; either way the command that asked does nothing this time.
  std::optional<Notice> question;
};

// What taking a photograph did.
struct Photograph {
  std::string path;  // the file written (and handed to the viewer); empty when none was
  Bitmap picture;    // the picture composed for it, at the view's size
  int error = 0;     // errno of the step that failed to write it
  // The OK box to show: why it failed, or where it went when no viewer could show it.
  std::optional<Notice> notice;
};

// "yyyymmdd_hhnnss.jpg" for a local date and time (day time).
std::string PhotographName(double now);

}  // namespace pumo
