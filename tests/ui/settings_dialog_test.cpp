// The settings dialog on its own: what it reads from setting.ini and writes back, the device
// list, the level meter, the sound programs it finds and starts, the album folder browse, and
// its layout in the fonts this machine has.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFontMetricsF>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/test_platform.h"
#include "ui/settings_dialog.h"

// Googletest uses a PrintTo overload for the value's type when it reports a failure, so QString
// values in failed expectations show up as quoted text (converted with toStdString) rather than as
// raw bytes.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace pumo {
namespace {

using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

// Sets an environment variable for one scope and puts the old value back afterwards.
class EnvScope {
 public:
  // The old value is saved only when the variable is set. Because of this, a variable that was
  // unset beforehand is unset again afterwards, not left set to an empty value.
  EnvScope(const char* name, const QByteArray& value) : name_(name) {
    if (qEnvironmentVariableIsSet(name)) old_ = qgetenv(name);
    qputenv(name, value);
  }
  // An empty old_ means the variable did not exist when the scope began, so it is removed rather
  // than restored.
  ~EnvScope() {
    if (old_) qputenv(name_, *old_);
    else qunsetenv(name_);
  }
  // A copy would run the restore a second time when it was destroyed, and could undo a later
  // scope's value.
  EnvScope(const EnvScope&) = delete;
  EnvScope& operator=(const EnvScope&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive the scope; every caller here passes a
  // string literal.
  const char* name_;
  // Empty when the variable was unset at construction. This lets an unset variable be told apart
  // from one set to an empty string.
  std::optional<QByteArray> old_;
};

// One call the dialog made to its startProgram service.
struct Started {
  QString program;
  QStringList arguments;
};

// A dialog over a setting.ini in a folder of its own, with devices, peak, program starts,
// folder dialog and warnings scripted.
class SettingDialogTest : public ::testing::Test {
 protected:
  // folder.path() is joined without a separator here and throughout. The file does not exist until
  // a test writes it or an OK saves it.
  std::string ini() const { return folder.path() + "setting.ini"; }

  // Every lambda captures this and reads the fixture's fields when it is called, not when it is
  // built. A test can therefore change devices, peak, startSucceeds or chosenFolder after Open,
  // and the dialog sees the new value on its next read.
  std::unique_ptr<SettingsDialog> Open() {
    SettingsDialog::Services s;
    s.listVideoInputs = [this] { return devices; };
    s.inputPeak = [this] { return peak; };
    // Records the call and answers with startSucceeds, so no real program is ever run through this
    // path.
    s.startProgram = [this](const QString& program, const QStringList& arguments) {
      started.push_back({program, arguments});
      return startSucceeds;
    };
    // Returns chosenFolder as the player's choice; an empty string stands for a cancelled dialog,
    // after which the box keeps its text.
    s.chooseFolder = [this](QWidget* parent, const QString& caption, const QString& start) {
      folderAsked.push_back({parent, caption, start});
      return chosenFolder;
    };
    // Warnings are collected instead of shown, so no message box blocks the test.
    s.warn = [this](QWidget*, const QString& text) { warnings.push_back(text); };
    // The dialog has no parent; the returned pointer owns it.
    return std::make_unique<SettingsDialog>(QString::fromStdString(ini()), s, nullptr);
  }

  // What the file holds, section by section: "Section/Key" -> value as written.
  std::map<std::string, std::string> Entries() const {
    std::map<std::string, std::string> entries;
    // The whole file is read at once and split on '\n' only. A CRLF file would therefore leave
    // '\r' on each value, which is why the CRLF test compares the file text directly.
    std::string section, text = ReadFile(ini());
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(start, end - start);
      // Steps past the newline. A last line without one ends at text.size(), and the loop then
      // stops.
      start = end + 1;
      if (line.empty()) continue;
      if (line.front() == '[') {
        // Drops the first and last characters, so "[Video]" gives "Video".
        section = line.substr(1, line.size() - 2);
        continue;
      }
      // For a line without '=', find returns npos. The whole line becomes the key and, since npos
      // + 1 wraps to 0, the value as well.
      const std::size_t eq = line.find('=');
      // A key seen twice keeps the later value, so a duplicate line adds no entry to the count.
      entries[section + "/" + line.substr(0, eq)] = line.substr(eq + 1);
    }
    return entries;
  }

