// The order of Calculate's input checks: the first failing one is the one the user is told about.
#include "run/runchecks.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using runchecks::Clash;
using runchecks::Failure;

// Failure and Clash travel through the data tables inside QVariant, so addColumn and QFETCH need
// both declared as metatypes. The declarations stand at global scope and ahead of the class whose
// inline bodies use them.
Q_DECLARE_METATYPE(runchecks::Failure)
Q_DECLARE_METATYPE(runchecks::Clash)

class TestRunChecks : public QObject {
    Q_OBJECT

private slots:
    // Rows with several faults at once fix the precedence: the tool's path, then the PGN, then
    // ticked rows without an anchor, then the anchor count. A row with a single fault shows only
    // that the fault is found, so a new check needs a row pairing it with its neighbours in that
    // order.
    void firstFailure_data()
    {
        QTest::addColumn<QString>("elsko"); // "file", "folder", "missing" or "" (an empty path)
        QTest::addColumn<QString>("pgn");
        QTest::addColumn<int>("anchors");
        QTest::addColumn<QList<int>>("unanchored"); // ticked rows without an anchor
        QTest::addColumn<Failure>("failure");
        QTest::newRow("everything there, no anchor") << "file"
                                                     << "file" << 0 << QList<int>{} << Failure::None;
        QTest::newRow("two anchors") << "file"
                                     << "file" << 2 << QList<int>{} << Failure::None;
        QTest::newRow("ten anchors") << "file"
                                     << "file" << 10 << QList<int>{} << Failure::None;
        // Only a count of exactly one fails: 0 and 2 pass in the rows above, so the rule is not a
        // plain minimum.
        QTest::newRow("one anchor") << "file"
                                    << "file" << 1 << QList<int>{} << Failure::TooFewAnchors;
        // Three faults in one row: no tool path, no PGN path and a lone anchor. An empty tool path
        // gives ElskoMissing, while a path that leads to no file gives ElskoNotFound; for the PGN
        // both cases give PgnMissing.
        QTest::newRow("empty tool path before all else") << ""
                                                         << "" << 1 << QList<int>{} << Failure::ElskoMissing;
        QTest::newRow("missing tool before the PGN") << "missing"
                                                     << "" << 1 << QList<int>{} << Failure::ElskoNotFound;
        QTest::newRow("a folder is no tool") << "folder"
                                             << "file" << 0 << QList<int>{} << Failure::ElskoNotFound;
        QTest::newRow("empty PGN path") << "file"
                                        << "" << 0 << QList<int>{} << Failure::PgnMissing;
        QTest::newRow("missing PGN before the anchors") << "file"
                                                        << "missing" << 1 << QList<int>{} << Failure::PgnMissing;
        QTest::newRow("a folder is no PGN") << "file"
                                            << "folder" << 2 << QList<int>{} << Failure::PgnMissing;
        QTest::newRow("ticked rows without an anchor")
            << "file"
            << "file" << 2 << QList<int>{1, 4} << Failure::TickedWithoutAnchor;
        // With 0 anchors the count alone would pass, so the failure here comes from the list of
        // unanchored rows by itself.
        QTest::newRow("ticked rows only, none yielding")
            << "file"
            << "file" << 0 << QList<int>{2} << Failure::TickedWithoutAnchor;
        // A row whose Elo field shows only its placeholder is the likelier reason for a lone anchor.
        QTest::newRow("unset rows told before a single anchor")
            << "file"
            << "file" << 1 << QList<int>{3} << Failure::TickedWithoutAnchor;
        // Together with the row above this places the unanchored rows between the PGN check and
        // the anchor count.
        QTest::newRow("missing PGN before the unset rows") << "file"
                                                           << "missing" << 2 << QList<int>{3} << Failure::PgnMissing;
    }
    void firstFailure()
    {
        QFETCH(QString, elsko);
        QFETCH(QString, pgn);
        QFETCH(int, anchors);
        QFETCH(QList<int>, unanchored);
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("a file")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file stays empty and serves as tool and PGN alike, so the rows expecting None ask
        // for a file at the path and nothing of its content.
        file.close();
        // Any kind not listed falls through to an empty path, which is how "" works; a misspelt
        // kind in a row would silently test the empty path too.
        const auto path = [&](const QString &kind) {
            if (kind == "file") return file.fileName();
            if (kind == "folder") return dir.path();
            if (kind == "missing") return dir.filePath(QStringLiteral("none"));
            return QString();
        };
        // The fields are filled by position: tool, PGN, anchor count, unanchored rows. The two
        // paths are both strings, so swapping them would still compile.
        QTEST(runchecks::firstFailure({path(elsko), path(pgn), anchors, unanchored}), "failure");
    }

