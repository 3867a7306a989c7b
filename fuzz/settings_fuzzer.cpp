// "setting.ini" of any content: the settings dialog reads it as each showing does, OK writes
// the controls back, and the main window rebuilds from them as after every OK: the controls
// into the game, the capture chain freed and built again (through a stub opener here), the
// view and the window resized. One window and one dialog serve every input, as one run of the
// game serves every OK.
//
// Input: the file's bytes.
#include <fcntl.h>
#include <sys/stat.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <cstdint>
#include <fstream>
#include <memory>

#include "app/fomain.h"
#include "fuzz/fuzz_support.h"
#include "pet/store.h"
#include "tests/support/test_platform.h"

namespace {

pumo::testing::TestPlatform* platform = nullptr;
pumo::TFo_Main* window = nullptr;
constexpr int kVideoInputs = 3;

std::string IniPath() { return pumo::fuzz::ScratchFolder() + "setting.ini"; }

void WriteIni(const std::uint8_t* data, std::size_t size) {
  {
    std::ofstream out(IniPath(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  // QSettings reads a file again only when its size or time stamp changed; two inputs of the
  // same size written within a clock tick would otherwise share one reading.
  static long long stamp = 1000000000;
  const timespec times[2] = {{++stamp, 0}, {stamp, 0}};
  ::utimensat(AT_FDCWD, IniPath().c_str(), times, 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  pumo::fuzz::EnsureApplication();
  const std::string folder = pumo::fuzz::ScratchFolder();
  const std::string start = "[Video]\nDontUseVideo=1\n";
  WriteIni(reinterpret_cast<const std::uint8_t*>(start.data()), start.size());
  platform = new pumo::testing::TestPlatform;
  // A pet in the folder already, so the window asks for no name.
  pumo::PetStore(platform->platform, folder + "pumo.dat").Save(pumo::NewPetRecord(platform->platform));
  const pumo::Folders folders{folder, folder, folder, folder};
  window = new pumo::TFo_Main(folders, "", platform->platform);
  // Every capture after the window's first one is the stub's.
  window->platform().openCapture = platform->platform.openCapture;
  window->Fo_Setting->SetVideoInputLister([] {
    std::vector<std::string> names;
    for (int i = 0; i < kVideoInputs; ++i) names.push_back("camera " + std::to_string(i));
    return names;
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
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
    else if (modal == window->Fo_Setting && window->Fo_Setting->isVisible())
      QMetaObject::invokeMethod(window->Fo_Setting, &pumo::TFo_Setting::Bu_OKClick,
                                Qt::QueuedConnection);
  });
  player.start();
  window->PM_ConfigClick();
  player.stop();
  // No tick between inputs: each input's rebuild starts from the last one's.
  window->Ti_Timer->stop();

  const pumo::Game& game = window->game();
  const int w = game.view.width, h = game.view.height;
  const bool known = (w == 320 && h == 240) || (w == 640 && h == 480) || (w == 960 && h == 720);
  if (!known || window->PB_Original->size() != QSize(w, h)) std::abort();
  const pumo::Controls& c = game.controls;
  if (c.videoInput < -1 || c.videoInput >= kVideoInputs) std::abort();
  // The rebuild opened exactly one capture, for the input the controls name.
  if (platform->captureRequests.size() != 1 ||
      platform->captureRequests[0].deviceIndex != (c.dontUseVideo ? -1 : c.videoInput))
    std::abort();
  return 0;
}
