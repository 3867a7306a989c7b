#include "video/dsdecoder.h"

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

namespace pumo {

namespace {

using Clock = std::chrono::steady_clock;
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
  if (!S_ISREG(st.st_mode))
    return FileProblem{CaptureStatus::FileUnreadable, "not a regular file"};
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
  GstCaps* caps = gst_pad_get_current_caps(pad);
  if (!caps) caps = gst_pad_query_caps(pad, nullptr);
  bool video = false;
  if (caps && gst_caps_get_size(caps) > 0) {
    const gchar* name = gst_structure_get_name(gst_caps_get_structure(caps, 0));
    video = g_str_has_prefix(name, "video/");
  }
  if (caps) gst_caps_unref(caps);
  return video;
}

class TDSDecoder final : public FrameSource {
 public:
  explicit TDSDecoder(const CaptureRequest& request) : request_(request) {
    video::EnsureGstInit();
    bus_ = gst_bus_new();
    thread_ = std::thread([this] { Execute(); });
  }

  ~TDSDecoder() override {
    terminate_.store(true);
    Wake();
    thread_.join();
    gst_object_unref(bus_);
  }

  void WaitUntilReady() override { ready_.wait(false, std::memory_order_acquire); }

  void CopyFrame(Bitmap& bitmap) override {
    GstSample* sample = nullptr;
    {
      std::lock_guard<std::mutex> lock(frameLock_);
      if (newest_) sample = gst_sample_ref(newest_);
    }
    if (!sample) return;
    GstVideoInfo info;
    GstVideoFrame frame;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstCaps* caps = gst_sample_get_caps(sample);
    if (buffer && caps && gst_video_info_from_caps(&info, caps) &&
        gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ)) {
      // The row stride comes from the buffer's video meta when it has one.
      CopyBgrxFrame(static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0)),
                    GST_VIDEO_FRAME_WIDTH(&frame), GST_VIDEO_FRAME_HEIGHT(&frame),
                    GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0), bitmap);
      gst_video_frame_unmap(&frame);
    }
    gst_sample_unref(sample);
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
  void CheckFirstFrameLimit();
  void Reconnect();
  bool FromPipeline(GstMessage* message) const;
  bool Seek(bool flush);
  bool Playing() const;
  bool IsFile() const { return !request_.sourceFile.empty(); }
  void Wake() {
    gst_bus_post(bus_, gst_message_new_application(nullptr, gst_structure_new_empty(kWake)));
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
  void Store(GstAppSink* sink, GstSample* sample);

  const CaptureRequest request_;
  // One queue for the pipeline's and the device monitor's messages and our own wake-ups, so
  // the capture thread sleeps in one place and nothing piles up anywhere else.
  GstBus* bus_ = nullptr;
  std::thread thread_;
  std::atomic<bool> ready_{false};
  std::atomic<bool> terminate_{false};
  std::atomic<CaptureStatus> status_{CaptureStatus::NoSource};

  // Only the capture thread touches these (the streaming threads read convert_, which stays
  // fixed while the pipeline runs).
  GstElement* pipeline_ = nullptr;
  GstElement* convert_ = nullptr;
  GstDeviceMonitor* monitor_ = nullptr;
  GstDevice* device_ = nullptr;  // the camera the pipeline was built from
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
  GstSample* newest_ = nullptr;
  std::atomic<bool> gotFrame_{false};
};

// --- streaming threads -------------------------------------------------------------------

GstBusSyncReply TDSDecoder::Forward(GstBus*, GstMessage* message, gpointer ownBus) {
  gst_bus_post(static_cast<GstBus*>(ownBus), gst_message_ref(message));
  return GST_BUS_DROP;
}

void TDSDecoder::Store(GstAppSink* sink, GstSample* sample) {
  if (!sample) return;
  {
    std::lock_guard<std::mutex> lock(frameLock_);
    std::swap(newest_, sample);
  }
  if (sample) gst_sample_unref(sample);  // the frame it replaced, released outside the lock
  if (!gotFrame_.exchange(true)) {
    // Said here rather than when the capture thread gets the message, so the status never
    // lags behind a picture the tick already shows.
    status_.store(CaptureStatus::Running, std::memory_order_release);
    gst_element_post_message(
        GST_ELEMENT(sink),
        gst_message_new_application(GST_OBJECT(sink), gst_structure_new_empty(kFirstFrame)));
  }
}

