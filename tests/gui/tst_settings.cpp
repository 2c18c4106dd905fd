// The paths and geometry kept from one start to the next, and closing the window during a run.
#include "support/testwindow.h"

#include "anchors/anchorrow.h"
#include "common/textfile.h"
#include "i18n/catalogue.h"
#include "run/elskoworker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

namespace {

// Drives the real window through QSettings and checks what it picks up at start and writes on
// closing. A test first calls store(), which empties the settings and writes the wanted keys, and
// then builds TestWindow with true so that it starts from them. After close(), stored() reads the
// values back, or a second window is built on them. The order matters: keys written after the
// window is built come too late for its start. Tests that run a calculator use a small shell
// script made by script().
void store(const QMap<QString, QVariant> &values)
{
    // Keys of an earlier test would otherwise show through wherever this map leaves them out;
    // store({}) relies on it for an empty start.
    clearTestSettings();
    QSettings settings(QString::fromLatin1(ORG), QString::fromLatin1(APP));
    for (auto it = values.cbegin(); it != values.cend(); ++it) settings.setValue(it.key(), it.value());
    // Flushes the values before the window opens its own QSettings on the same names.
    settings.sync();
}

// A missing key and a stored empty text both come back as an empty string, so a check against
// QString() cannot tell them apart.
QString stored(const QString &key)
{
    QSettings settings(QString::fromLatin1(ORG), QString::fromLatin1(APP));
    return settings.value(key).toString();
}

QString script(const QString &path, const QByteArray &body)
{
    writeFile(path, "#!/bin/sh\n" + body);
    // The execute bits are added to the permissions the file already has, which keeps it readable;
    // without them the script could not be started as a program.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return path;
}

} // namespace

class TestSettings : public QObject {
    Q_OBJECT

private slots:
    void firstStart()
    {
        TestWindow w;
        QCOMPARE(i18n::currentLanguage(), QStringLiteral("fr"));
        for (QLineEdit *field : w->_fle) QVERIFY(field->text().isEmpty());
        QCOMPARE(w->status->currentMessage(), i18n::tr("status_ready"));
        QCOMPARE(w->size(), QSize(900, 780));
        QCOMPARE(w->lbl_engines->text(), i18n::tr("lbl_no_engine"));
        // The box holds one entry more than there are engines: 1 here with none, 3 in
        // proposedResultFillsEngineList() with two.
        QCOMPARE(w->anchor_rows.at(0)->combo->count(), 1);
        QVERIFY(w->chk_white->isChecked());
        QCOMPARE(w->lbl_count->text(), QStringLiteral("—"));
    }

    void storedPgnDetectsElsko_data()
    {
        QTest::addColumn<QString>("storedElsko");
        QTest::addColumn<QString>("storedResult");
        QTest::newRow("nothing else stored") << QString() << QString();
        QTest::newRow("stored paths win") << "/opt/mine/elsko"
                                          << "/tmp/elsewhere/out.txt";
    }
    void storedPgnDetectsElsko()
    {
        QFETCH(QString, storedElsko);
        QFETCH(QString, storedResult);
        QTemporaryDir dir;
        const QString pgn = writeFile(dir.filePath("games.pgn"), "[White \"A\"]\n");
        // Two candidates lie beside the PGN, so the test also fixes which one is preferred:
        // elsko-win64.exe. Empty files do, since they are only to be found, not run.
        writeFile(dir.filePath("elsko.exe"), "");
        writeFile(dir.filePath("elsko-win64.exe"), "");
        // In the first row both other keys are written with an empty value, which has to count the
        // same as nothing stored.
        store({{"file_pgn", pgn}, {"file_elsko", storedElsko}, {"file_out_txt", storedResult}});
        TestWindow w(true);
        QCOMPARE(w->_fle.value("pgn")->text(), pgn);
        // The test does not create /opt/mine/elsko, so a stored path has to be kept without the
        // file being there.
        QCOMPARE(w->_fle.value("elsko")->text(), storedElsko.isEmpty() ? dir.filePath("elsko-win64.exe") : storedElsko);
        QCOMPARE(w->_fle.value("out_txt")->text(), storedResult.isEmpty() ? dir.filePath("rating.txt") : storedResult);
        // A stored calculator was the user's choice: the detection leaves it, and says nothing.
        QCOMPARE(w->status->currentMessage(),
                 storedElsko.isEmpty() ? QStringLiteral("Elsko détecté : elsko-win64.exe") : i18n::tr("status_ready"));
    }