  TempFolder folder;
  // What listVideoInputs reports, in order; the combo's index is a position in this list.
  std::vector<std::string> devices;
  // The level inputPeak reports, as a fraction of full scale.
  float peak = 0;
  std::vector<Started> started;
  // What the start service reports back. When it is false, the dialog must name the program in a
  // warning.
  bool startSucceeds = true;
  struct FolderAsk {
    QWidget* parent;
    QString caption, start;
  };
  std::vector<FolderAsk> folderAsked;
  // Empty by default, which makes the scripted folder dialog a cancel.
  QString chosenFolder;
  std::vector<QString> warnings;
};

// Reads the size through Values() rather than through the three radio buttons.
int CheckedSize(const SettingsDialog& d) { return d.Values().viewSize; }

// The combo's texts in list order.
QStringList Items(const QComboBox* box) {
  QStringList items;
  for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
  return items;
}

// ---------------------------------------------------------------------------------------------
// Reading the file.

struct ReadCase {
  const char* name;
  const char* file;  // nullptr: no file at all
  std::vector<std::string> devices;
  // Expected Values().viewSize; 320 whenever the stored size is not 640 or 960.
  int size;
  bool clock, caution, dontUseVideo;
  // Expected combo index, also expected from Values(); -1 when the stored index lies outside the
  // device list.
  int videoInput;
  // Whether the combo is enabled, which the cases tie to devices being found.
  bool listEnabled;
  // Expected album box text; an empty string means none stored.
  const char* albumDir;
};

// Names the case in failure messages instead of dumping its fields.
void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

// Takes Open and the scripted services from SettingDialogTest and one ReadCase from the parameter.
class SettingReadTest : public SettingDialogTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(SettingReadTest, ControlsShowWhatTheFileHolds) {
  const ReadCase& c = GetParam();
  // Written before Open because these checks run without show(), so only the constructor's own
  // read of the file is seen.
  if (c.file) WriteFile(ini(), c.file);
  // Set before Open because the device list is filled when the settings are read.
  devices = c.devices;
  const auto d = Open();
  EXPECT_EQ(CheckedSize(*d), c.size);
  EXPECT_EQ(d->showClockCheck->isChecked(), c.clock);
  EXPECT_EQ(d->noCameraCautionCheck->isChecked(), c.caution);
  EXPECT_EQ(d->dontUseVideoCheck->isChecked(), c.dontUseVideo);
  EXPECT_EQ(d->videoInputCombo->currentIndex(), c.videoInput);
  // Values() reports the same index as the combo, -1 included.
  EXPECT_EQ(d->Values().videoInput, c.videoInput);
  EXPECT_EQ(d->videoInputCombo->isEnabled(), c.listEnabled);
  // With no devices the combo holds a single placeholder entry, kNoVideoInput, rather than being
  // empty.
  if (c.devices.empty())
    EXPECT_EQ(Items(d->videoInputCombo),
              QStringList{QString::fromUtf8(SettingsDialog::kNoVideoInput)});
  else EXPECT_EQ(Items(d->videoInputCombo).size(), static_cast<int>(c.devices.size()));
  // The folder text is read whole, with commas, semicolons and spaces kept.
  EXPECT_EQ(d->albumFolderEdit->text(), QString::fromUtf8(c.albumDir));
  // Reading never makes the file.
  EXPECT_EQ(std::filesystem::exists(ini()), c.file != nullptr);
}

// Two names, so that index 1 is valid and 3 or -1 lie outside the list.
const std::vector<std::string> kTwoCameras = {"USB Camera", "Integrated Webcam"};

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingReadTest,
    ::testing::Values(
        ReadCase{"NoFileGivesTheDefaults", nullptr, {}, 320, false, false, false, 0, false, ""},
        ReadCase{"NoFileWithCamerasSelectsTheFirst", nullptr, kTwoCameras, 320, false, false,
                 false, 0, true, ""},
        ReadCase{"EverySettingStored",
                 "[Screen]\nSize=640\nShowClock=1\nNoCameraCaution=1\n"
                 "[Video]\nInputDeviceIndex=1\nDontUseVideo=1\n"
                 "[Album]\nAlbumDir=/home/tama/Pictures\n",
                 kTwoCameras, 640, true, true, true, 1, true, "/home/tama/Pictures"},
        ReadCase{"Size960", "[Screen]\nSize=960\n", {}, 960, false, false, false, 0, false, ""},
        ReadCase{"Size800ChecksThe320Button", "[Screen]\nSize=800\n", {}, 320, false, false,
                 false, 0, false, ""},
        ReadCase{"ASizeThatIsNoNumberChecksThe320Button", "[Screen]\nSize=big\n", {}, 320, false,
                 false, false, 0, false, ""},
        ReadCase{"AFolderWithCommasAndSemicolonsIsReadWhole",
                 "[Album]\nAlbumDir=/home/me/My Photos;old,2010\n", {}, 320, false, false,
                 false, 0, false, "/home/me/My Photos;old,2010"},
        ReadCase{"NamesInAnyCase",
                 "[screen]\nsize=960\nSHOWCLOCK=1\n[ALBUM]\nalbumdir=/home/me/Pictures\n", {},
                 960, true, false, false, 0, false, "/home/me/Pictures"},
        ReadCase{"AnyNonZeroValueChecksABox",
                 "[Screen]\nShowClock=7\nNoCameraCaution=-1\n[Video]\nDontUseVideo=2\n", {},
                 320, true, true, true, 0, false, ""},
        ReadCase{"AnIndexPastTheListSelectsNothing", "[Video]\nInputDeviceIndex=3\n",
                 kTwoCameras, 320, false, false, false, -1, true, ""},
        ReadCase{"ANegativeIndexSelectsNothing", "[Video]\nInputDeviceIndex=-1\n", kTwoCameras,
                 320, false, false, false, -1, true, ""},
        ReadCase{"WithoutDevicesTheIndexIsNotRead", "[Video]\nInputDeviceIndex=3\n", {}, 320,
                 false, false, false, 0, false, ""}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// The file holds only Size, so none of the three check box keys is present.
TEST_F(SettingDialogTest, AMissingKeyLeavesTheCheckBoxesAsTheyAre) {
  // ShowClock and NoCameraCaution default to the boxes' own state; DontUseVideo to 0.
  WriteFile(ini(), "[Screen]\nSize=640\n");
  const auto d = Open();
  // The boxes are checked by hand first, so that the read's effect on a missing key can be seen.
  d->showClockCheck->setChecked(true);
  d->noCameraCautionCheck->setChecked(true);
  d->dontUseVideoCheck->setChecked(true);
  // Reads the file again without showing the dialog.
  d->ReadSettings();
  // A missing ShowClock or NoCameraCaution keeps the box as it was, while a missing DontUseVideo
  // clears its box.
  EXPECT_TRUE(d->showClockCheck->isChecked());
  EXPECT_TRUE(d->noCameraCautionCheck->isChecked());
  EXPECT_FALSE(d->dontUseVideoCheck->isChecked());
}

TEST_F(SettingDialogTest, TheListFollowsTheDevicesAndKeepsTheLastOneFoundWhenTheyGo) {
  WriteFile(ini(), "[Video]\nInputDeviceIndex=1\n");
  const auto d = Open();
  // No devices at Open: the combo shows only the placeholder, disabled at index 0, and the stored
  // 1 is not read.
  EXPECT_FALSE(d->videoInputCombo->isEnabled());
  EXPECT_EQ(d->videoInputCombo->currentIndex(), 0);

  devices = kTwoCameras;
  // Reading again with devices present fills the list and now applies the stored index.
  d->ReadSettings();
  // In the order the capture counts them.
  EXPECT_EQ(Items(d->videoInputCombo),
            (QStringList{QStringLiteral("USB Camera"), QStringLiteral("Integrated Webcam")}));
  EXPECT_TRUE(d->videoInputCombo->isEnabled());
  EXPECT_EQ(d->videoInputCombo->currentIndex(), 1);

  // The player picks the other one without OK; then the cameras vanish: names and choice stay.
  d->videoInputCombo->setCurrentIndex(0);
  // The devices vanish before the next read, which must not empty the list.
  devices.clear();
  d->ReadSettings();
  // The old names stay, the player's unsaved choice of index 0 stays, and the combo stays enabled.
  EXPECT_EQ(Items(d->videoInputCombo).size(), 2);
  EXPECT_EQ(d->videoInputCombo->currentIndex(), 0);
  EXPECT_TRUE(d->videoInputCombo->isEnabled());
}

// ---------------------------------------------------------------------------------------------
// Writing the file.

TEST_F(SettingDialogTest, OkWritesEverySettingInDecimalAndANewDialogReadsThemBack) {
  devices = kTwoCameras;
  const auto d = Open();
  // Shown before the controls are set, since showing reads the file again and would put back what
  // it holds.
  d->show();
  d->size960Radio->setChecked(true);
  d->showClockCheck->setChecked(true);
  d->noCameraCautionCheck->setChecked(false);
  d->videoInputCombo->setCurrentIndex(1);
  d->dontUseVideoCheck->setChecked(true);
  // Characters a file of this kind treats specially, and Japanese.
  const QString album = QString::fromUtf8("/home/たま/写真; 2024, \"夏\" #1 = \\ @");
  // The path mixes characters a settings file treats specially with non-ASCII text; it must come
  // back unchanged.
  d->albumFolderEdit->setText(album);
  QSignalSpy accepted(d.get(), &QDialog::accepted);
  // OK saves, hides and accepts in this one click.
  d->okButton->click();
  EXPECT_EQ(accepted.count(), 1);
  EXPECT_FALSE(d->isVisible());
  EXPECT_EQ(d->result(), QDialog::Accepted);

  // On disk already, while the dialog lives on.
  const auto entries = Entries();
  // Every number is written in decimal.
  EXPECT_EQ(entries.at("Screen/Size"), "960");
  EXPECT_EQ(entries.at("Screen/ShowClock"), "1");
  EXPECT_EQ(entries.at("Screen/NoCameraCaution"), "0");
  EXPECT_EQ(entries.at("Video/InputDeviceIndex"), "1");
  EXPECT_EQ(entries.at("Video/DontUseVideo"), "1");
  // Only the key's presence is checked here, because the written form of this path may be quoted
  // or escaped. The round trip below checks the value itself.
  EXPECT_EQ(entries.count("Album/AlbumDir"), 1u);
  // Six keys in all: Size, ShowClock, NoCameraCaution, InputDeviceIndex, DontUseVideo and
  // AlbumDir.
  EXPECT_EQ(entries.size(), 6u);

  // A second dialog on the same file, opened while the first one still exists.
  const auto again = Open();
  EXPECT_EQ(CheckedSize(*again), 960);
  EXPECT_TRUE(again->showClockCheck->isChecked());
  EXPECT_FALSE(again->noCameraCautionCheck->isChecked());
  EXPECT_EQ(again->videoInputCombo->currentIndex(), 1);
  EXPECT_TRUE(again->dontUseVideoCheck->isChecked());
  // The special characters survive the trip through the file.
  EXPECT_EQ(again->albumFolderEdit->text(), album);
}

TEST_F(SettingDialogTest, TheFirstOkMakesTheFileAndAPlainFolderIsWrittenAsIs) {
  const auto d = Open();
  d->show();
  d->albumFolderEdit->setText(QStringLiteral("/home/tama/Pictures/pumo"));
  // Opening and showing alone never create the file.
  EXPECT_FALSE(std::filesystem::exists(ini()));
  d->okButton->click();
  const auto entries = Entries();
  EXPECT_EQ(entries.at("Screen/Size"), "320");
  // A folder without special characters is stored exactly as typed.
  EXPECT_EQ(entries.at("Album/AlbumDir"), "/home/tama/Pictures/pumo");
  // No devices: only the "not found" entry, which OK stores as 0.
  EXPECT_EQ(entries.at("Video/InputDeviceIndex"), "0");
}

TEST_F(SettingDialogTest, AnIndexPastTheListIsStoredAsMinusOne) {
  WriteFile(ini(), "[Video]\nInputDeviceIndex=3\n");
  devices = kTwoCameras;
  const auto d = Open();
  d->show();
  // Stored 3 with two cameras selects nothing, so Values() reports -1.
  EXPECT_EQ(d->Values().videoInput, -1);
  d->okButton->click();
  // OK writes the -1 rather than the out-of-range 3 that was read.
  EXPECT_EQ(Entries().at("Video/InputDeviceIndex"), "-1");
}

TEST_F(SettingDialogTest, AFileThatCannotBeWrittenIsNamedAndTheChoiceStillHolds) {
  // A file in the folder's place: nothing can be made under it, root or not.
  const std::string blocked = folder.path() + "blocked";
  // A plain file where the folder should be, so creating blocked/setting.ini fails whatever the
  // permissions are.
  WriteFile(blocked, "");
  // Default services apart from warn; only the warning is observed.
  SettingsDialog::Services s;
  std::vector<QString> told;
  s.warn = [&](QWidget*, const QString& text) { told.push_back(text); };
  // Built directly rather than through Open, because the file path differs from ini().
  SettingsDialog d(QString::fromStdString(blocked + "/setting.ini"), s, nullptr);
  d.show();
  d.size640Radio->setChecked(true);
  d.okButton->click();
  // Exactly one warning for the failed write.
  ASSERT_EQ(told.size(), 1u);
  EXPECT_TRUE(told[0].contains(QString::fromStdString(blocked + "/setting.ini"))) << told[0].toStdString();
  // The dialog still closes as accepted, and Values() keeps 640 even though nothing reached the
  // disk.
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(d.Values().viewSize, 640);
}

TEST_F(SettingDialogTest, ALineThatCannotBeReadDoesNotMakeEveryOkFail) {
  // A line without "=" (a hand edit, or a line cut short) means nothing: what can be read is
  // read, every OK saves, and the line stays where it was.
  WriteFile(ini(), "[Screen]\nSize=640\n[Video]\nInputDeviceIndex\n");
  const auto d = Open();
  d->show();
  // The Size line before the unreadable one still takes effect.
  EXPECT_EQ(CheckedSize(*d), 640) << "what could be read is shown";
  // Two OKs in a row with a show between them. That show reads the file the first OK wrote, so the
  // second OK writes on top of a file the dialog itself produced.
  d->showClockCheck->setChecked(true);
  d->okButton->click();
  d->show();
  d->noCameraCautionCheck->setChecked(true);
  d->okButton->click();
  // The streamed message is evaluated only when the expectation fails, so front() is never called
  // on an empty vector.
  EXPECT_TRUE(warnings.empty()) << warnings.front().toStdString();
  const auto entries = Entries();
  EXPECT_EQ(entries.at("Screen/Size"), "640");
  EXPECT_EQ(entries.at("Screen/ShowClock"), "1");
  EXPECT_EQ(entries.at("Screen/NoCameraCaution"), "1");
  // Still six keys: by the parsing in Entries, the unreadable line lands on the same key as the
  // real InputDeviceIndex.
  EXPECT_EQ(entries.size(), 6u);
  // The new keys go right after the section header, ahead of the unreadable line, which stays in
  // place; with no devices the index is stored as 0.
  const std::string kept = "[Video]\nInputDeviceIndex=0\nDontUseVideo=0\nInputDeviceIndex\n";
  EXPECT_NE(ReadFile(ini()).find(kept), std::string::npos) << ReadFile(ini());
}

TEST_F(SettingDialogTest, OkKeepsEveryLineThePlayerWroteAndChangesOnlyTheSettings) {
  // A hand-written file with a comment, CRLF line endings, spaces around '=', a key the dialog
  // does not use and a lowercase key name.
  WriteFile(ini(),
            "; My settings. The second camera is the one on the shelf.\r\n"
            "[Video]\r\n"
            "InputDeviceIndex = 1\r\n"
            "Brightness=80\r\n"
            "\r\n"
            "[Screen]\r\n"
            "size=640\r\n");
  devices = kTwoCameras;
  const auto d = Open();
  d->show();
  // The lowercase "size" with its CRLF ending is still read as 640.
  EXPECT_EQ(CheckedSize(*d), 640);
  d->size960Radio->setChecked(true);
  d->albumFolderEdit->setText(QStringLiteral("/home/me/Pictures,2010"));
  d->okButton->click();
  EXPECT_TRUE(warnings.empty());
  // The expected file shows what the save does. Unchanged values keep their spelling and spacing
  // ("InputDeviceIndex = 1"), and "size" is rewritten in place. Missing keys go at the end of
  // their section, ahead of its blank line, and the Album section is added last after a blank
  // line. Every new line takes the file's CRLF ending.
  EXPECT_EQ(ReadFile(ini()),
            "; My settings. The second camera is the one on the shelf.\r\n"
            "[Video]\r\n"
            "InputDeviceIndex = 1\r\n"
            "Brightness=80\r\n"
            "DontUseVideo=0\r\n"
            "\r\n"
            "[Screen]\r\n"
            "size=960\r\n"
            "ShowClock=0\r\n"
            "NoCameraCaution=0\r\n"
            "\r\n"
            "[Album]\r\n"
            "AlbumDir=/home/me/Pictures,2010\r\n");
  // Showing again reads the file back, and the comma-bearing folder returns whole.
  d->show();
  EXPECT_EQ(d->albumFolderEdit->text(), QStringLiteral("/home/me/Pictures,2010"));
}

// ---------------------------------------------------------------------------------------------
// Closing.

TEST_F(SettingDialogTest, CancelPutsBackWhatTheFileHolds) {
  WriteFile(ini(), "[Screen]\nSize=320\nShowClock=0\n");
  const auto d = Open();
  d->show();
  d->size640Radio->setChecked(true);
  d->showClockCheck->setChecked(true);
  // Cancel hides the dialog and rejects it.
  d->cancelButton->click();
  EXPECT_FALSE(d->isVisible());
  EXPECT_EQ(d->result(), QDialog::Rejected);
  // Unlike Escape or the close box, Cancel puts the controls back from the file at once.
  EXPECT_EQ(CheckedSize(*d), 320);
  EXPECT_FALSE(d->showClockCheck->isChecked());
  // The file is left exactly as it was.
  EXPECT_EQ(ReadFile(ini()), "[Screen]\nSize=320\nShowClock=0\n");
}

TEST_F(SettingDialogTest, EscapeAndTheCloseBoxKeepUnconfirmedChangesUntilTheNextShowing) {
  WriteFile(ini(), "[Screen]\nShowClock=0\n");
  // The same checks run for Escape and for the close box, each on a new dialog.
  for (const bool escape : {true, false}) {
    SCOPED_TRACE(escape ? "Escape" : "close box");
    const auto d = Open();
    d->show();
    d->showClockCheck->setChecked(true);
    // The key goes to the line edit; the dialog closes only because the edit does not use Escape
    // and the key reaches the dialog.
    if (escape)
      QTest::keyClick(d->albumFolderEdit, Qt::Key_Escape);
    else
      d->close();
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(d->result(), QDialog::Rejected);
    // The unconfirmed change is still there after closing.
    EXPECT_TRUE(d->Values().showClock);
    d->show();
    // The next show reads the file and drops that change.
    EXPECT_FALSE(d->Values().showClock);
    d->hide();
  }
  // Neither way of closing writes anything.
  EXPECT_EQ(ReadFile(ini()), "[Screen]\nShowClock=0\n");
}

TEST_F(SettingDialogTest, ShowingReadsAFileChangedMeanwhile) {
  // Opened before the file exists, so the constructor reads the defaults.
  const auto d = Open();
  WriteFile(ini(), "[Screen]\nSize=640\n");
  d->show();
  // Showing picks up the 640 written after construction.
  EXPECT_EQ(CheckedSize(*d), 640);
}

// ---------------------------------------------------------------------------------------------
// The level meter.

TEST(InputLevel, SixDecibelsPerHalvingTruncatedAndLimitedToMinus36) {
  // Each peak with its expected mark. 0.3 lies between 0.25 (-12) and 0.5 (-6); its level, a
  // little below -10, is truncated toward zero to -10, not rounded down to -11. Peaks below
  // 0.015625 (-36), zero, negative and NaN all clamp to -36, and peaks above 1 clamp to 0.
  const struct {
    float peak;
    int db;
  } cases[] = {
      {1.0f, 0},    {0.5f, -6},    {0.3f, -10},   {0.25f, -12},
      // Exact powers of two sit exactly on their mark, never a step above it.
      {0.125f, -18}, {0.015625f, -36},
      {0.015f, -36}, {0.0f, -36},  {-0.5f, -36},  {1.5f, 0},
      {std::numeric_limits<float>::quiet_NaN(), -36},
      {std::numeric_limits<float>::infinity(), 0},
  };
  // The peak is streamed so that a failing case names itself.
  for (const auto& c : cases) EXPECT_EQ(InputLevelDb(c.peak), c.db) << c.peak;
}

TEST_F(SettingDialogTest, TheMeterReadsThePeakWhileShownOnItsScale) {
  const auto d = Open();
  // The bar's scale runs from -36 to 0 and starts at its bottom.
  EXPECT_EQ(d->inputLevelBar->minimum(), -36);
  EXPECT_EQ(d->inputLevelBar->maximum(), 0);
  EXPECT_EQ(d->inputLevelBar->value(), -36);
  // The meter is refreshed every 50 ms while the dialog is shown.
  EXPECT_EQ(d->levelTimer->interval(), 50);
  EXPECT_FALSE(d->levelTimer->isActive());
  // Set before show, so the read that showing makes has a value to use.
  peak = 0.5f;
  d->show();
  EXPECT_TRUE(d->levelTimer->isActive());
  // Showing reads the level at once, before the timer's first tick.
  EXPECT_EQ(d->inputLevelBar->value(), -6);
  peak = 0.3f;
  // The timer's step, called directly rather than by waiting 50 ms.
  d->ShowInputLevel();
  EXPECT_EQ(d->inputLevelBar->value(), -10);
  d->hide();
  // Hiding stops the timer, so nothing is read while the dialog is closed.
  EXPECT_FALSE(d->levelTimer->isActive());
}

// ---------------------------------------------------------------------------------------------
// The sound programs, found on a PATH of the test's own.

class FakePath {
 public:
  // path_ is built from folder_.path(). This works only because folder_ is declared first and
  // therefore constructed first. PATH is replaced whole, so only the programs added here can be
  // found.
  explicit FakePath(const std::vector<std::string>& programs)
      : path_("PATH", QByteArray::fromStdString(folder_.path())) {
    for (const std::string& name : programs) Add(name);
  }
  // The default script is a bare shebang that does nothing. The 0755 mode is what makes the file
  // count as a program; the test proves this with a file left without it.
  std::string Add(const std::string& name, const std::string& script = "#!/bin/sh\n") {
    const std::string file = folder_.path() + name;
    WriteFile(file, script);
    ::chmod(file.c_str(), 0755);
    return file;
  }
  // The full path the lookup is expected to return for that name.
  QString Of(const std::string& name) const {
    return QString::fromStdString(folder_.path() + name);
  }
  const std::string& folder() const { return folder_.path(); }

 private:
  // Declared before path_, so it is destroyed after it: PATH is restored before the folder goes.
  TempFolder folder_;
  EnvScope path_;
};
// clang-format on

struct ProgramCase {
  const char* name;
  // The XDG_CURRENT_DESKTOP value for the case.
  const char* desktop;
  // Names of the programs placed on the fake PATH.
  std::vector<std::string> installed;
  // Expected: the program (empty: none, the button greyed) with its arguments, or the package.
  const char* volume;
  const char* volumePackage;
  // Expected sound settings program name; an empty string means none is found.
  const char* sound;
  QStringList soundArguments;
  // Package the sound button names when nothing is found.
  const char* soundPackage;
};

// Names the case in failure messages.
void PrintTo(const ProgramCase& c, std::ostream* out) { *out << c.name; }

class SoundProgramTest : public SettingDialogTest,
                         public ::testing::WithParamInterface<ProgramCase> {};

TEST_P(SoundProgramTest, ButtonsStartTheDesktopsProgramOrSayWhatToInstall) {
  const ProgramCase& c = GetParam();
  // PATH holds only this case's programs for the rest of the test.
  FakePath path(c.installed);
  // Not executable: never taken for a program.
  WriteFile(path.folder() + "pavucontrol-qt", "#!/bin/sh\n");
  // Also set in the environment, because the dialog finds the desktop itself when shown, while the
  // two functions below are handed it.
  EnvScope desktop("XDG_CURRENT_DESKTOP", c.desktop);

  const ProgramChoice volume =
      VolumeControlProgram(QString::fromUtf8(c.desktop), FindProgramOnPath);
  const ProgramChoice sound = SoundSettingsProgram(QString::fromUtf8(c.desktop), FindProgramOnPath);
  // An empty name in the case means no program is expected, so the choice's program must be empty.
  EXPECT_EQ(volume.program, *c.volume ? path.Of(c.volume) : QString());
  EXPECT_TRUE(volume.arguments.isEmpty());
  EXPECT_EQ(volume.package, QString::fromUtf8(c.volumePackage));
  EXPECT_EQ(sound.program, *c.sound ? path.Of(c.sound) : QString());
  EXPECT_EQ(sound.arguments, c.soundArguments);
  EXPECT_EQ(sound.package, QString::fromUtf8(c.soundPackage));

  // The dialog looks for them when shown; a missing one greys its button and names the package.
  const auto d = Open();
  d->show();
  const struct {
    QPushButton* button;
    const ProgramChoice& choice;
  } buttons[] = {{d->volumeControlButton, volume}, {d->soundSettingsButton, sound}};
  for (const auto& b : buttons) {
    SCOPED_TRACE(b.button->text().toStdString());
    // A button is live exactly when its program was found.
    const bool installed = !b.choice.program.isEmpty();
    EXPECT_EQ(b.button->isEnabled(), installed);
    if (installed) {
      EXPECT_TRUE(b.button->toolTip().isEmpty());
      // Cleared so that each click records exactly one start.
      started.clear();
      b.button->click();
      ASSERT_EQ(started.size(), 1u);
      EXPECT_EQ(started[0].program, b.choice.program);
      EXPECT_EQ(started[0].arguments, b.choice.arguments);
    } else {
      // The missing package appears in the tooltip between the corner brackets the dialog uses.
      EXPECT_TRUE(b.button->toolTip().contains(QStringLiteral("「%1」").arg(b.choice.package)))
          << b.button->toolTip().toStdString();
    }
  }
  // Every start succeeded, so nothing was warned.
  EXPECT_TRUE(warnings.empty());
}

// "ubuntu:GNOME" shows the desktop is found inside a colon-separated list. KDE takes
// systemsettings or systemsettings5 with kcm_pulseaudio. When nothing is found, the volume button
// names pavucontrol, and the sound button names the desktop's own settings program, or pavucontrol
// elsewhere.
INSTANTIATE_TEST_SUITE_P(
    Cases, SoundProgramTest,
    ::testing::Values(
        ProgramCase{"GnomeWithItsSettings",
                    "ubuntu:GNOME",
                    {"gnome-control-center", "pavucontrol"},
                    "pavucontrol",
                    "",
                    "gnome-control-center",
                    {"sound"},
                    ""},
        ProgramCase{"GnomeWithoutAMixer",
                    "GNOME",
                    {"gnome-control-center"},
                    "",
                    "pavucontrol",
                    "gnome-control-center",
                    {"sound"},
                    ""},
        ProgramCase{"KdeWithItsSettingsAndMixer",
                    "KDE",
                    {"systemsettings", "kmix"},
                    "kmix",
                    "",
                    "systemsettings",
                    {"kcm_pulseaudio"},
                    ""},
        ProgramCase{"OlderPlasma",
                    "KDE",
                    {"systemsettings5", "pavucontrol"},
                    "pavucontrol",
                    "",
                    "systemsettings5",
                    {"kcm_pulseaudio"},
                    ""},
        ProgramCase{"MateHasItsOwnMixer",
                    "MATE",
                    {"mate-volume-control"},
                    "mate-volume-control",
                    "",
                    "",
                    {},
                    "pavucontrol"},
        ProgramCase{"OtherDesktopsUsePavucontrolForBoth",
                    "XFCE",
                    {"pavucontrol", "gnome-control-center"},
                    "pavucontrol",
                    "",
                    "pavucontrol",
                    {},
                    ""},
        ProgramCase{"GnomeSettingsMissingFallsBackToTheMixer",
                    "GNOME",
                    {"pavucontrol"},
                    "pavucontrol",
                    "",
                    "pavucontrol",
                    {},
                    ""},
        ProgramCase{
            "NothingOnGnome", "GNOME", {}, "", "pavucontrol", "", {}, "gnome-control-center"},
        ProgramCase{"NothingOnKde", "KDE", {}, "", "pavucontrol", "", {}, "systemsettings"},
        ProgramCase{"NothingAnywhere", "", {}, "", "pavucontrol", "", {}, "pavucontrol"}),
    [](const ::testing::TestParamInfo<ProgramCase>& info) { return std::string(info.param.name); });

TEST_F(SettingDialogTest, AProgramThatDoesNotStartIsNamed) {
  FakePath path({"pavucontrol"});
  // The scripted start reports failure.
  startSucceeds = false;
  const auto d = Open();
  d->show();
  d->volumeControlButton->click();
  // One warning, naming the full path of the program that failed to start.
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(warnings[0].contains(path.Of("pavucontrol"))) << warnings[0].toStdString();
}

TEST_F(SettingDialogTest, TheRealStartHandsTheArgumentsToTheProgramWithoutAShell) {
  FakePath path({});
  // The script records its arguments here. It writes a .tmp file and moves it into place, so the
  // record appears complete all at once and the wait below cannot catch it half written.
  const std::string record = path.folder() + "started.txt";
  // Each argument on a line of its own, as the program received it.
  path.Add("gnome-control-center", "#!/bin/sh\nfor a in \"$0\" \"$@\"; do echo \"$a\"; done > '" +
                                       record +
                                       ".tmp'\n"
                                       "/bin/mv '" +
                                       record + ".tmp' '" + record + "'\n");
  // On GNOME the sound button starts gnome-control-center with "sound".
  EnvScope desktop("XDG_CURRENT_DESKTOP", "GNOME");
  // Empty services: the dialog falls back to its own process start, lookup and folder dialog.
  SettingsDialog d(QString::fromStdString(ini()), {}, nullptr);
  d.show();
  d.soundSettingsButton->click();
  // The program runs on its own, so the test waits up to ten seconds for its record.
  ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(record); }, 10000));
  // $0 is the full path found on PATH, followed by "sound" as a single argument, one per line.
  EXPECT_EQ(ReadFile(record), path.folder() + "gnome-control-center\nsound\n");
}

