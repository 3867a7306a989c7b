// The identity translation and the template filler the core's texts go through.
#include "base/translate.h"

#include <vector>

namespace pumo {

std::string Untranslated(const char*, const char* source) { return source; }

std::string FillTemplate(std::string_view pattern, std::initializer_list<std::string_view> args) {
  const std::vector<std::string_view> values(args);
  std::string out;
  out.reserve(pattern.size());
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // Only a '%' followed by a digit 1..9 is a placeholder; a trailing '%' or "%0" falls through
    // and is copied as it stands.
    if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' &&
        pattern[i + 1] <= '9') {
      const std::size_t n = static_cast<std::size_t>(pattern[i + 1] - '1');
      if (n < values.size()) {
        out += values[n];
        // Skips the digit too. For example, "%1 and %3" with {"a", "b"} gives "a and %3".
        ++i;
        continue;
      }
    }
    out += pattern[i];
  }
  return out;
}

}  // namespace pumo
