// The anchor panel: its toolbar and the ten anchor rows, and their texts.
#include "anchors/anchorrow.h"
#include "app/elskogui.h"
#include "app/theme.h"
#include "i18n/catalogue.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

QGroupBox *ElskoGUI::_build_anchors()
{
    // Made inside the window's central widget, and every part inside its parent from the start: a
    // widget that joins a styled tree later has its whole subtree re-styled, which is slow with the
    // rows' own label styles.
    auto *group = new QGroupBox(centralWidget());
    _grp_anchors = group;
    auto *layout = new QVBoxLayout(group);
    layout->setSpacing(4);
    layout->setContentsMargins(8, 12, 8, 6);

    auto *toolbar = new QHBoxLayout();
    toolbar->setSpacing(6);
    _btn_pgn = new QPushButton(group);
    connect(_btn_pgn, &QPushButton::clicked, this, &ElskoGUI::_load_engines_pgn);
    _btn_csv = new QPushButton(group);
    connect(_btn_csv, &QPushButton::clicked, this, &ElskoGUI::_load_anchors_csv);
    _btn_save_csv = new QPushButton(group);
    connect(_btn_save_csv, &QPushButton::clicked, this, &ElskoGUI::_save_anchors);
    _btn_clr_anchors = new QPushButton(group);
    connect(_btn_clr_anchors, &QPushButton::clicked, this, &ElskoGUI::_clear_anchors);
    toolbar->addWidget(_btn_pgn);
    toolbar->addWidget(_btn_csv);
    toolbar->addWidget(_btn_save_csv);
    toolbar->addWidget(_btn_clr_anchors);
    toolbar->addStretch();
    layout->addLayout(toolbar);
    // Before the rows exist: each row sets its own texts as it is made.
    anchor_rows.clear();
    _retranslate_anchors();

    auto *scroll = new QScrollArea(group);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMaximumHeight(310);
    scroll->setStyleSheet(theme::anchorScrollAreaStyle());

    auto *inner = new QWidget(scroll);
    scroll->setWidget(inner);
    inner->setStyleSheet(theme::anchorListStyle());
    auto *rows = new QVBoxLayout(inner);
    rows->setSpacing(1);
    rows->setContentsMargins(4, 4, 4, 4);
    for (int i = 0; i < MAX_ANCHORS; ++i) {
        auto *row = new AnchorRow(i, inner);
        anchor_rows.append(row);
        rows->addWidget(row);
    }
    rows->addStretch();

    layout->addWidget(scroll);
    return group;
}

void ElskoGUI::_retranslate_anchors(int passes)
{
    if (passes & GroupTitle) _grp_anchors->setTitle(i18n::tr("grp_anchors"));
    if (passes & PanelTexts) {
        _btn_pgn->setText(i18n::tr(_loading_engines() ? "btn_pgn_engines_stop" : "btn_pgn_engines"));
        _btn_pgn->setToolTip(i18n::tr("tip_pgn_engines"));
        _btn_csv->setText(i18n::tr("btn_load_csv"));
        _btn_save_csv->setText(i18n::tr("btn_save_csv"));
        _btn_clr_anchors->setText(i18n::tr("btn_clear_anchors"));
    }
    if (passes & DataTexts) {
        for (AnchorRow *row : anchor_rows) row->update_lang();
    }
}

void ElskoGUI::_clear_anchors()
{
    for (AnchorRow *row : anchor_rows) row->clear();
}

QList<int> ElskoGUI::_ticked_without_anchor() const
{
    QList<int> rows;
    for (int i = 0; i < int(anchor_rows.size()); ++i) {
        const AnchorRow *row = anchor_rows.at(i);
        if (row->chk->isChecked() && !row->get_anchor()) rows.append(i + 1);
    }
    return rows;
}

AnchorList ElskoGUI::_get_anchors() const
{
    AnchorList anchors;
    for (const AnchorRow *row : anchor_rows) {
        if (const std::optional<Anchor> anchor = row->get_anchor()) anchors.append(*anchor);
    }
    return anchors;
}
