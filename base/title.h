#pragma once
// The application's title, shown by the About box (and by the desktop entry, which names the
// program to the desktop). Windows never carry it in their captions; each has its own. The About
// box looks it up in the player's language under the context "Title".
#include "base/translate.h"

namespace pumo {
inline constexpr const char* kApplicationTitle =
    PUMO_TRANSLATABLE("Title", "ぷも育成シュミレーション AR (Version 4.01.005)");
}  // namespace pumo