// ---------------------------------------------------------------------------------------------
// The album folder.

TEST_F(SettingDialogTest, TheFolderDialogStartsAtPicturesAndItsChoiceFillsTheBox) {
  TempFolder home;
  // HOME is pointed at a temporary folder, so the Pictures folder looked for is one the test
  // controls.
  EnvScope homeVar("HOME", QByteArray::fromStdString(home.path()));
  // QStandardPaths also reads user-dirs.dirs under XDG_CONFIG_HOME on Linux; pointing that at an
  // empty place keeps the real user's settings out.
  EnvScope xdgConfig("XDG_CONFIG_HOME", QByteArray::fromStdString(home.path() + ".config"));
  const auto d = Open();
  d->show();
  d->albumFolderEdit->setText(QStringLiteral("/somewhere/else"));

  // No Pictures folder yet: the home folder.
  chosenFolder.clear();
  // chosenFolder is empty, so this click is a cancel.
  d->albumFolderButton->click();
  ASSERT_EQ(folderAsked.size(), 1u);
  EXPECT_EQ(folderAsked[0].caption, QString::fromUtf8("アルバムの場所"));
  EXPECT_EQ(folderAsked[0].parent, d.get());
  // Without a Pictures folder the dialog starts at home, whatever the box holds.
  EXPECT_EQ(QDir(folderAsked[0].start), QDir(QString::fromStdString(home.path())));
  // Cancelled: the box keeps its text.
  EXPECT_EQ(d->albumFolderEdit->text(), QStringLiteral("/somewhere/else"));

  std::filesystem::create_directory(home.path() + "Pictures");
  chosenFolder = QString::fromUtf8("/home/たま/アルバム");
  // Once Pictures exists, the next ask starts there.
  d->albumFolderButton->click();
  ASSERT_EQ(folderAsked.size(), 2u);
  EXPECT_EQ(QDir(folderAsked[1].start), QDir(QString::fromStdString(home.path() + "Pictures")));
  // A chosen folder replaces the box's text.
  EXPECT_EQ(d->albumFolderEdit->text(), chosenFolder);
}

