#include "ui/settings_dialog.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontMetricsF>
#include <QMessageBox>
#include <QPainter>
#include <QShowEvent>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "ui/child_program.h"
#include "ui/designed_look.h"

namespace pumo {

const char* const SettingsDialog::kNoVideoInput =
    QT_TRANSLATE_NOOP("pumo::SettingsDialog", "ビデオ入力が見つかりません");

int InputLevelDb(float peak) {
  // NaN and silence alike read as the bottom of the scale.
  const float level = peak > 0.0f ? peak : 1e-6f;
  if (level >= 1.0f) return 0;
  // log2 is exact at powers of two, where a quotient of two logarithms may land a hair above
  // the whole number and truncate to the step above.
  const double db = 6.0 * std::log2(static_cast<double>(level));
  return std::clamp(static_cast<int>(db), -36, 0);
}

QString FindProgramOnPath(const QString& name) { return QStandardPaths::findExecutable(name); }

namespace {

bool DesktopIs(const QString& desktop, const char* name) {
  const QStringList parts = desktop.split(QLatin1Char(':'), Qt::SkipEmptyParts);
  return std::any_of(parts.begin(), parts.end(), [name](const QString& part) {
    return part.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
  });
}

struct Candidate {
  const char* name;
  QStringList arguments;
};

// The first candidate that is installed, with `package` to name when none is.
ProgramChoice FirstInstalled(const std::vector<Candidate>& candidates, const char* package,
                             const ProgramFinder& find) {
  for (const Candidate& c : candidates) {
    const QString path = find(QString::fromLatin1(c.name));
    if (!path.isEmpty()) return {path, c.arguments, {}};
  }
  return {{}, {}, QString::fromLatin1(package)};
}

}  // namespace

ProgramChoice VolumeControlProgram(const QString&, const ProgramFinder& find) {
  // pavucontrol serves every desktop on PulseAudio or PipeWire; the others are what a desktop
  // without it may bring along.
  return FirstInstalled(
      {{"pavucontrol", {}}, {"pavucontrol-qt", {}}, {"mate-volume-control", {}}, {"kmix", {}}},
      "pavucontrol", find);
}

ProgramChoice SoundSettingsProgram(const QString& desktop, const ProgramFinder& find) {
  const Candidate mixer{"pavucontrol", {}};
  // GNOME's settings refuse to run outside GNOME, so they are only asked for there.
  if (DesktopIs(desktop, "GNOME"))
    return FirstInstalled({{"gnome-control-center", {QStringLiteral("sound")}}, mixer},
                          "gnome-control-center", find);
  if (DesktopIs(desktop, "KDE"))
    return FirstInstalled({{"systemsettings", {QStringLiteral("kcm_pulseaudio")}},
                           {"systemsettings5", {QStringLiteral("kcm_pulseaudio")}},
                           mixer},
                          "systemsettings", find);
  return FirstInstalled({mixer}, "pavucontrol", find);
}

namespace {

// The dialog's designed places, in the coordinates of the group box that holds each control.
// Labels have no designed size: they take what their text needs.
constexpr int kGroupInnerRight = 353 - 8;  // the right margin matches the left one

// Room left to the right of a control, up to the next one or the group's edge.
struct TextPlace {
  enum Kind { Label, Check, Button } kind;
  QRect designed;  // width or height 0: as the text needs
  int roomRight;   // first column the control may not reach
};

// Width a label needs for its text, counting ink that leans out of the advance; `lead` is the
// part left of the pen's start.
int LabelWidth(const QFont& font, const QString& text, int* lead) {
  const QFontMetricsF fm(font);
  const QRectF ink = fm.tightBoundingRect(text);
  *lead = ink.left() < 0 ? static_cast<int>(std::ceil(-ink.left())) : 0;
  // An antialiased outline may tint one more pixel beyond its box.
  return *lead + static_cast<int>(std::ceil(std::max(fm.horizontalAdvance(text), ink.right() + 1)));
}

int NeededWidth(QWidget* widget, TextPlace::Kind kind, const QFont& font, int* lead) {
  *lead = 0;
  switch (kind) {
    case TextPlace::Label: return LabelWidth(font, static_cast<QLabel*>(widget)->text(), lead);
    case TextPlace::Check: {
      // The indicator, its spacing and the text, as the style lays them out.
      const QFont old = widget->font();
      widget->setFont(font);
      const int width = widget->sizeHint().width() + 1;
      widget->setFont(old);
      return width;
    }
    case TextPlace::Button: {
      auto* button = static_cast<QPushButton*>(widget);
      QStyleOptionButton option;
      option.initFrom(button);
      // The frame and margins alone: with a text the style would round the width up to its
      // smallest button.
      const int frame = button->style()
                            ->sizeFromContents(QStyle::CT_PushButton, &option, QSize(0, 0), button)
                            .width();
      int unused = 0;
      return frame + LabelWidth(font, button->text(), &unused);
    }
  }
  return 0;
}

// Places a control at its designed corner with its text fitted as the header describes.
void FitText(QWidget* widget, const TextPlace& place) {
  const QRect& d = place.designed;
  const int room = place.kind == TextPlace::Button ? d.width() : place.roomRight - d.left();
  QFont font = widget->font();
  int lead = 0;
  int need = NeededWidth(widget, place.kind, font, &lead);
  while (need > room) {
    // As small as still readable: let the edge cut what is left.
    if (!NarrowOrShrink(font)) break;
    need = NeededWidth(widget, place.kind, font, &lead);
  }
  widget->setFont(font);
  const int height =
      d.height() > 0 ? d.height() : static_cast<int>(std::ceil(QFontMetricsF(font).height()));
  int width = std::min(room, need);
  if (place.kind == TextPlace::Button) width = d.width();
  else if (d.width() > 0) width = std::max(width, d.width());
  if (auto* label = qobject_cast<QLabel*>(widget)) label->setContentsMargins(lead, 0, 0, 0);
  widget->setGeometry(d.left(), d.top(), width, height);
}

QLabel* PlainLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  return label;
}

// A group box as the layout was drawn for: an etched frame whose top line runs through the
// middle of the title, the title 8 pixels in. The usual style puts the frame under the title,
// where it would cut through the first row of controls placed for this one.
class DesignedGroupBox : public QGroupBox {
 public:
  using QGroupBox::QGroupBox;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QFontMetrics fm(font());
    const QRect frame = rect().adjusted(0, fm.height() / 2, -2, -2);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(frame);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawRect(frame.translated(1, 1));
    const QRect caption(kCaptionLeft, 0, fm.horizontalAdvance(title()) + 4, fm.height());
    painter.fillRect(caption, palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(caption, Qt::AlignCenter | Qt::TextSingleLine, title());
  }

