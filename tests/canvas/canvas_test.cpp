/*
 * Checks the drawing canvas that paints onto a QImage. It covers colour byte order, which end
 * pixels lines and boxes leave out, clipping, raster modes, dash patterns, ellipses, fonts and
 * text cells, tiling, and bitmap allocation. Each test makes a bitmap with NewBitmap, wraps it in
 * a TImageCanvas, draws through the canvas and reads pixels back through Pixel or the QImage
 * itself. Pixels left untouched are compared with clWhite.
 */
#include "platform/canvas.h"
#include "platform/fonts.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Ink compares pixels against this exact value, so a pixel of the brush colour or any other colour
// counts as not inked.
constexpr TColor kInk = 0x123456;

struct Img {
    // Members start in declaration order, so the 64x48 image exists before the canvas wraps it.
    QImage image = NewBitmap(64, 48);
    TImageCanvas c{image};
    Img() { c.SetPenColor(kInk); }
    bool Ink(int x, int y) const { return c.Pixel(x, y) == kInk; }
    // Inked pixels of a row as a string of '#' and '.'.
    std::string Row(int y, int from, int to) const
    {
        std::string s;
        for (int x = from; x <= to; ++x)
            s += c.Pixel(x, y) == clWhite ? '.' : '#';
        return s;
    }
    int Count(TColor col) const
    {
        int n = 0;
        for (int y = 0; y < c.Height(); ++y)
            for (int x = 0; x < c.Width(); ++x)
                n += c.Pixel(x, y) == col;
        return n;
    }
};

} // namespace

TEST(Canvas, ColoursAreBlueGreenRed)
{
    // TColor holds red in its low byte and blue in bits 16 to 23; ColorToRgb swaps them and sets
    // alpha to FF, so 0x800000 becomes 0xFF000080.
    EXPECT_EQ(ColorToRgb(0x0000FF), 0xFFFF0000u);
    EXPECT_EQ(ColorToRgb(0x800000), 0xFF000080u);
    EXPECT_EQ(RgbToColor(0xFFFF0000u), 0x0000FFu);
    Img m;
    m.c.SetBrushColor(0x800000);
    m.c.FillRect({0, 0, 1, 1});
    // The image itself stores Qt's order, so a canvas fill in TColor 0x800000 reads back as
    // 0xFF000080.
    EXPECT_EQ(m.image.pixel(0, 0), 0xFF000080u);
}

TEST(Canvas, LineToLeavesOutTheEndPixel)
{
    struct Case { int x0, y0, x1, y1; std::vector<std::pair<int, int>> on, off; };
    // From 2 to 8 on row 5, pixels 2 to 7 are inked and 8 is left out; drawn backward, 8 down to 3
    // are inked and 2 is left out. The end left out follows the direction. In the last case the
    // exact y at x=5 is 2.5, taken as 3.
    const Case cases[] = {
        {2, 5, 8, 5, {{2, 5}, {7, 5}}, {{1, 5}, {8, 5}}},
        {8, 5, 2, 5, {{8, 5}, {3, 5}}, {{2, 5}, {9, 5}}},
        {3, 1, 3, 9, {{3, 1}, {3, 8}}, {{3, 9}, {3, 0}}},
        {0, 0, 6, 6, {{0, 0}, {3, 3}, {5, 5}}, {{6, 6}}},
        {0, 0, 6, 3, {{0, 0}, {2, 1}, {5, 3}}, {{6, 3}}},   // halves round toward the end
    };
    for (const Case& k : cases) {
        Img m;
        m.c.MoveTo(k.x0, k.y0);
        m.c.LineTo(k.x1, k.y1);
        for (auto [x, y] : k.on)
            EXPECT_TRUE(m.Ink(x, y)) << k.x0 << "," << k.y0 << "->" << k.x1 << "," << k.y1 << " at " << x << "," << y;
        for (auto [x, y] : k.off)
            EXPECT_FALSE(m.Ink(x, y)) << k.x0 << "," << k.y0 << "->" << k.x1 << "," << k.y1 << " at " << x << "," << y;
        // The pen still moves to the end point that was not drawn, so the next LineTo starts
        // there.
        EXPECT_EQ(m.c.PenPos(), (TPoint{k.x1, k.y1}));
    }
    Img m;   // one pixel per major step, none twice
    m.c.MoveTo(1, 1);
    m.c.LineTo(40, 20);
    // x is the major axis with 39 steps, so x=1 to 39 are inked and the end at x=40 is not.
    EXPECT_EQ(m.Count(kInk), 39);
}

