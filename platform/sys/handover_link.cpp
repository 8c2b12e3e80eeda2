#include "platform/sys/handover_link.h"

#include "platform/sys/handover.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <optional>
#include <thread>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace handover {

namespace {

using TClock = std::chrono::steady_clock;

int MsLeft(TClock::time_point deadline)
{
    // Rounded up: the time given is never cut short.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(deadline - TClock::now()).count();
    return static_cast<int>(std::clamp<long long>(ms, 0, INT_MAX));
}

class TFd {
public:
    explicit TFd(int fd) : fd_(fd) {}
    ~TFd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

// -1 when there is no server yet, or its queue of new connections is full.
int Connect(const std::string& path, bool& full)
{
    full = false;
    sockaddr_un addr{};
    if (path.empty() || path.size() >= sizeof addr.sun_path)
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.data(), path.size());
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0)
        return fd;
    full = errno == EAGAIN;
    ::close(fd);
    return -1;
}

void WaitFor(int fd, short events, int ms)
{
    pollfd p{fd, events, 0};
    (void)::poll(&p, 1, ms);
}

enum class TSent { Whole, Closed, TimedOut };

TSent SendAll(int fd, std::string_view bytes, TClock::time_point deadline)
{
    while (!bytes.empty()) {
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const int left = MsLeft(deadline);
            if (left == 0)
                return TSent::TimedOut;
            WaitFor(fd, POLLOUT, left);
            continue;
        }
        return TSent::Closed;
    }
    return TSent::Whole;
}

// One byte; nothing when the connection ended, or when the deadline (if any) passed first.
std::optional<char> ReadByte(int fd, std::optional<TClock::time_point> deadline, bool& timedOut)
{
    timedOut = false;
    for (;;) {
        char c = 0;
        const ssize_t n = ::recv(fd, &c, 1, 0);
        if (n == 1)
            return c;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const int left = deadline ? MsLeft(*deadline) : 1000;
            if (left == 0) {
                timedOut = true;
                return std::nullopt;
            }
            WaitFor(fd, POLLIN, left);
            continue;
        }
        return std::nullopt;
    }
}

} // namespace

bool Deliver(const std::string& socketPath, std::string_view body, int timeoutMs)
{
    const std::string frame = Frame(body);
    const TClock::time_point deadline = TClock::now() + std::chrono::milliseconds(std::max(0, timeoutMs));
    for (;;) {
        bool full = false;
        TFd fd(Connect(socketPath, full));
        if (fd.Get() >= 0) {
            const TSent sent = SendAll(fd.Get(), frame, deadline);
            if (sent == TSent::TimedOut)
                return false;   // a request not sent whole is never taken
            if (sent == TSent::Whole) {
                bool timedOut = false;
                std::optional<char> answer = ReadByte(fd.Get(), deadline, timedOut);
                if (timedOut) {
                    // Closed for reading first, so that no answer can come in after the look.
                    ::shutdown(fd.Get(), SHUT_RD);
                    char c = 0;
                    return ::recv(fd.Get(), &c, 1, MSG_DONTWAIT) == 1 && c == kTaken;
                }
                if (answer == kTaken) {
                    bool never = false;
                    // The connection ends without kDone only when the running copy ended first.
                    return ReadByte(fd.Get(), std::nullopt, never) == kDone;
                }
            }
            // Closed unanswered: the running copy had no room for it; it was not taken.
        }
        const int left = MsLeft(deadline);
        if (left == 0)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(left, full ? 20 : 100)));
    }
}

bool Answer(int fd, char answer)
{
    if (fd < 0)
        return false;
    for (;;) {
        const ssize_t n = ::send(fd, &answer, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n == 1)
            return true;
        if (n < 0 && errno == EINTR)
            continue;
        return false;
    }
}

} // namespace handover
