/*
 * Writes BMP, PNG and GIF pictures, and JPEG through WriteJpeg, by pulling 32-bit rows from a
 * TRowSource and pushing bytes into a TByteSink. TImageRows turns a QImage into a row source,
 * TStringSink gathers bytes in memory, and TFileSink buffers them into an atomic file writer that
 * is committed only after the encoder succeeds. Indexed output first opens TIndexedRows, because
 * the palette and header come before the first row. Each writer reports failure in an error
 * string, preferring the source's reason, then the sink's, then the encoder's. The Encode
 * functions and SaveImageFile also turn lack of memory into an error.
 */
#include "platform/image_write.h"
#include "platform/image_write_detail.h"

#include "platform/sys/files.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <new>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>

#include <gif_lib.h>
#include <png.h>

using namespace image_write_detail;

namespace {

// Gives scan line y as 32-bit pixels; valid only for RGB32 and ARGB32 images.
const uint32_t* Row(const QImage& img, int y)
{
    return reinterpret_cast<const uint32_t*>(img.constScanLine(y));
}

// Runs an encoder; running out of memory on a large picture is a failure with a reason,
// never the end of the program. Whatever was made so far is dropped.
template <class Fn>
bool Guarded(std::string& error, Fn&& fn)
{
    try {
        return fn();
    } catch (const std::bad_alloc&) {
        error = "Not enough memory for the picture";
        return false;
    }
}

// Returns true, with error set, when the picture is empty. A null image counts as empty.
bool SizeError(const QImage& image, std::string& error)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
        error = "The picture is empty";
        return true;
    }
    return false;
}

