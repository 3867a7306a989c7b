#pragma once
// Owners for what the video layer gets from GStreamer and GLib: each reference, string, error
// and mapping is given back exactly once, by whichever path leaves the scope that holds it, so
// an early return can neither leak it nor free it twice.
#include <gst/gst.h>
#include <gst/video/video-frame.h>

#include <memory>

namespace pumo::video {

// How each kind is given back. Only the kinds listed here can be owned: a kind missing from
// the list does not compile rather than being freed the wrong way.
struct GstRelease {
  void operator()(GstElement* element) const { gst_object_unref(element); }
  void operator()(GstPad* pad) const { gst_object_unref(pad); }
  void operator()(GstBus* bus) const { gst_object_unref(bus); }
  void operator()(GstDevice* device) const { gst_object_unref(device); }
  void operator()(GstDeviceMonitor* monitor) const { gst_object_unref(monitor); }
  void operator()(GstCaps* caps) const { gst_caps_unref(caps); }
  void operator()(GstMessage* message) const { gst_message_unref(message); }
  void operator()(GstSample* sample) const { gst_sample_unref(sample); }
  void operator()(GstStructure* structure) const { gst_structure_free(structure); }
  void operator()(GError* error) const { g_error_free(error); }
  void operator()(gchar* text) const { g_free(text); }
};

// One reference (or the allocation) of a `transfer full` result. Null owns nothing.
template <typename T>
using Owned = std::unique_ptr<T, GstRelease>;

// Takes over the floating reference a new element comes with (gst_element_factory_make,
// gst_device_create_element, gst_pipeline_new): the owner then holds an ordinary reference, a
// bin the element is added to takes one of its own, and an element never added is freed
// with its owner. Null stays null.
inline Owned<GstElement> TakeFloating(GstElement* element) {
  return Owned<GstElement>(element ? GST_ELEMENT(gst_object_ref_sink(element)) : nullptr);
}

// The references a device monitor's list holds, one per device, and the list itself.
struct DeviceGListRelease {
  void operator()(GList* devices) const { g_list_free_full(devices, gst_object_unref); }
};
using OwnedDeviceGList = std::unique_ptr<GList, DeviceGListRelease>;

// A video buffer mapped for reading, unmapped when the owner goes. Check `mapped()` before
// reading the frame; the buffer must outlive the owner.
class MappedVideoFrame {
 public:
  MappedVideoFrame(const GstVideoInfo& info, GstBuffer* buffer)
      : mapped_(gst_video_frame_map(&frame_, &info, buffer, GST_MAP_READ)) {}
  ~MappedVideoFrame() {
    if (mapped_) gst_video_frame_unmap(&frame_);
  }
  MappedVideoFrame(const MappedVideoFrame&) = delete;
  MappedVideoFrame& operator=(const MappedVideoFrame&) = delete;

  bool mapped() const { return mapped_; }
  GstVideoFrame* frame() { return &frame_; }

 private:
  GstVideoFrame frame_{};
  const bool mapped_;
};

}  // namespace pumo::video
