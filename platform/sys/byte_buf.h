#pragma once
// A growable byte buffer for file text. Unlike std::string it never fills new room with
// zeros: a read or a writer fills it next, and for a large file that pass would cost as
// much as the read itself.
#include <cstddef>
#include <memory>
#include <string_view>

namespace sys {

class TByteBuf {
public:
    TByteBuf() = default;
    TByteBuf(const TByteBuf& other);
    TByteBuf& operator=(const TByteBuf& other);
    // The buffer moved from is left empty.
    TByteBuf(TByteBuf&& other) noexcept;
    TByteBuf& operator=(TByteBuf&& other) noexcept;
    ~TByteBuf() = default;

    char* data() { return at_.get(); }
    const char* data() const { return at_.get(); }
    std::size_t size() const { return size_; }
    std::size_t capacity() const { return cap_; }
    bool empty() const { return size_ == 0; }
    std::string_view View() const { return {at_.get(), size_}; }

    // Capacity for n bytes at least; the bytes held stay. Throws std::bad_alloc.
    void Reserve(std::size_t n);
    // Size n; bytes past the old size are undefined until written.
    void SetSize(std::size_t n);
    void Append(const char* p, std::size_t n);
    void Append(std::string_view s) { Append(s.data(), s.size()); }
    // Size 0; the room stays.
    void Clear() { size_ = 0; }

private:
    std::unique_ptr<char[]> at_;
    std::size_t size_ = 0;
    std::size_t cap_ = 0;
};

} // namespace sys
