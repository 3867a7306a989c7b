#pragma once
// The main window: the Qt shell around the core Game. It mirrors its controls into the game
// before each tick, runs the tick on its timer and shows what the tick composed.
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>
#include <memory>

#include "app/game.h"
#include "app/paths.h"

namespace pumo {

// A paint box: shows a Bitmap, reports mouse moves.
class PaintBox : public QWidget {
  Q_OBJECT
 public:
  explicit PaintBox(QWidget* parent = nullptr);
  // Shows the picture (its pixels are copied on the next paint).
  void Show(const Bitmap* picture);
  std::function<void(int x, int y)> onMouseMove;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  const Bitmap* picture_ = nullptr;
};

class TFo_Main : public QWidget {
  Q_OBJECT
 public:
  // Builds the controls, then the pet (which may ask for its name or throw
  // SaveFileUnreadable), then runs the create handler.
  TFo_Main(const Folders& folders, const std::string& sourceFile,
           Platform platform = DefaultPlatform());
  ~TFo_Main() override;

  Game& game() { return *game_; }
  Platform& platform() { return platform_; }

  // One frame tick.
  void Ti_TimerTimer();
  void SB_DebugClick();

  QWidget* Pa_Top;
  PaintBox* PB_Original;
  QWidget* Pa_Debug;
  QCheckBox* Ch_Preview;
  QLabel* La_EscapeCount;
  QLabel* La_TouchCount;
  QLabel* La_Test;
  PaintBox* PB_Sound;
  PaintBox* PB_Diff;
  PaintBox* PB_Env;
  QTimer* Ti_Timer;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void FormCreate();
  void ShowQueuedMessages();
  MsgResult MessageBox(const std::string& text, const std::string& caption, MsgButtons buttons);

  Platform platform_;
  Folders folders_;
  std::unique_ptr<Game> game_;
  bool inTick_ = false;
  bool cursorHidden_ = false;
  // Message boxes asked for inside a tick wait until the tick has returned, so the timer
  // keeps firing (and the pet keeps moving) while they are open.
  std::deque<std::pair<std::string, std::string>> queuedMessages_;
  bool showingQueued_ = false;
};

}  // namespace pumo
