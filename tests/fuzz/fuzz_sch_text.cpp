// libFuzzer target for the schematic text reader: any bytes must load without a crash, and
// whatever loads must write and read back to the same model.
#include "schematic/core/line_stream.h"
#include "schematic/core/sch_text.h"
#include "tests/fuzz/fuzz_check.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {
using fuzz::Check;

void RoundTrip(const TSchModel& m)
{
    TLines text;
    WriteSnapshot(m, text);
    Check(TLines::FromText(text.Text()) == text);
    if (text.Count() < 6)
        return;  // too short to be read back (an empty or nearly empty model)
    TSchModel back;
    const TLoadReport r = DoLoad(text, 0, back);
    Check(r.Ok && r.Message.empty() && back == m);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const TLines slot = TLines::FromText(bytes);
    Check(TLines::FromText(slot.Text()) == slot);
    // The bytes taken over as they are give the same lines, read in either direction.
    const TLines kept = TLines::FromBytes(std::string(bytes));
    Check(kept == slot && kept.Count() == slot.Count());
    for (std::size_t i = kept.Count(); i-- > 0;)
        Check(kept[i] == slot[i]);

    TSchModel m;
    const TLoadReport first = DoLoad(slot, 0, m);
    RoundTrip(m);
    // Reading a text taken once yields the same drawing and report, and empties it.
    {
        TSchModel taken;
        TLines once = slot;
        const TLoadReport r = DoLoadTaking(std::move(once), 0, taken);
        Check(taken == m && r.Ok == first.Ok && r.Message == first.Message && once.Count() == 0);
    }

    // Read while it comes, in pieces of any size: the same drawing and report, and the walk
    // takes every line exactly when the whole text's does.
    {
        const std::size_t piece = 1 + (size > 0 ? data[size / 2] % 97 : 0);
        std::size_t pos = 0;
        TLineStream::TLimits lim;
        lim.Chunk = piece;
        lim.MaxBytes = size + 1;
        lim.MaxLine = size + 1;
        TLineStream in([&](char* buf, std::size_t n) -> int64_t {
            const std::size_t k = std::min({n, piece, size - pos});
            std::memcpy(buf, data + pos, k);
            pos += k;
            return static_cast<int64_t>(k);
        }, lim);
        TSchModel streamed;
        bool tookAll = false;
        const TLoadReport r = DoLoad(in, streamed, &tookAll);
        Check(r.Ok == first.Ok && r.Message == first.Message && r.PanelText == first.PanelText && streamed == m);
        if (r.Ok)
            Check(tookAll == (SnapshotEnd(slot, 0) == slot.Count()));
    }

    const std::vector<std::size_t> starts = SnapshotStarts(slot);
    for (std::size_t k = 0; k < starts.size() && k < 8; ++k) {
        Check(starts[k] < slot.Count() && slot[starts[k]] == "SCHEMATIC");
        DoLoad(slot, static_cast<int>(starts[k]), m);
        RoundTrip(m);
    }
    DoLoad(slot, static_cast<int>(slot.Count()), m);
    Check(m.Empty());

    TSchModel u;
    DoUndo(slot, u);
    RoundTrip(u);

    TLines clip;
    WriteClipboard(u, clip);
    Check(TLines::FromText(clip.Text()) == clip);
    return 0;
}
