#pragma once
// The main window's state and frame tick, free of any user-interface toolkit. The Qt window
// (ui/main_window) owns one Game, sets its `controls` as the player changes them, and does
// what the tick's result asks: show the picture it composed, release the food buttons, hide
// the cursor, show motionLevelLabel and the boxes. The commands, too, hand back what the player is
// to see or answer; the game never shows a box or asks anything itself. The game only orchestrates:
// the analysis, the movement, the overlay and the pet each work on what they are handed.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/bitmap.h"
#include "base/platform.h"
#include "base/scene.h"
#include "drawing/overlay.h"
#include "game/album.h"
#include "game/diary_log.h"
#include "game/settings.h"
#include "pet/pet.h"
#include "pet/store.h"
#include "sound/fft.h"
#include "sound/microphone.h"
#include "sound/voice.h"
#include "vision/analysis.h"
#include "vision/movement.h"

namespace pumo {

namespace testing {
struct GameProbe;
}  // namespace testing

// What a key asks of the window beyond what the core does itself.
enum class KeyAction {
  None,
  DebugToggled,  // the access code was completed: debugMode toggled, nothing else
  Observe,       // Space: the window runs the observation (Observe)
  Photograph,    // Enter: the window takes a photograph
  PopupMenu,     // Alt: the window pops the menu up under the help button once Alt is
                 // released with nothing pressed in between
  Help,          // F1: the window opens the help (ShowHelp)
  Motion,        // a digit 1..7 requested a motion
};

// Virtual-key codes of the keys with a meaning of their own (letters arrive as their
// upper-case codes 'A'..'Z', digits as '0'..'9').
constexpr int kVkReturn = 13, kVkAlt = 18, kVkSpace = 32, kVkF1 = 112;

// What the core reads of the player's choices: the settings, as its Settings part, under their
// own names (the view's size and the video input take effect at the next InitCapture, the rest
// at the next tick or command that reads them), the debug panel's toggles and the command line.
struct Controls : Settings {
  // Debug panel.
  bool debugDown = false;  // debugButton
  bool preview = false;    // previewCheck
  bool stealth = false;    // stealthCheck
  // Command line: a video file played in a loop instead of a camera.
  std::string sourceFile;
  // The help page beside the program, in the player's language; the window sets it.
  std::string helpPage = "help.html";
};

// What the window must do after a tick.
struct TickResult {
  bool releaseFoodButtons = false;  // the held food reached the pet
  bool cursorHidden = false;        // over the view: a food is held or the hand picture stands in
  std::string motionLevelText;      // the caption of motionLevelLabel: the frame-difference level
  std::vector<Notice> notices;      // OK boxes to show, in order, once the tick has returned
};

// The pictures of the view, which the tick writes: the capture step the camera and working
// pictures, the analysis its two debug views, the overlay the composed picture. The window
// shows them; a test may put a frame of its own into `work` and run the steps after it.
struct ViewPictures {
  int width = 320, height = 240;  // size of the view
  Bitmap display;            // the mirrored camera picture (or the fallback) at the view's size
  Bitmap work;               // the same at the working size, which the analysis reads
  Bitmap diffView, envView;  // the analysis views of the debug panel, drawn with the preview on
  Bitmap composed;           // the overlay of the last tick, as the window shows it
  Bitmap sound;           // the sound view of the debug panel (320 x 80), drawn with the preview on
  bool noCamera = false;  // the last tick had no camera frame
};

// The name a new pet is offered, in the language of `lookUp`: "ぷも" in Japanese.
std::string DefaultPetName(const Translate& lookUp);

// How often the pet escaped a rough hand and was stroked, for the debug panel.
struct TouchCounts {
  int escapes = 0, touches = 0;
};

class Game {
 public:
  static constexpr int kWorkWidth = 320;
  static constexpr int kWorkHeight = 240;

