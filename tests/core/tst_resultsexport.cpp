// The two results exports, CSV and aligned text, byte for byte.
#include "i18n/catalogue.h"
#include "results/resultsexport.h"

#include <QBuffer>
#include <QFile>
#include <QTest>

#include <atomic>

namespace {

// Seven titles in column order. The tests lean on the positions: 1, 4 and 5 are swapped for
// translated titles in alignedHeaderInEveryLanguage. The ± is one character here but two bytes, C2
// B1, once exported.
const QStringList englishHeaders = {"#", "Engine", "Elo", QString::fromUtf8("±"), "Points", "Games", "%"};

// Cells are ready-made text, one per header, and must stay in step with export.csv and export.txt.
// Each row brings its own trouble: a comma to quote, quotes to double, a 40-character name, and a
// letter that takes two UTF-16 units.
QList<QStringList> fixtureRows()
{
    return {
        {"1", "Alpha, the engine", "2850.7", QString::fromUtf8("±44.7"), "10.0", "20", "50%"},
        {"2", "Quote \"Q\" Engine", "2790.0", QString::fromUtf8("±200.0"), "0.5", "1", "50%"},
        {"3", "Forty-Character-Engine-Name-0123456789AB", "2700.0", QString::fromUtf8("—"), "0.0", "0", "0%"},
        {"10", QString::fromUtf8("𝔄lpha"), "0.0", QString::fromUtf8("—"), "0.0", "0", "0%"},
    };
}

QByteArray fixture(const char *name)
{
    // KELLMARK_FIXTURES must expand to a string literal, since it is joined to the next one at
    // compile time.
    QFile file(QStringLiteral(KELLMARK_FIXTURES "/results/") + QLatin1String(name));
    // Opened without the Text flag, so the CR LF of the CSV fixture reaches the comparison
    // untouched. A missing file ends the whole program instead of being compared as empty bytes.
    if (!file.open(QIODevice::ReadOnly)) qFatal("missing fixture %s", name);
    return file.readAll();
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data fills the table for the
// slot it is named after, which then runs once per row. Expected values come from literals, from
// fixture files, or from a second function of resultsexport that has to agree with the first.
class TestResultsExport : public QObject {
    Q_OBJECT

private slots:
    void csvByteForByte()
    {
        const QByteArray bytes = resultsexport::csv(englishHeaders, fixtureRows());
        // The header and byte order mark are checked ahead of the fixture, so a mistake there
        // fails on a line of its own.
        QVERIFY(bytes.startsWith(QByteArray("#,Engine,Elo,\xC2\xB1,Points,Games,%\r\n")));
        QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
        QCOMPARE(bytes, fixture("export.csv"));
    }

    // Each row is one cell and the full record it must give, CR LF included. Commas, double
    // quotes, CR and LF bring quoting; a leading =, +, -, @, tab or CR brings an apostrophe,
    // unless the cell is a signed number.
    void csvQuoting_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QByteArray>("record");
        QTest::newRow("plain") << "Alpha" << QByteArray("Alpha\r\n");
        // An empty cell gets no quotes, so a record of one empty cell is the line ending alone.
        QTest::newRow("empty") << "" << QByteArray("\r\n");
        QTest::newRow("comma") << "a,b" << QByteArray("\"a,b\"\r\n");
        QTest::newRow("double quote") << "a\"b" << QByteArray("\"a\"\"b\"\r\n");
        QTest::newRow("line feed") << "a\nb" << QByteArray("\"a\nb\"\r\n");
        QTest::newRow("carriage return") << "a\rb" << QByteArray("\"a\rb\"\r\n");
        QTest::newRow("semicolon and blanks unquoted") << " a; b " << QByteArray(" a; b \r\n");
        QTest::newRow("single quote unquoted") << "it's" << QByteArray("it's\r\n");
        // Formula guard: a cell a spreadsheet would run gets an apostrophe, then the usual quoting.
        QTest::newRow("formula with commas: guarded, then quoted")
            << "=HYPERLINK(\"http://x\",\"y\")" << QByteArray("\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\"\r\n");
        QTest::newRow("plus command") << "+cmd" << QByteArray("'+cmd\r\n");
        QTest::newRow("at sign") << "@SUM(1)" << QByteArray("'@SUM(1)\r\n");
        // The apostrophe goes in front but the CR is still in the cell, so quoting applies too. A
        // leading tab, further down, needs the apostrophe only.
        QTest::newRow("carriage return first: guarded and quoted") << "\rx" << QByteArray("\"'\rx\"\r\n");
        // An Elo may be negative, and an apostrophe would turn the number into text in a
        // spreadsheet.
        QTest::newRow("negative Elo unchanged") << "-312.4" << QByteArray("-312.4\r\n");
        QTest::newRow("signed number unchanged") << "+12" << QByteArray("+12\r\n");
        QTest::newRow("sign alone guarded") << "-" << QByteArray("'-\r\n");
        QTest::newRow("tab first guarded, unquoted") << "\tx" << QByteArray("'\tx\r\n");
        // The literal is split because a hex escape swallows every hex digit after it: "\xAF"
        // followed directly by "code" would read the c as part of the escape.
        QTest::newRow("non-ASCII") << QString::fromUtf8("Ünïcode")
                                   << QByteArray("\xC3\x9Cn\xC3\xAF"
                                                 "code\r\n");
        QTest::newRow("non-ASCII formula, quoted") << QString::fromUtf8("=é,1") << QByteArray("\"'=\xC3\xA9,1\"\r\n");
        QTest::newRow("DEL is ASCII") << "a\x7F" << QByteArray("a\x7F\r\n");
    }

    void csvQuoting()
    {
        QFETCH(QString, field);
        QFETCH(QByteArray, record);
        // The cell is passed as the header of a table without rows, so the result is exactly one
        // record.
        QCOMPARE(resultsexport::csv({field}, {}), record);
        // The record writer of the streamed exports gives the same bytes, alone and between empty cells.
        QCOMPARE(resultsexport::csvRecord({field}), record);
        // This shows only that the two functions agree; the bytes themselves are pinned by the two
        // comparisons above.
        QCOMPARE(resultsexport::csvRecord({QString(), field, QString()}),
                 resultsexport::csv({QString(), field, QString()}, {}));
    }

    void csvIsItsRecords()
    {
        // A lone surrogate and a pair in one cell each: every record converts alone, as the whole did.
        const QStringList headers = {"#", "Engine", "1", "2"};
        // The lone high surrogate is followed by x, so it has no partner, and it must not disturb
        // the cells and records after it. The other cells add quoting, the formula guard and empty
        // values.
        const QList<QStringList> rows = {{"1", QString(QChar(0xD800)) + "x", "", "=1+1"},
                                         {"2", QStringLiteral("\U0001F600,y"), "0.5/1", ""}};
        QByteArray streamed = resultsexport::csvRecord(headers);
        for (const QStringList &row : rows) streamed += resultsexport::csvRecord(row);
        QCOMPARE(streamed, resultsexport::csv(headers, rows));
    }

    // A stopAfter of -1 matches no index, so those rows never set the stop flag.
    void writeRecordsInPieces_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("stopAfter");
        QTest::addColumn<bool>("fails");
        // Records of 3 KB: 2,000 of them make six pieces.
        QTest::newRow("none") << 0 << -1 << false;
        QTest::newRow("one") << 1 << -1 << false;
        QTest::newRow("several pieces") << 2000 << -1 << false;
        // Record 500 lies about 1.5 MB into roughly 6 MB: the first of the six pieces is out and
        // the second is part full.
        QTest::newRow("stopped in the second piece") << 2000 << 500 << false;
        QTest::newRow("device that cannot write") << 2000 << -1 << true;
    }

