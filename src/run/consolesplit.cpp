// The console's long-line split.
#include "run/consolesplit.h"

namespace consolesplit {

// `at` may equal the line's size, giving 0, but must not exceed it.
qsizetype paragraphLength(QStringView line, qsizetype at, qsizetype max) { return shownLength(line.sliced(at), max); }

qsizetype shownLength(QStringView line, qsizetype max)
{
    const qsizetype size = line.size();
    // An empty line gives n equal to size, so at(-1) is never read.
    qsizetype n = qMin(max, size);
    // Never between the two halves of a surrogate pair.
    if (n < size && line.at(n - 1).isHighSurrogate()) --n;
    return n;
}

} // namespace consolesplit
