#include "video/devices.h"

#include <glob.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <initializer_list>
#include <mutex>
#include <tuple>
#include <utility>

#include "video/video_capture.h"

namespace pumo::video {

void EnsureGstInit() {
  static std::once_flag once;
  std::call_once(once, [] { gst_init(nullptr, nullptr); });
}

namespace {

Owned<GstDeviceMonitor> MakeMonitor() {
  Owned<GstDeviceMonitor> monitor(gst_device_monitor_new());
  // No caps filter: a camera that only offers compressed pictures is still a camera.
  gst_device_monitor_add_filter(monitor.get(), "Video/Source", nullptr);
  return monitor;
}

// The monitor that lists devices for the settings dialog: one for the whole program, never
// started and never freed, made before any capture thread's monitor. With GStreamer 1.22 a
// monitor made while a capture thread's monitor runs leaves that one deaf: it no longer hears
// of cameras plugged in or pulled out.
GstDeviceMonitor* Lister() {
  static GstDeviceMonitor* const lister = MakeMonitor().release();
  return lister;
}

}  // namespace

Owned<GstDeviceMonitor> NewVideoMonitor() {
  EnsureGstInit();
  Lister();
  return MakeMonitor();
}

std::string DeviceName(GstDevice* device) {
  const Owned<gchar> name(gst_device_get_display_name(device));
  return name ? name.get() : "";
}

std::string DevicePath(GstDevice* device) {
  const Owned<GstStructure> props(gst_device_get_properties(device));
  if (!props) return {};
  // V4L2 devices name their node; PipeWire and libcamera ones their object.
  for (const char* key : {"api.v4l2.path", "device.path", "object.path", "api.libcamera.path",
                          "node.name", "object.serial"}) {
    if (const gchar* value = gst_structure_get_string(props.get(), key)) return value;
  }
  return {};
}

DeviceIdentity IdentityOf(GstDevice* device) {
  DeviceIdentity identity;
  identity.name = DeviceName(device);
  const Owned<GstStructure> props(gst_device_get_properties(device));
  if (!props) return identity;
  const auto first = [&props](std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
      if (const gchar* value = gst_structure_get_string(props.get(), key); value && *value)
        return std::string(value);
    }
    return std::string();
  };
  identity.serial = first({"device.serial"});
  // Not "object.serial": PipeWire numbers every object anew, so a camera plugged back in would
  // never be known again by it.
  identity.path =
      first({"api.v4l2.path", "device.path", "object.path", "api.libcamera.path", "node.name"});
  return identity;
}

bool SameCamera(const DeviceIdentity& was, const DeviceIdentity& now) {
  if (was.name != now.name) return false;
  if (!was.serial.empty() && !now.serial.empty()) return was.serial == now.serial;
  if (!was.path.empty() || !now.path.empty()) return was.path == now.path;
  return was.serial.empty() && now.serial.empty();
}

bool VideoNodeDenied(const char* pattern) {
  glob_t found{};
  if (::glob(pattern, 0, nullptr, &found) != 0) return false;
  bool denied = false;
  for (std::size_t i = 0; i < found.gl_pathc && !denied; ++i) {
    struct stat st {};
    const char* path = found.gl_pathv[i];
    denied = ::stat(path, &st) == 0 && S_ISCHR(st.st_mode) && ::access(path, R_OK | W_OK) != 0 &&
             (errno == EACCES || errno == EPERM);
  }
  ::globfree(&found);
  return denied;
}

DeviceList::DeviceList(GstDeviceMonitor* monitor) {
  const OwnedDeviceGList list(gst_device_monitor_get_devices(monitor));
  struct Entry {
    std::string name, path;
    Owned<GstDevice> device;
  };
  std::vector<Entry> entries;
  for (GList* item = list.get(); item; item = item->next) {
    auto* device = GST_DEVICE(item->data);
    entries.push_back({DeviceName(device), DevicePath(device),
                       Owned<GstDevice>(GST_DEVICE(gst_object_ref(device)))});
  }
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return std::tie(a.name, a.path) < std::tie(b.name, b.path);
  });
  for (Entry& e : entries) devices_.push_back(std::move(e.device));
}

std::vector<std::string> DeviceList::Names() const {
  std::vector<std::string> names;
  for (const Owned<GstDevice>& device : devices_) names.push_back(DeviceName(device.get()));
  return names;
}

}  // namespace pumo::video

namespace pumo {

std::vector<std::string> ListVideoDevices() {
  // Listing needs no messages, so the lister is never started: an idle provider is probed, and
  // one that a capture thread's monitor runs gives its current list.
  video::EnsureGstInit();
  static std::mutex lock;
  std::lock_guard<std::mutex> guard(lock);
  video::DeviceList devices(video::Lister());
  return devices.Names();
}

}  // namespace pumo
