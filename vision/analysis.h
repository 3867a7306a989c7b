#pragma once
// The motion analysis of the working image. Each frame is compared with the one before, after
// both were normalised for brightness and contrast; the difference is smoothed over time into
// the difference map, and thresholded and smeared sideways into the ground map the pet stands
// on. The analyser owns the three maps and its scratch, so a steady run allocates nothing.
#include <cstdint>
#include <vector>

#include "base/bitmap.h"
#include "base/platform.h"
#include "base/scene.h"

namespace pumo {

// The debug panel's parameters that the analysis reads.
struct MotionParams {
  float param2 = 0;  // how much of the old difference map a still scene keeps; raised to 0.5
                     // by the analysis when lower, and kept so
  float param3 = 0;  // decay of the sideways smear per pixel
  float param4 = 0;  // threshold of the smear's input
};

// What one analysis found.
struct MotionResult {
  bool analysed = false;  // false: the picture or the maps did not have the working size
  double level = 0;       // frame-difference level after the noise gate (the debug panel shows it)
  double meanDiff = 0;    // (1 + sum of the difference map) / pixels, which scales its view
};

class MotionAnalyser {
 public:
  // Maps of width x height values, all zero (the previous frame as well: the first frame is
  // compared with black). The noise level outlives a reset, as it outlives a new capture chain.
  void Reset(int width, int height);
  // Frees the maps; Analyze does nothing until the next Reset.
  void Free();

  // Compares `work` (width x height) with the previous frame, which it then replaces, and
  // updates both maps. Draws the contrast sample from `rand`, one value per sample.
  MotionResult AnalyzeMotion(const Bitmap& work, MotionParams& params, RandSource& rand);

  // The ground without a camera: a floor strip of noise over the lower third's top 20 rows and,
  // unless a food is held, a square of noise under the hand. handScale is view pixels per
  // working pixel; the square reaches a third of the hand picture's size each way.
  void SimulateScene(const Hand& hand, double handScale, int handWidth, int handHeight,
                     RandSource& rand);

  int width() const { return width_; }
  int height() const { return height_; }
  // Three channel values per pixel of the last frame, normalised and scaled.
  const std::vector<int>& prevFrame() const { return prevFrame_; }
  const std::vector<int>& diffMap() const { return diffMap_; }
  const std::vector<int>& envMap() const { return envMap_; }
  // The ground as a scene sets it up by hand (tests, the simulated scene's callers).
  std::vector<int>& envMap() { return envMap_; }
  // The running mean of the frame level, which gates out sensor noise.
  double noiseLevel() const { return noiseLevel_; }
  // The scratch of one value per pixel, for the allocation test.
  const std::vector<int>& scratch() const { return scratch_; }

 private:
  int width_ = 0, height_ = 0;
  std::vector<int> prevFrame_, diffMap_, envMap_;
  double noiseLevel_ = 0;
  // One value per pixel, and a value range per stretch of the smear, kept between frames.
  std::vector<int> scratch_, smearBlocks_;
};

}  // namespace pumo
