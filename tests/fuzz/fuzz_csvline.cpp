// The CSV line reader takes any line; its fields never hold more characters than the line had.
#include "anchors/anchorsfile.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString line = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList fields = anchorsfile::splitCsvLine(line);
    if (fields.isEmpty()) __builtin_trap();
    qsizetype total = 0;
    for (const QString &f : fields) total += f.size();
    // Separating commas are dropped, and a doubled quote reads as one: never more text than the input.
    if (total + fields.size() - 1 > line.size()) __builtin_trap();
    // A line without double quotes is plainly split at its commas.
    if (!line.contains(u'"') && fields.join(u',') != line) __builtin_trap();
    return 0;
}
