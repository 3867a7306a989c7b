#pragma once
// A game on the test platform, and small synthetic frames for the analysis and the movement.
#include <memory>
#include <string>

#include "app/game.h"
#include "tests/support/test_platform.h"

namespace pumo::testing {

// A game whose pet lives in a temporary folder and is never saved; FormCreate has run, so the
// parameters, maps and pictures are as at start.
struct Scene {
  TestPlatform test;
  TempFolder folder;
  std::unique_ptr<Game> game;

  Scene() {
    game = std::make_unique<Game>(test.platform, folder.path() + "pumo.dat", folder.path());
    game->FormCreate();
  }

  Game& g() { return *game; }
  int& Env(int x, int y) { return game->envMap[static_cast<std::size_t>(y) * 320 + x]; }
  void ClearEnv() { std::fill(game->envMap.begin(), game->envMap.end(), 0); }
  // Fills columns x0 .. x1 - 1 of rows y0 .. y1 - 1 of envMap with value.
  void FillEnv(int x0, int y0, int x1, int y1, int value) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) Env(x, y) = value;
  }
  // Puts the pet's foot on pixel (x, y), resting.
  void PlacePet(int x, int y) {
    game->petX = (x + 0.5) / 320;
    game->petY = (y + 0.5) / 240;
    game->motionState = 0;
    game->velocityX = 0;
    game->velocityY = 0;
  }
  int PetColumn() const { return static_cast<int>(320 * game->petX); }
  int PetRow() const { return static_cast<int>(240 * game->petY); }
};

// A still background with texture (a fixed pattern), as a camera would see a room.
inline Bitmap Background(unsigned seed = 1) {
  Bitmap b(320, 240);
  unsigned s = seed;
  for (auto& p : b.pixels) {
    s = s * 1103515245u + 12345u;
    const int v = 40 + static_cast<int>((s >> 16) % 161);
    p = PixelOf(MakeColour(v, (v * 3) / 4, v / 2));
  }
  return b;
}

// The same picture with every channel moved by delta (clamped), as a change of light.
inline Bitmap Brighter(const Bitmap& picture, int delta) {
  Bitmap b = picture;
  for (auto& p : b.pixels) {
    const Colour c = ColourOfPixel(p);
    auto ch = [delta](int v) { return v + delta < 0 ? 0 : v + delta > 255 ? 255 : v + delta; };
    p = PixelOf(MakeColour(ch(RedOf(c)), ch(GreenOf(c)), ch(BlueOf(c))));
  }
  return b;
}

// The picture with a bright square of the given size whose top-left is (x, y).
inline Bitmap WithSquare(const Bitmap& picture, int x, int y, int size) {
  Bitmap b = picture;
  b.FillRect(x, y, x + size, y + size, MakeColour(230, 190, 160));
  return b;
}

}  // namespace pumo::testing
