// The history of rankings: its file's round trip, the thinning past the bound, damaged files refused by the
// reader and set aside by the store, and the store's add, write, read back and clear.
#include "history/historystore.h"
#include "history/rankinghistory.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace history;

namespace {

// Leaves the error at 20 unless told otherwise; passing std::nullopt makes a rating without an
// interval.
RankingRecord record(const QString &name, double elo, qint64 games, std::optional<double> error = 20.0)
{
    RankingRecord r;
    r.name = name;
    r.elo = elo;
    r.played = games;
    r.error = error;
    return r;
}

// Carries no entries, since the thinning tests tell snapshots apart by their game count alone. The
// time rises with the count, so both orders agree.
std::shared_ptr<const Snapshot> atGames(qint64 games)
{
    auto s = std::make_shared<Snapshot>();
    s->games = games;
    s->time = QDateTime::fromSecsSinceEpoch(1700000000 + games, Qt::UTC);
    return s;
}

std::vector<qint64> gamesOf(const std::vector<std::shared_ptr<const Snapshot>> &snapshots)
{
    std::vector<qint64> games;
    for (const auto &s : snapshots) games.push_back(s->games);
    return games;
}

// The rows of damaged_data edit this text by searching for "engine\tA", "2800" and "2023-" (the
// year of second 1700000000), so a change to the names, Elo or time here must be carried over
// there.
QByteArray sampleFile()
{
    History h;
    h.pgn = QStringLiteral("/t/games.pgn");
    append(h, std::make_shared<Snapshot>(snapshotOf(h, {record("A", 2900, 4), record("B", 2800, 4)},
                                                    QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC))));
    return serialise(h);
}

} // namespace

