// A stop on a thread of its own, which the owner waits for within a limit and may abandon (see
// the header for why).
#include "sound/background_stop.h"

#include <pthread.h>

#include <utility>

namespace pumo {

BackgroundStop::~BackgroundStop() { Abandon(nullptr); }

void BackgroundStop::Begin(std::function<void()> stop) {
  if (shared_ != nullptr) return;
  shared_ = std::make_shared<Shared>();
  thread_ = std::thread([shared = shared_, stop = std::move(stop)] {
    ::pthread_setname_np(::pthread_self(), "pumo-stop");
    stop();
    std::function<void()> then;
    {
      std::lock_guard<std::mutex> lock(shared->lock);
      shared->returned = true;
      if (shared->abandoned) then = std::move(shared->then);
    }
    shared->returned_cv.notify_all();
    // Abandoned: the owner is gone, and what follows the stop is this thread's to do.
    if (then) then();
  });
}

bool BackgroundStop::Wait(std::chrono::milliseconds limit) {
  if (shared_ == nullptr) return true;
  {
    std::unique_lock<std::mutex> lock(shared_->lock);
    if (!shared_->returned_cv.wait_for(lock, limit, [this] { return shared_->returned; })) {
      return false;
    }
  }
  Finished();
  return true;
}

void BackgroundStop::Abandon(std::function<void()> then) {
  if (shared_ != nullptr) {
    std::unique_lock<std::mutex> lock(shared_->lock);
    if (!shared_->returned) {
      shared_->abandoned = true;
      shared_->then = std::move(then);
      lock.unlock();
      thread_.detach();
      shared_.reset();
      return;
    }
    lock.unlock();
    Finished();
  }
  if (then) then();
}

void BackgroundStop::Finished() {
  thread_.join();
  shared_.reset();
}

}  // namespace pumo
