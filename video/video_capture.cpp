#include "video/video_capture.h"

#include <fcntl.h>
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>

#include "video/devices.h"
#include "video/frame_copy.h"
#include "video/gst_owners.h"

namespace pumo {

namespace {

using Clock = std::chrono::steady_clock;
using video::Owned;
using namespace std::chrono_literals;

// A started source that has given no picture after this long has failed us without saying so;
// until then the view says the picture is being prepared. A file prerolls in milliseconds and a
// camera takes up to a second or two to stream.
constexpr auto kFirstFrameLimit = 5s;
// While a camera is gone, how often we look whether it is back (besides reacting at once to the
// monitor's "added" message).
constexpr auto kReconnectPeriod = 2s;

// Names of the application messages the thread posts to itself.
constexpr const char* kWake = "pumo-wake";
constexpr const char* kFirstFrame = "pumo-first-frame";
constexpr const char* kNoVideo = "pumo-no-video";
constexpr const char* kNoDecoder = "pumo-no-decoder";  // field "caps": what could not be decoded

// Why a video file cannot be played, and the words standard error gives for it.
struct FileProblem {
  CaptureStatus status;
  std::string reason;
};

// What can be told about a file before anything is built: whether it is there, whether it is a
// regular file (a named pipe or a device node could block the opening for ever) and whether we
// may read it. A regular file opens without blocking, so trying it costs nothing.
std::optional<FileProblem> CheckFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    const int e = errno;
    const bool missing = e == ENOENT || e == ENOTDIR;
    return FileProblem{missing ? CaptureStatus::FileMissing : CaptureStatus::FileUnreadable,
                       g_strerror(e)};
  }
  if (S_ISDIR(st.st_mode)) return FileProblem{CaptureStatus::FileUnreadable, g_strerror(EISDIR)};
  if (!S_ISREG(st.st_mode)) return FileProblem{CaptureStatus::FileUnreadable, "not a regular file"};
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return FileProblem{CaptureStatus::FileUnreadable, g_strerror(errno)};
  ::close(fd);
  if (st.st_size == 0) return FileProblem{CaptureStatus::FileWithoutVideo, "the file is empty"};
  return std::nullopt;
}

// Why a file failed once its pipeline ran, from the error it posted. Data nobody recognises
// (text, random bytes) holds no pictures as far as the player is concerned; everything else
// (a read error, a damaged stream, no decoder) is a file we cannot open. The two the screen
// names in its own words are told in ours on standard error too, not in GStreamer's.
FileProblem ClassifyFileError(const GError* error) {
  const std::string reason = error && error->message ? error->message : "unknown error";
  if (error && error->domain == GST_RESOURCE_ERROR && error->code == GST_RESOURCE_ERROR_NOT_FOUND)
    return {CaptureStatus::FileMissing, g_strerror(ENOENT)};
  if (error && error->domain == GST_STREAM_ERROR &&
      (error->code == GST_STREAM_ERROR_TYPE_NOT_FOUND ||
       error->code == GST_STREAM_ERROR_WRONG_TYPE))
    return {CaptureStatus::FileWithoutVideo, "the file is not a video"};
  return {CaptureStatus::FileUnreadable, reason};
}

bool Contains(const char* text, const char* part) {
  return text && part && *part && std::strstr(text, part) != nullptr;
}

// Why a camera failed to start, from the error its source posted. V4L2 reports a camera that
// another program streams from as a busy resource, and a device node we may not open with the
// system's own error text, which g_strerror gives us in the same language.
CaptureStatus ClassifyError(const GError* error, const char* debug) {
  if (error && error->domain == GST_RESOURCE_ERROR) {
    if (error->code == GST_RESOURCE_ERROR_BUSY) return CaptureStatus::Busy;
    if (error->code == GST_RESOURCE_ERROR_NOT_AUTHORIZED) return CaptureStatus::Denied;
  }
  const char* message = error ? error->message : nullptr;
  for (int e : {EACCES, EPERM}) {
    if (Contains(debug, g_strerror(e)) || Contains(message, g_strerror(e)))
      return CaptureStatus::Denied;
  }
  if (Contains(debug, g_strerror(EBUSY)) || Contains(message, g_strerror(EBUSY)))
    return CaptureStatus::Busy;
  return CaptureStatus::NoSource;
}

