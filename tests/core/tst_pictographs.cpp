// The pictographs taken out of a text for its accessible name: every button text of the catalogue, the
// sequences that make one emoji of several code points, and the signs that are no pictographs.
#include "common/pictographs.h"
#include "i18n/catalogue.h"

#include <QTest>

class TestPictographs : public QObject {
    Q_OBJECT

private slots:
    void withoutPictographs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("spoken");
        // The buttons' symbols, one or two blanks after them.
        QTest::newRow("chess pawn, two blanks") << "♟  Calculate Elo performances"
                                                << "Calculate Elo performances";
        QTest::newRow("folder (outside the BMP)") << "📂 Load existing result"
                                                  << "Load existing result";
        QTest::newRow("multiplication x") << "✕ Clear"
                                          << "Clear";
        QTest::newRow("gear") << "⚙ Load engines from PGN"
                              << "Load engines from PGN";
        QTest::newRow("floppy disk") << "💾 Save anchors.csv"
                                     << "Save anchors.csv";
        QTest::newRow("wastebasket") << "🗑 Clear anchors"
                                     << "Clear anchors";
        QTest::newRow("clipboard") << "📋 Copy command"
                                   << "Copy command";
        QTest::newRow("crossed swords") << "⚔  Head-to-head"
                                        << "Head-to-head";
        QTest::newRow("black square") << "■  Stop"
                                      << "Stop";
        QTest::newRow("gapped circle arrow (a math symbol)") << "⟳  Follow"
                                                             << "Follow";
        // Emoji of several code points go whole, with what dresses them.
        QTest::newRow("variation selector") << "⚠️ Warning"
                                            << "Warning";
        QTest::newRow("joined sequence") << "👩‍💻 Developer"
                                         << "Developer";
        QTest::newRow("skin tone") << "👍🏽 Fine"
                                   << "Fine";
        QTest::newRow("flag of regional indicators") << "🇫🇷 Français"
                                                     << "Français";
        // Anywhere in the text, the blanks after each; none left at the ends.
        QTest::newRow("in the middle") << "Save ♟ now"
                                       << "Save now";
        QTest::newRow("at the end") << "Done ✅"
                                    << "Done";
        QTest::newRow("two in a row") << "📂💾  Files"
                                      << "Files";
        QTest::newRow("only pictographs") << "♟ 📂"
                                          << "";
        // What is no pictograph stays.
        QTest::newRow("plain text") << "Save results"
                                    << "Save results";
        QTest::newRow("ellipsis and dashes") << "PGN : …  —  x"
                                             << "PGN : …  —  x";
        QTest::newRow("math signs and quotes") << "± σ = 400·√(p) « A »"
                                               << "± σ = 400·√(p) « A »";
        QTest::newRow("letters outside the BMP") << "𝔸lpha 1.0"
                                                 << "𝔸lpha 1.0";
        QTest::newRow("empty") << ""
                               << "";
    }
    void withoutPictographs()
    {
        QFETCH(QString, text);
        QFETCH(QString, spoken);
        QCOMPARE(pictographs::withoutPictographs(text), spoken);
    }

    void everyButtonTextSpeaksItsWords()
    {
        // Each button text of every language keeps its words, and no pictograph is left in any.
        for (const QString &code : i18n::languages())
            for (const QString &key : i18n::keys(code)) {
                if (!key.startsWith(QStringLiteral("btn_"))) continue;
                const QString text = i18n::rawText(code, key);
                const QString spoken = pictographs::withoutPictographs(text);
                const QByteArray where = (code + u' ' + key).toUtf8();
                QVERIFY2(!spoken.isEmpty() && text.endsWith(spoken), where);
                QVERIFY2(pictographs::withoutPictographs(spoken) == spoken, where);
                QVERIFY2(spoken.at(0).isLetterOrNumber(), where);
            }
    }
};

QTEST_GUILESS_MAIN(TestPictographs)
#include "tst_pictographs.moc"
