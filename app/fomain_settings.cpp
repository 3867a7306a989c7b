// The main window's side of the settings: the dialog it owns, the controls it reads each tick,
// and the rebuild after OK, which may leave the window larger than its screen.
#include <QScreen>
#include <QStyle>
#include <algorithm>
#include <utility>

#include "app/fomain.h"
#include "video/dsdecoder.h"

namespace pumo {

void TFo_Main::CreateSettingDialog() {
  TFo_Setting::Services services;
  services.listVideoInputs = [] { return ListVideoDevices(); };
  services.inputPeak = [this] { return game_ ? game_->inputPeak() : 0.0f; };
  Fo_Setting = new TFo_Setting(QString::fromStdString(folders_.config + "setting.ini"),
                               std::move(services), this);
  ReadSettingControls();
}

void TFo_Main::ReadSettingControls() {
  const SettingValues v = Fo_Setting->Values();
  Controls& c = game_->controls;
  // No size button checked leaves the size as it was.
  if (v.viewSize != 0) c.viewSize = v.viewSize;
  c.showClock = v.showClock;
  c.noCameraCaution = v.noCameraCaution;
  c.dontUseVideo = v.dontUseVideo;
  c.videoInput = v.videoInput;
  if (v.albumDir != albumDirRead_) {
    albumDirRead_ = v.albumDir;
    c.albumDir = v.albumDir.toStdString();
  }
}

void TFo_Main::PM_ConfigClick() {
  // Ticks go on while the dialog is open, reading its check boxes live.
  if (Fo_Setting->exec() != QDialog::Accepted) return;
  // The timer stays off while the capture chain is rebuilt, so no tick sees it half made; the
  // old capture ends before the new one opens the camera.
  Ti_Timer->stop();
  ReadSettingControls();
  game_->FreeCapture();
  game_->InitCapture();
  SB_DebugClick();
  PlaceOnScreen(false);
  Ti_Timer->start();
}

void TFo_Main::PlaceOnScreen(bool centre) {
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
  QPoint at = centre ? available.center() - QPoint(outer.width() / 2, outer.height() / 2)
                     : frame.topLeft();
  // Wholly on the screen where it fits. A larger window keeps its size, which the analysis
  // needs, and its top left corner on the screen, so the title bar can still be taken to move
  // it.
  at.setX(std::max(available.left(), std::min(at.x(), available.right() + 1 - outer.width())));
  at.setY(std::max(available.top(), std::min(at.y(), available.bottom() + 1 - outer.height())));
  if (at != frame.topLeft() || !framed) move(at);
}

}  // namespace pumo
