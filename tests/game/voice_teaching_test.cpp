// The pet learns a voice in the game: the scripted microphone plays a phrase through the real
// recording thread and analysis while the mouse strokes the pet during a motion, and later the
// same phrase asks for that motion. The recording thread runs for real but reads only the buffers
// the test hands it, and each tick comes after the analysis of the newest buffer has finished,
// so the run is the same every time.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "tests/sound/scripted_input.h"
#include "tests/support/diary_recorder.h"
#include "tests/support/game_fixture.h"
#include "tests/support/game_probe.h"

namespace pumo::testing {
namespace {

constexpr int kFrames = Microphone::kBufferFrames;
constexpr double kRate = Microphone::kSampleRate;
// The 41 ms tick keeps pace with the 170.7 ms buffers at about four ticks a buffer.
constexpr int kTicksPerBuffer = 4;
// Key '2' starts the motion of bit 2, whose voice is row 1 of the patterns.
constexpr int kKey = '2', kBit = 2, kRow = 1;

using Buffer = std::vector<std::int16_t>;  // one buffer of stereo frames, left then right
using Bands = std::array<float, 8>;

// A voiced sound: the harmonics of a fundamental that rises and falls, weighted by three
// resonances (formants) that move from one vowel to the next, under the loudness of two
// syllables that never falls silent.
struct Voice {
  double pitchFrom, pitchTo;              // Hz
  double formantsFrom[3], formantsTo[3];  // Hz
};

// The taught phrase: a low voice moving from "a" to "o".
constexpr Voice kPhrase{110, 160, {750, 1150, 2600}, {500, 850, 2500}};
// Another speaker: a higher voice on a bright "i", its strength where the phrase has little.
constexpr Voice kOtherVoice{300, 360, {300, 3300, 4300}, {320, 3500, 4500}};

std::vector<Buffer> Speak(const Voice& v, int buffers) {
  const int n = buffers * kFrames;
  std::vector<double> mono(n);
  double phase = 0, peak = 0;
  for (int i = 0; i < n; ++i) {
    const double u = static_cast<double>(i) / n;
    const double pitch = v.pitchFrom + (v.pitchTo - v.pitchFrom) * std::sin(std::numbers::pi * u);
    phase += 2 * std::numbers::pi * pitch / kRate;
    double sample = 0;
    for (int k = 1; k * pitch < 6000; ++k) {
      double weight = 0.02;
      for (int f = 0; f < 3; ++f) {
        const double centre = v.formantsFrom[f] + (v.formantsTo[f] - v.formantsFrom[f]) * u;
        const double off = (k * pitch - centre) / 120;
        weight += 1 / (1 + off * off);
      }
      sample += weight / std::sqrt(k) * std::sin(k * phase);
    }
    mono[i] = sample * (0.55 - 0.45 * std::cos(4 * std::numbers::pi * u));
    peak = std::max(peak, std::fabs(mono[i]));
  }
  std::vector<Buffer> out(buffers, Buffer(2 * kFrames));
  for (int i = 0; i < n; ++i) {
    const auto s = static_cast<std::int16_t>(std::lround(mono[i] / peak * 12000));
    out[i / kFrames][2 * (i % kFrames)] = s;
    out[i / kFrames][2 * (i % kFrames) + 1] = s;
  }
  return out;
}

double Distance(const float* a, const Bands& b) {
  double d = 0;
  for (int j = 0; j < 8; ++j) d += std::fabs(static_cast<double>(a[j]) - b[j]);
  return d;
}

double Sum(const float* a) {
  double s = 0;
  for (int j = 0; j < 8; ++j) s += a[j];
  return s;
}

class VoiceTeachingTest : public ::testing::Test, public GameFixture {
 protected:
  VoiceTeachingTest() : phrase_(Speak(kPhrase, 4)), other_(Speak(kOtherVoice, 4)) {
    tp.soundInput = script.opener();
    tp.platform.openDiary = [this](const DiaryOpening&) -> std::unique_ptr<DiaryStore> {
      return std::make_unique<RecordingStore>(diary);
    };
    // Random(5000) decides whether an idle pet starts a motion of its own: never here, so
    // that every motion the test sees was asked for, by the key or by the voice.
    tp.platform.random = [this](int n) {
      if (n == 5000) return n - 1;
      random_ = random_ * 1664525u + 1013904223u;
      return static_cast<int>((static_cast<std::uint64_t>(random_) * n) >> 32);
    };
    // rand() answers from 0.2 to 0.5 of its range only. The voice response asks for a
    // pattern's motion when rand() / 32767 is below the pattern's match, so a pattern joins
    // the request exactly when it matches better than 0.5 and never when it matches worse than
    // 0.2. It never gives a multiple of 100 either, which would make a resting pet hop away
    // from under the hand.
    tp.platform.rand = [this] {
      rand_ = rand_ * 214013u + 2531011u;
      const int r = 6554 + static_cast<int>((rand_ >> 16) & 0x7FFF) % 9830;
      return r % 100 == 0 ? r + 1 : r;
    };
    StartGame();
    script.WaitForReads(1);  // primed: recording has begun
  }
  // The game's recording thread holds the scripted microphone until the game ends.
  ~VoiceTeachingTest() override { EndGame(); }