// Writes little-endian bytes, as BMP headers need, whatever the host's byte order.
void Put16(std::string& s, uint32_t v)
{
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(std::string& s, uint32_t v)
{
    // The low half goes first.
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

} // namespace

// ---------------------------------------------------------------- rows and sinks

TImageRows::TImageRows(const QImage& image)
    : image_(image.format() == QImage::Format_Indexed8 ? image : AsRgb32(image))
{
    // Indexed8 pictures stay as bytes and get a 256-entry table with alpha forced opaque. Entries
    // past the image's own table stay 0xFF000000. Other formats become 32-bit through AsRgb32.
    if (image_.format() == QImage::Format_Indexed8) {
        const QList<QRgb> t = image_.colorTable();
        table_.assign(256, 0xFF000000u);
        for (qsizetype i = 0; i < t.size() && i < 256; ++i)
            table_[static_cast<size_t>(i)] = t[i] | 0xFF000000u;
    }
}

bool TImageRows::Rows(bool bottomUp, const std::function<bool(int, const uint32_t*)>& fn)
{
    // Calls fn for each row, last row first when bottomUp, and stops at the first false. An
    // indexed picture's row is expanded through the table into one reused buffer, so the pointer
    // is good only during the call.
    const int h = image_.height();
    const int w = image_.width();
    std::vector<uint32_t> row(table_.empty() ? 0 : static_cast<size_t>(w));
    for (int i = 0; i < h; ++i) {
        const int y = bottomUp ? h - 1 - i : i;
        const uint32_t* pixels = nullptr;
        if (table_.empty()) {
            pixels = Row(image_, y);
        } else {
            const uchar* idx = image_.constScanLine(y);
            for (int x = 0; x < w; ++x)
                row[static_cast<size_t>(x)] = table_[idx[x]];
            pixels = row.data();
        }
        if (!fn(y, pixels))
            return false;
    }
    return true;
}

bool TStringSink::Put(const char* data, size_t n)
{
    // Running out of memory while appending gives a false return with failed_ set, not an
    // exception.
    try {
        out_.append(data, n);
        return true;
    } catch (const std::bad_alloc&) {
        failed_ = true;
        return false;
    }
}

namespace {

// A file written through the atomic writer in large pieces.
class TFileSink final : public TByteSink {
public:
    bool Open(const std::string& path) { return file_.Open(path); }
    bool Put(const char* data, size_t n) override
    {
        // Small pieces gather in buf_ up to 1 MiB, and buf_ is written first when a piece would
        // overflow it. Example: with 900 KiB held, a 200 KiB piece writes the 900 KiB and then
        // holds the 200. A piece of 1 MiB or more goes straight to the file after that flush, so
        // byte order is kept.
        if (buf_.size() + n > kChunk && !Flush())
            return false;
        if (n >= kChunk)
            return file_.Write(data, n);
        buf_.append(data, n);
        return true;
    }
    // Held bytes must be written before the commit.
    bool Commit() { return Flush() && file_.Commit(); }
    std::string Error() const override { return file_.Error(); }

private:
    static constexpr size_t kChunk = 1 << 20;
    bool Flush()
    {
        if (buf_.empty())
            return true;
        const bool ok = file_.Write(buf_.data(), buf_.size());
        buf_.clear();
        return ok;
    }
    sys::TAtomicWriter file_;
    std::string buf_;
};

} // namespace

namespace image_write_detail {

std::string StopReason(const TRowSource& src, const TByteSink& sink, const char* fallback)
{
    // The source's reason comes first and the sink's next; fallback is used only when neither gave
    // one.
    std::string why = src.Error();
    if (why.empty())
        why = sink.Error();
    return why.empty() ? std::string(fallback) : why;
}

bool SizeError(const TRowSource& src, std::string& error)
{
    if (src.Width() <= 0 || src.Height() <= 0) {
        error = "The picture is empty";
        return true;
    }
    return false;
}

} // namespace image_write_detail

// ---------------------------------------------------------------- BMP

namespace {
// One BMP row of 15 (5-5-5), 16 (5-6-5), 24 or 32 bits a pixel from 0xFFRRGGBB pixels, a
// loop of its own for each depth. dst has four bytes of slack past rowBytes.
template <int Bits>
void TrueColourRow(const uint32_t* row, uint8_t* dst, int64_t w, size_t rowBytes)
{
    int64_t x = 0;
#if defined(__SSE2__)
    if constexpr (Bits == 15 || Bits == 16) {
        // Eight pixels a step; each value is sign-extended from 16 bits, so the signed
        // pack keeps its low 16 bits exactly.
        const __m128i five = _mm_set1_epi32(0x1F);
        // Green keeps 5 bits at 15 bits a pixel and 6 bits at 16.
        const __m128i green = _mm_set1_epi32(Bits == 15 ? 0x1F : 0x3F);
        auto pack4 = [&](__m128i c) {
            // In 0xFFRRGGBB, red is bits 19..23, green bits 11..15 or 10..15, and blue bits 3..7.
            // Example at 16 bits: pure red 0xFFFF0000 gives 0x1F << 11 = 0xF800.
            const __m128i r = _mm_and_si128(_mm_srli_epi32(c, 19), five);
            const __m128i g = _mm_and_si128(_mm_srli_epi32(c, Bits == 15 ? 11 : 10), green);
            const __m128i b = _mm_and_si128(_mm_srli_epi32(c, 3), five);
            const __m128i v = _mm_or_si128(_mm_or_si128(_mm_slli_epi32(r, Bits == 15 ? 10 : 11), _mm_slli_epi32(g, 5)), b);
            return _mm_srai_epi32(_mm_slli_epi32(v, 16), 16);
        };
        for (; x + 8 <= w; x += 8) {
            const __m128i lo = pack4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)));
            const __m128i hi = pack4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x + 4)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * x), _mm_packs_epi32(lo, hi));
        }
    }
#endif
    for (; x < w; ++x) {
        const uint32_t c = row[x];
        if constexpr (Bits == 15 || Bits == 16) {
            const auto v = static_cast<uint16_t>(Bits == 15 ? ((c >> 19) & 0x1F) << 10 | ((c >> 11) & 0x1F) << 5 | ((c >> 3) & 0x1F)
                                                            : ((c >> 19) & 0x1F) << 11 | ((c >> 10) & 0x3F) << 5 | ((c >> 3) & 0x1F));
            std::memcpy(dst + 2 * x, &v, 2);   // low byte first on a little-endian machine
        } else if constexpr (Bits == 24) {
            // B, G, R and one byte that the next pixel overwrites; the last lands in the
            // row's padding or the slack.
            std::memcpy(dst + 3 * x, &c, 4);
        } else {
            const uint32_t v = c & 0xFFFFFFu;
            std::memcpy(dst + 4 * x, &v, 4);   // B, G, R, 0
        }
    }
    // A pixel takes 2 bytes at 15 bits and Bits / 8 bytes otherwise.
    const size_t used = static_cast<size_t>(w) * (Bits == 15 ? 2 : Bits / 8);
    std::memset(dst + used, 0, rowBytes - used);   // the padding, cleared again
}
} // namespace

