/*
 * A software canvas that draws into a 32-bit RGB QImage. Thin solid lines, rectangles, ellipses,
 * arcs and polygons are rasterised by writing pixels directly, each pixel once, so XOR and NOT
 * modes undo when drawn twice; wide or dashed pens, rotated, underlined or unusual text and scaled
 * copies go through a QPainter that stays active for the canvas's life. Y coordinates come in
 * picture rows and become image rows by subtracting originY_, so a canvas can stand for a band of
 * a taller picture. Impl remembers what the painter was last given, so ApplyPen skips unchanged
 * settings and other painter changes call Touched. Fonts, metrics and glyph sets are built once
 * per description in a small cache.
 */
#include "platform/canvas.h"

#include "platform/fonts.h"
#include "platform/glyph_runs.h"
#include "platform/raster.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QRawFont>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Windows-1252 bytes 0x80..0x9F; the rest is Latin-1. Unassigned bytes stay as their code.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Cosmetic dash patterns, pixels on then off, repeating.
struct DashPattern {
    // One flag per pixel of the period; 24 holds the longest pattern, 9+3+3+3+3+3.
    std::array<bool, 24> on{};
    int period = 1;
};

// Runs alternate on and off, starting on. Example {9, 6, 3, 6}: pixels 0-8 on, 9-14 off, 15-17 on,
// 18-23 off, period 24. The runs must add up to at most 24.
DashPattern MakePattern(std::initializer_list<int> runs)
{
    DashPattern p;
    int n = 0;
    bool on = true;
    for (int r : runs) {
        for (int i = 0; i < r; ++i)
            p.on[static_cast<size_t>(n++)] = on;
        on = !on;
    }
    p.period = n;
    return p;
}

// Each pattern is built once, on the first call.
const DashPattern& PatternFor(TPenStyle s)
{
    static const DashPattern solid = MakePattern({1});
    static const DashPattern dash = MakePattern({18, 6});
    static const DashPattern dot = MakePattern({3, 3});
    static const DashPattern dashDot = MakePattern({9, 6, 3, 6});
    static const DashPattern dashDotDot = MakePattern({9, 3, 3, 3, 3, 3});
    switch (s) {
    case TPenStyle::Dash: return dash;
    case TPenStyle::Dot: return dot;
    case TPenStyle::DashDot: return dashDot;
    case TPenStyle::DashDotDot: return dashDotDot;
    case TPenStyle::Solid: break;
    }
    return solid;
}

// The same runs as PatternFor, given to the painter for cosmetic pens so both paths dash alike.
QList<qreal> QtDashes(TPenStyle s)
{
    switch (s) {
    case TPenStyle::Dash: return {18, 6};
    case TPenStyle::Dot: return {3, 3};
    case TPenStyle::DashDot: return {9, 6, 3, 6};
    case TPenStyle::DashDotDot: return {9, 3, 3, 3, 3, 3};
    case TPenStyle::Solid: break;
    }
    return {};
}

// Copy replaces the pixel; Xor flips only the colour bits and leaves the alpha byte, so the same
// colour XORed twice restores the pixel; Not inverts the pixel and forces alpha opaque.
inline void Plot(uint32_t* p, TPenMode mode, uint32_t rgb)
{
    switch (mode) {
    case TPenMode::Copy: *p = rgb; break;
    case TPenMode::Xor: *p ^= (rgb & 0x00FFFFFFu); break;
    case TPenMode::Not: *p = ~*p | 0xFF000000u; break;
    }
}

// Copy maps to SourceOver, which replaces pixels when the colour is opaque.
QPainter::CompositionMode QtMode(TPenMode m)
{
    switch (m) {
    case TPenMode::Xor: return QPainter::RasterOp_SourceXorDestination;
    case TPenMode::Not: return QPainter::RasterOp_NotDestination;
    case TPenMode::Copy: break;
    }
    return QPainter::CompositionMode_SourceOver;
}

// A width of 0 or below draws as 1 pixel, and widths above 255 as 255.
int EffectiveWidth(int w) { return std::clamp(w, 1, 255); }

// Clips the segment p0-p1 to the box by Liang-Barsky; false when nothing is left.
bool ClipSegment(double& x0, double& y0, double& x1, double& y1, double minX, double minY,
                 double maxX, double maxY)
{
    // t0 and t1 bound the kept part of the segment as fractions of its length. Each (p, q) pair is
    // one side of the box: p = 0 means parallel to it, out when q < 0; p < 0 enters and raises t0;
    // p > 0 leaves and lowers t1. Example: (-10, 5) to (10, 5) in box 0..20 gives t0 = 0.5, so the
    // segment becomes (0, 5) to (10, 5).
    double t0 = 0.0, t1 = 1.0;
    const double dx = x1 - x0, dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - minX, maxX - x0, y0 - minY, maxY - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0) {
            if (t > t1)
                return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0)
                return false;
            t1 = std::min(t1, t);
        }
    }
    // Both ends are computed from the original start before any of the four values is overwritten.
    const double nx0 = x0 + t0 * dx, ny0 = y0 + t0 * dy;
    const double nx1 = x0 + t1 * dx, ny1 = y0 + t1 * dy;
    x0 = nx0; y0 = ny0; x1 = nx1; y1 = ny1;
    return true;
}


} // namespace

// Points become pixels at 96 per inch, rounded: 13 points give 17.33, so 17; 10 points give 13.
int FontPixelSize(int points)
{
    return static_cast<int>(std::lrint(static_cast<double>(points) * 96.0 / 72.0));
}

