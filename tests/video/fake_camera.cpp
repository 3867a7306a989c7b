/*
 * Registers a GStreamer device provider of pretend cameras, so tests can plug in, unplug and
 * misbehave cameras without hardware. A process-wide map guarded by one mutex holds each plugged
 * camera by handle. PlugCamera adds an entry and, once the provider is started, announces a device
 * for it; UnplugCamera removes the entry and can post a read error on the camera's last source.
 * When asked for an element, a device builds a bin holding a live solid-colour videotestsrc and a
 * caps filter. The bin can refuse to start, fail as busy, or hold its first picture behind a Gate
 * until released. PlugCamera runs InstallFakeCameras itself.
 */
#include "tests/video/fake_camera.h"

#include <gst/gst.h>

#include <cerrno>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

namespace pumo::testing {

namespace {

// Holds a slow camera's first picture back until opened.
struct Gate {
  std::mutex lock;
  std::condition_variable changed;
  // Goes only from false to true; nothing in this file closes a gate again.
  bool open = false;
  // The flag is set under the lock and waiters are notified after it is released; opening an open
  // gate changes nothing.
  void Open() {
    {
      std::lock_guard<std::mutex> guard(lock);
      open = true;
    }
    changed.notify_all();
  }
};
using GatePtr = std::shared_ptr<Gate>;
// Key under which a source bin keeps its own GatePtr, so change_state can find the gate when the
// bin stops.
constexpr const char* kGateKey = "pumo-gate";

struct Plugged {
  // Replaced by the caller's camera in PlugCamera.
  FakeCamera camera{""};
  GstDevice* device = nullptr;   // our reference while the provider lists it
  // Kept so that UnplugCamera can post an error on the source even after the pipeline has let go
  // of it; replaced by each new source.
  GstElement* source = nullptr;  // the last source made from it (a reference)
  // Shared by every source made for this camera, so one release or unplug frees them all.
  GatePtr gate = std::make_shared<Gate>();
  int sourcesMade = 0;
};

// Every global below is read and written only under this lock; provider is set once in
// InstallFakeCameras.
std::mutex lock;
std::map<int, Plugged> cameras;
int nextHandle = 1;
bool providerStarted = false;
GstDeviceProvider* provider = nullptr;

// GStreamer takes ownership of both duplicated strings; the debug text carries the system message
// for errnum.
void PostError(GstElement* element, GQuark domain, int code, const char* text, int errnum) {
  gst_element_message_full(element, GST_MESSAGE_ERROR, domain, code, g_strdup(text),
                           g_strdup_printf("system error: %s", g_strerror(errnum)), __FILE__,
                           __func__, __LINE__);
}

}  // namespace

}  // namespace pumo::testing

// --- GObject types -------------------------------------------------------------------------

