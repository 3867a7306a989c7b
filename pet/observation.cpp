#include "pet/pumo.h"

namespace pumo {

void TPumo::ShowObservation() {}

}  // namespace pumo
