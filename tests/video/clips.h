#pragma once
// Small video files made for the tests with GStreamer's own encoders.
#include <chrono>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "base/bitmap.h"
#include "base/platform.h"

namespace pumo {

// Capture statuses by name in test output.
inline void PrintTo(CaptureStatus status, std::ostream* os) {
  static const char* const names[] = {"Running",     "Starting",       "NoSource",
                                      "Busy",        "Denied",         "Disconnected",
                                      "FileMissing", "FileUnreadable", "FileWithoutVideo"};
  const auto i = static_cast<std::size_t>(status);
  *os << (i < std::size(names) ? names[i] : "CaptureStatus?");
}

}  // namespace pumo

namespace pumo::testing {

enum class Codec {
  Jpeg,             // jpegenc in AVI: quick to make and to decode; at most 4096 on a side
  JpegInMatroska,   // jpegenc in Matroska: any size from 1 × 1 up
  Vp8,              // vp8enc in WebM
  Theora,           // theoraenc in Ogg
  Mpeg4,            // avenc_mpeg4 in MP4, its index written after the pictures
  Mpeg4IndexFirst,  // the same with the index before the pictures
};

struct ClipShape {
  int width = 160, height = 120;
  int fps = 10;
  int frames = 10;
  Codec codec = Codec::Jpeg;
  bool withSound = false;  // adds a Vorbis track (Ogg and WebM only)
};

// Paints frame number index of the clip.
using Painter = std::function<void(int index, Bitmap& frame)>;

// Writes the clip to path; returns false (with a test failure) if GStreamer could not.
bool WriteClip(const std::string& path, const ClipShape& shape, const Painter& paint);

// A Motion JPEG clip in AVI whose pictures change size: framesEach frames at each size in
// turn. The AVI header states the first size; each picture carries its own.
struct Size {
  int width, height;
};
bool WriteSizeChangingClip(const std::string& path, const std::vector<Size>& sizes, int framesEach,
                           const Painter& paint);

// A clip with sound only: Vorbis in the muxer given ("oggmux", "webmmux").
bool WriteSoundOnly(const std::string& path, const std::string& muxer = "oggmux");

// Starts GStreamer for the test program.
void InitGst();

// While it lives, the calling thread, and every thread it starts meanwhile, obeys file
// permissions even when the tests run as root: a file of mode 000 then really cannot be read.
// (Capabilities belong to a thread, so nothing else in the program is affected.)
class ObeyFilePermissions {
 public:
  ObeyFilePermissions();
  ~ObeyFilePermissions();
  ObeyFilePermissions(const ObeyFilePermissions&) = delete;
  ObeyFilePermissions& operator=(const ObeyFilePermissions&) = delete;

 private:
  unsigned saved_[2] = {0, 0};  // effective capability sets before
};

// Polls condition until it holds or the limit passes (a guard against hanging, not a timing).
bool WaitFor(const std::function<bool()>& condition,
             std::chrono::milliseconds limit = std::chrono::seconds(10));

// A still picture: the top-left quarter kCorner (red), the rest kBackground (blue), so that a
// test sees where the picture's corner went (mirrored, scaled, cropped).
constexpr Colour kCorner = MakeColour(230, 20, 20);
constexpr Colour kBackground = MakeColour(40, 90, 200);
inline void PaintCorner(int, Bitmap& frame) {
  frame.Fill(kBackground);
  frame.FillRect(0, 0, frame.width / 4, frame.height / 4, kCorner);
}

// Whether two colours differ by at most tolerance in each channel (lossy codecs shift them).
inline bool Near(Colour a, Colour b, int tolerance = 40) {
  return std::abs(RedOf(a) - RedOf(b)) <= tolerance &&
         std::abs(GreenOf(a) - GreenOf(b)) <= tolerance &&
         std::abs(BlueOf(a) - BlueOf(b)) <= tolerance;
}

}  // namespace pumo::testing
