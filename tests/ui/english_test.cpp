// The game in English, as an English desktop gets it: every text a window shows, its tooltips and
// menu, the dialogs, the boxes of the core and the diary's chart, with not one Japanese character
// left, and the English help page. The language is chosen by the rule the program uses, from an
// English desktop's environment, and installed as the program installs it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCategoryAxis>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <QXmlStreamReader>
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/language.h"
#include "tests/support/diary_page.h"
#include "tests/support/main_window.h"
#include "ui/about_dialog.h"
#include "ui/diary_window.h"
#include "ui/name_dialog.h"
#include "ui/settings_dialog.h"

namespace pumo {
namespace {

using testing::TempFolder;

// Kana, kanji and the Japanese punctuation and full-width forms.
const QRegularExpression kJapanese(QStringLiteral(
    "[\\x{3000}-\\x{30ff}\\x{3400}-\\x{4dbf}\\x{4e00}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));

// Every text of `top` and of the widgets in it that a player can see or hover: titles, tooltips,
// labels, buttons, group titles, edit boxes, list entries and the actions of its menus.
std::vector<QString> VisibleTexts(QWidget* top) {
  std::vector<QString> texts;
  QList<QWidget*> widgets = top->findChildren<QWidget*>();
  widgets.prepend(top);
  for (QWidget* w : widgets) {
    texts.push_back(w->windowTitle());
    texts.push_back(w->toolTip());
    if (auto* label = qobject_cast<QLabel*>(w)) texts.push_back(label->text());
    if (auto* button = qobject_cast<QAbstractButton*>(w)) texts.push_back(button->text());
    if (auto* group = qobject_cast<QGroupBox*>(w)) texts.push_back(group->title());
    if (auto* edit = qobject_cast<QLineEdit*>(w)) texts.push_back(edit->text());
    if (auto* combo = qobject_cast<QComboBox*>(w))
      for (int i = 0; i < combo->count(); ++i) texts.push_back(combo->itemText(i));
    for (QAction* action : w->actions()) texts.push_back(action->text());
  }
  return texts;
}

void ExpectNoJapanese(const std::vector<QString>& texts, const char* where) {
  int nonEmpty = 0;
  for (const QString& text : texts) {
    if (!text.isEmpty()) ++nonEmpty;
    EXPECT_FALSE(kJapanese.match(text).hasMatch()) << where << ": " << text.toStdString();
  }
  EXPECT_GT(nonEmpty, 0) << where << " shows no text at all";
}

void ExpectNoJapanese(const std::string& text, const char* where) {
  EXPECT_FALSE(kJapanese.match(QString::fromStdString(text)).hasMatch()) << where << ": " << text;
}

// Every entry of the English catalogue has the same numbered places as its source (each value
// shown, none invented) and the same tabs where the source is a table line, so no value is lost
// in translation and the boxes keep their columns.
TEST(EnglishCatalogue, EveryTranslationKeepsItsSourcesPlacesAndColumns) {
  QFile file(QStringLiteral(PUMO_CATALOGUE_FILE));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QXmlStreamReader xml(&file);
  const QRegularExpression place(QStringLiteral("%[1-9]"));
  const auto places = [&place](const QString& text) {
    std::map<QString, int> found;
    for (auto it = place.globalMatch(text); it.hasNext();) ++found[it.next().captured()];
    return found;
  };
  QString context, source;
  int entries = 0;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    if (xml.name() == QStringLiteral("name")) context = xml.readElementText();
    if (xml.name() == QStringLiteral("source")) source = xml.readElementText();
    if (xml.name() != QStringLiteral("translation")) continue;
    const QString translation = xml.readElementText();
    ++entries;
    SCOPED_TRACE((context + QStringLiteral(": ") + source).toStdString());
    std::map<QString, int> want = places(source), have = places(translation);
    // A place may be used more often in one language than the other, never left out or added.
    for (auto& [name, count] : want) count = 1;
    for (auto& [name, count] : have) count = 1;
    EXPECT_EQ(have, want) << translation.toStdString();
    EXPECT_EQ(translation.count(QLatin1Char('\t')), source.count(QLatin1Char('\t')));
    EXPECT_FALSE(translation.isEmpty());
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  EXPECT_GT(entries, 100);
}

// An English desktop, as the program sees it at start, and the game in Japanese again after.
class EnglishTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const Language language = ChooseLanguage([](const char* name) -> const char* {
      return std::strcmp(name, "LANG") == 0 ? "en_US.UTF-8" : nullptr;
    });
    ASSERT_EQ(language, Language::English);
    ASSERT_TRUE(InstallLanguage(language));
    tp.petName = "Mochi";
    tp.platform.translate = TranslateWithQt;
  }
  void TearDown() override { InstallLanguage(Language::Japanese); }

  testing::TestPlatform tp;
  TempFolder folder;
};

TEST_F(EnglishTest, TheMainWindowItsMenuAndTheCoresBoxesSpeakEnglish) {
  const auto window = testing::ShownWindowOverSavedPet(tp, folder.path());
  EXPECT_EQ(window->observeButton->toolTip(), QStringLiteral("Observe (Space)"));
  EXPECT_EQ(window->foodButtons[0]->toolTip(), QStringLiteral("Rice"));
  EXPECT_EQ(window->helpAction->text(), QStringLiteral("&Help"));
  ExpectNoJapanese(VisibleTexts(window.get()), "main window");
  ExpectNoJapanese(VisibleTexts(window->menu), "menu");

  // F1 opens the English page; where nothing opens it, the box says so in English.
  tp.opened.clear();
  QTest::keyClick(window.get(), Qt::Key_F1);
  ASSERT_EQ(tp.opened.size(), 1u);
  EXPECT_EQ(tp.opened[0], folder.path() + "help.en.html");
  tp.openSucceeds = false;
  tp.messages.clear();
  window->helpAction->trigger();
  testing::ShowQueuedBoxes();
  ASSERT_EQ(tp.messages.size(), 1u);
  EXPECT_EQ(tp.messages[0].caption, "Help");
  ExpectNoJapanese(tp.messages[0].text, "help box");

  // The album's question, without a folder set.
  tp.messages.clear();
  window->game().controls.albumDir.clear();
  tp.answers.push_back(MsgResult::No);
  window->openAlbumAction->trigger();
  testing::ShowQueuedBoxes();
  ASSERT_EQ(tp.messages.size(), 1u);
  EXPECT_EQ(tp.messages[0].caption, "Open album");
  ExpectNoJapanese(tp.messages[0].text, "album question");

  // The caution on the picture without a camera and the clock, as a tick draws them: the
  // caution goes off for a tick, so that the next draws its picture anew.
  window->platform().canvasFor = tp.platform.canvasFor;
  Game& game = window->game();
  game.controls.showClock = true;
  game.controls.noCameraCaution = true;
  window->Tick();
  game.controls.noCameraCaution = false;
  tp.canvases.clear();
  window->Tick();
  int texts = 0;
  for (const CanvasCall& call : tp.Drawn()) {
    if (call.op != "TextOut") continue;
    ++texts;
    ExpectNoJapanese(call.text, "drawn text");
  }
  EXPECT_GE(texts, 2) << "a caution and the clock";
}

// The pet layer's boxes come in English once its texts are in the catalogue.
TEST_F(EnglishTest, AFeedingMessageSpeaksEnglish) {
  const auto window = testing::ShownWindowOverSavedPet(tp, folder.path());
  // Every draw 2 keeps the pet where it is put on the simulated floor; the milk reaches it.
  window->foodButtons[7]->click();
  tp.randConstant = 2;
  window->game().body = PetBody{160.5 / 320, 165.5 / 240};
  window->game().hand.x = 160;
  window->game().hand.y = 176;
  tp.messages.clear();
  window->Tick();
  testing::ShowQueuedBoxes();
  ASSERT_EQ(tp.messages.size(), 1u);
  ExpectNoJapanese(tp.messages[0].caption, "feeding caption");
  ExpectNoJapanese(tp.messages[0].text, "feeding message");
}

// The observation and the examination pick the English template for what the pet's state chose,
// with the values in the same units.
TEST_F(EnglishTest, TheReportsSpeakEnglishWithTheirValues) {
  const auto window = testing::ShownWindowOverSavedPet(tp, folder.path());
  Pet& pet = window->game().pet;
  struct Case {
    const char* what;
    void (*set)(PumoRecord&);
    const char* sentence;
  };
  // clang-format off
  const Case cases[] = {
      {"fine", [](PumoRecord&) {}, "Mochi is doing well."},
      {"hungry", [](PumoRecord& r) { r.fullness = 0.1f; }, "Mochi seems to be hungry."},
      {"sick", [](PumoRecord& r) { r.sickness = 0.9f; }, "Mochi is sick."},
      {"angry", [](PumoRecord& r) { r.anger = 0.6f; }, "Mochi seems to be angry."},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A calm, well pet out of the dance, then the one value that sets its condition.
    PumoRecord& r = pet.rec;
    r.danceStage = 0;
    r.fullness = 0.8f, r.sickness = 0, r.temperature = 36, r.health = 0.8f, r.moisture = 0.5f;
    r.smell = 0.2f, r.happiness = 0.5f, r.anger = 0, r.loneliness = 0;
    r.weight = 0.6f;  // 120 g
    c.set(r);
    tp.messages.clear();
    window->Observe();
    testing::ShowQueuedBoxes();
    ASSERT_EQ(tp.messages.size(), 1u);
    EXPECT_EQ(tp.messages[0].caption, "Observation");
    ExpectNoJapanese(tp.messages[0].text, "observation");
    EXPECT_NE(tp.messages[0].text.find(c.sentence), std::string::npos) << tp.messages[0].text;
    EXPECT_NE(tp.messages[0].text.find("120 g"), std::string::npos) << tp.messages[0].text;
  }
  tp.messages.clear();
  tp.answers = {MsgResult::Ok};
  window->Examine();
  testing::ShowQueuedBoxes();
  ASSERT_EQ(tp.messages.size(), 2u);
  for (const auto& box : tp.messages) {
    EXPECT_EQ(box.caption, "Examination");
    ExpectNoJapanese(box.text, "examination");
  }
  EXPECT_NE(tp.messages[0].text.find("Mochi"), std::string::npos) << "the question names the pet";
  EXPECT_NE(tp.messages[1].text.find("%"), std::string::npos) << "the stats in percent";
}

TEST_F(EnglishTest, TheDialogsSpeakEnglish) {
  NameDialog name;
  name.show();
  EXPECT_EQ(name.nameEdit->text(), QStringLiteral("Pumo"));
  ExpectNoJapanese(VisibleTexts(&name), "name dialog");
  // A character the name cannot hold, then a name too long, each pasted: both hints.
  const struct {
    const char* paste;
    const char* kept;
  } pastes[] = {{"Zo\xc3\xab", "Zo"}, {"abcdefghijklmnopq", "abcdefghijklmnop"}};
  for (const auto& p : pastes) {
    name.nameEdit->selectAll();
    name.nameEdit->insert(QString::fromUtf8(p.paste));
    EXPECT_EQ(name.nameEdit->text(), QString::fromUtf8(p.kept));
    EXPECT_TRUE(name.hintLabel->isVisible()) << p.paste;
    ExpectNoJapanese({name.hintLabel->text()}, p.paste);
  }
  name.nameEdit->clear();
  name.done(QDialog::Accepted);
  EXPECT_EQ(name.petName, QStringLiteral("Pumo")) << "an empty box gives the default name";

  SettingsDialog settings(QString::fromStdString(folder.path() + "setting.ini"), {}, nullptr);
  settings.show();
  ExpectNoJapanese(VisibleTexts(&settings), "settings");

  // Qt's own buttons in English too: its Japanese translation is gone.
  for (MsgButtons buttons : {MsgButtons::OkCancel, MsgButtons::YesNo}) {
    const auto box = NewMessageBox(QMessageBox::Question, QStringLiteral("Examine"),
                                   QStringLiteral("Examine Mochi?"), buttons);
    ExpectNoJapanese(VisibleTexts(box.get()), "message box");
  }

  AboutDialog about(nullptr);
  ExpectNoJapanese(VisibleTexts(&about), "About box");
  EXPECT_EQ(about.windowTitle(), QStringLiteral("About"));
}

TEST_F(EnglishTest, JapaneseComesBackWhole) {
  ASSERT_TRUE(InstallLanguage(Language::Japanese));
  EXPECT_EQ(InstalledLanguage(), Language::Japanese);
  NameDialog name;
  EXPECT_EQ(name.windowTitle(), QString::fromUtf8("名前の入力"));
  EXPECT_EQ(name.nameEdit->text(), QString::fromUtf8("ぷも"));
  const auto box = NewMessageBox(QMessageBox::Question, QString::fromUtf8("検査"),
                                 QString::fromUtf8("?"), MsgButtons::YesNo);
  EXPECT_EQ(box->button(QMessageBox::Yes)->text(), QString::fromUtf8("はい(&Y)"));
  EXPECT_EQ(TranslateWithQt("Caution", "カメラが接続されていません"), "カメラが接続されていません");
}

TEST_F(EnglishTest, TheDiaryWindowSpeaksEnglish) {
  DiaryPage page = testing::MonthPage();
  for (DiaryMark& mark : page.marks)
    if (mark.kind == DiaryEventKind::NewPet) mark.text = "Mochi";
  DiaryWindow::Services services;
  services.read = [&page](DiaryRange) { return page; };
  services.today = [] { return QDate(2026, 12, 17); };
  DiaryWindow window(std::move(services), nullptr);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QChart* chart = window.chartView()->chart();
  ASSERT_TRUE(QTest::qWaitFor([chart] { return chart->plotArea().width() > 100; }));
  ExpectNoJapanese(VisibleTexts(&window), "diary window");

  // The legend, the axes, and the readout over a line and over every mark.
  std::vector<QString> chartTexts;
  for (QAbstractSeries* series : chart->series()) chartTexts.push_back(series->name());
  for (QAbstractAxis* axis : chart->axes())
    if (auto* categories = qobject_cast<QCategoryAxis*>(axis))
      for (const QString& label : categories->categoriesLabels()) chartTexts.push_back(label);
  ExpectNoJapanese(chartTexts, "chart");
  EXPECT_EQ(window.line(DiaryLine::Weight)->name(), QStringLiteral("Weight (g)"));
  // The month's days on the time axis, in English dates.
  const QRegularExpression day(QStringLiteral("^[A-Z][a-z]{2} [1-9][0-9]?\\x{200b}*$"));
  EXPECT_TRUE(std::any_of(chartTexts.begin(), chartTexts.end(),
                          [&](const QString& text) { return day.match(text).hasMatch(); }));

  QWidget* viewport = window.chartView()->viewport();
  QLineSeries* happiness = window.line(DiaryLine::Happiness);
  const auto onViewport = [&](QPointF value) {
    return window.chartView()->mapFromScene(
        chart->mapToScene(chart->mapToPosition(value, happiness)));
  };
  const DiaryPoint& p = page.points[page.points.size() / 2];
  QTest::mouseMove(viewport, onViewport({p.utc * 1000.0, 50}));
  EXPECT_TRUE(window.readoutText().startsWith(
      QDateTime::fromSecsSinceEpoch(p.utc).toString(QStringLiteral("MMM d, yyyy HH:mm\n"))))
      << window.readoutText().toStdString();
  EXPECT_TRUE(window.readoutText().contains(QStringLiteral("\nWeight\t")))
      << window.readoutText().toStdString();
  ExpectNoJapanese({window.readoutText()}, "readout of the lines");
  for (DiaryEventKind kind :
       {DiaryEventKind::Meal, DiaryEventKind::Stroke, DiaryEventKind::RoughTouch,
        DiaryEventKind::VoiceTaught, DiaryEventKind::VoiceAnswered, DiaryEventKind::Photograph,
        DiaryEventKind::NewPet}) {
    for (QScatterSeries* series : window.marks(kind)) {
      if (series->points().isEmpty()) continue;
      QTest::mouseMove(viewport, onViewport(series->points().value(0)));
      EXPECT_FALSE(window.readoutText().isEmpty()) << series->name().toStdString();
      ExpectNoJapanese({window.readoutText()}, "readout of a mark");
    }
  }

  // The empty diary's face.
  page = DiaryPage{};
  page.status = DiaryPage::Status::Ok;
  window.Refresh();
  EXPECT_FALSE(window.emptyText().isEmpty());
  ExpectNoJapanese({window.emptyText()}, "empty diary");
}

}  // namespace
}  // namespace pumo
