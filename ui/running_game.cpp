// The local socket between two starts of the game on one pet folder (see the header).
#include "ui/running_game.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <memory>
#include <utility>

namespace pumo {

namespace {

// sockaddr_un holds 108 bytes with the closing zero.
constexpr int kMaxSocketPath = 107;
// A connection that has not completed a valid request within this time is aborted.
constexpr int kRequestTimeoutMs = 1000;

// The user's private runtime folder, or empty: a folder another user owns or may enter could
// hold a socket that someone else listens on.
QString PrivateRuntimeFolder() {
  const char* dir = std::getenv("XDG_RUNTIME_DIR");
  // Unset or relative values are refused.
  if (!dir || dir[0] != '/') return {};
  struct stat st {};
  // The folder must be a directory owned by this user with no group or other permission bits.
  // Example: mode 0700 passes, 0755 fails.
  if (::stat(dir, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
      (st.st_mode & 077) != 0)
    return {};
  return QString::fromLocal8Bit(dir);
}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  // An unset variable gives an empty string.
  return value ? value : "";
}

}  // namespace

QString RunningGameSocket(const std::string& petFolder) {
  const QString folder = PrivateRuntimeFolder();
  if (folder.isEmpty()) return {};
  // The first 16 hex digits (64 bits) of the folder's SHA-256, so the same folder always maps to
  // the same name.
  const QByteArray hash =
      QCryptographicHash::hash(QByteArray::fromStdString(petFolder), QCryptographicHash::Sha256)
          .toHex()
          .left(16);
  const QString path = folder + QStringLiteral("/pumo-") + QString::fromLatin1(hash);
  // Measured in the local 8-bit encoding that the socket address uses; a path that is too long
  // gives empty, so nothing listens.
  return path.toLocal8Bit().size() <= kMaxSocketPath ? path : QString();
}

RaiseRequest RaiseRequestFromEnvironment() {
  return {Environment("XDG_ACTIVATION_TOKEN"), Environment("DESKTOP_STARTUP_ID")};
}

bool AskRunningGameToComeForward(const QString& socket, const RaiseRequest& request,
                                 int timeoutMs) {
  if (socket.isEmpty()) return false;
  // One deadline covers connecting, writing and reading, so the whole call waits at most
  // timeoutMs.
  const QDeadlineTimer deadline(timeoutMs);
  QLocalSocket channel;
  channel.connectToServer(socket);
  if (!channel.waitForConnected(static_cast<int>(deadline.remainingTime()))) return false;
  const std::string bytes = FormatRaiseRequest(request);
  channel.write(bytes.data(), static_cast<qint64>(bytes.size()));
  if (!channel.waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) return false;
  QByteArray answer;
  while (answer.size() < static_cast<qsizetype>(kRaiseAccepted.size())) {
    if (!channel.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) return false;
    // Asks only for the bytes still missing, so anything after the reply is not appended before
    // the comparison.
    answer += channel.read(static_cast<qint64>(kRaiseAccepted.size()) - answer.size());
  }
  return answer.toStdString() == kRaiseAccepted;
}

RunningGameChannel::RunningGameChannel(const QString& socket,
                                       std::function<void(const RaiseRequest&)> comeForward)
    : comeForward_(std::move(comeForward)) {
  if (socket.isEmpty()) return;
  // Restricts the socket to the current user.
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  // A socket file left by a game that was killed: whoever holds the lock may take its place.
  QLocalServer::removeServer(socket);
  // A failed listen leaves the channel not listening, with nothing connected.
  if (!server_.listen(socket)) return;
  connect(&server_, &QLocalServer::newConnection, this, &RunningGameChannel::Accept);
}

void RunningGameChannel::Accept() {
  // Takes every pending connection from one signal.
  while (QLocalSocket* connection = server_.nextPendingConnection()) {
    // Together with room below, the stored request is held to at most kMaxRaiseRequestBytes + 1
    // bytes.
    connection->setReadBufferSize(static_cast<qint64>(kMaxRaiseRequestBytes) + 1);
    // Shared so that every readyRead call appends to one buffer.
    auto received = std::make_shared<std::string>();
    // The connection may already be deleted when the timer fires or an invalid request arrives.
    const QPointer<QLocalSocket> guarded(connection);
    const auto drop = [guarded] {
      if (guarded) {
        guarded->abort();
        guarded->deleteLater();
      }
    };
    QTimer::singleShot(kRequestTimeoutMs, connection, drop);
    connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
    connect(connection, &QLocalSocket::readyRead, this, [this, connection, received, drop] {
      const qint64 room = static_cast<qint64>(kMaxRaiseRequestBytes + 1 - received->size());
      received->append(connection->read(room).toStdString());
      const RaiseRequestReading reading = ReadRaiseRequest(*received);
      switch (reading.state) {
        case RaiseRequestReading::State::Incomplete: return;
        case RaiseRequestReading::State::Invalid: drop(); return;
        case RaiseRequestReading::State::Complete:
          // The answer is written before comeForward runs, so the asking start is answered even if
          // comeForward takes long. disconnectFromServer waits for pending bytes to be written,
          // and disconnected then deletes the connection.
          connection->write(kRaiseAccepted.data(), static_cast<qint64>(kRaiseAccepted.size()));
          connection->disconnectFromServer();
          comeForward_(reading.request);
          return;
      }
    });
  }
}

void BringForward(QWidget* window) {
  if (!window) return;
  if (window->isMinimized())
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  window->show();
  window->raise();
  window->activateWindow();
  // Where the desktop refuses to hand over the focus, the window asks for attention instead.
  const QPointer<QWidget> guarded(window);
  // After 500 ms, the guarded pointer skips a window that has been deleted meanwhile.
  QTimer::singleShot(500, window, [guarded] {
    if (guarded && !guarded->isActiveWindow()) QApplication::alert(guarded);
  });
}

}  // namespace pumo
