// The pet's movement on the ground map. Every random draw and every rounding happens in the
// order the rules give; the pet's responses come afterwards, through ApplyMove.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "base/numeric.h"
#include "vision/movement.h"

namespace pumo {

namespace {

int RowMaximum(const int* row, int w) {
  int top = row[0];
  for (int x = 1; x < w; ++x) top = row[x] > top ? row[x] : top;
  return top;
}

std::size_t CountValue(const int* row, int w, int value) {
  std::size_t count = 0;
  for (int x = 0; x < w; ++x) count += row[x] == value;
  return count;
}

}  // namespace

MoveResult Movement::MovePet(PetBody& body, const Ground& ground, const MoveInput& input,
                             RandSource& rnd) {
  MoveResult result;
  const int w = ground.width, h = ground.height;
  if (w <= 0 || h <= 0 || ground.values == nullptr) return result;
  double& petX = body.x;

  // Position in pixels; the column is held inside the picture, the row is not.
  int px = TruncInt(w * petX);
  const int py = TruncInt(h * body.y);
  if (px < 0) {
    px = 0;
    petX = 0;
  } else if (px >= w) {
    px = w - 1;
    petX = static_cast<double>(w - 1) / w;
  }

  // Resting may take off or fall, and a fall may land or carry the pet below the picture, so
  // each part sees what the one before it left.
  if (body.motionState != BodyMotion::Airborne) Rest(body, ground, px, py, input, rnd, result);
  if (body.motionState == BodyMotion::Airborne) Fly(body, ground, px, input, result);
  if (body.y > 1.3) ReEnter(body, ground, rnd, result);
  return result;
}

void Movement::Rest(PetBody& body, const Ground& ground, int px, int py, const MoveInput& input,
                    RandSource& rnd, MoveResult& result) {
  const int w = ground.width, h = ground.height;
  const int* env = ground.values;
  auto at = [env, w](int x, int y) { return env[static_cast<std::size_t>(y) * w + x]; };
  double& petX = body.x;
  double& petY = body.y;
  double& velocityX = body.velocityX;
  int& velocityY = body.velocityY;
  BodyMotion& motionState = body.motionState;
  const bool holdsFood = input.holdsFood;
  // The figure's stretch shows each take-off.
  std::optional<float>& stretch = result.stretchSpeed;

  // Is there ground under the foot?
  velocityY = 0;
  motionState = BodyMotion::Resting;
  int v = 0;
  if (py >= h || py < 0 || (v = at(px, py)) < 128) {
    // Falling, with a drift of -1 .. 1 pixel per tick.
    motionState = BodyMotion::Airborne;
    velocityX = ((rnd() % 11) - 5) * 0.2 / w;
    return;
  }
  // Creep up to two pixels sideways and four upward toward more motion.
  const int dx = (rnd() % 5) - 2;
  const int dy = (rnd() % 5) - 4;
  const int cx = px + dx, cy = py + dy;
  if (cx >= 0 && cx < w && cy >= 0 && cy < h && at(cx, cy) > v) {
    petX += static_cast<double>(dx) / w;
    petY += static_cast<double>(dy) / h;
    motionState = BodyMotion::Creeping;
  }

  // Probes above the tick-start position: the head 40 rows up, the body 20 rows up.
  const int head = py - 40 >= 0 ? at(px, py - 40) : 0;
  const int bodyValue = py - 20 >= 0 ? at(px, py - 20) : 0;

  // A jump search (spontaneous, for food, or away from a rough hand) or a stroke check.
  bool spontaneous = false;
  if (motionState == BodyMotion::Resting) {
    const bool now = rnd() % 100 == 0;
    const bool hungry = holdsFood && static_cast<double>(input.fullness) < 0.9;
    spontaneous = (now || hungry) && input.figureMotion == 0;
  }
  const bool rough = head > 38.4;
  if (spontaneous || rough) {
    int threshold = v;
    if (rough) {
      threshold = -1;
      result.roughTouch = true;
    }
    if (holdsFood) threshold = 0;
    for (int k = 0; k < 30; ++k) {
      const int tx = rnd() % w;
      const int ty = rnd() % h;
      if (at(tx, ty) <= threshold) continue;
      motionState = BodyMotion::Airborne;
      if (ty < py) {
        // Up to a place above: a jump just high enough, over the rise plus three ticks.
        velocityY = TruncInt(-std::sqrt(2.0 * (py - ty) + 9));
        velocityX = (static_cast<double>(tx) / w - petX) / (3 - velocityY);
        if (input.figureMotion == 0) stretch = static_cast<float>(velocityY * 0.03125);
        break;
      }
      // Down to a place at or below: a hop, timed to reach the row on the way down. A
      // later sample may still replace it.
      velocityY = -3 - (rnd() % 6);
      const int ticks = TruncInt(
          std::sqrt(static_cast<double>(velocityY) * velocityY + 2.0 * (ty - py)) - velocityY);
      velocityX = (static_cast<double>(tx) / w - petX) / ticks;
      if (input.figureMotion == 0) stretch = static_cast<float>(velocityY * 0.03125);
    }
  } else {
    // A gentle change of the motion at the body since the last check is a stroke.
    const long long d = std::llabs(static_cast<long long>(bodyValue) - lastHeadValue_);
    if (d > 2.56) {
      const long long strength = d / 2 + 1;
      result.strokeStrength = static_cast<int>(std::min<long long>(strength, INT_MAX));
    }
  }
  lastHeadValue_ = bodyValue;
}

void Movement::Fly(PetBody& body, const Ground& ground, int px, const MoveInput& input,
                   MoveResult& result) {
  const int w = ground.width, h = ground.height;
  const int* env = ground.values;
  auto at = [env, w](int x, int y) { return env[static_cast<std::size_t>(y) * w + x]; };
  double& petX = body.x;
  double& petY = body.y;
  const double& velocityX = body.velocityX;
  int& velocityY = body.velocityY;
  // The figure's stretch shows each landing.
  std::optional<float>& stretch = result.stretchSpeed;

  bool landed = false;
  if (velocityY > 0) {
    // Falling one pixel at a time, so no ledge is passed over.
    const int steps = velocityY;
    for (int k = 0; k < steps; ++k) {
      petY += 1.0 / h;
      petX += velocityX / velocityY;
      const int py = TruncInt(h * petY);
      if (px >= 4 && px < w - 4 && py >= 0 && py + 1 < h && at(px, py + 1) > 128) {
        if (input.figureMotion == 0) stretch = static_cast<float>(velocityY * 0.03125);
        velocityY = 0;
        body.motionState = BodyMotion::Resting;
        landed = true;
        break;
      }
    }
  } else {
    petX += velocityX;
    petY += static_cast<double>(velocityY) / h;
  }
  if (!landed) ++velocityY;
}

void Movement::ReEnter(PetBody& body, const Ground& ground, RandSource& rnd, MoveResult& result) {
  const int w = ground.width, h = ground.height;
  const int* env = ground.values;
  double& velocityX = body.velocityX;
  int& velocityY = body.velocityY;

  // From well below the picture, leap onto the highest strong place.
  body.y = 1.3;
  velocityY = 0;
  const int py = TruncInt(h * 1.3);
  // Cells of 154 and more (above 153.6) score (H - row) * value, in 64 bits: a map value can
  // be large enough to leave the int range. Within a row the largest value scores most, so
  // the best score comes from the row maxima, and a row's ties are its cells holding
  // best / (H - row) exactly.
  long long best = -1;
  for (int y = 0; y < h; ++y) {
    const int top = RowMaximum(env + static_cast<std::size_t>(y) * w, w);
    if (top >= 154) best = std::max(best, static_cast<long long>(h - y) * top);
  }
  auto tiedValue = [&](int y) -> long long {
    const long long weight = h - y;
    if (best < 0 || best % weight != 0) return -1;
    const long long value = best / weight;
    return value >= 154 && value <= std::numeric_limits<int>::max() ? value : -1;
  };
  std::size_t ties = 0;
  for (int y = 0; y < h; ++y) {
    const long long value = tiedValue(y);
    if (value >= 0)
      ties += CountValue(env + static_cast<std::size_t>(y) * w, w, static_cast<int>(value));
  }
  if (ties == 0) return;
  // The tie of that rank in index order.
  std::size_t pick = static_cast<std::size_t>(rnd()) % ties;
  std::size_t cell = 0;
  for (int y = 0; y < h; ++y) {
    const long long value = tiedValue(y);
    if (value < 0) continue;
    const int* row = env + static_cast<std::size_t>(y) * w;
    const std::size_t here = CountValue(row, w, static_cast<int>(value));
    if (pick >= here) {
      pick -= here;
      continue;
    }
    for (int x = 0; x < w; ++x) {
      if (row[x] != value) continue;
      if (pick == 0) {
        cell = static_cast<std::size_t>(y) * w + x;
        break;
      }
      --pick;
    }
    break;
  }
  const int ty = static_cast<int>(cell / w);
  const int tx = static_cast<int>(cell % w);
  body.motionState = BodyMotion::Airborne;
  velocityY = TruncInt(-std::sqrt(2.0 * (py - ty) + 9) - 1);
  velocityX = (static_cast<double>(tx) / w - body.x) / (3 - velocityY);
  // The leap back shows as a stretch, whatever the figure is doing.
  result.stretchSpeed = static_cast<float>(velocityY * 0.02);
}

void ApplyMove(Pet& pet, const MoveResult& result, const float* voiceBands) {
  if (result.roughTouch) pet.RespondRoughTouch();
  if (result.stretchSpeed) pet.figure.stretchSpeed = *result.stretchSpeed;
  if (result.strokeStrength > 0) pet.RespondStroke(result.strokeStrength, voiceBands);
}

}  // namespace pumo
