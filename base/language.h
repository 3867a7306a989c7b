#pragma once
// The language the game speaks, chosen once at start-up from the desktop's own language
// settings, as gettext would read them: a player whose desktop speaks Japanese keeps the game as
// it has always been, and any other desktop language gets English, the one other language the
// game has. A bare "C" or "POSIX" system is no choice of the player's, so it keeps the game's
// own language, Japanese.
#include <functional>

namespace pumo {

enum class Language { Japanese, English };

// Chooses the language from the environment variables getenv looks up (getenv answers nullptr
// for a variable that is not set):
// - The locale is the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty; none such
//   counts as the locale "C".
// - The candidates, in order, are the entries of LANGUAGE (a colon-separated list; empty entries
//   are skipped), then the locale itself. LANGUAGE is ignored altogether when the locale is
//   exactly "C" or "POSIX", as gettext ignores it then (not for "C.UTF-8").
// - A candidate's language is the part of it before the first '_', '.' or '@', compared whole
//   and case-sensitively: "ja" (e.g. "ja", "ja_JP.UTF-8", "ja_JP.eucJP", "ja@x") gives Japanese,
//   "en" (e.g. "en", "en_GB", "en_US.UTF-8") gives English. The first candidate that is either
//   decides.
// - When none decides: Japanese if the locale is "C", "C.UTF-8", "C.utf8" or "POSIX" (or none is
//   set); English for any other locale (a German desktop gets English).
Language ChooseLanguage(const std::function<const char*(const char* name)>& getenv);

// The same, from the process's environment (std::getenv). Reads the environment, so call it
// before any thread may change it.
Language ChooseLanguage();

}  // namespace pumo
