/*
 * Measures how far a model reaches in world units, turns that into a pixel size at a scale, and
 * renders the model as one bitmap, as a metafile or as a series of horizontal bands. For the band
 * path, the TExportBands constructor sizes the picture, gets the row runs the toolkit's painter
 * draws from PainterRowSpans, and lets PainterRowSpans' companion PlanBandTops choose band tops
 * that avoid cutting those runs. Rows then draws each band into one reused buffer through DrawCirc
 * and hands every row to a callback. All three paths render through ExportView, which zeroes the
 * window's scroll offsets.
 */
#include "schematic/render/export.h"

#include "platform/emf_canvas.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

void Raise(int64_t& m, int64_t v) { m = std::max(m, v); }

} // namespace

// Only maxima are tracked. For a circle (Kind 4) the radius is |Y2|/4, so Y2 = -40 reaches 10
// units beyond X1 and Y1. For Kind 12 the lower half-wave reaches |Y1-Y2| below Y1, so Y1 = 100
// and Y2 = 80 reach 120.
TExportExtent ExportExtent(const TSchModel& model, int32_t scale)
{
    TExportExtent e;
    for (const TShapeRec& s : model.ShapeList) {
        Raise(e.MaxX, s.X1);
        Raise(e.MaxY, s.Y1);
        if (s.Kind == 4) {
            const int64_t r = std::llabs(int64_t{s.Y2}) / 4;
            Raise(e.MaxX, int64_t{s.X1} + r);
            Raise(e.MaxY, int64_t{s.Y1} + r);
        } else if (s.Kind == 12) {
            Raise(e.MaxX, s.X2);
            Raise(e.MaxY, s.Y2);
            Raise(e.MaxY, int64_t{s.Y1} + std::llabs(int64_t{s.Y1} - s.Y2));   // the lower half-wave
        } else {
            Raise(e.MaxX, s.X2);
            Raise(e.MaxY, s.Y2);
        }
    }
    for (const TCompRec& c : model.CompList) {
        for (const TShapeRec& s : c.Shapes) {
            // Component shapes are halved and added to the component position, with truncating
            // division: c.X = 50 and s.X1 = 21 give 60. A circle's radius here is |Y2|/8.
            const int64_t x1 = int64_t{c.X} + s.X1 / 2;
            const int64_t y1 = int64_t{c.Y} + s.Y1 / 2;
            Raise(e.MaxX, x1);
            Raise(e.MaxY, y1);
            if (s.Kind == 4) {
                const int64_t r = std::llabs(int64_t{s.Y2}) / 8;
                Raise(e.MaxX, x1 + r);
                Raise(e.MaxY, y1 + r);
            } else {
                Raise(e.MaxX, int64_t{c.X} + s.X2 / 2);
                Raise(e.MaxY, int64_t{c.Y} + s.Y2 / 2);
            }
        }
    }
    // The clamp guards only the division; FreeTextExtent still receives the raw scale.
    const int64_t sc = std::max(1, scale);
    for (const TTextRec& t : model.TextList) {
        const TSize sz = FreeTextExtent(t, scale);
        // Pixel sizes become text units (tenths) plus one: a width of 37 px at scale 2 gives
        // 37*10/2+1 = 186, which is 18 after the division by 10 below.
        const int64_t w = int64_t{sz.Width} * 10 / sc + 1;
        const int64_t h = int64_t{sz.Height} * 10 / sc + 1;
        const int64_t x = t.X, y = t.Y;
        int64_t l = x, top = y, r = x + w, b = y + h;
        switch (TextAngle(t.Font)) {
        case 90: l = x; top = y - w; r = x + h; b = y; break;
        case 180: l = x - w; top = y - h; r = x; b = y; break;
        case 270: l = x - h; top = y; r = x; b = y + w; break;
        default: break;
        }
        Raise(e.MaxX, l / 10);
        Raise(e.MaxX, r / 10);
        Raise(e.MaxY, top / 10);
        Raise(e.MaxY, b / 10);
    }
    return e;
}

TExportSize ExportPixelSize(const TExportExtent& e, int32_t scale)
{
    // MaxX is the last unit covered, hence the +1: MaxX 99 at scale 4 gives 400 px.
    return {(e.MaxX + 1) * scale, (e.MaxY + 1) * scale};
}

TRenderView ExportView(const TRenderView& windowView)
{
    TRenderView v = windowView;
    v.OffsetX = 0;
    v.OffsetY = 0;
    return v;
}

bool ExportSizeFits(const TExportSize& size)
{
    // Each side is bounded by the int32 maximum first, so the product cannot overflow 64 bits
    // before it is compared with kMaxExportPixels.
    return size.Width > 0 && size.Height > 0 && size.Width <= std::numeric_limits<int32_t>::max() &&
           size.Height <= std::numeric_limits<int32_t>::max() && size.Width * size.Height <= kMaxExportPixels;
}

std::vector<int> PlanBandTops(int height, int target, std::vector<TRowSpan> spans)
{
    // The spans merged into the runs of rows where no cut may fall: (Top, Bottom].
    std::sort(spans.begin(), spans.end(), [](const TRowSpan& a, const TRowSpan& b) { return a.Top < b.Top; });
    std::vector<TRowSpan> closed;
    for (const TRowSpan& s : spans) {
        if (s.Bottom <= s.Top)
            continue;   // one row: every cut lies outside it
        if (!closed.empty() && s.Top <= closed.back().Bottom)   // touching runs too: their join is no cut
            closed.back().Bottom = std::max(closed.back().Bottom, s.Bottom);
        else
            closed.push_back(s);
    }
    // Each band gets target rows unless its cut lands in a run. For example, with height 100,
    // target 30 and run (20,45], the cut at 30 moves back to 20, then the cuts fall at 50 and 80,
    // giving tops {0,20,50,80}. A run (0,45] would instead push the first cut to 46.
    std::vector<int> tops{0};
    size_t k = 0;
    int64_t top = 0;
    while (top + target < height) {
        int64_t cut = top + target;
        while (k < closed.size() && closed[k].Bottom < cut)
            ++k;
        if (k < closed.size() && closed[k].Top < cut) {
            // Inside a closed run: end the band where the run starts, or else after it.
            if (closed[k].Top > top)
                cut = closed[k].Top;
            else
                cut = closed[k].Bottom + 1;
        }
        // A cut at or past the bottom would leave an empty last band.
        if (cut >= height)
            break;
        tops.push_back(static_cast<int>(cut));
        top = cut;
    }
    return tops;
}

