// The overlay of one tick with the real canvas at each view size, in the heaviest state the
// pet can be in: the whole coil stretched to 126 discs, 50 flies, 5 smell wisps, tears and the
// clock.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <memory>

#include "drawing/overlay.h"
#include "pet/animation.h"
#include "pet/store.h"
#include "ui/qpainter_canvas.h"

namespace {

struct Scene {
  pumo::Platform platform = pumo::DefaultPlatform();
  std::unique_ptr<pumo::Pet> pet;
  pumo::Bitmap camera, composed;
  pumo::PetBody body;
  pumo::Hand hand;
  pumo::OverlayPictures pictures;

  explicit Scene(int viewSize) {
    platform.canvasFor = [](pumo::Bitmap& b) -> std::unique_ptr<pumo::Canvas> {
      return std::make_unique<pumo::QPainterCanvas>(b);
    };
    pet = std::make_unique<pumo::Pet>(platform, pumo::NewPetRecord(platform));
    // The fallback picture of a tick without a camera.
    camera.SetSize(viewSize, viewSize * 3 / 4);
    camera.FillRect(0, 0, camera.width, camera.height * 2 / 3, pumo::MakeColour(0, 0, 255));
    camera.FillRect(0, camera.height * 2 / 3, camera.width, camera.height,
                    pumo::MakeColour(0, 128, 0));
    body.x = 0.5;
    body.y = 200.0 / 240;
    pumo::PumoRecord& r = pet->rec;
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
    pet->figure.shownFullness = 1;
    pet->figure.stretch = -1;
    pet->figure.stretchSpeed = 0;
    pet->figure.sizeScale = 1;
    pet->figure.motion = 0;
  }
  void Compose() {
    pumo::OverlayScene scene{&camera, &body, &hand, &pictures};
    scene.showClock = true;
    pumo::ComposeOverlay(composed, *pet, scene, platform);
  }
};

// A frame as the tick makes it: the pet's animation stepped, then the overlay drawn.
void BM_ComposeOverlay(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    scene.Reset();
    pumo::StepAnimation(*scene.pet, scene.body);
    scene.Compose();
    benchmark::DoNotOptimize(scene.composed.pixels.data());
  }
}
BENCHMARK(BM_ComposeOverlay)->Arg(320)->Arg(640)->Arg(960)->Unit(benchmark::kMicrosecond);

// The drawing alone, of a frame stepped once: what a repaint of the same frame costs.
void BM_DrawOverlayAgain(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  pumo::StepAnimation(*scene.pet, scene.body);
  for (auto _ : state) {
    scene.Compose();
    benchmark::DoNotOptimize(scene.composed.pixels.data());
  }
}
BENCHMARK(BM_DrawOverlayAgain)->Arg(320)->Arg(640)->Arg(960)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);  // fonts for the clock
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