TEST_F(SettingDialogTest, TheRealFolderDialogHasItsCaption) {
  SettingsDialog d(QString::fromStdString(ini()), {}, nullptr);
  d.show();
  QString caption;
  bool seen = false;
  // Single shot with a zero interval, so it fires inside the event loop of the file dialog. The
  // click blocks while that modal dialog runs.
  QTimer timer;
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    // If no modal file dialog is up yet, the timeout does nothing.
    if (!dialog) return;
    seen = true;
    caption = dialog->windowTitle();
    // Rejecting closes the file dialog with no folder, so the click returns.
    dialog->reject();
  });
  timer.start(0);
  d.albumFolderEdit->setText(QStringLiteral("kept"));
  d.albumFolderButton->click();
  EXPECT_TRUE(seen);
  EXPECT_EQ(caption, QString::fromUtf8("アルバムの場所"));
  // A cancelled real dialog leaves the text as it was.
  EXPECT_EQ(d.albumFolderEdit->text(), QStringLiteral("kept"));
}

// ---------------------------------------------------------------------------------------------
// Layout.

// Whether a control shows its whole text at its size.
bool TextFits(QWidget* w) {
  if (auto* label = qobject_cast<QLabel*>(w)) {
    // Ink bounds can start left of the origin or run past the advance, so both the ink and the
    // advance must lie within the label's width after its left margin.
    const QFontMetricsF fm(label->font());
    const QRectF ink = fm.tightBoundingRect(label->text());
    const int left = label->contentsMargins().left();
    return left + ink.left() >= 0 &&
           left + std::max(fm.horizontalAdvance(label->text()), ink.right()) <= label->width();
  }
  if (auto* button = qobject_cast<QPushButton*>(w)) {
    QStyleOptionButton option;
    option.initFrom(button);
    // The size the style gives a button with empty contents, which is its frame and padding alone.
    const int frame = button->style()
                          ->sizeFromContents(QStyle::CT_PushButton, &option, QSize(0, 0), button)
                          .width();
    return frame + QFontMetricsF(button->font()).horizontalAdvance(button->text()) <=
           button->width();
  }
  // Other controls fit when their preferred width does.
  return w->sizeHint().width() <= w->width();
}