bool WriteBmp(TRowSource& src, int bits, TByteSink& sink, std::string& error)
{
    if (SizeError(src, error))
        return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 15 && bits != 16 && bits != 24 && bits != 32) {
        error = "Unsupported bit depth";
        return false;
    }
    const int64_t w = src.Width();
    const int64_t h = src.Height();
    const int storeBits = bits == 15 ? 16 : bits;
    // Rows are rounded up to whole 32-bit words: width 3 at 24 bits gives (72 + 31) / 32 * 4 = 12
    // bytes.
    const int64_t stride = (w * storeBits + 31) / 32 * 4;
    const int64_t pixelBytes = stride * h;
    // The size is checked against the largest header (14 + 40 bytes, 12 bytes of masks and 256
    // entries), so every size field fits in its 32 bits.
    if (14 + 40 + 12 + 256 * 4 + pixelBytes > 0xFFFFFFFFll) {
        error = "The picture is too large for a BMP file";
        return false;
    }

    // Indexed rows: the colours must be known before the first row.
    TIndexedRows indexed;
    // The palette holds at most 1 << bits colours: 2, 16 or 256. A failure here means the source
    // stopped.
    if (bits <= 8 && !indexed.Open(src, 1 << bits, true)) {
        error = src.Error();
        return false;
    }
    const TPaletteMap* map = bits <= 8 ? &indexed.Map() : nullptr;
    const int64_t colours = map ? static_cast<int64_t>(map->Palette.size()) : 0;
    const int64_t masks = bits == 16 ? 12 : 0;
    // Pixel data starts after the 14-byte file header, the 40-byte info header, the masks and four
    // bytes per palette entry.
    const int64_t offBits = 14 + 40 + masks + colours * 4;
    const int64_t fileSize = offBits + pixelBytes;
    std::string head;
    head += "BM";
    Put32(head, static_cast<uint32_t>(fileSize));
    Put32(head, 0);
    Put32(head, static_cast<uint32_t>(offBits));
    Put32(head, 40);
    Put32(head, static_cast<uint32_t>(w));
    // A positive height marks the rows as stored bottom-up.
    Put32(head, static_cast<uint32_t>(h));
    Put16(head, 1);
    // 15 bits are stored as 16 with BI_RGB, which means 5-5-5 in the BMP format.
    Put16(head, static_cast<uint32_t>(storeBits));
    Put32(head, bits == 16 ? 3 : 0);   // BI_BITFIELDS for 5-6-5, else BI_RGB
    Put32(head, static_cast<uint32_t>(pixelBytes));
    Put32(head, 3780);   // 96 dpi in pixels per metre
    Put32(head, 3780);
    Put32(head, static_cast<uint32_t>(colours));
    Put32(head, 0);
    if (bits == 16) {
        Put32(head, 0xF800);
        Put32(head, 0x07E0);
        Put32(head, 0x001F);
    }
    for (int64_t i = 0; i < colours; ++i)
        Put32(head, map->Palette[static_cast<size_t>(i)]);   // B, G, R, 0
    if (!sink.Put(head.data(), head.size())) {
        error = StopReason(src, sink, "The picture could not be written");
        return false;
    }

    // Rows bottom-up, as the file stores them; four bytes of slack past the row.
    std::vector<uint8_t> out(static_cast<size_t>(stride) + 4);
    // out is zeroed once, and the indexed path copies only the packed bytes, so the padding after
    // them stays zero for every row.
    const size_t rowBytes = static_cast<size_t>(stride);
    if (map) {
        const bool ok = indexed.Rows(true, bits, [&](int, uint8_t* row) {
            std::memcpy(out.data(), row, static_cast<size_t>((w * bits + 7) / 8));
            return sink.Put(reinterpret_cast<const char*>(out.data()), rowBytes);
        });
        if (!ok)
            error = StopReason(src, sink, "The picture could not be written");
        return ok;
    }
    const bool ok = src.Rows(true, [&](int, const uint32_t* row) {
        uint8_t* dst = out.data();
        switch (bits) {
        case 15:
            TrueColourRow<15>(row, dst, w, rowBytes);
            break;
        case 16:
            TrueColourRow<16>(row, dst, w, rowBytes);
            break;
        case 24:
            TrueColourRow<24>(row, dst, w, rowBytes);
            break;
        case 32:
            TrueColourRow<32>(row, dst, w, rowBytes);
            break;
        }
        return sink.Put(reinterpret_cast<const char*>(dst), rowBytes);
    });
    if (!ok) {
        error = StopReason(src, sink, "The picture could not be written");
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- PNG

namespace {

// Shared with libpng's callbacks through its io and error pointers. Failed marks a sink failure,
// and Message keeps libpng's last error text.
struct TPngSink {
    TByteSink* Sink = nullptr;
    bool Failed = false;
    char Message[200] = {};
};

// A failed Put becomes a libpng error, which jumps out of the running libpng call through
// PngError.
extern "C" void PngWriteData(png_structp png, png_bytep data, size_t n)
{
    auto* sink = static_cast<TPngSink*>(png_get_io_ptr(png));
    if (!sink->Sink->Put(reinterpret_cast<const char*>(data), n)) {
        sink->Failed = true;
        png_error(png, "The picture could not be written");
    }
}

extern "C" void PngFlush(png_structp) {}

extern "C" void PngError(png_structp png, png_const_charp msg)
{
    auto* sink = static_cast<TPngSink*>(png_get_error_ptr(png));
    // The text is cut to fit Message. png_longjmp returns to the setjmp of whichever Png function
    // made the failing call.
    std::snprintf(sink->Message, sizeof sink->Message, "%s", msg);
    png_longjmp(png, 1);
}

extern "C" void PngWarning(png_structp, png_const_charp) {}

// Bits a pixel for a palette of this many colours.
int PngDepth(int colours)
{
    // Example: 3 colours take 2 bits, 16 take 4 and 17 take 8.
    return colours <= 2 ? 1 : colours <= 4 ? 2 : colours <= 16 ? 4 : 8;
}

// As for JPEG: each libpng call in a frame of plain C objects. Palette rows come packed at
// the file's depth.
bool PngStart(png_structp png, png_infop info, TPngSink* sink, int width, int height, const uint32_t* palette,
              int colours)
{
    // setjmp returns non-zero when a libpng error jumps back here.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, sink, PngWriteData, PngFlush);
    if (palette) {
        const int depth = PngDepth(colours);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), depth,
                     PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                     PNG_FILTER_TYPE_BASE);
        png_color entries[256];
        for (int i = 0; i < colours; ++i) {
            entries[i].red = static_cast<png_byte>((palette[i] >> 16) & 0xFF);
            entries[i].green = static_cast<png_byte>((palette[i] >> 8) & 0xFF);
            entries[i].blue = static_cast<png_byte>(palette[i] & 0xFF);
        }
        png_set_PLTE(png, info, entries, colours);
        png_write_info(png, info);
    } else {
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                     PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                     PNG_FILTER_TYPE_BASE);
        png_write_info(png, info);
        // These two settings let the source's 32-bit rows go to libpng without conversion.
        png_set_filler(png, 0, PNG_FILLER_AFTER);   // rows are B, G, R, X
        png_set_bgr(png);
    }
    return true;
}