 private:
  static constexpr int kCaptionLeft = 6;
};

QGroupBox* Group(const QString& title, const QRect& place, QWidget* parent) {
  auto* group = new DesignedGroupBox(title, parent);
  group->setGeometry(place);
  return group;
}

QString PicturesFolder() {
  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  // A desktop without the folder gets the home folder rather than wherever the program runs.
  return !pictures.isEmpty() && QDir(pictures).exists() ? pictures : QDir::homePath();
}

SettingsDialog::Services WithDefaults(SettingsDialog::Services s) {
  if (!s.listVideoInputs) s.listVideoInputs = [] { return std::vector<std::string>(); };
  if (!s.inputPeak) s.inputPeak = [] { return 0.0f; };
  if (!s.startProgram)
    s.startProgram = [](const QString& program, const QStringList& arguments) {
      return StartChildProgram(program, arguments);
    };
  if (!s.chooseFolder)
    s.chooseFolder = [](QWidget* parent, const QString& caption, const QString& start) {
      return QFileDialog::getExistingDirectory(parent, caption, start, QFileDialog::ShowDirsOnly);
    };
  if (!s.warn)
    s.warn = [](QWidget* parent, const QString& text) {
      QMessageBox box(QMessageBox::Warning, SettingsDialog::tr("設定"), text, QMessageBox::Ok,
                      parent);
      box.setTextFormat(Qt::PlainText);
      box.exec();
    };
  return s;
}

}  // namespace

