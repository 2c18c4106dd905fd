// The engine list: filled from the PGN's tags or from a rating text, offered in every anchor row.
#include "anchors/anchorpanel.h"
#include "app/elskogui.h"
#include "common/codepoint.h"
#include "common/paths.h"
#include "i18n/catalogue.h"
#include "inputs/engineload.h"
#include "inputs/enginenames.h"
#include "inputs/filepanel.h"

#include <QStatusBar>

// Keeps the list of engine names and hands it to the anchor panel on each change. A button press
// starts an EngineLoad on the PGN; the read goes on in the background, reports through progress,
// and its finished signal brings the harvest to _take_engines. A harvest with names, from the PGN
// or from a rating text, replaces the list through _set_engines, while _add_engines appends to it.
// The loader is made at the first press and kept, so its signals are connected once.
void ElskoGUI::_load_engines_pgn()
{
    // A second press while the names are read stops the read: the list stays as it was.
    if (_loading_engines()) {
        _cancel_engines_load();
        status->showMessage(i18n::tr("status_engines_stopped"));
        return;
    }
    const QString path = _field_path(QStringLiteral("pgn"));
    if (!paths::isRegularFile(path)) {
        dialogs().message(this, Dialogs::Box::Warning, i18n::tr("dlg_pgn_missing"), i18n::tr("dlg_pgn_missing_d"));
        return;
    }
    if (!_engine_load) {
        _engine_load = new EngineLoad(this);
        connect(_engine_load, &EngineLoad::progress, this, [this](const QString &file, qint64 percent) {
            status->showMessage(i18n::tr("status_engines_reading", {{"file", file}, {"pct", percent}}));
        });
        connect(_engine_load, &EngineLoad::finished, this, &ElskoGUI::_take_engines);
    }
    // Kept before the progress messages overwrite the status bar, because _take_engines puts it
    // back when the read fails.
    _engines_load_status = status->currentMessage();
    _anchor_panel->showEnginesLoading(true);
    _engine_load->start(path);
}

bool ElskoGUI::_loading_engines() const { return _engine_load && _engine_load->running(); }

void ElskoGUI::_cancel_engines_load()
{
    // Without a running read this does nothing, so the button is not reset for a read that never
    // began.
    if (!_loading_engines()) return;
    _engine_load->cancel();
    _anchor_panel->showEnginesLoading(false);
}

void ElskoGUI::_take_engines(const enginenames::Harvest &harvest)
{
    _anchor_panel->showEnginesLoading(false);
    if (!harvest.ok()) {
        // A failed read changes nothing, the status included.
        status->showMessage(_engines_load_status);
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
    // A rating text that cannot be read or holds no names leaves the list untouched and says
    // nothing.
    if (!harvest.ok() || harvest.names.isEmpty()) return;
    _set_engines(harvest.names);
}

void ElskoGUI::_set_engines(const QStringList &engines)
{
    _engines = engines;
    _anchor_panel->setEngines(_engines);
    _last_n_engines = int(_engines.size());
    _file_panel->showEngineCount(_last_n_engines);
}

void ElskoGUI::_add_engines(const QStringList &names)
{
    // When nothing was missing the panel is not refreshed. _last_n_engines stays as it is, so the
    // label keeps the count of the last full load.
    if (!codepoint::addMissing(_engines, names)) return;
    _anchor_panel->setEngines(_engines);
}
