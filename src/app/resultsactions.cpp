// Actions on the ranking: the context menu (adopt as anchor, copy name) and the results export.
#include "anchors/anchorpanel.h"
#include "anchors/elotext.h"
#include "app/elskogui.h"
#include "common/paths.h"
#include "common/textfile.h"
#include "i18n/catalogue.h"
#include "results/rankingcolumns.h"
#include "results/resultsexport.h"
#include "ui/theme.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QStatusBar>
#include <QTableWidget>

namespace {

// The rating given to an adopted engine when its Elo cell yields no number.
inline constexpr qint64 FALLBACK_ELO = 2700;

QString cellText(const QTableWidget *table, int row, int column)
{
    // QTableWidget returns null for a cell that was never given an item; such a cell reads as
    // empty text.
    const QTableWidgetItem *item = table->item(row, column);
    return item ? item->text() : QString();
}

// A menu entry reads '&' as the mark of its shortcut letter; doubled, a '&' of an engine name shows as itself.
QString literalInMenu(QString text) { return text.replace(u'&', QStringLiteral("&&")); }

} // namespace

void ElskoGUI::_table_context_menu(const QPoint &pos)
{
    // indexAt expects viewport coordinates, which is how the position arrives; a click below the
    // last row gives an invalid index and opens no menu.
    const QModelIndex index = table->indexAt(pos);
    if (!index.isValid()) return;
    // Taken now: a run completing while the menu is open may refill the table.
    const QString name = cellText(table, index.row(), ranking::index(ranking::Column::Engine));
    const QString elo_s = cellText(table, index.row(), ranking::index(ranking::Column::Elo));

    QMenu menu(this);
    menu.setStyleSheet(theme::contextMenuStyle());
    QAction *adopt = menu.addAction(i18n::tr("ctx_add_anchor", {{"name", literalInMenu(name)}}));
    QAction *copy = menu.addAction(i18n::tr("ctx_copy_name"));
    // The menu needs a screen position, mapped from the viewport and not from the table, whose
    // headers would shift it. Dismissing the menu picks neither entry, so nothing happens.
    QAction *chosen = dialogs().popup(&menu, table->viewport()->mapToGlobal(pos));
    if (chosen == adopt) {
        _add_as_anchor(name, elo_s);
    } else if (chosen == copy) {
        // The name is copied as the cell holds it: "A&B" goes to the clipboard unchanged, though
        // the adopt entry was given "A&&B".
        QApplication::clipboard()->setText(name);
    }
}

void ElskoGUI::_add_as_anchor(const QString &name, const QString &elo_s)
{
    // An unreadable Elo does not stop the adoption: the engine goes in at 2700, and the status
    // message shows the value used.
    const qint64 elo = eloFromText(elo_s).value_or(FALLBACK_ELO);
    // The name joins the list before adopt, so the anchor rows already offer it when one of them
    // is to take it. If adopt returns false, the name stays in the list.
    _add_engines({name});
    if (_anchor_panel->adopt(name, elo))
        status->showMessage(i18n::tr("status_anc_added", {{"name", name}, {"elo", elo}}));
    else
        status->showMessage(i18n::tr("status_anc_full"));
}

void ElskoGUI::_save_results()
{
    if (table->rowCount() == 0) {
        dialogs().message(this, Dialogs::Box::Information, i18n::tr("dlg_empty"), i18n::tr("dlg_no_results"));
        return;
    }
    const QString startDir = _field_dir(QStringLiteral("out_txt"));
    // The proposed name has no extension; the path that comes back from the dialog settles the
    // format.
    const QString proposed = paths::joinPath(startDir, QStringLiteral("results_elsko"));
    const QString path = dialogs().saveFileName(this, i18n::tr("dlg_save_results"), proposed,
                                                QStringLiteral("CSV (*.csv);;Texte (*.txt)"));
    if (path.isEmpty()) return;

    // Read after the dialog: the export writes the table as it is now.
    QStringList headers;
    // Headers and rows run over the same columns in the same order, so each text stays under its
    // own heading; a missing header item gives an empty one and shifts nothing.
    for (int c = 0; c < ranking::COLUMN_COUNT; ++c) {
        const QTableWidgetItem *item = table->horizontalHeaderItem(c);
        headers << (item ? item->text() : QString());
    }
    QList<QStringList> rows;
    rows.reserve(table->rowCount());
    for (int r = 0; r < table->rowCount(); ++r) {
        QStringList texts;
        for (int c = 0; c < ranking::COLUMN_COUNT; ++c) texts << cellText(table, r, c);
        rows.append(texts);
    }
    // The format follows the chosen path, not the filter picked in the dialog: any path that
    // isCsvPath does not accept is written as aligned text.
    const QByteArray bytes =
        resultsexport::isCsvPath(path) ? resultsexport::csv(headers, rows) : resultsexport::alignedText(headers, rows);
    const QString error = textfile::writeAll(path, bytes);
    // A null error means that the write succeeded; otherwise the saved message is skipped.
    if (!error.isNull()) {
        dialogs().message(this, Dialogs::Box::Critical, i18n::tr("dlg_save_err"), error);
        return;
    }
    status->showMessage(i18n::tr("status_res_saved", {{"file", paths::baseName(path)}}));
}
