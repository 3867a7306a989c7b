#pragma once
// SIGTERM, SIGINT and SIGHUP (logout, Ctrl+C, a closed terminal) close the game the normal
// way, so the pet is saved. The handler only writes a byte to a pipe; the Qt side reads it.
#include <QObject>
#include <QSocketNotifier>
#include <functional>

namespace pumo {

class QuitSignals : public QObject {
  Q_OBJECT
 public:
  explicit QuitSignals(std::function<void()> onSignal, QObject* parent = nullptr);
  ~QuitSignals() override;

 private:
  std::function<void()> onSignal_;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace pumo
