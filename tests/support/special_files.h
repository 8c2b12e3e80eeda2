#pragma once
// Files that are no plain files, for the checks that nothing waits on them: a FIFO named
// like a drawing, and where the kernel allows it, links to /proc/kmsg, a "regular" file
// whose read waits for the kernel's next message.
#include <fcntl.h>
#include <sys/klog.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace testutil {

// True when /proc/kmsg can be read here (the superuser) and holds no unread message: a read
// of it then waits, a read that may not wait says so at once, and nothing is taken from the
// kernel's log.
inline bool KmsgWouldBlock()
{
    const int fd = ::open("/proc/kmsg", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    constexpr int kSizeUnread = 9;   // SYSLOG_ACTION_SIZE_UNREAD
    return ::klogctl(kSizeUnread, nullptr, 0) == 0;
}

// Puts into folder "x.sch", a FIFO no one writes to, and, when KmsgWouldBlock, "kmsg" and
// "kmsg.sch", links to /proc/kmsg (one named like a drawing, one that only its contents
// could name).
inline void MakeSpecialFolder(const std::string& folder)
{
    ::mkfifo((folder + "/x.sch").c_str(), 0600);
    if (KmsgWouldBlock()) {
        ::symlink("/proc/kmsg", (folder + "/kmsg").c_str());
        ::symlink("/proc/kmsg", (folder + "/kmsg.sch").c_str());
    }
}

} // namespace testutil
