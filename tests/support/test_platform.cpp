#include "tests/support/test_platform.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include "drawing/recording_canvas.h"

namespace pumo::testing {

namespace {

class ScriptedFrames : public FrameSource {
 public:
  ScriptedFrames(TestPlatform& owner, std::deque<Bitmap>& frames)
      : owner_(owner), frames_(frames) {}
  void WaitUntilReady() override {}
  void CopyFrame(Bitmap& bitmap) override {
    owner_.Log("CopyFrame");
    if (frames_.empty()) return;
    bitmap = frames_.front();
    frames_.pop_front();
  }

 private:
  TestPlatform& owner_;
  std::deque<Bitmap>& frames_;
};

}  // namespace

TestPlatform::TestPlatform() {
  platform.now = [this] {
    Log("now");
    return clock;
  };
  platform.milliseconds = [this] {
    Log("milliseconds");
    return milliseconds;
  };
  platform.random = [this](int n) {
    Log("random");
    if (n <= 0) return 0;
    if (!randomValues.empty()) {
      const int v = randomValues.front();
      randomValues.pop_front();
      return v % n;
    }
    if (randomConstant >= 0) return std::min(randomConstant, n - 1);
    lcg_ = lcg_ * 1103515245u + 12345u;
    return static_cast<int>((lcg_ >> 8) % static_cast<unsigned>(n));
  };
  platform.rand = [this] {
    Log("rand");
    if (!randValues.empty()) {
      const int v = randValues.front();
      randValues.pop_front();
      return v;
    }
    if (randConstant >= 0) return randConstant;
    lcg2_ = lcg2_ * 214013u + 2531011u;
    return static_cast<int>((lcg2_ >> 16) & 0x7FFF);
  };
  platform.messageBox = [this](const std::string& text, const std::string& caption,
                               MsgButtons buttons) {
    Log("messageBox");
    messages.push_back({text, caption, buttons});
    if (!answers.empty()) {
      const MsgResult r = answers.front();
      answers.pop_front();
      return r;
    }
    return buttons == MsgButtons::YesNo ? MsgResult::Yes : MsgResult::Ok;
  };
  platform.askPetName = [this] {
    Log("askPetName");
    ++nameAsked;
    return petName;
  };
  platform.openDocument = [this](const std::string& path) {
    Log("open " + std::filesystem::path(path).filename().string());
    opened.push_back(path);
    return openSucceeds;
  };
  platform.canvasFor = [this](Bitmap&) -> std::unique_ptr<Canvas> {
    Log("canvas");
    return std::make_unique<RecordingCanvas>();
  };
  platform.openCapture = [this](const CaptureRequest& request) -> std::unique_ptr<FrameSource> {
    Log("capture");
    captureRequests.push_back(request);
    return std::make_unique<ScriptedFrames>(*this, frames);
  };
}

void TestPlatform::CheckWatches() {
  if (!logEvents) return;
  for (Watch& w : watches) {
    if (w.seen || !w.happened()) continue;
    w.seen = true;
    events.push_back(w.name);
  }
}

void TestPlatform::Log(const std::string& tag) {
  if (!logEvents) return;
  CheckWatches();
  if (events.empty() || events.back() != tag) events.push_back(tag);
}

TempFolder::TempFolder() {
  static int counter = 0;
  std::random_device rd;
  auto base = std::filesystem::temp_directory_path() /
              ("pumo-test-" + std::to_string(rd()) + "-" + std::to_string(counter++));
  std::filesystem::create_directories(base);
  path_ = base.string() + "/";
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // Make everything removable again (tests take permissions away).
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace pumo::testing
