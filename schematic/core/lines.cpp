#include "schematic/core/lines.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace {

// Offsets are 32 bits. Lone CR or LF grow into CR LF, so the input is capped at half.
constexpr std::size_t kMaxBuf = std::numeric_limits<uint32_t>::max();
constexpr std::size_t kMaxInput = kMaxBuf / 2 - 2;

// Bit k set when p[k] is CR or LF, for the 64 bytes at p or the n bytes when fewer are left.
inline uint64_t BreakMask(const char* p, std::size_t n)
{
    return bytemask::EqualUpTo64(p, n, '\r') | bytemask::EqualUpTo64(p, n, '\n');
}

// Set bits of m. The builtin becomes a library call without the POPCNT instruction.
inline unsigned Popcount(uint64_t m)
{
#if defined(__POPCNT__)
    return static_cast<unsigned>(__builtin_popcountll(m));
#else
    m = m - ((m >> 1) & 0x5555555555555555ull);
    m = (m & 0x3333333333333333ull) + ((m >> 2) & 0x3333333333333333ull);
    m = (m + (m >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<unsigned>((m * 0x0101010101010101ull) >> 56);
#endif
}

// Position of the k-th set bit of m (k from 1); m has at least k bits set.
inline unsigned NthBit(uint64_t m, unsigned k)
{
    while (--k)
        m &= m - 1;
    return static_cast<unsigned>(__builtin_ctzll(m));
}

// Marks the lines that begin after the LFs of one block (bits of lf, block at offset base of
// a text of n bytes) whose number is a multiple of every; line is the number of the line the
// block begins in, and is moved on.
inline void MarkBlock(uint64_t lf, std::size_t base, std::size_t n, std::size_t every, std::size_t& line,
                      std::vector<uint32_t>& marks)
{
    const unsigned c = Popcount(lf);
    // The k-th LF of the block begins line line + k.
    for (unsigned k = static_cast<unsigned>(every - line % every); k <= c; k += every) {
        const std::size_t next = base + NthBit(lf, k) + 1;
        if (next < n)
            marks.push_back(static_cast<uint32_t>(next));
    }
    line += c;
}

// The NUL-free part of text, cut to what 32-bit offsets can hold.
std::size_t UsableLength(const char* p, std::size_t n)
{
    if (n == 0)
        return 0;
    if (const void* z = std::memchr(p, '\0', n))
        n = static_cast<std::size_t>(static_cast<const char*>(z) - p);
    return std::min(n, kMaxInput);
}

} // namespace

TLines::TLines(TLines&& o) noexcept
    : buf_(std::move(o.buf_)), marks_(std::move(o.marks_)), count_(o.count_), at_(o.at_)
{
    o.Clear();
}

TLines& TLines::operator=(TLines&& o) noexcept
{
    if (this != &o) {
        buf_ = std::move(o.buf_);
        marks_ = std::move(o.marks_);
        count_ = o.count_;
        at_ = o.at_;
        o.Clear();
    }
    return *this;
}

namespace {
inline bool EndsCrLf(const char* p, std::size_t n) { return n >= 2 && p[n - 2] == '\r' && p[n - 1] == '\n'; }

// Checks that the n bytes at p, which end in CR LF, end every line with CR LF (every CR
// followed by LF, every LF after a CR) and hold no NUL, calling block(lf, base) with the LF bits of
// each 64-byte block at offset base.
template <class F>
bool CheckCrLf(const char* p, std::size_t n, F&& block)
{
    uint64_t carry = 0;  // a CR in the last byte of the block before
    for (std::size_t base = 0; base < n; base += 64) {
        const uint64_t cr = bytemask::EqualUpTo64(p + base, n - base, '\r');
        const uint64_t lf = bytemask::EqualUpTo64(p + base, n - base, '\n');
        const uint64_t nul = bytemask::EqualUpTo64(p + base, n - base, '\0');
        if (((cr << 1) | carry) != lf || nul != 0)
            return false;
        carry = cr >> 63;
        block(lf, base);
    }
    return true;
}
} // namespace

bool TLines::TakeCrLf(const char* p, std::size_t n)
{
    // One pass: the text is checked while its lines are counted and marked.
    // Room for the marks of lines of two characters or more (a drawing's lines are longer),
    // so the list is not copied while it grows; text of shorter lines grows it as before.
    // Room for every possible line would take a fresh mapping for texts of a few megabytes.
    if (!EndsCrLf(p, n))
        return false;
    marks_.reserve(n / (4 * kMarkEvery) + 2);
    marks_.push_back(0);
    std::size_t line = 0;
    if (!CheckCrLf(p, n, [&](uint64_t lf, std::size_t base) { MarkBlock(lf, base, n, kMarkEvery, line, marks_); })) {
        marks_.clear();
        return false;
    }
    count_ = line;
    return true;
}

bool TLines::CountCrLf(const char* p, std::size_t n, std::size_t& lines)
{
    std::size_t count = 0;
    if (!EndsCrLf(p, n) || !CheckCrLf(p, n, [&count](uint64_t lf, std::size_t) { count += Popcount(lf); }))
        return false;
    lines = count;
    return true;
}

TLines TLines::FromText(std::string_view text)
{
    TLines t;
    const char* p = text.data();
    const std::size_t n = UsableLength(p, text.size());
    if (n == 0)
        return t;
    // Text in our own line ends is copied as it is.
    if (t.TakeCrLf(p, n)) {
        t.Room(n);
        t.buf_.assign(p, n);
        return t;
    }

    // CR LF pairs are kept as they are, so text written by us is copied in long runs; only a
    // lone CR or LF ends a run and is replaced by CR LF.
    // Reserve for the worst case (every break a lone CR or LF); pages that are reserved but
    // never written cost nothing.
    std::size_t breaks = 0;
    for (std::size_t base = 0; base < n; base += 64)
        breaks += Popcount(BreakMask(p + base, n - base));
    t.Room(n + breaks + 2);
    std::size_t run = 0;  // input offset where the current uncopied run begins
    std::size_t skip = std::numeric_limits<std::size_t>::max();  // LF of a CR LF pair
    for (std::size_t base = 0; base < n; base += 64) {
        uint64_t m = BreakMask(p + base, n - base);
        while (m) {
            const std::size_t i = base + static_cast<std::size_t>(__builtin_ctzll(m));
            m &= m - 1;
            if (i == skip)
                continue;
            if (p[i] == '\r' && i + 1 < n && p[i + 1] == '\n') {
                skip = i + 1;
            } else {
                t.buf_.append(p + run, i - run);
                t.buf_.append("\r\n", 2);
                run = i + 1;
            }
        }
    }
    t.buf_.append(p + run, n - run);
    const char last = p[n - 1];
    if (last != '\r' && last != '\n')
        t.buf_.append("\r\n", 2);  // the last line had no terminator
    t.MarkFrom(0);
    return t;
}

TLines TLines::FromBytes(std::string&& bytes)
{
    // The check finds a NUL as well, so text of ours is read once; anything else (a NUL, a
    // text too large, other line ends) is cut and split as FromText does.
    TLines t;
    if (bytes.size() > kMaxInput || !t.TakeCrLf(bytes.data(), bytes.size()))
        return FromText(bytes);
    t.buf_ = std::move(bytes);
    return t;
}

void TLines::MarkFrom(std::size_t from)
{
    // Each LF ends a line; the line after it begins one byte on.
    const char* p = buf_.data();
    const std::size_t n = buf_.size();
    if (from >= n)
        return;
    std::size_t line = count_;
    if (line % kMarkEvery == 0)
        marks_.push_back(static_cast<uint32_t>(from));
    for (std::size_t base = from; base < n; base += 64) {
        const uint64_t lf = bytemask::EqualUpTo64(p + base, n - base, '\n');
        MarkBlock(lf, base, n, kMarkEvery, line, marks_);
    }
    count_ = line;
}

void TLines::Seek(std::size_t i) const
{
    // From the line read last when it lies before i in the same stretch, else from the mark.
    std::size_t line = i / kMarkEvery * kMarkEvery;
    std::size_t begin = marks_[i / kMarkEvery];
    if (at_.Line < i && at_.Line >= line) {
        line = at_.Line + 1;
        begin = at_.End + 2;
    }
    for (; line < i; ++line)
        begin = FindCr(begin) + 2;
    StepTo(i, begin);
}

void TLines::Append(std::string_view line)
{
    if (buf_.size() + line.size() + 2 > kMaxBuf)
        throw std::length_error("TLines: text too large");
    AddLine(static_cast<uint32_t>(buf_.size()));
    const char* p = line.data();
    const char* e = p + line.size();
    while (p < e) {
        const char* q = p;
        while (q < e && *q != '\r' && *q != '\n' && *q != '\0')
            ++q;
        buf_.append(p, static_cast<std::size_t>(q - p));
        p = q < e ? q + 1 : q;
    }
    buf_.append("\r\n", 2);
}

void TLines::AppendNumber(int32_t v)
{
    char tmp[16];
    const std::size_t len = static_cast<std::size_t>(std::to_chars(tmp, tmp + 11, v).ptr - tmp);
    if (buf_.size() + len + 2 > kMaxBuf)
        throw std::length_error("TLines: text too large");
    AddLine(static_cast<uint32_t>(buf_.size()));
    tmp[len] = '\r';
    tmp[len + 1] = '\n';
    buf_.append(tmp, len + 2);
}

void TLines::Append(const TLines& other)
{
    if (buf_.size() + other.buf_.size() > kMaxBuf)
        throw std::length_error("TLines: text too large");
    const std::size_t base = buf_.size();
    buf_.append(other.buf_);
    if (count_ % kMarkEvery == 0) {
        // The marks line up: take the other list's, moved by the offset.
        marks_.reserve(marks_.size() + other.marks_.size());
        for (uint32_t m : other.marks_)
            marks_.push_back(static_cast<uint32_t>(base + m));
        count_ += other.count_;
    } else {
        MarkFrom(base);
    }
}

void TLines::Room(std::size_t bytes)
{
    buf_.reserve(std::min(bytes, kMaxBuf));
}

void TLines::Reserve(std::size_t bytes, std::size_t lines)
{
    Room(bytes);
    marks_.reserve(lines / kMarkEvery + 1);
}

void TLines::Clear()
{
    buf_.clear();
    marks_.clear();
    count_ = 0;
    at_ = TAt{};
}

std::string TLines::Text() const
{
    return buf_;
}

std::string_view TLines::TextView() const
{
    return buf_;
}

std::size_t TLines::ByteSize() const
{
    return buf_.capacity() + marks_.capacity() * sizeof(uint32_t);
}

bool TLines::operator==(const TLines& o) const
{
    // Lines never hold CR or LF, so the buffer alone fixes the line offsets.
    return buf_ == o.buf_;
}

// ---- Writer: the buffer is sized ahead and written through a pointer; the string's size
// is set right only when the writer ends.

namespace {
// The buffer is opened in steps, so that reserved room is touched only when it is written.
constexpr std::size_t kStep = 1 << 20;
}

TLines::Writer::Writer(TLines& out) : out_(out)
{
    const std::size_t used = out_.buf_.size();
    const std::size_t open = std::max(std::min(out_.buf_.capacity(), used + kStep), used + 64);
    out_.buf_.resize(open);
    p_ = out_.buf_.data() + used;
    end_ = out_.buf_.data() + out_.buf_.size();
}

TLines::Writer::~Writer()
{
    out_.buf_.resize(static_cast<std::size_t>(p_ - out_.buf_.data()));
}

void TLines::Writer::Grow(std::size_t n)
{
    const std::size_t used = static_cast<std::size_t>(p_ - out_.buf_.data());
    if (used + n > kMaxBuf) {
        out_.buf_.resize(used);
        p_ = end_ = out_.buf_.data() + used;
        throw std::length_error("TLines: text too large");
    }
    std::size_t want = used + std::max(n, kStep);
    if (want > out_.buf_.capacity())
        want = std::max(used + n, 2 * out_.buf_.capacity());
    out_.buf_.resize(std::min(kMaxBuf, want));
    p_ = out_.buf_.data() + used;
    end_ = out_.buf_.data() + out_.buf_.size();
}

void TLines::Writer::Line(std::string_view s)
{
    Room(s.size() + 2);
    Start();
    for (char c : s)
        if (c != '\r' && c != '\n' && c != '\0')
            *p_++ = c;
    End();
}
