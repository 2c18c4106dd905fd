// The flag bar and the live retranslation of the window's texts.
#include "support/testwindow.h"

#include "anchors/anchorrow.h"
#include "i18n/catalogue.h"
#include "run/elapsedlabel.h"
#include "ui/theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {
// Records which window texts change, and in which order, while it lives. Setting a text sends nothing of
// its own for most widgets, so at every moment that can follow one (any event sent through the
// application, and the signals the test connects to `look`) it compares the watched texts with what they
// were and logs each that changed. Texts changed between two moments are logged in watch order: the log
// shows a text out of place wherever such a moment falls between it and its place.
class TextChangeLog : public QObject {
public:
    // The getter is run again at each look(), so whatever it captures must outlive the log. The
    // name appears only in the log lines.
    struct Watch {
        QString name;
        std::function<QString()> text;
    };

    // The first reading of each text is the baseline: whatever a widget shows at this moment is
    // never logged as a change.
    explicit TextChangeLog(QList<Watch> watches)
        : watches(std::move(watches))
    {
        // `this->` matters: the parameter has the same name and is empty once moved from, so
        // looping over it would leave `last` empty.
        for (const Watch &watch : this->watches) last << watch.text();
        // Installed on the application object, the filter sees events for every object of the main
        // thread. It goes in after `last` is full, because look() reads `last` at each watch's
        // index.
        qApp->installEventFilter(this);
    }
    // Taken off while `watches` and `last` still exist, since the filter reads both.
    ~TextChangeLog() override { qApp->removeEventFilter(this); }

    // Compares each text with its last known value. If texts 0 and 2 changed since the previous
    // call, both are logged now, 0 before 2, whichever was really set first; a call between the
    // two changes would have shown their true order.
    void look()
    {
        for (int i = 0; i < watches.size(); ++i) {
            const QString now = watches.at(i).text();
            if (now == last.at(i)) continue;
            // Stored before the next comparison, so one change gives one entry. A text set to X,
            // seen, then set to Y gives two entries, and a test that expects one fails.
            last[i] = now;
            // The " = " form has to match the lines that textsChangeInTheFixedOrder builds in
            // `expect`.
            log << watches.at(i).name + QStringLiteral(" = ") + now;
        }
    }

    // Complete only after a last look(), as a change made after the final event has not been
    // compared yet.
    QStringList log;

protected:
    // Runs before the receiver gets the event, so it sees the texts as they were left by the code
    // that led to it. Returning false lets the event go on to its receiver.
    bool eventFilter(QObject *, QEvent *) override
    {
        look();
        return false;
    }

private:
    // `last` runs parallel to `watches`: entry i is the text that watch i had at the latest look.
    QList<Watch> watches;
    QStringList last;
};
} // namespace

// Each test builds its own window and several count on it starting in French, whatever language
// the test before ended in: activeFlagFollowsLanguage expects "fr" before any click, and
// qtTextsFollowTheFlags reads French texts straight away.
class TestLanguageBar : public QObject {
    Q_OBJECT

    static QStringList headers(QTableWidget *table)
    {
        // A column without a header item would give a null pointer here, so each column must have
        // had its label set.
        QStringList texts;
        for (int c = 0; c < table->columnCount(); ++c) texts << table->horizontalHeaderItem(c)->text();
        return texts;
    }

private slots:
    // The labels and tips are paired with i18n::languages() by index, which also pins that order:
    // fr, en, es, nl, de.
    void flagBar()
    {
        TestWindow w;
        QCOMPARE(w->_flag_btns.size(), 5);
        const QStringList labels = {"FR", "EN", "ES", "NL", "DE"};
        const QStringList tips = {"Français", "English", "Español", "Nederlands", "Deutsch"};
        for (int i = 0; i < 5; ++i) {
            // value() gives a null pointer for a code without a button, so the check below ends
            // the test before the pointer is used.
            QPushButton *b = w->_flag_btns.value(i18n::languages().at(i));
            QVERIFY(b);
            QCOMPARE(b->text(), labels.at(i));
            QCOMPARE(b->toolTip(), tips.at(i));
            QCOMPARE(b->objectName(), QStringLiteral("flag_btn"));
            QCOMPARE(b->height(), 26);
        }
        QVERIFY(w->_flag_btns.value("fr")->styleSheet().contains("#002395"));
        QVERIFY(w->_flag_btns.value("de")->styleSheet().contains("#000000"));
        // The buttons sit at the right-hand end, in FLAGS order.
        w->show();
        // The positions read below come from the layout, which is settled once the window is
        // shown.
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        // The comparison is strict from 0 on, so the first button must stand clear of the left
        // edge and each one start to the right of the one before.
        int previous = 0;
        for (const QString &code : i18n::languages()) {
            QPushButton *b = w->_flag_btns.value(code);
            QVERIFY(b->x() > previous);
            previous = b->x();
        }
        // In a window 1000 pixels wide, the last button's right edge must lie beyond 960.
        QVERIFY(w->_flag_btns.value("de")->geometry().right() > w->width() - 40);
    }

