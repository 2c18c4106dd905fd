// The engine list: filled from the PGN's tags or from a rating text, offered in every anchor row.
#include "anchors/anchorrow.h"
#include "app/elskogui.h"
#include "app/theme.h"
#include "common/codepoint.h"
#include "common/paths.h"
#include "i18n/catalogue.h"
#include "inputs/enginenames.h"

#include <QLabel>
#include <QStatusBar>

// Fills the engine list offered by the anchor rows. Names from the PGN or from a rating text
// replace the list through _set_engines, which also updates the rows, the stored count and the
// label, while _add_engines extends the list already held. A failed PGN read is reported in a
// dialog and a failed rating read is passed over silently; both leave the current list untouched.
void ElskoGUI::_load_engines_pgn()
{
    const QString path = _field_path(QStringLiteral("pgn"));
    if (!paths::isRegularFile(path)) {
        dialogs().message(this, Dialogs::Box::Warning, i18n::tr("dlg_pgn_missing"), i18n::tr("dlg_pgn_missing_d"));
        return;
    }
    const enginenames::Harvest harvest = enginenames::pgnNamesSettled(path);
    if (!harvest.ok()) {
        dialogs().message(this, Dialogs::Box::Critical, i18n::tr("dlg_pgn_err"), harvest.error);
        return;
    }
    _set_engines(harvest.names);
    const qint64 n = harvest.names.size();
    QString text = i18n::tr(harvest.changing ? "status_engines_changing" : "status_engines", {{"n", n}});
    if (harvest.longLines > 0) text += u' ' + i18n::tr("status_long_lines", {{"n", harvest.longLines}});
    status->showMessage(text);
}

void ElskoGUI::_load_from_rating_file(const QString &path)
{
    const enginenames::Harvest harvest = enginenames::ratingNamesFromFile(path);
    if (!harvest.ok() || harvest.names.isEmpty()) return;
    _set_engines(harvest.names);
}

void ElskoGUI::_set_engines(const QStringList &engines)
{
    _engines = engines;
    for (AnchorRow *row : anchor_rows) row->set_engines(_engines);
    // The count is kept apart from the label so that a language change can rebuild the text from
    // it.
    _last_n_engines = int(_engines.size());
    lbl_engines->setText(i18n::tr("status_available", {{"n", _last_n_engines}}));
    lbl_engines->setStyleSheet(theme::goldEnginesLabelStyle());
}

void ElskoGUI::_add_engines(const QStringList &names)
{
    // On a false result the rows are left alone; otherwise each row receives the whole list, not
    // just the additions.
    if (!codepoint::addMissing(_engines, names)) return;
    for (AnchorRow *row : anchor_rows) row->set_engines(_engines);
}
