// The anchor panel: its toolbar and the anchor rows, and their texts.
#include "anchors/anchorpanel.h"

#include "anchors/anchorrow.h"
#include "i18n/catalogue.h"
#include "ui/theme.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

// Builds a toolbar above a scrolling column of rows and passes work on to those rows. The rows'
// widgets are the only store of anchors: nothing is cached here, so queries read the rows afresh
// and changes go through their setters. A ticked row counts as taken, even when it yields no
// anchor. Engine names have to be offered before anchors are placed, because a row selects only a
// name already in its choice.
AnchorPanel::AnchorPanel(int rowCount, QWidget *parent)
    : QGroupBox(parent)
{
    // Every part is made inside its parent from the start: a widget that joins a styled tree later has
    // its whole subtree re-styled, which is slow with the rows' own label styles.
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    layout->setContentsMargins(8, 12, 8, 6);

    auto *toolbar = new QHBoxLayout();
    toolbar->setSpacing(6);
    enginesButton = new QPushButton(this);
    loadButton = new QPushButton(this);
    saveButton = new QPushButton(this);
    clearButton = new QPushButton(this);
    // Clearing needs nothing but the rows, so it is wired here; the constructor connects no
    // handler to the other three buttons.
    connect(clearButton, &QPushButton::clicked, this, &AnchorPanel::clear);
    toolbar->addWidget(enginesButton);
    toolbar->addWidget(loadButton);
    toolbar->addWidget(saveButton);
    toolbar->addWidget(clearButton);
    toolbar->addStretch();
    layout->addLayout(toolbar);
    // Before the rows exist: each row sets its own texts as it is made.
    retranslate(textpass::AllTexts, false);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMaximumHeight(310);
    scroll->setStyleSheet(theme::anchorScrollAreaStyle());

    auto *inner = new QWidget(scroll);
    scroll->setWidget(inner);
    inner->setStyleSheet(theme::anchorListStyle());
    auto *column = new QVBoxLayout(inner);
    column->setSpacing(1);
    column->setContentsMargins(4, 4, 4, 4);
    for (int i = 0; i < rowCount; ++i) {
        auto *row = new AnchorRow(i, inner);
        rows.append(row);
        column->addWidget(row);
    }
    column->addStretch();

    layout->addWidget(scroll);
}

void AnchorPanel::retranslate(int passes, bool loadingEngines)
{
    if (passes & textpass::GroupTitle) setTitle(i18n::tr("grp_anchors"));
    if (passes & textpass::PanelTexts) {
        showEnginesLoading(loadingEngines);
        enginesButton->setToolTip(i18n::tr("tip_pgn_engines"));
        loadButton->setText(i18n::tr("btn_load_csv"));
        saveButton->setText(i18n::tr("btn_save_csv"));
        clearButton->setText(i18n::tr("btn_clear_anchors"));
    }
    if (passes & textpass::DataTexts) {
        // A row recognises its no-engine entry by comparing it with the text in the current
        // language. Without this pass after a language change, the old entry would be taken for an
        // engine name.
        for (AnchorRow *row : rows) row->update_lang();
    }
}

void AnchorPanel::showEnginesLoading(bool loading)
{
    enginesButton->setText(i18n::tr(loading ? "btn_pgn_engines_stop" : "btn_pgn_engines"));
}

void AnchorPanel::clear()
{
    for (AnchorRow *row : rows) row->clear();
}

AnchorList AnchorPanel::anchors() const
{
    AnchorList anchors;
    for (const AnchorRow *row : rows) {
        if (const std::optional<Anchor> anchor = row->get_anchor()) anchors.append(*anchor);
    }
    return anchors;
}

QList<int> AnchorPanel::tickedWithoutAnchor() const
{
    QList<int> numbers;
    for (int i = 0; i < int(rows.size()); ++i) {
        const AnchorRow *row = rows.at(i);
        // With rows 1 and 3 ticked and only row 1 complete, the result is 3, matching the number
        // on the row's label.
        if (row->chk->isChecked() && !row->get_anchor()) numbers.append(i + 1);
    }
    return numbers;
}

void AnchorPanel::setEngines(const QStringList &engines)
{
    for (AnchorRow *row : rows) row->set_engines(engines);
}

void AnchorPanel::place(const AnchorList &anchors)
{
    // Clearing first leaves the rows after the last placed anchor unticked, so no earlier anchor
    // survives there.
    clear();
    const qsizetype placed = std::min<qsizetype>(anchors.size(), rows.size());
    for (qsizetype i = 0; i < placed; ++i) rows.at(i)->set_anchor(anchors.at(i).name, anchors.at(i).elo);
}

bool AnchorPanel::adopt(const QString &name, qint64 elo)
{
    for (AnchorRow *row : rows) {
        // Only the tick is looked at: an unticked row that still shows an Elo is overwritten.
        if (row->chk->isChecked()) continue;
        row->set_anchor(name, elo);
        return true;
    }
    return false;
}

void AnchorPanel::markIgnored(const QStringList &names)
{
    for (AnchorRow *row : rows) {
        const std::optional<Anchor> anchor = row->get_anchor();
        // Rows sharing a listed name are all marked. Marks are only added here; those of an
        // earlier run stay until they are cleared or their row changes.
        if (anchor && names.contains(anchor->name)) row->mark_ignored(true);
    }
}

void AnchorPanel::clearIgnoredMarks()
{
    for (AnchorRow *row : rows) row->mark_ignored(false);
}
