// The game scan, fed in blocks of a size the input picks and split into two ranges at a line start the
// input picks, gives exactly the games of the slow rule (unless the cut lies inside a comment, which the
// merge tells); scanned in a count of ranges and on threads the input picks, it gives the games of one
// reader.
#include "headtohead/gamescan.h"
#include "headtohead/h2htable.h"
#include "support/referencegames.h"

#include <QHash>
#include <QPair>
#include <QSet>

#include <QBuffer>

#include <cstdint>
#include <cstring>

using namespace headtohead;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4) return 0;
    // The first two bytes choose the block size, the next two the line start where the ranges meet. The
    // bits of the first two that the block size leaves unused choose the ranges (1 to 46) and the threads
    // (1 to 4) of the ranged scan; the seeds kept from before it keep their block sizes and cuts.
    const qint64 block = 1 + ((qint64(data[0]) << 8 | data[1]) % 4096);
    const int ranges = 1 + (data[0] >> 4) * 3;
    const int threads = 1 + (data[1] & 3);
    const qsizetype cutChoice = qsizetype(data[2]) << 8 | data[3];
    const QByteArray bytes(reinterpret_cast<const char *>(data + 4), qsizetype(size - 4));

    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return 0;
    const ScanOutcome fast = scanGames(buffer, block);
    if (!fast.ok()) __builtin_trap();
    const Tally reference = referenceGames(bytes);
    if (!fast.tally.sameGames(reference)) __builtin_trap();

    QList<qsizetype> starts = {0};
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'))) starts << i + 1;
    }
    const qsizetype cut = starts.at(cutChoice % starts.size());
    RangeResult joined =
        merged(scanRange(QByteArrayView(bytes.constData(), cut), block, true),
               scanRange(QByteArrayView(bytes.constData() + cut, bytes.size() - cut), block, cut == 0));
    // A cut inside a comment is not exact (the file is then read again by one reader).
    if (joined.exact && !finished(std::move(joined)).sameGames(reference)) __builtin_trap();

    rangescan::MemorySource source(bytes);
    const ScanOutcome ranged = scanGamesInRanges(source, bytes.size(), ranges, threads, block);
    if (!ranged.ok() || !ranged.tally.sameGames(fast.tally)) __builtin_trap();

    // The tables made from the merged games hold, for every two engines, the reference's games between
    // them summed over both colours.
    QHash<QPair<QString, QString>, Score> byName;
    for (auto it = reference.pairs().cbegin(); it != reference.pairs().cend(); ++it) {
        const QString &white = reference.names().at(qsizetype(it.key() >> 32));
        const QString &black = reference.names().at(qsizetype(it.key() & 0xFFFFFFFFu));
        byName[{white, black}] += it.value();
        byName[{black, white}] += it.value().reversed();
    }
    const HeadToHead table = HeadToHead::build(ranged.tally, {});
    if (table.engineCount() > 64) return 0;
    // Two spellings can decode to one name (invalid bytes, Unicode blanks the calculator keeps): names then
    // cannot tell their rows apart, and the tallies were compared by their bytes above.
    const QStringList &spelt = reference.names();
    if (QSet<QString>(spelt.cbegin(), spelt.cend()).size() != spelt.size()) return 0;
    for (int r = 0; r < table.engineCount(); ++r)
        for (int o = 0; o < table.engineCount(); ++o) {
            const QPair<QString, QString> key{table.names().at(r), table.names().at(o)};
            if (table.met(r, o) != byName.contains(key) || !(table.against(r, o) == byName.value(key)))
                __builtin_trap();
        }
    return 0;
}
