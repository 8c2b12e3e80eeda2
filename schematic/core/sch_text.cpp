/*
 * Writes a schematic model as lines of keywords, numbers and texts, and reads such lines back into
 * a model. The writers emit a header keyword, then free shapes, then components with their own
 * shapes and texts, then free texts; the clipboard form keeps only selected records. The readers
 * check for six lines and a header, then hand a cursor and a TModelSink to schtext::WalkBody,
 * which calls the sink once per block. The sink appends records and counts failed numbers per
 * section, and ReadBody turns those counts into the report. SnapshotStarts and SnapshotEnd walk
 * with a null sink only to find where snapshots begin and end.
 */
#include "schematic/core/sch_text.h"

#include "schematic/core/blocks.h"
#include "schematic/core/line_stream.h"
#include "schematic/core/sch_grammar.h"

#include <cstdio>

namespace {

using schtext::kComp;
using schtext::kCShape;
using schtext::kCText;
using schtext::kHeader;
using schtext::kShape;
using schtext::kText;

// ---- writer ----

using TWriter = TLines::Writer;

void PutText(TWriter& w, const TTextRec& t, std::string_view keyword)
{
    PutTextBlock(w, keyword, t.Text, t.Font, t.X, t.Y);
}

// Emits the component keyword and position, then each shape under shapeKeyword and each text under
// kCText; snapshots pass kShape and the clipboard passes kCShape.
void PutComp(TWriter& w, const TCompRec& c, std::string_view shapeKeyword)
{
    w.Keyword(kComp);
    w.Number(c.X);
    w.Number(c.Y);
    for (const TShapeRec& s : c.Shapes)
        PutShapeBlock(w, s, shapeKeyword);
    for (const TTextRec& t : c.Texts)
        PutText(w, t, kCText);
}

void ReserveFor(TLines& out, const TSchModel& m)
{
    // Each line count matches a writer: 1 header, 7 per shape (keyword and six numbers), 5 per
    // text (keyword, text, font, x, y), 3 per component. For one shape, one text and one component
    // with two shapes: 1+7+5+3+14 = 30 lines, with 240 passed as the first argument.
    std::size_t lines = 1 + 7 * m.ShapeList.size() + 5 * m.TextList.size();
    for (const TCompRec& c : m.CompList)
        lines += 3 + 7 * c.Shapes.size() + 5 * c.Texts.size();
    out.Reserve(lines * 8, lines);  // over-reserving costs nothing until written
}

// ---- reader ----

using namespace schtext;

struct TCounters {
    int Shapes = 0;
    int Comps = 0;
    int Texts = 0;
};

// The model reader: every block becomes a record; failed numbers are counted by section.
struct TModelSink {
    TSchModel& M;
    TCounters& Errs;
    // Set by Comp; CompShape and CompText append to the component it points at, so the walk must
    // call Comp before them.
    TCompRec* Comp_ = nullptr;

    template <class S> void Shape(const S& src) { ShapeValues(src, M.ShapeList.emplace_back(), Errs.Shapes); }
    template <class S> void Comp(const S& src)
    {
        Comp_ = &M.CompList.emplace_back();
        int32_t v[2];
        // Reads two numbers from offset 1 of the block into v, counting each failure against
        // components.
        NumbersAt(src, 1, v, Errs.Comps);
        Comp_->X = v[0];
        Comp_->Y = v[1];
    }
    template <class S> void CompShape(const S& src) { ShapeValues(src, Comp_->Shapes.emplace_back(), Errs.Comps); }
    template <class S> void CompText(const S& src) { TextValues(src, Comp_->Texts.emplace_back(), Errs.Comps); }
    template <class S> void Text(const S& src) { TextValues(src, M.TextList.emplace_back(), Errs.Texts); }
};

// Appends a CR and the count right-aligned in five columns; counts of zero or below add nothing.
// For example, 3 and "Shapes" give "\r    3 Shapes in the file had errors!".
void AddCount(std::string& msg, int count, const char* what)
{
    if (count <= 0)
        return;
    char buf[96];
    std::snprintf(buf, sizeof buf, "\r%5d %s in the file had errors!", count, what);
    msg += buf;
}

} // namespace

void PutShapeBlock(TLines::Writer& w, const TShapeRec& s, std::string_view keyword)
{
    w.Keyword(keyword);
    w.Number(s.Kind);
    w.Number(s.X1);
    w.Number(s.Y1);
    w.Number(s.X2);
    w.Number(s.Y2);
    w.Number(s.Style);
}

void PutTextBlock(TLines::Writer& w, std::string_view keyword, std::string_view text, int32_t font, int32_t x,
                  int32_t y)
{
    w.Keyword(keyword);
    // Line drops CR, LF and NUL; a text that is too long is cut as when it is stored.
    if (text.size() <= MaxTextLen)
        w.Line(text);
    else
        w.Line(StoredText(text));
    w.Number(font);
    w.Number(x);
    w.Number(y);
}

// An empty model leaves out with no lines at all, not even a header, so any reader rejects it as
// too short.
void WriteSnapshot(const TSchModel& model, TLines& out)
{
    out.Clear();
    if (model.Empty())
        return;
    ReserveFor(out, model);
    TWriter w(out);
    w.Keyword(kHeader);
    for (const TShapeRec& s : model.ShapeList)
        PutShapeBlock(w, s, kShape);
    for (const TCompRec& c : model.CompList)
        PutComp(w, c, kShape);
    for (const TTextRec& t : model.TextList)
        PutText(w, t, kText);
}

