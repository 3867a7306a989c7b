// Motion analysis and pet movement on a 320x240 sequence: a textured still background with
// sensor noise and a square moving across it, as a hand passing in front of the camera.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>

#include "bench/temp_folder.h"
#include "game/game.h"

namespace {

using pumo::Bitmap;
using pumo::Game;

std::vector<Bitmap> MakeSequence(int frames) {
  // A small linear congruential generator keeps the set-up quick.
  unsigned state = 7;
  auto next = [&state](int lo, int hi) {
    state = state * 1103515245u + 12345u;
    return lo + static_cast<int>((state >> 16) % static_cast<unsigned>(hi - lo + 1));
  };
  auto texture = [&] { return next(40, 200); };
  auto noise = [&] { return next(-3, 3); };
  Bitmap background(320, 240);
  for (auto& p : background.pixels) {
    const int v = texture();
    p = pumo::PixelOf(pumo::MakeColour(v, (v * 3) / 4, v / 2));
  }
  std::vector<Bitmap> sequence;
  for (int f = 0; f < frames; ++f) {
    Bitmap frame = background;
    for (auto& p : frame.pixels) {
      const int d = noise();
      const pumo::Colour c = pumo::ColourOfPixel(p);
      auto ch = [d](int v) { return std::clamp(v + d, 0, 255); };
      p = pumo::PixelOf(
          pumo::MakeColour(ch(pumo::RedOf(c)), ch(pumo::GreenOf(c)), ch(pumo::BlueOf(c))));
    }
    const int x0 = 20 + (f * 9) % 240;
    frame.FillRect(x0, 100, x0 + 48, 148, pumo::MakeColour(230, 190, 160));
    sequence.push_back(std::move(frame));
  }
  return sequence;
}

struct Scene {
  pumo::Platform platform = pumo::DefaultPlatform();
  pumo::bench::TempFolder folder;
  std::unique_ptr<Game> game;
  std::vector<Bitmap> frames = MakeSequence(64);
  std::size_t next = 0;

  explicit Scene(bool preview) {
    game = std::make_unique<Game>(platform, folder.path() + "pumo.dat", folder.path());
    game->controls.preview = preview;
    game->Start();
    // Settle the noise level and the maps before timing.
    for (int i = 0; i < 200; ++i) Step(true);
  }

  // The tick has just drawn the working image when it analyses it; so does this, untimed.
  void NextFrame(benchmark::State* state) {
    if (state) state->PauseTiming();
    game->view.work.pixels = frames[next++ % frames.size()].pixels;
    if (state) state->ResumeTiming();
  }
  void Step(bool move, benchmark::State* state = nullptr) {
    NextFrame(state);
    game->AnalyzeMotion();
    if (move) game->MovePet();
  }
};

void BM_AnalyzeMotion(benchmark::State& state) {
  Scene scene(false);
  for (auto _ : state) scene.Step(false, &state);
}
BENCHMARK(BM_AnalyzeMotion)->Unit(benchmark::kMicrosecond);

void BM_AnalyzeAndMove(benchmark::State& state) {
  Scene scene(false);
  for (auto _ : state) scene.Step(true, &state);
  state.counters["escapes"] = scene.game->touchCounts().escapes;
  state.counters["touches"] = scene.game->touchCounts().touches;
}
BENCHMARK(BM_AnalyzeAndMove)->Unit(benchmark::kMicrosecond);

void BM_AnalyzeAndMoveWithPreview(benchmark::State& state) {
  Scene scene(true);
  for (auto _ : state) scene.Step(true, &state);
}
BENCHMARK(BM_AnalyzeAndMoveWithPreview)->Unit(benchmark::kMicrosecond);

void BM_MovePet(benchmark::State& state) {
  Scene scene(false);
  for (auto _ : state) scene.game->MovePet();
}
BENCHMARK(BM_MovePet)->Unit(benchmark::kMicrosecond);

// The costliest movement tick: below the picture, scoring every cell for the leap back.
void BM_MovePetReentry(benchmark::State& state) {
  Scene scene(false);
  Game& g = *scene.game;
  for (auto _ : state) {
    g.body = pumo::PetBody{0.5, 1.31, 0, 0, pumo::BodyMotion::Airborne};
    g.MovePet();
  }
}
BENCHMARK(BM_MovePetReentry)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
