// The pet made from its record: the run-time state starts at rest.
#include "pet/pumo.h"

#include "pet/sjis.h"

namespace pumo {

TPumo::TPumo(Platform& platform_, const PumoRecord& record) : platform(platform_), rec(record) {
  wavePhase = 0;
  waveSpeed = 0;
  sizeScale = 1;
  // Starts at the record's fullness, so the first frame does not ease up from zero.
  shownFullness = rec.fullness;
  stretch = rec.restStretch;
  landingSpeed = landingTimer = 0;
  twistPhase = twistFrequency = twistAmplitude = 0;
  motion = learnMask = learnFrames = 0;
  motionProgress = motionStep = 0;
  // Each of the 50 flies takes four platform.random draws: x, y, target x, target y.
  for (Fly& fly : flies) {
    fly.x = static_cast<float>(platform.random(320));
    fly.y = static_cast<float>(platform.random(240));
    fly.targetX = static_cast<float>(platform.random(320));
    fly.targetY = static_cast<float>(platform.random(240));
    fly.vx = fly.vy = 0;
  }
}

// Converts the whole 32-byte buffer; the conversion is handed the size, not just the NUL position.
std::string TPumo::Name() const { return Cp932ToUtf8(rec.name, sizeof rec.name); }

}  // namespace pumo
