// One function builds the whole desktop platform, so no part of the front end fills in a piece
// of it later and a reader finds every device the game uses in one place.
#include "ui/desktop_platform.h"

#include <QCoreApplication>
#include <memory>

#include "audio/portaudio_input.h"
#include "diary/sql_diary.h"
#include "ui/main_window.h"
#include "ui/qpainter_canvas.h"
#include "video/video_capture.h"

namespace pumo {

Platform DesktopPlatform() {
  Platform platform = DefaultPlatform();
  platform.openDocument = OpenDocument;
  platform.canvasFor = [](Bitmap& bitmap) -> std::unique_ptr<Canvas> {
    return std::make_unique<QPainterCanvas>(bitmap);
  };
  platform.openCapture = [](const CaptureRequest& request) { return OpenCapture(request); };
  platform.openSoundInput = OpenPortAudioInput;
  platform.openDiary = [](const DiaryOpening& opening) -> std::unique_ptr<DiaryStore> {
    return OpenSqlDiary(opening);
  };
  platform.translate = TranslateWithQt;
  return platform;
}

std::string TranslateWithQt(const char* context, const char* source) {
  return QCoreApplication::translate(context, source).toStdString();
}

}  // namespace pumo
