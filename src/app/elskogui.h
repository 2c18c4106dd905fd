// The main window: the button row, the panels (files, anchors, results, console) and the status bar,
// and what ties them together: the engine list they share, the runs and the following of the PGN.
// Each panel owns its widgets; the window keeps the names its behaviour is defined on pointing at them.
#pragma once

#include "anchors/anchor.h"
#include "app/settingsfile.h"
#include "inputs/pathfields.h"
#include "results/ratingtext.h"
#include "results/resultstablewidget.h"
#include "run/consolepane.h"
#include "ui/dialogs.h"
#include "ui/textpass.h"

#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QSettings>
#include <QStringList>

#include <memory>
#include <optional>

class AccessibleNames;
class AnchorPanel;
class AnchorRow;
class ConsoleGroup;
class ElapsedLabel;
class ElskoWorker;
class EngineLoad;
class FilePanel;
class HeadToHeadWindow;
class PgnFollower;
class QCheckBox;
class QCloseEvent;
class QGroupBox;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QStatusBar;
class ResultsPanel;
class RunSession;
namespace enginenames {
struct Harvest;
} // namespace enginenames
enum class RunOutcome;

inline constexpr int MAX_ANCHORS = 10;
inline constexpr const char *ORG = "Nimbrel";
inline constexpr const char *APP = "Kellmark";

// The keys of the three path fields, in row order, as the file panel's rows give them.
inline const QStringList FIELD_KEYS = pathfields::fieldKeys();

// Members are public: the window's behaviour is defined on its named fields and operations, and the
// tests drive exactly those.
class ElskoGUI : public QMainWindow {
    Q_OBJECT

public:
    ElskoGUI();
    ~ElskoGUI() override;

    // Replaces the dialogs seam (tests install a scripted one). The window owns it.
    void setDialogs(std::unique_ptr<Dialogs> dialogs);
    Dialogs &dialogs() { return *_dialogs; }

    // --- construction (app) ---
    void _build_ui();
    QGroupBox *_build_files();
    QGroupBox *_build_anchors();
    QGroupBox *_build_results();
    // The pieces of a panel's texts, to be or-ed (textpass::Pass).
    enum TextPass {
        GroupTitle = textpass::GroupTitle,
        PanelTexts = textpass::PanelTexts,
        DataTexts = textpass::DataTexts,
        AllTexts = textpass::AllTexts
    };
    // Re-sets the window title and the button row's texts; the console group's title is its group title.
    void _retranslate_window(int passes = AllTexts);

    // --- language bar (app) ---
    QLayout *_build_flag_bar();
    void _set_lang(const QString &code);
    void _update_flag_active();
    void _retranslate_ui();

    // --- file panel and engine list (inputs) ---
    void _browse(const QString &key, const QString &filterKey, bool save);
    // Re-sets the file panel's texts in the current language: title, labels, placeholders, option and,
    // with the data texts, the engines label's count. Each panel's builder sets its texts through its own
    // retranslation.
    void _retranslate_files(int passes = AllTexts);
    // The PGN path is complete (browsed, dropped, named on the command line, restored, or its field's
    // editing finished): detects and proposes for it, unless that text was already dealt with.
    void _pgn_settled();
    // For the PGN `pgn`, when it names a regular file: the calculator beside it into the Elsko field
    // (when _elsko_replaceable()), else the bundled one into an empty field; the result path beside it
    // into an empty result field or one that still holds the last proposal.
    void _auto_detect_elsko(const QString &pgn);
    // Whether the Elsko field's text is Kellmark's to replace: empty, the path last detected, or the
    // bundled calculator. Anything else was typed, browsed or restored by the user.
    bool _elsko_replaceable() const;
    // Puts `path` into the result field as a proposal, one that a PGN in another folder replaces.
    void _propose_result(const QString &path);
    // A PGN named on the command line or dropped on the window: it becomes the PGN path as if browsed
    // (made absolute). A name without the .pgn extension, or a file that does not exist, is refused
    // with a warning and changes nothing. True when taken.
    bool _open_pgn(const QString &path);
    // The folder the bundled calculator is looked for from: the program's own, unless a test set another.
    static QString programFolder();
    static void setProgramFolder(const QString &folder);
    // The click of _btn_pgn: reads the PGN's names on a worker, the status showing how far it got; a
    // second click, or closing the window, stops the read and leaves the list as it was.
    void _load_engines_pgn();
    bool _loading_engines() const;
    void _cancel_engines_load();
    void _load_from_rating_file(const QString &path);
    void _set_engines(const QStringList &engines);
    // Appends the names not yet listed, re-sorts and refills the rows; the engines label stays as it is.
    void _add_engines(const QStringList &names);
    // The path in field `key` without the blanks around it, as every action that uses the path reads it.
    QString _field_path(const QString &key) const;
    // The folder part of that path: where the file dialogs start.
    QString _field_dir(const QString &key) const;

