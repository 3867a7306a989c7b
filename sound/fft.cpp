#include "sound/fft.h"

namespace pumo {}  // to be written
