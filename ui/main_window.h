#pragma once
// The main window: the Qt shell around the core Game. It hands the game the settings and the
// debug panel's toggles as they change, runs the tick on its timer and shows what the tick
// composed.
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <deque>
#include <functional>
#include <memory>

#include "base/language.h"
#include "drawing/screen_scale.h"
#include "game/game.h"
#include "game/paths.h"
#include "ui/desktop_platform.h"
#include "ui/diary_window.h"
#include "ui/settings_dialog.h"
#include "video/sound_player.h"

namespace pumo {

// Application-wide set-up shared by the program entry and the tests: the program's name
// ("pumo", which is also the class of its windows on X11) and version, its desktop file name
// (the application id, which Wayland takes as the window's app_id), its font and icon, and the
// texts of `language` (InstallLanguage). No application display name is set: Qt would append it
// to every window title, and each window's title is its own caption.
void SetUpApplication(Language language = ChooseLanguage());
// Makes `language` the one every text of the game and of Qt's own dialogs is shown in, taking
// out the translations of the other: Japanese is the game's own texts with Qt's Japanese
// translation (InstallQtJapanese); English is the game's English catalogue (compiled into the
// program) with Qt's own texts as they are. Windows made before keep the texts they were made
// with. False when a translation could not be loaded; the language counts as installed anyway.
bool InstallLanguage(Language language);
// The language InstallLanguage last installed; Japanese before it ever ran.
Language InstalledLanguage();
// Installs Qt's Japanese translation (the standard buttons read "キャンセル", "はい(&Y)",
// "いいえ(&N)"). Installing it again does nothing. False when the translation is not on this
// machine.
bool InstallQtJapanese();
// The help page beside the program for a language: "help.html" (Japanese), "help.en.html".
const char* HelpPage(Language language);
// The window title that shows `caption` exactly: QWidget takes "[*]" in a title for the place
// of the modified mark and drops it, so every literal "[*]" is doubled.
QString LiteralTitle(const QString& caption);
// A message box as the game shows every box: titled exactly `caption`, its text shown as
// plain text (line breaks and tabs kept, a name such as "<b>ぷも" shown as typed), with the
// standard buttons of `buttons`. Not yet shown.
std::unique_ptr<QMessageBox> NewMessageBox(QMessageBox::Icon icon, const QString& caption,
                                           const QString& text, MsgButtons buttons,
                                           QWidget* parent = nullptr);
// Whether the desktop has a document opener (xdg-open on PATH). Opening a URL counts as done
// as soon as the opener has started, so this is how we learn beforehand that nothing opens.
bool DocumentOpenerAvailable();
// Hands a local file to the desktop's opener; false when there is none or it did not start.
bool OpenDocument(const std::string& path);

// A paint box: shows a Bitmap, reports mouse moves. A pixel of the picture is a logical pixel of
// the box, whatever the screen's pixel ratio: on a screen scaled by 2 each becomes a sharp 2 x 2
// block of device pixels (never smoothed), and the mouse reports the picture's pixel under it.
// At a fractional ratio every pixel keeps the same size too, sharp inside with edges softened by
// at most one device pixel (drawing/screen_scale.h). On a window whose memory Qt paints itself
// (its raster backing store, and any QImage or QPixmap the box is rendered into) the enlarged
// picture is written straight into that memory, within the part Qt asked to repaint: one pass
// over the device pixels, whatever the ratio.
class PaintBox : public QWidget {
  Q_OBJECT
 public:
  explicit PaintBox(QWidget* parent = nullptr);
  // Shows the picture (its pixels are copied on the next paint).
  void Show(const Bitmap* picture);
  // Given the pixel of the picture the mouse is in.
  std::function<void(int x, int y)> onMouseMove;
  // Reports the pixel under a mouse position given in the window's logical pixels, with their
  // fraction (a mouse move's scenePosition).
  void MouseAt(const QPointF& inWindow);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  // Draws the picture through the painter where the device's memory cannot be written directly.
  void PaintThroughPainter(QPainter& painter, const QImage& image, qreal ratio);

  const Bitmap* picture_ = nullptr;
  // The sample tables and rows of the direct path, kept while the size and ratio stay.
  ScreenScaler scaler_;
  // The picture repeated to a whole ratio, kept between paints of the painter's path.
  QImage enlarged_;
};

// How the window puts a box or the name dialog to the player. An empty member stands for the
// real one: a modal message box over the window (NewMessageBox), the name dialog (AskPetName).
// Tests give scripted ones.
struct PlayerDialogs {
  std::function<MsgResult(const std::string& text, const std::string& caption, MsgButtons)>
      messageBox;
  std::function<std::string()> askPetName;
};

class MainWindow : public QWidget {
  Q_OBJECT
 public:
  // Builds the controls, then the pet (which may throw SaveFileUnreadable): the box about a
  // short save file and a new pet's name dialog are asked here, before any tick runs, and the
  // game gets the chosen name. Then runs the create handler.
  MainWindow(const Folders& folders, const std::string& sourceFile,
             Platform platform = DesktopPlatform(), PlayerDialogs dialogs = {});
  // Saves the pet; a failure is shown (or after a signal written to standard error) once the
  // game is gone.
  ~MainWindow() override;

  Game& game() { return *game_; }
  Platform& platform() { return platform_; }
  PlayerDialogs& dialogs() { return dialogs_; }

  // Closes the window as a logout or Ctrl+C asks: open dialogs are dismissed, the pet is
  // saved as at any close, and whatever would still ask the player (a save that fails, say)
  // goes to standard error instead: nobody may be there to answer a box, and an open box
  // would hold the logout up.
  void CloseOnSignal();