    void activeFlagFollowsLanguage()
    {
        TestWindow w;
        // Collects every active code, not just the first, so a flag left on after a switch shows
        // up as a second entry.
        auto actives = [&] {
            QStringList on;
            for (const QString &code : i18n::languages())
                if (w->_flag_btns.value(code)->property("active").toString() == "true") on << code;
            return on;
        };
        QCOMPARE(actives(), QStringList{"fr"});
        QTest::mouseClick(w->_flag_btns.value("nl"), Qt::LeftButton);
        QCOMPARE(i18n::currentLanguage(), QStringLiteral("nl"));
        QCOMPARE(actives(), QStringList{"nl"});
        // actives() would also pass over a flag whose property was never set; this asks for an
        // explicit "false".
        QCOMPARE(w->_flag_btns.value("fr")->property("active").toString(), QStringLiteral("false"));
    }

    void retranslatesEveryText_data() { addLanguageRows(); }
    void retranslatesEveryText()
    {
        // Filled from the `code` column, which addLanguageRows() has to provide.
        QFETCH(QString, code);
        TestWindow w;
        // Start from another language, so every text really changes back.
        w->_set_lang(code == "de" ? "en" : "de");
        w->_set_lang(code);
        using i18n::tr;
        // The expected texts are looked up after the switch, so tr answers in the row's language.
        QCOMPARE(w->windowTitle(), tr("window_title"));
        QCOMPARE(w->btn_run->text(), tr("btn_run"));
        QCOMPARE(w->btn_run->toolTip(), tr("tip_run"));
        QCOMPARE(w->stop_btn->text(), tr("btn_stop"));
        QCOMPARE(w->stop_btn->toolTip(), tr("tip_stop"));
        QCOMPARE(w->lbl_elapsed->toolTip(), tr("tip_elapsed"));
        QCOMPARE(w->btn_load_res->text(), tr("btn_load_res"));
        QCOMPARE(w->btn_load_res->toolTip(), tr("tip_load_res"));
        QCOMPARE(w->btn_clr->text(), tr("btn_clear"));
        QCOMPARE(w->_grp_files->title(), tr("grp_files"));
        QCOMPARE(w->_grp_anchors->title(), tr("grp_anchors"));
        QCOMPARE(w->_grp_results->title(), tr("grp_results"));
        QCOMPARE(w->_grp_console->title(), tr("grp_console"));
        QCOMPARE(w->_file_labels.at(0)->text(), tr("lbl_pgn"));
        QCOMPARE(w->_file_labels.at(1)->text(), tr("lbl_elsko"));
        QCOMPARE(w->_file_labels.at(2)->text(), tr("lbl_result"));
        QCOMPARE(w->chk_white->text(), tr("chk_white"));
        QCOMPARE(w->lbl_engines->text(), tr("lbl_no_engine"));
        QCOMPARE(w->_btn_pgn->text(), tr("btn_pgn_engines"));
        QCOMPARE(w->_btn_pgn->toolTip(), tr("tip_pgn_engines"));
        QCOMPARE(w->_btn_csv->text(), tr("btn_load_csv"));
        QCOMPARE(w->_btn_save_csv->text(), tr("btn_save_csv"));
        QCOMPARE(w->_btn_clr_anchors->text(), tr("btn_clear_anchors"));
        QCOMPARE(w->_btn_copy->text(), tr("btn_copy_cmd"));
        QCOMPARE(w->_btn_copy->toolTip(), tr("tip_copy_cmd"));
        QCOMPARE(w->_btn_save_res->text(), tr("btn_save_results"));
        // "#", "Elo", "±" and "%" are the same in every language, so they stand here as literals.
        QCOMPARE(headers(w->table),
                 (QStringList{"#", tr("col_engine"), "Elo", "±", tr("col_points"), tr("col_games"), "%"}));
        for (AnchorRow *row : w->anchor_rows) {
            QCOMPARE(row->lbl_elo->text(), tr("lbl_elo"));
            QCOMPARE(row->combo->itemText(0), tr("no_engine_item"));
        }
        QCOMPARE(w->lbl_count->text(), QStringLiteral("—"));
        QCOMPARE(w->status->currentMessage(), tr("status_ready"));
        // Only the closing space is checked here; placeholders() checks the wording.
        for (QLineEdit *field : w->_fle) QVERIFY(field->placeholderText().endsWith(u' '));
    }