QFont MakeQFont(const TFontSpec& f)
{
    // Negative sizes count by their size; a zero size still makes a 1-pixel font.
    QFont q(ResolveFontFamily(f.Name));
    q.setPixelSize(std::max(1, FontPixelSize(std::abs(f.Size))));
    q.setBold(f.Bold);
    q.setItalic(f.Italic);
    q.setUnderline(f.Underline);
    // No antialiasing, no glyphs borrowed from other fonts and no kerning, so each byte has a
    // fixed advance and the painter's text matches the glyph-run path.
    q.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoFontMerging));
    q.setKerning(false);
    return q;
}

// One QChar per byte, so positions in the string match byte positions. Symbol fonts keep the byte
// codes; other fonts map bytes 0x80 to 0x9F through the table and keep all the others as they are.
QString FontText(const TFontSpec& f, std::string_view bytes)
{
    QString s;
    s.resize(static_cast<qsizetype>(bytes.size()));
    const bool symbol = IsSymbolFontName(f.Name);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        char16_t c = b;
        if (!symbol && b >= 0x80 && b < 0xA0)
            c = kCp1252High[b - 0x80];
        s[static_cast<qsizetype>(i)] = QChar(c);
    }
    return s;
}

namespace {
// Fonts and their metrics are built once per distinct description.
struct FontCache {
    // One cached font: the key it was built for, the QFont, its metrics, the raw font used for
    // glyph runs, and the glyph set used by TextFromGlyphs.
    struct Entry {
        TFontSpec spec;
        QFont font;
        QFontMetrics metrics;
        QRawFont raw;   // glyphs looked up straight from the font's character map
        std::shared_ptr<TGlyphSet> glyphs;
    };
    std::vector<Entry> entries;
    const Entry& Get(const TFontSpec& f)
    {
        // Colour and escapement do not change the built font, so they are cleared from the key: a
        // red and a black 10-point font share one entry.
        TFontSpec key = f;
        key.Color = 0;
        key.Escapement = 0;
        for (const Entry& e : entries)
            if (e.spec == key)
                return e;
        // At 64 entries the oldest is dropped. Get returns a reference into the vector, so it
        // holds only until a later Get adds an entry.
        if (entries.size() >= 64)
            entries.erase(entries.begin());
        QFont q = MakeQFont(key);
        QRawFont raw = QRawFont::fromFont(q);
        // Each byte maps to the character FontText gives it, so the glyph set can be looked up by
        // raw byte.
        std::array<char16_t, 256> chars{};
        for (int b = 0; b < 256; ++b) {
            const char c = static_cast<char>(b);
            chars[static_cast<size_t>(b)] = FontText(key, std::string_view(&c, 1))[0].unicode();
        }
        entries.push_back({key, q, QFontMetrics(q), raw, std::make_shared<TGlyphSet>(raw, chars)});
        return entries.back();
    }
};
FontCache& Fonts()
{
    static FontCache cache;
    // The post routine is registered once, through the static's one-time initialiser, and runs
    // when the application object is destroyed.
    static const bool hooked = [] {
        // Fonts must go before the application does.
        qAddPostRoutine([] { Fonts().entries.clear(); });
        return true;
    }();
    (void)hooked;
    return cache;
}
} // namespace

TSize TextExtentOf(const TFontSpec& f, std::string_view bytes)
{
    const auto& e = Fonts().Get(f);
    // Width is the advance of the mapped text; height is ascent plus descent, with no leading.
    return {e.metrics.horizontalAdvance(FontText(f, bytes)), e.metrics.ascent() + e.metrics.descent()};
}

QImage NewBitmap(int width, int height, TColor fill)
{
    // Negative sizes become 0; a canvas on the resulting empty image never begins its painter, and
    // its drawing calls return early.
    QImage img(std::max(0, width), std::max(0, height), QImage::Format_RGB32);
    img.fill(ColorToRgb(fill));
    return img;
}

struct TImageCanvas::Impl {
    // Copied from the image at construction; the direct pixel writes use these, not the QImage.
    uchar* bits = nullptr;
    qsizetype stride = 0;
    int w = 0;
    int h = 0;
    QPainter painter;
    // Scratch of the polygon rows, kept to spare an allocation per arrow head.
    std::vector<uint8_t> mask;
    std::vector<int64_t> polyX, polyY;
    std::vector<double> crossings;
    std::vector<raster::TSpan> spans;
    std::vector<int64_t> bounds;   // ellipse row boundaries

    // What the painter was last given, so unchanged pens and brushes are not set again.
    struct PainterState {
        // The pen and brush settings as ApplyPen computes them; the comparison against this copy
        // decides whether the painter is touched at all.
        TColor penColor = 0;
        int width = -1;
        TPenStyle style = TPenStyle::Solid;
        bool brush = false;
        TColor brushColor = 0;
        TPenMode mode = TPenMode::Copy;
        bool operator==(const PainterState&) const = default;
    };
    PainterState applied;
    // False until the painter has been set up, and again after Begin or Touched, so the next
    // ApplyPen sets everything.
    bool appliedValid = false;

    // No bounds check: each caller clips y to [0, h) first.
    uint32_t* Row(int y) { return reinterpret_cast<uint32_t*>(bits + stride * y); }

    QPainter& Begin(QImage& img)
    {
        // Begun only once; antialiasing is turned off so the painter's output has the same hard
        // pixels as the direct drawing.
        if (!painter.isActive()) {
            painter.begin(&img);
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setRenderHint(QPainter::TextAntialiasing, false);
            appliedValid = false;
        }
        return painter;
    }

