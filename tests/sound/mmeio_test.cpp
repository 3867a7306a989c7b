// The wave thread on scripted devices: the priming, the lock step of recording and playback, a
// missing device, the end of the loop and the teardown's deadline.
#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "sound/mmeio.h"
#include "tests/sound/fake_wave.h"

namespace pumo {
namespace {

using testing::FakeWaveClock;
using testing::WaveScript;

constexpr int kFrames = 4;  // small buffers: the loop does not care about their size

// Logs each call, keeps a copy of its input and writes the call's number into every sample of
// the playback buffer, so the played buffers tell which call filled them.
class RecordingThread final : public TMMEIO {
 public:
  RecordingThread(WaveScript& script, FakeWaveClock& clock,
                  std::function<void(int call)> during = {})
      : TMMEIO(48000, kFrames, script.opener(), clock.clock()),
        script_(script),
        during_(std::move(during)) {
    Start();
  }
  ~RecordingThread() override { StopLoop(); }

  int calls() const {
    std::lock_guard<std::mutex> hold(lock_);
    return static_cast<int>(inputs_.size());
  }
  std::vector<std::vector<std::int16_t>> inputs() const {
    std::lock_guard<std::mutex> hold(lock_);
    return inputs_;
  }
  std::vector<std::string> faults() const {
    std::lock_guard<std::mutex> hold(lock_);
    return faults_;
  }
  std::string threadName() const {
    std::lock_guard<std::mutex> hold(lock_);
    return threadName_;
  }
  int nice() const {
    std::lock_guard<std::mutex> hold(lock_);
    return nice_;
  }
  int policy() const {
    std::lock_guard<std::mutex> hold(lock_);
    return policy_;
  }

 protected:
  void ProcessBuffer(const std::int16_t* input, std::int16_t* output, int frames) override {
    int call;
    {
      std::lock_guard<std::mutex> hold(lock_);
      inputs_.emplace_back(input, input + 2 * frames);
      call = static_cast<int>(inputs_.size());
      if (frames != kFrames) faults_.push_back("frames " + std::to_string(frames));
      // The devices must hold neither buffer while they are read and written here.
      if (script_.capture.Holds(input)) faults_.push_back("capture buffer still queued");
      if (script_.playback.Holds(output)) faults_.push_back("playback buffer still queued");
      char name[16] = {};
      pthread_getname_np(pthread_self(), name, sizeof name);
      threadName_ = name;
      nice_ = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
      policy_ = sched_getscheduler(0);
    }
    script_.log.Add("process");
    if (during_) during_(call);
    std::fill(output, output + 2 * frames, static_cast<std::int16_t>(call));
  }

 private:
  WaveScript& script_;
  std::function<void(int)> during_;
  mutable std::mutex lock_;
  std::vector<std::vector<std::int16_t>> inputs_;
  std::vector<std::string> faults_;
  std::string threadName_;
  int nice_ = 0, policy_ = -1;
};

// The samples of the n-th recorded buffer (from 0): each sample holds its position in the stream
// plus one, so a buffer shows which part of the stream it carries.
std::vector<std::int16_t> Recorded(int n) {
  std::vector<std::int16_t> samples(2 * kFrames);
  for (int i = 0; i < 2 * kFrames; ++i) samples[i] = static_cast<std::int16_t>(n * 2 * kFrames + i + 1);
  return samples;
}

void ScriptStream(WaveScript& script, int buffers) {
  for (int n = 0; n < buffers; ++n) {
    const auto samples = Recorded(n);
    script.capture.stream.insert(script.capture.stream.end(), samples.begin(), samples.end());
  }
}

std::vector<std::string> After(const std::vector<std::string>& events, std::size_t from) {
  return {events.begin() + static_cast<std::ptrdiff_t>(std::min(from, events.size())),
          events.end()};
}

TEST(WaveThread, PrimesWithSixSilentCyclesThenQueuesThreePlaybackBuffersAndStartsRecording) {
  WaveScript script;
  FakeWaveClock clock;
  RecordingThread thread(script, clock);
  clock.WaitForLoopSleeps(1);  // primed

  std::vector<std::string> expected = {"playback open", "capture open"};
  for (int i = 0; i < 6; ++i) {
    const std::string n = std::to_string(i);
    for (const std::string& e :
         {"capture Unprepare " + n, "playback Unprepare " + n, std::string("process"),
          "capture Prepare " + n, "capture Queue " + n, "playback Prepare " + n}) {
      expected.push_back(e);
    }
  }
  for (const char* e : {"playback Queue 0", "playback Queue 1", "playback Queue 2", "capture Start"}) {
    expected.push_back(e);
  }
  EXPECT_EQ(script.log.Events(), expected);
  for (const auto& input : thread.inputs()) {
    EXPECT_TRUE(std::all_of(input.begin(), input.end(), [](std::int16_t s) { return s == 0; }));
  }
  ASSERT_EQ(script.formats.size(), 2u);
  for (const WaveFormat& format : script.formats) {
    EXPECT_EQ(format.sampleRate, 48000);
    EXPECT_EQ(format.channels, 2);
    EXPECT_EQ(format.bitsPerSample, 16);
  }
  EXPECT_EQ(thread.threadName(), "pumo-wave");
  // A little ahead of the other threads where the system allows it, never real-time.
  EXPECT_LE(thread.nice(), getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())));
  EXPECT_EQ(thread.policy(), SCHED_OTHER);
  EXPECT_TRUE(thread.faults().empty());
}

