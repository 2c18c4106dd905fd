// The read of a growing PGN against a whole read of the same bytes: appends cut anywhere (in tags, in
// moves, in a comment, between CR and LF), rewrites, truncations and a replaced file, at several block
// sizes and range counts; which way the file was read; and a stopped read leaving the state held usable.
#include "headtohead/tailscan.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

using namespace headtohead;

Q_DECLARE_METATYPE(headtohead::ReadKind)

namespace {

QByteArray game(const QByteArray &white, const QByteArray &black, const QByteArray &result,
                const QByteArray &moves = "1. e4 e5 2. Nf3 Nc6", const QByteArray &tags = {})
{
    return "[Event \"t\"]\n[White \"" + white + "\"]\n[Black \"" + black + "\"]\n[Result \"" + result + "\"]\n" + tags +
           "\n" + moves + " " + result + "\n\n";
}

// Three games of three engines, one of them ended by a time loss.
QByteArray opening()
{
    return game("A", "B", "1-0") + game("B", "C", "0-1", "1. d4 {White loses on time} d5", "[Round \"2\"]\n") +
           game("C", "A", "1/2-1/2", "1. c4 c5");
}

bool write(const QString &path, const QByteArray &bytes, QIODevice::OpenMode mode = QIODevice::WriteOnly)
{
    QFile file(path);
    return file.open(mode) && file.write(bytes) == bytes.size();
}

// `bytes` at `path`: appended when they extend what is there, else written over it in place (the same
// inode), or as a new file renamed over it when `replace`.
bool change(const QString &path, const QByteArray &before, const QByteArray &bytes, bool replace)
{
    if (replace) {
        const QString fresh = path + QStringLiteral(".new");
        return write(fresh, bytes) && QFile::remove(path) && QFile::rename(fresh, path);
    }
    if (bytes.startsWith(before)) return write(path, bytes.mid(before.size()), QIODevice::Append);
    return write(path, bytes);
}

// The ids of `b`'s engines in `a`, by their bytes.
std::vector<int> idsIn(const Tally &a, const Tally &b)
{
    std::vector<int> ids;
    for (const QByteArray &name : b.rawNames()) ids.push_back(int(a.rawNames().indexOf(name)));
    return ids;
}

// The held tally is the one a whole read of the file gives: names, pairs, counts and endings.
void compareWithWholeRead(const QString &path, const HeldScan &held, const rangescan::Options &options)
{
    rangescan::Options one = options;
    one.ranges = 1;
    const ScanOutcome whole = scanGamesFromFile(path, one);
    QVERIFY(whole.ok());
    const Tally &games = *held.games;
    QVERIFY(games.sameGames(whole.tally));
    QVERIFY(games.endings.same(whole.tally.endings, idsIn(games, whole.tally)));
    QCOMPARE(games.names().size(), whole.tally.names().size());
}

QString kindName(ReadKind kind)
{
    switch (kind) {
    case ReadKind::Tail: return QStringLiteral("tail");
    case ReadKind::Whole: return QStringLiteral("whole");
    case ReadKind::Truncated: return QStringLiteral("truncated");
    case ReadKind::Replaced: return QStringLiteral("replaced");
    case ReadKind::Rewritten: return QStringLiteral("rewritten");
    }
    return QString();
}

} // namespace

