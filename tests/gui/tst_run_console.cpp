// The console's side of a run: lines queued and inserted at the next pass of the event loop, as plain
// text, one paragraph each, before any other write; and the copy-command button.
#include "support/testwindow.h"

#include "anchors/anchorrow.h"
#include "i18n/catalogue.h"
#include "run/commandline.h"
#include "run/consolesplit.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

namespace {

QStringList blocks(const TestWindow &w)
{
    QStringList out;
    for (QTextBlock b = w->console->document()->begin(); b.isValid(); b = b.next()) out << b.text();
    return out;
}

} // namespace

class TestRunConsole : public QObject {
    Q_OBJECT

private slots:
    // Lines wait for the next pass of the event loop, then go in whole and in order, each a paragraph;
    // markup stays text.
    void linesArriveAtTheNextPass()
    {
        TestWindow w;
        const QStringList lines{"<engine> loaded", "", "a & b <b>x</b>", "<!-- c -->", "last"};
        for (const QString &l : lines) w->_on_log(l);
        QCOMPARE(w->console->toPlainText(), QString());
        QTRY_COMPARE(blocks(w), lines);
        QVERIFY(!w->console->document()->isUndoRedoEnabled());
        w->_on_log(QStringLiteral("more"));
        QTRY_COMPARE(blocks(w), lines + QStringList{"more"});
    }

