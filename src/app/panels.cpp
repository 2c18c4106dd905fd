// The window's side of its panels: it builds them, keeps the names its behaviour is defined on
// pointing at their widgets, and does for them what needs the dialogs, the status bar or another panel.
#include "anchors/anchorpanel.h"
#include "app/elskogui.h"
#include "common/paths.h"
#include "common/textfile.h"
#include "i18n/catalogue.h"
#include "inputs/filepanel.h"
#include "inputs/pathfields.h"
#include "results/resultspanel.h"
#include "results/resultstablewidget.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>

// --- file panel ---

QGroupBox *ElskoGUI::_build_files()
{
    // The methods below use _file_panel without a null check, so this build has to run before any
    // of them.
    _file_panel = new FilePanel(&ElskoGUI::programFolder, centralWidget());
    _grp_files = _file_panel;
    _fle = _file_panel->fields;
    _file_labels = _file_panel->labels;
    chk_white = _file_panel->whiteAdvantage;
    lbl_engines = _file_panel->engines;
    connect(_file_panel, &FilePanel::browseRequested, this, &ElskoGUI::_browse);
    connect(_file_panel, &FilePanel::statusMessage, this, [this](const QString &text) { status->showMessage(text); });
    // The list is empty while the window is built.
    _file_panel->showNoEngine();
    return _file_panel;
}

void ElskoGUI::_retranslate_files(int passes)
{
    // The panel's own pass comes first, since the two lines below may write over the engines label
    // it has just set. With 12 names loaded, PanelTexts leaves the label alone here and DataTexts
    // writes the count of 12 again in the new language.
    _file_panel->retranslate(passes);
    // In the build and while the list is empty the engines label reads "no engine"; once the list has
    // been set with names the label names their count, over the "no engine" above.
    if ((passes & PanelTexts) && _engines.isEmpty()) _file_panel->showNoEngine();
    if ((passes & DataTexts) && _last_n_engines > 0) _file_panel->showEngineCount(_last_n_engines);
}

QString ElskoGUI::_field_path(const QString &key) const { return _file_panel->fieldPath(key); }

QString ElskoGUI::_field_dir(const QString &key) const { return _file_panel->fieldDir(key); }

void ElskoGUI::_browse(const QString &key, const QString &filterKey, bool save)
{
    // Both dialogs open in the PGN's folder, even when the key stands for another field; the key
    // decides which field receives the choice.
    const QString startDir = _field_dir(QStringLiteral("pgn"));
    const QString filter = i18n::tr(filterKey);
    const QString chosen = save ? dialogs().saveFileName(this, i18n::tr("lbl_result"), startDir, filter)
                                : dialogs().openFileName(this, i18n::tr("lbl_pgn"), startDir, filter);
    // A cancelled dialog returns an empty path, and the field keeps its text.
    if (chosen.isEmpty()) return;
    // The key must name an existing field, because the widget looked up is used without a check.
    _fle.value(key)->setText(chosen);
    // Re-choosing the PGN the field shows is no change: it detects nothing.
    if (key == QStringLiteral("pgn")) _pgn_settled();
}

void ElskoGUI::_pgn_settled() { _file_panel->settlePgn(); }

bool ElskoGUI::_elsko_replaceable() const { return _file_panel->elskoReplaceable(); }

void ElskoGUI::_auto_detect_elsko(const QString &pgn) { _file_panel->detectFor(pgn); }

void ElskoGUI::_propose_result(const QString &path) { _file_panel->proposeResult(path); }

namespace {
// Null until a test sets a folder: then the program's own folder is used.
QString &programFolderOverride()
{
    // A static inside the function is built at its first use, so it is ready even if it is asked
    // for while other static objects are being set up.
    static QString folder;
    return folder;
}
} // namespace

QString ElskoGUI::programFolder()
{
    const QString &set = programFolderOverride();
    // The test is for null, not for empty: a folder set to a non-null empty string still counts as
    // set, and passing a null QString to setProgramFolder brings back the program's own folder.
    return set.isNull() ? QCoreApplication::applicationDirPath() : set;
}

void ElskoGUI::setProgramFolder(const QString &folder) { programFolderOverride() = folder; }

// Takes a PGN that was not picked in the dialog, such as the one on the command line. True means
// that the field now holds it; on false a warning has been shown and the field is unchanged.
bool ElskoGUI::_open_pgn(const QString &path)
{
    // The name is judged first, before the disk is looked at, so a file of another kind gets the
    // message about its name even when it does not exist.
    if (!pathfields::isPgnName(path)) {
        dialogs().message(this, Dialogs::Box::Warning, i18n::tr("dlg_not_pgn"),
                          i18n::tr("dlg_not_pgn_d", {{"path", path}}));
        return false;
    }
    // Absolute, so that the stored path still holds from another working folder at the next start.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // The check uses the absolute path while the warning shows the path as it was given. Started
    // in /data, "games.pgn" is checked and stored as "/data/games.pgn", but a failure names
    // "games.pgn".
    if (!paths::isRegularFile(absolute)) {
        dialogs().message(this, Dialogs::Box::Warning, i18n::tr("dlg_pgn_notfound"),
                          i18n::tr("dlg_pgn_notfound_d", {{"path", path}}));
        return false;
    }
    _fle.value(QStringLiteral("pgn"))->setText(absolute);
    // Setting the text from code does not emit QLineEdit's editingFinished, so the settling is
    // asked for here, after the field holds the new path.
    _pgn_settled();
    return true;
}

