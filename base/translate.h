#pragma once
// The core's texts in the player's language. The core has no toolkit, so it cannot look a text up
// itself: it marks each source text (the game's own Japanese) with PUMO_TRANSLATABLE, which
// Qt's lupdate reads into the catalogue (-tr-function-alias
// QT_TRANSLATE_NOOP+=PUMO_TRANSLATABLE), and looks it up through a Translate function the window
// hands down. Untranslated gives every source text back as it stands, so the core, its tests and
// the benchmarks speak Japanese unless told otherwise. A text with values is one whole template
// with %1..%9, filled by FillTemplate, never glued from parts, so another language can put the
// values where its sentence needs them. A Translate called with a mark among its arguments goes by
// another name than `translate` or `tr` (say `lookUp`): lupdate takes a call of either name for
// Qt's own and skips what is inside.
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

// Marks a source text of the core for the catalogue, under a context (a plain string literal
// naming where the text belongs). Expands to the text itself.
#define PUMO_TRANSLATABLE(context, text) text

namespace pumo {

// Looks up `source` (UTF-8, as marked with PUMO_TRANSLATABLE under `context`) in the player's
// language; returns `source` itself where the catalogue has no translation.
using Translate = std::function<std::string(const char* context, const char* source)>;

// The identity: the source text, whatever the context.
std::string Untranslated(const char* context, const char* source);

// `pattern` with every %1..%9 replaced by the argument of that number (%1 is the first); a %N
// whose argument is missing, and any other '%', stay as they are. Replacements are not scanned
// again, so an argument holding "%2" stays "%2".
std::string FillTemplate(std::string_view pattern, std::initializer_list<std::string_view> args);

}  // namespace pumo
