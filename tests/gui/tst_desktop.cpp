// The window as a desktop citizen: its shortcuts press the matching buttons (and nothing while those
// are disabled), every control has a name of its own in the current language, Tab walks the controls
// in reading order, and the icon is built into the program.
#include "support/runfixture.h"

#include "anchors/anchorrow.h"
#include "app/appicon.h"
#include "app/windowparts.h"
#include "common/pictographs.h"
#include "headtohead/h2hwindow.h"
#include "i18n/catalogue.h"
#include "run/elskoworker.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolTip>

#include <memory>

namespace {

// The buttons a shortcut may press, by the names the data tables use.
QPushButton *buttonNamed(const ElskoGUI &w, const QString &which)
{
    // These names link addKeyRows, SHORTCUT_BUTTONS and the expected tooltips, so a new shortcut
    // needs its name in each of them. An unknown name falls through to nullptr.
    if (which == "run") return w.btn_run;
    if (which == "browse pgn") return windowparts::browseButton(w, QStringLiteral("pgn"));
    if (which == "load result") return w.btn_load_res;
    if (which == "save results") return w._btn_save_res;
    if (which == "copy command") return w._btn_copy;
    if (which == "load engines") return w._btn_pgn;
    if (which == "head-to-head") return w._btn_h2h;
    return nullptr;
}

// Every button is watched for each key, so a key that also presses a second button is caught.
const QStringList SHORTCUT_BUTTONS = {"run",          "browse pgn",   "load result", "save results",
                                      "copy command", "load engines", "head-to-head"};

// The window shown and active, as shortcuts need; focus on the result field, away from every button.
QWidget *showAndFocusElsewhere(const TestWindow &w)
{
    w->show();
    w->activateWindow();
    // Returns null when the window does not become active. QVERIFY cannot be used in a function
    // that returns a value, so the callers check the result.
    if (!QTest::qWaitForWindowActive(&*w)) return nullptr;
    QLineEdit *away = w.field(QStringLiteral("out_txt"));
    away->setFocus();
    return away;
}

// Places the focus can be when a key is pressed: fields, the console, the table, a tick, a flag.
QList<QWidget *> focusPlaces(const TestWindow &w)
{
    // Each kind of widget handles keys in its own way, so a shortcut that works from one place
    // could be swallowed in another.
    return {w.field(QStringLiteral("out_txt")),
            w->console,
            w->table,
            w->anchor_rows.at(5)->chk,
            w->_flag_btns.value(QStringLiteral("de")),
            w.field(QStringLiteral("pgn"))};
}

// The tooltip a button shows when the pointer rests on it.
QString shownTip(QWidget *button)
{
    QToolTip::hideText();
    const QPoint at(4, 4);
    QHelpEvent help(QEvent::ToolTip, at, button->mapToGlobal(at));
    // Sending the help event directly needs no pointer or hover delay, and it passes through event
    // filters on the application and the button as a real one would.
    QApplication::sendEvent(button, &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

QString accessibleName(QWidget *widget)
{
    // Asks through Qt's accessibility layer, so the result is what assistive tools receive,
    // including names Qt derives from a label's buddy and not only those set on the widget.
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    if (!face) return QString();
#ifdef Q_OS_UNIX
    // Qt on Unix gives a drop-down list its shown entry as the name and leaves the label to relations;
    // what tells the rows apart there is the description.
    if (qobject_cast<QComboBox *>(widget)) return face->text(QAccessible::Description);
#endif
    return face->text(QAccessible::Name);
}

// Every control a user can act on: buttons, and whatever Tab or a click can focus.
QList<QWidget *> interactiveControls(const ElskoGUI &w)
{
    QList<QWidget *> controls;
    for (QWidget *widget : w.findChildren<QWidget *>()) {
        // isVisibleTo asks whether the widget would show if the window did, so this also works on
        // a window that was never shown.
        if (!widget->isVisibleTo(&w)) continue;
        // Strong and wheel focus both contain the click bit, so the usual fields and lists pass.
        // Buttons are taken whatever their focus policy.
        if (qobject_cast<QAbstractButton *>(widget) || (widget->focusPolicy() & Qt::ClickFocus)) controls << widget;
    }
    return controls;
}

// The key and modifiers travel as plain ints, and the tests cast them back. Both shortcut tests
// share these columns and rows, so each key is tried with its button enabled and disabled.
void addKeyColumns()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("button");
}

void addKeyRows()
{
    QTest::newRow("F5 calculates") << int(Qt::Key_F5) << int(Qt::NoModifier) << "run";
    QTest::newRow("Ctrl+Return calculates") << int(Qt::Key_Return) << int(Qt::ControlModifier) << "run";
    // Qt treats Return and the keypad's Enter as different keys, and the second carries the keypad
    // modifier, so it needs a row of its own.
    QTest::newRow("Ctrl+Enter on the keypad calculates")
        << int(Qt::Key_Enter) << int(Qt::ControlModifier | Qt::KeypadModifier) << "run";
    QTest::newRow("Ctrl+O browses for the PGN") << int(Qt::Key_O) << int(Qt::ControlModifier) << "browse pgn";
    QTest::newRow("Ctrl+L loads a result") << int(Qt::Key_L) << int(Qt::ControlModifier) << "load result";
    QTest::newRow("Ctrl+S saves the results") << int(Qt::Key_S) << int(Qt::ControlModifier) << "save results";
    QTest::newRow("Ctrl+Shift+C copies the command")
        << int(Qt::Key_C) << int(Qt::ControlModifier | Qt::ShiftModifier) << "copy command";
    QTest::newRow("Ctrl+E loads the engines from the PGN")
        << int(Qt::Key_E) << int(Qt::ControlModifier) << "load engines";
    QTest::newRow("Ctrl+H opens the head-to-head window")
        << int(Qt::Key_H) << int(Qt::ControlModifier) << "head-to-head";
}

} // namespace

class TestDesktop : public QObject {
    Q_OBJECT

private slots:
    // The current language is shared by the whole process, so it is put back after each test and
    // each data row, even a failed one.
    void cleanup() { i18n::setCurrentLanguage(QStringLiteral("fr")); }

