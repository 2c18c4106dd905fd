// Time of the match test's pairing and of the scan that holds one pair's games, on a match of two engines played
// several games at a time (the file in the order the games finished), with a FEN and a Round tag per
// opening, and without either (every game of one key, paired by the file's order).
// Usage: bench_match_pairing [pairs, default 500000]
#include "headtohead/matchtest.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// `pairs` pairs of A and B, 16 at a time, each game lasting 1 to 20 units, in the order they finished.
QByteArray writeMatch(qint64 pairs, bool tagged)
{
    struct Game {
        qint64 pair;
        int colour;
        double finished;
    };
    QRandomGenerator rng(5);
    std::vector<Game> games;
    games.reserve(size_t(2 * pairs));
    std::vector<double> freeAt(16, 0.0);
    for (qint64 k = 0; k < pairs; ++k)
        for (int colour = 0; colour < 2; ++colour) {
            auto slot = std::min_element(freeAt.begin(), freeAt.end());
            *slot += 1.0 + rng.bounded(20.0);
            games.push_back(Game{k, colour, *slot});
        }
    std::stable_sort(games.begin(), games.end(), [](const Game &x, const Game &y) { return x.finished < y.finished; });
    static const char *const results[] = {"1-0", "0-1", "1/2-1/2"};
    QByteArray out;
    out.reserve(games.size() * 160);
    for (const Game &g : games) {
        const char *result = results[rng.bounded(3)];
        out += g.colour == 0 ? "[White \"A\"]\n[Black \"B\"]\n" : "[White \"B\"]\n[Black \"A\"]\n";
        if (tagged) {
            out += "[Round \"" + QByteArray::number(g.pair + 1) + "\"]\n";
            out +=
                "[FEN \"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 " + QByteArray::number(g.pair) + "\"]\n";
        }
        out += QByteArray("[Result \"") + result + "\"]\n\n1. e4 e5 " + result + "\n\n";
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qint64 pairs = argc > 1 ? QByteArray(argv[1]).toLongLong() : 500000;
    std::printf("match of %lld pairs of A and B, 16 games at a time\n", static_cast<long long>(pairs));
    for (bool tagged : {true, false}) {
        QByteArray pgn = writeMatch(pairs, tagged);
        QBuffer buffer(&pgn);
        buffer.open(QIODevice::ReadOnly);
        QElapsedTimer timer;
        timer.start();
        const headtohead::Tally tally = headtohead::scanGames(buffer).tally;
        const std::vector<headtohead::OpeningGame> games = headtohead::matchRecords(tally, "A", "B");
        const double readSeconds = double(timer.nsecsElapsed()) / 1e9;
        timer.restart();
        const headtohead::MatchCounts counts = headtohead::countMatch(games, 0, 1);
        const double pairSeconds = double(timer.nsecsElapsed()) / 1e9;
        std::printf(
            "%-22s %.1f MB: scanned and held %lld games in %.3f s, paired in %.3f s: %lld pairs, %lld unpaired, "
            "%lld guessed games\n",
            tagged ? "FEN and Round" : "neither FEN nor Round", double(pgn.size()) / 1e6,
            static_cast<long long>(games.size()), readSeconds, pairSeconds, static_cast<long long>(counts.pairs()),
            static_cast<long long>(counts.unpaired), static_cast<long long>(counts.guessed));
    }
    return 0;
}
