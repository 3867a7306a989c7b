#include "pet/pumo.h"

namespace pumo {

void TPumo::Feed(int) {}

}  // namespace pumo