bool IsVideoPad(GstPad* pad) {
  Owned<GstCaps> caps(gst_pad_get_current_caps(pad));
  if (!caps) caps.reset(gst_pad_query_caps(pad, nullptr));
  if (!caps || gst_caps_get_size(caps.get()) == 0) return false;
  const gchar* name = gst_structure_get_name(gst_caps_get_structure(caps.get(), 0));
  return g_str_has_prefix(name, "video/");
}

// Sets the handler every message posted on `bus` goes through first, or with nullptr clears
// it. Takes the bus as its getter returns it, with a reference of its own.
void SetSyncHandler(Owned<GstBus> bus, GstBusSyncHandler handler, gpointer data) {
  gst_bus_set_sync_handler(bus.get(), handler, data, nullptr);
}

class VideoCapture final : public FrameSource {
 public:
  explicit VideoCapture(const CaptureRequest& request) : request_(request) {
    video::EnsureGstInit();
    bus_.reset(gst_bus_new());
    thread_ = std::thread([this] { Execute(); });
  }

  ~VideoCapture() override {
    terminate_.store(true);
    Wake();
    thread_.join();
  }

  void WaitUntilReady() override { ready_.wait(false, std::memory_order_acquire); }

  void CopyFrame(Bitmap& bitmap) override {
    Owned<GstSample> sample;
    {
      std::lock_guard<std::mutex> lock(frameLock_);
      if (newest_) sample.reset(gst_sample_ref(newest_.get()));
    }
    if (!sample) return;
    GstVideoInfo info;
    GstBuffer* buffer = gst_sample_get_buffer(sample.get());
    GstCaps* caps = gst_sample_get_caps(sample.get());
    if (!buffer || !caps || !gst_video_info_from_caps(&info, caps)) return;
    video::MappedVideoFrame map(info, buffer);
    if (!map.mapped()) return;
    GstVideoFrame* frame = map.frame();
    // The row stride comes from the buffer's video meta when it has one.
    CopyBgrxFrame(static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(frame, 0)),
                  GST_VIDEO_FRAME_WIDTH(frame), GST_VIDEO_FRAME_HEIGHT(frame),
                  GST_VIDEO_FRAME_PLANE_STRIDE(frame, 0), bitmap);
  }

  CaptureStatus Status() const override { return status_.load(std::memory_order_acquire); }

 private:
  enum class Phase { Idle, Prerolling, Running };

  void Execute();
  void OpenFile();
  void OpenCamera(GstDevice* device);
  bool Assemble(GstElement* decoder, bool live);
  void Fail(CaptureStatus why, bool cameraGone = false);
  void FailFile(const FileProblem& problem);
  void ReportFile(const std::string& reason);
  void StartError();
  void Teardown();
  void Handle(GstMessage* message);
  void HandleDeviceRemoved(GstMessage* message);
  void HandleDeviceAdded(GstMessage* message);
  void HandleError(GstMessage* message);
  void HandleAsyncDone(GstMessage* message);
  void HandleApplication(GstMessage* message);
  void HandleNoVideo();
  void HandleSegmentDone();
  void HandleEndOfStream();
  void HandleLatency();
  void HandleClockLost();
  std::string NoDecoderReason() const;
  void CheckFirstFrameLimit();
  void Reconnect();
  bool FromPipeline(GstMessage* message) const;
  bool Seek(bool flush);
  bool Playing() const;
  bool IsFile() const { return !request_.sourceFile.empty(); }
  void Wake() {
    gst_bus_post(bus_.get(), gst_message_new_application(nullptr, gst_structure_new_empty(kWake)));
  }

  // Streaming-thread side.
  // Moves a message onto our own bus, which the handler is given as its data: a streaming
  // thread then reads nothing of this object.
  static GstBusSyncReply Forward(GstBus*, GstMessage* message, gpointer ownBus);
  static GstFlowReturn OnSample(GstAppSink* sink, gpointer self);
  static GstFlowReturn OnPreroll(GstAppSink* sink, gpointer self);
  static void OnPadAdded(GstElement*, GstPad* pad, gpointer self);
  static void OnNoMorePads(GstElement* decoder, gpointer self);
  static void OnUnknownType(GstElement* decoder, GstPad*, GstCaps* caps, gpointer);
  static gboolean OnAutoplugContinue(GstElement*, GstPad*, GstCaps* caps, gpointer);
  static GstPadProbeReturn OnConvertCaps(GstPad*, GstPadProbeInfo* info, gpointer sink);
  void Store(GstAppSink* sink, Owned<GstSample> sample);

  const CaptureRequest request_;
  // One queue for the pipeline's and the device monitor's messages and our own wake-ups, so
  // the capture thread sleeps in one place and nothing piles up anywhere else.
  // Owned here; set before the thread starts and released after it ended.
  Owned<GstBus> bus_;
  std::thread thread_;
  std::atomic<bool> ready_{false};
  std::atomic<bool> terminate_{false};
  std::atomic<CaptureStatus> status_{CaptureStatus::NoSource};

  // Only the capture thread touches these (the streaming threads read convert_, which stays
  // fixed while the pipeline runs).
  Owned<GstElement> pipeline_;
  GstElement* convert_ = nullptr;  // borrowed: pipeline_ holds it
  Owned<GstDeviceMonitor> monitor_;
  Owned<GstDevice> device_;  // the camera the pipeline was built from
  // The camera the player chose, as it was when we first opened it: only that camera is
  // opened again after it was pulled out, whatever now stands at its list position.
  std::optional<video::DeviceIdentity> chosen_;
  Phase phase_ = Phase::Idle;
  // When the running pipeline gives up on its first frame; unset once it came or while no
  // pipeline waits for one.
  std::optional<Clock::time_point> firstFrameDue_;
  Clock::time_point nextReconnect_{};
  std::string undecodable_;  // caps of a picture stream no decoder takes, for the report
  bool reported_ = false;    // standard error has named the file's problem

  std::mutex frameLock_;
  Owned<GstSample> newest_;  // under frameLock_
  std::atomic<bool> gotFrame_{false};
};

