// The Elo text rule as one table, and a sweep of random texts checked against the C library's reading.
#include "anchors/elotext.h"

#include <QRandomGenerator>
#include <QTest>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>

// Checks eloFromText, which turns a whole text into a 64-bit number truncated toward zero, or into
// no value. A table fixes the single rules and the range limits, and a sweep of random texts
// compares the function with strtod. The metatype declaration is needed so that an optional number
// can be the type of a test column.
Q_DECLARE_METATYPE(std::optional<qint64>)

class TestEloText : public QObject {
    Q_OBJECT

private slots:
    void rule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<qint64>>("expected");
        const std::optional<qint64> none;
        const auto row = [](const char *name, const QString &text, std::optional<qint64> expected) {
            QTest::newRow(name) << text << expected;
        };
        row("integer", "2900", 2900);
        row("fraction truncated", "2900.9", 2900);
        row("negative fraction toward zero", "-2900.9", -2900);
        row("minus one half is zero", "-0.5", 0);
        row("minus zero", "-0", 0);
        row("blanks around", " 3000 ", 3000);
        row("tabs and line ends around", "\t3000\r\n", 3000);
        // The literals are split because a "3" right after \xa0 would be taken into the hex
        // escape.
        row("no-break spaces around",
            QString::fromUtf8("\xc2\xa0"
                              "3000\xc2\xa0"),
            3000);
        row("exponent", "1e3", 1000);
        row("upper-case exponent with sign", "1.5E+2", 150);
        row("negative exponent", "25e-1", 2);
        row("leading point", ".5", 0);
        row("trailing point", "5.", 5);
        row("plus sign", "+12", 12);
        row("minus sign", "-12", -12);
        // The value is too small for a double and becomes zero. That is a valid Elo, unlike the
        // overflow rows below, which give no value.
        row("underflow is zero", "1e-400", 0);
        row("underflow with a huge negative exponent", "-1e-99999999999999999999", 0);
        row("many digits", "0000000000000000000000002900.000000000000000000001", 2900);
        // Doubles just below 2^63 are 1024 apart, so this is 2^63 - 1024.
        row("largest exact double below 2^63", "9223372036854774784", Q_INT64_C(9223372036854774784));
        // The range is not symmetric: -2^63 is an exact double and fits into qint64, while +2^63
        // does not.
        row("lowest 64-bit value", "-9223372036854775808", std::numeric_limits<qint64>::min());
        // As an integer the text would fit. The number is read as a double first, and the nearest
        // double is 2^63, one too many.
        row("2^63-1 rounds to 2^63, beyond 64 bits", "9223372036854775807", none);
        row("beyond 64 bits", "1e19", none);
        row("beyond double range", "1e999", none);
        row("beyond double range, negative", "-1e999", none);
        row("exponent beyond any range", "1e99999999999999999999", none);
        row("four hundred digits", "1" + QString(400, u'0'), none);
        row("comma", "2,900", none);
        row("decimal comma", "2900,5", none);
        row("empty", "", none);
        row("blanks only", "   ", none);
        row("inner blank", "2 900", none);
        row("underscore grouping", "2_900", none);
        row("inf", "inf", none);
        row("infinity", "-Infinity", none);
        row("nan", "nan", none);
        row("NaN", "NaN", none);
        row("hexadecimal", "0x10", none);
        row("hexadecimal float", "0x1p3", none);
        row("letter after digits", "12a", none);
        row("exponent without digits", "1e", none);
        row("exponent sign without digits", "1e+", none);
        row("exponent alone", "e5", none);
        row("point alone", ".", none);
        row("sign alone", "-", none);
        row("two signs", "+-5", none);
        row("fractional exponent", "5e5.5", none);
        row("sign apart from digits", "- 5", none);
        // These are decimal digits to Unicode, but only ASCII digits count here.
        row("Arabic-Indic digits", QString::fromUtf8("\xd9\xa2\xd9\xa9\xd9\xa0\xd9\xa0"), none);
        row("full-width digits", QString::fromUtf8("\xef\xbc\x92\xef\xbc\x99"), none);
        // The text is put together from single characters because a C string literal would end at
        // the NUL.
        row("NUL inside", QString(QChar(u'1')) + QChar(u'\0') + QChar(u'2'), none);
    }

    void rule()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<qint64>, expected);
        const std::optional<qint64> got = eloFromText(text);
        // Presence is compared first, so that the dereference below happens only when both sides
        // hold a value.
        QCOMPARE(got.has_value(), expected.has_value());
        if (expected) {
            QCOMPARE(*got, *expected);
            QVERIFY(!QString::number(*got).startsWith(QLatin1String("-0")));
        }
    }

    // Over texts made of number characters, the rule must read every whole-text decimal number as the
    // C library does (in the C locale), truncated, and must reject everything else without failing.
    void agreesWithStrtod()
    {
        // strtod takes its decimal point from the locale. Under one with a comma it would stop at
        // the point and reject texts the rule accepts.
        std::setlocale(LC_NUMERIC, "C");
        // Without the letters x, i and n no text can be hexadecimal, inf or nan. strtod would read
        // those, but the rule rejects them.
        const char alphabet[] = "0123456789..eE+- ";
        QRandomGenerator random(4242);
        for (int round = 0; round < 20000; ++round) {
            QByteArray text;
            const int length = int(random.bounded(1, 12));
            // sizeof also counts the closing NUL, hence the minus one.
            for (int i = 0; i < length; ++i) text += alphabet[random.bounded(int(sizeof alphabet - 1))];
            const std::optional<qint64> got = eloFromText(QString::fromLatin1(text));

            // strtod skips blanks in front but stops before those at the end, so without trimming
            // "12 " would not count as read to its end.
            const QByteArray trimmed = text.trimmed();
            char *end = nullptr;
            const double value = trimmed.isEmpty() ? 0.0 : std::strtod(trimmed.constData(), &end);
            const bool wholeText = !trimmed.isEmpty() && end == trimmed.constData() + trimmed.size();
            // The limit lies a little below 2^63, about 9.223e18. A whole number beyond it is not
            // judged here at all; the table above holds the cases at the edge.
            const bool inRange = std::isfinite(value) && std::fabs(std::trunc(value)) < 9.2e18;
            if (wholeText && inRange) {
                QVERIFY2(got.has_value(), text.constData());
                QCOMPARE(*got, qint64(std::trunc(value)));
            } else if (!wholeText) {
                QVERIFY2(!got.has_value(), text.constData());
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestEloText)
#include "tst_elotext.moc"
