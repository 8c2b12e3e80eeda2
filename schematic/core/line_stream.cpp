#include "schematic/core/line_stream.h"

#include "schematic/core/lines.h"

#include <algorithm>
#include <cstring>

TLineStream::TLineStream(TRead read, TLimits limits)
    : read_(std::move(read)), lim_(limits), cur_(buf_.data(), buf_.data(), 0, 0)
{
    lim_.Chunk = std::max<std::size_t>(lim_.Chunk, 1);
}

bool TLineStream::More(std::size_t k)
{
    if (eof_)
        return false;   // every line is split already: nothing more will come
    // The lines passed go; what is left moves to the front, where the next piece joins it.
    const std::size_t keep = static_cast<std::size_t>(cur_.Here() - buf_.data());
    if (keep > 0) {
        std::memmove(buf_.data(), buf_.data() + keep, raw_ - keep);
        lines_ -= keep;
        raw_ -= keep;
        clear_ -= std::min(clear_, keep);
    }
    const std::size_t want = cur_.Pos() + k;
    do
        ReadPiece();
    while (count_ < want && !eof_);
    cur_.Restart(buf_.data(), buf_.data() + lines_, count_);
    return cur_.Has(k);
}

void TLineStream::ReadPiece()
{
    if (eof_)
        return;
    if (buf_.size() - raw_ < lim_.Chunk)
        buf_.resize(raw_ + lim_.Chunk);
    const uint64_t room = lim_.MaxBytes + 1 - std::min(total_, lim_.MaxBytes);
    const std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(lim_.Chunk, room));
    int64_t got = read_(buf_.data() + raw_, want);
    if (got < 0) {
        // The lines before the failure stay readable; the one it cut is not a line.
        eof_ = true;
        end_ = TEnd::Error;
        raw_ = lines_;
        return;
    }
    if (got == 0) {
        eof_ = true;
        Split(true);
        return;
    }
    if (static_cast<uint64_t>(got) > want)
        got = static_cast<int64_t>(want);
    total_ += static_cast<uint64_t>(got);
    if (total_ > lim_.MaxBytes) {
        // One byte past the cap was asked for only to learn that the text goes on.
        got -= static_cast<int64_t>(total_ - lim_.MaxBytes);
        total_ = lim_.MaxBytes;
        eof_ = capped_ = true;
    }
    char* const p = buf_.data() + raw_;
    std::size_t n = static_cast<std::size_t>(got);
    if (const void* z = std::memchr(p, '\0', n)) {
        // A NUL ends the text.
        n = static_cast<std::size_t>(static_cast<const char*>(z) - p);
        eof_ = true;
        capped_ = false;
    }
    if (n > 0) {
        any_ = true;
        last_ = p[n - 1];
        sawLf_ = sawLf_ || std::memchr(p, '\n', n) != nullptr;
    }
    raw_ += n;
    Split(eof_);
}

void TLineStream::Split(bool final)
{
    const char* const p = buf_.data();
    // Whole lines end at the last terminator; a CR last of all may still be followed by the
    // LF of its pair, unless nothing more comes. Bytes already searched are not searched again.
    std::size_t cut = lines_;
    if (final && !capped_) {
        cut = raw_;
    } else {
        const std::size_t start = raw_ - (!final && raw_ > lines_ && p[raw_ - 1] == '\r');
        const std::size_t from = std::max(clear_, lines_);
        std::size_t j = start;
        while (j > from && p[j - 1] != '\r' && p[j - 1] != '\n')
            --j;
        if (j > from)
            cut = j;
        clear_ = std::max(start, from);
    }
    if (cut > lines_ && !TakeLines(cut)) {
        end_ = TEnd::LongLine;
        eof_ = true;
        raw_ = lines_;
        return;
    }
    if (final) {
        // What the cap cut off is no line.
        raw_ = lines_;
        end_ = capped_ ? TEnd::Bytes : TEnd::Text;
        return;
    }
    // The line still open, its CR aside, is already too long.
    const std::size_t open = raw_ - lines_ - (raw_ > lines_ && buf_[raw_ - 1] == '\r');
    if (open > lim_.MaxLine) {
        end_ = TEnd::LongLine;
        eof_ = true;
        raw_ = lines_;
    }
}

bool TLineStream::TakeLines(std::size_t cut)
{
    char* const p = buf_.data() + lines_;
    const std::size_t n = cut - lines_;
    std::size_t count = 0;
    std::size_t size = n;
    if (!TLines::CountCrLf(p, n, count)) {
        // Other line ends (or a last line without one): split as a whole text is, then put
        // back in place of the bytes they came from, before the bytes not yet split.
        const TLines lines = TLines::FromText(std::string_view(p, n));
        const std::string_view text = lines.TextView();
        count = lines.Count();
        size = text.size();
        const std::size_t rest = raw_ - cut;
        if (buf_.size() < lines_ + size + rest)
            buf_.resize(lines_ + size + rest);
        char* const q = buf_.data() + lines_;
        std::memmove(q + size, q + n, rest);
        std::memcpy(q, text.data(), size);
        raw_ = lines_ + size + rest;
        clear_ = clear_ - n + size;
    }
    if (size > lim_.MaxLine + 2) {
        // A region this long may hold a line over the bound: the lines before it are kept.
        const char* const q = buf_.data() + lines_;
        std::size_t at = 0, before = 0;
        while (at < size) {
            const char* const cr = static_cast<const char*>(std::memchr(q + at, '\r', size - at));
            const std::size_t len = static_cast<std::size_t>(cr - (q + at));
            if (len > lim_.MaxLine) {
                lines_ += at;
                count_ += before;
                return false;
            }
            at += len + 2;
            ++before;
        }
    }
    lines_ += size;
    count_ += count;
    return true;
}

bool TLineStream::EndsTorn() const
{
    // As EndsTorn of a whole text: no terminator at the end, or a CR whose LF never came in
    // a text whose lines end in LF.
    if (!any_ || last_ == '\n')
        return false;
    return last_ != '\r' || sawLf_;
}