  Game& g() { return game(); }
  int PetColumn() { return static_cast<int>(320 * g().body.x); }
  int PetRow() { return static_cast<int>(240 * g().body.y); }
  bool Standing() {
    return g().body.motionState != BodyMotion::Airborne && PetRow() >= 160 && PetRow() < 180;
  }

  // One buffer reaches the analysis: the microphone hands it to the recording thread, and the
  // test waits until the thread comes back for the next one, which it does after the analysis
  // has written the history.
  void Hear(const Buffer& buffer) { script.Hear(buffer); }
  // The bands the analysis holds now, independent of what the tick hands the pet.
  Bands Analysed() {
    float bands[8];
    testing::GameProbe::spectrumHistory(g()).CopyVoiceBands(bands);
    Bands out;
    std::copy(std::begin(bands), std::end(bands), out.begin());
    return out;
  }
  // The player's hand: its square over the pet's body (rows py - 25 .. py - 6, below the head
  // probe 40 rows up, over the body probe 20 rows up), or away from the picture.
  void HandOnBody() {
    g().hand.x = PetColumn();
    g().hand.y = PetRow() - 15;
  }
  void HandAway() {
    g().hand.x = -100;
    g().hand.y = -100;
  }
  // Plays the buffers, four ticks each; while stroking, the hand follows the pet every tick.
  void Play(const std::vector<Buffer>& buffers, bool stroke) {
    for (const Buffer& buffer : buffers) {
      Hear(buffer);
      for (int t = 0; t < kTicksPerBuffer; ++t) {
        if (stroke) HandOnBody();
        g().Tick();
      }
    }
  }
  void Silence(int buffers) { Play(std::vector<Buffer>(buffers, Buffer(2 * kFrames)), false); }