TExportBands::TExportBands(const TSchModel& model, const TRenderView& windowView, int64_t bandBytes)
    : model_(model), view_(ExportView(windowView))
{
    const TExportSize size = ExportPixelSize(ExportExtent(model, windowView.Scale), windowView.Scale);
    // On a size that does not fit, width_ and height_ keep their initial values and Rows returns
    // true without drawing.
    if (!ExportSizeFits(size))
        return;
    width_ = static_cast<int>(size.Width);
    height_ = static_cast<int>(size.Height);
    // Four bytes per RGB32 pixel: 4,000,000 bytes at width 1000 give 1000 rows per band, clamped
    // to between 1 and the height.
    const int64_t rows = std::max<int64_t>(bandBytes, 1) / (4 * int64_t{width_});
    const int target = static_cast<int>(std::clamp<int64_t>(rows, 1, height_));
    std::vector<TRowSpan> spans;
    PainterRowSpans(model, view_, width_, height_, spans);
    tops_ = PlanBandTops(height_, target, std::move(spans));
    // The tallest band sets the height of the shared buffer, since a cut pushed past a run can
    // make a band taller than target.
    bandRows_ = 0;
    for (size_t i = 0; i < tops_.size(); ++i) {
        const int end = i + 1 < tops_.size() ? tops_[i + 1] : height_;
        bandRows_ = std::max(bandRows_, end - tops_[i]);
    }
}

bool TExportBands::Rows(bool bottomUp, const std::function<bool(int, const uint32_t*)>& fn)
{
    error_.clear();
    if (width_ <= 0 || height_ <= 0)
        return true;
    // The buffer is allocated on the first call only and reused by every band and every later
    // call.
    if (band_.isNull()) {
        band_ = QImage(width_, bandRows_, QImage::Format_RGB32);
        if (band_.isNull()) {
            error_ = "Not enough memory for the picture";
            return false;
        }
    }
    const int bands = static_cast<int>(tops_.size());
    for (int i = 0; i < bands; ++i) {
        // With bottomUp, both bands and rows within a band go last to first, so fn sees rows in
        // strictly descending order.
        const int k = bottomUp ? bands - 1 - i : i;
        const int top = tops_[static_cast<size_t>(k)];
        const int rows = (k + 1 < bands ? tops_[static_cast<size_t>(k) + 1] : height_) - top;
        // The canvas covers exactly the band's rows, as the whole bitmap's canvas covers all.
        QImage band(band_.bits(), width_, rows, band_.bytesPerLine(), QImage::Format_RGB32);
        // The buffer still holds the previous band, so each band is cleared to white before
        // drawing.
        band.fill(ColorToRgb(clWhite));
        {
            // The canvas ends its painter before the rows are read.
            TImageCanvas canvas(band, top);
            DrawCirc(canvas, model_, view_, nullptr);
        }
        for (int j = 0; j < rows; ++j) {
            const int r = bottomUp ? rows - 1 - j : j;
            // A callback returning false stops the export, and Rows returns false with error_ left
            // empty.
            if (!fn(top + r, reinterpret_cast<const uint32_t*>(band.constScanLine(r))))
                return false;
        }
    }
    return true;
}

QImage ComposeExportBitmap(const TSchModel& model, const TRenderView& windowView)
{
    const TExportSize size = ExportPixelSize(ExportExtent(model, windowView.Scale), windowView.Scale);
    // Returns an empty image when the size check fails or the allocation fails; BitmapTooLargeText
    // words the message for that case.
    if (!ExportSizeFits(size))
        return {};
    QImage bmp = NewBitmap(static_cast<int>(size.Width), static_cast<int>(size.Height));
    if (bmp.isNull())
        return {};
    {
        TImageCanvas canvas(bmp);
        DrawCirc(canvas, model, ExportView(windowView), nullptr);
    }
    return bmp;
}

std::string ComposeExportMetafile(const TSchModel& model, const TRenderView& windowView,
                                  int deviceWidth, int deviceHeight)
{
    const TExportSize size = ExportPixelSize(ExportExtent(model, windowView.Scale), windowView.Scale);
    // Only the int32 bounds are checked here; the pixel-count limit that ExportSizeFits applies is
    // not.
    if (size.Width <= 0 || size.Height <= 0 || size.Width > std::numeric_limits<int32_t>::max() ||
        size.Height > std::numeric_limits<int32_t>::max())
        return {};
    TEmfCanvas canvas(static_cast<int>(size.Width), static_cast<int>(size.Height), deviceWidth, deviceHeight);
    DrawCirc(canvas, model, ExportView(windowView), nullptr);
    return canvas.Finish();
}

std::string BitmapTooLargeText(const TExportSize& size)
{
    return "Error - Unable to create Bitmap.\r\rNot enough available memory to create large bitmap.\r"
           "Attempting to create bitmap of pixel size: " +
           std::to_string(size.Height) + " Height and " + std::to_string(size.Width) + " width";
}
