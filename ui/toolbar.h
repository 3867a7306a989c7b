#pragma once
// The toolbar's pictures and the translation of Qt keys into the virtual-key codes the game's
// keyboard handling works with.
#include <QIcon>
#include <QSize>
#include <QString>
#include <Qt>

namespace pumo {

enum class ToolGlyph { Observe, Examine, Debug, Camera, Help };

// The glyphs are icons drawn anew for each pixel size the screen asks for (ui/sharp_icons.h),
// so they stay sharp on a screen scaled by 1.5 or 2.
//
// The picture of food button `index` (0..7, the order of the food table), the food drawn for
// the glyph's size rather than shrunk from the image list's 48 pixels.
QIcon FoodGlyph(int index);
// The name of food `index` (0..7, the order of the food table) in the player's language: the
// food button's hint and the diary's meals. Empty for any other index.
QString FoodName(int index);
QIcon ToolGlyphIcon(ToolGlyph glyph);
// The logical size of every glyph: 20 x 20, the debug button's dot 7 x 12.
QSize GlyphSize(ToolGlyph glyph);
constexpr QSize kFoodGlyphSize(20, 20);

// The virtual-key code of a key: letters as their upper-case codes, digits '0'..'9' (keypad
// digits 96..105), Enter 13, Space 32, Alt 18, F1 112 and so on; 0 for a key without one.
//
// The digit row counts by its place on the keyboard, not by what its keys print: on French,
// German or Japanese keyboards the keys 1..7 print "&", "é", "!" and the like, with or without
// Shift. When `positional` is set, `scanCode` is an X keycode (evdev code + 8, as X11 and
// Wayland give them), and the digit row, keycodes 10..19, reads '1'..'9', '0' whatever the
// layout and the modifiers. Every other key, and every key without positional codes, goes by
// `qtKey`: letters follow their labels, so a word is typed by its letters on any layout.
int VirtualKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers, unsigned scanCode = 0,
                     bool positional = false);
// Whether this platform's native scan codes are X keycodes (xcb and Wayland).
bool ScanCodesArePositional();

}  // namespace pumo
