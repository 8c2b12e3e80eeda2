#pragma once
// The hand-over's exchange over a local stream socket. A later copy connects, sends one
// framed request (handover.h) and reads the running copy's answer, one byte at a time:
//   kTaken  the request is taken: it will be carried out, and the connection is held until then;
//   kDone   it has been carried out.
//
// Both copies must come to the same verdict, whoever gives up when. The running copy binds
// itself by writing kTaken: it carries a request out only when that byte went into the later
// copy's socket. The later copy counts a request delivered only when it reads that byte. When
// its time runs out it first shuts its socket for reading, which the kernel orders against
// the running copy's write: a kTaken written before is still read (and counts), one written
// after fails, and the running copy drops the request. So a request is either taken on both
// sides or on neither; a stopped or busy running copy cannot carry out a request whose sender
// has already said it failed.
#include <string>
#include <string_view>

namespace handover {

inline constexpr char kTaken = 'Q';
inline constexpr char kDone = '1';

// From a later copy: delivers body to the running copy listening at socketPath. Until the
// request is taken, a connection that cannot be made or is closed unanswered (no room at the
// moment) is tried again for up to timeoutMs; once it is taken, the wait for it to be carried
// out has no bound (the running copy may show a message box first). True when the request was
// taken and then carried out, or taken just as the time ran out; false when it was not taken,
// or the running copy ended before carrying it out.
bool Deliver(const std::string& socketPath, std::string_view body, int timeoutMs);

// From the running copy: writes one answer byte without waiting. True only when it went into
// the later copy's socket; false when that copy has gone or has stopped reading.
bool Answer(int fd, char answer);

} // namespace handover
