#pragma once
// The forward discrete Fourier transform that the voice analysis applies to each window of
// microphone samples: X[k] = sum over n of x[n] * e^(-2 pi i k n / N), natural order, no
// scaling in Transform. The size is the largest power of two not above the length asked for.
#include <complex>
#include <vector>

namespace pumo {

class Fft {
 public:
  // n >= 2. log2Size is the number of times n can be halved while it is greater than 1 (8192
  // gives 13, 6000 gives 12); size is 2^log2Size.
  explicit Fft(int n);
  virtual ~Fft() = default;
  Fft(const Fft&) = delete;
  Fft& operator=(const Fft&) = delete;

  int size() const { return size_; }
  int log2Size() const { return log2Size_; }
  // 3 * size entries: entry i is (cos(i * theta), sin(i * theta)) in double precision, with
  // theta = atan(1) * -2 / size rounded to single precision first. Entry 4k is the DFT factor
  // e^(-2 pi i k / N).
  const std::vector<std::complex<double>>& twiddles() const { return twiddles_; }

  // In place over `size` complex values. The passes use a buffer of the calling thread, made
  // on its first call, so calls from several threads at once are safe.
  void Transform(std::complex<double>* data) const;
  // `size` real samples in; size / 2 complex values out, each X[k] / N in single precision,
  // except that element 0's imaginary part holds X[N/2] / N (the Nyquist value; for real input
  // X[0] and X[N/2] are both real). Not safe to call from two threads at once: the work buffer
  // is the object's.
  void RealSpectrum(const float* input, std::complex<float>* output);

 private:
  int size_ = 0;
  int log2Size_ = 0;
  std::vector<std::complex<double>> twiddles_;
  // Derived from twiddles_ once, so that the passes read their factors contiguously.
  std::vector<double> passTwiddles_;   // per pass: real and imaginary lanes of W^p, W^2p, W^3p
  std::vector<double> splitTwiddles_;  // W^k for k < size / 2: real lane, imaginary lane
  // The two buffers of RealSpectrum's half-size transform, each a real lane then an imaginary
  // lane; kept so that a call allocates nothing.
  std::vector<double> work_;
};

}  // namespace pumo
