#pragma once
// What the image writers share inside the platform layer.
#include "platform/image_write.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace image_write_detail {

// The source's reason when it stopped on its own, else the sink's, else fallback.
std::string StopReason(const TRowSource& src, const TByteSink& sink, const char* fallback);
// True, with the reason, for a picture without rows or columns.
bool SizeError(const TRowSource& src, std::string& error);

// The image itself when it is 32 bits a pixel, else an RGB32 copy; throws std::bad_alloc.
QImage AsRgb32(const QImage& image);

// The first x from `from` on whose pixel is not v; drawings are mostly long runs of one
// colour, so many pixels are compared at a time.
int RunEnd(const uint32_t* row, int from, int w, uint32_t v);

// A colour-to-index table for at most 256 colours (open addressing on 1024 slots).
class TColorSet {
public:
    TColorSet();
    // Index of c, adding it to palette when there is room; -1 when the set is full.
    int Find(uint32_t c, std::vector<uint32_t>& palette, int maxColors);
    // Index of c, -1 when it is not in the set.
    int Lookup(uint32_t c) const
    {
        const uint32_t slot = Slot(c);
        return keys_[slot] != 0 ? vals_[slot] : -1;
    }
    // Fills the set from a palette of at most 256 distinct colours.
    void Load(const std::vector<uint32_t>& palette);

private:
    // Where c is, or the empty slot where it would go (never full: 256 entries at most).
    uint32_t Slot(uint32_t c) const
    {
        const uint32_t key = c | 0x01000000u;
        uint32_t slot = (c * 2654435761u) >> 22;
        while (keys_[slot] != 0 && keys_[slot] != key)
            slot = (slot + 1) & 1023u;
        return slot;
    }
    uint32_t keys_[1024];
    uint8_t vals_[1024];
};

// Every row of a picture of at most 256 colours as runs of one colour, from one walk of
// its source, with the colours in order of first appearance. A drawing is mostly long
// runs, so they take far less room than its pixels, and a writer that must know the
// colours before the first row need not compose the picture twice.
class TRunRows {
public:
    // A run: the index of its colour in Colours() in the low byte, the x its pixels end
    // before above it.
    using TRun = uint32_t;
    static constexpr int kMaxWidth = (1 << 24) - 1;

    // Walks src once. The runs are kept when the picture is at most kMaxWidth wide, has
    // at most 256 colours and its runs fit in budget bytes; past the budget the walk goes
    // on for the colours alone (Kept() false). It stops at the 257th colour
    // (ManyColours() then). False only when the source failed (src.Error() says why).
    bool Take(TRowSource& src, size_t budget);
    bool Kept() const { return kept_; }
    bool ManyColours() const { return many_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::vector<uint32_t>& Colours() const { return colours_; }
    // Valid when Kept().
    const TRun* RowRuns(int y, int& n) const
    {
        const TRowAt& r = rows_[static_cast<size_t>(y)];
        n = static_cast<int>(r.Count);
        return r.First;
    }

private:
    struct TRowAt {
        const TRun* First;
        uint32_t Count;
    };
    void DropRuns();
    int width_ = 0;
    int height_ = 0;
    // Blocks filled up to their reserved size, never grown, so a row's runs stay put.
    std::vector<std::vector<TRun>> blocks_;
    std::vector<TRowAt> rows_;
    std::vector<uint32_t> colours_;
    bool kept_ = false;
    bool many_ = false;
};

// Bytes of runs kept for a picture of w x h: two a pixel, half what the composed picture
// would take, so that a dense drawing is still composed once; past them, its rows are
// composed a second time.
inline size_t RunBudget(int w, int h)
{
    const uint64_t perPixel = 2 * static_cast<uint64_t>(std::max(w, 0)) * static_cast<uint64_t>(std::max(h, 0));
    return static_cast<size_t>(std::clamp<uint64_t>(perPixel, uint64_t{32} << 20, uint64_t{512} << 20));
}

struct TCubePalette;

// Colour to palette index for one picture: its exact palette when it has few enough
// colours, else the fixed palette of ReducePalette with the nearest colour.
class TPaletteMap {
public:
    // From the source's colours (one walk of it).
    TPaletteMap(TRowSource& src, int maxColors);
    // From the colours of runs taken, or of none when their picture has too many.
    TPaletteMap(const TRunRows& runs, int maxColors);
    uint8_t IndexOf(uint32_t c);
    void MapRow(const uint32_t* src, uint8_t* dst, int w);
    // A row of runs taken as indexes at depth 1, 2, 4 or 8 bits a pixel, the leftmost
    // pixel in the high bits of its byte.
    void PackRuns(const TRunRows::TRun* runs, int n, int depth, uint8_t* out, int w) const;
    bool Exact() const { return exact_; }
    std::vector<uint32_t> Palette;

private:
    void Init(bool exact, int maxColors);
    bool exact_ = false;
    TColorSet set_;
    const TCubePalette* cube_ = nullptr;
    std::vector<uint32_t> cacheKey_;
    std::vector<uint8_t> cacheVal_;
    uint8_t fromRun_[256];   // a run's colour index to the palette's
};

// The rows of a picture as palette indexes, for the indexed writers: the runs of one walk
// when they fit, else the colours from that walk and the rows from a second.
class TIndexedRows {
public:
    // Looks at src's colours (one walk). With needPalette false, no palette is made for a
    // picture of more than maxColors colours (Exact() false, no Map()). False when the
    // source failed.
    bool Open(TRowSource& src, int maxColors, bool needPalette);
    bool Exact() const { return exact_; }
    const TPaletteMap& Map() const { return *map_; }
    // Calls fn(y, row) for every row, the top row first or bottom-up, the row packed at
    // depth 1, 2, 4 or 8 bits a pixel. False when fn stopped it or the source failed.
    bool Rows(bool bottomUp, int depth, const std::function<bool(int, uint8_t*)>& fn);

private:
    TRowSource* src_ = nullptr;
    TRunRows runs_;
    bool exact_ = false;
    std::unique_ptr<TPaletteMap> map_;
};

} // namespace image_write_detail
