// The diary window; see fodiary.h. The chart keeps one plot: the lines above, and below them a
// band with a row of markers for each kind of event, so that a meal can be read against the
// fullness line right above it. The value axes are category axes, which label only the values
// of the lines and leave the band below them unlabelled.
#include "dialogs/fodiary.h"

#include <QCategoryAxis>
#include <QChart>
#include <QCursor>
#include <QDateTimeAxis>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLegend>
#include <QLegendMarker>
#include <QPainter>
#include <QSaveFile>
#include <QScreen>
#include <QStackedLayout>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <utility>

#include "app/toolbar.h"
#include "dialogs/designed_look.h"
#include "drawing/pictures.h"
#include "pet/feeding.h"

namespace pumo {

namespace {

constexpr int kMarkerSize = 18;
// The share of the plot's height below the lines that holds the markers.
constexpr double kBandShare = 0.3;
constexpr double kGramsPerWeight = 200;  // the weight as the observation tells it

struct LineLook {
  const char* name;
  QColor colour;
};
const LineLook kLines[kDiaryLineCount] = {
    {"体重 (g)", QColor(120, 80, 40)}, {"幸せ度", QColor(240, 140, 0)},
    {"健康", QColor(30, 160, 60)},     {"満腹度", QColor(40, 110, 220)},
    {"寂しさ", QColor(150, 70, 190)},
};


// The rows of the band, top to bottom.
const DiaryEventKind kRows[] = {DiaryEventKind::Meal,          DiaryEventKind::Stroke,
                                DiaryEventKind::RoughTouch,    DiaryEventKind::VoiceTaught,
                                DiaryEventKind::VoiceAnswered, DiaryEventKind::Photograph,
                                DiaryEventKind::NewPet};
constexpr int kRowCount = sizeof(kRows) / sizeof(kRows[0]);

const char* KindName(DiaryEventKind kind) {
  switch (kind) {
    case DiaryEventKind::Meal:
      return "食事";
    case DiaryEventKind::Stroke:
      return "なでた";
    case DiaryEventKind::RoughTouch:
      return "乱暴にさわった";
    case DiaryEventKind::VoiceTaught:
      return "声を教えた";
    case DiaryEventKind::VoiceAnswered:
      return "声に答えた";
    case DiaryEventKind::Photograph:
      return "写真";
    case DiaryEventKind::NewPet:
      return "誕生";
  }
  return "";
}

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// The picture a marker is drawn with: the food itself for a meal, the toolbar's camera for a
// photograph, the game's icon for a new pet, and drawn shapes for the rest.
QImage MarkerImage(DiaryEventKind kind, int food) {
  const int size = kMarkerSize;
  switch (kind) {
    case DiaryEventKind::Meal:
      return FoodImage(std::clamp(food, 0, kFoodCount - 1), size);
    case DiaryEventKind::Photograph:
      return ToolGlyphIcon(ToolGlyph::Camera).pixmap(QSize(size, size)).toImage();
    case DiaryEventKind::NewPet:
      return IconImage(size);
    default:
      break;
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
    default:
      break;
  }
  return image;
}

// Category axis labels of the values lo..hi in steps of `step`, with its range stretched down
// so that the band below the lines stays free of labels.
void LabelAxis(QCategoryAxis* axis, double lo, double hi, double step, const QString& unit) {
  for (const QString& label : axis->categoriesLabels()) axis->remove(label);
  const double band = (hi - lo) * kBandShare / (1 - kBandShare);
  axis->setMin(lo - band);
  axis->setMax(hi);
  axis->setStartValue(lo - band);
  for (double v = lo; v <= hi + step / 2; v += step)
    axis->append(QString::number(std::lround(v)) + unit, v);
  axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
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
  return QDateTime::fromSecsSinceEpoch(utc).toString(QStringLiteral("yyyy/MM/dd HH:mm"));
}

}  // namespace

TFo_Diary::TFo_Diary(Services services, QWidget* owner)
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
  setWindowTitle(U("日記"));
  setObjectName(QStringLiteral("Fo_Diary"));
  setFont(DesignedFont(12));
  resize(760, 500);

  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(U("期間:"), this));
  rangeGroup_ = new QButtonGroup(this);
  const char* const rangeNames[4] = {"1日", "1週間", "1か月", "全期間"};
  for (int i = 0; i < 4; ++i) {
    Rb_Range[i] = new QRadioButton(U(rangeNames[i]), this);
    rangeGroup_->addButton(Rb_Range[i], i);
    top->addWidget(Rb_Range[i]);
  }
  Rb_Range[static_cast<int>(range_)]->setChecked(true);
  top->addStretch(1);
  Bu_SavePicture = new QPushButton(U("画像として保存(&S)..."), this);
  Bu_ExportCsv = new QPushButton(U("CSVに書き出す(&E)..."), this);
  top->addWidget(Bu_SavePicture);
  top->addWidget(Bu_ExportCsv);

  chart_ = new QChart;
  chart_->setFont(font());
  chart_->legend()->setFont(font());
  // At the side, one entry a line: along the bottom a dozen entries would cut their names short.
  chart_->legend()->setAlignment(Qt::AlignRight);
  chart_->legend()->setMarkerShape(QLegend::MarkerShapeFromSeries);
  chart_->setMargins(QMargins(4, 4, 4, 4));
  view_ = new QChartView(chart_, this);
  view_->setRenderHint(QPainter::Antialiasing);

  auto* timeAxis = new QDateTimeAxis;
  timeAxis->setTickCount(7);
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
    series->setName(U(kLines[i].name));
    series->setPen(QPen(kLines[i].colour, i == 0 ? 2.5 : 1.8));
    chart_->addSeries(series);
    series->attachAxis(timeAxis);
    series->attachAxis(i == 0 ? static_cast<QAbstractAxis*>(weightAxis) : percentAxis);
    connect(series, &QLineSeries::hovered, this, [this](const QPointF& point, bool state) {
      if (state)
        QToolTip::showText(QCursor::pos(), TipAt(point.x()), view_);
      else
        QToolTip::hideText();
    });
    lines_[i] = series;
  }
  for (DiaryEventKind kind : kRows) {
    const int pictures = kind == DiaryEventKind::Meal ? kFoodCount : 1;
    for (int food = 0; food < pictures; ++food) {
      auto* series = new QScatterSeries;
      series->setName(U(KindName(kind)));
      series->setMarkerSize(kMarkerSize);
      series->setLightMarker(MarkerImage(kind, food));
      chart_->addSeries(series);
      series->attachAxis(timeAxis);
      series->attachAxis(percentAxis);
      // Only the first food stands for all meals in the legend.
      if (food > 0)
        for (QLegendMarker* marker : chart_->legend()->markers(series)) marker->setVisible(false);
      connect(
          series, &QScatterSeries::hovered, this, [this, series](const QPointF& point, bool state) {
            if (!state) {
              QToolTip::hideText();
              return;
            }
            // The mark under the pointer: the series' point nearest to it.
            const auto it =
                std::find_if(marks_.begin(), marks_.end(),
                             [series](const MarkSeries& m) { return m.series == series; });
            if (it == marks_.end()) return;
            const DiaryMark* nearest = nullptr;
            double best = 0;
            for (int index : it->marks) {
              const double d = std::abs(page_.marks[index].utc * 1000.0 - point.x());
              if (!nearest || d < best) nearest = &page_.marks[index], best = d;
            }
            if (!nearest) return;
            QString text = TimeText(nearest->utc) + QLatin1Char('\n') + U(KindName(nearest->kind));
            if (nearest->kind == DiaryEventKind::Meal && nearest->value >= 0 &&
                nearest->value < kFoodCount)
              text += U(": ") + U(foodTable[static_cast<std::size_t>(nearest->value)].name);
            else if (!nearest->text.empty())
              text += U(": ") + QString::fromStdString(nearest->text);
            QToolTip::showText(QCursor::pos(), text, view_);
          });
      marks_.push_back({kind, food, series, {}});
    }
  }

  La_Empty = new QLabel(this);
  La_Empty->setAlignment(Qt::AlignCenter);
  La_Empty->setWordWrap(true);
  La_Empty->setTextFormat(Qt::PlainText);
  La_Empty->setObjectName(QStringLiteral("La_Empty"));
  stack_ = new QStackedLayout;
  stack_->addWidget(view_);
  stack_->addWidget(La_Empty);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(stack_, 1);

  connect(rangeGroup_, &QButtonGroup::idClicked, this,
          [this](int id) { SetRange(static_cast<DiaryRange>(id)); });
  connect(Bu_SavePicture, &QPushButton::clicked, this, &TFo_Diary::SavePictureClick);
  connect(Bu_ExportCsv, &QPushButton::clicked, this, &TFo_Diary::ExportCsvClick);
}