TEST(WaveThread, RunsOneCycleForEachFinishedPlaybackAndFilledCaptureBuffer) {
  WaveScript script;
  ScriptStream(script, 12);
  FakeWaveClock clock;
  RecordingThread thread(script, clock);
  clock.WaitForLoopSleeps(1);  // primed
  const std::size_t primed = script.log.Events().size();

  // One side alone never runs a cycle, however often the loop looks.
  ASSERT_TRUE(script.playback.Complete());
  clock.WaitForLoopSleeps(clock.loopSleeps() + 2);
  EXPECT_EQ(thread.calls(), 6);

  ASSERT_TRUE(script.capture.Complete());
  script.log.WaitFor("process", 7);
  script.log.WaitFor("playback Queue 0", 2);
  EXPECT_EQ(After(script.log.Events(), primed),
            (std::vector<std::string>{"playback done 0", "capture done 0", "capture Unprepare 0",
                                      "playback Unprepare 0", "process", "capture Prepare 0",
                                      "capture Queue 0", "playback Prepare 0",
                                      "playback Queue 0"}));
  EXPECT_EQ(thread.inputs()[6], Recorded(0));

  // Steady state: each pair of notices hands on the next recorded buffer, in order.
  for (int n = 1; n < 10; ++n) {
    ASSERT_TRUE(script.capture.Complete());
    ASSERT_TRUE(script.playback.Complete());
    script.log.WaitFor("process", 7 + n);
  }
  script.log.WaitFor("playback Queue 3", 2);  // the last cycle, on pair 3, has finished
  const auto inputs = thread.inputs();
  ASSERT_EQ(inputs.size(), 16u);
  for (int n = 0; n < 10; ++n) EXPECT_EQ(inputs[6 + n], Recorded(n)) << "recorded buffer " << n;
  // Playback starts with what the first three calls wrote; the buffers of calls 4 to 6 are
  // written again before their turn comes, and from then on each call's buffer is played.
  EXPECT_EQ(script.playback.played(),
            (std::vector<int>{1, 2, 3, 7, 8, 9, 10, 11, 12, 13}));
  EXPECT_EQ(script.playback.queued(), 3);
  EXPECT_EQ(script.capture.queued(), 6);
  EXPECT_TRUE(thread.faults().empty());
  EXPECT_TRUE(script.playback.faults().empty());
  EXPECT_TRUE(script.capture.faults().empty());
}

struct MissingCase {
  const char* name;
  bool playbackMissing;
};

void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.name; }

class WaveThreadMissing : public ::testing::TestWithParam<MissingCase> {};

