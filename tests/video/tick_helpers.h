#pragma once
// A game on the test platform whose capture is the real capture thread.
#include <memory>
#include <string>
#include <vector>

#include "app/game.h"
#include "drawing/recording_canvas.h"
#include "tests/support/test_platform.h"
#include "video/dsdecoder.h"

namespace pumo::testing {

class GameWithCapture {
 public:
  // sourceFile empty: the camera at deviceIndex.
  GameWithCapture(const TempFolder& folder, const std::string& sourceFile, int viewSize,
                  int deviceIndex = 0) {
    test_.platform.openCapture = [](const CaptureRequest& request) {
      return OpenCapture(request);
    };
    // Keep what every canvas drew after it is gone.
    test_.platform.canvasFor = [this](Bitmap&) -> std::unique_ptr<Canvas> {
      return std::make_unique<KeptCanvas>(calls_);
    };
    game_ = std::make_unique<Game>(test_.platform, folder.path() + "pumo.dat", folder.path());
    game_->controls.viewSize = viewSize;
    game_->controls.sourceFile = sourceFile;
    game_->controls.videoInput = deviceIndex;
    game_->FormCreate();
  }

  Game& game() { return *game_; }

  // One tick; whether it showed a camera or file picture. Start-up waits for a file's first
  // picture, so the first tick already has one.
  bool TickUntilFrame() {
    game_->Tick();
    return !game_->noCamera;
  }

  // The caution lines written on the view by the last tick.
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const CanvasCall& c : calls_) {
      if (c.op == "TextOut" && c.args.size() == 2 && c.args[0] == 8 &&
          (c.args[1] == 8 || c.args[1] == 24 || c.args[1] == 40))
        texts.push_back(c.text);
    }
    return texts;
  }
  void ClearTexts() { calls_.clear(); }

 private:
  struct KeptCanvas : RecordingCanvas {
    explicit KeptCanvas(std::vector<CanvasCall>& out) : out_(out) {}
    ~KeptCanvas() override { out_.insert(out_.end(), calls.begin(), calls.end()); }
    std::vector<CanvasCall>& out_;
  };

  TestPlatform test_;
  std::vector<CanvasCall> calls_;
  std::unique_ptr<Game> game_;
};

}  // namespace pumo::testing