    // ---- shortcuts ----

    void shortcutPressesItsButtonOnly_data()
    {
        addKeyColumns();
        addKeyRows();
    }
    void shortcutPressesItsButtonOnly()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, button);
        TestWindow w;
        QWidget *away = showAndFocusElsewhere(w);
        QVERIFY(away);

        // A QSignalSpy is a QObject and cannot be copied, so the map holds shared pointers to the
        // spies.
        QMap<QString, std::shared_ptr<QSignalSpy>> spies;
        for (const QString &which : SHORTCUT_BUTTONS) {
            QPushButton *b = buttonNamed(*w, which);
            QVERIFY2(b, qPrintable(which));
            spies.insert(which, std::make_shared<QSignalSpy>(b, &QAbstractButton::clicked));
        }
        // The spies are never reset, so the right button's count must equal the presses so far: 1
        // after the first place, 2 after the second. The other buttons must stay at 0 throughout.
        int presses = 0;
        for (QWidget *place : focusPlaces(w)) {
            place->setFocus();
            // A widget that refuses the focus would leave the key test running from the wrong
            // place, so the move is confirmed first.
            QCOMPARE(QApplication::focusWidget(), place);
            QTest::keyClick(place, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            ++presses;
            for (const QString &which : SHORTCUT_BUTTONS) {
                // Names the button and the kind of widget that had the focus, since one data row
                // covers many pairs of them.
                const QByteArray where = (which + QStringLiteral(" from ") + place->metaObject()->className()).toUtf8();
                QVERIFY2(spies.value(which)->count() == (which == button ? presses : 0), where);
            }
        }
        // The window must still be open: none of the keys may close it.
        QVERIFY(w->isVisible());
    }

