#pragma once
// GStreamer start-up and the video input device list shared by the capture thread and the
// settings dialog, so that a list position always names the same camera for both.
#include <gst/gst.h>

#include <string>
#include <vector>

#include "video/gst_owners.h"

namespace pumo::video {

// Initialises GStreamer once per process; safe from any thread.
void EnsureGstInit();

// A device monitor for video sources, not yet started.
Owned<GstDeviceMonitor> NewVideoMonitor();

// The video input devices a started monitor sees, in our own order: by display name, then by
// the device node or object path. The monitor's own order follows its providers and is not
// stable, so it cannot serve as an index. The list holds a reference to each device, given back
// with the list.
class DeviceList {
 public:
  explicit DeviceList(GstDeviceMonitor* monitor);

  int size() const { return static_cast<int>(devices_.size()); }
  // Borrowed: valid while the list lives.
  GstDevice* at(int index) const { return devices_[static_cast<std::size_t>(index)].get(); }
  std::vector<std::string> Names() const;

 private:
  std::vector<Owned<GstDevice>> devices_;
};

// Whether a video device node exists that this user may not open. The V4L2 provider has to
// open a camera to list it, so a camera without access rights is missing from the list; this
// tells it apart from no camera at all.
bool VideoNodeDenied(const char* pattern = "/dev/video*");

// Display name and a path that tells apart two cameras of the same model.
std::string DeviceName(GstDevice* device);
std::string DevicePath(GstDevice* device);

// What tells one camera from every other, so that a camera plugged back in is known again
// wherever it now stands in the list, and another one that took its place is not taken for it.
struct DeviceIdentity {
  std::string name;    // display name
  std::string serial;  // hardware serial or unique id; empty when the provider gives none
  std::string path;    // device node or object path; empty when the provider gives none
};

DeviceIdentity IdentityOf(GstDevice* device);

// Whether `now` is the camera `was`. The names must match. When both give a serial, the serials
// decide: a camera plugged in again often gets another device node. Otherwise the paths decide,
// and where neither side gives a serial or a path, the name alone does, since nothing else
// tells such cameras apart.
bool SameCamera(const DeviceIdentity& was, const DeviceIdentity& now);

}  // namespace pumo::video
