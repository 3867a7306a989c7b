// The transform runs on the wave thread twice per buffer of 8192 frames, so it is built for
// speed: a radix-4 decimation-in-time transform over precomputed, contiguous per-pass factors,
// written as plain loops over separate real and imaginary lanes that the compiler turns into
// vector code. The real spectrum packs the N real samples into N/2 complex points and splits the
// half-size result apart, which halves the work. Every factor is read from the object's own table
// (whose angle step is rounded to single precision), so both entry points agree with a direct
// evaluation of the sum over that table to within rounding.
#include "sound/fft.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace pumo {
namespace {

// A run of complex values addressed as a real and an imaginary lane whose consecutive elements
// are S doubles apart: S = 1 for the split lanes of the real spectrum's work buffer, S = 2 for
// the caller's interleaved (real, imaginary) pairs.
template <int S>
struct Lanes {
  double* re;
  double* im;
};

// The first pass over 2 or 4 neighbours, whose factors are all 1 or -i.
template <int S>
void FirstPass(Lanes<S> x, int n, int log2n) {
  double* __restrict re = x.re;
  double* __restrict im = x.im;
  if (log2n % 2 == 1) {
    for (int b = 0; b < n; b += 2) {
      const double ar = re[b * S], ai = im[b * S];
      const double br = re[(b + 1) * S], bi = im[(b + 1) * S];
      re[b * S] = ar + br;
      im[b * S] = ai + bi;
      re[(b + 1) * S] = ar - br;
      im[(b + 1) * S] = ai - bi;
    }
    return;
  }
  // In bit-reversed order the four neighbours are the residues 0, 2, 1 and 3 modulo 4.
  for (int b = 0; b < n; b += 4) {
    const double r0 = re[b * S], i0 = im[b * S];
    const double r2 = re[(b + 1) * S], i2 = im[(b + 1) * S];
    const double r1 = re[(b + 2) * S], i1 = im[(b + 2) * S];
    const double r3 = re[(b + 3) * S], i3 = im[(b + 3) * S];
    const double t0r = r0 + r2, t0i = i0 + i2, t1r = r0 - r2, t1i = i0 - i2;
    const double t2r = r1 + r3, t2i = i1 + i3, t3r = r1 - r3, t3i = i1 - i3;
    re[b * S] = t0r + t2r;
    im[b * S] = t0i + t2i;
    re[(b + 1) * S] = t1r + t3i;
    im[(b + 1) * S] = t1i - t3r;
    re[(b + 2) * S] = t0r - t2r;
    im[(b + 2) * S] = t0i - t2i;
    re[(b + 3) * S] = t1r - t3i;
    im[(b + 3) * S] = t1i + t3r;
  }
}

// One radix-4 pass that joins, in every block of `span` values, four transforms of span / 4
// into one. The quarters hold the residues 0, 2, 1, 3 (the input is in binary bit-reversed
// order); `w` holds W^j, W^2j and W^3j of W = e^(-2 pi i / span) as six lanes of span / 4.
template <int S>
void Radix4Pass(Lanes<S> x, int n, int span, const double* w) {
  const int q = span / 4;
  const double* __restrict w1r = w;
  const double* __restrict w1i = w + q;
  const double* __restrict w2r = w + 2 * q;
  const double* __restrict w2i = w + 3 * q;
  const double* __restrict w3r = w + 4 * q;
  const double* __restrict w3i = w + 5 * q;
  for (int b = 0; b < n; b += span) {
    // The four quarters never overlap, so the loop has no carried dependence.
    double* __restrict ar = x.re + b * S;
    double* __restrict ai = x.im + b * S;
    double* __restrict br = x.re + (b + q) * S;
    double* __restrict bi = x.im + (b + q) * S;
    double* __restrict cr = x.re + (b + 2 * q) * S;
    double* __restrict ci = x.im + (b + 2 * q) * S;
    double* __restrict dr = x.re + (b + 3 * q) * S;
    double* __restrict di = x.im + (b + 3 * q) * S;
#pragma GCC ivdep
    for (int j = 0; j < q; ++j) {
      const int k = j * S;
      // f1 = W^j C, f2 = W^2j B, f3 = W^3j D.
      const double f1r = cr[k] * w1r[j] - ci[k] * w1i[j];
      const double f1i = cr[k] * w1i[j] + ci[k] * w1r[j];
      const double f2r = br[k] * w2r[j] - bi[k] * w2i[j];
      const double f2i = br[k] * w2i[j] + bi[k] * w2r[j];
      const double f3r = dr[k] * w3r[j] - di[k] * w3i[j];
      const double f3i = dr[k] * w3i[j] + di[k] * w3r[j];
      const double t0r = ar[k] + f2r, t0i = ai[k] + f2i;
      const double t1r = ar[k] - f2r, t1i = ai[k] - f2i;
      const double t2r = f1r + f3r, t2i = f1i + f3i;
      const double t3r = f1r - f3r, t3i = f1i - f3i;
      ar[k] = t0r + t2r;
      ai[k] = t0i + t2i;
      cr[k] = t0r - t2r;
      ci[k] = t0i - t2i;
      br[k] = t1r + t3i;  // t1 - i t3
      bi[k] = t1i - t3r;
      dr[k] = t1r - t3i;  // t1 + i t3
      di[k] = t1i + t3r;
    }
  }
}

// Where the factors of the pass of span L begin in the pass table: the passes of spans 4, 8,
// ..., L / 2 before it take 6 * L' / 4 doubles each.
std::size_t PassOffset(int span) { return static_cast<std::size_t>(span) * 3 / 2 - 6; }

// The passes after the bit-reversed order is in place: the result is in natural order.
template <int S>
void Passes(Lanes<S> x, int n, const std::vector<double>& passTwiddles) {
  if (n < 2) return;
  int log2n = 0;
  while ((1 << log2n) < n) ++log2n;
  FirstPass(x, n, log2n);
  for (int span = log2n % 2 == 1 ? 8 : 16; span <= n; span *= 4)
    Radix4Pass(x, n, span, passTwiddles.data() + PassOffset(span));
}

}  // namespace