SettingsDialog::SettingsDialog(const QString& iniPath, Services services, QWidget* owner)
    : QDialog(owner), iniPath_(iniPath), services_(WithDefaults(std::move(services))) {
  setWindowTitle(tr("設定"));
  // FitTexts squeezes what is still too wide for the face the desktop has.
  UseDesignedLook(*this);
  setFixedSize(kWidth, kHeight);
  CreateControls();
  FitTexts();
  ReadSettings();
}

SettingsDialog::~SettingsDialog() = default;

void SettingsDialog::CreateControls() {
  screenGroup = Group(tr("画面表示"), QRect(8, 9, 353, 64), this);
  screenSizeLabel = PlainLabel(tr("画面サイズ:"), screenGroup);
  size320Radio = new QRadioButton(QStringLiteral("320x240"), screenGroup);
  size640Radio = new QRadioButton(QStringLiteral("640x480"), screenGroup);
  size960Radio = new QRadioButton(QStringLiteral("960x720"), screenGroup);
  size320Radio->setChecked(true);
  showClockCheck = new QCheckBox(tr("時計を表示"), screenGroup);
  noCameraCautionCheck = new QCheckBox(tr("カメラ接続の警告を表示しない"), screenGroup);

  videoGroup = Group(tr("ビデオ設定"), QRect(8, 79, 353, 69), this);
  videoInputLabel = PlainLabel(tr("ビデオ入力:"), videoGroup);
  videoInputCombo = new QComboBox(videoGroup);
  videoInputCombo->setGeometry(69, 16, 276, 21);
  videoInputCombo->addItem(tr(kNoVideoInput));
  videoInputCombo->setCurrentIndex(0);
  videoInputCombo->setEnabled(false);
  dontUseVideoCheck = new QCheckBox(tr("ビデオ入力を使わない"), videoGroup);

  soundGroup = Group(tr("音声設定"), QRect(8, 154, 353, 118), this);
  inputLevelLabel = PlainLabel(tr("音声入力レベル:"), soundGroup);
  inputLevelBar = new QProgressBar(soundGroup);
  inputLevelBar->setGeometry(95, 20, 250, 17);
  inputLevelBar->setRange(-36, 0);
  inputLevelBar->setValue(-36);
  inputLevelBar->setTextVisible(false);
  levelMarkLabel = PlainLabel(QString::fromUtf8("▲"), soundGroup);
  levelAdviceLabel = PlainLabel(
      tr("発話時の入力レベルが▲を越えるようにマイクの音量を調節してください"), soundGroup);
  volumeControlButton = new QPushButton(tr("ボリュームコントロールを開く"), soundGroup);
  soundSettingsButton = new QPushButton(tr("サウンドの設定を開く"), soundGroup);

  albumGroup = Group(tr("アルバム設定"), QRect(8, 278, 353, 45), this);
  albumFolderLabel = PlainLabel(tr("アルバムの場所:"), albumGroup);
  albumFolderEdit = new QLineEdit(albumGroup);
  albumFolderEdit->setGeometry(91, 16, 230, 21);
  albumFolderButton = new QPushButton(QStringLiteral("..."), albumGroup);

  okButton = new QPushButton(QStringLiteral("OK"), this);
  okButton->setDefault(true);
  cancelButton = new QPushButton(tr("キャンセル"), this);

  levelTimer = new QTimer(this);
  levelTimer->setInterval(50);

  connect(okButton, &QPushButton::clicked, this, &SettingsDialog::Accept);
  connect(cancelButton, &QPushButton::clicked, this, &SettingsDialog::Cancel);
  connect(levelTimer, &QTimer::timeout, this, &SettingsDialog::ShowInputLevel);
  connect(volumeControlButton, &QPushButton::clicked, this, &SettingsDialog::OpenVolumeControl);
  connect(soundSettingsButton, &QPushButton::clicked, this, &SettingsDialog::OpenSoundSettings);
  connect(albumFolderButton, &QPushButton::clicked, this, &SettingsDialog::ChooseAlbumFolder);

  // Every edit is reported as it happens: the window hands it to the game at once.
  shown_ = FromControls();
  for (QAbstractButton* box : std::initializer_list<QAbstractButton*>{
           size320Radio, size640Radio, size960Radio, showClockCheck, noCameraCautionCheck,
           dontUseVideoCheck})
    connect(box, &QAbstractButton::toggled, this, &SettingsDialog::ControlChanged);
  connect(videoInputCombo, &QComboBox::currentIndexChanged, this, &SettingsDialog::ControlChanged);
  connect(albumFolderEdit, &QLineEdit::textChanged, this, &SettingsDialog::ControlChanged);
}