// Qt Test runs each private slot as a test of its own; a slot whose name ends in _data supplies
// the rows that its namesake reads with QFETCH.
class TestRankingHistory : public QObject {
    Q_OBJECT

private slots:
    // Names and paths with the characters the format escapes, a missing interval, a negative and a
    // fractional Elo, a time to the millisecond: all read back as written.
    void roundTrip()
    {
        History h;
        h.pgn = QStringLiteral("/t/a\\b\tc\nd é.pgn");
        const QDateTime t1 = QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC);
        const QDateTime t2 = t1.addSecs(3600);
        append(h, std::make_shared<Snapshot>(snapshotOf(
                      h, {record("Tab\tName", 2901.5, 10), record("Back\\slash", -12.25, 6, std::nullopt)}, t1)));
        // The records come in another order than the first time and bring one new name. Entries
        // keep the order of their records while engine numbers stay with the names, so below entry
        // 1 is engine 2 and entry 2 is engine 0.
        append(h, std::make_shared<Snapshot>(snapshotOf(
                      h, {record("Back\\slash", 3.0, 8), record("Line\r\nEnd", 0.1, 4), record("Tab\tName", 2890, 12)},
                      t2)));
        const std::optional<History> back = parse(serialise(h));
        QVERIFY(back);
        QCOMPARE(back->pgn, h.pgn);
        QCOMPARE(back->engines, (QStringList{"Tab\tName", "Back\\slash", "Line\r\nEnd"}));
        QCOMPARE(back->snapshots.size(), size_t(2));
        const Snapshot &a = *back->snapshots[0], &b = *back->snapshots[1];
        QCOMPARE(a.time, t1);
        QCOMPARE(b.time, t2);
        // Each game counts for both its players.
        QCOMPARE(a.games, qint64(8));
        // Half the sum of the players' games: (8 + 4 + 12) / 2 = 12, and (10 + 6) / 2 = 8 for the
        // first snapshot.
        QCOMPARE(b.games, qint64(12));
        QCOMPARE(a.entries.size(), size_t(2));
        QCOMPARE(a.entries[0].engine, 0);
        QCOMPARE(a.entries[0].elo, 2901.5);
        QCOMPARE(a.entries[0].games, qint64(10));
        // The record holds a standard error, the entry the half width of its 95% interval: 1.96 ×
        // 20, about 39.2 Elo.
        QCOMPARE(*a.entries[0].ci95, 1.959963984540054 * 20.0);
        QCOMPARE(a.entries[1].elo, -12.25);
        QVERIFY(!a.entries[1].ci95);
        QCOMPARE(b.entries[1].engine, 2);
        QCOMPARE(b.entries[1].elo, 0.1);
        QCOMPARE(b.entries[2].engine, 0);
        // Writing the parsed history again must give the same text, which also covers the fields
        // not compared one by one above.
        QCOMPARE(serialise(*back), serialise(h));
    }

    void thinning_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("most");
        QTest::newRow("at the bound") << 1000 << 1000;
        QTest::newRow("one over") << 1001 << 1000;
        QTest::newRow("a few hundred over") << 1400 << 1000;
        QTest::newRow("far over") << 5000 << 1000;
        QTest::newRow("small bound") << 50 << 5;
    }

    // Snapshots every 10 games: thinned to the bound, first and newest kept, no hole wider than twice the
    // even spacing of that many snapshots.
    void thinning()
    {
        QFETCH(int, count);
        QFETCH(int, most);
        History h;
        // The bound goes in with each append, so the spacing checked below is what a long run of
        // single additions leaves, not one thinning of the full list.
        for (int i = 0; i < count; ++i) append(h, atGames(10 * i), most);
        const std::vector<qint64> games = gamesOf(h.snapshots);
        QCOMPARE(int(games.size()), std::min(count, most));
        QCOMPARE(games.front(), qint64(0));
        QCOMPARE(games.back(), qint64(10 * (count - 1)));
        qint64 widest = 0;
        for (size_t i = 1; i < games.size(); ++i) {
            QVERIFY(games[i] > games[i - 1]);
            widest = std::max(widest, games[i] - games[i - 1]);
        }
        // For 5000 snapshots cut to 1000 the newest is at 49990 games, so the even spacing is
        // 49990 / 999, about 50.04, and a hole of 100 still passes. One over the bound gives about
        // 10.01, which allows the hole of 20 left by a single removal.
        const double even = double(games.back()) / double(games.size() - 1);
        QVERIFY2(double(widest) <= 2 * even, qPrintable(QStringLiteral("%1 %2").arg(widest).arg(even)));
    }

    // A burst of runs on the same few games (a PGN rated again and again) is what goes first.
    void burstsGoFirst()
    {
        History h;
        // Eight snapshots under a bound of 6 lose two: 201 and 202, from inside the burst, while
        // its ends 200 and 203 stay.
        for (int g : {0, 100, 200, 201, 202, 203, 300, 400}) append(h, atGames(g), 6);
        QCOMPARE(gamesOf(h.snapshots), (std::vector<qint64>{0, 100, 200, 203, 300, 400}));
    }

    void damaged_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = sampleFile();
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("another file") << QByteArray("[General]\nfile_pgn=x\n");
        QTest::newRow("cut in a row") << good.left(good.size() - 3);
        // Keeps everything up to the line end before engine 0's row, so the remaining lines are
        // all whole and only the absent rows show the damage.
        QTest::newRow("cut after a snapshot line") << good.left(good.indexOf("\n0\t") + 1);
        QTest::newRow("no line end") << good.chopped(1);
        // The sample has engines 0 and 1 only, so 7 points past the list.
        QTest::newRow("engine out of range") << QByteArray(good).replace("\n1\t2800", "\n7\t2800");
        QTest::newRow("Elo not a number") << QByteArray(good).replace("2800", "28x0");
        QTest::newRow("Elo infinite") << QByteArray(good).replace("2800", "inf");
        QTest::newRow("bad time") << QByteArray(good).replace("2023-", "2023x");
        QTest::newRow("bad escape") << QByteArray(good).replace("engine\tA", "engine\tA\\q");
        QTest::newRow("same engine twice") << QByteArray(good).replace("engine\tB", "engine\tA");
        QTest::newRow("unknown line") << good + "what\n";
        QTest::newRow("zeros") << QByteArray(64, '\0');
    }

    void damaged()
    {
        QFETCH(QByteArray, bytes);
        QString why;
        QVERIFY(!parse(bytes, &why));
        QVERIFY(!why.isEmpty());
        // The undamaged sample must parse; otherwise a reader that refused everything would pass
        // each row.
        QVERIFY(parse(sampleFile()));
    }

    // Added, written on a worker, read back by a new store; the first snapshot has no previous games.
    void storeAddsWritesAndReads()
    {
        QTemporaryDir dir;
        const QString pgn = dir.filePath("games.pgn");
        QFile::copy(QFINDTESTDATA("tst_rankinghistory.cpp"), pgn);
        // Not created here, unlike in storeSetsDamagedFilesAside: the store has to make both
        // levels itself.
        const QString folder = dir.filePath("data/history");
        // Declared outside the block because the callbacks hold a reference to it and must not
        // outlive it.
        std::vector<Added> seen;
        {
            // The block ends this store's life, so the next one can know the history only from the
            // file.
            Store store(folder);
            store.add(pgn, {record("A", 2900, 4), record("B", 2800, 4)}, QDateTime::currentDateTimeUtc(),
                      [&seen](const Added &a) { seen.push_back(a); });
            QTRY_COMPARE(seen.size(), size_t(1));
            QVERIFY(!seen[0].previousGames);
            QCOMPARE(seen[0].games, qint64(4));
            // Read now: the second is added at once.
            store.add(pgn, {record("A", 2910, 10), record("B", 2790, 10), record("C", 2700, 6)},
                      QDateTime::currentDateTimeUtc(), [&seen](const Added &a) { seen.push_back(a); });
            // Checked without waiting: the callback must already have run when add returns.
            QCOMPARE(seen.size(), size_t(2));
            QCOMPARE(*seen[1].previousGames, qint64(4));
            QCOMPARE(seen[1].games, qint64(13));
            QCOMPARE(store.history(pgn)->snapshots.size(), size_t(2));
            // The write must be finished before the file is looked for and read by another store.
            QTRY_COMPARE(store.pendingWrites(), 0);
        }
        QVERIFY(QFile::exists(fileFor(folder, Store::keyOf(pgn))));
        Store again(folder);
        // Connected before load, so the signal cannot be missed.
        QSignalSpy changed(&again, &Store::changed);
        again.load(pgn);
        QVERIFY(!again.history(pgn));
        QTRY_COMPARE(changed.count(), 1);
        const std::shared_ptr<const History> h = again.history(pgn);
        QVERIFY(h);
        QCOMPARE(h->snapshots.size(), size_t(2));
        QCOMPARE(h->engines, (QStringList{"A", "B", "C"}));
        QCOMPARE(h->snapshots[1]->entries[2].elo, 2700.0);

        // Cleared: forgotten now and after a restart.
        again.clear(pgn);
        // A cleared history is present but empty, whereas one not yet loaded is null, as checked
        // above.
        QCOMPARE(again.history(pgn)->snapshots.size(), size_t(0));
        QTRY_COMPARE(again.pendingWrites(), 0);
        Store third(folder);
        QSignalSpy thirdChanged(&third, &Store::changed);
        third.load(pgn);
        QTRY_COMPARE(thirdChanged.count(), 1);
        QCOMPARE(third.history(pgn)->snapshots.size(), size_t(0));
    }

    // A damaged file is renamed beside itself, said once, and the history starts anew; a second damaged
    // file takes the next free name.
    void storeSetsDamagedFilesAside()
    {
        QTemporaryDir dir;
        const QString pgn = dir.filePath("games.pgn");
        QFile::copy(QFINDTESTDATA("tst_rankinghistory.cpp"), pgn);
        const QString folder = dir.filePath("history");
        QDir().mkpath(folder);
        const QString file = fileFor(folder, Store::keyOf(pgn));
        // The order matters: the first round leaves ".damaged" behind, which pushes the second to
        // ".damaged-2".
        for (const QString &aside : {file + ".damaged", file + ".damaged-2"}) {
            // WriteOnly truncates, so in the second round this replaces the good file that the
            // first round's store wrote.
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(sampleFile().left(40));
            out.close();
            // A new store each round, which has to read the file afresh.
            Store store(folder);
            QSignalSpy setAside(&store, &Store::setAside);
            std::optional<Added> added;
            store.add(pgn, {record("A", 2900, 4), record("B", 2800, 4)}, QDateTime::currentDateTimeUtc(),
                      [&added](const Added &a) { added = a; });
            QTRY_VERIFY(added);
            QCOMPARE(setAside.count(), 1);
            QCOMPARE(setAside.at(0).at(1).toString(), aside);
            QVERIFY(QFile::exists(aside));
            QVERIFY(!added->previousGames);
            QCOMPARE(store.history(pgn)->snapshots.size(), size_t(1));
            // Waits so that no write of this round is still due when the next one puts its damaged
            // file in place.
            QTRY_COMPARE(store.pendingWrites(), 0);
        }
    }
};

// Runs with a QCoreApplication and no GUI; its event loop is what the QTRY checks turn while they
// wait for the worker's results.
QTEST_GUILESS_MAIN(TestRankingHistory)
#include "tst_rankinghistory.moc"
