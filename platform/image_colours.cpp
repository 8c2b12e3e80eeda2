// The colours of a picture for the indexed writers: exact palettes, the fixed palettes a
// picture of more colours is reduced to, and the runs that let a writer learn the colours
// and the rows from one walk of a composed picture.
#include "platform/image_write.h"
#include "platform/image_write_detail.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace image_write_detail {

// Gives a picture whose scan lines are 32-bit pixels, the form Row reads. RGB32 and ARGB32
// pictures come back as they are, alpha included, and later code masks alpha off with 0xFFFFFF. If
// the conversion of a non-null picture gives a null image, that is taken as lack of memory and
// thrown as std::bad_alloc, which the callers turn into an error or a null result.
QImage AsRgb32(const QImage& image)
{
    if (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32)
        return image;
    QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    if (rgb.isNull() && !image.isNull())
        throw std::bad_alloc();
    return rgb;
}

// Every key starts at zero, which Find reads as an empty slot.
TColorSet::TColorSet()
{
    std::memset(keys_, 0, sizeof keys_);
}

// Gives c's palette index and appends c to palette when it is new. A filled slot answers at once.
// A new colour when palette already holds maxColors entries gives -1 and changes nothing. Stored
// keys carry bit 24, so black (0) still marks its slot as filled. The index is stored in one byte,
// so maxColors must not exceed 256.
int TColorSet::Find(uint32_t c, std::vector<uint32_t>& palette, int maxColors)
{
    const uint32_t slot = Slot(c);
    if (keys_[slot] != 0)
        return vals_[slot];
    if (static_cast<int>(palette.size()) >= maxColors)
        return -1;
    keys_[slot] = c | 0x01000000u;
    vals_[slot] = static_cast<uint8_t>(palette.size());
    palette.push_back(c);
    return vals_[slot];
}

// Fills the set from a known palette so that Lookup answers with palette positions. The scratch
// vector only feeds Find's counting, so with distinct colours entry i gets index i.
void TColorSet::Load(const std::vector<uint32_t>& palette)
{
    std::vector<uint32_t> scratch;
    for (uint32_t c : palette)
        Find(c, scratch, 256);
}

// Returns the first position at or after from whose pixel differs from v, or w when the row ends
// in v. All 32 bits are compared, alpha included. Callers pass from = x + 1 for a run that starts
// at x, so the result is the run's exclusive end.
int RunEnd(const uint32_t* row, int from, int w, uint32_t v)
{
    int x = from;
#if defined(__SSE2__)
    // Sixteen pixels a step; the first other pixel found from the compare masks at once.
    const __m128i vv = _mm_set1_epi32(static_cast<int>(v));
    // One compare of four pixels gives a 16-bit byte mask, with four bits set for each equal
    // pixel.
    auto same = [&](int at) {
        const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + at));
        return static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi32(q, vv))));
    };
    while (x + 16 <= w) {
        // The four masks joined make one 64-bit mask for 16 pixels. Its inverse has bits set at
        // every byte of a differing pixel, and the lowest set bit divided by four gives that
        // pixel. Example: if only pixel x+5 differs, bits 20..23 are set, ctz is 20 and the result
        // is x+5.
        const uint64_t other = ~(same(x) | same(x + 4) << 16 | same(x + 8) << 32 | same(x + 12) << 48);
        if (other != 0)
            return x + __builtin_ctzll(other) / 4;
        x += 16;
    }
    // Covers the tail of fewer than sixteen pixels four at a time. Only the low 16 bits of the
    // inverted mask belong to those four pixels.
    while (x + 4 <= w) {
        const uint64_t other = ~same(x) & 0xFFFFu;
        if (other != 0)
            return x + __builtin_ctzll(other) / 4;
        x += 4;
    }
#else
    // Holds two copies of v in one word, so eight pixels are checked as four 64-bit words. Any
    // difference stops the loop and leaves the exact pixel to the byte loop below.
    const uint64_t two = uint64_t{v} | (uint64_t{v} << 32);
    while (x + 8 <= w) {
        uint64_t a, b, c, d;
        std::memcpy(&a, row + x, 8);
        std::memcpy(&b, row + x + 2, 8);
        std::memcpy(&c, row + x + 4, 8);
        std::memcpy(&d, row + x + 6, 8);
        if (((a ^ two) | (b ^ two) | (c ^ two) | (d ^ two)) != 0)
            break;
        x += 8;
    }