    // Sets the painter up for the current pen and brush; styled pens of width 1 are cosmetic
    // dash patterns, wider pens draw solid with round caps and joins.
    void ApplyPen(const TPen& pen, bool useBrush, const TBrush& brush, bool forceSolid, TColor solidColor)
    {
        const int w = EffectiveWidth(pen.Width);
        PainterState want;
        // forceSolid draws a solid pen in solidColor; the shape methods use it to lay an outline
        // in the brush colour under a dashed one, so the gaps show the brush colour as the direct
        // line path does. Pens wider than 1 are always solid.
        want.penColor = forceSolid ? solidColor : pen.Color;
        want.width = w;
        want.style = (w <= 1 && !forceSolid) ? pen.Style : TPenStyle::Solid;
        // Only a solid brush style fills; any other style draws no inside.
        want.brush = useBrush && brush.Style == TBrushStyle::Solid;
        want.brushColor = want.brush ? brush.Color : 0;
        want.mode = pen.Mode;
        if (appliedValid && want == applied)
            return;
        QPen qp(QColor::fromRgb(ColorToRgb(want.penColor)));
        if (w <= 1) {
            // Width 0 with cosmetic set is a 1-pixel pen at any transform.
            qp.setWidth(0);
            qp.setCosmetic(true);
            if (want.style != TPenStyle::Solid)
                qp.setDashPattern(QtDashes(want.style));
        } else {
            qp.setWidth(w);
            qp.setCapStyle(Qt::RoundCap);
            qp.setJoinStyle(Qt::RoundJoin);
        }
        painter.setPen(qp);
        if (want.brush)
            painter.setBrush(QColor::fromRgb(ColorToRgb(want.brushColor)));
        else
            painter.setBrush(Qt::NoBrush);
        painter.setCompositionMode(QtMode(want.mode));
        applied = want;
        appliedValid = true;
    }
    // Any other change of the painter's state (text, image copies) calls this.
    void Touched() { appliedValid = false; }

    void PolygonThin(const TPen& pen, const TBrush& brush, const TPoint* pts, int count, int64_t originY);
};

// A negative origin is clamped to 0.
TImageCanvas::TImageCanvas(QImage& image, int32_t originY)
    : image_(image), originY_(std::max<int32_t>(originY, 0)), d_(std::make_unique<Impl>())
{
    // The direct pixel writes assume 32-bit RGB rows, so any other format is converted first.
    if (image_.format() != QImage::Format_RGB32)
        image_ = image_.convertToFormat(QImage::Format_RGB32);
    d_->bits = image_.bits();
    d_->stride = image_.bytesPerLine();
    d_->w = image_.width();
    d_->h = image_.height();
    // Painting stays active for the canvas's life: copies of the image taken meanwhile are
    // then deep copies, so our direct pixel writes never reach them.
    if (d_->w > 0 && d_->h > 0)
        d_->Begin(image_);
}

TImageCanvas::~TImageCanvas()
{
    if (d_->painter.isActive())
        d_->painter.end();
}

TColor TImageCanvas::Pixel(int32_t x, int32_t y) const
{
    // Points outside the image read as 0.
    const int64_t dy = int64_t{y} - originY_;
    if (x < 0 || dy < 0 || x >= d_->w || dy >= d_->h)
        return 0;
    return RgbToColor(d_->Row(static_cast<int>(dy))[x]);
}

void TImageCanvas::SetPixel(int32_t x, int32_t y, TColor c)
{
    const int64_t dy = int64_t{y} - originY_;
    if (x < 0 || dy < 0 || x >= d_->w || dy >= d_->h)
        return;
    d_->Row(static_cast<int>(dy))[x] = ColorToRgb(c);
}

void TImageCanvas::LineTo(int32_t x, int32_t y)
{
    const TPoint from = pos_;
    // The current position moves before any early return, so the next LineTo starts here even when
    // nothing is drawn.
    pos_ = {x, y};
    const int w = EffectiveWidth(pen_.Width);
    // Pixel rows of the image: the picture's rows less the origin.
    const int64_t x0 = from.X, y0 = int64_t{from.Y} - originY_, x1 = x, y1 = int64_t{y} - originY_;
    // Steps is the longer axis: (0, 0) to (5, 2) takes 5. A zero-length move draws nothing and
    // leaves the dash phase alone.
    const int64_t adx = x1 >= x0 ? x1 - x0 : x0 - x1;
    const int64_t ady = y1 >= y0 ? y1 - y0 : y0 - y1;
    const int64_t steps = std::max(adx, ady);
    if (steps == 0)
        return;

    if (!d_->painter.isActive())
        return;   // an empty image
    if (w > 1) {
        // Wide pens draw solid, but the phase still advances so a later thin dashed segment
        // continues where the run would have been.
        dashPhase_ += steps;
        // Cut the segment to the view widened by the pen, so far-away ends cost nothing.
        double fx0 = static_cast<double>(x0) + 0.5, fy0 = static_cast<double>(y0) + 0.5;
        double fx1 = static_cast<double>(x1) + 0.5, fy1 = static_cast<double>(y1) + 0.5;
        const double m = w + 2.0;
        if (!ClipSegment(fx0, fy0, fx1, fy1, -m, -m, d_->w + m, d_->h + m))
            return;
        QPainter& p = d_->Begin(image_);
        d_->ApplyPen(pen_, false, brush_, false, 0);
        p.drawLine(QPointF(fx0, fy0), QPointF(fx1, fy1));
        return;
    }

    const DashPattern& pat = PatternFor(pen_.Style);
    const bool styled = pen_.Style != TPenStyle::Solid;
    const bool opaque = brush_.Style == TBrushStyle::Solid;
    const uint32_t fg = ColorToRgb(pen_.Color);
    const uint32_t bg = ColorToRgb(brush_.Color);
    // phase0 continues the pattern across joined segments: after a 10-step segment with the Dash
    // pattern (period 24), the next segment's first pixel uses flag 10, not 0.
    const int64_t phase0 = dashPhase_;
    dashPhase_ += steps;

    // The callback writes without bounds checks, relying on WalkLine handing it only pixels inside
    // d_->w by d_->h; i counts steps from the segment's start.
    raster::WalkLine(x0, y0, x1, y1, d_->w, d_->h, [&](int64_t px, int64_t py, int64_t i) {
        uint32_t* dst = d_->Row(static_cast<int>(py)) + px;
        // Pixels in the pattern's gaps take the brush colour only when the brush is solid;
        // otherwise they are left.
        if (!styled || pat.on[static_cast<size_t>((phase0 + i) % pat.period)])
            Plot(dst, pen_.Mode, fg);
        else if (opaque)
            Plot(dst, pen_.Mode, bg);
    });
}

