#pragma once
// The pet: its persistent record, its run-time animation state and every operation on it. It is
// made from a record; the store (pet/store.h) reads and writes the record's file.
#include <cstdint>
#include <stdexcept>
#include <string>

#include "base/numeric.h"
#include "base/platform.h"
#include "pet/record.h"
#include "pet/store.h"

namespace pumo {

struct Tear {
  float x, y, vx, vy, size;
};
struct Fly {
  float x, y, vx, vy, targetX, targetY;
};
struct SmellWisp {
  float x, y, phase;
  int start, end, length;
};

int ColourDistance(Colour a, Colour b);
Colour StepColourToward(Colour a, Colour b);
Colour BlendColour(Colour a, Colour b, double f);
// Holds each stat of the record within its range (weight at least 0.5, the others 0..1).
void ClampStats(PumoRecord& record);

class TPumo {
 public:
  // The pet of the record at rest: the figure unstretched beyond the record's rest stretch,
  // showing the record's fullness, no motion; the flies are placed with four draws each from
  // platform.random.
  TPumo(Platform& platform, const PumoRecord& record);
  virtual ~TPumo() = default;
  TPumo(const TPumo&) = delete;
  TPumo& operator=(const TPumo&) = delete;

  // The name as UTF-8 text.
  std::string Name() const;

  // --- life (one step per simulated minute) ---
  // Returns the number of steps run.
  long long CatchUp();
  void LifeStep(double t);
  void ClampStats();

  // --- handling and voice ---
  void RespondRoughTouch();
  void RespondStroke(int strength, const float* voiceBands);
  void RespondVoice(const float* voiceBands);

  // --- feeding and reports ---
  void Feed(int foodIndex);
  void ShowObservation();
  void ShowExamination();

  Platform& platform;

  int screenX = 0, screenY = 0;
  float wavePhase = 0, waveSpeed = 0;
  float sizeScale = 1;
  float shownFullness = 0;
  PumoRecord rec{};
  int angerMarkX = 0, angerMarkY = 0, angerMarkSlot = 0;
  Tear tears[10]{};
  Fly flies[50]{};
  SmellWisp smellWisps[5]{};
  int debugMode = 0;
  float stretch = 0, stretchSpeed = 0;
  float landingSpeed = 0, landingTimer = 0;
  float twistPhase = 0, twistFrequency = 0, twistAmplitude = 0;
  int motion = 0;
  float motionProgress = 0, motionStep = 0;
  float motionParams[7]{};
  int learnMask = 0;
  int learnFrames = 0;
  int requestedMotion = 0;
  float voiceMatch[8]{};
  float voiceMatchPrev[8]{};

};

}  // namespace pumo