  // Starts over the pet that PetStore::Load found at savePath, handed over as `loaded`; where
  // there was none (loaded.isNew) a new pet named newPetName is made now. Asks nothing: the
  // window has shown loaded.notice and asked the name before. The pet is saved to savePath
  // after each tick that lived a minute and when the game ends.
  Game(Platform& platform, std::string savePath, std::string programDir, LoadedPet loaded,
       const std::string& newPetName);
  // Loads the pet itself (PetStore::Load, which may throw SaveFileUnreadable); a new pet is
  // named newPetName and the box about a short file is dropped. For callers with nobody to
  // show it to: tests, benchmarks, fuzzers.
  Game(Platform& platform, const std::string& savePath, std::string programDir,
       const std::string& newPetName = kDefaultPetName);
  // Saves the pet unless SaveOnExit did already; a failure is not told.
  ~Game();
  // The save at the end of the game: the box that tells a failure comes back. The destructor
  // saves no more afterwards.
  std::optional<Notice> SaveOnExit();

  // Start: seeds nothing (the platform owns its generators), sets the analysis parameters,
  // builds the capture chain, clears the spectrum history and starts the transform and the
  // sound analyser, in that order. Call once, after the controls hold the settings.
  void Start();
  void InitCapture();
  void FreeCapture();
  // One frame tick; the result stays valid until the next tick. Its steps, in order: 1. the
  // help after a new pet; 2. the newest frame or the fallback picture; 3. the motion analysis,
  // or the simulated scene without a camera; 4. life; 5. the voice response; 6. the movement;
  // 7. the pet's animation stepped, then the view drawn, then a food that reached the pet fed;
  // 8. the sound view; 9. the cursor.
  const TickResult& Tick();

  // Help: hands controls.helpPage beside the program to the desktop; when the desktop cannot
  // open it, returns the OK box captioned "ヘルプ" (in the player's language) that gives the
  // page's full path instead.
  std::optional<Notice> ShowHelp();
  // Toolbar, debug panel and keys.
  void HoldFood(int food, bool down);
  // The observation (ObservationText, captioned kObservationCaption).
  Observation Observe();
  // The examination, which clamps the stats: the window calls it only once the player has
  // answered OK to ExaminationQuestion (captioned kExaminationCaption).
  Examination Examine();
  void SetDebugMode(bool debugChecked);
  void FillUp();
  // Runs for every key pressed while the main window is active, whatever has the focus. Shows
  // nothing: Space and F1 come back as actions for the window to run.
  KeyAction KeyPressed(int key);
  // The album (game/album.cpp). The folder of the settings with "/" added; when none is set,
  // the Yes/No question captioned "アルバムを開く" for the window to ask (AlbumFolder).
  AlbumFolder GetAlbumFolder();
  // The photograph, once the window has flashed the view and played the shutter: a copy of the
  // picture on the view (`view.composed`, as the last tick drew it; nothing moves on and no food
  // is fed), encoded as JPEG and written to folder + PhotographName(now) through a temporary file
  // renamed into place, so a failure leaves no file and a photograph of the same second is replaced
  // whole. Then the desktop's viewer is asked to show it. A failure comes back as an OK box
  // captioned "写真" that names the folder and the reason (Photograph::notice), and the game goes
  // on.
  Photograph TakePhotograph(const std::string& folder);
  // Hands the album folder to the desktop's file manager. A folder that is not there, or a
  // desktop that cannot open one, comes back as an OK box captioned "アルバムを開く".
  std::optional<Notice> OpenAlbum(const std::string& folder);
  // Trackbar handlers: param = position * 0.01f; returns the label text.
  std::string SetParam(int index, int position);
  // Parameter 1..4 by index 0..3, the trackbar position it came from and its label.
  float param(int index) const;
  int trackbarPosition(int index) const { return trackbarPositions_[index]; }
  const std::string& paramLabel(int index) const { return paramLabels_[index]; }

