// The panels on their own, without the main window: what each does through its own calls and
// signals, as the window drives them.
#include "anchors/anchorpanel.h"
#include "anchors/anchorrow.h"
#include "common/novalue.h"
#include "i18n/catalogue.h"
#include "inputs/filepanel.h"
#include "inputs/pathfields.h"
#include "results/resultspanel.h"
#include "results/resultstablewidget.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
QString noProgramFolder() { return QString(); }

void touch(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}
} // namespace

class TestPanels : public QObject {
    Q_OBJECT

private slots:
    // The detection beside a PGN: the calculator and the result path proposed, said once through the
    // panel's signal; the same PGN settled again detects nothing more, and a path the user typed stays.
    void fileDetection()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString pgn = dir.filePath(QStringLiteral("games.pgn"));
        const QString elsko = dir.filePath(pathfields::elskoCandidates().constFirst());
        touch(pgn);
        touch(elsko);

        QWidget host;
        FilePanel panel(&noProgramFolder, &host);
        QSignalSpy said(&panel, &FilePanel::statusMessage);
        panel.fields.value(QStringLiteral("pgn"))->setText(QStringLiteral(" ") + pgn);
        panel.settlePgn();
        QCOMPARE(panel.fieldPath(QStringLiteral("elsko")), elsko);
        QCOMPARE(panel.fieldPath(QStringLiteral("out_txt")), dir.filePath(pathfields::proposedResultName()));
        QCOMPARE(said.size(), 1);

        panel.fields.value(QStringLiteral("elsko"))->setText(QStringLiteral("/typed/elsko"));
        panel.settlePgn();
        QCOMPARE(said.size(), 1);
        QVERIFY(!panel.elskoReplaceable());
        panel.detectFor(panel.fields.value(QStringLiteral("pgn"))->text());
        QCOMPARE(panel.fieldPath(QStringLiteral("elsko")), QStringLiteral("/typed/elsko"));
    }

    // More anchors than rows fill every row and leave the rest out; adopting needs an unticked row; the
    // marks of ignored anchors go only on the rows named, and all go at once.
    void anchorRows()
    {
        QWidget host;
        AnchorPanel panel(3, &host);
        panel.setEngines({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")});
        panel.place({{QStringLiteral("A"), 2800},
                     {QStringLiteral("B"), 2700},
                     {QStringLiteral("C"), 2600},
                     {QStringLiteral("D"), 2500}});
        QCOMPARE(panel.anchors(),
                 (AnchorList{{QStringLiteral("A"), 2800}, {QStringLiteral("B"), 2700}, {QStringLiteral("C"), 2600}}));
        QVERIFY(!panel.adopt(QStringLiteral("D"), 2500));

        panel.rows.at(1)->chk->setChecked(false);
        QVERIFY(panel.adopt(QStringLiteral("D"), 2500));
        QCOMPARE(panel.anchors().at(1), (Anchor{QStringLiteral("D"), 2500}));
        QVERIFY(panel.tickedWithoutAnchor().isEmpty());

        panel.markIgnored({QStringLiteral("D"), QStringLiteral("Z")});
        QCOMPARE(panel.rows.at(0)->is_marked_ignored(), false);
        QCOMPARE(panel.rows.at(1)->is_marked_ignored(), true);
        panel.clearIgnoredMarks();
        QCOMPARE(panel.rows.at(1)->is_marked_ignored(), false);

        panel.clear();
        QVERIFY(panel.anchors().isEmpty());
    }

    // A ranking shown fills the table and the count; a language pass with nothing counted leaves the
    // count alone, and clearing brings "—" back.
    void resultsShownAndCleared()
    {
        QWidget host;
        ResultsPanel panel(&host);
        QCOMPARE(panel.count->text(), novalue::TEXT);
        panel.retranslate(textpass::DataTexts, 0);
        QCOMPARE(panel.count->text(), novalue::TEXT);

        panel.showRecords(ratingtext::parse(QStringLiteral("   1 Beta : 2700 5 10 50\n   2 Alpha : 2800 6 10 60\n")));
        QCOMPARE(panel.table->rowCount(), 2);
        QCOMPARE(panel.table->displayedRecords().constFirst().name, QStringLiteral("Alpha"));
        QCOMPARE(panel.count->text(), i18n::tr("lbl_classified", {{"n", 2}}));

        panel.clear();
        QCOMPARE(panel.table->rowCount(), 0);
        QCOMPARE(panel.count->text(), novalue::TEXT);
    }
};

QTEST_MAIN(TestPanels)
#include "tst_panels.moc"
