// The console's long-line split of a whole line, by repeated paragraphLength().
#include "support/consoleparagraphs.h"

namespace consolesplit {

QStringList paragraphs(const QString &line, qsizetype max)
{
    const qsizetype size = line.size();
    if (size <= max) return {line};
    QStringList out;
    out.reserve(size / max + 1);
    for (qsizetype at = 0; at < size;) {
        const qsizetype n = paragraphLength(line, at, max);
        out.append(line.mid(at, n));
        at += n;
    }
    return out;
}

} // namespace consolesplit