  // The pet comes down onto the floor strip and the digit key starts its motion, which opens
  // its learning window.
  void StartTheMotion() {
    HandAway();
    for (int b = 0; b < 60 && !Standing(); ++b) Silence(1);
    ASSERT_TRUE(Standing());
    ASSERT_EQ(g().pet.figure.motion, 0);
    ASSERT_EQ(g().KeyPressed(kKey), KeyAction::Motion);
    g().Tick();
    ASSERT_EQ(g().pet.figure.motion, kBit);
    ASSERT_EQ(g().pet.figure.learnMask, kBit);
  }
  // The motion started, the phrase is spoken over and over while the mouse strokes the pet, all
  // inside the motion's learning window; then silence until the window has closed and the pet
  // is idle again. The newest row of the history after each buffer of the phrase goes into
  // `phraseRows`.
  void Teach() {
    StartTheMotion();
    if (::testing::Test::HasFatalFailure()) return;
    const int touches = g().touchCounts().touches;
    for (int repeat = 0; repeat < 8; ++repeat) {
      for (const Buffer& buffer : phrase_) {
        Play({buffer}, true);
        if (repeat == 0) phraseRows.push_back(Analysed());
      }
    }
    // Taking the hand away is a stroke too; the phrase's last buffer is still what it hears.
    HandAway();
    g().Tick();
    ASSERT_GT(g().pet.figure.learnMask, 0) << "the teaching outlasted the learning window";
    strokes = g().touchCounts().touches - touches;
    for (int b = 0; b < 100 && (g().pet.figure.learnMask != 0 || g().pet.figure.motion != 0); ++b)
      Silence(1);
    ASSERT_EQ(g().pet.figure.learnMask, 0);
    ASSERT_EQ(g().pet.figure.motion, 0);
    ASSERT_EQ(Analysed(), Bands{});
  }
  // The phrase's rows averaged: what the teaching should have moved the pattern to.
  Bands PhraseMean() const {
    Bands mean{};
    for (const Bands& row : phraseRows)
      for (int j = 0; j < 8; ++j) mean[j] += row[j] / phraseRows.size();
    return mean;
  }

  // The events the game wrote in its diary; handed over when the game ends, since the test's
  // clock never passes a minute.
  std::vector<DiaryEvent> TaughtEvents() const {
    std::vector<DiaryEvent> taught;
    for (const DiaryEvent& e : diary.Events())
      if (e.kind == DiaryEventKind::VoiceTaught) taught.push_back(e);
    return taught;
  }

  InputScript script;
  DiaryRecorder diary;
  const std::vector<Buffer> phrase_, other_;
  std::vector<Bands> phraseRows;
  int strokes = 0;