bool PngRow(png_structp png, const uint8_t* row)
{
    // Each call has its own setjmp, so a jump lands only in this frame.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_write_row(png, row);
    return true;
}

bool PngFinish(png_structp png, png_infop info)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_write_end(png, info);
    return true;
}

// A libpng writer into a sink, with its info, given back with the object.
class TPngWriter {
public:
    // Either creation can fail; Made tells whether both succeeded, and the destructor frees
    // whatever was made.
    explicit TPngWriter(TByteSink& out)
    {
        sink_.Sink = &out;
        png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink_, PngError, PngWarning);
        info_ = png_ ? png_create_info_struct(png_) : nullptr;
    }
    ~TPngWriter() { png_destroy_write_struct(&png_, info_ ? &info_ : nullptr); }
    TPngWriter(const TPngWriter&) = delete;
    TPngWriter& operator=(const TPngWriter&) = delete;
    bool Made() const { return png_ && info_; }
    png_structp Png() const { return png_; }
    png_infop Info() const { return info_; }
    TPngSink& Sink() { return sink_; }

private:
    TPngSink sink_;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};

} // namespace

bool WritePng(TRowSource& src, TByteSink& out, std::string& error)
{
    if (SizeError(src, error))
        return false;
    // A palette goes before the first row.
    TIndexedRows indexedRows;
    // With needPalette false, a map is made only when the colours fit in 256, so larger pictures
    // skip the palette work.
    if (!indexedRows.Open(src, 256, false)) {
        error = src.Error();
        return false;
    }
    // Exact colours up to 256 give a palette PNG at the least depth; more colours give 8-bit RGB.
    const bool indexed = indexedRows.Exact();
    // An empty vector gives palette something to bind to when the picture is not indexed.
    const std::vector<uint32_t> noPalette;
    const std::vector<uint32_t>& palette = indexed ? indexedRows.Map().Palette : noPalette;
    TPngWriter writer(out);
    if (!writer.Made()) {
        error = "PNG encoder: Out of memory";
        return false;
    }
    png_structp png = writer.Png();
    png_infop info = writer.Info();
    TPngSink& sink = writer.Sink();
    bool ok = PngStart(png, info, &sink, src.Width(), src.Height(), indexed ? palette.data() : nullptr,
                       static_cast<int>(palette.size()));
    // Tells a libpng failure during a row apart from a source that stopped on its own.
    bool rowsFailed = false;
    if (ok) {
        auto put = [&](const uint8_t* row) {
            if (PngRow(png, row))
                return true;
            rowsFailed = true;
            return false;
        };
        if (indexed)
            ok = indexedRows.Rows(false, PngDepth(static_cast<int>(palette.size())),
                                  [&](int, uint8_t* row) { return put(row); });
        else
            ok = src.Rows(false, [&](int, const uint32_t* row) { return put(reinterpret_cast<const uint8_t*>(row)); });
        if (ok)
            ok = PngFinish(png, info);
    }
    // The reason is chosen in this order: a sink failure first, then the source's own stop, and
    // otherwise libpng's message.
    if (!ok) {
        if (sink.Failed)
            error = StopReason(src, out, "The picture could not be written");
        else if (!rowsFailed && !src.Error().empty())
            error = src.Error();
        else
            error = std::string("PNG encoder: ") + sink.Message;
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- GIF

namespace {

extern "C" int GifWriteData(GifFileType* gif, const GifByteType* data, int n)
{
    // giflib takes a count short of n as a write failure, so 0 is returned when the sink fails.
    auto* out = static_cast<TByteSink*>(gif->UserData);
    return out->Put(reinterpret_cast<const char*>(data), static_cast<size_t>(n)) ? n : 0;
}

} // namespace

bool WriteGif(TRowSource& src, TByteSink& out, std::string& error)
{
    if (SizeError(src, error))
        return false;
    if (src.Width() > kGifMaxSide || src.Height() > kGifMaxSide) {
        error = "The picture is too large for a GIF file (at most 65535 pixels a side)";
        return false;
    }
    TIndexedRows indexed;
    if (!indexed.Open(src, 256, true)) {
        error = src.Error();
        return false;
    }
    const TPaletteMap& map = indexed.Map();
    // Finds the least bits whose power of two holds the palette, at least 1: 5 colours give 3 bits
    // and 8 entries.
    int bitsPerPixel = 1;
    while ((1 << bitsPerPixel) < static_cast<int>(map.Palette.size()))
        ++bitsPerPixel;
    // The colour map has the size that bitsPerPixel implies; entries past the palette stay zero.
    std::vector<GifColorType> colours(static_cast<size_t>(1) << bitsPerPixel, GifColorType{0, 0, 0});
    for (size_t i = 0; i < map.Palette.size(); ++i)
        colours[i] = GifColorType{static_cast<GifByteType>((map.Palette[i] >> 16) & 0xFF),
                                  static_cast<GifByteType>((map.Palette[i] >> 8) & 0xFF),
                                  static_cast<GifByteType>(map.Palette[i] & 0xFF)};
    int code = 0;
    GifFileType* gif = EGifOpen(&out, GifWriteData, &code);
    if (!gif) {
        error = std::string("GIF encoder: ") + GifErrorString(code);
        return false;
    }
    const int w = src.Width();
    ColorMapObject* cmap = GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
    bool ok = cmap != nullptr;
    if (ok)
        ok = EGifPutScreenDesc(gif, w, src.Height(), bitsPerPixel, 0, cmap) == GIF_OK &&
             EGifPutImageDesc(gif, 0, 0, w, src.Height(), false, nullptr) == GIF_OK;
    bool rowsFailed = false;
    if (ok) {
        // At depth 8, EGifPutLine takes one index byte per pixel.
        ok = indexed.Rows(false, 8, [&](int, uint8_t* idx) {
            if (EGifPutLine(gif, idx, w) == GIF_OK)
                return true;
            rowsFailed = true;
            return false;
        });
    }
    // The error is read before the close, after which gif is not used.
    if (!ok && gif->Error != 0)
        code = gif->Error;
    int closeCode = 0;
    // The close's failure counts only when everything before it went well, so an earlier code is
    // kept.
    if (EGifCloseFile(gif, &closeCode) != GIF_OK && ok) {
        ok = false;
        code = closeCode;
    }
    GifFreeMapObject(cmap);
    if (!ok) {
        // The reason is the source's stop, then the sink's reason, then giflib's message; a
        // missing colour map means lack of memory.
        const std::string sinkWhy = out.Error();
        if (!rowsFailed && !src.Error().empty())
            error = src.Error();
        else if (!sinkWhy.empty())
            error = sinkWhy;
        else {
            const char* why = cmap ? GifErrorString(code) : "Out of memory";
            error = std::string("GIF encoder: ") + (why ? why : "failed");
        }
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- files

TImageFormat ImageFormatOfName(const QString& path)
{
    // Only the last dot of the file name counts, so dots in folder names are ignored, and case
    // does not matter: "a.tar.bmp" gives Bmp, while ".jpeg" gives None.
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return TImageFormat::None;
    const QString ext = name.mid(dot).toUpper();
    if (ext == QLatin1String(".BMP"))
        return TImageFormat::Bmp;
    if (ext == QLatin1String(".JPG"))
        return TImageFormat::Jpeg;
    if (ext == QLatin1String(".GIF"))
        return TImageFormat::Gif;
    if (ext == QLatin1String(".PNG"))
        return TImageFormat::Png;
    return TImageFormat::None;
}

bool WriteWholeFile(const QString& path, const std::string& bytes, QString& error)
{
    std::string why;
    // The path is turned into local 8-bit bytes for the system call.
    if (!sys::WriteFileAtomic(QFile::encodeName(path).toStdString(), bytes, why)) {
        error = QString::fromStdString(why);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- the encoders

namespace {

// Runs a whole-image encoder into out: bytes reserved once, nothing kept on failure.
template <class Fn>
bool IntoString(const QImage& image, std::string& out, std::string& error, size_t reserve, Fn&& fn)
{
    // out is cleared first and again on failure, so a caller never sees a partial picture. The
    // empty check runs on the QImage before TImageRows converts it.
    out.clear();
    const bool ok = Guarded(error, [&] {
        if (SizeError(image, error))
            return false;
        TImageRows src(image);
        if (reserve > 0)
            out.reserve(reserve);
        TStringSink sink(out);
        return fn(src, sink);
    });
    if (!ok)
        out.clear();
    return ok;
}

} // namespace

bool EncodeBmp(const QImage& image, int bits, std::string& out, std::string& error)
{
    const int storeBits = bits == 15 ? 16 : bits;
    // Reserves the exact pixel bytes plus 1100, enough for the largest header of 14 + 40 + 12 +
    // 1024 = 1090 bytes. A null picture reserves nothing.
    const size_t reserve = image.isNull() ? 0
                                          : static_cast<size_t>((int64_t{image.width()} * storeBits + 31) / 32 * 4 *
                                                                    image.height() + 1100);
    return IntoString(image, out, error, reserve,
                      [&](TRowSource& src, TByteSink& sink) { return WriteBmp(src, bits, sink, error); });
}

bool EncodeJpeg(const QImage& image, int quality, std::string& out, std::string& error)
{
    return IntoString(image, out, error, 0,
                      [&](TRowSource& src, TByteSink& sink) { return WriteJpeg(src, quality, sink, error); });
}

bool EncodePng(const QImage& image, std::string& out, std::string& error)
{
    return IntoString(image, out, error, 0,
                      [&](TRowSource& src, TByteSink& sink) { return WritePng(src, sink, error); });
}

bool EncodeGif(const QImage& image, std::string& out, std::string& error)
{
    return IntoString(image, out, error, 0,
                      [&](TRowSource& src, TByteSink& sink) { return WriteGif(src, sink, error); });
}

bool SaveImageFile(TRowSource& src, TImageFormat format, int bits, int quality, const std::string& path,
                   std::string& error)
{
    // Through Guarded, running out of memory in any writer becomes an error.
    return Guarded(error, [&] {
        TFileSink file;
        if (!file.Open(path)) {
            error = file.Error();
            return false;
        }
        bool ok = false;
        switch (format) {
        case TImageFormat::Bmp: ok = WriteBmp(src, bits, file, error); break;
        case TImageFormat::Jpeg: ok = WriteJpeg(src, quality, file, error); break;
        case TImageFormat::Gif: ok = WriteGif(src, file, error); break;
        case TImageFormat::Png: ok = WritePng(src, file, error); break;
        case TImageFormat::None: error = "Unknown image format"; break;
        }
        // The file is committed only after a complete picture; a failed writer leaves it
        // uncommitted.
        if (ok && !file.Commit()) {
            error = file.Error();
            ok = false;
        }
        return ok;
    });
}
