// The records of a tally in shared chunks against one tally that added every game in one go: random
// sequences of the operations a scan and its reads of appended bytes make (copies held aside, merges with
// and without a map, prepends, the last games taken back, joins), the held copies checked unchanged; and a
// held tally read on other threads while a tally made from it is written.
#include "headtohead/endings.h"
#include "headtohead/rangemerge.h"

#include <QTest>

#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace headtohead;

namespace {

// Game `g`'s players, ending, round and start, the same wherever it is added; ids through `inverse`.
void addGame(EndingTally &tally, int g, const std::vector<int> &inverse = {})
{
    const auto id = [&inverse](int i) { return inverse.empty() ? i : inverse[size_t(i)]; };
    const unsigned h = unsigned(g) * 2654435761u;
    const int white = int(h >> 7) % 5;
    const int black = (white + 1 + int(h >> 11) % 4) % 5;
    const std::string round = std::to_string(g % 37) + "." + std::to_string(g);
    const std::string start = "d4 d5 c" + std::to_string(g % 11);
    static const char *const words[] = {"normal", "time forfeit", "engine died", "White wins on time", "Zorg"};
    const char *termination = words[(h >> 13) % 5];
    if ((h >> 17) % 3 == 0) termination = "normal";
    const GameEnd end{termination, true, {}, {}, (h >> 19) % 2 ? Result::WhiteWins : Result::BlackWins};
    tally.add(id(white), id(black), (h >> 21) % 4 != 0, end, 10 + g % 13, round, false, {}, start, keyHash(start));
}

EndingTally gamesOf(int first, int count, const std::vector<int> &inverse = {})
{
    EndingTally t;
    for (int g = first; g < first + count; ++g) addGame(t, g, inverse);
    return t;
}

// The records of `a` as those of `b`, by their places, the iterators and the texts: empty when the same.
QString differences(const EndingTally &a, const EndingTally &b)
{
    if (a.games != b.games) return QString("games %1 %2").arg(a.games).arg(b.games);
    const Records<EndedGame> ae = a.ended(), be = b.ended();
    const Records<OpeningGame> ao = a.openings(), bo = b.openings();
    if (ae.size() != be.size() || ao.size() != bo.size())
        return QString("sizes %1/%2 %3/%4").arg(ae.size()).arg(be.size()).arg(ao.size()).arg(bo.size());
    size_t i = 0;
    for (auto x = ae.begin(); x != ae.end(); ++x, ++i) {
        const EndedGame &y = be[i];
        const EndedGame &z = ae[i];
        if (&*x != &z) return QString("ended %1: iterator and place differ").arg(i);
        if (x->number != y.number || x->white != y.white || x->black != y.black || x->whiteColumn != y.whiteColumn ||
            x->blackColumn != y.blackColumn)
            return QString("ended %1: number %2/%3").arg(i).arg(x->number).arg(y.number);
        if (a.round(*x) != b.round(y) || a.words(*x) != b.words(y))
            return QString("ended %1 texts: '%2' '%3' / '%4' '%5'")
                .arg(i)
                .arg(QString::fromUtf8(a.round(*x).data(), int(a.round(*x).size())))
                .arg(QString::fromUtf8(a.words(*x).data(), int(a.words(*x).size())))
                .arg(QString::fromUtf8(b.round(y).data(), int(b.round(y).size())))
                .arg(QString::fromUtf8(b.words(y).data(), int(b.words(y).size())));
    }
    if (i != ae.size()) return "ended iterator count";
    i = 0;
    for (auto x = ao.begin(); x != ao.end(); ++x, ++i) {
        const OpeningGame &y = bo[i];
        if (&*x != &ao[i]) return QString("opening %1: iterator and place differ").arg(i);
        if (x->white != y.white || x->black != y.black || x->round != y.round ||
            a.openingKey(x->opening) != b.openingKey(y.opening))
            return QString("opening %1").arg(i);
    }
    if (i != ao.size()) return "openings iterator count";
    const std::vector<GamePair> pa = pairGames(ao), pb = pairGames(bo.copied());
    if (pa.size() != pb.size()) return "pairs";
    return {};
}

struct Held {
    std::shared_ptr<const EndingTally> tally;
    int games;
    // A part kept aside as it was made: its first game and size, its ids through `inverse`.
    int first = 0;
    std::vector<int> inverse;
};

} // namespace

class TestRecordChunks : public QObject {
    Q_OBJECT
private slots:
    void againstOneTally_data();
    void againstOneTally();
    void heldReadWhileDerivedWritten();
};

void TestRecordChunks::againstOneTally_data()
{
    QTest::addColumn<int>("seed");
    QTest::addColumn<int>("large");
    for (int s = 1; s <= 25; ++s) QTest::newRow(qPrintable(QString::number(s))) << s << 0;
    // Parts past the size of a small chunk: never joined, cut where the last games begin.
    for (int s = 1; s <= 2; ++s) QTest::newRow(qPrintable("large " + QString::number(s))) << s << 40000;
}

