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

namespace {

struct Field {
    QString text;
    // The field is a closed quoted text followed by white space at most; `quoted` is then exactly what
    // stood between the quotes, "" read as one.
    bool exact = false;
    QString quoted;
};

QList<Field> splitFields(QStringView line)
{
    QList<Field> fields;
    const qsizetype n = line.size();
    qsizetype i = 0;
    while (true) {
        Field field;
        bool closed = false;
        const bool quoted = i < n && line.at(i) == QUOTE;
        if (quoted) {
            ++i;
            while (i < n) {
                if (line.at(i) == QUOTE) {
                    if (i + 1 < n && line.at(i + 1) == QUOTE) {
                        field.text.append(QUOTE);
                        i += 2;
                        continue;
                    }
                    ++i; // the closing quote
                    closed = true;
                    break;
                }
                field.text.append(line.at(i++));
            }
        }
        // What precedes the next comma belongs to the field as it is: all of an unquoted field, and
        // whatever follows the closing quote of a quoted one.
        const qsizetype comma = line.indexOf(COMMA, i);
        const qsizetype stop = comma < 0 ? n : comma;
        const QStringView rest = line.sliced(i, stop - i);
        field.exact = quoted && closed && rest.trimmed().isEmpty();
        if (field.exact) field.quoted = field.text;
        field.text.append(rest);
        i = stop;
        fields.append(field);
        if (i >= n) break;
        ++i; // past the comma; a comma at the very end still opens one more, empty, field
    }
    return fields;
}

} // namespace

QStringList splitCsvLine(QStringView line)
{
    QStringList texts;
    for (const Field &field : splitFields(line)) texts.append(field.text);
    return texts;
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
        const QList<Field> fields = splitFields(line);
        if (fields.size() < 2) continue;
        // A name written between quotes, as the writer writes it, is taken exactly; only a hand-written
        // name is trimmed and stripped of the quotes around it.
        const Field &first = fields.at(0);
        const QStringView name = first.exact ? QStringView(first.quoted)
                                             : stripAll(stripAll(QStringView(first.text).trimmed(), QUOTE), u'\'');
        const std::optional<qint64> elo = eloFromText(fields.at(1).text);
        if (!elo) {
            ReadResult failed;
            failed.failedLine = lineNumber;
            failed.error = QStringLiteral("line %1: Elo \"%2\" is not a number")
                               .arg(lineNumber)
                               .arg(shownField(fields.at(1).text));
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
        QString name = anchor.name;
        name.replace(QUOTE, QStringLiteral("\"\""));
        text.append(QUOTE);
        text.append(name);
        text.append(QStringLiteral("\", "));
        text.append(QString::number(anchor.elo));
        text.append(u'\n');
    }
    return text.toUtf8();
}

} // namespace anchorsfile
