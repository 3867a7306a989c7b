#pragma once
// The game's inner state that only tests, benchmarks and fuzzers read: what the last tick found
// and kept. The window never needs these, so they are not part of Game's interface.
#include <array>
#include <cstdint>

#include "game/game.h"

namespace pumo::testing {

struct GameProbe {
  // Whether the next tick opens the help (a new pet was made and no tick has run yet).
  static bool helpPending(const Game& g) { return g.helpPending_; }
  // The last 11 key codes (low bytes), oldest first; zeros until 11 keys have come.
  static const std::array<std::uint8_t, 11>& keyHistory(const Game& g) { return g.keyHistory_; }
  static const MotionAnalyser& motion(const Game& g) { return g.analyser_; }
  // The newest frame as the last tick copied it from the capture (the fallback picture without
  // one).
  static const Bitmap& frame(const Game& g) { return g.frame_; }
  // The capture source of the current chain (none after FreeCapture).
  static FrameSource* capture(const Game& g) { return g.decoder_.get(); }
  // Frame-difference level of the last analysis (what the level caption shows).
  static double motionLevel(const Game& g) { return g.motionLevel_; }
  // Steps the last CatchUp ran (a tick that ran any saves the pet).
  static long long lastCatchUpSteps(const Game& g) { return g.lastCatchUpSteps_; }
  // The microphone's history of octave bands.
  static const SpectrumHistory& spectrumHistory(const Game& g) { return g.spectrumHistory_; }
};

}  // namespace pumo::testing
