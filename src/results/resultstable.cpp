// The results group: the ranking table and its count label; showing, clearing and loading a rating text.
#include "app/elskogui.h"
#include "app/theme.h"
#include "common/novalue.h"
#include "common/paths.h"
#include "common/textfile.h"
#include "i18n/catalogue.h"
#include "results/countlabel.h"
#include "results/numericitem.h"
#include "results/rankingcolumns.h"
#include "results/rankingrecord.h"
#include "results/resultcells.h"
#include "results/resultstablewidget.h"

#include <QBrush>
#include <QColor>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

QGroupBox *ElskoGUI::_build_results()
{
    auto *group = new QGroupBox(centralWidget());
    _grp_results = group;
    auto *layout = new QVBoxLayout(group);
    layout->setContentsMargins(6, 10, 6, 6);

    auto *bar = new QHBoxLayout();
    lbl_count = new CountLabel(novalue::TEXT, group);
    lbl_count->setStyleSheet(theme::countLabelStyle());
    _btn_copy = new QPushButton(group);
    connect(_btn_copy, &QPushButton::clicked, this, &ElskoGUI::_copy_cmd);
    _btn_save_res = new QPushButton(group);
    connect(_btn_save_res, &QPushButton::clicked, this, &ElskoGUI::_save_results);
    bar->addWidget(lbl_count);
    bar->addStretch();
    bar->addWidget(_btn_copy);
    bar->addWidget(_btn_save_res);
    _btn_h2h = new QPushButton(group);
    _btn_h2h->setObjectName(QStringLiteral("h2h_btn"));
    bar->addWidget(_btn_h2h);
    layout->addLayout(bar);

    // Its fit-to-contents columns measure every row, so a wide rank far down is never cut.
    table = new ResultsTableWidget(0, ranking::COLUMN_COUNT, group);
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
    connect(table, &QWidget::customContextMenuRequested, this, &ElskoGUI::_table_context_menu);
    // At the first size of 900 by 780 the anchor list would otherwise leave the ranking a single row;
    // the anchor list scrolls, so the table keeps room for its header and a few rows.
    table->setMinimumHeight(150);
    layout->addWidget(table);
    _retranslate_results();
    return group;
}

void ElskoGUI::_retranslate_results(int passes)
{
    if (passes & GroupTitle) _grp_results->setTitle(i18n::tr("grp_results"));
    if (passes & PanelTexts) {
        _btn_copy->setText(i18n::tr("btn_copy_cmd"));
        _btn_copy->setToolTip(i18n::tr("tip_copy_cmd"));
        _btn_save_res->setText(i18n::tr("btn_save_results"));
        _btn_h2h->setText(i18n::tr("btn_h2h"));
        _btn_h2h->setToolTip(i18n::tr("tip_h2h"));
        table->setHorizontalHeaderLabels(resultcells::headerTexts());
    }
    // "—" stays while no result is counted.
    if ((passes & DataTexts) && _last_n_results > 0)
        lbl_count->setText(i18n::tr("lbl_classified", {{"n", _last_n_results}}));
}

QList<ResultRecord> ElskoGUI::_parse_txt(const QString &text) const { return ratingtext::parse(text); }

std::optional<double> ElskoGUI::_compute_error(double pts, qint64 played)
{
    return ratingtext::computeError(pts, played);
}

void ElskoGUI::_display(const QString &text) { _display_records(_parse_txt(text), ratingtext::notes(text)); }

void ElskoGUI::_display_records(const QList<ResultRecord> &records, const ratingtext::Notes &notes)
{
    if (records.isEmpty()) {
        console->appendPlain(i18n::tr("console_no_result"));
        return;
    }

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
    const int count = int(records.size());
    table->setRowCount(0);
    table->setRowCount(count);
    for (int i = 0; i < count; ++i) {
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

    _last_n_results = count;
    lbl_count->setText(i18n::tr("lbl_classified", {{"n", count}}));
    table->endRanking();
}

void ElskoGUI::_clear_results()
{
    table->clearRanking();
    console->dropQueued();
    console->clear();
    lbl_count->setText(novalue::TEXT);
    _last_n_results = 0;
    status->showMessage(i18n::tr("status_cleared"));
}

void ElskoGUI::_load_result_file()
{
    const QString dir = _field_dir(QStringLiteral("pgn"));
    const QString path = dialogs().openFileName(this, i18n::tr("dlg_load_result"), dir, i18n::tr("filt_txt"));
    if (path.isEmpty()) return;

    const textfile::ReadResult read = textfile::readWhole(path, textfile::READ_LIMIT);
    if (read.tooLarge) {
        dialogs().message(this, Dialogs::Box::Warning, i18n::tr("dlg_too_large"), read.error);
        return;
    }
    if (!read.ok()) {
        dialogs().message(this, Dialogs::Box::Critical, i18n::tr("dlg_read_err"), read.error);
        return;
    }
    if (_engines.isEmpty()) _load_from_rating_file(path);
    _display(read.text);
    _fle.value(QStringLiteral("out_txt"))->setText(path);
    status->showMessage(i18n::tr("status_res_loaded", {{"file", paths::baseName(path)}, {"n", table->rowCount()}}));
}
