// A save file of any length and content, as a damaged disk, an old version or a hand edit could
// leave it: the real loader reads it, the pet lives up to a few thousand minutes to a clock
// taken from the input and is saved as the tick saves it, then frames without a camera draw it
// as the tick's overlay does, with the game's own canvas, and the reports read it.
//
// The tick's own steps around the overlay (capture, analysis, movement) read nothing of the
// record beyond what the overlay reads, and building a whole game per input would cost a
// hundred times the time, so the harness runs the steps that touch the record directly.
//
// Input: 2 bytes minutes of catch-up (0..4095), 1 byte of view controls, then the file.
// The clock stands that many minutes after the record's own last step (after a fixed date for
// a record whose step is not a number), so a record of any time stamp gets a catch-up of
// bounded length; a stamp past any sensible date still reaches the clock of the overlay.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>

#include "base/scene.h"
#include "drawing/overlay.h"
#include "fuzz/fuzz_support.h"
#include "pet/animation.h"
#include "pet/pet.h"
#include "pet/store.h"
#include "tests/support/test_platform.h"
#include "ui/qpainter_canvas.h"

namespace {

using pumo::fuzz::InputReader;

void WriteBytes(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  pumo::fuzz::EnsureApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  InputReader input(data, size);
  const int minutes = input.Take<std::uint16_t>() % 4096;
  const std::uint8_t controls = input.Take<std::uint8_t>();

  const std::string path = pumo::fuzz::ScratchFolder() + "pumo.dat";
  std::remove((path + ".bak").c_str());
  WriteBytes(path, input.rest(), input.restSize());

  pumo::testing::TestPlatform tp;
  tp.clock = 40000.5 + minutes / 1440.0;
  tp.platform.canvasFor = [](pumo::Bitmap& bitmap) -> std::unique_ptr<pumo::Canvas> {
    return std::make_unique<pumo::QPainterCanvas>(bitmap);
  };
  pumo::PetStore store(tp.platform, path);
  pumo::LoadedPet loaded;
  try {
    loaded = store.LoadOrCreate();
  } catch (const pumo::SaveFileUnreadable&) {
    // Kept for a file that exists but cannot be read; a regular file of any content can.
    std::abort();
  }
  pumo::Pet pet(tp.platform, loaded.record);
  if (std::isfinite(pet.rec.lastStep)) tp.clock = pet.rec.lastStep + minutes / 1440.0;

  // The tick's catch-up and its save.
  const long long steps = pet.CatchUp();
  if (steps > minutes + 1) std::abort();  // never more minutes than the clock moved
  if (steps > 0 && !store.SaveReporting(pet.rec).saved) std::abort();

  // Frames of the view without a camera: the fallback picture, the pet at its place, the
  // hand (with or without a food) and the clock.
  // The pictures stay from input to input, as the game keeps its view's pictures from tick to
  // tick: allocating megabytes per input would cost most of the run's time.
  static constexpr int kHeights[4] = {240, 480, 720, 240};
  const int height = kHeights[controls & 3];
  static pumo::Bitmap camera, picture;
  camera.SetSize(height * 4 / 3, height);
  camera.Fill(pumo::MakeColour(0, 0, 255));
  pumo::PetBody body;
  body.y = 0.9;  // on the floor, as the movement leaves it
  pumo::Hand hand;
  if (controls & 4) hand.heldFood = controls >> 5;
  hand.x = 160;
  hand.y = 120;
  pumo::OverlayPictures pictures;
  pictures.hand = pumo::Bitmap(32, 32);
  pumo::OverlayScene scene;
  scene.camera = &camera;
  scene.body = &body;
  scene.hand = &hand;
  scene.pictures = &pictures;
  scene.noCamera = true;
  scene.stealth = controls & 8;
  scene.showClock = controls & 16;
  for (int frame = 0; frame < 3; ++frame) {
    if (!scene.stealth) pumo::StepAnimation(pet, body);
    pumo::ComposeOverlay(picture, pet, scene, tp.platform);
    if (pumo::HeldFoodReachesPet(body, hand, camera.height)) pet.Feed(*hand.heldFood);
    if (picture.width != camera.width || picture.height != camera.height) std::abort();
  }
  // The reports read the name and every stat of the record.
  pumo::ObservationText(pet.Observe());
  pumo::ExaminationText(pet.Examine());
  store.SaveOnExit(pet.rec);
  return 0;
}
