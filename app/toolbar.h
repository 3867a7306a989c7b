#pragma once
// The toolbar's pictures and the translation of Qt keys into the virtual-key codes the game's
// keyboard handling works with.
#include <QPixmap>
#include <Qt>

namespace pumo {

enum class ToolGlyph { Observe, Examine, Debug, Camera, Help };

// The picture of food button `index` (0..7, the order of the food table).
QPixmap FoodGlyph(int index);
QPixmap ToolGlyphPixmap(ToolGlyph glyph);

// The virtual-key code of a key: letters as their upper-case codes, digits '0'..'9' (keypad
// digits 96..105), Enter 13, Space 32, Alt 18, F1 112 and so on; 0 for a key without one.
int VirtualKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers);

}  // namespace pumo
