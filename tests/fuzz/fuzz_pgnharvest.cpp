// The PGN harvest, fed in blocks of a size the input picks, gives exactly the names of the slow rule;
// scanned in a count of ranges and on threads the input picks, it gives the names of one reader.
#include "inputs/pgnscan.h"

#include <QBuffer>

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2) return 0;
    // The first two bytes choose the block size, so block boundaries fall everywhere; the bits of them
    // that the block size leaves unused choose the ranges (1 to 46) and the threads (1 to 4), so range
    // cuts do too. The seeds kept from before the ranged scan keep their block sizes.
    const qint64 chunk = 1 + ((qint64(data[0]) << 8 | data[1]) % 4096);
    const int ranges = 1 + (data[0] >> 4) * 3;
    const int threads = 1 + (data[1] & 3);
    const QByteArray bytes(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return 0;
    const enginenames::Harvest fast = enginenames::pgnNames(buffer, chunk);
    if (!fast.ok()) __builtin_trap();
    if (fast.names != enginenames::pgnNamesReference(bytes)) __builtin_trap();
    rangescan::MemorySource source(bytes);
    const enginenames::Harvest ranged = enginenames::pgnNamesInRanges(source, bytes.size(), ranges, threads, chunk);
    if (!ranged.ok() || ranged.names != fast.names) __builtin_trap();
    return 0;
}
