#include "platform/single_instance.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/sys/handover_link.h"

namespace {

QString RuntimeFolder()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    QDir().mkpath(dir);
    return dir;
}

qint64 LockAgeMs(const QString& path)
{
    const QDateTime modified = QFileInfo(path).lastModified();
    return modified.isValid() ? std::abs(modified.msecsTo(QDateTime::currentDateTime())) : 0;
}

// Hands every accepted connection to the instance as a bare descriptor, so that one not
// read yet holds no buffer of ours.
class TServer : public QLocalServer {
public:
    TServer(std::function<void(quintptr)> onIncoming, QObject* parent)
        : QLocalServer(parent), OnIncoming(std::move(onIncoming))
    {
    }

protected:
    void incomingConnection(quintptr fd) override { OnIncoming(fd); }

private:
    std::function<void(quintptr)> OnIncoming;
};

} // namespace

TSingleInstance::TSingleInstance(QString name, QObject* parent) : QObject(parent), Name(std::move(name)) {}

TSingleInstance::~TSingleInstance()
{
    if (Server)
        Server->close();
    for (quintptr fd : Waiting)
        ::close(static_cast<int>(fd));
}

QString TSingleInstance::LockPath() const { return RuntimeFolder() + "/" + Name + ".lock"; }
QString TSingleInstance::ServerPath() const { return RuntimeFolder() + "/" + Name; }

bool TSingleInstance::Acquire()
{
    if (!TakeLock())
        return false;
    Listen();
    return true;
}

bool TSingleInstance::TakeLock()
{
    Lock = std::make_unique<QLockFile>(LockPath());
    // Age alone never makes the lock stale; a dead owner does.
    Lock->setStaleLockTime(0);
    // A copy that was just killed can look alive for a moment; give it that moment.
    if (!Lock->tryLock(500) && Lock->error() == QLockFile::LockFailedError) {
        // A copy killed while it was writing the lock leaves it without an owner to ask:
        // once it is older than any write could take, it is nobody's.
        qint64 pid = 0;
        QString host, app;
        if (!Lock->getLockInfo(&pid, &host, &app) && LockAgeMs(LockPath()) > 2000) {
            Lock->removeStaleLockFile();
            Lock->tryLock(500);
        }
    }
    if (!Lock->isLocked()) {
        if (Lock->error() == QLockFile::LockFailedError) {
            Lock.reset();
            return false;
        }
        // The runtime folder cannot hold a lock: run as the only copy we can tell of.
    }
    return true;
}

void TSingleInstance::Listen()
{
    if (Server)
        return;
    Server = new TServer([this](quintptr fd) { OnIncoming(fd); }, this);
    Server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(ServerPath());
    Server->listen(ServerPath());
}

bool TSingleInstance::RoomToRead() const
{
    // Every connection read may become one held until its request is carried out.
    const int readers = static_cast<int>(Readers.size());
    return readers < MaxIncoming && readers + Held < MaxHeld;
}

void TSingleInstance::OnIncoming(quintptr fd)
{
    Admit(fd);
    // The server lets one connection in each turn of the event loop, and a request being
    // handled may hold a turn for long: a crowd of later copies would run out of time just
    // waiting to be let in. So those already waiting are let in now while there is room to
    // read them; the rest stay in the kernel's queue.
    const int listener = static_cast<int>(Server->socketDescriptor());
    pollfd p{listener, POLLIN, 0};
    for (int n = 0; n < MaxIncoming && listener >= 0 && RoomToRead() && Waiting.empty() && ::poll(&p, 1, 0) == 1 &&
                    (p.revents & POLLIN) != 0;
         ++n) {
        const int more = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (more < 0)
            break;
        Admit(static_cast<quintptr>(more));
    }
}

void TSingleInstance::Admit(quintptr fd)
{
    if (RoomToRead() && Waiting.empty()) {
        StartReading(fd);
        return;
    }
    if (static_cast<int>(Waiting.size()) < MaxWaiting) {
        Waiting.push_back(fd);   // its bytes stay in the kernel until a reader is free
        return;
    }
    ::close(static_cast<int>(fd));   // its copy was told nothing and tries again
}

void TSingleInstance::TakeWaiting()
{
    while (RoomToRead() && !Waiting.empty()) {
        const quintptr fd = Waiting.front();
        Waiting.pop_front();
        StartReading(fd);
    }
}

