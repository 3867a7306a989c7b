// The pet made from its record: the run-time state starts at rest.
#include "pet/pet.h"

#include "pet/sjis.h"

namespace pumo {

// Copies the record, then sets the run-time state to rest. This does not step the life and does
// not clamp the stats.
Pet::Pet(Platform& platform_, const PumoRecord& record) : platform(platform_), rec(record) {
  figure.wavePhase = 0;
  figure.waveSpeed = 0;
  figure.sizeScale = 1;
  // Starts at the record's fullness, so the coil shows it from the first frame instead of easing
  // up from zero.
  figure.shownFullness = rec.fullness;
  figure.stretch = rec.restStretch;
  figure.landingSpeed = figure.landingTimer = 0;
  figure.twistPhase = figure.twistFrequency = figure.twistAmplitude = 0;
  figure.motion = figure.learnMask = figure.learnFrames = 0;
  figure.motionProgress = figure.motionStep = 0;
  // Four draws per fly in the order x, y, target x, target y over 320 by 240. Reordering them
  // would change where the flies appear for the same random sequence.
  for (Fly& fly : marks.flies) {
    fly.x = static_cast<float>(platform.random(320));
    fly.y = static_cast<float>(platform.random(240));
    fly.targetX = static_cast<float>(platform.random(320));
    fly.targetY = static_cast<float>(platform.random(240));
    fly.vx = fly.vy = 0;
  }
}

std::string Pet::Name() const { return Cp932ToUtf8(rec.name, sizeof rec.name); }

}  // namespace pumo
