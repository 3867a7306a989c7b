// The stop run on a thread of its own: a stop that hangs must hold up neither the waits nor the
// owner's going, and what follows an abandoned stop must run once, after it, on its thread.
#include "sound/background_stop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <latch>
#include <memory>
#include <thread>

namespace pumo {
namespace {

using namespace std::chrono_literals;

// Long enough that a thread that should have run has run, on a loaded machine.
constexpr auto kPatience = 20s;

// A stop that hangs until the test lets it go.
struct HangingStop {
  std::latch release{1};
  std::atomic<int> begun{0};
  std::promise<void> returned;

  std::function<void()> Stop() {
    return [this] {
      ++begun;
      release.wait();
      returned.set_value();
    };
  }
};

TEST(BackgroundStop, AStopThatReturnsIsWaitedForAndAnotherMayFollow) {
  BackgroundStop stop;
  EXPECT_TRUE(stop.Wait(0ms)) << "nothing under way";
  int runs = 0;
  for (int i = 1; i <= 2; ++i) {
    stop.Begin([&runs] { ++runs; });
    EXPECT_TRUE(stop.Pending());
    ASSERT_TRUE(stop.Wait(kPatience));
    EXPECT_FALSE(stop.Pending());
    EXPECT_EQ(runs, i);
  }
}

TEST(BackgroundStop, AHangingStopAnswersNotYetUntilItReturns) {
  HangingStop hanging;
  BackgroundStop stop;
  stop.Begin(hanging.Stop());
  EXPECT_FALSE(stop.Wait(20ms));
  stop.Begin(hanging.Stop());  // one stop at a time: this one is not started
  EXPECT_FALSE(stop.Wait(0ms));
  EXPECT_TRUE(stop.Pending());
  hanging.release.count_down();
  ASSERT_TRUE(stop.Wait(kPatience));
  EXPECT_EQ(hanging.begun, 1);
}

TEST(BackgroundStop, AnAbandonedStopIsFollowedOnItsOwnThreadOnceItReturns) {
  HangingStop hanging;
  auto owned = std::make_shared<int>(7);  // what the follow-up owns, as the stream's state is
  std::weak_ptr<int> watch = owned;
  std::promise<std::thread::id> followed;
  std::atomic<bool> followedEarly{false};
  {
    BackgroundStop stop;
    stop.Begin(hanging.Stop());
    EXPECT_FALSE(stop.Wait(0ms));
    stop.Abandon([&, owned = std::move(owned)] {
      if (hanging.release.try_wait() == false) followedEarly = true;
      EXPECT_EQ(*owned, 7);
      followed.set_value(std::this_thread::get_id());
    });
    EXPECT_FALSE(stop.Pending()) << "the owner is free at once";
  }  // and goes, while the stop still hangs
  auto follow = followed.get_future();
  EXPECT_EQ(follow.wait_for(50ms), std::future_status::timeout) << "followed before the stop returned";
  hanging.release.count_down();
  ASSERT_EQ(follow.wait_for(kPatience), std::future_status::ready);
  EXPECT_NE(follow.get(), std::this_thread::get_id());
  EXPECT_FALSE(followedEarly);
  ASSERT_EQ(hanging.returned.get_future().wait_for(kPatience), std::future_status::ready);
  // The thread lets go of what it was left once it has followed up.
  for (auto waited = 0ms; !watch.expired() && waited < kPatience; waited += 1ms) {
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_TRUE(watch.expired());
}

TEST(BackgroundStop, AbandoningWhenNothingHangsFollowsUpAtOnce) {
  BackgroundStop stop;
  int followed = 0;
  stop.Abandon([&followed] { ++followed; });
  EXPECT_EQ(followed, 1) << "with nothing under way";
  stop.Begin([] {});
  ASSERT_TRUE(stop.Wait(kPatience));
  stop.Abandon([&followed] { ++followed; });
  EXPECT_EQ(followed, 2) << "after a stop that returned";
}

TEST(BackgroundStop, GoingWithAHangingStopDoesNotWait) {
  HangingStop hanging;
  const auto start = std::chrono::steady_clock::now();
  {
    BackgroundStop stop;
    stop.Begin(hanging.Stop());
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, kPatience);
  hanging.release.count_down();
  ASSERT_EQ(hanging.returned.get_future().wait_for(kPatience), std::future_status::ready);
}

}  // namespace
}  // namespace pumo