    // --- anchors ---
    void _load_anchors_csv();
    void _parse_load_anchors(const QString &path);
    void _save_anchors();
    void _clear_anchors();
    AnchorList _get_anchors() const;
    // The numbers (from 1) of the ticked rows that yield no anchor.
    QList<int> _ticked_without_anchor() const;
    // Re-sets the anchor panel's title, its toolbar and, with the data texts, every row's texts.
    void _retranslate_anchors(int passes = AllTexts);

    // --- run ---
    QStringList _build_cmd(const QString &out_txt, const QString &out_csv,
                           const QString &anchors_tmp = QString()) const;
    void _copy_cmd();
    void _run();
    // False, after a warning naming both paths, when the result path or its CSV companion is the PGN,
    // the calculator or the anchors temporary file (empty when the run writes none).
    bool _refuse_output_clash(const QString &result, const QString &csv, const QString &pgn, const QString &elsko,
                              const QString &anchorsTmp);
    void _on_log(const QString &line);
    void _on_finished(const QString &text, const QString &anchors_tmp);
    // After a run that ranked: the anchors it was given that took no effect (runchecks::ignoredAnchors())
    // are named in the status and a warning, their rows marked, and Follow turned off.
    void _report_ignored_anchors(const QList<ResultRecord> &records, const QString &text);
    void _on_error(const QString &msg);
    // Elsko succeeded without writing the result file: the table stays, and the status says so.
    void _on_no_result(const QString &anchors_tmp);
    // Elsko succeeded but its rating text ranks no engine: not a success; the table stays.
    void _on_none_ranked(const QString &anchors_tmp);
    // The click handler of stop_btn: ends the run and every process it started; _on_stopped follows.
    void _stop();
    // `incomplete`: the message that the stopped calculator left its result file incomplete, or empty.
    void _on_stopped(const QString &anchors_tmp, const QString &incomplete = QString());
    // Stops a run in progress for the close (its processes ended, its thread waited for); nothing it
    // emits afterwards reaches the window. Does nothing when no run is in progress.
    void _stop_worker();
    // The bookkeeping of the runs: start, stop and the end of each run with its outcome.
    RunSession &_runs();
    // The toggle handler of follow_btn: watches the PGN while on and rates it again as it grows.
    void _follow(bool on);
    // A followed PGN is due for a new rating: Calculate with the current inputs; a refused run turns
    // Follow off.
    void _follow_run();
    // The watching of the PGN while Follow is on.
    PgnFollower &_following();
    // What stands at the PGN path `path` when it is there but is no file (a folder, a pipe, a device),
    // said of `shown`; a null string for a file or for nothing at all.
    static QString _pgn_not_a_file(const QString &path, const QString &shown);