extern "C" {

// A source bin that fails to open, as a camera node without access rights does.
struct PumoFakeCamBin {
  GstBin parent;
  gboolean denied;
};
struct PumoFakeCamBinClass {
  GstBinClass parent_class;
};
G_DEFINE_TYPE(PumoFakeCamBin, pumo_fake_cam_bin, GST_TYPE_BIN)

static GstStateChangeReturn pumo_fake_cam_bin_change_state(GstElement* element,
                                                           GstStateChange transition) {
  auto* self = reinterpret_cast<PumoFakeCamBin*>(element);
  if (transition == GST_STATE_CHANGE_PLAYING_TO_PAUSED ||
      transition == GST_STATE_CHANGE_PAUSED_TO_READY) {
    // A held picture must not keep the streaming thread from stopping.
    if (auto* gate = static_cast<pumo::testing::GatePtr*>(
            g_object_get_data(G_OBJECT(element), pumo::testing::kGateKey)))
      (*gate)->Open();
  }
  // The refusal comes at the first step of starting, with an EACCES open error on the bus and a
  // failed state change.
  if (self->denied && transition == GST_STATE_CHANGE_NULL_TO_READY) {
    pumo::testing::PostError(element, GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_OPEN_READ_WRITE,
                             "Could not open device for reading and writing.", EACCES);
    return GST_STATE_CHANGE_FAILURE;
  }
  // Every other transition goes to GstBin's own handler.
  return GST_ELEMENT_CLASS(pumo_fake_cam_bin_parent_class)->change_state(element, transition);
}
static void pumo_fake_cam_bin_class_init(PumoFakeCamBinClass* klass) {
  GST_ELEMENT_CLASS(klass)->change_state = pumo_fake_cam_bin_change_state;
}
static void pumo_fake_cam_bin_init(PumoFakeCamBin*) {}

struct PumoFakeCamDevice {
  GstDevice parent;
  // Key into cameras; set by NewDevice before the device is published.
  int handle;
};
struct PumoFakeCamDeviceClass {
  GstDeviceClass parent_class;
};
G_DEFINE_TYPE(PumoFakeCamDevice, pumo_fake_cam_device, GST_TYPE_DEVICE)

static GstElement* pumo_fake_cam_device_create_element(GstDevice* device, const gchar* name);
static void pumo_fake_cam_device_class_init(PumoFakeCamDeviceClass* klass) {
  GST_DEVICE_CLASS(klass)->create_element = pumo_fake_cam_device_create_element;
}
static void pumo_fake_cam_device_init(PumoFakeCamDevice*) {}

struct PumoFakeCamProvider {
  GstDeviceProvider parent;
};
struct PumoFakeCamProviderClass {
  GstDeviceProviderClass parent_class;
};
G_DEFINE_TYPE(PumoFakeCamProvider, pumo_fake_cam_provider, GST_TYPE_DEVICE_PROVIDER)

static gboolean pumo_fake_cam_provider_start(GstDeviceProvider* provider);
static void pumo_fake_cam_provider_stop(GstDeviceProvider* provider);
static GList* pumo_fake_cam_provider_probe(GstDeviceProvider* provider);
static void pumo_fake_cam_provider_class_init(PumoFakeCamProviderClass* klass) {
  auto* dc = GST_DEVICE_PROVIDER_CLASS(klass);
  dc->probe = pumo_fake_cam_provider_probe;
  dc->start = pumo_fake_cam_provider_start;
  dc->stop = pumo_fake_cam_provider_stop;
  gst_device_provider_class_set_static_metadata(dc, "pumo test cameras", "Video/Source",
                                                "Cameras that exist only in tests", "pumo");
}
static void pumo_fake_cam_provider_init(PumoFakeCamProvider*) {}

}  // extern "C"