TEST_F(SettingDialogTest, ControlsKeepTheirDesignedPlacesAndShowTheirWholeTexts) {
  const auto d = Open();
  EXPECT_EQ(d->windowTitle(), QString::fromUtf8("設定"));
  // A fixed size in pixels.
  EXPECT_EQ(d->size(), QSize(369, 360));
  EXPECT_TRUE(d->windowFlags() & Qt::WindowStaysOnTopHint);
  // Enter presses OK.
  EXPECT_TRUE(d->okButton->isDefault());

  const struct {
    QWidget* control;
    QWidget* group;
    QRect designed;  // width 0: no designed width; height 0: no designed height
    const char* text;
    // clang-format off
  } places[] = {
      {d->screenGroup, d.get(), {8, 9, 353, 64}, "画面表示"},
      {d->screenSizeLabel, d->screenGroup, {8, 20, 0, 0}, "画面サイズ:"},
      {d->size320Radio, d->screenGroup, {71, 19, 65, 17}, "320x240"},
      {d->size640Radio, d->screenGroup, {142, 19, 65, 17}, "640x480"},
      {d->size960Radio, d->screenGroup, {213, 19, 65, 17}, "960x720"},
      {d->showClockCheck, d->screenGroup, {8, 39, 97, 17}, "時計を表示"},
      {d->noCameraCautionCheck, d->screenGroup, {111, 39, 166, 17}, "カメラ接続の警告を表示しない"},
      {d->videoGroup, d.get(), {8, 79, 353, 69}, "ビデオ設定"},
      {d->videoInputLabel, d->videoGroup, {8, 19, 0, 0}, "ビデオ入力:"},
      {d->videoInputCombo, d->videoGroup, {69, 16, 276, 21}, nullptr},
      {d->dontUseVideoCheck, d->videoGroup, {71, 43, 266, 17}, "ビデオ入力を使わない"},
      {d->soundGroup, d.get(), {8, 154, 353, 118}, "音声設定"},
      {d->inputLevelLabel, d->soundGroup, {8, 24, 0, 0}, "音声入力レベル:"},
      {d->inputLevelBar, d->soundGroup, {95, 20, 250, 17}, nullptr},
      {d->levelMarkLabel, d->soundGroup, {216, 41, 0, 0}, "▲"},
      {d->levelAdviceLabel, d->soundGroup, {8, 60, 0, 0},
       "発話時の入力レベルが▲を越えるようにマイクの音量を調節してください"},
      {d->volumeControlButton, d->soundGroup, {71, 79, 146, 25}, "ボリュームコントロールを開く"},
      {d->soundSettingsButton, d->soundGroup, {223, 79, 123, 25}, "サウンドの設定を開く"},
      {d->albumGroup, d.get(), {8, 278, 353, 45}, "アルバム設定"},
      {d->albumFolderLabel, d->albumGroup, {8, 19, 0, 0}, "アルバムの場所:"},
      {d->albumFolderEdit, d->albumGroup, {91, 16, 230, 21}, nullptr},
      {d->albumFolderButton, d->albumGroup, {325, 17, 20, 19}, "..."},
      {d->okButton, d.get(), {223, 329, 66, 25}, "OK"},
      {d->cancelButton, d.get(), {295, 329, 66, 25}, "キャンセル"},
  };
  // clang-format on
  for (const auto& p : places) {
    // The trace names the class and, when there is one, the text.
    SCOPED_TRACE(p.control->metaObject()->className() +
                 (p.text ? std::string(" ") + p.text : std::string()));
    EXPECT_EQ(p.control->parentWidget(), p.group);
    const QRect g = p.control->geometry();
    // Each control sits exactly at its designed position within its own group.
    EXPECT_EQ(g.topLeft(), p.designed.topLeft());
    // Buttons and boxes keep their size; a check box may only grow into the room beside it.
    const bool button =
        qobject_cast<QPushButton*>(p.control) || !p.text || qobject_cast<QGroupBox*>(p.control);
    if (button) {
      EXPECT_EQ(g.size(), p.designed.size());
    } else if (p.designed.width() > 0) {
      EXPECT_GE(g.width(), p.designed.width());
    }
    if (p.designed.height() > 0) {
      EXPECT_EQ(g.height(), p.designed.height());
    }
    // Inside its group, clear of every other control there.
    EXPECT_TRUE(p.group->rect().contains(g))
        << g.x() << "," << g.y() << " " << g.width() << "x" << g.height();
    // Overlap is checked only against other controls in the same group, since positions are
    // relative to that group.
    for (const auto& other : places) {
      if (other.control != p.control && other.group == p.group) {
        EXPECT_FALSE(g.intersects(other.control->geometry()))
            << "overlaps " << other.control->metaObject()->className()
            << (other.text ? other.text : "");
      }
    }
    // Controls without text have nothing more to check.
    if (!p.text) continue;
    if (auto* label = qobject_cast<QLabel*>(p.control)) {
      EXPECT_EQ(label->text(), QString::fromUtf8(p.text));
      // Plain text format, so a label's text is never read as rich text.
      EXPECT_EQ(label->textFormat(), Qt::PlainText);
    } else if (auto* group = qobject_cast<QGroupBox*>(p.control)) {
      EXPECT_EQ(group->title(), QString::fromUtf8(p.text));
      // A group's title is not checked for fit.
      continue;
    } else {
      // Radio buttons, check boxes and push buttons all expose their text through the "text"
      // property.
      EXPECT_EQ(p.control->property("text").toString(), QString::fromUtf8(p.text));
    }
    EXPECT_TRUE(TextFits(p.control));
  }
  // The mark stands under the middle of the bar, about -18 on its scale.
  const QRect bar = d->inputLevelBar->geometry();
  // The mark's centre is mapped onto the bar's -36 to 0 scale. For example, with the bar at x 95
  // and 250 wide, a centre at 220 gives (220 - 95) / 250 = 0.5, so -36 + 18 = -18.
  const double markAt =
      -36.0 + 36.0 * (d->levelMarkLabel->geometry().center().x() - bar.left()) / bar.width();
  EXPECT_NEAR(markAt, -18, 2);
}

TEST_F(SettingDialogTest, TheDialogIsCentredOnItsOwner) {
  QWidget owner;
  // The owner is shown first, so it has real geometry on screen.
  owner.setGeometry(100, 80, 700, 560);
  owner.show();
  SettingsDialog d(QString::fromStdString(ini()), {}, &owner);
  d.show();
  // The centres may differ by at most 2 pixels in total, allowing for odd sizes halved with
  // rounding.
  EXPECT_LE((d.geometry().center() - owner.geometry().center()).manhattanLength(), 2);
}

}  // namespace
}  // namespace pumo