void TestRecordChunks::againstOneTally()
{
    QFETCH(int, seed);
    QFETCH(int, large);
    std::mt19937 rng{unsigned(seed)};
    const auto pick = [&rng](int n) { return int(rng() % unsigned(n)); };
    EndingTally t;
    int n = 0;
    std::vector<Held> held;
    // A prepend or a join to start with, as the merge of a range makes.
    if (pick(2)) {
        const int front = pick(6), back = pick(6);
        EndingTally later;
        for (int g = 0; g < back; ++g) {
            // The games after the front, numbered as if they were first.
            addGame(later, front + g);
        }
        t = gamesOf(0, front);
        // prepend: `later` first built from 1, then the front put before.
        later.prepend(std::move(t));
        t = std::move(later);
        n = front + back;
    } else {
        std::vector<EndingTally> parts;
        std::vector<std::vector<int>> maps;
        const int count = 1 + pick(4);
        for (int k = 0; k < count; ++k) {
            const int size = pick(6);
            std::vector<int> perm{0, 1, 2, 3, 4}, inverse(5);
            std::shuffle(perm.begin(), perm.end(), rng);
            for (int i = 0; i < 5; ++i) inverse[size_t(perm[size_t(i)])] = i;
            parts.push_back(gamesOf(n, size, inverse));
            maps.push_back(perm);
            n += size;
        }
        std::vector<EndingTally::Part> ps;
        for (size_t k = 0; k < parts.size(); ++k) ps.push_back({&parts[k], &maps[k]});
        t = EndingTally::joined(ps, 3);
    }
    QString why = differences(t, gamesOf(0, n));
    QVERIFY2(why.isEmpty(), qPrintable("start: " + why));
    for (int step = 0; step < (large ? 14 : 250); ++step) {
        const int op = pick(7);
        if (op == 0) {
            for (int k = pick(4); k > 0; --k) addGame(t, n++);
        } else if (op == 1 || op == 2) {
            const int size = large && pick(2) ? large + pick(large) : pick(5);
            std::vector<int> perm{0, 1, 2, 3, 4}, inverse(5);
            if (pick(2)) std::shuffle(perm.begin(), perm.end(), rng);
            for (int i = 0; i < 5; ++i) inverse[size_t(perm[size_t(i)])] = i;
            EndingTally later = gamesOf(n, size, inverse);
            if (op == 1) {
                t.absorb(std::move(later), perm);
            } else {
                // Kept aside as a held state keeps the suffix.
                auto kept = std::make_shared<EndingTally>(std::move(later));
                t.absorb(*kept, perm);
                held.push_back({kept, -size, n, inverse});
            }
            n += size;
        } else if (op == 3) {
            const int back = std::min(n, pick(5));
            const EndingTally last = gamesOf(n - back, back);
            t.dropLast(last.ended().size(), last.openings().size());
            t.games -= back;
            n -= back;
        } else if (op == 4) {
            t.compact();
        } else if (op == 5) {
            // A state held aside, as the window holds the last read's tally.
            held.push_back({std::make_shared<const EndingTally>(t), n, 0, {}});
            // A read going on from it: a copy, its last games taken back.
            if (pick(2)) {
                EndingTally next = *held.back().tally;
                held.push_back({std::make_shared<const EndingTally>(std::move(t)), n, 0, {}});
                t = std::move(next);
            }
        } else {
            if (!held.empty() && pick(3) == 0) held.erase(held.begin() + pick(int(held.size())));
        }
        why = differences(t, gamesOf(0, n));
        QVERIFY2(why.isEmpty(), qPrintable(QString("step %1 op %2: ").arg(step).arg(op) + why));
        for (const Held &h : held) {
            why = h.games < 0 ? differences(*h.tally, gamesOf(h.first, -h.games, h.inverse))
                              : differences(*h.tally, gamesOf(0, h.games));
            QVERIFY2(why.isEmpty(), qPrintable(QString("held, step %1 op %2: ").arg(step).arg(op) + why));
        }
    }
}

// The window's tally read on a worker (its records walked, their texts looked up) while a read of
// appended bytes makes the next tally from a copy of it: the writes go into chunks of their own.
void TestRecordChunks::heldReadWhileDerivedWritten()
{
    auto base = std::make_shared<EndingTally>(gamesOf(0, 40));
    for (int round = 0; round < 40; ++round) {
        std::shared_ptr<const EndingTally> shown = base;
        std::atomic<bool> done{false};
        size_t seen = 0;
        std::thread reader([shown, &done, &seen] {
            do {
                for (const EndedGame &g : shown->ended()) seen += shown->words(g).size() + size_t(g.number);
                for (const OpeningGame &g : shown->openings()) seen += size_t(g.white);
            } while (!done.load());
        });
        EndingTally next = *shown;
        const int n = int(next.games);
        const EndingTally last = gamesOf(n - 3, 3);
        next.dropLast(last.ended().size(), last.openings().size());
        next.games -= 3;
        for (int g = n - 3; g < n + 5; ++g) addGame(next, g);
        next.absorb(gamesOf(n + 5, 4), {0, 1, 2, 3, 4});
        next.compact();
        // The shown tally let go here while the reader still holds it.
        shown.reset();
        base = std::make_shared<EndingTally>(std::move(next));
        for (int g = n + 9; g < n + 12; ++g) addGame(*base, g);
        done = true;
        reader.join();
        QVERIFY(seen > 0);
        const QString why = differences(*base, gamesOf(0, n + 12));
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }
}

QTEST_GUILESS_MAIN(TestRecordChunks)
#include "tst_recordchunks.moc"
