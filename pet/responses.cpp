#include "pet/pumo.h"

namespace pumo {

void TPumo::RespondRoughTouch() {}
void TPumo::RespondStroke(int, const float*) {}
void TPumo::RespondVoice(const float*) {}

}  // namespace pumo