TFFT::TFFT(int n) {
  while (n > 1) {
    n /= 2;
    ++log2Size_;
  }
  size_ = 1 << log2Size_;
  const int N = size_;
  const float theta = static_cast<float>(std::atan(1.0) * -2.0 / N);
  twiddles_.resize(static_cast<std::size_t>(3) * N);
  for (int i = 0; i < 3 * N; ++i) {
    const double a = i * static_cast<double>(theta);
    twiddles_[i] = {std::cos(a), std::sin(a)};
  }

  // Binary bit reversal over log2Size bits; the half-size transform uses it shifted by one.
  bitReverse_.resize(N);
  for (int i = 0; i < N; ++i) {
    std::uint32_t r = 0;
    for (int b = 0; b < log2Size_; ++b)
      if (i & (1 << b)) r |= 1u << (log2Size_ - 1 - b);
    bitReverse_[i] = r;
  }

  // The radix-4 passes of span L = 4q use W_L^j = W_N^(j N / L), table entry 4 j N / L, for
  // j < q, and its square and cube: the cube's entry stays below 3 N.
  passTwiddles_.assign(N >= 4 ? static_cast<std::size_t>(3) * N - 6 : 0, 0.0);
  for (int span = 4; span <= N; span *= 2) {
    const int q = span / 4;
    const int step = 4 * (N / span);
    double* w = passTwiddles_.data() + PassOffset(span);
    for (int j = 0; j < q; ++j)
      for (int m = 1; m <= 3; ++m) {
        const std::complex<double> f = twiddles_[static_cast<std::size_t>(m) * j * step];
        w[(2 * m - 2) * q + j] = f.real();
        w[(2 * m - 1) * q + j] = f.imag();
      }
  }

  // The split of the half-size transform into the real spectrum uses W_N^k, entry 4k, for
  // k < N / 4.
  const int quarter = N / 4;
  splitTwiddles_.resize(2 * static_cast<std::size_t>(quarter));
  for (int k = 0; k < quarter; ++k) {
    splitTwiddles_[k] = twiddles_[4 * static_cast<std::size_t>(k)].real();
    splitTwiddles_[quarter + k] = twiddles_[4 * static_cast<std::size_t>(k)].imag();
  }
  work_.resize(N);
}

void TFFT::Transform(std::complex<double>* data) const {
  const int N = size_;
  // std::complex<double> is laid out as an array of two doubles, real then imaginary.
  double* d = reinterpret_cast<double*>(data);
  for (int i = 0; i < N; ++i) {
    const int j = static_cast<int>(bitReverse_[i]);
    if (i < j) std::swap(data[i], data[j]);
  }
  Passes(Lanes<2>{d, d + 1}, N, passTwiddles_);
}

void TFFT::RealSpectrum(const float* input, std::complex<float>* output) {
  // z[m] = x[2m] + i x[2m+1] over M = N / 2 points, stored straight into bit-reversed order.
  const int M = size_ / 2;
  double* __restrict zr = work_.data();
  double* __restrict zi = work_.data() + M;
  for (int m = 0; m < M; ++m) {
    const std::uint32_t r = bitReverse_[m] >> 1;
    zr[r] = input[2 * m];
    zi[r] = input[2 * m + 1];
  }
  Passes(Lanes<1>{zr, zi}, M, passTwiddles_);

  // With Z the transform of z, E = (Z[k] + conj Z[M-k]) / 2 is the transform of the even
  // samples and O = (Z[k] - conj Z[M-k]) / 2i that of the odd ones; X[k] = E + W^k O and
  // X[M-k] = conj(E - W^k O). The scale 1/N is folded into the halving.
  const double h = 0.5 / size_;
  const double inv = 1.0 / size_;
  float* __restrict out = reinterpret_cast<float*>(output);
  const double* __restrict wr = splitTwiddles_.data();
  const double* __restrict wi = splitTwiddles_.data() + size_ / 4;
  out[0] = static_cast<float>((zr[0] + zi[0]) * inv);
  out[1] = static_cast<float>((zr[0] - zi[0]) * inv);  // the Nyquist value X[N/2]
  for (int k = 1; k < M / 2; ++k) {
    const double a = zr[k], b = zi[k], c = zr[M - k], d = zi[M - k];
    const double er = h * (a + c), ei = h * (b - d);
    const double orr = h * (b + d), oi = h * (c - a);
    const double pr = wr[k] * orr - wi[k] * oi;
    const double pi = wr[k] * oi + wi[k] * orr;
    out[2 * k] = static_cast<float>(er + pr);
    out[2 * k + 1] = static_cast<float>(ei + pi);
    out[2 * (M - k)] = static_cast<float>(er - pr);
    out[2 * (M - k) + 1] = static_cast<float>(pi - ei);
  }
  if (M >= 2) {
    // X[N/4] = conj Z[M/2], as W^(N/4) = -i.
    out[M] = static_cast<float>(zr[M / 2] * inv);
    out[M + 1] = static_cast<float>(-zi[M / 2] * inv);
  }
}

}  // namespace pumo
