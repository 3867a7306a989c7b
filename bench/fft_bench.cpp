// The voice analysis's transform against FFTW at its size: the real spectrum of 8192 samples,
// and the complex transform, beside FFTW's complex and real-input transforms of the same size,
// each planned by measurement outside the timed loop.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <complex>
#include <random>
#include <vector>

#include "sound/fft.h"

namespace {

constexpr int kSize = 8192;

std::vector<double> Noise(int count) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> uniform(-1, 1);
  std::vector<double> v(count);
  for (double& x : v) x = uniform(random);
  return v;
}

void BM_RealSpectrum(benchmark::State& state) {
  pumo::Fft fft(kSize);
  const std::vector<double> noise = Noise(kSize);
  const std::vector<float> input(noise.begin(), noise.end());
  std::vector<std::complex<float>> output(kSize / 2);
  for (auto _ : state) {
    fft.RealSpectrum(input.data(), output.data());
    benchmark::DoNotOptimize(output.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RealSpectrum);

// In place, so each round starts from a fresh copy of the input, made outside the timing.
void BM_Transform(benchmark::State& state) {
  const pumo::Fft fft(kSize);
  const std::vector<double> noise = Noise(2 * kSize);
  std::vector<std::complex<double>> source(kSize), data(kSize);
  for (int i = 0; i < kSize; ++i) source[i] = {noise[2 * i], noise[2 * i + 1]};
  for (auto _ : state) {
    state.PauseTiming();
    data = source;
    state.ResumeTiming();
    fft.Transform(data.data());
    benchmark::DoNotOptimize(data.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Transform);

// FFTW's arrays, freed with fftw_free.
template <typename T>
struct FftwArray {
  explicit FftwArray(int count) : data(static_cast<T*>(fftw_malloc(sizeof(T) * count))) {}
  ~FftwArray() { fftw_free(data); }
  FftwArray(const FftwArray&) = delete;
  FftwArray& operator=(const FftwArray&) = delete;
  T* data;
};

void BM_FftwComplex(benchmark::State& state) {
  FftwArray<fftw_complex> in(kSize), out(kSize);
  // Planning by measurement overwrites the arrays, so the input is filled afterwards.
  fftw_plan plan = fftw_plan_dft_1d(kSize, in.data, out.data, FFTW_FORWARD, FFTW_MEASURE);
  const std::vector<double> noise = Noise(kSize);
  for (int i = 0; i < kSize; ++i) {
    in.data[i][0] = noise[i];
    in.data[i][1] = 0;
  }
  for (auto _ : state) {
    fftw_execute(plan);
    benchmark::DoNotOptimize(out.data);
    benchmark::ClobberMemory();
  }
  fftw_destroy_plan(plan);
}
BENCHMARK(BM_FftwComplex);

void BM_FftwReal(benchmark::State& state) {
  FftwArray<double> in(kSize);
  FftwArray<fftw_complex> out(kSize / 2 + 1);
  fftw_plan plan = fftw_plan_dft_r2c_1d(kSize, in.data, out.data, FFTW_MEASURE);
  const std::vector<double> noise = Noise(kSize);
  for (int i = 0; i < kSize; ++i) in.data[i] = noise[i];
  for (auto _ : state) {
    fftw_execute(plan);
    benchmark::DoNotOptimize(out.data);
    benchmark::ClobberMemory();
  }
  fftw_destroy_plan(plan);
}
BENCHMARK(BM_FftwReal);

}  // namespace

BENCHMARK_MAIN();
