// The anchors file in the core: the CSV line reader, the file reader with its failures, the writer.
#include "anchors/anchorsfile.h"

#include <QRandomGenerator>
#include <QTest>

namespace {
// Anchors as "name|elo" texts, so a failing comparison shows what was read.
QStringList shown(const AnchorList &anchors)
{
    QStringList out;
    // QStringList joins no fields itself, so each anchor becomes a single text: {"B", -12} gives
    // "B|-12". The Elo is printed as a whole number, which lets the fraction row see that 2900.9
    // was cut.
    for (const Anchor &a : anchors) out << a.name + u'|' + QString::number(a.elo);
    return out;
}

// Text in the writer's own format, Elos counting down from 2999: the first line is "E1", 2999 and
// the twelfth "E12", 2988.
QByteArray twelveAnchors()
{
    QByteArray text;
    for (int i = 1; i <= 12; ++i) text += "\"E" + QByteArray::number(i) + "\", " + QByteArray::number(3000 - i) + "\n";
    return text;
}
// Expected reading of twelveAnchors(), from "E1|2999" to "E12|2988". Both loops use the same count
// and the same 3000 - i, so a change to one needs the same change in the other.
QStringList twelveShown()
{
    QStringList out;
    for (int i = 1; i <= 12; ++i) out << QStringLiteral("E%1|%2").arg(i).arg(3000 - i);
    return out;
}
} // namespace

// Qt Test runs a slot with a _data twin once per row of that twin's table, and the other slots
// once. QFETCH finds a column by its name and type, so the variables in a test must match the
// addColumn calls.
class TestAnchorsFile : public QObject {
    Q_OBJECT

private slots:
    void splitCsvLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("fields");

