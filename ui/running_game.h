#pragma once
// One game per pet folder. The folder's lock decides which start runs; the one that holds it
// listens on a local socket, and a second start on the same folder asks it, through that socket,
// to bring its window forward, then ends quietly, as a desktop user expects of a program that
// runs once. Two games on two pet folders have two sockets and run side by side.
//
// The socket lives only in the user's private runtime folder ($XDG_RUNTIME_DIR, owned by the
// user and closed to everyone else), so only the player's own programs reach it; the running
// game reads nothing but the short request of game/raise_request.h, and no more than a second's
// worth of waiting for it.
#include <QLocalServer>
#include <QObject>
#include <QString>
#include <functional>
#include <string>

#include "game/raise_request.h"

class QWidget;

namespace pumo {

// The socket of the game that runs on `petFolder`: "pumo-<hash of the folder>" in the user's
// private runtime folder. Empty where $XDG_RUNTIME_DIR is unset or relative, is not a folder
// of this user's, is open to others, or would make the path longer than a socket's address
// allows: then no game listens, and a second start falls back to saying the game runs.
QString RunningGameSocket(const std::string& petFolder);

// What the desktop handed this start to show that the player asked for it.
RaiseRequest RaiseRequestFromEnvironment();

// Asks the game listening on `socket` to come forward, waiting at most `timeoutMs` in all.
// True once it answered that it will; false when nothing listens, or it does not answer in time
// (hung, or an older version that does not listen).
bool AskRunningGameToComeForward(const QString& socket, const RaiseRequest& request, int timeoutMs);

// The running game's side: listens from its construction on, and calls `comeForward` for each
// valid request, on the thread that runs the event loop (also inside a dialog's loop). A
// connection that has not sent a valid request within a second, or sends anything else, is
// closed unanswered.
class RunningGameChannel : public QObject {
 public:
  RunningGameChannel(const QString& socket, std::function<void(const RaiseRequest&)> comeForward);
  bool listening() const { return server_.isListening(); }

 private:
  void Accept();

  QLocalServer server_;
  std::function<void(const RaiseRequest&)> comeForward_;
};

// Brings a window forward as the player asked: restored if minimised, shown, raised and
// activated. Where the desktop keeps the focus elsewhere (focus-stealing prevention, or a
// Wayland compositor without the player's token), the window at least asks for attention.
void BringForward(QWidget* window);

}  // namespace pumo
