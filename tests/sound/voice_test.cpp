// The voice analysis: the buffer's peak, the mono mix, the rhythm of the spectrum steps, the
// bands a signal lands in, and the history's ageing.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <numeric>
#include <ostream>
#include <string>
#include <vector>

#include "sound/voice.h"

namespace pumo {
namespace {

using Frame = std::array<int, 2>;  // left, right

std::vector<std::int16_t> Stereo(int frames, const std::function<Frame(int)>& frame) {
  std::vector<std::int16_t> samples(2 * static_cast<std::size_t>(frames));
  for (int f = 0; f < frames; ++f) {
    const Frame lr = frame(f);
    samples[2 * f] = static_cast<std::int16_t>(lr[0]);
    samples[2 * f + 1] = static_cast<std::int16_t>(lr[1]);
  }
  return samples;
}

// A tone at `hz` on both channels; frame numbers count from `from`, so that consecutive buffers
// continue one tone.
std::function<Frame(int)> Tone(double hz, double amplitude, int from = 0) {
  return [=](int f) {
    const int v =
        static_cast<int>(amplitude * std::sin(2 * std::numbers::pi * hz * (from + f) / 48000.0));
    return Frame{v, v};
  };
}

struct Analysis {
  Fft fft{8192};
  SpectrumHistory history;
  VoiceAnalyser analyser{fft, history};
  std::vector<std::int16_t> output;