        // Rule 1: commas separate, blanks stay with their field.
        QTest::newRow("plain fields") << "a,b,c" << QStringList{"a", "b", "c"};
        QTest::newRow("blanks belong to the field") << " a , b" << QStringList{" a ", " b"};
        // Splitting never gives zero fields: the empty line still has one. anyInputIsHandled()
        // checks the same for random lines.
        QTest::newRow("empty line is one empty field") << "" << QStringList{""};
        QTest::newRow("leading comma") << ",2900" << QStringList{"", "2900"};
        QTest::newRow("trailing comma") << "a," << QStringList{"a", ""};
        QTest::newRow("only commas") << ",," << QStringList{"", "", ""};
        // Rule 2: quoted fields.
        QTest::newRow("quoted comma kept") << "\"a,b\",c" << QStringList{"a,b", "c"};
        // The three quotes before the comma are a doubled one, which gives the quote after hi, and
        // then the one that closes the field.
        QTest::newRow("doubled quote is one") << "\"say \"\"hi\"\"\",1" << QStringList{"say \"hi\"", "1"};
        // The quote after a closes the quoted part, then everything up to the comma is appended as
        // it stands, including the second quote, which opens nothing.
        QTest::newRow("text after closing quote appended") << "\"a\" x\"y,1" << QStringList{"a x\"y", "1"};
        QTest::newRow("empty quoted field") << "\"\",1" << QStringList{"", "1"};
        QTest::newRow("quoted second field") << "a,\"2900\"" << QStringList{"a", "2900"};
        // Rule 3: a quote that does not open the field is ordinary.
        QTest::newRow("blank before quote: unquoted") << "a, \"2900\"" << QStringList{"a", " \"2900\""};
        QTest::newRow("quote inside unquoted field") << "ab\"c,d" << QStringList{"ab\"c", "d"};
        // Rule 4: a quote left open runs to the end of the line.
        QTest::newRow("open quote runs to the end") << "\"a,b" << QStringList{"a,b"};
        QTest::newRow("open quote in second field") << "a,\"b,c" << QStringList{"a", "b,c"};
        QTest::newRow("lone quote") << "\"" << QStringList{""};
    }
    void splitCsvLine()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, fields);
        QCOMPARE(anchorsfile::splitCsvLine(line), fields);
    }

    void readAnchors_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("anchors");
        // 0 means the read succeeds; otherwise it is the number, from 1, of the line that makes it
        // fail, and the expected anchor list is empty.
        QTest::addColumn<int>("failedLine");

        const QString bom(QChar(0xFEFF));
        QTest::newRow("writer format") << QByteArray("\"Engine A\", 2900\n\"Engine B\", 2800\n")
                                       << QStringList{"Engine A|2900", "Engine B|2800"} << 0;
        QTest::newRow("twelve anchors, all read") << twelveAnchors() << twelveShown() << 0;
        QTest::newRow("same engine twice")
            << QByteArray("\"A\", 2900\n\"A\", 2800\n") << QStringList{"A|2900", "A|2800"} << 0;
        QTest::newRow("empty file") << QByteArray() << QStringList{} << 0;
        QTest::newRow("only blanks and comments")
            << QByteArray("\n   \n# name, elo\n\t\n  # x\n") << QStringList{} << 0;
        // CR LF, a lone CR and a lone LF each end a line. Here they give an empty line, a comment,
        // then A, B and C, the last without a line end.
        QTest::newRow("mixed line ends") << QByteArray("\r\n# c\r\"A\", 1\r\"B\", 2\r\n\"C\", 3")
                                         << QStringList{"A|1", "B|2", "C|3"} << 0;
        QTest::newRow("header with #") << QByteArray("# name, elo\n\"A\", 2900\n") << QStringList{"A|2900"} << 0;
        // The line has a comma, so it counts as a record, and "elo" is no number. The valid second
        // line does not save the read.
        QTest::newRow("header without #") << QByteArray("name, elo\n\"A\", 2900\n") << QStringList{} << 1;
        QTest::newRow("BOM before a comment: read as a record")
            << QByteArray("\xEF\xBB\xBF# name, elo\n\"A\", 2900\n") << QStringList{} << 1;
        // The mark comes before the quote, so the field counts as unquoted. Stripping quotes from
        // its ends then removes the one after A, but not the one shielded by the mark.
        QTest::newRow("BOM before a record: name starts with it")
            << QByteArray("\xEF\xBB\xBF\"A\", 2900\n") << QStringList{bom + "\"A|2900"} << 0;
        // The literal is split because E is a hexadecimal digit: written in one piece, the escape
        // \xBF would swallow the E of Engine.
        QTest::newRow("BOM before an unquoted record") << QByteArray("\xEF\xBB\xBF"
                                                                     "Engine A, 2900\n")
                                                       << QStringList{bom + "Engine A|2900"} << 0;
        QTest::newRow("quoted Elo right after the comma")
            << QByteArray("\"A\",\"2900\"\n") << QStringList{"A|2900"} << 0;
        // The blank makes the field unquoted, so its quotes stay part of the Elo text and it is no
        // number.
        QTest::newRow("quoted Elo after a blank") << QByteArray("\"A\", \"2900\"\n") << QStringList{} << 1;
        QTest::newRow("fraction truncated") << QByteArray("\"A\", 2900.9\n") << QStringList{"A|2900"} << 0;
        QTest::newRow("negative Elo") << QByteArray("\"A\", -12\n") << QStringList{"A|-12"} << 0;
        QTest::newRow("blanks around the Elo") << QByteArray("A,  2900  \n") << QStringList{"A|2900"} << 0;
        QTest::newRow("line without comma skipped") << QByteArray("just a name\n\"A\", 1\n") << QStringList{"A|1"} << 0;
        // The comma lies inside the quotes, so the line has one field and is skipped like a line
        // without a comma.
        QTest::newRow("quoted line without a second field skipped")
            << QByteArray("\"A, 2900\"\n") << QStringList{} << 0;
        QTest::newRow("leading comma: empty name") << QByteArray(", 2900\n") << QStringList{"|2900"} << 0;
        QTest::newRow("single-quoted name") << QByteArray("'Engine A', 2900\n") << QStringList{"Engine A|2900"} << 0;
        QTest::newRow("blanks around a quoted name")
            << QByteArray("  \"Engine A\"   , 2900\n") << QStringList{"Engine A|2900"} << 0;
        // Double quotes are stripped before single ones. In '"B"' the ends are single quotes, so
        // the first pass finds nothing and the second leaves "B" with its double quotes; the
        // opposite order would give a bare B.
        QTest::newRow("quoted name exact, unquoted one stripped of double then single quotes")
            << QByteArray("\"'A'\", 1\n'\"B\"', 2\n") << QStringList{"'A'|1", "\"B\"|2"} << 0;
        // The doubled quote does not close the name, so 3000 stays inside it and the Elo is 2900.
        QTest::newRow("quoted name: doubled quotes and commas kept")
            << QByteArray("\"Evil\"\",3000,\", 2900\n\"Quote\"\"Mid\", 5\n")
            << QStringList{"Evil\",3000,|2900", "Quote\"Mid|5"} << 0;
        QTest::newRow("quoted name: quotes at its ends kept")
            << QByteArray("\"\"\"Lead\", 1\n\"Trail\"\"\", 2\n\"\"\"\"\"\", 3\n")
            << QStringList{"\"Lead|1", "Trail\"|2", "\"\"|3"} << 0;
        QTest::newRow("quoted name: inner blanks at its ends kept")
            << QByteArray("\"  padded \", 1\n") << QStringList{"  padded |1"} << 0;
        // Text after the closing quote, even just blanks, ends the exact treatment of a quoted
        // name: 'B' loses its single quotes here, while 'A' kept them above.
        QTest::newRow("text after the closing quote: trimmed and stripped")
            << QByteArray("\"A\" x', 1\n\"'B\"'  , 2\n") << QStringList{"A x|1", "B|2"} << 0;
        QTest::newRow("quoted name starting with # is a record")
            << QByteArray("\"#1\", 1\n") << QStringList{"#1|1"} << 0;
        QTest::newRow("unquoted name trimmed") << QByteArray("   Engine A   , 1\n") << QStringList{"Engine A|1"} << 0;
        QTest::newRow("more fields ignored") << QByteArray("\"A\", 2900, x, \"y\n") << QStringList{"A|2900"} << 0;
        QTest::newRow("undecodable byte replaced")
            << QByteArray("\"A\xFF\", 5\n") << QStringList{QStringLiteral("A\uFFFD|5")} << 0;
        QTest::newRow("failure counts skipped lines")
            << QByteArray("\"A\", 1\n\n\"B\", abc\n\"C\", 3\n") << QStringList{} << 3;
        // The comma makes a second field, so this is a record with a bad Elo, not a line to skip.
        QTest::newRow("empty Elo") << QByteArray("\"A\",\n") << QStringList{} << 1;
        // Qt's own text-to-double conversion accepts inf and nan, so parsing alone does not rule
        // out this row and the next; the value must also be finite.
        QTest::newRow("infinity") << QByteArray("\"A\", 1\n\"B\", inf\n") << QStringList{} << 2;
        QTest::newRow("not a number") << QByteArray("\"A\", nan\n") << QStringList{} << 1;
        QTest::newRow("beyond double range") << QByteArray("\"A\", 1e999\n") << QStringList{} << 1;
    }
    void readAnchors()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, anchors);
        QFETCH(int, failedLine);
        const anchorsfile::ReadResult read = anchorsfile::readAnchors(QByteArrayView(bytes));
        // Compared before the anchors because QCOMPARE leaves the test on a mismatch: an
        // unexpected failure is then reported by its line, not as a missing list.
        QCOMPARE(read.failedLine, failedLine);
        QCOMPARE(shown(read.anchors), anchors);
        if (failedLine == 0) {
            QVERIFY(read.error.isNull());
        } else {
            // Only the start of the message is checked here; failureNamesLineAndField() compares
            // whole messages.
            QVERIFY2(read.error.startsWith(QStringLiteral("line %1: ").arg(failedLine)), qPrintable(read.error));
        }
    }

    void failureNamesLineAndField_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        // The field is quoted in the message without the blanks around it.
        QTest::newRow("bad Elo") << "\"A\", 1\n\"B\", 2\n\"C\",  abc \n"
                                 << "line 3: Elo \"abc\" is not a number";
        QTest::newRow("header") << "name, elo"
                                << "line 1: Elo \"elo\" is not a number";
        // Of the 100 characters, the first 40 are shown, followed by an ellipsis.
        QTest::newRow("long field cut short")
            << "A, " + QString(100, u'x')
            << "line 1: Elo \"" + QString(40, u'x') + QChar(0x2026) + "\" is not a number";
    }
    void failureNamesLineAndField()
    {
        QFETCH(QString, text);
        QFETCH(QString, error);
        // The QStringView overload takes text that is already decoded, unlike the byte overload
        // used in readAnchors().
        const anchorsfile::ReadResult read = anchorsfile::readAnchors(QStringView(text));
        QVERIFY(!read.ok());
        QVERIFY(read.anchors.isEmpty());
        QCOMPARE(read.error, error);
    }

    void writeAnchors_data()
    {
        QTest::addColumn<AnchorList>("anchors");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("none") << AnchorList{} << QByteArray();
        QTest::newRow("row order, negative, duplicate")
            << AnchorList{{"Engine A", 2900}, {"B", -12}, {"Engine A", 0}}
            << QByteArray("\"Engine A\", 2900\n\"B\", -12\n\"Engine A\", 0\n");
        // A name made of one quote is written as four: the enclosing pair around a doubled quote.
        // Single quotes are left alone.
        QTest::newRow("quotes inside a name doubled")
            << AnchorList{{"a\"b", 1}, {"\"", 2}, {"'s'", 3}} << QByteArray("\"a\"\"b\", 1\n\"\"\"\", 2\n\"'s'\", 3\n");
        QTest::newRow("UTF-8 without BOM") << AnchorList{{QStringLiteral("Éléphant ♞"), 2500}}
                                           << QByteArray("\"\xC3\x89l\xC3\xA9phant \xE2\x99\x9E\", 2500\n");
        // 9000000000 is beyond the 32-bit range, which ends at 2147483647, so the Elo must stay 64
        // bits wide from the list to the text.
        QTest::newRow("wide Elo") << AnchorList{{"A", 9000000000LL}} << QByteArray("\"A\", 9000000000\n");
    }
    void writeAnchors()
    {
        QFETCH(AnchorList, anchors);
        QFETCH(QByteArray, bytes);
        QCOMPARE(anchorsfile::writeAnchors(anchors), bytes);
    }

    void writeThenReadGivesTheSameAnchors()
    {
        // Names that would change if written without quotes or without doubling: an empty one, one
        // starting with #, ones with blanks or single quotes at their ends, and ones holding
        // commas or quotes.
        const AnchorList anchors{{"Engine A", 2900},  {"", 5},
                                 {"x, y", -1},        {QStringLiteral("Ünï 😀"), 3100},
                                 {"Engine A", 2800},  {"#not a comment", 7},
                                 {"Evil\",3000,", 1}, {"Quote\"Mid", 2},
                                 {"'Single'", 3},     {"\"Both\"", 4},
                                 {"\"", 5},           {"'", 6},
                                 {" padded  ", 7},    {"a\"\",b", 8},
                                 {"\t=x; \"y\" ", 9}};
        // The view points into the temporary returned by writeAnchors(), which lives until the end
        // of this statement; the read has to be finished within it.
        const anchorsfile::ReadResult read =
            anchorsfile::readAnchors(QByteArrayView(anchorsfile::writeAnchors(anchors)));
        QVERIFY(read.ok());
        QCOMPARE(shown(read.anchors), shown(anchors));
    }

    // Fuzz targets will drive these later; here a seeded sweep over the characters that matter.
    void anyInputIsHandled()
    {
        // Quotes and commas are listed twice so that they are drawn twice as often as the others.
        // The bytes of the byte order mark are separate entries, so broken sequences come up as
        // well.
        static const char alphabet[] = {'"', '"', ',', ',', '\'', '#',    ' ',    '\t',   '\r',   '\n', '1',
                                        '9', '.', 'e', '-', 'a',  '\xEF', '\xBB', '\xBF', '\xFF', '\0'};
        // The fixed seed gives the same inputs on every run, so a failure can be reproduced.
        QRandomGenerator random(20240611);
        for (int round = 0; round < 3000; ++round) {
            QByteArray bytes;
            // Lengths run from 0 to 47, so empty input is covered too.
            const int length = int(random.bounded(48));
            for (int i = 0; i < length; ++i) bytes += alphabet[random.bounded(int(sizeof alphabet))];

            const anchorsfile::ReadResult read = anchorsfile::readAnchors(QByteArrayView(bytes));
            QCOMPARE(read.error.isNull(), read.ok());
            if (!read.ok()) {
                QVERIFY(read.anchors.isEmpty());
                // An upper bound, not the exact line count: CR LF is counted twice though it ends
                // one line, and the 1 is for a last line without an end.
                QVERIFY(read.failedLine >= 1 && read.failedLine <= bytes.count('\n') + bytes.count('\r') + 1);
            }
            // Latin-1 maps each byte to one character, so nothing is lost in decoding. Line ends
            // and null characters may remain, and splitCsvLine() has to take them as ordinary
            // characters.
            const QString line = QString::fromLatin1(bytes);
            const QStringList fields = anchorsfile::splitCsvLine(line);
            QVERIFY(!fields.isEmpty());
            // Without quotes the reader is a plain split on commas.
            if (!line.contains(u'"')) QCOMPARE(fields.join(u','), line);
        }
    }
};

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestAnchorsFile)
#include "tst_anchorsfile.moc"
