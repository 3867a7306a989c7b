#include "app/game.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace pumo {

namespace {

// The caution on the fallback picture. Its first line says why there is no picture; the rest
// says what the player can do about it. A video file named at start-up is the player's own
// choice, so its problems point at the file, never at a camera; a source that is still starting
// needs nothing from the player.
struct Caution {
  const char* lines[3];
};

Caution CautionFor(CaptureStatus status) {
  static constexpr const char* kChooseCamera[2] = {
      "PCにカメラを接続し、？ボタンの設定メニューから", "使用するカメラを選択してください"};
  static constexpr const char* kCheckFile = "起動するときに指定した動画ファイルを確認してください";
  switch (status) {
    case CaptureStatus::Starting:
      return {{"映像を準備しています", nullptr, nullptr}};
    case CaptureStatus::FileMissing:
      return {{"動画ファイルが見つかりません", kCheckFile, nullptr}};
    case CaptureStatus::FileUnreadable:
      return {{"動画ファイルを開けません", kCheckFile, nullptr}};
    case CaptureStatus::FileWithoutVideo:
      return {{"動画ファイルに映像がありません", kCheckFile, nullptr}};
    case CaptureStatus::Busy:
      return {{"カメラが他のプログラムで使用中です", kChooseCamera[0], kChooseCamera[1]}};
    case CaptureStatus::Denied:
      return {{"カメラを使用する権限がありません", kChooseCamera[0], kChooseCamera[1]}};
    case CaptureStatus::Disconnected:
      return {{"カメラの接続が切れました", kChooseCamera[0], kChooseCamera[1]}};
    default:
      return {{"カメラが接続されていません", kChooseCamera[0], kChooseCamera[1]}};
  }
}

}  // namespace

Game::Game(Platform& platform_, std::string savePath, std::string programDir_)
    : platform(platform_),
      programDir(std::move(programDir_)),
      store_(platform_, std::move(savePath)),
      // The record is loaded before the pet places its flies, as it always was.
      pet(platform_, [this] {
        LoadedPet loaded = store_.LoadOrCreate();
        helpPending_ = loaded.isNew;
        return loaded.record;
      }()) {}

Game::~Game() {
  FreeCapture();
  store_.SaveOnExit(pet.rec);
}

void Game::FormCreate() {
  // The parameters start at these single-precision values; the trackbars show them truncated
  // (0.9f and 0.63f lie just below 0.9 and 0.63), and setting a trackbar sets its parameter
  // to position / 100, so the values in force afterwards are 0.30, 0.89, 0.89 and 0.62.
  const float start[4] = {0.3f, 0.9f, 0.9f, 0.63f};
  float* params[4] = {&param1, &param2, &param3, &param4};
  for (int i = 0; i < 4; ++i) {
    *params[i] = start[i];
    SetParam(i, static_cast<int>(static_cast<long double>(start[i]) * 100.0L));
  }
  InitCapture();
  {
    std::lock_guard<std::mutex> lock(historyLock);
    spectrumHistory.fill(0.0f);
  }
  petX = 0.5;
  petY = 2.0;
  velocityX = 0;
  velocityY = 0;
  motionState = 0;
  heldFood = -1;
  handX = 160;
  handY = 320;
  escapeCount = touchCount = 0;
}

std::string Game::SetParam(int index, int position) {
  float* params[4] = {&param1, &param2, &param3, &param4};
  trackbarPositions[index] = position;
  *params[index] = static_cast<float>(position * static_cast<double>(0.01f));
  char text[64];
  std::snprintf(text, sizeof text, "%.15g", static_cast<double>(*params[index]));
  paramLabels[index] = text;
  return text;
}

void Game::InitCapture() {
  switch (controls.viewSize) {
    case 640:
      viewWidth = 640, viewHeight = 480;
      break;
    case 960:
      viewWidth = 960, viewHeight = 720;
      break;
    default:
      viewWidth = 320, viewHeight = 240;
      break;
  }
  workWidth = kWorkWidth;
  workHeight = kWorkHeight;
  noCamera = false;
  const std::size_t n = static_cast<std::size_t>(workWidth) * workHeight;
  prevFrame.assign(3 * n, 0);
  diffMap.assign(n, 0);
  envMap.assign(n, 0);
  diffBitmap.SetSize(workWidth, workHeight);
  envBitmap.SetSize(workWidth, workHeight);
  frameBitmap = Bitmap();
  displayBitmap.SetSize(viewWidth, viewHeight);
  displayBitmap.Fill(clBlack);
  workBitmap.SetSize(workWidth, workHeight);
  workBitmap.Fill(clBlack);
  composed.SetSize(viewWidth, viewHeight);
  fallbackShown_ = 0;

  CaptureRequest request;
  request.deviceIndex = controls.dontUseVideo ? -1 : controls.videoInput;
  if (!controls.sourceFile.empty()) {
    request.sourceFile = controls.sourceFile;
    request.loopPlayback = true;
  }
  decoder = platform.openCapture(request);
  // Returns as soon as the source has been started: the ticks show the fallback picture until
  // its first frame comes, rather than the window waiting seconds for a slow camera.
  decoder->WaitUntilReady();
}

