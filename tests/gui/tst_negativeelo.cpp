// A ranking with negative Elo, made by the reference calculator on the bundled sample with anchors at
// 100 and -300: every engine shown and counted, sorted by value, with its ± estimate, in both exports,
// in the head-to-head window, and adopted as an anchor with its sign.
#include "support/testwindow.h"

#include "anchors/anchorrow.h"
#include "headtohead/h2hchart.h"
#include "headtohead/h2hwindow.h"
#include "i18n/catalogue.h"
#include "results/resultsexport.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

struct Ranked {
    QString name;
    double elo;
    double pts;
    int games;
};

// The rating text's ranking lines, read here by a pattern of the test's own.
QList<Ranked> rankingLines(const QByteArray &text)
{
    static const QRegularExpression line(
        QStringLiteral(R"(^\s*\d+\s+(.+?)\s*:\s*(-?[0-9.]+)\s+([0-9.]+)\s+(\d+)\s+\d+)"),
        QRegularExpression::MultilineOption);
    QList<Ranked> out;
    for (auto it = line.globalMatch(QString::fromUtf8(text)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out.append({m.captured(1), m.captured(2).toDouble(), m.captured(3).toDouble(), m.captured(4).toInt()});
    }
    return out;
}

QStringList rowTexts(const QTableWidget *table, int row)
{
    QStringList texts;
    for (int c = 0; c < table->columnCount(); ++c) texts << table->item(row, c)->text();
    return texts;
}

} // namespace