void TImageCanvas::Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    if (!d_->painter.isActive())
        return;   // an empty image
    // Right and bottom are exclusive: Rectangle(0, 0, 5, 3) covers columns 0 to 4 and rows 0 to 2,
    // and a box less than one pixel across draws nothing.
    int64_t l = std::min(x1, x2), r = std::max(x1, x2), t = std::min(y1, y2), b = std::max(y1, y2);
    if (r - l < 1 || b - t < 1)
        return;
    // The outline goes through LineTo in the picture's rows; the inside and the painter work
    // in the image's rows.
    const int32_t logicalT = static_cast<int32_t>(t), logicalB = static_cast<int32_t>(b - 1);
    t -= originY_;
    b -= originY_;
    const int w = EffectiveWidth(pen_.Width);
    if (w > 1) {
        // Cut to the view widened by the pen so the edges we invent lie outside it.
        const int64_t m = w + 4;
        const int64_t cl = std::max<int64_t>(l, -m), ct = std::max<int64_t>(t, -m);
        const int64_t cr = std::min<int64_t>(r, d_->w + m), cb = std::min<int64_t>(b, d_->h + m);
        if (cl >= cr || ct >= cb)
            return;
        QPainter& p = d_->Begin(image_);
        d_->ApplyPen(pen_, true, brush_, false, 0);
        // The rectangle runs through the centres of its first and last columns and rows, with the
        // pen centred on them.
        p.drawRect(QRectF(cl + 0.5, ct + 0.5, static_cast<double>(cr - cl - 1), static_cast<double>(cb - ct - 1)));
        return;
    }
    // Saved and restored, so a rectangle leaves the current position and the dash phase as they
    // were.
    const TPoint savePos = pos_;
    const int64_t savePhase = dashPhase_;
    // Inside first, then the outline with each pixel touched once (XOR drawn twice restores).
    if (brush_.Style == TBrushStyle::Solid && r - l > 2 && b - t > 2) {
        const int64_t fl = std::max<int64_t>(l + 1, 0), fr = std::min<int64_t>(r - 1, d_->w);
        const int64_t ft = std::max<int64_t>(t + 1, 0), fb = std::min<int64_t>(b - 1, d_->h);
        const uint32_t bg = ColorToRgb(brush_.Color);
        for (int64_t yy = ft; yy < fb; ++yy) {
            uint32_t* row = d_->Row(static_cast<int>(yy));
            for (int64_t xx = fl; xx < fr; ++xx)
                Plot(row + xx, pen_.Mode, bg);
        }
    }
    // The corners are within 32 bits since the box came in as 32-bit values.
    const auto L = static_cast<int32_t>(l), T = logicalT;
    const auto R = static_cast<int32_t>(r - 1), B = logicalB;
    // LineTo leaves out its end pixel, so a one-pixel-wide box extends its end by one to include
    // both ends, and the four sides closed back to (L, T) touch each corner once.
    if (R == L || B == T) {
        // A one-pixel-wide box is a single line including both ends.
        MoveTo(L, T);
        if (R == L && B == T) {
            LineTo(L + 1, T);
        } else if (R == L) {
            LineTo(L, B + 1);
        } else {
            LineTo(R + 1, T);
        }
    } else {
        MoveTo(L, T);
        LineTo(R, T);
        LineTo(R, B);
        LineTo(L, B);
        LineTo(L, T);
    }
    pos_ = savePos;
    dashPhase_ = savePhase;
}

namespace {
// The normalised box of an ellipse or arc; false when it is empty or lies well outside the
// image (a margin keeps wide pens at the edge).
bool CurveBox(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int w, int h, int64_t& l, int64_t& t,
              int64_t& r, int64_t& b)
{
    // Box corners may come in any order and are normalised first.
    l = std::min(x1, x2);
    r = std::max(x1, x2);
    t = std::min(y1, y2);
    b = std::max(y1, y2);
    if (r - l < 1 || b - t < 1)
        return false;
    // Boxes starting or ending more than 256 pixels beyond the image are skipped; nearer ones are
    // drawn so wide pens at the edge still show.
    return !(r <= -256 || b <= -256 || l >= w + 256 || t >= h + 256);
}
} // namespace

namespace {
// Plots [x0, x1] of a row, cut to [0, w).
inline void PlotSpan(uint32_t* row, int64_t x0, int64_t x1, int64_t w, TPenMode mode, uint32_t rgb)
{
    // Both ends are inclusive; a span lying wholly outside [0, w) draws nothing.
    x0 = std::max<int64_t>(x0, 0);
    x1 = std::min<int64_t>(x1, w - 1);
    if (x0 > x1)
        return;
    // Copy mode fills the span at once; other modes combine each pixel with what is there.
    if (mode == TPenMode::Copy) {
        std::fill(row + x0, row + x1 + 1, rgb);
        return;
    }
    for (int64_t x = x0; x <= x1; ++x)
        Plot(row + x, mode, rgb);
}
} // namespace

