// The endings tab: the report made on a worker with its progress shown, its table's cells copied to the
// clipboard, the summary line and the openings that decided pairs.
#include "headtohead/h2hendingstab.h"

#include "headtohead/h2hcolumns.h"
#include "i18n/catalogue.h"
#include "results/numericitem.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

// A report and its columns' widths, from the worker.
struct HeadToHeadEndingsTab::Built {
    std::shared_ptr<const headtohead::EndingsReport> report;
    std::vector<int> widest;
};

namespace {

using headtohead::EndingColumn;
using headtohead::EndingsColumn;

constexpr const char *kSummaryKeys[] = {"end_n_time", "end_n_illegal", "end_n_crash", "end_n_stalled", "end_n_other"};

QTableWidgetItem *numberItem(double value, const QString &text)
{
    auto *item = new NumericItem(text);
    item->setData(Qt::UserRole, value);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

} // namespace

HeadToHeadEndingsTab::HeadToHeadEndingsTab(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("h2h_endings_tab"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 0);
    auto *top = new QHBoxLayout();
    h2h_endings_summary = new QLabel(this);
    h2h_endings_summary->setObjectName(QStringLiteral("h2h_endings_summary"));
    h2h_endings_summary->setWordWrap(true);
    h2h_endings_progress = new QProgressBar(this);
    h2h_endings_progress->setObjectName(QStringLiteral("h2h_endings_progress"));
    h2h_endings_progress->setRange(0, headtohead::PROGRESS_WHOLE);
    h2h_endings_progress->setTextVisible(false);
    h2h_endings_progress->setMaximumWidth(160);
    // Its place stays when hidden, so that the button does not jump when a report starts or ends.
    QSizePolicy keep = h2h_endings_progress->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    h2h_endings_progress->setSizePolicy(keep);
    h2h_endings_progress->hide();
    progressTimer = new QTimer(this);
    progressTimer->setInterval(50);
    h2h_endings_games_csv = new QPushButton(this);
    h2h_endings_games_csv->setObjectName(QStringLiteral("h2h_endings_games_csv"));
    top->addWidget(h2h_endings_summary, 1);
    top->addWidget(h2h_endings_progress);
    top->addWidget(h2h_endings_games_csv);
    layout->addLayout(top);

    endingsModel = new HeadToHeadEndingsModel(this);
    h2h_endings = new QTableView(this);
    h2h_endings->setObjectName(QStringLiteral("h2h_endings"));
    h2h_endings->setModel(endingsModel);
    h2h_endings->setEditTriggers(QAbstractItemView::NoEditTriggers);
    h2h_endings->setSelectionMode(QAbstractItemView::SingleSelection);
    h2h_endings->setSelectionBehavior(QAbstractItemView::SelectItems);
    h2h_endings->setWordWrap(false);
    h2h_endings->verticalHeader()->hide();
    // The crosstable's order until a heading is clicked; sorted by that column from then on, a new report too.
    h2h_endings->horizontalHeader()->setSectionsClickable(true);
    h2h_endings->horizontalHeader()->setSortIndicatorShown(true);
    h2h_endings->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    h2h_endings->setSortingEnabled(true);
    layout->addWidget(h2h_endings, 3);

    h2h_endings_pairs = new QLabel(this);
    h2h_endings_pairs->setObjectName(QStringLiteral("h2h_endings_pairs"));
    h2h_endings_pairs->setWordWrap(true);
    layout->addWidget(h2h_endings_pairs);
    h2h_openings = new QTableWidget(0, 3, this);
    h2h_openings->setObjectName(QStringLiteral("h2h_openings"));
    h2h_openings->setEditTriggers(QAbstractItemView::NoEditTriggers);
    h2h_openings->verticalHeader()->hide();
    h2h_openings->horizontalHeader()->setStretchLastSection(false);
    layout->addWidget(h2h_openings, 1);

    // Enter and a double-click both activate a cell.
    connect(h2h_endings, &QAbstractItemView::activated, this, &HeadToHeadEndingsTab::copyCell);
    connect(h2h_endings_games_csv, &QPushButton::clicked, this, &HeadToHeadEndingsTab::saveGamesRequested);
    connect(progressTimer, &QTimer::timeout, this, &HeadToHeadEndingsTab::showProgress);
    retranslate();
}

void HeadToHeadEndingsTab::setGames(std::shared_ptr<const headtohead::Tally> games, const QStringList &names)
{
    if (!games) return;
    askedGames = std::move(games);
    askedNames = names;
    start();
}

void HeadToHeadEndingsTab::start()
{
    progress = std::make_shared<std::atomic<int>>(0);
    h2h_endings_summary->setText(i18n::tr("lbl_end_computing"));
    h2h_endings_progress->setValue(0);
    h2h_endings_progress->show();
    progressTimer->start();
    // The style sheet's font, which the view takes once polished, is the one its cells are shown in.
    h2h_endings->ensurePolished();
    job.start(
        [games = askedGames, names = askedNames, progress = progress,
         font = h2h_endings->font()](const BackgroundJob::Stop &stop) {
            Built built;
            // Built whole here and never changed after: the model and the exports share it as it is.
            built.report = std::make_shared<const headtohead::EndingsReport>(
                headtohead::endingsReport(games, names, &stop, progress.get()));
            if (!stop) built.widest = HeadToHeadEndingsModel::measureColumns(*built.report, font);
            return built;
        },
        [this](Built built) { take(std::move(built)); });
}

void HeadToHeadEndingsTab::stop()
{
    if (!job.active()) return;
    job.stop();
    hideProgress();
    updateSummary();
}

void HeadToHeadEndingsTab::resume()
{
    if (askedGames && !job.active()) start();
}

void HeadToHeadEndingsTab::take(Built built)
{
    askedGames.reset();
    askedNames.clear();
    hideProgress();
    widest = std::move(built.widest);
    // The report replaced is often the last owner of the games before (the window lets go of its own):
    // freed on a worker, a large field's would hold the GUI thread.
    std::shared_ptr<const headtohead::EndingsReport> before = endingsModel->report();
    // The model is reset: the current cell, which Enter copies, is found again on its engine and column.
    QString currentEngine;
    int currentColumn = -1;
    bool currentSelected = false;
    const QModelIndex current = h2h_endings->currentIndex();
    if (current.isValid()) {
        currentEngine = endingsModel->rowAt(current.row()).name;
        currentColumn = current.column();
        currentSelected = h2h_endings->selectionModel()->isSelected(current);
    }
    endingsModel->setReport(std::move(built.report));
    for (int r = 0; currentColumn >= 0 && r < endingsModel->rowCount(); ++r) {
        if (endingsModel->rowAt(r).name != currentEngine) continue;
        h2h_endings->selectionModel()->setCurrentIndex(endingsModel->index(r, currentColumn),
                                                       currentSelected ? QItemSelectionModel::ClearAndSelect
                                                                       : QItemSelectionModel::NoUpdate);
        break;
    }
    fitColumns();
    fillOpenings();
    updateSummary();
    if (before) releaseOnPool(std::move(before));
}

void HeadToHeadEndingsTab::hideProgress()
{
    progressTimer->stop();
    h2h_endings_progress->hide();
    progress.reset();
}

void HeadToHeadEndingsTab::showProgress()
{
    if (progress) h2h_endings_progress->setValue(progress->load(std::memory_order_relaxed));
}

void HeadToHeadEndingsTab::fitColumns()
{
    // Each column as wide as its widest cell, measured on the worker, or its heading; a long name is cut
    // as in the crosstable.
    QHeaderView *header = h2h_endings->horizontalHeader();
    for (int c = 0; c < int(widest.size()) && c < header->count(); ++c) {
        const int heading = header->sectionSizeHint(c);
        int width = widest[size_t(c)] + headtohead::ColumnFit::PAD;
        if (c == int(EndingsColumn::Engine)) width = std::min(width, headtohead::ColumnFit::NAME_MOST);
        header->resizeSection(c, std::max(width, heading));
    }
}

void HeadToHeadEndingsTab::fillOpenings()
{
    h2h_openings->clearContents();
    const std::shared_ptr<const headtohead::EndingsReport> &shown = report();
    if (!shown) {
        h2h_openings->setRowCount(0);
        h2h_endings_pairs->clear();
        return;
    }
    const headtohead::OpeningStats &stats = shown->openings;
    h2h_endings_pairs->setText(i18n::tr("lbl_end_pairs", {{"pairs", stats.pairs},
                                                          {"white", stats.whiteTwice},
                                                          {"black", stats.blackTwice},
                                                          {"engine", stats.engineTwice}}));
    h2h_openings->setRowCount(int(stats.byColour.size()));
    for (int r = 0; r < int(stats.byColour.size()); ++r) {
        const headtohead::OpeningCount &count = stats.byColour[size_t(r)];
        h2h_openings->setItem(r, 0, new QTableWidgetItem(shown->openingText(count.opening)));
        h2h_openings->setItem(r, 1, numberItem(double(count.pairs), QString::number(count.pairs)));
        h2h_openings->setItem(r, 2, numberItem(double(count.byColour), QString::number(count.byColour)));
    }
    h2h_openings->resizeColumnsToContents();
    // Set after the window names its views by their tab.
    h2h_openings->setAccessibleName(i18n::tr("col_open_start"));
}

void HeadToHeadEndingsTab::updateSummary()
{
    const std::shared_ptr<const headtohead::EndingsReport> &shown = report();
    if (!shown) {
        h2h_endings_summary->clear();
        return;
    }
    QStringList kinds;
    for (size_t k = 0; k < shown->abnormalGames.size(); ++k)
        if (shown->abnormalGames[k] > 0) kinds << i18n::tr(kSummaryKeys[k], {{"n", shown->abnormalGames[k]}});
    h2h_endings_summary->setText(kinds.isEmpty()
                                     ? i18n::tr("lbl_end_none")
                                     : i18n::tr("lbl_end_summary", {{"n", shown->enginesAbnormal},
                                                                    {"names", kinds.join(QStringLiteral(", "))}}));
    h2h_endings_summary->setAccessibleName(h2h_endings_summary->text());
    h2h_endings_pairs->setAccessibleName(h2h_endings_pairs->text());
}

void HeadToHeadEndingsTab::copyCell(const QModelIndex &index)
{
    const std::shared_ptr<const headtohead::EndingsReport> &shown = report();
    if (!shown || !index.isValid()) return;
    const EndingColumn column = headtohead::endingOfColumn(EndingsColumn(index.column()));
    if (column == EndingColumn::None) return;
    const headtohead::EndingsRow &row = endingsModel->rowAt(index.row());
    const std::vector<int> &games = row.games[size_t(column)];
    if (games.empty()) return;
    QStringList lines;
    for (int place : games) {
        const headtohead::EndedGame &game = shown->game(place);
        const int opponent = game.white == row.id ? game.black : game.white;
        lines << QString::number(game.number) + u'\t' +
                     (opponent >= 0 ? shown->tally->names().at(opponent) : QString());
    }
    QApplication::clipboard()->setText(lines.join(u'\n') + u'\n');
    emit copied(i18n::tr("status_end_copied", {{"n", qint64(games.size())}}));
}

void HeadToHeadEndingsTab::retranslate()
{
    endingsModel->retranslate();
    h2h_openings->setHorizontalHeaderLabels(
        {i18n::tr("col_open_start"), i18n::tr("col_open_pairs"), i18n::tr("col_open_colour")});
    h2h_endings_games_csv->setText(i18n::tr("btn_end_games_csv"));
    h2h_endings_games_csv->setAccessibleName(h2h_endings_games_csv->text());
    h2h_endings->setAccessibleName(i18n::tr("tab_h2h_endings"));
    h2h_openings->setAccessibleName(i18n::tr("col_open_start"));
    h2h_endings_progress->setAccessibleName(i18n::tr("lbl_end_computing"));
    // The summary and the pairs' line are in the language too; a report being made keeps saying so.
    if (report()) {
        fitColumns();
        fillOpenings();
    }
    if (computing())
        h2h_endings_summary->setText(i18n::tr("lbl_end_computing"));
    else
        updateSummary();
}