    // The texts change in one fixed order: the window's own, every group title, each panel's texts from
    // top to bottom, then the anchor rows, the results count, the engines label, and the status line.
    void textsChangeInTheFixedOrder_data()
    {
        // The state decides which labels the switch writes and where the engines label falls in
        // the order.
        QTest::addColumn<bool>("loaded");
        QTest::newRow("nothing loaded: no engine, no count") << false;
        QTest::newRow("engines set and a result shown: both counts") << true;
    }
    // Puts a mark in every text, lists the watches and the expected log lines in the order wanted,
    // then switches the language and compares the whole log. A new translated text needs its
    // expect() call at its place in that order.
    void textsChangeInTheFixedOrder()
    {
        QFETCH(bool, loaded);
        QTemporaryDir dir;
        TestWindow w;
        if (loaded) {
            // Three engines here against two ranked lines in the file below: the two counts
            // differ, so one label cannot pass with the other's number.
            w->_set_engines({"Alpha", "Beta", "Gamma"});
            // The scripted answer must be queued before the load asks for a file.
            w.dialogs->fileAnswers << writeFile(dir.filePath("rating.txt"),
                                                "   1 Alpha : 2600.0 3.0 4 75%\n   2 Beta : 2400.0 1.0 4 25%\n");
            w->_load_result_file();
            QCOMPARE(w->table->rowCount(), 2);
        }
        // Makes tr answer in English while the expectations are gathered. The window itself is
        // switched further down, once the marks are in place and the log is running.
        i18n::setCurrentLanguage("en");
        using i18n::tr;

        // Every watched text starts as a mark that no language uses, so that each one set shows as a change
        // even where two languages share the text.
        const QString mark = QStringLiteral("\u2042");
        // Marks the text and returns its getter. The pointer is captured by value because the
        // getter is used long after this call's parameters are gone.
        const auto button = [&](const QString &name, QPushButton *b) {
            b->setText(mark);
            return TextChangeLog::Watch{name, [b] { return b->text(); }};
        };
        // The " tip" suffix keeps a button's tooltip apart from its text in the log.
        const auto tip = [&](const QString &name, QPushButton *b) {
            b->setToolTip(mark);
            return TextChangeLog::Watch{name + QStringLiteral(" tip"), [b] { return b->toolTip(); }};
        };
        const auto title = [&](const QString &name, QGroupBox *g) {
            g->setTitle(mark);
            return TextChangeLog::Watch{name, [g] { return g->title(); }};
        };
        const auto label = [&](const QString &name, QLabel *l) {
            l->setText(mark);
            return TextChangeLog::Watch{name, [l] { return l->text(); }};
        };
        QList<TextChangeLog::Watch> watches;
        QStringList expected;
        // The order of the calls is the order demanded of the switch. A null text adds the watch
        // but no expected line, which means the text must not change at all: any change to it
        // shows up as an extra entry.
        const auto expect = [&](const TextChangeLog::Watch &watch, const QString &text) {
            watches << watch;
            if (!text.isNull()) expected << watch.name + QStringLiteral(" = ") + text;
        };

        // The mark has to be in place before the log is made, because the log takes its baseline
        // then.
        w->setWindowTitle(mark);
        expect({"window", [&] { return w->windowTitle(); }}, tr("window_title"));
        expect(button("btn_run", w->btn_run), tr("btn_run"));
        expect(tip("btn_run", w->btn_run), tr("tip_run"));
        expect(button("stop_btn", w->stop_btn), tr("btn_stop"));
        expect(tip("stop_btn", w->stop_btn), tr("tip_stop"));
        expect(button("btn_load_res", w->btn_load_res), tr("btn_load_res"));
        expect(tip("btn_load_res", w->btn_load_res), tr("tip_load_res"));
        expect(button("btn_clr", w->btn_clr), tr("btn_clear"));
        expect(title("_grp_files", w->_grp_files), tr("grp_files"));
        expect(title("_grp_anchors", w->_grp_anchors), tr("grp_anchors"));
        expect(title("_grp_results", w->_grp_results), tr("grp_results"));
        expect(title("_grp_console", w->_grp_console), tr("grp_console"));
        // The catalogue keys serve as names in the log too.
        const char *labelKeys[] = {"lbl_pgn", "lbl_elsko", "lbl_result"};
        for (int i = 0; i < 3; ++i) expect(label(labelKeys[i], w->_file_labels.at(i)), tr(labelKeys[i]));
        const QStringList placeholders = {"Open pgn ", "Open elsko exe ", "Save result .txt "};
        for (int i = 0; i < 3; ++i) {
            QLineEdit *field = w->_fle.value(FIELD_KEYS.at(i));
            field->setPlaceholderText(mark);
            expect({FIELD_KEYS.at(i) + QStringLiteral(" placeholder"), [field] { return field->placeholderText(); }},
                   placeholders.at(i));
        }
        w->chk_white->setText(mark);
        expect({"chk_white", [&] { return w->chk_white->text(); }}, tr("chk_white"));
        // The engines label is watched where it changes: "no engine" while the list is empty, its count,
        // near the end, once the list has been set.
        if (!loaded) expect(label("lbl_engines", w->lbl_engines), tr("lbl_no_engine"));
        expect(button("_btn_pgn", w->_btn_pgn), tr("btn_pgn_engines"));
        expect(tip("_btn_pgn", w->_btn_pgn), tr("tip_pgn_engines"));
        expect(button("_btn_csv", w->_btn_csv), tr("btn_load_csv"));
        expect(button("_btn_save_csv", w->_btn_save_csv), tr("btn_save_csv"));
        expect(button("_btn_clr_anchors", w->_btn_clr_anchors), tr("btn_clear_anchors"));
        expect(button("_btn_copy", w->_btn_copy), tr("btn_copy_cmd"));
        expect(tip("_btn_copy", w->_btn_copy), tr("tip_copy_cmd"));
        expect(button("_btn_save_res", w->_btn_save_res), tr("btn_save_results"));
        expect(button("_btn_h2h", w->_btn_h2h), tr("btn_h2h"));
        expect(tip("_btn_h2h", w->_btn_h2h), tr("tip_h2h"));
        const QStringList headerTexts = {"#", tr("col_engine"), "Elo", "±", tr("col_points"), tr("col_games"), "%"};
        // Comes before the loop because it creates the item of any column that lacks one, so the
        // pointers taken below are not null.
        w->table->setHorizontalHeaderLabels(QStringList(headerTexts.size(), mark));
        for (int c = 0; c < headerTexts.size(); ++c) {
            QTableWidgetItem *header = w->table->horizontalHeaderItem(c);
            // The signs common to all languages are expected in the log as well, since each has to
            // replace its mark.
            expect({QStringLiteral("header %1").arg(c), [header] { return header->text(); }}, headerTexts.at(c));
        }
        // Row by row: both texts of row 0 come before the first text of row 1.
        for (int i = 0; i < w->anchor_rows.size(); ++i) {
            AnchorRow *row = w->anchor_rows.at(i);
            const QString name = QStringLiteral("row %1").arg(i);
            expect(label(name + QStringLiteral(" elo"), row->lbl_elo), tr("lbl_elo"));
            // Only entry 0 is a translated text; the engine names are data.
            row->combo->setItemText(0, mark);
            expect({name + QStringLiteral(" no engine"), [row] { return row->combo->itemText(0); }},
                   tr("no_engine_item"));
        }
        // With a result shown, n is 2, for the file's two lines. With none, the null text demands
        // that the switch leave the label alone, so the mark stays.
        expect(label("lbl_count", w->lbl_count), loaded ? tr("lbl_classified", {{"n", 2}}) : QString());
        // n is 3, from the list set at the start, not the number of ranked engines.
        if (loaded) expect(label("lbl_engines", w->lbl_engines), tr("status_available", {{"n", 3}}));
        w->status->showMessage(mark);
        expect({"status", [&] { return w->status->currentMessage(); }}, tr("status_ready"));

        // Made after the last mark, so that the marks are the baseline and not changes. Declared
        // after the window, it is destroyed first, while the widgets its getters read still exist.
        TextChangeLog changes(watches);
        // Moments that set no event off: a model's header or item change, a status message.
        connect(w->table->model(), &QAbstractItemModel::headerDataChanged, &changes, &TextChangeLog::look);
        for (AnchorRow *row : w->anchor_rows)
            connect(row->combo->model(), &QAbstractItemModel::dataChanged, &changes, &TextChangeLog::look);
        connect(w->status, &QStatusBar::messageChanged, &changes, &TextChangeLog::look);
        // The current language is already English, so this also needs _set_lang to rewrite the
        // texts when the code is the one in force.
        w->_set_lang("en");
        // Catches texts set after the last event or signal.
        changes.look();
        // Compares whole lists: a missing, repeated, extra or misplaced change fails.
        QCOMPARE(changes.log, expected);
    }

