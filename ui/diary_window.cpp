// The diary window; see diary_window.h. The chart keeps one plot: the lines above, and below them a
// band with a row of markers for each kind of event, so that a meal can be read against the
// fullness line right above it. The value axes are category axes, which label only the values
// of the lines and leave the band below them unlabelled; so is the time axis, labelled at whole
// hours, midnights or the starts of months (Qt's date-time axis only spaces its ticks evenly).
#include "ui/diary_window.h"

#include <QCategoryAxis>
#include <QChart>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLegend>
#include <QLegendMarker>
#include <QMouseEvent>
#include <QPainter>
#include <QSaveFile>
#include <QScreen>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <utility>

#include "ui/designed_look.h"
#include "ui/diary_ticks.h"
#include "ui/pictures.h"
#include "ui/toolbar.h"

namespace pumo {

namespace {

constexpr int kMarkerSize = 18;
// The share of the plot's height below the lines that holds the markers.
constexpr double kBandShare = 0.3;
// Room kept free beyond a mark's half at the plot's edges, in pixels.
constexpr double kEdgeRoom = 3;
// The readout keeps this far from the pointer, so the pointer never hides its text.
constexpr int kReadoutGap = 14;

struct LineLook {
  const char* name;  // the source text, looked up when shown
  QColor colour;
};
const LineLook kLines[kDiaryLineCount] = {
    {QT_TRANSLATE_NOOP("pumo::DiaryWindow", "体重 (g)"), QColor(120, 80, 40)},
    {QT_TRANSLATE_NOOP("pumo::DiaryWindow", "幸せ度"), QColor(240, 140, 0)},
    {QT_TRANSLATE_NOOP("pumo::DiaryWindow", "健康"), QColor(30, 160, 60)},
    {QT_TRANSLATE_NOOP("pumo::DiaryWindow", "満腹度"), QColor(40, 110, 220)},
    {QT_TRANSLATE_NOOP("pumo::DiaryWindow", "寂しさ"), QColor(150, 70, 190)},
};

QString LineName(int line) { return DiaryWindow::tr(kLines[line].name); }

// The rows of the band, top to bottom.
const DiaryEventKind kRows[] = {DiaryEventKind::Meal,          DiaryEventKind::Stroke,
                                DiaryEventKind::RoughTouch,    DiaryEventKind::VoiceTaught,
                                DiaryEventKind::VoiceAnswered, DiaryEventKind::Photograph,
                                DiaryEventKind::NewPet};
constexpr int kRowCount = sizeof(kRows) / sizeof(kRows[0]);

QString KindName(DiaryEventKind kind) {
  switch (kind) {
    case DiaryEventKind::Meal: return DiaryWindow::tr("食事");
    case DiaryEventKind::Stroke: return DiaryWindow::tr("なでた");
    case DiaryEventKind::RoughTouch: return DiaryWindow::tr("乱暴にさわった");
    case DiaryEventKind::VoiceTaught: return DiaryWindow::tr("声を教えた");
    case DiaryEventKind::VoiceAnswered: return DiaryWindow::tr("声に答えた");
    case DiaryEventKind::Photograph: return DiaryWindow::tr("写真");
    case DiaryEventKind::NewPet: return DiaryWindow::tr("誕生");
  }
  return QString();
}

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// The picture a marker is drawn with: the food itself for a meal, the toolbar's camera for a
// photograph, the game's icon for a new pet, and drawn shapes for the rest.
QImage MarkerImage(DiaryEventKind kind, int food) {
  const int size = kMarkerSize;
  switch (kind) {
    case DiaryEventKind::Meal: return FoodImage(std::clamp(food, 0, kFoodCount - 1), size);
    case DiaryEventKind::Photograph:
      return ToolGlyphIcon(ToolGlyph::Camera).pixmap(QSize(size, size)).toImage();
    case DiaryEventKind::NewPet: return IconImage(size);
    default: break;
  }
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box(2, 2, size - 4, size - 4);
  switch (kind) {
    case DiaryEventKind::Stroke: {  // a heart
      QPainterPath heart;
      const double w = box.width(), h = box.height(), x = box.x(), y = box.y();
      heart.moveTo(x + w / 2, y + h);
      heart.cubicTo(x - w * 0.1, y + h * 0.55, x + w * 0.05, y - h * 0.1, x + w / 2, y + h * 0.3);
      heart.cubicTo(x + w * 0.95, y - h * 0.1, x + w * 1.1, y + h * 0.55, x + w / 2, y + h);
      p.setPen(QPen(QColor(170, 30, 90), 1));
      p.setBrush(QColor(250, 110, 160));
      p.drawPath(heart);
      break;
    }
    case DiaryEventKind::RoughTouch: {  // a jagged burst
      QPolygonF burst;
      const QPointF c = box.center();
      for (int i = 0; i < 16; ++i) {
        const double r = (i % 2 ? 0.45 : 1.0) * box.width() / 2;
        const double a = i * M_PI / 8;
        burst << c + QPointF(r * std::cos(a), r * std::sin(a));
      }
      p.setPen(QPen(QColor(150, 0, 0), 1));
      p.setBrush(QColor(235, 40, 30));
      p.drawPolygon(burst);
      break;
    }
    case DiaryEventKind::VoiceTaught:
    case DiaryEventKind::VoiceAnswered: {  // a speech bubble, taught green, answered blue
      const bool taught = kind == DiaryEventKind::VoiceTaught;
      QPainterPath bubble;
      bubble.addRoundedRect(QRectF(box.x(), box.y(), box.width(), box.height() * 0.72), 4, 4);
      QPolygonF tail;
      tail << QPointF(box.x() + box.width() * 0.25, box.y() + box.height() * 0.6)
           << QPointF(box.x() + box.width() * 0.2, box.bottom())
           << QPointF(box.x() + box.width() * 0.5, box.y() + box.height() * 0.6);
      bubble.addPolygon(tail);
      bubble = bubble.simplified();
      p.setPen(QPen(taught ? QColor(20, 110, 40) : QColor(20, 60, 150), 1));
      p.setBrush(taught ? QColor(110, 210, 110) : QColor(110, 170, 250));
      p.drawPath(bubble);
      p.setPen(Qt::NoPen);
      p.setBrush(Qt::white);
      for (int i = 0; i < 3; ++i)
        p.drawEllipse(
            QPointF(box.x() + box.width() * (0.28 + 0.22 * i), box.y() + box.height() * 0.36), 1.3,
            1.3);
      break;
    }
    default: break;
  }
  return image;
}

void ClearCategories(QCategoryAxis* axis) {
  for (const QString& label : axis->categoriesLabels()) axis->remove(label);
}

// Category axis labels of the values lo..hi in steps of `step`; returns the lowest value the axis
// shows, lo stretched down so that the band below the lines stays free of labels.
double LabelAxis(QCategoryAxis* axis, double lo, double hi, double step, const QString& unit) {
  ClearCategories(axis);
  const double band = (hi - lo) * kBandShare / (1 - kBandShare);
  // The first category starts below anything shown: its start would draw a grid line across
  // the band where the axis is widened for the marks.
  axis->setStartValue(lo - band - (hi - lo));
  for (double v = lo; v <= hi + step / 2; v += step)
    axis->append(QString::number(std::lround(v)) + unit, v);
  axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  return lo - band;
}

// A step of 1, 2 or 5 times a power of ten that divides the span into at most four parts.
double NiceStep(double span) {
  double step = 1;
  while (span / step > 4) {
    for (double m : {2.0, 2.5, 2.0}) {
      step *= m;
      if (span / step <= 4) break;
    }
  }
  return step;
}

QString TimeText(long long utc) {
  return QDateTime::fromSecsSinceEpoch(utc).toString(TimeFormat());
}

// The local whole hour nearest to a time (a zone half an hour off UTC has its own).
long long NearestLocalHour(long long utc) {
  const QDateTime local = QDateTime::fromSecsSinceEpoch(utc, Qt::LocalTime);
  const QTime t = local.time();
  const long long intoHour = t.minute() * 60LL + t.second();
  return utc - intoHour + (intoHour >= 1800 ? 3600 : 0);
}

// What a mark stands for: "食事: ご飯", "写真: 20261201_120000.jpg", "なでた".
QString MarkText(const DiaryMark& mark) {
  QString text = KindName(mark.kind);
  if (mark.kind == DiaryEventKind::Meal && mark.value >= 0 && mark.value < kFoodCount)
    text += U(": ") + FoodName(mark.value);
  else if (!mark.text.empty()) text += U(": ") + QString::fromStdString(mark.text);
  return text;
}

}  // namespace

DiaryWindow::DiaryWindow(Services services, QWidget* owner)
    // A dialog to the window manager, so it stays above the main window it may partly cover,
    // but never modal, and with the buttons of a window that may be made large.
    : QWidget(owner, Qt::Dialog | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      services_(std::move(services)) {
  if (!services_.chooseSaveFile)
    services_.chooseSaveFile = [](QWidget* parent, const QString& caption, const QString& suggested,
                                  const QString& filter) {
      QFileDialog dialog(parent, caption, suggested, filter);
      dialog.setOption(QFileDialog::DontUseNativeDialog);
      dialog.setAcceptMode(QFileDialog::AcceptSave);
      dialog.setDefaultSuffix(QFileInfo(suggested).suffix());
      dialog.selectFile(suggested);
      if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
      return dialog.selectedFiles().first();
    };
  if (!services_.today) services_.today = [] { return QDate::currentDate(); };
  setWindowTitle(tr("日記"));
  setObjectName(QStringLiteral("diaryWindow"));
  setFont(DesignedFont(12));
  resize(760, 500);

  // The controls are made first, so they come first in the tab order.
  QLayout* top = BuildControls();
  BuildChart();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(stack_, 1);
  BuildConnections();
}

QLayout* DiaryWindow::BuildControls() {
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(tr("期間:"), this));
  rangeGroup_ = new QButtonGroup(this);
  const QString rangeNames[4] = {tr("1日"), tr("1週間"), tr("1か月"), tr("全期間")};
  for (int i = 0; i < 4; ++i) {
    rangeRadios[i] = new QRadioButton(rangeNames[i], this);
    rangeGroup_->addButton(rangeRadios[i], i);
    top->addWidget(rangeRadios[i]);
  }
  rangeRadios[static_cast<int>(range_)]->setChecked(true);
  top->addStretch(1);
  savePictureButton = new QPushButton(tr("画像として保存(&S)..."), this);
  exportCsvButton = new QPushButton(tr("CSVに書き出す(&E)..."), this);
  top->addWidget(savePictureButton);
  top->addWidget(exportCsvButton);
  return top;
}

void DiaryWindow::BuildChart() {
  chart_ = new QChart;
  chart_->setFont(font());
  chart_->legend()->setFont(font());
  // At the side, one entry a line: along the bottom a dozen entries would cut their names short.
  chart_->legend()->setAlignment(Qt::AlignRight);
  chart_->legend()->setMarkerShape(QLegend::MarkerShapeFromSeries);
  chart_->setMargins(QMargins(4, 4, 4, 4));
  view_ = new QChartView(chart_, this);
  view_->setRenderHint(QPainter::Antialiasing);

  auto* timeAxis = new QCategoryAxis;
  timeAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  auto* percentAxis = new QCategoryAxis;
  auto* weightAxis = new QCategoryAxis;
  for (QAbstractAxis* axis :
       {static_cast<QAbstractAxis*>(timeAxis), static_cast<QAbstractAxis*>(percentAxis),
        static_cast<QAbstractAxis*>(weightAxis)})
    axis->setLabelsFont(font());
  chart_->addAxis(timeAxis, Qt::AlignBottom);
  chart_->addAxis(percentAxis, Qt::AlignLeft);
  chart_->addAxis(weightAxis, Qt::AlignRight);
  weightAxis->setLabelsColor(kLines[0].colour);
  weightAxis->setGridLineVisible(false);

  for (int i = 0; i < kDiaryLineCount; ++i) {
    auto* series = new QLineSeries;
    series->setName(LineName(i));
    series->setPen(QPen(kLines[i].colour, i == 0 ? 2.5 : 1.8));
    chart_->addSeries(series);
    series->attachAxis(timeAxis);
    series->attachAxis(i == 0 ? static_cast<QAbstractAxis*>(weightAxis) : percentAxis);
    lines_[i] = series;
  }
  for (DiaryEventKind kind : kRows) {
    const int pictures = kind == DiaryEventKind::Meal ? kFoodCount : 1;
    for (int food = 0; food < pictures; ++food) {
      auto* series = new QScatterSeries;
      series->setName(KindName(kind));
      series->setMarkerSize(kMarkerSize);
      series->setLightMarker(MarkerImage(kind, food));
      chart_->addSeries(series);
      series->attachAxis(timeAxis);
      series->attachAxis(percentAxis);
      // Only the first food stands for all meals in the legend.
      if (food > 0)
        for (QLegendMarker* marker : chart_->legend()->markers(series)) marker->setVisible(false);
      marks_.push_back({kind, food, series, {}});
    }
  }

  // The readout: a thin line across the plot, and beside the pointer a box that lets the
  // pointer's moves through to the view underneath it.
  readoutLine_ = new QGraphicsLineItem(chart_);
  QPen linePen(QColor(60, 60, 60, 170), 1);
  linePen.setCosmetic(true);
  readoutLine_->setPen(linePen);
  readoutLine_->setZValue(1000);
  readoutLine_->hide();
  readoutLabel = new QLabel(view_->viewport());
  readoutLabel->setObjectName(QStringLiteral("readoutLabel"));
  readoutLabel->setTextFormat(Qt::RichText);
  readoutLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
  readoutLabel->setStyleSheet(QStringLiteral(
      "QLabel { background: rgba(255, 255, 244, 235); color: black; "
      "border: 1px solid rgb(150, 150, 150); border-radius: 3px; padding: 3px 5px; }"));
  readoutLabel->hide();

  // The text shown instead of the chart when there is nothing to draw.
  emptyLabel = new QLabel(this);
  emptyLabel->setAlignment(Qt::AlignCenter);
  emptyLabel->setWordWrap(true);
  emptyLabel->setTextFormat(Qt::PlainText);
  emptyLabel->setObjectName(QStringLiteral("emptyLabel"));
  stack_ = new QStackedLayout;
  stack_->addWidget(view_);
  stack_->addWidget(emptyLabel);
}

void DiaryWindow::BuildConnections() {
  // The readout follows the pointer over the view.
  view_->setMouseTracking(true);
  view_->viewport()->setMouseTracking(true);
  view_->viewport()->installEventFilter(this);
  // The margins that keep the marks whole are pixels: the axes follow the plot's size.
  connect(chart_, &QChart::plotAreaChanged, this, [this] { FitAxes(); });
  connect(rangeGroup_, &QButtonGroup::idClicked, this,
          [this](int id) { SetRange(static_cast<DiaryRange>(id)); });
  connect(savePictureButton, &QPushButton::clicked, this, &DiaryWindow::SaveChartPicture);
  connect(exportCsvButton, &QPushButton::clicked, this, &DiaryWindow::ExportCsv);
}

DiaryWindow::~DiaryWindow() = default;

std::vector<QScatterSeries*> DiaryWindow::marks(DiaryEventKind kind) const {
  std::vector<QScatterSeries*> found;
  for (const MarkSeries& m : marks_)
    if (m.kind == kind) found.push_back(m.series);
  return found;
}

void DiaryWindow::SetRange(DiaryRange range) {
  range_ = range;
  rangeRadios[static_cast<int>(range)]->setChecked(true);
  Refresh();
}

void DiaryWindow::Refresh() {
  DiaryPage page;
  if (services_.read) page = services_.read(range_);
  else page.status = DiaryPage::Status::Missing;
  Draw(page);
  page_ = std::move(page);
}

bool DiaryWindow::showsChart() const { return stack_->currentWidget() == view_; }

QString DiaryWindow::emptyText() const { return showsChart() ? QString() : emptyLabel->text(); }

void DiaryWindow::ShowText(const QString& text) {
  HideReadout();
  emptyLabel->setText(text);
  stack_->setCurrentWidget(emptyLabel);
  savePictureButton->setEnabled(false);
}

void DiaryWindow::Draw(const DiaryPage& page) {
  HideReadout();
  // The CSV holds the whole diary, whatever range is shown.
  exportCsvButton->setEnabled(page.status == DiaryPage::Status::Ok);
  if (page.status == DiaryPage::Status::Unreadable) {
    ShowText(tr("日記を読み込めませんでした。\n%1").arg(QString::fromStdString(page.error)));
    return;
  }
  if (page.points.empty() && page.marks.empty()) {
    // The hint sends the player to the whole life only where that holds something: a diary
    // with nothing in it anywhere says so, whichever range is chosen.
    bool elsewhere = false;
    if (page.status == DiaryPage::Status::Ok && range_ != DiaryRange::Life && services_.read) {
      const DiaryPage life = services_.read(DiaryRange::Life);
      elsewhere =
          life.status == DiaryPage::Status::Ok && (!life.points.empty() || !life.marks.empty());
    }
    if (elsewhere)
      ShowText(
          tr("この期間の日記はまだありません。\n"
             "「全期間」を選ぶと、これまでの日記が見られます。"));
    else
      ShowText(
          tr("日記はまだ白紙です。\n"
             "一緒に過ごした時間が、1時間ごとにここへ書き込まれていきます。"));
    return;
  }
  // From here on the chart: a new pet's first events show before its first hour is kept, and
  // the lines start with that hour.
  stack_->setCurrentWidget(view_);
  savePictureButton->setEnabled(true);

  QList<QPointF> values[kDiaryLineCount];
  double lightest = 0, heaviest = 0;
  for (const DiaryPoint& p : page.points) {
    const double x = p.utc * 1000.0;
    const double grams = p.weight * kDiaryGramsPerWeight;
    if (values[0].isEmpty() || grams < lightest) lightest = grams;
    if (values[0].isEmpty() || grams > heaviest) heaviest = grams;
    values[0].append({x, grams});
    values[1].append({x, p.happiness * 100.0});
    values[2].append({x, p.health * 100.0});
    values[3].append({x, p.fullness * 100.0});
    values[4].append({x, p.loneliness * 100.0});
  }
  // replace() draws once for the whole line rather than once per point.
  for (int i = 0; i < kDiaryLineCount; ++i) lines_[i]->replace(values[i]);

  auto* timeAxis = qobject_cast<QCategoryAxis*>(chart_->axes(Qt::Horizontal).first());
  auto* percentAxis = qobject_cast<QCategoryAxis*>(chart_->axes(Qt::Vertical)[0]);
  auto* weightAxis = qobject_cast<QCategoryAxis*>(chart_->axes(Qt::Vertical)[1]);
  percentLo_ = LabelAxis(percentAxis, 0, 100, 25, QStringLiteral("%"));
  percentHi_ = 100;
  // Before the first hour there is no weight yet: the scale of a young pet's.
  if (page.points.empty()) lightest = 150, heaviest = 200;
  const double step = NiceStep(std::max(heaviest - lightest, 1.0));
  const double lo = std::floor(lightest / step) * step;
  double hi = std::ceil(heaviest / step) * step;
  if (hi <= lo) hi = lo + step;
  weightLo_ = LabelAxis(weightAxis, lo, hi, step, QStringLiteral("g"));
  weightHi_ = hi;

  // The marks, each kind in its row of the band below the lines.
  const double band = 100 * kBandShare / (1 - kBandShare);
  for (MarkSeries& m : marks_) m.marks.clear();
  std::vector<QList<QPointF>> markPoints(marks_.size());
  markAt_.assign(page.marks.size(), QPointF(qQNaN(), qQNaN()));
  for (int index = 0; index < static_cast<int>(page.marks.size()); ++index) {
    const DiaryMark& mark = page.marks[index];
    const int row = static_cast<int>(std::find(std::begin(kRows), std::end(kRows), mark.kind) -
                                     std::begin(kRows));
    if (row >= kRowCount) continue;  // a kind this window does not know yet
    const int food =
        mark.kind == DiaryEventKind::Meal ? std::clamp(mark.value, 0, kFoodCount - 1) : 0;
    for (size_t s = 0; s < marks_.size(); ++s) {
      if (marks_[s].kind != mark.kind || marks_[s].food != food) continue;
      marks_[s].marks.push_back(index);
      markAt_[index] = QPointF(mark.utc * 1000.0, -band * (row + 0.5) / kRowCount);
      markPoints[s].append(markAt_[index]);
    }
  }
  for (size_t s = 0; s < marks_.size(); ++s) marks_[s].series->replace(markPoints[s]);

  // The time axis shows the whole range asked for, even where the diary has nothing yet, and
  // at least an hour (the whole life of a pet born a minute ago).
  long long from = page.fromUtc, to = page.toUtc;
  if (to <= from) {
    from = std::min(page.points.empty() ? to : page.points.front().utc,
                    page.marks.empty() ? to : page.marks.front().utc);
    to = std::max({to, page.points.empty() ? from : page.points.back().utc,
                   page.marks.empty() ? from : page.marks.back().utc});
  }
  if (to - from < 3600) from = to - 3600;
  timeFrom_ = from * 1000.0;
  timeTo_ = to * 1000.0;
  ClearCategories(timeAxis);
  // Below the axis's lowest value, so that no tick stands at the start.
  timeAxis->setStartValue(timeFrom_ - (timeTo_ - timeFrom_));
  for (const DiaryTick& tick : DiaryTicks(from, to))
    timeAxis->append(tick.label, tick.utc * 1000.0);
  fittedTo_ = QSizeF();
  FitAxes();
}

void DiaryWindow::FitAxes() {
  if (fitting_ || marks_.empty()) return;
  const QList<QAbstractAxis*> horizontal = chart_->axes(Qt::Horizontal);
  const QList<QAbstractAxis*> vertical = chart_->axes(Qt::Vertical);
  if (horizontal.isEmpty() || vertical.size() < 2) return;
  // Before the first layout the plot has no size: a guess, put right once it has.
  QSizeF plot = chart_->plotArea().size();
  if (plot.width() < 50 || plot.height() < 50) plot = QSizeF(600, 400);
  if (plot == fittedTo_) return;
  fitting_ = true;
  fittedTo_ = plot;
  // A mark's centre lies within the range drawn; its half and a little room more go beyond.
  const double room = kMarkerSize / 2.0 + kEdgeRoom;
  const double inner = std::max(plot.width() - 2 * room, 10.0);
  const double msPerPixel = (timeTo_ - timeFrom_) / inner;
  horizontal.first()->setRange(timeFrom_ - room * msPerPixel, timeTo_ + room * msPerPixel);
  // Below, the band's lowest row; above, the lines' highest value, whose mark is a line's width.
  const auto fit = [&](QAbstractAxis* axis, double lo, double hi) {
    const double perPixel = (hi - lo) / std::max(plot.height() - room, 10.0);
    axis->setRange(lo - room * perPixel, hi);
  };
  fit(vertical[0], percentLo_, percentHi_);
  fit(vertical[1], weightLo_, weightHi_);
  fitting_ = false;
}

QString DiaryWindow::readoutText() const {
  return readoutLabel->isVisible() ? readout_ : QString();
}

double DiaryWindow::readoutLineX() const {
  return view_->mapFromScene(readoutLine_->mapToScene(readoutLine_->line().p1())).x();
}

void DiaryWindow::HideReadout() {
  readoutLabel->hide();
  readoutLine_->hide();
  readout_.clear();
}

bool DiaryWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_->viewport()) {
    if (event->type() == QEvent::MouseMove)
      FollowPointer(static_cast<QMouseEvent*>(event)->position().toPoint());
    else if (event->type() == QEvent::Leave) HideReadout();
  }
  return QWidget::eventFilter(watched, event);
}