  void Feed(const std::vector<std::int16_t>& input) {
    output.assign(input.size(), 0x5555);
    analyser.AnalyzeSound(input.data(), output.data(), static_cast<int>(input.size() / 2));
  }
  std::array<float, 12> Row(int r) const {
    std::array<float, SpectrumHistory::kValues> all;
    history.Copy(all);
    std::array<float, 12> row;
    std::copy_n(all.begin() + 12 * r, 12, row.begin());
    return row;
  }
};

std::string Show(const std::array<float, 12>& row) {
  std::string s;
  for (float v : row) s += std::to_string(v) + " ";
  return s;
}

TEST(VoiceAnalysis, PeakIsTheLargestPositiveSampleOfTheBufferInEitherChannel) {
  struct Case {
    const char* name;
    std::function<Frame(int)> frame;
    float peak;
  };
  // clang-format off
  const Case cases[] = {
      {"all negative", [](int f) { return Frame{-1 - f % 700, -32768}; }, 0.0f},
      {"full scale left", [](int f) { return Frame{f == 2500 ? 32767 : -5, 3}; }, 32767 / 32768.0f},
      {"full scale right, last frame", [](int f) { return Frame{100, f == 8191 ? 32767 : 0}; },
       32767 / 32768.0f},
      {"quiet", [](int f) { return Frame{f % 17, -(f % 300)}; }, 16 / 32768.0f},
  };
  // clang-format on
  Analysis a;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    a.Feed(Stereo(8192, c.frame));
    EXPECT_EQ(a.analyser.inputPeak(), c.peak);
    // The playback side plays silence.
    EXPECT_TRUE(
        std::all_of(a.output.begin(), a.output.end(), [](std::int16_t s) { return s == 0; }));
  }
}

struct MonoCase {
  const char* name;
  Frame odd, even;  // alternate frames
  int band;         // the band holding the whole row; -1: a silent row
};

void PrintTo(const MonoCase& c, std::ostream* os) { *os << c.name; }

class VoiceMono : public ::testing::TestWithParam<MonoCase> {};

// The mono sample (L + R) / 2 truncates toward zero: +1 and 0 give 0, -3 and 0 give -1. Frames
// that alternate between two such pairs make either silence or a pure +1/-1 alternation, which
// lies wholly in the top band; any other rounding leaves a constant part in band 0.
TEST_P(VoiceMono, MixTruncatesTowardZero) {
  const MonoCase& c = GetParam();
  Analysis a;
  a.Feed(Stereo(8192, [&](int f) { return f % 2 ? c.odd : c.even; }));
  const auto row = a.Row(0);
  SCOPED_TRACE(Show(row));
  for (int b = 0; b < 12; ++b) {
    if (c.band < 0) {
      EXPECT_EQ(row[b], 0.0f) << "band " << b;
    } else {
      EXPECT_NEAR(row[b], b == c.band ? 1.0 : 0.0, 1e-5) << "band " << b;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Pairs, VoiceMono,
                         ::testing::Values(MonoCase{"PlusOneLeft", {1, 0}, {-1, 0}, -1},
                                           MonoCase{"PlusOneRight", {0, 1}, {0, -1}, -1},
                                           MonoCase{"MinusThreeLeft", {-3, 0}, {2, 0}, 11},
                                           MonoCase{"MinusThreeRight", {0, -3}, {0, 2}, 11}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VoiceAnalysis, SignalsLandInTheirBandsAndEachRowSumsToOne) {
  struct Case {
    const char* name;
    std::function<Frame(int)> frame;
    int band;
    double share;  // at least this much of the row
  };
  // clang-format off
  const Case cases[] = {
      // The Hann window leaves an offset only in bins 0 and 1; bin 0 belongs to no band.
      {"offset", [](int) { return Frame{1000, 1000}; }, 0, 0.9999},
      {"1000 Hz", Tone(1000, 12000), 7, 0.99},
      {"440 Hz on the left only", [](int f) { return Frame{Tone(440, 9000)(f)[0], 0}; }, 6, 0.99},
      {"6 kHz", Tone(6500, 3000), 10, 0.99},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Analysis a;
    a.Feed(Stereo(8192, c.frame));
    const auto row = a.Row(0);  // over the whole buffer
    SCOPED_TRACE(Show(row));
    EXPECT_GE(row[c.band], c.share);
    EXPECT_NEAR(std::accumulate(row.begin(), row.end(), 0.0), 1.0, 1e-6);
  }
}

TEST(VoiceAnalysis, StepsRunAtEveryMultipleOf4096FramesWhateverTheBufferLengths) {
  struct Case {
    const char* name;
    std::vector<int> buffers;  // frames per call
    int steps;
  };
  // clang-format off
  const Case cases[] = {
      {"one buffer of 8192", {8192}, 2},
      {"4095 frames", {4095}, 0},
      {"4095 then 1", {4095, 1}, 1},
      {"three of 3000", {3000, 3000, 3000}, 2},
      {"three buffers of 8192", {8192, 8192, 8192}, 6},
      {"eight buffers of 8192: the marked row is gone", {8192, 8192, 8192, 8192, 8192, 8192, 8192, 8192}, 16},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Analysis a;
    // A marked row shows how far the history has aged.
    float marker[12] = {};
    marker[3] = 1.0f;
    a.history.Push(marker);
    int from = 0;
    for (int frames : c.buffers) {
      a.Feed(Stereo(frames, Tone(1000, 8000, from)));
      from += frames;
    }
    int markedRow = -1;
    for (int r = 0; r < 16; ++r) {
      if (a.Row(r)[3] == 1.0f) markedRow = r;
    }
    EXPECT_EQ(markedRow, c.steps < 16 ? c.steps : -1);
    // Every new row holds the tone.
    for (int r = 0; r < std::min(c.steps, 16); ++r) EXPECT_GT(a.Row(r)[7], 0.5) << "row " << r;
  }
}

// After six silent priming buffers the first recorded buffer's first step windows 4096 zeros
// followed by its first 4096 samples: a 500 Hz stretch, then a 4 kHz stretch. The zeros take the
// window's rising half, so the 500 Hz stretch, at its middle, weighs far more than the 4 kHz
// stretch at its falling end; the other way round the 4 kHz stretch would win.
TEST(VoiceAnalysis, FirstStepAfterPrimingCoversTheLastZerosAndTheFirstRecordedSamples) {
  auto recorded = [](int f) { return f < 2048 ? Tone(500, 10000)(f) : Tone(4000, 10000)(f); };
  Analysis primed;
  for (int i = 0; i < 6; ++i) primed.Feed(Stereo(8192, [](int) { return Frame{0, 0}; }));
  std::array<float, SpectrumHistory::kValues> all;
  primed.history.Copy(all);
  EXPECT_TRUE(std::all_of(all.begin(), all.end(), [](float v) { return v == 0.0f; }));
  EXPECT_EQ(primed.analyser.inputPeak(), 0.0f);

  primed.Feed(Stereo(8192, recorded));
  const auto first = primed.Row(1);
  SCOPED_TRACE(Show(first));
  EXPECT_GT(first[6], 1.5 * first[9]);

  // The same window built directly: 4096 zero frames and then the recorded ones, so that the
  // step after 8192 frames sees them in that order.
  Analysis direct;
  direct.Feed(Stereo(8192, [&](int f) { return f < 4096 ? Frame{0, 0} : recorded(f - 4096); }));
  EXPECT_EQ(first, direct.Row(0));
}

TEST(SpectrumHistory, PushAgesTheRowsAndScalesTheNewOneToATotalOfOne) {
  SpectrumHistory history;
  const float loud[12] = {1, 1, 2, 0, 0, 0, 4, 0, 0, 0, 0, 0};
  const float silent[12] = {};
  history.Push(loud);
  history.Push(silent);
  std::array<float, SpectrumHistory::kValues> all;
  history.Copy(all);
  for (int b = 0; b < 12; ++b) {
    EXPECT_EQ(all[b], 0.0f);
    EXPECT_FLOAT_EQ(all[12 + b], loud[b] * 0.125f);
  }
  float bands[8];
  history.Push(loud);
  history.CopyVoiceBands(bands);
  EXPECT_FLOAT_EQ(bands[2], 0.5f);  // band 6
  EXPECT_EQ(bands[0], 0.0f);
  history.Clear();
  history.Copy(all);
  EXPECT_TRUE(std::all_of(all.begin(), all.end(), [](float v) { return v == 0.0f; }));
}

}  // namespace
}  // namespace pumo