void TImageCanvas::Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    if (!d_->painter.isActive())
        return;   // an empty image
    int64_t l, t, r, b;
    if (!CurveBox(x1, int64_t{y1} - originY_, x2, int64_t{y2} - originY_, d_->w, d_->h, l, t, r, b))
        return;
    const int w = EffectiveWidth(pen_.Width);
    // Thin solid outlines are drawn from EllipseRows; every other pen goes to the painter below.
    if (w <= 1 && pen_.Style == TPenStyle::Solid) {
        // Our own rows: each pixel is touched once, so XOR drawn twice restores.
        const raster::EllipseRows rows(l, t, r, b, 0, d_->h, d_->bounds);
        const uint32_t fg = ColorToRgb(pen_.Color);
        const uint32_t bg = ColorToRgb(brush_.Color);
        const bool fill = brush_.Style == TBrushStyle::Solid;
        for (int64_t y = rows.First(); y < rows.Last(); ++y) {
            const raster::EllipseRow e = rows.Row(y);
            uint32_t* row = d_->Row(static_cast<int>(y));
            // Each row is a left outline span a0..a1, an inside a1+1..b0-1, filled only with a
            // solid brush, and a right outline span b0..b1, so no pixel is plotted twice.
            PlotSpan(row, e.a0, e.a1, d_->w, pen_.Mode, fg);
            if (fill)
                PlotSpan(row, e.a1 + 1, e.b0 - 1, d_->w, pen_.Mode, bg);
            PlotSpan(row, e.b0, e.b1, d_->w, pen_.Mode, fg);
        }
        return;
    }
    QPainter& p = d_->Begin(image_);
    const bool styled = w <= 1 && pen_.Style != TPenStyle::Solid;
    const QRectF box(l + 0.5, t + 0.5, static_cast<double>(r - l - 1), static_cast<double>(b - t - 1));
    // A dashed pen over a solid brush is drawn twice: first filled with a solid outline in the
    // brush colour, then the dashed pen on top, so its gaps show the brush colour.
    if (styled && brush_.Style == TBrushStyle::Solid) {
        d_->ApplyPen(pen_, true, brush_, true, brush_.Color);
        p.drawEllipse(box);
        d_->ApplyPen(pen_, false, brush_, false, 0);
    } else {
        d_->ApplyPen(pen_, true, brush_, false, 0);
    }
    p.drawEllipse(box);
}

void TImageCanvas::Arc(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3in,
                       int32_t x4, int32_t y4in)
{
    if (!d_->painter.isActive())
        return;   // an empty image
    int64_t l, t, r, b;
    if (!CurveBox(x1, int64_t{y1} - originY_, x2, int64_t{y2} - originY_, d_->w, d_->h, l, t, r, b))
        return;
    const int64_t y3 = int64_t{y3in} - originY_, y4 = int64_t{y4in} - originY_;
    const int w = EffectiveWidth(pen_.Width);
    if (w <= 1 && pen_.Style == TPenStyle::Solid) {
        // Pixels of the ellipse outline whose direction from the centre lies on the sweep;
        // doubled coordinates keep the half-pixel centre exact.
        const int64_t sx = l + r - 1, sy = t + b - 1;
        // The sweep runs from the ray toward (x3, y3) to the ray toward (x4, y4), in doubled
        // coordinates with y turned upward.
        const raster::ArcSweep sweep(2 * int64_t{x3} - sx, sy - 2 * y3, 2 * int64_t{x4} - sx, sy - 2 * y4);
        // Rows the sweep reaches: its end points on the ellipse and the top or bottom between.
        int64_t yLo = t, yHi = b;
        const double a = static_cast<double>(r - 1 - l) / 2.0, bs = static_cast<double>(b - 1 - t) / 2.0;
        if (a > 0.0 && bs > 0.0) {
            // yOn gives how far above the centre the ray through (dx, dy) meets the ellipse, by
            // scaling the ray to the ellipse's radii; a zero ray gives 0.
            auto yOn = [&](double dx, double dy) {
                const double k = 1.0 / std::sqrt((dx / a) * (dx / a) + (dy / bs) * (dy / bs));
                return std::isfinite(k) ? k * dy : 0.0;   // y up, from the centre
            };
            const double ys = yOn(2.0 * x3 - sx, static_cast<double>(sy - 2 * y3)),
                         ye = yOn(2.0 * x4 - sx, static_cast<double>(sy - 2 * y4));
            double hi = std::max(ys, ye), lo = std::min(ys, ye);
            // A sweep that holds the straight-up or straight-down direction reaches the top or
            // bottom of the ellipse, so the row range extends to it.
            if (sweep.Holds(0, 1))
                hi = bs;
            if (sweep.Holds(0, -1))
                lo = -bs;
            const double cy = static_cast<double>(sy) / 2.0;
            // One row of slack above and two below keep rows at rounding edges from being missed.
            yLo = std::max<int64_t>(t, static_cast<int64_t>(std::floor(cy - hi)) - 1);
            yHi = std::min<int64_t>(b, static_cast<int64_t>(std::ceil(cy - lo)) + 2);
        }
        const raster::EllipseRows rows(l, t, r, b, std::max<int64_t>(yLo, 0), std::min<int64_t>(yHi, d_->h),
                                       d_->bounds);
        const uint32_t fg = ColorToRgb(pen_.Color);
        // Each outline pixel is plotted only when its direction from the centre lies inside the
        // sweep.
        auto part = [&](uint32_t* row, int64_t y, int64_t from, int64_t to) {
            from = std::max<int64_t>(from, 0);
            to = std::min<int64_t>(to, d_->w - 1);
            for (int64_t x = from; x <= to; ++x)
                if (sweep.Holds(2 * x - sx, sy - 2 * y))
                    Plot(row + x, pen_.Mode, fg);
        };
        for (int64_t y = rows.First(); y < rows.Last(); ++y) {
            const raster::EllipseRow e = rows.Row(y);
            uint32_t* row = d_->Row(static_cast<int>(y));
            part(row, y, e.a0, e.a1);
            part(row, y, e.b0, e.b1);
        }
        return;
    }
    const QRectF box(l + 0.5, t + 0.5, static_cast<double>(r - l - 1), static_cast<double>(b - t - 1));
    const double cx = (static_cast<double>(l) + static_cast<double>(r)) / 2.0;
    const double cy = (static_cast<double>(t) + static_cast<double>(b)) / 2.0;
    const double a = box.width() / 2.0, bb = box.height() / 2.0;
    // Ray angles (y up) turned into the ellipse's own parameter, which the path takes.
    auto param = [&](double px, double py) {
        const double dx = px - cx, dy = cy - py;
        return std::atan2(dy * a, dx * bb) * 180.0 / M_PI;
    };
    const double start = param(x3, static_cast<double>(y3));
    double sweep = param(x4, static_cast<double>(y4)) - start;
    // The sweep is brought into (0, 360], counterclockwise: start 90 and end 0 give 270, and equal
    // ends give a full turn.
    while (sweep <= 0.0)
        sweep += 360.0;
    while (sweep > 360.0)
        sweep -= 360.0;
    QPainterPath path;
    path.arcMoveTo(box, start);
    path.arcTo(box, start, sweep);
    QPainter& p = d_->Begin(image_);
    // The solid underlay in the brush colour is drawn first so the dashed arc's gaps show the
    // brush colour.
    if (w <= 1 && pen_.Style != TPenStyle::Solid && brush_.Style == TBrushStyle::Solid) {
        d_->ApplyPen(pen_, false, brush_, true, brush_.Color);
        p.drawPath(path);
    }
    d_->ApplyPen(pen_, false, brush_, false, 0);
    p.drawPath(path);
}