    // The outputs (result, then CSV companion) against the inputs (PGN, calculator, anchors file), in a
    // folder holding games.pgn, elsko and rating_anchors_tmp.csv, with a link "games-link.pgn" to the
    // PGN. "@" stands for the folder; the CSV companion is derived as the run derives it.
    void outputClash_data()
    {
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("csv");
        QTest::addColumn<bool>("anchors"); // the run writes an anchors file
        QTest::addColumn<Clash>("with");
        QTest::addColumn<QString>("output"); // the output named, "@"-relative
        QTest::addColumn<QString>("other");
        QTest::newRow("apart") << "@/rating.txt"
                               << "@/rating.csv" << true << Clash::None << ""
                               << "";
        QTest::newRow("the result is the PGN") << "@/games.pgn"
                                               << "@/games.pgn.csv" << true << Clash::Pgn << "@/games.pgn"
                                               << "@/games.pgn";
        // The link has to be followed to see the clash, yet the output is reported by the path it
        // was given, not by the link's target.
        QTest::newRow("the result is a link to the PGN")
            << "@/games-link.pgn"
            << "@/games-link.pgn.csv" << false << Clash::Pgn << "@/games-link.pgn"
            << "@/games.pgn";
        // No folder x is ever made, so the clash has to be found although a part of the path does
        // not exist.
        QTest::newRow("the result reaches the PGN through ..")
            << "@/x/../games.pgn"
            << "@/x/../games.pgn.csv" << false << Clash::Pgn << "@/x/../games.pgn"
            << "@/games.pgn";
        QTest::newRow("the result is the calculator") << "@/elsko"
                                                      << "@/elsko.csv" << false << Clash::Elsko << "@/elsko"
                                                      << "@/elsko";
        // The result games.txt clashes with nothing, so the clash must come from the second
        // output. The test renames the PGN to games.csv for this row and puts its real path in
        // place of the last column.
        QTest::newRow("the CSV companion is the PGN") << "@/games.txt"
                                                      << "@/games.csv" << false << Clash::Pgn << "@/games.csv"
                                                      << "@/games.pgn";
        QTest::newRow("the CSV companion is the anchors file")
            << "@/rating_anchors_tmp.txt"
            << "@/rating_anchors_tmp.csv" << true << Clash::AnchorsTmp << "@/rating_anchors_tmp.csv"
            << "@/rating_anchors_tmp.csv";
        // The same paths as in the row before, and the file is on disk here too; only the empty
        // anchors path passed to the check makes the difference.
        QTest::newRow("no anchors file, no clash with it") << "@/rating_anchors_tmp.txt"
                                                           << "@/rating_anchors_tmp.csv" << false << Clash::None << ""
                                                           << "";
    }
    void outputClash()
    {
        QFETCH(QString, result);
        QFETCH(QString, csv);
        QFETCH(bool, anchors);
        QFETCH(Clash, with);
        QFETCH(QString, output);
        QFETCH(QString, other);
        QTemporaryDir dir;
        // The inputs are really created, since a link can be resolved to its target only when the
        // target exists.
        for (const char *name : {"games.pgn", "elsko", "rating_anchors_tmp.csv"}) {
            QFile file(dir.filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // The CSV companion of "games.txt" is the PGN only where the PGN is named "games.csv".
        if (csv == "@/games.csv") QVERIFY(QFile::rename(dir.filePath("games.pgn"), dir.filePath("games.csv")));
        const QString pgn = dir.filePath(csv == "@/games.csv" ? "games.csv" : "games.pgn");
        // Made after the rename, so that the link points to the PGN under its final name and does
        // not dangle.
        QVERIFY(QFile::link(pgn, dir.filePath("games-link.pgn")));
        // Takes its argument by value because QString::replace changes the string in place. An
        // empty expectation stays empty, which is what the rows without a clash compare with.
        const auto at = [&dir](QString path) { return path.replace(QStringLiteral("@"), dir.path()); };
        if (other == "@/games.pgn") other = pgn;
        // An empty path for the anchors file stands for a run that writes none.
        const runchecks::OutputClash clash =
            runchecks::outputClash(at(result), at(csv), pgn, dir.filePath("elsko"),
                                   anchors ? dir.filePath("rating_anchors_tmp.csv") : QString());
        QCOMPARE(clash.with, with);
        QCOMPARE(clash.output, at(output));
        QCOMPARE(clash.other, at(other));
    }

    // The anchors a run was given that took no effect: absent from its ranking, or, where the rating text
    // marks its anchors, not marked.
    void ignoredAnchors_data()
    {
        QTest::addColumn<QStringList>("anchors");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("ignored");
        // The name "C x" holds a space, so a name has to be read up to the colon and not to the
        // first blank.
        const QString plain = "   1 A : 2600.0 3.0 4 75%\n   2 B : 2400.0 1.0 4 25%\n   3 C x : 2300.0 1.0 4 25%\n";
        const QString marked = "   1 A : 2600.0 3.0 4 75%  (anchor)\n   2 B : 2400.0 1.0 4 25%\n"
                               "   3 C x : 2300.0 1.0 4 25%  (anchor)\n";
        QTest::newRow("no anchors") << QStringList{} << plain << QStringList{};
        QTest::newRow("all ranked") << QStringList{"A", "C x"} << plain << QStringList{};
        QTest::newRow("one not ranked") << QStringList{"A", "Z"} << plain << QStringList{"Z"};
        // Y is given twice and reported once, at its first place; the order is that of the
        // anchors, not alphabetical.
        QTest::newRow("none ranked, in row order") << QStringList{"Y", "X", "Y"} << plain << QStringList{"Y", "X"};
        QTest::newRow("marked and ranked") << QStringList{"A", "C x"} << marked << QStringList{};
        // B is in the ranking, but since other lines carry "(anchor)" and its own does not, it
        // counts as ignored. In the plain text no line has the mark, so being ranked is enough
        // there.
        QTest::newRow("ranked but not marked") << QStringList{"A", "B"} << marked << QStringList{"B"};
        // "a" differs from "A" by case alone, and "C" is just the start of "C x"; neither may
        // match.
        QTest::newRow("names compared exactly") << QStringList{"a", "C"} << plain << QStringList{"a", "C"};
        QTest::newRow("an empty ranking") << QStringList{"A", "B"} << "" << QStringList{"A", "B"};
    }
    void ignoredAnchors()
    {
        QFETCH(QStringList, anchors);
        QFETCH(QString, text);
        AnchorList list;
        // Each anchor gets 2500, a rating found nowhere in the texts, so the rows expecting no
        // ignored anchor show that the name decides and not the rating.
        for (const QString &name : anchors) list.append(Anchor{name, 2500});
        QTEST(runchecks::ignoredAnchors(list, ratingtext::parse(text), text), "ignored");
    }

    // Numbers are padded to two digits and joined with a comma and a blank, without being shifted:
    // 1 becomes "01" and 10 stays "10". An empty list gives an empty text.
    void rowNumbers_data()
    {
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << QList<int>{} << "";
        QTest::newRow("one") << QList<int>{4} << "04";
        QTest::newRow("several, ten with two digits") << QList<int>{1, 4, 10} << "01, 04, 10";
    }
    void rowNumbers()
    {
        QFETCH(QList<int>, rows);
        QTEST(runchecks::rowNumbers(rows), "text");
    }
};

// No application object is created, so the checks tested here have to work without one. The moc
// include below is needed because the Q_OBJECT class is defined in a source file.
QTEST_APPLESS_MAIN(TestRunChecks)
#include "tst_runchecks.moc"