    // A stored result path that is the one proposed beside the stored PGN was Kellmark's proposal: it
    // follows the next PGN to its folder. Any other stored result path is the user's and stays.
    void storedProposalFollowsTheNextPgn_data()
    {
        QTest::addColumn<bool>("proposal");
        QTest::newRow("the proposal beside the stored PGN") << true;
        QTest::newRow("a path of the user's") << false;
    }
    void storedProposalFollowsTheNextPgn()
    {
        QFETCH(bool, proposal);
        QTemporaryDir first;
        QTemporaryDir second;
        const QString pgn = writeFile(first.filePath("games.pgn"), "");
        // rating.txt is the name proposed beside a PGN; mine.txt lies in the same folder, so the
        // name alone tells the two rows apart.
        const QString result = first.filePath(proposal ? "rating.txt" : "mine.txt");
        store({{"file_pgn", pgn}, {"file_out_txt", result}});
        TestWindow w(true);
        QCOMPARE(w->_fle.value("out_txt")->text(), result);
        // The answer has to be queued before _browse() asks for a file, as it takes the place of
        // the user's choice.
        w.dialogs->fileAnswers << writeFile(second.filePath("next.pgn"), "");
        w->_browse(QStringLiteral("pgn"), QStringLiteral("filt_pgn"), false);
        QCOMPARE(w->_fle.value("out_txt")->text(), proposal ? second.filePath("rating.txt") : result);
    }

    void proposedResultFillsEngineList()
    {
        QTemporaryDir dir;
        const QString pgn = writeFile(dir.filePath("games.pgn"), "");
        writeFile(dir.filePath("rating.txt"), "   1 Zeta : 2600.0 3.0 4 75%\n   2 Alpha : 2400.0 1.0 4 25%\n");
        // The result path is left out on purpose: it has to be proposed from the PGN's folder
        // first, and the file found there is then read for its engine names.
        store({{"file_pgn", pgn}});
        TestWindow w(true);
        QCOMPARE(w->_engines, (QStringList{"Zeta", "Alpha"}));
        QCOMPARE(w->lbl_engines->text(), i18n::tr("status_available", {{"n", 2}}));
        QCOMPARE(w->anchor_rows.at(3)->combo->count(), 3);
        // Reading at start-up fills the engine list and the anchor boxes but leaves the results
        // table empty.
        QCOMPARE(w->table->rowCount(), 0);
        QCOMPARE(w->status->currentMessage(), i18n::tr("status_ready"));
    }