TEST(Canvas, FarAwayLineEndsAreClippedNotWalked)
{
    Img m;
    // The ends are two billion pixels away and their difference, 4000000000, exceeds the int
    // range; the line must be cut to the image first.
    m.c.MoveTo(-2000000000, 7);
    m.c.LineTo(2000000000, 7);
    EXPECT_EQ(m.Row(7, 0, 63), std::string(64, '#'));
    EXPECT_EQ(m.Count(kInk), 64);
    // A steep line crossing the image: the same pixels as when drawn from nearby.
    Img far, near;
    far.c.MoveTo(-1000000000, -2000000000);
    far.c.LineTo(1000000000, 2000000000);
    near.c.MoveTo(-10, -20);
    near.c.LineTo(30, 60);
    // Both lines lie on y = 2x, so the cut far line must keep the exact slope to give the near
    // line's pixels.
    EXPECT_EQ(far.image, near.image);
}

TEST(Canvas, RectangleLeavesOutRightAndBottomEdges)
{
    Img m;
    m.c.SetBrushColor(0x00FF00);
    m.c.Rectangle(4, 4, 11, 11);
    // The outline runs from 4 to 10, with the right and bottom edges at 11 left out, and the green
    // fill counts as '#' in Row.
    EXPECT_EQ(m.Row(4, 3, 11), ".#######.");
    EXPECT_EQ(m.Row(7, 3, 11), ".#######.");
    EXPECT_TRUE(m.Ink(4, 7));
    EXPECT_TRUE(m.Ink(10, 7));
    EXPECT_EQ(m.c.Pixel(7, 7), 0x00FF00u);
    EXPECT_TRUE(m.Ink(7, 10));
    EXPECT_FALSE(m.Ink(7, 11));
    // A 7x7 outline has 4*7-4 = 24 pixels.
    EXPECT_EQ(m.Count(kInk), 24);

    Img hollow;
    hollow.c.SetBrushStyle(TBrushStyle::Clear);
    hollow.c.Rectangle(4, 4, 11, 11);
    EXPECT_EQ(hollow.c.Pixel(7, 7), clWhite);
    EXPECT_EQ(hollow.Count(kInk), 24);
}

TEST(Canvas, XorDrawnTwiceRestoresTheImage)
{
    Img m;
    // Something under the outlines.
    m.c.SetBrushColor(0x3366CC);
    m.c.FillRect({5, 5, 40, 30});
    // copy() takes its own pixels, so later drawing on the canvas does not change before.
    const QImage before = m.image.copy();
    // Covers every shape at pen widths 1 and 3, plus a styled line; the second call must hit the
    // same pixels with the same operation.
    auto draw = [](TCanvas& c) {
        c.SetBrushStyle(TBrushStyle::Clear);
        for (int w : {1, 3}) {
            c.SetPenWidth(w);
            c.MoveTo(2, 3);
            c.LineTo(50, 40);
            c.LineTo(10, 44);
            c.Rectangle(3, 3, 30, 20);
            c.Ellipse(10, 8, 45, 40);
            c.Arc(0, 0, 40, 40, 40, 0, 0, 40);
            const TPoint tri[3] = {{5, 5}, {30, 10}, {12, 35}};
            c.Polygon(tri, 3);
        }
        c.SetPenWidth(1);
        c.SetPenStyle(TPenStyle::DashDot);
        c.MoveTo(0, 46);
        c.LineTo(63, 20);
        c.SetPenStyle(TPenStyle::Solid);
    };
    // Each mode is its own inverse when applied twice.
    for (TPenMode mode : {TPenMode::Xor, TPenMode::Not}) {
        m.c.SetPenMode(mode);
        m.c.SetPenColor(0x00A0F0);
        draw(m.c);
        EXPECT_NE(m.image, before);
        draw(m.c);
        EXPECT_EQ(m.image, before) << "mode " << static_cast<int>(mode);
    }
}