    // --- results ---
    void _load_result_file();
    QList<ResultRecord> _parse_txt(const QString &text) const;
    static std::optional<double> _compute_error(double pts, qint64 played);
    void _display(const QString &text);
    // _display() of records already read from the rating text.
    void _display_records(const QList<ResultRecord> &records, const ratingtext::Notes &notes = {});
    void _table_context_menu(const QPoint &pos);
    void _add_as_anchor(const QString &name, const QString &elo_s);
    void _clear_results();
    void _save_results();
    // Re-sets the results group's title, buttons, headers and, with the data texts once a result is
    // counted, its count.
    void _retranslate_results(int passes = AllTexts);

    // --- settings (app) ---
    void _restore_settings();
    // Says in the status when the store was set aside for its size or cannot be saved.
    void _report_settings_store();

protected:
    void closeEvent(QCloseEvent *event) override;

public:
    // --- state ---
    // The store's file checked before it is opened: one past the size limit is set aside unread.
    const settingsfile::Guard _settings_guard;
    QSettings settings;
    QStringList _engines;
    ElskoWorker *_worker = nullptr;
    QMap<QString, QPushButton *> _flag_btns;
    int _last_n_results = 0;
    int _last_n_engines = 0;
    // The anchors the latest run was given, as the checks after it compare them with its ranking.
    AnchorList _run_anchors;
    // The result path the latest run writes, as the worker reads its rating text back from it.
    QString _run_result;

    // --- the panels, each the owner of its widgets below ---
    FilePanel *_file_panel = nullptr;
    AnchorPanel *_anchor_panel = nullptr;
    ResultsPanel *_results_panel = nullptr;
    ConsoleGroup *_console_group = nullptr;

    // --- widgets: window skeleton ---
    QPushButton *btn_run = nullptr;
    // Enabled only while a run is active.
    QPushButton *stop_btn = nullptr;
    // Checkable; off at every start. While on, the PGN is rated again by itself as games are added.
    QPushButton *follow_btn = nullptr;
    QPushButton *btn_load_res = nullptr;
    QPushButton *btn_clr = nullptr;
    QGroupBox *_grp_files = nullptr;
    QGroupBox *_grp_anchors = nullptr;
    QGroupBox *_grp_results = nullptr;
    QGroupBox *_grp_console = nullptr;
    // The console group's pane.
    ConsolePane *console = nullptr;
    QStatusBar *status = nullptr;
    // At the right of the status bar while a run is active: the time since it started.
    ElapsedLabel *lbl_elapsed = nullptr;

    // --- widgets: file panel ---
    QMap<QString, QLineEdit *> _fle;
    QList<QLabel *> _file_labels;
    QCheckBox *chk_white = nullptr;
    QLabel *lbl_engines = nullptr;

    // --- widgets: anchor panel ---
    QList<AnchorRow *> anchor_rows;
    QPushButton *_btn_pgn = nullptr;
    QPushButton *_btn_csv = nullptr;
    QPushButton *_btn_save_csv = nullptr;
    QPushButton *_btn_clr_anchors = nullptr;

    // --- widgets: results group ---
    ResultsTableWidget *table = nullptr;
    QLabel *lbl_count = nullptr;
    QPushButton *_btn_copy = nullptr;
    QPushButton *_btn_save_res = nullptr;
    QPushButton *_btn_h2h = nullptr;
    // The head-to-head window, made at the first click of _btn_h2h; it follows the table's ranking.
    HeadToHeadWindow *_h2h = nullptr;

    // --- desktop: accessible names and tab order (shortcuts are installed beside them) ---
    AccessibleNames *_accessible = nullptr;

private:
    // The reads of _load_engines_pgn(), made at the first.
    EngineLoad *_engine_load = nullptr;
    QString _engines_load_status; // the status before the read, shown again when it fails
    void _take_engines(const enginenames::Harvest &harvest);

    // Made with the window, so that the Stop button and the clock follow every run.
    RunSession *_run_session = nullptr;
    // Made with the window; it hears of every run, following or not.
    PgnFollower *_follower = nullptr;
    void _on_run_ended(RunOutcome outcome, const QString &detail, const QString &anchors_tmp);
    void _delete_anchors_tmp(const QString &anchors_tmp);

    std::unique_ptr<Dialogs> _dialogs;
};