void TImageCanvas::Polygon(const TPoint* pts, int count)
{
    if (!d_->painter.isActive())
        return;   // an empty image
    // Fewer than two corners draw nothing.
    if (count < 2 || pts == nullptr)
        return;
    const int w = EffectiveWidth(pen_.Width);
    if (w <= 1 && pen_.Style == TPenStyle::Solid) {
        d_->PolygonThin(pen_, brush_, pts, count, originY_);
        return;
    }
    QPolygonF poly;
    poly.reserve(count);
    for (int i = 0; i < count; ++i)
        poly.append(QPointF(pts[i].X + 0.5, static_cast<double>(int64_t{pts[i].Y} - originY_) + 0.5));
    QPainter& p = d_->Begin(image_);
    if (w <= 1 && pen_.Style != TPenStyle::Solid && brush_.Style == TBrushStyle::Solid) {
        d_->ApplyPen(pen_, true, brush_, true, brush_.Color);
        p.drawPolygon(poly, Qt::OddEvenFill);
        d_->ApplyPen(pen_, false, brush_, false, 0);
    } else {
        d_->ApplyPen(pen_, true, brush_, false, 0);
    }
    p.drawPolygon(poly, Qt::OddEvenFill);
}

void TImageCanvas::Impl::PolygonThin(const TPen& pen, const TBrush& brush, const TPoint* pts, int count,
                                     int64_t originY)
{
    // Corners in the image's rows.
    polyX.resize(static_cast<size_t>(count));
    polyY.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        polyX[static_cast<size_t>(i)] = pts[i].X;
        polyY[static_cast<size_t>(i)] = int64_t{pts[i].Y} - originY;
    }
    // any records whether some corner differs from the first.
    int64_t minX = polyX[0], maxX = polyX[0], minY = polyY[0], maxY = polyY[0];
    bool any = false;
    for (int i = 1; i < count; ++i) {
        minX = std::min(minX, polyX[static_cast<size_t>(i)]);
        maxX = std::max(maxX, polyX[static_cast<size_t>(i)]);
        minY = std::min(minY, polyY[static_cast<size_t>(i)]);
        maxY = std::max(maxY, polyY[static_cast<size_t>(i)]);
        any = any || pts[i] != pts[0];
    }
    // The corners' bounding box clipped to the image; a polygon wholly outside draws nothing.
    const int64_t bx0 = std::max<int64_t>(minX, 0), by0 = std::max<int64_t>(minY, 0);
    const int64_t bx1 = std::min<int64_t>(maxX, w - 1), by1 = std::min<int64_t>(maxY, h - 1);
    if (bx0 > bx1 || by0 > by1)
        return;
    const uint32_t fg = ColorToRgb(pen.Color);
    const uint32_t bg = ColorToRgb(brush.Color);
    // The clipped box passed the test above, so that single pixel lies in the image.
    if (!any) {   // all corners on one point: that pixel
        Plot(Row(static_cast<int>(polyY[0])) + polyX[0], pen.Mode, fg);
        return;
    }
    // In copy mode the outline simply covers the inside drawn first. Other modes must touch
    // each pixel once (XOR drawn twice restores), so the outline is marked in a mask over the
    // visible box first and the inside leaves it out.
    const bool once = pen.Mode != TPenMode::Copy;
    // Mask value 1 marks an outline pixel the fill must skip; 2 marks one already plotted, so a
    // pixel shared by two edges is plotted once.
    const int64_t bw = bx1 - bx0 + 1;
    auto outline = [&](auto&& fn) {
        for (int i = 0; i < count; ++i) {
            const size_t a = static_cast<size_t>(i), b = static_cast<size_t>(i + 1 == count ? 0 : i + 1);
            raster::WalkLine(polyX[a], polyY[a], polyX[b], polyY[b], w, h, fn);
        }
    };
    auto maskAt = [&](int64_t px, int64_t py) -> uint8_t& {
        return mask[static_cast<size_t>((py - by0) * bw + (px - bx0))];
    };
    if (once) {
        mask.assign(static_cast<size_t>(bw * (by1 - by0 + 1)), 0);
        outline([&](int64_t px, int64_t py, int64_t) { maskAt(px, py) = 1; });
    }
    if (brush.Style == TBrushStyle::Solid) {
        for (int64_t y = by0; y <= by1; ++y) {
            uint32_t* row = Row(static_cast<int>(y));
            // The spans where the polygon covers this row, with crossings as reused scratch.
            raster::PolygonRowSpans(polyX.data(), polyY.data(), count, y, crossings, spans);
            for (const raster::TSpan& s : spans) {
                // Spans are cut to the clipped box, which also keeps mask lookups in range.
                const int64_t x0 = std::max(s.x0, bx0), x1 = std::min(s.x1, bx1);
                for (int64_t x = x0; x <= x1; ++x)
                    if (!once || !maskAt(x, y))
                        Plot(row + x, pen.Mode, bg);
            }
        }
    }
    outline([&](int64_t px, int64_t py, int64_t) {
        if (once) {
            uint8_t& m = maskAt(px, py);
            if (m == 2)
                return;
            m = 2;
        }
        Plot(Row(static_cast<int>(py)) + px, pen.Mode, fg);
    });
}

