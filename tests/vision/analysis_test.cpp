// The motion analysis: against a plain, step-by-step reference of the rules (every value
// bit for bit, over frames that also drive the arithmetic into its wrapping corners), and on
// scenes a camera would see.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include "tests/vision/scene.h"
#include "vision/fixed.h"

namespace pumo::testing {
namespace {

constexpr int kW = 320, kH = 240, kN = kW * kH;

// 32-bit wrapping of a wider integer result.
int Wrap(long long v) { return static_cast<int>(static_cast<std::uint32_t>(v)); }

// The analysis written out literally, one step after the other, with the scratch arrays
// allocated per call and 32-bit wrapping done on 64-bit values.
struct Reference {
  std::vector<int> prevFrame = std::vector<int>(3 * kN, 0);
  std::vector<int> diffMap = std::vector<int>(kN, 0);
  std::vector<int> envMap = std::vector<int>(kN, 0);
  double noiseLevel = 0;
  float param2 = 0.89f, param3 = 0.89f, param4 = 0.62f;
  double level = 0;
  double meanE = 0;

  void Analyze(const Bitmap& work, const std::function<int()>& rnd) {
    std::vector<int> cur(3 * kN), diff(kN);
    long long sum = 1;
    for (int y = 0; y < kH; ++y) {
      const std::uint8_t* row = work.RowBytes(y);
      for (int x = 0; x < kW; ++x)
        for (int c = 0; c < 3; ++c) {
          cur[(y * kW + x) * 3 + c] = row[x * 4 + c];
          sum += row[x * 4 + c];
        }
    }
    const double mean = static_cast<double>(sum) / (3.0 * kN);
    double squares = 0;
    long long count = 0;
    for (long long i = 0; i < 3LL * kN;) {
      squares += (cur[i] - mean) * (cur[i] - mean);
      ++count;
      i += 1 + rnd() % 30;
    }
    const double sd = std::sqrt(squares / (3.0 * count));
    const double gain = sd > 0 ? 54 / sd : 1;
    for (auto& v : cur) v = TruncInt((v - mean) * gain + 127);
    const int k = static_cast<int>(65536 / 381);
    double total = 0;
    for (int p = 0; p < kN; ++p) {
      int s = 0;
      for (int c = 0; c < 3; ++c) {
        int& v = cur[3 * p + c];
        v = Wrap(static_cast<long long>(v) * k) >> 8;
        const int d = Wrap(static_cast<long long>(v) - prevFrame[3 * p + c]);
        s = Wrap(static_cast<long long>(s) + Wrap(static_cast<long long>(d) * d));
      }
      total += s;
      if (s < 0) s = 0;
      diff[p] = static_cast<int>(std::sqrt(static_cast<double>(s)));
    }
    double level = total;
    if (level > 0) level = std::sqrt(level / kN);
    if (0 < level && level < 32) {
      if (noiseLevel > 0) noiseLevel = noiseLevel * 0.999 + level * 0.001;
      else noiseLevel = level;
    }
    if (level < noiseLevel) level = 0;
    this->level = level;
    if (param2 < 0.5) param2 = 0.5f;
    const int keep = TruncInt(std::pow(static_cast<double>(param2), level) * 256);
    const int fresh = 256 - keep;
    long long e = 1;
    if (level > 1) {
      for (int p = 0; p < kN; ++p) {
        diffMap[p] = Wrap(static_cast<long long>(Wrap(static_cast<long long>(diffMap[p]) * keep)) +
                          Wrap(static_cast<long long>(diff[p]) * fresh)) >>
                     8;
        e += diffMap[p];
      }
    } else {
      for (int p = 0; p < kN; ++p) e += diffMap[p];
    }
    meanE = static_cast<double>(e) / kN;
    if (0 < level && level < 38400) {
      const int a = TruncInt(256 * static_cast<double>(param3));
      const int b = 256 - a;
      const int th = TruncInt(256 * static_cast<double>(param4));
      const int m = TruncInt(64 / meanE);
      auto step = [&](int g, int p) {
        const int h = Wrap(static_cast<long long>(diffMap[p]) * m);
        const int in = h > th ? Wrap(static_cast<long long>(h) * b) : 0;
        return Wrap(static_cast<long long>(Wrap(static_cast<long long>(g) * a)) + in) >> 8;
      };
      int g = 0;
      for (int p = 0; p < kN; ++p) envMap[p] = g = step(g, p);
      g = 0;
      for (int p = kN - 1; p >= 0; --p) {
        g = step(g, p);
        envMap[p] = Wrap(static_cast<long long>(envMap[p]) + g);
      }
    }
    prevFrame = cur;
  }
};

TEST(AnalysisTest, IntegerSquareRootIsExactOverTheIntRange) {
  auto exact = [](long long v) {
    long long r = static_cast<long long>(std::sqrt(static_cast<double>(v)));
    while (r * r > v) --r;
    while ((r + 1) * (r + 1) <= v) ++r;
    return static_cast<int>(r);
  };
  // Around every square, where single precision rounds to the wrong side, up to the largest int.
  for (long long k = 0; k <= 46341; ++k)
    for (long long v = k * k - 1; v <= k * k + 1; ++v) {
      if (v < 0 || v > 2147483647LL) continue;
      ASSERT_EQ(IntegerSquareRoot(static_cast<int>(v)), exact(v)) << v;
    }
  for (long long v = 2147483647LL - 100000; v <= 2147483647LL; ++v)
    ASSERT_EQ(IntegerSquareRoot(static_cast<int>(v)), exact(v)) << v;
}

// Runs the game's analysis and the reference side by side over the frames, each with its own
// copy of the same rand() sequence, and compares everything after every frame.
void ExpectSameAsReference(const std::vector<Bitmap>& frames, float p2, float p3, float p4) {
  Scene scene;
  scene.params = MotionParams{p2, p3, p4};
  TestPlatform twin;  // the same fixed-seed sequences as scene.test
  Reference ref;
  ref.param2 = p2, ref.param3 = p3, ref.param4 = p4;
  for (std::size_t f = 0; f < frames.size(); ++f) {
    SCOPED_TRACE("frame " + std::to_string(f));
    const MotionResult found = scene.Analyze(frames[f]);
    ref.Analyze(frames[f], twin.platform.rand);
    ASSERT_EQ(found.level, ref.level);
    ASSERT_EQ(found.meanDiff, ref.meanE);
    ASSERT_EQ(scene.analyser.noiseLevel(), ref.noiseLevel);
    ASSERT_EQ(scene.params.param2, ref.param2);
    ASSERT_TRUE(scene.analyser.prevFrame() == ref.prevFrame);
    ASSERT_TRUE(scene.analyser.diffMap() == ref.diffMap);
    ASSERT_TRUE(scene.analyser.envMap() == ref.envMap);
  }
}

std::vector<Bitmap> CameraLikeFrames() {
  std::vector<Bitmap> frames;
  const Bitmap room = Background(3);
  for (int f = 0; f < 40; ++f) {
    Bitmap frame = Brighter(room, (f * 7) % 5 - 2);  // flicker of the light
    if (f >= 10 && f < 30) frame = WithSquare(frame, 20 + f * 9, 60 + f, 48);
    frames.push_back(frame);
  }
  return frames;
}

TEST(AnalysisTest, MatchesTheStepByStepRulesOnACameraScene) {
  ExpectSameAsReference(CameraLikeFrames(), 0.89f, 0.89f, 0.62f);
}

TEST(AnalysisTest, MatchesTheStepByStepRulesWithOtherParameters) {
  // 0.3 is raised to 0.5; a weaker smear and a low threshold let much more through.
  ExpectSameAsReference(CameraLikeFrames(), 0.3f, 0.5f, 0.1f);
  // param2 = 1 freezes diffMap.
  ExpectSameAsReference(CameraLikeFrames(), 1.0f, 0.89f, 0.62f);
}

// The game's own generator is stepped in a register by the contrast sample and stored back; a
// generator given as a callable is called value by value. Both must draw the same values, and
// the generator must go on after the analysis where the sample left it.
TEST(AnalysisTest, TheOwnGeneratorDrawsWhatTheSameGeneratorCalledValueByValueDraws) {
  Scene own, called;
  own.test.platform.rand = RandSource::Lcg15(20100503);
  std::uint32_t state = 20100503;
  called.test.platform.rand = [&state] { return RandSource::Step(state); };
  ASSERT_NE(own.test.platform.rand.lcgState(), nullptr);
  ASSERT_EQ(called.test.platform.rand.lcgState(), nullptr);
  for (const Bitmap& frame : CameraLikeFrames()) {
    ASSERT_EQ(own.Analyze(frame).level, called.Analyze(frame).level);
    ASSERT_TRUE(own.analyser.diffMap() == called.analyser.diffMap());
    ASSERT_TRUE(own.analyser.envMap() == called.analyser.envMap());
    ASSERT_EQ(*own.test.platform.rand.lcgState(), state);
  }
  EXPECT_EQ(own.test.platform.rand(), called.test.platform.rand());
}

TEST(AnalysisTest, MatchesTheStepByStepRulesWhereTheArithmeticWraps) {
  // A nearly uniform picture gives a tiny contrast estimate and an enormous gain: the one
  // different pixel's values overflow 32 bits when scaled and squared.
  Bitmap flat(kW, kH);
  flat.Fill(Grey(100));
  Bitmap odd = flat;
  odd.SetPixelColour(200, 150, MakeColour(255, 100, 100));
  odd.SetPixelColour(201, 150, MakeColour(101, 100, 100));
  Bitmap black(kW, kH);
  black.Fill(clBlack);
  Bitmap spot = black;
  spot.SetPixelColour(10, 10, clWhite);
  ExpectSameAsReference({odd, flat, odd, odd, black, spot, black, Background(5), odd, spot}, 0.89f,
                        0.89f, 0.62f);
}

TEST(AnalysisTest, AUniformPictureKeepsGainOne) {
  // The contrast is 0 only when every sampled value equals the mean. With the sum started at
  // 1, a picture of 7s whose very last channel value is 6 has the mean 7 exactly; samples
  // every 30 values never reach that last one.
  Bitmap flat(kW, kH);
  flat.Fill(Grey(7));
  flat.SetPixelColour(kW - 1, kH - 1, MakeColour(6, 7, 7));
  Scene scene;
  Scene& g = scene;
  scene.test.randValues.assign(3 * kN / 30 + 1, 29);
  g.Analyze(flat);
  // Gain 1: 127 scaled to 85, and 126 to 84 for the odd value.
  EXPECT_EQ(g.analyser.prevFrame()[0], 85);
  EXPECT_EQ(g.analyser.prevFrame()[3 * kN - 2], 85);
  EXPECT_EQ(g.analyser.prevFrame()[3 * kN - 1], 84);
}

// Feeds frames until the running noise level has settled and returns the levels seen after.
std::vector<double> Levels(Scene& g, const std::function<Bitmap(int)>& frame, int settle,
                           int count) {
  std::vector<double> levels;
  for (int t = 0; t < settle + count; ++t) {
    g.Analyze(frame(t));
    if (t >= settle) levels.push_back(g.found.level);
  }
  return levels;
}

TEST(AnalysisTest, AStillSceneSettlesToNoMotion) {
  // With every value sampled (a step of 1 each time) the contrast is measured exactly, so a
  // still picture normalises to the same values tick after tick.
  Scene scene;
  Scene& g = scene;
  scene.test.randConstant = 0;
  const Bitmap room = Background(2);
  g.Analyze(room);
  EXPECT_GT(g.found.level, 32);  // against the cleared previous frame
  for (int t = 0; t < 5; ++t) {
    const std::vector<int> diffBefore = g.analyser.diffMap(), envBefore = g.analyser.envMap();
    g.Analyze(room);
    ASSERT_EQ(g.found.level, 0);
    ASSERT_TRUE(g.analyser.diffMap() == diffBefore);
    ASSERT_TRUE(g.analyser.envMap() == envBefore);
  }
}

TEST(AnalysisTest, TheSampledContrastOnlyWobblesAStillScene) {
  // With the usual sparse sample the normalisation wobbles a little from tick to tick; the
  // running noise level swallows much of it, and a still tick touches neither map.
  Scene scene;
  Scene& g = scene;
  const Bitmap room = Background(2);
  Levels(
      g, [&](int) { return room; }, 300, 0);
  int still = 0;
  for (int t = 0; t < 100; ++t) {
    const std::vector<int> diffBefore = g.analyser.diffMap(), envBefore = g.analyser.envMap();
    g.Analyze(room);
    ASSERT_LT(g.found.level, 4.0);  // a hand moving gives tens
    if (g.found.level == 0) {
      ++still;
      ASSERT_TRUE(g.analyser.diffMap() == diffBefore);
      ASSERT_TRUE(g.analyser.envMap() == envBefore);
    }
  }
  EXPECT_GE(still, 20);
}

TEST(AnalysisTest, AChangeOfLightIsNotMotion) {
  Scene scene;
  Scene& g = scene;
  const Bitmap room = Background(4);
  Levels(
      g, [&](int) { return room; }, 100, 0);
  // The light rises by 3 a tick for 30 ticks; the normalisation takes it out.
  double lightest = 0;
  for (double d : Levels(
           g, [&](int t) { return Brighter(room, 3 * (t + 1)); }, 0, 30))
    lightest = std::max(lightest, d);
  // A hand-sized square moving 9 pixels a tick, for comparison.
  Scene other;
  Levels(
      other, [&](int) { return room; }, 100, 0);
  double moving = 0;
  for (double d : Levels(
           other, [&](int t) { return WithSquare(room, 40 + 9 * t, 80, 48); }, 0, 20))
    moving = std::max(moving, d);
  EXPECT_LT(lightest, 3.0);
  EXPECT_GT(moving, 10 * lightest);
}

TEST(AnalysisTest, AMovingSquareRaisesGroundAroundIt) {
  Scene scene;
  Scene& g = scene;
  const Bitmap room = Background(6);
  Levels(
      g, [&](int) { return room; }, 100, 0);
  int x = 0;
  for (int t = 0; t < 12; ++t) {
    x = 60 + 6 * t;
    g.Analyze(WithSquare(room, x, 100, 40));
  }
  // The leading and trailing edges change most; the smear spreads them along the rows.
  int strong = 0;
  for (int y = 100; y < 140; ++y)
    for (int c = x - 6; c < x + 46; ++c) strong += g.analyser.envMap()[y * kW + c] >= 128;
  EXPECT_GT(strong, 40 * 20);
  // Far from the square nothing stands out.
  for (int y = 0; y < 60; ++y)
    for (int c = 0; c < kW; ++c) ASSERT_LT(g.analyser.envMap()[y * kW + c], 128) << c << "," << y;
}

TEST(AnalysisTest, AThresholdAboveEverythingClearsTheGround) {
  Scene scene;
  Scene& g = scene;
  const Bitmap room = Background(7);
  for (int t = 0; t < 10; ++t) {
    g.Analyze(WithSquare(room, 60 + 6 * t, 100, 40));
  }
  ASSERT_GT(*std::max_element(g.analyser.envMap().begin(), g.analyser.envMap().end()), 128);
  g.params.param4 = 1e9f;
  g.Analyze(WithSquare(room, 200, 100, 40));
  ASSERT_GT(g.found.level, 0);
  EXPECT_EQ(*std::max_element(g.analyser.envMap().begin(), g.analyser.envMap().end()), 0);
}

TEST(AnalysisTest, TheFirstTickAfterStartIsTooLargeForTheNoiseLevel) {
  Scene scene;
  Scene& g = scene;
  g.Analyze(Background(8));
  EXPECT_GT(g.found.level, 32);
  EXPECT_EQ(g.analyser.noiseLevel(), 0);
  // A small change starts the running noise level. Re-creating the capture chain frees and
  // resets the maps but keeps the noise level.
  g.Analyze(Brighter(Background(8), 1));
  const double noise = g.analyser.noiseLevel();
  ASSERT_GT(noise, 0);
  g.analyser.Free();
  g.analyser.Reset(kW, kH);
  EXPECT_EQ(g.analyser.noiseLevel(), noise);
  EXPECT_EQ(*std::max_element(g.analyser.prevFrame().begin(), g.analyser.prevFrame().end()), 0);
}

TEST(AnalysisTest, ASteadyTickKeepsItsScratchArrays) {
  Scene scene;
  Scene& g = scene;
  g.Analyze(Background(9));
  const int* scratch = g.analyser.scratch().data();
  const int* prev = g.analyser.prevFrame().data();
  for (int t = 0; t < 5; ++t) {
    g.Analyze(WithSquare(Background(9), 50 + 10 * t, 50, 30));
  }
  EXPECT_EQ(g.analyser.scratch().data(), scratch);
  EXPECT_EQ(g.analyser.prevFrame().data(), prev);
}

}  // namespace
}  // namespace pumo::testing
