// The date stamp names photographs and set-aside diaries, and those names sort by it: every
// field must keep its width, and the stamp must show the second DecodeDateTime reads.
#include <gtest/gtest.h>

#include <limits>

#include "base/datetime.h"

namespace pumo {
namespace {

TEST(DateTimeStamp, WritesEveryFieldZeroPaddedToTheSecond) {
  const struct {
    double when;
    const char* stamp;
  } cases[] = {
      {EncodeDateTime(2027, 1, 2, 3, 4, 5), "20270102_030405"},
      {EncodeDateTime(2000, 1, 1), "20000101_000000"},
      {0, "18991230_000000"},
      // The milliseconds are dropped, never carried into the next second or day...
      {EncodeDateTime(2010, 12, 31, 23, 59, 59, 999), "20101231_235959"},
      // ...but a time a hair before midnight reads as midnight, as DecodeDateTime rounds it.
      {EncodeDateTime(2024, 3, 1) - 1e-10, "20240301_000000"},
      {EncodeDateTime(987, 6, 7, 8, 9, 10), "09870607_080910"},
      // The year keeps four digits.
      {EncodeDateTime(12027, 1, 2), "20270102_000000"},
      {std::numeric_limits<double>::quiet_NaN(), "00000000_000000"},
  };
  for (const auto& c : cases) EXPECT_EQ(DateTimeStamp(c.when), c.stamp) << c.stamp;
}

}  // namespace
}  // namespace pumo
