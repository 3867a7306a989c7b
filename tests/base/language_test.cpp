// The game's language follows the desktop's as gettext reads it: LANGUAGE before the locale,
// LANGUAGE ignored in the plain C locale, and English for any desktop that is neither Japanese
// nor bare C. A slip in the order or in reading a locale name would show a Japanese player an
// English game, or the other way round.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/language.h"

namespace pumo {
namespace {

constexpr Language ja = Language::Japanese;
constexpr Language en = Language::English;

std::string Shown(const char* value) {
  return value != nullptr ? '"' + std::string(value) + '"' : "unset";
}

TEST(ChooseLanguage, FollowsTheDesktopsLanguagesInGettextsOrder) {
  struct Case {
    const char *language, *lc_all, *lc_messages, *lang;
    Language expected;
  };
  // clang-format off
  const Case cases[] = {
      // LANGUAGE          LC_ALL         LC_MESSAGES    LANG
      {nullptr,            nullptr,       nullptr,       "ja_JP.UTF-8",  ja},
      {nullptr,            nullptr,       nullptr,       "ja_JP.eucJP",  ja},
      {nullptr,            nullptr,       nullptr,       "en_US.UTF-8",  en},
      {nullptr,            nullptr,       nullptr,       "en",           en},
      // Neither Japanese nor English, nor bare C: English.
      {nullptr,            nullptr,       nullptr,       "de_DE.UTF-8",  en},
      {"de:fr",            nullptr,       nullptr,       "de_DE.UTF-8",  en},
      // No choice of the player's: the game's own language.
      {nullptr,            nullptr,       nullptr,       "C",            ja},
      {nullptr,            nullptr,       nullptr,       "C.UTF-8",      ja},
      {nullptr,            nullptr,       nullptr,       "C.utf8",       ja},
      {nullptr,            nullptr,       nullptr,       "POSIX",        ja},
      {nullptr,            nullptr,       nullptr,       nullptr,        ja},
      {"de",               nullptr,       nullptr,       "C.UTF-8",      ja},
      // LANGUAGE comes before the locale; its first Japanese or English entry decides.
      {"ja",               nullptr,       nullptr,       "en_US.UTF-8",  ja},
      {"en_GB:ja",         nullptr,       nullptr,       "ja_JP.UTF-8",  en},
      {"de:ja",            nullptr,       nullptr,       "en_US.UTF-8",  ja},
      // ...but not in the plain C locale (nor with none set, which is C), only there.
      {"en_US",            "C",           nullptr,       "en_US.UTF-8",  ja},
      {"en",               nullptr,       nullptr,       "POSIX",        ja},
      {"en",               nullptr,       nullptr,       nullptr,        ja},
      {"en",               nullptr,       nullptr,       "C.UTF-8",      en},
      // LC_ALL over LC_MESSAGES over LANG; an empty one is no setting.
      {nullptr,            "en_US.UTF-8", nullptr,       "ja_JP.UTF-8",  en},
      {nullptr,            nullptr,       "ja_JP.UTF-8", "en_US.UTF-8",  ja},
      {nullptr,            "",            "",            "ja_JP.UTF-8",  ja},
      {nullptr,            "C",           nullptr,       "ja_JP.UTF-8",  ja},
      {nullptr,            "de_DE.UTF-8", nullptr,       "ja_JP.UTF-8",  en},
      // Empty LANGUAGE entries, and an empty LANGUAGE, are skipped.
      {"::ja:",            nullptr,       nullptr,       "en_US.UTF-8",  ja},
      {"",                 nullptr,       nullptr,       "ja_JP.UTF-8",  ja},
      {":",                nullptr,       nullptr,       "ja_JP.UTF-8",  ja},
      // The language is the whole part before '_', '.' or '@'.
      {nullptr,            nullptr,       nullptr,       "ja_JP.UTF-8@variant", ja},
      {"ja@variant",       nullptr,       nullptr,       "en_US.UTF-8",  ja},
      {"jam:en",           nullptr,       nullptr,       "ja_JP.UTF-8",  en},
      {nullptr,            nullptr,       nullptr,       "eng",          en},
  };
  // clang-format on
  for (const auto& c : cases) {
    const auto lookup = [&c](const char* name) -> const char* {
      const std::string_view variable = name;
      if (variable == "LANGUAGE") return c.language;
      if (variable == "LC_ALL") return c.lc_all;
      if (variable == "LC_MESSAGES") return c.lc_messages;
      if (variable == "LANG") return c.lang;
      return nullptr;
    };
    EXPECT_EQ(ChooseLanguage(lookup), c.expected)
        << "LANGUAGE=" << Shown(c.language) << " LC_ALL=" << Shown(c.lc_all)
        << " LC_MESSAGES=" << Shown(c.lc_messages) << " LANG=" << Shown(c.lang);
  }
}

}  // namespace
}  // namespace pumo
