// Putting the view on a HiDPI screen: the enlargement written straight into the window's memory
// (what a paint of the view costs the game at a ratio other than 1), against the painter's path
// it replaced, which repeated the picture up to the next whole ratio and smoothed it down, or
// let the painter repeat pixels at a whole ratio. Both write a device-sized RGB32 image, as the
// window's backing store is; the X server's share (the copy to the screen) is not in either.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdint>

#include "base/bitmap.h"
#include "drawing/screen_scale.h"

namespace {

constexpr int kWidth = 960, kHeight = 720;

pumo::Bitmap ViewPicture() {
  pumo::Bitmap picture(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) picture.Row(y)[x] = 0xff000000u | ((x * 7) ^ (y * 13));
  return picture;
}

QSize DeviceSize(double ratio) {
  return {static_cast<int>(std::lround(kWidth * ratio)),
          static_cast<int>(std::lround(kHeight * ratio))};
}

void BM_DirectPaint(benchmark::State& state) {
  const double ratio = state.range(0) / 100.0;
  const pumo::Bitmap picture = ViewPicture();
  QImage memory(DeviceSize(ratio), QImage::Format_RGB32);
  pumo::ScreenScaler scaler;
  scaler.Prepare(kWidth, kHeight, memory.width(), memory.height(), ratio);
  for (auto _ : state) {
    scaler.Scale(picture, reinterpret_cast<std::uint32_t*>(memory.bits()),
                 memory.bytesPerLine() / 4);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * memory.width() * memory.height());
}
BENCHMARK(BM_DirectPaint)->Arg(125)->Arg(150)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_PainterPaint(benchmark::State& state) {
  const double ratio = state.range(0) / 100.0;
  const pumo::Bitmap picture = ViewPicture();
  const QImage image(reinterpret_cast<const uchar*>(picture.pixels.data()), kWidth, kHeight,
                     kWidth * 4, QImage::Format_RGB32);
  QImage memory(DeviceSize(ratio), QImage::Format_RGB32);
  memory.setDevicePixelRatio(ratio);
  const int whole = static_cast<int>(std::ceil(ratio));
  QImage enlarged;
  for (auto _ : state) {
    QPainter painter(&memory);
    if (whole == ratio) {
      painter.drawImage(QPoint(0, 0), image);
    } else {
      enlarged = image.scaled(image.size() * whole);
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      painter.drawImage(QRectF(0, 0, kWidth, kHeight), enlarged);
    }
  }
  state.SetItemsProcessed(state.iterations() * memory.width() * memory.height());
}
BENCHMARK(BM_PainterPaint)->Arg(125)->Arg(150)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