 private:
  std::uint32_t random_ = 17, rand_ = 4711;
};

TEST_F(VoiceTeachingTest, StrokesDuringAMotionTeachItThePhrase) {
  Teach();
  if (HasFatalFailure()) return;
  const Pet& pet = g().pet;
  EXPECT_GE(strokes, 60);
  EXPECT_EQ(g().touchCounts().escapes, 0);
  // The microphone heard a voice: nearly all of each row lies in the voice bands, most of it
  // below 3 kHz.
  ASSERT_EQ(phraseRows.size(), 4u);
  for (const Bands& row : phraseRows) {
    EXPECT_GT(Sum(row.data()), 0.9);
    EXPECT_GT(row[0] + row[1] + row[2] + row[3] + row[4], 0.8);
  }
  const Bands mean = PhraseMean();
  // The pattern of the motion's bit started at zero, a whole phrase away from the phrase's
  // average, and has come most of the way.
  EXPECT_LT(Distance(pet.rec.voicePatterns[kRow], mean), 0.15 * Sum(mean.data()));
  for (int p = 0; p < 7; ++p) {
    if (p != kRow) {
      EXPECT_EQ(Sum(pet.rec.voicePatterns[p]), 0) << "pattern " << p;
    }
  }

  // Once the window has closed, strokes teach nothing, whatever the pet hears.
  float taught[8];
  std::memcpy(taught, pet.rec.voicePatterns[kRow], sizeof taught);
  const int touches = g().touchCounts().touches;
  Play(other_, true);
  EXPECT_GT(g().touchCounts().touches, touches + 8);
  EXPECT_EQ(pet.figure.learnMask, 0);
  for (int j = 0; j < 8; ++j) EXPECT_EQ(pet.rec.voicePatterns[kRow][j], taught[j]) << j;
}

TEST_F(VoiceTeachingTest, TheDiaryKeepsAVoiceTaughtOnlyFromTheFirstStrokeThatHeardOne) {
  StartTheMotion();
  if (HasFatalFailure()) return;
  // Strokes in digital silence: the pet is stroked, but no voice was taught.
  const int touches = g().touchCounts().touches;
  Play(std::vector<Buffer>(2, Buffer(2 * kFrames)), true);
  ASSERT_GT(g().touchCounts().touches, touches + 4);
  const double firstVoiced = tp.clock += 1.0 / 86400;
  Play(phrase_, true);
  ASSERT_EQ(g().pet.figure.learnMask, kBit);
  EndGame();
  const std::vector<DiaryEvent> taught = TaughtEvents();
  ASSERT_EQ(taught.size(), 1u);
  EXPECT_EQ(taught[0].value, kBit);
  EXPECT_EQ(taught[0].time, firstVoiced) << "the spell starts at its first voiced stroke";
}

TEST_F(VoiceTeachingTest, StrokesInSilenceTeachNoVoiceInTheDiary) {
  StartTheMotion();
  if (HasFatalFailure()) return;
  const int touches = g().touchCounts().touches;
  Play(std::vector<Buffer>(8, Buffer(2 * kFrames)), true);
  ASSERT_GT(g().touchCounts().touches, touches + 8);
  EndGame();
  EXPECT_TRUE(TaughtEvents().empty());
  int strokes = 0;
  for (const DiaryEvent& e : diary.Events()) strokes += e.kind == DiaryEventKind::Stroke;
  EXPECT_EQ(strokes, 1) << "the strokes themselves are kept";
}

TEST_F(VoiceTeachingTest, ThePhraseHeardAgainAsksForTheTaughtMotion) {
  Teach();
  if (HasFatalFailure()) return;
  Pet& pet = g().pet;
  // Only a calm, happy pet that is not lonely obeys a voice.
  pet.rec.happiness = 0.8f;
  pet.rec.anger = 0.0f;
  pet.rec.loneliness = 0.0f;
  Silence(6);
  ASSERT_EQ(pet.figure.motion, 0);

  // Another voice is heard but not taken for the phrase: its match stays below anything
  // rand() draws here.
  Play({other_[0]}, false);
  EXPECT_LT(pet.voice.voiceMatch[kRow], 0.2);
  EXPECT_EQ(pet.figure.motion, 0);
  Silence(2);
  ASSERT_EQ(pet.figure.motion, 0);

  // The phrase: on the first tick that hears it, its pattern's match rises well above the
  // ambient match, and the pet starts the taught motion (it starts no motion by itself here).
  const float before = pet.voice.voiceMatch[kRow];
  Hear(phrase_[0]);
  g().Tick();
  EXPECT_GT(pet.voice.voiceMatch[kRow], before);
  EXPECT_GT(pet.voice.voiceMatch[kRow], 0.5);
  EXPECT_GT(pet.voice.voiceMatch[kRow], 2 * pet.voice.voiceMatch[7]);
  EXPECT_EQ(pet.figure.motion, kBit);
  EXPECT_EQ(pet.figure.requestedMotion, 0);  // taken up by the figure in the same tick
}

TEST_F(VoiceTeachingTest, TheSavedRecordHoldsTheTaughtPhrase) {
  Teach();
  if (HasFatalFailure()) return;
  float patterns[8][8];
  std::memcpy(patterns, g().pet.rec.voicePatterns, sizeof patterns);
  const Bands mean = PhraseMean();
  EndGame();

  const std::string saved = ReadFile(savePath());
  ASSERT_EQ(saved.size(), 560u);
  float file[8][8];
  std::memcpy(file, saved.data() + offsetof(PumoRecord, voicePatterns), sizeof file);
  for (int p = 0; p < 8; ++p)
    for (int j = 0; j < 8; ++j) EXPECT_EQ(file[p][j], patterns[p][j]) << p << ", " << j;
  EXPECT_LT(Distance(file[kRow], mean), 0.15 * Sum(mean.data()));
  // The ambient average heard the phrase too, but only a little of it.
  EXPECT_GT(Sum(file[7]), 0);
  EXPECT_LT(Sum(file[7]), 0.1);
}

}  // namespace
}  // namespace pumo::testing