namespace pumo::testing {

namespace {

// An empty path becomes "/dev/pumo-fake" followed by the handle, e.g. "/dev/pumo-fake3" for handle
// 3; a serial is added only when given. The caps say only video/x-raw, with no size.
GstDevice* NewDevice(int handle, const FakeCamera& camera) {
  const std::string path =
      camera.path.empty() ? "/dev/pumo-fake" + std::to_string(handle) : camera.path;
  GstStructure* props =
      gst_structure_new("pumo-fake", "device.path", G_TYPE_STRING, path.c_str(), nullptr);
  if (!camera.serial.empty())
    gst_structure_set(props, "device.serial", G_TYPE_STRING, camera.serial.c_str(), nullptr);
  GstCaps* caps = gst_caps_new_empty_simple("video/x-raw");
  auto* device = static_cast<PumoFakeCamDevice*>(
      g_object_new(pumo_fake_cam_device_get_type(), "display-name", camera.name.c_str(),
                   "device-class", "Video/Source", "caps", caps, "properties", props, nullptr));
  gst_caps_unref(caps);
  gst_structure_free(props);
  device->handle = handle;
  return GST_DEVICE(device);
}

// Under lock: hands the device to the provider and keeps a reference of our own.
void Announce(int handle, Plugged& plugged) {
  GstDevice* device = NewDevice(handle, plugged.camera);
  // device_add takes the floating reference, so this extra reference lets stop and UnplugCamera
  // release the device on their own terms.
  plugged.device = GST_DEVICE(gst_object_ref(device));
  gst_device_provider_device_add(provider, device);
}

// Posts the busy error once per bin, marked by data on the element, and drops every buffer, so no
// picture ever gets past the filter.
GstPadProbeReturn FailBeforeFirstPicture(GstPad*, GstPadProbeInfo*, gpointer element) {
  if (g_object_get_data(G_OBJECT(element), "pumo-failed") == nullptr) {
    g_object_set_data(G_OBJECT(element), "pumo-failed", GINT_TO_POINTER(1));
    PostError(GST_ELEMENT(element), GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_BUSY, "Device is busy",
              EBUSY);
  }
  return GST_PAD_PROBE_DROP;
}

// Blocks the streaming thread inside the probe until the gate opens, then removes the probe.
GstPadProbeReturn HoldUntilOpen(GstPad*, GstPadProbeInfo*, gpointer data) {
  Gate& gate = **static_cast<GatePtr*>(data);
  std::unique_lock<std::mutex> guard(gate.lock);
  gate.changed.wait(guard, [&] { return gate.open; });
  return GST_PAD_PROBE_REMOVE;  // this picture and all after it pass
}

// Frees one heap copy of the shared pointer; the Gate itself lives until its last copy goes.
void DeleteGate(gpointer data) { delete static_cast<GatePtr*>(data); }

GstElement* MakeSource(const FakeCamera& camera, const GatePtr& gate, const gchar* name) {
  auto* bin = GST_ELEMENT(g_object_new(pumo_fake_cam_bin_get_type(), "name", name, nullptr));
  reinterpret_cast<PumoFakeCamBin*>(bin)->denied = camera.kind == CameraKind::Denied;
  GstElement* test = gst_element_factory_make("videotestsrc", nullptr);
  GstElement* filter = gst_element_factory_make("capsfilter", nullptr);
  // is-live paces frames at the caps' 15 fps as a camera would; with the solid-color pattern every
  // pixel takes camera.argb.
  g_object_set(test, "is-live", TRUE, "foreground-color", camera.argb, nullptr);
  gst_util_set_object_arg(G_OBJECT(test), "pattern", "solid-color");
  GstCaps* caps =
      gst_caps_new_simple("video/x-raw", "width", G_TYPE_INT, camera.width, "height", G_TYPE_INT,
                          camera.height, "framerate", GST_TYPE_FRACTION, 15, 1, nullptr);
  g_object_set(filter, "caps", caps, nullptr);
  gst_caps_unref(caps);
  gst_bin_add_many(GST_BIN(bin), test, filter, nullptr);
  gst_element_link(test, filter);
  GstPad* pad = gst_element_get_static_pad(filter, "src");
  // The probes sit on the filter's pad inside the bin; the ghost pad exposes it as the bin's
  // "src".
  gst_element_add_pad(bin, gst_ghost_pad_new("src", pad));
  if (camera.kind == CameraKind::Busy)
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, FailBeforeFirstPicture, bin, nullptr);
  if (camera.holdFirstFrame) {
    // Two copies: one on the bin for change_state, one as the probe's data, each freed by
    // DeleteGate together with its owner.
    g_object_set_data_full(G_OBJECT(bin), kGateKey, new GatePtr(gate), DeleteGate);
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, HoldUntilOpen, new GatePtr(gate), DeleteGate);
  }
  gst_object_unref(pad);
  return bin;
}

}  // namespace

}  // namespace pumo::testing

