// The overlay of one tick with the real canvas at each view size, in the heaviest state the
// pet can be in: the whole coil stretched to 126 discs, 50 flies, 5 smell wisps, tears and the
// clock.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <filesystem>
#include <memory>

#include "app/game.h"
#include "bench/temp_folder.h"
#include "drawing/qpainter_canvas.h"

namespace {

struct Scene {
  pumo::Platform platform = pumo::DefaultPlatform();
  pumo::bench::TempFolder folder;
  std::unique_ptr<pumo::Game> game;

  explicit Scene(int viewSize) {
    platform.canvasFor = [](pumo::Bitmap& b) -> std::unique_ptr<pumo::Canvas> {
      return std::make_unique<pumo::QPainterCanvas>(b);
    };
    game = std::make_unique<pumo::Game>(platform, folder.path() + "pumo.dat", folder.path());
    game->controls.viewSize = viewSize;
    game->controls.showClock = true;
    game->FormCreate();
    // The fallback picture of a tick without a camera.
    pumo::Bitmap& d = game->displayBitmap;
    d.FillRect(0, 0, d.width, d.height * 2 / 3, pumo::MakeColour(0, 0, 255));
    d.FillRect(0, d.height * 2 / 3, d.width, d.height, pumo::MakeColour(0, 128, 0));
    game->petX = 0.5;
    game->petY = 200.0 / 240;
    pumo::PumoRecord& r = game->pet.rec;
    r.fullness = 1;
    r.health = 1;
    r.flyCount = 50;
    r.smell = 1;
    r.happiness = 0.1f;  // tears
    r.anger = 0;
    Reset();
  }
  // Back to the heaviest figure before each frame: the spring would ease the stretch away.
  void Reset() {
    pumo::TPumo& pet = game->pet;
    pet.figure.shownFullness = 1;
    pet.figure.stretch = -1;
    pet.figure.stretchSpeed = 0;
    pet.figure.sizeScale = 1;
    pet.figure.motion = 0;
  }
};

void BM_ComposeOverlay(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    scene.Reset();
    benchmark::DoNotOptimize(scene.game->ComposeOverlay(scene.game->composed));
  }
}
BENCHMARK(BM_ComposeOverlay)->Arg(320)->Arg(640)->Arg(960)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);  // fonts for the clock
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
