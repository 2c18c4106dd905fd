// The CSV and aligned-text writers of the results export.
#include "results/resultsexport.h"

#include "common/csvguard.h"

namespace resultsexport {

namespace {

void appendCsvField(QString &out, const QString &cell)
{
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
        appendCsvField(out, fields.at(i));
    }
    out += QStringLiteral("\r\n");
}

QString alignedLine(const QStringList &fields)
{
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0) line += QStringLiteral("  ");
        const QString &text = fields.at(i);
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

QByteArray csvRecord(const QStringList &fields)
{
    // Most cells of a wide crosstable are empty: they add their comma only.
    QByteArray out;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0) out += ',';
        const QString &cell = fields.at(i);
        if (cell.isEmpty()) continue;
        QString field;
        appendCsvField(field, cell);
        out += field.toUtf8();
    }
    out += "\r\n";
    return out;
}

QByteArray alignedText(const QStringList &headers, const QList<QStringList> &rows)
{
    const QString header = alignedLine(headers);
    QString out = header;
    out += u'\n';
    out += QString(codePointCount(header), u'-');
    out += u'\n';
    for (const QStringList &row : rows) {
        out += alignedLine(row);
        out += u'\n';
    }
    return out.toUtf8();
}

} // namespace resultsexport