    // The console reads as if every line had gone through QTextEdit::append on arrival (plain text).
    void sameAsAppend_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("empty console") << "" << QStringList{"a", "b"};
        QTest::newRow("after text") << "x" << QStringList{"a", ""};
        QTest::newRow("empty first line") << "" << QStringList{"", "a", "", ""};
        QTest::newRow("blank lines only") << "" << QStringList{"", ""};
    }
    void sameAsAppend()
    {
        QFETCH(QString, before);
        QFETCH(QStringList, lines);
        TestWindow w;
        QTextEdit reference;
        reference.setPlainText(before);
        w->console->setPlainText(before);
        for (const QString &l : lines) {
            reference.append(l);
            w->_on_log(l);
        }
        w->console->flush();
        QCOMPARE(w->console->toPlainText(), reference.toPlainText());
        QCOMPARE(w->console->document()->blockCount(), reference.document()->blockCount());
    }

    // One pass of the event loop inserts a bounded amount of output, whatever the machine's speed: the
    // layout that follows an insertion costs in proportion to it, and one pass that took in a few
    // megabytes of an unbroken line held the window for seconds. Every character still arrives, in order.
    void onePassIsBounded_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("one line of two million letters") << QStringList{QString(2000000, u'x')};
        // Every paragraph would end after a high surrogate: each cut moves one back, across passes too.
        QString pairs = QStringLiteral("a");
        for (int i = 0; i < 100000; ++i) pairs += QString::fromUtf8("\xf0\x9f\x98\x80");
        QTest::newRow("one line of pairs after an odd start") << QStringList{pairs, QStringLiteral("b")};
        QTest::newRow("long lines") << QStringList(300, QString(10000, u'y'));
        QTest::newRow("ordinary lines") << QStringList(50000, QString(99, u'z'));
        // After a first line: on an empty console, empty lines go into its one empty paragraph (as append).
        QTest::newRow("empty lines") << QStringList{"first"} + QStringList(100000, QString());
    }
    void onePassIsBounded()
    {
        QFETCH(QStringList, lines);
        TestWindow w;
        for (const QString &l : lines) w->_on_log(l);
        const QTextDocument *doc = w->console->document();
        qsizetype total = 0;
        for (const QString &l : lines) total += l.size();
        int passes = 0;
        qsizetype shownChars = 0;
        int shownBlocks = 0;
        while (w->console->hasQueued()) {
            QVERIFY(passes < 100000);
            // Exactly one pass: the flush that the pass schedules for the rest waits for the next call.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
            ++passes;
            const qsizetype chars = doc->characterCount() - doc->blockCount();
            QVERIFY2(chars - shownChars <= 128 * 1024, qPrintable(QString::number(chars - shownChars)));
            QVERIFY2(doc->blockCount() - shownBlocks <= 2048, qPrintable(QString::number(doc->blockCount())));
            QVERIFY(chars > shownChars || doc->blockCount() > shownBlocks);
            shownChars = chars;
            shownBlocks = doc->blockCount();
        }
        QVERIFY(passes > 1);
        QCOMPARE(shownChars, total);
        QCOMPARE(w->console->toPlainText().remove(u'\n'), lines.join(QString()));
        // The paragraphs of the split rule, whatever the passes' own boundaries.
        QStringList expected;
        for (const QString &l : lines) expected += consolesplit::paragraphs(l);
        QCOMPARE(blocks(w), expected);
    }

    // A long line waits whole, sharing the caller's text, and is cut only as the passes take it in: its
    // arrival copies and splits nothing. Once it is all on the console the queue lets go of it.
    void longLineWaitsWhole()
    {
        TestWindow w;
        const QString line(2000000, u'x');
        w->_on_log(line);
        QVERIFY(w->console->hasQueued());
        QVERIFY(!line.isDetached());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        const QTextDocument *doc = w->console->document();
        const qsizetype firstPass = doc->characterCount() - doc->blockCount();
        QVERIFY2(firstPass > 0 && firstPass <= 128 * 1024, qPrintable(QString::number(firstPass)));
        QVERIFY(w->console->hasQueued());
        QVERIFY(!line.isDetached());

        // The rest goes in on demand, from where the pass stopped; a later line follows it.
        w->_on_log(QStringLiteral("next"));
        w->console->flush();
        QVERIFY(!w->console->hasQueued());
        QVERIFY(line.isDetached());
        QCOMPARE(blocks(w), consolesplit::paragraphs(line) + QStringList{"next"});
    }

    // Dropping the queue in the middle of a long line starts the next line on a paragraph of its own.
    void dropMidLine()
    {
        TestWindow w;
        w->_on_log(QString(1000000, u'x'));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        QVERIFY(w->console->hasQueued());
        w->console->dropQueued();
        w->console->clear();
        w->_on_log(QStringLiteral("abc"));
        w->console->flush();
        QCOMPARE(blocks(w), QStringList{"abc"});
    }

    // Whatever is queued goes in before the error line; clearing drops what is queued.
    void queuedLinesComeFirst()
    {
        TestWindow w;
        w->_on_log(QStringLiteral("one"));
        w->_on_log(QStringLiteral("<two>"));
        w->_on_error(QStringLiteral("broken <pipe>\nsecond line"));
        QCOMPARE(blocks(w), (QStringList{"one", "<two>", "", "[ERREUR] broken <pipe>", "second line"}));
        QCOMPARE(w.dialogs->lastMessage().text, QStringLiteral("broken <pipe>\nsecond line"));

        w->_on_log(QStringLiteral("dropped"));
        w->console->dropQueued();
        w->console->clear();
        QTest::qWait(50);
        QCOMPARE(w->console->toPlainText(), QString());
    }

    void errorOnEmptyConsole()
    {
        TestWindow w;
        w->_on_error(QStringLiteral("msg"));
        QCOMPARE(blocks(w), (QStringList{"", "[ERREUR] msg"}));
        QCOMPARE(w->status->currentMessage(), i18n::tr("status_error", {{"msg", "msg"}}));
        QCOMPARE(w.dialogs->lastMessage().box, Dialogs::Box::Critical);
        QCOMPARE(w.dialogs->lastMessage().caption, i18n::tr("dlg_elsko_err"));
        QVERIFY(w->btn_run->isEnabled());
    }

    // ---- copying the command ----

    void copyCommand_data()
    {
        QTest::addColumn<QString>("elsko");
        QTest::addColumn<QString>("pgn");
        QTest::addColumn<QString>("out");
        QTest::addColumn<bool>("white");
        QTest::addColumn<int>("anchors");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty result field") << "/t/elsko"
                                            << "/g/a.pgn"
                                            << "" << true << 0 << "/t/elsko -W -p /g/a.pgn -o rating.txt -c rating.csv";
        QTest::newRow("blank result field")
            << "/t/elsko"
            << "/g/a.pgn"
            << "   " << false << 0 << "/t/elsko -p /g/a.pgn -o rating.txt -c rating.csv";
        QTest::newRow("one anchor still gives -m")
            << "/t/elsko"
            << "/g/a.pgn"
            << "/g/r.txt" << true << 1 << "/t/elsko -W -m /g/r_anchors_tmp.csv -p /g/a.pgn -o /g/r.txt -c /g/r.csv";
        QTest::newRow("two anchors") << "e"
                                     << "p"
                                     << "R.TXT" << false << 2
                                     << "e -m R.TXT_anchors_tmp.csv -p p -o R.TXT -c R.TXT.csv";
        QTest::newRow("empty tool and PGN fields") << ""
                                                   << ""
                                                   << "r.txt" << false << 0 << "'' -p '' -o r.txt -c r.csv";
        QTest::newRow("blanks: trimmed ends, quoted")
            << "  /my tools/elsko  "
            << " /my games/a.pgn "
            << " /my out/r.txt " << true << 0
            << "'/my tools/elsko' -W -p '/my games/a.pgn' -o '/my out/r.txt' -c '/my out/r.csv'";
    }
    void copyCommand()
    {
        QFETCH(QString, elsko);
        QFETCH(QString, pgn);
        QFETCH(QString, out);
        QFETCH(bool, white);
        QFETCH(int, anchors);
        TestWindow w;
        w.field("pgn")->setText(pgn);
        w.field("elsko")->setText(elsko);
        w.field("out_txt")->setText(out);
        w->chk_white->setChecked(white);
        for (int i = 0; i < anchors; ++i) {
            w->anchor_rows.at(i)->set_engines({QStringLiteral("E%1").arg(i)});
            w->anchor_rows.at(i)->set_anchor(QStringLiteral("E%1").arg(i), 2000 + i);
        }
        QGuiApplication::clipboard()->clear();
        QSignalSpy copies(QGuiApplication::clipboard(), &QClipboard::dataChanged);

        // Through the button, which must copy once per click.
        QTest::mouseClick(w->_btn_copy, Qt::LeftButton);
        QCOMPARE(copies.size(), 1);

        QTEST(QGuiApplication::clipboard()->text(), "expected");
        QCOMPARE(w->status->currentMessage(), i18n::tr("status_copied"));
        QCOMPARE(w.field("out_txt")->text(), out);
        QCOMPARE(w.dialogs->requests.size(), 0);
        QVERIFY(!QFile::exists(QStringLiteral("rating_anchors_tmp.csv")));
    }

    // The copied text pasted into sh starts the tool with exactly the arguments a run would give it,
    // whatever blanks, quotes and shell signs the paths hold.
    void copiedCommandRunsInSh()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("it's a \"tool\" $HOME `x` ; & *"));
        QVERIFY(QDir().mkpath(folder));
        const QString elsko = folder + QStringLiteral("/elsko");
        QVERIFY(QFile::copy(QStringLiteral(KELLMARK_FIXTURES "/tools/elsko-argv"), elsko));
        QVERIFY(QFile::setPermissions(elsko, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QString games = dir.filePath(QStringLiteral("my games 'best' (2024)!"));
        QVERIFY(QDir().mkpath(games));

        TestWindow w;
        w.field("elsko")->setText(elsko);
        w.field("pgn")->setText(games + QStringLiteral("/a b.pgn"));
        w.field("out_txt")->setText(games + QStringLiteral("/~rating #1.txt"));
        w->anchor_rows.at(0)->set_engines({QStringLiteral("E")});
        w->anchor_rows.at(0)->set_anchor(QStringLiteral("E"), 2000);
        QTest::mouseClick(w->_btn_copy, Qt::LeftButton);
        const QString copied = QGuiApplication::clipboard()->text();

        const QString argvFile = dir.filePath(QStringLiteral("argv"));
        QProcess sh;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ARGV_OUT"), argvFile);
        sh.setProcessEnvironment(env);
        sh.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), copied});
        QVERIFY(sh.waitForFinished(30000));
        QCOMPARE(sh.exitCode(), 0);

        QStringList argv = QString::fromUtf8(readBytes(argvFile)).split(QChar(u'\0'));
        QCOMPARE(argv.takeLast(), QString());
        const QString out = games + QStringLiteral("/~rating #1.txt");
        const commandline::CompanionPaths paths = commandline::companionPaths(out);
        QCOMPARE(argv, w->_build_cmd(out, paths.csv, paths.anchorsTmp));
        QCOMPARE(argv.size(), 10);
    }
};

QTEST_MAIN(TestRunConsole)
#include "tst_run_console.moc"
