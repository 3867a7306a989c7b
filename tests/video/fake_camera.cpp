#include "tests/video/fake_camera.h"

#include <gst/gst.h>

#include <cerrno>
#include <map>
#include <mutex>

namespace pumo::testing {

namespace {

struct Plugged {
  FakeCamera camera;
  GstDevice* device = nullptr;   // our reference while the provider lists it
  GstElement* source = nullptr;  // the last source made from it (a reference)
};

std::mutex lock;
std::map<int, Plugged> cameras;
int nextHandle = 1;
bool providerStarted = false;
GstDeviceProvider* provider = nullptr;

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
  if (self->denied && transition == GST_STATE_CHANGE_NULL_TO_READY) {
    pumo::testing::PostError(element, GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_OPEN_READ_WRITE,
                             "Could not open device for reading and writing.", EACCES);
    return GST_STATE_CHANGE_FAILURE;
  }
  return GST_ELEMENT_CLASS(pumo_fake_cam_bin_parent_class)->change_state(element, transition);
}
static void pumo_fake_cam_bin_class_init(PumoFakeCamBinClass* klass) {
  GST_ELEMENT_CLASS(klass)->change_state = pumo_fake_cam_bin_change_state;
}
static void pumo_fake_cam_bin_init(PumoFakeCamBin*) {}

struct PumoFakeCamDevice {
  GstDevice parent;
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
static void pumo_fake_cam_provider_class_init(PumoFakeCamProviderClass* klass) {
  auto* dc = GST_DEVICE_PROVIDER_CLASS(klass);
  dc->start = pumo_fake_cam_provider_start;
  dc->stop = pumo_fake_cam_provider_stop;
  gst_device_provider_class_set_static_metadata(dc, "pumo test cameras", "Video/Source",
                                                "Cameras that exist only in tests", "pumo");
}
static void pumo_fake_cam_provider_init(PumoFakeCamProvider*) {}

}  // extern "C"

namespace pumo::testing {

namespace {

GstDevice* NewDevice(int handle, const FakeCamera& camera) {
  GstStructure* props = gst_structure_new("pumo-fake", "device.path", G_TYPE_STRING,
                                          ("/dev/pumo-fake" + std::to_string(handle)).c_str(),
                                          nullptr);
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
  plugged.device = GST_DEVICE(gst_object_ref(device));
  gst_device_provider_device_add(provider, device);
}

GstPadProbeReturn FailBeforeFirstPicture(GstPad*, GstPadProbeInfo*, gpointer element) {
  if (g_object_get_data(G_OBJECT(element), "pumo-failed") == nullptr) {
    g_object_set_data(G_OBJECT(element), "pumo-failed", GINT_TO_POINTER(1));
    PostError(GST_ELEMENT(element), GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_BUSY,
              "Device is busy", EBUSY);
  }
  return GST_PAD_PROBE_DROP;
}

GstElement* MakeSource(const FakeCamera& camera, const gchar* name) {
  auto* bin = GST_ELEMENT(g_object_new(pumo_fake_cam_bin_get_type(), "name", name, nullptr));
  reinterpret_cast<PumoFakeCamBin*>(bin)->denied = camera.kind == CameraKind::Denied;
  GstElement* test = gst_element_factory_make("videotestsrc", nullptr);
  GstElement* filter = gst_element_factory_make("capsfilter", nullptr);
  g_object_set(test, "is-live", TRUE, "foreground-color", camera.argb, nullptr);
  gst_util_set_object_arg(G_OBJECT(test), "pattern", "solid-color");
  GstCaps* caps = gst_caps_new_simple("video/x-raw", "width", G_TYPE_INT, camera.width, "height",
                                      G_TYPE_INT, camera.height, "framerate", GST_TYPE_FRACTION,
                                      15, 1, nullptr);
  g_object_set(filter, "caps", caps, nullptr);
  gst_caps_unref(caps);
  gst_bin_add_many(GST_BIN(bin), test, filter, nullptr);
  gst_element_link(test, filter);
  GstPad* pad = gst_element_get_static_pad(filter, "src");
  gst_element_add_pad(bin, gst_ghost_pad_new("src", pad));
  if (camera.kind == CameraKind::Busy)
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, FailBeforeFirstPicture, bin, nullptr);
  gst_object_unref(pad);
  return bin;
}

}  // namespace

}  // namespace pumo::testing

extern "C" {

static GstElement* pumo_fake_cam_device_create_element(GstDevice* device, const gchar* name) {
  using namespace pumo::testing;
  const int handle = reinterpret_cast<PumoFakeCamDevice*>(device)->handle;
  std::lock_guard<std::mutex> guard(lock);
  auto it = cameras.find(handle);
  if (it == cameras.end()) return nullptr;
  GstElement* source = MakeSource(it->second.camera, name);
  if (it->second.source) gst_object_unref(it->second.source);
  it->second.source = GST_ELEMENT(gst_object_ref(source));
  return source;
}

static gboolean pumo_fake_cam_provider_start(GstDeviceProvider*) {
  using namespace pumo::testing;
  std::lock_guard<std::mutex> guard(lock);
  providerStarted = true;
  for (auto& [handle, plugged] : cameras) Announce(handle, plugged);
  return TRUE;
}

static void pumo_fake_cam_provider_stop(GstDeviceProvider*) {
  using namespace pumo::testing;
  std::lock_guard<std::mutex> guard(lock);
  providerStarted = false;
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
    std::lock_guard<std::mutex> guard(lock);
    auto it = cameras.find(handle);
    if (it == cameras.end()) return;
    device = it->second.device;
    source = it->second.source;
    cameras.erase(it);
  }
  if (readError && source) {
    PostError(source, GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_READ,
              "Could not read from resource.", ENODEV);
  }
  if (device) {
    gst_device_provider_device_remove(provider, device);
    gst_object_unref(device);
  }
  if (source) gst_object_unref(source);
}

}  // namespace pumo::testing
