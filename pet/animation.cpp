// The pet's animation, one frame at a time: the figure's motion elements, the shape of its coil,
// the spring and the motion schedule, then the signs around it. Values kept in the pet or in a
// disc are 32-bit floats: each formula is evaluated in double precision and rounded once, when
// it is stored, so a drop's edge or a fly's speed does not depend on an intermediate rounding.
// Random numbers are drawn in a fixed order (the figure's, then the mark's place, the tears, the
// flies and the wisps), which keeps a game replayable from its generator's seed.
#include "pet/animation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "base/datetime.h"
#include "base/stored_float.h"
#include "pet/pet.h"

namespace pumo {

namespace {

// The stretch as the figure uses it: within -1..1 (a value that is not a number stays one).
double ClampStretch(double stretch) {
  if (stretch < -1) return -1;
  if (stretch > 1) return 1;
  return stretch;
}

// 0 at t = 0, 1 at t = 1, smooth at both ends.
double Ease(double t) { return (1 - std::cos(kPi * t)) / 2; }

// Sort key: discs further back and lower are drawn first.
double DrawOrder(const FigureDisc& d) {
  return static_cast<double>(d.depth) - 0.2 * static_cast<double>(d.offsetY);
}

}  // namespace

Colour ContrastColour(Colour colour, float gain, float contrast) {
  const double g = gain, k = contrast;
  auto channel = [g, k](int c) { return std::clamp(RoundNear((1 - k) * 128 + c * g * k), 0, 255); };
  return MakeColour(channel(RedOf(colour)), channel(GreenOf(colour)), channel(BlueOf(colour)));
}

FigureProportions FigureProportionsOf(const Pet& pet) {
  const PumoRecord& r = pet.rec;
  FigureProportions f;
  const double root = std::sqrt(static_cast<double>(r.weight));
  const double rawStretch = pet.figure.stretch;  // the sizes use the stretch before it is clamped
  f.R = 20 * root * (rawStretch + 7) / 8 * (r.health + 2.5) / 3;
  f.R2 = 20 * root * (rawStretch + 3) / 4 * (r.moisture + 2.5) / 3;
  f.Rz = 0.2 * f.R;
  const double stretch = ClampStretch(pet.figure.stretch);
  f.turns = 3.5 * std::pow(2.0, -stretch);
  f.P = RoundNear((r.health * 20.0 + 10) * (stretch + 4) * 0.2);
  f.length = std::min(1.0, pet.figure.shownFullness * 1.5 + 0.2);
  f.T = f.P * f.turns;
  const double drawn = f.T * f.length;
  if (!(drawn == drawn)) {
    f.N = 10;  // not a number
    f.tip = 1;
  } else {
    f.N = TruncInt(drawn);
    f.tip = (drawn - f.N) * 0.5 + 0.5;
    if (f.N < 0) f.N = 10;
  }
  f.N = std::min(f.N, kMaxFigureDiscs);
  return f;
}

void StepAnimation(Pet& pet, const PetBody& body) {
  pet.figure.screenX = TruncInt(body.x * 320);
  pet.figure.screenY = TruncInt(body.y * 240);
  StepFigure(pet);
  StepMarks(pet);
}

void StepFigure(Pet& pet) {
  PumoRecord& r = pet.rec;
  FigureState& fig = pet.figure;

  // 1. Frame quantities, from the values as they stand at entry.
  const int timeOfDay = TimeOfDayMs(r.lastStep);
  const FigureProportions f = FigureProportionsOf(pet);
  Set(fig.stretch, ClampStretch(fig.stretch));
  Set(fig.shownFullness, 0.99 * fig.shownFullness + 0.01 * r.fullness);
  double gain = (r.temperature - 30.0) / 6;
  const double g = f.turns * (1.0 / 70) + 0.15;
  Add(fig.wavePhase, fig.waveSpeed);
  Set(fig.waveSpeed, fig.waveSpeed * 0.9);

  // 2. Motion elements.
  const double p = fig.motionProgress;
  if (fig.motion & 1) {  // sway
    const double a = fig.motionParams[0];
    fig.screenX += RoundNear((1 - std::cos(2 * kPi * p)) * (a - 0.5) * 10);
    Add(fig.wavePhase, (a - 0.5) * 0.2);
    if (p == 0) Add(fig.stretchSpeed, (a - 0.5) * 0.2);
  }
  if (fig.motion & 2) {  // turn
    const double b = fig.motionParams[1];
    Add(fig.wavePhase, std::sin(kPi * p) * (b - 0.5) * 2);
    if (p == 0) Add(fig.stretchSpeed, (b - 0.5) * 0.2);
  }
  if ((fig.motion & 4) && fig.landingTimer == 0) {  // hop
    const double c = fig.motionParams[2];
    if (p == 0) {
      Add(fig.stretchSpeed, 0.25 * c + 0.1);
    } else if (0.5 * c + r.restStretch > fig.stretch) {
      Set(fig.landingSpeed, 50.0 * fig.stretchSpeed);
      Set(fig.landingTimer, -0.01);
      Set(fig.stretchSpeed, fig.stretchSpeed * 0.5);
    }
  }
  if (fig.motion & 8) {  // grow or shrink
    const double d = fig.motionParams[3];
    if (p < 0.5) Add(fig.sizeScale, (std::pow(4.0, 2 * d - 1) - fig.sizeScale) * 0.05);
    else Add(fig.sizeScale, (1 - static_cast<double>(fig.sizeScale)) * 0.2);
    gain = gain / fig.sizeScale;
    fig.screenY += RoundNear(2.0 * fig.sizeScale);
  }
  if (fig.motion & 16) {  // twist
    const double k = fig.motionParams[4] - 0.5;
    Set(fig.twistAmplitude, 2 * std::fabs(k) * std::sin(kPi * p));
    Set(fig.twistFrequency, std::fabs(k));
    Add(fig.twistPhase, k / 3);
  }

  // 3. The hop's flight is not drawn; only the squash of the landing shows.
  if (fig.landingTimer < 0) {
    Add(fig.landingTimer, fig.landingSpeed);
    Add(fig.landingSpeed, 2);
    if (fig.landingTimer > 0) {
      Add(fig.stretchSpeed, 0.02 * fig.landingSpeed);
      fig.landingTimer = 0;
      fig.landingSpeed = 0;
    }
  }

  // 4.-5. The discs, from the bottom up. The array is fixed in size, so no frame can fail to
  // get its discs.
  std::array<FigureDisc, kMaxFigureDiscs>& discs = fig.discs;
  const int n = f.N;
  fig.discCount = n;
  const double P = f.P, T = f.T;
  double h = 0;
  for (int i = 0; i < n; ++i) {
    FigureDisc& d = discs[static_cast<std::size_t>(i)];
    const double u = i / T;
    const double turn = 2 * kPi * i / P;
    const double theta = turn + fig.wavePhase;
    const double phi = turn * fig.twistFrequency + fig.twistPhase;
    double diameter = (1 - u * u) * fig.sizeScale * f.R;
    if (i == n - 1) diameter *= f.tip;
    Set(d.diameter, diameter);
    Set(d.offsetX, (0.5 * std::cos(kPi * u) + 0.5) *
                       (std::cos(theta) + fig.twistAmplitude * std::cos(phi)) * fig.sizeScale *
                       f.R2);
    Set(d.offsetY, -h);
    Set(d.depth,
        (-std::sin(theta) - fig.twistAmplitude * std::sin(phi)) * fig.sizeScale * f.Rz * (1 - u));
    d.colour = ContrastColour(r.bodyColour, static_cast<float>((2 * g * u + 1 - g) * gain),
                              static_cast<float>(r.anger + 1.0));
    const double c = std::cos(theta);
    Set(d.splitAngle, c >= 0 ? kPi + kPi / 4 * c : kPi);
    const double u2 = u * u, u4 = u2 * u2;
    h += (3 * u4 * u4 + 0.5 * u + 0.5) * d.diameter / P;
  }
  const double V = h;

  // 6. Motions of the whole coil.
  if (fig.motion & 32) {  // flip: sink flat, stand on the tip, hold, and come back upright
    for (int i = 0; i < n; ++i) {
      float& y = discs[static_cast<std::size_t>(i)].offsetY;
      if (p < 0.2) Set(y, y * Ease(1 - 5 * p));
      else if (p < 0.4) Set(y, Ease(5 * (p - 0.2)) * (-V - y));
      else if (p < 0.6) Set(y, -V - y);
      else if (p < 0.8) Set(y, Ease(1 - 5 * (p - 0.6)) * (-V - y));
      else Set(y, y * Ease(5 * (p - 0.8)));
    }
  }
  if (fig.motion & 64) {  // stretch up
    const double factor = 1 + std::pow(4.0, fig.motionParams[6]) * (1 - std::cos(2 * kPi * p)) / 2;
    for (int i = 0; i < n; ++i) {
      float& y = discs[static_cast<std::size_t>(i)].offsetY;
      Set(y, y * factor);
    }
  }

  // 7. Back to front, as they are drawn: a stable insertion sort, which is quick on the nearly
  // sorted coil.
  for (int i = 1; i < n; ++i) {
    const FigureDisc moving = discs[static_cast<std::size_t>(i)];
    const double key = DrawOrder(moving);
    int j = i - 1;
    while (j >= 0 && DrawOrder(discs[static_cast<std::size_t>(j)]) > key) {
      discs[static_cast<std::size_t>(j + 1)] = discs[static_cast<std::size_t>(j)];
      --j;
    }
    discs[static_cast<std::size_t>(j + 1)] = moving;
  }

  // The shape is kept; what follows moves the animation on for the next frame.

  // 8. The spring.
  if (!(fig.motion & 8)) Set(fig.sizeScale, (fig.sizeScale + 2.0) / 3);
  Add(fig.stretchSpeed, -(fig.stretch - static_cast<double>(r.restStretch)) * 0.1);
  Add(fig.stretch, fig.stretchSpeed);
  Set(fig.stretchSpeed, fig.stretchSpeed * 0.9);
  if (RoundNear(fig.stretch * 50.0) == RoundNear(r.restStretch * 50.0)) {
    // A little spontaneous stretch now and then, more often in a happy pet.
    const int chance = pet.platform.random(500);
    if (r.happiness * 5.0 > chance) fig.stretchSpeed = -0.02f;
  }

  // 9. The window in which a stroke teaches the current voice to the last motion.
  if (fig.learnMask > 0) {
    fig.learnFrames -= 1;
    if (fig.learnFrames <= 0) fig.learnMask = 0;
  }

  // 10. The motion schedule.
  auto drawParams = [&pet, &fig] {
    for (float& param : fig.motionParams) Set(param, pet.platform.random(101) * 0.01);
  };
  if (fig.motion > 0) {
    Add(fig.motionProgress, fig.motionStep);
    if (fig.motionProgress > 1) {
      if (pet.platform.random(10) < 7) {
        fig.motion = 0;
      } else {
        fig.motionProgress = 0;
        if (pet.platform.random(10) < 5) drawParams();
      }
    }
  } else {
    const bool danceHour = timeOfDay >= 3600000 && timeOfDay <= 7199999;
    bool start = fig.requestedMotion != 0 || pet.debugMode != 0;
    if (!start) start = r.happiness * 10.0 > pet.platform.random(5000);
    if (!start)
      start = danceHour && r.happiness >= 0.8 && r.anger > 0.8 && r.danceStage == 2 &&
              r.danceLevel > 35;
    if (!start)
      start = danceHour && r.happiness >= 0.8 && r.danceStage == 2 && pet.platform.random(50) == 0;
    if (start) {
      if (fig.requestedMotion != 0) {
        fig.motion = fig.requestedMotion;
        fig.requestedMotion = 0;
      } else {
        fig.motion = pet.platform.random(128);
        // A heavier pet can combine more elements.
        if (pet.debugMode == 0) fig.motion >>= std::clamp(TruncInt(9 - 3.0 * r.weight), 0, 6);
      }
      fig.learnMask = fig.motion;
      fig.learnFrames = 200;
      Set(fig.motionStep, 1.0 / (pet.platform.random(30) + 20));
      drawParams();
      fig.motionProgress = 0;
    }
  }
}

void StepMarks(Pet& pet) {
  const PumoRecord& r = pet.rec;
  MarksState& marks = pet.marks;
  const std::uint32_t t = pet.platform.milliseconds();
  marks.steppedAt = t;

  // 1. The place of the mark and of the note moves every two seconds.
  const int slot = static_cast<int>(t / 2000);
  if (slot != marks.angerMarkSlot) {
    marks.angerMarkX = pet.figure.screenX + pet.platform.random(50);
    marks.angerMarkY = pet.figure.screenY - 25 - pet.platform.random(25);
    marks.angerMarkSlot = slot;
  }

  // 2. Tears, while the mood shows them: drops fly off to both sides in parabolas, growing as
  // they fall, and start again beside the pet once they have fallen out of the picture.
  if (!(r.anger > 0.5) && TruncInt(r.happiness * 5.0) == 0) {
    for (int k = 0; k < 10; ++k) {
      Tear& d = marks.tears[k];
      Add(d.x, d.vx);
      Add(d.vy, 1);
      Add(d.y, d.vy);
      Add(d.size, 0.1);
      if (d.y > 240) {
        Set(d.y, pet.figure.screenY - pet.platform.random(40));
        Set(d.vy, -8 - 0.05 * pet.platform.random(100));
        Set(d.vx, 2 + 0.04 * pet.platform.random(101));
        if (k < 5) {
          Set(d.vx, -d.vx);
          Set(d.x, pet.figure.screenX - pet.platform.random(40));
        } else {
          Set(d.x, pet.figure.screenX + pet.platform.random(40));
        }
        d.size = 1;
      }
    }
  }

  // 3. Flies, each steered toward +-20 units per frame so it overshoots its aim and swings
  // around it. The count is held to the table, whatever a damaged record says.
  const int flyCount = std::clamp(r.flyCount, 0, static_cast<int>(std::size(marks.flies)));
  for (int k = 0; k < flyCount; ++k) {
    Fly& fly = marks.flies[k];
    if (pet.platform.random(20) == 0) {
      Set(fly.targetX, pet.figure.screenX - 50 + pet.platform.random(100));
      Set(fly.targetY, pet.figure.screenY - 75 + pet.platform.random(100));
    }
    const double vx = fly.vx, vy = fly.vy;
    if (fly.x < fly.targetX) Add(fly.vx, (20 - vx) * 0.05);
    else Add(fly.vx, -(vx + 20) * 0.05);
    if (fly.y < fly.targetY) Add(fly.vy, (20 - vy) * 0.05);
    else Add(fly.vy, -(vy + 20) * 0.05);
    Add(fly.x, fly.vx);
    Add(fly.y, fly.vy);
  }

  // 4. Smell wisps: wavy lines that grow upward from near the pet, then shrink from below
  // while drifting up. At most the five of the table, whatever a damaged record says. Each is
  // shown as it is after a restart and before it moves on.
  const int wisps =
      std::clamp(RoundNear(r.smell * 7.0) - 2, 0, static_cast<int>(std::size(marks.smellWisps)));
  marks.shownWispCount = wisps;
  for (int k = 0; k < wisps; ++k) {
    SmellWisp& wisp = marks.smellWisps[k];
    if (wisp.start > wisp.length) {
      Set(wisp.x, pet.figure.screenX - 25 + pet.platform.random(50));
      Set(wisp.y, pet.figure.screenY - 50 + pet.platform.random(50));
      Set(wisp.phase, 2 * kPi * pet.platform.random(100) * 0.01);
      wisp.start = 0;
      wisp.end = 1;
      wisp.length = 30 + pet.platform.random(40);
    }
    marks.shownWisps[k] = wisp;
    Add(wisp.y, -0.5);
    Add(wisp.phase, 0.1);
    if (wisp.end < wisp.length) wisp.end += 1;
    else wisp.start += 1;
  }
}

}  // namespace pumo