#endif
    // Checks the last few pixels one by one, or finds the exact differing pixel after a block
    // stopped.
    while (x < w && row[x] == v)
        ++x;
    return x;
}

// The 6x6x6 cube (index r*36 + g*6 + b) followed by the 40 greys between its grey steps.
struct TCubePalette {
    // Holds 256 colours in all: 216 cube entries followed by 40 greys.
    std::vector<uint32_t> Colors;
    uint8_t Level[256];      // channel value to cube step
    uint8_t GreyIndex[256];  // grey value to the nearest grey entry
    TCubePalette()
    {
        // The channel steps are 51 apart, so step 5 is 255.
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    Colors.push_back(static_cast<uint32_t>((r * 51) << 16 | (g * 51) << 8 | b * 51));
        std::vector<std::pair<int, int>> greys;   // value, index
        // The cube's own grey at step s sits at index s * 43.
        for (int s = 0; s < 6; ++s)
            greys.push_back({s * 51, s * 36 + s * 6 + s});
        // Makes forty-six evenly spaced, rounded greys. Every ninth one falls on a cube step and
        // is skipped; for example i = 9 gives (2295 + 22) / 45 = 51. That leaves 40 new entries.
        for (int i = 0; i <= 45; ++i) {
            const int v = (i * 255 + 22) / 45;
            if (i % 9 == 0)
                continue;   // one of the cube's own greys
            greys.push_back({v, static_cast<int>(Colors.size())});
            Colors.push_back(static_cast<uint32_t>(v << 16 | v << 8 | v));
        }
        for (int c = 0; c < 256; ++c) {
            // Rounds a channel to its nearest step: c = 25 gives 50 / 51 = step 0, c = 26 gives
            // step 1, and 255 gives step 5.
            Level[c] = static_cast<uint8_t>((c + 25) / 51);
            // Searches all 46 greys for the nearest one. A tie keeps the earlier entry, so a cube
            // grey wins over an added grey; for example 48 lies between 45 and 51 and goes to 51.
            int best = 0, bestD = 1000;
            for (const auto& [v, idx] : greys)
                if (std::abs(v - c) < bestD) {
                    bestD = std::abs(v - c);
                    best = idx;
                }
            GreyIndex[c] = static_cast<uint8_t>(best);
        }
    }
    // An exact grey (r = g = b) uses the finer grey entries. Any other colour maps each channel to
    // its nearest step. Example: 0x336699 has channels 51, 102 and 153, which are steps 1, 2 and
    // 3, so the index is 36 + 12 + 3 = 51.
    uint8_t Index(uint32_t c) const
    {
        const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
        if (r == g && g == b)
            return GreyIndex[r];
        return static_cast<uint8_t>(Level[r] * 36 + Level[g] * 6 + Level[b]);
    }
};

namespace {
// Built once on first use and then shared. A function-local static is initialised only once, even
// when several threads reach it.
const TCubePalette& Cube()
{
    static const TCubePalette cube;
    return cube;
}
} // namespace

} // namespace image_write_detail

using namespace image_write_detail;

