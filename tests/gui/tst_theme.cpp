// The theme: the application sheet and every inline style parse in Qt's style-sheet engine, and the sheet
// keeps its rules whole and in order.
#include "ui/theme.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Lets Qt parse the style sheets and catches the warnings it logs. init() installs
// collectParseWarnings() before each test and cleanup() takes it out again; in between,
// buildAndPolish() creates widgets so that the engine reads the sheets, and complaints gather in
// parseWarnings for the test to inspect. Checks on the order and content of rules need no widgets:
// topLevelRules() cuts the sheet's text into pairs for them.
QStringList parseWarnings;
// Set by init() and used twice: to pass messages on and to restore the handler in cleanup().
QtMessageHandler previousHandler = nullptr;

void collectParseWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QStringLiteral("Could not parse"))) parseWarnings << message;
    // Messages are passed on whether they matched or not, so the test log still shows them.
    if (previousHandler) previousHandler(type, context, message);
}

// Top-level rules of a sheet as (selector, declarations), split at the braces.
QList<QPair<QString, QString>> topLevelRules(const QString &sheet)
{
    // In "QLabel { color: red }" the braces are at 7 and 20: the selector is the 7 characters
    // before the first, the declarations the 12 between them, both trimmed, and the next search
    // starts at 21. The first '}' ends a rule, so the sheet must be flat, without nested braces.
    QList<QPair<QString, QString>> rules;
    qsizetype start = 0;
    while (true) {
        const qsizetype open = sheet.indexOf(u'{', start);
        if (open < 0) break;
        const qsizetype close = sheet.indexOf(u'}', open);
        if (close < 0) break;
        rules.append({sheet.mid(start, open - start).trimmed(), sheet.mid(open + 1, close - open - 1).trimmed()});
        start = close + 1;
    }
    // Text after the last complete rule, such as a rule without its '}', is kept with empty
    // declarations, so sheetKeepsItsRulesInOrder() fails on it instead of missing it.
    if (!sheet.mid(start).trimmed().isEmpty()) rules.append({sheet.mid(start).trimmed(), QString()});
    return rules;
}

// One widget of every kind the sheet names, with the object names and property it selects on, all polished.
void buildAndPolish(QWidget *host)
{
    // The layouts make the widgets children of host or of the group, so they are freed together
    // with host.
    auto *layout = new QVBoxLayout(host);
    auto *group = new QGroupBox(QStringLiteral("g"));
    layout->addWidget(group);
    auto *inner = new QVBoxLayout(group);
    // The empty name gives a plain button, which the general QPushButton rules reach without a
    // named rule on top.
    for (const char *name : {"", "run_btn", "load_btn", "flag_btn"}) {
        auto *button = new QPushButton(QStringLiteral("b"));
        button->setObjectName(QString::fromLatin1(name));
        if (button->objectName() == QStringLiteral("flag_btn")) {
            // Set before the button is polished: a property selector is evaluated at that point,
            // and a later change would need a new polish.
            button->setProperty("active", QStringLiteral("true"));
            button->setStyleSheet(theme::flagButtonStyle(QStringLiteral("#002395")));
        }
        inner->addWidget(button);
    }
    // Shares its name with the enabled button above, so both states of the run button are styled.
    auto *disabled = new QPushButton(QStringLiteral("d"));
    disabled->setObjectName(QStringLiteral("run_btn"));
    disabled->setEnabled(false);
    inner->addWidget(disabled);
    inner->addWidget(new QLineEdit);
    auto *scroll = new QScrollArea;
    scroll->setStyleSheet(theme::anchorScrollAreaStyle());
    auto *list = new QWidget;
    list->setStyleSheet(theme::anchorListStyle());
    // Gives the scroll area something to scroll, for the scroll bar rules.
    list->setMinimumHeight(400);
    scroll->setWidget(list);
    inner->addWidget(scroll);
    auto *table = new QTableWidget(3, 2);
    inner->addWidget(table);
    inner->addWidget(new QTextEdit);
    inner->addWidget(new QCheckBox(QStringLiteral("c")));
    for (const QString &style : {theme::anchorRowLabelStyle(), theme::dimEnginesLabelStyle(),
                                 theme::goldEnginesLabelStyle(), theme::countLabelStyle()}) {
        auto *label = new QLabel(QStringLiteral("l"));
        label->setStyleSheet(style);
        inner->addWidget(label);
    }
    auto *bar = new QStatusBar;
    layout->addWidget(bar);
    bar->showMessage(QStringLiteral("s"));
    auto *menu = new QMenu(host);
    menu->setStyleSheet(theme::contextMenuStyle());
    menu->addAction(QStringLiteral("m"));
    // The menu is a popup that is not opened here, so it is polished by hand.
    menu->ensurePolished();
    QWidget *window = host->window();
    window->show();
    // On failure QVERIFY returns from this helper alone: the test is marked as failed, but its
    // caller goes on.
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // The search is recursive and also reaches widgets Qt made itself, such as table headers and
    // scroll bars.
    for (QWidget *w : window->findChildren<QWidget *>()) w->ensurePolished();
}

} // namespace

