#pragma once
// A game on the test platform whose capture is the real capture thread.
#include <memory>
#include <string>
#include <vector>

#include "game/game.h"
#include "tests/support/game_fixture.h"
#include "tests/support/game_probe.h"
#include "tests/support/recording_canvas.h"
#include "tests/video/clips.h"
#include "video/video_capture.h"

namespace pumo::testing {

class GameWithCapture : public GameFixture {
 public:
  // sourceFile empty: the camera at deviceIndex.
  GameWithCapture(const std::string& sourceFile, int viewSize, int deviceIndex = 0) {
    tp.platform.openCapture = [](const CaptureRequest& request) { return OpenCapture(request); };
    StartGame([&](Game& g) {
      g.controls.viewSize = viewSize;
      g.controls.sourceFile = sourceFile;
      g.controls.videoInput = deviceIndex;
    });
  }

  // One tick; whether it showed a camera or file picture.
  bool Tick() {
    game().Tick();
    return !game().view.noCamera;
  }
  // Ticks until a picture shows (start-up does not wait for the first one); false if none came
  // within the limit.
  bool TickUntilPicture() {
    return WaitFor([this] { return Tick(); });
  }
  // Waits without ticking until the capture thread holds its first frame, so that the next tick
  // is the first to draw into the view.
  bool WaitForFirstFrame() {
    return WaitFor(
        [this] { return testing::GameProbe::capture(game())->Status() == CaptureStatus::Running; });
  }

  // The caution lines written on the view, each caution starting with its line at y = 8.
  std::vector<std::vector<std::string>> Cautions() const {
    std::vector<std::vector<std::string>> cautions;
    for (const CanvasCall& c : tp.Drawn()) {
      if (c.op != "TextOut" || c.args.size() != 2 || c.args[0] != 8) continue;
      if (c.args[1] == 8) cautions.emplace_back();
      if (!cautions.empty() && (c.args[1] == 8 || c.args[1] == 24 || c.args[1] == 40))
        cautions.back().push_back(c.text);
    }
    return cautions;
  }
  void ClearTexts() { tp.canvases.clear(); }
  // The caution most recently written (the tick writes it only when the fallback picture or
  // its cause changes).
  std::vector<std::string> LastCaution() const {
    const auto cautions = Cautions();
    return cautions.empty() ? std::vector<std::string>{} : cautions.back();
  }
};

}  // namespace pumo::testing