    void placeholders_data()
    {
        QTest::addColumn<QString>("code");
        // The texts in the order pgn, elsko, out_txt. The closing space is part of each.
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("en") << "en" << QStringList{"Open pgn ", "Open elsko exe ", "Save result .txt "};
        QTest::newRow("fr") << "fr" << QStringList{"Ouvrir pgn ", "Ouvrir elsko exe ", "Sauvegarder résultat .txt "};
        QTest::newRow("de") << "de" << QStringList{"Öffnen pgn ", "Öffnen elsko exe ", "Speichern ergebnis .txt "};
    }
    void placeholders()
    {
        QFETCH(QString, code);
        QFETCH(QStringList, expected);
        TestWindow w;
        w->_set_lang(code);
        QCOMPARE(w->_fle.value("pgn")->placeholderText(), expected.at(0));
        QCOMPARE(w->_fle.value("elsko")->placeholderText(), expected.at(1));
        QCOMPARE(w->_fle.value("out_txt")->placeholderText(), expected.at(2));
    }

    void qtTextsFollowTheFlags()
    {
        // Without Qt's translation files its own texts would stay English and the French and
        // German checks could not hold.
        if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_fr.qm")))
            QSKIP("Qt's translations are not installed (qt6-translations-l10n)");
        // The texts of Qt's own dialogs: standard buttons as a message box makes them, the file dialog's
        // label and overwrite question, and the name of a key.
        const auto qtTexts = [] {
            // A new box on each call, so its button texts come from the translation in force at
            // that moment.
            QDialogButtonBox box(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel);
            return QStringList{
                box.button(QDialogButtonBox::Yes)->text(),
                box.button(QDialogButtonBox::No)->text(),
                box.button(QDialogButtonBox::Cancel)->text(),
                QCoreApplication::translate("QFileDialog", "Look in:"),
                QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?"),
                QKeySequence(Qt::Key_Escape).toString(QKeySequence::NativeText)};
        };
        // Qt's source texts, in the order of the list qtTexts returns; the checks below rely on
        // that order: 0 is Yes, 3 "Look in:", 5 the Escape key.
        const QStringList english{"&Yes", "&No", "Cancel", "Look in:", "%1 already exists.\nDo you want to replace it?",
                                  "Esc"};
        TestWindow w;
        // French from the start, as the window is.
        const QStringList french = qtTexts();
        QCOMPARE(french.at(0), QStringLiteral("&Oui"));
        QCOMPARE(french.at(3), QStringLiteral("Voir dans :"));
        QCOMPARE(french.at(5), QStringLiteral("Échap"));
        // All six must differ from the English, or the comparisons after each click could not tell
        // a switched text from one left behind.
        for (int i = 0; i < english.size(); ++i) QVERIFY2(french.at(i) != english.at(i), qPrintable(english.at(i)));
        QTest::mouseClick(w->_flag_btns.value("en"), Qt::LeftButton);
        QCOMPARE(qtTexts(), english);
        // Back to a language already used: its translation must come into force a second time.
        QTest::mouseClick(w->_flag_btns.value("fr"), Qt::LeftButton);
        QCOMPARE(qtTexts(), french);
        QTest::mouseClick(w->_flag_btns.value("de"), Qt::LeftButton);
        QCOMPARE(qtTexts().at(0), QStringLiteral("&Ja"));
        // The names of modifier keys are translated too: Ctrl becomes Strg.
        QCOMPARE(QKeySequence(Qt::CTRL | Qt::Key_S).toString(QKeySequence::NativeText), QStringLiteral("Strg+S"));
        QTest::mouseClick(w->_flag_btns.value("en"), Qt::LeftButton);
        QCOMPARE(qtTexts(), english);
    }

