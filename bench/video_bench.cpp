// Speed of the capture path on a looping 640 × 480, 30 fps file: copying the newest frame
// out, the whole tick with the real capture thread, and the longest wait for a new picture
// when the file restarts. Also the tick on the largest view with files far larger than it,
// whose pictures the capture scales down: the tick must cost no more for 8000 × 6000 than for
// 1920 × 1440.
#include <benchmark/benchmark.h>
#include <gst/gst.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "bench/temp_folder.h"
#include "game/game.h"
#include "tests/support/game_probe.h"
#include "video/video_capture.h"

namespace {

using namespace std::chrono_literals;
using pumo::Bitmap;

// Runs an encoding pipeline whose last element is "filesink name=out" into `path`, to its end.
std::string Encode(const std::string& description, const std::string& path) {
  GstElement* pipeline = gst_parse_launch(description.c_str(), nullptr);
  GstElement* out = gst_bin_get_by_name(GST_BIN(pipeline), "out");
  g_object_set(out, "location", path.c_str(), nullptr);
  gst_object_unref(out);
  gst_element_set_state(pipeline, GST_STATE_PLAYING);
  GstBus* bus = gst_element_get_bus(pipeline);
  GstMessage* done = gst_bus_timed_pop_filtered(
      bus, GST_CLOCK_TIME_NONE, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
  gst_message_unref(done);
  gst_object_unref(bus);
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(pipeline);
  return path;
}

// A moving test picture, written once per run into a temporary folder.
std::string MakeClip(const std::string& name, int seconds) {
  // In the system's temporary folder ($TMPDIR), removed when the benchmark ends.
  static const pumo::bench::TempFolder folder;
  const std::string path = folder.path() + name;
  if (std::filesystem::exists(path)) return path;
  gst_init(nullptr, nullptr);
  const std::string description =
      "videotestsrc pattern=ball num-buffers=" + std::to_string(seconds * 30) +
      " ! video/x-raw,width=640,height=480,framerate=30/1 ! videoconvert"
      " ! vp8enc deadline=1 cpu-used=8 target-bitrate=2000000 ! webmmux ! filesink name=out";
  return Encode(description, path);
}

// A few Motion JPEG pictures of the size given, in Matroska (AVI stops at 4096 on a side).
std::string MakeLargeClip(int width, int height) {
  static const pumo::bench::TempFolder folder;
  const std::string path =
      folder.path() + "clip" + std::to_string(width) + "x" + std::to_string(height) + ".mkv";
  if (std::filesystem::exists(path)) return path;
  gst_init(nullptr, nullptr);
  const std::string description =
      "videotestsrc pattern=ball num-buffers=4 ! video/x-raw,width=" + std::to_string(width) +
      ",height=" + std::to_string(height) +
      ",framerate=2/1 ! videoconvert ! jpegenc ! matroskamux ! filesink name=out";
  return Encode(description, path);
}

// Start-up does not wait for the first frame; the figures are about a source that delivers.
void WaitForFirstFrame(const pumo::FrameSource& source) {
  const auto limit = std::chrono::steady_clock::now() + 10s;
  while (source.Status() != pumo::CaptureStatus::Running &&
         std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(1ms);
}

std::unique_ptr<pumo::FrameSource> OpenLooping(const std::string& path) {
  pumo::CaptureRequest request;
  request.sourceFile = path;
  request.loopPlayback = true;
  auto source = pumo::OpenCapture(request);
  source->WaitUntilReady();
  WaitForFirstFrame(*source);
  return source;
}

void BM_CopyFrame640(benchmark::State& state) {
  auto source = OpenLooping(MakeClip("clip4.webm", 4));
  Bitmap frame;
  for (auto _ : state) {
    frame.SetSize(0, 1);  // as the tick does
    source->CopyFrame(frame);
    benchmark::DoNotOptimize(frame.pixels.data());
  }
  if (frame.width != 640 || frame.height != 480) state.SkipWithError("no 640x480 frame");
}
BENCHMARK(BM_CopyFrame640)->Unit(benchmark::kMicrosecond);

// Runs the whole tick of a game with its own pet on a view of viewSize, frames coming from the
// real capture thread reading `clip`, for as long as the benchmark asks.
void TickWithFile(benchmark::State& state, int viewSize, const std::string& clip) {
  const std::string folder =
      std::filesystem::temp_directory_path() / ("pumo-bench-pet-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  pumo::Platform platform = pumo::DefaultPlatform();
  platform.openCapture = [](const pumo::CaptureRequest& r) { return pumo::OpenCapture(r); };
  {
    pumo::Game game(platform, folder + "/pumo.dat", folder + "/");
    game.controls.viewSize = viewSize;
    game.controls.sourceFile = clip;
    game.Start();
    WaitForFirstFrame(*pumo::testing::GameProbe::capture(game));
    for (auto _ : state) game.Tick();
    if (game.view.noCamera) state.SkipWithError("the tick had no frame");
    state.SetLabel("frame " + std::to_string(pumo::testing::GameProbe::frame(game).width) + "x" +
                   std::to_string(pumo::testing::GameProbe::frame(game).height));
  }
  std::filesystem::remove_all(folder);
}

// The whole tick on a 640 × 480 view.
void BM_TickWithCapture640(benchmark::State& state) {
  TickWithFile(state, 640, MakeClip("clip4.webm", 4));
}
BENCHMARK(BM_TickWithCapture640)->Unit(benchmark::kMicrosecond);

// The whole tick on the 960 × 720 view with a file of width × height (the arguments).
void BM_TickLargeFile960(benchmark::State& state) {
  TickWithFile(state, 960,
               MakeLargeClip(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
}
BENCHMARK(BM_TickLargeFile960)
    ->Args({1920, 1440})
    ->Args({8000, 6000})
    ->Unit(benchmark::kMicrosecond);

// Plays a 2 s file for 7 s, watching the moving picture: the longest time without a new
// frame (normally one frame time, 33 ms) shows whether the restarts stall.
void BM_LoopRestartGap(benchmark::State& state) {
  auto source = OpenLooping(MakeClip("clip2.webm", 2));
  double longest = 0, typical = 0;
  for (auto _ : state) {
    Bitmap frame, last;
    auto lastChange = std::chrono::steady_clock::now();
    const auto end = lastChange + 7s;
    std::vector<double> gaps;
    while (std::chrono::steady_clock::now() < end) {
      frame.SetSize(0, 1);
      source->CopyFrame(frame);
      const auto now = std::chrono::steady_clock::now();
      if (frame.pixels != last.pixels) {
        gaps.push_back(std::chrono::duration<double, std::milli>(now - lastChange).count());
        lastChange = now;
        last = frame;
      }
      std::this_thread::sleep_for(2ms);
    }
    std::sort(gaps.begin(), gaps.end());
    longest = gaps.empty() ? 0 : gaps.back();
    typical = gaps.empty() ? 0 : gaps[gaps.size() / 2];
  }
  state.counters["longest_gap_ms"] = longest;
  state.counters["median_gap_ms"] = typical;
}
BENCHMARK(BM_LoopRestartGap)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
