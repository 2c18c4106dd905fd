// The rating-text parser (ranking lines to result records) and the ± error estimate.
#include "results/ratingtext.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

#include <charconv>
#include <cmath>
#include <string>

// Checks the ranking-text parser, the notes read from the same kind of text, and the error
// estimate against fixed tables of inputs and results. A second, deliberately plain parser built
// on one regular expression serves as the yardstick for random texts, while separate tests feed
// very long and binary input. Record lists are turned into strings before they are compared, so a
// failure shows readable fields. The metatype declaration lets a list of records be a column of
// test data, which the parse table needs.
Q_DECLARE_METATYPE(QList<ResultRecord>)

namespace {

// Joins the six fields with bars. Two records count as equal here when these strings match, so a
// field left out would no longer be tested.
QString describe(const ResultRecord &r)
{
    // Seventeen significant digits are enough to tell any two different doubles apart, so the
    // string comparison is exact, where QCOMPARE on doubles allows a small relative difference.
    return QStringList{QString::number(r.rank),         r.name,
                       QString::number(r.elo, 'g', 17), QString::number(r.pts, 'g', 17),
                       QString::number(r.played),       QString::number(r.pct)}
        .join(u'|');
}

QStringList describe(const QList<ResultRecord> &records)
{
    QStringList out;
    for (const ResultRecord &r : records) out << describe(r);
    return out;
}

// The braces fill the record by position, so the parameter order here has to follow the field
// order of ResultRecord: rank, name, elo, pts, played, pct.
ResultRecord rec(qint64 rank, const QString &name, double elo, double pts, qint64 played, qint64 pct)
{
    return ResultRecord{rank, name, elo, pts, played, pct};
}

// The ranking line exactly as the format defines it, applied the plain way: the parser must agree
// with it on every text.
QList<ResultRecord> referenceParse(const QString &text)
{
    // (*LF) makes the line feed the sole line break for both ^ and the dot, so U+2028 can sit
    // inside a name. \s also matches line feeds, which is why numbers may continue on later lines
    // although the name may not. The lazy name grows until a colon is followed by four fitting
    // numbers. Unicode properties widen \d and \s beyond ASCII. Being static, the pattern is built
    // once for all the random rounds.
    static const QRegularExpression re(
        QStringLiteral(R"((*LF)^\s*(\d+)\s+(.+?)\s*:\s*(-?[\d.]+)\s+([\d.]+)\s+(\d+)\s+(\d+))"),
        QRegularExpression::UseUnicodePropertiesOption | QRegularExpression::MultilineOption);
    // Rewrites a captured number in ASCII for from_chars, which knows no other digits: "٢٨٠٠.٥"
    // becomes "2800.5". Going through UCS-4 joins surrogate pairs, so a digit such as "𝟕" counts
    // as one character. The pattern lets through just digits, full stops and a minus, so whatever
    // is not a sign or stop has a digit value.
    const auto ascii = [](QStringView s) {
        std::string out;
        for (char32_t cp : s.toUcs4())
            out.push_back(cp == U'.' || cp == U'-' ? char(cp) : char('0' + QChar::digitValue(cp)));
        return out;
    };
    const auto real = [&](QStringView s, double &v) {
        const std::string a = ascii(s);
        // The pattern's [\d.]+ also accepts "28.0.1" or a lone full stop, which are no numbers;
        // refusing them here drops the whole record.
        if (std::count(a.begin(), a.end(), '.') > 1 || a == "." || a == "-.") return false;
        const char *end = a.data() + a.size();
        const std::from_chars_result read = std::from_chars(a.data(), end, v);
        // A value too large for a double, such as 1 followed by 400 zeros, comes back with an
        // error code, and reading must also have used up the full text.
        if (read.ec != std::errc() || read.ptr != end) return false;
        v += 0.0; // "-0" is 0
        return true;
    };
    // Only the error code matters here, since the capture holds nothing but digits and cannot stop
    // half way. 9223372036854775808 is one more than qint64 holds and is reported as out of range.
    const auto whole = [&](QStringView s, qint64 &v) {
        const std::string a = ascii(s);
        return std::from_chars(a.data(), a.data() + a.size(), v).ec == std::errc();
    };
    QList<ResultRecord> out;
    auto it = re.globalMatch(text);
    // Each search resumes where the last match ended, and ^ needs a line start. In "1 A : 2800 5
    // 10" followed by "2 B : 2700 5 10 50", the first match takes the 2 as its pct, so the rest of
    // the second line can no longer yield a record.
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        ResultRecord r;
        // A match with an unreadable number adds nothing, but its text is still used up; the
        // search goes on behind it rather than trying another reading of the same line.
        if (whole(m.capturedView(1), r.rank) && real(m.capturedView(3), r.elo) && real(m.capturedView(4), r.pts) &&
            whole(m.capturedView(5), r.played) && whole(m.capturedView(6), r.pct)) {
            // Trimming matters when the name is made of blanks: in "1   : 2800 5 10 50" the
            // pattern must give one blank to the name, which then becomes empty.
            r.name = m.captured(2).trimmed();
            out.append(r);
        }
    }
    return out;
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data fills the table for
// the slot of the same name, which then runs once per row.
class TestRatingText : public QObject {
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<ResultRecord>>("expected");

