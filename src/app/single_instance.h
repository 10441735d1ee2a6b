// One copy of the program on the USB devices per user: two copies would
// interleave their reports on one instrument. The first copy holds a lock
// file and listens on a local socket beside it; a later copy asks it to come
// to the front and leaves.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLockFile;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // dir: where the lock and the socket live (the user's runtime directory).
    explicit SingleInstance(const QString& dir, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this is the only copy (it then listens for later copies);
    // false when another copy runs, after asking it to come to the front.
    bool claim();

signals:
    // A later copy was started: the window should come to the front.
    void activationRequested();

private:
    void acceptConnection();

    QString lockPath_;
    QString socketPath_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
};

// The directory for the lock and the socket: the user's runtime directory,
// or the temporary directory where there is none.
QString SingleInstanceDirectory();
