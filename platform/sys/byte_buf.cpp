/*
 * Implements copying, moving and growth for the buffer. A copy allocates only as much as the
 * source holds, unless the target already has that room. A move hands the array over and leaves
 * the source with no array, size 0 and capacity 0. Append at least doubles the capacity whenever
 * it runs out, so a run of appends costs amortised linear time.
 */
#include "platform/sys/byte_buf.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace sys {

TByteBuf::TByteBuf(const TByteBuf& other)
{
    *this = other;
}

TByteBuf& TByteBuf::operator=(const TByteBuf& other)
{
    if (this != &other) {
        // Emptied first so that Reserve, if it must grow, copies none of the old bytes that are
        // about to be overwritten.
        size_ = 0;
        SetSize(other.size_);
        if (size_ > 0)
            std::memcpy(at_.get(), other.at_.get(), size_);
    }
    return *this;
}

TByteBuf::TByteBuf(TByteBuf&& other) noexcept
    : at_(std::move(other.at_)), size_(std::exchange(other.size_, 0)), cap_(std::exchange(other.cap_, 0))
{
}

TByteBuf& TByteBuf::operator=(TByteBuf&& other) noexcept
{
    if (this != &other) {
        at_ = std::move(other.at_);
        size_ = std::exchange(other.size_, 0);
        cap_ = std::exchange(other.cap_, 0);
    }
    return *this;
}

void TByteBuf::Reserve(std::size_t n)
{
    if (n <= cap_)
        return;
    auto at = std::make_unique_for_overwrite<char[]>(n);
    if (size_ > 0)
        std::memcpy(at.get(), at_.get(), size_);
    at_ = std::move(at);
    cap_ = n;
}

void TByteBuf::SetSize(std::size_t n)
{
    Reserve(n);
    size_ = n;
}

void TByteBuf::Append(const char* p, std::size_t n)
{
    if (n == 0)
        return;
    // Tested as cap_ - size_ so that size_ + n cannot overflow in the comparison.
    if (n > cap_ - size_) {
        // Refuses any total past half the size range, so that size_ + n stays representable.
        if (n > ~std::size_t{0} / 2 - size_)
            throw std::bad_alloc();
        // Bytes of this buffer itself move with it.
        const bool own = at_ && p >= at_.get() && p < at_.get() + size_;
        // Reserve frees the old array, so a source inside it is kept as an offset and found again
        // in the new one.
        const std::size_t off = own ? static_cast<std::size_t>(p - at_.get()) : 0;
        // With size 10, capacity 16 and n 10, the new capacity is max(20, 32) = 32.
        Reserve(std::max(size_ + n, 2 * cap_));
        if (own)
            p = at_.get() + off;
    }
    std::memcpy(at_.get() + size_, p, n);
    size_ += n;
}

} // namespace sys
