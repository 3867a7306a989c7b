// The voice analysis on the recording thread. Every 4096 mono samples the latest 8192 are windowed,
// transformed and summed into twelve octave bands; the bands are divided by their total, so the
// pet compares the shape of a voice, not its loudness. The pet's learnt voices were taken from
// rows computed exactly this way (single-precision sums and the single-precision 1/total), so
// the arithmetic is kept as it is rather than tidied into doubles.
#include "sound/voice.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <stdexcept>

namespace pumo {

void SpectrumHistory::Clear() {
  std::lock_guard<std::mutex> hold(lock_);
  values_.fill(0.0f);
}

void SpectrumHistory::CopyVoiceBands(float (&bands)[8]) const {
  std::lock_guard<std::mutex> hold(lock_);
  for (int b = 0; b < 8; ++b) bands[b] = values_[4 + b];
}

void SpectrumHistory::Copy(std::array<float, kValues>& out) const {
  std::lock_guard<std::mutex> hold(lock_);
  out = values_;
}

void SpectrumHistory::Push(const float (&bandSums)[kBands]) {
  std::lock_guard<std::mutex> hold(lock_);
  std::memmove(values_.data() + kBands, values_.data(),
               sizeof(float) * static_cast<std::size_t>(kValues - kBands));
  float total = 0.0f;
  for (int b = 0; b < kBands; ++b) {
    values_[b] = bandSums[b];
    total += bandSums[b];
  }
  // Silence stays a row of zeros: the pet then hears nothing rather than a made-up shape.
  if (total > 0.0f) {
    const float scale = 1.0f / total;
    for (int b = 0; b < kBands; ++b) values_[b] *= scale;
  }
}

namespace {

// The Hann window over the ring, written as a shifted sine: 0.5 + 0.5 sin(2 pi i / 8192 - pi/2).
// Kept in double precision so that each windowed sample is rounded once, when it is stored.
const std::array<double, VoiceAnalyser::kRing>& HannWindow() {
  static const auto window = [] {
    std::array<double, VoiceAnalyser::kRing> w{};
    const double pi = std::numbers::pi;
    for (int i = 0; i < VoiceAnalyser::kRing; ++i) {
      w[i] = 0.5 + 0.5 * std::sin(2.0 * pi * i / VoiceAnalyser::kRing - pi / 2.0);
    }
    return w;
  }();
  return window;
}

}  // namespace

VoiceAnalyser::VoiceAnalyser(Fft& fft, SpectrumHistory& history) : fft_(fft), history_(history) {
  // The transform reads `size` windowed samples and writes size / 2 bins into arrays made for
  // the ring's 8192.
  if (fft.size() > kRing) throw std::invalid_argument("transform longer than the sample ring");
  HannWindow();  // built here, not on the recording thread's first step
}

void VoiceAnalyser::AnalyzeSound(const std::int16_t* input, std::int16_t* output, int frames) {
  std::memset(output, 0, static_cast<std::size_t>(frames) * 2 * sizeof(std::int16_t));
  AnalyzeSound(input, frames);
}

void VoiceAnalyser::AnalyzeSound(const std::int16_t* input, int frames) {
  int peak = 0;
  for (int f = 0; f < frames; ++f) {
    const int left = input[2 * f];
    const int right = input[2 * f + 1];
    if (left > peak) peak = left;
    if (right > peak) peak = right;
    // Integer division truncates toward zero.
    sampleRing_[ringIndex_] = static_cast<std::int16_t>((left + right) / 2);
    ringIndex_ = (ringIndex_ + 1) % kRing;
    if (ringIndex_ % (kRing / 2) == 0) SpectrumStep();
  }
  inputPeak_.store(static_cast<float>(peak) * (1.0f / 32768.0f), std::memory_order_relaxed);
}

void VoiceAnalyser::SpectrumStep() {
  const auto& window = HannWindow();
  // The oldest sample (at ringIndex_) first, the newest last.
  for (int i = 0; i < kRing; ++i) {
    const int s = sampleRing_[(ringIndex_ + i) % kRing];
    windowed_[i] = static_cast<float>(window[i] * s / 32768.0);
  }
  fft_.RealSpectrum(windowed_.data(), spectrum_.data());

  // Band b sums bins 2^b .. 2^(b+1) - 1; bin 0, the constant part, belongs to no band. Element
  // 0's imaginary part holds the Nyquist value, which is thus never read.
  float sums[SpectrumHistory::kBands];
  for (int b = 0; b < SpectrumHistory::kBands; ++b) {
    float sum = 0.0f;
    for (int k = 1 << b; k < (2 << b); ++k) {
      const double re = spectrum_[k].real(), im = spectrum_[k].imag();
      sum = static_cast<float>(sum + std::sqrt(re * re + im * im));
    }
    sums[b] = sum;
  }
  history_.Push(sums);
}

}  // namespace pumo