void Game::FreeCapture() {
  // Ending the capture thread first means a new one never opens the camera while the old one
  // still holds it.
  decoder.reset();
  frameBitmap = Bitmap();
  displayBitmap = Bitmap();
  workBitmap = Bitmap();
  diffBitmap = Bitmap();
  envBitmap = Bitmap();
  prevFrame.clear();
  diffMap.clear();
  envMap.clear();
}

void Game::PM_HelpClick() {
  const std::string page = programDir + "help.html";
  if (platform.openDocument(page)) return;
  // A desktop without a document opener would otherwise leave the click without any answer;
  // with the full path the player can still open the page by hand.
  platform.messageBox("ヘルプを開けませんでした。\n"
                      "次のファイルをブラウザーで開いてください。\n\n" + page,
                      "ヘルプ", MsgButtons::Ok);
}

void Game::SimulateScene() {
  std::fill(envMap.begin(), envMap.end(), 0);
  const int floorTop = workHeight * 2 / 3;
  for (int y = floorTop; y < floorTop + 20 && y < workHeight; ++y) {
    int* row = envMap.data() + static_cast<std::size_t>(y) * workWidth;
    for (int x = 0; x < workWidth; ++x) row[x] = 128 + platform.rand() % 128;
  }
  if (heldFood >= 0) return;
  const double scale = viewHeight / 240.0;
  const int cx = static_cast<int>(handX / scale);
  const int cy = static_cast<int>(handY / scale);
  const int hw = handWidth / 3, hh = handHeight / 3;
  for (int y = cy - hh; y < cy + hh; ++y) {
    if (y < 0 || y >= workHeight) continue;
    for (int x = cx - hw; x < cx + hw; ++x) {
      if (x < 0 || x >= workWidth) continue;
      envMap[static_cast<std::size_t>(y) * workWidth + x] = 128 + platform.rand() % 128;
    }
  }
}

void Game::DrawFrame() {
  // Mirrored, scaled to the view's height with the aspect kept, and centred: a wider frame
  // loses equal parts at both sides, a narrower one leaves the side columns as they were.
  const int dispW = displayBitmap.width, dispH = displayBitmap.height;
  const int scaledW =
      frameBitmap.height > 0
          ? static_cast<int>(static_cast<long long>(dispH) * frameBitmap.width / frameBitmap.height)
          : dispW;
  const int c = (scaledW - dispW) / 2;
  StretchDraw(displayBitmap, dispW + c - 1, 0, -1 - c, dispH, frameBitmap);
}

void Game::DrawFallback(CaptureStatus status, bool caution) {
  frameBitmap.SetSize(320, 240);
  const int split = frameBitmap.height * 2 / 3;
  frameBitmap.FillRect(0, 0, 320, split, MakeColour(0, 0, 255));
  frameBitmap.FillRect(0, split, 320, 240, MakeColour(0, 128, 0));
  DrawFrame();
  if (caution) {
    const auto canvas = platform.canvasFor(displayBitmap);
    FontSpec font;
    font.colour = clWhite;
    canvas->SetFont(font);
    canvas->SetBrushStyle(BrushStyle::Clear);
    const Caution text = CautionFor(status);
    for (int i = 0; i < 3; ++i)
      if (text.lines[i]) canvas->TextOut(8, 8 + 16 * i, text.lines[i]);
  }
  // The working image holds the mirrored picture including the texts.
  StretchDraw(workBitmap, 0, 0, workWidth, workHeight, displayBitmap);
}

void Game::Tick() {
  // 1. Help once after a new pet was made.
  if (helpPending_) {
    helpPending_ = false;
    PM_HelpClick();
  }

  // 2.-3. The newest frame, or the fallback picture.
  frameBitmap.SetSize(0, 1);
  if (decoder) decoder->CopyFrame(frameBitmap);
  noCamera = false;
  if (frameBitmap.width == 0) {
    noCamera = true;
    const CaptureStatus status = decoder ? decoder->Status() : CaptureStatus::NoSource;
    const bool caution = !controls.noCameraCaution && !controls.dontUseVideo;
    const int key = 1 + static_cast<int>(status) * 2 + (caution ? 1 : 0);
    // Nothing but this code writes the view and the working image, so when the fallback
    // picture with the same caution is already there, steps 3 to 6 would redraw the same
    // pixels: skip them.
    if (fallbackShown_ != key) {
      DrawFallback(status, caution);
      fallbackShown_ = key;
    }
  } else {
    fallbackShown_ = 0;
    DrawFrame();
    StretchDraw(workBitmap, 0, 0, workWidth, workHeight, displayBitmap);
  }

  // 7.-8. Motion analysis, or the simulated scene without a camera.
  AnalyzeMotion();
  if (noCamera) SimulateScene();

  // 9. Life. Saving after every simulated minute means a crash or power cut costs at most
  // about a minute of life, never an earlier meal or stroke.
  lastCatchUpSteps = pet.CatchUp();
  if (lastCatchUpSteps > 0) store_.SaveReporting(pet.rec);

  // 10. Voice.
  {
    std::lock_guard<std::mutex> lock(historyLock);
    std::copy(spectrumHistory.begin() + 4, spectrumHistory.begin() + 12, voiceBands);
  }
  pet.RespondVoice(voiceBands);

  // 11.-12. Movement, then the overlay (which may feed the pet).
  MovePet();
  PB_OriginalPaint();

  // 14. The cursor hides while a food is held or the hand picture stands in for the camera.
  cursorHidden = heldFood >= 0 || noCamera;
}

}  // namespace pumo