class TestTheme : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        parseWarnings.clear();
        previousHandler = qInstallMessageHandler(collectParseWarnings);
    }
    void cleanup()
    {
        qInstallMessageHandler(previousHandler);
        // The sheet belongs to the application, so it would otherwise carry over into the next
        // test.
        qApp->setStyleSheet(QString());
    }

    // The sheet breaks off inside the second rule, which has neither a value nor a closing brace.
    void brokenSheetIsNoticed()
    {
        // Proves that the handler sees the engine's complaint, so the clean runs below mean something.
        qApp->setStyleSheet(QStringLiteral("QLabel { color: #fff; } QPushButton { color: "));
        QWidget host;
        buildAndPolish(&host);
        QVERIFY(!parseWarnings.isEmpty());
    }

    void sheetAndInlineStylesParse()
    {
        qApp->setStyleSheet(theme::QSS);
        // A real main window is used so that the QMainWindow selector and the window's own status
        // bar are covered too.
        QMainWindow window;
        auto *central = new QWidget;
        window.setCentralWidget(central);
        buildAndPolish(central);
        window.statusBar()->showMessage(QStringLiteral("ready"));
        window.ensurePolished();
        QVERIFY2(parseWarnings.isEmpty(), qPrintable(parseWarnings.join(u'\n')));
    }

    void sheetKeepsItsRulesInOrder()
    {
        const auto rules = topLevelRules(theme::QSS);
        // An exact count: adding or removing a rule means changing it, along with the positions
        // below that shift.
        QCOMPARE(rules.size(), 35);
        for (const auto &[selector, declarations] : rules) {
            QVERIFY2(!selector.isEmpty(), qPrintable(declarations));
            QVERIFY2(!declarations.isEmpty(), qPrintable(selector));
        }
        // The general button states come before the named buttons that override them.
        QCOMPARE(rules.at(0).first, QStringLiteral("QMainWindow, QWidget"));
        // Between selectors of equal weight the later rule wins, so moving a rule can change the
        // look without any parse warning.
        QCOMPARE(rules.at(3).first, QStringLiteral("QPushButton"));
        QCOMPARE(rules.at(6).first, QStringLiteral("QPushButton:disabled"));
        QCOMPARE(rules.at(9).first, QStringLiteral("QPushButton#run_btn:disabled"));
        QCOMPARE(rules.at(14).first, QStringLiteral("QPushButton#flag_btn[active=\"true\"]"));
        // Selectors joined by a comma share one pair of braces and count as one rule.
        QCOMPARE(rules.at(21).first, QStringLiteral("QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical"));
        QCOMPARE(rules.at(34).first, QStringLiteral("QLabel"));
    }

    void inlineStylesFromConstants()
    {
        QVERIFY(theme::anchorRowLabelStyle().contains(theme::FGDIM));
        QVERIFY(theme::dimEnginesLabelStyle().contains(theme::FGDIM));
        QVERIFY(theme::goldEnginesLabelStyle().contains(theme::GOLD));
        QVERIFY(theme::countLabelStyle().contains(theme::GOLD));
        // The bar colour is on both rules, so the active frame keeps the language's bottom bar.
        const auto flag = topLevelRules(theme::flagButtonStyle(QStringLiteral("#AE1C28")));
        QCOMPARE(flag.size(), 2);
        QCOMPARE(flag.at(0).first, QStringLiteral("QPushButton#flag_btn"));
        QCOMPARE(flag.at(1).first, QStringLiteral("QPushButton#flag_btn[active='true']"));
        for (const auto &rule : flag) QVERIFY(rule.second.contains(QStringLiteral("border-bottom: 3px solid #AE1C28")));
        QCOMPARE(topLevelRules(theme::contextMenuStyle()).size(), 2);
    }
};

QTEST_MAIN(TestTheme)
#include "tst_theme.moc"
