#include "sound/voice.h"

namespace pumo {}  // to be written