GstFlowReturn TDSDecoder::OnSample(GstAppSink* sink, gpointer self) {
  static_cast<TDSDecoder*>(self)->Store(sink, gst_app_sink_pull_sample(sink));
  return GST_FLOW_OK;
}

GstFlowReturn TDSDecoder::OnPreroll(GstAppSink* sink, gpointer self) {
  // A paused file shows its first picture at once, before it plays.
  static_cast<TDSDecoder*>(self)->Store(sink, gst_app_sink_pull_preroll(sink));
  return GST_FLOW_OK;
}

void TDSDecoder::OnPadAdded(GstElement*, GstPad* pad, gpointer self) {
  auto* d = static_cast<TDSDecoder*>(self);
  if (!IsVideoPad(pad)) return;  // sound and subtitles stay unlinked
  GstPad* sinkPad = gst_element_get_static_pad(d->convert_, "sink");
  if (!gst_pad_is_linked(sinkPad)) gst_pad_link(pad, sinkPad);
  gst_object_unref(sinkPad);
}

void TDSDecoder::OnNoMorePads(GstElement* decoder, gpointer self) {
  auto* d = static_cast<TDSDecoder*>(self);
  GstPad* sinkPad = gst_element_get_static_pad(d->convert_, "sink");
  const bool linked = gst_pad_is_linked(sinkPad);
  gst_object_unref(sinkPad);
  // A file with sound only would otherwise wait for a picture forever.
  if (!linked) {
    gst_element_post_message(decoder, gst_message_new_application(
                                          GST_OBJECT(decoder), gst_structure_new_empty(kNoVideo)));
  }
}

void TDSDecoder::OnUnknownType(GstElement* decoder, GstPad*, GstCaps* caps, gpointer) {
  // Only pictures matter: sound we skip anyway. Said on the bus, so the capture thread learns
  // it before the no-more-pads message that follows.
  if (!caps || gst_caps_get_size(caps) == 0) return;
  const gchar* name = gst_structure_get_name(gst_caps_get_structure(caps, 0));
  if (!g_str_has_prefix(name, "video/") && !g_str_has_prefix(name, "image/")) return;
  gchar* text = gst_caps_to_string(caps);
  gst_element_post_message(
      decoder, gst_message_new_application(
                   GST_OBJECT(decoder),
                   gst_structure_new(kNoDecoder, "caps", G_TYPE_STRING, text, nullptr)));
  g_free(text);
}

gboolean TDSDecoder::OnAutoplugContinue(GstElement*, GstPad*, GstCaps* caps, gpointer) {
  // Decode pictures only: sound is never played, so it is not worth decoding.
  if (!caps || gst_caps_get_size(caps) == 0) return TRUE;
  const gchar* name = gst_structure_get_name(gst_caps_get_structure(caps, 0));
  return !g_str_has_prefix(name, "audio/") && !g_str_has_prefix(name, "text/") &&
         !g_str_has_prefix(name, "subpicture/");
}

// Before the converter takes the pictures' size (at the start, and again whenever a file or a
// camera changes it mid-stream), tells the grabber which size to accept: the converter then
// scales to that size as it converts, in one pass over the source's pixels.
GstPadProbeReturn TDSDecoder::OnConvertCaps(GstPad*, GstPadProbeInfo* info, gpointer sink) {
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
  GstCaps* wanted = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx", "width",
                                        G_TYPE_INT, size.width, "height", G_TYPE_INT,
                                        size.height, nullptr);
  gst_app_sink_set_caps(GST_APP_SINK(sink), wanted);
  gst_caps_unref(wanted);
  return GST_PAD_PROBE_OK;
}

// --- capture thread ----------------------------------------------------------------------

