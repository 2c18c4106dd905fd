// The results group: the ranking table and its count label, and how a ranking fills them.
#include "results/resultspanel.h"

#include "common/novalue.h"
#include "i18n/catalogue.h"
#include "results/countlabel.h"
#include "results/numericitem.h"
#include "results/rankingcolumns.h"
#include "results/rankingrecord.h"
#include "results/resultcells.h"
#include "results/resultstablewidget.h"
#include "ui/theme.h"

#include <QBrush>
#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

ResultsPanel::ResultsPanel(QWidget *parent)
    : QGroupBox(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 10, 6, 6);

    auto *bar = new QHBoxLayout();
    count = new CountLabel(novalue::TEXT, this);
    count->setStyleSheet(theme::countLabelStyle());
    copyButton = new QPushButton(this);
    saveButton = new QPushButton(this);
    bar->addWidget(count);
    bar->addStretch();
    bar->addWidget(copyButton);
    bar->addWidget(saveButton);
    headToHeadButton = new QPushButton(this);
    headToHeadButton->setObjectName(QStringLiteral("h2h_btn"));
    bar->addWidget(headToHeadButton);
    layout->addLayout(bar);

    // Its fit-to-contents columns measure every row, so a wide rank far down is never cut.
    table = new ResultsTableWidget(0, ranking::COLUMN_COUNT, this);
    QHeaderView *header = table->horizontalHeader();
    for (int c = 0; c < ranking::COLUMN_COUNT; ++c) {
        const bool stretch = c == ranking::index(ranking::Column::Engine);
        header->setSectionResizeMode(c, stretch ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
    }
    table->verticalHeader()->hide();
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setAlternatingRowColors(false);
    // Turning sorting on re-sorts by the indicator first; starting it on Elo, descending, makes the first
    // display's re-sort keep the rating text's order among equal Elos (Qt's own start, the rank column
    // descending, would list them in reverse).
    header->setSortIndicator(ranking::index(ranking::Column::Elo), Qt::DescendingOrder);
    table->setSortingEnabled(true);
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    // At the first size of 900 by 780 the anchor list would otherwise leave the ranking a single row;
    // the anchor list scrolls, so the table keeps room for its header and a few rows.
    table->setMinimumHeight(150);
    layout->addWidget(table);
    retranslate(textpass::AllTexts, 0);
}

void ResultsPanel::retranslate(int passes, int counted)
{
    if (passes & textpass::GroupTitle) setTitle(i18n::tr("grp_results"));
    if (passes & textpass::PanelTexts) {
        copyButton->setText(i18n::tr("btn_copy_cmd"));
        copyButton->setToolTip(i18n::tr("tip_copy_cmd"));
        saveButton->setText(i18n::tr("btn_save_results"));
        headToHeadButton->setText(i18n::tr("btn_h2h"));
        headToHeadButton->setToolTip(i18n::tr("tip_h2h"));
        table->setHorizontalHeaderLabels(resultcells::headerTexts());
    }
    if ((passes & textpass::DataTexts) && counted > 0) count->setText(i18n::tr("lbl_classified", {{"n", counted}}));
}

void ResultsPanel::showRecords(const QList<ResultRecord> &records, const ratingtext::Notes &notes)
{
    using resultcells::Background;
    using resultcells::Foreground;
    const auto backgroundBrush = [](Background b) { return QBrush(QColor(resultcells::backgroundColour(b))); };
    const QBrush backgrounds[] = {backgroundBrush(Background::Top3), backgroundBrush(Background::Odd),
                                  backgroundBrush(Background::Even)};
    const QBrush foregrounds[] = {QBrush(QColor(theme::GOLD)), QBrush(QColor(theme::FG)), QBrush(QColor(theme::FGDIM))};

    QList<RankingRecord> ranked;
    ranked.reserve(records.size());
    for (const ResultRecord &record : records) ranked.append(ranking::recordOf(record, notes));
    table->beginRanking(std::move(ranked));

    // Rows must not move while they are filled; repainting waits for the last one.
    table->setSortingEnabled(false);
    table->setUpdatesEnabled(false);
    const int n = int(records.size());
    table->setRowCount(0);
    table->setRowCount(n);
    for (int i = 0; i < n; ++i) {
        const resultcells::Row row = resultcells::rowFor(records.at(i), i);
        const QBrush &background = backgrounds[int(row.background)];
        for (int c = 0; c < ranking::COLUMN_COUNT; ++c) {
            const resultcells::Cell &cell = row.cells[size_t(c)];
            auto *item = new NumericItem(cell.text);
            item->setData(Qt::UserRole, cell.key);
            item->setTextAlignment(cell.alignment);
            item->setBackground(background);
            item->setForeground(foregrounds[int(cell.foreground)]);
            if (c == ranking::index(ranking::Column::Engine)) item->setData(ResultsTableWidget::RecordRole, i);
            table->setItem(i, c, item);
        }
    }
    // Turning sorting on re-sorts by the previous indicator first; the stable Elo sort keeps that order
    // among equal Elos.
    table->setSortingEnabled(true);
    table->sortItems(ranking::index(ranking::Column::Elo), Qt::DescendingOrder);
    table->setUpdatesEnabled(true);

    count->setText(i18n::tr("lbl_classified", {{"n", n}}));
    table->endRanking();
}

void ResultsPanel::clear()
{
    table->clearRanking();
    count->setText(novalue::TEXT);
}
