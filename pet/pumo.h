#pragma once
// The pet: its persistent record, its run-time animation state and every operation on it.
#include <cstdint>
#include <stdexcept>
#include <string>

#include "base/numeric.h"
#include "base/platform.h"
#include "pet/record.h"

namespace pumo {

class Canvas;

// The save file exists but cannot be read; it must not be replaced by a new pet.
class SaveFileUnreadable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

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

class TPumo {
 public:
  // Loads the pet from savePath, or makes a new one (asking the platform for its name).
  // Throws SaveFileUnreadable when the file exists but cannot be read.
  TPumo(Platform& platform, std::string savePath);
  virtual ~TPumo();
  TPumo(const TPumo&) = delete;
  TPumo& operator=(const TPumo&) = delete;

  // --- record and file ---
  void LoadOrCreate();
  // Writes the record atomically over the file savePath names; when that is a symbolic link
  // the file it leads to is replaced and the link stays. The file keeps its permission bits (a
  // new one follows the umask). Returns false and fills error when it could not.
  bool Save(std::string* error = nullptr);
  // Save, telling the player through a message box when saving starts to fail.
  bool SaveReporting();
  // Whether the destructor writes the record (off for a pet that must not touch the file).
  bool saveOnDestroy = true;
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

  // --- drawing (advance the animation one frame) ---
  void DrawFigure(Canvas& canvas, int width, int height);
  void DrawMarks(Canvas& canvas, int width, int height);

  Platform& platform;

  int helpPending = 0;
  std::string savePath;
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

 private:
  bool lastSaveFailed_ = false;
  friend class TPumoTestAccess;
};

}  // namespace pumo
