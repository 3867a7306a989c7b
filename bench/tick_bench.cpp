// One frame tick without a camera at each view size, drawing through the real QPainter canvas.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "bench/temp_folder.h"
#include "game/game.h"
#include "ui/qpainter_canvas.h"

namespace pumo {
namespace {

// Each run gets its own folder, so the pet file starts fresh, and the argument (320, 640 or 960)
// becomes the view size before Start. One tick runs before the timed loop, so the first tick is
// not among those timed.
void BM_NoCameraTick(benchmark::State& state) {
  bench::TempFolder folder;
  Platform platform = DefaultPlatform();
  // Every bitmap the game draws on gets a QPainterCanvas.
  platform.canvasFor = [](Bitmap& b) -> std::unique_ptr<Canvas> {
    return std::make_unique<QPainterCanvas>(b);
  };
  Game game(platform, folder.path() + "pumo.dat", folder.path());
  game.controls.viewSize = static_cast<int>(state.range(0));
  game.Start();
  game.Tick();
  for (auto _ : state) game.Tick();
  // The label reads the view's size after the ticks, as the game laid it out.
  state.SetLabel(std::to_string(game.view.width) + "x" + std::to_string(game.view.height));
}
BENCHMARK(BM_NoCameraTick)->Arg(320)->Arg(640)->Arg(960)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pumo

int main(int argc, char** argv) {
  // Sets the offscreen platform before the QApplication is built, so Qt needs no display; the
  // application must exist before any benchmark draws through QPainterCanvas.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
