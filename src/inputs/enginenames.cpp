// The PGN tag scan (a block reader that touches move text only to find its line ends) and the
// rating-text name scan.
#include "inputs/enginenames.h"

#include "common/codepoint.h"
#include "common/textfile.h"

#include <QChar>
#include <QFile>
#include <QIODevice>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <optional>

namespace enginenames {

namespace {

const QRegularExpression &pgnTagPattern()
{
    static const QRegularExpression re(QStringLiteral("\\[(?:White|Black)\\s+\"(.+?)\"\\]"),
                                       QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

const QRegularExpression &ratingNamePattern()
{
    static const QRegularExpression re(QStringLiteral("^\\s*\\d+\\s+(.+?)\\s*:"),
                                       QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

// The captured name of a tag that opens `trimmedLine`, untrimmed.
std::optional<QString> matchTag(const QString &trimmedLine)
{
    const QRegularExpressionMatch m = pgnTagPattern().match(
        trimmedLine, 0, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
    if (!m.hasMatch()) return std::nullopt;
    return m.captured(1);
}

// The white space that both QString::trimmed and the pattern's \s agree on within ASCII.
inline bool isAsciiSpace(uchar c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

// One UTF-8 sequence at `p` (whose first byte is not ASCII), in the strict form the decoder accepts:
// shortest form, no surrogates, at most U+10FFFF. Gives its length, 0 when it is not valid (the
// decoder turns it into U+FFFD), or -1 when `end` cuts a sequence that is valid so far.
int utf8Sequence(const uchar *p, const uchar *end, char32_t &cp)
{
    const uchar lead = *p;
    int len;
    uchar lo = 0x80, hi = 0xBF;  // bounds of the second byte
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

enum class Verdict {
    NoMatch,   // the line opens no tag
    Match,     // a tag in the plain form: the name is bytes [nameBegin, nameEnd)
    Slow,      // non-ASCII between the tag word and the quote: the pattern decides on bytes [0, prefixEnd)
    NeedMore,  // the line is cut before the rule can decide
};

struct Decision {
    Verdict verdict = Verdict::NoMatch;
    qsizetype nameBegin = 0;
    qsizetype nameEnd = 0;
    qsizetype prefixEnd = 0;
};

// Applies the tag rule to the line (or line start, when `complete` is false) held in [b, e), without
// decoding it. `searchFrom` carries, from one call to the next on a growing line, the offset where the
// search for the closing quote and bracket resumes; it starts at 0.
//
// Why this equals the full rule: QString::trimmed strips what QChar::isSpace calls white space, so
// the leading run is decoded one code point at a time and nothing else of the line is. The opening
// quote is the first '"' after the tag word, since \s cannot match it; the name ends at the first
// '"' followed by ']' with at least one byte before it, since '.' matches all but LF. Those bytes are
// ASCII, and UTF-8 decoding never joins an ASCII byte to its neighbours, so decoding the name alone
// gives the same characters as decoding the whole text. Only a non-ASCII byte in the white space
// after the tag word needs the regular expression, whose \s differs from QChar::isSpace (U+180E).
Decision decide(const uchar *b, const uchar *e, bool complete, qsizetype &searchFrom)
{
    const Decision noMatch;
    const Decision needMore{complete ? Verdict::NoMatch : Verdict::NeedMore};
    const uchar *p = b;
    for (;;) {
        if (p == e) return needMore;
        const uchar c = *p;
        if (isAsciiSpace(c)) {
            ++p;
            continue;
        }
        if (c < 0x80) break;
        char32_t cp = 0;
        const int len = utf8Sequence(p, e, cp);
        if (len < 0) return needMore;
        if (len == 0 || !QChar::isSpace(cp)) return noMatch;
        p += len;
    }
    if (*p != '[') return noMatch;

    const qsizetype avail = e - p;
    const char *word = avail > 1 && p[1] == 'B' ? "[Black" : "[White";
    const qsizetype compared = std::min<qsizetype>(avail, 6);
    if (std::memcmp(p, word, size_t(compared)) != 0) return noMatch;
    if (compared < 6) return needMore;
    p += 6;

    bool asciiSpace = false;
    bool nonAscii = false;
    for (;; ++p) {
        if (p == e) return needMore;
        if (isAsciiSpace(*p)) {
            asciiSpace = true;
        } else if (*p >= 0x80) {
            nonAscii = true;
        } else {
            break;
        }
    }
    if (*p != '"' || !(asciiSpace || nonAscii)) return noMatch;
    const uchar *open = p;

    const uchar *q = std::max(open + 2, b + searchFrom);
    for (;;) {
        if (q >= e) {
            searchFrom = e - b;
            return needMore;
        }
        q = static_cast<const uchar *>(std::memchr(q, '"', size_t(e - q)));
        if (!q) {
            searchFrom = e - b;
            return needMore;
        }
        if (q + 1 == e) {
            searchFrom = q - b;
            return needMore;
        }
        if (q[1] == ']') break;
        ++q;
    }
    Decision found;
    found.verdict = nonAscii ? Verdict::Slow : Verdict::Match;
    found.nameBegin = open + 1 - b;
    found.nameEnd = q - b;
    found.prefixEnd = q + 2 - b;
    return found;
}

// The scan's state between blocks: a line cut by the block end is either being skipped (already
// decided) or held in `pending` until the rule can decide.
class PgnScanner {
public:
    void feed(const uchar *data, qsizetype n);
    void finish();
    QStringList names() const;

private:
    void take(const uchar *b, const Decision &d);
    void advance(const uchar *&p, const uchar *lineEnd, const uchar *end);

    QByteArray pending;
    bool havePending = false;
    bool skipping = false;
    bool afterCR = false;  // the last block ended with CR: an LF opening the next one belongs to it
    qsizetype searchFrom = 0;
    QSet<QByteArray> rawNames;  // names as bytes with their closing quote, decoded once at the end
    QSet<QString> slowNames;
};

void PgnScanner::take(const uchar *b, const Decision &d)
{
    if (d.verdict == Verdict::Match) {
        // The closing quote is kept with the name: decoding stops at an ASCII byte, so a cut sequence
        // at the name's end becomes U+FFFD as it does in the whole text (decodeUtf8 alone drops it).
        const char *name = reinterpret_cast<const char *>(b) + d.nameBegin;
        const qsizetype size = d.nameEnd + 1 - d.nameBegin;
        const QByteArray probe = QByteArray::fromRawData(name, size);
        if (!rawNames.contains(probe)) rawNames.insert(QByteArray(name, size));
    } else if (d.verdict == Verdict::Slow) {
        const QString line = textfile::decodeUtf8(QByteArrayView(b, d.prefixEnd)).trimmed();
        if (const std::optional<QString> name = matchTag(line)) slowNames.insert(name->trimmed());
    }
}

void PgnScanner::advance(const uchar *&p, const uchar *lineEnd, const uchar *end)
{
    if (*lineEnd == '\n') {
        p = lineEnd + 1;
    } else if (lineEnd + 1 == end) {
        afterCR = true;
        p = end;
    } else {
        p = lineEnd + (lineEnd[1] == '\n' ? 2 : 1);
    }
}

void PgnScanner::feed(const uchar *data, qsizetype n)
{
    const uchar *p = data;
    const uchar *const end = data + n;
    if (afterCR) {
        afterCR = false;
        if (p < end && *p == '\n') ++p;
    }

    // The next LF and the next CR at or after the scan position, each searched again only once the
    // scan has passed it; an LF-only file thus looks for CR once per block.
    qsizetype nextLF = -1;
    qsizetype nextCR = -1;
    auto lineEndFrom = [&](const uchar *from) {
        const qsizetype at = from - data;
        if (nextLF < at) {
            const void *hit = std::memchr(from, '\n', size_t(end - from));
            nextLF = hit ? static_cast<const uchar *>(hit) - data : n;
        }
        if (nextCR < at) {
            const void *hit = std::memchr(from, '\r', size_t(end - from));
            nextCR = hit ? static_cast<const uchar *>(hit) - data : n;
        }
        return data + std::min(nextLF, nextCR);
    };

    if (skipping && p < end) {
        const uchar *le = lineEndFrom(p);
        if (le == end) return;
        skipping = false;
        advance(p, le, end);
    }
    if (havePending && p < end) {
        const uchar *le = lineEndFrom(p);
        pending.append(reinterpret_cast<const char *>(p), le - p);
        const uchar *b = reinterpret_cast<const uchar *>(pending.constData());
        const Decision d = decide(b, b + pending.size(), le != end, searchFrom);
        if (d.verdict == Verdict::NeedMore) return;
        take(b, d);
        pending.clear();
        havePending = false;
        if (le == end) {
            skipping = true;
            return;
        }
        advance(p, le, end);
    }

    while (p < end) {
        const uchar *le = lineEndFrom(p);
        const uchar c = *p;
        // Move text and most tags: an ASCII first byte that is neither white space nor '['.
        const bool cannotOpen = c < 0x80 && c != '[' && !isAsciiSpace(c);
        if (le == end) {
            if (cannotOpen) {
                skipping = true;
                return;
            }
            searchFrom = 0;
            const Decision d = decide(p, end, false, searchFrom);
            if (d.verdict == Verdict::NeedMore) {
                pending = QByteArray(reinterpret_cast<const char *>(p), end - p);
                havePending = true;
            } else {
                take(p, d);
                skipping = true;
            }
            return;
        }
        if (!cannotOpen) {
            qsizetype from = 0;
            take(p, decide(p, le, true, from));
        }
        advance(p, le, end);
    }
}

void PgnScanner::finish()
{
    if (havePending) {
        const uchar *b = reinterpret_cast<const uchar *>(pending.constData());
        take(b, decide(b, b + pending.size(), true, searchFrom));
        pending.clear();
        havePending = false;
    }
}

QStringList PgnScanner::names() const
{
    QSet<QString> all = slowNames;
    for (const QByteArray &raw : rawNames) all.insert(textfile::decodeUtf8(raw).chopped(1).trimmed());
    QStringList sorted(all.cbegin(), all.cend());
    codepoint::sort(sorted);
    return sorted;
}

} // namespace

Harvest pgnNames(QIODevice &device, qint64 chunkSize)
{
    chunkSize = std::max<qint64>(chunkSize, 1);
    QByteArray buffer(qsizetype(chunkSize), Qt::Uninitialized);
    PgnScanner scanner;
    for (;;) {
        const qint64 n = device.read(buffer.data(), chunkSize);
        if (n < 0) return Harvest{{}, device.errorString()};
        if (n == 0) {
            if (device.isSequential() && !device.atEnd() && device.waitForReadyRead(-1)) continue;
            break;
        }
        scanner.feed(reinterpret_cast<const uchar *>(buffer.constData()), qsizetype(n));
    }
    scanner.finish();
    return Harvest{scanner.names(), QString()};
}

Harvest pgnNamesFromFile(const QString &path, qint64 chunkSize)
{
    QFile file(path);
    // Unbuffered: the blocks go straight from the file into the scan's buffer.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return Harvest{{}, file.errorString()};
    return pgnNames(file, chunkSize);
}

QStringList pgnNamesReference(QByteArrayView bytes)
{
    const QString text = textfile::normaliseLineEnds(textfile::decodeUtf8(bytes));
    QSet<QString> found;
    for (const QStringView line : QStringView(text).split(u'\n')) {
        if (const std::optional<QString> name = matchTag(line.toString().trimmed())) found.insert(name->trimmed());
    }
    QStringList sorted(found.cbegin(), found.cend());
    codepoint::sort(sorted);
    return sorted;
}

QStringList ratingNames(const QString &text)
{
    QStringList names;
    const QString normalised = textfile::normaliseLineEnds(text);
    for (const QStringView line : QStringView(normalised).split(u'\n')) {
        const QRegularExpressionMatch m = ratingNamePattern().match(line);
        if (m.hasMatch()) names.append(m.captured(1).trimmed());
    }
    return names;
}

Harvest ratingNamesFromFile(const QString &path)
{
    const textfile::ReadResult read = textfile::readWhole(path);
    if (!read.ok()) return Harvest{{}, read.error};
    return Harvest{ratingNames(read.text), QString()};
}

} // namespace enginenames