class TestTailScan : public QObject {
    Q_OBJECT

private slots:
    // Each row: the versions of the file one after the other, and how each read after the first one
    // went. Every read is compared with a whole read of the bytes then in the file.
    void readsAgreeWithWholeReads_data()
    {
        QTest::addColumn<QList<QByteArray>>("versions");
        QTest::addColumn<QList<ReadKind>>("kinds");
        QTest::addColumn<bool>("replace"); // the last version is a new file put in place of the old one
        QTest::addColumn<int>("ranges");
        QTest::addColumn<qint64>("block");

        const QByteArray start = opening();
        const QByteArray next = game("D", "A", "0-1", "1. b3 {book} e5 2. Bb2");
        const QByteArray abnormal =
            game("B", "D", "1-0", "1. e4 {Black disconnects} e5", "[Termination \"abandoned\"]\n");
        const ReadKind tail = ReadKind::Tail;
        QByteArray large = start;
        while (large.size() < 4 * HeldScan::CHECKED_BLOCK) large += game("E", "F", "1-0");
        struct Row {
            const char *name;
            QList<QByteArray> versions;
            QList<ReadKind> kinds;
            bool replace = false;
        };
        const QList<Row> rows{
            {"whole games", {start, start + next, start + next + abnormal}, {tail, tail}},
            {"nothing appended", {start, start}, {tail}},
            {"a game cut in its tags", {start + "[Event \"t\"]\n[White \"D\"]\n[Bla", start + next}, {tail}},
            {"a tag line cut short", {start + "[Event \"t\"]\n[White \"Newco", start + next}, {tail}},
            {"a tag repeated after the cut (opens a game)",
             {start + "[Event \"t\"]\n[White \"D\"]\n", start + "[Event \"t\"]\n[White \"D\"]\n[White \"E\"]\n" + next},
             {tail}},
            {"a game cut in its moves",
             {start + next.left(next.indexOf("2. B")), start + next, start + next + abnormal},
             {tail, tail}},
            {"the last pair's only game cut before its result line",
             {start + game("E", "F", "1-0").chopped(8), start + game("E", "F", "1-0")},
             {tail}},
            {"the closing comment changed by the append", {start + abnormal.chopped(12), start + abnormal}, {tail}},
            // Its last line, cut, would be a tag outside the comment.
            {"a comment spanning the append",
             {start + "[White \"A\"]\n[Black \"D\"]\n[Result \"0-1\"]\n\n1. e4 { a comment\n[White \"X\"] that goes",
              start +
                  "[White \"A\"]\n[Black \"D\"]\n[Result \"0-1\"]\n\n1. e4 { a comment\n[White \"X\"] that goes"
                  "\non and ends } e5 {time forfeit}\n0-1\n\n" +
                  next},
             {tail}},
            // A tag line inside the comment, after the resume point, is no tag.
            {"a comment open at the resume point",
             {start + "[White \"A\"]\n[Black \"D\"]\n[Result \"0-1\"]\n\n1. e4 { a comment\n",
              start +
                  "[White \"A\"]\n[Black \"D\"]\n[Result \"0-1\"]\n\n1. e4 { a comment\n[White \"X\"]\n"
                  "still } e5 0-1\n\n" +
                  next},
             {tail}},
            {"CR LF split across the append",
             {QByteArray(start).replace("\n", "\r\n") + "[White \"D\"]\r",
              QByteArray(start).replace("\n", "\r\n") + "[White \"D\"]\r\n[Black \"A\"]\r\n[Result \"1-0\"]\r\n\r\n1. "
                                                        "e4 1-0\r\n"},
             {tail}},
            {"a lone CR at the end, then a tag",
             {start + "[White \"D\"]\r", start + "[White \"D\"]\r[Black \"A\"]\r[Result \"1-0\"]\r\r1. e4 1-0\r"},
             {tail}},
            {"no line end yet, after a byte-order mark",
             {"\xEF\xBB\xBF[White \"A\"]", "\xEF\xBB\xBF[White \"A\"]\n[Black \"B\"]\n[Result \"1-0\"]\n\n1-0\n"},
             {tail}},
            {"a game from a position cut in its moves",
             {start +
                  "[White \"D\"]\n[Black \"A\"]\n[FEN \"8/8/8/8/8/8/8/K1k5 w - - 0 1\"]\n[Result \"1-0\"]\n\n1. Kb1",
              start +
                  "[White \"D\"]\n[Black \"A\"]\n[FEN \"8/8/8/8/8/8/8/K1k5 w - - 0 1\"]\n[Result \"1-0\"]\n\n1. Kb1 "
                  "Kd1 2. Kc1 1-0\n\n" +
                  next},
             {tail}},
            // Before any move text a repeated tag opens a game: the file's first games are settled at once.
            {"tags repeated before the first move text",
             {"[White \"A\"]\n[White \"B\"]\n[Black \"C\"]\n",
              "[White \"A\"]\n[White \"B\"]\n[Black \"C\"]\n[Result \"1-0\"]\n\n1. e4 1-0\n\n[White \"A\"]\n",
              "[White \"A\"]\n[White \"B\"]\n[Black \"C\"]\n[Result \"1-0\"]\n\n1. e4 1-0\n\n[White \"A\"]\n" + next},
             {tail, tail}},
            {"move text before the first tag", {"1. e4 e5\n", "1. e4 e5\n" + start}, {tail}},
            {"an empty file grows", {QByteArray(), start, start + next}, {tail, tail}},
            // Its name counted at the end goes once the line grows too long to be read.
            {"a last line that grows too long",
             {start + "[White \"" + QByteArray(70000, 'x') + "\"]",
              start + "[White \"" + QByteArray(70000, 'x') + "\"]" + QByteArray(1100000, 'y') + "\n" + next},
             {tail}},
            // The line's count taken out again at the next read, which finishes it.
            {"an unfinished long line finished",
             {start + QByteArray(1100000, 'y'), start + QByteArray(1100001, 'y') + "\n" + next},
             {tail}},
            {"the first bytes rewritten",
             {start, QByteArray(start).replace("[White \"A\"]", "[White \"Z\"]") + next},
             {ReadKind::Rewritten}},
            {"the bytes before the resume point rewritten",
             {start, QByteArray(start).replace("1. c4 c5", "1. c4 e5") + next},
             {ReadKind::Rewritten}},
            {"a truncation", {start + next, start}, {ReadKind::Truncated}},
            {"a rewrite, then appends again",
             {start, next + start, next + start + abnormal},
             {ReadKind::Rewritten, tail}},
            {"a replaced file", {start, start + next}, {ReadKind::Replaced}, true},
            // Larger than both checked blocks: a change that only one of them sees.
            {"a large file's first block rewritten",
             {large, QByteArray(large).replace(large.indexOf("\"1-0\""), 5, "\"0-1\"") + next},
             {ReadKind::Rewritten}},
            {"a large file's block before the resume point rewritten",
             {large, QByteArray(large).replace(large.lastIndexOf("\"1-0\""), 5, "\"0-1\"") + next},
             {ReadKind::Rewritten}},
        };
        const QList<std::pair<int, qint64>> ways{{1, 1}, {1, 7}, {3, 7}, {1, 64}, {4, 4096}, {0, DEFAULT_BLOCK}};
        for (const Row &row : rows) {
            for (const auto &[ranges, block] : ways) {
                QTest::addRow("%s/block %lld/ranges %d", row.name, qlonglong(block), ranges)
                    << row.versions << row.kinds << row.replace << ranges << block;
            }
        }
    }

