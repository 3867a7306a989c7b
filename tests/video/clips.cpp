/*
 * Makes small video and sound-only files for the tests by building GStreamer pipelines from text
 * descriptions and running them until end of stream. WriteClip and WriteSizeChangingClip both turn
 * their request into one size per frame and pass it to WriteFrames, which paints each frame,
 * pushes it as a BGRx buffer through an appsrc into the chosen encoder and muxer, and leaves the
 * running to Run. Run sets the file sink's location, plays the pipeline, feeds it and waits for
 * end of stream or an error. ObeyFilePermissions lowers the calling thread's capabilities through
 * raw capget and capset calls, and WaitFor polls a condition.
 */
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
  // The path is set as a property, so it never passes through the parsed description text.
  GstElement* out = gst_bin_get_by_name(GST_BIN(pipeline), "out");
  g_object_set(out, "location", path.c_str(), nullptr);
  gst_object_unref(out);
  gst_element_set_state(pipeline, GST_STATE_PLAYING);
  // With no feed, as for sound-only clips, the pipeline's own sources run until their buffer
  // counts end them.
  if (feed) feed();
  GstBus* bus = gst_element_get_bus(pipeline);
  // Waits at most 60 s; a timeout gives null, which counts as a failure below.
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
  // The pipeline is always stopped and released here, so callers hand their reference over to Run
  // and must not use the pipeline afterwards.
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(pipeline);
  return ok;
}

// gst_parse_launch can return a pipeline together with an error; that pipeline is dropped too, so
// any error gives null and a test failure.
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

// Each writer calls this before building a pipeline; calls after the first do nothing further.
void InitGst() { gst_init(nullptr, nullptr); }

namespace {

// Reads or writes the calling thread's capability sets; version 3 uses two 32-bit words, covering
// capabilities 0–31 and 32–63.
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
  // Both capabilities are numbered below 32, so they sit in the first word. Only the effective set
  // is cleared; the permitted set keeps them, which is what lets the destructor raise them again.
  data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
  if (!Capabilities(data, true)) ADD_FAILURE() << "capset: " << std::strerror(errno);
}

ObeyFilePermissions::~ObeyFilePermissions() {
  __user_cap_data_struct data[2]{};
  // The current permitted and inheritable sets are read back, so that only the effective words
  // change.
  if (!Capabilities(data, false)) return;
  data[0].effective = saved_[0], data[1].effective = saved_[1];
  Capabilities(data, true);
}

// The condition is checked before any sleep, so one that already holds returns at once; after a
// failed check past the limit it returns false without checking again.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

namespace {

// The fragment ends with the muxer, to which WriteFrames appends " name=mux" so that a sound
// branch can link to it.
std::string EncoderAndMuxer(Codec codec) {
  switch (codec) {
    case Codec::Jpeg: return "jpegenc quality=95 ! avimux";
    case Codec::JpegInMatroska: return "jpegenc quality=95 ! matroskamux";
    case Codec::Vp8:
      return "vp8enc deadline=1 cpu-used=8 target-bitrate=4000000 keyframe-max-dist=30 ! webmmux";
    case Codec::Theora: return "theoraenc quality=60 ! oggmux";
    case Codec::Mpeg4: return "avenc_mpeg4 ! mp4mux";
    case Codec::Mpeg4IndexFirst: return "avenc_mpeg4 ! mp4mux faststart=true";
  }
  return "";
}

// BGRx has four bytes per pixel, matching the four bytes that WriteFrames copies for each Bitmap
// pixel; the fourth byte is ignored.
GstCaps* RawCaps(Size size, int fps) {
  return gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx", "width", G_TYPE_INT,
                             size.width, "height", G_TYPE_INT, size.height, "framerate",
                             GST_TYPE_FRACTION, fps, 1, nullptr);
}

