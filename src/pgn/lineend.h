// The first line end in a run of bytes (LF or CR, found in one pass 16 bytes at a time) and the longest
// line a reader holds. Plain C++, so that the bundled calculator's reader shares them with the window's
// scans.
#pragma once

#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pgn {

// The longest line that a reader holds, its line end not counted: the window's scans and the bundled
// calculator skip the same lines.
inline constexpr long long MAX_LINE_BYTES = 1LL << 20;

// The first LF or CR in [p, end), or `end`; for bytes of either signedness.
template <typename Byte> inline const Byte *firstLineEnd(const Byte *p, const Byte *end)
{
    static_assert(sizeof(Byte) == 1 && std::is_integral_v<Byte>, "a byte type");
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)));
        if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    while (p != end && *p != '\n' && *p != '\r') ++p;
    return p;
}

} // namespace pgn
