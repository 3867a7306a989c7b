// The recording thread on a scripted microphone: what the analysis is handed and in what order,
// where the device is opened and closed, how the reads end, and a stop that keeps its deadline
// when the device will not let go.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "sound/microphone.h"
#include "sound/voice.h"
#include "tests/sound/scripted_input.h"

namespace pumo {
namespace {

using testing::InputScript;
using Buffer = InputScript::Buffer;
using History = std::array<float, SpectrumHistory::kValues>;

constexpr int kFrames = Microphone::kBufferFrames;

// A buffer of two different tones on the two channels, with more negative swing than positive,
// so that the peak and the mono mix both show which samples went where.
Buffer Sound(int index) {
  Buffer b(2 * kFrames);
  for (int f = 0; f < kFrames; ++f) {
    const double t = (index * kFrames + f) / 48000.0;
    const double left = std::sin(2 * std::numbers::pi * 700 * t);
    const double right = std::sin(2 * std::numbers::pi * 2300 * t);
    b[2 * f] = static_cast<std::int16_t>(left > 0 ? 9000 * left : 20000 * left);
    b[2 * f + 1] = static_cast<std::int16_t>(3000 * right + 100 * index);
  }
  return b;
}

struct Analysis {
  Fft fft{8192};
  SpectrumHistory history;
  VoiceAnalyser analyser{fft, history};
  History Snapshot() const {
    History h;
    history.Copy(h);
    return h;
  }
};

// What the analysis holds after the priming and `recorded`, each handed over as the thread of the
// six buffer pairs did: through the analysis's buffer-pair form, its silent output thrown away.
History Expected(const std::vector<Buffer>& recorded, float* peak = nullptr) {
  Analysis a;
  Buffer silent(2 * kFrames), output(2 * kFrames);
  for (int i = 0; i < Microphone::kPrimingBuffers; ++i)
    a.analyser.AnalyzeSound(silent.data(), output.data(), kFrames);
  for (const Buffer& b : recorded) a.analyser.AnalyzeSound(b.data(), output.data(), kFrames);
  if (peak != nullptr) *peak = a.analyser.inputPeak();
  return a.Snapshot();
}

// A clock that stands still: a stop then waits for the thread however long it takes.
RecordingClock StillClock() {
  return RecordingClock{[] { return std::uint32_t{5}; }, nullptr};
}

// A clock that moves a millisecond at each of the stop's waits, near the top of its range so
// that the deadline is reckoned across the wrap.
struct VirtualClock {
  std::uint32_t now = 0xFFFFFF00u;
  RecordingClock clock() {
    return RecordingClock{[this] { return now; }, [this] { ++now; }};
  }
};

TEST(RecordingThread, HandsTheAnalysisSixSilentBuffersThenEachRecordedOneUnchanged) {
  InputScript script;
  const std::vector<Buffer> recorded = {Sound(0), Sound(1), Sound(2)};
  Analysis a;
  {
    Microphone thread(a.analyser, script.opener(), StillClock());
    for (const Buffer& b : recorded) script.Hear(b);
    EXPECT_FALSE(thread.finished());
  }
  float peak = 0;
  EXPECT_EQ(a.Snapshot(), Expected(recorded, &peak));  // bit for bit
  EXPECT_EQ(a.analyser.inputPeak(), peak);
  EXPECT_EQ(peak, 9000.0f / 32768.0f) << "negative samples never raise the peak";
  // The device lives on the recording thread, from its opening to its closing.
  EXPECT_NE(script.openThread(), std::this_thread::get_id());
  EXPECT_EQ(script.closeThread(), script.openThread());
  EXPECT_TRUE(script.closed());
  EXPECT_EQ(script.faults(), std::vector<std::string>{});
}

// The thread ends by itself when the device does: it vanished after some buffers, or there was
// none to open. The analysis keeps what it was handed, and a stop then has nothing to wait for.
struct EndingCase {
  const char* name;
  bool missing;
  int buffersBefore;
};

class RecordingThreadEnding : public ::testing::TestWithParam<EndingCase> {};

TEST_P(RecordingThreadEnding, EndsByItselfKeepingWhatItHeard) {
  const EndingCase& c = GetParam();
  InputScript script;
  if (c.missing) script.SetMissing();
  std::vector<Buffer> recorded;
  for (int i = 0; i < c.buffersBefore; ++i) {
    recorded.push_back(Sound(i));
    script.Add(recorded.back());
  }
  script.Vanish();
  Analysis a;
  VirtualClock clock;
  Microphone thread(a.analyser, script.opener(), clock.clock());
  script.WaitUntilGone();  // the thread's end drops the device
  EXPECT_TRUE(thread.finished());
  EXPECT_EQ(a.Snapshot(), Expected(c.missing ? std::vector<Buffer>{} : recorded));
  EXPECT_EQ(script.reads(), c.missing ? 0 : c.buffersBefore + 1);
  EXPECT_EQ(script.closed(), !c.missing);
  const std::uint32_t asked = clock.now;
  EXPECT_TRUE(thread.Stop());
  EXPECT_EQ(clock.now, asked) << "the stop waited for a thread that had ended";
  EXPECT_EQ(script.faults(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Endings, RecordingThreadEnding,
                         ::testing::Values(EndingCase{"DeviceVanished", false, 2},
                                           EndingCase{"VanishedAtOnce", false, 0},
                                           EndingCase{"NoDevice", true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RecordingThread, AStopInterruptsAWaitingReadAndClosesTheDeviceOnTheThread) {
  InputScript script;
  Analysis a;
  auto thread = std::make_unique<Microphone>(a.analyser, script.opener(), StillClock());
  script.Hear(Sound(0));  // and the next read waits for sound that does not come
  EXPECT_TRUE(thread->Stop());
  EXPECT_TRUE(thread->finished());
  EXPECT_TRUE(script.closed());
  EXPECT_EQ(script.closeThread(), script.openThread());
  EXPECT_TRUE(thread->Stop()) << "a second stop answers as the first";
  thread.reset();
  script.WaitUntilGone();
  EXPECT_EQ(a.Snapshot(), Expected({Sound(0)}));
  EXPECT_EQ(script.faults(), std::vector<std::string>{});
}

// The window's thread makes the recording thread and goes on: a device that takes its time to
// open (a sound server that does not answer) holds up only the recording thread.
TEST(RecordingThread, OpensTheDeviceOnItsOwnThreadWhileTheOwnerGoesOn) {
  InputScript script;
  script.Stick(InputScript::Step::Open);
  Analysis a;
  Microphone thread(a.analyser, script.opener(), StillClock());
  script.WaitUntilStuck();
  EXPECT_NE(script.openThread(), std::this_thread::get_id());
  EXPECT_FALSE(script.opened());
  // The priming is done before the device opens.
  EXPECT_EQ(a.Snapshot(), Expected({}));
  script.Release();
  script.Hear(Sound(4));
  EXPECT_EQ(a.Snapshot(), Expected({Sound(4)}));
}

// A device stuck inside its library, in the open or in a read, past the stop's deadline: the stop
// gives up after exactly 2000 ms and leaves the thread behind. The analysis may go at once; the
// thread, once the device lets go, touches it no more, closes the device and drops it.
class RecordingThreadStuck : public ::testing::TestWithParam<InputScript::Step> {};

TEST_P(RecordingThreadStuck, TheStopKeepsItsDeadlineAndTheThreadEndsLaterWithoutTheAnalysis) {
  InputScript script;
  script.Stick(GetParam());
  auto a = std::make_unique<Analysis>();
  VirtualClock clock;
  auto thread = std::make_unique<Microphone>(a->analyser, script.opener(), clock.clock());
  script.WaitUntilStuck();
  const std::uint32_t asked = clock.now;
  EXPECT_FALSE(thread->Stop());
  EXPECT_EQ(clock.now - asked, Microphone::kStopDeadlineMs);
  EXPECT_FALSE(thread->finished());
  thread.reset();
  const History heard = a->Snapshot();
  EXPECT_EQ(heard, Expected({}));
  a.reset();  // what the analysis wrote into is gone: the thread must not reach it
  script.Add(Sound(1));
  script.Release();
  script.WaitUntilGone();
  EXPECT_TRUE(script.closed());
  EXPECT_EQ(script.faults(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Steps, RecordingThreadStuck,
                         ::testing::Values(InputScript::Step::Open, InputScript::Step::Read),
                         [](const auto& info) {
                           return std::string(info.param == InputScript::Step::Open ? "InOpen"
                                                                                    : "InRead");
                         });

}  // namespace
}  // namespace pumo