TEST_P(WaveThreadMissing, CallsProcessBufferExactlySixTimes) {
  WaveScript script;
  FakeWaveClock clock;
  (GetParam().playbackMissing ? script.playback : script.capture).missing = true;
  std::uint32_t start = 0;
  {
    RecordingThread thread(script, clock);
    clock.WaitForLoopSleeps(1);
    // Everything the present device holds finishes, and its notices come.
    testing::FakeWave& present = GetParam().playbackMissing ? script.capture : script.playback;
    int finished = 0;
    while (present.Complete()) ++finished;
    EXPECT_EQ(finished, GetParam().playbackMissing ? 6 : 3);
    clock.WaitForLoopSleeps(clock.loopSleeps() + 2);
    EXPECT_EQ(thread.calls(), 6);
    EXPECT_TRUE(thread.StopLoop());
    start = clock.now();
  }
  // The missing device refuses every step at once: the teardown does not wait.
  EXPECT_EQ(clock.now(), start);
  EXPECT_TRUE((GetParam().playbackMissing ? script.capture : script.playback).closed());
}

INSTANTIATE_TEST_SUITE_P(Sides, WaveThreadMissing,
                         ::testing::Values(MissingCase{"NoPlayback", true},
                                           MissingCase{"NoCapture", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WaveThread, StopEndsTheLoopRightAfterTheRunningCall) {
  WaveScript script;
  FakeWaveClock clock;
  constexpr int kCallMs = 20;
  RecordingThread thread(script, clock, [&](int call) {
    if (call != 7) return;
    // The seventh call works for 20 ms, all of them while the owner is already waiting.
    clock.WaitForOwnerAsleep();
    for (int i = 0; i < kCallMs; ++i) clock.clock().sleepMillisecond();
  });
  clock.WaitForLoopSleeps(1);  // primed
  // Notices for two cycles: the second must not start once the stop has been asked for.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(script.playback.Complete());
    ASSERT_TRUE(script.capture.Complete());
  }
  script.log.WaitFor("process", 7);
  const std::uint32_t asked = clock.now();
  EXPECT_TRUE(thread.StopLoop());
  EXPECT_TRUE(thread.finished());
  EXPECT_GE(clock.now() - asked, static_cast<std::uint32_t>(kCallMs));
  EXPECT_LE(clock.now() - asked, static_cast<std::uint32_t>(kCallMs + 2));
  EXPECT_EQ(thread.calls(), 7);
  // The call that was running completed its cycle.
  EXPECT_EQ(script.log.Events().back(), "playback Queue 0");
}

TEST(WaveThread, AnExceptionFromProcessBufferEndsTheLoop) {
  WaveScript script;
  FakeWaveClock clock;
  RecordingThread thread(script, clock, [](int call) {
    if (call == 7) throw std::runtime_error("analysis failed");
  });
  clock.WaitForLoopSleeps(1);  // primed
  ASSERT_TRUE(script.playback.Complete());
  ASSERT_TRUE(script.capture.Complete());
  script.log.WaitFor("process", 7);
  const std::uint32_t asked = clock.now();
  EXPECT_TRUE(thread.StopLoop());
  EXPECT_LE(clock.now() - asked, 1u);
  // Nothing runs any more, whatever the devices report.
  ASSERT_TRUE(script.playback.Complete());
  ASSERT_TRUE(script.capture.Complete());
  EXPECT_EQ(thread.calls(), 7);
}

TEST(WaveThread, TeardownResetsUnpreparesAndClosesBothDevicesWithoutWaiting) {
  WaveScript script;
  FakeWaveClock clock;
  std::size_t stopped = 0;
  std::uint32_t start = 0;
  {
    RecordingThread thread(script, clock);
    clock.WaitForLoopSleeps(1);  // primed
    ASSERT_TRUE(script.playback.Complete());
    ASSERT_TRUE(script.capture.Complete());
    script.log.WaitFor("playback Queue 0", 2);
    ASSERT_TRUE(thread.StopLoop());
    stopped = script.log.Events().size();
    start = clock.now();
  }
  EXPECT_EQ(clock.now(), start);
  std::vector<std::string> expected = {
      "playback Reset",         "playback returned 1", "playback returned 2",
      "playback returned 0",    "capture Reset",       "capture returned 1",
      "capture returned 2",     "capture returned 3",  "capture returned 4",
      "capture returned 5",     "capture returned 0"};
  for (int i = 0; i < 6; ++i) {
    expected.push_back("playback Unprepare " + std::to_string(i));
    expected.push_back("capture Unprepare " + std::to_string(i));
  }
  expected.push_back("playback Close");
  expected.push_back("capture Close");
  EXPECT_EQ(After(script.log.Events(), stopped), expected);
  EXPECT_TRUE(script.playback.faults().empty());
  EXPECT_TRUE(script.capture.faults().empty());
}

// The device vanishes in the middle of recording (a headset pulled out): neither side finishes
// another buffer, and neither can hand back those it holds. The loop idles without a hang and
// ends when asked; the teardown gives up on both devices together at its one deadline
// rather than waiting a deadline for each.
TEST(WaveThread, DevicesThatStopMidRecordingHangNeitherTheLoopNorTheTeardown) {
  WaveScript script;
  FakeWaveClock clock;
  std::uint32_t start = 0;
  {
    RecordingThread thread(script, clock);
    clock.WaitForLoopSleeps(1);  // primed
    for (int n = 0; n < 4; ++n) {
      ASSERT_TRUE(script.playback.Complete());
      ASSERT_TRUE(script.capture.Complete());
      script.log.WaitFor("process", 7 + n);
    }
    for (testing::FakeWave* device : {&script.playback, &script.capture})
      for (const char* call : {"Reset", "Unprepare", "Close"}) device->AnswerBusy(call);
    // A hundred milliseconds of silence from both.
    clock.WaitForLoopSleeps(clock.loopSleeps() + 100);
    EXPECT_EQ(thread.calls(), 10);
    // The silent loop still ends when asked, well inside its deadline. (How many of its
    // millisecond sleeps pass first depends on when this thread runs: the loop's sleeps move
    // the fake clock on by themselves until the owner sleeps on it.)
    EXPECT_TRUE(thread.StopLoop());
    start = clock.now();
  }
  EXPECT_EQ(clock.now() - start, TMMEIO::kTeardownDeadlineMs);
  // Every step was still tried once its turn came, and nothing was freed under a device.
  for (testing::FakeWave* device : {&script.playback, &script.capture}) {
    EXPECT_GE(device->Calls("Close"), 1);
    EXPECT_FALSE(device->closed());
    EXPECT_TRUE(device->faults().empty());
  }
}

struct BusyCase {
  const char* name;
  bool playback;       // which device answers busy
  const char* call;
  int times;           // negative: for ever
  std::uint32_t took;  // fake milliseconds the teardown takes
  bool playbackCloses, captureCloses;
};

void PrintTo(const BusyCase& c, std::ostream* os) { *os << c.name; }

class WaveThreadBusy : public ::testing::TestWithParam<BusyCase> {};

TEST_P(WaveThreadBusy, TeardownRetriesEveryMillisecondUntilTheDeadlineThenGoesOn) {
  const BusyCase& c = GetParam();
  WaveScript script;
  FakeWaveClock clock;
  std::uint32_t start = 0;
  {
    RecordingThread thread(script, clock);
    clock.WaitForLoopSleeps(1);  // primed
    ASSERT_TRUE(thread.StopLoop());
    (c.playback ? script.playback : script.capture).AnswerBusy(c.call, c.times);
    start = clock.now();
  }
  EXPECT_EQ(clock.now() - start, c.took);
  // Every step was still tried once it was its turn: both devices were asked to close.
  EXPECT_GE(script.playback.Calls("Close"), 1);
  EXPECT_GE(script.capture.Calls("Close"), 1);
  EXPECT_EQ(script.playback.closed(), c.playbackCloses);
  EXPECT_EQ(script.capture.closed(), c.captureCloses);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, WaveThreadBusy,
    // A device that could not return its buffers cannot be closed either.
    ::testing::Values(BusyCase{"PlaybackResetForEver", true, "Reset", -1, 2000, false, true},
                      BusyCase{"PlaybackUnprepareForEver", true, "Unprepare", -1, 2000, true, true},
                      BusyCase{"CaptureResetForEver", false, "Reset", -1, 2000, true, false},
                      BusyCase{"CaptureCloseForEver", false, "Close", -1, 2000, true, false},
                      BusyCase{"PlaybackCloseFiveTimes", true, "Close", 5, 5, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pumo
