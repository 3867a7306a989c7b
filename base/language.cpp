// The desktop names its languages in locale names ("ja_JP.UTF-8", "en_GB@euro"); the game only
// needs to know whether the player reads Japanese, English, or neither.
#include "base/language.h"

#include <cstdlib>
#include <optional>
#include <string_view>

namespace pumo {

namespace {

// The language a locale name or LANGUAGE entry names, when it is one the game speaks.
std::optional<Language> Named(std::string_view name) {
  const std::string_view language = name.substr(0, name.find_first_of("_.@"));
  if (language == "ja") return Language::Japanese;
  if (language == "en") return Language::English;
  return std::nullopt;
}

}  // namespace

Language ChooseLanguage(const std::function<const char*(const char* name)>& getenv) {
  std::string_view locale = "C";
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = getenv(variable);
    if (value != nullptr && *value != '\0') {
      locale = value;
      break;
    }
  }
  // gettext leaves LANGUAGE aside in the plain C locale, so that programs keep the output POSIX
  // specifies there; the game follows it, so a desktop's other programs and the game agree.
  if (locale != "C" && locale != "POSIX") {
    const char* list = getenv("LANGUAGE");
    std::string_view rest = list != nullptr ? list : "";
    while (!rest.empty()) {
      const std::size_t colon = rest.find(':');
      if (const auto language = Named(rest.substr(0, colon))) return *language;
      rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
  }
  if (const auto language = Named(locale)) return *language;
  const bool bare = locale == "C" || locale == "C.UTF-8" || locale == "C.utf8" || locale == "POSIX";
  return bare ? Language::Japanese : Language::English;
}

Language ChooseLanguage() {
  return ChooseLanguage([](const char* name) { return std::getenv(name); });
}

}  // namespace pumo
