// Stream decoding and line splitting for Elsko's output.
//
// Qt's own stateful UTF-8 decoder loses the byte that follows a sequence cut off at the end of a read
// when that byte is not a continuation byte, so the cut-off bytes are held back here and every decode
// is the stateless one of the text-file reader; the result is the same text as decoding the whole
// stream at once.
#include "run/linesplitter.h"

#include "common/textfile.h"

#include <utility>

namespace {

// Where an incomplete multi-byte sequence starts at the end of `bytes` (its lead byte and fewer
// continuation bytes than the lead asks for), or bytes.size() when the bytes end on a boundary.
qsizetype incompleteTail(QByteArrayView bytes)
{
    const qsizetype n = bytes.size();
    for (qsizetype i = n - 1; i >= 0 && i >= n - 4; --i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if ((c & 0xC0) == 0x80) continue; // continuation byte: keep looking for its lead
        const qsizetype need = c >= 0xF0 && c <= 0xF7 ? 4 : c >= 0xE0 && c < 0xF0 ? 3 : c >= 0xC0 && c < 0xE0 ? 2 : 1;
        return n - i < need ? i : n;
    }
    return n;
}

} // namespace

LineSplitter::LineSplitter(qsizetype longest)
    : kept(longest > 0 ? longest + 1 : 0)
{
}

QString LineSplitter::Line::ending() const
{
    switch (end) {
    case End::None: return QString();
    case End::Lf: return QStringLiteral("\n");
    case End::Cr: return QStringLiteral("\r");
    case End::CrLf: return QStringLiteral("\r\n");
    case End::LfAfterCr: return QStringLiteral("\n");
    }
    return QString();
}

QString LineSplitter::stripTrailingSpace(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace()) --end;
    return end == text.size() ? text : text.left(end);
}

QList<LineSplitter::Line> LineSplitter::feed(QByteArrayView bytes)
{
    QList<Line> out;
    if (bytes.isEmpty()) return out;
    QByteArray data = held;
    data.append(bytes.data(), bytes.size());
    const qsizetype cut = incompleteTail(data);
    held = data.mid(cut);
    data.truncate(cut);
    if (!data.isEmpty()) split(textfile::decodeUtf8(data), out);
    return out;
}

QList<LineSplitter::Line> LineSplitter::finish()
{
    QList<Line> out;
    if (!held.isEmpty()) {
        split(textfile::decodeUtf8(held), out);
        held.clear();
    }
    if (!partial.isEmpty()) out.append(take(End::None));
    afterCr = false;
    return out;
}

void LineSplitter::extend(QStringView more)
{
    if (kept == 0 || (partialLeftOut == 0 && partial.size() + more.size() <= kept)) {
        partial.append(more);
        return;
    }
    const qsizetype room = qBound(qsizetype(0), kept - partial.size(), more.size());
    partial.append(more.first(room));
    const QStringView rest = more.sliced(room);
    if (rest.isEmpty()) return;
    partialLeftOut += rest.size();
    qsizetype space = 0;
    while (space < rest.size() && rest.at(rest.size() - 1 - space).isSpace()) ++space;
    partialSpace = space == rest.size() ? partialSpace + space : space;
}

LineSplitter::Line LineSplitter::take(End end)
{
    Line line{std::exchange(partial, QString()), end, partialLeftOut, partialSpace};
    partialLeftOut = 0;
    partialSpace = 0;
    return line;
}

void LineSplitter::split(const QString &chars, QList<Line> &out)
{
    const qsizetype n = chars.size();
    qsizetype i = 0;
    if (afterCr && n > 0) {
        afterCr = false;
        if (chars.at(0) == u'\n') {
            out.append(Line{QString(), End::LfAfterCr});
            i = 1;
        }
    }
    const QChar *p = chars.constData();
    qsizetype start = i;
    for (; i < n; ++i) {
        const char16_t c = p[i].unicode();
        if (c != u'\n' && c != u'\r') continue;
        if (partial.isEmpty() && (kept == 0 || i - start <= kept))
            partial = chars.mid(start, i - start);
        else
            extend(QStringView(p + start, i - start));
        if (c == u'\n') {
            out.append(take(End::Lf));
        } else if (i + 1 < n) {
            if (p[i + 1] == u'\n') {
                out.append(take(End::CrLf));
                ++i;
            } else {
                out.append(take(End::Cr));
            }
        } else {
            // A CR that ends the read: the line is complete now; an LF at the start of the next read
            // belongs to this line end.
            out.append(take(End::Cr));
            afterCr = true;
        }
        start = i + 1;
    }
    if (start < n) extend(QStringView(p + start, n - start));
}
