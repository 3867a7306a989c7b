// The pet's life: one minute step, and the catch-up after a year away.
#include <benchmark/benchmark.h>

#include "pet/pet.h"

namespace pumo {
namespace {

struct PetOnDefaultClock {
  PetOnDefaultClock() : platform(DefaultPlatform()) {
    pet = std::make_unique<Pet>(platform, NewPetRecord(platform));
  }
  Platform platform;
  std::unique_ptr<Pet> pet;
};

void BM_LifeStep(benchmark::State& state) {
  PetOnDefaultClock p;
  double t = p.pet->rec.lastStep;
  for (auto _ : state) {
    p.pet->LifeStep(t);
    t += 1.0 / 1440;
  }
}
BENCHMARK(BM_LifeStep);

// With the diary (arg 1) the catch-up also gathers the 8 760 hourly samples it hands to the
// diary's writer thread; the difference between the two is what the diary adds to the tick.
void BM_CatchUpOneYear(benchmark::State& state) {
  PetOnDefaultClock p;
  const PumoRecord start = p.pet->rec;
  double now = start.lastStep + 365;
  p.platform.now = [&now] { return now; };
  const bool diary = state.range(0) != 0;
  std::vector<DiarySample> hours;
  for (auto _ : state) {
    p.pet->rec = start;
    hours = {};  // a new batch each time, as the game hands each one away
    const long long steps = p.pet->CatchUp(diary ? &hours : nullptr);
    if (steps != 525600) state.SkipWithError("wrong number of steps");
    if (diary && hours.size() != 8760) state.SkipWithError("wrong number of hours");
  }
}
BENCHMARK(BM_CatchUpOneYear)->ArgName("diary")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pumo

BENCHMARK_MAIN();
