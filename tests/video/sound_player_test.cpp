// The shutter sound as the build makes it, and the player that plays such sounds on the default
// output of a sound server of the test's own without the caller waiting.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/audio_support.h"
#include "tests/support/test_platform.h"
#include "video/sound_player.h"

namespace pumo {
namespace {

using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

using testing::kPatience;

std::uint32_t Le(const std::string& bytes, std::size_t at, int size) {
  std::uint32_t v = 0;
  for (int i = size - 1; i >= 0; --i)
    v = v << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return v;
}

// A 16-bit mono WAVE file of silence, `seconds` long.
std::string SilentWave(double seconds) {
  const int rate = 8000;
  const auto samples = static_cast<std::uint32_t>(seconds * rate);
  std::string wave = "RIFF";
  auto put = [&wave](std::uint32_t v, int size) {
    for (int i = 0; i < size; ++i) wave += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  put(36 + samples * 2, 4);
  wave += "WAVEfmt ";
  put(16, 4), put(1, 2), put(1, 2), put(rate, 4), put(rate * 2, 4), put(2, 2), put(16, 2);
  wave += "data";
  put(samples * 2, 4);
  wave.append(samples * 2, '\0');
  return wave;
}

TEST(ShutterSoundTest, IsAShortTwoPartClickWellBelowFullScale) {
  const std::string wave = ReadFile(PUMO_SHUTTER_WAV);
  ASSERT_GT(wave.size(), 44u) << PUMO_SHUTTER_WAV;
  EXPECT_EQ(wave.substr(0, 4), "RIFF");
  EXPECT_EQ(wave.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(Le(wave, 20, 2), 1u);  // PCM
  EXPECT_EQ(Le(wave, 22, 2), 1u);  // mono
  const std::uint32_t rate = Le(wave, 24, 4);
  EXPECT_EQ(rate, 48000u);
  EXPECT_EQ(Le(wave, 34, 2), 16u);
  ASSERT_EQ(wave.substr(36, 4), "data");
  const std::uint32_t bytes = Le(wave, 40, 4);
  ASSERT_EQ(wave.size(), 44u + bytes);
  std::vector<double> s(bytes / 2);
  for (std::size_t i = 0; i < s.size(); ++i)
    s[i] = static_cast<std::int16_t>(Le(wave, 44 + 2 * i, 2)) / 32768.0;

  // A fraction of a second: over before the player could press again.
  const double seconds = static_cast<double>(s.size()) / rate;
  EXPECT_GT(seconds, 0.1);
  EXPECT_LT(seconds, 0.5);
  // Loudness of a stretch, in milliseconds from the start.
  auto rms = [&](int fromMs, int toMs) {
    double sum = 0;
    const std::size_t a = rate * fromMs / 1000, b = rate * toMs / 1000;
    for (std::size_t i = a; i < b && i < s.size(); ++i) sum += s[i] * s[i];
    return std::sqrt(sum / static_cast<double>(b - a));
  };
  double peak = 0;
  for (double v : s) peak = std::fmax(peak, std::fabs(v));
  EXPECT_LE(peak, 0.51);
  EXPECT_GT(peak, 0.3);
  // The release at once, a pause, the curtain coming home, and then silence.
  EXPECT_GT(rms(0, 5), 0.03);
  EXPECT_LT(rms(25, 50), rms(0, 5) / 10);
  EXPECT_GT(rms(58, 80), 0.03);
  EXPECT_LT(rms(static_cast<int>(seconds * 1000) - 20, static_cast<int>(seconds * 1000)), 0.001);
}

TEST(SoundPlayerTest, PlaysEachSoundToItsEnd) {
  PUMO_REQUIRE_SOUND_SERVER();
  SoundPlayer player;
  player.Play(PUMO_SHUTTER_WAV);
  ASSERT_TRUE(player.WaitUntilQuiet(kPatience));
  EXPECT_EQ(player.tally().ended, 1);
  // Again: each sound is let go when it ends, and the next one starts afresh.
  player.Play(PUMO_SHUTTER_WAV);
  ASSERT_TRUE(player.WaitUntilQuiet(kPatience));
  EXPECT_EQ(player.tally().ended, 2);
  EXPECT_EQ(player.tally().failed, 0);
  EXPECT_EQ(player.tally().cutShort, 0);
}

TEST(SoundPlayerTest, ANewerSoundCutsTheOlderShort) {
  PUMO_REQUIRE_SOUND_SERVER();
  TempFolder folder;
  // Long enough that only a cut ends it within the wait.
  WriteFile(folder.path() + "long.wav", SilentWave(60));
  SoundPlayer player;
  player.Play(folder.path() + "long.wav");
  player.Play(PUMO_SHUTTER_WAV);
  ASSERT_TRUE(player.WaitUntilQuiet(kPatience));
  EXPECT_EQ(player.tally().cutShort, 1);
  EXPECT_EQ(player.tally().ended, 1);
}

TEST(SoundPlayerTest, FilesThatCannotPlayFailQuietly) {
  PUMO_REQUIRE_SOUND_SERVER();
  TempFolder folder;
  WriteFile(folder.path() + "text.wav", "no sound in here");
  SoundPlayer player;
  for (const std::string& path : {folder.path() + "missing.wav", folder.path() + "text.wav"}) {
    player.Play(path);
    ASSERT_TRUE(player.WaitUntilQuiet(kPatience)) << path;
  }
  EXPECT_EQ(player.tally().failed, 2);
  EXPECT_EQ(player.tally().ended, 0);
}

TEST(SoundPlayerTest, EndingThePlayerCutsItsSoundShort) {
  PUMO_REQUIRE_SOUND_SERVER();
  TempFolder folder;
  WriteFile(folder.path() + "long.wav", SilentWave(60));
  std::optional<SoundPlayer> player(std::in_place);
  player->Play(folder.path() + "long.wav");
  // Ended before the sound started, the player would never have waited for it.
  ASSERT_TRUE(player->WaitUntilPlaying(kPatience));
  // Ending waits for the player's thread: unless the end wakes it, the thread sits out the
  // minute of sound, or at least the half minute after which the player gives up on one.
  const auto start = std::chrono::steady_clock::now();
  player.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

}  // namespace
}  // namespace pumo
