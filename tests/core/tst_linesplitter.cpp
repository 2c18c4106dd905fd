// Elsko's output stream as lines: decoding across reads, the three line ends, trailing white space,
// and the property that the entries give back exactly the decoded stream (but for the lines cut at a
// bound, which keep their start and count the rest).
#include "run/linesplitter.h"

#include "run/consolesplit.h"

#include <QRandomGenerator>
#include <QStringDecoder>
#include <QTest>

using Line = LineSplitter::Line;
using End = LineSplitter::End;

namespace {

// The reference the splitter is measured against. Stateless makes a sequence cut off at the end of
// the bytes come out as replacement characters at once instead of being held for a next call, and
// ConvertInitialBom keeps a leading byte-order mark in the text.
QString decodeWhole(const QByteArray &bytes)
{
    QStringDecoder d(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return d.decode(bytes);
}

// Every entry of a stream fed in the given reads, finish included.
QList<Line> splitAll(const QList<QByteArray> &reads)
{
    LineSplitter s;
    QList<Line> all;
    for (const QByteArray &r : reads) all += s.feed(r);
    all += s.finish();
    return all;
}

// Skips the entries that are no line of their own. For the reads "a\r" and "\nb\n" the second
// starts with such an entry, for the LF; counted as a line, it would put an empty one between "a"
// and "b".
QStringList texts(const QList<Line> &entries)
{
    QStringList out;
    for (const Line &l : entries) {
        if (l.isLine()) out << l.text();
    }
    return out;
}

// How the console shows a line: its start, at most `max` characters, and how many it leaves out.
QPair<QString, qint64> shown(const QString &text, qint64 leftOut, qsizetype max)
{
    // The sum comes out the same wherever the splitter cut. Of 11 letters with a `max` of 10,
    // keeping 10 and leaving out 1 gives 1, and so does keeping all 11 and leaving out 0.
    const qsizetype n = consolesplit::shownLength(text, max);
    return {text.first(n), text.size() - n + leftOut};
}

// Joins `raw`, not `text()`, since the text has lost its trailing white space, and takes the
// entries that are no lines too, or the LF of a CR LF split between reads would be missing.
QString rejoin(const QList<Line> &entries)
{
    QString out;
    for (const Line &l : entries) out += l.raw + l.ending();
    return out;
}

} // namespace

class TestLineSplitter : public QObject {
    Q_OBJECT

private slots:
    // A line longer than the bound keeps only its start, in any reads (the stream's unfinished last line
    // too), and the console shows of it exactly what it shows of the whole line: the same start and the
    // same count of characters left out, white space at the line's end stripped as before.
    void cutLines_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<qsizetype>("longest");
        // Four bytes, but two UTF-16 units in a QString; the bounds and counts of these rows are
        // in such units.
        const QByteArray pair("\xf0\x9f\x98\x80");
        QTest::newRow("300,000 letters") << QByteArray(300000, 'x') + "\n" << qsizetype(100000);
        QTest::newRow("3,000,000 letters, no line end") << QByteArray(3000000, 'x') << qsizetype(100000);
        QTest::newRow("no line end, short") << QByteArray("abcdefghijklmnop") << qsizetype(10);
        QTest::newRow("exactly the bound") << QByteArray("abcdefghij\n") << qsizetype(10);
        QTest::newRow("one more than the bound") << QByteArray("abcdefghijk\r\nz") << qsizetype(10);
        // Raw, the line has 18 characters; its text has 14, so the console leaves out 4. The four
        // blanks at the end count in `leftOut` but must not count in `textLeftOut()`.
        QTest::newRow("white space at the end, past the bound") << QByteArray("abcdefghijklmn   \t\n") << qsizetype(10);
        // The text is eight letters and fits the bound, so nothing may be reported as left out,
        // although the line as read is longer than 10.
        QTest::newRow("white space from the bound on") << QByteArray("abcdefgh       \n") << qsizetype(10);
        // Blanks past the bound count only once something else follows them: the two before "m"
        // belong to the text, the two before the CR do not. The text has 15 characters, 5 of them
        // left out.
        QTest::newRow("white space, then more") << QByteArray("abcdefghijkl  m  \rz\n") << qsizetype(10);
        // Nine letters and then the pair's two halves: a bound of 10 falls between the halves. In
        // the next row, eight letters and a pair end exactly at 10.
        QTest::newRow("a pair across the cut") << "aaaaaaaaa" + pair + pair + pair + "\n" << qsizetype(10);
        QTest::newRow("a pair ending at the cut") << "aaaaaaaa" + pair + pair + "\n" << qsizetype(10);
        QTest::newRow("several lines") << QByteArray("short\n") + QByteArray(50, 'y') + "\nok\n" + QByteArray(30, 'z')
                                       << qsizetype(10);
    }
    void cutLines()
    {
        QFETCH(QByteArray, stream);
        QFETCH(qsizetype, longest);
        for (const qsizetype read : {qsizetype(1), qsizetype(7), qsizetype(65536)}) {
            // Byte by byte, the two largest streams would need 300,001 and 3,000,000 feeds for
            // each splitter.
            if (read == 1 && stream.size() > 100000) continue;
            // The splitter without a bound gives the expected values; both get the same reads, so
            // their entries correspond one to one.
            LineSplitter whole;
            LineSplitter cut(longest);
            QList<Line> wholeLines;
            QList<Line> cutLines;
            for (qsizetype at = 0; at < stream.size(); at += read) {
                wholeLines += whole.feed(stream.mid(at, read));
                cutLines += cut.feed(stream.mid(at, read));
            }
            wholeLines += whole.finish();
            cutLines += cut.finish();
            // A failed QCOMPARE returns from the test, so the index below is valid in both lists.
            QCOMPARE(cutLines.size(), wholeLines.size());
            for (qsizetype i = 0; i < cutLines.size(); ++i) {
                const Line &c = cutLines.at(i);
                const Line &w = wholeLines.at(i);
                QCOMPARE(c.end, w.end);
                QVERIFY(c.raw.size() <= longest + 1);
                // Nothing is lost uncounted: what is kept and what is left out add up to the full
                // line, trailing white space included.
                QCOMPARE(c.raw.size() + c.leftOut, w.raw.size());
                QVERIFY(w.raw.startsWith(c.raw));
                QCOMPARE(w.textLeftOut(), qint64(0));
                QCOMPARE(shown(c.text(), c.textLeftOut(), longest), shown(w.text(), 0, longest));
            }
        }
    }

