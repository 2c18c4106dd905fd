// Reading and writing the anchors file: the CSV line reader, the whole-file reader and the writer.
#include "anchors/anchorsfile.h"

#include "anchors/elotext.h"
#include "common/textfile.h"

namespace anchorsfile {

namespace {

constexpr QChar QUOTE = u'"';
constexpr QChar COMMA = u',';

// Strips every `c` from both ends of `s`.
QStringView stripAll(QStringView s, QChar c)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && s.at(begin) == c) ++begin;
    while (end > begin && s.at(end - 1) == c) --end;
    return s.sliced(begin, end - begin);
}

// The Elo field as the error message shows it: trimmed, and cut short so a runaway field cannot fill
// the message box.
QString shownField(QStringView field)
{
    constexpr qsizetype MAX_SHOWN = 40;
    QStringView t = field.trimmed();
    if (t.size() <= MAX_SHOWN) return t.toString();
    qsizetype cut = MAX_SHOWN;
    if (t.at(cut - 1).isHighSurrogate()) --cut;
    return t.first(cut).toString() + QChar(0x2026);
}

} // namespace

QStringList splitCsvLine(QStringView line)
{
    QStringList fields;
    const qsizetype n = line.size();
    qsizetype i = 0;
    while (true) {
        QString field;
        if (i < n && line.at(i) == QUOTE) {
            ++i;
            while (i < n) {
                if (line.at(i) == QUOTE) {
                    if (i + 1 < n && line.at(i + 1) == QUOTE) {
                        field.append(QUOTE);
                        i += 2;
                        continue;
                    }
                    ++i; // the closing quote
                    break;
                }
                field.append(line.at(i++));
            }
        }
        // What precedes the next comma belongs to the field as it is: all of an unquoted field, and
        // whatever follows the closing quote of a quoted one.
        const qsizetype comma = line.indexOf(COMMA, i);
        const qsizetype stop = comma < 0 ? n : comma;
        field.append(line.sliced(i, stop - i));
        i = stop;
        fields.append(field);
        if (i >= n) break;
        ++i; // past the comma; a comma at the very end still opens one more, empty, field
    }
    return fields;
}

ReadResult readAnchors(QStringView text)
{
    ReadResult result;
    // The file reader has normalised line ends already; doing it here too keeps any caller safe.
    const QString normalised = textfile::normaliseLineEnds(text.toString());
    int lineNumber = 0;
    for (QStringView rawLine : QStringView(normalised).split(u'\n')) {
        ++lineNumber;
        const QStringView line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        const QStringList fields = splitCsvLine(line);
        if (fields.size() < 2) continue;
        const QStringView name = stripAll(stripAll(QStringView(fields.at(0)).trimmed(), QUOTE), u'\'');
        const std::optional<qint64> elo = eloFromText(fields.at(1));
        if (!elo) {
            ReadResult failed;
            failed.failedLine = lineNumber;
            failed.error =
                QStringLiteral("line %1: Elo \"%2\" is not a number").arg(lineNumber).arg(shownField(fields.at(1)));
            return failed;
        }
        result.anchors.append(Anchor{name.toString(), *elo});
    }
    return result;
}

ReadResult readAnchors(QByteArrayView bytes) { return readAnchors(QStringView(textfile::decodeUtf8(bytes))); }

QByteArray writeAnchors(const AnchorList &anchors)
{
    QString text;
    for (const Anchor &anchor : anchors) {
        text.append(QUOTE);
        text.append(anchor.name);
        text.append(QStringLiteral("\", "));
        text.append(QString::number(anchor.elo));
        text.append(u'\n');
    }
    return text.toUtf8();
}

} // namespace anchorsfile
