#pragma once
// Cameras for the tests: a GStreamer device provider registered inside the test program, so the
// capture thread's device monitor finds them next to any real ones. A camera can be plugged in,
// pulled out (with or without the read error a V4L2 camera reports) and made to fail the way a
// busy camera or one we may not open fails.
#include <string>

namespace pumo::testing {

enum class CameraKind {
  Working,  // a live source of one colour
  Busy,     // starts, then reports a busy device before its first picture
  Denied,   // cannot be opened: permission denied while starting
};

struct FakeCamera {
  std::string name;
  CameraKind kind = CameraKind::Working;
  int width = 320, height = 240;
  unsigned argb = 0xFF00FF00;  // colour of its pictures
};

// Registers the provider (once) and makes it visible to device monitors.
void InstallFakeCameras();

// Plugs a camera in; returns its handle.
int PlugCamera(const FakeCamera& camera);
// Pulls a camera out. With readError, its running source first reports the read error a
// camera gives when its device node disappears.
void UnplugCamera(int handle, bool readError);

}  // namespace pumo::testing