  // One frame tick. Its boxes are queued (Queue), never shown inside it.
  void Tick();
  void LayOutDebugPanel();

  // Toolbar, popup menu, debug panel and keys.
  void FoodClicked(QToolButton* sender);
  // The observation, shown once the click has returned.
  void Observe();
  // The examination's OK/Cancel question is shown once the click has returned; only after an
  // OK does the game examine the pet, and its result is shown next.
  void Examine();
  // The photograph (toolbar and Enter): with an album folder, the view flashes black at once,
  // the shutter sounds, and the game writes the photograph and opens it (ui/main_window_album.cpp).
  void TakePhotograph();
  void PopUpMenu();
  void ShowHelp();
  // The settings dialog, modal; after OK the view, the window and the capture chain are built
  // again from the accepted settings (even when nothing changed), with the timer stopped
  // meanwhile.
  void ShowSettings();
  // Opens the album folder in the desktop's file manager.
  void OpenAlbum();
  // The diary window, modeless: made at the first call, shown and raised at every call.
  void ShowDiary();
  void ShowAbout();
  void ApplyDebugChecks();
  void FillUp();
  // Every key pressed while this window is active, whichever control has the focus.
  void KeyPressed(QKeyEvent* event);
  // Every key released likewise: a lone Alt opens the popup menu when it is let go.
  void KeyReleased(QKeyEvent* event);

  QWidget* toolbar;
  PaintBox* viewBox;
  QWidget* debugPanel;
  QCheckBox* previewCheck;
  QLabel* escapeCountLabel;
  QLabel* touchCountLabel;
  QLabel* motionLevelLabel;
  PaintBox* soundBox;
  PaintBox* diffBox;
  PaintBox* envBox;
  QTimer* frameTimer;

  QToolButton* observeButton;
  QToolButton* examineButton;
  QToolButton* foodButtons[8];  // riceButton ... milkButton, Tag = food index
  QToolButton* debugButton;
  QToolButton* photographButton;
  QToolButton* helpButton;
  QMenu* menu;
  QAction* helpAction;
  QAction* settingsAction;
  QAction* openAlbumAction;
  QAction* diaryAction;
  QAction* aboutAction;
  QCheckBox* debugCheck;
  QCheckBox* stealthCheck;
  QPushButton* fillUpButton;
  QSlider* paramSliders[4];  // the four analysis parameters
  QLabel* paramLabels[4];    // their values
  // The settings dialog, made before the capture chain and kept as long as the window.
  SettingsDialog* settingsDialog = nullptr;
  // The diary window once opened; the main window owns it.
  DiaryWindow* diaryWindow = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Start();
  // The start-up part of showing the window: caption, layout, centring, focus, timer. Runs at
  // the first show only; a window restored from the task bar stays where the player put it.
  void FirstShow();
  // The toolbar, popup menu and debug panel controls; their handlers once the game exists.
  void CreateCommandControls();
  void ConnectCommandControls();
  // Shows a parameter's value on its label, which takes the width of the text.
  void ShowParamLabel(int index, const QString& text);
  // A box shown once the code that asked for it has returned, after the boxes queued before it.
  // `then`, the second half of the command that asked, runs with the answer after the box has
  // closed (never while it is open, and never inside a tick).
  void Queue(const Notice& notice, MsgButtons buttons = MsgButtons::Ok,
             std::function<void(MsgResult)> then = {});
  void ShowQueuedMessages();
  // Puts a box to the player at once (dialogs_.messageBox, or MessageBox), waiting in a nested
  // event loop for the answer. Only where nothing is half done and no tick can be held up: the
  // start before the timer runs, the end after it stopped, and the queue.
  MsgResult AskNow(const Notice& notice, MsgButtons buttons);
  // The settings dialog over setting.ini in the config folder; it reads the file at once, and
  // the game is handed what it read and every change the dialog reports.
  void CreateSettingDialog();
  // Puts the window on its screen: centred, or where it stands; wholly on the screen where it
  // fits, and with its title bar on the screen where it does not.
  void PlaceOnScreen(bool centre);
  // The album folder with "/" added; without one "", and the question whether to set it is
  // queued (a Yes opens the settings; the command that asked does nothing this time).
  std::string GetAlbumFolder();
  // "shutter.wav" of the game's read-only files, or the desktop's beep where it is missing.
  void PlayShutter();
  MsgResult MessageBox(const std::string& text, const std::string& caption, MsgButtons buttons);

  Platform platform_;
  PlayerDialogs dialogs_;
  Folders folders_;
  std::unique_ptr<Game> game_;
  bool cursorHidden_ = false;
  bool shownOnce_ = false;
  // An Alt press with nothing else since (no other key, no mouse button, no other window
  // activated, no window manager's grab or move): its release opens the popup menu.
  bool altAlone_ = false;
  // The boxes of the ticks and the commands wait until the code that asked has returned, so the
  // timer keeps firing (and the pet keeps moving) while they are open.
  struct QueuedBox {
    Notice notice;
    MsgButtons buttons = MsgButtons::Ok;
    std::function<void(MsgResult)> then;  // may be empty
  };
  std::deque<QueuedBox> queuedMessages_;
  bool showingQueued_ = false;
  bool showScheduled_ = false;
  // The shutter's player, made with the first photograph.
  std::unique_ptr<SoundPlayer> shutter_;
};

}  // namespace pumo
