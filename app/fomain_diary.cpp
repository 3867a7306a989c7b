// The main window's diary command: the diary window over the diary file beside the pet, read
// and exported by the diary layer while the window only draws.
#include <QDateTime>

#include "app/fomain.h"
#include "diary/diary_reader.h"

namespace pumo {

void TFo_Main::PM_DiaryClick() {
  if (!Fo_Diary) {
    // The diary lies beside the pet's file, whichever folder that is.
    const std::string path = folders_.data + kDiaryFileName;
    TFo_Diary::Services services;
    services.read = [path](DiaryRange range) {
      return ReadDiary(path, range, QDateTime::currentSecsSinceEpoch());
    };
    services.exportCsv = [path](const std::string& csvPath, std::string* error) {
      return ExportDiaryCsv(path, csvPath, error);
    };
    // Through the platform: after a logout signal a box goes to standard error instead.
    services.messageBox = [this](const std::string& text, const std::string& caption,
                                 MsgButtons buttons) {
      return platform_.messageBox(text, caption, buttons);
    };
    services.startFolder = [this] { return QString::fromStdString(game_->controls.albumDir); };
    Fo_Diary = new TFo_Diary(std::move(services), this);
  }
  // Shown again, it reads the diary anew; already open, it comes to the front.
  Fo_Diary->show();
  Fo_Diary->raise();
  Fo_Diary->activateWindow();
}

}  // namespace pumo
