// What every layer may take for granted of the platform: the default one hands out a canvas
// that paints nothing rather than none, and rand() exposes its state only when it has one.
#include <gtest/gtest.h>

#include <cstdint>

#include "base/platform.h"

namespace pumo {
namespace {

TEST(DefaultPlatform, HandsOutACanvasThatLeavesThePictureAlone) {
  Platform platform = DefaultPlatform();
  Bitmap picture(8, 6);
  picture.Fill(clBlue);
  const Bitmap before = picture;
  auto canvas = platform.canvasFor(picture);
  ASSERT_NE(canvas, nullptr);
  canvas->SetBrush(clWhite);
  canvas->FillRect(0, 0, 8, 6);
  canvas->TextOut(0, 0, "ぷも");
  EXPECT_EQ(canvas->TextWidth("ぷも"), 0);
  EXPECT_TRUE(picture.pixels == before.pixels);
}

TEST(RandSource, TheGamesOwnGeneratorIsTheLinearCongruentialOneAndSharesItsState) {
  RandSource own = RandSource::Lcg15(1);
  // state = state * 22695477 + 1; the value is bits 16..30.
  std::uint32_t expected = 1;
  for (int i = 0; i < 5; ++i) {
    expected = expected * 22695477u + 1u;
    ASSERT_EQ(own(), static_cast<int>((expected >> 16) & 0x7FFF));
  }
  ASSERT_NE(own.lcgState(), nullptr);
  EXPECT_EQ(*own.lcgState(), expected);
  // A copy draws on from the same state, and so does whoever steps the exposed state.
  const RandSource copy = own;
  const int next = copy();
  std::uint32_t stepped = expected * 22695477u + 1u;
  EXPECT_EQ(next, static_cast<int>((stepped >> 16) & 0x7FFF));
  EXPECT_EQ(RandSource::Step(*own.lcgState()), RandSource::Step(stepped));
  EXPECT_EQ(*copy.lcgState(), stepped);
}

TEST(RandSource, AGeneratorGivenAsACallableIsCalledAndExposesNoState) {
  int calls = 0;
  RandSource scripted = [&calls] { return ++calls * 100; };
  EXPECT_EQ(scripted.lcgState(), nullptr);
  EXPECT_EQ(scripted(), 100);
  EXPECT_EQ(scripted(), 200);
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace pumo
