// The main window's album commands: what only the window can do (the settings dialog, the
// flash, the shutter sound) around what the game does (the folder question, the photograph,
// the folder itself).
#include <QApplication>
#include <filesystem>

#include "ui/main_window.h"

namespace pumo {

std::string MainWindow::GetAlbumFolder() {
  const AlbumFolder album = game_->GetAlbumFolder();
  // The settings open only once the question has closed with a Yes.
  if (album.question)
    Queue(*album.question, MsgButtons::YesNo, [this](MsgResult answer) {
      if (answer == MsgResult::Yes) ShowSettings();
    });
  return album.path;
}

void MainWindow::TakePhotograph() {
  const std::string folder = GetAlbumFolder();
  if (folder.empty()) return;
  // The flash is painted now: an update would wait for the event loop and merge with the next
  // tick's paint, and the black would never be seen. The next tick is put off by a whole
  // interval from here, so the black stays up at least that long even when a tick was due.
  viewBox->Show(nullptr);
  viewBox->repaint();
  if (frameTimer->isActive()) frameTimer->start();
  PlayShutter();
  if (const std::optional<Notice> notice = game_->TakePhotograph(folder).notice) Queue(*notice);
}

void MainWindow::OpenAlbum() {
  const std::string folder = GetAlbumFolder();
  if (folder.empty()) return;
  if (const std::optional<Notice> notice = game_->OpenAlbum(folder)) Queue(*notice);
}

void MainWindow::PlayShutter() {
  const std::string sound = folders_.resources + "shutter.wav";
  std::error_code ec;
  if (!std::filesystem::is_regular_file(sound, ec)) {
    // The nearest thing to the system's default sound, which plays where a sound is missing.
    QApplication::beep();
    return;
  }
  if (!shutter_) shutter_ = std::make_unique<SoundPlayer>();
  shutter_->Play(sound);
}

}  // namespace pumo