void DiaryWindow::FollowPointer(QPoint pos) {
  const QPointF at = chart_->mapFromScene(view_->mapToScene(pos));
  const QRectF plot = chart_->plotArea();
  if (!showsChart() || !plot.contains(at)) return HideReadout();
  QAbstractSeries* reference = lines_[static_cast<int>(DiaryLine::Happiness)];
  const double msecs = chart_->mapToValue(at, reference).x();

  // A mark under the pointer: the nearest whose picture holds it. The marks are in time order,
  // so only those within half a picture's width in time are looked at.
  const double half = kMarkerSize / 2.0;
  const double msPerPixel = (chart_->mapToValue(plot.topRight(), reference).x() -
                             chart_->mapToValue(plot.topLeft(), reference).x()) /
                            std::max(plot.width(), 1.0);
  const auto first =
      std::lower_bound(page_.marks.begin(), page_.marks.end(), (msecs - half * msPerPixel) / 1000.0,
                       [](const DiaryMark& m, double utc) { return m.utc < utc; });
  int under = -1;
  double best = 0;
  for (auto it = first; it != page_.marks.end() && it->utc * 1000.0 <= msecs + half * msPerPixel;
       ++it) {
    const std::size_t index = static_cast<std::size_t>(it - page_.marks.begin());
    if (index >= markAt_.size() || qIsNaN(markAt_[index].x())) continue;
    const QPointF centre = chart_->mapToPosition(markAt_[index], reference);
    const double dx = std::abs(centre.x() - at.x()), dy = std::abs(centre.y() - at.y());
    if (dx > half || dy > half) continue;
    const double distance = dx * dx + dy * dy;
    if (under < 0 || distance < best) under = static_cast<int>(index), best = distance;
  }

  long long utc;
  QString plain, rich;
  if (under >= 0) {
    const DiaryMark& mark = page_.marks[static_cast<std::size_t>(under)];
    utc = mark.utc;
    plain = TimeText(utc) + QLatin1Char('\n') + MarkText(mark);
    rich = QStringLiteral("<b>%1</b><br>%2")
               .arg(TimeText(utc).toHtmlEscaped(), MarkText(mark).toHtmlEscaped());
  } else {
    // The nearest hour of the lines: their point nearest in time, where the pointer is within
    // one spacing of the points; elsewhere (before the first hour) the pointer's own hour.
    const long long pointer = std::llround(msecs / 1000);
    const DiaryPoint* nearest = nullptr;
    if (!page_.points.empty()) {
      auto it = std::lower_bound(page_.points.begin(), page_.points.end(), pointer,
                                 [](const DiaryPoint& p, long long t) { return p.utc < t; });
      if (it == page_.points.end() ||
          (it != page_.points.begin() && pointer - std::prev(it)->utc < it->utc - pointer))
        it = std::prev(it);
      const long long spacing =
          page_.points.size() > 1
              ? std::max<long long>(3600, (page_.points.back().utc - page_.points.front().utc) /
                                              static_cast<long long>(page_.points.size() - 1))
              : 3600;
      if (std::llabs(it->utc - pointer) <= spacing) nearest = &*it;
    }
    utc = nearest ? nearest->utc : NearestLocalHour(pointer);
    plain = TimeText(utc);
    rich = QStringLiteral("<b>%1</b>").arg(TimeText(utc));
    if (nearest) {
      const double shown[kDiaryLineCount] = {
          nearest->weight * kDiaryGramsPerWeight, nearest->happiness * 100.0,
          nearest->health * 100.0, nearest->fullness * 100.0, nearest->loneliness * 100.0};
      rich += QStringLiteral("<table cellspacing=\"0\" cellpadding=\"0\">");
      for (int i = 0; i < kDiaryLineCount; ++i) {
        // "体重 (g)" in the legend is "体重" here, its unit after the value.
        const QString name = LineName(i).section(QStringLiteral(" ("), 0, 0);
        const QString value = QString::number(std::lround(shown[i])) + (i == 0 ? U("g") : U("%"));
        plain += QLatin1Char('\n') + name + QLatin1Char('\t') + value;
        rich += QStringLiteral(
                    "<tr><td style=\"color:%1\">&#9632;&nbsp;</td><td>%2</td>"
                    "<td align=\"right\">&nbsp;&nbsp;%3</td></tr>")
                    .arg(kLines[i].colour.name(), name, value);
      }
      rich += QStringLiteral("</table>");
    }
  }

  // The line at that time, across the plot.
  const double x = chart_->mapToPosition(QPointF(utc * 1000.0, 0), reference).x();
  if (x < plot.left() || x > plot.right()) {
    readoutLine_->hide();
  } else {
    readoutLine_->setLine(QLineF(x, plot.top(), x, plot.bottom()));
    readoutLine_->show();
  }
  readout_ = plain;
  readoutLabel->setText(rich);
  readoutLabel->adjustSize();
  // Right of the pointer, or left of it where the right has no room; level with it, kept on
  // the view.
  const QSize box = readoutLabel->size();
  const QRect area = view_->viewport()->rect();
  int left = pos.x() + kReadoutGap;
  if (left + box.width() > area.right()) left = pos.x() - kReadoutGap - box.width();
  const int top = std::clamp(pos.y() - box.height() / 2, area.top(),
                             std::max(area.top(), area.bottom() - box.height()));
  readoutLabel->move(std::max(area.left(), left), top);
  readoutLabel->show();
  readoutLabel->raise();
}

