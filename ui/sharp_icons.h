#pragma once
// Icons drawn by code for the pixel size the screen asks for. Qt enlarges an icon's picture when
// it holds none with enough pixels for the screen's pixel ratio, and an enlarged picture is
// blurred; these icons draw themselves again at every size instead, so a toolbar glyph or the
// symbol of a box is as sharp at a scale of 1.5 or 2 as at 1.
#include <QIcon>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QSize>
#include <functional>

namespace pumo {

// Draws the picture at exactly `pixels` on a transparent background.
using IconRenderer = std::function<QImage(const QSize& pixels)>;

// An icon of `size` logical pixels. Each picture Qt asks of it is drawn by `render` at the
// pixel size asked for (`size` times the screen's pixel ratio, for a widget), so it is never an
// enlarged one; asked for a box of another shape, the icon keeps its own shape. The disabled,
// active and selected pictures are made from the normal one by the style, as for any icon; the
// on and off states look alike. Pictures are kept in Qt's pixmap cache.
QIcon DrawnIcon(const QSize& size, IconRenderer render);

// A drawing made in a box of `units` (antialiased), scaled to fill `pixels` exactly: the way to
// give DrawnIcon a drawing made for one size.
QImage RenderScaled(const QSize& pixels, const QSizeF& units,
                    const std::function<void(QPainter&)>& draw);

// The symbol of a message box (information, warning, critical, question) drawn for any size;
// a null icon for NoIcon.
QIcon MessageBoxIcon(QMessageBox::Icon icon);

// Makes the application's style give the drawn symbols above to message boxes where its own
// are pictures of a fixed small size (Qt's built-in 32-pixel ones, on a desktop without an icon
// theme); a style whose symbols come in large or scalable pictures keeps them. Once per
// application: a second call does nothing.
void UseSharpMessageBoxIcons();

}  // namespace pumo
