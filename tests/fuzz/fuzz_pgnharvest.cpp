// The PGN harvest, fed in blocks of a size the input picks, gives exactly the names of the slow rule.
#include "inputs/enginenames.h"

#include <QBuffer>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2) return 0;
    // The first two bytes choose the block size, so block boundaries fall everywhere.
    const qint64 chunk = 1 + ((qint64(data[0]) << 8 | data[1]) % 4096);
    const QByteArray bytes(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return 0;
    const enginenames::Harvest fast = enginenames::pgnNames(buffer, chunk);
    if (!fast.ok()) __builtin_trap();
    if (fast.names != enginenames::pgnNamesReference(bytes)) __builtin_trap();
    return 0;
}
