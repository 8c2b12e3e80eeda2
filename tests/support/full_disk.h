#pragma once
// A full disk for the writers, without a disk to fill: while one lives, no file of this
// process may grow beyond a few bytes, and a write past that fails with "File too large"
// (SIGXFSZ ignored) as a write to a full disk fails with "No space left on device".
#include <sys/resource.h>

#include <csignal>

namespace testutil {

class TFullDisk {
public:
    explicit TFullDisk(rlim_t room = 16)
    {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old_;
        small.rlim_cur = room;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    ~TFullDisk()
    {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, handler_);
    }
    TFullDisk(const TFullDisk&) = delete;
    TFullDisk& operator=(const TFullDisk&) = delete;

private:
    rlimit old_ {};
    void (*handler_)(int) = nullptr;
};

} // namespace testutil
