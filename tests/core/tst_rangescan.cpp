// The ranged file scan: where it cuts, that its parts put the file back together at line starts, that
// the PGN tag scan in ranges gives the names of one reader wherever a cut falls, and what a file that
// grows, shrinks or fails while it is read gives.
#include "common/rangescan.h"
#include "inputs/pgnscan.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

#include <sys/stat.h>

using namespace rangescan;

namespace {

// A file held in memory. Once armed (by the first read at offset 0, which only the scan of the first
// range makes: the cuts are planned by then), reads past `visible` come up short, as in a file cut to
// that size, and the first such read makes `after` (when set) the file's content, as a file rewritten
// in place. Only a scan on one thread meets these changes in a fixed order.
class BytesSource : public Source {
public:
    explicit BytesSource(QByteArray bytes)
        : data(std::move(bytes))
    {
    }
    qint64 readAt(qint64 offset, uchar *out, qint64 size, QString &error) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (offset == 0 && visible >= 0) armed = true;
        if (offset >= failFrom && offset < failTo) {
            error = QStringLiteral("Input/output error");
            return -1;
        }
        const QByteArray &d = rewritten ? after : data;
        const qint64 limit = rewritten || !armed ? d.size() : std::min<qint64>(visible, d.size());
        if (offset >= limit) {
            if (armed && !after.isNull()) rewritten = true;
            return 0;
        }
        const qint64 n = std::min(size, limit - offset);
        std::memcpy(out, d.constData() + offset, size_t(n));
        return n;
    }

    QByteArray data;
    QByteArray after;
    qint64 visible = -1; // -1: the file does not change
    qint64 failFrom = -1, failTo = -1;

private:
    std::mutex mutex;
    bool armed = false;
    bool rewritten = false;
};

// Keeps every byte it is fed, so that the parts can be laid side by side.
class Recorder : public RangeScanner {
public:
    void feed(const uchar *data, qsizetype size) override { bytes.append(reinterpret_cast<const char *>(data), size); }
    void finish() override { finished = true; }
    QByteArray bytes;
    bool finished = false;
};

Factory recorders()
{
    return [] { return std::make_unique<Recorder>(); };
}

// True when a line starts at `at`: the file's start, or after an LF, or after a CR not followed by LF.
bool isLineStart(const QByteArray &bytes, qint64 at)
{
    if (at == 0) return true;
    const char before = bytes.at(at - 1);
    return before == '\n' || (before == '\r' && (at == bytes.size() || bytes.at(at) != '\n'));
}

// Padding lines that open no tag, so that a tag line can be moved across a cut.
QByteArray filler(int length) { return "{" + QByteArray(length, 'x') + "}\n"; }

} // namespace

