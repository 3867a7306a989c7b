#include "tests/video/clips.h"

#include <gst/app/gstappsrc.h>
#include <gst/gst.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>

namespace pumo::testing {

namespace {

// Runs a pipeline whose file sink is named "out" until it ends; false on error.
bool Run(GstElement* pipeline, const std::string& path, const std::function<void()>& feed) {
  GstElement* out = gst_bin_get_by_name(GST_BIN(pipeline), "out");
  g_object_set(out, "location", path.c_str(), nullptr);
  gst_object_unref(out);
  gst_element_set_state(pipeline, GST_STATE_PLAYING);
  if (feed) feed();
  GstBus* bus = gst_element_get_bus(pipeline);
  GstMessage* message = gst_bus_timed_pop_filtered(
      bus, 60 * GST_SECOND, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
  bool ok = message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
  if (message && !ok) {
    GError* error = nullptr;
    gst_message_parse_error(message, &error, nullptr);
    ADD_FAILURE() << "making " << path << ": " << (error ? error->message : "?");
    g_clear_error(&error);
  }
  if (!message) ADD_FAILURE() << "making " << path << " did not end";
  if (message) gst_message_unref(message);
  gst_object_unref(bus);
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(pipeline);
  return ok;
}

GstElement* Parse(const std::string& description) {
  GError* error = nullptr;
  GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
  if (error) {
    ADD_FAILURE() << description << ": " << error->message;
    g_clear_error(&error);
    if (pipeline) gst_object_unref(pipeline);
    return nullptr;
  }
  return pipeline;
}

}  // namespace

void InitGst() { gst_init(nullptr, nullptr); }

namespace {

bool Capabilities(__user_cap_data_struct (&data)[2], bool set) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};  // 0: this thread
  return ::syscall(set ? SYS_capset : SYS_capget, &header, data) == 0;
}

}  // namespace

ObeyFilePermissions::ObeyFilePermissions() {
  __user_cap_data_struct data[2]{};
  if (!Capabilities(data, false)) {
    ADD_FAILURE() << "capget: " << std::strerror(errno);
    return;
  }
  saved_[0] = data[0].effective, saved_[1] = data[1].effective;
  data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
  if (!Capabilities(data, true)) ADD_FAILURE() << "capset: " << std::strerror(errno);
}

ObeyFilePermissions::~ObeyFilePermissions() {
  __user_cap_data_struct data[2]{};
  if (!Capabilities(data, false)) return;
  data[0].effective = saved_[0], data[1].effective = saved_[1];
  Capabilities(data, true);
}

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

bool WriteClip(const std::string& path, const ClipShape& shape, const Painter& paint) {
  InitGst();
  std::string encoder, muxer;
  switch (shape.codec) {
    case Codec::Jpeg:
      encoder = "jpegenc quality=95", muxer = "avimux";
      break;
    case Codec::Vp8:
      encoder = "vp8enc deadline=1 cpu-used=8 target-bitrate=4000000 keyframe-max-dist=30",
      muxer = "webmmux";
      break;
    case Codec::Theora:
      encoder = "theoraenc quality=60", muxer = "oggmux";
      break;
  }
  const std::string caps = "video/x-raw,format=BGRx,width=" + std::to_string(shape.width) +
                           ",height=" + std::to_string(shape.height) +
                           ",framerate=" + std::to_string(shape.fps) + "/1";
  std::string description = "appsrc name=src format=time caps=" + caps +
                            " ! videoconvert ! " + encoder + " ! " + muxer +
                            " name=mux ! filesink name=out";
  if (shape.withSound) {
    const int samples = 44100 * shape.frames / shape.fps;
    description += " audiotestsrc samplesperbuffer=441 num-buffers=" +
                   std::to_string(samples / 441) + " ! audioconvert ! vorbisenc ! mux.";
  }
  GstElement* pipeline = Parse(description);
  if (!pipeline) return false;
  GstElement* src = gst_bin_get_by_name(GST_BIN(pipeline), "src");
  const bool ok = Run(pipeline, path, [&] {
    Bitmap frame(shape.width, shape.height);
    const std::size_t bytes = frame.pixels.size() * 4;
    for (int i = 0; i < shape.frames; ++i) {
      paint(i, frame);
      GstBuffer* buffer = gst_buffer_new_allocate(nullptr, bytes, nullptr);
      gst_buffer_fill(buffer, 0, frame.pixels.data(), bytes);
      GST_BUFFER_PTS(buffer) = gst_util_uint64_scale(i, GST_SECOND, shape.fps);
      GST_BUFFER_DURATION(buffer) = gst_util_uint64_scale(1, GST_SECOND, shape.fps);
      gst_app_src_push_buffer(GST_APP_SRC(src), buffer);
    }
    gst_app_src_end_of_stream(GST_APP_SRC(src));
  });
  gst_object_unref(src);
  return ok;
}

bool WriteSoundOnly(const std::string& path) {
  InitGst();
  GstElement* pipeline = Parse(
      "audiotestsrc num-buffers=20 ! audioconvert ! vorbisenc ! oggmux ! filesink name=out");
  return pipeline && Run(pipeline, path, nullptr);
}

}  // namespace pumo::testing
