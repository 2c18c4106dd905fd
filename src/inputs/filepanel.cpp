// The file panel: its grid of path rows, its texts and the detection beside the PGN.
#include "inputs/filepanel.h"

#include "common/paths.h"
#include "i18n/catalogue.h"
#include "inputs/bundled.h"
#include "inputs/pathfields.h"
#include "ui/theme.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
using pathfields::PATH_ROWS;
using pathfields::PathRow;

QString placeholderFor(const PathRow &path)
{
    return pathfields::placeholderText(i18n::tr(path.save ? "ph_save" : "ph_open"), i18n::tr(path.label));
}
} // namespace

FilePanel::FilePanel(QString (*programFolder)(), QWidget *parent)
    : QGroupBox(parent)
    , _programFolder(programFolder)
{
    auto *grid = new QGridLayout(this);
    grid->setSpacing(4);
    grid->setContentsMargins(8, 12, 8, 6);

    int row = 0;
    for (const PathRow &path : PATH_ROWS) {
        const QString key = QString::fromLatin1(path.key);

        auto *label = new QLabel(this);
        grid->addWidget(label, row, 0, Qt::AlignRight);
        labels.append(label);

        auto *field = new QLineEdit(this);
        fields.insert(key, field);
        grid->addWidget(field, row, 1);

        auto *button = new QPushButton(QStringLiteral("…"), this);
        button->setFixedWidth(28);
        grid->addWidget(button, row, 2);
        const QString filterKey = QString::fromLatin1(path.filter);
        const bool save = path.save;
        connect(button, &QPushButton::clicked, this,
                [this, key, filterKey, save] { emit browseRequested(key, filterKey, save); });
        ++row;
    }

    // Never on each keystroke: every folder a typed path passes through would be searched, and a program
    // planted in one of them would be taken. Enter or the focus leaving ends the typing.
    connect(fields.value(QStringLiteral("pgn")), &QLineEdit::editingFinished, this, &FilePanel::settlePgn);

    auto *options = new QHBoxLayout();
    whiteAdvantage = new QCheckBox(this);
    whiteAdvantage->setChecked(true);
    options->addWidget(whiteAdvantage);
    options->addStretch();
    engines = new QLabel(this);
    engines->setStyleSheet(theme::dimEnginesLabelStyle());
    options->addWidget(engines);
    grid->addLayout(options, row, 0, 1, 3);

    grid->setColumnStretch(0, 0);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 0);
    retranslate();
}

FilePanel::~FilePanel()
{
    // The fields outlive the panel's own members: a PGN field losing its focus as the widgets go must
    // not reach them.
    disconnect(fields.value(QStringLiteral("pgn")), &QLineEdit::editingFinished, this, &FilePanel::settlePgn);
}

void FilePanel::retranslate(int passes)
{
    if (passes & textpass::GroupTitle) setTitle(i18n::tr("grp_files"));
    if (passes & textpass::PanelTexts) {
        int row = 0;
        for (const PathRow &path : PATH_ROWS) labels.at(row++)->setText(i18n::tr(path.label));
        for (const PathRow &path : PATH_ROWS)
            fields.value(QString::fromLatin1(path.key))->setPlaceholderText(placeholderFor(path));
        whiteAdvantage->setText(i18n::tr("chk_white"));
    }
}

// The style stays: "no engine" reads dim until a list is set, and the window sets it only while the
// list is empty.
void FilePanel::showNoEngine() { engines->setText(i18n::tr("lbl_no_engine")); }

void FilePanel::showEngineCount(int n)
{
    engines->setText(i18n::tr("status_available", {{"n", n}}));
    engines->setStyleSheet(theme::goldEnginesLabelStyle());
}

QString FilePanel::fieldPath(const QString &key) const { return fields.value(key)->text().trimmed(); }

QString FilePanel::fieldDir(const QString &key) const { return paths::dirName(fieldPath(key)); }

void FilePanel::settlePgn()
{
    const QString pgn = fields.value(QStringLiteral("pgn"))->text();
    if (pgn != _detectedFor) detectFor(pgn);
}

bool FilePanel::elskoReplaceable() const
{
    const QString text = fields.value(QStringLiteral("elsko"))->text();
    if (text.isEmpty() || text == _elskoDetected) return true;
    const QString calculator = bundled::referenceCalculator(_programFolder());
    return !calculator.isEmpty() && text == calculator;
}

void FilePanel::detectFor(const QString &pgn)
{
    _detectedFor = pgn;
    // Only beside a PGN that is there, as the run reads it: a folder on the way to it, or a path that
    // leads nowhere, is never searched.
    const QString path = pgn.trimmed();
    if (!paths::isRegularFile(path)) return;
    const QString folder = paths::dirName(path);
    if (const std::optional<pathfields::Detected> found = pathfields::findElsko(folder)) {
        // A calculator the user chose stays; only an empty field, the last detected path or the bundled
        // calculator gives way.
        if (elskoReplaceable()) {
            _elskoDetected = found->path;
            fields.value(QStringLiteral("elsko"))->setText(found->path);
            emit statusMessage(i18n::tr("status_elsko_det", {{"name", found->name}}));
        }
    } else {
        proposeBundledElsko();
    }
    // An empty result field, or one still holding what was proposed for the previous PGN, gets the path
    // beside this one: a new tournament never overwrites the previous one's rating text unasked.
    const QString result = fields.value(QStringLiteral("out_txt"))->text();
    if (result.isEmpty() || result == _proposedResult)
        proposeResult(paths::joinPath(folder, pathfields::proposedResultName()));
}

void FilePanel::proposeResult(const QString &path)
{
    _proposedResult = path;
    fields.value(QStringLiteral("out_txt"))->setText(path);
}

void FilePanel::proposeBundledElsko()
{
    // A path in the field, even one the user typed that leads nowhere, is the user's choice.
    QLineEdit *elsko = fields.value(QStringLiteral("elsko"));
    if (fieldPath(QStringLiteral("pgn")).isEmpty() || !elsko->text().isEmpty()) return;
    const QString calculator = bundled::referenceCalculator(_programFolder());
    if (calculator.isEmpty()) return;
    elsko->setText(calculator);
    emit statusMessage(i18n::tr("status_bundled"));
}
