// The About box's logo, frame by frame, on a recording canvas.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drawing/about_logo.h"
#include "tests/support/recording_canvas.h"

namespace pumo {
namespace {

// Background colour handed to DrawAboutLogo; each frame's first fill must use it.
constexpr Colour kFace = 0xC8D0D4;

// One recorded TextOut call, keeping only what the tests compare. The size comes from the call's
// width field. The defaulted == lets EXPECT_EQ compare whole vectors.
struct Letter {
  std::string text;
  int x, y, size;
  Colour colour;
  bool operator==(const Letter&) const = default;
};

// Lets gtest print mismatched letters readably. The colour is written in hex, then std::dec
// restores decimal for whatever follows.
std::ostream& operator<<(std::ostream& out, const Letter& l) {
  return out << '"' << l.text << "\" at " << l.x << ',' << l.y << " size " << l.size << " colour "
             << std::hex << l.colour << std::dec;
}

struct Frame {
  std::vector<Letter> letters;
  AboutPlusAR plusAR;
  RecordingCanvas canvas;
};

// Draws frame n on a fresh canvas and checks that every font is bold italic and every TextOut
// leaves the background clear. The letters are collected in call order, so the expected vectors
// must follow drawing order too.
Frame Draw(int n) {
  Frame f;
  f.plusAR = DrawAboutLogo(f.canvas, n, kFace);
  for (const CanvasCall& c : f.canvas.Named("Font"))
    EXPECT_TRUE(c.flag && c.flag2) << "bold italic";
  for (const CanvasCall& c : f.canvas.Named("TextOut")) {
    EXPECT_TRUE(c.brushClear) << "letters leave the background";
    f.letters.push_back({c.text, c.args[0], c.args[1], c.width, c.colour});
  }
  return f;
}

// The first count letters of the word fully settled: i = 3 lands at x 23, y 2, size 9. A count up
// to 8 stays inside the word.
std::vector<Letter> Typed(int count) {
  std::vector<Letter> out;
  for (int i = 0; i < count; ++i)
    out.push_back({std::string(1, "Advanced"[i]), 2 + 7 * i, 2, 9, clBlack});
  return out;
}

// The three big letters, each drawn at the given extra offsets in turn.
std::vector<Letter> PGS(int copies, int whiteLetter = -1) {
  std::vector<Letter> out;
  const char* letters[3] = {"P", "G", "S"};
  // Each extra copy shifts all three letters one unit right, so copies = 3 puts P at x 2, 3 and 4.
  // A whiteLetter of -1 matches no letter.
  for (int i = 0; i < copies; ++i)
    for (int k = 0; k < 3; ++k)
      out.push_back({letters[k], 2 + 20 * k + i, 10, 22, k == whiteLetter ? clWhite : clMaroon});
  return out;
}

// Takes a by value and appends to that copy.
std::vector<Letter> Join(std::vector<Letter> a, const std::vector<Letter>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(AboutLogo, EveryFrameStartsFromTheFaceColour) {
  for (int n : {0, 57, 92}) {
    Frame f = Draw(n);
    const auto drawn = f.canvas.Drawn();
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn[0].op, "FillRect");
    EXPECT_EQ(drawn[0].args, (std::vector<int>{0, 0, 65, 41}));
    EXPECT_EQ(drawn[0].brushColour, kFace);
    EXPECT_FALSE(drawn[0].brushClear);
  }
}

// The big letters start 220 units from their places and close by 4 per frame: 64 at frame 39, 4 at
// frame 54, 0 from frame 55.
TEST(AboutLogo, Frame0DropsTheFirstLetterWhileTheBigLettersFlyIn) {
  Frame f = Draw(0);
  const std::vector<Letter> expected = {
      {"A", -3, -8, 19, clBlack},
      {"P", 222, 10, 22, clMaroon},
      {"G", 22, 230, 22, clMaroon},
      {"S", 42, -210, 22, clMaroon},
  };
  EXPECT_EQ(f.letters, expected);
  EXPECT_FALSE(f.plusAR.visible);
}

// The "A" starts 5 left, 10 up and 10 larger than its place. In its last step, "d" is 1 left, 2 up
// and 2 larger.
TEST(AboutLogo, TypingShrinksEachLetterIntoPlace) {
  // Frame 39: seven letters stand, the eighth ("d") is in its last step of the drop.
  Frame f = Draw(39);
  std::vector<Letter> expected = Typed(7);
  expected.push_back({"d", 50, 0, 11, clBlack});
  expected.push_back({"P", 66, 10, 22, clMaroon});
  expected.push_back({"G", 22, 74, 22, clMaroon});
  expected.push_back({"S", 42, -54, 22, clMaroon});
  EXPECT_EQ(f.letters, expected);
  // Frame 54: the whole word, the big letters one step from their places.
  EXPECT_EQ(Draw(54).letters, Join(Typed(8), {{"P", 6, 10, 22, clMaroon},
                                              {"G", 22, 14, 22, clMaroon},
                                              {"S", 42, 6, 22, clMaroon}}));
}

TEST(AboutLogo, Frames55To57ThickenTheLetters) {
  EXPECT_EQ(Draw(55).letters, Join(Typed(8), PGS(1)));
  EXPECT_EQ(Draw(56).letters, Join(Typed(8), PGS(2)));
  EXPECT_EQ(Draw(57).letters, Join(Typed(8), PGS(3)));
  EXPECT_FALSE(Draw(57).plusAR.visible);
}

// The k-th big letter is white at frame 58 + k.
TEST(AboutLogo, Frames58To60FlashOneLetterAfterTheOther) {
  for (int k = 0; k < 3; ++k) {
    Frame f = Draw(58 + k);
    EXPECT_EQ(f.letters, Join(Typed(8), PGS(3, k))) << "frame " << 58 + k;
    EXPECT_FALSE(f.plusAR.visible);
  }
}

// Grey drops 8 per frame: 248 at frame 61, 128 fifteen frames later, 8 at frame 91, then black
// from frame 92 onward.
TEST(AboutLogo, PlusARFadesInFromFrame61ToBlackAtFrame92) {
  Frame f61 = Draw(61);
  EXPECT_EQ(f61.letters, Join(Typed(8), PGS(3)));
  EXPECT_TRUE(f61.plusAR.visible);
  EXPECT_EQ(f61.plusAR.colour, Grey(248));
  EXPECT_EQ(Draw(76).plusAR.colour, Grey(128));
  EXPECT_EQ(Draw(91).plusAR.colour, Grey(8));
  Frame f92 = Draw(92);
  EXPECT_EQ(f92.letters, Join(Typed(8), PGS(3)));
  EXPECT_TRUE(f92.plusAR.visible);
  EXPECT_EQ(f92.plusAR.colour, clBlack);
  EXPECT_EQ(Draw(500).plusAR.colour, clBlack);
}

}  // namespace
}  // namespace pumo
