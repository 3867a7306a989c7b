#pragma once
// The analysis and the movement on their own, as the tick hands them their state: a pet made
// from a new record, the maps of one analyser, and the body, the hand and the parameters at
// their start values. The pet's responses follow each move the way the tick applies them.
#include <algorithm>
#include <vector>

#include "pet/store.h"
#include "tests/support/frames.h"
#include "tests/support/test_platform.h"
#include "vision/analysis.h"
#include "vision/movement.h"

namespace pumo::testing {

struct Scene {
  static constexpr int kWidth = 320, kHeight = 240;

  TestPlatform test;
  Pet pet{test.platform, NewPetRecord(test.platform)};
  MotionAnalyser analyser;
  // The values the debug panel's trackbars start at.
  MotionParams params{0.89f, 0.89f, 0.62f};
  Movement mover;
  PetBody body;
  Hand hand;
  // The voice heard: silence.
  float voiceBands[8]{};
  // Rough touches and strokes the moves found.
  int escapes = 0, touches = 0;
  MotionResult found;

  Scene() { analyser.Reset(kWidth, kHeight); }

  // One analysis of `work` as the working image.
  const MotionResult& Analyze(const Bitmap& work) {
    found = analyser.AnalyzeMotion(work, params, test.platform.rand);
    return found;
  }
  // One tick of movement on the ground, and the pet's response to it.
  MoveResult Move() {
    const MoveInput input{hand.heldFood.has_value(), pet.rec.fullness, pet.figure.motion};
    const MoveResult moved = mover.MovePet(body, Ground{analyser.envMap().data(), kWidth, kHeight},
                                           input, test.platform.rand);
    escapes += moved.roughTouch;
    touches += moved.strokeStrength > 0;
    ApplyMove(pet, moved, voiceBands);
    return moved;
  }

  int& Env(int x, int y) { return analyser.envMap()[static_cast<std::size_t>(y) * kWidth + x]; }
  void ClearEnv() { std::fill(analyser.envMap().begin(), analyser.envMap().end(), 0); }
  // Fills columns x0 .. x1 - 1 of rows y0 .. y1 - 1 of the ground with value.
  void FillEnv(int x0, int y0, int x1, int y1, int value) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) Env(x, y) = value;
  }
  // Puts the pet's foot on pixel (x, y), resting.
  void PlacePet(int x, int y) {
    body.x = (x + 0.5) / kWidth;
    body.y = (y + 0.5) / kHeight;
    body.motionState = BodyMotion::Resting;
    body.velocityX = 0;
    body.velocityY = 0;
  }
  int PetColumn() const { return static_cast<int>(kWidth * body.x); }
  int PetRow() const { return static_cast<int>(kHeight * body.y); }
};

}  // namespace pumo::testing
