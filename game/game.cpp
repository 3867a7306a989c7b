#include "game/game.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "pet/animation.h"
#include "pet/feeding.h"
#include "pet/safe_file.h"
#include "sound/sound_view.h"
#include "vision/views.h"

namespace pumo {

namespace {

// The caution on the fallback picture. Its first line says why there is no picture; the rest
// says what the player can do about it. A video file named at start-up is the player's own
// choice, so its problems point at the file, never at a camera; a source that is still starting
// needs nothing from the player. The lines are the source texts, looked up when drawn; in any
// language each must fit the 320-pixel picture.
struct Caution {
  const char* lines[3];
};

Caution CautionFor(CaptureStatus status) {
  static constexpr const char* kChooseCamera[2] = {
      PUMO_TRANSLATABLE("Caution", "PCにカメラを接続し、？ボタンの設定メニューから"),
      PUMO_TRANSLATABLE("Caution", "使用するカメラを選択してください")};
  static constexpr const char* kCheckFile =
      PUMO_TRANSLATABLE("Caution", "起動するときに指定した動画ファイルを確認してください");
  switch (status) {
    case CaptureStatus::Starting:
      return {{PUMO_TRANSLATABLE("Caution", "映像を準備しています"), nullptr, nullptr}};
    case CaptureStatus::FileMissing:
      return {{PUMO_TRANSLATABLE("Caution", "動画ファイルが見つかりません"), kCheckFile, nullptr}};
    case CaptureStatus::FileUnreadable:
      return {{PUMO_TRANSLATABLE("Caution", "動画ファイルを開けません"), kCheckFile, nullptr}};
    case CaptureStatus::FileWithoutVideo:
      return {
          {PUMO_TRANSLATABLE("Caution", "動画ファイルに映像がありません"), kCheckFile, nullptr}};
    case CaptureStatus::Busy:
      return {{PUMO_TRANSLATABLE("Caution", "カメラが他のプログラムで使用中です"), kChooseCamera[0],
               kChooseCamera[1]}};
    case CaptureStatus::Denied:
      return {{PUMO_TRANSLATABLE("Caution", "カメラを使用する権限がありません"), kChooseCamera[0],
               kChooseCamera[1]}};
    case CaptureStatus::Disconnected:
      return {{PUMO_TRANSLATABLE("Caution", "カメラの接続が切れました"), kChooseCamera[0],
               kChooseCamera[1]}};
    default:
      return {{PUMO_TRANSLATABLE("Caution", "カメラが接続されていません"), kChooseCamera[0],
               kChooseCamera[1]}};
  }
}

}  // namespace

Game::Game(Platform& platform, const std::string& savePath, std::string programDir,
           const std::string& newPetName)
    : Game(platform, savePath, std::move(programDir), PetStore(platform, savePath).Load(),
           newPetName) {}

Game::Game(Platform& platform, std::string savePath, std::string programDir, LoadedPet loaded,
           const std::string& newPetName)
    : platform_(platform),
      programDir_(std::move(programDir)),
      store_(platform, std::move(savePath)),
      // The new pet is born before it places its flies, as it always was.
      pet(platform,
          [&] {
            if (loaded.isNew) MakeNewPet(loaded.record, platform, newPetName);
            helpPending_ = loaded.isNew;
            return loaded.record;
          }()),
      diary_(OpenDiary(helpPending_)) {
  if (helpPending_) diary_.Add(DiaryEventKind::NewPet, pet.rec.birthday, 0, pet.Name());
}

std::unique_ptr<DiaryStore> Game::OpenDiary(bool newPet) {
  DiaryOpening opening;
  opening.path = FolderOf(store_.path()) + kDiaryFileName;
  opening.birthday = pet.rec.birthday;
  opening.newPet = newPet;
  opening.now = platform_.now();
  return platform_.openDiary ? platform_.openDiary(opening) : nullptr;
}

Game::~Game() {
  // The recording thread is cut off from the analysis before the transform and the history it
  // uses go.
  soundAnalyzer_.reset();
  voiceAnalyser_.reset();
  fft_.reset();
  FreeCapture();
  if (!savedOnExit_) store_.SaveOnExit(pet.rec);
}

std::optional<Notice> Game::SaveOnExit() {
  savedOnExit_ = true;
  return store_.SaveOnExit(pet.rec);
}

void Game::Start() {
  // The parameters start at these single-precision values; the trackbars show them truncated
  // (0.9f and 0.63f lie just below 0.9 and 0.63), and setting a trackbar sets its parameter
  // to position / 100, so the values in force afterwards are 0.30, 0.89, 0.89 and 0.62.
  const float start[4] = {0.3f, 0.9f, 0.9f, 0.63f};
  float* params[4] = {&param1_, &motionParams_.param2, &motionParams_.param3,
                      &motionParams_.param4};
  for (int i = 0; i < 4; ++i) {
    *params[i] = start[i];
    SetParam(i, static_cast<int>(static_cast<long double>(start[i]) * 100.0L));
  }
  InitCapture();
  // The analyser's thread starts writing the history and using the transform at once, so both
  // are ready before it.
  soundAnalyzer_.reset();
  spectrumHistory_.Clear();
  fft_ = std::make_unique<Fft>(8192);
  voiceAnalyser_ = std::make_unique<VoiceAnalyser>(*fft_, spectrumHistory_);
  // The thread opens the device itself, so a slow sound server never delays the window.
  soundAnalyzer_ = std::make_unique<Microphone>(*voiceAnalyser_, platform_.openSoundInput,
                                                RecordingClock{platform_.milliseconds, nullptr});
  body = PetBody{};
  hand = Hand{};
  touchCounts_ = TouchCounts{};
}

std::string Game::SetParam(int index, int position) {
  float* params[4] = {&param1_, &motionParams_.param2, &motionParams_.param3,
                      &motionParams_.param4};
  trackbarPositions_[index] = position;
  *params[index] = static_cast<float>(position * static_cast<double>(0.01f));
  char text[64];
  std::snprintf(text, sizeof text, "%.15g", static_cast<double>(*params[index]));
  paramLabels_[index] = text;
  return text;
}

float Game::param(int index) const {
  const float params[4] = {param1_, motionParams_.param2, motionParams_.param3,
                           motionParams_.param4};
  return params[index];
}

void Game::InitCapture() {
  switch (controls.viewSize) {
    case 640: view.width = 640, view.height = 480; break;
    case 960: view.width = 960, view.height = 720; break;
    default: view.width = 320, view.height = 240; break;
  }
  workWidth_ = kWorkWidth;
  workHeight_ = kWorkHeight;
  view.noCamera = false;
  analyser_.Reset(workWidth_, workHeight_);
  view.diffView.SetSize(workWidth_, workHeight_);
  view.envView.SetSize(workWidth_, workHeight_);
  frame_ = Bitmap();
  view.display.SetSize(view.width, view.height);
  view.display.Fill(clBlack);
  view.work.SetSize(workWidth_, workHeight_);
  view.work.Fill(clBlack);
  view.composed.SetSize(view.width, view.height);
  fallbackShown_ = 0;

  CaptureRequest request;
  request.deviceIndex = controls.dontUseVideo ? -1 : controls.videoInput;
  if (!controls.sourceFile.empty()) {
    request.sourceFile = controls.sourceFile;
    request.loopPlayback = true;
  }
  // A capture still running (InitCapture without FreeCapture) ends first: the new one must
  // never open a camera the old one still holds.
  decoder_.reset();
  decoder_ = platform_.openCapture(request);
  // Returns as soon as the source has been started: the ticks show the fallback picture until
  // its first frame comes, rather than the window waiting seconds for a slow camera.
  decoder_->WaitUntilReady();
}

void Game::FreeCapture() {
  // Ending the capture thread first means a new one never opens the camera while the old one
  // still holds it.
  decoder_.reset();
  frame_ = Bitmap();
  view.display = Bitmap();
  view.work = Bitmap();
  view.diffView = Bitmap();
  view.envView = Bitmap();
  analyser_.Free();
}

std::optional<Notice> Game::OpenHelp() {
  const std::string page = programDir_ + controls.helpPage;
  if (platform_.openDocument(page)) return std::nullopt;
  // A desktop without a document opener would otherwise leave the click without any answer;
  // with the full path the player can still open the page by hand.
  const Translate& lookUp = platform_.translate;
  return Notice{
      FillTemplate(lookUp("Game", PUMO_TRANSLATABLE("Game",
                                                    "ヘルプを開けませんでした。\n"
                                                    "次のファイルをブラウザーで開いてください。"
                                                    "\n\n%1")),
                   {page}),
      lookUp("Game", PUMO_TRANSLATABLE("Game", "ヘルプ"))};
}

std::string DefaultPetName(const Translate& lookUp) { return lookUp("Pet", kDefaultPetName); }

std::optional<Notice> Game::ShowHelp() { return OpenHelp(); }

void Game::SimulateScene() {
  // The front end sizes the hand square from its hand picture; 32 pixels until it has one.
  const int handW = pictures.hand.width > 0 ? pictures.hand.width : 32;
  const int handH = pictures.hand.height > 0 ? pictures.hand.height : 32;
  analyser_.SimulateScene(hand, view.height / 240.0, handW, handH, platform_.rand);
}

void Game::DrawFrame() {
  // Mirrored, scaled to the view's height with the aspect kept, and centred: a wider frame
  // loses equal parts at both sides, a narrower one leaves the side columns as they were.
  Bitmap& display = view.display;
  const int dispW = display.width, dispH = display.height;
  const int scaledW =
      frame_.height > 0
          ? static_cast<int>(static_cast<long long>(dispH) * frame_.width / frame_.height)
          : dispW;
  const int c = (scaledW - dispW) / 2;
  StretchDraw(display, dispW + c - 1, 0, -1 - c, dispH, frame_);
}

void Game::DrawFallback(CaptureStatus status, bool caution) {
  frame_.SetSize(320, 240);
  const int split = frame_.height * 2 / 3;
  frame_.FillRect(0, 0, 320, split, MakeColour(0, 0, 255));
  frame_.FillRect(0, split, 320, 240, MakeColour(0, 128, 0));
  DrawFrame();
  if (caution) {
    const auto canvas = platform_.canvasFor(view.display);
    FontSpec font;
    font.colour = clWhite;
    canvas->SetFont(font);
    canvas->SetBrushStyle(BrushStyle::Clear);
    const Caution text = CautionFor(status);
    for (int i = 0; i < 3; ++i)
      if (text.lines[i])
        canvas->TextOut(8, 8 + 16 * i, platform_.translate("Caution", text.lines[i]));
  }
  // The working image holds the mirrored picture including the texts.
  StretchDraw(view.work, 0, 0, workWidth_, workHeight_, view.display);
}

void Game::AnalyzeMotion() {
  const MotionResult found = analyser_.AnalyzeMotion(view.work, motionParams_, platform_.rand);
  if (!found.analysed) return;
  motionLevel_ = found.level;
  char text[40];
  std::snprintf(text, sizeof text, "%.15g", found.level);
  result_.motionLevelText = text;
  // Drawn now: without a camera the simulated scene replaces the ground right after.
  if (controls.preview) {
    RenderDiffView(analyser_.diffMap(), workWidth_, workHeight_, found.meanDiff, view.diffView);
    RenderEnvView(analyser_.envMap(), workWidth_, workHeight_, view.envView);
  }
}

void Game::MovePet() {
  const std::vector<int>& env = analyser_.envMap();
  const int w = analyser_.width(), h = analyser_.height();
  if (w <= 0 || h <= 0 || env.size() != static_cast<std::size_t>(w) * h) return;
  const MoveInput input{hand.heldFood.has_value(), pet.rec.fullness, pet.figure.motion};
  const MoveResult moved = mover_.MovePet(body, Ground{env.data(), w, h}, input, platform_.rand);
  if (moved.roughTouch) ++touchCounts_.escapes;
  if (moved.strokeStrength > 0) ++touchCounts_.touches;
  if (diary_.keeping() && (moved.roughTouch || moved.strokeStrength > 0)) {
    const double now = platform_.now();
    if (moved.roughTouch) diary_.Touch(DiaryEventKind::RoughTouch, now);
    if (moved.strokeStrength > 0) {
      diary_.Touch(DiaryEventKind::Stroke, now);
      // A stroke while a motion's window is open teaches it the voice heard; the diary calls
      // it a voice taught only when a voice was heard, as loud as the level meter's mark.
      if (pet.figure.learnMask != 0 && inputPeak() >= kVoicedPeak)
        diary_.Touch(DiaryEventKind::VoiceTaught, now, pet.figure.learnMask);
    }
  }
  ApplyMove(pet, moved, voiceBands_);
}

OverlayScene Game::ViewScene() const {
  OverlayScene scene;
  scene.camera = &view.display;
  scene.body = &body;
  scene.hand = &hand;
  scene.pictures = &pictures;
  scene.noCamera = view.noCamera;
  scene.stealth = controls.stealth;
  scene.showClock = controls.showClock;
  return scene;
}

void Game::StepAndDrawView() {
  // Step, then draw: the view shows the frame just stepped, and drawing it again (a photograph,
  // a repaint) moves nothing. In stealth mode the pet stands still behind its marker.
  if (!controls.stealth) StepAnimation(pet, body);
  ComposeOverlay(view.composed, pet, ViewScene(), platform_);
  // Drawn first: the food that reaches the pet is not in the picture, and the meal changes the
  // pet's colour and mood from the next frame on.
  if (HeldFoodReachesPet(body, hand, view.display.height)) {
    // The food leaves the hand before the pet eats it, so a tick that runs while the feeding
    // message is open cannot give it twice.
    const int food = *hand.heldFood;
    hand.heldFood.reset();
    result_.releaseFoodButtons = true;
    const bool eats = WillEat(pet.rec.fullness, food);
    if (std::optional<Notice> notice = pet.Feed(food)) result_.notices.push_back(*notice);
    if (eats) diary_.Add(DiaryEventKind::Meal, platform_.now(), food);
  }
}

void Game::DrawSoundPanel() {
  // Drawn off-screen and shown in one piece by the window.
  view.sound.SetSize(320, 80);
  spectrumHistory_.Copy(soundViewHistory_);
  const auto canvas = platform_.canvasFor(view.sound);
  DrawSoundView(*canvas, view.sound.width, view.sound.height, soundViewHistory_,
                pet.rec.voicePatterns, pet.voice.voiceMatch);
}

const TickResult& Game::Tick() {
  result_.releaseFoodButtons = false;
  result_.notices.clear();

  // 1. Help once after a new pet was made.
  if (helpPending_) {
    helpPending_ = false;
    if (std::optional<Notice> notice = OpenHelp()) result_.notices.push_back(*notice);
  }

  // 2. The newest frame, or the fallback picture.
  // Empty until the source copies a frame in, which then reuses the memory uncleared.
  frame_.Forget();
  if (decoder_) decoder_->CopyFrame(frame_);
  view.noCamera = false;
  if (frame_.width == 0) {
    view.noCamera = true;
    const CaptureStatus status = decoder_ ? decoder_->Status() : CaptureStatus::NoSource;
    const bool caution = !controls.noCameraCaution && !controls.dontUseVideo;
    const int key = 1 + static_cast<int>(status) * 2 + (caution ? 1 : 0);
    // Nothing but this code writes the view and the working image, so when the fallback
    // picture with the same caution is already there, drawing it again would give the same
    // pixels: skip it.
    if (fallbackShown_ != key) {
      DrawFallback(status, caution);
      fallbackShown_ = key;
    }
  } else {
    fallbackShown_ = 0;
    DrawFrame();
    StretchDraw(view.work, 0, 0, workWidth_, workHeight_, view.display);
  }

  // 3. Motion analysis, or the simulated scene without a camera.
  AnalyzeMotion();
  if (view.noCamera) SimulateScene();

  // 4. Life. Saving after every simulated minute means a crash or power cut costs at most
  // about a minute of life, never an earlier meal or stroke.
  // The hours it lives go to the diary, which writes them on its own thread, and so do the
  // minute's events: one batch a minute.
  lastCatchUpSteps_ = pet.CatchUp(diary_.hours());
  if (lastCatchUpSteps_ > 0) {
    PetStore::Report saved = store_.SaveReporting(pet.rec);
    if (saved.notice) result_.notices.push_back(std::move(*saved.notice));
    diary_.Flush();
  }
  if (std::optional<Notice> notice = diary_.TakeNotice(platform_.translate))
    result_.notices.push_back(*notice);

  // 5. Voice: one copy of the newest bands serves the voice response and any stroke.
  spectrumHistory_.CopyVoiceBands(voiceBands_);
  if (const int asked = pet.RespondVoice(voiceBands_))
    diary_.Add(DiaryEventKind::VoiceAnswered, platform_.now(), asked);

  // 6. Movement.
  MovePet();
  // 7. The pet's animation stepped, then the view drawn; a food that reached the pet is fed.
  StepAndDrawView();

  // 8. The sound view, while the debug panel shows it with the preview on.
  if (controls.preview && controls.debugDown) DrawSoundPanel();

  // 9. The cursor hides while a food is held or the hand picture stands in for the camera.
  result_.cursorHidden = hand.heldFood.has_value() || view.noCamera;
  return result_;
}

}  // namespace pumo
