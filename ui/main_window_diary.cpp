// The main window's diary command: the diary window over the diary file beside the pet, read
// and exported by the diary layer while the window only draws.
#include <QDateTime>

#include "diary/diary_reader.h"
#include "ui/main_window.h"

namespace pumo {

void MainWindow::ShowDiary() {
  if (!diaryWindow) {
    // The diary lies beside the pet's file, whichever folder that is.
    const std::string path = folders_.data + kDiaryFileName;
    DiaryWindow::Services services;
    services.read = [path](DiaryRange range) {
      return ReadDiary(path, range, QDateTime::currentSecsSinceEpoch());
    };
    services.exportCsv = [path](const std::string& csvPath, std::string* error) {
      return ExportDiaryCsv(path, csvPath, error);
    };
    // Queued like every box of the window: after a logout signal it goes to standard error.
    services.tell = [this](const Notice& notice) { Queue(notice); };
    services.startFolder = [this] { return QString::fromStdString(game_->controls.albumDir); };
    diaryWindow = new DiaryWindow(std::move(services), this);
  }
  // Shown again, it reads the diary anew; already open, it comes to the front.
  diaryWindow->show();
  diaryWindow->raise();
  diaryWindow->activateWindow();
}

}  // namespace pumo
