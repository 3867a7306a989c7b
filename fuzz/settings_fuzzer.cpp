// "setting.ini" of any content, twice over:
// - the plain-text reader and writer on their own: the input parsed, one key written, and the
//   result parsed again; the key reads back as written, the other keys read as before, and every
//   byte of the input is still there around one changed or added stretch;
// - the settings dialog reading it as each showing does, OK writing the settings back, and the
//   main window rebuilding from them as after every OK: the settings into the game, the capture
//   chain freed and built again (through a stub opener here), the view and the window resized.
//   One window and one dialog serve every input, as one run of the game serves every OK.
//
// Input: the file's bytes.
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "game/ini_file.h"
#include "pet/store.h"
#include "tests/support/test_platform.h"
#include "ui/main_window.h"

namespace {

pumo::testing::TestPlatform* platform = nullptr;
pumo::MainWindow* window = nullptr;
constexpr int kVideoInputs = 3;

std::string IniPath() { return pumo::fuzz::ScratchFolder() + "setting.ini"; }

void WriteIni(const std::uint8_t* data, std::size_t size) {
  std::ofstream out(IniPath(), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

bool SameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

// Writes one key into the text and checks that it changed nothing else.
void CheckOneWrite(const std::string& before, const char* section, const char* key) {
  const std::pair<const char*, const char*> others[] = {{"Screen", "Size"},
                                                        {"Screen", "ShowClock"},
                                                        {"Video", "DontUseVideo"},
                                                        {"Album", "AlbumDir"}};
  pumo::IniText ini(before);
  const std::optional<std::string> old = ini.Value(section, key);
  std::vector<std::optional<std::string>> was;
  for (const auto& [s, k] : others) was.push_back(ini.Value(s, k));
  const std::string value = "a,b;c \"d\" \\e=f";
  ini.Set(section, key, value);
  const std::string& after = ini.bytes();

  const pumo::IniText again(after);
  if (again.Value(section, key) != value) std::abort();
  for (std::size_t i = 0; i < std::size(others); ++i) {
    const auto& [s, k] = others[i];
    if (!(SameName(s, section) && SameName(k, key)) && again.Value(s, k) != was[i]) std::abort();
  }
  // The rest of the input is all there: a common start and a common end that together cover all
  // but the old value; what was added is no more than a section's line and the key's.
  const std::size_t common = std::min(before.size(), after.size());
  std::size_t head = 0;
  while (head < common && before[head] == after[head]) ++head;
  std::size_t tail = 0;
  while (tail < common - head && before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
    ++tail;
  if (head + tail < before.size() - (old ? old->size() : 0)) std::abort();
  const std::size_t added = std::strlen(section) + std::strlen(key) + value.size() + 16;
  if (after.size() > before.size() + added) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  pumo::fuzz::EnsureApplication();
  const std::string folder = pumo::fuzz::ScratchFolder();
  const std::string start = "[Video]\nDontUseVideo=1\n";
  WriteIni(reinterpret_cast<const std::uint8_t*>(start.data()), start.size());
  platform = new pumo::testing::TestPlatform;
  // A pet in the folder already, so the window asks for no name.
  pumo::PetStore(platform->platform, folder + "pumo.dat")
      .Save(pumo::NewPetRecord(platform->platform));
  const pumo::Folders folders{folder, folder, folder, folder};
  // The desktop's canvases, capture and opener over the scripted clock and generators.
  pumo::Platform onTheDesktop = platform->platform;
  const pumo::Platform desktop = pumo::DesktopPlatform();
  onTheDesktop.canvasFor = desktop.canvasFor;
  onTheDesktop.openCapture = desktop.openCapture;
  onTheDesktop.openDocument = desktop.openDocument;
  window = new pumo::MainWindow(folders, "", std::move(onTheDesktop));
  // Every capture after the window's first one is the stub's.
  window->platform().openCapture = platform->platform.openCapture;
  window->settingsDialog->SetVideoInputLister([] {
    std::vector<std::string> names;
    for (int i = 0; i < kVideoInputs; ++i) names.push_back("camera " + std::to_string(i));
    return names;
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  CheckOneWrite(bytes, "Screen", "Size");
  CheckOneWrite(bytes, "Album", "AlbumDir");
  CheckOneWrite(bytes, "Pumo", "New");

  WriteIni(data, size);
  platform->captureRequests.clear();

  // Plays the player: OK in the settings dialog once it shows, and OK in any box after it (a
  // file that could not be written is told).
  QTimer player;
  player.setInterval(0);
  // The clicks are queued, so that this timer is free to fire again inside the box that OK
  // may open (a timer never fires inside its own handler).
  QObject::connect(&player, &QTimer::timeout, [] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal))
      QMetaObject::invokeMethod(box, &QMessageBox::accept, Qt::QueuedConnection);
    else if (modal == window->settingsDialog && window->settingsDialog->isVisible())
      QMetaObject::invokeMethod(window->settingsDialog, &pumo::SettingsDialog::Accept,
                                Qt::QueuedConnection);
  });
  player.start();
  window->ShowSettings();
  player.stop();
  // No tick between inputs: each input's rebuild starts from the last one's.
  window->frameTimer->stop();

  const pumo::Game& game = window->game();
  const int w = game.view.width, h = game.view.height;
  const bool known = (w == 320 && h == 240) || (w == 640 && h == 480) || (w == 960 && h == 720);
  if (!known || window->viewBox->size() != QSize(w, h)) std::abort();
  const pumo::Controls& c = game.controls;
  if (c.videoInput < -1 || c.videoInput >= kVideoInputs) std::abort();
  // The rebuild opened exactly one capture, for the input the controls name.
  if (platform->captureRequests.size() != 1 ||
      platform->captureRequests[0].deviceIndex != (c.dontUseVideo ? -1 : c.videoInput))
    std::abort();
  return 0;
}
