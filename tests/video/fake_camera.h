#pragma once
// Cameras for the tests: a GStreamer device provider registered inside the test program, so the
// capture thread's device monitor finds them next to any real ones. A camera can be plugged in,
// pulled out (with or without the read error a V4L2 camera reports), made to fail the way a
// busy camera or one we may not open fails, and made to hold back its first picture the way a
// slow camera does.
#include <string>
#include <utility>

namespace pumo::testing {

enum class CameraKind {
  Working,  // a live source of one colour
  Busy,     // starts, then reports a busy device before its first picture
  Denied,   // cannot be opened: permission denied while starting
};

struct FakeCamera {
  FakeCamera(std::string name_, CameraKind kind_ = CameraKind::Working, int width_ = 320,
             int height_ = 240, unsigned argb_ = 0xFF00FF00)
      : name(std::move(name_)), kind(kind_), width(width_), height(height_), argb(argb_) {}

  std::string name;
  CameraKind kind = CameraKind::Working;
  int width = 320, height = 240;
  unsigned argb = 0xFF00FF00;  // colour of its pictures
  // Its device properties: "device.serial" when not empty, and "device.path", by default a
  // node numbered afresh at every plugging, as a camera plugged in again may get another node.
  std::string serial;
  std::string path;
  // Gives no picture until ReleaseFirstFrame (or until its source is stopped).
  bool holdFirstFrame = false;
};

// Registers the provider (once) and makes it visible to device monitors.
void InstallFakeCameras();

// Plugs a camera in; returns its handle.
int PlugCamera(const FakeCamera& camera);
// Pulls a camera out. With readError, its running source first reports the read error a
// camera gives when its device node disappears.
void UnplugCamera(int handle, bool readError);
// Lets a camera made with holdFirstFrame deliver its pictures.
void ReleaseFirstFrame(int handle);
// How many sources have been made from the camera: how often it was opened.
int SourcesMade(int handle);

}  // namespace pumo::testing
