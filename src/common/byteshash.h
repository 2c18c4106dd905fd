// A fast 64-bit hash of a byte string, for the scans' tables: eight bytes at a time, each word mixed by
// a multiply, the tail read as a shorter word. Not for anything that must resist chosen inputs.
#pragma once

#include <QtGlobal>

#include <cstddef>
#include <cstring>

namespace byteshash {

inline quint64 of(const char *bytes, size_t size)
{
    quint64 h = 0x9E3779B97F4A7C15ull ^ size;
    const auto mix = [&h](quint64 word) {
        h = (h ^ word) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    };
    size_t at = 0;
    for (; at + 8 <= size; at += 8) {
        quint64 word;
        std::memcpy(&word, bytes + at, 8);
        mix(word);
    }
    if (at < size) {
        quint64 word = 0;
        std::memcpy(&word, bytes + at, size - at);
        mix(word);
    }
    return h * 0xC4CEB9FE1A85EC53ull;
}

} // namespace byteshash