    // The window is already French, so nothing needs translating, yet the status message must
    // still go back to ready. An early return in _set_lang for an unchanged language would break
    // this.
    void sameLanguageAgainResetsStatus()
    {
        TestWindow w;
        w->status->showMessage("something else");
        w->_set_lang("fr");
        QCOMPARE(w->status->currentMessage(), i18n::tr("status_ready"));
    }

    void dataStaysAcrossSwitch()
    {
        TestWindow w;
        w->_fle.value("pgn")->setText("/nowhere/games.pgn");
        w->chk_white->setChecked(false);
        w->_set_engines({"Alpha", "Beta"});
        // One row gets an anchor and the next stays on entry 0, so the switch is tried on both a
        // chosen engine and a chosen "no engine" entry.
        w->anchor_rows.at(0)->set_anchor("Beta", 2800);
        w->_set_lang("es");
        QCOMPARE(w->_fle.value("pgn")->text(), QStringLiteral("/nowhere/games.pgn"));
        QVERIFY(!w->chk_white->isChecked());
        QCOMPARE(w->anchor_rows.at(0)->combo->currentText(), QStringLiteral("Beta"));
        QCOMPARE(w->anchor_rows.at(1)->combo->currentIndex(), 0);
        QCOMPARE(w->anchor_rows.at(1)->combo->currentText(), i18n::tr("no_engine_item"));
        // The row on "no engine" must not count as an anchor once its entry reads in Spanish.
        QCOMPARE(w->_get_anchors().size(), 1);
        QCOMPARE(w->lbl_engines->text(), i18n::tr("status_available", {{"n", 2}}));
        QCOMPARE(w->lbl_engines->styleSheet(), theme::goldEnginesLabelStyle());
    }