// --- streaming threads -------------------------------------------------------------------

GstBusSyncReply VideoCapture::Forward(GstBus*, GstMessage* message, gpointer ownBus) {
  gst_bus_post(static_cast<GstBus*>(ownBus), gst_message_ref(message));
  return GST_BUS_DROP;
}

void VideoCapture::Store(GstAppSink* sink, Owned<GstSample> sample) {
  if (!sample) return;
  bool first = false;
  {
    std::lock_guard<std::mutex> lock(frameLock_);
    std::swap(newest_, sample);
    // Said here, under the lock that publishes the picture, rather than when the capture
    // thread gets the message: whoever copies this picture then also reads Running, and
    // whoever reads Running finds the picture.
    first = !gotFrame_.exchange(true);
    if (first) status_.store(CaptureStatus::Running, std::memory_order_release);
  }
  sample.reset();  // the frame it replaced, released outside the lock
  if (first) {
    gst_element_post_message(
        GST_ELEMENT(sink),
        gst_message_new_application(GST_OBJECT(sink), gst_structure_new_empty(kFirstFrame)));
  }
}

GstFlowReturn VideoCapture::OnSample(GstAppSink* sink, gpointer self) {
  static_cast<VideoCapture*>(self)->Store(sink, Owned<GstSample>(gst_app_sink_pull_sample(sink)));
  return GST_FLOW_OK;
}

GstFlowReturn VideoCapture::OnPreroll(GstAppSink* sink, gpointer self) {
  // A paused file shows its first picture at once, before it plays.
  static_cast<VideoCapture*>(self)->Store(sink, Owned<GstSample>(gst_app_sink_pull_preroll(sink)));
  return GST_FLOW_OK;
}

void VideoCapture::OnPadAdded(GstElement*, GstPad* pad, gpointer self) {
  auto* d = static_cast<VideoCapture*>(self);
  if (!IsVideoPad(pad)) return;  // sound and subtitles stay unlinked
  const Owned<GstPad> sinkPad(gst_element_get_static_pad(d->convert_, "sink"));
  if (!gst_pad_is_linked(sinkPad.get())) gst_pad_link(pad, sinkPad.get());
}

void VideoCapture::OnNoMorePads(GstElement* decoder, gpointer self) {
  auto* d = static_cast<VideoCapture*>(self);
  const bool linked =
      gst_pad_is_linked(Owned<GstPad>(gst_element_get_static_pad(d->convert_, "sink")).get());
  // A file with sound only would otherwise wait for a picture forever.
  if (!linked) {
    gst_element_post_message(decoder, gst_message_new_application(
                                          GST_OBJECT(decoder), gst_structure_new_empty(kNoVideo)));
  }
}

