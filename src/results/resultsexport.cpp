// The CSV and aligned-text writers of the results export.
#include "results/resultsexport.h"

#include "common/csvguard.h"
#include "common/textfile.h"

#include <QIODevice>

namespace resultsexport {

namespace {

void appendCsvText(QString &out, const QString &cell)
{
    // The guard comes first so that whatever it adds lies inside the quotes. A cell B "x", 2 then
    // becomes "B ""x"", 2".
    const QString field = csvguard::guarded(cell);
    const bool quote = field.contains(u',') || field.contains(u'"') || field.contains(u'\r') || field.contains(u'\n');
    if (!quote) {
        out += field;
        return;
    }
    out += u'"';
    QString doubled = field;
    doubled.replace(u'"', QStringLiteral("\"\""));
    out += doubled;
    out += u'"';
}

void appendCsvRecord(QString &out, const QStringList &fields)
{
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0) out += u',';
        appendCsvText(out, fields.at(i));
    }
    out += QStringLiteral("\r\n");
}

QString alignedLine(const QStringList &fields)
{
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0) line += QStringLiteral("  ");
        const QString &text = fields.at(i);
        // Padding goes in front, so texts line up at the right: 2700.0 in a width of 8 gets two
        // spaces. A longer text is not cut but pushes the rest of its line along; a field past the
        // last column has width 0.
        const qsizetype width = i < ranking::COLUMN_COUNT ? alignedWidth(ranking::Column(i)) : 0;
        const qsizetype pad = width - codePointCount(text);
        if (pad > 0) line += QString(pad, u' ');
        line += text;
    }
    return line;
}

} // namespace

bool isCsvPath(const QString &path) { return path.endsWith(QStringLiteral(".csv"), Qt::CaseSensitive); }

qsizetype codePointCount(QStringView text)
{
    // Starts from the UTF-16 units and takes one off for each surrogate pair: a letter, a pair and
    // a letter are 4 units and give 3. A lone surrogate counts as one.
    qsizetype count = text.size();
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i].isHighSurrogate() && text[i + 1].isLowSurrogate()) {
            --count;
            ++i;
        }
    }
    return count;
}

QByteArray csv(const QStringList &headers, const QList<QStringList> &rows)
{
    QString out;
    appendCsvRecord(out, headers);
    for (const QStringList &row : rows) appendCsvRecord(out, row);
    return out.toUtf8();
}

// Writes the same form as appendCsvRecord, but in bytes; a change of separator or line end has to
// be made in both.
QByteArray csvRecord(const QStringList &fields)
{
    QByteArray out;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0) out += ',';
        appendCsvField(out, fields.at(i));
    }
    out += "\r\n";
    return out;
}

void appendCsvField(QByteArray &out, const QString &cell)
{
    // Below 0x80 and without a character that needs quotes, a cell's UTF-8 bytes are its UTF-16 units.
    // Any other is guarded, quoted and converted by itself: a lone surrogate at either end of it meets a
    // comma, a quote or a line end in csv() too, so it converts alike.
    const qsizetype n = cell.size();
    if (n == 0) return;
    const auto *units = cell.utf16();
    bool plain = true;
    for (qsizetype i = 0; i < n && plain; ++i) {
        const char16_t c = char16_t(units[i]);
        plain = c < 0x80 && c != u',' && c != u'"' && c != u'\r' && c != u'\n';
    }
    if (!plain) {
        QString field;
        appendCsvText(field, cell);
        out += field.toUtf8();
        return;
    }
    if (csvguard::needsGuard(cell)) out += '\'';
    // Taken after the guard, so the copy starts behind it. resize leaves the new bytes unset; the
    // loop fills all n of them.
    const qsizetype at = out.size();
    out.resize(at + n);
    char *to = out.data() + at;
    for (qsizetype i = 0; i < n; ++i) to[i] = char(units[i]);
}

QString writeRecords(QIODevice &out, int count, const std::function<void(QByteArray &, int)> &record,
                     const std::atomic<bool> &stop)
{
    constexpr qsizetype piece = qsizetype(1) << 20;
    QByteArray bytes;
    bytes.reserve(piece + piece / 4);
    for (int i = 0; i < count; ++i) {
        if (stop) return QString();
        record(bytes, i);
        if (bytes.size() < piece && i + 1 < count) continue;
        // Again after a short write, so that a full disk or a size limit gives the system's reason.
        const QString error = textfile::writeFully(out, bytes);
        if (!error.isNull()) return error;
        bytes.resize(0); // keeps the room for the next piece
    }
    return QString();
}

QByteArray alignedText(const QStringList &headers, const QList<QStringList> &rows)
{
    const QString header = alignedLine(headers);
    QString out = header;
    out += u'\n';
    // Measured on the padded header in code points, so the rule has as many dashes as the header
    // line has characters; a surrogate pair adds one, not two.
    out += QString(codePointCount(header), u'-');
    out += u'\n';
    for (const QStringList &row : rows) {
        out += alignedLine(row);
        out += u'\n';
    }
    return out.toUtf8();
}

} // namespace resultsexport