    void writeRecordsInPieces()
    {
        QFETCH(int, count);
        QFETCH(int, stopAfter);
        QFETCH(bool, fails);
        // Letter and number both depend on the index, so a lost, repeated or swapped record
        // changes the bytes. Record 27, for example, is 3,000 times b and then "27".
        const auto recordOf = [](int i) { return QByteArray(3000, char('a' + i % 26)) + QByteArray::number(i); };
        QByteArray whole;
        for (int i = 0; i < count; ++i) whole += recordOf(i);
        QByteArray written;
        QBuffer out(&written);
        // A buffer opened read-only refuses writes, which stands in for a device that fails.
        QVERIFY(out.open(fails ? QIODevice::ReadOnly : QIODevice::WriteOnly));
        std::atomic<bool> stop{false};
        int made = 0;
        const QString error = resultsexport::writeRecords(
            out, count,
            [&](QByteArray &bytes, int i) {
                // A failed comparison here returns from the lambda, not from the test function.
                QCOMPARE(i, made++); // in order, each once
                bytes += recordOf(i);
                // Set after the append, so the record that triggers the stop has been made, yet
                // its unfinished piece must not be written.
                if (i == stopAfter) stop = true;
            },
            stop);
        // A null string means no error. A stopped run counts as no error too.
        QCOMPARE(error.isNull(), !fails);
        if (fails) {
            QVERIFY(!error.isEmpty());
            QVERIFY(written.isEmpty());
            // Nothing more is made once a piece could not be written.
            QVERIFY(made < count);
        } else if (stopAfter >= 0) {
            // Whole pieces only, none after the stop, every one a part of the whole.
            QCOMPARE(made, stopAfter + 1);
            QVERIFY(!written.isEmpty());
            // The 501 records made hold 1,504,393 bytes, 1,393 of them index digits. Staying below
            // 1,503,000 shows that the last, partial piece was dropped.
            QVERIFY(written.size() < (stopAfter + 1) * 3000);
            QVERIFY(whole.startsWith(written));
        } else {
            QCOMPARE(made, count);
            QCOMPARE(written, whole);
        }
    }

