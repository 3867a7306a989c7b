// The analysis of a buffer, transforms included, and the recording thread's loop around it
// allocate no memory: they run for every buffer. Every allocation of this test program is
// counted, on every thread.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sound/microphone.h"
#include "sound/voice.h"
#include "tests/sound/scripted_input.h"
#include "tests/support/count_allocations.h"

namespace pumo {
namespace {

TEST(SoundAllocation, AnalysingABufferAllocatesNothing) {
  Fft fft(8192);
  SpectrumHistory history;
  VoiceAnalyser analyser(fft, history);
  std::vector<std::int16_t> input(2 * 8192), output(input.size());
  for (std::size_t i = 0; i < input.size(); ++i) {
    input[i] = static_cast<std::int16_t>(9000 * std::sin(0.05 * static_cast<double>(i)));
  }
  analyser.AnalyzeSound(input.data(), output.data(), 8192);
  const long before = testing::allocations;
  ASSERT_GT(before, 0);  // the counting works
  for (int n = 0; n < 3; ++n) analyser.AnalyzeSound(input.data(), output.data(), 8192);
  EXPECT_EQ(testing::allocations - before, 0);
}

// The scripted microphone allocates nothing in its reads, so whatever is counted between the
// second buffer and the sixth is the loop's own.
TEST(SoundAllocation, TheRecordingLoopAllocatesNothing) {
  Fft fft(8192);
  SpectrumHistory history;
  VoiceAnalyser analyser(fft, history);
  testing::InputScript script;
  for (int n = 0; n < 6; ++n) {
    std::vector<std::int16_t> buffer(2 * 8192);
    for (std::size_t i = 0; i < buffer.size(); ++i)
      buffer[i] = static_cast<std::int16_t>(9000 * std::sin(0.05 * static_cast<double>(i + n)));
    script.Add(std::move(buffer));
  }
  Microphone thread(analyser, script.opener(), RecordingClock{[] { return 0u; }, nullptr});
  script.WaitForReads(2);
  const long before = testing::allocations;
  script.WaitForReads(7);  // six buffers read and analysed, the seventh read waits
  EXPECT_EQ(testing::allocations - before, 0);
  EXPECT_GT(analyser.inputPeak(), 0.25f);
}

}  // namespace
}  // namespace pumo
