#pragma once
// The diary window: the pet's life over the last day, week, month or its whole life, drawn as
// lines of its weight and moods with the events of its life as markers along the time axis.
// It is a window of its own beside the main window, never modal: the pet lives on while the
// player looks back. It never opens the diary file itself; the owner hands it a reader and an
// exporter, so the window can be shown (and tested) over any page of the diary.
//
// Wherever the pointer is over the plot, a readout follows it: a thin line at the nearest hour
// with the time and every line's value in the chart's units, or the event under the pointer
// when it is over a mark. It follows the view's own mouse moves, not the series' hover signals,
// which fire only on the 2-pixel line itself or exactly on a mark.
#include <QButtonGroup>
#include <QChartView>
#include <QDateTime>
#include <QGraphicsLineItem>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QRadioButton>
#include <QScatterSeries>
#include <QStackedLayout>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "base/platform.h"
#include "diary/diary_reader.h"

namespace pumo {

// The lines the window draws, in the order of the legend.
enum class DiaryLine { Weight, Happiness, Health, Fullness, Loneliness };
constexpr int kDiaryLineCount = 5;

class DiaryWindow : public QWidget {
  Q_OBJECT
 public:
  struct Services {
    // Reads a page of the diary for a range ending now.
    std::function<DiaryPage(DiaryRange)> read;
    // Writes the diary's samples as CSV to the path and its events beside it (ExportDiaryCsv);
    // false with the reason in `error`.
    std::function<bool(const std::string& csvPath, std::string* error)> exportCsv;
    // Shows an OK box (texts in UTF-8) the way the main window shows its boxes; it may show it
    // after returning.
    std::function<void(const Notice&)> tell;
    // The folder the save dialogs start in (the album folder when there is one); empty: home.
    std::function<QString()> startFolder;
    // The save dialog: the confirmed path, or empty when cancelled. Default: Qt's own dialog
    // (not the desktop's, which may be slow to come or missing).
    std::function<QString(QWidget* parent, const QString& caption, const QString& suggested,
                          const QString& filter)>
        chooseSaveFile;
    // Today, for the suggested file names. Default: the local clock.
    std::function<QDate()> today;
  };

  // A top-level window owned by `owner` (it closes with it), hidden until shown. The range
  // starts at a month: a player back after some days away sees them all, and the month before.
  DiaryWindow(Services services, QWidget* owner);
  ~DiaryWindow() override;

  DiaryRange range() const { return range_; }
  // Shows the range, reading it anew (the range buttons do the same).
  void SetRange(DiaryRange range);
  // Reads the current range again and draws it: the diary grows while the window is open.
  void Refresh();

  // Writes the chart as drawn now to a PNG file; false when it cannot be written.
  bool SaveChartPng(const QString& path);
  // The two buttons' commands: ask for a file, write it, tell the player of a failure.
  void SaveChartPicture();
  void ExportCsv();

  // What the window shows: the chart, or the text of an empty or unreadable diary instead.
  // A range with events but no hour yet (a new pet's first hour) shows its marks alone.
  bool showsChart() const;
  QString emptyText() const;

  // The readout as shown now, or empty while it is hidden. Plain text, a line each: the time
  // ("yyyy/MM/dd HH:mm"), then either every line's value as "name\tvalue" ("体重\t160g",
  // "幸せ度\t65%") or the event under the pointer ("食事: ご飯"); the time alone where no hour
  // is near (before the lines' first hour).
  QString readoutText() const;
  // Where the readout's line stands, in the viewport's pixels (meaningless while hidden).
  double readoutLineX() const;

  // The series as drawn, for the owner's and the tests' eyes.
  QLineSeries* line(DiaryLine which) const { return lines_[static_cast<int>(which)]; }
  // Every marker series of a kind of event (meals: one per food, as each has its picture).
  std::vector<QScatterSeries*> marks(DiaryEventKind kind) const;
  QChartView* chartView() const { return view_; }

  QRadioButton* rangeRadios[4];  // day, week, month, life
  QPushButton* savePictureButton;
  QPushButton* exportCsvButton;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // The constructor's parts, in the order it calls them. The row of range and command buttons,
  // as a layout for the window's top.
  QLayout* BuildControls();
  // The chart with its axes, its lines and a marker series for each kind of event (each food
  // for meals), the readout over it, and the stack that shows either the chart or emptyLabel.
  void BuildChart();
  // The buttons' commands, the pointer's moves over the view, and the axes' fitting to the
  // plot's size.
  void BuildConnections();
  void Draw(const DiaryPage& page);
  void ShowText(const QString& text);
  // Sets the axes' ranges for the plot's size now: the range drawn, widened by half a marker
  // and a little on each side and below, so that no mark at an edge is cut.
  void FitAxes();
  // The readout for the pointer at `pos` in the viewport, or hidden when that is off the plot.
  void FollowPointer(QPoint pos);
  void HideReadout();
  bool eventFilter(QObject* watched, QEvent* event) override;
  void Tell(const QString& text);
  // "diary-yyyymmdd.<suffix>" in the start folder, or home.
  QString SuggestedPath(const char* suffix) const;
  // At the first show: beside the main window where the screen has room, else over it.
  void PlaceBesideOwner();

  Services services_;
  DiaryRange range_ = DiaryRange::Month;
  QButtonGroup* rangeGroup_;
  QChartView* view_;
  QChart* chart_;
  QLabel* emptyLabel;
  QStackedLayout* stack_;
  bool placed_ = false;
  QLineSeries* lines_[kDiaryLineCount] = {};
  struct MarkSeries {
    DiaryEventKind kind;
    int food;  // meals: the food whose picture the series shows
    QScatterSeries* series;
    std::vector<int> marks;  // indexes into page_.marks of its points, in order
  };
  std::vector<MarkSeries> marks_;
  DiaryPage page_;
  // Where each of page_.marks is drawn, in the lines' values (NaN: not drawn).
  std::vector<QPointF> markAt_;
  // The range drawn (ms since 1970) and the values the axes show before FitAxes widens them.
  double timeFrom_ = 0, timeTo_ = 1, percentLo_ = 0, percentHi_ = 100, weightLo_ = 0,
         weightHi_ = 200;
  QSizeF fittedTo_;  // the plot size FitAxes last fitted the axes to
  bool fitting_ = false;
  QGraphicsLineItem* readoutLine_;
  QLabel* readoutLabel;
  QString readout_;
};

}  // namespace pumo
