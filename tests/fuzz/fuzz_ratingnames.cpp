// The rating-name harvest takes any text: one trimmed, single-line name at most per line.
#include "common/textfile.h"
#include "inputs/enginenames.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = textfile::decodeUtf8(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    const QStringList names = enginenames::ratingNames(text);
    const QString normalised = textfile::normaliseLineEnds(text);
    if (names.size() > normalised.count(u'\n') + 1) __builtin_trap();
    for (const QString &name : names) {
        if (name != name.trimmed() || name.contains(u'\n') || name.contains(u'\r')) __builtin_trap();
    }
    return 0;
}
