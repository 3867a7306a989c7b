// The core's template filler: whole sentences with numbered places, in any order.
#include <gtest/gtest.h>

#include "base/translate.h"

namespace pumo::testing {
namespace {

TEST(FillTemplate, PutsEachArgumentInItsNumberedPlace) {
  struct Case {
    const char* pattern;
    std::initializer_list<std::string_view> args;
    const char* expected;
  };
  // clang-format off
  const Case cases[] = {
      {"%1は%2gです", {"ぷも", "120"}, "ぷもは120gです"},
      {"%2 g: %1", {"Pumo", "120"}, "120 g: Pumo"},       // another order
      {"%1 and %1", {"x"}, "x and x"},                     // used twice
      {"100%", {"x"}, "100%"},                             // a lone '%'
      {"%3 left", {"a", "b"}, "%3 left"},                  // no such argument
      {"%0 %a %%1", {"x"}, "%0 %a %x"},                    // not a place, then one
      {"%1", {"%2"}, "%2"},                                // replacements are not read again
      {"", {}, ""},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(FillTemplate(c.pattern, c.args), c.expected);
  }
}

TEST(FillTemplate, UntranslatedGivesTheSourceBack) {
  EXPECT_EQ(Untranslated("Feeding", PUMO_TRANSLATABLE("Feeding", "ごちそうさま")), "ごちそうさま");
}

}  // namespace
}  // namespace pumo::testing