// --- anchor panel ---

QGroupBox *ElskoGUI::_build_anchors()
{
    _anchor_panel = new AnchorPanel(MAX_ANCHORS, centralWidget());
    _grp_anchors = _anchor_panel;
    anchor_rows = _anchor_panel->rows;
    _btn_pgn = _anchor_panel->enginesButton;
    _btn_csv = _anchor_panel->loadButton;
    _btn_save_csv = _anchor_panel->saveButton;
    _btn_clr_anchors = _anchor_panel->clearButton;
    // The same button starts and stops the read: _load_engines_pgn decides by whether one is
    // running.
    connect(_btn_pgn, &QPushButton::clicked, this, &ElskoGUI::_load_engines_pgn);
    connect(_btn_csv, &QPushButton::clicked, this, &ElskoGUI::_load_anchors_csv);
    connect(_btn_save_csv, &QPushButton::clicked, this, &ElskoGUI::_save_anchors);
    return _anchor_panel;
}

// Whether a read is running is asked at each call, since the language can be changed while the PGN
// is being read.
void ElskoGUI::_retranslate_anchors(int passes) { _anchor_panel->retranslate(passes, _loading_engines()); }

void ElskoGUI::_clear_anchors() { _anchor_panel->clear(); }

QList<int> ElskoGUI::_ticked_without_anchor() const { return _anchor_panel->tickedWithoutAnchor(); }

AnchorList ElskoGUI::_get_anchors() const { return _anchor_panel->anchors(); }

// --- results group ---

QGroupBox *ElskoGUI::_build_results()
{
    _results_panel = new ResultsPanel(centralWidget());
    _grp_results = _results_panel;
    table = _results_panel->table;
    lbl_count = _results_panel->count;
    _btn_copy = _results_panel->copyButton;
    _btn_save_res = _results_panel->saveButton;
    _btn_h2h = _results_panel->headToHeadButton;
    connect(_btn_copy, &QPushButton::clicked, this, &ElskoGUI::_copy_cmd);
    connect(_btn_save_res, &QPushButton::clicked, this, &ElskoGUI::_save_results);
    // Qt emits this signal only under the custom context menu policy, and for a scroll area the
    // position is relative to its viewport, which _table_context_menu relies on.
    connect(table, &QWidget::customContextMenuRequested, this, &ElskoGUI::_table_context_menu);
    return _results_panel;
}

void ElskoGUI::_retranslate_results(int passes) { _results_panel->retranslate(passes, _last_n_results); }

QList<ResultRecord> ElskoGUI::_parse_txt(const QString &text) const { return ratingtext::parse(text); }

std::optional<double> ElskoGUI::_compute_error(double pts, qint64 played)
{
    return ratingtext::computeError(pts, played);
}

// The text is gone through twice, once for the records and once for the notes that go with them.
void ElskoGUI::_display(const QString &text) { _display_records(_parse_txt(text), ratingtext::notes(text)); }

void ElskoGUI::_display_records(const QList<ResultRecord> &records, const ratingtext::Notes &notes)
{
    // A text without records adds a line to the console and stops: the table and _last_n_results
    // keep the previous ranking.
    if (records.isEmpty()) {
        console->appendPlain(i18n::tr("console_no_result"));
        return;
    }
    _last_n_results = int(records.size());
    _results_panel->showRecords(records, notes);
}

void ElskoGUI::_clear_results()
{
    _results_panel->clear();
    // Lines still waiting are dropped as well, or they could appear in the console after it was
    // cleared.
    console->dropQueued();
    console->clear();
    // _retranslate_results passes this count to the panel, so it has to go back to zero together
    // with the table.
    _last_n_results = 0;
    status->showMessage(i18n::tr("status_cleared"));
}

void ElskoGUI::_load_result_file()
{
    const QString dir = _field_dir(QStringLiteral("pgn"));
    const QString path = dialogs().openFileName(this, i18n::tr("dlg_load_result"), dir, i18n::tr("filt_txt"));
    if (path.isEmpty()) return;

    const textfile::ReadResult read = textfile::readWhole(path, textfile::READ_LIMIT);
    // Asked before the general failure, so that a file over the limit gets its own title and a
    // warning instead of the critical box.
    if (read.tooLarge) {
        dialogs().message(this, Dialogs::Box::Warning, i18n::tr("dlg_too_large"), read.error);
        return;
    }
    if (!read.ok()) {
        dialogs().message(this, Dialogs::Box::Critical, i18n::tr("dlg_read_err"), read.error);
        return;
    }
    // The file's names fill an empty list but do not replace one already loaded. The helper reads
    // the file again from its path, apart from the text held here.
    if (_engines.isEmpty()) _load_from_rating_file(path);
    _display(read.text);
    _fle.value(QStringLiteral("out_txt"))->setText(path);
    // The number comes from the table's rows, so this message has to follow _display.
    status->showMessage(i18n::tr("status_res_loaded", {{"file", paths::baseName(path)}, {"n", table->rowCount()}}));
}