    void lines_data()
    {
        QTest::addColumn<QList<QByteArray>>("reads");
        QTest::addColumn<QStringList>("lines");
        using B = QList<QByteArray>;
        QTest::newRow("empty stream") << B{} << QStringList{};
        QTest::newRow("LF") << B{"a\nb\n"} << QStringList{"a", "b"};
        QTest::newRow("CR LF") << B{"a\r\nb\r\n"} << QStringList{"a", "b"};
        QTest::newRow("lone CR progress") << B{"10%\r20%\r30%\n"} << QStringList{"10%", "20%", "30%"};
        QTest::newRow("CR CR is an empty line") << B{"a\r\rb"} << QStringList{"a", "", "b"};
        QTest::newRow("LF CR is two ends") << B{"a\n\rb"} << QStringList{"a", "", "b"};
        QTest::newRow("last line without end") << B{"a\nlast"} << QStringList{"a", "last"};
        QTest::newRow("empty lines kept") << B{"\n\na\n\n"} << QStringList{"", "", "a", ""};
        QTest::newRow("blanks only give an empty line") << B{"  \t \nx\n"} << QStringList{"", "x"};
        QTest::newRow("trailing Unicode space stripped")
            << B{"a \t\xc2\xa0\xe2\x80\x83\xe3\x80\x80\n"} << QStringList{"a"};
        QTest::newRow("trailing VT FF and line separator stripped") << B{"a\v\f\xe2\x80\xa8\n"} << QStringList{"a"};
        QTest::newRow("leading blanks kept") << B{"  a  \n"} << QStringList{"  a"};
        QTest::newRow("CR ending one read, LF the next: one end") << B{"a\r", "\nb\n"} << QStringList{"a", "b"};
        QTest::newRow("CR ending a read, then text") << B{"a\r", "b"} << QStringList{"a", "b"};
        // An empty read between the two must not make the splitter forget that the last character
        // was a CR.
        QTest::newRow("CR, empty read, LF") << B{"a\r", "", "\n"} << QStringList{"a"};
        QTest::newRow("euro sign split 1|2") << B{"x\xe2", "\x82\xac\n"} << QStringList{QString::fromUtf8("x€")};
        QTest::newRow("euro sign split 2|1") << B{"x\xe2\x82", "\xac\n"} << QStringList{QString::fromUtf8("x€")};
        // There is no line end here, so the line comes only from `finish()`.
        QTest::newRow("emoji split in three") << B{"\xf0\x9f", "\x98", "\x80"} << QStringList{QString::fromUtf8("😀")};
        // The literal is broken after \xff because a hex escape takes every hex digit that
        // follows, and "b" is one.
        QTest::newRow("invalid bytes replaced") << B{"a\xff"
                                                     "b\n"}
                                                << QStringList{QString::fromUtf8("a\xef\xbf\xbd"
                                                                                 "b")};
        QTest::newRow("cut sequence then ASCII keeps the ASCII")
            << B{"\xc3", "(\n"} << QStringList{QString::fromUtf8("\xef\xbf\xbd(")};
        // Two replacement characters are expected, one for each byte of the unfinished sequence.
        QTest::newRow("truncated sequence at the end")
            << B{"ok\xe2\x82"} << QStringList{QString::fromUtf8("ok\xef\xbf\xbd\xef\xbf\xbd")};
        QTest::newRow("BOM kept as a character")
            << B{"\xef\xbb\xbfhi\n"} << QStringList{QChar(0xFEFF) + QStringLiteral("hi")};
        QTest::newRow("markup is just text")
            << B{"<engine> loaded & <b>x</b>\n"} << QStringList{"<engine> loaded & <b>x</b>"};
    }
    void lines()
    {
        QFETCH(QList<QByteArray>, reads);
        QTEST(texts(splitAll(reads)), "lines");
    }

