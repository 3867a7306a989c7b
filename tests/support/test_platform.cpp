/*
 * Builds the test platform's callbacks, each of which logs its tag and answers from scripted
 * queues or fixed fallbacks. The platform keeps the canvases, frames and documents these callbacks
 * hand out, so tests can inspect them afterwards. The canvases and capture sources given to the
 * code forward onto storage the TestPlatform keeps, so what they record outlives them. The file
 * also provides temporary folders and helpers to read, write and list files.
 */
#include "tests/support/test_platform.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include "tests/support/recording_canvas.h"

namespace pumo::testing {

namespace {

// What canvasFor hands out: every call goes to a canvas the platform keeps.
class KeptCanvas : public Canvas {
 public:
  // Relies on canvases being a deque, where appending leaves earlier elements in place, so this
  // reference stays good until a test clears canvases.
  explicit KeptCanvas(RecordingCanvas& to) : to_(to) {}
  void SetPen(Colour c, int w) override { to_.SetPen(c, w); }
  void SetBrush(Colour c, BrushStyle s) override { to_.SetBrush(c, s); }
  void SetBrushStyle(BrushStyle s) override { to_.SetBrushStyle(s); }
  void SetFont(const FontSpec& f) override { to_.SetFont(f); }
  void FillRect(int l, int t, int r, int b) override { to_.FillRect(l, t, r, b); }
  void Ellipse(int l, int t, int r, int b) override { to_.Ellipse(l, t, r, b); }
  void Pie(int l, int t, int r, int b, int x1, int y1, int x2, int y2) override {
    to_.Pie(l, t, r, b, x1, y1, x2, y2);
  }
  void MoveTo(int x, int y) override { to_.MoveTo(x, y); }
  void LineTo(int x, int y) override { to_.LineTo(x, y); }
  void TextOut(int x, int y, const std::string& t) override { to_.TextOut(x, y, t); }
  int TextWidth(const std::string& t) override { return to_.TextWidth(t); }
  int TextHeight(const std::string& t) override { return to_.TextHeight(t); }
  void Draw(int x, int y, const Bitmap& p, bool tr) override { to_.Draw(x, y, p, tr); }
  void StretchDraw(int l, int t, int r, int b, const Bitmap& p) override {
    to_.StretchDraw(l, t, r, b, p);
  }

 private:
  RecordingCanvas& to_;
};

// Shares the platform's frames queue, so frames a test adds later reach capture sources already
// handed out.
class ScriptedFrames : public FrameSource {
 public:
  ScriptedFrames(TestPlatform& owner, std::deque<Bitmap>& frames)
      : owner_(owner), frames_(frames) {}
  void WaitUntilReady() override {}
  void CopyFrame(Bitmap& bitmap) override {
    owner_.Log("CopyFrame");
    // With no frame left the bitmap keeps what it held, though the call is still logged.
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
    // Scripted values come first, then the constant, then the fixed-seed sequence. With
    // randomValues {7}, random(5) gives 2; with randomConstant 9, random(4) gives 3.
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
    // Takes bits 16 to 30 of the state, so values lie in 0 to 32767.
    return static_cast<int>((lcg2_ >> 16) & 0x7FFF);
  };
  messageBox = [this](const std::string& text, const std::string& caption, MsgButtons buttons) {
    Log("messageBox");
    messages.push_back({text, caption, buttons});
    if (!answers.empty()) {
      const MsgResult r = answers.front();
      answers.pop_front();
      return r;
    }
    // With no scripted answer, a Yes/No box is answered Yes and any other box OK.
    return buttons == MsgButtons::YesNo ? MsgResult::Yes : MsgResult::Ok;
  };
  askPetName = [this] {
    Log("askPetName");
    ++nameAsked;
    return petName;
  };
  platform.openDocument = [this](const std::string& path) {
    // Only the file name is logged, so the log does not depend on the temporary folder's path.
    Log("open " + std::filesystem::path(path).filename().string());
    opened.push_back(path);
    return openSucceeds;
  };
  platform.canvasFor = [this](Bitmap&) -> std::unique_ptr<Canvas> {
    Log("canvas");
    canvases.emplace_back();
    return std::make_unique<KeptCanvas>(canvases.back());
  };
  // Opening the microphone is not logged.
  platform.openSoundInput = [this]() -> std::unique_ptr<SoundInput> {
    if (soundInput) return soundInput();
    return std::make_unique<NoSoundInput>();
  };
  platform.openCapture = [this](const CaptureRequest& request) -> std::unique_ptr<FrameSource> {
    Log("capture");
    captureRequests.push_back(request);
    return std::make_unique<ScriptedFrames>(*this, frames);
  };
}

std::vector<CanvasCall> TestPlatform::Drawn() const {
  std::vector<CanvasCall> all;
  for (const RecordingCanvas& canvas : canvases)
    all.insert(all.end(), canvas.calls.begin(), canvas.calls.end());
  return all;
}

void TestPlatform::CheckWatches() {
  if (!logEvents) return;
  for (Watch& w : watches) {
    // Each watch is reported at most once, the first time its condition is seen true.
    if (w.seen || !w.happened()) continue;
    w.seen = true;
    events.push_back(w.name);
  }
}

void TestPlatform::Log(const std::string& tag) {
  if (!logEvents) return;
  // Watches are asked before the tag is appended, so a step shows up just before the call that
  // follows it. A watch's name also breaks a run of one tag, so that tag then appears again.
  CheckWatches();
  if (events.empty() || events.back() != tag) events.push_back(tag);
}

TempFolder::TempFolder() {
  // The counter keeps folders of one process apart, and the random number keeps concurrent test
  // processes apart.
  static int counter = 0;
  std::random_device rd;
  auto base = std::filesystem::temp_directory_path() /
              ("pumo-test-" + std::to_string(rd()) + "-" + std::to_string(counter++));
  std::filesystem::create_directories(base);
  path_ = base.string() + "/";
}

// Each directory gets owner permissions back before the iterator descends into it. Every call
// takes an error_code, so failures are ignored and the destructor does not throw.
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
  // A file that cannot be opened reads as an empty string.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::set<std::string> Entries(const std::string& folder) {
  std::set<std::string> names;
  std::error_code ec;
  // A folder that cannot be read leaves ec set and the set empty, with no exception.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    names.insert(entry.path().filename().string());
  return names;
}

}  // namespace pumo::testing
