#pragma once
// Masks of the bytes equal to one value, for the scanners of text lines: bit k is set when
// p[k] == c. With SSE2 sixteen bytes are compared at once; without it, one by one.
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace bytemask {

// The n bytes at p, n at most 64.
inline uint64_t EqualN(const char* p, std::size_t n, char c)
{
    uint64_t m = 0;
    for (std::size_t k = 0; k < n; ++k)
        m |= static_cast<uint64_t>(p[k] == c) << k;
    return m;
}

// The 16 bytes at p.
inline uint32_t Equal16(const char* p, char c)
{
#if defined(__SSE2__)
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(c))));
#else
    return static_cast<uint32_t>(EqualN(p, 16, c));
#endif
}

// The 64 bytes at p. Written out, so that masks of several bytes over the same 64 share
// their loads.
inline uint64_t Equal64(const char* p, char c)
{
    return uint64_t{Equal16(p, c)} | uint64_t{Equal16(p + 16, c)} << 16 | uint64_t{Equal16(p + 32, c)} << 32 |
           uint64_t{Equal16(p + 48, c)} << 48;
}

// The 64 bytes at p, or the n bytes when fewer are left.
inline uint64_t EqualUpTo64(const char* p, std::size_t n, char c)
{
    return n >= 64 ? Equal64(p, c) : EqualN(p, n, c);
}

} // namespace bytemask
