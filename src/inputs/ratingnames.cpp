// The rating-text name scan: the names of a ranking, in file order.
#include "inputs/ratingnames.h"

#include "common/textfile.h"
#include "pgn/asciiblank.h"

#include <QRegularExpression>

#include <optional>

namespace enginenames {

namespace {

using pgn::isAsciiBlank;

// The rating-name rule is ^\s*\d+\s+(.+?)\s*: on one line. Run as written, its lazy name and the
// blanks before the colon try every split of a long run of blanks, so a line of a rank, a name and a
// long run of blanks without a colon takes time that grows with the square of the run. This form gives
// the same names in linear time:
//  - with a colon after the first character past the rank's blanks, the name runs from that
//    character to the blanks before the first such colon (group 1);
//  - else, when that character is itself the colon and the rank is followed by two blanks or more,
//    the lazy name is the last blank (group 2), which trims to the empty name.
// The fuzz target and the tests compare it with the plain form.
const QRegularExpression &ratingNamePattern()
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*+\\d++(?:\\s++(\\S(?:[^\\s:]++|\\s++(?=[^\\s:]))*+)\\s*+:|\\s\\s*?(\\s):)"),
        QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

// The rating-name rule decided by hand where only ASCII decides it: a rating text of thousands of
// lines is harvested at start-up, and a regular-expression match costs far more than the scan.
// `unsure` comes back set when a character outside ASCII stands where white space, a digit or the
// name's run to its colon decide, and the pattern must judge the line.
std::optional<QString> scanRatingName(QStringView line, bool &unsure)
{
    unsure = false;
    const qsizetype end = line.size();
    qsizetype i = 0;
    const auto undecided = [&](qsizetype at) { return at < end && line[at].unicode() >= 0x80; };
    const auto giveUp = [&unsure] {
        unsure = true;
        return std::optional<QString>();
    };
    while (i < end && isAsciiBlank(line[i].unicode())) ++i;
    if (undecided(i)) return giveUp();
    const qsizetype digits = i;
    while (i < end && line[i] >= u'0' && line[i] <= u'9') ++i;
    if (undecided(i)) return giveUp();
    if (i == digits || i == end || !isAsciiBlank(line[i].unicode())) return std::nullopt;
    const qsizetype blanks = i;
    while (i < end && isAsciiBlank(line[i].unicode())) ++i;
    if (undecided(i)) return giveUp();
    if (i == end) return std::nullopt;
    const qsizetype start = i; // an ASCII character that is not white space
    qsizetype colon = start + 1;
    while (colon < end && line[colon] != u':') {
        if (line[colon].unicode() >= 0x80) return giveUp();
        ++colon;
    }
    if (colon == end) {
        // The name may be the last blank before a colon that opens the rest of the line.
        if (line[start] == u':' && start - blanks >= 2) return line.mid(start - 1, 1).toString();
        return std::nullopt;
    }
    qsizetype stop = colon;
    while (stop > start + 1 && isAsciiBlank(line[stop - 1].unicode())) --stop;
    return line.mid(start, stop - start).toString();
}

// The captured name of the rating-name rule in `line`, untrimmed, if the line has one.
std::optional<QString> matchRatingName(QStringView line)
{
    bool unsure = false;
    std::optional<QString> scanned = scanRatingName(line, unsure);
    if (!unsure) return scanned;
    const QRegularExpressionMatch m = ratingNamePattern().match(line);
    if (!m.hasMatch()) return std::nullopt;
    return m.capturedStart(1) >= 0 ? m.captured(1) : m.captured(2);
}

} // namespace

QStringList ratingNames(const QString &text)
{
    QStringList names;
    const QString normalised = textfile::normaliseLineEnds(text);
    for (const QStringView line : QStringView(normalised).split(u'\n')) {
        if (const std::optional<QString> name = matchRatingName(line)) names.append(name->trimmed());
    }
    return names;
}

Harvest ratingNamesFromFile(const QString &path)
{
    const textfile::ReadResult read = textfile::readWhole(path, textfile::READ_LIMIT);
    if (!read.ok()) return Harvest{{}, read.error};
    return Harvest{ratingNames(read.text), QString()};
}

} // namespace enginenames
