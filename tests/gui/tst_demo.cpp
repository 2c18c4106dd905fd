// The demo as a user meets it: the bundled sample with the reference calculator beside it, detected,
// rated with two anchors, and the ranking shown.
#include "support/testwindow.h"

#include "anchors/anchorrow.h"
#include "i18n/catalogue.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

// Takes one rating from input to ranking through the window's own controls. The sample and the
// calculator are copied into a temporary folder; entering the PGN path makes the window find the
// calculator and name the result file there. The engine names must be loaded before anchors can be
// picked from them, and both anchors must be set before the run. The files left behind and the
// table are checked once the run has ended.
class TestDemo : public QObject {
    Q_OBJECT

private slots:
    void sampleRatesThroughTheWindow()
    {
        // The results are written beside the PGN, so working on copies keeps the examples folder
        // unchanged. Declared before the window, the folder is removed after the window is gone.
        QTemporaryDir dir;
        const QString pgn = dir.filePath("sample.pgn");
        const QString elsko = dir.filePath("elsko");
        QVERIFY(QFile::copy(QStringLiteral(KELLMARK_EXAMPLES "/sample.pgn"), pgn));
        QVERIFY(QFile::copy(QStringLiteral(KELLMARK_ELSKO_REF), elsko));

        TestWindow w;
        w->_fle.value("pgn")->setText(pgn);
        // setText does not emit editingFinished as typing and leaving the field would, so it is
        // emitted by hand to start the detection.
        emit w->_fle.value("pgn")->editingFinished();
        QCOMPARE(w->_fle.value("elsko")->text(), elsko);
        QCOMPARE(w->_fle.value("out_txt")->text(), dir.filePath("rating.txt"));
        QCOMPARE(w->status->currentMessage(), i18n::tr("status_elsko_det", {{"name", "elsko"}}));

        w->_load_engines_pgn();
        // The names arrive asynchronously; this keeps the event loop running until loading ends.
        QTRY_VERIFY(!w->_loading_engines());
        QCOMPARE(w->_engines.size(), 10);
        QVERIFY(w->_engines.contains(QStringLiteral("Lynx Ω")));

        // Tick two anchors, pick engines, give Elo values, Calculate.
        AnchorRow *first = w->anchor_rows.at(0);
        AnchorRow *second = w->anchor_rows.at(1);
        first->chk->setChecked(true);
        first->combo->setCurrentText(QStringLiteral("Méridien 1.0"));
        first->elo_edit->setText(QStringLiteral("2800"));
        second->chk->setChecked(true);
        second->combo->setCurrentText(QStringLiteral("Old Tortoise 0.9"));
        second->elo_edit->setText(QStringLiteral("2250"));
        // setCurrentText changes nothing when a fixed list lacks the name, so a mistyped engine
        // shows up here as a missing anchor.
        QCOMPARE(w->_get_anchors().size(), 2);
        QTest::mouseClick(w->btn_run, Qt::LeftButton);

        // The button is disabled during a run, so its return marks the end.
        QTRY_VERIFY_WITH_TIMEOUT(w->btn_run->isEnabled(), 60000);
        QCOMPARE(w.dialogs->messageCount(), 0);
        QCOMPARE(w->table->rowCount(), 10);
        QVERIFY2(w->status->currentMessage().startsWith(i18n::tr("status_done", {{"n", 10}})),
                 qPrintable(w->status->currentMessage()));
        // The temporary anchors file must be gone after the run, while the CSV result stays.
        QVERIFY(!QFile::exists(dir.filePath("rating_anchors_tmp.csv")));
        QVERIFY(QFile::exists(dir.filePath("rating.csv")));

        // The anchors are held: their Elo cells read exactly what was typed.
        QMap<QString, QString> elo;
        // Keyed by engine name, so the Elo checks do not depend on the order of the rows.
        for (int r = 0; r < w->table->rowCount(); ++r)
            elo[w->table->item(r, col(ranking::Column::Engine))->text()] =
                w->table->item(r, col(ranking::Column::Elo))->text();
        QCOMPARE(elo.value("Méridien 1.0"), QStringLiteral("2800.0"));
        QCOMPARE(elo.value("Old Tortoise 0.9"), QStringLiteral("2250.0"));
        // Sorted by Elo, best first.
        QCOMPARE(w->table->item(0, col(ranking::Column::Engine))->text(), QStringLiteral("Méridien 1.0"));
        QVERIFY(!w->console->toPlainText().isEmpty());
    }
};

QTEST_MAIN(TestDemo)
#include "tst_demo.moc"
