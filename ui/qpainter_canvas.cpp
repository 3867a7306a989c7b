/*
 * Implements the canvas over a Bitmap's pixels. Fills, ellipses, pies, lines and pictures go
 * straight to the raster routines with the current pen, brush and clear flag. Text goes through
 * three per-thread caches of recently used entries: font measures, text widths and rendered
 * layers. TextOut fills the text cell with the brush unless the brush is clear, then blends a
 * cached premultiplied layer. A text too large for a layer is drawn by a QPainter that is created
 * over the Bitmap's pixels on first need and ended in the destructor.
 */
#include "ui/qpainter_canvas.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <algorithm>
#include <cmath>
#include <vector>

#include "drawing/raster.h"

namespace pumo {

namespace {

// Colour is left out because measures do not depend on it, so one measure serves every colour;
// LayerOf checks the colour itself.
bool SameFont(const FontSpec& a, const FontSpec& b) {
  return a.family == b.family && a.sizePt == b.sizePt && a.bold == b.bold && a.italic == b.italic;
}

// Passing the size keeps any embedded zero bytes and avoids a length scan.
QString ToQString(const std::string& utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// The few most recently used entries; the front is the newest.
template <class T>
class Recent {
 public:
  explicit Recent(std::size_t capacity) : capacity_(capacity) {}
  template <class Match>
  T* Find(Match match) {
    // A linear scan; a hit is rotated to the front, so the least recently found entry drifts to
    // the back. Example: [A, B, C] with a hit on C becomes [C, A, B].
    for (std::size_t i = 0; i < items_.size(); ++i)
      if (match(items_[i])) {
        std::rotate(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(i),
                    items_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        return &items_.front();
      }
    return nullptr;
  }
  T& Add(T item) {
    // When full, the back (least recently used) entry is dropped first. A returned pointer or
    // reference stays valid only until the next Find or Add on the same cache moves the entries.
    if (items_.size() >= capacity_) items_.pop_back();
    items_.insert(items_.begin(), std::move(item));
    return items_.front();
  }

 private:
  std::size_t capacity_;
  std::vector<T> items_;
};

struct FontMeasure {
  FontSpec font;
  // Pixels, from QFontMetrics of MakeFont, so they match what is drawn.
  int ascent, height;
};

struct TextMeasure {
  FontSpec font;
  std::string text;
  int width;
};

// A text rendered once in its colour on a transparent layer (premultiplied 0xAARRGGBB),
// placed relative to the top-left of its text cell.
struct TextLayer {
  FontSpec font;  // with its colour
  std::string text;
  // dx and dy give the layer's top-left corner relative to the cell's top-left corner; the layer
  // may start above or left of the cell.
  int dx = 0, dy = 0, width = 0, height = 0;
  // Row-major, width * height words.
  std::vector<std::uint32_t> pixels;
  // The runs of inked pixels, [x0, x1) of a row: most of a text's box is empty, and most of
  // its ink is opaque and only needs copying.
  struct Run {
    int row, x0, x1;
    bool opaque;
  };
  std::vector<Run> runs;
};

// Layers larger than this are not kept: such a text is painted straight onto the picture.
constexpr long long kMaxLayerPixels = 1 << 21;

const FontMeasure& MeasureFont(const FontSpec& font) {
  // thread_local, so each thread has its own cache and no locking is needed.
  thread_local Recent<FontMeasure> cache(8);
  if (FontMeasure* m = cache.Find([&](const FontMeasure& e) { return SameFont(e.font, font); }))
    return *m;
  const QFontMetrics metrics(QPainterCanvas::MakeFont(font));
  return cache.Add({font, metrics.ascent(), metrics.height()});
}

int MeasureText(const FontSpec& font, const std::string& text) {
  thread_local Recent<TextMeasure> cache(32);
  if (TextMeasure* m = cache.Find(
          [&](const TextMeasure& e) { return e.text == text && SameFont(e.font, font); }))
    return m->width;
  const QFontMetrics metrics(QPainterCanvas::MakeFont(font));
  return cache.Add({font, text, metrics.horizontalAdvance(ToQString(text))}).width;
}

// The layer of a text, or null when it is too large to keep.
const TextLayer* LayerOf(const FontSpec& font, const std::string& text) {
  // Keyed on colour as well, since the colour is baked into the pixels.
  thread_local Recent<TextLayer> cache(16);
  if (TextLayer* l = cache.Find([&](const TextLayer& e) {
        return e.font.colour == font.colour && e.text == text && SameFont(e.font, font);
      }))
    return l;
  const QFont qfont = QPainterCanvas::MakeFont(font);
  const QFontMetrics metrics(qfont);
  const QString qtext = ToQString(text);
  // The ink relative to the baseline origin, with a margin for the soft edges.
  const QRect ink = metrics.boundingRect(qtext).adjusted(-2, -2, 2, 2);
  // The product is taken in long long so that a huge box cannot overflow int. Example: 2000 x 1100
  // = 2,200,000 exceeds the limit, so null is returned and TextOut paints the text directly.
  if (static_cast<long long>(ink.width()) * ink.height() > kMaxLayerPixels) return nullptr;
  QImage image(ink.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setFont(qfont);
    painter.setPen(ToQColor(font.colour));
    // Shifting the baseline origin by -ink puts the ink box's top-left corner at (0,0). Example:
    // ink.x = -3 and ink.y = -20 put the baseline origin at (3,20).
    painter.drawText(QPoint(-ink.x(), -ink.y()), qtext);
  }
  TextLayer layer;
  layer.font = font;
  layer.text = text;
  layer.dx = ink.x();
  // The cell's top lies ascent above the baseline. Example: ascent 16 and ink.y = -20 give dy =
  // -4, so the margin pokes out above the cell.
  layer.dy = metrics.ascent() + ink.y();
  layer.width = image.width();
  layer.height = image.height();
  layer.pixels.resize(static_cast<std::size_t>(layer.width) * layer.height);
  for (int y = 0; y < layer.height; ++y) {
    const auto* line = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
    std::copy(line, line + layer.width,
              layer.pixels.begin() + static_cast<std::ptrdiff_t>(y) * layer.width);
    // Splits each row into maximal runs of non-zero alpha, breaking where full opacity changes.
    // Example: alphas [0,128,255,255,0] give a partial run [1,2) and an opaque run [2,4).
    for (int x = 0; x < layer.width;) {
      const std::uint32_t alpha = line[x] >> 24;
      if (alpha == 0) {
        ++x;
        continue;
      }
      const int start = x;
      const bool opaque = alpha == 255;
      while (x < layer.width && (line[x] >> 24) != 0 && ((line[x] >> 24) == 255) == opaque) ++x;
      layer.runs.push_back({y, start, x, opaque});
    }
  }
  return &cache.Add(std::move(layer));
}

// Premultiplied layer over the opaque pixels of dst, run by run.
void Blend(Bitmap& dst, long long x, long long y, const TextLayer& layer) {
  // Each run is clipped to the target's rows and columns, in long long so that far-off positions
  // cannot overflow.
  for (const TextLayer::Run& run : layer.runs) {
    const long long row = y + run.row;
    if (row < 0 || row >= dst.height) continue;
    const long long x0 = std::max<long long>(x + run.x0, 0);
    const long long x1 = std::min<long long>(x + run.x1, dst.width);
    if (x0 >= x1) continue;
    const std::uint32_t* in =
        layer.pixels.data() + static_cast<std::ptrdiff_t>(run.row) * layer.width + (x0 - x);
    std::uint32_t* out = dst.Row(static_cast<int>(row)) + x0;
    const long long n = x1 - x0;
    // A premultiplied pixel with alpha 255 replaces the destination, so a plain copy is enough.
    if (run.opaque) {
      std::copy(in, in + n, out);
      continue;
    }
    for (long long i = 0; i < n; ++i) {
      // source + destination * (255 - alpha) / 255, red and blue in one multiplication.
      const std::uint32_t s = in[i], d = out[i];
      const std::uint32_t keep = 255 - (s >> 24);
      std::uint32_t rb = (d & 0xFF00FFu) * keep;
      // (v + 0x80 + (v >> 8)) >> 8 is v / 255 rounded. Red and blue each stay within 16 bits after
      // multiplying by at most 255, so the two lanes never mix. Example: channel 200 with keep 255
      // gives (51000 + 128 + 199) >> 8 = 200.
      rb = ((rb + 0x800080u + ((rb >> 8) & 0xFF00FFu)) >> 8) & 0xFF00FFu;
      std::uint32_t g = (d & 0x00FF00u) * keep;
      g = ((g + 0x8000u + ((g >> 8) & 0xFF00u)) >> 8) & 0xFF00u;
      // The destination's alpha byte is kept. Premultiplied source plus destination scaled by 255
      // - alpha stays at most 255 per channel, so nothing carries into the next byte.
      out[i] = (d & 0xFF000000u) | ((s & 0xFFFFFFu) + rb + g);
    }
  }
}

}  // namespace

// Alpha is dropped; the QColor is opaque.
QColor ToQColor(Colour c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

QString QPainterCanvas::DefaultFamily() {
  // Chosen once per process on first call: the first installed face of the three, otherwise the
  // system's general font.
  static const QString family = [] {
    for (const char* name : {"Noto Sans CJK JP", "Noto Sans JP", "Noto Sans CJK"}) {
      if (QFontDatabase::hasFamily(QString::fromUtf8(name))) return QString::fromUtf8(name);
    }
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
  }();
  return family;
}

QFont QPainterCanvas::MakeFont(const FontSpec& f) {
  QFont font(f.family.empty() ? DefaultFamily() : QString::fromStdString(f.family));
  // Points are measured at 96 dpi, whatever the image's own resolution: the em is
  // points * 96 / 72 pixels, as the character height of the original platform's fonts.
  const double pixels = std::clamp(f.sizePt, 1, 1000) * 96.0 / 72.0;
  // Example: 9 pt gives 12 px, and 10 pt gives 13.33, rounded to 13. Sizes below 1 are clamped to
  // 1 pt, which gives 1 px.
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
  font.setBold(f.bold);
  font.setItalic(f.italic);
  font.setStyleStrategy(QFont::PreferAntialias);
  return font;
}

QPainterCanvas::QPainterCanvas(Bitmap& target) : target_(target) {}

QPainterCanvas::~QPainterCanvas() {
  // painter_ is declared after image_, so it is also destroyed before the image it paints on.
  if (painter_) painter_->end();
}

QPainter& QPainterCanvas::Painter() {
  if (!painter_) {
    // Wraps the Bitmap's buffer without copying (stride width * 4), so the painter draws into the
    // target itself. The format follows hasAlpha.
    image_ = std::make_unique<QImage>(
        reinterpret_cast<uchar*>(target_.pixels.data()), target_.width, target_.height,
        target_.width * 4, target_.hasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    painter_ = std::make_unique<QPainter>(image_.get());
    painter_->setRenderHint(QPainter::Antialiasing, false);
    painter_->setRenderHint(QPainter::TextAntialiasing, true);
  }
  return *painter_;
}

void QPainterCanvas::SetPen(Colour colour, int width) {
  // Only stored; each shape call passes the current pen.
  pen_ = colour;
  penWidth_ = width;
}

void QPainterCanvas::SetBrush(Colour colour, BrushStyle style) {
  brush_ = colour;
  clear_ = style == BrushStyle::Clear;
}

void QPainterCanvas::SetBrushStyle(BrushStyle style) { clear_ = style == BrushStyle::Clear; }

void QPainterCanvas::SetFont(const FontSpec& f) { font_ = f; }

void QPainterCanvas::FillRect(int left, int top, int right, int bottom) {
  // Uses the brush colour whatever the clear flag says.
  target_.FillRect(left, top, right, bottom, brush_);
}

void QPainterCanvas::Ellipse(int left, int top, int right, int bottom) {
  raster::Ellipse(target_, left, top, right, bottom, {pen_, brush_, clear_});
}

void QPainterCanvas::Pie(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) {
  raster::Pie(target_, left, top, right, bottom, x1, y1, x2, y2, {pen_, brush_, clear_});
}

void QPainterCanvas::MoveTo(int x, int y) {
  penX_ = x;
  penY_ = y;
}

// Draws from the current position and then moves it, so consecutive LineTo calls form a polyline.
void QPainterCanvas::LineTo(int x, int y) {
  raster::Line(target_, penX_, penY_, x, y, pen_, penWidth_);
  penX_ = x;
  penY_ = y;
}

void QPainterCanvas::TextOut(int x, int y, const std::string& utf8) {
  // Empty text or an empty target draws nothing, not even the background.
  if (target_.Empty() || utf8.empty()) return;
  if (!clear_) {
    // The cell is the text's advance by the font's height, clipped on the right and bottom.
    // Example: x = 300, width 40, target width 320 gives a right edge of 320.
    const long long right = static_cast<long long>(x) + MeasureText(font_, utf8);
    const long long bottom = static_cast<long long>(y) + MeasureFont(font_).height;
    target_.FillRect(x, y, static_cast<int>(std::min<long long>(right, target_.width)),
                     static_cast<int>(std::min<long long>(bottom, target_.height)), brush_);
  }
  if (const TextLayer* layer = LayerOf(font_, utf8)) {
    Blend(target_, static_cast<long long>(x) + layer->dx, static_cast<long long>(y) + layer->dy,
          *layer);
    return;
  }
  // Fallback for texts too large for a layer. The baseline sits ascent below y, matching the layer
  // path's placement.
  QPainter& painter = Painter();
  painter.setFont(MakeFont(font_));
  painter.setPen(ToQColor(font_.colour));
  painter.drawText(QPoint(x, y + MeasureFont(font_).ascent), ToQString(utf8));
}

int QPainterCanvas::TextWidth(const std::string& utf8) { return MeasureText(font_, utf8); }

// The height depends only on the font, not on the text.
int QPainterCanvas::TextHeight(const std::string&) { return MeasureFont(font_).height; }

TextBox QPainterCanvas::TextInk(const std::string& utf8) { return InkOf(font_, utf8); }

TextBox QPainterCanvas::InkOf(const FontSpec& font, const std::string& utf8) {
  const QFontMetrics metrics(MakeFont(font));
  // Qt's box covers every pixel the text covers, from the baseline's origin; one more pixel on
  // each side holds a soft edge's tint.
  const QRect ink = metrics.boundingRect(ToQString(utf8));
  // An empty or blank text has no ink and gives an empty TextBox.
  if (ink.isEmpty()) return {};
  // Qt's right() and bottom() are inclusive, so +2 is one past the margin pixel. Example: ascent
  // 16 and box left 1, top -12, right 30, bottom 3 give {0, 3, 32, 21}.
  return {ink.left() - 1, metrics.ascent() + ink.top() - 1, ink.right() + 2,
          metrics.ascent() + ink.bottom() + 2};
}

void QPainterCanvas::Draw(int x, int y, const Bitmap& picture, bool transparent) {
  raster::Draw(target_, x, y, picture, transparent);
}

void QPainterCanvas::StretchDraw(int left, int top, int right, int bottom, const Bitmap& picture) {
  // Qualified because the member of the same name hides the free function.
  pumo::StretchDraw(target_, left, top, right, bottom, picture);
}

}  // namespace pumo
