// The rating-text parser and the ± error estimate: pure functions over an already decoded text.
#include "results/ratingtext.h"

#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <string>

namespace ratingtext {

namespace {

// The ranking line:  ^\s*(\d+)\s+(.+?)\s*:\s*(-?[\d.]+)\s+([\d.]+)\s+(\d+)\s+(\d+)
// written so that it matches exactly the same records while staying linear on long blank runs:
// - every run that cannot give back characters to what follows is possessive;
// - inside the name a run of blanks is taken whole, since ending the name anywhere inside such a
//   run succeeds exactly when ending it at the run's start does;
// - the second branch is the one case where the plain pattern gives characters of the gap after the
//   rank back to the name: a name made only of blanks, directly followed by the colon. Its text
//   trims to nothing, so it is not captured.
// (*LF) fixes the line end to LF alone, so that `^` never matches after U+2028, NEL and the like.
const QRegularExpression &rankingLine()
{
    static const QRegularExpression re(
        QStringLiteral(R"((*LF)^\s*+(\d++)(?:(?>\s+)((?:(?>[^\S\n]+)|\S)+?)|\s\n*+[^\S\n]\s*+))"
                       R"(\s*+:\s*+(-?[\d.]++)\s++([\d.]++)\s++(\d++)\s++(\d++))"),
        QRegularExpression::UseUnicodePropertiesOption | QRegularExpression::MultilineOption);
    return re;
}

// Leading white space of a line, as the pattern's \s sees it.
const QRegularExpression &leadingSpace()
{
    static const QRegularExpression re(QStringLiteral(R"(\s*+)"), QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

// The decimal digits of any script as ASCII digits, the full stop kept. The pattern guarantees that
// only Nd digits and full stops arrive here; anything else (which would be a fault) refuses.
bool toAscii(QStringView text, std::string &out)
{
    out.clear();
    out.reserve(size_t(text.size()));
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t cp = text[i].unicode();
        if (QChar::isHighSurrogate(cp) && i + 1 < n && text[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (cp == U'.') {
            out.push_back('.');
            continue;
        }
        const int digit = QChar::digitValue(cp);
        if (digit < 0 || digit > 9) return false;
        out.push_back(char('0' + digit));
    }
    return true;
}

// A whole number written in digits; nothing when it does not fit the field.
std::optional<qint64> wholeNumber(QStringView text, std::string &buffer)
{
    if (!toAscii(text, buffer) || buffer.empty()) return std::nullopt;
    qint64 value = 0;
    const char *last = buffer.data() + buffer.size();
    const auto [end, ec] = std::from_chars(buffer.data(), last, value);
    if (ec != std::errc() || end != last) return std::nullopt;
    return value;
}

// A decimal text of digits with at most one full stop, either end allowed ("5." and ".5"); nothing
// for two full stops, a full stop alone, or a value beyond the double range.
std::optional<double> realNumber(QStringView text, std::string &buffer)
{
    if (!toAscii(text, buffer)) return std::nullopt;
    const size_t point = buffer.find('.');
    if (point != std::string::npos && buffer.find('.', point + 1) != std::string::npos) return std::nullopt;
    if (buffer.size() == (point == std::string::npos ? 0 : 1)) return std::nullopt;

    // from_chars reads the C locale's form whatever the user's locale, unlike strtod.
    double value = 0.0;
    const char *first = buffer.data();
    const char *last = first + buffer.size();
    const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::fixed);
    if (end != last) return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        // Without an exponent, out of range is an overflow exactly when the whole part is not zero;
        // otherwise the value is below the smallest double and reads as 0.
        const std::string whole = buffer.substr(0, point);
        if (whole.find_first_not_of('0') != std::string::npos) return std::nullopt;
        return 0.0;
    }
    if (ec != std::errc() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// The Elo: a real number as above with one optional leading minus sign; a zero written with the sign
// reads as plain 0.
std::optional<double> signedRealNumber(QStringView text, std::string &buffer)
{
    if (!text.startsWith(u'-')) return realNumber(text, buffer);
    const std::optional<double> magnitude = realNumber(text.sliced(1), buffer);
    if (!magnitude) return std::nullopt;
    return *magnitude == 0.0 ? 0.0 : -*magnitude;
}

// A text with lone surrogates (never produced by the decoder, but possible from elsewhere) with each
// of them turned into U+FFFD, so that the searches may skip their own validity check.
QString validUtf16(const QString &text)
{
    if (QStringView(text).isValidUtf16()) return text;
    QString copy = text;
    const qsizetype n = copy.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = copy.at(i);
        if (c.isHighSurrogate() && i + 1 < n && copy.at(i + 1).isLowSurrogate()) {
            ++i;
        } else if (c.isSurrogate()) {
            copy[i] = QChar::ReplacementCharacter;
        }
    }
    return copy;
}

} // namespace

QList<ResultRecord> parse(const QString &input)
{
    // Each search would otherwise check the whole text's validity again: quadratic over many lines.
    const QString text = validUtf16(input);
    const QRegularExpression::MatchOptions options =
        QRegularExpression::AnchorAtOffsetMatchOption | QRegularExpression::DontCheckSubjectStringMatchOption;
    QList<ResultRecord> records;
    const QRegularExpression &re = rankingLine();
    std::string buffer;
    const qsizetype n = text.size();
    qsizetype start = 0; // always a line start
    while (start < n) {
        const QRegularExpressionMatch m = re.match(text, start, QRegularExpression::NormalMatch, options);
        qsizetype resume = 0;
        if (m.hasMatch()) {
            const std::optional<qint64> rank = wholeNumber(m.capturedView(1), buffer);
            const std::optional<double> elo = signedRealNumber(m.capturedView(3), buffer);
            const std::optional<double> pts = realNumber(m.capturedView(4), buffer);
            const std::optional<qint64> played = wholeNumber(m.capturedView(5), buffer);
            const std::optional<qint64> pct = wholeNumber(m.capturedView(6), buffer);
            if (rank && elo && pts && played && pct) {
                records.append(ResultRecord{*rank, m.capturedView(2).trimmed().toString(), *elo, *pts, *played, *pct});
            }
            resume = m.capturedEnd(0);
        } else {
            // Every line start inside this line's leading white space reaches the same first
            // character and fails the same way, so the search goes on after the line holding it.
            resume = leadingSpace().match(text, start, QRegularExpression::NormalMatch, options).capturedEnd(0);
        }
        const qsizetype lineEnd = text.indexOf(u'\n', resume);
        if (lineEnd < 0) break;
        start = lineEnd + 1;
    }
    return records;
}

Notes notes(const QString &text)
{
    static const QLatin1String mark("(anchor)");
    static const QRegularExpression white(QStringLiteral("^\\s*White advantage:\\s*([+-]?[0-9]+(?:\\.[0-9]*)?)"));
    Notes out;
    for (const QStringView line : QStringView(text).split(u'\n')) {
        if (line.trimmed().endsWith(mark)) {
            const QList<ResultRecord> records = parse(line.toString());
            if (records.size() == 1) out.anchors.insert(records.constFirst().name);
        } else if (line.contains(u"White advantage:")) {
            const QRegularExpressionMatch m = white.match(line.toString());
            bool ok = false;
            const double value = m.hasMatch() ? m.captured(1).toDouble(&ok) : 0.0;
            if (ok && std::isfinite(value)) out.whiteAdvantage = value;
        }
    }
    return out;
}

std::optional<double> computeError(double pts, qint64 played)
{
    if (played <= 0) return std::nullopt;
    const double p = pts / double(played);
    // Written so that a p that is not a number also gives no estimate.
    if (!(p > 0.0 && p < 1.0)) return std::nullopt;
    return 400.0 * std::sqrt(p * (1.0 - p) / double(played));
}

} // namespace ratingtext
