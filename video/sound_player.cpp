// The player thread: one sound at a time through playbin, which finds the decoder for the
// file and the desktop's output (PulseAudio or PipeWire) by itself.
#include "video/sound_player.h"

#include <pthread.h>

#include "base/identity.h"
#include "video/devices.h"
#include "video/gst_owners.h"

namespace pumo {

namespace {

const char kWake[] = "pumo-sound-wake";
// A sound that neither ends nor fails in this time is stuck (a sink that never starts, say).
constexpr GstClockTime kLongestSound = 30 * GST_SECOND;

// The output shows up in the desktop's mixer as the game's, among its event sounds.
void NameTheOutput(GstBin*, GstBin*, GstElement* element, gpointer) {
  GstElementFactory* factory = gst_element_get_factory(element);
  if (!factory || g_strcmp0(GST_OBJECT_NAME(factory), "pulsesink") != 0) return;
  // The element keeps a copy of the properties.
  const video::Owned<GstStructure> props(gst_structure_new(
      "props", "application.name", G_TYPE_STRING, "pumo", "application.icon_name", G_TYPE_STRING,
      kApplicationId, "media.role", G_TYPE_STRING, "event", nullptr));
  g_object_set(element, "stream-properties", props.get(), nullptr);
}

video::Owned<GstElement> NewPlaybin(const std::string& path) {
  const video::Owned<gchar> uri(gst_filename_to_uri(path.c_str(), nullptr));
  if (!uri) return nullptr;
  video::Owned<GstElement> playbin =
      video::TakeFloating(gst_element_factory_make("playbin", nullptr));
  if (playbin) {
    g_object_set(playbin.get(), "uri", uri.get(), nullptr);
    // Sound only: a picture or subtitles in the file are not ours to show.
    gst_util_set_object_arg(G_OBJECT(playbin.get()), "flags", "audio");
    g_signal_connect(playbin.get(), "deep-element-added", G_CALLBACK(NameTheOutput), nullptr);
  }
  return playbin;
}

void Wake(GstBus* bus) {
  gst_bus_post(bus, gst_message_new_application(nullptr, gst_structure_new_empty(kWake)));
}

}  // namespace

SoundPlayer::~SoundPlayer() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    stop_ = true;
    if (bus_) Wake(bus_);
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void SoundPlayer::Play(const std::string& path) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (hasPending_) ++tally_.cutShort;  // never started
    pending_ = path;
    hasPending_ = true;
    if (bus_) Wake(bus_);
    // No thread for a game that never makes a sound.
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  }
  changed_.notify_all();
}

SoundPlayer::Tally SoundPlayer::tally() const {
  std::lock_guard<std::mutex> guard(lock_);
  return tally_;
}

bool SoundPlayer::WaitUntilQuiet(std::chrono::milliseconds limit) const {
  std::unique_lock<std::mutex> guard(lock_);
  return changed_.wait_for(guard, limit, [this] { return !hasPending_ && !busy_; });
}

bool SoundPlayer::WaitUntilPlaying(std::chrono::milliseconds limit) const {
  std::unique_lock<std::mutex> guard(lock_);
  return changed_.wait_for(guard, limit, [this] { return bus_ != nullptr; });
}

void SoundPlayer::Run() {
  pthread_setname_np(pthread_self(), "pumo-sound");
  video::EnsureGstInit();
  std::unique_lock<std::mutex> guard(lock_);
  for (;;) {
    changed_.wait(guard, [this] { return stop_ || hasPending_; });
    if (stop_) break;
    const std::string path = std::move(pending_);
    hasPending_ = false;
    busy_ = true;
    guard.unlock();
    const Outcome outcome = PlayOne(path);
    guard.lock();
    busy_ = false;
    switch (outcome) {
      case Outcome::Ended: ++tally_.ended; break;
      case Outcome::Failed: ++tally_.failed; break;
      case Outcome::CutShort: ++tally_.cutShort; break;
    }
    changed_.notify_all();
  }
}

SoundPlayer::Outcome SoundPlayer::PlayOne(const std::string& path) {
  const video::Owned<GstElement> playbin = NewPlaybin(path);
  if (!playbin) return Outcome::Failed;
  // Released after bus_ no longer names it, before the playbin.
  const video::Owned<GstBus> bus(gst_element_get_bus(playbin.get()));
  bool interrupted;
  {
    // From here on a newer sound or the end of the player wakes the wait below.
    std::lock_guard<std::mutex> guard(lock_);
    bus_ = bus.get();
    interrupted = stop_ || hasPending_;
  }
  changed_.notify_all();
  Outcome outcome = Outcome::CutShort;
  if (!interrupted) {
    outcome = Outcome::Failed;
    if (gst_element_set_state(playbin.get(), GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE) {
      const auto types = static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR |
                                                     GST_MESSAGE_APPLICATION);
      if (const video::Owned<GstMessage> message{
              gst_bus_timed_pop_filtered(bus.get(), kLongestSound, types)}) {
        switch (GST_MESSAGE_TYPE(message.get())) {
          case GST_MESSAGE_EOS: outcome = Outcome::Ended; break;
          case GST_MESSAGE_APPLICATION: outcome = Outcome::CutShort; break;
          default: break;
        }
      }
    }
  }
  gst_element_set_state(playbin.get(), GST_STATE_NULL);
  {
    std::lock_guard<std::mutex> guard(lock_);
    bus_ = nullptr;
  }
  return outcome;
}

}  // namespace pumo