    // A line is handed out by the read that completes it, not later; a lone CR at the end of a read too.
    void linesAreReportedAsTheyComplete()
    {
        LineSplitter s;
        QCOMPARE(texts(s.feed("par")), QStringList{});
        QCOMPARE(texts(s.feed("tial\nnext")), QStringList{"partial"});
        // The CR completes the line without waiting to see whether an LF follows. The LF of the
        // next read therefore can only be reported as an entry of its own, which carries the line
        // end and no line.
        QCOMPARE(texts(s.feed("\r")), QStringList{"next"});
        const QList<Line> joined = s.feed("\n");
        QCOMPARE(joined.size(), 1);
        QVERIFY(!joined.first().isLine());
        QCOMPARE(joined.first().end, End::LfAfterCr);
        QCOMPARE(texts(s.feed("x\xe2")), QStringList{});
        QCOMPARE(texts(s.feed("\x82\xac")), QStringList{});
        QCOMPARE(texts(s.finish()), QStringList{QString::fromUtf8("x€")});
        // The first `finish()` handed out the remaining text, so a second one has nothing to give.
        QCOMPARE(texts(s.finish()), QStringList{});
    }

    void endings()
    {
        // Six entries but five lines: the CR after "d" ends the first read, so its LF becomes the
        // fifth entry, and "e" has no end at all.
        const QList<Line> entries = splitAll({"a\nb\r\nc\rd\r", "\ne"});
        QList<End> ends;
        for (const Line &l : entries) ends << l.end;
        QCOMPARE(ends, (QList<End>{End::Lf, End::CrLf, End::Cr, End::Cr, End::LfAfterCr, End::None}));
        QCOMPARE(rejoin(entries), QStringLiteral("a\nb\r\nc\rd\r\ne"));
    }

    // Random streams cut into random reads: the entries, joined with their line ends, give back the stream
    // decoded in one go; no line holds a line end; the lines are those of the normalised text.
    void rejoinsToTheDecodedStream()
    {
        // A list of single characters rather than a string literal, so that `sizeof` below counts
        // no terminating zero. Lead and continuation bytes mixed at random give whole, cut and
        // invalid sequences.
        static const char alphabet[] = {'a',    ' ',    '\t',   '\r',   '\n',   '\x80', '\xbf', '\xa0',
                                        '\xc2', '\xc3', '\xe0', '\xe2', '\xed', '\xf0', '\xf4', '\xf5',
                                        '\xff', '\x82', '\xac', '\x9f', '\x98', '\xef', '\xbb'};
        // The fixed seed gives the same streams and reads in each run, so a failure can be
        // repeated.
        QRandomGenerator rng(20240501);
        for (int round = 0; round < 20000; ++round) {
            QByteArray bytes;
            const int length = rng.bounded(16);
            for (int k = 0; k < length; ++k) bytes += alphabet[rng.bounded(int(sizeof alphabet))];
            QList<QByteArray> reads;
            // A step of 0 adds an empty read and leaves `pos` where it is. A step past the end is
            // harmless, as `mid` returns only the bytes there are.
            for (qsizetype pos = 0; pos < bytes.size();) {
                const int n = rng.bounded(5); // empty reads included
                reads << bytes.mid(pos, n);
                pos += n;
            }
            const QList<Line> entries = splitAll(reads);
            const QString decoded = decodeWhole(bytes);
            if (rejoin(entries) != decoded) QFAIL(qPrintable("rejoin differs for " + bytes.toHex(' ')));
            QStringList expected;
            QString normalised = decoded;
            // CR LF has to go first. Were the lone CRs replaced before it, "a\r\nb" would become
            // "a\n\nb" and gain an empty line.
            normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
            // Splitting an empty string would give one empty line, where an empty stream has none.
            if (!normalised.isEmpty()) {
                expected = normalised.split(u'\n');
                // After a final line end `split` adds an empty piece that is no line. Only that
                // one goes: "a\n\n" splits into "a", "", "" and keeps "a" and "".
                if (normalised.endsWith(u'\n')) expected.removeLast();
                for (QString &e : expected) e = LineSplitter::stripTrailingSpace(e);
            }
            for (const Line &l : entries) {
                if (l.raw.contains(u'\n') || l.raw.contains(u'\r')) QFAIL("a line holds a line end");
            }
            if (texts(entries) != expected) QFAIL(qPrintable("lines differ for " + bytes.toHex(' ')));
        }
    }
};

// The tests need no GUI, so the main function made here sets up only a QCoreApplication. The moc
// output is included below because the Q_OBJECT class is defined in this source file, not in a
// header.
QTEST_GUILESS_MAIN(TestLineSplitter)
#include "tst_linesplitter.moc"