bool DiaryWindow::SaveChartPng(const QString& path) {
  const QImage image = view_->grab().toImage();
  if (image.isNull()) return false;
  // Through a temporary file: a failed save never leaves half a picture under the name.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (!image.save(&file, "PNG")) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

QString DiaryWindow::SuggestedPath(const char* suffix) const {
  QString folder = services_.startFolder ? services_.startFolder() : QString();
  if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::homePath();
  return QDir(folder).filePath(QStringLiteral("diary-") +
                               services_.today().toString(QStringLiteral("yyyyMMdd")) +
                               QLatin1Char('.') + QLatin1String(suffix));
}

void DiaryWindow::SaveChartPicture() {
  const QString path = services_.chooseSaveFile(this, tr("日記を画像として保存"),
                                                SuggestedPath("png"), tr("PNG 画像 (*.png)"));
  if (path.isEmpty()) return;
  if (!SaveChartPng(path)) Tell(tr("画像を保存できませんでした。\n%1").arg(path));
}

void DiaryWindow::ExportCsv() {
  const QString path = services_.chooseSaveFile(this, tr("日記をCSVに書き出す"),
                                                SuggestedPath("csv"), tr("CSV ファイル (*.csv)"));
  if (path.isEmpty() || !services_.exportCsv) return;
  std::string error;
  if (!services_.exportCsv(path.toStdString(), &error))
    Tell(tr("CSVファイルに書き出せませんでした。\n%1").arg(QString::fromStdString(error)));
}

void DiaryWindow::Tell(const QString& text) {
  if (services_.tell) services_.tell({text.toStdString(), tr("日記").toStdString()});
}

void DiaryWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!placed_) {
    placed_ = true;
    PlaceBesideOwner();
  }
  // The diary has grown since the window was last seen.
  Refresh();
}

void DiaryWindow::PlaceBesideOwner() {
  const QWidget* owner = parentWidget();
  const QScreen* screen = owner ? owner->screen() : this->screen();
  if (!owner || !screen) return;
  const QRect available = screen->availableGeometry();
  const QRect beside = owner->frameGeometry();
  // To the right of the main window where it fits, else to its left; where neither side has
  // room, pushed from the right side back onto the screen, so it covers as little of the main
  // window as it can. From the main window's top.
  // Its own frame is not known before it is shown: the window manager frames it as it framed
  // the main window.
  const QRect client = owner->geometry();
  const QSize outer =
      size() + QSize(beside.width() - client.width(), beside.height() - client.height());
  QPoint at(beside.right() + 1, beside.top());
  if (at.x() + outer.width() > available.right() + 1 &&
      beside.left() - outer.width() >= available.left())
    at.setX(beside.left() - outer.width());
  at.setX(std::max(available.left(), std::min(at.x(), available.right() + 1 - outer.width())));
  at.setY(std::max(available.top(), std::min(at.y(), available.bottom() + 1 - outer.height())));
  move(at);
}

}  // namespace pumo