TEST(Canvas, DashPhaseRunsOnAcrossLineToAndRestartsAtMoveTo)
{
    Img m;
    m.c.SetBrushStyle(TBrushStyle::Clear);
    m.c.SetPenStyle(TPenStyle::Dash);
    m.c.MoveTo(0, 1);
    m.c.LineTo(10, 1);
    m.c.LineTo(40, 1);
    // Dash is 18 on and 6 off. The break at x=10 does not restart it, so the first dash runs to 17
    // across both segments.
    EXPECT_EQ(m.Row(1, 0, 39), std::string(18, '#') + std::string(6, '.') + std::string(16, '#'));
    m.c.MoveTo(0, 3);
    m.c.LineTo(20, 3);
    m.c.MoveTo(20, 3);
    m.c.LineTo(40, 3);
    // The MoveTo at 20 restarts the pattern: 18 on, then 2 off at 18 and 19, then a new 18 on from
    // 20 to 37.
    EXPECT_EQ(m.Row(3, 0, 39), std::string(18, '#') + "..##" + std::string(16, '#') + "..");

    struct Case { TPenStyle s; const char* row; };
    for (const Case k : {Case{TPenStyle::Dot, "###...###...###...###..."},
                         Case{TPenStyle::DashDot, "#########......###......"},
                         Case{TPenStyle::DashDotDot, "#########...###...###..."}}) {
        Img d;
        d.c.SetBrushStyle(TBrushStyle::Clear);
        d.c.SetPenStyle(k.s);
        d.c.MoveTo(0, 0);
        d.c.LineTo(24, 0);
        EXPECT_EQ(d.Row(0, 0, 23), k.row);
    }
}

TEST(Canvas, StyledGapsTakeTheBrushColourOnlyWhenTheBrushIsSolid)
{
    Img m;
    m.c.SetPenStyle(TPenStyle::Dot);
    m.c.SetBrushColor(0x00FF00);   // solid: opaque background
    m.c.MoveTo(0, 0);
    m.c.LineTo(6, 0);
    // Dot is 3 on and 3 off, so x=3 to 5 is a gap; with the solid brush the gap takes the brush
    // colour.
    EXPECT_EQ(m.c.Pixel(4, 0), 0x00FF00u);
    m.c.SetBrushStyle(TBrushStyle::Clear);
    m.c.MoveTo(0, 2);
    m.c.LineTo(6, 2);
    EXPECT_EQ(m.c.Pixel(4, 2), clWhite);
    // A styled pen wider than one pixel draws solid.
    m.c.SetPenWidth(3);
    m.c.MoveTo(2, 20);
    m.c.LineTo(50, 20);
    // Every pixel from 4 to 48 is inked: the dot style no longer applies at width 3.
    EXPECT_EQ(m.Row(20, 4, 48), std::string(45, '#'));
}

TEST(Canvas, EllipseFitsItsBoxWithoutRightAndBottomEdges)
{
    Img m;
    m.c.SetBrushStyle(TBrushStyle::Clear);
    // The box is 10 to 31 across and 5 to 26 down; with the right and bottom edges left out, the
    // ink spans 10 to 30 and 5 to 25, allowing one pixel for rounding.
    m.c.Ellipse(10, 5, 31, 26);
    int minX = 99, maxX = -1, minY = 99, maxY = -1;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            if (m.Ink(x, y)) {
                minX = std::min(minX, x); maxX = std::max(maxX, x);
                minY = std::min(minY, y); maxY = std::max(maxY, y);
            }
    EXPECT_NEAR(minX, 10, 1);
    EXPECT_NEAR(maxX, 30, 1);
    EXPECT_NEAR(minY, 5, 1);
    EXPECT_NEAR(maxY, 25, 1);
    EXPECT_EQ(m.c.Pixel(20, 15), clWhite);
}

