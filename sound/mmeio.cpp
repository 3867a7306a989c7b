#include "sound/mmeio.h"

namespace pumo {}  // to be written
