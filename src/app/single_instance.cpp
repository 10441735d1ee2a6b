/*
 * Keeps one copy per user. claim tries the lock file without waiting; the copy that gets it
 * listens on a local socket and emits activationRequested whenever a later copy sends a line. A
 * copy that does not get the lock sends the activate line to the first and reports false.
 */
#include "app/single_instance.h"
#include "app/timings.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

namespace {
constexpr int kAskTimeoutMs = timings::Ms(timings::kActivationTimeout);
const QByteArray kActivate = QByteArrayLiteral("activate\n");
}  // namespace

SingleInstance::SingleInstance(const QString& dir, QObject* parent)
    : QObject(parent),
      lockPath_(QDir(dir).filePath(QStringLiteral("limer-config.lock"))),
      socketPath_(QDir(dir).filePath(QStringLiteral("limer-config.socket")))
{}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::claim()
{
    lock_ = std::make_unique<QLockFile>(lockPath_);
    // A lock left by a copy that died is taken over (QLockFile checks its
    // process); one held by a running copy is not waited for.
    if (lock_->tryLock(0)) {
        server_ = new QLocalServer(this);
        // Only the same user can connect to the socket.
        server_->setSocketOptions(QLocalServer::UserAccessOption);
        QLocalServer::removeServer(socketPath_);  // left by a copy that died
        connect(server_, &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
        server_->listen(socketPath_);
        return true;
    }
    // Drops the lock object that failed, so this copy holds no lock.
    lock_.reset();
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    // If the first copy does not answer within the timeout, claim still returns false without
    // having asked.
    if (socket.waitForConnected(kAskTimeoutMs)) {
        socket.write(kActivate);
        socket.waitForBytesWritten(kAskTimeoutMs);
        socket.disconnectFromServer();
    }
    return false;
}

void SingleInstance::acceptConnection()
{
    // Takes every pending connection; each socket is deleted once it disconnects.
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // Any chunk that contains a newline counts as a request; the rest of the text is not
            // checked.
            if (socket->readAll().contains('\n'))
                emit activationRequested();
        });
    }
}

QString SingleInstanceDirectory()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir;
}
