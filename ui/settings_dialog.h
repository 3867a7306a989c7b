#pragma once
// The settings dialog and its file "setting.ini": the view size, the clock, the camera
// caution, the video input and the album folder, with a live microphone level and the
// desktop's sound programs one click away.
//
// The controls edit a copy of the settings (game/settings.h), which the dialog reports whenever
// it changes (settingsChanged), also while it is open, so the check boxes take effect at once;
// OK hands back the accepted value. The file is read when the dialog is made, each time it is
// shown and on Cancel; it is written on OK only, all six keys in one replacement of the file as
// it then stands, which keeps every other line, comment and key the player wrote. Escape and the
// close box leave unconfirmed changes in the controls, and in the value reported, until the next
// showing reads the file again.
//
// Its layout was drawn for Tahoma; the faces a Linux desktop has (and the Japanese face behind
// them) are wider. Every control keeps its designed top-left corner. A label or check box whose
// text does not fit its designed width may grow into the room up to the next control or its
// group's edge; buttons keep their designed size. A text that still does not fit is narrowed
// (down to 85 % width) and then made smaller until it does. Every label shows plain text.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/settings.h"

namespace pumo {

// The level meter's reading of a buffer's peak (0..1 of full scale): six times its base-2
// logarithm, truncated toward zero, limited to -36..0. A peak that is not above 0 (silence, or
// no microphone) counts as 1e-6 and reads -36. 1.0 -> 0, 0.5 -> -6, 0.3 -> -10, 0.015 -> -36.
int InputLevelDb(float peak);

// A desktop program one of the sound buttons starts, found on PATH.
struct ProgramChoice {
  QString program;        // full path of the program to start; empty when none is installed
  QStringList arguments;  // handed to the program as they are, never through a shell
  QString package;        // the Debian package to install when `program` is empty
};

// Full path of an executable of that name on PATH, or empty.
using ProgramFinder = std::function<QString(const QString& name)>;
// The real finder: QStandardPaths::findExecutable, which reads PATH at each call.
QString FindProgramOnPath(const QString& name);

// `desktop` is $XDG_CURRENT_DESKTOP (a colon-separated list such as "ubuntu:GNOME").
// The volume mixer: pavucontrol, else the first installed of the desktops' own mixers
// (pavucontrol-qt, mate-volume-control, kmix). None: the package pavucontrol.
ProgramChoice VolumeControlProgram(const QString& desktop, const ProgramFinder& find);
// The sound settings: on GNOME "gnome-control-center sound", on KDE Plasma
// "systemsettings kcm_pulseaudio" (systemsettings5 on older Plasma), where installed; else
// pavucontrol. None: the desktop's own package (gnome-control-center, systemsettings), or
// pavucontrol on any other desktop.
ProgramChoice SoundSettingsProgram(const QString& desktop, const ProgramFinder& find);

class SettingsDialog : public QDialog {
  Q_OBJECT
 public:
  // What the dialog asks of the rest of the program; each has a default doing the real thing
  // except the first two.
  struct Services {
    // The names of the video inputs, in the order the capture counts them; none: empty.
    std::function<std::vector<std::string>()> listVideoInputs;
    // The latest input peak of the microphone, 0..1.
    std::function<float()> inputPeak;
    // Starts a program with its arguments, detached, without a shell; false when it did not
    // start. Default: StartChildProgram (ui/child_program).
    std::function<bool(const QString& program, const QStringList& arguments)> startProgram;
    // The folder dialog: returns the confirmed folder, or empty when cancelled. Default: Qt's
    // folder dialog, with a button for a new folder and an edit box for a typed path.
    std::function<QString(QWidget* parent, const QString& caption, const QString& start)>
        chooseFolder;
    // Shows an OK box with a warning (a program that did not start, a file not written).
    // Default: a message box over the dialog.
    std::function<void(QWidget* parent, const QString& text)> warn;
  };

  static constexpr int kWidth = 369, kHeight = 360;
  static const char* const kNoVideoInput;  // "ビデオ入力が見つかりません"

  // Opens the file at iniPath (which need not exist yet) and reads the settings from it.
  SettingsDialog(const QString& iniPath, Services services, QWidget* owner);
  ~SettingsDialog() override;

  // The settings the controls show: the checked size, the check boxes, the selected position
  // of videoInputCombo (-1 when nothing is selected) and the album folder's text.
  const Settings& Values() const { return shown_; }
  // Shows the dialog modally (the check boxes still report their changes meanwhile): the
  // settings accepted with OK, or nothing when it was closed any other way.
  std::optional<Settings> Edit();
  const QString& iniPath() const { return iniPath_; }
  // Replaces the device lister; the next reading of the settings uses it.
  void SetVideoInputLister(std::function<std::vector<std::string>()> lister);

  // Reads the file into the controls (at creation, at each showing, on Cancel); lists the
  // video inputs again.
  void ReadSettings();
  // Writes the controls into the file, every key at once. False (after telling the player
  // which file could not be written) when the file could not be written, or could not be read
  // first (it is then left as it is, so nothing the player wrote in it is lost).
  bool WriteSettings();
  void Accept();
  void Cancel();
  // One reading of the level meter.
  void ShowInputLevel();
  void OpenVolumeControl();
  void OpenSoundSettings();
  void ChooseAlbumFolder();
  // Which programs the two sound buttons start, as decided at the last showing.
  const ProgramChoice& volumeControl() const { return volumeControl_; }
  const ProgramChoice& soundProperty() const { return soundProperty_; }

  QGroupBox* screenGroup;
  QLabel* screenSizeLabel;
  QRadioButton* size320Radio;
  QRadioButton* size640Radio;
  QRadioButton* size960Radio;
  QCheckBox* showClockCheck;
  QCheckBox* noCameraCautionCheck;
  QGroupBox* videoGroup;
  QLabel* videoInputLabel;
  QComboBox* videoInputCombo;
  QCheckBox* dontUseVideoCheck;
  QGroupBox* soundGroup;
  QLabel* inputLevelLabel;
  QProgressBar* inputLevelBar;
  QLabel* levelMarkLabel;
  QLabel* levelAdviceLabel;
  QPushButton* volumeControlButton;
  QPushButton* soundSettingsButton;
  QGroupBox* albumGroup;
  QLabel* albumFolderLabel;
  QLineEdit* albumFolderEdit;
  QPushButton* albumFolderButton;
  QPushButton* okButton;
  QPushButton* cancelButton;
  QTimer* levelTimer;

 signals:
  // The settings the controls show, each time they change: as the player edits them, and once
  // each time the file is read into them (at each showing and on Cancel) when that changed them.
  void settingsChanged(const pumo::Settings& settings);

 protected:
  // Showing reads the file again, looks for the sound programs and starts the level meter;
  // hiding (however the dialog closes) stops it.
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void CreateControls();
  void FitTexts();
  // Finds the sound programs and enables their buttons accordingly.
  void ChooseSoundPrograms();
  void StartProgram(const ProgramChoice& choice);
  // The settings as the controls now show them.
  Settings FromControls() const;
  // A control changed: the new value is reported unless it is the one shown already, or the
  // file is being read into the controls (which reports once, at its end).
  void ControlChanged();

  QString iniPath_;
  Services services_;
  ProgramChoice volumeControl_, soundProperty_;
  Settings shown_;        // what the controls show, as last reported
  bool reading_ = false;  // ReadSettings is filling the controls
};

}  // namespace pumo
