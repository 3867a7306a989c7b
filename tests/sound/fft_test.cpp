// The spectrum transform: its size rule and factor table, the output form of the real spectrum
// on signals whose spectrum is known exactly, and both entry points against a direct
// evaluation of the sum on random input at sizes that take each path of the passes.
#include "sound/fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace pumo {
namespace {

using Complex = std::complex<double>;

struct SizeCase {
  const char* name;
  int asked;
  int size;
  int log2Size;
};

void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.name; }

class SizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SizeTest, SizeIsTheLargestPowerOfTwoNotAboveTheLengthAsked) {
  const SizeCase& c = GetParam();
  const Fft fft(c.asked);
  EXPECT_EQ(fft.size(), c.size);
  EXPECT_EQ(fft.log2Size(), c.log2Size);
  ASSERT_EQ(fft.twiddles().size(), 3u * c.size);
}

// The table's angle step is -pi / (2N) rounded to single precision: entry 1 carries exactly
// that rounded angle (which differs from the exact one in the 8th digit), entry 4k is the
// factor e^(-2 pi i k / N) of the sum to within that rounding, and the last entry lies just
// short of three quarter turns.
TEST_P(SizeTest, TableStepsByTheSinglePrecisionQuarterTurnOverN) {
  const SizeCase& c = GetParam();
  const Fft fft(c.asked);
  const auto& w = fft.twiddles();
  const double n = c.size;
  const double rounded = static_cast<float>(-std::numbers::pi / (2 * n));
  EXPECT_EQ(w[0], Complex(1, 0));
  EXPECT_NEAR(std::arg(w[1]), rounded, 1e-18);
  for (int k = 0; 4 * k < 3 * c.size; ++k) {
    const Complex exact = std::polar(1.0, -2 * std::numbers::pi * k / n);
    EXPECT_NEAR(std::abs(w[4 * k] - exact), 0, 4e-7) << "k = " << k;
  }
  const Complex last = std::polar(1.0, -1.5 * std::numbers::pi * (3 * n - 1) / (3 * n));
  EXPECT_NEAR(std::abs(w.back() - last), 0, 4e-7);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, SizeTest,
    ::testing::Values(SizeCase{"Two", 2, 2, 1}, SizeCase{"ThreeGivesTwo", 3, 2, 1},
                      SizeCase{"Four", 4, 4, 2}, SizeCase{"SixThousandGives4096", 6000, 4096, 12},
                      SizeCase{"Exactly8192", 8192, 8192, 13},
                      SizeCase{"JustAbove8192", 8193, 8192, 13}),
    [](const ::testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

// Signals of the voice analysis's size whose scaled spectrum is known exactly: the sample at n
// and the expected output element k (X[k] / N, element 0's imaginary part X[N/2] / N).
struct SignalCase {
  const char* name;
  double (*sample)(int n, int size);
  std::complex<float> (*expected)(int k, int size);
};

constexpr int kVoiceSize = 8192;

const SignalCase kSignals[] = {
    {"ImpulseIsFlat", [](int n, int) { return n == 0 ? 1.0 : 0.0; },
     [](int k, int size) {
       const float v = 1.0f / static_cast<float>(size);
       return std::complex<float>(v, k == 0 ? v : 0.0f);
     }},
    {"ConstantIsAllInBinZero", [](int, int) { return 0.75; },
     [](int k, int) { return std::complex<float>(k == 0 ? 0.75f : 0.0f, 0.0f); }},
    {"CosineAtBinFiveIsHalfThere",
     [](int n, int size) { return std::cos(2 * std::numbers::pi * 5 * n / size); },
     [](int k, int) { return std::complex<float>(k == 5 ? 0.5f : 0.0f, 0.0f); }},
    {"AlternatingSignsIsAllNyquist", [](int n, int) { return n % 2 == 0 ? 1.0 : -1.0; },
     [](int k, int) { return std::complex<float>(0.0f, k == 0 ? 1.0f : 0.0f); }},
};

void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }

class SignalTest : public ::testing::TestWithParam<SignalCase> {};

TEST_P(SignalTest, RealSpectrumGivesTheKnownBins) {
  const SignalCase& c = GetParam();
  Fft fft(kVoiceSize);
  std::vector<float> input(kVoiceSize);
  for (int n = 0; n < kVoiceSize; ++n) input[n] = static_cast<float>(c.sample(n, kVoiceSize));
  std::vector<std::complex<float>> output(kVoiceSize / 2, {99.0f, 99.0f});
  fft.RealSpectrum(input.data(), output.data());
  // Far below 1/N = 1.2e-4, the smallest value a bin holds here, and far above the rounding of
  // the table's single-precision angle step (a few 1e-8 at these magnitudes).
  const float tolerance = 1e-6f;
  int wrong = 0;
  for (int k = 0; k < kVoiceSize / 2 && wrong < 5; ++k) {
    const std::complex<float> want = c.expected(k, kVoiceSize);
    if (std::abs(output[k].real() - want.real()) > tolerance ||
        std::abs(output[k].imag() - want.imag()) > tolerance) {
      ADD_FAILURE() << "element " << k << " is " << output[k] << ", expected " << want;
      ++wrong;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalTest, ::testing::ValuesIn(kSignals),
                         [](const ::testing::TestParamInfo<SignalCase>& info) {
                           return std::string(info.param.name);
                         });

// The sum itself, in long double with exact angles: X[k] = sum of x[n] e^(-2 pi i k n / N).
std::vector<Complex> DirectSum(const std::vector<Complex>& x) {
  const int size = static_cast<int>(x.size());
  std::vector<std::complex<long double>> factor(size);
  for (int m = 0; m < size; ++m)
    factor[m] = std::polar(1.0L, -2 * std::numbers::pi_v<long double> * m / size);
  std::vector<Complex> sum(size);
  for (int k = 0; k < size; ++k) {
    std::complex<long double> s = 0;
    for (int n = 0; n < size; ++n)
      s += std::complex<long double>(x[n]) * factor[(static_cast<long long>(k) * n) % size];
    sum[k] = Complex(s);
  }
  return sum;
}

double Norm2(const std::vector<Complex>& x) {
  double s = 0;
  for (const Complex& v : x) s += std::norm(v);
  return std::sqrt(s);
}

// The angle step of the table is rounded to single precision, so its factors are off by up to
// 3e-7 radians; through the log2 N passes these errors add with varying signs to a few 1e-7 of
// the typical magnitude of X[k], which is the input's 2-norm. 2e-6 of that norm leaves room for
// the worst of them, while a wrong factor, sign or order moves some X[k] by a fair part of it.
constexpr double kRelativeTolerance = 2e-6;

class RandomInputTest : public ::testing::TestWithParam<int> {};

TEST_P(RandomInputTest, TransformMatchesTheDirectSum) {
  const int size = GetParam();
  const Fft fft(size);
  std::mt19937 random(size);
  std::uniform_real_distribution<double> uniform(-1, 1);
  std::vector<Complex> x(size);
  for (Complex& v : x) v = Complex(uniform(random), uniform(random));
  const std::vector<Complex> want = DirectSum(x);
  std::vector<Complex> data = x;
  fft.Transform(data.data());
  const double tolerance = kRelativeTolerance * Norm2(x);
  double worst = 0;
  for (int k = 0; k < size; ++k) worst = std::max(worst, std::abs(data[k] - want[k]));
  EXPECT_LE(worst, tolerance) << "worst error " << worst;
}

// Two different inputs through one object: the second must not see anything of the first in
// the object's work buffer.
TEST_P(RandomInputTest, RealSpectrumMatchesTheScaledDirectSum) {
  const int size = GetParam();
  Fft fft(size);
  std::mt19937 random(size + 1);
  std::uniform_real_distribution<float> uniform(-1, 1);
  for (int round = 0; round < 2; ++round) {
    std::vector<float> input(size);
    for (float& v : input) v = uniform(random) * (round == 0 ? 1.0f : 3000.0f);
    std::vector<Complex> x(input.begin(), input.end());
    const std::vector<Complex> want = DirectSum(x);
    std::vector<std::complex<float>> output(size / 2);
    fft.RealSpectrum(input.data(), output.data());
    // The single-precision output adds 6e-8 of each value, well inside the same tolerance.
    const double tolerance = kRelativeTolerance * Norm2(x) / size;
    double worst = std::abs(Complex(output[0].real(), 0) - want[0] / double(size));
    worst = std::max(worst, std::abs(output[0].imag() - want[size / 2].real() / size));
    for (int k = 1; k < size / 2; ++k)
      worst = std::max(worst, std::abs(Complex(output[k]) - want[k] / double(size)));
    EXPECT_LE(worst, tolerance) << "round " << round << ", worst error " << worst;
  }
}

// 2 and 4 are the smallest (a lone pair and a lone quartet of points); odd and even powers of
// two take different first passes, and the real spectrum works at half the size.
INSTANTIATE_TEST_SUITE_P(Sizes, RandomInputTest, ::testing::Values(2, 4, 8, 64, 128, 1024),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "N" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace pumo
