// The PortAudio devices against a real sound server of the test's own, whose default output's
// monitor is the default input: what the playback device plays, the capture device records.
// A numbered signal shows that buffers are played and filled in queue order without a gap.
#include "sound/portaudio_wave.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "base/identity.h"
#include "tests/sound/audio_support.h"

namespace pumo {
namespace {

using testing::BufferSet;
using testing::NoticeCounter;
using testing::RunCommand;

const WaveFormat kGameFormat{48000, 2, 16};

// The played signal: frame n has n's stamp on the left and its negative on the right; never 0,
// so it stands out from the silence around it, and a lost, doubled or swapped block breaks the
// count.
std::int16_t Stamp(std::size_t n) { return static_cast<std::int16_t>(1000 + (n * 7) % 20000); }

TEST(PortAudioWave, PlaysAndRecordsBuffersInQueueOrder) {
  PUMO_REQUIRE_SOUND_SERVER();
  constexpr int kFrames = 2048, kCaptureBuffers = 6, kPlayBuffers = 8;
  BufferSet in(kCaptureBuffers, kFrames, 2), out(kPlayBuffers, kFrames, 2), leadIn(1, kFrames, 2);
  NoticeCounter recorded, played;
  auto capture = OpenPortAudioWave(WaveDirection::Capture, kGameFormat, recorded.Callback());
  auto playback = OpenPortAudioWave(WaveDirection::Playback, kGameFormat, played.Callback());
  ASSERT_TRUE(capture->IsOpen());
  ASSERT_TRUE(playback->IsOpen());

  for (WaveBuffer& b : in.headers) {
    ASSERT_EQ(capture->Prepare(b), WaveResult::Ok);
    ASSERT_EQ(capture->Queue(b), WaveResult::Ok);
  }
  ASSERT_EQ(capture->Start(), WaveResult::Ok);
  // The server starts recording a moment after Start returns; what is played before that is
  // not heard. A filled buffer shows that it records.
  ASSERT_TRUE(recorded.WaitFor(1)) << "the capture device never filled a buffer";
  // Likewise a stream that joins the server may lose its first moment (the server mixes it into
  // what it already rendered, which the monitor has passed on): a silent lead-in first.
  ASSERT_EQ(playback->Prepare(leadIn.headers[0]), WaveResult::Ok);
  ASSERT_EQ(playback->Queue(leadIn.headers[0]), WaveResult::Ok);
  ASSERT_TRUE(played.WaitFor(1)) << "the playback device never played a buffer";
  std::size_t n = 0;
  for (int i = 0; i < kPlayBuffers; ++i) {
    for (int f = 0; f < kFrames; ++f, ++n) {
      out.samples[i][2 * f] = Stamp(n);
      out.samples[i][2 * f + 1] = static_cast<std::int16_t>(-Stamp(n));
    }
    ASSERT_EQ(playback->Prepare(out.headers[i]), WaveResult::Ok);
    ASSERT_EQ(playback->Queue(out.headers[i]), WaveResult::Ok);
  }
  const std::size_t playedFrames = n;

  // Keeps the capture queue full, as the wave thread does, until the played signal and some
  // silence after it have come back. A buffer counts as played once the device has taken it, up
  // to the device's half second before it is heard, and a slow machine (or a sanitizer) adds to
  // that: so the recording goes on until the whole signal and a buffer of silence are in.
  std::vector<std::int16_t> heard;
  const auto allCameBack = [&heard, n] {
    const auto start = std::find_if(heard.begin(), heard.end(), [](std::int16_t s) { return s; });
    return start != heard.end() &&
           heard.end() - start >= static_cast<std::ptrdiff_t>(2 * (n + kFrames));
  };
  int taken = 0, afterPlayed = -1;
  while (afterPlayed < 12 || !allCameBack()) {
    ASSERT_TRUE(recorded.WaitFor(taken + 1)) << "capture buffer " << taken << " never filled";
    WaveBuffer& b = in.headers[taken % kCaptureBuffers];
    ASSERT_EQ(capture->Unprepare(b), WaveResult::Ok);
    heard.insert(heard.end(), b.data, b.data + b.bytes / sizeof(std::int16_t));
    ASSERT_EQ(capture->Prepare(b), WaveResult::Ok);
    ASSERT_EQ(capture->Queue(b), WaveResult::Ok);
    ++taken;
    if (afterPlayed >= 0) {
      ++afterPlayed;
    } else if (played.count() == 1 + kPlayBuffers) {
      afterPlayed = 0;
    }
    ASSERT_LT(taken, 400) << "the playback buffers never all finished";
  }
  EXPECT_EQ(played.count(), 1 + kPlayBuffers);

  const auto start = std::find_if(heard.begin(), heard.end(), [](std::int16_t s) { return s; });
  ASSERT_NE(start, heard.end()) << "the played signal never came back";
  const std::size_t first = static_cast<std::size_t>(start - heard.begin());
  ASSERT_EQ(first % 2, 0u) << "the signal started on a right sample";
  ASSERT_GE(heard.size(), first + 2 * playedFrames + 2) << "the recording ends inside the signal";
  for (std::size_t f = 0; f < playedFrames; ++f) {
    ASSERT_EQ(heard[first + 2 * f], Stamp(f)) << "left, frame " << f;
    ASSERT_EQ(heard[first + 2 * f + 1], -Stamp(f)) << "right, frame " << f;
  }
  // With nothing queued any more the output plays silence.
  EXPECT_EQ(heard[first + 2 * playedFrames], 0);
  EXPECT_EQ(heard.back(), 0);

  EXPECT_FALSE(recorded.onCallersThread());
  EXPECT_FALSE(played.onCallersThread());
  EXPECT_EQ(capture->Reset(), WaveResult::Ok);
  EXPECT_EQ(capture->Close(), WaveResult::Ok);
  EXPECT_EQ(playback->Close(), WaveResult::Ok);
}

struct DirectionCase {
  const char* name;
  WaveDirection direction;
};
std::string CaseName(const ::testing::TestParamInfo<DirectionCase>& info) {
  return info.param.name;
}
void PrintTo(const DirectionCase& c, std::ostream* out) { *out << c.name; }

class PortAudioWaveDirection : public ::testing::TestWithParam<DirectionCase> {};

// Reset while buffers are queued (playback: playing a long sound) hands every one back with its
// notice; the device then works again from a new Queue (and, for capture, a new Start).
TEST_P(PortAudioWaveDirection, ResetReturnsEveryQueuedBufferThenWorksAgain) {
  PUMO_REQUIRE_SOUND_SERVER();
  const WaveDirection direction = GetParam().direction;
  BufferSet buffers(4, 48000, 2), again(1, 512, 2);  // four of a second each, then a short one
  NoticeCounter notices;
  auto device = OpenPortAudioWave(direction, kGameFormat, notices.Callback());
  ASSERT_TRUE(device->IsOpen());
  for (WaveBuffer& b : buffers.headers) {
    ASSERT_EQ(device->Prepare(b), WaveResult::Ok);
    ASSERT_EQ(device->Queue(b), WaveResult::Ok);
  }
  if (direction == WaveDirection::Capture) {
    ASSERT_EQ(device->Start(), WaveResult::Ok);
  }
  // The last one is queued and cannot have finished yet.
  EXPECT_EQ(device->Unprepare(buffers.headers[3]), WaveResult::StillBusy);
  EXPECT_TRUE(buffers.headers[3].prepared);

  ASSERT_EQ(device->Reset(), WaveResult::Ok);
  ASSERT_TRUE(notices.WaitFor(4));
  for (WaveBuffer& b : buffers.headers) EXPECT_EQ(device->Unprepare(b), WaveResult::Ok);

  ASSERT_EQ(device->Prepare(again.headers[0]), WaveResult::Ok);
  ASSERT_EQ(device->Queue(again.headers[0]), WaveResult::Ok);
  if (direction == WaveDirection::Capture) {
    ASSERT_EQ(device->Start(), WaveResult::Ok);
  }
  EXPECT_TRUE(notices.WaitFor(5));
  ASSERT_EQ(device->Close(), WaveResult::Ok);
  // Close waited for its notices; none come after it.
  EXPECT_EQ(notices.count(), 5);
  EXPECT_FALSE(notices.onCallersThread());
}

// What the device refuses, and that Close hands back what is still queued before it returns.
TEST_P(PortAudioWaveDirection, RefusesWhatItCannotUseAndClosesCleanly) {
  PUMO_REQUIRE_SOUND_SERVER();
  BufferSet buffers(3, 48000, 2);
  NoticeCounter notices;
  auto device = OpenPortAudioWave(GetParam().direction, kGameFormat, notices.Callback());
  ASSERT_TRUE(device->IsOpen());
  WaveBuffer& unprepared = buffers.headers[0];
  EXPECT_EQ(device->Queue(unprepared), WaveResult::Failed);
  EXPECT_EQ(device->Unprepare(unprepared), WaveResult::Ok) << "never prepared: no harm";

  WaveBuffer& ragged = buffers.headers[1];
  ASSERT_EQ(device->Prepare(ragged), WaveResult::Ok);
  ragged.bytes -= 2;  // half a frame short
  EXPECT_EQ(device->Queue(ragged), WaveResult::Failed);
  ragged.bytes += 2;

  WaveBuffer& twice = buffers.headers[2];
  ASSERT_EQ(device->Prepare(twice), WaveResult::Ok);
  ASSERT_EQ(device->Queue(twice), WaveResult::Ok);
  EXPECT_EQ(device->Queue(twice), WaveResult::Failed);
  ASSERT_EQ(device->Queue(ragged), WaveResult::Ok);

  ASSERT_EQ(device->Close(), WaveResult::Ok);
  EXPECT_EQ(notices.count(), 2);
  EXPECT_FALSE(device->IsOpen());
  EXPECT_EQ(device->Prepare(unprepared), WaveResult::Failed);
  EXPECT_EQ(device->Queue(twice), WaveResult::Failed);
  EXPECT_EQ(device->Start(), WaveResult::Failed);
  EXPECT_EQ(device->Reset(), WaveResult::Failed);
  EXPECT_EQ(device->Close(), WaveResult::Failed);
}

INSTANTIATE_TEST_SUITE_P(Directions, PortAudioWaveDirection,
                         ::testing::Values(DirectionCase{"Capture", WaveDirection::Capture},
                                           DirectionCase{"Playback", WaveDirection::Playback}),
                         CaseName);

// Both devices in the format, each with the first buffer of its set queued and recording
// started; both null (the failure told) when a step fails.
std::pair<std::unique_ptr<WaveDevice>, std::unique_ptr<WaveDevice>> RecordAndPlayOne(
    const WaveFormat& format, BufferSet& in, BufferSet& out, NoticeCounter& recorded,
    NoticeCounter& played) {
  auto capture = OpenPortAudioWave(WaveDirection::Capture, format, recorded.Callback());
  auto playback = OpenPortAudioWave(WaveDirection::Playback, format, played.Callback());
  const bool ok = capture->IsOpen() && playback->IsOpen() &&
                  capture->Prepare(in.headers[0]) == WaveResult::Ok &&
                  capture->Queue(in.headers[0]) == WaveResult::Ok &&
                  capture->Start() == WaveResult::Ok &&
                  playback->Prepare(out.headers[0]) == WaveResult::Ok &&
                  playback->Queue(out.headers[0]) == WaveResult::Ok;
  EXPECT_TRUE(ok) << "opening, queueing or starting the devices failed";
  if (!ok) return {};
  return {std::move(capture), std::move(playback)};
}

// A format the server has to convert (a mono 22050 Hz stream on a 48000 Hz stereo server) still
// opens and runs.
TEST(PortAudioWave, TheServerConvertsOtherFormats) {
  PUMO_REQUIRE_SOUND_SERVER();
  const WaveFormat mono{22050, 1, 16};
  // The buffers outlive the devices, which use them until they close.
  BufferSet in(1, 1024, 1), out(1, 1024, 1);
  NoticeCounter recorded, played;
  const auto [capture, playback] = RecordAndPlayOne(mono, in, out, recorded, played);
  ASSERT_TRUE(capture && playback);
  EXPECT_TRUE(recorded.WaitFor(1));
  EXPECT_TRUE(played.WaitFor(1));
}

// The streams of this process in a `pactl list` of one kind: for each, its lines from the
// first property named `key` on, e.g. "application.name = \"pumo\"". Other programs' streams
// (the session's own silent one) are left out.
std::vector<std::string> OurStreams(const std::string& listing, const std::string& key) {
  const std::string ours = "application.process.id = \"" + std::to_string(getpid()) + "\"";
  std::vector<std::string> found;
  std::size_t at = 0;
  while (at < listing.size()) {
    std::size_t next = listing.find("\n\n", at);
    if (next == std::string::npos) next = listing.size();
    const std::string block = listing.substr(at, next - at);
    at = next + 2;
    if (block.find(ours) == std::string::npos) continue;
    const std::size_t line = block.find(key + " = ");
    found.push_back(line == std::string::npos ? "(no " + key + ")"
                                              : block.substr(line, block.find('\n', line) - line));
  }
  return found;
}

// The desktop's mixer and microphone indicator name the streams after the game, with its icon;
// and the variables that carry the name are gone again, so that nothing the game starts later
// takes the game's name.
TEST(PortAudioWave, TheMixerShowsTheGamesNameAndIcon) {
  PUMO_REQUIRE_SOUND_SERVER();
  BufferSet in(1, 48000, 2), out(1, 48000, 2);
  NoticeCounter recorded, played;
  const auto [capture, playback] = RecordAndPlayOne(kGameFormat, in, out, recorded, played);
  ASSERT_TRUE(capture && playback);

  for (const char* kind : {"source-outputs", "sink-inputs"}) {
    SCOPED_TRACE(kind);
    const std::string listing = RunCommand(std::string("pactl list ") + kind);
    EXPECT_EQ(OurStreams(listing, "application.name"),
              std::vector<std::string>{"application.name = \"pumo\""})
        << listing;
    EXPECT_EQ(OurStreams(listing, "application.icon_name"),
              std::vector<std::string>{std::string("application.icon_name = \"") +
                                       kApplicationId + "\""})
        << listing;
  }
  EXPECT_EQ(std::getenv("PULSE_PROP_OVERRIDE_application.name"), nullptr);
  EXPECT_EQ(std::getenv("PIPEWIRE_PROPS"), nullptr);
}

// Pa_Initialize runs once however many devices are open, and again after the last has closed.
TEST(PortAudioWave, DevicesOpenAndCloseInAnyOrder) {
  PUMO_REQUIRE_SOUND_SERVER();
  BufferSet out(1, 256, 2);
  auto a = OpenPortAudioWave(WaveDirection::Capture, kGameFormat, nullptr);
  auto b = OpenPortAudioWave(WaveDirection::Playback, kGameFormat, nullptr);
  ASSERT_TRUE(a->IsOpen());
  ASSERT_TRUE(b->IsOpen());
  a.reset();  // closed by its destructor while b still plays
  ASSERT_EQ(b->Prepare(out.headers[0]), WaveResult::Ok);
  EXPECT_EQ(b->Queue(out.headers[0]), WaveResult::Ok);
  b.reset();
  auto c = OpenPortAudioWave(WaveDirection::Capture, kGameFormat, nullptr);
  EXPECT_TRUE(c->IsOpen());
}

}  // namespace
}  // namespace pumo
