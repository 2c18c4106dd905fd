// The window's game scan counts each engine's games as the bundled calculator's reader does: the same
// engines (by the bytes of their names) with the same games, the same games rated and left out, the same
// lines skipped for their length; in one reader and in the ranges and threads the input picks.
#include "headtohead/gamescan.h"
#include "pgn/lineloop.h"
#include "pgnreader.h"

#include <cstdint>
#include <map>
#include <sstream>
#include <string>

using namespace headtohead;

static_assert(std::size_t(pgn::MAX_LINE) == elsko::MAX_LINE, "both readers skip the same lines");

namespace {

std::map<std::string, qint64> perEngine(const Tally &tally)
{
    std::map<std::string, qint64> games;
    for (auto it = tally.pairs().cbegin(); it != tally.pairs().cend(); ++it) {
        games[tally.rawNames().at(qsizetype(it.key() >> 32)).toStdString()] += it.value().games();
        games[tally.rawNames().at(qsizetype(it.key() & 0xFFFFFFFFu)).toStdString()] += it.value().games();
    }
    return games;
}

void agree(const Tally &tally, const elsko::GameData &data, const std::map<std::string, qint64> &reference)
{
    if (perEngine(tally) != reference) __builtin_trap();
    if (tally.counted != data.rated) __builtin_trap();
    if (tally.leftOut != data.noPlayers + data.unfinished + data.selfPlay) __builtin_trap();
    if (tally.longLines != data.longLines) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2) return 0;
    // The first byte chooses the ranges (1 to 16) and the threads (1 to 4), the second the block size.
    const int ranges = 1 + (data[0] & 15);
    const int threads = 1 + (data[0] >> 4) % 4;
    const qint64 block = 1 + data[1] * 7;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));

    elsko::GameData games;
    std::istringstream in(bytes.toStdString());
    std::string error;
    if (!elsko::readPgn(in, games, error)) __builtin_trap();
    std::map<std::string, qint64> reference;
    for (std::size_t i = 0; i < games.names.size(); ++i) reference[games.names[i]] = games.played[i];

    agree(finished(scanRange(bytes, block)), games, reference);
    rangescan::MemorySource source(bytes);
    const ScanOutcome ranged = scanGamesInRanges(source, bytes.size(), ranges, threads, block);
    if (!ranged.ok()) __builtin_trap();
    agree(ranged.tally, games, reference);
    return 0;
}
