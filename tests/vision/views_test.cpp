// The two analysis views: diffMap scaled so its mean shows as grey 64, envMap as it is.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/vision/scene.h"

namespace pumo::testing {
namespace {

constexpr int kW = 320, kH = 240, kN = kW * kH;

// The grey level of a view pixel, checking that it is grey.
int GreyAt(const Bitmap& view, int p) {
  const Colour c = ColourOfPixel(view.pixels[p]);
  EXPECT_EQ(RedOf(c), GreenOf(c));
  EXPECT_EQ(GreenOf(c), BlueOf(c));
  return RedOf(c);
}

void Analyze(Scene& scene, int t) {
  scene.g().workBitmap = WithSquare(Background(12), 40 + 8 * t, 90, 40);
  scene.g().AnalyzeMotion();
}

TEST(ViewsTest, PreviewRendersBothMapsAsGrey) {
  Scene scene;
  Game& g = scene.g();
  g.controls.preview = true;
  for (int t = 0; t < 8; ++t) Analyze(scene, t);
  long long sum = 1;
  for (int v : g.diffMap) sum += v;
  const int f = static_cast<int>(64.0 / (static_cast<double>(sum) / kN) * 256);
  int bright = 0;
  for (int p = 0; p < kN; ++p) {
    ASSERT_EQ(GreyAt(g.diffBitmap, p), std::clamp((g.diffMap[p] * f) >> 8, 0, 255)) << p;
    ASSERT_EQ(GreyAt(g.envBitmap, p), std::clamp(g.envMap[p], 0, 255)) << p;
    bright += GreyAt(g.envBitmap, p) >= 128;
  }
  EXPECT_GT(bright, 500);  // the moving square shows as a bright region
}

TEST(ViewsTest, WithoutPreviewTheViewsKeepWhatTheyHeld) {
  Scene scene;
  Game& g = scene.g();
  g.diffBitmap.Fill(Grey(7));
  g.envBitmap.Fill(Grey(9));
  for (int t = 0; t < 4; ++t) Analyze(scene, t);
  EXPECT_TRUE(std::all_of(g.diffBitmap.pixels.begin(), g.diffBitmap.pixels.end(),
                          [](std::uint32_t px) { return px == PixelOf(Grey(7)); }));
  EXPECT_TRUE(std::all_of(g.envBitmap.pixels.begin(), g.envBitmap.pixels.end(),
                          [](std::uint32_t px) { return px == PixelOf(Grey(9)); }));
}

TEST(ViewsTest, AStillTickShowsTheUnchangedGround) {
  Scene scene;
  Game& g = scene.g();
  g.controls.preview = true;
  for (int t = 0; t < 6; ++t) Analyze(scene, t);
  g.envBitmap.Fill(clBlack);
  scene.test.randConstant = 0;  // exact contrast: the repeated frame is perfectly still
  Analyze(scene, 5);
  Analyze(scene, 5);
  ASSERT_EQ(g.motionLevel, 0);
  for (int p = 0; p < kN; ++p) ASSERT_EQ(GreyAt(g.envBitmap, p), std::clamp(g.envMap[p], 0, 255));
}

TEST(ViewsTest, WithoutACameraTheGroundViewIsRenderedBeforeTheFloorIsLaid) {
  Scene scene;
  Game& g = scene.g();
  g.controls.preview = true;
  auto floorAt170 = [&](auto value) {
    int n = 0;
    for (int x = 0; x < kW; ++x) n += value(170 * kW + x) >= 128;
    return n;
  };
  scene.test.randConstant = 0;  // exact contrast: the fallback picture is perfectly still
  // The first tick analyses the fallback picture (it differs from the cleared previous
  // frame) and renders that; the floor is laid into envMap afterwards.
  g.Tick();
  ASSERT_TRUE(g.noCamera);
  EXPECT_EQ(floorAt170([&](int p) { return g.envMap[p]; }), kW);
  EXPECT_EQ(floorAt170([&](int p) { return GreyAt(g.envBitmap, p); }), 0);
  // The fallback picture then stands still: the analysis leaves envMap as the last tick's
  // simulation left it, and that is what the view shows.
  const std::vector<int> simulated = g.envMap;
  g.Tick();
  ASSERT_EQ(g.motionLevel, 0);
  for (int p = 0; p < kN; ++p) ASSERT_EQ(GreyAt(g.envBitmap, p), std::clamp(simulated[p], 0, 255));
}

}  // namespace
}  // namespace pumo::testing
