#pragma once
// Lines of a text read piece by piece: the same lines as TLines::FromText gives for the
// whole text, but only as far as they are asked for, and without holding the text whole.
// A preview needs only the first snapshot of a file; a drawing opened from a file is built
// while its text comes, so only about one piece of it is ever in memory. Reading is
// bounded: a line longer than MaxLine, or the text past MaxBytes, ends the text there.
//
// The lines held are kept in TLines' own form (each followed by CR LF), so the grammar reads
// them through the same cursor as a text held whole.
#include "schematic/core/sch_grammar.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class TLineStream {
public:
    // Up to n bytes into buf: the count, 0 at the end, -1 on an error.
    using TRead = std::function<int64_t(char* buf, std::size_t n)>;

    struct TLimits {
        std::size_t MaxLine = std::size_t{64} << 10;   // bytes of one line, terminator excluded
        uint64_t MaxBytes = uint64_t{16} << 20;        // bytes read in all
        std::size_t Chunk = std::size_t{64} << 10;     // bytes asked for per read
    };

    // Why the lines ended (None while more may come).
    enum class TEnd { None, Text, LongLine, Bytes, Error };

    explicit TLineStream(TRead read) : TLineStream(std::move(read), TLimits{}) {}
    TLineStream(TRead read, TLimits limits);
    // The cursor points into the buffer.
    TLineStream(const TLineStream&) = delete;
    TLineStream& operator=(const TLineStream&) = delete;

    // The grammar's cursor: at least k lines from the cursor on (reads as needed).
    bool Has(std::size_t k) { return cur_.Has(k) || More(k); }
    // Line k from the cursor; k below a count Has confirmed. Valid until the next Has.
    std::string_view Line(std::size_t k) const { return cur_.Line(k); }
    bool LineIs(std::size_t k, std::string_view word) const { return cur_.LineIs(k, word); }
    TNumConv Number(std::size_t k) const { return cur_.Number(k); }
    template <std::size_t N>
    [[gnu::always_inline]] int Numbers(std::size_t first, int32_t (&v)[N]) const
    {
        return cur_.Numbers(first, v);
    }
    void Advance(std::size_t k) { cur_.Advance(k); }

    TEnd End() const { return end_; }
    // Bytes taken from the reader so far.
    uint64_t BytesRead() const { return total_; }
    // Whether the text read so far ends as a crash leaves a file, as EndsTorn tells of a
    // text held whole; once the text has ended, that of the whole text.
    bool EndsTorn() const;

private:
    // Drops the lines passed, then reads until k lines from the cursor on are held or the
    // text ends; one piece at least while it goes on.
    [[gnu::noinline]] bool More(std::size_t k);
    // Reads one piece and splits off its whole lines.
    void ReadPiece();
    // Makes whole lines of the bytes read but not yet split; final: no more bytes come.
    void Split(bool final);
    // Puts the region's lines in the buffer's form; false when one is longer than MaxLine
    // (the lines before it are kept).
    bool TakeLines(std::size_t cut);

    TRead read_;
    TLimits lim_;
    std::string buf_;              // whole lines up to lines_, then bytes not yet split up to raw_
    std::size_t lines_ = 0;
    std::size_t raw_ = 0;
    std::size_t clear_ = 0;        // the unsplit bytes before this hold no terminator
    std::size_t count_ = 0;        // lines made whole since the start
    uint64_t total_ = 0;
    bool eof_ = false;             // the reader has no more, or a bound was reached
    bool capped_ = false;          // the text goes on past the byte cap
    TEnd end_ = TEnd::None;
    bool any_ = false;             // the text so far: not empty, its last byte, an LF in it
    char last_ = 0;
    bool sawLf_ = false;
    schtext::TTextCursor cur_;
};
