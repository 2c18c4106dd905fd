// The PGN tag scan against its expected names and against the slow reference, over every way the
// input may be cut into blocks; the rating-text name scan; read failures; memory on a huge line.
#include "../support/procstatus.h"
#include "inputs/enginenames.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace enginenames;
using procstatus::statusKb;

namespace {

// Hands out at most a few bytes per read, so that blocks end anywhere, also inside a CR LF pair or a
// UTF-8 sequence.
class ChoppyDevice : public QIODevice {
public:
    // The device opens itself, so it can be handed to the scan at once. The same bytes and seed
    // produce the same series of cuts.
    ChoppyDevice(QByteArray bytes, quint32 seed)
        : data(std::move(bytes))
        , random(seed)
    {
        open(ReadOnly);
    }
    // A sequential device has no size and no seeking, like a pipe, so the scan has to get by with
    // reads alone.
    bool isSequential() const override { return true; }
    // QIODevice may have read ahead into its own buffer. The end is reached only when the data is
    // used up and that buffer is empty too.
    bool atEnd() const override { return pos >= data.size() && QIODevice::atEnd(); }
    qint64 bytesAvailable() const override { return data.size() - pos + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char *out, qint64 max) override
    {
        // The smallest of the room offered, the bytes left and a random 1 to 8. At the end the
        // bytes left are 0, so nothing is copied and 0 is returned.
        const qint64 n = std::min<qint64>({max, data.size() - pos, qint64(random.bounded(1, 9))});
        std::memcpy(out, data.constData() + pos, size_t(n));
        pos += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray data;
    QRandomGenerator random;
    // Index of the next byte to hand out. Only readData moves it, and never past the end of data.
    // Inside the class it hides QIODevice::pos().
    qint64 pos = 0;
};

QStringList scanWithChunk(const QByteArray &bytes, qint64 chunk)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const Harvest h = pgnNames(buffer, chunk);
    // A failed scan comes back as a list with one error text, so the comparison in the caller
    // fails and prints the cause.
    return h.ok() ? h.names : QStringList{QStringLiteral("error: ") + h.error};
}

// Fast scan with whole, tiny and random blocks, and the reference, must all give `expected`.
void checkAllWays(const QByteArray &bytes, const QStringList &expected)
{
    // The reference comes first: if it fails, the expected list or the reference is at odds and
    // not the fast scan. A failed QCOMPARE leaves only this helper, and the calling test goes on
    // with its next statement.
    QCOMPARE(pgnNamesReference(bytes), expected);
    // Blocks of one byte put a cut between every two bytes, so each CR LF and each multi-byte
    // character is split. The other small sizes move the cuts to different places.
    for (const qint64 chunk : {qint64(1), qint64(2), qint64(3), qint64(5), qint64(16), DEFAULT_CHUNK}) {
        const QStringList got = scanWithChunk(bytes, chunk);
        if (got != expected) qWarning() << "chunk" << chunk;
        QCOMPARE(got, expected);
    }
    // Here a read may return fewer bytes than the 4 asked for, which the scan must not take for
    // the end of the input.
    ChoppyDevice choppy(bytes, 7);
    const Harvest h = pgnNames(choppy, 4);
    QVERIFY(h.ok());
    QCOMPARE(h.names, expected);
}

} // namespace

