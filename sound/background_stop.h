#pragma once
// A stop that may never return, run where it cannot hold anyone up.
//
// Stopping a sound stream waits for the sound library's own thread to end. When the device
// vanished under it, that thread can be caught in a loop that ignores cancellation, and the
// stop then waits for ever: done on the caller's thread, it would freeze the game's teardown
// with it. So the stop runs on a thread of its own; the caller waits for it a bounded time and
// is told whether it returned, may ask again later, and may at last walk away from it, leaving
// what must follow the stop (closing the stream, freeing what the library's thread still uses)
// to that thread, should the stop ever return.
//
// One owner thread makes every call. Semantics:
// - Begin(stop) starts `stop` on a new thread; while a stop is under way it does nothing.
// - Wait(limit) waits up to `limit` for the stop under way to return. True once it has: the
//   stop's thread is then joined and the object is free for the next Begin. True at once when
//   no stop is under way.
// - Abandon(then): a stop still under way is left to its thread, which runs `then` after the
//   stop returns, if it ever does; `then` must therefore own everything it touches. With no
//   stop under way (or one that has just returned) `then` runs here, before Abandon returns.
//   Either way the object is free for the next Begin at once.
// - The destructor abandons a stop under way with nothing to follow it; it never waits.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace pumo {

class BackgroundStop {
 public:
  BackgroundStop() = default;
  ~BackgroundStop();
  BackgroundStop(const BackgroundStop&) = delete;
  BackgroundStop& operator=(const BackgroundStop&) = delete;

  void Begin(std::function<void()> stop);
  bool Wait(std::chrono::milliseconds limit);
  // Whether a stop was begun and has not been seen to return by Wait.
  bool Pending() const { return shared_ != nullptr; }
  void Abandon(std::function<void()> then);

 private:
  // Shared with the stop's thread, which keeps it alive after an Abandon.
  struct Shared {
    std::mutex lock;
    std::condition_variable returned_cv;
    bool returned = false;          // guarded by lock
    bool abandoned = false;         // guarded by lock
    std::function<void()> then;     // guarded by lock; set with abandoned
  };
  // Joins a stop's thread known to have returned and frees the object.
  void Finished();

  std::shared_ptr<Shared> shared_;  // the owner's; null when no stop is under way
  std::thread thread_;              // the owner's
};

}  // namespace pumo