TFo_Diary::~TFo_Diary() = default;

std::vector<QScatterSeries*> TFo_Diary::marks(DiaryEventKind kind) const {
  std::vector<QScatterSeries*> found;
  for (const MarkSeries& m : marks_)
    if (m.kind == kind) found.push_back(m.series);
  return found;
}

void TFo_Diary::SetRange(DiaryRange range) {
  range_ = range;
  Rb_Range[static_cast<int>(range)]->setChecked(true);
  Refresh();
}

void TFo_Diary::Refresh() {
  DiaryPage page;
  if (services_.read)
    page = services_.read(range_);
  else
    page.status = DiaryPage::Status::Missing;
  Draw(page);
  page_ = std::move(page);
}

bool TFo_Diary::showsChart() const { return stack_->currentWidget() == view_; }

QString TFo_Diary::emptyText() const { return showsChart() ? QString() : La_Empty->text(); }

void TFo_Diary::ShowText(const QString& text) {
  La_Empty->setText(text);
  stack_->setCurrentWidget(La_Empty);
  Bu_SavePicture->setEnabled(false);
}

void TFo_Diary::Draw(const DiaryPage& page) {
  QToolTip::hideText();
  // The CSV holds the whole diary, whatever range is shown.
  Bu_ExportCsv->setEnabled(page.status == DiaryPage::Status::Ok);
  if (page.status == DiaryPage::Status::Unreadable) {
    ShowText(U("日記を読み込めませんでした。\n") + QString::fromStdString(page.error));
    return;
  }
  // Events alone make no chart: the first hour of a new pet holds its birth and nothing to
  // draw a line through.
  if (page.status == DiaryPage::Status::Missing ||
      (page.points.empty() && range_ == DiaryRange::Life)) {
    ShowText(
        U("日記はまだ白紙です。\n"
          "一緒に過ごした時間が、1時間ごとにここへ書き込まれていきます。"));
    return;
  }
  if (page.points.empty()) {
    ShowText(
        U("この期間の日記はまだありません。\n"
          "「全期間」を選ぶと、これまでの日記が見られます。"));
    return;
  }
  stack_->setCurrentWidget(view_);
  Bu_SavePicture->setEnabled(true);

  QList<QPointF> values[kDiaryLineCount];
  double lightest = 0, heaviest = 0;
  for (const DiaryPoint& p : page.points) {
    const double x = p.utc * 1000.0;
    const double grams = p.weight * kGramsPerWeight;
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

  auto* timeAxis = qobject_cast<QDateTimeAxis*>(chart_->axes(Qt::Horizontal).first());
  auto* percentAxis = qobject_cast<QCategoryAxis*>(chart_->axes(Qt::Vertical)[0]);
  auto* weightAxis = qobject_cast<QCategoryAxis*>(chart_->axes(Qt::Vertical)[1]);
  LabelAxis(percentAxis, 0, 100, 25, QStringLiteral("%"));
  const double step = NiceStep(std::max(heaviest - lightest, 1.0));
  const double lo = std::floor(lightest / step) * step;
  double hi = std::ceil(heaviest / step) * step;
  if (hi <= lo) hi = lo + step;
  LabelAxis(weightAxis, lo, hi, step, QStringLiteral("g"));

  // The marks, each kind in its row of the band below the lines.
  const double band = 100 * kBandShare / (1 - kBandShare);
  for (MarkSeries& m : marks_) m.marks.clear();
  std::vector<QList<QPointF>> markPoints(marks_.size());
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
      markPoints[s].append({mark.utc * 1000.0, -band * (row + 0.5) / kRowCount});
    }
  }
  for (size_t s = 0; s < marks_.size(); ++s) marks_[s].series->replace(markPoints[s]);

  // The time axis shows the whole range asked for, even where the diary has nothing yet.
  long long from = page.fromUtc, to = page.toUtc;
  if (to <= from) {
    from = page.points.front().utc;
    to = std::max(page.points.back().utc, from + 3600);
  }
  timeAxis->setRange(QDateTime::fromSecsSinceEpoch(from), QDateTime::fromSecsSinceEpoch(to));
  const long long span = to - from;
  timeAxis->setFormat(span <= 2 * 86400     ? QStringLiteral("HH:mm")
                      : span <= 10 * 86400  ? QStringLiteral("M/d HH:mm")
                      : span <= 400 * 86400 ? QStringLiteral("M/d")
                                            : QStringLiteral("yyyy/M/d"));
}

