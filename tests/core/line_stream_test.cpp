// The streamed line splitter against the whole-text splitter, and its bounds.
#include "schematic/core/autosave.h"
#include "schematic/core/line_stream.h"
#include "schematic/core/lines.h"
#include "schematic/core/sch_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Hands out text in pieces of at most `piece` bytes.
struct TPieces {
    std::string Text;
    std::size_t Piece;
    std::size_t Pos = 0;
    int64_t operator()(char* buf, std::size_t n)
    {
        const std::size_t k = std::min({n, Piece, Text.size() - Pos});
        std::copy_n(Text.data() + Pos, k, buf);
        Pos += k;
        return static_cast<int64_t>(k);
    }
};

std::vector<std::string> Streamed(const std::string& text, std::size_t piece, std::size_t chunk)
{
    TLineStream::TLimits lim;
    lim.Chunk = chunk;
    TLineStream s(TPieces{text, piece}, lim);
    std::vector<std::string> out;
    // Ask for several lines at a time, as the grammar does, then step one on.
    while (s.Has(1)) {
        s.Has(7);
        out.emplace_back(s.Line(0));
        s.Advance(1);
    }
    EXPECT_EQ(s.End(), TLineStream::TEnd::Text);
    return out;
}

std::vector<std::string> Whole(const std::string& text)
{
    const TLines l = TLines::FromText(text);
    std::vector<std::string> out;
    for (std::size_t i = 0; i < l.Count(); ++i)
        out.emplace_back(l[i]);
    return out;
}

TEST(LineStream, SameLinesAsWholeTextForEveryChunkSize)
{
    using namespace std::string_literals;
    std::vector<std::string> texts = {
        "", "\r\n", "\r", "\n", "a", "a\r\nb", "a\r\nb\r\n", "a\rb\nc\r\nd", "\r\r\n\n\r",
        "SCHEMATIC\r\n<SHAPE>\r\n1\r\n", "x\r"s + "\0"s + "y"s, "ab\0\r\ncd"s, "\0"s, "a\r\n\0"s,
        "line\r", "\n\n\n", std::string(300, 'q') + "\r\n" + std::string(5, 'w'),
    };
    // Random texts rich in terminators, so CR LF pairs fall across piece edges.
    std::mt19937 rng(14);
    const char alphabet[] = {'a', 'b', '\r', '\n', '\r', '\n', '5', ' '};
    for (int t = 0; t < 40; ++t) {
        std::string s(rng() % 200, ' ');
        for (char& c : s)
            c = alphabet[rng() % sizeof alphabet];
        texts.push_back(s);
    }
    for (const std::string& text : texts) {
        const auto want = Whole(text);
        for (std::size_t piece = 1; piece <= text.size() + 1; ++piece)
            for (std::size_t chunk : {std::size_t{1}, std::size_t{3}, piece, std::size_t{64} << 10}) {
                ASSERT_EQ(Streamed(text, piece, chunk), want) << "piece " << piece << " chunk " << chunk;
                // Read to its end, the stream tells a torn end as the whole text does.
                TLineStream::TLimits lim;
                lim.Chunk = chunk;
                TLineStream s(TPieces{text, piece}, lim);
                while (s.Has(1))
                    s.Advance(1);
                ASSERT_EQ(s.EndsTorn(), EndsTorn(text)) << testing::PrintToString(text) << " piece " << piece;
            }
    }
}

// A drawing read while it comes is the one read from its whole text: same records, same
// report, whatever the pieces, the line ends, or where the walk stops.
TEST(LineStream, DrawingReadWhileItComesIsTheWholeTextsDrawing)
{
    using testing::PrintToString;
    const auto crlf = [](std::initializer_list<const char*> lines) {
        std::string s;
        for (const char* l : lines)
            s += std::string(l) + "\r\n";
        return s;
    };
    std::string big = "SCHEMATIC\r\n";
    for (int i = 0; i < 3000; ++i)
        big += "<SHAPE>\r\n" + std::to_string(i % 7) + "\r\n-" + std::to_string(i) + "\r\n" +
               std::to_string(i * 3) + "\r\n12\r\n123456789\r\n" + (i % 97 == 0 ? "x1" : "0") + "\r\n";
    big += crlf({"<COMPONENT>", "5", "6", "<SHAPE>", "1", "2", "3", "4", "5", "6", "<CTEXT>", "comp", "16", "1", "2",
                 "<TEXT>", "free text", "16", "7", "8"});
    std::string lf = big, cr = big;
    std::erase(lf, '\r');
    std::erase(cr, '\n');
    const std::vector<std::string> texts = {
        big, lf, cr,
        big + crlf({"SCHEMATIC", "<SHAPE>", "1", "1", "1", "1", "1", "1"}),   // a second state follows
        big + "<TEXT>\r\ncut\r\n16",                                        // a block cut by the end
        big.substr(0, big.size() - 1),                                       // a last line without its LF
        crlf({"SCHEMATIC", "<SHAPE>", "1"}), crlf({"NOT A HEADER", "1", "2", "3", "4", "5"}), "",
        std::string("SCHEMATIC\r\n<TEXT>\r\nnul\0after\r\n16\r\n1\r\n2\r\n", 39),
    };
    for (const std::string& text : texts) {
        const TLines whole = TLines::FromText(text);
        TSchModel want;
        const TLoadReport wantRep = DoLoad(whole, 0, want);
        const bool walkedAll = wantRep.Ok && SnapshotEnd(whole, 0) == whole.Count();
        for (std::size_t piece : {std::size_t{1}, std::size_t{5}, std::size_t{333}, std::size_t{1} << 20}) {
            TLineStream::TLimits lim;
            lim.Chunk = piece;
            TLineStream s(TPieces{text, piece}, lim);
            TSchModel got;
            got.TextList.emplace_back();   // whatever the model held goes
            bool tookAll = false;
            const TLoadReport rep = DoLoad(s, got, &tookAll);
            const std::string what = PrintToString(text.substr(0, 40)) + " piece " + std::to_string(piece);
            ASSERT_EQ(rep.Ok, wantRep.Ok) << what;
            EXPECT_EQ(rep.Message, wantRep.Message) << what;
            EXPECT_EQ(rep.PanelText, wantRep.PanelText) << what;
            EXPECT_EQ(rep.ShapeErrors, wantRep.ShapeErrors) << what;
            EXPECT_TRUE(got == want) << what;
            if (rep.Ok) {
                EXPECT_EQ(tookAll, walkedAll) << what;
            }
        }
    }
}

