// The transform runs on the recording thread twice per buffer of 8192 frames, so it is built for
// speed:
// - a radix-4 Stockham transform keeps every pass in natural order, so there is no
//   bit-reversal shuffle, whose scattered accesses would cost as much as all the arithmetic;
// - the real and imaginary parts live in separate lanes and the passes work on several columns
//   at a time in vectors of doubles, with contiguous, precomputed factors;
// - the real spectrum packs the N real samples into N/2 complex points and splits the
//   half-size result apart, which halves the work;
// - on processors with AVX2 and FMA the same code runs compiled for them (one vector per
//   register and fused multiply-adds), chosen once at run time.
// Every factor is read from the object's own table (whose angle step is rounded to single
// precision), so both entry points agree with the sum over that table to within rounding.
#include "sound/fft.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>

namespace pumo {
namespace {

#define PUMO_FFT_INLINE inline __attribute__((always_inline))

// Vectors of L doubles and of L floats, for the two builds: L = 2 doubles fill an SSE2
// register, which every x86-64 processor has; L = 4 fill an AVX register.
template <int L>
struct Vec;
template <>
struct Vec<2> {
  typedef double D __attribute__((vector_size(16)));
  typedef float F __attribute__((vector_size(8)));
};
template <>
struct Vec<4> {
  typedef double D __attribute__((vector_size(32)));
  typedef float F __attribute__((vector_size(16)));
};
typedef Vec<2>::D D2;
typedef Vec<4>::D D4;

template <typename V>
PUMO_FFT_INLINE V Load(const void* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <typename V>
PUMO_FFT_INLINE void Store(void* p, V v) {
  std::memcpy(p, &v, sizeof v);
}
template <typename V>
PUMO_FFT_INLINE V Splat(double x) {
  V v;
  for (std::size_t i = 0; i < sizeof v / sizeof x; ++i) v[i] = x;
  return v;
}

PUMO_FFT_INLINE D2 Reverse(D2 v) { return __builtin_shufflevector(v, v, 1, 0); }
PUMO_FFT_INLINE D4 Reverse(D4 v) { return __builtin_shufflevector(v, v, 3, 2, 1, 0); }
// The even and the odd elements of the pair (a, b) read as one run.
PUMO_FFT_INLINE D2 Evens(D2 a, D2 b) { return __builtin_shufflevector(a, b, 0, 2); }
PUMO_FFT_INLINE D2 Odds(D2 a, D2 b) { return __builtin_shufflevector(a, b, 1, 3); }
PUMO_FFT_INLINE D4 Evens(D4 a, D4 b) { return __builtin_shufflevector(a, b, 0, 2, 4, 6); }
PUMO_FFT_INLINE D4 Odds(D4 a, D4 b) { return __builtin_shufflevector(a, b, 1, 3, 5, 7); }
// a[0] b[0] a[1] b[1] ..., the first half and the second half of the run.
PUMO_FFT_INLINE D2 ZipLow(D2 a, D2 b) { return __builtin_shufflevector(a, b, 0, 2); }
PUMO_FFT_INLINE D2 ZipHigh(D2 a, D2 b) { return __builtin_shufflevector(a, b, 1, 3); }
PUMO_FFT_INLINE D4 ZipLow(D4 a, D4 b) { return __builtin_shufflevector(a, b, 0, 4, 1, 5); }
PUMO_FFT_INLINE D4 ZipHigh(D4 a, D4 b) { return __builtin_shufflevector(a, b, 2, 6, 3, 7); }

// Stores c0[i], c1[i], c2[i], c3[i] at y + 4i for every lane i.
PUMO_FFT_INLINE void StoreRows(double* y, D2 c0, D2 c1, D2 c2, D2 c3) {
  Store(y, ZipLow(c0, c1));
  Store(y + 2, ZipLow(c2, c3));
  Store(y + 4, ZipHigh(c0, c1));
  Store(y + 6, ZipHigh(c2, c3));
}
PUMO_FFT_INLINE void StoreRows(double* y, D4 c0, D4 c1, D4 c2, D4 c3) {
  const D4 t0 = __builtin_shufflevector(c0, c1, 0, 4, 2, 6);
  const D4 t1 = __builtin_shufflevector(c0, c1, 1, 5, 3, 7);
  const D4 t2 = __builtin_shufflevector(c2, c3, 0, 4, 2, 6);
  const D4 t3 = __builtin_shufflevector(c2, c3, 1, 5, 3, 7);
  Store(y, __builtin_shufflevector(t0, t2, 0, 1, 4, 5));
  Store(y + 4, __builtin_shufflevector(t1, t3, 0, 1, 4, 5));
  Store(y + 8, __builtin_shufflevector(t0, t2, 2, 3, 6, 7));
  Store(y + 12, __builtin_shufflevector(t1, t3, 2, 3, 6, 7));
}

// n complex values as a real and an imaginary lane.
struct Lanes {
  double* re;
  double* im;
};

// The radix-4 butterfly of one column, for scalars or vectors: the quartet a, b, c, d becomes
// a + b + c + d, (a - c) - i (b - d), (a + c) - (b + d) and (a - c) + i (b - d), the last three
// still to be rotated.
template <typename T>
struct Quartet {
  T r[4], i[4];
};

template <typename T>
PUMO_FFT_INLINE Quartet<T> Butterfly(const Quartet<T>& x) {
  const T spr = x.r[0] + x.r[2], spi = x.i[0] + x.i[2];
  const T smr = x.r[0] - x.r[2], smi = x.i[0] - x.i[2];
  const T tpr = x.r[1] + x.r[3], tpi = x.i[1] + x.i[3];
  const T tmr = x.r[1] - x.r[3], tmi = x.i[1] - x.i[3];
  Quartet<T> y;
  y.r[0] = spr + tpr;
  y.i[0] = spi + tpi;
  y.r[1] = smr + tmi;
  y.i[1] = smi - tmr;
  y.r[2] = spr - tpr;
  y.i[2] = spi - tpi;
  y.r[3] = smr - tmi;
  y.i[3] = smi + tmr;
  return y;
}

// (re, im) times (wr, wi), in place.
template <typename T, typename W>
PUMO_FFT_INLINE void Rotate(T& re, T& im, W wr, W wi) {
  const T r = re * wr - im * wi;
  im = re * wi + im * wr;
  re = r;
}

// Where the factors of the pass of length n begin in the pass table: the passes of lengths 4,
// 8, ..., n / 2 before it take 6 * n' / 4 doubles each (W^p, W^2p, W^3p as real and imaginary
// lanes of n / 4).
std::size_t PassOffset(int n) { return static_cast<std::size_t>(n) * 3 / 2 - 6; }

// One radix-4 Stockham pass, one element at a time, for the small sizes: the data holds
// `stride` interleaved transforms of length n; the pass splits each into four of length n / 4.
// Element q + stride * (p + j * n / 4) of x goes, with the others of its quartet, to elements
// q + stride * (4p + j') of y, rotated by W^(j' p) with W = e^(-2 pi i / n).
PUMO_FFT_INLINE void ScalarRadix4Pass(Lanes x, Lanes y, int n, int stride, const double* w) {
  const int m = n / 4;
  for (int p = 0; p < m; ++p)
    for (int q = 0; q < stride; ++q) {
      Quartet<double> in;
      for (int j = 0; j < 4; ++j) {
        in.r[j] = x.re[q + stride * (p + j * m)];
        in.i[j] = x.im[q + stride * (p + j * m)];
      }
      Quartet<double> out = Butterfly(in);
      for (int j = 1; j < 4; ++j)
        Rotate(out.r[j], out.i[j], w[(2 * j - 2) * m + p], w[(2 * j - 1) * m + p]);
      for (int j = 0; j < 4; ++j) {
        y.re[q + stride * (4 * p + j)] = out.r[j];
        y.im[q + stride * (4 * p + j)] = out.i[j];
      }
    }
}

// The first pass (stride 1, n / 4 >= 4): L consecutive p at a time, the factors differing from
// column to column; the four results of each p are neighbours in y.
template <int L>
PUMO_FFT_INLINE void FirstPass(Lanes x, Lanes y, int n, const double* w) {
  using D = typename Vec<L>::D;
  const int m = n / 4;
  for (int p = 0; p < m; p += L) {
    Quartet<D> in;
    for (int j = 0; j < 4; ++j) {
      in.r[j] = Load<D>(x.re + p + j * m);
      in.i[j] = Load<D>(x.im + p + j * m);
    }
    Quartet<D> out = Butterfly(in);
    for (int j = 1; j < 4; ++j)
      Rotate(out.r[j], out.i[j], Load<D>(w + (2 * j - 2) * m + p),
             Load<D>(w + (2 * j - 1) * m + p));
    StoreRows(y.re + 4 * p, out.r[0], out.r[1], out.r[2], out.r[3]);
    StoreRows(y.im + 4 * p, out.i[0], out.i[1], out.i[2], out.i[3]);
  }
}

// A later pass (stride >= 4): the factors are the same down each column of p.
template <int L>
PUMO_FFT_INLINE void MiddlePass(Lanes x, Lanes y, int n, int stride, const double* w) {
  using D = typename Vec<L>::D;
  const int m = n / 4;
  for (int p = 0; p < m; ++p) {
    const D w1r = Splat<D>(w[p]), w1i = Splat<D>(w[m + p]), w2r = Splat<D>(w[2 * m + p]);
    const D w2i = Splat<D>(w[3 * m + p]), w3r = Splat<D>(w[4 * m + p]);
    const D w3i = Splat<D>(w[5 * m + p]);
    const double* xr = x.re + stride * p;
    const double* xi = x.im + stride * p;
    double* yr = y.re + stride * 4 * p;
    double* yi = y.im + stride * 4 * p;
    const int quarter = stride * m;
    for (int q = 0; q < stride; q += L) {
      Quartet<D> in;
      for (int j = 0; j < 4; ++j) {
        in.r[j] = Load<D>(xr + q + j * quarter);
        in.i[j] = Load<D>(xi + q + j * quarter);
      }
      Quartet<D> out = Butterfly(in);
      Rotate(out.r[1], out.i[1], w1r, w1i);
      Rotate(out.r[2], out.i[2], w2r, w2i);
      Rotate(out.r[3], out.i[3], w3r, w3i);
      for (int j = 0; j < 4; ++j) {
        Store(yr + q + j * stride, out.r[j]);
        Store(yi + q + j * stride, out.i[j]);
      }
    }
  }
}

// The last radix-4 pass (n = 4): every factor is 1.
template <int L>
PUMO_FFT_INLINE void LastRadix4Pass(Lanes x, Lanes y, int stride) {
  using D = typename Vec<L>::D;
  for (int q = 0; q < stride; q += L) {
    Quartet<D> in;
    for (int j = 0; j < 4; ++j) {
      in.r[j] = Load<D>(x.re + q + j * stride);
      in.i[j] = Load<D>(x.im + q + j * stride);
    }
    const Quartet<D> out = Butterfly(in);
    for (int j = 0; j < 4; ++j) {
      Store(y.re + q + j * stride, out.r[j]);
      Store(y.im + q + j * stride, out.i[j]);
    }
  }
}

// The last pass when the length is an odd power of two: `stride` pairs, no factors.
template <int L>
PUMO_FFT_INLINE void LastRadix2Pass(Lanes x, Lanes y, int stride) {
  using D = typename Vec<L>::D;
  for (int q = 0; q < stride; q += L) {
    const D ar = Load<D>(x.re + q), ai = Load<D>(x.im + q);
    const D br = Load<D>(x.re + q + stride), bi = Load<D>(x.im + q + stride);
    Store(y.re + q, ar + br);
    Store(y.im + q, ai + bi);
    Store(y.re + q + stride, ar - br);
    Store(y.im + q + stride, ai - bi);
  }
}

// Transforms the n points in `a` (natural order in and out), using `b` as the other buffer of
// the passes; returns the buffer that holds the result.
template <int L>
PUMO_FFT_INLINE Lanes Passes(Lanes a, Lanes b, int n, const double* passTwiddles) {
  if (n < 16) {
    int stride = 1;
    for (int length = n; length >= 4; length /= 4, stride *= 4) {
      ScalarRadix4Pass(a, b, length, stride, passTwiddles + PassOffset(length));
      std::swap(a, b);
    }
    if (stride * 2 == n) {
      for (int q = 0; q < stride; ++q) {
        b.re[q] = a.re[q] + a.re[q + stride];
        b.im[q] = a.im[q] + a.im[q + stride];
        b.re[q + stride] = a.re[q] - a.re[q + stride];
        b.im[q + stride] = a.im[q] - a.im[q + stride];
      }
      std::swap(a, b);
    }
    return a;
  }
  FirstPass<L>(a, b, n, passTwiddles + PassOffset(n));
  std::swap(a, b);
  int length = n / 4;
  int stride = 4;
  for (; length > 4; length /= 4, stride *= 4) {
    MiddlePass<L>(a, b, length, stride, passTwiddles + PassOffset(length));
    std::swap(a, b);
  }
  if (length == 4) LastRadix4Pass<L>(a, b, stride);
  else LastRadix2Pass<L>(a, b, stride);
  return b;
}

// What one call of RealSpectrum works with.
struct RealJob {
  const float* input;
  float* output;  // interleaved real and imaginary parts
  int size;
  double* work;  // 2 * size doubles
  const double* passTwiddles;
  const double* splitTwiddles;
};

template <int L>
PUMO_FFT_INLINE void RealSpectrumBody(const RealJob& job) {
  using D = typename Vec<L>::D;
  using F = typename Vec<L>::F;
  // z[m] = x[2m] + i x[2m+1] over M = N / 2 points.
  const int N = job.size;
  const int M = N / 2;
  const Lanes a{job.work, job.work + M};
  const Lanes b{job.work + 2 * M, job.work + 3 * M};
  const float* x = job.input;
  if (M >= 16) {
    for (int m = 0; m < M; m += L) {
      const D lo = __builtin_convertvector(Load<F>(x + 2 * m), D);
      const D hi = __builtin_convertvector(Load<F>(x + 2 * m + L), D);
      Store(a.re + m, Evens(lo, hi));
      Store(a.im + m, Odds(lo, hi));
    }
  } else {
    for (int m = 0; m < M; ++m) {
      a.re[m] = x[2 * m];
      a.im[m] = x[2 * m + 1];
    }
  }
  const Lanes z = Passes<L>(a, b, M, job.passTwiddles);

  // With Z the transform of z, E = (Z[k] + conj Z[M-k]) / 2 is the transform of the even
  // samples and O = (Z[k] - conj Z[M-k]) / 2i that of the odd ones, and X[k] = E + W^k O with
  // W = e^(-2 pi i / N). The scale 1/N is folded into the halving.
  const double h = 0.5 / N;
  const double* wr = job.splitTwiddles;
  const double* wi = job.splitTwiddles + M;
  float* out = job.output;
  out[0] = static_cast<float>((z.re[0] + z.im[0]) * (2 * h));
  out[1] = static_cast<float>((z.re[0] - z.im[0]) * (2 * h));  // the Nyquist value X[N/2]
  const int scalarEnd = M < 4 ? M : 4;
  for (int k = 1; k < scalarEnd; ++k) {
    const double a = z.re[k], b = z.im[k], c = z.re[M - k], d = z.im[M - k];
    double orr = h * (b + d), oi = h * (c - a);
    Rotate(orr, oi, wr[k], wi[k]);
    out[2 * k] = static_cast<float>(h * (a + c) + orr);
    out[2 * k + 1] = static_cast<float>(h * (b - d) + oi);
  }
  const D hv = Splat<D>(h);
  for (int k = 4; k < M; k += L) {
    // Z[M-k-L+1 .. M-k], reversed to line up with Z[k .. k+L-1].
    const D a = Load<D>(z.re + k), b = Load<D>(z.im + k);
    const D c = Reverse(Load<D>(z.re + M - k - (L - 1)));
    const D d = Reverse(Load<D>(z.im + M - k - (L - 1)));
    D orr = hv * (b + d), oi = hv * (c - a);
    Rotate(orr, oi, Load<D>(wr + k), Load<D>(wi + k));
    const D re = hv * (a + c) + orr, im = hv * (b - d) + oi;
    Store(out + 2 * k, __builtin_convertvector(ZipLow(re, im), F));
    Store(out + 2 * k + L, __builtin_convertvector(ZipHigh(re, im), F));
  }
}

// What one call of Transform works with.
struct ComplexJob {
  double* data;  // interleaved real and imaginary parts
  int size;
  double* scratch;  // 4 * size doubles
  const double* passTwiddles;
};

template <int L>
PUMO_FFT_INLINE void TransformBody(const ComplexJob& job) {
  using D = typename Vec<L>::D;
  const int N = job.size;
  const Lanes a{job.scratch, job.scratch + N};
  const Lanes b{job.scratch + 2 * N, job.scratch + 3 * N};
  double* d = job.data;
  if (N < 16) {
    for (int i = 0; i < N; ++i) {
      a.re[i] = d[2 * i];
      a.im[i] = d[2 * i + 1];
    }
  } else {
    for (int i = 0; i < N; i += L) {
      const D lo = Load<D>(d + 2 * i), hi = Load<D>(d + 2 * i + L);
      Store(a.re + i, Evens(lo, hi));
      Store(a.im + i, Odds(lo, hi));
    }
  }
  const Lanes r = Passes<L>(a, b, N, job.passTwiddles);
  if (N < 16) {
    for (int i = 0; i < N; ++i) {
      d[2 * i] = r.re[i];
      d[2 * i + 1] = r.im[i];
    }
  } else {
    for (int i = 0; i < N; i += L) {
      const D re = Load<D>(r.re + i), im = Load<D>(r.im + i);
      Store(d + 2 * i, ZipLow(re, im));
      Store(d + 2 * i + L, ZipHigh(re, im));
    }
  }
}

// The two builds of each body: one in SSE2 registers for any x86-64 processor, one in AVX
// registers with fused multiply-adds where the processor has AVX2 and FMA.
__attribute__((flatten)) void RealSpectrumPlain(const RealJob& job) { RealSpectrumBody<2>(job); }
__attribute__((flatten)) void TransformPlain(const ComplexJob& job) { TransformBody<2>(job); }

#if defined(__x86_64__)
__attribute__((flatten, target("avx2,fma"))) void RealSpectrumWide(const RealJob& job) {
  RealSpectrumBody<4>(job);
}
__attribute__((flatten, target("avx2,fma"))) void TransformWide(const ComplexJob& job) {
  TransformBody<4>(job);
}

bool HasWideVectors() {
  static const bool wide = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  }();
  return wide;
}
#endif

}  // namespace

Fft::Fft(int n) {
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

  // The pass of length n uses W_n^p = W_N^(p N / n), table entry 4 p N / n, for p < n / 4,
  // and its square and cube: the cube's entry stays below 3 N.
  passTwiddles_.assign(N >= 4 ? static_cast<std::size_t>(3) * N - 6 : 0, 0.0);
  for (int length = 4; length <= N; length *= 2) {
    const int m = length / 4;
    const std::size_t step = 4 * static_cast<std::size_t>(N / length);
    double* w = passTwiddles_.data() + PassOffset(length);
    for (int p = 0; p < m; ++p)
      for (int j = 1; j <= 3; ++j) {
        const std::complex<double> f = twiddles_[j * p * step];
        w[(2 * j - 2) * m + p] = f.real();
        w[(2 * j - 1) * m + p] = f.imag();
      }
  }

  // The split of the half-size transform into the real spectrum uses W_N^k, entry 4k, for
  // k < N / 2.
  const int half = N / 2;
  splitTwiddles_.resize(2 * static_cast<std::size_t>(half));
  for (int k = 0; k < half; ++k) {
    splitTwiddles_[k] = twiddles_[4 * static_cast<std::size_t>(k)].real();
    splitTwiddles_[half + k] = twiddles_[4 * static_cast<std::size_t>(k)].imag();
  }
  work_.resize(2 * static_cast<std::size_t>(N));
}

void Fft::Transform(std::complex<double>* data) const {
  // The passes need two buffers besides the data; one set per thread keeps this free of
  // allocation after the thread's first call and safe to call from several threads.
  thread_local std::vector<double> scratch;
  const std::size_t need = 4 * static_cast<std::size_t>(size_);
  if (scratch.size() < need) scratch.resize(need);
  // std::complex<double> is laid out as two doubles, real then imaginary.
  const ComplexJob job{reinterpret_cast<double*>(data), size_, scratch.data(),
                       passTwiddles_.data()};
#if defined(__x86_64__)
  if (HasWideVectors()) return TransformWide(job);
#endif
  TransformPlain(job);
}

void Fft::RealSpectrum(const float* input, std::complex<float>* output) {
  const RealJob job{input,
                    reinterpret_cast<float*>(output),
                    size_,
                    work_.data(),
                    passTwiddles_.data(),
                    splitTwiddles_.data()};
#if defined(__x86_64__)
  if (HasWideVectors()) return RealSpectrumWide(job);
#endif
  RealSpectrumPlain(job);
}

}  // namespace pumo