void TDSDecoder::Execute() {
  status_.store(CaptureStatus::NoSource);
  if (IsFile()) {
    if (const auto problem = CheckFile(request_.sourceFile)) {
      FailFile(*problem);
    } else {
      OpenFile();
    }
  } else if (request_.deviceIndex >= 0) {
    monitor_ = video::NewVideoMonitor();
    GstBus* monitorBus = gst_device_monitor_get_bus(monitor_);
    gst_bus_set_sync_handler(monitorBus, &TDSDecoder::Forward, bus_, nullptr);
    gst_object_unref(monitorBus);
    gst_device_monitor_start(monitor_);
    video::DeviceList devices(monitor_);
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
    auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(
        Clock::duration(kReconnectPeriod));
    if (firstFrameDue_) {
      wait = std::min(wait, std::chrono::duration_cast<std::chrono::nanoseconds>(
                                *firstFrameDue_ - Clock::now()));
    }
    if (wait < 0ns) wait = 0ns;
    if (GstMessage* message = gst_bus_timed_pop(bus_, static_cast<GstClockTime>(wait.count()))) {
      Handle(message);
      gst_message_unref(message);
    }
    CheckFirstFrameLimit();
    if (status_.load() == CaptureStatus::Disconnected && !pipeline_ && monitor_ &&
        Clock::now() >= nextReconnect_) {
      Reconnect();
    }
  }

  Teardown();
  if (device_) gst_object_unref(device_), device_ = nullptr;
  if (monitor_) {
    gst_device_monitor_stop(monitor_);
    GstBus* monitorBus = gst_device_monitor_get_bus(monitor_);
    gst_bus_set_sync_handler(monitorBus, nullptr, nullptr, nullptr);
    gst_object_unref(monitorBus);
    gst_object_unref(monitor_);
    monitor_ = nullptr;
  }
  while (GstMessage* message = gst_bus_pop(bus_)) gst_message_unref(message);
}

