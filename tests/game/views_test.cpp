// The two analysis views as the tick draws them with previewCheck: diffMap scaled so its mean
// shows as grey 64, envMap as it is.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/frames.h"
#include "tests/support/game_fixture.h"
#include "tests/support/game_probe.h"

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

void Analyze(Game& g, int t) {
  g.view.work = WithSquare(Background(12), 40 + 8 * t, 90, 40);
  g.AnalyzeMotion();
}

TEST(ViewsTest, PreviewRendersBothMapsAsGrey) {
  GameFixture scene;
  Game& g = scene.StartGame();
  g.controls.preview = true;
  for (int t = 0; t < 8; ++t) Analyze(g, t);
  long long sum = 1;
  for (int v : testing::GameProbe::motion(g).diffMap()) sum += v;
  const int f = static_cast<int>(64.0 / (static_cast<double>(sum) / kN) * 256);
  int bright = 0;
  for (int p = 0; p < kN; ++p) {
    ASSERT_EQ(GreyAt(g.view.diffView, p),
              std::clamp((testing::GameProbe::motion(g).diffMap()[p] * f) >> 8, 0, 255))
        << p;
    ASSERT_EQ(GreyAt(g.view.envView, p),
              std::clamp(testing::GameProbe::motion(g).envMap()[p], 0, 255))
        << p;
    bright += GreyAt(g.view.envView, p) >= 128;
  }
  EXPECT_GT(bright, 500);  // the moving square shows as a bright region
}

TEST(ViewsTest, WithoutPreviewTheViewsKeepWhatTheyHeld) {
  GameFixture scene;
  Game& g = scene.StartGame();
  g.view.diffView.Fill(Grey(7));
  g.view.envView.Fill(Grey(9));
  for (int t = 0; t < 4; ++t) Analyze(g, t);
  EXPECT_TRUE(std::all_of(g.view.diffView.pixels.begin(), g.view.diffView.pixels.end(),
                          [](std::uint32_t px) { return px == PixelOf(Grey(7)); }));
  EXPECT_TRUE(std::all_of(g.view.envView.pixels.begin(), g.view.envView.pixels.end(),
                          [](std::uint32_t px) { return px == PixelOf(Grey(9)); }));
}

TEST(ViewsTest, AStillTickShowsTheUnchangedGround) {
  GameFixture scene;
  Game& g = scene.StartGame();
  g.controls.preview = true;
  for (int t = 0; t < 6; ++t) Analyze(g, t);
  g.view.envView.Fill(clBlack);
  scene.tp.randConstant = 0;  // exact contrast: the repeated frame is perfectly still
  Analyze(g, 5);
  Analyze(g, 5);
  ASSERT_EQ(testing::GameProbe::motionLevel(g), 0);
  for (int p = 0; p < kN; ++p)
    ASSERT_EQ(GreyAt(g.view.envView, p),
              std::clamp(testing::GameProbe::motion(g).envMap()[p], 0, 255));
}

TEST(ViewsTest, WithoutACameraTheGroundViewIsRenderedBeforeTheFloorIsLaid) {
  GameFixture scene;
  Game& g = scene.StartGame();
  g.controls.preview = true;
  auto floorAt170 = [&](auto value) {
    int n = 0;
    for (int x = 0; x < kW; ++x) n += value(170 * kW + x) >= 128;
    return n;
  };
  scene.tp.randConstant = 0;  // exact contrast: the fallback picture is perfectly still
  // The first tick analyses the fallback picture (it differs from the cleared previous
  // frame) and renders that; the floor is laid into envMap afterwards.
  g.Tick();
  ASSERT_TRUE(g.view.noCamera);
  EXPECT_EQ(floorAt170([&](int p) { return testing::GameProbe::motion(g).envMap()[p]; }), kW);
  EXPECT_EQ(floorAt170([&](int p) { return GreyAt(g.view.envView, p); }), 0);
  // The fallback picture then stands still: the analysis leaves envMap as the last tick's
  // simulation left it, and that is what the view shows.
  const std::vector<int> simulated = testing::GameProbe::motion(g).envMap();
  g.Tick();
  ASSERT_EQ(testing::GameProbe::motionLevel(g), 0);
  for (int p = 0; p < kN; ++p)
    ASSERT_EQ(GreyAt(g.view.envView, p), std::clamp(simulated[p], 0, 255));
}

}  // namespace
}  // namespace pumo::testing