TEST(Canvas, FontsResolveToTheInstalledStandIns)
{
    struct Case { const char* name; const char* family; };
    for (const Case k : {Case{"Times New Roman", "Liberation Serif"}, Case{"Symbol", "Standard Symbols PS"},
                         Case{"MS Sans Serif", "Liberation Sans"}, Case{"Arial", "Liberation Sans"},
                         Case{"Courier New", "Liberation Mono"}}) {
        TFontSpec f;
        f.Name = k.name;
        f.Size = 12;
        // Qt may add the foundry in brackets when two packages carry the family.
        EXPECT_TRUE(QFontInfo(MakeQFont(f)).family().startsWith(QString::fromLatin1(k.family)))
            << k.name << " -> " << QFontInfo(MakeQFont(f)).family().toStdString();
    }
    // Widgets that ask Qt for the names directly get the same families.
    InstallFontSubstitutes();
    EXPECT_TRUE(QFontInfo(QFont("MS Sans Serif")).family().startsWith("Liberation Sans"));
    EXPECT_TRUE(QFontInfo(QFont("Times New Roman")).family().startsWith("Liberation Serif"));
    // Both fit size*4/3: 12 gives 16, and 7 gives 9.33, taken as 9.
    EXPECT_EQ(FontPixelSize(12), 16);
    EXPECT_EQ(FontPixelSize(7), 9);
}

TEST(Canvas, TextBytesAreWindows1252OrSymbolCodePoints)
{
    TFontSpec text;
    text.Name = "Times New Roman";
    // Bytes of a text font go through Windows-1252, where 0x80 has a value other than its Latin-1
    // one.
    EXPECT_EQ(FontText(text, "\x80\xE9"), QString::fromUtf8("\xE2\x82\xAC\xC3\xA9"));
    TFontSpec sym;
    sym.Name = "Symbol";
    // For the Symbol font each byte becomes the code point of the same number, so 0x80 stays 0x80.
    EXPECT_EQ(FontText(sym, "a\x80"), QString(QChar(u'a')) + QChar(char16_t(0x80)));
}

// The symbol font has no Latin letters: 'a' comes out as its alpha, not as a Latin a
// from some other font.
TEST(Canvas, SymbolFontDrawsItsOwnGlyphsForLatinLetters)
{
    auto draw = [](const char* name) {
        QImage img = NewBitmap(60, 50);
        TImageCanvas c(img);
        c.SetBrushStyle(TBrushStyle::Clear);
        c.Font().Name = name;
        c.Font().Size = 24;
        c.TextOut(5, 5, "a");
        return img;
    };
    const QImage sym = draw("Symbol");
    EXPECT_NE(sym, NewBitmap(60, 50));
    EXPECT_NE(sym, draw("Times New Roman"));
    EXPECT_NE(sym, draw("Arial"));
}

// With a solid brush the text cell is filled in the brush colour; with a clear brush only
// the glyphs are drawn. The cell starts at the reference point.
TEST(Canvas, TextCellFromTheTopLeftOpaqueOnlyWithASolidBrush)
{
    TFontSpec f;
    f.Name = "Times New Roman";
    f.Size = 18;
    f.Color = 0x000080;
    const TSize ext = TextExtentOf(f, "Hig");
    ASSERT_GT(ext.Width, 10);
    ASSERT_GE(ext.Height, FontPixelSize(18));
    QImage img = NewBitmap(100, 60);
    TImageCanvas c(img);
    c.SetFont(f);
    c.SetBrushColor(0x00FF00);
    c.TextOut(10, 5, "Hig");
    // The solid cell covers (10,5) to (10+w-1, 5+h-1) inclusive; one pixel past either edge, and
    // left of x=10, stays white.
    EXPECT_EQ(c.Pixel(10, 5), 0x00FF00u);
    EXPECT_EQ(c.Pixel(10 + ext.Width - 1, 5 + ext.Height - 1), 0x00FF00u);
    EXPECT_EQ(c.Pixel(10 + ext.Width, 5), clWhite);
    EXPECT_EQ(c.Pixel(10, 5 + ext.Height), clWhite);
    EXPECT_EQ(c.Pixel(9, 5), clWhite);
    int ink = 0, top = 99, bottom = -1;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x)
            if (c.Pixel(x, y) == 0x000080) {
                ++ink;
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    EXPECT_GT(ink, 20);
    EXPECT_GT(top, 5);                       // the ascent holds some room above the capitals
    EXPECT_LT(bottom, 5 + ext.Height);       // the descender of g stays inside the cell
    EXPECT_GT(bottom, 5 + ext.Height * 2 / 3);

    QImage clear = NewBitmap(100, 60);
    TImageCanvas t(clear);
    t.SetFont(f);
    t.SetBrushStyle(TBrushStyle::Clear);
    t.TextOut(10, 5, "Hig");
    EXPECT_EQ(t.Pixel(10, 5), clWhite);
    // Texts ignore the pen's raster operation.
    t.SetPenMode(TPenMode::Xor);
    t.TextOut(10, 5, "Hig");
    int after = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x)
            after += t.Pixel(x, y) == 0x000080;
    EXPECT_EQ(after, ink);
}