// Single rules are fixed by tables, while random texts are judged by a slower reference or a plain
// pattern. The two scans differ in what they return: the PGN scan gives distinct names sorted by
// code point, the rating scan gives names in file order with repeats kept.
class TestEngineNames : public QObject {
    Q_OBJECT

private slots:
    // Runs first, while the process is small, so that the high-water mark speaks for the scan. Each
    // file is one line of 100 MB, with or without a tag after it: after move text and a lone CR (the
    // tag on a line of its own is read), after blanks (the trimmed line would open with the tag), between
    // the tag word and its value, and a value that never closes. A line longer than the bound is skipped
    // and counted, as the calculator skips it.
    void hugeLineStaysBounded_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("filler");
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<QStringList>("expected");
        // Move text is passed over unheld, whatever its length: only a held line is given up.
        QTest::addColumn<qint64>("skipped");
        // The lone CR at the start of the tail ends the huge line, so the tag opens a new one and
        // is read.
        QTest::newRow("move text") << QByteArray() << QByteArray("1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 {a comment} ")
                                   << QByteArray("\r[White \"After\"]") << QStringList{"After"} << qint64(0);
        QTest::newRow("blanks") << QByteArray() << QByteArray(" \t\xc2\xa0\xe3\x80\x80")
                                << QByteArray("[Black \"Behind Blanks\"]") << QStringList() << qint64(1);
        // U+180E, the last character of this filler, counts as a blank after the tag word but not
        // at the start of a line. That is why the row above has U+3000 in its place.
        QTest::newRow("blanks after the tag word") << QByteArray("[White") << QByteArray(" \t\xc2\xa0\xe1\xa0\x8e")
                                                   << QByteArray("\"Far Value\"]\n") << QStringList() << qint64(1);
        // The line end after the skipped line must bring the scan back to normal reading, so that
        // the next tag is found.
        QTest::newRow("NUL bytes in an open value")
            << QByteArray("[White \"") << QByteArray(64, '\0') << QByteArray("\"]\n[Black \"Next\"]\n")
            << QStringList{"Next"} << qint64(1);
    }

    void hugeLineStaysBounded()
    {
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, filler);
        QFETCH(QByteArray, tail);
        QFETCH(QStringList, expected);
        QFETCH(qint64, skipped);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("one-line.pgn"));
        {
            // The inner scope closes the file before the scan, so that bytes still buffered reach
            // the disk.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(head);
            // One block of at least 1 MiB is held and written 100 times. Building the whole file
            // in memory would raise the process's peak beforehand and hide what the scan adds.
            QByteArray block;
            while (block.size() < (1 << 20)) block += filler;
            for (int i = 0; i < 100; ++i) QVERIFY(file.write(block) == block.size());
            file.write(tail);
        }
        // VmHWM is the peak resident memory of the process so far, so the difference shows how far
        // the scan pushed it beyond the earlier peak.
        const qint64 before = statusKb("VmHWM:");
        const Harvest h = pgnNamesFromFile(path);
        const qint64 after = statusKb("VmHWM:");
        QVERIFY2(h.ok(), qPrintable(h.error));
        QCOMPARE(h.names, expected);
        QCOMPARE(h.longLines, skipped);
        // Names and skipped count are already checked at this point, so a system without this file
        // loses only the memory check.
        if (before < 0 || after < 0) QSKIP("no /proc/self/status");
#if defined(__SANITIZE_ADDRESS__)
        // AddressSanitizer keeps freed blocks in quarantine, so the peak says nothing about the scan.
        QSKIP("peak memory is not meaningful under AddressSanitizer");
