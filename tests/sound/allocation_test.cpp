// The analysis of a buffer, transforms included, allocates no memory: it runs on the wave thread
// for every buffer. Every allocation of this test program is counted.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sound/voice.h"
#include "tests/support/count_allocations.h"

namespace pumo {
namespace {

TEST(SoundAllocation, AnalysingABufferAllocatesNothing) {
  TFFT fft(8192);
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

}  // namespace
}  // namespace pumo
