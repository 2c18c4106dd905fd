// The CSV formula guard: which cells a spreadsheet would run, and that numbers are left alone.
#include "common/csvguard.h"

#include <QTest>

// Checks the guard that puts an apostrophe before a cell a spreadsheet could take for a formula. A
// cell is at risk when its first character is =, +, -, @, a tab or a carriage return, unless the
// whole cell is a decimal number. Each row's complete text is compared, so a guarded cell may gain
// the apostrophe but must not change otherwise.
class TestCsvGuard : public QObject {
    Q_OBJECT

private slots:
    void guarded_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("expected");
        // Each risky first character.
        QTest::newRow("equals") << "=HYPERLINK(\"http://x\")"
                                << "'=HYPERLINK(\"http://x\")";
        QTest::newRow("plus") << "+cmd|' /C calc'!A0"
                              << "'+cmd|' /C calc'!A0";
        QTest::newRow("minus") << "-2+3"
                               << "'-2+3";
        QTest::newRow("at") << "@SUM(1)"
                            << "'@SUM(1)";
        QTest::newRow("tab") << "\t=1"
                             << "'\t=1";
        QTest::newRow("carriage return") << "\r=1"
                                         << "'\r=1";
        QTest::newRow("sign alone") << "-"
                                    << "'-";
        // The number test takes digits, not the words for infinity that some number parsers
        // accept.
        QTest::newRow("minus then letters") << "-inf"
                                            << "'-inf";
        QTest::newRow("number with a percent sign") << "-5%"
                                                    << "'-5%";
        // Only a point separates decimals, so this cell counts as text although some locales read
        // it as a number.
        QTest::newRow("comma decimal") << "-2,5"
                                       << "'-2,5";
        // An "e" must be followed by digits, as in the "-1.5e+3" row below, or the cell is no
        // number.
        QTest::newRow("exponent without digits") << "-1e"
                                                 << "'-1e";
        QTest::newRow("two points") << "-1.2.3"
                                    << "'-1.2.3";
        // The cell is not trimmed before the number test, so the blank alone turns the number into
        // text.
        QTest::newRow("trailing blank") << "-1 "
                                        << "'-1 ";
        // Numbers, negative Elo among them, stay as they are.
        QTest::newRow("negative Elo") << "-312.4"
                                      << "-312.4";
        QTest::newRow("negative whole") << "-300"
                                        << "-300";
        QTest::newRow("plus number") << "+12"
                                     << "+12";
        // Digits on one side of the point are enough, as the next row shows for the other side.
        QTest::newRow("leading point") << "-.5"
                                       << "-.5";
        QTest::newRow("trailing point") << "-5."
                                        << "-5.";
        QTest::newRow("exponent") << "-1.5e+3"
                                  << "-1.5e+3";
        // Cells that start otherwise are never touched, whatever follows.
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("plain name") << "Alpha"
                                    << "Alpha";
        // Only the very first character decides. Leading blanks are not skipped to look for a
        // sign.
        QTest::newRow("formula after a blank") << " =1"
                                               << " =1";
        QTest::newRow("sign inside") << "a=b+c"
                                     << "a=b+c";
        QTest::newRow("plus-minus sign") << QString::fromUtf8("±44.7") << QString::fromUtf8("±44.7");
        // U+2212 is a different character from the ASCII minus. The escape takes exactly four hex
        // digits, so the text is that sign followed by 12.
        QTest::newRow("Unicode minus sign") << QString::fromUtf8("\u221212") << QString::fromUtf8("\u221212");
        QTest::newRow("apostrophe already") << "'=1"
                                            << "'=1";
    }

    void guarded()
    {
        QFETCH(QString, cell);
        QTEST(csvguard::guarded(cell), "expected");
    }
};

QTEST_GUILESS_MAIN(TestCsvGuard)
#include "tst_csvguard.moc"
