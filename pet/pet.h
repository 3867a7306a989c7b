#pragma once
// The pet: its persistent record, its run-time animation state and every operation on it. It is
// made from a record; the store (pet/store.h) reads and writes the record's file.
#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/diary.h"
#include "base/numeric.h"
#include "base/platform.h"
#include "pet/record.h"
#include "pet/reports.h"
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

// One disc of the coil in the frame last stepped (working-image units).
struct FigureDisc {
  float offsetX;  // from screenX
  float offsetY;  // from screenY, negative = up
  float depth;    // added to the vertical position, positive = nearer the viewer
  float diameter;
  Colour colour;     // the upper, lit sector
  float splitAngle;  // direction of the boundary between the lit and the dark sector
};

// Far more discs than any pet in its ranges has (at most 126): a damaged record (weight,
// health or stretch not a number, infinite or huge) cannot make the figure allocate or draw
// an absurd number of discs.
constexpr int kMaxFigureDiscs = 256;

// The figure's animation state, in working-image units and figure units.
struct FigureState {
  int screenX = 0, screenY = 0;  // the foot, where the figure is drawn this frame
  float wavePhase = 0, waveSpeed = 0;
  float sizeScale = 1;
  float shownFullness = 0;  // the fullness the coil's length shows, easing toward the record's
  float stretch = 0, stretchSpeed = 0;
  float landingSpeed = 0, landingTimer = 0;
  float twistPhase = 0, twistFrequency = 0, twistAmplitude = 0;
  int motion = 0;  // bits of the motion elements running; 0: none
  float motionProgress = 0, motionStep = 0;
  float motionParams[7]{};
  int learnMask = 0;        // motion bits a stroke teaches the current voice to
  int learnFrames = 0;      // frames left in which a stroke teaches
  int requestedMotion = 0;  // motion bits asked for (voice, keys), started at the next frame
  // The coil as the last step shaped it, sorted back to front: what is drawn until the next
  // step. The step moves the spring and the schedule on after shaping it, so the shape cannot
  // be worked out again from the values above.
  std::array<FigureDisc, kMaxFigureDiscs> discs{};
  int discCount = 0;
};

struct MarksState {
  int angerMarkX = 0, angerMarkY = 0, angerMarkSlot = 0;
  Tear tears[10]{};
  Fly flies[50]{};
  SmellWisp smellWisps[5]{};
  // The platform's milliseconds at the last step: the throb of the anger mark and the note's
  // climb are drawn at that moment.
  std::uint32_t steppedAt = 0;
  // The wisps as the last step showed them: each is drawn where it was before the step moved
  // it on for the next frame.
  SmellWisp shownWisps[5]{};
  int shownWispCount = 0;
};

struct VoiceState {
  float voiceMatch[8]{};
  float voiceMatchPrev[8]{};
};

int ColourDistance(Colour a, Colour b);
Colour StepColourToward(Colour a, Colour b);
Colour BlendColour(Colour a, Colour b, double f);
// Holds each stat of the record within its range (weight at least 0.5, the others 0..1).
void ClampStats(PumoRecord& record);

class Pet {
 public:
  // The pet of the record at rest: the figure unstretched beyond the record's rest stretch,
  // showing the record's fullness, no motion; the flies are placed with four draws each from
  // platform.random.
  Pet(Platform& platform, const PumoRecord& record);
  Pet(const Pet&) = delete;
  Pet& operator=(const Pet&) = delete;

  // The name as UTF-8 text.
  std::string Name() const;

  // --- life (one step per simulated minute) ---
  // Lives the minutes from the record's lastStep up to now (at most the latest twenty years) and
  // returns the number of steps run. With `hours`, appends the diary's sample after every step
  // that completes an hour of life (see DiarySample::hour); steps before the birthday's minute
  // give none.
  long long CatchUp(std::vector<DiarySample>* hours = nullptr);
  void LifeStep(double t);
  void ClampStats();

  // --- handling and voice ---
  void RespondRoughTouch();
  void RespondStroke(int strength, const float* voiceBands);
  // Returns the motion bits the voice asked for when the pet recognised one and answers it
  // (they are requested for the next frame), 0 otherwise.
  int RespondVoice(const float* voiceBands);

  // --- feeding and reports ---
  // Feeds the food of that index (none for any other index) unless the pet is full; returns
  // the OK box that tells which, for the window to show.
  std::optional<Notice> Feed(int foodIndex);
  // What the observation tells of the pet now; changes nothing.
  Observation Observe() const;
  // The examination: clamps the stats (ClampStats) and reports them with at most two advice
  // blocks. The window asks ExaminationQuestion first and calls this only after an OK.
  Examination Examine();

  Platform& platform;

  // The persistent record: what the store saves.
  PumoRecord rec{};
  // The figure's animation and its motions: advanced by StepFigure each frame; the responses,
  // the movement and the keys nudge it (a flinch, a jump's stretch, a requested motion).
  FigureState figure;
  // The signs around the figure; StepMarks alone moves them.
  MarksState marks;
  // How well the voice heard last matched each pattern; RespondVoice alone writes it.
  VoiceState voice;
  // The debug mode of the access code and the debug panel: motions start one after another.
  int debugMode = 0;
};

}  // namespace pumo