// Encodes one picture per entry of sizes, painted by paint, at fps frames a second; a new size
// gives the encoder new caps before its first picture.
bool WriteFrames(const std::string& path, const std::string& encoderAndMuxer, int fps,
                 const std::vector<Size>& sizes, const Painter& paint, const std::string& extra) {
  InitGst();
  // No frames gives false without building anything and without a test failure.
  if (sizes.empty()) return false;
  const std::string description = "appsrc name=src format=time ! videoconvert ! " +
                                  encoderAndMuxer + " name=mux ! filesink name=out" + extra;
  GstElement* pipeline = Parse(description);
  if (!pipeline) return false;
  GstElement* src = gst_bin_get_by_name(GST_BIN(pipeline), "src");
  GstCaps* caps = RawCaps(sizes[0], fps);
  gst_app_src_set_caps(GST_APP_SRC(src), caps);
  gst_caps_unref(caps);
  const bool ok = Run(pipeline, path, [&] {
    Bitmap frame;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      // frame still holds the previous picture's size, so caps change only when the size does; the
      // first size's caps were set before Run.
      if (i > 0 && (sizes[i].width != frame.width || sizes[i].height != frame.height)) {
        GstCaps* next = RawCaps(sizes[i], fps);
        gst_app_src_set_caps(GST_APP_SRC(src), next);
        gst_caps_unref(next);
      }
      frame.SetSize(sizes[i].width, sizes[i].height);
      paint(static_cast<int>(i), frame);
      const std::size_t bytes = frame.pixels.size() * 4;
      GstBuffer* buffer = gst_buffer_new_allocate(nullptr, bytes, nullptr);
      gst_buffer_fill(buffer, 0, frame.pixels.data(), bytes);
      // For example, fps 10 and i 3 give PTS 0.3 s and a duration of 0.1 s.
      GST_BUFFER_PTS(buffer) = gst_util_uint64_scale(i, GST_SECOND, fps);
      GST_BUFFER_DURATION(buffer) = gst_util_uint64_scale(1, GST_SECOND, fps);
      // The appsrc takes ownership of the buffer.
      gst_app_src_push_buffer(GST_APP_SRC(src), buffer);
    }
    // Without end of stream the muxer never finishes, and Run would wait until its 60 s limit.
    gst_app_src_end_of_stream(GST_APP_SRC(src));
  });
  gst_object_unref(src);
  return ok;
}

}  // namespace

bool WriteClip(const std::string& path, const ClipShape& shape, const Painter& paint) {
  std::string extra;
  if (shape.withSound) {
    // Makes the sound last as long as the pictures: for 20 frames at 10 fps that is 88200 samples,
    // or 200 buffers of 441; integer division drops any remainder.
    const int samples = 44100 * shape.frames / shape.fps;
    extra = " audiotestsrc samplesperbuffer=441 num-buffers=" + std::to_string(samples / 441) +
            " ! audioconvert ! vorbisenc ! mux.";
  }
  const std::vector<Size> sizes(shape.frames, Size{shape.width, shape.height});
  return WriteFrames(path, EncoderAndMuxer(shape.codec), shape.fps, sizes, paint, extra);
}

bool WriteSizeChangingClip(const std::string& path, const std::vector<Size>& sizes, int framesEach,
                           const Painter& paint) {
  std::vector<Size> frames;
  // For example, sizes {A, B} with framesEach 3 give A, A, A, B, B, B.
  for (const Size& size : sizes) frames.insert(frames.end(), framesEach, size);
  return WriteFrames(path, EncoderAndMuxer(Codec::Jpeg), 10, frames, paint, "");
}

bool WriteSoundOnly(const std::string& path, const std::string& muxer) {
  InitGst();
  GstElement* pipeline = Parse("audiotestsrc num-buffers=20 ! audioconvert ! vorbisenc ! " + muxer +
                               " ! filesink name=out");
  // If Parse fails, the failure is already recorded and Run is skipped.
  return pipeline && Run(pipeline, path, nullptr);
}

}  // namespace pumo::testing