void TSingleInstance::StartReading(quintptr fd)
{
    auto* s = new QLocalSocket(Server);
    s->setReadBufferSize(4 + MaxRequest);
    if (!s->setSocketDescriptor(fd)) {
        delete s;
        ::close(static_cast<int>(fd));
        return;
    }
    connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
    Readers.emplace(s, handover::TFrameReader());
    // Counted out however the connection ends; a reader's place goes to one waiting.
    connect(s, &QObject::destroyed, this, [this, s] {
        if (Readers.erase(s) != 0)
            QTimer::singleShot(0, this, [this] { TakeWaiting(); });
    });
    auto* timer = new QTimer(s);
    timer->setObjectName(QStringLiteral("idle"));
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, s] {
        if (Readers.count(s) != 0)
            Drop(s);
    });
    timer->start(IdleTimeoutMs);
    connect(s, &QLocalSocket::readyRead, this, [this, s] { OnReadable(s); });
    if (s->bytesAvailable() > 0)
        OnReadable(s);
}

void TSingleInstance::Drop(QLocalSocket* socket)
{
    Readers.erase(socket);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    QTimer::singleShot(0, this, [this] { TakeWaiting(); });
}

bool TSingleInstance::Take(QLocalSocket* s)
{
    // Only an answer that went into the later copy's socket binds us to carry the request
    // out: a copy that has gone, or has given up waiting, gets none and its request is dropped.
    if (!handover::Answer(static_cast<int>(s->socketDescriptor()), handover::kTaken))
        return false;
    ++Held;
    connect(s, &QObject::destroyed, this, [this] {
        --Held;
        QTimer::singleShot(0, this, [this] { TakeWaiting(); });
    });
    return true;
}

void TSingleInstance::OnReadable(QLocalSocket* s)
{
    const auto it = Readers.find(s);
    if (it == Readers.end()) {
        s->readAll();  // the request is in already; anything more is ignored
        return;
    }
    const QByteArray got = s->read(4 + MaxRequest);
    const auto state = it->second.Feed(std::string_view(got.constData(), static_cast<std::size_t>(got.size())));
    if (state == handover::TFrameReader::TState::NeedMore)
        return;
    if (state == handover::TFrameReader::TState::TooLong) {
        Drop(s);
        return;
    }
    const std::string& body = it->second.Body();
    const QByteArray request(body.data(), static_cast<qsizetype>(body.size()));
    Readers.erase(it);  // no longer incoming
    QTimer::singleShot(0, this, [this] { TakeWaiting(); });
    if (auto* t = s->findChild<QTimer*>(QStringLiteral("idle"), Qt::FindDirectChildrenOnly))
        t->stop();
    // The same request waiting already: its answer answers both.
    const auto same = std::find_if(Queue.begin(), Queue.end(), [&](const TWaiting& w) { return w.Body == request; });
    if (same != Queue.end()) {
        if (Take(s))
            same->Sockets.push_back(s);
        else
            Drop(s);
        return;
    }
    if (static_cast<int>(Queue.size()) >= MaxQueued || QueuedBytes + request.size() > MaxQueuedBytes || !Take(s)) {
        Drop(s);   // not taken: its copy tries again, or has already said it failed
        return;
    }
    TWaiting w;
    w.Body = request;
    w.Sockets.push_back(s);
    QueuedBytes += request.size();
    Queue.push_back(std::move(w));
    ScheduleNext();
}

void TSingleInstance::Answer(QLocalSocket* s)
{
    if (s && s->state() == QLocalSocket::ConnectedState) {
        handover::Answer(static_cast<int>(s->socketDescriptor()), handover::kDone);
        s->disconnectFromServer();
    }
}

void TSingleInstance::ScheduleNext()
{
    if (Handling || Scheduled || Queue.empty())
        return;
    Scheduled = true;
    QTimer::singleShot(0, this, [this] { HandleNext(); });
}

void TSingleInstance::HandleNext()
{
    Scheduled = false;
    if (Handling || Queue.empty())
        return;
    TWaiting next = std::move(Queue.front());
    Queue.pop_front();
    QueuedBytes -= next.Body.size();
    QPointer<TSingleInstance> self(this);
    Handling = true;
    // The handler may run a nested event loop (a message box): requests that come in
    // meanwhile wait in the queue.
    emit RequestReceived(next.Body);
    if (!self)
        return;
    Handling = false;
    for (const QPointer<QLocalSocket>& s : next.Sockets)
        Answer(s);
    ScheduleNext();
}

bool TSingleInstance::Send(const QByteArray& request, int queueTimeoutMs) const
{
    if (request.size() > MaxRequest)
        return false;
    const QByteArray path = QFile::encodeName(ServerPath());
    return handover::Deliver(std::string(path.constData(), static_cast<std::size_t>(path.size())),
                             std::string_view(request.constData(), static_cast<std::size_t>(request.size())),
                             queueTimeoutMs);
}