void SettingsDialog::FitTexts() {
  using P = TextPlace;
  const int right = kGroupInnerRight;
  const std::pair<QWidget*, TextPlace> places[] = {
      {screenSizeLabel, {P::Label, QRect(8, 20, 0, 0), 71}},
      {size320Radio, {P::Check, QRect(71, 19, 65, 17), 142}},
      {size640Radio, {P::Check, QRect(142, 19, 65, 17), 213}},
      {size960Radio, {P::Check, QRect(213, 19, 65, 17), right}},
      {showClockCheck, {P::Check, QRect(8, 39, 97, 17), 111}},
      {noCameraCautionCheck, {P::Check, QRect(111, 39, 166, 17), right}},
      {videoInputLabel, {P::Label, QRect(8, 19, 0, 0), 69}},
      {dontUseVideoCheck, {P::Check, QRect(71, 43, 266, 17), right}},
      {inputLevelLabel, {P::Label, QRect(8, 24, 0, 0), 95}},
      {levelMarkLabel, {P::Label, QRect(216, 41, 0, 0), right}},
      {levelAdviceLabel, {P::Label, QRect(8, 60, 0, 0), right}},
      {volumeControlButton, {P::Button, QRect(71, 79, 146, 25), 0}},
      {soundSettingsButton, {P::Button, QRect(223, 79, 123, 25), 0}},
      {albumFolderLabel, {P::Label, QRect(8, 19, 0, 0), 91}},
      {albumFolderButton, {P::Button, QRect(325, 17, 20, 19), 0}},
      {okButton, {P::Button, QRect(223, 329, 66, 25), 0}},
      {cancelButton, {P::Button, QRect(295, 329, 66, 25), 0}},
  };
  for (const auto& [widget, place] : places) FitText(widget, place);
}

Settings SettingsDialog::FromControls() const {
  Settings s;
  // One of the size buttons is always checked; between the toggles of a change of size, the
  // size stays as it was.
  s.viewSize = size320Radio->isChecked()   ? 320
               : size640Radio->isChecked() ? 640
               : size960Radio->isChecked() ? 960
                                           : shown_.viewSize;
  s.showClock = showClockCheck->isChecked();
  s.noCameraCaution = noCameraCautionCheck->isChecked();
  s.dontUseVideo = dontUseVideoCheck->isChecked();
  s.videoInput = videoInputCombo->currentIndex();
  s.albumDir = albumFolderEdit->text().toStdString();
  return s;
}

void SettingsDialog::ControlChanged() {
  if (reading_) return;
  Settings now = FromControls();
  if (now == shown_) return;
  shown_ = std::move(now);
  emit settingsChanged(shown_);
}

std::optional<Settings> SettingsDialog::Edit() {
  if (exec() != QDialog::Accepted) return std::nullopt;
  return shown_;
}

void SettingsDialog::SetVideoInputLister(std::function<std::vector<std::string>()> lister) {
  services_.listVideoInputs = std::move(lister);
}