    void alignedTextByteForByte()
    {
        const QByteArray bytes = resultsexport::alignedText(englishHeaders, fixtureRows());
        QCOMPARE(bytes, fixture("export.txt"));
        // The final LF leaves an empty item at the end of the list. Sizes below are in UTF-16
        // units, which equal code points for the header.
        const QStringList lines = QString::fromUtf8(bytes).split(u'\n');
        QCOMPARE(lines.at(0).size(), 93);
        QCOMPARE(lines.at(1), QString(93, u'-'));
        // A 40-character name overflows its 35 columns by 5 and pushes the rest of its line right.
        QCOMPARE(lines.at(4).size(), 98);
        QCOMPARE(lines.last(), QString()); // LF after the last line too
    }

    void alignedTextWithoutRows()
    {
        const QByteArray bytes = resultsexport::alignedText(englishHeaders, {});
        // The header and the dashes are written even without rows, each with its LF.
        QCOMPARE(bytes.count('\n'), 2);
    }

    // The header line is 93 code points with the titles of every language.
    void alignedHeaderInEveryLanguage_data()
    {
        QTest::addColumn<QString>("code");
        for (const QString &code : i18n::languages()) QTest::newRow(qPrintable(code)) << code;
    }

    void alignedHeaderInEveryLanguage()
    {
        QFETCH(QString, code);
        QStringList headers = englishHeaders;
        const char *keys[] = {"col_engine", "col_points", "col_games"};
        const int columns[] = {1, 4, 5};
        for (int i = 0; i < 3; ++i) {
            const QString text = i18n::rawText(code, QLatin1String(keys[i]));
            // Skips this language only; the other rows of the table still run.
            if (text.isNull()) QSKIP("the catalogue holds no column titles for this language");
            headers[columns[i]] = text;
        }
        const QString header = QString::fromUtf8(resultsexport::alignedText(headers, {})).section(u'\n', 0, 0);
        // Counted in code points, because size() would count a character outside the BMP twice.
        QCOMPARE(resultsexport::codePointCount(header), qsizetype(93));
    }

    // Only the text of the path is judged, and none of these files is created. The match is
    // case-sensitive and looks at the end of the whole path, so a folder named x.csv does not
    // count.
    void csvChosenByLowerCaseEndingOnly_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("csv");
        QTest::newRow("lower-case .csv") << "/tmp/results_elsko.csv" << true;
        QTest::newRow("bare .csv") << ".csv" << true;
        QTest::newRow("upper-case .CSV") << "/tmp/results_elsko.CSV" << false;
        QTest::newRow("mixed-case .Csv") << "/tmp/results_elsko.Csv" << false;
        QTest::newRow(".txt") << "/tmp/results_elsko.txt" << false;
        QTest::newRow("no extension") << "/tmp/results_elsko" << false;
        QTest::newRow("csv folder") << "/tmp/x.csv/results" << false;
        QTest::newRow("csv without dot") << "/tmp/resultscsv" << false;
    }

    void csvChosenByLowerCaseEndingOnly()
    {
        QFETCH(QString, path);
        QFETCH(bool, csv);
        QCOMPARE(resultsexport::isCsvPath(path), csv);
    }

    void codePointCount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("ascii") << "Alpha" << 5;
        QTest::newRow("BMP signs") << QString::fromUtf8("±—") << 2;
        // Five code points in six UTF-16 units: the first letter is a surrogate pair.
        QTest::newRow("surrogate pair") << QString::fromUtf8("𝔄lpha") << 5;
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << 1;
    }

    void codePointCount()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        // QCOMPARE wants both sides of one type, hence the conversion.
        QCOMPARE(resultsexport::codePointCount(text), qsizetype(count));
    }
};

QTEST_GUILESS_MAIN(TestResultsExport)
#include "tst_resultsexport.moc"