    void countLabelConditions()
    {
        QTemporaryDir dir;
        const QString rating =
            writeFile(dir.filePath("rating.txt"), "   1 Alpha : 2600.0 3.0 4 75%\n   2 Beta : 2400.0 1.0 4 25%\n");
        TestWindow w;
        w.dialogs->fileAnswers << rating;
        w->_load_result_file();
        QCOMPARE(w->table->rowCount(), 2);
        w->_set_lang("en");
        // Written out rather than looked up, which pins the English wording and the formula; the 2
        // is the number of table rows.
        QCOMPARE(w->lbl_count->text(), QStringLiteral("2 engines ranked  ·  ± errors computed (σ = 400·√(p·(1−p)/n))"));
        // The dash has to come from the clearing itself: textsChangeInTheFixedOrder demands that a
        // switch with no result shown leave this label alone.
        w->_clear_results();
        w->_set_lang("de");
        QCOMPARE(w->lbl_count->text(), QStringLiteral("—"));
    }

    void enginesLabelConditions()
    {
        TestWindow w;
        // Dim until a list of engines has been set, even an empty one.
        QCOMPARE(w->lbl_engines->styleSheet(), theme::dimEnginesLabelStyle());
        // A harvest that found nothing: the next switch shows "no engine", still gold.
        w->_set_engines({});
        w->_set_lang("en");
        QCOMPARE(w->lbl_engines->text(), i18n::tr("lbl_no_engine"));
        QCOMPARE(w->lbl_engines->styleSheet(), theme::goldEnginesLabelStyle());
    }

    // An engine adopted as an anchor enters `_engines` without a list having been set. The label
    // then fits neither "no engine" nor the count, so a switch leaves both its text and its dim
    // style as they were.
    void namesOnlyFromAdoptingKeepTheLabel()
    {
        TestWindow w;
        w->_add_as_anchor("Gamma", "2700.0");
        QCOMPARE(w->_engines, QStringList{"Gamma"});
        // Read while the window is still French, so a label rewritten in English would differ.
        const QString before = w->lbl_engines->text();
        w->_set_lang("en");
        QCOMPARE(w->lbl_engines->text(), before);
        QCOMPARE(w->lbl_engines->styleSheet(), theme::dimEnginesLabelStyle());
    }
};

// The moc file is included after the class because a Q_OBJECT class declared in a .cpp needs its
// generated code in the same source.
QTEST_MAIN(TestLanguageBar)
#include "tst_languagebar.moc"
