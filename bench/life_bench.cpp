// The pet's life: one minute step, and the catch-up after a year away.
#include <benchmark/benchmark.h>

#include "pet/pumo.h"

namespace pumo {
namespace {

struct Pet {
  Pet() : platform(DefaultPlatform()) {
    platform.askPetName = [] { return std::string("ぷも"); };
    platform.messageBox = [](const std::string&, const std::string&, MsgButtons) {
      return MsgResult::Ok;
    };
    pet = std::make_unique<TPumo>(platform, NewPetRecord(platform));
  }
  Platform platform;
  std::unique_ptr<TPumo> pet;
};

void BM_LifeStep(benchmark::State& state) {
  Pet p;
  double t = p.pet->rec.lastStep;
  for (auto _ : state) {
    p.pet->LifeStep(t);
    t += 1.0 / 1440;
  }
}
BENCHMARK(BM_LifeStep);

void BM_CatchUpOneYear(benchmark::State& state) {
  Pet p;
  const PumoRecord start = p.pet->rec;
  double now = start.lastStep + 365;
  p.platform.now = [&now] { return now; };
  for (auto _ : state) {
    p.pet->rec = start;
    const long long steps = p.pet->CatchUp();
    if (steps != 525600) state.SkipWithError("wrong number of steps");
  }
}
BENCHMARK(BM_CatchUpOneYear)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pumo

BENCHMARK_MAIN();
