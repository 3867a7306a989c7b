#pragma once
// The main window's state and frame tick, free of any user-interface toolkit. The Qt window
// (app/fomain) owns one Game, mirrors its controls into `controls` before each tick and shows
// what the tick composed.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/bitmap.h"
#include "base/platform.h"
#include "pet/pumo.h"
#include "pet/store.h"

namespace pumo {

// What a key asks of the window beyond what the core does itself.
enum class KeyAction {
  None,
  DebugToggled,  // the access code was completed: debugMode toggled, nothing else
  Observe,       // Space: the observation was shown
  Photograph,    // Enter: the window takes a photograph
  PopupMenu,     // Alt: the window pops the menu up under the help button once Alt is
                 // released with nothing pressed in between
  Help,          // F1: help.html was opened
  Motion,        // a digit 1..7 requested a motion
};

// Virtual-key codes of the keys with a meaning of their own (letters arrive as their
// upper-case codes 'A'..'Z', digits as '0'..'9').
constexpr int kVkReturn = 13, kVkAlt = 18, kVkSpace = 32, kVkF1 = 112;

// The values of the settings dialog and the debug panel that the core reads.
struct Controls {
  // Settings dialog.
  int viewSize = 320;  // RB_Size320/640/960: 320, 640 or 960
  bool showClock = false;        // Ch_ShowClock
  bool noCameraCaution = false;  // Ch_NoCameraCaution
  bool dontUseVideo = false;     // Ch_DontUseVideo
  int videoInput = 0;            // item index of Co_VideoInput (-1: none selected)
  std::string albumDir;          // Ed_AlbumDir
  // Debug panel.
  bool debugDown = false;  // SB_Debug
  bool preview = false;    // Ch_Preview
  bool stealth = false;    // Ch_Stealth
  // Command line: a video file played in a loop instead of a camera.
  std::string sourceFile;
};

class Game {
 public:
  static constexpr int kWorkWidth = 320;
  static constexpr int kWorkHeight = 240;

  // Loads the pet from savePath or makes a new one (which may ask for a name or throw
  // SaveFileUnreadable). The pet is saved there after each tick that lived a minute and when
  // the game ends.
  Game(Platform& platform, std::string savePath, std::string programDir);
  ~Game();

  // Start: seeds nothing (the platform owns its generators), sets the analysis parameters and
  // builds the capture chain. Call once, after the controls hold the settings.
  void FormCreate();
  void InitCapture();
  void FreeCapture();
  // One frame tick.
  void Tick();
  // Whether the next tick opens the help (a new pet was made and no tick has run yet).
  bool helpPending() const { return helpPending_; }

  // Called by a tick's feeding to release the food buttons of the front end.
  std::function<void()> releaseFoodButtons;
  // Help: hands "help.html" beside the program to the desktop; when the desktop cannot open
  // it, an OK box captioned "ヘルプ" gives the page's full path instead.
  void PM_HelpClick();
  // Toolbar, debug panel and keys.
  void SB_FeedClick(int tag, bool down);
  void SB_CheckClick();
  void SB_ObserveClick();
  void Ch_DebugClick(bool debugChecked);
  void Button1Click();
  // Runs for every key pressed while the main window is active, whatever has the focus.
  KeyAction FormKeyDown(int key);
  // The last 11 key codes (low bytes), oldest first; zeros until 11 keys have come.
  std::array<std::uint8_t, 11> keyHistory{};
  // Trackbar handlers: param = position * 0.01f; returns the label text.
  std::string SetParam(int index, int position);

  // Steps of the tick that live in their own subsystems.
  void AnalyzeMotion();
  void MovePet();
  bool ComposeOverlay(Bitmap& picture);
  void PB_OriginalPaint();
  // The simulated scene without a camera: floor strip and the square around the mouse.
  void SimulateScene();
  // Size of the hand picture; the simulated hand square reaches a third of it each way.
  int handWidth = 32, handHeight = 32;
  // The eight 48x48 food pictures with their masks (IL_Foods, by food index) and the hand
  // whose white is its transparent colour (Im_Hand); the front end fills them.
  std::array<Bitmap, 8> foodPictures;
  Bitmap handPicture;

  Platform& platform;
  std::string programDir;
  Controls controls;

 private:
  PetStore store_;
  // A new pet was made: the first tick opens the help.
  bool helpPending_ = false;

 public:
  TPumo pet;

  std::unique_ptr<FrameSource> decoder;
  Bitmap frameBitmap, displayBitmap, workBitmap, diffBitmap, envBitmap;
  Bitmap composed;  // the overlay of the last tick, as PB_Original shows it
  int viewWidth = 320, viewHeight = 240;  // size of PB_Original
  int workWidth = kWorkWidth, workHeight = kWorkHeight;
  bool noCamera = false;
  std::vector<int> prevFrame, diffMap, envMap;
  float param1 = 0, param2 = 0, param3 = 0, param4 = 0;
  int trackbarPositions[4] = {0, 0, 0, 0};
  std::string paramLabels[4];
  std::string laTest;  // caption of La_Test
  // Frame-difference level of the last analysis (what La_Test shows) and its running mean;
  // the mean outlives a re-created capture chain.
  double motionLevel = 0;
  double noiseLevel = 0;
  // Scratch of the analysis (one value per pixel, a value range per stretch of the smear),
  // kept between ticks so a steady tick allocates nothing.
  std::vector<int> motionScratch, smearBlocks;

  std::mutex historyLock;
  std::array<float, 192> spectrumHistory{};
  float voiceBands[8]{};

  double petX = 0.5, petY = 2.0;
  double velocityX = 0;
  int velocityY = 0;
  int motionState = 0;
  int heldFood = -1;
  int handX = 160, handY = 320;
  int escapeCount = 0, touchCount = 0;
  // The map value 20 rows above the pet at the last stroke check.
  int lastHeadValue = 0;

  // Steps the last CatchUp ran (a tick that ran any saves the pet).
  long long lastCatchUpSteps = 0;
  // Whether the cursor over the view should be hidden after this tick.
  bool cursorHidden = false;

 private:
  // Step 4 of the tick: frameBitmap into the view.
  void DrawFrame();
  // Steps 3 to 6 without a frame: the fallback picture, with or without the caution.
  void DrawFallback(CaptureStatus status, bool caution);
  // Which fallback picture the view holds (0: none, e.g. a camera frame).
  int fallbackShown_ = 0;
};

}  // namespace pumo