    // A stored result above the limit is not read at start-up, and the status bar says why.
    void storedResultAboveTheLimitIsNotRead()
    {
        QTemporaryDir dir;
        const QString result = writeFile(dir.filePath("rating.txt"), "   1 Zeta : 2600.0 3.0 4 75%\n");
        {
            // The inner block closes the file before the window looks at it.
            QFile f(result);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.resize(textfile::READ_LIMIT + 1)); // sparse: no room taken on the disk
        }
        store({{"file_out_txt", result}});
        TestWindow w(true);
        QCOMPARE(w->_engines, QStringList());
        QCOMPARE(w->lbl_engines->text(), i18n::tr("lbl_no_engine"));
        // One byte over the limit is shown as 65 against 64: the size is rounded up, so the
        // message cannot claim that 64 is more than 64.
        QCOMPARE(w->status->currentMessage(),
                 i18n::tr("status_result_too_large", {{"file", "rating.txt"}, {"size", "65"}, {"limit", "64"}}));
        QCOMPARE(w->_fle.value("out_txt")->text(), result);
    }

    void blankPathsAreKept()
    {
        store({});
        {
            // The first window is closed and destroyed before the second is built, so the second
            // can take the blanks from the settings alone.
            TestWindow w(true);
            w->_fle.value("elsko")->setText("   ");
            w->_fle.value("out_txt")->setText(" ");
            w->close();
        }
        QCOMPARE(stored("file_elsko"), QStringLiteral("   "));
        QCOMPARE(stored("file_pgn"), QString());
        TestWindow again(true);
        QCOMPARE(again->_fle.value("elsko")->text(), QStringLiteral("   "));
        QCOMPARE(again->_fle.value("out_txt")->text(), QStringLiteral(" "));
    }

    void geometryRoundTrip()
    {
        store({});
        QByteArray geometry;
        {
            TestWindow w(true);
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
            w->resize(1000, 820);
            // The window system may apply a resize later, so the size is polled before closing
            // stores it. 1000 by 820 differs from the built 900 by 780, so a geometry that was not
            // restored would show.
            QTRY_COMPARE(w->size(), QSize(1000, 820));
            w->close();
        }
        TestWindow again(true);
        QCOMPARE(again->size(), QSize(1000, 820));
    }

    void badStoredValues_data()
    {
        QTest::addColumn<QVariant>("geometry");
        QTest::addColumn<QVariant>("path");
        QTest::newRow("garbage block") << QVariant(QByteArray("not a geometry")) << QVariant(QStringList{"a", "b"});
        QTest::newRow("text, not a block") << QVariant(QStringLiteral("900x780")) << QVariant(42);
        QTest::newRow("huge values") << QVariant(QByteArray(1 << 20, 'x')) << QVariant(QString(1 << 20, u'p'));
    }
    // The rows give values of the wrong content, the wrong type and, with 1 << 20, a length of
    // 1048576. The window must still build at its default size and close; what the path fields
    // then show is left open.
    void badStoredValues()
    {
        QFETCH(QVariant, geometry);
        QFETCH(QVariant, path);
        store({{"geometry", geometry}, {"file_pgn", path}, {"file_elsko", path}, {"file_out_txt", path}});
        TestWindow w(true);
        QCOMPARE(w->size(), QSize(900, 780));
        w->close();
    }

    void languageIsNotRestored()
    {
        store({});
        {
            TestWindow w(true);
            w->_set_lang("de");
            w->close();
        }
        TestWindow again(true);
        // Checked before the button's text, because tr() follows the current language and the next
        // comparison would hold in German too.
        QCOMPARE(i18n::currentLanguage(), QStringLiteral("fr"));
        QCOMPARE(again->btn_run->text(), i18n::tr("btn_run"));
    }

    void closingDuringRun()
    {
        QTemporaryDir dir;
        const QString pgn = writeFile(dir.filePath("games.pgn"), "[White \"A\"]\n[Black \"B\"]\n");
        const QString marker = dir.filePath("started");
        // The marker file shows that the tool itself is running. exec puts sleep in place of the
        // shell, so stopping the process stops the sleep and leaves no child behind.
        const QString tool = script(dir.filePath("never-ends"),
                                    "echo started > \"" + marker.toUtf8() + "\"\necho working\nexec sleep 600\n");
        store({});
        TestWindow w(true);
        w->_fle.value("pgn")->setText(pgn);
        w->_fle.value("elsko")->setText(tool);
        w->_set_engines({"A", "B"});
        w->anchor_rows.at(0)->set_anchor("A", 2600);
        w->anchor_rows.at(1)->set_anchor("B", 2500);
        w->_run();
        QVERIFY(w->_worker);
        // A started worker is not yet a started tool; closing before the marker exists would test
        // a different moment.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 20000);
        const QString anchorsTmp = dir.filePath("rating_anchors_tmp.csv");
        QVERIFY(QFile::exists(anchorsTmp));

        QElapsedTimer timer;
        timer.start();
        w->close();
        // The tool would sleep for 600 seconds, so staying under 5 shows that closing stopped it.
        QVERIFY2(timer.elapsed() < 5000, "closing must not wait for the tool to end by itself");
        QVERIFY(!w->_worker->isRunning());
        // Delivers what the worker had queued for the window, so that a late end-of-run message or
        // result would show in the checks below.
        deliverPosted();
        QCOMPARE(w.dialogs->messageCount(), 0);
        QCOMPARE(w->table->rowCount(), 0);
        QVERIFY(!w->btn_run->isEnabled());
        QVERIFY(QFile::exists(anchorsTmp));
        QCOMPARE(stored("file_pgn"), pgn);
        QCOMPARE(stored("file_elsko"), tool);
        // This field was not set by the test: the path beside the PGN was filled in along the way
        // and is stored like the others.
        QCOMPARE(stored("file_out_txt"), dir.filePath("rating.txt"));
    }

    void closingAfterRunOnlyStores()
    {
        QTemporaryDir dir;
        const QString pgn = writeFile(dir.filePath("games.pgn"), "");
        const QString tool = script(dir.filePath("quick"), "echo done\nexit 0\n");
        store({});
        TestWindow w(true);
        w->_fle.value("pgn")->setText(pgn);
        w->_fle.value("elsko")->setText(tool);
        w->_run();
        // The run button coming back marks the end of the run, so the close below meets no running
        // tool.
        QTRY_VERIFY_WITH_TIMEOUT(w->btn_run->isEnabled(), 20000);
        // The run may have shown messages of its own, so the count is taken here and closing must
        // add none.
        const int messages = w.dialogs->messageCount();
        w->close();
        QCOMPARE(w.dialogs->messageCount(), messages);
        QCOMPARE(stored("file_elsko"), tool);
    }
};

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