namespace {

std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

void SettingsDialog::ReadSettings() {
  // Read afresh each time, so a file edited meanwhile is taken in. A file that cannot be read
  // holds no keys: the defaults stand, and OK will say it cannot write. A check box whose key
  // is missing stays as it stands.
  const Settings file = LoadSettings(LocalPath(iniPath_), shown_);
  reading_ = true;
  (file.viewSize == 640   ? size640Radio
   : file.viewSize == 960 ? size960Radio
                          : size320Radio)
      ->setChecked(true);
  showClockCheck->setChecked(file.showClock);
  noCameraCautionCheck->setChecked(file.noCameraCaution);

  // No device found keeps the list as it was: the "not found" entry at first, or the names
  // and the choice of the last listing that found some.
  const std::vector<std::string> names = services_.listVideoInputs();
  if (!names.empty()) {
    videoInputCombo->clear();
    for (const std::string& name : names) videoInputCombo->addItem(QString::fromStdString(name));
    videoInputCombo->setEnabled(true);
    const int index = file.videoInput;
    videoInputCombo->setCurrentIndex(index >= 0 && index < videoInputCombo->count() ? index : -1);
  }

  dontUseVideoCheck->setChecked(file.dontUseVideo);
  albumFolderEdit->setText(QString::fromStdString(file.albumDir));
  reading_ = false;
  ControlChanged();
}

bool SettingsDialog::WriteSettings() {
  const bool written = SaveSettings(LocalPath(iniPath_), shown_).ok();
  if (!written)
    services_.warn(this, tr("設定を保存できませんでした。\n"
                            "変更はこのまま使いますが、次に起動したときには元に戻ります。\n\n%1")
                             .arg(QDir::toNativeSeparators(iniPath_)));
  return written;
}

void SettingsDialog::Accept() {
  WriteSettings();
  accept();
}

void SettingsDialog::Cancel() {
  ReadSettings();
  reject();
}

void SettingsDialog::ShowInputLevel() {
  inputLevelBar->setValue(InputLevelDb(services_.inputPeak()));
}

void SettingsDialog::ChooseSoundPrograms() {
  const QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
  volumeControl_ = VolumeControlProgram(desktop, FindProgramOnPath);
  soundProperty_ = SoundSettingsProgram(desktop, FindProgramOnPath);
  const std::pair<QPushButton*, const ProgramChoice*> buttons[] = {
      {volumeControlButton, &volumeControl_}, {soundSettingsButton, &soundProperty_}};
  for (const auto& [button, choice] : buttons) {
    const bool installed = !choice->program.isEmpty();
    button->setEnabled(installed);
    // A greyed button says why, so it never just does nothing.
    button->setToolTip(installed ? QString()
                                 : tr("開くプログラムが見つかりません。\n"
                                      "Debian のパッケージ「%1」をインストール"
                                      "してください（sudo apt install %1）。")
                                       .arg(choice->package));
  }
}

void SettingsDialog::StartProgram(const ProgramChoice& choice) {
  if (choice.program.isEmpty()) return;
  if (!services_.startProgram(choice.program, choice.arguments))
    services_.warn(
        this, tr("「%1」を起動できませんでした。").arg(QDir::toNativeSeparators(choice.program)));
}

void SettingsDialog::OpenVolumeControl() { StartProgram(volumeControl_); }

void SettingsDialog::OpenSoundSettings() { StartProgram(soundProperty_); }

void SettingsDialog::ChooseAlbumFolder() {
  // Starts at the Pictures folder whatever the edit box holds; the path is not checked.
  const QString folder = services_.chooseFolder(this, tr("アルバムの場所"), PicturesFolder());
  if (!folder.isEmpty()) albumFolderEdit->setText(QDir::toNativeSeparators(folder));
}

void SettingsDialog::showEvent(QShowEvent* event) {
  // A dialog restored from the task bar is no new showing: what the player changed stays.
  if (!event->spontaneous()) {
    ReadSettings();
    ChooseSoundPrograms();
    ShowInputLevel();
  }
  levelTimer->start();
  QDialog::showEvent(event);
}

void SettingsDialog::hideEvent(QHideEvent* event) {
  levelTimer->stop();
  QDialog::hideEvent(event);
}

}  // namespace pumo