        // The good second line of many rows below: finding it shows that a skipped line does not
        // stop the parser or spoil what follows.
        const ResultRecord b = rec(2, "B", 2700, 5, 10, 50);
        QTest::newRow("empty text") << QString() << QList<ResultRecord>{};
        QTest::newRow("plain line") << "1 Alpha : 2850.5 10.5 20 52"
                                    << QList<ResultRecord>{rec(1, "Alpha", 2850.5, 10.5, 20, 52)};
        QTest::newRow("text after the sixth number ignored") << "  1 Alpha : 2850 10 20 50%   +12 -3 =5\n"
                                                             << QList<ResultRecord>{rec(1, "Alpha", 2850, 10, 20, 50)};
        QTest::newRow("header and blank line before the ranking")
            << "Rank Name                Elo    pts  games  %\n\n   1 A : 2800 5 10 50\n   2 B : 2700 5 10 50\n"
            << QList<ResultRecord>{rec(1, "A", 2800, 5, 10, 50), b};
        // The sixth number is whole digits only, so reading stops at the full stop and 52.9 gives
        // 52, cut off rather than rounded.
        QTest::newRow("sixth number with decimals")
            << "1 A : 2800 5 10 52.9%" << QList<ResultRecord>{rec(1, "A", 2800, 5, 10, 52)};
        // After the first colon comes "v2", which is no number, so the name runs on to the second
        // colon.
        QTest::newRow("colon inside the name")
            << "1 Engine: v2 beta : 2800 5 10 50" << QList<ResultRecord>{rec(1, "Engine: v2 beta", 2800, 5, 10, 50)};
        QTest::newRow("no blank around the colon")
            << "1 A:2800 5 10 50" << QList<ResultRecord>{rec(1, "A", 2800, 5, 10, 50)};
        QTest::newRow("negative Elo") << "1 A : -20 5 10 50\n2 B : 2700 5 10 50"
                                      << QList<ResultRecord>{rec(1, "A", -20, 5, 10, 50), b};
        QTest::newRow("negative Elo with decimals and full stops at either end")
            << "1 A : -312.4 5 10 50\n2 B : -.5 5 10 50\n3 C : -7. 5 10 50"
            << QList<ResultRecord>{rec(1, "A", -312.4, 5, 10, 50), rec(2, "B", -0.5, 5, 10, 50),
                                   rec(3, "C", -7, 5, 10, 50)};
        QTest::newRow("minus zero reads as zero")
            << "1 A : -0.0 5 10 50" << QList<ResultRecord>{rec(1, "A", 0, 5, 10, 50)};
        // The two lines fail differently: "-" does not fit the pattern at all, while "-." fits it
        // and is then refused as a number.
        QTest::newRow("minus sign alone or with a full stop alone skipped")
            << "1 A : - 5 10 50\n1 A : -. 5 10 50\n2 B : 2700 5 10 50" << QList<ResultRecord>{b};
        QTest::newRow("one sign only: plus, two minus, blank after it skipped")
            << "1 A : +20 5 10 50\n1 A : --20 5 10 50\n1 A : - 20 5 10 50 9\n2 B : 2700 5 10 50"
            << QList<ResultRecord>{b};
        QTest::newRow("minus on the points or games skipped")
            << "1 A : 20 -5 10 50\n1 A : 20 5 -10 50\n2 B : 2700 5 10 50" << QList<ResultRecord>{b};
        QTest::newRow("Unicode minus sign is no sign")
            << QString::fromUtf8("1 A : \u221220 5 10 50\n2 B : 2700 5 10 50") << QList<ResultRecord>{b};
        // The first colon is followed by -5, a fitting Elo, but then by "x" where the points
        // should be, so the name extends to the next colon.
        QTest::newRow("a sign-carrying colon ends the name at the first fit")
            << "1 A: -5 x : -20 5 10 50" << QList<ResultRecord>{rec(1, "A: -5 x", -20, 5, 10, 50)};
        QTest::newRow("three numbers take the next line's rank as pct")
            << "1 A : 2800 5 10\n2 B : 2700 5 10 50" << QList<ResultRecord>{rec(1, "A", 2800, 5, 10, 2)};
        // Blanks before the colon may include a line feed; compare the row further down where a
        // letter on the second line breaks the name.
        QTest::newRow("colon at the start of the next line")
            << "1 Alpha\n: 2800 5 10 50" << QList<ResultRecord>{rec(1, "Alpha", 2800, 5, 10, 50)};
        QTest::newRow("numbers on following lines")
            << "1 A :\n2800\n\n5\n10\n50" << QList<ResultRecord>{rec(1, "A", 2800, 5, 10, 50)};
        QTest::newRow("full stop at either end")
            << "1 A : .5 5. 10 50" << QList<ResultRecord>{rec(1, "A", 0.5, 5, 10, 50)};
        QTest::newRow("two full stops skipped, rest kept")
            << "1 A : 28.0.1 5 10 50\n2 B : 2700 5 10 50" << QList<ResultRecord>{b};
        QTest::newRow("full stop alone skipped, rest kept")
            << "1 A : 2800 . 10 50\n2 B : 2700 5 10 50" << QList<ResultRecord>{b};
        QTest::newRow("leading zeros") << "007 Bond : 02800.50 0005 010 050"
                                       << QList<ResultRecord>{rec(7, "Bond", 2800.5, 5, 10, 50)};
        QTest::newRow("Arabic-Indic digits")
            << QString::fromUtf8("١ A : ٢٨٠٠.٥ ٥ ١٠ ٥٠") << QList<ResultRecord>{rec(1, "A", 2800.5, 5, 10, 50)};
        QTest::newRow("supplementary-plane digits")
            << QString::fromUtf8("𝟏 A : 𝟐𝟖𝟎𝟎.𝟓 𝟓 𝟏𝟎 𝟓𝟎") << QList<ResultRecord>{rec(1, "A", 2800.5, 5, 10, 50)};
        // The superscript is not in the decimal digit class, so the pct ends at 5 and the rest of
        // that line is passed over.
        QTest::newRow("superscript two is no decimal digit")
            << QString::fromUtf8("1 A : 2800 5 10 5²\n2 B : 2700 5 10 50")
            << QList<ResultRecord>{rec(1, "A", 2800, 5, 10, 5), b};
        QTest::newRow("Unicode white space as separators")
            << QString::fromUtf8("\u30001\u00A0A\tB\u2003:\u20092800 5\u00A010 50")
            << QList<ResultRecord>{rec(1, QString::fromUtf8("A\tB"), 2800, 5, 10, 50)};
        QTest::newRow("tabs braces quotes commas right-to-left")
            << QString::fromUtf8("1\t{Eng} \"q\", עברית \u202Eabc\t : 2800 5 10 50")
            << QList<ResultRecord>{rec(1, QString::fromUtf8("{Eng} \"q\", עברית \u202Eabc"), 2800, 5, 10, 50)};
        QTest::newRow("name of blanks only")
            << "1   : 2800 5 10 50" << QList<ResultRecord>{rec(1, "", 2800, 5, 10, 50)};
        QTest::newRow("line separator stays in the name")
            << QString::fromUtf8("1 A\u2028B : 2800 5 10 50")
            << QList<ResultRecord>{rec(1, QString::fromUtf8("A\u2028B"), 2800, 5, 10, 50)};
        QTest::newRow("name never spans a line") << "1 A\nB : 2800 5 10 50" << QList<ResultRecord>{};
        QTest::newRow("second record on the same line ignored")
            << "1 A : 2800 5 10 50 2 B : 2700 5 10 50" << QList<ResultRecord>{rec(1, "A", 2800, 5, 10, 50)};
        // The mark is not white space, so the first line does not begin with a rank and gives no
        // record.
        QTest::newRow("byte-order mark is an ordinary character")
            << QChar(0xFEFF) + QStringLiteral("1 A : 2800 5 10 50\n2 B : 2700 5 10 50") << QList<ResultRecord>{b};
        // This is 2^63 - 1, the upper limit of qint64; the next row goes one past it.
        QTest::newRow("largest rank kept") << "9223372036854775807 A : 2800 5 10 50"
                                           << QList<ResultRecord>{rec(9223372036854775807LL, "A", 2800, 5, 10, 50)};
        QTest::newRow("rank beyond 64 bits skipped")
            << "9223372036854775808 A : 2800 5 10 50\n2 B : 2700 5 10 50" << QList<ResultRecord>{b};
        QTest::newRow("forty-digit rank skipped")
            << QString(40, u'9') + " A : 2800 5 10 50\n2 B : 2700 5 10 50" << QList<ResultRecord>{b};
        QTest::newRow("forty-digit games skipped")
            << "1 A : 2800 5 " + QString(40, u'9') + " 50\n2 B : 2700 5 10 50" << QList<ResultRecord>{b};
        QTest::newRow("Elo of 1e400 in digits skipped")
            << "1 A : 1" + QString(400, u'0') + " 5 10 50\n2 B : 2700 5 10 50" << QList<ResultRecord>{b};
        QTest::newRow("Elo of 1e300 in digits kept")
            << "1 A : 1" + QString(300, u'0') + " 5 10 50" << QList<ResultRecord>{rec(1, "A", 1e300, 5, 10, 50)};
        // Too small is treated unlike too large: the points become 0 and the record stays, whereas
        // the Elo of 1e400 above costs the record.
        QTest::newRow("points below the smallest double read as 0")
            << "1 A : 2800 0." + QString(400, u'0') + "1 10 50" << QList<ResultRecord>{rec(1, "A", 2800, 0, 10, 50)};
        QTest::newRow("lone surrogate read as a replacement character")
            << QStringLiteral("1 A") + QChar(0xD800) + QStringLiteral(" : 2800 5 10 50")
            << QList<ResultRecord>{rec(1, QStringLiteral("A") + QChar(QChar::ReplacementCharacter), 2800, 5, 10, 50)};
        QTest::newRow("replacement characters in the name")
            << QString::fromUtf8("1 \uFFFD\uFFFD : 2800 5 10 50")
            << QList<ResultRecord>{rec(1, QString::fromUtf8("\uFFFD\uFFFD"), 2800, 5, 10, 50)};
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QList<ResultRecord>, expected);
        QCOMPARE(describe(ratingtext::parse(text)), describe(expected));
    }

    // Random texts over the characters that matter to the pattern: the parser, written to stay linear,
    // must find exactly the records of the plain pattern.
    void agreesWithThePlainPattern()
    {
        // Blank, line feed and colon are listed twice to be drawn twice as often, 2 in 18 each,
        // which makes near-complete ranking lines likelier.
        const QStringList alphabet = {"1",
                                      "2",
                                      "0",
                                      QString::fromUtf8("٣"),
                                      QString::fromUtf8("𝟕"),
                                      " ",
                                      " ",
                                      "\n",
                                      "\n",
                                      "\t",
                                      ":",
                                      ":",
                                      ".",
                                      "a",
                                      "-",
                                      QString::fromUtf8("\u00A0"),
                                      QString::fromUtf8("\u2028"),
                                      "%"};
        // The fixed seed gives the same texts on each run, so a failure can be repeated. Changing
        // the alphabet or the order of the draws changes the texts.
        QRandomGenerator random(20240611);
        for (int round = 0; round < 40000; ++round) {
            QString text;
            // The upper bound is exclusive, so a text has 1 to 39 symbols.
            const int length = random.bounded(1, 40);
            for (int i = 0; i < length; ++i) text += alphabet.at(random.bounded(int(alphabet.size())));
            const QStringList got = describe(ratingtext::parse(text));
            const QStringList want = describe(referenceParse(text));
            // Testing first lets the offending text be printed just for a mismatch; QCOMPARE then
            // fails and leaves the function, ending the rounds.
            if (got != want) {
                qWarning() << "text:" << text;
                QCOMPARE(got, want);
            }
        }
    }

    // Inputs that would make a backtracking search quadratic; each must simply finish.
    void longRunsFinish_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("records");
        // Placed after each long run, so that finding it proves the parser got all the way
        // through. None of the runs forms a record itself, hence the count of 1 in each row.
        const QString record = QStringLiteral("1 A : 2800 5 10 50");
        // Leading \s* may cross lines, so a plain search could start at every blank line and scan
        // the remaining ones each time.
        QTest::newRow("a million blank lines") << QString(1000000, u'\n') + record << 1;
        QTest::newRow("blank lines indented") << QString(" \n").repeated(500000) + record << 1;
        // No colon follows the blanks, so a search that tries to end the name at each blank would
        // rescan the rest of the run a million times.
        QTest::newRow("a long blank run inside a name") << "1 x" + QString(1000000, u' ') + "y\n" + record << 1;
        QTest::newRow("a long blank run after the rank") << "1" + QString(1000000, u' ') + "x\n" + record << 1;
        QTest::newRow("a long name without colon") << "1 " + QString("ab ").repeated(300000) + "\n" + record << 1;
        QTest::newRow("many short lines without colon") << QString("1 a b\n").repeated(300000) + record << 1;
        QTest::newRow("a long run of digits") << QString(1000000, u'7') + " x\n" + record << 1;
    }

    void longRunsFinish()
    {
        QFETCH(QString, text);
        QFETCH(int, records);
        // The count is the sole check; no time limit is set here, so a parser that turns quadratic
        // shows up as a very slow run and not as a wrong value.
        QCOMPARE(ratingtext::parse(text).size(), records);
    }

    void binaryTextDoesNotStopTheParser()
    {
        QRandomGenerator random(7);
        // One mebibyte, 1048576 bytes, drawn over the full range 0 to 255, so zero bytes and
        // invalid UTF-8 occur; fromUtf8 turns the invalid parts into replacement characters.
        QByteArray bytes(1 << 20, '\0');
        for (char &c : bytes) c = char(random.bounded(256));
        // The leading line feed gives the record a line start of its own, whatever the random
        // bytes end with.
        bytes += "\n1 A : 2800 5 10 50\n";
        const QString text = QString::fromUtf8(bytes);
        const QList<ResultRecord> records = ratingtext::parse(text);
        // Must come before last(), which needs a non-empty list. Random bytes could form records
        // by chance, so just the final one is compared.
        QVERIFY(!records.isEmpty());
        QCOMPARE(describe(records.last()), describe(rec(1, "A", 2800, 5, 10, 50)));
    }

    // What the text says beyond its lines: anchors marked at a ranking line's end, White's advantage on a line
    // of its own; anything else is not taken for either.
    void notes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("anchors");
        QTest::addColumn<double>("white"); // NaN: none given
        const double none = std::nan("");
        // Beta carries no mark and must stay out of the anchors. Gamma has the mark inside its
        // name as well, which must survive in the name, and blanks behind the closing mark, which
        // must not hide it.
        const QString lines = QStringLiteral("   1 Alpha one           : 2712.4   30.5    50   61%  (anchor)\n"
                                             "   2 Beta                : 2650.0   20.0    50   40%\n"
                                             "   3 Gamma (anchor) test : 2600.0   20.0    50   40%  (anchor)  \n");
        QTest::newRow("anchors and advantage") << lines + QStringLiteral("\nWhite advantage: +31.5 Elo\n")
                                               << QStringList{"Alpha one", "Gamma (anchor) test"} << 31.5;
        QTest::newRow("a negative advantage") << QStringLiteral("White advantage: -4.0 Elo\n") << QStringList{} << -4.0;
        QTest::newRow("neither") << QStringLiteral("   1 Beta : 2650.0 20.0 50 40%\n") << QStringList{} << none;
        QTest::newRow("a mark on a line that is no ranking line")
            << QStringLiteral("Anchors: see the file (anchor)\n") << QStringList{} << none;
        QTest::newRow("an advantage that is no number")
            << QStringLiteral("White advantage: n/a\n") << QStringList{} << none;
        // Splitting CRLF text at the line feed leaves a carriage return at the end, and the
        // advantage must still read as 12.
        QTest::newRow("crlf left") << QStringLiteral("White advantage: +12 Elo\r") << QStringList{} << 12.0;
    }

    void notes()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, anchors);
        QFETCH(double, white);
        const ratingtext::Notes got = ratingtext::notes(text);
        // Compared as sets, so the order in which anchors are found does not matter.
        QCOMPARE(got.anchors, QSet<QString>(anchors.begin(), anchors.end()));
        // Settles presence before the value is touched: NaN in the table stands for no advantage,
        // and NaN could not be compared as a value since it is unequal to itself.
        QCOMPARE(bool(got.whiteAdvantage), !std::isnan(white));
        if (got.whiteAdvantage) QCOMPARE(*got.whiteAdvantage, white);
    }

    void computeError_data()
    {
        QTest::addColumn<double>("pts");
        QTest::addColumn<qint64>("played");
        QTest::addColumn<bool>("defined");
        QTest::addColumn<double>("sigma");
        // The expected figure is 400 * sqrt(p * (1 - p) / played) with p = pts / played. Here p is
        // 0.5, giving 400 * sqrt(0.0125), about 44.72; for 1 of 4, p is 0.25 and the result about
        // 86.60.
        QTest::newRow("10 of 20") << 10.0 << qint64(20) << true << 400.0 * std::sqrt(0.25 / 20.0);
        QTest::newRow("0.5 of 1") << 0.5 << qint64(1) << true << 200.0;
        QTest::newRow("1 of 4") << 1.0 << qint64(4) << true << 400.0 * std::sqrt(0.25 * 0.75 / 4.0);
        QTest::newRow("no games") << 0.0 << qint64(0) << false << 0.0;
        QTest::newRow("points but no games") << 5.0 << qint64(0) << false << 0.0;
        QTest::newRow("negative games") << 5.0 << qint64(-3) << false << 0.0;
        // With p at 0 or 1 the formula would give an error of 0, which would look like certainty;
        // these rows expect no value instead.
        QTest::newRow("no points") << 0.0 << qint64(20) << false << 0.0;
        QTest::newRow("all points") << 20.0 << qint64(20) << false << 0.0;
        QTest::newRow("more points than games") << 25.0 << qint64(20) << false << 0.0;
        // NaN makes every ordered comparison false, so range checks such as pts <= 0 or pts >=
        // played would not catch it by themselves.
        QTest::newRow("points not a number") << std::nan("") << qint64(20) << false << 0.0;
    }

    void computeError()
    {
        QFETCH(double, pts);
        QFETCH(qint64, played);
        QFETCH(bool, defined);
        QFETCH(double, sigma);
        const std::optional<double> got = ratingtext::computeError(pts, played);
        // Rows marked as undefined hold a sigma of 0.0 only to fill the column; it is not
        // compared.
        QCOMPARE(got.has_value(), defined);
        if (defined) QCOMPARE(*got, sigma);
    }

    void computeErrorKnownValue()
    {
        // A literal figure, independent of the formula repeated in the table above, so an error
        // shared by both would show here. The result is dereferenced unchecked, which relies on 10
        // of 20 being a defined case.
        QCOMPARE(QString::number(*ratingtext::computeError(10, 20), 'f', 5), QStringLiteral("44.72136"));
    }
};

// Supplies main() with a QCoreApplication, so no display is needed. The moc file has to be
// included because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestRatingText)
#include "tst_ratingtext.moc"
