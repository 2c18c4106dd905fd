// The console's side of a run: lines queued and inserted at the next pass of the event loop, as plain
// text, one paragraph each, before any other write; and the copy-command button.
#include "support/consoleparagraphs.h"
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

// Limits under which no line is cut and nothing is trimmed, for the tests of the passes.
consolesplit::Limits wholeLines()
{
    consolesplit::Limits limits;
    limits.lineCharacters = 10000000;
    limits.paragraphs = 10000000;
    limits.characters = 100000000;
    return limits;
}

// Lines numbered from `first` to `last`: "L1", "L2", ...
QStringList numbered(int first, int last)
{
    QStringList out;
    for (int i = first; i <= last; ++i) out << QStringLiteral("L%1").arg(i);
    return out;
}

// The same, each padded with dots to 50 characters.
QStringList padded(int first, int last)
{
    QStringList out;
    for (const QString &line : numbered(first, last)) out << line.leftJustified(50, u'.');
    return out;
}

QString trimmedNote(int n) { return i18n::tr("console_trimmed", {{"n", n}}); }
QString cutNote(int n) { return i18n::tr("console_cut", {{"n", n}}); }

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
        w->console->setLimits(wholeLines());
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
        w->console->setLimits(wholeLines());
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

    // Past the paragraph or character limit, the oldest lines go whole, down to nine tenths of the limit
    // (the note counted), and the first paragraph says how many earlier lines are no longer shown, the
    // count running on over later trims. A long line's paragraphs and its note of what was cut go
    // together. What is shown is counted here, whatever the passes: each case flushes after each line.
    void trimsTheOldestLines_data()
    {
        QTest::addColumn<qsizetype>("maxParagraphs");
        QTest::addColumn<qsizetype>("maxCharacters");
        QTest::addColumn<qsizetype>("lineCharacters");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("at the limit: nothing goes")
            << qsizetype(10) << qsizetype(1000) << qsizetype(100) << numbered(1, 10) << numbered(1, 10);
        QTest::newRow("one past: down to nine with the note")
            << qsizetype(10) << qsizetype(1000) << qsizetype(100) << numbered(1, 11)
            << QStringList{trimmedNote(3)} + numbered(4, 11);
        // 11 → note + 8; then 3 more lines make 12 → note + 8 again, 4 more gone.
        // Then the 12th line makes 10 paragraphs, the 13th 11: down to nine again, two more gone.
        QTest::newRow("the count runs on") << qsizetype(10) << qsizetype(1000) << qsizetype(100) << numbered(1, 14)
                                           << QStringList{trimmedNote(5)} + numbered(6, 14);
        // A trim at every 11th line from the 101st on, each taking 11 lines: the 992nd's leaves 903 gone.
        QTest::newRow("a thousand lines") << qsizetype(100) << qsizetype(100000) << qsizetype(100) << numbered(1, 1000)
                                          << QStringList{trimmedNote(903)} + numbered(904, 1000);
        // Lines of 50 characters, 51 with the break: the 10th makes 510 > 500, and with the note the
        // three oldest must go to be within 450; the 12th makes 508 again, and two more go.
        QTest::newRow("character limit") << qsizetype(1000) << qsizetype(500) << qsizetype(100) << padded(1, 12)
                                         << QStringList{trimmedNote(5)} + padded(6, 12);
        // A line in three paragraphs: the trim takes it whole or not at all.
        QTest::newRow("a long line goes whole")
            << qsizetype(6) << qsizetype(100000) << qsizetype(10000)
            << QStringList{"a", QString(2 * consolesplit::PARAGRAPH_MAX + 100, u'x'), "b", "c", "d"}
            << QStringList{trimmedNote(2), "b", "c", "d"};
        QTest::newRow("a cut line and its note go together")
            << qsizetype(4) << qsizetype(1000) << qsizetype(3) << QStringList{"a", "yyyyy", "b", "c"}
            << QStringList{trimmedNote(2), "b", "c"};
    }
    void trimsTheOldestLines()
    {
        QFETCH(qsizetype, maxParagraphs);
        QFETCH(qsizetype, maxCharacters);
        QFETCH(qsizetype, lineCharacters);
        QFETCH(QStringList, lines);
        TestWindow w;
        consolesplit::Limits limits;
        limits.paragraphs = maxParagraphs;
        limits.characters = maxCharacters;
        limits.lineCharacters = lineCharacters;
        w->console->setLimits(limits);
        for (const QString &l : lines) {
            w->_on_log(l);
            w->console->flush();
        }
        QTEST(blocks(w), "shown");
        QVERIFY(w->console->document()->blockCount() <= maxParagraphs);
        QVERIFY(w->console->document()->characterCount() <= maxCharacters);
    }

    // A pass of the event loop trims or inserts, never both: each alone holds it for a bounded time, and
    // a trim of a full console is the longer. At the end the console is within its limits.
    void passTrimsOrInserts()
    {
        TestWindow w;
        consolesplit::Limits limits;
        limits.paragraphs = 50;
        w->console->setLimits(limits);
        w->_on_log(QStringLiteral("start"));
        w->console->flush();
        QStringList lines;
        for (int i = 1; i <= 300; ++i) lines << QStringLiteral("L%1 ").arg(i).leftJustified(1000, u'.');
        for (const QString &l : lines) w->_on_log(l);
        const QTextDocument *doc = w->console->document();
        int trims = 0;
        int inserts = 0;
        for (int passes = 0; passes < 1000 && (w->console->hasQueued() || doc->blockCount() > 50); ++passes) {
            const QString first = doc->begin().text();
            const QString last = doc->lastBlock().text();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
            const bool trimmed = doc->begin().text() != first;
            const bool inserted = doc->lastBlock().text() != last;
            QVERIFY(trimmed != inserted);
            trims += trimmed;
            inserts += inserted;
        }
        QVERIFY(trims > 1);
        QVERIFY(inserts > 1);
        QVERIFY(!w->console->hasQueued());
        QVERIFY(doc->blockCount() <= 50);
        QCOMPARE(doc->lastBlock().text(), lines.last());
        // Of the 301 lines, all but the note's paragraph are lines shown.
        QCOMPARE(doc->begin().text(), trimmedNote(301 - (doc->blockCount() - 1)));
    }

    // A flood of more lines than the console holds, however it arrives (line by line with passes in
    // between, line by line with none, in one batch, in batches after lines the hand-over let go of):
    // the queue never holds more than the console shows and one pass, and at the end the console shows
    // what it showed before the queue had a bound: the note, then the last lines up to the last one,
    // none missing, as many as a trim leaves at least, then the run's end line.
    void floodShowsTheLastLines_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("passEvery"); // lines between two passes; 0: no pass before the end
        QTest::addColumn<int>("batch");     // lines per batch; 0: one line at a time
        QTest::addColumn<int>("skipped");   // lines let go of before each batch
        QTest::newRow("line by line, passes between") << 5000 << 300 << 0 << 0;
        QTest::newRow("line by line, no pass") << 20000 << 0 << 0 << 0;
        QTest::newRow("one batch") << 20000 << 0 << 20000 << 0;
        QTest::newRow("batches, lines let go of before each") << 7 * 3200 << 1 << 2500 << 700;
        QTest::newRow("fewer lines than the console holds") << 150 << 0 << 0 << 0;
    }
    void floodShowsTheLastLines()
    {
        QFETCH(int, lines);
        QFETCH(int, passEvery);
        QFETCH(int, batch);
        QFETCH(int, skipped);
        TestWindow w;
        consolesplit::Limits limits;
        limits.paragraphs = 200;
        w->console->setLimits(limits);
        qsizetype mostQueued = 0;
        int fed = 0;
        int step = 0;
        while (fed < lines) {
            if (batch == 0) {
                w->_on_log(QStringLiteral("L%1").arg(++fed));
            } else {
                // The lines let go of are numbers that never arrive.
                fed += skipped;
                const int n = qMin(batch, lines - fed);
                w->console->queueLines(numbered(fed + 1, fed + n), skipped);
                fed += n;
            }
            mostQueued = qMax(mostQueued, w->console->queuedCount());
            if (passEvery > 0 && ++step % passEvery == 0) QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        }
        QVERIFY2(mostQueued <= limits.queuedLines(), qPrintable(QString::number(mostQueued)));
        w->console->appendPlain(QStringLiteral("[end]"));
        QTRY_VERIFY(!w->console->hasQueued());

        const QStringList shown = blocks(w);
        QCOMPARE(shown.last(), QStringLiteral("[end]"));
        if (lines <= limits.keptParagraphs()) {
            QCOMPARE(shown, numbered(1, lines) + QStringList{"[end]"});
            return;
        }
        const int kept = int(shown.size()) - 2;
        QVERIFY2(kept >= limits.keptParagraphs() - 2 && kept <= limits.paragraphs - 2,
                 qPrintable(QString::number(kept)));
        QCOMPARE(shown,
                 QStringList{trimmedNote(lines - kept)} + numbered(lines - kept + 1, lines) + QStringList{"[end]"});
    }

    // The queue's character bound: long lines let go of as soon as the console could not show them.
    void queueBoundsCharacters()
    {
        TestWindow w;
        consolesplit::Limits limits;
        limits.characters = 100000;
        w->console->setLimits(limits);
        for (int i = 0; i < 1000; ++i) w->_on_log(QString(1000, u'x'));
        QVERIFY(w->console->queuedSize() <= limits.queuedCharacters());
        QVERIFY(w->console->queuedCount() < 1000);
        w->console->flush();
        QVERIFY(w->console->document()->characterCount() <= limits.characters);
        QCOMPARE(blocks(w).last(), QString(1000, u'x'));
    }

    // After a stop, the last lines printed show at once: of a backlog only the newest pass is kept, the
    // console's own lines and the rest count as earlier lines; the stop's line follows at once.
    void stopKeepsTheLastLines()
    {
        TestWindow w;
        for (const QString &l : numbered(1, 50)) w->_on_log(l);
        w->console->flush();
        for (const QString &l : numbered(51, 20000)) w->_on_log(l);
        w->console->dropBacklog();
        w->console->appendPlain(QStringLiteral("[stopped]"));
        QVERIFY(!w->console->hasQueued());
        QStringList shown = blocks(w);
        QCOMPARE(shown.takeLast(), QStringLiteral("[stopped]"));
        const int kept = int(shown.size()) - 1;
        QVERIFY2(kept > 100 && kept <= int(consolesplit::PASS_BUDGET / consolesplit::PARAGRAPH_COST),
                 qPrintable(QString::number(kept)));
        QCOMPARE(shown, QStringList{trimmedNote(20000 - kept)} + numbered(20000 - kept + 1, 20000));
    }

    // A text written while a backlog waits goes after it, never before and never dropped, and the write
    // itself inserts nothing: a long backlog is not put in in one go.
    void textWaitsBehindTheBacklog()
    {
        TestWindow w;
        for (const QString &l : numbered(1, 5000)) w->_on_log(l);
        w->_on_error(QStringLiteral("boom"));
        QCOMPARE(w->console->toPlainText(), QString());
        QTRY_VERIFY(!w->console->hasQueued());
        QCOMPARE(blocks(w), numbered(1, 5000) + (QStringList{"", "[ERREUR] boom"}));
    }

    // Trimmed lines are counted from the last clear; an error line is a line as any other.
    void trimCountStartsAfterAClear()
    {
        TestWindow w;
        consolesplit::Limits limits;
        limits.paragraphs = 10;
        w->console->setLimits(limits);
        for (const QString &l : numbered(1, 20)) w->_on_log(l);
        w->console->flush();
        QCOMPARE(blocks(w).first(), trimmedNote(12));
        w->console->dropQueued();
        w->console->clear();
        for (const QString &l : numbered(1, 10)) w->_on_log(l);
        w->_on_error(QStringLiteral("boom"));
        QCOMPARE(blocks(w), QStringList{trimmedNote(4)} + numbered(5, 10) + (QStringList{"", "[ERREUR] boom"}));
    }

    // A line beyond the line limit shows its start, then a paragraph saying how many characters were left
    // out; the queue keeps only the part shown. A cut never splits a surrogate pair.
    void cutsVeryLongLines_data()
    {
        QTest::addColumn<qsizetype>("lineCharacters");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("shown");
        const QString pair = QString::fromUtf8("\xf0\x9f\x98\x80");
        QTest::newRow("at the limit") << qsizetype(5) << "abcde" << QStringList{"abcde"};
        QTest::newRow("one over") << qsizetype(5) << "abcdef" << QStringList{"abcde", cutNote(1)};
        QTest::newRow("far over") << qsizetype(5) << QString(1000005, u'z') << QStringList{"zzzzz", cutNote(1000000)};
        QTest::newRow("pair across the cut") << qsizetype(5) << "abcd" + pair + "e" << QStringList{"abcd", cutNote(3)};
        QTest::newRow("the default limit")
            << consolesplit::Limits().lineCharacters << QString(300000, u'w')
            << consolesplit::paragraphs(QString(100000, u'w')) + QStringList{cutNote(200000)};
    }
    void cutsVeryLongLines()
    {
        QFETCH(qsizetype, lineCharacters);
        QFETCH(QString, line);
        QFETCH(QStringList, shown);
        TestWindow w;
        consolesplit::Limits limits;
        QCOMPARE(limits.paragraphs, qsizetype(100000));
        limits.lineCharacters = lineCharacters;
        w->console->setLimits(limits);
        w->_on_log(QStringLiteral("a"));
        {
            QString held(line.constData(), line.size());
            w->_on_log(held);
            // Beyond the limit the queue has let go of the line: the caller's copy is the only one.
            QCOMPARE(held.isDetached(), line.size() > lineCharacters);
        }
        w->_on_log(QStringLiteral("z"));
        w->console->flush();
        QCOMPARE(blocks(w), QStringList{"a"} + shown + QStringList{"z"});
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
        deliverPosted();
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