QString TFo_Diary::TipAt(double msecs) const {
  if (page_.points.empty()) return {};
  // The points are in time order: the nearest is at the first not before the time, or the one
  // before it.
  const long long utc = std::llround(msecs / 1000);
  auto it = std::lower_bound(page_.points.begin(), page_.points.end(), utc,
                             [](const DiaryPoint& p, long long t) { return p.utc < t; });
  if (it == page_.points.end() ||
      (it != page_.points.begin() && utc - std::prev(it)->utc < it->utc - utc))
    it = it == page_.points.begin() ? it : std::prev(it);
  const DiaryPoint& p = *it;
  auto percent = [](float v) { return QString::number(std::lround(v * 100.0)) + QLatin1Char('%'); };
  return TimeText(p.utc) + QLatin1Char('\n') + U("体重\t") +
         QString::number(std::lround(p.weight * kGramsPerWeight)) + U("g\n") + U("幸せ度\t") +
         percent(p.happiness) + QLatin1Char('\n') + U("健康\t") + percent(p.health) +
         QLatin1Char('\n') + U("満腹度\t") + percent(p.fullness) + QLatin1Char('\n') +
         U("寂しさ\t") + percent(p.loneliness);
}

bool TFo_Diary::SaveChartPng(const QString& path) {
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

QString TFo_Diary::SuggestedPath(const char* suffix) const {
  QString folder = services_.startFolder ? services_.startFolder() : QString();
  if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::homePath();
  return QDir(folder).filePath(QStringLiteral("diary-") +
                               services_.today().toString(QStringLiteral("yyyyMMdd")) +
                               QLatin1Char('.') + QLatin1String(suffix));
}

void TFo_Diary::SavePictureClick() {
  const QString path = services_.chooseSaveFile(this, U("日記を画像として保存"),
                                                SuggestedPath("png"), U("PNG 画像 (*.png)"));
  if (path.isEmpty()) return;
  if (!SaveChartPng(path)) Tell(U("画像を保存できませんでした。\n") + path);
}

void TFo_Diary::ExportCsvClick() {
  const QString path = services_.chooseSaveFile(this, U("日記をCSVに書き出す"),
                                                SuggestedPath("csv"), U("CSV ファイル (*.csv)"));
  if (path.isEmpty() || !services_.exportCsv) return;
  std::string error;
  if (!services_.exportCsv(path.toStdString(), &error))
    Tell(U("CSVファイルに書き出せませんでした。\n") + QString::fromStdString(error));
}

MsgResult TFo_Diary::Tell(const QString& text) {
  if (!services_.messageBox) return MsgResult::Ok;
  return services_.messageBox(text.toStdString(), "日記", MsgButtons::Ok);
}

void TFo_Diary::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!placed_) {
    placed_ = true;
    PlaceBesideOwner();
  }
  // The diary has grown since the window was last seen.
  Refresh();
}

void TFo_Diary::PlaceBesideOwner() {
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
