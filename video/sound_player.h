#pragma once
// Short sounds, such as the camera's shutter, played through GStreamer without the caller
// waiting for them. One thread of the player's own, started with the first sound, runs each
// sound to its end on the desktop's default output and lets it go again, so nothing stays open
// in the sound server between sounds.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// The window that owns a player needs no GStreamer headers.
typedef struct _GstBus GstBus;

namespace pumo {

class SoundPlayer {
 public:
  SoundPlayer() = default;
  // Cuts a sound that still plays short and ends the thread.
  ~SoundPlayer();
  SoundPlayer(const SoundPlayer&) = delete;
  SoundPlayer& operator=(const SoundPlayer&) = delete;

  // Starts playing the file and returns at once. A sound still playing, or still waiting to,
  // is cut short: the newest sound is the one that matters. A file that cannot be played, or a
  // desktop without sound, makes no sound and no fuss.
  void Play(const std::string& path);

  // What became of the sounds so far; each sound counts once.
  struct Tally {
    int ended = 0;     // played to its end
    int failed = 0;    // not played: no such file, no sound in it, no output
    int cutShort = 0;  // replaced by a newer sound before or while it played
  };
  Tally tally() const;
  // Waits until no sound plays or waits to (for the tests); false when the limit came first.
  bool WaitUntilQuiet(std::chrono::milliseconds limit) const;
  // Waits until a sound is handed to its output, from when on a newer sound or the end of the
  // player wakes the wait for its end (for the tests); false when the limit came first.
  bool WaitUntilPlaying(std::chrono::milliseconds limit) const;

 private:
  enum class Outcome { Ended, Failed, CutShort };
  void Run();
  Outcome PlayOne(const std::string& path);

  mutable std::mutex lock_;
  mutable std::condition_variable changed_;
  std::thread thread_;
  // Under lock_: the next sound, the bus of the one playing (to wake the thread waiting on it),
  // and what the thread is doing.
  std::string pending_;
  bool hasPending_ = false;
  bool stop_ = false;
  bool busy_ = false;
  GstBus* bus_ = nullptr;
  Tally tally_;
};

}  // namespace pumo
