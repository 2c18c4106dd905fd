// Loading and saving the anchors file from the anchor toolbar: the dialogs, the engine list and the rows.
#include "anchors/anchorpanel.h"
#include "anchors/anchorsfile.h"
#include "app/elskogui.h"
#include "common/paths.h"
#include "common/textfile.h"
#include "i18n/catalogue.h"

#include <QStatusBar>

namespace {
const QString ANCHORS_FILE = QStringLiteral("anchors.csv");
} // namespace

void ElskoGUI::_load_anchors_csv()
{
    const QString path = dialogs().openFileName(this, i18n::tr("dlg_load_csv"), _field_dir(QStringLiteral("pgn")),
                                                QStringLiteral("CSV (*.csv);;Tous (*.*)"));
    if (path.isEmpty()) return;
    _parse_load_anchors(path);
}

void ElskoGUI::_parse_load_anchors(const QString &path)
{
    // Everything is read and checked before anything changes, so a bad line leaves the window as it was.
    const textfile::ReadResult file = textfile::readWhole(path, textfile::READ_LIMIT);
    if (file.tooLarge) {
        dialogs().message(this, Dialogs::Box::Warning, i18n::tr("dlg_too_large"), file.error);
        return;
    }
    if (!file.ok()) {
        dialogs().message(this, Dialogs::Box::Critical, i18n::tr("dlg_anchor_csv_err"), file.error);
        return;
    }
    const anchorsfile::ReadResult read = anchorsfile::readAnchors(QStringView(file.text));
    if (!read.ok()) {
        dialogs().message(this, Dialogs::Box::Critical, i18n::tr("dlg_anchor_csv_err"), read.error);
        return;
    }
    if (read.anchors.isEmpty()) {
        dialogs().message(this, Dialogs::Box::Information, i18n::tr("dlg_empty"), i18n::tr("dlg_no_anchors"));
        return;
    }

    // Every name read joins the list, also those beyond the last row, so they can be picked by hand.
    QStringList names;
    names.reserve(read.anchors.size());
    for (const Anchor &anchor : read.anchors) names.append(anchor.name);
    _add_engines(names);

    _anchor_panel->place(read.anchors);

    status->showMessage(
        i18n::tr("status_anc_loaded", {{"n", qint64(read.anchors.size())}, {"file", paths::baseName(path)}}));
}

void ElskoGUI::_save_anchors()
{
    const AnchorList anchors = _get_anchors();
    if (anchors.isEmpty()) {
        dialogs().message(this, Dialogs::Box::Information, i18n::tr("dlg_no_anchor_save"),
                          i18n::tr("dlg_no_anchor_save_d"));
        return;
    }
    const QString proposed = paths::joinPath(_field_dir(QStringLiteral("pgn")), ANCHORS_FILE);
    const QString path =
        dialogs().saveFileName(this, i18n::tr("dlg_save_anchors"), proposed, QStringLiteral("CSV (*.csv)"));
    if (path.isEmpty()) return;
    // Written whole through a save file, so a failure keeps the file that was there before.
    const QString error = textfile::writeAll(path, anchorsfile::writeAnchors(anchors));
    if (!error.isNull()) {
        dialogs().message(this, Dialogs::Box::Critical, i18n::tr("dlg_save_err"), error);
        return;
    }
    status->showMessage(i18n::tr("status_anc_saved", {{"n", qint64(anchors.size())}, {"file", paths::baseName(path)}}));
}
