// Program entry: one pet per folder, saved on every way out.
#include <QApplication>
#include <QDir>
#include <QLockFile>
#include <QTimer>
#include <cstdio>
#include <exception>
#include <utility>

#include "audio/portaudio_input.h"
#include "base/language.h"
#include "game/paths.h"
#include "ui/command_line.h"
#include "ui/desktop_platform.h"
#include "ui/main_window.h"
#include "ui/running_game.h"
#include "ui/signals.h"

namespace {

// A box of the program entry, before or after the main window lives. Its caption is short: a
// window manager cuts a title wider than the box, and the box is only as wide as its text.
void Tell(QMessageBox::Icon icon, const QString& caption, const QString& text) {
  pumo::NewMessageBox(icon, caption, text, pumo::MsgButtons::Ok)->exec();
}

QString GameCaption() { return QCoreApplication::translate("Start", "ぷも"); }

}  // namespace

int main(int argc, char* argv[]) {
  // The environment is only safe to change while no other thread reads it: before QApplication,
  // whose X11 connection starts one. Programs the game starts get an environment without these
  // (ui/child_program).
  pumo::NameSoundStreamsInEnvironment();
  // Likewise stderr, which drops PortAudio's lines about a microphone that vanished.
  pumo::DropSoundLibraryDebugLines();
  // The language is read from the environment once, while no other thread can change it.
  const pumo::Language language = pumo::ChooseLanguage();
  const pumo::CommandLine command = pumo::ParseCommandLine(argc, argv);
  switch (command.action) {
    case pumo::CommandLine::Action::Play: break;
    case pumo::CommandLine::Action::Help:
    case pumo::CommandLine::Action::Version:
      std::fputs(command.text.c_str(), stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    case pumo::CommandLine::Action::Misused: std::fputs(command.text.c_str(), stderr); return 2;
  }

  // Qt gets the program's name only: the line has been read above, and Qt would otherwise take
  // a video file named "-reverse" or "-style" given after "--" for one of its own options.
  int qtArgc = 1;
  char fallbackName[] = "pumo";  // for a start with an empty argv
  char* qtArgv[] = {argc > 0 && argv[0] ? argv[0] : fallbackName, nullptr};
  QApplication app(qtArgc, qtArgv);
  pumo::SetUpApplication(language);

  try {
    const pumo::Folders folders =
        pumo::ResolveFolders(QCoreApplication::applicationDirPath().toStdString());

    // A second copy on the same folder would live the same pet twice, and the copy that closed
    // last would overwrite the other's progress. A second start asks the running game to come
    // forward instead, and says the game runs only where that game does not answer.
    QLockFile lock(QString::fromStdString(folders.data + "pumo.lock"));
    const QString socket = pumo::RunningGameSocket(folders.data);
    if (!lock.tryLock(0)) {
      if (pumo::AskRunningGameToComeForward(socket, pumo::RaiseRequestFromEnvironment(), 2000))
        return 0;
      Tell(QMessageBox::Information, GameCaption(),
           QCoreApplication::translate("Start", "ぷもはすでに起動しています。"));
      return 0;
    }
    // Listening from now on, so that a second start during the name dialog brings the dialog
    // forward; once the game's window shows, the window.
    pumo::MainWindow* shownWindow = nullptr;
    bool quitRequested = false;
    pumo::RunningGameChannel channel(socket, [&](const pumo::RaiseRequest&) {
      // After a logout signal the window is closing: showing it again would cancel the quit
      // and leave it open with its timer stopped. A game that was stopped (SIGSTOP) and then
      // resumed can find a second start's request and the signal in the same turn.
      if (quitRequested) return;
      QWidget* modal = QApplication::activeModalWidget();
      pumo::BringForward(modal ? modal : shownWindow);
    });

    // A signal that comes while the start still asks the player something (the box about a
    // short pet file, the name dialog) closes that, and every box or dialog of the start that
    // follows it as it opens, keeping the name typed so far; the game ends once the pet exists,
    // so the new pet is saved too. Once the window exists, nothing that follows a signal waits
    // for an answer from the player.
    pumo::MainWindow* mainWindow = nullptr;
    QTimer closeTheStartsQuestions;
    closeTheStartsQuestions.setInterval(20);
    QObject::connect(&closeTheStartsQuestions, &QTimer::timeout, [] {
      if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    pumo::QuitSignals quitSignals([&] {
      quitRequested = true;
      if (mainWindow) {
        mainWindow->CloseOnSignal();
        return;
      }
      if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
      closeTheStartsQuestions.start();
    });
    pumo::MainWindow window(folders, command.videoFile, pumo::DesktopPlatform());
    mainWindow = &window;
    closeTheStartsQuestions.stop();
    if (quitRequested) {
      window.CloseOnSignal();
      return 0;
    }
    window.show();
    shownWindow = &window;
    return app.exec();
  } catch (const pumo::SaveFileUnreadable& e) {
    Tell(QMessageBox::Critical, QCoreApplication::translate("Start", "セーブファイル"),
         QCoreApplication::translate("Start",
                                     "ぷものセーブファイルを読み込めませんでした。\n"
                                     "ファイルはそのままにして終了します。\n\n%1")
             .arg(QString::fromStdString(e.what())));
    return 1;
  } catch (const std::exception& e) {
    Tell(QMessageBox::Critical, GameCaption(), QString::fromStdString(e.what()));
    return 1;
  }
}