#endif
        // The limit is 32 MiB, less than a third of the line. A scan that kept the whole line in
        // memory would go over it.
        QVERIFY2(after - before < 32 * 1024, qPrintable(QStringLiteral("grew by %1 kB").arg(after - before)));
    }

    void cases_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("expected");
        const auto row = [](const char *name, const QByteArray &bytes, const QStringList &expected) {
            QTest::newRow(name) << bytes << expected;
        };
        row("distinct and sorted", "[White \"EngineB\"]\n[Black \"EngineA\"]\n[White \"EngineB\"]\n",
            {"EngineA", "EngineB"});
        // Names differing only in case are two names, and the capital comes first because its code
        // point is lower.
        row("case differs, upper first", "[White \"engine\"]\n[Black \"Engine\"]\n", {"Engine", "engine"});
        row("indented by blanks and tabs", "  \t [White \"X\"]\n", {"X"});
        row("vertical tab and form feed lead", "\x0b\x0c[White \"X\"]\n", {"X"});
        // The tag word must be followed by a blank, so a longer word that starts the same way is
        // not taken.
        row("WhiteElo is another tag", "[WhiteElo \"3000\"]\n[BlackElo \"2900\"]\n", {});
        row("second tag on a line is not read", "[White \"A\"] [Black \"B\"]\n", {"A"});
        row("tag after text is not read", "1. e4 [White \"A\"]\n", {});
        row("lower-case tag word", "[white \"A\"]\n", {});
        row("no blank after the tag word", "[White\"A\"]\n", {});
        row("tab after the tag word", "[Black\t\t\"A\"]\n", {"A"});
        row("empty value", "[White \"\"]\n", {});
        // Only a value with nothing between its quotes gives no name. This one holds blanks, so it
        // counts, and trimming leaves the empty name.
        row("value of blanks is the empty name", "[White \"   \"]\n", {""});
        // The value ends at a quote followed directly by a bracket. The second quote is followed
        // by another quote, so it belongs to the name.
        row("value of one quote", "[White \"\"\"]\n", {"\""});
        row("quote-bracket ends the name", "[White \"Foo\"] bar\"]\n", {"Foo"});
        row("quote inside the name", "[White \"A \"B\" C\"]\n", {"A \"B\" C"});
        // The first value has a quote but no bracket, the second a bracket without a quote before
        // it. Neither is closed, and a value does not run on into the next line.
        row("unclosed value", "[White \"A\"\n[Black \"B]\n", {});
        row("name is trimmed", "[White \"  Engine A\t \"]\n", {"Engine A"});
        row("CR only line ends", "[White \"A\"]\r[Black \"B\"]\r1. e4\r", {"A", "B"});
        row("CR LF line ends", "[White \"A\"]\r\n[Black \"B\"]\r\n", {"A", "B"});
        row("lone CR before a tag", "1. e4 e5\r[White \"A\"]\n", {"A"});
        row("no line end at all", "[Black \"Only\"]", {"Only"});
        row("empty input", "", {});
        row("line ends only", "\r\n\r\r\n\n", {});
        // The mark is not a blank, so the first line does not begin with a tag. The second line is
        // not affected.
        row("byte-order mark hides the first tag", "\xef\xbb\xbf[White \"A\"]\n[Black \"B\"]\n", {"B"});
        row("byte-order mark in a name is kept", "[White \"\xef\xbb\xbfX\"]\n", {QChar(0xFEFF) + QStringLiteral("X")});
        row("no-break space leads", "\xc2\xa0[White \"A\"]\n", {"A"});
        row("ideographic space leads", "\xe3\x80\x80[White \"A\"]\n", {"A"});
        row("next line char leads", "\xc2\x85[White \"A\"]\n", {"A"});
        row("Mongolian vowel separator is not trimmed", "\xe1\xa0\x8e[White \"A\"]\n", {});
        row("zero width space is not trimmed", "\xe2\x80\x8b[White \"A\"]\n", {});
        row("no-break space after the tag word", "[White\xc2\xa0\"A\"]\n", {"A"});
        // At the start of a line this character is not trimmed, as a row above shows, but here it
        // separates. The two places use different sets of blanks and cannot share one test.
        row("Mongolian vowel separator after the tag word is \\s", "[White\xe1\xa0\x8e\"A\"]\n", {"A"});
        row("zero width space after the tag word", "[White\xe2\x80\x8b\"A\"]\n", {});
        row("mixed blanks after the tag word", "[White \xe3\x80\x80\t\"A\"]\n", {"A"});
        // Each bad byte becomes a replacement character of its own, two here. The literals are
        // split because the "B" of "Bytes" is a hex digit and would join the escape.
        row("bad bytes in a name",
            "[White \"Bad\xff\xfe"
            "Bytes\"]\n",
            {QString::fromUtf8("Bad\xef\xbf\xbd\xef\xbf\xbd"
                               "Bytes")});
        // The broken sequence must not swallow the quote after it, or the value would not be
        // closed. Its two bytes turn into two replacement characters.
        row("cut sequence before the quote", "[White \"Cut\xe2\x80\"]\n",
            {QString::fromUtf8("Cut\xef\xbf\xbd\xef\xbf\xbd")});
        row("bad byte leads", "\xff[White \"A\"]\n", {});
        row("cut sequence leads", "\xe2\x80[White \"A\"]\n", {});
        // A lax decoder would read these two bytes as an ordinary blank. They are invalid UTF-8,
        // so the line does not open with the tag.
        row("overlong blank leads", "\xc0\xa0[White \"A\"]\n", {});
        row("encoded surrogate leads", "\xed\xa0\x80[White \"A\"]\n", {});
        // QByteArrayLiteral keeps the full length, while a plain C string would end at the leading
        // NUL and leave the input empty.
        row("NUL leads", QByteArrayLiteral("\0[White \"A\"]\n[Black \"B\"]\n"), {"B"});
        row("no-break spaces trimmed from the name", "[White \"\xc2\xa0X\xc2\xa0\"]\n", {"X"});
        // U+2028 is a line separator in Unicode, but here only CR and LF end a line, so it stays
        // in the name.
        row("line separator inside a name",
            "[White \"A\xe2\x80\xa8"
            "B\"]\n",
            {QString::fromUtf8("A\xe2\x80\xa8"
                               "B")});
        // In UTF-16 the emoji starts with the unit D83D, which is lower than FF21, so a comparison
        // by code units would put it first. By code points U+FF21 comes before U+1F600.
        row("code point order beyond the BMP", "[White \"\xf0\x9f\x98\x80\"]\n[Black \"\xef\xbc\xa1\"]\n",
            {QString::fromUtf8("\xef\xbc\xa1"), QString::fromUtf8("\xf0\x9f\x98\x80")});
        // The input ends right after a tag word with no value, so the scan must finish without a
        // name.
        row("binary noise", QByteArrayLiteral("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xd8\xff[White"), {});
    }

    void cases()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, expected);
        checkAllWays(bytes, expected);
    }

    void fixtureFile()
    {
        const QString path = QStringLiteral(KELLMARK_FIXTURES "/pgn/edge-cases.pgn");
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Code point order puts the empty name first, "engineb" after all names with a capital
        // ASCII letter, and the name that begins beyond ASCII last.
        const QStringList expected = {QString(),
                                      "After NBSP",
                                      QString::fromUtf8("Bad\xef\xbf\xbd\xef\xbf\xbd"
                                                        "Bytes"),
                                      "EngineA",
                                      "EngineB",
                                      "Indented",
                                      "No line end",
                                      "Padded Name",
                                      "Pair",
                                      "Quote",
                                      "Tag NBSP",
                                      "engineb",
                                      QString::fromUtf8("\xc3\x9cn\xc3\xaf"
                                                        "c\xc3\xb8"
                                                        "d\xc3\xa9 \xf0\x9f\x98\x80")};
        checkAllWays(file.readAll(), expected);
        // The same file is scanned once more by its path, which also covers the opening and the
        // default reading.
        const Harvest h = pgnNamesFromFile(path);
        QVERIFY(h.ok());
        QCOMPARE(h.names, expected);
    }

    // Random texts built from the pieces that matter to the rule, cut at random: the fast scan must
    // agree with the reference on every one.
    void agreesWithReferenceOnRandomTexts()
    {
        // Besides whole tag parts and line ends the pieces hold characters that only resemble
        // blanks, invalid bytes and an unfinished sequence. Neighbouring pieces can join into new
        // sequences or split a tag.
        const QList<QByteArray> pieces = {"[White",
                                          "[Black",
                                          "[WhiteElo",
                                          "[",
                                          " ",
                                          "\t",
                                          "\x0b",
                                          "\"",
                                          "\"]",
                                          "]",
                                          "\r",
                                          "\n",
                                          "\r\n",
                                          "A",
                                          "Engine",
                                          "1. e4",
                                          "\xc2\xa0",
                                          "\xc2\x85",
                                          "\xe1\xa0\x8e",
                                          "\xe2\x80\x8b",
                                          "\xe3\x80\x80",
                                          "\xef\xbb\xbf",
                                          "\xff",
                                          "\xe2\x80",
                                          "\xc3\xa9",
                                          "\xf0\x9f\x98\x80",
                                          "\xed\xa0\x80",
                                          QByteArray(1, '\0')};
        QRandomGenerator random(20240611);
        for (int round = 0; round < 5000; ++round) {
            QByteArray bytes;
            const int count = int(random.bounded(1, 40));
            for (int i = 0; i < count; ++i) {
                // Tag openings are common, so that many texts reach the name rule.
                if (random.bounded(4) == 0) bytes += "\n[White \"";
                bytes += pieces.at(int(random.bounded(int(pieces.size()))));
            }
            const QStringList expected = pgnNamesReference(bytes);
            // The round number is the seed, so the cuts differ from text to text and yet repeat in
            // the next run.
            ChoppyDevice choppy(bytes, quint32(round));
            const Harvest h = pgnNames(choppy, qint64(random.bounded(1, 12)));
            // The input is printed in hex because control characters and invalid bytes would not
            // show in plain output.
            if (h.names != expected) qWarning() << "input" << bytes.toHex(' ');
            QCOMPARE(h.names, expected);
            QCOMPARE(scanWithChunk(bytes, DEFAULT_CHUNK), expected);
        }
    }

    void readFailures_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("missing file") << QStringLiteral("/nonexistent/dir/games.pgn");
        QTest::newRow("directory") << QDir::tempPath();
        // Opens as a regular file, then every read fails with an input/output error.
        QTest::newRow("read error") << QStringLiteral("/proc/self/mem");
    }

    void readFailures()
    {
        QFETCH(QString, path);
        const Harvest h = pgnNamesFromFile(path);
        QVERIFY(!h.ok());
        QVERIFY(!h.error.isEmpty());
        // A failed read must not leave a partial list that a caller could take for the full one.
        QVERIFY(h.names.isEmpty());
        if (path != QStringLiteral("/proc/self/mem")) {
            const Harvest r = ratingNamesFromFile(path);
            QVERIFY(!r.ok());
            QVERIFY(!r.error.isEmpty());
        }
    }

    void ratingNames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("ranking line") << "   1 Engine A        :  2900.5  10.0  20  50%\n" << QStringList{"Engine A"};
        // The name stops at the first colon even when another follows, so "the sequel" is lost.
        QTest::newRow("name ends at the first colon") << "2 Beta: the sequel : 1 2 3 4" << QStringList{"Beta"};
        QTest::newRow("nothing needed after the colon") << "3 Gamma:" << QStringList{"Gamma"};
        QTest::newRow("no colon") << "4 Delta 2900" << QStringList{};
        QTest::newRow("header") << "   # PLAYER   : RATING" << QStringList{};
        QTest::newRow("text before the rank") << "x 5 Eps : 1" << QStringList{};
        QTest::newRow("no blank after the rank") << "6Zeta : 1" << QStringList{};
        QTest::newRow("blank name") << "7  : 1" << QStringList{""};
        // One blank belongs to the rank and the name needs at least one character. Only the colon
        // is left for it, and no second colon follows to end it. In the next row the second blank
        // serves as the name and is trimmed to nothing.
        QTest::newRow("colon right after one blank") << "8 : 1" << QStringList{};
        QTest::newRow("colon right after two blanks") << "8  : 1" << QStringList{""};
        // The first character after the blank belongs to the name even if it is a colon, so the
        // second colon ends it.
        QTest::newRow("colon inside the name's first word") << "9 :x: 1" << QStringList{":x"};
        // Long runs of blanks that a backtracking search would split every way.
        QTest::newRow("long blanks, no colon") << "1 A" + QString(200000, u' ') + "x" << QStringList{};
        QTest::newRow("long blanks after the rank, no colon") << "1" + QString(200000, u' ') + "x" << QStringList{};
        QTest::newRow("long blanks before the colon") << "1 A" + QString(200000, u' ') + ":" << QStringList{"A"};
        QTest::newRow("Arabic-Indic rank") << QString::fromUtf8("\xd9\xa6 Arabic : 1") << QStringList{"Arabic"};
        QTest::newRow("no-break spaces") << QString::fromUtf8("\xc2\xa0"
                                                              "9\xc2\xa0"
                                                              "Nbsp\xc2\xa0:")
                                         << QStringList{"Nbsp"};
        QTest::newRow("duplicates in file order") << "1 B :\n2 A :\n3 B :\n" << QStringList{"B", "A", "B"};
        QTest::newRow("lone CR and CR LF") << "1 A : 1\r2 B : 1\r\n3 C : 1" << QStringList{"A", "B", "C"};
        // The name has begun on the first line, but its colon stands on the next. Each line is
        // judged alone, so neither gives a name.
        QTest::newRow("a name does not run over a line end") << "1 A\n: 2" << QStringList{};
    }

    void ratingNames()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(enginenames::ratingNames(text), expected);
    }

    // The rule is run in a form that stays linear on long blank runs; on short lines it must give
    // exactly what the plain pattern gives.
    void ratingRuleMatchesPlainPattern()
    {
        // The lazy group takes as little as it can, which ends the name at the earliest colon
        // possible. The Unicode option makes \d and \s cover digits and blanks beyond ASCII, such
        // as the Arabic-Indic rank above.
        const QRegularExpression plain(QStringLiteral("^\\s*\\d+\\s+(.+?)\\s*:"),
                                       QRegularExpression::UseUnicodePropertiesOption);
        // CR and LF are left out, because ratingNames would split the text there while the pattern
        // sees it as one line. Separators such as U+2028 are in, to show that they do not split
        // it.
        const char16_t alphabet[] = {u'1',      u'\u0663', u' ', u'\t',     u':',      u'a',
                                     u'\u2028', u'\u00a0', u'b', u'\u000b', u'\u0085', u'\u180e'};
        QRandomGenerator rng(20261220);
        for (int n = 0; n < 200000; ++n) {
            // About a third of the lines open with a complete rank, as purely random ones would
            // seldom reach the name part.
            QString line = rng.bounded(3) == 0 ? QStringLiteral("12 ") : QString();
            const int length = int(rng.bounded(13));
            for (int i = 0; i < length; ++i) line += QChar(alphabet[rng.bounded(int(std::size(alphabet)))]);
            const QRegularExpressionMatch m = plain.match(line);
            // The group can hold blanks only, so it is trimmed as the names are. A match with an
            // empty name stays one entry and differs from no match.
            const QStringList expected = m.hasMatch() ? QStringList{m.captured(1).trimmed()} : QStringList{};
            if (enginenames::ratingNames(line) != expected) QFAIL(qPrintable(QStringLiteral("line \"%1\"").arg(line)));
        }
    }

    void ratingFixture()
    {
        const Harvest h = ratingNamesFromFile(QStringLiteral(KELLMARK_FIXTURES "/ratings-names/ranking.txt"));
        QVERIFY(h.ok());
        // "Engine Alpha" appears twice and the empty name is kept: the list follows the file and
        // drops nothing.
        QCOMPARE(h.names, (QStringList{"Engine Alpha", "Beta", "Gamma 1.0", "Engine Alpha", "Delta", "Arabic Digits",
                                       "Tabbed", "Crlf Name", "Lone CR", "After Lone CR", ""}));
    }
};

QTEST_GUILESS_MAIN(TestEngineNames)
#include "tst_enginenames.moc"
