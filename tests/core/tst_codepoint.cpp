// Code-point order of texts and the engine list's merge of new names into it.
#include "common/codepoint.h"

#include <QTest>

namespace {

// A text made of the given code points.
QString points(std::initializer_list<char32_t> cps)
{
    QString text;
    // Gives one UTF-16 unit up to U+FFFF and a surrogate pair above it: 0x10000 becomes D800 DC00.
    for (char32_t cp : cps) text += QString::fromUcs4(&cp, 1);
    return text;
}

} // namespace

// Covers the comparison, the sort built on such an order, and the merge. The telling rows set a
// character from U+E000 to U+FFFF against one above U+FFFF, where UTF-16 units and code points
// disagree.
class TestCodePoint : public QObject {
    Q_OBJECT

private slots:
    void less_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("aFirst"); // false: the two are equal
        QTest::newRow("ASCII letters") << "Alpha"
                                       << "Beta" << true;
        QTest::newRow("upper case before lower case") << "Zeta"
                                                      << "alpha" << true;
        QTest::newRow("a prefix before the longer text") << "Engine"
                                                         << "Engine 2" << true;
        QTest::newRow("empty before anything") << ""
                                               << " " << true;
        QTest::newRow("accented letter after every ASCII one") << "z" << QString::fromUtf8("é") << true;
        // By units U+10000 starts with D800, which is below E000, so a plain QString comparison
        // would reverse this pair.
        QTest::newRow("U+E000 before U+10000") << points({0xE000}) << points({0x10000}) << true;
        // The shared "A" moves the difference to the second character, where FFFD meets D835, the
        // first unit of U+1D504.
        QTest::newRow("U+FFFD before U+1D504") << points({'A', 0xFFFD}) << points({'A', 0x1D504}) << true;
        // Here both orders agree, since D7FF is below D800: a correction for surrogates must not
        // disturb the characters beneath them.
        QTest::newRow("U+D7FF before U+10000") << points({0xD7FF}) << points({0x10000}) << true;
        QTest::newRow("supplementary among themselves") << points({0x1D504}) << points({0x1F600}) << true;
        QTest::newRow("U+10FFFF last") << points({0xFFFF}) << points({0x10FFFF}) << true;
        QTest::newRow("equal texts") << "Same"
                                     << "Same" << false;
    }

    void less()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, aFirst);
        QCOMPARE(codepoint::less(a, b), aFirst);
        // Must be false in every row. For equal texts both directions are false, as a strict order
        // for sorting requires.
        QVERIFY(!codepoint::less(b, a));
    }

    void sortIsStableAndByCodePoint()
    {
        QStringList list = {points({0x10000}), "b", points({0xE000}), "B", "b", "a"};
        codepoint::sort(list);
        // Both "b" entries remain, so sorting does not remove duplicates.
        QCOMPARE(list, (QStringList{"B", "a", "b", "b", points({0xE000}), points({0x10000})}));
    }

    void addMissing_data()
    {
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<bool>("added");
        QTest::newRow("into an empty list") << QStringList{} << QStringList{"b", "a"} << QStringList{"a", "b"} << true;
        QTest::newRow("a new name goes in its place")
            << QStringList{"Alpha", "Gamma"} << QStringList{"Beta"} << QStringList{"Alpha", "Beta", "Gamma"} << true;
        // With nothing to add, the list keeps even an unsorted order and the result is false.
        QTest::newRow("a listed name changes nothing")
            << QStringList{"Gamma", "Alpha"} << QStringList{"Alpha"} << QStringList{"Gamma", "Alpha"} << false;
        QTest::newRow("nothing to add") << QStringList{"b", "a"} << QStringList{} << QStringList{"b", "a"} << false;
        // The second "y" must be checked against the names already taken in, not just against the
        // original list.
        QTest::newRow("a name given twice goes in once")
            << QStringList{"x"} << QStringList{"y", "y"} << QStringList{"x", "y"} << true;
        QTest::newRow("an unsorted list is sorted once a name goes in")
            << QStringList{"c", "a"} << QStringList{"b"} << QStringList{"a", "b", "c"} << true;
        // Only incoming names are checked for duplicates; the two "b" entries already listed
        // survive the sort.
        QTest::newRow("names listed twice stay twice")
            << QStringList{"b", "a", "b"} << QStringList{"c"} << QStringList{"a", "b", "b", "c"} << true;
        QTest::newRow("case tells names apart")
            << QStringList{"engine"} << QStringList{"Engine"} << QStringList{"Engine", "engine"} << true;
        QTest::newRow("the empty name is a name")
            << QStringList{"a"} << QStringList{""} << QStringList{"", "a"} << true;
        QTest::newRow("code-point order, not UTF-16 order")
            << QStringList{points({0x10000})} << QStringList{points({0xE000})}
            << QStringList{points({0xE000}), points({0x10000})} << true;
    }

    void addMissing()
    {
        QFETCH(QStringList, list);
        QFETCH(QStringList, names);
        QFETCH(QStringList, after);
        QFETCH(bool, added);
        // The list is changed in place, so this call has to come before the comparison of its
        // contents below.
        QCOMPARE(codepoint::addMissing(list, names), added);
        QCOMPARE(list, after);
    }
};

QTEST_GUILESS_MAIN(TestCodePoint)
#include "tst_codepoint.moc"
