#include "schematic/core/records.h"

#include <algorithm>

#if defined(__linux__)
#include <sys/mman.h>
#endif

TNodePool::TNodePool(std::size_t size, std::size_t align)
    : size_((std::max(size, sizeof(void*)) + align - 1) / align * align)
{
}

namespace {
constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kHugeFrom = std::size_t{256} << 10;
constexpr std::size_t kKeepResident = std::size_t{8} << 20;

// Only advice: the system may back the block with huge pages.
void AdviseHugePages(void* p, std::size_t n)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    ::madvise(p, n, MADV_HUGEPAGE);
#else
    (void)p;
    (void)n;
#endif
}
} // namespace

TNodePool::~TNodePool()
{
    for (const TChunk& c : chunks_)
        OSTRIN_UNPOISON(c.At.get(), c.Bytes);
}

void TNodePool::Grow()
{
    // An emptied pool fills its chunks again before it asks for more.
    if (used_ < chunks_.size()) {
        const TChunk& c = chunks_[used_++];
        next_ = c.At.get();
        end_ = next_ + c.Bytes / size_ * size_;
        return;
    }
    // Chunks double from 64 blocks while they are small. From 256 KB on each is one huge
    // page, aligned to it, that the system is asked to back as one: walking the records of a
    // large drawing then takes a TLB entry per 2 MB instead of per 4 KB, and filling a chunk
    // one page fault. Doubling on up to 2 MB would leave the first few MB of every large
    // pool in small pages, and a redraw walks them all.
    TChunk c;
    c.Bytes = (std::size_t{64} * size_) << std::min<std::size_t>(chunks_.size(), 20);
    const bool huge = c.Bytes >= kHugeFrom;
    const std::size_t align = huge ? kHugePage : __STDCPP_DEFAULT_NEW_ALIGNMENT__;
    if (huge)
        c.Bytes = kHugePage;
    c.At = std::unique_ptr<char, TChunk::TFree>(static_cast<char*>(::operator new(c.Bytes, std::align_val_t(align))),
                                                TChunk::TFree{align});
    if (huge)
        AdviseHugePages(c.At.get(), c.Bytes);
    OSTRIN_POISON(c.At.get(), c.Bytes);
    next_ = c.At.get();
    end_ = next_ + c.Bytes / size_ * size_;
    held_ += c.Bytes;
    chunks_.push_back(std::move(c));
    ++used_;
}

void TNodePool::Restart()
{
    // The first few MB stay for the next drawing (an undo of a small one empties the pool
    // every time); the chunks of a large drawing are freed.
    std::size_t kept = 0, keep = 0;
    while (keep < chunks_.size() && kept + chunks_[keep].Bytes <= kKeepResident)
        kept += chunks_[keep++].Bytes;
    for (std::size_t i = keep; i < chunks_.size(); ++i)
        OSTRIN_UNPOISON(chunks_[i].At.get(), chunks_[i].Bytes);
    chunks_.resize(keep);
    held_ = kept;
    for (const TChunk& c : chunks_)
        OSTRIN_POISON(c.At.get(), c.Bytes);
    used_ = 0;
    free_ = nullptr;
    next_ = end_ = nullptr;
}

std::string StoredText(std::string_view s)
{
    std::string out;
    out.reserve(std::min(s.size(), MaxTextLen));
    for (char c : s) {
        if (out.size() >= MaxTextLen)
            break;
        if (c == '\r' || c == '\n' || c == '\0')
            continue;
        out.push_back(c);
    }
    return out;
}

void TSchModel::EraseMem()
{
    for (TCompRec& c : CompList) {
        c.Shapes.clear();
        c.Texts.clear();
    }
    CompList.clear();
    ShapeList.clear();
    TextList.clear();
}