void TImageCanvas::FillRect(const TRect& r)
{
    // Fills with the brush colour directly, ignoring pen mode and brush style; right and bottom
    // are exclusive and the box is clipped to the image.
    const int l = std::max(r.Left, 0), rr = std::min(r.Right, d_->w);
    const int64_t t = std::max<int64_t>(int64_t{r.Top} - originY_, 0);
    const int64_t b = std::min<int64_t>(int64_t{r.Bottom} - originY_, d_->h);
    if (l >= rr || t >= b)
        return;
    const uint32_t c = ColorToRgb(brush_.Color);
    for (int64_t y = t; y < b; ++y)
        std::fill(d_->Row(static_cast<int>(y)) + l, d_->Row(static_cast<int>(y)) + rr, c);
}

void TImageCanvas::TextOut(int32_t x, int32_t y, std::string_view text)
{
    if (!d_->painter.isActive())
        return;   // an empty image
    if (text.empty())
        return;
    const auto& fe = Fonts().Get(font_);
    // Escapement is in tenths of a degree; multiples of 3600 count as unrotated.
    const bool rotated = (font_.Escapement % 3600) != 0;
    const int64_t dy = int64_t{y} - originY_;
    // The direct glyph path handles only unrotated, not underlined text; it also refuses any byte
    // without a usable glyph, leaving the text to the painter.
    if (!rotated && !font_.Underline && TextFromGlyphs(x, dy, text, fe.glyphs.get(), fe.metrics))
        return;
    const QString s = FontText(font_, text);
    QPainter& p = d_->Begin(image_);
    // The composition mode set below is not tracked by ApplyPen, so its remembered state is marked
    // stale.
    d_->Touched();
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // One glyph per byte at its advance, as the single-byte text is meant: no shaping.
    QGlyphRun run;
    // One glyph per character laid at its own advance; if the glyph or advance counts do not match
    // the characters, the painter's drawText is used instead.
    bool useRun = fe.raw.isValid();
    QList<QPointF> positions;
    if (useRun) {
        const QList<quint32> glyphs = fe.raw.glyphIndexesForString(s);
        const QList<QPointF> advances = fe.raw.advancesForGlyphIndexes(glyphs, QRawFont::SeparateAdvances);
        useRun = glyphs.size() == s.size() && advances.size() == glyphs.size();
        if (useRun) {
            positions.reserve(glyphs.size());
            qreal pen = 0;
            for (const QPointF& a : advances) {
                positions.append(QPointF(pen, 0));
                pen += a.x();
            }
            run.setRawFont(fe.raw);
            run.setGlyphIndexes(glyphs);
            run.setPositions(positions);
        }
    }
    QPointF origin(x, static_cast<double>(dy));
    if (rotated) {
        p.translate(x, static_cast<double>(dy));
        // Escapement turns counterclockwise while the painter turns clockwise with y down, hence
        // the minus: 900 makes text run upward.
        p.rotate(-font_.Escapement / 10.0);
        origin = QPointF(0, 0);
    }
    if (brush_.Style == TBrushStyle::Solid) {
        // The background covers the text's advance and ascent plus descent from the top-left
        // origin, rotated with the text.
        const int width = fe.metrics.horizontalAdvance(s);
        p.fillRect(QRectF(origin, QSizeF(width, fe.metrics.ascent() + fe.metrics.descent())),
                   QColor::fromRgb(ColorToRgb(brush_.Color)));
    }
    p.setPen(QColor::fromRgb(ColorToRgb(font_.Color)));
    if (useRun) {
        // The origin is the top of the text, so the baseline is one ascent below it.
        p.drawGlyphRun(origin + QPointF(0, fe.metrics.ascent()), run);
    } else {
        p.setFont(fe.font);
        p.drawText(origin + QPointF(0, fe.metrics.ascent()), s);
    }
    // The translation and rotation are cleared, so the next painter call works unrotated.
    if (rotated)
        p.resetTransform();
}

