// The pet's life, one step per simulated minute. Stats are 32-bit floats: every formula is
// evaluated in double precision and rounded to float when it is stored, and thresholds compare
// the widened float with a double constant.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "base/stored_float.h"
#include "pet/pet.h"

namespace pumo {

int ColourDistance(Colour a, Colour b) {
  return std::abs(RedOf(a) - RedOf(b)) + std::abs(GreenOf(a) - GreenOf(b)) +
         std::abs(BlueOf(a) - BlueOf(b));
}

Colour StepColourToward(Colour a, Colour b) {
  const int n = ColourDistance(a, b) / 60 + 1;
  int c[3] = {RedOf(a), GreenOf(a), BlueOf(a)};
  const int t[3] = {RedOf(b), GreenOf(b), BlueOf(b)};
  for (int k = 0; k < 3; ++k) {
    // Moving n units toward the target, stopping there.
    if (c[k] < t[k]) c[k] = std::min(t[k], c[k] + n);
    else if (c[k] > t[k]) c[k] = std::max(t[k], c[k] - n);
  }
  return MakeColour(c[0], c[1], c[2]);
}

Colour BlendColour(Colour a, Colour b, double f) {
  auto channel = [f](int ca, int cb) {
    return std::clamp(RoundNear(ca * (1 - f) + cb * f), 0, 255);
  };
  return MakeColour(channel(RedOf(a), RedOf(b)), channel(GreenOf(a), GreenOf(b)),
                    channel(BlueOf(a), BlueOf(b)));
}

namespace {

// Lower bound, then upper bound; a NaN is not >= the bound and so becomes it.
inline void Clamp(float& v, float lower, float upper) {
  if (!(v >= lower)) v = lower;
  if (v > upper) v = upper;
}

constexpr double kPerDay43200 = 1.0 / 43200;
constexpr double kPerDay86400 = 1.0 / 86400;
constexpr double k2400 = 1.0 / 2400;
constexpr double k518400 = 1.0 / 518400;
constexpr double k10080 = 1.0 / 10080;
constexpr double k1440 = 1.0 / 1440;
constexpr double k4320 = 1.0 / 4320;
constexpr double k14400 = 1.0 / 14400;
constexpr double k259200 = 1.0 / 259200;
constexpr double k768 = 1.0 / 768;
constexpr double k28800 = 1.0 / 28800;
constexpr double kTwoPi = 6.283185307179586;

// A catch-up never simulates more than twenty years, so a damaged or absurd time stamp costs
// seconds, not hours.
constexpr long long kMaxCatchUpSteps = 20LL * 36525 * 1440 / 100;

}  // namespace

void ClampStats(PumoRecord& rec) {
  const float inf = std::numeric_limits<float>::infinity();
  Clamp(rec.fullness, 0, 1);
  Clamp(rec.moisture, 0, 1);
  Clamp(rec.health, 0, 1);
  Clamp(rec.smell, 0, 1);
  Clamp(rec.weight, 0.5f, inf);
  Clamp(rec.sickness, 0, 1);
  Clamp(rec.happiness, 0, 1);
  Clamp(rec.loneliness, 0, 1);
  Clamp(rec.anger, 0, 1);
}

void Pet::ClampStats() { pumo::ClampStats(rec); }

namespace {

DiarySample SampleOf(const PumoRecord& r, long long hour, double t) {
  DiarySample s;
  s.hour = hour;
  s.time = t;
  s.weight = r.weight;
  s.fullness = r.fullness;
  s.moisture = r.moisture;
  s.health = r.health;
  s.sickness = r.sickness;
  s.smell = r.smell;
  s.happiness = r.happiness;
  s.loneliness = r.loneliness;
  s.anger = r.anger;
  s.flyCount = r.flyCount;
  s.bodyColour = r.bodyColour;
  return s;
}

}  // namespace

long long Pet::CatchUp(std::vector<DiarySample>* hours) {
  const double now = platform.now();
  // A time stamp that is not a number counts as now.
  if (!std::isfinite(rec.lastStep)) {
    rec.lastStep = now;
    return 0;
  }
  // Minute numbers in 64 bits; a stamp beyond any sensible date is held to the range the
  // arithmetic can take, which the step cap below then limits further.
  const double limit = 1e15;
  const long long m0 = static_cast<long long>(std::clamp(rec.lastStep * 1440, -limit, limit));
  const long long m1 = static_cast<long long>(std::clamp(now * 1440, -limit, limit));
  if (m0 == m1) return 0;
  long long steps = m1 > m0 ? m1 - m0 : 0;
  double first = rec.lastStep;
  if (steps > kMaxCatchUpSteps) {
    // Live the most recent twenty years of a longer absence.
    first = rec.lastStep + static_cast<double>(steps - kMaxCatchUpSteps) / 1440;
    steps = kMaxCatchUpSteps;
  }
  if (hours == nullptr) {
    for (long long i = 0; i < steps; ++i) LifeStep(first + static_cast<double>(i) * (1.0 / 1440));
  } else {
    // Step i lives minute m1 - steps + i; the birthday's own minute is the first step of the
    // life, so the step of minute m is step number m - born + 1, and every 60th completes an
    // hour. Counted in whole minutes, so rounding never makes an hour come twice or not at all.
    const long long born =
        std::isfinite(rec.birthday)
            ? static_cast<long long>(std::clamp(rec.birthday * 1440, -limit, limit))
            : m1;
    const long long firstStep = m1 - steps - born + 1;
    hours->reserve(hours->size() + static_cast<std::size_t>(steps / 60 + 1));
    for (long long i = 0; i < steps; ++i) {
      const double t = first + static_cast<double>(i) * (1.0 / 1440);
      LifeStep(t);
      const long long n = firstStep + i;
      if (n > 0 && n % 60 == 0) hours->push_back(SampleOf(rec, n / 60, t));
    }
  }
  rec.lastStep = now;
  return steps;
}

void Pet::LifeStep(double t) {
  PumoRecord& r = rec;
  // 1. Moisture from food.
  if (r.moistureSteps > 0) {
    Add(r.moisture, r.moistureRate);
    r.moistureSteps -= 1;
  }
  // 2. Body colour drifts toward the target.
  r.bodyColour = StepColourToward(r.bodyColour, r.targetColour);
  // 3. Health from food.
  if (r.healthSteps > 0) {
    Add(r.health, r.healthRate);
    r.healthSteps -= 1;
  }
  // 4. Health from moisture.
  Add(r.health, (1 - 4 * std::fabs(static_cast<double>(r.moisture) - 0.5)) * kPerDay43200);
  // 5. Health from colour.
  Add(r.health, -(ColourDistance(r.bodyColour, 0x00000080) * k768 * k259200));
  // 6. Health drift.
  if (r.healthDeclining == 0) Add(r.health, kPerDay43200);
  else Add(r.health, -kPerDay86400);
  // 7. Smell from food; an angry or wet pet picks up smell faster.
  if (r.smellSteps > 0) {
    if (r.smellRate > 0)
      Add(r.smell, static_cast<double>(r.smellRate) *
                       (1 + static_cast<double>(r.anger) + static_cast<double>(r.moisture)));
    else Add(r.smell, r.smellRate);
    r.smellSteps -= 1;
  }
  // 8. Digestion.
  if (r.fullness > 0) {
    Add(r.fullness, -k2400);
    Add(r.weight, (3 - 0.3 * static_cast<double>(r.weight)) * k518400);
  } else {
    Add(r.weight, -k518400);
  }
  // 9. Flies eat.
  Add(r.weight, -(r.flyCount * 0.02 * k518400));
  // 10.-11. Loneliness grows and makes unhappy.
  Add(r.loneliness, k10080);
  Add(r.happiness, -(static_cast<double>(r.loneliness) * k1440));
  // 12. Too few flies.
  const double w = r.weight;
  if (2 * w > r.flyCount) Add(r.loneliness, (1 - r.flyCount / (2 * w)) * k10080);
  // 13. Too many flies.
  if (8 * static_cast<double>(r.weight) >= r.flyCount) Add(r.anger, -k4320);
  else Add(r.anger, (r.flyCount / (8 * static_cast<double>(r.weight)) - 1) * k1440);
  // 14. Sickness.
  Add(r.sickness, (0.4 - static_cast<double>(r.health)) * k14400);
  Add(r.sickness, static_cast<double>(r.anger) * k518400);
  Add(r.sickness, static_cast<double>(r.loneliness) * k518400);
  Add(r.sickness, (0.4 - static_cast<double>(r.happiness)) * k259200);
  // 15. Sick.
  if (r.sickness > 0.8) Add(r.weight, -kPerDay86400);
  // 16. The 28-day mood cycle counted from the birth.
  const double d = t - r.birthday;
  Add(r.happiness, std::sin(kTwoPi * d / 28) * kPerDay43200);
  // 17. Mood noise.
  Add(r.happiness, (platform.random(5) - 2) * k28800);
  // 18. Flies follow the smell.
  const int target =
      RoundNear(static_cast<double>(r.weight) * 5 * (1 + static_cast<double>(r.smell)));
  const int roll = platform.random(2880);
  if (roll < std::abs(static_cast<long long>(r.flyCount) - target)) {
    if (target < r.flyCount) r.flyCount -= 1;
    else if (r.flyCount < 50) r.flyCount += 1;
  }
  // 19.
  ClampStats();
}

}  // namespace pumo
