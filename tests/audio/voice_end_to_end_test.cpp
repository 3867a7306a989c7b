// The microphone end to end, as the game runs it: the recording thread reads the real PortAudio
// input from a sound server of the test's own, and the voice analysis turns what it
// hears into the spectrum history. What is played into the server's output comes back as the
// microphone's sound: a 1000 Hz tone must land in band 7, a spoken phrase (espeak-ng) in the
// bands of a voice.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <numeric>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "audio/portaudio_input.h"
#include "base/platform.h"
#include "sound/fft.h"
#include "sound/microphone.h"
#include "sound/voice.h"
#include "tests/support/audio_support.h"

namespace pumo {
namespace {

using testing::ReadCounter;

using History = std::array<float, SpectrumHistory::kValues>;
using Row = std::array<float, SpectrumHistory::kBands>;

// A mono 16-bit WAV file of `samples` at `rate`.
void WriteWav(const std::filesystem::path& path, const std::vector<std::int16_t>& samples,
              int rate) {
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  const auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
  out.write("RIFF", 4);
  u32(36 + bytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(static_cast<std::uint32_t>(rate));
  u32(static_cast<std::uint32_t>(rate) * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(bytes);
  out.write(reinterpret_cast<const char*>(samples.data()), bytes);
}

std::vector<std::int16_t> Tone(double hz, double seconds, double amplitude, int rate) {
  std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * rate));
  for (std::size_t n = 0; n < samples.size(); ++n) {
    samples[n] = static_cast<std::int16_t>(
        std::lround(amplitude * 32767 * std::sin(2 * std::numbers::pi * hz * n / rate)));
  }
  return samples;
}

// The rows of a history that heard something (a silent step leaves a row of zeros).
std::vector<Row> HeardRows(const History& history) {
  std::vector<Row> rows;
  for (int r = 0; r < SpectrumHistory::kRows; ++r) {
    Row row;
    std::copy_n(history.begin() + r * SpectrumHistory::kBands, SpectrumHistory::kBands,
                row.begin());
    if (std::accumulate(row.begin(), row.end(), 0.0f) > 0.5f) rows.push_back(row);
  }
  return rows;
}

Row Mean(const std::vector<Row>& rows) {
  Row mean{};
  for (const Row& row : rows) {
    for (int b = 0; b < SpectrumHistory::kBands; ++b) mean[b] += row[b] / rows.size();
  }
  return mean;
}

std::string Describe(const Row& row) {
  std::ostringstream text;
  text.precision(2);
  text << std::fixed;
  for (int b = 0; b < SpectrumHistory::kBands; ++b) text << (b ? " " : "") << b << ":" << row[b];
  return text.str();
}

float Sum(const Row& row, int from, int to) {
  return std::accumulate(row.begin() + from, row.begin() + to + 1, 0.0f);
}

// The game's listening chain on the real microphone; the test sees each recorded buffer go by.
class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("PUMO_SOUND_SERVER") == nullptr) return;
    folder_ = std::filesystem::temp_directory_path() / ("pumo-e2e-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
    const Platform platform = DefaultPlatform();
    mme_ = std::make_unique<Microphone>(analyser_, captured_.Counting(OpenPortAudioInput),
                                        RecordingClock{platform.milliseconds, nullptr});
  }
  void TearDown() override {
    mme_.reset();
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }

  // Waits until n more buffers have been recorded.
  bool Hear(int n) { return captured_.WaitFor(captured_.count() + n); }

  // Plays a file into the server's output and returns once it has been played.
  void Play(const std::filesystem::path& file) {
    ASSERT_EQ(std::system(("paplay '" + file.string() + "'").c_str()), 0) << file;
  }

  History Snapshot() const {
    History history;
    history_.Copy(history);
    return history;
  }

  std::filesystem::path folder_;
  ReadCounter captured_;
  Fft fft_{8192};
  SpectrumHistory history_;
  VoiceAnalyser analyser_{fft_, history_};
  std::unique_ptr<Microphone> mme_;  // last, so it stops before what it analyses into goes
};

TEST_F(EndToEnd, ATonePlayedIntoTheServerLandsInBand7) {
  PUMO_REQUIRE_SOUND_SERVER();
  ASSERT_TRUE(Hear(2)) << "the recording thread never recorded";
  const std::vector<Row> before = HeardRows(Snapshot());
  EXPECT_TRUE(before.empty()) << "heard before anything played: " << Describe(Mean(before));
  WriteWav(folder_ / "tone.wav", Tone(1000, 1.5, 0.3, 48000), 48000);
  Play(folder_ / "tone.wav");
  ASSERT_TRUE(Hear(2));
  const std::vector<Row> rows = HeardRows(Snapshot());
  ASSERT_GE(rows.size(), 8u) << "the tone was not heard for long";
  for (const Row& row : rows) {
    SCOPED_TRACE(Describe(row));
    EXPECT_EQ(std::max_element(row.begin(), row.end()) - row.begin(), 7);
  }
  EXPECT_GT(Mean(rows)[7], 0.9f) << Describe(Mean(rows));
}

// A voice spreads over the octaves from its pitch to its hiss (bands 4 to 9, 94 Hz to 6 kHz),
// none taking most of it, and moves from step to step as the sounds change; nothing falls
// below 94 Hz.
TEST_F(EndToEnd, ASpokenPhraseLandsInTheBandsOfAVoice) {
  PUMO_REQUIRE_SOUND_SERVER();
  const std::filesystem::path phrase = folder_ / "phrase.wav";
  ASSERT_EQ(std::system(("espeak-ng -w '" + phrase.string() +
                         "' 'Hello pumo, good morning. How are you today?'")
                            .c_str()),
            0);
  ASSERT_TRUE(Hear(2)) << "the recording thread never recorded";
  Play(phrase);
  ASSERT_TRUE(Hear(2));
  const std::vector<Row> rows = HeardRows(Snapshot());
  ASSERT_GE(rows.size(), 6u) << "the phrase was not heard for long";
  const Row mean = Mean(rows);
  SCOPED_TRACE("mean of " + std::to_string(rows.size()) + " steps: " + Describe(mean));
  EXPECT_GT(Sum(mean, 4, 9), 0.8f);
  EXPECT_LT(Sum(mean, 0, 3), 0.05f);
  EXPECT_LT(*std::max_element(mean.begin(), mean.end()), 0.5f);
  std::set<long> loudest;
  for (const Row& row : rows) {
    loudest.insert(std::max_element(row.begin(), row.end()) - row.begin());
  }
  EXPECT_GE(loudest.size(), 2u) << "every step had the same loudest band, as a tone would";
}

}  // namespace
}  // namespace pumo