bool TImageCanvas::TextFromGlyphs(int64_t x, int64_t y, std::string_view text, TGlyphSet* set,
                                  const QFontMetrics& metrics)
{
    if (set == nullptr)
        return false;
    // Any byte without a usable glyph sends the whole text back to the painter, so one text is
    // never drawn half each way.
    for (char c : text)
        if (!set->Get(static_cast<unsigned char>(c)).usable)
            return false;
    if (brush_.Style == TBrushStyle::Solid) {
        const int64_t width = metrics.horizontalAdvance(FontText(font_, text));
        const int64_t l = std::max<int64_t>(x, 0), t = std::max<int64_t>(y, 0);
        const int64_t r = std::min<int64_t>(x + width, d_->w);
        const int64_t b = std::min<int64_t>(y + metrics.ascent() + metrics.descent(), d_->h);
        const uint32_t bg = ColorToRgb(brush_.Color);
        for (int64_t yy = t; yy < b; ++yy)
            if (l < r)
                std::fill(d_->Row(static_cast<int>(yy)) + l, d_->Row(static_cast<int>(yy)) + r, bg);
    }
    const uint32_t fg = ColorToRgb(font_.Color);
    const int64_t base = y + metrics.ascent();
    double pen = 0;
    for (char c : text) {
        const TGlyph& g = set->Get(static_cast<unsigned char>(c));
        // Glyphs sit where the painter puts them: the pen position taken to 1/64 pixels the
        // way its fixed point does (halves up), then floored to the pixel.
        const int64_t gx = x + (static_cast<int64_t>(std::floor(pen * 64.0 + 0.5)) >> 6);
        pen += g.advance;
        // Each run is one horizontal stretch of glyph pixels, dy rows from the baseline and
        // dx0..dx1 from the glyph's left; runs are written in the font colour whatever the pen
        // mode.
        for (const TGlyphRun& r : g.runs) {
            const int64_t yy = base + r.dy;
            if (yy < 0 || yy >= d_->h)
                continue;
            const int64_t x0 = std::max<int64_t>(gx + r.dx0, 0), x1 = std::min<int64_t>(gx + r.dx1, d_->w - 1);
            if (x0 <= x1) {
                uint32_t* row = d_->Row(static_cast<int>(yy));
                std::fill(row + x0, row + x1 + 1, fg);
            }
        }
    }
    return true;
}

void TImageCanvas::Draw(int32_t x, int32_t yin, const QImage& src)
{
    // Draw takes y in picture rows, like the other drawing calls.
    const int64_t y = int64_t{yin} - originY_;
    if (src.isNull())
        return;
    const QImage* s = &src;
    QImage converted;
    // RGB32 and ARGB32 rows are read as they are; other formats are converted first.
    if (src.format() != QImage::Format_RGB32 && src.format() != QImage::Format_ARGB32) {
        converted = src.convertToFormat(QImage::Format_RGB32);
        s = &converted;
    }
    const int64_t l = std::max<int64_t>(x, 0), t = std::max<int64_t>(y, 0);
    const int64_t r = std::min<int64_t>(static_cast<int64_t>(x) + s->width(), d_->w);
    const int64_t b = std::min<int64_t>(y + s->height(), d_->h);
    if (l >= r || t >= b)
        return;
    // ARGB32 pixels are copied with alpha forced opaque, not blended.
    const bool opaque = s->format() == QImage::Format_RGB32;
    for (int64_t yy = t; yy < b; ++yy) {
        const auto* srow = reinterpret_cast<const uint32_t*>(s->constScanLine(static_cast<int>(yy - y)));
        uint32_t* drow = d_->Row(static_cast<int>(yy));
        if (opaque) {
            // When x is negative, the source row starts -x pixels in, so the copy stays aligned.
            std::memcpy(drow + l, srow + (l - x), static_cast<size_t>(r - l) * 4);
        } else {
            for (int64_t xx = l; xx < r; ++xx)
                drow[xx] = srow[xx - x] | 0xFF000000u;
        }
    }
}

// Copies are placed at every multiple of step from the canvas's top-left corner; a step of zero or
// less draws nothing.
void TCanvas::DrawTiled(const QImage& src, int32_t step)
{
    if (step <= 0)
        return;
    for (int64_t y = 0; y < Height(); y += step)
        for (int64_t x = 0; x < Width(); x += step)
            Draw(static_cast<int32_t>(x), static_cast<int32_t>(y), src);
}

void TImageCanvas::DrawTiled(const QImage& src, int32_t step)
{
    // Only RGB32 tiles take the row-at-a-time path; others go through Draw one copy at a time.
    if (src.format() != QImage::Format_RGB32) {
        TCanvas::DrawTiled(src, step);
        return;
    }
    if (src.isNull() || step <= 0)
        return;
    // The same pixels as a copy at a time, written a whole row at a time: a copy at a time
    // goes down `step` rows of the image for every copy, and each row is a page of its own.
    // Where copies overlap, the one below, else the one to the right, is drawn last; so a
    // pixel comes from the copy it lies in whose corner is nearest up and left.
    const int64_t w = std::min<int64_t>(src.width(), step);
    for (int yy = 0; yy < d_->h; ++yy) {
        // The tile row comes from the picture row, so bands of one picture tile seamlessly: with
        // step 8 and originY 3, image row 0 uses tile row 3.
        const int64_t ty = (int64_t{yy} + originY_) % step;
        // Rows of a step below the tile's height are left untouched.
        if (ty >= src.height())
            continue;
        const auto* srow = reinterpret_cast<const uint32_t*>(src.constScanLine(static_cast<int>(ty)));
        uint32_t* drow = d_->Row(yy);
        for (int64_t x = 0; x < d_->w; x += step)
            std::memcpy(drow + x, srow, static_cast<size_t>(std::min<int64_t>(w, d_->w - x)) * 4);
    }
}

void TImageCanvas::CopyRect(const TRect& dst, const QImage& src, const TRect& srcRect)
{
    if (!d_->painter.isActive())
        return;   // an empty image
    if (src.isNull())
        return;
    // The destination moves into image rows; the source rectangle is in the source image's own
    // rows.
    const QRect d(dst.Left, dst.Top - originY_, dst.Right - dst.Left, dst.Bottom - dst.Top);
    const QRect sr(srcRect.Left, srcRect.Top, srcRect.Right - srcRect.Left, srcRect.Bottom - srcRect.Top);
    if (d.isEmpty() || sr.isEmpty())
        return;
    // Same-size copies go through Draw, which takes picture rows, hence the unshifted dst.Top.
    if (d.size() == sr.size()) {
        Draw(dst.Left, dst.Top, src.copy(sr));
        return;
    }
    QPainter& p = d_->Begin(image_);
    d_->Touched();
    // Scaled copies replace the pixels outright with nearest-pixel sampling, no blending or
    // smoothing.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(d, src, sr);
}