namespace {

constexpr uint32_t kStandard16[16] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

// Valid only for 32-bit images such as those AsRgb32 gives.
const uint32_t* Row(const QImage& img, int y)
{
    return reinterpret_cast<const uint32_t*>(img.constScanLine(y));
}

// Returns the index of the entry at the least squared RGB distance. A tie keeps the lower index,
// and an empty palette gives 0.
int Nearest(uint32_t c, const std::vector<uint32_t>& palette)
{
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    int best = 0;
    int bestD = INT32_MAX;
    for (size_t i = 0; i < palette.size(); ++i) {
        const uint32_t p = palette[i];
        const int dr = r - static_cast<int>((p >> 16) & 0xFF);
        const int dg = g - static_cast<int>((p >> 8) & 0xFF);
        const int db = b - static_cast<int>(p & 0xFF);
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestD) {
            bestD = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

// The byte holding a whole byte's worth of pixels of index i at depth bits a pixel.
uint8_t Repeated(unsigned i, int depth)
{
    // Repeats the index across the byte. At depth 2 it multiplies by 0x55, so index 2 gives 0xAA,
    // four pixels of binary 10. At depth 4 it multiplies by 0x11, so index 5 gives 0x55. At depth
    // 1 any non-zero index gives 0xFF.
    switch (depth) {
    case 1:
        return i ? 0xFF : 0x00;
    case 2:
        return static_cast<uint8_t>(i * 0x55u);
    case 4:
        return static_cast<uint8_t>(i * 0x11u);
    default:
        return static_cast<uint8_t>(i);
    }
}

// Packs a row of one-byte indexes at depth 1, 2 or 4, the leftmost pixel in the high bits.
void PackIndexes(const uint8_t* idx, int w, int depth, uint8_t* out)
{
    // Example at depth 4: perByte is 2, pixel 0 goes to the high nibble of byte 0 and pixel 1 to
    // its low nibble. The output is cleared first because pixels are ORed in. Each index must be
    // below 1 << depth, or its bits spill into the neighbouring pixel.
    const int perByte = 8 / depth;
    std::memset(out, 0, static_cast<size_t>((int64_t{w} * depth + 7) / 8));
    for (int x = 0; x < w; ++x)
        out[x / perByte] |= static_cast<uint8_t>(idx[x] << ((perByte - 1 - x % perByte) * depth));
}

} // namespace

// ---------------------------------------------------------------- palettes of images

bool ExactPalette(const QImage& image, int maxColors, TIndexedImage& out)
{
    // Sizes out and tries to index every pixel with at most maxColors distinct colours, ignoring
    // alpha. When it returns false, out keeps its size along with partly filled Pixels and
    // Palette.
    const QImage img = AsRgb32(image);
    out.Width = img.width();
    out.Height = img.height();
    out.Palette.clear();
    out.Pixels.assign(static_cast<size_t>(out.Width) * static_cast<size_t>(out.Height), 0);
    TColorSet set;
    // No masked colour can equal this value, so the first pixel always looks its colour up. After
    // that, a pixel equal to the last one looked up reuses its index.
    uint32_t last = 0xFFFFFFFFu;
    uint8_t lastIdx = 0;
    for (int y = 0; y < out.Height; ++y) {
        const uint32_t* src = Row(img, y);
        uint8_t* dst = out.Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(out.Width);
        for (int x = 0; x < out.Width; ++x) {
            const uint32_t c = src[x] & 0xFFFFFFu;
            if (c != last) {
                const int idx = set.Find(c, out.Palette, maxColors);
                if (idx < 0)
                    return false;
                last = c;
                lastIdx = static_cast<uint8_t>(idx);
            }
            dst[x] = lastIdx;
        }
    }
    return true;
}

// Uses the exact palette when the colours fit. Otherwise it fills Pixels again from a fixed
// palette, relying on ExactPalette having set Width, Height and the size of Pixels even when it
// failed.
TIndexedImage ReducePalette(const QImage& image, int maxColors)
{
    TIndexedImage out;
    if (ExactPalette(image, maxColors, out))
        return out;
    const QImage img = AsRgb32(image);
    // With 256 colours or more, the cube and greys are indexed directly, without a search.
    if (maxColors >= 256) {
        const TCubePalette& cube = Cube();
        out.Palette = cube.Colors;
        for (int y = 0; y < out.Height; ++y) {
            const uint32_t* src = Row(img, y);
            uint8_t* dst = out.Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(out.Width);
            for (int x = 0; x < out.Width; ++x)
                dst[x] = cube.Index(src[x] & 0xFFFFFFu);
        }
        return out;
    }
    // With fewer colours allowed, the sixteen fixed entries are used, or two entries when fewer
    // than 16 are allowed. Each pixel goes to its nearest entry.
    if (maxColors >= 16)
        out.Palette.assign(std::begin(kStandard16), std::end(kStandard16));
    else
        out.Palette = {0x000000, 0xFFFFFF};
    // Drawings repeat few colours: a small direct-mapped cache saves the search.
    std::vector<uint32_t> cacheKey(4096, 0);
    std::vector<uint8_t> cacheVal(4096, 0);
    for (int y = 0; y < out.Height; ++y) {
        const uint32_t* src = Row(img, y);
        uint8_t* dst = out.Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(out.Width);
        for (int x = 0; x < out.Width; ++x) {
            const uint32_t c = src[x] & 0xFFFFFFu;
            // The slot is the top 12 bits of the 32-bit product, a value from 0 to 4095. A colour
            // that collides with another simply replaces it. Bit 24 in the key tells a stored
            // black from an empty slot.
            const uint32_t slot = (c * 2654435761u) >> 20;
            if (cacheKey[slot] != (c | 0x01000000u)) {
                cacheKey[slot] = c | 0x01000000u;
                cacheVal[slot] = static_cast<uint8_t>(Nearest(c, out.Palette));
            }
            dst[x] = cacheVal[slot];
        }
    }
    return out;
}

// ---------------------------------------------------------------- runs

namespace image_write_detail {

// Walks the source once to learn its colours and, when memory allows, keeps each row as runs. It
// returns false only when the source stops. Too many colours (more than 256) still return true,
// with ManyColours set and the runs dropped. budget bounds the bytes for the row table and the run
// blocks together.
bool TRunRows::Take(TRowSource& src, size_t budget)
{
    DropRuns();
    colours_.clear();
    many_ = false;
    width_ = src.Width();
    height_ = src.Height();
    if (width_ <= 0 || height_ <= 0)
        return true;
    const size_t w = static_cast<size_t>(width_);
    // A row never has more runs than pixels, so a block is started whenever the current one
    // has less room than a whole row: every row's runs lie in one block.
    const size_t blockRuns = std::max<size_t>(size_t{512} << 10, w);
    // Runs are kept only for widths up to kMaxWidth and when the row table alone fits the budget.
    // A failed reservation drops the runs, but the colour walk goes on.
    kept_ = width_ <= kMaxWidth && static_cast<uint64_t>(height_) * sizeof(TRowAt) <= budget;
    try {
        if (kept_)
            rows_.reserve(static_cast<size_t>(height_));
    } catch (const std::bad_alloc&) {
        DropRuns();
    }
    size_t held = static_cast<size_t>(height_) * sizeof(TRowAt);
    TColorSet set;
    const int iw = width_;
    std::vector<TRun>* block = nullptr;
    const bool done = src.Rows(false, [&](int, const uint32_t* row) {
        // rows_ points into block data. That data stays in place because a block never grows past
        // its reservation, so a new block is started whenever the current one cannot take a whole
        // row.
        if (kept_ && (!block || block->capacity() - block->size() < w)) {
            // held counts the reservations against budget. Going over is thrown as bad_alloc so
            // one handler covers both cases, and from then on only colours are gathered.
            held += blockRuns * sizeof(TRun);
            try {
                if (held > budget)
                    throw std::bad_alloc();
                block = &blocks_.emplace_back();
                block->reserve(blockRuns);
            } catch (const std::bad_alloc&) {
                DropRuns();   // too many to keep: only the colours from here on
            }
        }
        const size_t first = kept_ ? block->size() : 0;
        // Always differs from the first pixel, so the first run always looks its colour up.
        uint32_t last = ~row[0];
        uint32_t index = 0;
        for (int x = 0; x < iw;) {
            const uint32_t raw = row[x];
            const int end = RunEnd(row, x + 1, iw, raw);
            if (raw != last) {
                // Colours are keyed without alpha. A run whose pixel differs from the last only in
                // alpha looks up again and gets the same index.
                const int i = set.Find(raw & 0xFFFFFFu, colours_, 256);
                if (i < 0) {
                    many_ = true;
                    return false;
                }
                last = raw;
                index = static_cast<uint32_t>(i);
            }
            // A run stores its exclusive end x in the high 24 bits and its colour's index in the
            // low 8. Example: a row A, A, B gives 2 << 8 | iA and 3 << 8 | iB.
            if (kept_)
                block->push_back(static_cast<uint32_t>(end) << 8 | index);
            x = end;
        }
        if (kept_)
            rows_.push_back({block->data() + first, static_cast<uint32_t>(block->size() - first)});
        return true;
    });
    // With too many colours nothing is kept, but the result is true so the caller falls back to a
    // fixed palette. A source that stopped gives false.
    if (many_ || !done) {
        DropRuns();
        return many_;
    }
    return true;
}

void TRunRows::DropRuns()
{
    kept_ = false;
    // Swapping with empty vectors gives their memory back, which clear alone would not do.
    std::vector<std::vector<TRun>>().swap(blocks_);
    std::vector<TRowAt>().swap(rows_);
}

// ---------------------------------------------------------------- palette map

TPaletteMap::TPaletteMap(const TRunRows& runs, int maxColors)
{
    // The map is exact when the source's colours are all known, fit maxColors and are not empty;
    // otherwise it uses a fixed palette. fromRun_ then turns each run's colour index into a
    // Palette index, so kept runs are packed without lookups.
    const std::vector<uint32_t>& colours = runs.Colours();
    if (!runs.ManyColours() && static_cast<int>(colours.size()) <= maxColors && !colours.empty())
        Palette = colours;
    Init(!Palette.empty(), maxColors);
    for (size_t i = 0; i < colours.size(); ++i)
        fromRun_[i] = IndexOf(colours[i]);
}

void TPaletteMap::Init(bool exact, int maxColors)
{
    // Zeroing fromRun_ makes any run index that is not set map to entry 0.
    std::memset(fromRun_, 0, sizeof fromRun_);
    exact_ = exact;
    if (exact_) {
        set_.Load(Palette);
        return;
    }
    // Without an exact palette, the fixed palette is chosen by maxColors as in ReducePalette. An
    // empty nearest-search cache is added, although the cube path never uses it.
    if (maxColors >= 256) {
        cube_ = &Cube();
        Palette = cube_->Colors;
    } else if (maxColors >= 16) {
        Palette.assign(std::begin(kStandard16), std::end(kStandard16));
    } else {
        Palette = {0x000000, 0xFFFFFF};
    }
    cacheKey_.assign(4096, 0);
    cacheVal_.assign(4096, 0);
}

uint8_t TPaletteMap::IndexOf(uint32_t c)
{
    // A colour missing from an exact palette gives 0.
    if (exact_) {
        const int i = set_.Lookup(c);
        return static_cast<uint8_t>(i < 0 ? 0 : i);
    }
    if (cube_)
        return cube_->Index(c);
    const uint32_t slot = (c * 2654435761u) >> 20;
    if (cacheKey_[slot] != (c | 0x01000000u)) {
        cacheKey_[slot] = c | 0x01000000u;
        cacheVal_[slot] = static_cast<uint8_t>(Nearest(c, Palette));
    }
    return cacheVal_[slot];
}

void TPaletteMap::MapRow(const uint32_t* src, uint8_t* dst, int w)
{
    if (exact_) {
        // Goes run by run: one lookup and one memset for each run.
        for (int x = 0; x < w;) {
            const uint32_t raw = src[x];
            const int end = RunEnd(src, x + 1, w, raw);
            std::memset(dst + x, IndexOf(raw & 0xFFFFFFu), static_cast<size_t>(end - x));
            x = end;
        }
        return;
    }
    if (cube_) {
        for (int x = 0; x < w; ++x)
            dst[x] = cube_->Index(src[x] & 0xFFFFFFu);
        return;
    }
    // Repeats IndexOf's cached nearest search inline for each pixel.
    for (int x = 0; x < w; ++x) {
        const uint32_t c = src[x] & 0xFFFFFFu;
        const uint32_t slot = (c * 2654435761u) >> 20;
        if (cacheKey_[slot] != (c | 0x01000000u)) {
            cacheKey_[slot] = c | 0x01000000u;
            cacheVal_[slot] = static_cast<uint8_t>(Nearest(c, Palette));
        }
        dst[x] = cacheVal_[slot];
    }
}

void TPaletteMap::PackRuns(const TRunRows::TRun* runs, int n, int depth, uint8_t* out, int w) const
{
    const uint8_t* fromRun = fromRun_;
    // At depth 8 each pixel is one byte. A run's end is an exclusive pixel x, so each memset
    // starts at the previous run's end.
    if (depth == 8) {
        uint32_t x = 0;
        for (int k = 0; k < n; ++k) {
            const uint32_t end = runs[k] >> 8;
            std::memset(out + x, fromRun[runs[k] & 0xFF], end - x);
            x = end;
        }
        return;
    }
    // A run is its first and last byte under a mask and whole bytes between. Bits [a, b)
    // of a byte, bit 0 being its highest:
    auto mask = [](unsigned a, unsigned b) { return static_cast<uint8_t>((0xFFu >> a) & ~(0xFFu >> b)); };
    // The output is cleared first because runs of index 0 are skipped and their bits must stay
    // zero.
    std::memset(out, 0, static_cast<size_t>((int64_t{w} * depth + 7) / 8));
    uint64_t from = 0;   // the run's first bit
    for (int k = 0; k < n; ++k) {
        // Bit offsets are pixel positions times depth. Example at depth 4, a run from pixel 1 to
        // end 4: from is 4 and to is 16. Byte 0 takes p under mask(4, 8) = 0x0F, byte 1 is filled
        // whole, and r1 = 0 leaves byte 2 alone. Likewise mask(2, 5) is 0x3F & ~0x07 = 0x38.
        const uint64_t to = uint64_t{runs[k] >> 8} * static_cast<unsigned>(depth);
        const unsigned i = fromRun[runs[k] & 0xFF];
        if (i != 0) {
            const uint8_t p = Repeated(i, depth);
            const uint64_t b0 = from >> 3, b1 = to >> 3;
            const unsigned r0 = from & 7, r1 = to & 7;
            if (b0 == b1) {
                out[b0] |= p & mask(r0, r1);
            } else {
                out[b0] |= p & mask(r0, 8);
                std::memset(out + b0 + 1, p, static_cast<size_t>(b1 - b0 - 1));
                if (r1 != 0)
                    out[b1] |= p & mask(0, r1);
            }
        }
        from = to;
    }
}

// ---------------------------------------------------------------- indexed rows

bool TIndexedRows::Open(TRowSource& src, int maxColors, bool needPalette)
{
    src_ = &src;
    // Walks src once through Take, so false means only that the source failed.
    if (!runs_.Take(src, RunBudget(src.Width(), src.Height())))
        return false;
    // exact_ says the colours fit maxColors. A map is made when asked for or when exact, so with
    // needPalette false and too many colours, Map and Rows are not for use.
    exact_ = !runs_.ManyColours() && static_cast<int>(runs_.Colours().size()) <= maxColors;
    if (needPalette || exact_)
        map_ = std::make_unique<TPaletteMap>(runs_, maxColors);
    return true;
}

bool TIndexedRows::Rows(bool bottomUp, int depth, const std::function<bool(int, uint8_t*)>& fn)
{
    // Hands each row to fn as indexes packed at depth, in the order bottomUp asks. Kept runs are
    // packed without reading the source again; otherwise the source is walked a second time and
    // each pixel is mapped. The packed buffer is reused, so fn must not keep the pointer.
    const int w = src_->Width();
    const size_t packedBytes = static_cast<size_t>((int64_t{w} * depth + 7) / 8);
    std::vector<uint8_t> packed(packedBytes);
    if (runs_.Kept()) {
        const int h = runs_.Height();
        for (int i = 0; i < h; ++i) {
            const int y = bottomUp ? h - 1 - i : i;
            int n = 0;
            const TRunRows::TRun* r = runs_.RowRuns(y, n);
            map_->PackRuns(r, n, depth, packed.data(), w);
            if (!fn(y, packed.data()))
                return false;
        }
        return true;
    }
    // One byte per pixel is needed only below depth 8, where the indexes are packed afterwards.
    std::vector<uint8_t> idx(depth == 8 ? 0 : static_cast<size_t>(w));
    return src_->Rows(bottomUp, [&](int y, const uint32_t* row) {
        if (depth == 8) {
            map_->MapRow(row, packed.data(), w);
        } else {
            map_->MapRow(row, idx.data(), w);
            PackIndexes(idx.data(), w, depth, packed.data());
        }
        return fn(y, packed.data());
    });
}

} // namespace image_write_detail

QImage IndexedImageOf(TRowSource& src)
{
    // Builds an 8-bit indexed image with the source's exact colours, or with the cube palette when
    // they do not fit. An empty source, a source failure or lack of memory gives a null image.
    try {
        if (src.Width() <= 0 || src.Height() <= 0)
            return {};
        TIndexedRows rows;
        if (!rows.Open(src, 256, true))
            return {};
        const TPaletteMap& map = rows.Map();
        QImage img(src.Width(), src.Height(), QImage::Format_Indexed8);
        if (img.isNull())
            return {};
        QList<QRgb> table;
        for (uint32_t c : map.Palette)
            table.push_back(0xFF000000u | c);
        img.setColorTable(table);
        const size_t w = static_cast<size_t>(src.Width());
        if (!rows.Rows(false, 8, [&](int y, uint8_t* idx) {
                std::memcpy(img.scanLine(y), idx, w);
                return true;
            }))
            return {};
        return img;
    } catch (const std::bad_alloc&) {
        return {};
    }
}