class TestRangeScan : public QObject {
    Q_OBJECT

private slots:
    void cuts_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("ranges");
        QTest::addColumn<QList<qint64>>("expected");
        // Two ranges of "abc\ndef\n" cut nominally at 4, which is a line start.
        QTest::newRow("nominal cut on a line start") << QByteArray("abc\ndef\n") << 2 << QList<qint64>{0, 4};
        QTest::newRow("nominal cut inside a line") << QByteArray("ab\ncdefgh\nij\n") << 2 << QList<qint64>{0, 10};
        QTest::newRow("cut between CR and LF moves past the LF")
            << QByteArray("abc\r\ndef\n") << 2 << QList<qint64>{0, 5};
        QTest::newRow("cut after a CR LF pair") << QByteArray("ab\r\ncdef") << 2 << QList<qint64>{0, 4};
        QTest::newRow("lone CR ends a line") << QByteArray("abc\rdefg") << 2 << QList<qint64>{0, 4};
        QTest::newRow("cut before a lone CR") << QByteArray("abc\rdef") << 2 << QList<qint64>{0, 4};
        QTest::newRow("no line end after the cut") << QByteArray("ab\ncdefghij") << 2 << QList<qint64>{0};
        QTest::newRow("line end as the last byte") << QByteArray("abcdefg\n") << 2 << QList<qint64>{0};
        QTest::newRow("CR as the last byte") << QByteArray("abcdefg\r") << 2 << QList<qint64>{0};
        QTest::newRow("cuts that meet the same line start merge")
            << QByteArray("abcdefgh\nij") << 4 << QList<qint64>{0, 9};
        QTest::newRow("one range") << QByteArray("a\nb\nc\n") << 1 << QList<qint64>{0};
        QTest::newRow("empty file") << QByteArray() << 3 << QList<qint64>{0};
        QTest::newRow("more ranges than bytes") << QByteArray("\n\n\n") << 8 << QList<qint64>{0, 1, 2};
        QTest::newRow("a line longer than the search window joins two ranges") << QByteArray(200000, 'x') + "\nab\n"
                                                                               << 2 << QList<qint64>{0};
        // The window of the cut at 100000 reads from the byte before it: a CR as its last byte may be half a
        // pair, so it cuts nothing; one byte earlier the whole pair is inside and the cut follows its LF.
        const qint64 windowEnd = 100000 - 1 + CUT_WINDOW;
        const auto crlfAt = [](qint64 at) {
            return QByteArray(qsizetype(at), 'x') + "\r\n" + QByteArray(qsizetype(200000 - at - 2), 'x');
        };
        QTest::newRow("CR LF pair across the end of the search window") << crlfAt(windowEnd) << 2 << QList<qint64>{0};
        QTest::newRow("CR LF pair ending the search window")
            << crlfAt(windowEnd - 1) << 2 << QList<qint64>{0, windowEnd + 1};
    }

    void cuts()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, ranges);
        QFETCH(QList<qint64>, expected);
        BytesSource source(bytes);
        QString error;
        QCOMPARE(lineCuts(source, bytes.size(), ranges, error), expected);
        QVERIFY(error.isNull());
    }

    // Any text in any count of ranges: the parts, laid end to end, are the file; each starts at a line
    // start; every scanner is finished.
    void partsRebuildTheFileAtLineStarts()
    {
        const QList<QByteArray> pieces = {"\r", "\n", "\r\n", "a", "bc", "[White \"", "\"]", " "};
        QRandomGenerator random(20261221);
        for (int round = 0; round < 2000; ++round) {
            QByteArray bytes;
            for (int i = int(random.bounded(60)); i > 0; --i)
                bytes += pieces.at(int(random.bounded(int(pieces.size()))));
            BytesSource source(bytes);
            const int ranges = int(random.bounded(1, 12));
            const Outcome o = scanRanges(source, bytes.size(), recorders(), ranges, int(random.bounded(1, 5)),
                                         qint64(random.bounded(1, 6)));
            QVERIFY(o.ok());
            QCOMPARE(qsizetype(o.parts.size()), o.cuts.size());
            QByteArray joined;
            for (size_t i = 0; i < o.parts.size(); ++i) {
                const auto &part = static_cast<const Recorder &>(*o.parts[i]);
                QVERIFY(part.finished);
                QCOMPARE(o.cuts.at(qsizetype(i)), qint64(joined.size()));
                if (!isLineStart(bytes, joined.size()))
                    qWarning() << "input" << bytes.toHex(' ') << "cut" << joined.size();
                QVERIFY(isLineStart(bytes, joined.size()));
                joined += part.bytes;
            }
            QCOMPARE(joined, bytes);
        }
    }

    // A tag line moved across the cut of two ranges, one byte at a time, from well before it to well
    // after it: the names are those of the reference at every offset, in small and large blocks.
    void namesAcrossACut_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("eol");
        QTest::addColumn<QString>("name");
        QTest::newRow("LF") << QByteArray("[White \"Corvash 1.0\"]") << QByteArray("\n") << "Corvash 1.0";
        QTest::newRow("CR LF") << QByteArray("[Black \"Brindle 2\"]") << QByteArray("\r\n") << "Brindle 2";
        QTest::newRow("lone CR") << QByteArray("[White \"Tarn\"]") << QByteArray("\r") << "Tarn";
        QTest::newRow("UTF-8 name") << QByteArray("[White \"\xc3\x9clmenfeld \xe9\xb8\xbf\"]") << QByteArray("\r\n")
                                    << QString::fromUtf8("\xc3\x9clmenfeld \xe9\xb8\xbf");
        QTest::newRow("indented, blanks after the tag word")
            << QByteArray(" \xc2\xa0[Black \t \"Osprey\"]") << QByteArray("\r\n") << "Osprey";
        QTest::newRow("no line end at the file's end") << QByteArray("[White \"Last\"]") << QByteArray() << "Last";
    }

    void namesAcrossACut()
    {
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, eol);
        QFETCH(QString, name);
        // Without a line end the tag line is the last: only the tag line's first half can meet the
        // middle of the file, and nothing may stand before it.
        const QByteArray head = eol.isEmpty() ? QByteArray() : "[White \"Head\"]\r\n" + filler(40);
        const QByteArray tagLine = line + eol;
        // The cut of two ranges sits at half the size: each two bytes of filler move it by one.
        QSet<qint64> offsets; // nominal cut, counted from the tag line's start
        for (int tail = 0; tail <= 2 * (int(head.size() + tagLine.size()) + 4); ++tail) {
            const QByteArray bytes = eol.isEmpty() ? filler(tail) + tagLine : head + tagLine + filler(tail);
            const qint64 lineStart = bytes.size() - tagLine.size() - (eol.isEmpty() ? 0 : tail + 3);
            offsets.insert(bytes.size() / 2 - lineStart);
            const QStringList expected = enginenames::pgnNamesReference(bytes);
            QVERIFY(expected.contains(name));
            for (const qint64 block : {qint64(1), qint64(3), enginenames::DEFAULT_CHUNK}) {
                BytesSource source(bytes);
                const enginenames::Harvest h = enginenames::pgnNamesInRanges(source, bytes.size(), 2, 2, block);
                QVERIFY(h.ok());
                if (h.names != expected) qWarning() << "tail" << tail << "block" << block;
                QCOMPARE(h.names, expected);
            }
        }
        // The cut fell on every byte of the tag line and its line end, and just before and after.
        const qint64 last = eol.isEmpty() ? (tagLine.size() - 3) / 2 : tagLine.size() + 1;
        for (qint64 at = -1; at <= last; ++at) QVERIFY2(offsets.contains(at), qPrintable(QString::number(at)));
    }

    // Random texts of the pieces that matter to the tag rule, in random ranges on a few threads: the
    // names of the reference every time.
    void pgnNamesInRangesAgreeWithReference()
    {
        const QList<QByteArray> pieces = {"[White", "[Black", " ",        "\t",       "\"",       "\"]",  "\r",   "\n",
                                          "\r\n",   "A",      "\xc2\xa0", "\xe2\x80", "\xc3\xa9", "\xff", "1. e4"};
        QRandomGenerator random(20261222);
        for (int round = 0; round < 3000; ++round) {
            QByteArray bytes;
            for (int i = int(random.bounded(1, 50)); i > 0; --i) {
                if (random.bounded(4) == 0) bytes += "\n[White \"";
                bytes += pieces.at(int(random.bounded(int(pieces.size()))));
            }
            BytesSource source(bytes);
            const enginenames::Harvest h =
                enginenames::pgnNamesInRanges(source, bytes.size(), int(random.bounded(1, 16)),
                                              int(random.bounded(1, 5)), qint64(random.bounded(1, 8)));
            const QStringList expected = enginenames::pgnNamesReference(bytes);
            if (h.names != expected) qWarning() << "input" << bytes.toHex(' ');
            QVERIFY(h.ok());
            QCOMPARE(h.names, expected);
        }
    }

    // The file changes between the planning of the ranges and their reads (one thread, so in a fixed
    // order): growth is read by the last range; a shrink ends the data, and what the file holds past
    // that point afterwards is not mixed in.
    void fileChangesWhileRead_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("plannedSize");
        QTest::addColumn<qint64>("visible");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<QStringList>("expected");
        QByteArray games;
        for (int i = 0; i < 40; ++i) games += "[White \"E" + QByteArray::number(i) + "\"]\r\n" + filler(30);
        const QByteArray grown = games + "[Black \"Appended\"]\n";
        QStringList all = enginenames::pgnNamesReference(grown);
        QTest::newRow("grows at the end") << grown << qint64(games.size()) << qint64(-1) << QByteArray() << all;
        // Cut inside the tag line of E20: its name is cut off, those after it are gone.
        const qint64 cut = games.indexOf("[White \"E20\"]") + 10;
        const QStringList shrunk = enginenames::pgnNamesReference(games.left(cut));
        QVERIFY(!shrunk.contains("E20") && shrunk.contains("E19"));
        QTest::newRow("shrinks inside a tag") << games << qint64(games.size()) << cut << QByteArray() << shrunk;
        // The file is cut before the end of the tag's line: the line ends at the file's end.
        const qint64 atQuote = games.indexOf("[White \"E20\"]") + 13;
        QTest::newRow("shrinks right after a tag") << games << qint64(games.size()) << atQuote << QByteArray()
                                                   << enginenames::pgnNamesReference(games.left(atQuote));
        QByteArray rewritten = games;
        rewritten.replace("E3", "Rewritten");
        QTest::newRow("shrinks, then is rewritten") << games << qint64(games.size()) << cut << rewritten << shrunk;
        QTest::newRow("shrinks to nothing")
            << games << qint64(games.size()) << qint64(0) << QByteArray() << QStringList{};
    }

    void fileChangesWhileRead()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, plannedSize);
        QFETCH(qint64, visible);
        QFETCH(QByteArray, after);
        QFETCH(QStringList, expected);
        for (const int ranges : {2, 5, 9}) {
            BytesSource source(bytes);
            source.visible = visible;
            source.after = after;
            const Outcome o = scanRanges(source, plannedSize, recorders(), ranges, 1, 7);
            QVERIFY(o.ok());
            QByteArray joined;
            for (const auto &part : o.parts) joined += static_cast<const Recorder &>(*part).bytes;
            // Every byte kept was in the file, contiguous from its start.
            QVERIFY(bytes.startsWith(joined));
            QCOMPARE(enginenames::pgnNamesReference(joined), expected);

            BytesSource again(bytes);
            again.visible = visible;
            again.after = after;
            const enginenames::Harvest h = enginenames::pgnNamesInRanges(again, plannedSize, ranges, 1, 7);
            QVERIFY(h.ok());
            QCOMPARE(h.names, expected);
        }
    }

    void readFailureInARange()
    {
        QByteArray games;
        for (int i = 0; i < 50; ++i) games += "[White \"E" + QByteArray::number(i) + "\"]\n" + filler(40);
        for (const int threads : {1, 4}) {
            BytesSource source(games);
            source.failFrom = games.size() / 2;
            source.failTo = games.size() / 2 + 100;
            const enginenames::Harvest h = enginenames::pgnNamesInRanges(source, games.size(), 8, threads, 16);
            QCOMPARE(h.error, QStringLiteral("Input/output error"));
            QVERIFY(h.names.isEmpty());
        }
    }

    // A real file, read with pread: any range count and block size gives the names of one reader.
    void realFileInRanges()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("games.pgn"));
        QByteArray games;
        for (int i = 0; i < 3000; ++i) {
            games += "[Event \"x\"]\r\n[White \"W" + QByteArray::number(i % 97) + "\"]\r\n[Black \"B" +
                     QByteArray::number(i % 89) + "\xc3\xa9\"]\r" + filler(i % 70);
        }
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(games), qint64(games.size()));
        }
        const QStringList expected = enginenames::pgnNamesReference(games);
        QCOMPARE(expected.size(), 97 + 89);
        for (const int ranges : {0, 1, 2, 7, 64}) {
            for (const qint64 block : {qint64(5), qint64(4096), enginenames::DEFAULT_CHUNK}) {
                Options options;
                options.ranges = ranges;
                options.threads = 4;
                options.blockSize = block;
                const enginenames::Harvest h = enginenames::pgnNamesFromFile(path, options);
                QVERIFY2(h.ok(), qPrintable(h.error));
                QCOMPARE(h.names, expected);
            }
        }
        // The count asked for is the count cut, on as many threads as asked (or ranges, if fewer).
        for (const auto &[ranges, threads] : {std::pair{7, 3}, std::pair{7, 1}, std::pair{2, 8}, std::pair{1, 4}}) {
            Options options;
            options.ranges = ranges;
            options.threads = threads;
            const Outcome o = scanFile(path, recorders(), options);
            QVERIFY(o.ok());
            QCOMPARE(qsizetype(o.parts.size()), qsizetype(ranges));
            QCOMPARE(o.threads, std::min(ranges, threads));
            QByteArray joined;
            for (const auto &part : o.parts) joined += static_cast<const Recorder &>(*part).bytes;
            QCOMPARE(joined, games);
        }
        // A stop asked for reads no block, in ranges or by one reader.
        const std::atomic<bool> stop{true};
        for (const int ranges : {7, 1}) {
            Options options;
            options.ranges = ranges;
            options.threads = 3;
            options.stop = &stop;
            const Outcome o = scanFile(path, recorders(), options);
            for (const auto &part : o.parts) QCOMPARE(static_cast<const Recorder &>(*part).bytes, QByteArray());
        }
    }

    // A FIFO has no size to cut: it is read by one reader, as it comes.
    void fifoIsReadSequentially()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("pipe.pgn"));
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        const QByteArray games = "[White \"Piped\"]\n[Black \"Along\"]\n";
        std::thread writer([&] {
            QFile out(path);
            if (out.open(QIODevice::WriteOnly)) out.write(games);
        });
        Options options;
        options.ranges = 4;
        const Outcome o = scanFile(path, recorders(), options);
        writer.join();
        QVERIFY(o.ok());
        QCOMPARE(qsizetype(o.parts.size()), qsizetype(1));
        QCOMPARE(static_cast<const Recorder &>(*o.parts.front()).bytes, games);
    }
};

QTEST_GUILESS_MAIN(TestRangeScan)
#include "tst_rangescan.moc"
