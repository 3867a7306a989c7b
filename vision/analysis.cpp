// Motion and background analysis of the working image: a brightness- and contrast-normalised
// frame difference, smoothed over time into diffMap and thresholded and smeared sideways into
// envMap, the ground the pet stands on.
//
// Per-pixel arithmetic is 32-bit fixed point with eight fractional bits. Products and sums wrap
// at 32 bits as such arithmetic always did (a wrapped, negative colour distance is then taken as
// 0); the wrap is done on unsigned values so it is well defined.
//
// The analysis runs 24 times a second, so the passes are laid out for speed without changing
// a single result: the normalisation is a table over the 256 byte values, the plain per-pixel
// loops are written so the compiler vectorises them (with a wider instruction set where the
// processor has one), and the sideways smear skips the stretches where nothing passes the
// threshold and nothing is carried in.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/numeric.h"
#include "vision/analysis.h"
#include "vision/fixed.h"

namespace pumo {

namespace {

// Channel value number i of the picture read as 24-bit scan lines (blue, green, red per pixel;
// each pixel word holds the bytes blue, green, red, alpha).
inline int ChannelAt(const std::uint32_t* pixels, std::size_t i) {
  return static_cast<int>((pixels[i / 3] >> (8 * (i % 3))) & 0xFF);
}

PUMO_VECTOR_CLONES
std::uint64_t SumChannels(const std::uint32_t* pixels, std::size_t n) {
  std::uint64_t sum = 0;
  // Blocks short enough for a 32-bit sum (each pixel adds at most 765).
  for (std::size_t start = 0; start < n; start += 4096) {
    const std::size_t end = start + 4096 < n ? start + 4096 : n;
    std::uint32_t block = 0;
    for (std::size_t p = start; p < end; ++p) {
      const std::uint32_t w = pixels[p];
      block += (w & 0xFF) + ((w >> 8) & 0xFF) + ((w >> 16) & 0xFF);
    }
    sum += block;
  }
  return sum;
}

// The contrast sample: every channel value from index 0, advancing by 1 + (r mod 30) after
// each sample. Returns the sum of squared deviations from the mean (deviation[v] holds
// (v - mean)^2 for each byte value) and counts the samples.
template <class Rand>
double SampleSquares(const std::uint32_t* pixels, std::size_t channels, const double* deviation,
                     Rand&& rnd, long long& count) {
  double squares = 0;
  for (std::size_t i = 0; i < channels; i += 1 + static_cast<std::size_t>(rnd() % 30)) {
    squares += deviation[ChannelAt(pixels, i)];
    ++count;
  }
  return squares;
}

// Replaces the previous frame's channel values by the new ones (table[byte]) and sets
// squared[p] to the pixel's squared colour distance, wrapped to 32 bits as it is; returns the
// sum of those distances.
long long SquaredDistances(const std::uint32_t* __restrict pixels, const int* __restrict table,
                           int* __restrict prev, int* __restrict squared, std::size_t n) {
  long long total = 0;
  for (std::size_t p = 0; p < n; ++p) {
    const std::uint32_t w = pixels[p];
    int* pv = prev + 3 * p;
    const int c0 = table[w & 0xFF];
    const int c1 = table[(w >> 8) & 0xFF];
    const int c2 = table[(w >> 16) & 0xFF];
    const std::uint32_t d0 = static_cast<std::uint32_t>(c0) - static_cast<std::uint32_t>(pv[0]);
    const std::uint32_t d1 = static_cast<std::uint32_t>(c1) - static_cast<std::uint32_t>(pv[1]);
    const std::uint32_t d2 = static_cast<std::uint32_t>(c2) - static_cast<std::uint32_t>(pv[2]);
    pv[0] = c0;
    pv[1] = c1;
    pv[2] = c2;
    const int s = static_cast<int>(d0 * d0 + d1 * d1 + d2 * d2);
    total += s;
    squared[p] = s;
  }
  return total;
}

constexpr std::size_t kSmearBlock = 64;

// range[2k] and range[2k + 1] hold the lowest and highest diffMap value of block k of
// kSmearBlock pixels, which tell the smear where nothing can pass its threshold.
// diffMap[p] = (diffMap[p] * keep + diff * (256 - keep)) >> 8 with diff the integer root of
// the pixel's squared distance (a negative one counts as 0); returns the sum of the new
// values and notes each block's range. (d - diff) * keep + diff * 256 is the same sum modulo
// 2^32 with one product less.
PUMO_VECTOR_CLONES
long long BlendDifferences(int* __restrict dmap, const int* __restrict squared, int keep,
                           std::size_t n, int* __restrict range) {
  long long sum = 0;
  for (std::size_t start = 0, k = 0; start < n; start += kSmearBlock, ++k) {
    const std::size_t end = start + kSmearBlock < n ? start + kSmearBlock : n;
    int low = dmap[start], high = dmap[start];
    long long blockSum = 0;
    for (std::size_t p = start; p < end; ++p) {
      const int s = squared[p];
      const int diff = IntegerSquareRoot(s < 0 ? 0 : s);
      const int v = Add32(Mul32(Sub32(dmap[p], diff), keep), Mul32(diff, 256)) >> 8;
      dmap[p] = v;
      blockSum += v;
      low = v < low ? v : low;
      high = v > high ? v : high;
    }
    sum += blockSum;
    range[2 * k] = low;
    range[2 * k + 1] = high;
  }
  return sum;
}

// The sum of diffMap when it stays as it is, noting each block's range likewise.
PUMO_VECTOR_CLONES
long long SumMap(const int* __restrict dmap, std::size_t n, int* __restrict range) {
  long long sum = 0;
  for (std::size_t start = 0, k = 0; start < n; start += kSmearBlock, ++k) {
    const std::size_t end = start + kSmearBlock < n ? start + kSmearBlock : n;
    int low = dmap[start], high = dmap[start];
    long long blockSum = 0;
    for (std::size_t p = start; p < end; ++p) {
      const int v = dmap[p];
      blockSum += v;
      low = v < low ? v : low;
      high = v > high ? v : high;
    }
    sum += blockSum;
    range[2 * k] = low;
    range[2 * k + 1] = high;
  }
  return sum;
}

// What a pixel feeds into the smear: its scaled value times b when it passes the threshold.
inline int SmearInput(int value, int m, int b, int th) {
  const int h = Mul32(value, m);
  return h > th ? Mul32(h, b) : 0;
}

inline int SmearStep(int g, int a, int x) { return Add32(Mul32(g, a), x) >> 8; }

// Both smears of envMap: forward, env[p] = g with g = (g * a + input) >> 8 from g = 0 at p = 0,
// then backward likewise from the last index, added on. A block whose values v all satisfy
// 0 <= v and v * m <= th with m >= 0 (in exact arithmetic, so no product wraps) passes
// nothing; where such a block gets no value carried into it, g stays 0: forward it only clears
// the block, backward it adds 0.
void Smear(const int* dmap, std::size_t n, int m, int a, int b, int th, const int* range,
           int* env) {
  const std::size_t blocks = (n + kSmearBlock - 1) / kSmearBlock;
  auto quiet = [&](std::size_t k) {
    return range[2 * k] >= 0 && m >= 0 && static_cast<long long>(range[2 * k + 1]) * m <= th;
  };
  int g = 0;
  for (std::size_t k = 0; k < blocks; ++k) {
    const std::size_t start = k * kSmearBlock;
    const std::size_t end = start + kSmearBlock < n ? start + kSmearBlock : n;
    if (g == 0 && quiet(k)) {
      std::fill(env + start, env + end, 0);
      continue;
    }
    for (std::size_t p = start; p < end; ++p) {
      g = SmearStep(g, a, SmearInput(dmap[p], m, b, th));
      env[p] = g;
    }
  }
  g = 0;
  for (std::size_t k = blocks; k-- > 0;) {
    if (g == 0 && quiet(k)) continue;
    const std::size_t start = k * kSmearBlock;
    const std::size_t end = start + kSmearBlock < n ? start + kSmearBlock : n;
    for (std::size_t p = end; p-- > start;) {
      g = SmearStep(g, a, SmearInput(dmap[p], m, b, th));
      env[p] = Add32(env[p], g);
    }
  }
}

}  // namespace

void MotionAnalyser::Reset(int width, int height) {
  width_ = width > 0 ? width : 0;
  height_ = height > 0 ? height : 0;
  const std::size_t n = static_cast<std::size_t>(width_) * height_;
  prevFrame_.assign(3 * n, 0);
  diffMap_.assign(n, 0);
  envMap_.assign(n, 0);
}

void MotionAnalyser::Free() {
  prevFrame_.clear();
  diffMap_.clear();
  envMap_.clear();
}

MotionResult MotionAnalyser::AnalyzeMotion(const Bitmap& work, MotionParams& params,
                                           RandSource& rand) {
  MotionResult result;
  const int w = width_, h = height_;
  if (w <= 0 || h <= 0) return result;
  const std::size_t n = static_cast<std::size_t>(w) * h;
  if (work.width != w || work.height != h || prevFrame_.size() != 3 * n || diffMap_.size() != n ||
      envMap_.size() != n)
    return result;
  result.analysed = true;
  // The two scratch arrays: one value per pixel, and a value range per block of the smear.
  if (scratch_.size() != n) scratch_.resize(n);
  const std::size_t blocks = (n + kSmearBlock - 1) / kSmearBlock;
  if (smearBlocks_.size() != 2 * blocks) smearBlocks_.resize(2 * blocks);
  int* range = smearBlocks_.data();
  const std::uint32_t* pixels = work.pixels.data();
  int* dmap = diffMap_.data();

  // Brightness: the mean channel value. The sum starts at 1.
  const std::size_t channels = 3 * n;
  const double mean =
      static_cast<double>(1 + SumChannels(pixels, n)) / static_cast<double>(channels);

  // Contrast from a random subsample of about one channel value in 15.5. The game's own
  // generator is stepped here directly; any other (a test's) is called value by value.
  double deviation[256];
  for (int v = 0; v < 256; ++v) deviation[v] = (v - mean) * (v - mean);
  long long count = 0;
  double squares;
  if (std::uint32_t* own = rand.lcgState()) {
    std::uint32_t state = *own;
    squares = SampleSquares(
        pixels, channels, deviation, [&state] { return RandSource::Step(state); }, count);
    *own = state;
  } else {
    squares = SampleSquares(pixels, channels, deviation, rand, count);
  }
  const double sd = std::sqrt(squares / (3.0 * static_cast<double>(count)));
  const double gain = sd > 0 ? 54 / sd : 1;

  // Normalising and scaling depend on nothing but the channel byte, so one table serves every
  // value of the picture. Values are not clamped.
  int table[256];
  for (int v = 0; v < 256; ++v) {
    const int normalised = TruncInt((v - mean) * gain + 127);
    table[v] = Mul32(normalised, 172) >> 8;
  }

  // Per-pixel squared colour distance to the previous frame, which the new frame replaces.
  // The roots are taken later, and only on frames that use them.
  int* squared = scratch_.data();
  const long long total = SquaredDistances(pixels, table, prevFrame_.data(), squared, n);

  // Frame level: the root mean square of the colour distance, gated by its running mean.
  double level = static_cast<double>(total);
  if (level > 0) level = std::sqrt(level / static_cast<double>(n));
  if (level > 0 && level < 32)
    noiseLevel_ = noiseLevel_ > 0 ? noiseLevel_ * 0.999 + level * 0.001 : level;
  if (level < noiseLevel_) level = 0;
  result.level = level;

  // Temporal smoothing: the more the scene changes, the faster diffMap follows.
  if (params.param2 < 0.5f) params.param2 = 0.5f;
  const int keep = TruncInt(std::pow(static_cast<double>(params.param2), level) * 256);
  const long long e =
      1 + (level > 1 ? BlendDifferences(dmap, squared, keep, n, range) : SumMap(dmap, n, range));
  result.meanDiff = static_cast<double>(e) / static_cast<double>(n);

  // The pet's ground: diffMap scaled to a mean of about 64, thresholded, and smeared both ways
  // along the flat index (across row ends) with a decay of a / 256 per pixel.
  if (level > 0 && level < 38400) {
    const int a = TruncInt(256 * static_cast<double>(params.param3));
    const int b = Sub32(256, a);
    const int th = TruncInt(256 * static_cast<double>(params.param4));
    const int m = TruncInt(64 / result.meanDiff);
    Smear(dmap, n, m, a, b, th, range, envMap_.data());
  }
  return result;
}

void MotionAnalyser::SimulateScene(const Hand& hand, double handScale, int handWidth,
                                   int handHeight, RandSource& rand) {
  const int w = width_, h = height_;
  std::fill(envMap_.begin(), envMap_.end(), 0);
  if (envMap_.size() != static_cast<std::size_t>(w) * h) return;
  const int floorTop = h * 2 / 3;
  for (int y = floorTop; y < floorTop + 20 && y < h; ++y) {
    int* row = envMap_.data() + static_cast<std::size_t>(y) * w;
    for (int x = 0; x < w; ++x) row[x] = 128 + rand() % 128;
  }
  if (hand.heldFood) return;
  const int cx = static_cast<int>(hand.x / handScale);
  const int cy = static_cast<int>(hand.y / handScale);
  const int hw = handWidth / 3, hh = handHeight / 3;
  for (int y = cy - hh; y < cy + hh; ++y) {
    if (y < 0 || y >= h) continue;
    for (int x = cx - hw; x < cx + hw; ++x) {
      if (x < 0 || x >= w) continue;
      envMap_[static_cast<std::size_t>(y) * w + x] = 128 + rand() % 128;
    }
  }
}

}  // namespace pumo