class TestNegativeElo : public QObject {
    Q_OBJECT

private slots:
    void negativeRankingEverywhere()
    {
        QTemporaryDir dir;
        const QString pgn = dir.filePath(QStringLiteral("games.pgn"));
        QVERIFY(QFile::copy(QStringLiteral(KELLMARK_EXAMPLES "/sample.pgn"), pgn));
        const QString out = dir.filePath(QStringLiteral("rating.txt"));
        TestWindow w;
        w->_set_lang(QStringLiteral("en"));
        w.field("pgn")->setText(pgn);
        w.field("elsko")->setText(QStringLiteral(KELLMARK_ELSKO_REF));
        w.field("out_txt")->setText(out);
        const QStringList anchorNames{QStringLiteral("Quartz Fox"), QStringLiteral("Pebble.b 0.4")};
        for (int i = 0; i < 2; ++i) {
            w->anchor_rows.at(i)->set_engines(anchorNames);
            w->anchor_rows.at(i)->set_anchor(anchorNames.at(i), i == 0 ? 100 : -300);
        }

        QTest::mouseClick(w->btn_run, Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return w->btn_run->isEnabled(); }, 60000));
        QCOMPARE(w.dialogs->messageCount(), 0);

        // Every engine of the rating text is shown and counted, the negative ones too.
        const QList<Ranked> ranked = rankingLines(readBytes(out));
        QCOMPARE(ranked.size(), 10);
        const auto negative = std::count_if(ranked.begin(), ranked.end(), [](const Ranked &r) { return r.elo < 0; });
        QVERIFY2(negative >= 3, "the anchors at 100 and -300 give several engines below zero");
        QCOMPARE(w->table->rowCount(), 10);
        QCOMPARE(w->lbl_count->text(), i18n::tr("lbl_classified", {{"n", 10}}));

        // Each row: the Elo with its sign and the ± estimate computed here from its points and games.
        QHash<QString, QString> eloOf;
        for (int r = 0; r < w->table->rowCount(); ++r) {
            const QString name = w->table->item(r, 1)->text();
            const auto found =
                std::find_if(ranked.begin(), ranked.end(), [&](const Ranked &x) { return x.name == name; });
            QVERIFY2(found != ranked.end(), qPrintable(name));
            QCOMPARE(w->table->item(r, 2)->text(), QString::number(found->elo, 'f', 1));
            const double p = found->pts / found->games;
            const double sigma = 400.0 * std::sqrt(p * (1.0 - p) / found->games);
            QCOMPARE(w->table->item(r, 3)->text(), QStringLiteral("±") + QString::number(sigma, 'f', 1));
            eloOf.insert(name, w->table->item(r, 2)->text());
        }
        QCOMPARE(eloOf.value(QStringLiteral("Pebble.b 0.4")), QStringLiteral("-300.0"));

        // Sorted by value both ways: highest first, then, after a click on the Elo title, lowest first.
        const auto eloColumn = [&] {
            QList<double> values;
            for (int r = 0; r < w->table->rowCount(); ++r) values << w->table->item(r, 2)->text().toDouble();
            return values;
        };
        QList<double> values = eloColumn();
        QVERIFY(std::is_sorted(values.rbegin(), values.rend()));
        QVERIFY(values.last() < -300);
        const QHeaderView *header = w->table->horizontalHeader();
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(2) + header->sectionSize(2) / 2, header->height() / 2));
        values = eloColumn();
        QVERIFY(std::is_sorted(values.begin(), values.end()));
        QVERIFY(values.first() < -300);

        // Both exports: the texts as shown, negative Elo unchanged (no formula guard on a number).
        QStringList headers;
        QList<QStringList> rows;
        for (int c = 0; c < w->table->columnCount(); ++c) headers << w->table->horizontalHeaderItem(c)->text();
        for (int r = 0; r < w->table->rowCount(); ++r) rows << rowTexts(w->table, r);
        for (const QString &name : {QStringLiteral("results.csv"), QStringLiteral("results.txt")}) {
            const QString path = dir.filePath(name);
            w.dialogs->fileAnswers << path;
            w->_save_results();
            const QByteArray bytes = readBytes(path);
            const bool csv = name.endsWith(QStringLiteral(".csv"));
            QCOMPARE(bytes, csv ? resultsexport::csv(headers, rows) : resultsexport::alignedText(headers, rows));
            for (const QStringList &row : rows) {
                const QByteArray elo = row.at(2).toUtf8();
                QVERIFY2(bytes.contains(csv ? "," + elo + "," : " " + elo + "  "), elo.constData());
            }
            QVERIFY(!bytes.contains('\''));
        }

        // The head-to-head window: the ranking's Elo texts in the crosstable, every engine on the chart.
        QPushButton *button = w->findChild<QPushButton *>(QStringLiteral("h2h_btn"));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        auto *h = w->findChild<HeadToHeadWindow *>(QStringLiteral("h2h_window"));
        QVERIFY(h);
        QVERIFY(QTest::qWaitFor([h] { return !h->readingOrSaving(); }, 30000));
        const QAbstractItemModel *cross = h->crosstable->model();
        QCOMPARE(cross->rowCount(), 10);
        for (int r = 0; r < cross->rowCount(); ++r) {
            const QString name = cross->index(r, 1).data().toString();
            QCOMPARE(cross->index(r, 2).data().toString(), eloOf.value(name));
        }
        QCOMPARE(h->chart->bars().size(), 10);
        for (const headtohead::ChartBar &bar : h->chart->bars()) QCOMPARE(bar.elo, eloOf.value(bar.name).toDouble());

        // Adopting the lowest-rated engine: its Elo truncated toward zero, shown with its sign.
        const int lowest = 0; // the table is sorted lowest first now
        const QString name = w->table->item(lowest, 1)->text();
        const QString eloText = w->table->item(lowest, 2)->text();
        w->_add_as_anchor(name, eloText);
        const AnchorRow *row = w->anchor_rows.at(2);
        QVERIFY(row->chk->isChecked());
        QCOMPARE(row->elo_edit->text(), QString::number(qint64(std::trunc(eloText.toDouble()))));
        QVERIFY(row->elo_edit->text().startsWith(u'-'));
        QCOMPARE(row->get_anchor()->elo, qint64(std::trunc(eloText.toDouble())));
    }

    // An Elo wider than the field still shows its sign: the field shows the text's start.
    void wideNegativeEloShowsItsSign()
    {
        TestWindow w;
        AnchorRow *row = w->anchor_rows.at(0);
        row->set_engines({QStringLiteral("A")});
        row->set_anchor(QStringLiteral("A"), -1234567890123LL);
        QCOMPARE(row->elo_edit->text(), QStringLiteral("-1234567890123"));
        QVERIFY(row->elo_edit->fontMetrics().horizontalAdvance(row->elo_edit->text()) > row->elo_edit->width());
        QCOMPARE(row->elo_edit->cursorPosition(), 0);
    }
};

QTEST_MAIN(TestNegativeElo)
#include "tst_negativeelo.moc"
