// The byte-level pieces that both PGN scans (the engine names, the games of the head-to-head view)
// are made of: finding line ends in a block, stepping over them, checking a UTF-8 sequence as the
// decoder of textfile::decodeUtf8 reads it, the patterns' \s outside ASCII, and the end of a tag's
// quoted value. They work on raw bytes, so that move text is never decoded.
#pragma once

#include "pgn/asciiblank.h"
#include "pgn/lineend.h"

#include <QHash>
#include <QRegularExpression>
#include <QtGlobal>

#include <algorithm>
#include <cstring>
#include <optional>

namespace pgn {

// One UTF-8 sequence at `p` (whose first byte is not ASCII), in the strict form the decoder accepts:
// shortest form, no surrogates, at most U+10FFFF. Gives its length, 0 when it is not valid (the
// decoder turns it into U+FFFD), or -1 when `end` cuts a sequence that is valid so far.
inline int utf8Sequence(const uchar *p, const uchar *end, char32_t &cp)
{
    const uchar lead = *p;
    int len;
    uchar lo = 0x80, hi = 0xBF; // bounds of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        len = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        len = 3;
        cp = lead & 0x0F;
        if (lead == 0xE0) lo = 0xA0;
        if (lead == 0xED) hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        len = 4;
        cp = lead & 0x07;
        if (lead == 0xF0) lo = 0x90;
        if (lead == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    for (int i = 1; i < len; ++i) {
        if (p + i == end) return -1;
        const uchar c = p[i];
        if (c < (i == 1 ? lo : 0x80) || c > (i == 1 ? hi : 0xBF)) return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    return len;
}

// Where a run of white space stopped.
enum class BlankRun {
    End,   // at `e`: the held bytes are all white space
    Cut,   // at a UTF-8 sequence that `e` cuts
    Other, // at a byte that is no white space: ASCII, or a non-ASCII character (or bad byte) that is not
};

// Moves `p` over the white space at it in [p, e): the ASCII blanks, and the non-ASCII characters that
// `isSpace` accepts. The run decides by both that trimming (QChar::isSpace) and a pattern's \s agree.
template <typename IsSpace> inline BlankRun skipBlanks(const uchar *&p, const uchar *e, IsSpace isSpace)
{
    for (;;) {
        if (p == e) return BlankRun::End;
        const uchar c = *p;
        if (isAsciiBlank(c)) {
            ++p;
            continue;
        }
        if (c < 0x80) return BlankRun::Other;
        char32_t cp = 0;
        const int len = utf8Sequence(p, e, cp);
        if (len < 0) return BlankRun::Cut;
        if (len == 0 || !isSpace(cp)) return BlankRun::Other;
        p += len;
    }
}

// The patterns' \s for one non-ASCII code point, asked of the regular expression engine itself (its
// Unicode tables differ from QChar::isSpace, e.g. for U+180E) and remembered. Each scanner has its
// own, expression included: the ranges of a file are scanned on several threads at once, and a
// QRegularExpression is only reentrant.
class PatternSpace {
public:
    bool contains(char32_t cp)
    {
        const auto known = cache.constFind(cp);
        if (known != cache.cend()) return *known;
        return ask(cp);
    }

private:
    bool ask(char32_t cp);

    QHash<char32_t, bool> cache;
    std::optional<QRegularExpression> space;
};

// The line ends of one block, [data, end). A block without CR (asked once) is searched for LF alone
// with memchr, each LF searched again only once the scan has passed it; a block that holds a CR is
// searched for both bytes in one pass per line, rather than one memchr for each byte (a CR LF file
// would otherwise search every line twice).
class LineEnds {
public:
    LineEnds(const uchar *data, const uchar *end)
        : end(end)
        , hasCR(std::memchr(data, '\r', size_t(end - data)) != nullptr)
    {
    }
    // The first LF or CR at or after `p`, or the block's end.
    const uchar *from(const uchar *p)
    {
        if (hasCR) return firstLineEnd(p, end);
        if (!nextLF || nextLF < p) {
            const void *hit = std::memchr(p, '\n', size_t(end - p));
            nextLF = hit ? static_cast<const uchar *>(hit) : end;
        }
        return nextLF;
    }

private:
    const uchar *end;
    bool hasCR;
    const uchar *nextLF = nullptr; // the next LF at or after the scan, or `end`; null before the first search
};

// Moves `p` past the line end at `lineEnd` (an LF or a CR before `end`). Returns true when the block
// ends on that CR: an LF that opens the next block belongs to it.
inline bool stepOverLineEnd(const uchar *&p, const uchar *lineEnd, const uchar *end)
{
    if (*lineEnd == '\n') {
        p = lineEnd + 1;
        return false;
    }
    if (lineEnd + 1 == end) {
        p = end;
        return true;
    }
    p = lineEnd + (lineEnd[1] == '\n' ? 2 : 1);
    return false;
}

// Where the quoted value opened at `open` (its '"') ends in [open, e): the first '"' followed by ']'
// with at least one byte before it, as the patterns' "(.+?)"\] reads it ('.' takes any character of
// a line). nullptr when the held bytes do not tell yet; `resume` then says, from the opening quote,
// where the search goes on once the line has grown. It starts at 0.
inline const uchar *valueEnd(const uchar *open, const uchar *e, qsizetype &resume)
{
    const uchar *q = open + std::max<qsizetype>(resume, 2);
    for (;;) {
        if (q >= e) {
            resume = e - open;
            return nullptr;
        }
        q = static_cast<const uchar *>(std::memchr(q, '"', size_t(e - q)));
        if (!q) {
            resume = e - open;
            return nullptr;
        }
        if (q + 1 == e) {
            resume = q - open;
            return nullptr;
        }
        if (q[1] == ']') return q;
        ++q;
    }
}

} // namespace pgn
