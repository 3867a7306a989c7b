// The voice analysis of one 8192-frame buffer (170.7 ms of sound at 48000 Hz): the mono mix, two
// spectrum steps with their transforms, and the history update. It runs on the wave thread for
// every buffer, so it must stay a small share of the buffer's duration; the figure to watch is
// the time per buffer against 1.7 ms (1 %).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include "sound/voice.h"

namespace {

constexpr int kFrames = 8192;

// A voice-like buffer: a few harmonics of 220 Hz with some noise, different in each channel.
std::vector<std::int16_t> Voice() {
  std::mt19937 random(11);
  std::normal_distribution<double> noise(0, 300);
  std::vector<std::int16_t> samples(2 * kFrames);
  for (int f = 0; f < kFrames; ++f) {
    double v = 0;
    for (int h = 1; h <= 6; ++h)
      v += 4000.0 / h * std::sin(2 * std::numbers::pi * 220 * h * f / 48000.0);
    samples[2 * f] = static_cast<std::int16_t>(v + noise(random));
    samples[2 * f + 1] = static_cast<std::int16_t>(0.8 * v + noise(random));
  }
  return samples;
}

void BM_AnalyzeSound(benchmark::State& state) {
  pumo::Fft fft(kFrames);
  pumo::SpectrumHistory history;
  pumo::VoiceAnalyser analyser(fft, history);
  const std::vector<std::int16_t> input = Voice();
  std::vector<std::int16_t> output(input.size());
  for (auto _ : state) {
    analyser.AnalyzeSound(input.data(), output.data(), kFrames);
    benchmark::DoNotOptimize(output.data());
    benchmark::ClobberMemory();
  }
  // Seconds of sound analysed per second: 100 means the analysis takes 1 % of the buffer's time.
  state.counters["x_realtime"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kFrames / 48000.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AnalyzeSound)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
