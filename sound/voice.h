#pragma once
// The voice analysis: the microphone stream becomes a rolling history of the relative loudness
// of twelve octave bands, which the pet compares with the voices it has learnt, and the peak of
// the latest buffer, which the settings dialog's level meter shows. It runs on the recording
// thread (sound/microphone); the history is shared with the tick under one lock.
#include <array>
#include <atomic>
#include <complex>
#include <cstdint>
#include <mutex>

#include "sound/fft.h"

namespace pumo {

// 16 rows of 12 bands, element 12 * r + b, row 0 the newest. After a step with any signal a
// row's 12 values sum to 1; a step over silence leaves a row of zeros.
class SpectrumHistory {
 public:
  static constexpr int kRows = 16, kBands = 12, kValues = kRows * kBands;

  void Clear();
  // Bands 4 to 11 of the newest row (93.75 Hz to 24 kHz): what the pet hears this tick.
  void CopyVoiceBands(float (&bands)[8]) const;
  // The whole history, for the sound view.
  void Copy(std::array<float, kValues>& out) const;
  // Ages the history by one row and writes the new row 0 from the band sums, normalised to a
  // total of 1 when the total is above 0 (all under the lock).
  void Push(const float (&bandSums)[kBands]);

 private:
  mutable std::mutex lock_;
  std::array<float, kValues> values_{};  // guarded by lock_
};

// The analyser's own state and its two outputs. AnalyzeSound runs on the recording thread alone;
// the history and the peak are read from other threads.
class VoiceAnalyser {
 public:
  static constexpr int kRing = 8192;

  VoiceAnalyser(Fft& fft, SpectrumHistory& history);

  // One buffer of `frames` stereo frames (left, right): feeds the mono samples (L + R) / 2,
  // truncated toward zero, into the ring of 8192, runs a spectrum step each time the ring index
  // reaches a multiple of 4096, and sets the peak to the largest positive sample / 32768
  // (negative samples never raise it).
  void AnalyzeSound(const std::int16_t* input, int frames);
  // The same, and fills `output` (`frames` stereo frames) with silence: the form of a device that
  // plays while it records, which the analysis's tests and benchmark still drive.
  void AnalyzeSound(const std::int16_t* input, std::int16_t* output, int frames);
  float inputPeak() const { return inputPeak_.load(std::memory_order_relaxed); }

 private:
  void SpectrumStep();

  Fft& fft_;
  SpectrumHistory& history_;
  std::atomic<float> inputPeak_{0.0f};
  // The recording thread's alone.
  std::array<std::int16_t, kRing> sampleRing_{};
  int ringIndex_ = 0;
  std::array<float, kRing> windowed_{};
  std::array<std::complex<float>, kRing / 2> spectrum_{};
};

}  // namespace pumo
