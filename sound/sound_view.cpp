#include "sound/sound_view.h"

namespace pumo {}  // to be written
