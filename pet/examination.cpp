#include "pet/pumo.h"

namespace pumo {

void TPumo::ShowExamination() {}

}  // namespace pumo