  // Steps of the tick, each handing its subsystem what it needs and taking back what it found.
  void AnalyzeMotion();
  void MovePet();
  void StepAndDrawView();
  // The simulated scene without a camera: floor strip and the square around the mouse.
  void SimulateScene();
  // The sound view into view.sound, from a copy of the history taken under its lock.
  void DrawSoundPanel();

 private:
  // Declared before the pet, which the store loads.
  Platform& platform_;
  std::string programDir_;
  PetStore store_;
  // A new pet was made: the first tick opens the help.
  bool helpPending_ = false;
  // SaveOnExit has run: the destructor leaves the file alone.
  bool savedOnExit_ = false;

 public:
  // Written by the window: the settings (through ApplySettings) and the debug panel's toggles
  // whenever they change, never during a tick; and once the pictures of the foods and the hand.
  Controls controls;
  // The settings part of the controls becomes `settings` (Controls says when each takes effect).
  void ApplySettings(const Settings& settings) { static_cast<Settings&>(controls) = settings; }
  OverlayPictures pictures;
  // Shared by the steps of the tick, handed to each by reference: the movement moves the body
  // and the overlay draws it; the mouse moves the hand, the food buttons fill it, the feeding
  // empties it.
  PetBody body;
  Hand hand;
  ViewPictures view;
  Pet pet;

  const TouchCounts& touchCounts() const { return touchCounts_; }
  // The peak of the microphone's latest buffer (0 before the analyser has run or without a
  // microphone).
  float inputPeak() const { return voiceAnalyser_ ? voiceAnalyser_->inputPeak() : 0.0f; }
  // The peak a buffer must reach to count as a voice heard: -18 dB, the level meter's mark
  // (six times the base-2 logarithm of 0.125).
  static constexpr float kVoicedPeak = 0.125f;

 private:
  // Tests read what the tick found and kept through it; the window never needs that.
  friend struct testing::GameProbe;

  // Step 2 of the tick with a frame: frame_, mirrored, into the view.
  void DrawFrame();
  // Step 2 without a frame: the fallback picture, with or without the caution.
  void DrawFallback(CaptureStatus status, bool caution);
  // What the overlay paints from: the view's pictures, the body, the hand and the controls.
  OverlayScene ViewScene() const;
  // Opens the diary beside the save file for the loaded pet (a new one starts its own).
  std::unique_ptr<DiaryStore> OpenDiary(bool newPet);
  // The help page, or the box to show when the desktop cannot open it.
  std::optional<Notice> OpenHelp();

  std::array<std::uint8_t, 11> keyHistory_{};

  std::unique_ptr<FrameSource> decoder_;
  Bitmap frame_;  // the newest camera frame, or the fallback picture
  int workWidth_ = kWorkWidth, workHeight_ = kWorkHeight;
  MotionAnalyser analyser_;
  Movement mover_;
  float param1_ = 0;  // shown on the debug panel only
  MotionParams motionParams_;
  int trackbarPositions_[4] = {0, 0, 0, 0};
  std::string paramLabels_[4];
  double motionLevel_ = 0;
  TouchCounts touchCounts_;
  long long lastCatchUpSteps_ = 0;

  // The sound: the recording thread writes the history under its lock; the transform and the
  // analyser outlive its use of them, which is cut off first when the game ends.
  SpectrumHistory spectrumHistory_;
  std::unique_ptr<Fft> fft_;
  std::unique_ptr<VoiceAnalyser> voiceAnalyser_;
  std::unique_ptr<Microphone> soundAnalyzer_;
  float voiceBands_[8]{};
  std::array<float, SpectrumHistory::kValues> soundViewHistory_{};  // the view's copy

  // The diary: the catch-up's hours and the tick's events, handed to the platform's store.
  // Opened after the pet is loaded, for the pet's birthday.
  DiaryLog diary_;

  // Which fallback picture the view holds (0: none, e.g. a camera frame).
  int fallbackShown_ = 0;
  // Kept between ticks so that a steady tick allocates nothing.
  TickResult result_;
};

}  // namespace pumo
