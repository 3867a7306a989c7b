// The second start's request as the running game reads it, byte by byte as it arrives: a valid
// request is known the moment it is whole, anything else as soon as it cannot become one.
#include "game/raise_request.h"

#include <gtest/gtest.h>

#include <string>

namespace pumo {
namespace {

using State = RaiseRequestReading::State;

// One row of the table: the bytes received so far, the state the reader must report for them, and
// the two tokens it must have taken out. The request defaults to two empty tokens and is compared
// only when the state is Complete.
struct ReadCase {
  const char* name;
  std::string bytes;
  State state;
  RaiseRequest request = {};
};
// Makes gtest print only the case name when a parameter shows up in a failure message, instead of
// the raw request bytes, which may hold a NUL or an 8-bit run of 'T'.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

// A token of exactly kMaxTokenBytes bytes, the longest one accepted. TheLongestToken uses it as it
// is and ATokenTooLong adds one more 'T', so the limit is checked from both sides.
const std::string kToken(kMaxTokenBytes, 'T');

// clang-format off
const ReadCase kCases[] = {
    {"Nothing", "", State::Incomplete},
    {"HalfTheFirstLine", "pumo come-", State::Incomplete},
    {"JustTheWord", "pumo come-forward\n", State::Incomplete},
    {"TheWordAlone", "pumo come-forward\n\n", State::Complete},
    {"BothTokens", "pumo come-forward\nXDG_ACTIVATION_TOKEN=a:b/1\nDESKTOP_STARTUP_ID=x_TIME42\n\n",
     State::Complete, {"a:b/1", "x_TIME42"}},
    {"TokensInEitherOrder", "pumo come-forward\nDESKTOP_STARTUP_ID=s\nXDG_ACTIVATION_TOKEN=t\n\n",
     State::Complete, {"t", "s"}},
    {"TheLongestToken", "pumo come-forward\nXDG_ACTIVATION_TOKEN=" + kToken + "\n\n",
     State::Complete, {kToken, ""}},
    {"HalfAToken", "pumo come-forward\nXDG_ACTIVATION_TO", State::Incomplete},
    {"ATokenBeingWritten", "pumo come-forward\nDESKTOP_STARTUP_ID=abc", State::Incomplete},
    {"AnotherWord", "pumo quit\n\n", State::Invalid},
    {"AnotherProgram", "GET / HTTP/1.1\r\n", State::Invalid},
    {"CarriageReturns", "pumo come-forward\r\n\r\n", State::Invalid},
    {"AnUnknownLine", "pumo come-forward\nHOME=/root\n\n", State::Invalid},
    {"ATokenTwice", "pumo come-forward\nDESKTOP_STARTUP_ID=a\nDESKTOP_STARTUP_ID=b\n\n",
     State::Invalid},
    {"AnEmptyToken", "pumo come-forward\nXDG_ACTIVATION_TOKEN=\n\n", State::Invalid},
    {"ASpaceInAToken", "pumo come-forward\nXDG_ACTIVATION_TOKEN=a b\n\n", State::Invalid},
    {"AControlByteInAToken", std::string("pumo come-forward\nDESKTOP_STARTUP_ID=a") + '\0' + "b\n\n",
     State::Invalid},
    {"ATokenTooLong", "pumo come-forward\nXDG_ACTIVATION_TOKEN=" + kToken + "T", State::Invalid},
    {"BytesAfterTheEnd", "pumo come-forward\n\nmore", State::Invalid},
};
// clang-format on

class ReadRaiseRequestTest : public ::testing::TestWithParam<ReadCase> {};

// Reads each case whole. For every complete request it also reads each shorter prefix and wants
// Incomplete, so the reader never answers Complete or Invalid before the final blank line arrives.
// For example, "pumo come-forward\n\n" is 19 bytes, and its prefixes of 0 to 18 bytes, "pumo
// come-forward\n" among them, must all be Incomplete.
TEST_P(ReadRaiseRequestTest, TellsWhetherToReadOnAndWhatWasAsked) {
  const ReadCase& c = GetParam();
  const RaiseRequestReading reading = ReadRaiseRequest(c.bytes);
  EXPECT_EQ(reading.state, c.state);
  if (c.state == State::Complete) {
    EXPECT_EQ(reading.request.activationToken, c.request.activationToken);
    EXPECT_EQ(reading.request.startupId, c.request.startupId);
  }
  // Every beginning of a complete request is a request still being written.
  if (c.state == State::Complete) {
    // n stops one below size, so the whole request, already checked above, is not read again here.
    for (std::size_t n = 0; n < c.bytes.size(); ++n)
      EXPECT_EQ(ReadRaiseRequest(c.bytes.substr(0, n)).state, State::Incomplete) << n;
  }
}

INSTANTIATE_TEST_SUITE_P(Requests, ReadRaiseRequestTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Round trip: a formatted request reads back Complete with both tokens unchanged.
TEST(FormatRaiseRequest, IsReadBackAsWrittenAndLeavesOutWhatCannotBeSent) {
  const RaiseRequest both{"token/1", "id_TIME7"};
  const RaiseRequestReading read = ReadRaiseRequest(FormatRaiseRequest(both));
  ASSERT_EQ(read.state, State::Complete);
  EXPECT_EQ(read.request.activationToken, both.activationToken);
  EXPECT_EQ(read.request.startupId, both.startupId);

  // Neither token can be read back: one holds a space, the other is one byte past kMaxTokenBytes.
  // So both are dropped, leaving only the first line and the closing blank line. Two tokens of the
  // greatest length still fit within kMaxRaiseRequestBytes.
  const RaiseRequest unsendable{"with space", kToken + "T"};
  EXPECT_EQ(FormatRaiseRequest(unsendable), "pumo come-forward\n\n");
  EXPECT_LE(FormatRaiseRequest({kToken, kToken}).size(), kMaxRaiseRequestBytes);
}

}  // namespace
}  // namespace pumo
