// Accessible names are built from the texts the window shows, so that they speak the current language
// and differ where the look alone tells controls apart: the three "…" buttons by their row's label,
// the anchor rows by their number.
#include "app/accessibility.h"

#include "anchors/anchorrow.h"
#include "app/elskogui.h"
#include "app/windowparts.h"
#include "common/pictographs.h"
#include "i18n/catalogue.h"
#include "run/elapsedlabel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QTextEdit>

namespace {

// A label's text as a name: without the colon and blanks that end it ("Elo :" gives "Elo").
QString withoutColon(QString text)
{
    while (!text.isEmpty() && (text.endsWith(u':') || text.endsWith(u' '))) text.chop(1);
    return text;
}

// The head of a group title, before the blanks that open its aside ("Elo Anchors  (reference
// engines)" gives "Elo Anchors").
QString titleHead(const QString &title)
{
    const qsizetype aside = title.indexOf(QStringLiteral("  ("));
    return aside < 0 ? title : title.left(aside);
}

// The number an anchor row shows at its start, "01." to "10.".
QString rowNumber(int index) { return QStringLiteral("%1.").arg(index + 1, 2, 10, QLatin1Char('0')); }

} // namespace

AccessibleNames::AccessibleNames(ElskoGUI &w)
    : QObject(&w)
    , window(w)
{
    // A buddy lets assistive tools relate each label to its field; no label carries a mnemonic, so
    // nothing shown changes.
    for (int i = 0; i < FIELD_KEYS.size() && i < window._file_labels.size(); ++i)
        window._file_labels.at(i)->setBuddy(window._fle.value(FIELD_KEYS.at(i)));

    // Each anchor row's number labels its engine choice, its Elo label the Elo field.
    for (AnchorRow *row : std::as_const(window.anchor_rows)) {
        for (QLabel *label : row->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
            label->setBuddy(label == row->lbl_elo ? static_cast<QWidget *>(row->elo_edit) : row->combo);
    }

    // The flags speak the language each one chooses, in that language, like their tooltips.
    for (QPushButton *flag : std::as_const(window._flag_btns)) flag->setAccessibleName(flag->toolTip());

    retranslate();
    setTabOrder();
}

void AccessibleNames::retranslate()
{
    for (int i = 0; i < FIELD_KEYS.size() && i < window._file_labels.size(); ++i) {
        const QString key = FIELD_KEYS.at(i);
        const QString label = window._file_labels.at(i)->text();
        if (QLineEdit *field = window._fle.value(key)) field->setAccessibleName(label);
        if (QPushButton *browse = windowparts::browseButton(window, key))
            browse->setAccessibleName(label + QStringLiteral(" …"));
    }

    const QString tick = titleHead(window._grp_anchors->title());
    const QString engine = i18n::tr("col_engine");
    for (int i = 0; i < window.anchor_rows.size(); ++i) {
        AnchorRow *row = window.anchor_rows.at(i);
        const QString number = rowNumber(i);
        row->chk->setAccessibleName(number + u' ' + tick);
        // On Unix Qt speaks a choice's shown entry as its name (ten rows would all say the no-engine
        // entry) and relates the label by the buddy: the description carries the row's name there.
        row->combo->setAccessibleName(number + u' ' + engine);
        row->combo->setAccessibleDescription(number + u' ' + engine);
        row->elo_edit->setAccessibleName(number + u' ' + withoutColon(row->lbl_elo->text()));
    }

    // A button is named by its words: a screen reader would read its symbol aloud ("black chess pawn").
    QList<QPushButton *> named(window._flag_btns.cbegin(), window._flag_btns.cend());
    for (const QString &key : FIELD_KEYS) named << windowparts::browseButton(window, key);
    for (QPushButton *button : window.findChildren<QPushButton *>())
        if (button->window() == &window && !named.contains(button))
            button->setAccessibleName(pictographs::withoutPictographs(button->text()));

    window.table->setAccessibleName(window._grp_results->title());
    window.console->setAccessibleName(window._grp_console->title());
    // The run's clock speaks what it counts, not only its digits.
    if (window.lbl_elapsed) window.lbl_elapsed->setAccessibleName(window.lbl_elapsed->toolTip());
}

void AccessibleNames::setTabOrder()
{
    // Reading order from the PGN field down to the console, then the button row above the files, and
    // the flags last: a keyboard user starts where the work starts.
    QList<QWidget *> order;
    for (const QString &key : FIELD_KEYS) {
        order << window._fle.value(key) << windowparts::browseButton(window, key);
    }
    order << window.chk_white << window._btn_pgn << window._btn_csv << window._btn_save_csv << window._btn_clr_anchors;
    for (AnchorRow *row : std::as_const(window.anchor_rows)) order << row->chk << row->combo << row->elo_edit;
    order << window._btn_copy << window._btn_save_res << window._btn_h2h << window.table << window.console;
    order << window.btn_run << window.stop_btn << window.follow_btn << window.btn_load_res << window.btn_clr;
    for (const QString &code : i18n::languages()) order << window._flag_btns.value(code);
    order.removeAll(nullptr);

    // The anchor list's frame is no stop of its own: Tab goes from row to row, and the list scrolls to
    // the focused one.
    if (auto *scroll = window._grp_anchors->findChild<QScrollArea *>()) scroll->setFocusPolicy(Qt::NoFocus);

    // Arrows move within the ranking; Tab leaves it instead of crossing every cell of every row.
    window.table->setTabKeyNavigation(false);

    for (int i = 1; i < order.size(); ++i) QWidget::setTabOrder(order.at(i - 1), order.at(i));
    // The window opens with the walk's first control focused, whatever the chain held before it.
    if (!order.isEmpty()) order.first()->setFocus(Qt::OtherFocusReason);
}
