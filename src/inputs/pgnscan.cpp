// The PGN tag scan: a block reader that touches move text only to find its line ends, run over ranges
// of a file in parallel where that pays, and the slow reference form of its rule.
#include "inputs/pgnscan.h"

#include "common/codepoint.h"
#include "common/fileidentity.h"
#include "common/textfile.h"
#include "pgn/lineloop.h"
#include "pgn/pgnbytes.h"

#include <QChar>
#include <QFile>
#include <QHash>
#include <QIODevice>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>

namespace enginenames {

namespace {

using pgn::BlankRun;
using pgn::isAsciiBlank;
using pgn::PatternSpace;
using pgn::skipBlanks;
using pgn::valueEnd;

const QRegularExpression &pgnTagPattern()
{
    static const QRegularExpression re(QStringLiteral("\\[(?:White|Black)\\s+\"(.+?)\"\\]"),
                                       QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

// The captured name of a tag that opens `trimmedLine`, untrimmed.
std::optional<QString> matchTag(const QString &trimmedLine)
{
    const QRegularExpressionMatch m = pgnTagPattern().match(trimmedLine, 0, QRegularExpression::NormalMatch,
                                                            QRegularExpression::AnchorAtOffsetMatchOption);
    if (!m.hasMatch()) return std::nullopt;
    return m.captured(1);
}

QStringList codePointSorted(const QSet<QString> &names)
{
    QStringList sorted(names.cbegin(), names.cend());
    codepoint::sort(sorted);
    return sorted;
}

enum class Verdict {
    NoMatch,  // the line opens no tag
    Match,    // the name is bytes [nameBegin, nameEnd)
    NeedMore, // the line is cut before the rule can decide
};

struct Decision {
    Verdict verdict = Verdict::NoMatch;
    qsizetype nameBegin = 0;
    qsizetype nameEnd = 0;
    // With NeedMore, what the held bytes may shrink to without changing the outcome: the leading
    // white space [0, leadEnd) can go, and the white space [runBegin, runEnd) after the tag word can
    // become one blank. So a line of blanks cut into many blocks is never held whole.
    qsizetype leadEnd = 0;
    qsizetype runBegin = 0;
    qsizetype runEnd = 0;
};

// Applies the tag rule to the line (or line start, when `complete` is false) held in [b, e), without
// decoding it. `resume` carries, from one call to the next on a growing line, where the search for the
// name's end resumes, counted from the opening quote; it starts at 0.
//
// Why this equals the full rule: QString::trimmed strips what QChar::isSpace calls white space, so
// the leading run is decoded one code point at a time and nothing else of the line is. The white
// space after the tag word is checked against the pattern's own \s. The opening quote is the first
// '"' after the tag word, since \s cannot match it; the name ends at the first '"' followed by ']'
// with at least one byte before it, since '.' matches all but LF. Those bytes are ASCII, and UTF-8
// decoding never joins an ASCII byte to its neighbours, so decoding the name with its closing quote
// gives the same characters as decoding the whole text.
Decision decide(const uchar *b, const uchar *e, bool complete, qsizetype &resume, PatternSpace &space)
{
    Decision d;
    const auto needMore = [&](const uchar *p) {
        if (complete) return Decision{};
        d.verdict = Verdict::NeedMore;
        if (d.runBegin == 0) d.leadEnd = p - b;
        return d;
    };
    const uchar *p = b;
    if (skipBlanks(p, e, [](char32_t cp) { return QChar::isSpace(cp); }) != BlankRun::Other) return needMore(p);
    if (*p != '[') return Decision{};
    d.leadEnd = p - b;

    const qsizetype avail = e - p;
    const char *word = avail > 1 && p[1] == 'B' ? "[Black" : "[White";
    const qsizetype compared = std::min<qsizetype>(avail, 6);
    if (std::memcmp(p, word, size_t(compared)) != 0) return Decision{};
    if (compared < 6) return needMore(p);
    p += 6;

    d.runBegin = p - b;
    const BlankRun run = skipBlanks(p, e, [&space](char32_t cp) { return space.contains(cp); });
    d.runEnd = p - b;
    if (run != BlankRun::Other) return needMore(p);
    if (*p != '"' || d.runEnd == d.runBegin) return Decision{};
    const uchar *open = p;

    const uchar *q = valueEnd(open, e, resume);
    if (!q) return needMore(e);
    d.verdict = Verdict::Match;
    d.nameBegin = open + 1 - b;
    d.nameEnd = q - b;
    return d;
}

// The tag rule as the block/line loop drives it; a line cut by the block end is held shrunk.
class PgnScanner : public rangescan::RangeScanner {
public:
    PgnScanner() = default;
    explicit PgnScanner(std::atomic<qint64> *scanned)
        : scanned(scanned)
    {
    }
    void feed(const uchar *data, qsizetype n) override
    {
        lines.feed(data, n);
        if (scanned) scanned->fetch_add(n, std::memory_order_relaxed);
    }
    void finish() override { lines.finish(); }
    // The names of every part, in code-point order: a name found in several ranges counts once.
    static QStringList names(const std::vector<std::unique_ptr<rangescan::RangeScanner>> &parts);

    // The rule's side of the loop.
    static constexpr bool SKIPS_MOVE_TEXT = true;
    void moveLine() {}
    void longLine() { ++longLines; }
    qint64 longLines = 0;
    bool line(const uchar *b, const uchar *e, bool complete, qsizetype &resume, QByteArray &keep);

private:
    void take(const uchar *b, const Decision &d);
    static void hold(const uchar *b, qsizetype n, const Decision &d, QByteArray &keep);

    std::atomic<qint64> *scanned = nullptr; // the bytes fed so far, for a progress display; null: not counted
    pgn::LineLoop<PgnScanner> lines{*this};
    PatternSpace space;
    QSet<QByteArray> rawNames; // names as bytes with their closing quote, decoded once at the end
};

bool PgnScanner::line(const uchar *b, const uchar *e, bool complete, qsizetype &resume, QByteArray &keep)
{
    const Decision d = decide(b, e, complete, resume, space);
    if (d.verdict == Verdict::NeedMore) {
        hold(b, e - b, d, keep);
        return false;
    }
    take(b, d);
    return true;
}

void PgnScanner::take(const uchar *b, const Decision &d)
{
    if (d.verdict != Verdict::Match) return;
    // The closing quote is kept with the name: decoding stops at an ASCII byte, so a cut sequence at
    // the name's end becomes U+FFFD as it does in the whole text (decodeUtf8 alone drops it).
    const char *name = reinterpret_cast<const char *>(b) + d.nameBegin;
    const qsizetype size = d.nameEnd + 1 - d.nameBegin;
    const QByteArray probe = QByteArray::fromRawData(name, size);
    if (!rawNames.contains(probe)) rawNames.insert(QByteArray(name, size));
}

// Keeps the undecided line start [b, b + n) for the next block, shrunk as `d` allows.
void PgnScanner::hold(const uchar *b, qsizetype n, const Decision &d, QByteArray &keep)
{
    const char *bytes = reinterpret_cast<const char *>(b);
    const bool shrinkRun = d.runEnd - d.runBegin > 1;
    if (d.leadEnd == 0 && !shrinkRun) {
        if (bytes != keep.constData()) keep = QByteArray(bytes, n);
        return;
    }
    QByteArray kept;
    if (shrinkRun) {
        kept.reserve(n - d.leadEnd - (d.runEnd - d.runBegin) + 1);
        kept.append(bytes + d.leadEnd, d.runBegin - d.leadEnd);
        kept.append(' ');
        kept.append(bytes + d.runEnd, n - d.runEnd);
    } else {
        kept = QByteArray(bytes + d.leadEnd, n - d.leadEnd);
    }
    keep = kept;
}

QStringList PgnScanner::names(const std::vector<std::unique_ptr<rangescan::RangeScanner>> &parts)
{
    QSet<QByteArray> raw;
    for (const std::unique_ptr<rangescan::RangeScanner> &part : parts)
        raw.unite(static_cast<PgnScanner &>(*part).rawNames);
    QSet<QString> all;
    for (const QByteArray &name : raw) all.insert(textfile::decodeUtf8(name).chopped(1).trimmed());
    return codePointSorted(all);
}

std::unique_ptr<rangescan::RangeScanner> makePgnScanner() { return std::make_unique<PgnScanner>(); }

Harvest harvestOf(const rangescan::Outcome &outcome)
{
    if (!outcome.ok()) return Harvest{{}, outcome.error};
    Harvest harvest{PgnScanner::names(outcome.parts), QString()};
    for (const std::unique_ptr<rangescan::RangeScanner> &part : outcome.parts)
        harvest.longLines += static_cast<PgnScanner &>(*part).longLines;
    return harvest;
}

} // namespace

Harvest pgnNames(QIODevice &device, qint64 chunkSize)
{
    rangescan::Outcome outcome;
    outcome.parts.push_back(makePgnScanner());
    outcome.error = rangescan::scanSequential(device, *outcome.parts.front(), chunkSize);
    return harvestOf(outcome);
}

Harvest pgnNamesFromFile(const QString &path, qint64 chunkSize)
{
    rangescan::Options options;
    options.blockSize = chunkSize;
    return pgnNamesFromFile(path, options);
}

Harvest pgnNamesFromFile(const QString &path, const rangescan::Options &options)
{
    return harvestOf(rangescan::scanFile(path, makePgnScanner, options));
}

Harvest pgnNamesSettled(const QString &path)
{
    return fileidentity::settled(path, [&path] { return pgnNamesFromFile(path); });
}

Harvest pgnNamesSettled(const QString &path, ScanControl &control)
{
    rangescan::Options options;
    options.stop = &control.stop;
    const rangescan::Factory make = [&control] { return std::make_unique<PgnScanner>(&control.scanned); };
    return fileidentity::settled(path, [&] {
        // A second pass, after a change, counts from the start again.
        control.scanned = 0;
        return harvestOf(rangescan::scanFile(path, make, options));
    });
}

Harvest pgnNamesInRanges(rangescan::Source &source, qint64 size, int ranges, int threads, qint64 chunkSize)
{
    return harvestOf(rangescan::scanRanges(source, size, makePgnScanner, ranges, threads, chunkSize));
}

QStringList pgnNamesReference(QByteArrayView bytes)
{
    const QString text = textfile::normaliseLineEnds(textfile::decodeUtf8(bytes));
    QSet<QString> found;
    for (const QStringView line : QStringView(text).split(u'\n')) {
        if (const std::optional<QString> name = matchTag(line.toString().trimmed())) found.insert(name->trimmed());
    }
    return codePointSorted(found);
}

} // namespace enginenames
