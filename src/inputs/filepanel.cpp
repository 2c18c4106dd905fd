// The file panel: the three path fields, their browse dialogs, the white-advantage option and the
// Elsko detection beside the PGN.
#include "app/elskogui.h"
#include "app/theme.h"
#include "common/paths.h"
#include "i18n/catalogue.h"
#include "inputs/bundled.h"
#include "inputs/pathfields.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>

namespace {
using pathfields::PATH_ROWS;
using pathfields::PathRow;

QString placeholderFor(const PathRow &path)
{
    return pathfields::placeholderText(i18n::tr(path.save ? "ph_save" : "ph_open"), i18n::tr(path.label));
}
} // namespace

QGroupBox *ElskoGUI::_build_files()
{
    auto *group = new QGroupBox(centralWidget());
    _grp_files = group;
    auto *grid = new QGridLayout(group);
    grid->setSpacing(4);
    grid->setContentsMargins(8, 12, 8, 6);

    _fle.clear();
    _file_labels.clear();
    int row = 0;
    for (const PathRow &path : PATH_ROWS) {
        const QString key = QString::fromLatin1(path.key);

        auto *label = new QLabel(group);
        grid->addWidget(label, row, 0, Qt::AlignRight);
        _file_labels.append(label);

        auto *field = new QLineEdit(group);
        _fle.insert(key, field);
        grid->addWidget(field, row, 1);

        auto *button = new QPushButton(QStringLiteral("…"), group);
        button->setFixedWidth(28);
        grid->addWidget(button, row, 2);
        const QString filterKey = QString::fromLatin1(path.filter);
        const bool save = path.save;
        connect(button, &QPushButton::clicked, this, [this, key, filterKey, save] { _browse(key, filterKey, save); });
        ++row;
    }

    // Never on each keystroke: every folder a typed path passes through would be searched, and a program
    // planted in one of them would be taken. Enter or the focus leaving ends the typing.
    connect(_fle.value(QStringLiteral("pgn")), &QLineEdit::editingFinished, this, &ElskoGUI::_pgn_settled);

    auto *options = new QHBoxLayout();
    chk_white = new QCheckBox(group);
    chk_white->setChecked(true);
    options->addWidget(chk_white);
    options->addStretch();
    lbl_engines = new QLabel(group);
    lbl_engines->setStyleSheet(theme::dimEnginesLabelStyle());
    options->addWidget(lbl_engines);
    grid->addLayout(options, row, 0, 1, 3);

    grid->setColumnStretch(0, 0);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 0);
    _retranslate_files();
    return group;
}

void ElskoGUI::_retranslate_files(int passes)
{
    if (passes & GroupTitle) _grp_files->setTitle(i18n::tr("grp_files"));
    if (passes & PanelTexts) {
        int row = 0;
        for (const PathRow &path : PATH_ROWS) _file_labels.at(row++)->setText(i18n::tr(path.label));
        for (const PathRow &path : PATH_ROWS)
            _fle.value(QString::fromLatin1(path.key))->setPlaceholderText(placeholderFor(path));
        chk_white->setText(i18n::tr("chk_white"));
        // In the build and while the list is empty the engines label reads "no engine" (its style stays).
        if (_engines.isEmpty()) lbl_engines->setText(i18n::tr("lbl_no_engine"));
    }
    // Once the list has been set with names the label names their count, over the "no engine" above.
    if ((passes & DataTexts) && _last_n_engines > 0) {
        lbl_engines->setText(i18n::tr("status_available", {{"n", _last_n_engines}}));
        lbl_engines->setStyleSheet(theme::goldEnginesLabelStyle());
    }
}

QString ElskoGUI::_field_path(const QString &key) const { return _fle.value(key)->text().trimmed(); }

QString ElskoGUI::_field_dir(const QString &key) const { return paths::dirName(_field_path(key)); }