// The header is written even when nothing is selected; a record counts as selected when Selected >
// 0.
void WriteClipboard(const TSchModel& model, TLines& out)
{
    out.Clear();
    TWriter w(out);
    w.Keyword(kHeader);
    for (const TShapeRec& s : model.ShapeList)
        if (s.Selected > 0)
            PutShapeBlock(w, s, kShape);
    for (const TCompRec& c : model.CompList)
        if (c.Selected > 0)
            PutComp(w, c, kCShape);
    for (const TTextRec& t : model.TextList)
        if (t.Selected > 0)
            PutText(w, t, kText);
}

namespace {
// The checks every file reading makes before the walk: at least six lines, the first a header.
bool StartsSchematic(bool sixLines, std::string_view first, TLoadReport& rep)
{
    // Callers that load erase the model before this check, so a failed check leaves the model
    // empty and the report not Ok.
    if (!sixLines) {
        rep.PanelText = "No Data in Shape file!";
        rep.Message = "Error in Shape File!\rNo data in the Schematic File!";
        return false;
    }
    if (first != kHeader) {
        rep.PanelText = "Error in Shape File!";
        rep.Message = "Error in Shape File!\rThis is NOT a Schematic File!";
        return false;
    }
    rep.Ok = true;
    return true;
}

// Walks the snapshot body at the cursor into the model, counting failed numbers.
template <class Src>
void ReadBody(Src& src, TSchModel& model, TLoadReport& rep)
{
    TCounters errs;
    TModelSink sink{model, errs};
    schtext::WalkBody(src, sink);
    rep.ShapeErrors = errs.Shapes;
    rep.CompErrors = errs.Comps;
    rep.TextErrors = errs.Texts;
    if (errs.Shapes > 0 || errs.Comps > 0 || errs.Texts > 0) {
        rep.Message = "FILE LOAD ERROR ...\r";
        AddCount(rep.Message, errs.Shapes, "Shapes");
        AddCount(rep.Message, errs.Comps, "Components");
        AddCount(rep.Message, errs.Texts, "Texts");
        rep.Message += '\r';
    }
}

TLoadReport LoadSnapshot(const TLines& slot, int startLine, TSchModel& model)
{
    TLoadReport rep;
    model.EraseMem();
    // slot[0] is only read when there are six lines, so an empty slot is never indexed.
    if (!StartsSchematic(slot.Count() >= 6, slot.Count() >= 6 ? slot[0] : std::string_view(), rep))
        return rep;
    if (startLine < -1)
        return rep;  // no such line: nothing to read
    schtext::TTextCursor src(slot, static_cast<std::size_t>(startLine) + 1);
    ReadBody(src, model, rep);
    return rep;
}
} // namespace

TLoadReport DoLoad(const TLines& slot, int startLine, TSchModel& model)
{
    return LoadSnapshot(slot, startLine, model);
}

TLoadReport DoLoadTaking(TLines&& slot, int startLine, TSchModel& model)
{
    // The moved list lives only until this call returns, so its storage is released once the model
    // is built.
    const TLines text(std::move(slot));
    return LoadSnapshot(text, startLine, model);
}

TLoadReport DoLoad(TLineStream& text, TSchModel& model, bool* tookAll)
{
    TLoadReport rep;
    model.EraseMem();
    const bool six = text.Has(6);
    // Only the first snapshot is read; Advance(1) steps past the header so the walk begins on the
    // body.
    if (!StartsSchematic(six, six ? text.Line(0) : std::string_view(), rep))
        return rep;
    text.Advance(1);
    ReadBody(text, model, rep);
    if (tookAll)
        *tookAll = !text.Has(1);
    return rep;
}

TLoadReport DoUndo(const TLines& slot, TSchModel& model)
{
    TLoadReport rep;
    // A short slot only sets PanelText, with no Message; failed numbers go into ignored and are
    // not reported.
    if (slot.Count() < 6) {
        rep.PanelText = "No Data in stored Undo list!";
        return rep;
    }
    if (slot[0] != kHeader) {
        rep.PanelText = "Error in stored Undo!";
        rep.Message = "Error in stored stored Undo list!\rUndo list is corrupted!";
        return rep;
    }
    model.EraseMem();
    TCounters ignored;
    schtext::TTextCursor src(slot, 1);
    TModelSink sink{model, ignored};
    schtext::WalkBody(src, sink);
    rep.Ok = true;
    return rep;
}

std::size_t SnapshotEnd(const TLines& text, std::size_t start)
{
    // A start at or past the end yields Count(); otherwise the result is the cursor position where
    // the walk stopped.
    if (start >= text.Count())
        return text.Count();
    schtext::TNullSink walk;
    schtext::TTextCursor src(text, start + 1);
    schtext::WalkBody(src, walk);
    return src.Pos();
}

std::vector<std::size_t> SnapshotStarts(const TLines& text)
{
    std::vector<std::size_t> starts;
    const std::size_t n = text.Count();
    std::size_t i = 0;
    schtext::TNullSink walk;
    while (i < n) {
        // After a header, scanning resumes where the walk stopped. A text block whose text line
        // reads "SCHEMATIC" is consumed by the walk and never tested here.
        if (text[i] == kHeader) {
            starts.push_back(i);
            schtext::TTextCursor src(text, i + 1);
            schtext::WalkBody(src, walk);
            i = src.Pos();
        } else {
            ++i;  // a line out of place: look for the next header
        }
    }
    return starts;
}