TEST(Canvas, WidePensDrawRoundEndsCentredOnTheLine)
{
    QImage img = NewBitmap(60, 40);
    TImageCanvas c(img);
    c.SetPenColor(0x000080);
    c.SetPenWidth(5);
    c.MoveTo(10, 20);
    c.LineTo(40, 20);
    // Five rows centred on 20; the round caps reach about 2 pixels past both ends.
    for (int y = 18; y <= 22; ++y)
        EXPECT_EQ(c.Pixel(25, y), 0x000080u) << y;
    EXPECT_EQ(c.Pixel(25, 17), clWhite);
    EXPECT_EQ(c.Pixel(25, 23), clWhite);
    // The caps reach x=8 and x=42, while x=6 and x=44 stay white.
    EXPECT_EQ(c.Pixel(8, 20), 0x000080u);
    EXPECT_EQ(c.Pixel(42, 20), 0x000080u);
    EXPECT_EQ(c.Pixel(6, 20), clWhite);
    EXPECT_EQ(c.Pixel(44, 20), clWhite);
    EXPECT_EQ(c.Pixel(8, 18), clWhite);   // rounded, not square
}

TEST(Canvas, AnEmptyImageTakesEveryCallQuietly)
{
    // A null image: no call may fail or draw, and Pixel reads 0.
    QImage empty;
    TImageCanvas c(empty);
    EXPECT_EQ(c.Width(), 0);
    c.MoveTo(0, 0);
    c.LineTo(10, 10);
    c.SetPenWidth(4);
    c.LineTo(0, 10);
    c.Rectangle(0, 0, 5, 5);
    c.Ellipse(0, 0, 5, 5);
    c.Arc(0, 0, 5, 5, 5, 0, 0, 5);
    const TPoint p[3] = {{0, 0}, {4, 0}, {0, 4}};
    c.Polygon(p, 3);
    c.TextOut(0, 0, "x");
    c.FillRect({0, 0, 3, 3});
    c.Draw(0, 0, NewBitmap(3, 3));
    c.DrawTiled(NewBitmap(3, 3), 80);
    EXPECT_EQ(c.Pixel(0, 0), 0u);
}

// Tiling an image row by row gives the pixels of one copy at a time: tiles smaller and
// larger than the step (the later copy on top), canvases that end inside a tile, a band of
// a taller picture, and a tile with alpha.
TEST(Canvas, TilingRowByRowMatchesOneCopyAtATime)
{
    struct Case { int tileW, tileH, step, width, height, originY; QImage::Format format; };
    for (const Case k : {Case{80, 80, 80, 1600, 1000, 0, QImage::Format_RGB32},
                         Case{80, 80, 80, 163, 97, 0, QImage::Format_RGB32},
                         Case{50, 30, 80, 250, 170, 0, QImage::Format_RGB32},
                         Case{120, 100, 80, 250, 170, 0, QImage::Format_RGB32},
                         Case{80, 80, 80, 250, 70, 130, QImage::Format_RGB32},
                         Case{30, 90, 40, 130, 60, 25, QImage::Format_RGB32},
                         Case{80, 80, 80, 250, 170, 0, QImage::Format_ARGB32},
                         Case{80, 80, 0, 20, 20, 0, QImage::Format_RGB32}}) {
        // Traced from the cases: tiles smaller and larger than the step, canvases that end inside
        // a tile, and bands starting at originY of a taller picture. The ARGB32 tile is half
        // transparent over the red background. The last case has step 0.
        SCOPED_TRACE(testing::Message() << k.tileW << "x" << k.tileH << " step " << k.step << " on " << k.width
                                        << "x" << k.height << "+" << k.originY);
        QImage tile(k.tileW, k.tileH, k.format);
        for (int y = 0; y < k.tileH; ++y)
            for (int x = 0; x < k.tileW; ++x)
                tile.setPixel(x, y, 0x80000000u | static_cast<uint32_t>(x << 8 | y));
        QImage rows = NewBitmap(k.width, k.height, clRed), copies = rows.copy();
        {
            TImageCanvas byRows(rows, k.originY), byCopies(copies, k.originY);
            byRows.DrawTiled(tile, k.step);
            // The qualified call skips TImageCanvas's own row-by-row DrawTiled and runs the base
            // class's copy-at-a-time drawing as the reference.
            byCopies.TCanvas::DrawTiled(tile, k.step);
        }
        EXPECT_EQ(rows, copies);
        if (k.tileW == 80 && k.tileH == 80 && k.step == 80 && k.originY == 0 && k.format == QImage::Format_RGB32) {
            // (85,90) lies in the second tile both ways at offset (85-80, 90-80) = (5,10);
            // (162,96) gives (162-160, 96-80) = (2,16).
            EXPECT_EQ(rows.pixel(85, 90), tile.pixel(5, 10));
            EXPECT_EQ(rows.pixel(162, 96), tile.pixel(2, 16));
        }
    }
}