    void shortcutsReachTheActions()
    {
        // What the keys set off is the buttons' own work: the dialogs and boxes of their actions.
        TestWindow w;
        QWidget *away = showAndFocusElsewhere(w);
        QVERIFY(away);
        using Kind = ScriptedDialogs::Kind;

        QTest::keyClick(away, Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(w.dialogs->of(Kind::Open).size(), 1);
        QCOMPARE(w.dialogs->of(Kind::Open).last().caption, i18n::tr("lbl_pgn"));

        QTest::keyClick(away, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(w.dialogs->lastMessage().text, i18n::tr("dlg_no_results"));

        // No calculator path is set, so the run ends in the message about it and starts no
        // process.
        QTest::keyClick(away, Qt::Key_F5);
        QCOMPARE(w.dialogs->lastMessage().caption, i18n::tr("dlg_elsko_missing"));

        QTest::keyClick(away, Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(w.dialogs->lastMessage().caption, i18n::tr("dlg_pgn_missing"));

        // The next message has the same caption as the one before it, so the caption alone could
        // not show that Ctrl+H did anything. The count must go up by exactly one.
        const int before = w.dialogs->messageCount();
        QTest::keyClick(away, Qt::Key_H, Qt::ControlModifier);
        QCOMPARE(w.dialogs->messageCount(), before + 1);
        QCOMPARE(w.dialogs->lastMessage().caption, i18n::tr("dlg_pgn_missing"));
        // With a PGN path in the field the same key opens the window instead of the message.
        w.field("pgn")->setText(QStringLiteral(KELLMARK_EXAMPLES "/sample.pgn"));
        QTest::keyClick(away, Qt::Key_H, Qt::ControlModifier);
        QVERIFY(w->_h2h && w->_h2h->isVisible());
        w->_h2h->close();
    }

    void shortcutInertWhileItsButtonIsDisabled_data()
    {
        addKeyColumns();
        addKeyRows();
    }
    void shortcutInertWhileItsButtonIsDisabled()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, button);
        TestWindow w;
        QWidget *away = showAndFocusElsewhere(w);
        QVERIFY(away);
        QPushButton *b = buttonNamed(*w, button);
        b->setEnabled(false);
        // The spy watches for clicks, and the check of all dialog requests below also catches an
        // action reached by a way around the button.
        QSignalSpy clicks(b, &QAbstractButton::clicked);
        QTest::keyClick(away, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(clicks.count(), 0);
        QCOMPARE(w.dialogs->requests.size(), 0);
    }

    void calculateKeysInertDuringARun()
    {
        Run run;
        run.useTool("elsko-wait");
        QWidget *away = showAndFocusElsewhere(run.w);
        QVERIFY(away);
        QTest::keyClick(away, Qt::Key_F5);
        // The button is already disabled when the key press returns, so a quick second press
        // cannot start another run.
        QVERIFY(!run.w->btn_run->isEnabled());
        // Waits for the tool's own output, so the keys below arrive while the process is really
        // running.
        QTRY_VERIFY(consoleLines(run.w).contains(QStringLiteral("waiting")));

        // Created after the first F5, so that press is not counted and the expected number is 0.
        QSignalSpy clicks(run.w->btn_run, &QAbstractButton::clicked);
        QTest::keyClick(away, Qt::Key_F5);
        QTest::keyClick(away, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(clicks.count(), 0);
        QCOMPARE(run.w.dialogs->messageCount(), 0);

        // The tool waits until it is released; only then can the run end.
        run.release("0");
        QVERIFY(run.waitForEnd());
        // Rows in the table show that the extra key presses did not disturb the run.
        QCOMPARE(run.w->table->rowCount() > 0, true);
    }

    void quitKeyClosesLikeTheCloseButton()
    {
        // Ctrl+Q during a run: the paths are stored and the run is stopped, without a message.
        Run run;
        run.useTool("elsko-hang");
        QWidget *away = showAndFocusElsewhere(run.w);
        QVERIFY(away);
        QTest::keyClick(away, Qt::Key_F5);
        // The process id file shows that the tool has started, so quitting meets a live process.
        QTRY_VERIFY(QFile::exists(run.out + ".pid"));
        // Typed after the start, so the stored path must be the field's text at closing and not
        // the one the run used. The leading blanks show that it is stored untrimmed.
        run.field("pgn")->setText(QStringLiteral("  typed.pgn"));

        QTest::keyClick(away, Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(!run.w->isVisible());
        // The worker may already be deleted or only stopped; either is accepted, but it may not be
        // running.
        QVERIFY(!run.w->_worker || !run.w->_worker->isRunning());
        QCOMPARE(run.w.dialogs->messageCount(), 0);
        // Opened with the same organisation and application names, so it reads what the window
        // stored on closing.
        QSettings stored(QString::fromLatin1(ORG), QString::fromLatin1(APP));
        QCOMPARE(stored.value("file_pgn").toString(), QStringLiteral("  typed.pgn"));
        QCOMPARE(stored.value("file_out_txt").toString(), run.out);
        QVERIFY(!stored.value("geometry").toByteArray().isEmpty());
    }

    // ---- accessible names ----

    void everyControlNamedOnce_data() { addLanguageRows(); }
    void everyControlNamedOnce()
    {
        QFETCH(QString, code);
        TestWindow w;
        // A row with an engine chosen and a ticked one: their choices show other texts than the rest.
        w->anchor_rows.at(2)->set_engines({QStringLiteral("Alpha")});
        w->anchor_rows.at(2)->set_anchor(QStringLiteral("Alpha"), 2800);
        // The language is switched after the row is filled, so the names must hold for the texts
        // of each language with an engine already chosen.
        w->_set_lang(code);

        QMap<QString, QString> seen; // name -> the control's class, for the message
        const QList<QWidget *> controls = interactiveControls(*w);
        // Guards against a search that finds too little, with which the loop below would pass
        // without testing much.
        QVERIFY(controls.size() > 40);
        for (QWidget *control : controls) {
            const QString name = accessibleName(control);
            const QString what = QString::fromLatin1(control->metaObject()->className()) + u' ' + name;
            QVERIFY2(!name.trimmed().isEmpty(), qPrintable(what));
            // On a clash the message gives both controls by class and name.
            QVERIFY2(!seen.contains(name), qPrintable(what + QStringLiteral(" and ") + seen.value(name)));
            seen.insert(name, what);
        }
    }

    void namesFromTheShownTexts_data() { addLanguageRows(); }
    void namesFromTheShownTexts()
    {
        QFETCH(QString, code);
        TestWindow w;
        w->_set_lang(code);
        const QString pgnLabel = i18n::tr("lbl_pgn");
        const QString resultLabel = i18n::tr("lbl_result");
        QCOMPARE(accessibleName(w.field("pgn")), pgnLabel);
        // A browse button shows only "…", the same on each row, so its name starts with the row's
        // label to tell the rows apart.
        QCOMPARE(accessibleName(windowparts::browseButton(*w, "pgn")), pgnLabel + QStringLiteral(" …"));
        QCOMPARE(accessibleName(w.field("out_txt")), resultLabel);
        QCOMPARE(accessibleName(windowparts::browseButton(*w, "out_txt")), resultLabel + QStringLiteral(" …"));
        QCOMPARE(accessibleName(w->chk_white), i18n::tr("chk_white"));

        const AnchorRow *tenth = w->anchor_rows.at(9);
        // The rows repeat the same controls, so each name starts with the row's two-digit number.
        QCOMPARE(accessibleName(tenth->elo_edit), QStringLiteral("10. Elo"));
        QCOMPARE(accessibleName(tenth->combo), QStringLiteral("10. ") + i18n::tr("col_engine"));
        const QString anchors = i18n::tr("grp_anchors");
        // The tick has no text of its own; its name takes the group's title up to the bracketed
        // part. In English row 1 gives "01. Elo Anchors".
        QCOMPARE(accessibleName(tenth->chk), QStringLiteral("10. ") + anchors.left(anchors.indexOf("  (")));

        QCOMPARE(accessibleName(w->table), i18n::tr("grp_results"));
        QCOMPARE(accessibleName(w->console), i18n::tr("grp_console"));
        // A flag is named in its own language, so this text is the same for each data row.
        QCOMPARE(accessibleName(w->_flag_btns.value("nl")), QStringLiteral("Nederlands"));
        // Buttons by their words, without the symbol before them.
        QCOMPARE(accessibleName(w->btn_run), i18n::tr("btn_run").mid(3));
        // mid(3) drops the first three UTF-16 units, the symbol and the space after it. A
        // translation whose prefix has another length would fail here.
        QCOMPARE(accessibleName(w->_btn_save_res), i18n::tr("btn_save_results").mid(3));
    }

    void buttonNamesCarryNoPictographs_data() { addLanguageRows(); }
    void buttonNamesCarryNoPictographs()
    {
        QFETCH(QString, code);
        TestWindow w;
        w->_set_lang(code);
        // Counts the buttons whose name differs from their text. The minimum at the end shows that
        // names were really adapted, and that the loop did not run over plain buttons alone.
        int named = 0;
        for (QPushButton *button : w->findChildren<QPushButton *>()) {
            const QString name = accessibleName(button);
            const QByteArray what = (button->text() + QStringLiteral(" -> ") + name).toUtf8();
            // Removing the pictographs must change nothing, which means that the name holds none.
            QVERIFY2(!name.isEmpty() && pictographs::withoutPictographs(name) == name, what);
            // Every word the button shows is in its name (the browse buttons add their row's label); the
            // flags speak their language's name.
            if (button->objectName() != QStringLiteral("flag_btn"))
                QVERIFY2(name.contains(pictographs::withoutPictographs(button->text())), what);
            if (name != button->text()) ++named;
        }
        QVERIFY(named >= 12);
    }

    // ---- tooltips ----

    void tooltipsNameTheirKeys_data() { addLanguageRows(); }
    void tooltipsNameTheirKeys()
    {
        QFETCH(QString, code);
        TestWindow w;
        // The buttons must be on screen for the tooltips to be shown.
        QVERIFY(showAndFocusElsewhere(w));
        w->_set_lang(code);
        // Standard actions may have other keys on other platforms, so the expected text takes the
        // platform's first binding and uses the given key only where there is none. Native text is
        // the form the platform writes, such as "Ctrl+S".
        const auto key = [](QKeySequence::StandardKey standard, const QKeySequence &fallback) {
            const QList<QKeySequence> keys = QKeySequence::keyBindings(standard);
            return (keys.isEmpty() ? fallback : keys.first()).toString(QKeySequence::NativeText);
        };
        // The parameter is a QKeySequence, so both a bare key such as F5 and a combination convert
        // to it.
        const auto shown = [](QKeySequence k) { return k.toString(QKeySequence::NativeText); };
        const QString browse = accessibleName(windowparts::browseButton(*w, "pgn"));
        // Built after the language switch, because the catalogue texts are read at this point. The
        // key in brackets is added when the tooltip is shown.
        const QList<QPair<QString, QString>> expected{
            {"run", i18n::tr("tip_run") + " (" + shown(Qt::Key_F5) + ')'},
            {"browse pgn", browse + " (" + key(QKeySequence::Open, Qt::CTRL | Qt::Key_O) + ')'},
            {"load result", i18n::tr("tip_load_res") + " (" + shown(Qt::CTRL | Qt::Key_L) + ')'},
            {"save results",
             i18n::tr("btn_save_results").mid(3) + " (" + key(QKeySequence::Save, Qt::CTRL | Qt::Key_S) + ')'},
            {"copy command", i18n::tr("tip_copy_cmd") + " (" + shown(Qt::CTRL | Qt::SHIFT | Qt::Key_C) + ')'},
            {"load engines", i18n::tr("tip_pgn_engines") + " (" + shown(Qt::CTRL | Qt::Key_E) + ')'},
            {"head-to-head", i18n::tr("tip_h2h") + " (" + shown(Qt::CTRL | Qt::Key_H) + ')'},
        };
        for (const auto &[which, tip] : expected) {
            QPushButton *button = buttonNamed(*w, which);
            QVERIFY2(button, qPrintable(which));
            QCOMPARE(shownTip(button), tip);
            // What the button holds as its tooltip stays the catalogue's.
            QVERIFY(!button->toolTip().contains(u'('));
        }
        // The Stop button's tooltip names Esc itself, once; buttons without a key show their tooltip as is.
        w->stop_btn->setEnabled(true);
        QCOMPARE(shownTip(w->stop_btn), i18n::tr("tip_stop"));
        QCOMPARE(shownTip(w->follow_btn), i18n::tr("tip_follow"));
        // The table above takes its words from the catalogue, so it would follow a wrong text
        // there. These literals fix the full wording for one language.
        if (code == "en") {
            QCOMPARE(shownTip(w->btn_run), QStringLiteral("Run Elsko with the selected options (F5)"));
            QCOMPARE(shownTip(w->_btn_save_res), QStringLiteral("Save results (Ctrl+S)"));
        }
        // In German, Qt's own name of the key, when its translations are installed.
        if (code == "de" && QKeySequence(Qt::CTRL | Qt::Key_S).toString(QKeySequence::NativeText) != "Ctrl+S")
            QCOMPARE(shownTip(w->_btn_copy),
                     QStringLiteral("Kopiert den Elsko-Befehl in die Zwischenablage (Strg+Umschalt+C)"));
    }

    void namesFollowTheLanguageSwitch()
    {
        TestWindow w;
        // Read before the switch, in the French that a test starts with.
        const QString frenchTable = accessibleName(w->table);
        const QString frenchChoice = accessibleName(w->anchor_rows.at(0)->combo);
        QCOMPARE(frenchTable, QStringLiteral("Résultats — Classement Elo"));
        QCOMPARE(frenchChoice, QStringLiteral("01. Moteur"));
        w->_set_lang("en");
        QCOMPARE(accessibleName(w->table), QStringLiteral("Results — Elo Rankings"));
        // Only the word changes with the language; the row number stays. Literals are used so that
        // a name left in French cannot match.
        QCOMPARE(accessibleName(w->anchor_rows.at(0)->combo), QStringLiteral("01. Engine"));
        QCOMPARE(accessibleName(w->anchor_rows.at(0)->chk), QStringLiteral("01. Elo Anchors"));
        QCOMPARE(accessibleName(w.field("out_txt")), QStringLiteral("Result .txt :"));
    }

    void nothingShownChangesWithTheNames()
    {
        // The names are for assistive tools only: labels keep their texts and no mnemonic appears.
        TestWindow w;
        for (const QLabel *label : w->_file_labels) QVERIFY(!label->text().contains(u'&'));
        QCOMPARE(windowparts::browseButton(*w, "elsko")->text(), QStringLiteral("…"));
        // Being the label's buddy is what links the field to its text for assistive tools. Index 1
        // must be the label of the calculator's field.
        QCOMPARE(w->_file_labels.at(1)->buddy(), w.field("elsko"));
        const AnchorRow *row = w->anchor_rows.at(4);
        QCOMPARE(row->lbl_elo->buddy(), row->elo_edit);
        // The row number belongs to the accessible name only: the field is called "05. Elo" while
        // its label still reads "Elo :".
        QCOMPARE(row->lbl_elo->text(), QStringLiteral("Elo :"));
    }

    // ---- tab order ----

    void tabWalksTheReadingOrderFromThePgnField()
    {
        TestWindow w;
        AnchorRow *first = w->anchor_rows.at(0);
        first->chk->setChecked(true); // its choice and Elo field join the walk
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&*w));
        // The walk is measured from here, so the first focus has to be the PGN field.
        QCOMPARE(QApplication::focusWidget(), w.field("pgn"));

        QList<QWidget *> expected;
        // Each field is followed by its own browse button, in the order of FIELD_KEYS.
        for (const QString &key : FIELD_KEYS) expected << w.field(key) << windowparts::browseButton(*w, key);
        expected << w->chk_white << w->_btn_pgn << w->_btn_csv << w->_btn_save_csv << w->_btn_clr_anchors;
        expected << first->chk << first->combo << first->elo_edit;
        // The other rows are unticked: their choice and Elo field are disabled and Tab skips them,
        // which leaves only the tick.
        for (int i = 1; i < w->anchor_rows.size(); ++i) expected << w->anchor_rows.at(i)->chk;
        expected << w->_btn_copy << w->_btn_save_res << w->_btn_h2h << w->table;
        // Whether the console takes Tab is read from the widget, so the expected order fits either
        // case.
        if (w->console->focusPolicy() & Qt::TabFocus) expected << w->console;
        expected << w->btn_run << w->follow_btn << w->btn_load_res << w->btn_clr;
        for (const QString &code : i18n::languages()) expected << w->_flag_btns.value(code);
        expected << w.field("pgn"); // and round again

        // A ranking in the table must not hold Tab cell by cell.
        w->_display(QStringLiteral("1 Alpha : 2900 10 12 83\n2 Beta : 2700 2 12 17\n"));
        // Makes sure that the table has cells; an empty one could not hold Tab.
        QCOMPARE(w->table->rowCount(), 2);
        // The start is recorded without a key press, so there is one Tab fewer than there are
        // entries, and the last one must lead back to the PGN field.
        QList<QWidget *> walked{QApplication::focusWidget()};
        for (int i = 1; i < expected.size(); ++i) {
            // The key goes to whichever widget has the focus now, as a user's would, so one wrong
            // step shows in all that follow.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walked << QApplication::focusWidget();
        }
        QCOMPARE(walked, expected);
    }

    // ---- icon ----

    void iconBuiltIntoTheProgram_data()
    {
        QTest::addColumn<int>("size");
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) QTest::newRow(qPrintable(QString::number(size))) << size;
    }
    void iconBuiltIntoTheProgram()
    {
        QFETCH(int, size);
        // Both places of %1 take the size, giving for instance "16x16". The leading colon makes it
        // a resource path, so the file is found inside the program and not on disk.
        const QString path = QStringLiteral(":/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(appicon::DESKTOP_ID);
        QVERIFY2(QFile::exists(path), qPrintable(path));
        const QIcon icon = appicon::windowIcon();
        QVERIFY(!icon.isNull());
        // QIcon does not enlarge pixmaps: if the 256 image were missing from the icon, the result
        // would be smaller than asked for.
        QCOMPARE(icon.pixmap(size, size).size(), QSize(size, size));
    }
};

QTEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
