// Draws the desktop's icons of the game from the same shapes as the window's icon
// (ui/pictures.cpp), so the menu, the dock and the window can never show different pets:
//   pumo_make_icons FOLDER NAME
// writes FOLDER/hicolor/<N>x<N>/apps/NAME.png for the sizes desktops look for, painted by
// IconImage itself, and FOLDER/hicolor/scalable/apps/NAME.svg, written here from IconShapes.
// The SVG comes from a writer of our own: the icon is a list of gradient-filled ellipses, which
// SVG says directly in a file a person can read, and the build needs no SVG library for it.
#include <QDir>
#include <QImage>
#include <QString>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "ui/pictures.h"

namespace {

// The sizes of the freedesktop icon theme's fixed-size folders that desktops ask for.
constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
// The scalable icon is drawn for large sizes, for which no picture is installed; its outlines
// are those of the largest picture (they no longer change from about 120 pixels up).
constexpr int kScalableSize = 256;

// A number as SVG wants it: C locale, at most three decimals, no trailing zeros.
std::string Number(double value) {
  char buffer[32];
  const auto end =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3).ptr;
  std::string text(buffer, end);
  if (text.find('.') != std::string::npos) {
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
  }
  return text == "-0" ? "0" : text;
}

std::string Colour(const QColor& c) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "#%02x%02x%02x", c.red(), c.green(), c.blue());
  return hex;
}

std::string Stop(double offset, const QColor& c) {
  std::string stop = "<stop offset=\"" + Number(offset) + "\" stop-color=\"" + Colour(c) + "\"";
  if (c.alpha() != 255) stop += " stop-opacity=\"" + Number(c.alpha() / 255.0) + "\"";
  return stop + "/>";
}

std::string Svg(const std::vector<pumo::IconEllipse>& shapes, int size) {
  std::string defs, body;
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    const pumo::IconEllipse& e = shapes[i];
    const std::string id = "g" + std::to_string(i);
    // In user space, as QRadialGradient's centre and radius are: the gradient is a circle
    // whatever the ellipse's shape, and pads with its last colour beyond the radius.
    defs += "    <radialGradient id=\"" + id + "\" gradientUnits=\"userSpaceOnUse\" cx=\"" +
            Number(e.gradientCentre.x()) + "\" cy=\"" + Number(e.gradientCentre.y()) + "\" r=\"" +
            Number(e.gradientRadius) + "\">" + Stop(0, e.inner) + Stop(1, e.outer) +
            "</radialGradient>\n";
    body += "  <ellipse cx=\"" + Number(e.centre.x()) + "\" cy=\"" + Number(e.centre.y()) +
            "\" rx=\"" + Number(e.rx) + "\" ry=\"" + Number(e.ry) + "\" fill=\"url(#" + id + ")\"";
    if (e.outlineWidth > 0) {
      body += " stroke=\"" + Colour(e.outline) + "\" stroke-width=\"" + Number(e.outlineWidth) +
              "\" stroke-linejoin=\"round\"";
    }
    body += "/>\n";
  }
  const std::string units = Number(pumo::kIconUnits);
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
         std::to_string(size) + "\" height=\"" + std::to_string(size) + "\" viewBox=\"0 0 " +
         units + " " + units + "\">\n  <defs>\n" + defs + "  </defs>\n" + body + "</svg>\n";
}

bool WriteFile(const QString& path, const std::string& text) {
  std::ofstream out(path.toStdString(), std::ios::binary);
  out << text;
  out.close();
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s FOLDER NAME\n", argv[0]);
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/hicolor/");
  const QString name = QString::fromLocal8Bit(argv[2]);
  for (int size : kSizes) {
    const QString dir = folder + QStringLiteral("%1x%1/apps/").arg(size);
    const QString path = dir + name + QStringLiteral(".png");
    if (!QDir().mkpath(dir) || !pumo::IconImage(size).save(path, "PNG")) {
      std::fprintf(stderr, "pumo_make_icons: cannot write %s\n", qPrintable(path));
      return 1;
    }
  }
  const QString dir = folder + QStringLiteral("scalable/apps/");
  const QString path = dir + name + QStringLiteral(".svg");
  if (!QDir().mkpath(dir) ||
      !WriteFile(path, Svg(pumo::IconShapes(kScalableSize), kScalableSize))) {
    std::fprintf(stderr, "pumo_make_icons: cannot write %s\n", qPrintable(path));
    return 1;
  }
  return 0;
}