// Texts are drawn glyph by glyph from the character map; the result must be what Qt's own
// text drawing gives for the same font, unturned and turned.
TEST(Canvas, TextGlyphsMatchQtTextDrawing)
{
    struct Case { const char* font; int size; const char* bytes; int esc; };
    for (const Case k : {Case{"Times New Roman", 24, "Wave Vcc 12k", 0}, Case{"Times New Roman", 7, "R12 \xe9\x80", 0},
                         Case{"Symbol", 18, "abgW m", 0}, Case{"Times New Roman", 18, "Up text", 900},
                         Case{"Arial", 12, "AV To", 2700}}) {
        TFontSpec f;
        f.Name = k.font;
        f.Size = k.size;
        f.Escapement = k.esc;
        QImage mine = NewBitmap(240, 240), qt = NewBitmap(240, 240);
        {
            TImageCanvas c(mine);
            c.SetFont(f);
            c.SetBrushStyle(TBrushStyle::Clear);
            c.TextOut(120, 120, k.bytes);
        }
        {
            const QFont q = MakeQFont(f);
            QPainter p(&qt);
            p.setFont(q);
            p.setPen(Qt::black);
            p.translate(120, 120);
            // Escapement is in tenths of a degree, so 900 gives -90 degrees in Qt, which turns the
            // text counter-clockwise on screen.
            p.rotate(-k.esc / 10.0);
            // The baseline is placed one ascent below the reference point, so the text cell starts
            // at (120,120) as TextOut's does.
            p.drawText(QPointF(0, QFontMetrics(q).ascent()), FontText(f, k.bytes));
        }
        EXPECT_EQ(mine, qt) << k.font << " " << k.bytes << " " << k.esc;
    }
}

// Bitmaps small and large, either side of 2 MB, behave as any image: shared until written
// and independent after.
TEST(Canvas, LargeBitmapsAreOrdinaryImages)
{
    // 724*724*4 = 2096704 bytes lies under 2 MiB (2097152) and 725*725*4 = 2102500 lies over it.
    for (const QSize size : {QSize(0, 0), QSize(1, 1), QSize(724, 724), QSize(725, 725), QSize(1600, 1000)}) {
        SCOPED_TRACE(size.width());
        QImage a = NewBitmap(size.width(), size.height(), clRed);
        ASSERT_EQ(a.size(), size);
        if (size.isEmpty())
            continue;
        EXPECT_EQ(a.format(), QImage::Format_RGB32);
        // Rows carry no padding: four bytes per pixel.
        EXPECT_EQ(a.bytesPerLine(), size.width() * 4);
        QImage b = a;
        // Writing to b detaches it from a's pixels through QImage's sharing.
        b.setPixel(0, 0, 0xFF000000u);
        EXPECT_EQ(a.pixel(0, 0), ColorToRgb(clRed) | 0xFF000000u);
        EXPECT_EQ(b.pixel(0, 0), 0xFF000000u);
        const QImage last = a.copy(size.width() - 1, size.height() - 1, 1, 1);
        EXPECT_EQ(last.pixel(0, 0), ColorToRgb(clRed) | 0xFF000000u);
        // Dropping a must leave b with its own pixels.
        a = QImage();   // b lives on with its own pixels
        if (size.width() > 1) {
            EXPECT_EQ(b.pixel(size.width() - 1, size.height() - 1), ColorToRgb(clRed) | 0xFF000000u);
        }
    }
}