void VideoCapture::OnUnknownType(GstElement* decoder, GstPad*, GstCaps* caps, gpointer) {
  // Only pictures matter: sound we skip anyway. Said on the bus, so the capture thread learns
  // it before the no-more-pads message that follows.
  if (!caps || gst_caps_get_size(caps) == 0) return;
  const gchar* name = gst_structure_get_name(gst_caps_get_structure(caps, 0));
  if (!g_str_has_prefix(name, "video/") && !g_str_has_prefix(name, "image/")) return;
  // The structure keeps a copy of the text.
  const Owned<gchar> text(gst_caps_to_string(caps));
  gst_element_post_message(
      decoder, gst_message_new_application(
                   GST_OBJECT(decoder),
                   gst_structure_new(kNoDecoder, "caps", G_TYPE_STRING, text.get(), nullptr)));
}

gboolean VideoCapture::OnAutoplugContinue(GstElement*, GstPad*, GstCaps* caps, gpointer) {
  // Decode pictures only: sound is never played, so it is not worth decoding.
  if (!caps || gst_caps_get_size(caps) == 0) return TRUE;
  const gchar* name = gst_structure_get_name(gst_caps_get_structure(caps, 0));
  return !g_str_has_prefix(name, "audio/") && !g_str_has_prefix(name, "text/") &&
         !g_str_has_prefix(name, "subpicture/");
}

// Before the converter takes the pictures' size (at the start, and again whenever a file or a
// camera changes it mid-stream), tells the grabber which size to accept: the converter then
// scales to that size as it converts, in one pass over the source's pixels.
GstPadProbeReturn VideoCapture::OnConvertCaps(GstPad*, GstPadProbeInfo* info, gpointer sink) {
  GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
  if (!event || GST_EVENT_TYPE(event) != GST_EVENT_CAPS) return GST_PAD_PROBE_OK;
  GstCaps* caps = nullptr;
  gst_event_parse_caps(event, &caps);
  int width = 0, height = 0;
  if (!caps || gst_caps_get_size(caps) == 0) return GST_PAD_PROBE_OK;
  const GstStructure* s = gst_caps_get_structure(caps, 0);
  if (!gst_structure_get_int(s, "width", &width) || !gst_structure_get_int(s, "height", &height))
    return GST_PAD_PROBE_OK;
  const FrameSize size = DeliveredFrameSize(width, height);
  // The pixel aspect ratio is left open, so the converter keeps the picture's shape by the
  // ratio it states rather than by black borders; the tick ignores it, as it always has.
  // The grabber takes a reference of its own.
  const Owned<GstCaps> wanted(gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx",
                                                  "width", G_TYPE_INT, size.width, "height",
                                                  G_TYPE_INT, size.height, nullptr));
  gst_app_sink_set_caps(GST_APP_SINK(sink), wanted.get());
  return GST_PAD_PROBE_OK;
}

// --- capture thread ----------------------------------------------------------------------

void VideoCapture::Execute() {
  status_.store(CaptureStatus::NoSource);
  if (IsFile()) {
    if (const auto problem = CheckFile(request_.sourceFile)) {
      FailFile(*problem);
    } else {
      OpenFile();
    }
  } else if (request_.deviceIndex >= 0) {
    monitor_ = video::NewVideoMonitor();
    SetSyncHandler(Owned<GstBus>(gst_device_monitor_get_bus(monitor_.get())),
                   &VideoCapture::Forward, bus_.get());
    gst_device_monitor_start(monitor_.get());
    video::DeviceList devices(monitor_.get());
    if (request_.deviceIndex < devices.size()) {
      chosen_ = video::IdentityOf(devices.at(request_.deviceIndex));
      OpenCamera(devices.at(request_.deviceIndex));
    } else if (video::VideoNodeDenied()) {
      status_.store(CaptureStatus::Denied);
    }
  }
  // Built and started (or failed): the first frame is not waited for. The ticks show the
  // fallback picture until it comes.
  ready_.store(true, std::memory_order_release);
  ready_.notify_all();

  while (!terminate_.load()) {
    auto wait =
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::duration(kReconnectPeriod));
    if (firstFrameDue_) {
      wait = std::min(wait, std::chrono::duration_cast<std::chrono::nanoseconds>(*firstFrameDue_ -
                                                                                 Clock::now()));
    }
    if (wait < 0ns) wait = 0ns;
    if (const Owned<GstMessage> message{
            gst_bus_timed_pop(bus_.get(), static_cast<GstClockTime>(wait.count()))}) {
      Handle(message.get());
    }
    CheckFirstFrameLimit();
    if (status_.load() == CaptureStatus::Disconnected && !pipeline_ && monitor_ &&
        Clock::now() >= nextReconnect_) {
      Reconnect();
    }
  }

  Teardown();
  device_.reset();
  if (monitor_) {
    gst_device_monitor_stop(monitor_.get());
    SetSyncHandler(Owned<GstBus>(gst_device_monitor_get_bus(monitor_.get())), nullptr, nullptr);
    monitor_.reset();
  }
  // Drops what is still queued, wake-ups included: nothing handles it any more.
  while (Owned<GstMessage>(gst_bus_pop(bus_.get()))) {
  }
}