extern "C" {

static GstElement* pumo_fake_cam_device_create_element(GstDevice* device, const gchar* name) {
  using namespace pumo::testing;
  // The handle was written under the lock before GStreamer published the device; GStreamer's
  // own hand-over is invisible to ThreadSanitizer, so read it under the same lock.
  std::lock_guard<std::mutex> guard(lock);
  const int handle = reinterpret_cast<PumoFakeCamDevice*>(device)->handle;
  auto it = cameras.find(handle);
  // A handle unplugged after the device was listed gives no element.
  if (it == cameras.end()) return nullptr;
  GstElement* source = MakeSource(it->second.camera, it->second.gate, name);
  ++it->second.sourcesMade;
  // Only the newest source is kept; the previous source's reference is dropped.
  if (it->second.source) gst_object_unref(it->second.source);
  it->second.source = GST_ELEMENT(gst_object_ref(source));
  return source;
}

static gboolean pumo_fake_cam_provider_start(GstDeviceProvider*) {
  using namespace pumo::testing;
  std::lock_guard<std::mutex> guard(lock);
  providerStarted = true;
  // Cameras plugged before the provider started are announced now; later ones are announced by
  // PlugCamera.
  for (auto& [handle, plugged] : cameras) Announce(handle, plugged);
  return TRUE;
}

// The cameras plugged in now, for a monitor that lists devices without being started.
static GList* pumo_fake_cam_provider_probe(GstDeviceProvider*) {
  using namespace pumo::testing;
  std::lock_guard<std::mutex> guard(lock);
  GList* devices = nullptr;
  for (const auto& [handle, plugged] : cameras) {
    // ref_sink turns the floating device into a full reference owned by the list's receiver, apart
    // from any device kept in Plugged.
    devices = g_list_append(devices, gst_object_ref_sink(NewDevice(handle, plugged.camera)));
  }
  return devices;
}

static void pumo_fake_cam_provider_stop(GstDeviceProvider*) {
  using namespace pumo::testing;
  std::lock_guard<std::mutex> guard(lock);
  providerStarted = false;
  // Our references are dropped and nothing is announced again until the next start.
  for (auto& [handle, plugged] : cameras) {
    if (plugged.device) gst_object_unref(plugged.device);
    plugged.device = nullptr;
  }
}

static gboolean pumo_fake_cam_plugin_init(GstPlugin* plugin) {
  return gst_device_provider_register(plugin, "pumofakecams", GST_RANK_PRIMARY,
                                      pumo_fake_cam_provider_get_type());
}

}  // extern "C"

namespace pumo::testing {

void InstallFakeCameras() {
  static std::once_flag once;
  // Registration and the provider lookup happen once per process, however many tests plug cameras.
  std::call_once(once, [] {
    gst_init(nullptr, nullptr);
    gst_plugin_register_static(GST_VERSION_MAJOR, GST_VERSION_MINOR, "pumofakecams",
                               "Cameras for the tests", pumo_fake_cam_plugin_init, "1.0", "LGPL",
                               "pumo", "pumo", "https://localhost/");
    provider = gst_device_provider_factory_get_by_name("pumofakecams");
  });
}

int PlugCamera(const FakeCamera& camera) {
  InstallFakeCameras();
  std::lock_guard<std::mutex> guard(lock);
  // Handles start at 1 and are never reused, so a stale handle finds nothing.
  const int handle = nextHandle++;
  Plugged& plugged = cameras[handle];
  plugged.camera = camera;
  if (providerStarted) Announce(handle, plugged);
  return handle;
}

void UnplugCamera(int handle, bool readError) {
  GstDevice* device = nullptr;
  GstElement* source = nullptr;
  {
    // Everything is copied out under the lock, and every GStreamer call comes after it is
    // released, since create_element and the provider callbacks take the same lock.
    std::lock_guard<std::mutex> guard(lock);
    auto it = cameras.find(handle);
    if (it == cameras.end()) return;
    device = it->second.device;
    source = it->second.source;
    // Opened before erasing, so a streaming thread held in HoldUntilOpen is freed.
    it->second.gate->Open();
    cameras.erase(it);
  }
  // The error goes only to a source that was made, as a read failure with ENODEV.
  if (readError && source) {
    PostError(source, GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_READ, "Could not read from resource.",
              ENODEV);
  }
  if (device) {
    gst_device_provider_device_remove(provider, device);
    gst_object_unref(device);
  }
  // Releases the references taken in Announce and in create_element.
  if (source) gst_object_unref(source);
}

}  // namespace pumo::testing

namespace pumo::testing {

void ReleaseFirstFrame(int handle) {
  std::lock_guard<std::mutex> guard(lock);
  auto it = cameras.find(handle);
  // Opens the camera's gate: current sources resume, and sources made later pass their first
  // picture at once. An unknown handle is ignored.
  if (it != cameras.end()) it->second.gate->Open();
}

int SourcesMade(int handle) {
  std::lock_guard<std::mutex> guard(lock);
  auto it = cameras.find(handle);
  // Gives 0 for a handle never plugged or already unplugged; unplugging discards the count.
  return it == cameras.end() ? 0 : it->second.sourcesMade;
}

}  // namespace pumo::testing
