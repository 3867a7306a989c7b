// One photograph, as the camera button takes it on the window's thread: the overlay composed
// into a new picture of the view's size and encoded as JPEG (quality 90, accurate DCT), and
// then the whole command with the file written, flushed to disk and renamed into place. The
// camera picture is a webcam-like frame (smooth light with sensor noise), which costs the
// encoder more than a flat picture; the pet is in its heaviest state, as in overlay_bench.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <filesystem>

#include "bench/temp_folder.h"
#include "game/game.h"
#include "game/jpeg.h"
#include "ui/qpainter_canvas.h"

namespace pumo {
namespace {

// A 640x480 camera that always shows the same frame.
class StillCamera : public FrameSource {
 public:
  StillCamera() : frame_(640, 480) {
    std::uint32_t noise = 12345;
    for (int y = 0; y < frame_.height; ++y)
      for (int x = 0; x < frame_.width; ++x) {
        noise = noise * 1664525u + 1013904223u;
        const int n = static_cast<int>(noise >> 28) - 8;  // -8..7
        const int r = 90 + x * 120 / 640 + n, g = 110 + y * 80 / 480 + n, b = 140 - y / 8 + n;
        frame_.SetPixelColour(x, y, MakeColour(r, g, b));
      }
  }
  void WaitUntilReady() override {}
  void CopyFrame(Bitmap& bitmap) override { bitmap = frame_; }
  CaptureStatus Status() const override { return CaptureStatus::Running; }

 private:
  Bitmap frame_;
};

struct Scene {
  bench::TempFolder folder;
  Platform platform = DefaultPlatform();
  std::unique_ptr<Game> game;

  explicit Scene(int viewSize) {
    platform.canvasFor = [](Bitmap& b) -> std::unique_ptr<Canvas> {
      return std::make_unique<QPainterCanvas>(b);
    };
    platform.openCapture = [](const CaptureRequest&) -> std::unique_ptr<FrameSource> {
      return std::make_unique<StillCamera>();
    };
    // The viewer "opens" at once: what it costs is the desktop's, not ours.
    platform.openDocument = [](const std::string&) { return true; };
    game = std::make_unique<Game>(platform, folder.path() + "pumo.dat", folder.path());
    game->controls.viewSize = viewSize;
    game->controls.showClock = true;
    game->controls.albumDir = folder.path() + "album";
    std::filesystem::create_directory(game->controls.albumDir);
    game->Start();
    PumoRecord& r = game->pet.rec;
    r.fullness = 1;
    r.health = 1;
    r.flyCount = 50;
    r.smell = 1;
    r.happiness = 0.1f;
    r.anger = 0;
    game->body = PetBody{0.5, 200.0 / 240};
    game->Tick();
  }
  void Reset() {
    game->pet.figure.shownFullness = 1;
    game->pet.figure.stretch = -1;
    game->pet.figure.stretchSpeed = 0;
    game->pet.figure.sizeScale = 1;
    game->pet.figure.motion = 0;
  }
  void Label(benchmark::State& state) const {
    state.SetLabel(std::to_string(game->view.width) + "x" + std::to_string(game->view.height));
  }
};

// The part the photograph spends in our code: a copy of the view's picture, the JPEG in memory.
void BM_ComposeAndEncode(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  Game& g = *scene.game;
  std::size_t bytes = 0;
  for (auto _ : state) {
    const Bitmap picture = g.view.composed;
    const JpegResult jpeg = EncodeJpeg(picture, kPhotographQuality);
    bytes = jpeg.bytes.size();
    benchmark::DoNotOptimize(jpeg.bytes.data());
  }
  scene.Label(state);
  state.counters["jpeg_kB"] = static_cast<double>(bytes) / 1024;
}
BENCHMARK(BM_ComposeAndEncode)->Arg(320)->Arg(640)->Arg(960)->Unit(benchmark::kMillisecond);

// The encoder alone, on the composed picture of the last tick.
void BM_EncodeJpeg(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(EncodeJpeg(scene.game->view.composed, kPhotographQuality));
  scene.Label(state);
}
BENCHMARK(BM_EncodeJpeg)->Arg(960)->Unit(benchmark::kMillisecond);

// The whole command after the flash and the sound: composed, encoded, written to a temporary
// file, flushed to disk, renamed over the photograph of the same second, handed to the viewer.
// The disk's flush is the part that varies most from one machine to the next.
void BM_TakePhotograph(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  const std::string folder = scene.game->GetAlbumFolder().path;
  for (auto _ : state) {
    scene.Reset();
    benchmark::DoNotOptimize(scene.game->TakePhotograph(folder).path);
  }
  scene.Label(state);
}
BENCHMARK(BM_TakePhotograph)->Arg(960)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace pumo

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);  // fonts for the clock
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