void TDSDecoder::OpenFile() {
  GError* error = nullptr;
  gchar* uri = gst_filename_to_uri(request_.sourceFile.c_str(), &error);
  if (!uri) {
    FailFile({CaptureStatus::FileUnreadable, error ? error->message : "no file name"});
    g_clear_error(&error);
    return;
  }
  GstElement* decoder = gst_element_factory_make("uridecodebin", "source");
  if (!decoder) {
    g_free(uri);
    FailFile({CaptureStatus::FileUnreadable, "GStreamer has no uridecodebin"});
    return;
  }
  g_object_set(decoder, "uri", uri, nullptr);
  g_free(uri);
  g_signal_connect(decoder, "autoplug-continue", G_CALLBACK(&TDSDecoder::OnAutoplugContinue),
                   this);
  g_signal_connect(decoder, "unknown-type", G_CALLBACK(&TDSDecoder::OnUnknownType), this);
  if (!Assemble(decoder, false)) {
    FailFile({CaptureStatus::FileUnreadable, "GStreamer lacks videoconvertscale or appsink"});
    return;
  }

  phase_ = Phase::Prerolling;
  status_.store(CaptureStatus::Starting);
  firstFrameDue_ = Clock::now() + kFirstFrameLimit;
  if (gst_element_set_state(pipeline_, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE)
    StartError();
}

void TDSDecoder::OpenCamera(GstDevice* device) {
  GstElement* source = gst_device_create_element(device, "camera");
  if (!source) return;
  GstElement* decoder = gst_element_factory_make("decodebin", "decoder");
  if (!decoder) {
    gst_object_unref(gst_object_ref_sink(source));
    return;
  }
  if (device_ != device) {
    if (device_) gst_object_unref(device_);
    device_ = GST_DEVICE(gst_object_ref(device));
  }
  // A camera may deliver raw or compressed pictures; decodebin takes either.
  if (!Assemble(decoder, true)) {
    gst_object_unref(gst_object_ref_sink(source));
    return;
  }
  gst_bin_add(GST_BIN(pipeline_), source);
  if (!gst_element_link(source, decoder)) {
    Fail(CaptureStatus::NoSource);
    return;
  }
  phase_ = Phase::Running;
  // A camera coming back keeps saying it was disconnected until its first frame.
  if (status_.load() != CaptureStatus::Disconnected) status_.store(CaptureStatus::Starting);
  firstFrameDue_ = Clock::now() + kFirstFrameLimit;
  if (gst_element_set_state(pipeline_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
    StartError();
}

// A state change failed: the element that failed posted why while it changed, so its error is
// already queued. Handling it ends the pipeline with the right cause.
void TDSDecoder::StartError() {
  while (GstMessage* message = gst_bus_pop_filtered(bus_, GST_MESSAGE_ERROR)) {
    const bool ours = FromPipeline(message);
    if (ours) Handle(message);
    gst_message_unref(message);
    if (ours) return;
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
// announce theirs, so what a camera offers is negotiated as before.
bool TDSDecoder::Assemble(GstElement* decoder, bool live) {
  GstElement* convert = gst_element_factory_make("videoconvertscale", "convert");
  GstElement* sink = gst_element_factory_make("appsink", "grabber");
  if (!convert || !sink) {
    if (convert) gst_object_unref(gst_object_ref_sink(convert));
    if (sink) gst_object_unref(gst_object_ref_sink(sink));
    gst_object_unref(gst_object_ref_sink(decoder));
    return false;
  }
  pipeline_ = gst_pipeline_new("capture");
  GstBus* bus = gst_element_get_bus(pipeline_);
  gst_bus_set_sync_handler(bus, &TDSDecoder::Forward, bus_, nullptr);
  gst_object_unref(bus);
  convert_ = convert;
  gst_bin_add_many(GST_BIN(pipeline_), decoder, convert, sink, nullptr);

  GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx", nullptr);
  gst_app_sink_set_caps(GST_APP_SINK(sink), caps);
  gst_caps_unref(caps);
  // Only the newest frame matters; a file plays at its own pace, a camera as fast as it comes.
  g_object_set(sink, "max-buffers", 1u, "drop", TRUE, "sync", live ? FALSE : TRUE,
               "enable-last-sample", FALSE, "wait-on-eos", FALSE, nullptr);
  GstAppSinkCallbacks callbacks{};
  callbacks.new_sample = &TDSDecoder::OnSample;
  callbacks.new_preroll = &TDSDecoder::OnPreroll;
  gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, this, nullptr);
  gst_element_link(convert, sink);
  // Never black bars: the size asked for keeps the shape to within one column.
  g_object_set(convert, "add-borders", FALSE, nullptr);
  GstPad* convertSink = gst_element_get_static_pad(convert, "sink");
  gst_pad_add_probe(convertSink, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, &TDSDecoder::OnConvertCaps,
                    gst_object_ref(sink), gst_object_unref);
  gst_object_unref(convertSink);

  g_signal_connect(decoder, "pad-added", G_CALLBACK(&TDSDecoder::OnPadAdded), this);
  g_signal_connect(decoder, "no-more-pads", G_CALLBACK(&TDSDecoder::OnNoMorePads), this);
  gotFrame_.store(false);
  undecodable_.clear();
  return true;
}

bool TDSDecoder::FromPipeline(GstMessage* message) const {
  GstObject* src = GST_MESSAGE_SRC(message);
  return pipeline_ && src &&
         (src == GST_OBJECT(pipeline_) || gst_object_has_as_ancestor(src, GST_OBJECT(pipeline_)));
}

// Ends the current pipeline: the view then falls back to the no-camera picture at once.
void TDSDecoder::Fail(CaptureStatus why, bool cameraGone) {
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
void TDSDecoder::FailFile(const FileProblem& problem) {
  Teardown();
  status_.store(problem.status, std::memory_order_release);
  ReportFile(problem.reason);
}

void TDSDecoder::ReportFile(const std::string& reason) {
  if (reported_) return;
  reported_ = true;
  std::fprintf(stderr, "pumo: cannot play the video file \"%s\": %s\n",
               request_.sourceFile.c_str(), reason.c_str());
  std::fflush(stderr);
}

void TDSDecoder::Teardown() {
  if (pipeline_) {
    gst_element_set_state(pipeline_, GST_STATE_NULL);
    GstBus* bus = gst_element_get_bus(pipeline_);
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    gst_object_unref(pipeline_);
    pipeline_ = nullptr;
    convert_ = nullptr;
  }
  phase_ = Phase::Idle;
  firstFrameDue_.reset();
  gotFrame_.store(false);
  GstSample* old = nullptr;
  {
    std::lock_guard<std::mutex> lock(frameLock_);
    std::swap(old, newest_);
  }
  if (old) gst_sample_unref(old);
}

// Restarts the file. A segment seek makes the demuxer report the end of the segment instead
// of ending the stream, and the non-flushing seek we answer it with queues the beginning
// behind the last frames, so the loop has no gap.
bool TDSDecoder::Seek(bool flush) {
  const auto flags = static_cast<GstSeekFlags>(GST_SEEK_FLAG_SEGMENT |
                                               (flush ? GST_SEEK_FLAG_FLUSH : GST_SEEK_FLAG_NONE));
  return gst_element_seek(pipeline_, 1.0, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET, 0,
                          GST_SEEK_TYPE_NONE, GST_CLOCK_TIME_NONE);
}

// Whether the pipeline has reached playing and is not changing state.
bool TDSDecoder::Playing() const {
  GstState state = GST_STATE_VOID_PENDING, pending = GST_STATE_VOID_PENDING;
  return gst_element_get_state(pipeline_, &state, &pending, 0) == GST_STATE_CHANGE_SUCCESS &&
         state == GST_STATE_PLAYING;
}

void TDSDecoder::Handle(GstMessage* message) {
  switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_DEVICE_REMOVED: {
      GstDevice* device = nullptr;
      gst_message_parse_device_removed(message, &device);
      if (device && device == device_ && pipeline_) Fail(CaptureStatus::Disconnected, true);
      if (device) gst_object_unref(device);
      return;
    }
    case GST_MESSAGE_DEVICE_ADDED: {
      GstDevice* device = nullptr;
      gst_message_parse_device_added(message, &device);
      if (device && status_.load() == CaptureStatus::Disconnected && !pipeline_ && chosen_ &&
          video::SameCamera(*chosen_, video::IdentityOf(device))) {
        nextReconnect_ = Clock::now() + kReconnectPeriod;
        OpenCamera(device);
      }
      if (device) gst_object_unref(device);
      return;
    }
    default:
      break;
  }
  if (!FromPipeline(message)) return;  // a wake-up, or left over from a pipeline now gone

  switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR: {
      GError* error = nullptr;
      gchar* debug = nullptr;
      gst_message_parse_error(message, &error, &debug);
      if (IsFile()) {
        FileProblem problem = ClassifyFileError(error);
        // "Missing plug-in" says less than which pictures found no decoder.
        if (!undecodable_.empty() && problem.status == CaptureStatus::FileUnreadable)
          problem.reason = "no decoder for its pictures (" + undecodable_ + ")";
        g_clear_error(&error);
        g_free(debug);
        FailFile(problem);
        return;
      }
      const CaptureStatus why = ClassifyError(error, debug);
      g_clear_error(&error);
      g_free(debug);
      Fail(why);
      return;
    }
    case GST_MESSAGE_ASYNC_DONE:
      if (phase_ == Phase::Prerolling && GST_MESSAGE_SRC(message) == GST_OBJECT(pipeline_)) {
        // The file is paused on its first picture: arm the loop, then play.
        if (request_.loopPlayback) Seek(true);
        phase_ = Phase::Running;
        if (gst_element_set_state(pipeline_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
          StartError();
      }
      return;
    case GST_MESSAGE_APPLICATION: {
      const GstStructure* s = gst_message_get_structure(message);
      if (gst_structure_has_name(s, kNoDecoder)) {
        if (const gchar* caps = gst_structure_get_string(s, "caps")) undecodable_ = caps;
      } else if (gst_structure_has_name(s, kNoVideo)) {
        if (!IsFile()) {
          Fail(CaptureStatus::NoSource);
        } else if (!undecodable_.empty()) {
          FailFile({CaptureStatus::FileUnreadable, "no decoder for its pictures (" +
                                                       undecodable_ + ")"});
        } else {
          FailFile({CaptureStatus::FileWithoutVideo, "the file holds no pictures"});
        }
      } else if (gst_structure_has_name(s, kFirstFrame)) {
        firstFrameDue_.reset();
      }
      return;
    }
    case GST_MESSAGE_SEGMENT_DONE:
      if (!request_.loopPlayback) return;
      // A seek holds the pipeline's state lock until the demuxer takes it, and without a flush
      // the demuxer first waits for its queue to drain. While the pipeline is still on its way
      // to playing (a short or slow file reaches its end that early), the sink holds the queue
      // until the pipeline plays, which needs that lock: the gapless seek would wait for ever,
      // and so would the game on closing. Then only a flushing seek will do.
      if (!Playing() || !Seek(false)) Seek(true);
      return;
    case GST_MESSAGE_EOS:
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
      return;
    case GST_MESSAGE_LATENCY:
      gst_bin_recalculate_latency(GST_BIN(pipeline_));
      return;
    case GST_MESSAGE_CLOCK_LOST:
      // The clock went with an element (a PipeWire node, say): pick a new one.
      gst_element_set_state(pipeline_, GST_STATE_PAUSED);
      gst_element_set_state(pipeline_, GST_STATE_PLAYING);
      return;
    default:
      return;  // state changes, stream starts, warnings, QoS: nothing to do
  }
}

// A started source that never gave a picture nor said why: stop promising one. The pipeline
// stays, so a picture that comes after all still shows (and says Running).
void TDSDecoder::CheckFirstFrameLimit() {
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
void TDSDecoder::Reconnect() {
  nextReconnect_ = Clock::now() + kReconnectPeriod;
  if (!chosen_) return;
  video::DeviceList devices(monitor_);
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
  return std::make_unique<TDSDecoder>(request);
}

}  // namespace pumo