    void readsAgreeWithWholeReads()
    {
        QFETCH(QList<QByteArray>, versions);
        QFETCH(QList<ReadKind>, kinds);
        QFETCH(bool, replace);
        QFETCH(int, ranges);
        QFETCH(qint64, block);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("live.pgn"));
        QVERIFY(write(path, versions.first()));
        rangescan::Options options;
        options.ranges = ranges;
        options.threads = 2;
        options.blockSize = block;

        FollowRead read = readFollowing(path, nullptr, options);
        QVERIFY2(read.ok(), qPrintable(read.error));
        QCOMPARE(read.kind, ReadKind::Whole);
        QVERIFY(read.held && read.held->resume >= 0);
        compareWithWholeRead(path, *read.held, options);
        if (QTest::currentTestFailed()) return;
        for (qsizetype v = 1; v < versions.size(); ++v) {
            const bool last = v + 1 == versions.size();
            QVERIFY(change(path, versions.at(v - 1), versions.at(v), replace && last));
            const std::shared_ptr<const HeldScan> before = read.held;
            read = readFollowing(path, before, options);
            QVERIFY2(read.ok(), qPrintable(read.error));
            QCOMPARE(kindName(read.kind), kindName(kinds.at(v - 1)));
            QVERIFY(read.held && read.held->resume >= 0);
            QCOMPARE(read.held->identity.size, qint64(versions.at(v).size()));
            compareWithWholeRead(path, *read.held, options);
            if (QTest::currentTestFailed()) return;
        }
    }

    // A read stopped half-way gives nothing, and the state it started from is untouched: a read that
    // goes on from it later still gives the games of the whole file.
    void stoppedReadLeavesTheHeldStateUsable()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("live.pgn"));
        const QByteArray start = opening() + "[White \"A\"]\n[Black \"B\"]\n[Result \"1-0\"]\n\n1. e4";
        QVERIFY(write(path, start));
        rangescan::Options options;
        options.ranges = 1;
        options.blockSize = 64;
        const FollowRead first = readFollowing(path, nullptr, options);
        QVERIFY(first.ok() && first.held);
        const Tally heldGames = *first.held->games;

        QByteArray more = " e5 1-0\n\n";
        for (int i = 0; i < 20000; ++i)
            more += game("E" + QByteArray::number(i % 40), "F" + QByteArray::number(i % 7), i % 2 ? "1-0" : "0-1");
        QVERIFY(write(path, more, QIODevice::Append));

        // Stopped before it starts, and once it has read some of the appended bytes.
        ScanControl stoppedAtOnce;
        stoppedAtOnce.stop = true;
        QVERIFY(!readFollowing(path, first.held, options, stoppedAtOnce).held);
        ScanControl control;
        FollowRead stopped;
        std::thread reader([&] { stopped = readFollowing(path, first.held, options, control); });
        while (control.scanned.load() < 4096) std::this_thread::yield();
        control.stop = true;
        reader.join();
        QVERIFY(!stopped.held);

        QVERIFY(first.held->games->sameGames(heldGames));
        QVERIFY(first.held->games->endings.same(heldGames.endings, idsIn(*first.held->games, heldGames)));
        const FollowRead again = readFollowing(path, first.held, options);
        QVERIFY(again.ok());
        QCOMPARE(kindName(again.kind), kindName(ReadKind::Tail));
        compareWithWholeRead(path, *again.held, options);
    }

    // Reads of appended bytes many times in a row go on reading only those bytes: each adds its games in
    // a chunk of their own and takes the open game's back out, and the small chunks are joined as they
    // come, so that the held records stay in few chunks and agree with a whole read after every step (a
    // game cut in its moves or tags by an append among them).
    void manyTailReadsInARowKeepFewChunks()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("live.pgn"));
        QVERIFY(write(path, opening()));
        FollowRead read = readFollowing(path, nullptr);
        QVERIFY(read.ok() && read.held);
        const char *names[] = {"A", "B", "C", "D"};
        for (int step = 0; step < 300; ++step) {
            const QByteArray next = game(names[step % 4], names[(step + 1 + step / 4) % 4], step % 3 ? "1-0" : "0-1",
                                         step % 5 ? "1. e4 e5" : "1. d4 {White loses on time} d5",
                                         "[Round \"" + QByteArray::number(step / 2) + "\"]\n");
            // Every seventh game comes in two appends, cut in its move text or in its tags.
            const qsizetype cut = step % 7 == 0 ? next.size() - 12 : step % 7 == 3 ? 20 : next.size();
            for (const QByteArray &bytes : {next.left(cut), next.mid(cut)}) {
                if (bytes.isEmpty()) continue;
                QVERIFY(write(path, bytes, QIODevice::Append));
                read = readFollowing(path, read.held);
                QVERIFY(read.ok() && read.held);
                QCOMPARE(kindName(read.kind), kindName(ReadKind::Tail));
                compareWithWholeRead(path, *read.held, {});
                QVERIFY2(read.held->games->endings.chunks().size() <= EndingTally::SMALL_CHUNKS,
                         qPrintable(QString::number(read.held->games->endings.chunks().size())));
            }
        }
        QVERIFY(read.held->tailReads > 300);
    }

    // A file that changes while it is read twice in a row is given as read, with nothing to go on from:
    // the next read is whole. A file that cannot be opened is a failure, the state held left alone.
    // Written to in place, its size kept, far from both checked blocks: no append keeps the size, so the
    // file is read whole.
    void sameSizeEditIsReadWhole()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("big.pgn"));
        QByteArray bytes;
        while (bytes.size() < 4 * HeldScan::CHECKED_BLOCK) bytes += game("E", "F", "1-0");
        QVERIFY(write(path, bytes));
        const FollowRead first = readFollowing(path, nullptr);
        QVERIFY(first.ok() && first.held);
        bytes.replace(bytes.indexOf("\"1-0\"", 2 * HeldScan::CHECKED_BLOCK), 5, "\"0-1\"");
        QVERIFY(write(path, bytes, QIODevice::ReadWrite));
        // Told apart by its time, which two writes in a row may not change.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(60), QFileDevice::FileModificationTime));
        file.close();
        const FollowRead next = readFollowing(path, first.held);
        QVERIFY(next.ok() && next.held);
        QCOMPARE(next.kind, ReadKind::Rewritten);
        compareWithWholeRead(path, *next.held, rangescan::Options());
    }

    // The appended bytes begin inside a comment and their first range holds only a line too long to be
    // read: the next range, read as if no comment were open, is read again by one reader.
    void commentOpenOverALongLineInRanges_data()
    {
        QTest::addColumn<int>("ranges");
        QTest::newRow("one reader") << 1;
        QTest::newRow("two ranges") << 2;
    }
    void commentOpenOverALongLineInRanges()
    {
        QFETCH(int, ranges);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("live.pgn"));
        QVERIFY(write(path, opening() + "[White \"A\"]\n[Black \"B\"]\n[Result \"0-1\"]\n\n1. e4 { a comment\n"));
        rangescan::Options options;
        options.ranges = ranges;
        options.threads = 2;
        const FollowRead first = readFollowing(path, nullptr, options);
        QVERIFY(first.ok() && first.held && first.held->inComment);
        const QByteArray longLine = QByteArray(1200000, 'x') + "\n";
        QByteArray rest = "[White \"Ghost\"]\n[Black \"Phantom\"]\n[Result \"1-0\"]\n\n1. d4 1-0\n";
        while (rest.size() < longLine.size() - 4000) rest += "still in the comment\n";
        QVERIFY(write(path, longLine + rest + "} e5 0-1\n\n" + game("C", "D", "1/2-1/2"), QIODevice::Append));
        const FollowRead next = readFollowing(path, first.held, options);
        QVERIFY(next.ok() && next.held);
        QCOMPARE(next.kind, ReadKind::Tail);
        QVERIFY(!next.held->games->rawNames().contains("Ghost"));
        compareWithWholeRead(path, *next.held, options);
    }

    void changingOrMissingFileIsReadWhole()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("live.pgn"));
        QVERIFY(write(path, opening()));
        const FollowRead first = readFollowing(path, nullptr);
        QVERIFY(first.ok() && first.held);

        int passes = 0;
        fileidentity::setPassHook([&](const QString &, int) {
            ++passes;
            write(path, game("D", "A", "1-0"), QIODevice::Append);
        });
        const FollowRead changing = readFollowing(path, first.held);
        fileidentity::setPassHook(nullptr);
        QCOMPARE(passes, 2);
        QVERIFY(changing.ok() && changing.changing);
        QVERIFY(changing.held && changing.held->resume < 0);
        const FollowRead after = readFollowing(path, changing.held);
        QCOMPARE(kindName(after.kind), kindName(ReadKind::Whole));
        compareWithWholeRead(path, *after.held, {});

        QVERIFY(QFile::remove(path));
        const FollowRead missing = readFollowing(path, after.held);
        QVERIFY(!missing.ok());
        QVERIFY(!missing.held);
    }
};

QTEST_GUILESS_MAIN(TestTailScan)
#include "tst_tailscan.moc"
