// The main window's side of the settings: the dialog it owns, the settings it hands the game
// as the dialog reports them, and the rebuild after OK, which may leave the window larger than
// its screen.
#include <QScreen>
#include <QStyle>
#include <algorithm>
#include <optional>
#include <utility>

#include "ui/main_window.h"
#include "video/video_capture.h"

namespace pumo {

void MainWindow::CreateSettingDialog() {
  SettingsDialog::Services services;
  services.listVideoInputs = [] { return ListVideoDevices(); };
  services.inputPeak = [this] { return game_ ? game_->inputPeak() : 0.0f; };
  settingsDialog = new SettingsDialog(QString::fromStdString(folders_.config + "setting.ini"),
                                      std::move(services), this);
  // The check boxes act at once, also while the dialog is open; the size and the video input
  // wait for the rebuild after OK.
  connect(settingsDialog, &SettingsDialog::settingsChanged, this,
          [this](const Settings& settings) { game_->ApplySettings(settings); });
  game_->ApplySettings(settingsDialog->Values());
}

void MainWindow::ShowSettings() {
  // Ticks go on while the dialog is open, drawing what its check boxes choose.
  const std::optional<Settings> accepted = settingsDialog->Edit();
  if (!accepted) return;
  // The timer stays off while the capture chain is rebuilt, so no tick sees it half made; the
  // old capture ends before the new one opens the camera.
  frameTimer->stop();
  game_->ApplySettings(*accepted);
  game_->FreeCapture();
  game_->InitCapture();
  LayOutDebugPanel();
  PlaceOnScreen(false);
  frameTimer->start();
}

void MainWindow::PlaceOnScreen(bool centre) {
  const QScreen* screen = this->screen();
  if (!screen) return;
  const QRect available = screen->availableGeometry();
  // The window manager's frame around the client area. Before the window has been shown it
  // is not known yet: a title bar of the style's height stands in for it.
  const QRect frame = frameGeometry(), client = geometry();
  QMargins margins(client.left() - frame.left(), client.top() - frame.top(),
                   frame.right() - client.right(), frame.bottom() - client.bottom());
  const bool framed = !margins.isNull();
  if (!framed) margins.setTop(style()->pixelMetric(QStyle::PM_TitleBarHeight));
  const QSize outer = size().grownBy(margins);
  QPoint at =
      centre ? available.center() - QPoint(outer.width() / 2, outer.height() / 2) : frame.topLeft();
  // Wholly on the screen where it fits. A larger window keeps its size, which the analysis
  // needs, and its top left corner on the screen, so the title bar can still be taken to move
  // it.
  at.setX(std::max(available.left(), std::min(at.x(), available.right() + 1 - outer.width())));
  at.setY(std::max(available.top(), std::min(at.y(), available.bottom() + 1 - outer.height())));
  if (at != frame.topLeft() || !framed) move(at);
}

}  // namespace pumo