void ElskoGUI::_browse(const QString &key, const QString &filterKey, bool save)
{
    const QString startDir = _field_dir(QStringLiteral("pgn"));
    const QString filter = i18n::tr(filterKey);
    const QString chosen = save ? dialogs().saveFileName(this, i18n::tr("lbl_result"), startDir, filter)
                                : dialogs().openFileName(this, i18n::tr("lbl_pgn"), startDir, filter);
    if (chosen.isEmpty()) return;
    _fle.value(key)->setText(chosen);
    // Re-choosing the PGN the field shows is no change: it detects nothing.
    if (key == QStringLiteral("pgn")) _pgn_settled();
}

void ElskoGUI::_pgn_settled()
{
    const QString pgn = _fle.value(QStringLiteral("pgn"))->text();
    if (pgn != _pgn_detected_for) _auto_detect_elsko(pgn);
}

bool ElskoGUI::_elsko_replaceable() const
{
    const QString text = _fle.value(QStringLiteral("elsko"))->text();
    if (text.isEmpty() || text == _elsko_detected) return true;
    const QString calculator = bundled::referenceCalculator(programFolder());
    return !calculator.isEmpty() && text == calculator;
}

void ElskoGUI::_auto_detect_elsko(const QString &pgn)
{
    _pgn_detected_for = pgn;
    // Only beside a PGN that is there, as the run reads it: a folder on the way to it, or a path that
    // leads nowhere, is never searched.
    const QString path = pgn.trimmed();
    if (!paths::isRegularFile(path)) return;
    const QString folder = paths::dirName(path);
    if (const std::optional<pathfields::Detected> found = pathfields::findElsko(folder)) {
        // A calculator the user chose stays; only an empty field, the last detected path or the bundled
        // calculator gives way.
        if (_elsko_replaceable()) {
            _elsko_detected = found->path;
            _fle.value(QStringLiteral("elsko"))->setText(found->path);
            status->showMessage(i18n::tr("status_elsko_det", {{"name", found->name}}));
        }
    } else {
        _propose_bundled_elsko();
    }
    // An empty result field, or one still holding what was proposed for the previous PGN, gets the path
    // beside this one: a new tournament never overwrites the previous one's rating text unasked.
    const QString result = _fle.value(QStringLiteral("out_txt"))->text();
    if (result.isEmpty() || result == _proposed_result)
        _propose_result(paths::joinPath(folder, pathfields::proposedResultName()));
}

void ElskoGUI::_propose_result(const QString &path)
{
    _proposed_result = path;
    _fle.value(QStringLiteral("out_txt"))->setText(path);
}

namespace {
// Null until a test sets a folder: then the program's own folder is used.
QString &programFolderOverride()
{
    static QString folder;
    return folder;
}
} // namespace

QString ElskoGUI::programFolder()
{
    const QString &set = programFolderOverride();
    return set.isNull() ? QCoreApplication::applicationDirPath() : set;
}

void ElskoGUI::setProgramFolder(const QString &folder) { programFolderOverride() = folder; }

void ElskoGUI::_propose_bundled_elsko()
{
    // A path in the field, even one the user typed that leads nowhere, is the user's choice.
    QLineEdit *elsko = _fle.value(QStringLiteral("elsko"));
    if (_field_path(QStringLiteral("pgn")).isEmpty() || !elsko->text().isEmpty()) return;
    const QString calculator = bundled::referenceCalculator(programFolder());
    if (calculator.isEmpty()) return;
    elsko->setText(calculator);
    status->showMessage(i18n::tr("status_bundled"));
}

bool ElskoGUI::_open_pgn(const QString &path)
{
    if (!pathfields::isPgnName(path)) {
        dialogs().message(this, Dialogs::Box::Warning, i18n::tr("dlg_not_pgn"),
                          i18n::tr("dlg_not_pgn_d", {{"path", path}}));
        return false;
    }
    // Absolute, so that the stored path still holds from another working folder at the next start.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (!paths::isRegularFile(absolute)) {
        dialogs().message(this, Dialogs::Box::Warning, i18n::tr("dlg_pgn_notfound"),
                          i18n::tr("dlg_pgn_notfound_d", {{"path", path}}));
        return false;
    }
    _fle.value(QStringLiteral("pgn"))->setText(absolute);
    _pgn_settled();
    return true;
}