TEST(LineStream, BoundsEndTheText)
{
    TLineStream::TLimits lim;
    lim.MaxLine = 1000;
    lim.MaxBytes = 10000;
    lim.Chunk = 256;
    uint64_t served = 0;
    // An endless line: reading stops soon after the line cap.
    TLineStream endless([&](char* buf, std::size_t n) {
        std::fill_n(buf, n, 'x');
        served += n;
        return static_cast<int64_t>(n);
    }, lim);
    EXPECT_FALSE(endless.Has(1));
    EXPECT_EQ(endless.End(), TLineStream::TEnd::LongLine);
    EXPECT_LE(served, lim.MaxLine + 2 * lim.Chunk);

    // Endless short lines: the byte cap ends them, and the line it cut is dropped.
    const std::string unit = "12345\r\n";
    uint64_t pos = 0;
    TLineStream lines([&](char* buf, std::size_t n) {
        for (std::size_t k = 0; k < n; ++k)
            buf[k] = unit[(pos++) % unit.size()];
        return static_cast<int64_t>(n);
    }, lim);
    std::size_t count = 0;
    while (lines.Has(1)) {
        EXPECT_EQ(lines.Line(0), "12345");
        lines.Advance(1);
        ++count;
    }
    EXPECT_EQ(lines.End(), TLineStream::TEnd::Bytes);
    EXPECT_EQ(count, lim.MaxBytes / unit.size());
    EXPECT_EQ(lines.BytesRead(), lim.MaxBytes);

    // A read error: the lines before it stay readable, then the text ends.
    int calls = 0;
    TLineStream failing([&](char* buf, std::size_t n) -> int64_t {
        if (calls++ > 0)
            return -1;
        const std::string first = "a\r\nb\r\nc";
        std::copy(first.begin(), first.end(), buf);
        return static_cast<int64_t>(first.size());
    }, lim);
    ASSERT_TRUE(failing.Has(2));
    EXPECT_EQ(failing.Line(1), "b");
    EXPECT_FALSE(failing.Has(3));
    EXPECT_EQ(failing.End(), TLineStream::TEnd::Error);
}

// Every line a cursor confirmed with Has reads right, however far past the block at the
// cursor it lies: by text, as a keyword, as a number and as a run of numbers.
TEST(LineStream, EveryConfirmedLineReadsRight)
{
    std::vector<std::string> want;
    std::string text;
    for (int i = 0; i < 40; ++i) {
        want.push_back(i % 5 == 4 ? std::string(70 + i, 'w') : std::to_string(i * 1000 - 7));
        text += want.back() + "\r\n";
    }
    const auto check = [&](auto& src, std::size_t at, const std::string& what) {
        for (std::size_t k = 0; at + k < want.size(); ++k) {
            ASSERT_TRUE(src.Has(k + 1)) << what << k;
            const std::string& w = want[at + k];
            EXPECT_EQ(src.Line(k), w) << what << k;
            EXPECT_TRUE(src.LineIs(k, w)) << what << k;
            EXPECT_EQ(src.Number(k).Ok, w[0] != 'w') << what << k;
            if (w[0] != 'w') {
                EXPECT_EQ(src.Number(k).Value, std::stoi(w)) << what << k;
            }
            int32_t v[6];
            if (at + k + 6 <= want.size()) {
                ASSERT_TRUE(src.Has(k + 6)) << what << k;
                int fails = 0;
                for (std::size_t j = 0; j < 6; ++j)
                    fails += want[at + k + j][0] == 'w';
                EXPECT_EQ(src.Numbers(k, v), fails) << what << k;
            }
        }
        EXPECT_FALSE(src.Has(want.size() - at + 1)) << what;
    };
    const TLines lines = TLines::FromText(text);
    for (std::size_t at : {0u, 3u, 11u}) {
        schtext::TTextCursor whole(lines, at);
        check(whole, at, "whole text from " + std::to_string(at) + ", line ");
        for (std::size_t piece : {1u, 7u, 4096u}) {
            TLineStream::TLimits lim;
            lim.Chunk = 64;
            TLineStream s(TPieces{text, piece}, lim);
            ASSERT_TRUE(s.Has(at + 1));
            s.Advance(at);
            check(s, at, "stream in pieces of " + std::to_string(piece) + " from " + std::to_string(at) + ", line ");
        }
    }
}

} // namespace
