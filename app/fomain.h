#pragma once
// The main window: the Qt shell around the core Game. It mirrors its controls into the game
// before each tick, runs the tick on its timer and shows what the tick composed.
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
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

  // Toolbar, popup menu, debug panel and keys.
  void SB_FeedClick(QToolButton* sender);
  void SB_CheckClick();
  void SB_ObserveClick();
  void SB_CaptureClick();
  void SB_HelpClick();
  void PM_HelpClick();
  void PM_AboutClick();
  void Ch_DebugClick();
  void Button1Click();
  void FormKeyDown(QKeyEvent* event);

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

  QToolButton* SB_Check;
  QToolButton* SB_Observe;
  QToolButton* Bu_Food[8];  // Bu_Rice ... Bu_Milk, Tag = food index
  QToolButton* SB_Debug;
  QToolButton* SB_Capture;
  QToolButton* SB_Help;
  QMenu* PM;
  QAction* PM_Help;
  QAction* PM_Config;
  QAction* PM_OpenAlbum;
  QAction* PM_About;
  QCheckBox* Ch_Debug;
  QCheckBox* Ch_Stealth;
  QPushButton* Button1;
  QSlider* TB_Param[4];  // TB_Param1 ... TB_Param4
  QLabel* La_Param[4];   // La_Param1 ... La_Param4

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormCreate();
  // The toolbar, popup menu and debug panel controls; their handlers once the game exists.
  void CreateCommandControls();
  void ConnectCommandControls();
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