void VideoCapture::OpenFile() {
  GError* failure = nullptr;
  const Owned<gchar> uri(gst_filename_to_uri(request_.sourceFile.c_str(), &failure));
  const Owned<GError> error(failure);
  if (!uri) {
    FailFile({CaptureStatus::FileUnreadable, error ? error->message : "no file name"});
    return;
  }
  const Owned<GstElement> decoder =
      video::TakeFloating(gst_element_factory_make("uridecodebin", "source"));
  if (!decoder) {
    FailFile({CaptureStatus::FileUnreadable, "GStreamer has no uridecodebin"});
    return;
  }
  g_object_set(decoder.get(), "uri", uri.get(), nullptr);
  g_signal_connect(decoder.get(), "autoplug-continue",
                   G_CALLBACK(&VideoCapture::OnAutoplugContinue), this);
  g_signal_connect(decoder.get(), "unknown-type", G_CALLBACK(&VideoCapture::OnUnknownType), this);
  if (!Assemble(decoder.get(), false)) {
    FailFile({CaptureStatus::FileUnreadable, "GStreamer lacks videoconvertscale or appsink"});
    return;
  }

  phase_ = Phase::Prerolling;
  status_.store(CaptureStatus::Starting);
  firstFrameDue_ = Clock::now() + kFirstFrameLimit;
  if (gst_element_set_state(pipeline_.get(), GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE)
    StartError();
}

void VideoCapture::OpenCamera(GstDevice* device) {
  const Owned<GstElement> source = video::TakeFloating(gst_device_create_element(device, "camera"));
  if (!source) return;
  const Owned<GstElement> decoder =
      video::TakeFloating(gst_element_factory_make("decodebin", "decoder"));
  if (!decoder) return;
  if (device_.get() != device) device_.reset(GST_DEVICE(gst_object_ref(device)));
  // A camera may deliver raw or compressed pictures; decodebin takes either.
  if (!Assemble(decoder.get(), true)) return;
  gst_bin_add(GST_BIN(pipeline_.get()), source.get());
  if (!gst_element_link(source.get(), decoder.get())) {
    Fail(CaptureStatus::NoSource);
    return;
  }
  phase_ = Phase::Running;
  // A camera coming back keeps saying it was disconnected until its first frame.
  if (status_.load() != CaptureStatus::Disconnected) status_.store(CaptureStatus::Starting);
  firstFrameDue_ = Clock::now() + kFirstFrameLimit;
  if (gst_element_set_state(pipeline_.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
    StartError();
}

// A state change failed: the element that failed posted why while it changed, so its error is
// already queued. Handling it ends the pipeline with the right cause.
void VideoCapture::StartError() {
  while (const Owned<GstMessage> message{gst_bus_pop_filtered(bus_.get(), GST_MESSAGE_ERROR)}) {
    if (FromPipeline(message.get())) {
      Handle(message.get());
      return;
    }
  }
  if (IsFile()) {
    FailFile({CaptureStatus::FileUnreadable, "the file could not be started"});
  } else {
    Fail(CaptureStatus::NoSource);
  }
}

// Builds pipeline_ as decoder ! videoconvertscale ! appsink, the decoder's video pad linked once
// it appears. The frames become BGRx: the byte order of our pixel words, so a copy is one memcpy
// per row, and the converter turns the usual YUV formats into it about as fast as into RGB.
// Pictures taller than the largest view are scaled down on the way (DeliveredFrameSize): a
// camera or file of tens of megapixels would otherwise cost hundreds of megabytes per frame
// and a tick that copies them all. The grabber accepts any size until the first pictures
// announce theirs, so what a camera offers is negotiated as before. The decoder stays the
// caller's: the pipeline takes a reference of its own.
bool VideoCapture::Assemble(GstElement* decoder, bool live) {
  const Owned<GstElement> convert =
      video::TakeFloating(gst_element_factory_make("videoconvertscale", "convert"));
  const Owned<GstElement> sink =
      video::TakeFloating(gst_element_factory_make("appsink", "grabber"));
  if (!convert || !sink) return false;
  pipeline_ = video::TakeFloating(gst_pipeline_new("capture"));
  SetSyncHandler(Owned<GstBus>(gst_element_get_bus(pipeline_.get())), &VideoCapture::Forward,
                 bus_.get());
  convert_ = convert.get();
  gst_bin_add_many(GST_BIN(pipeline_.get()), decoder, convert.get(), sink.get(), nullptr);

  const Owned<GstCaps> caps(
      gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx", nullptr));
  gst_app_sink_set_caps(GST_APP_SINK(sink.get()), caps.get());
  // Only the newest frame matters; a file plays at its own pace, a camera as fast as it comes.
  g_object_set(sink.get(), "max-buffers", 1u, "drop", TRUE, "sync", live ? FALSE : TRUE,
               "enable-last-sample", FALSE, "wait-on-eos", FALSE, nullptr);
  GstAppSinkCallbacks callbacks{};
  callbacks.new_sample = &VideoCapture::OnSample;
  callbacks.new_preroll = &VideoCapture::OnPreroll;
  gst_app_sink_set_callbacks(GST_APP_SINK(sink.get()), &callbacks, this, nullptr);
  gst_element_link(convert.get(), sink.get());
  // Never black bars: the size asked for keeps the shape to within one column.
  g_object_set(convert.get(), "add-borders", FALSE, nullptr);
  // The probe holds a reference to the grabber until it is removed with the pad.
  gst_pad_add_probe(Owned<GstPad>(gst_element_get_static_pad(convert.get(), "sink")).get(),
                    GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, &VideoCapture::OnConvertCaps,
                    gst_object_ref(sink.get()), gst_object_unref);

  g_signal_connect(decoder, "pad-added", G_CALLBACK(&VideoCapture::OnPadAdded), this);
  g_signal_connect(decoder, "no-more-pads", G_CALLBACK(&VideoCapture::OnNoMorePads), this);
  gotFrame_.store(false);
  undecodable_.clear();
  return true;
}

bool VideoCapture::FromPipeline(GstMessage* message) const {
  GstObject* src = GST_MESSAGE_SRC(message);
  GstObject* pipeline = GST_OBJECT(pipeline_.get());
  return pipeline && src && (src == pipeline || gst_object_has_as_ancestor(src, pipeline));
}

// Ends the current pipeline: the view then falls back to the no-camera picture at once.
void VideoCapture::Fail(CaptureStatus why, bool cameraGone) {
  if (monitor_ &&
      (cameraGone || gotFrame_.load() || status_.load() == CaptureStatus::Disconnected)) {
    // A camera that worked and then failed has gone away, whatever the source says.
    why = CaptureStatus::Disconnected;
    nextReconnect_ = Clock::now() + kReconnectPeriod;
  }
  Teardown();
  status_.store(why, std::memory_order_release);
}

// A file that cannot be played: the caution names its problem, and standard error the file and
// the reason, once (a file that failed is never tried again by this thread).
void VideoCapture::FailFile(const FileProblem& problem) {
  Teardown();
  status_.store(problem.status, std::memory_order_release);
  ReportFile(problem.reason);
}

void VideoCapture::ReportFile(const std::string& reason) {
  if (reported_) return;
  reported_ = true;
  std::fprintf(stderr, "pumo: cannot play the video file \"%s\": %s\n", request_.sourceFile.c_str(),
               reason.c_str());
  std::fflush(stderr);
}

void VideoCapture::Teardown() {
  if (pipeline_) {
    gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
    SetSyncHandler(Owned<GstBus>(gst_element_get_bus(pipeline_.get())), nullptr, nullptr);
    convert_ = nullptr;
    pipeline_.reset();
  }
  phase_ = Phase::Idle;
  firstFrameDue_.reset();
  gotFrame_.store(false);
  Owned<GstSample> old;  // released outside the lock
  {
    std::lock_guard<std::mutex> lock(frameLock_);
    std::swap(old, newest_);
  }
}

// Restarts the file. A segment seek makes the demuxer report the end of the segment instead
// of ending the stream, and the non-flushing seek we answer it with queues the beginning
// behind the last frames, so the loop has no gap.
bool VideoCapture::Seek(bool flush) {
  const auto flags = static_cast<GstSeekFlags>(GST_SEEK_FLAG_SEGMENT |
                                               (flush ? GST_SEEK_FLAG_FLUSH : GST_SEEK_FLAG_NONE));
  return gst_element_seek(pipeline_.get(), 1.0, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET, 0,
                          GST_SEEK_TYPE_NONE, GST_CLOCK_TIME_NONE);
}

// Whether the pipeline has reached playing and is not changing state.
bool VideoCapture::Playing() const {
  GstState state = GST_STATE_VOID_PENDING, pending = GST_STATE_VOID_PENDING;
  return gst_element_get_state(pipeline_.get(), &state, &pending, 0) == GST_STATE_CHANGE_SUCCESS &&
         state == GST_STATE_PLAYING;
}

// Hands each message to the handler of its type. The device monitor's messages come first:
// they are not the pipeline's, and they matter while no pipeline runs.
void VideoCapture::Handle(GstMessage* message) {
  switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_DEVICE_REMOVED: return HandleDeviceRemoved(message);
    case GST_MESSAGE_DEVICE_ADDED: return HandleDeviceAdded(message);
    default: break;
  }
  if (!FromPipeline(message)) return;  // a wake-up, or left over from a pipeline now gone

  switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR: return HandleError(message);
    case GST_MESSAGE_ASYNC_DONE: return HandleAsyncDone(message);
    case GST_MESSAGE_APPLICATION: return HandleApplication(message);
    case GST_MESSAGE_SEGMENT_DONE: return HandleSegmentDone();
    case GST_MESSAGE_EOS: return HandleEndOfStream();
    case GST_MESSAGE_LATENCY: return HandleLatency();
    case GST_MESSAGE_CLOCK_LOST: return HandleClockLost();
    default: return;  // state changes, stream starts, warnings, QoS: nothing to do
  }
}

// The camera the pipeline was built from was pulled out.
void VideoCapture::HandleDeviceRemoved(GstMessage* message) {
  GstDevice* removed = nullptr;
  gst_message_parse_device_removed(message, &removed);
  const Owned<GstDevice> device(removed);
  if (device && device == device_ && pipeline_) Fail(CaptureStatus::Disconnected, true);
}

// The chosen camera, gone until now, may be back: open it at once rather than at the next
// reconnect period.
void VideoCapture::HandleDeviceAdded(GstMessage* message) {
  GstDevice* added = nullptr;
  gst_message_parse_device_added(message, &added);
  const Owned<GstDevice> device(added);
  if (device && status_.load() == CaptureStatus::Disconnected && !pipeline_ && chosen_ &&
      video::SameCamera(*chosen_, video::IdentityOf(device.get()))) {
    nextReconnect_ = Clock::now() + kReconnectPeriod;
    OpenCamera(device.get());
  }
}

// An element failed: the pipeline ends, and the status (and for a file standard error) says why.
void VideoCapture::HandleError(GstMessage* message) {
  GError* failure = nullptr;
  gchar* details = nullptr;
  gst_message_parse_error(message, &failure, &details);
  const Owned<GError> error(failure);
  const Owned<gchar> debug(details);
  if (IsFile()) {
    FileProblem problem = ClassifyFileError(error.get());
    // "Missing plug-in" says less than which pictures found no decoder.
    if (!undecodable_.empty() && problem.status == CaptureStatus::FileUnreadable)
      problem.reason = NoDecoderReason();
    FailFile(problem);
    return;
  }
  Fail(ClassifyError(error.get(), debug.get()));
}

void VideoCapture::HandleAsyncDone(GstMessage* message) {
  if (phase_ != Phase::Prerolling || GST_MESSAGE_SRC(message) != GST_OBJECT(pipeline_.get()))
    return;
  // The file is paused on its first picture: arm the loop, then play.
  if (request_.loopPlayback) Seek(true);
  phase_ = Phase::Running;
  if (gst_element_set_state(pipeline_.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
    StartError();
}

// The messages the streaming threads post to us.
void VideoCapture::HandleApplication(GstMessage* message) {
  const GstStructure* s = gst_message_get_structure(message);
  if (gst_structure_has_name(s, kNoDecoder)) {
    if (const gchar* caps = gst_structure_get_string(s, "caps")) undecodable_ = caps;
  } else if (gst_structure_has_name(s, kNoVideo)) {
    HandleNoVideo();
  } else if (gst_structure_has_name(s, kFirstFrame)) {
    firstFrameDue_.reset();
  }
}

// The decoder has all its streams and none of them is a picture we can decode.
void VideoCapture::HandleNoVideo() {
  if (!IsFile()) {
    Fail(CaptureStatus::NoSource);
  } else if (!undecodable_.empty()) {
    FailFile({CaptureStatus::FileUnreadable, NoDecoderReason()});
  } else {
    FailFile({CaptureStatus::FileWithoutVideo, "the file holds no pictures"});
  }
}

std::string VideoCapture::NoDecoderReason() const {
  return "no decoder for its pictures (" + undecodable_ + ")";
}

void VideoCapture::HandleSegmentDone() {
  if (!request_.loopPlayback) return;
  // A seek holds the pipeline's state lock until the demuxer takes it, and without a flush
  // the demuxer first waits for its queue to drain. While the pipeline is still on its way
  // to playing (a short or slow file reaches its end that early), the sink holds the queue
  // until the pipeline plays, which needs that lock: the gapless seek would wait for ever,
  // and so would the game on closing. Then only a flushing seek will do.
  if (!Playing() || !Seek(false)) Seek(true);
}

void VideoCapture::HandleEndOfStream() {
  if (IsFile() && !gotFrame_.load()) {
    // Ended before any picture (an index promising pictures that a truncated file lacks):
    // restarting it would only end it again, over and over, as fast as the CPU allows.
    FailFile({CaptureStatus::FileWithoutVideo, "the file ended before its first picture"});
  } else if (IsFile()) {
    // A file whose demuxer ignored the segment seek ends normally: start it again.
    if (request_.loopPlayback) Seek(true);
  } else {
    Fail(CaptureStatus::Disconnected, true);  // a camera stream does not end on its own
  }
}

// A live element's latency changed: the sinks are told the pipeline's new one.
void VideoCapture::HandleLatency() { gst_bin_recalculate_latency(GST_BIN(pipeline_.get())); }

void VideoCapture::HandleClockLost() {
  // The clock went with an element (a PipeWire node, say): pick a new one.
  gst_element_set_state(pipeline_.get(), GST_STATE_PAUSED);
  gst_element_set_state(pipeline_.get(), GST_STATE_PLAYING);
}

// A started source that never gave a picture nor said why: stop promising one. The pipeline
// stays, so a picture that comes after all still shows (and says Running).
void VideoCapture::CheckFirstFrameLimit() {
  if (!firstFrameDue_ || Clock::now() < *firstFrameDue_) return;
  firstFrameDue_.reset();
  if (gotFrame_.load()) return;
  CaptureStatus starting = CaptureStatus::Starting;
  const CaptureStatus gaveUp = IsFile() ? CaptureStatus::FileWithoutVideo : CaptureStatus::NoSource;
  if (status_.compare_exchange_strong(starting, gaveUp) && IsFile()) {
    ReportFile("no picture after " +
               std::to_string(std::chrono::seconds(kFirstFrameLimit).count()) + " s");
  }
}

// While the chosen camera is gone: open it if it is back, wherever it now stands in the list.
// Another camera that took its position is left alone.
void VideoCapture::Reconnect() {
  nextReconnect_ = Clock::now() + kReconnectPeriod;
  if (!chosen_) return;
  video::DeviceList devices(monitor_.get());
  for (int i = 0; i < devices.size(); ++i) {
    if (video::SameCamera(*chosen_, video::IdentityOf(devices.at(i)))) {
      OpenCamera(devices.at(i));
      return;
    }
  }
}

}  // namespace

FrameSize DeliveredFrameSize(int sourceWidth, int sourceHeight) {
  if (sourceWidth <= 0 || sourceHeight <= kLargestViewHeight) return {sourceWidth, sourceHeight};
  const long long width = static_cast<long long>(sourceWidth) * kLargestViewHeight / sourceHeight;
  return {static_cast<int>(std::max(1LL, width)), kLargestViewHeight};
}

std::unique_ptr<FrameSource> OpenCapture(const CaptureRequest& request) {
  return std::make_unique<VideoCapture>(request);
}

}  // namespace pumo
