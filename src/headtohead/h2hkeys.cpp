// The head-to-head window by keyboard and for assistive tools: its focus rules, the Tab chain through the
// current page, the keys that turn the tabs, save, copy and close, and the names and description the views
// and the chart carry.
#include "headtohead/h2hwindow.h"

#include "headtohead/h2hchart.h"
#include "headtohead/h2hstats.h"
#include "i18n/catalogue.h"
#include "ui/focusframes.h"
#include "ui/keytips.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>

#include <algorithm>
#include <utility>

namespace {

// The window's sheet overrides the application's focus rules, so it states them for what it holds: a
// cream ring on a table; on the chart's frame, kept 2 px wide in the window's colour, a cream one; and
// the current tab filled cream with a dark edge under it, since no single colour stands out from
// both its dark face and its gold underline.
const QString kFocusStyle =
    QStringLiteral("QTableView:focus { border: 2px solid #e8dfc0; }"
                   "QScrollArea { border: 2px solid #0f0e0c; }"
                   "QScrollArea:focus { border-color: #e8dfc0; }"
                   "QTabBar::tab:selected:focus { background: #e8dfc0; color: #0f0e0c; border-color: #e8dfc0; "
                   "border-bottom-color: #0f0e0c; }");

} // namespace

void HeadToHeadWindow::setUpKeyboard()
{
    setStyleSheet(styleSheet() + kFocusStyle);
    new FocusFrames(*this);

    // Every page in turn: Qt skips the pages hidden behind their tabs, so Tab reaches the current one
    // only, however many tabs there are and whatever they hold.
    QList<QWidget *> order{tabs->tabBar()};
    for (int i = 0; i < tabs->count(); ++i) {
        QWidget *page = tabs->widget(i);
        QList<QWidget *> inPage = page->findChildren<QWidget *>();
        inPage.prepend(page);
        for (QWidget *widget : std::as_const(inPage)) {
            // A drop-down list's popup is a window of its own, outside the chain.
            if (widget->window() != this) continue;
            if (auto *view = qobject_cast<QAbstractItemView *>(widget)) view->setTabKeyNavigation(false);
            if ((widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy()) order << widget;
        }
    }
    order << btn_csv << btn_image;
    for (int i = 1; i < order.size(); ++i) QWidget::setTabOrder(order.at(i - 1), order.at(i));
    tabs->tabBar()->setFocus(Qt::OtherFocusReason);

    const auto onKeys = [this](const QList<QKeySequence> &keys, auto action) {
        auto *shortcut = new QShortcut(this);
        shortcut->setKeys(keys);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    // The next or previous tab that can be shown, round the end.
    const auto turn = [this](int step) {
        const int count = tabs->count();
        for (int k = 1; k < count; ++k) {
            const int i = ((tabs->currentIndex() + step * k) % count + count) % count;
            if (tabs->isTabEnabled(i) && tabs->isTabVisible(i)) {
                tabs->setCurrentIndex(i);
                return;
            }
        }
    };
    // From anywhere in the window, the buttons and the chart's frame too, not only inside the tabs.
    onKeys({QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)}, [turn] { turn(1); });
    // Shift+Tab arrives as Backtab; both forms are listed so that either one matches.
    onKeys({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
            QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
           [turn] { turn(-1); });
    // Through the button, so that the key does nothing where the page has no CSV.
    QList<QKeySequence> saveKeys = QKeySequence::keyBindings(QKeySequence::Save);
    if (!saveKeys.contains(QKeySequence(Qt::CTRL | Qt::Key_S))) saveKeys << QKeySequence(Qt::CTRL | Qt::Key_S);
    onKeys(saveKeys, [this] {
        if (btn_csv->isEnabled()) btn_csv->click();
    });
    keytips::nameKeyInTip(btn_csv, saveKeys);
    // From any page: the report is the match test's whatever the window shows.
    const QList<QKeySequence> copyKeys{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)};
    onKeys(copyKeys, [this] {
        if (matchTab->match_copy->isEnabled()) matchTab->match_copy->click();
    });
    keytips::nameKeyInTip(matchTab->match_copy, copyKeys);
}

void HeadToHeadWindow::keyPressEvent(QKeyEvent *event)
{
    // Not a window-wide shortcut: that would win over an open drop-down list, whose Esc only closes it.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void HeadToHeadWindow::nameViews()
{
    for (int i = 0; i < tabs->count(); ++i) {
        QWidget *page = tabs->widget(i);
        QList<QTableView *> views = page->findChildren<QTableView *>();
        if (auto *view = qobject_cast<QTableView *>(page)) views.prepend(view);
        for (QTableView *view : std::as_const(views)) view->setAccessibleName(tabs->tabText(i));
        if (page->isAncestorOf(chart)) {
            chart->setAccessibleName(tabs->tabText(i));
            chartArea->setAccessibleName(tabs->tabText(i));
        }
    }
    // The chart's frame takes the focus, so it says what the chart shows as well.
    QString description = i18n::tr("lbl_h2h_no_ranking");
    const QList<headtohead::ChartBar> &bars = chart->bars();
    if (!bars.isEmpty()) {
        const auto top =
            std::max_element(bars.cbegin(), bars.cend(), [](const auto &a, const auto &b) { return a.elo < b.elo; });
        description = i18n::tr("acc_h2h_chart_d",
                               {{"n", bars.size()}, {"name", top->name}, {"elo", headtohead::oneDecimal(top->elo)}});
    }
    chart->setAccessibleDescription(description);
    chartArea->setAccessibleDescription(description);
}
