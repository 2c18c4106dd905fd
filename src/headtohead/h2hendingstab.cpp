// The endings tab: its table filled from the report made on a worker, a cell's games in its tooltip and
// on the clipboard, the summary line and the openings that decided pairs.
#include "headtohead/h2hendingstab.h"

#include "common/novalue.h"
#include "i18n/catalogue.h"
#include "results/numericitem.h"
#include "ui/theme.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

using headtohead::EndingColumn;
using headtohead::EndingsColumn;

constexpr int ROW_ROLE = Qt::UserRole + 1; // the report's row of an item, whatever the order shown

constexpr const char *kColumnKeys[] = {"col_engine",       "col_end_games",    "col_end_time",   "col_end_illegal",
                                       "col_end_crash",    "col_end_stalled",  "col_end_other",  "col_end_adj_win",
                                       "col_end_adj_loss", "col_end_adj_draw", "col_end_normal", "col_end_moves"};
static_assert(std::size(kColumnKeys) == size_t(EndingsColumn::Count), "a heading per column");

constexpr const char *kSummaryKeys[] = {"end_n_time", "end_n_illegal", "end_n_crash", "end_n_stalled", "end_n_other"};

QString text(std::string_view bytes) { return headtohead::bytesText(bytes); }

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
    h2h_endings_games_csv = new QPushButton(this);
    h2h_endings_games_csv->setObjectName(QStringLiteral("h2h_endings_games_csv"));
    top->addWidget(h2h_endings_summary, 1);
    top->addWidget(h2h_endings_games_csv);
    layout->addLayout(top);

    h2h_endings = new QTableWidget(0, int(EndingsColumn::Count), this);
    h2h_endings->setObjectName(QStringLiteral("h2h_endings"));
    h2h_endings->setEditTriggers(QAbstractItemView::NoEditTriggers);
    h2h_endings->setSelectionMode(QAbstractItemView::SingleSelection);
    h2h_endings->setSelectionBehavior(QAbstractItemView::SelectItems);
    h2h_endings->verticalHeader()->hide();
    // The crosstable's order until a heading is clicked; sorted by that column from then on.
    h2h_endings->horizontalHeader()->setSectionsClickable(true);
    h2h_endings->horizontalHeader()->setSortIndicatorShown(true);
    h2h_endings->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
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
    connect(h2h_endings, &QTableWidget::itemActivated, this, &HeadToHeadEndingsTab::copyCell);
    connect(h2h_endings->horizontalHeader(), &QHeaderView::sectionClicked, this, [this] {
        if (!h2h_endings->isSortingEnabled()) h2h_endings->setSortingEnabled(true);
    });
    connect(h2h_endings_games_csv, &QPushButton::clicked, this, &HeadToHeadEndingsTab::saveGamesRequested);
    retranslate();
}

void HeadToHeadEndingsTab::setGames(std::shared_ptr<const headtohead::Tally> games, const QStringList &names)
{
    if (!games) return;
    h2h_endings_summary->setText(i18n::tr("lbl_end_computing"));
    job.start([games = std::move(games),
               names](const BackgroundJob::Stop &stop) { return headtohead::endingsReport(games, names, &stop); },
              [this](headtohead::EndingsReport report) { take(std::move(report)); });
}

void HeadToHeadEndingsTab::stop()
{
    if (!job.active()) return;
    job.stop();
    updateSummary();
}

void HeadToHeadEndingsTab::take(headtohead::EndingsReport report)
{
    shown = std::move(report);
    fill();
}

QString HeadToHeadEndingsTab::tooltipOf(const headtohead::EndingsRow &row, EndingColumn column) const
{
    const std::vector<int> &games = row.games[size_t(column)];
    QStringList lines;
    const headtohead::Tally &tally = *shown->tally;
    for (size_t i = 0; i < games.size() && i < size_t(TOOLTIP_GAMES); ++i) {
        const headtohead::EndedGame &game = shown->game(games[i]);
        const bool white = game.white == row.id;
        const int opponent = white ? game.black : game.white;
        lines << i18n::tr("tip_end_game", {{"n", game.number},
                                           {"opponent", opponent >= 0 ? tally.names().at(opponent) : QString()},
                                           {"colour", i18n::tr(white ? "end_white" : "end_black")},
                                           {"round", text(tally.endings.round(game))},
                                           {"words", text(tally.endings.words(game))}});
    }
    if (games.size() > size_t(TOOLTIP_GAMES))
        lines << i18n::tr("tip_end_more", {{"n", qint64(games.size()) - TOOLTIP_GAMES}});
    lines << i18n::tr("tip_end_copy");
    return lines.join(u'\n');
}

void HeadToHeadEndingsTab::fill()
{
    const bool sorted = h2h_endings->isSortingEnabled();
    h2h_endings->setSortingEnabled(false);
    h2h_endings->clearContents();
    h2h_endings->setRowCount(shown ? int(shown->rows.size()) : 0);
    if (shown) {
        for (int r = 0; r < int(shown->rows.size()); ++r) {
            const headtohead::EndingsRow &row = shown->rows[size_t(r)];
            auto *name = new QTableWidgetItem(row.name);
            name->setData(ROW_ROLE, r);
            h2h_endings->setItem(r, int(EndingsColumn::Engine), name);
            const auto put = [&](EndingsColumn c, QTableWidgetItem *item) {
                item->setData(ROW_ROLE, r);
                h2h_endings->setItem(r, int(c), item);
            };
            put(EndingsColumn::Games, numberItem(double(row.counts.games), QString::number(row.counts.games)));
            for (int c = int(EndingsColumn::TimeLoss); c <= int(EndingsColumn::AdjudicatedDraw); ++c) {
                const EndingColumn ending = headtohead::endingOfColumn(EndingsColumn(c));
                const qint64 n = row.counts.counts[size_t(ending)];
                QTableWidgetItem *item = numberItem(double(n), QString::number(n));
                if (n > 0) {
                    if (headtohead::isAbnormal(ending)) item->setForeground(QColor(theme::WARN));
                    item->setToolTip(tooltipOf(row, ending));
                }
                put(EndingsColumn(c), item);
            }
            put(EndingsColumn::Normal, numberItem(double(row.counts.normal), QString::number(row.counts.normal)));
            put(EndingsColumn::AverageMoves,
                row.counts.timed > 0 ? numberItem(row.counts.averageMoves(), headtohead::averageMovesText(row.counts))
                                     : numberItem(-1, novalue::TEXT));
        }
    }
    if (sorted) h2h_endings->setSortingEnabled(true);
    h2h_endings->resizeColumnsToContents();
    fillOpenings();
    updateSummary();
}

void HeadToHeadEndingsTab::fillOpenings()
{
    h2h_openings->clearContents();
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

void HeadToHeadEndingsTab::copyCell(QTableWidgetItem *item)
{
    if (!shown || !item) return;
    const EndingColumn column = headtohead::endingOfColumn(EndingsColumn(item->column()));
    if (column == EndingColumn::None) return;
    const headtohead::EndingsRow &row = shown->rows[size_t(item->data(ROW_ROLE).toInt())];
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
    QStringList headings;
    for (const char *key : kColumnKeys) headings << i18n::tr(key);
    h2h_endings->setHorizontalHeaderLabels(headings);
    h2h_openings->setHorizontalHeaderLabels(
        {i18n::tr("col_open_start"), i18n::tr("col_open_pairs"), i18n::tr("col_open_colour")});
    h2h_endings_games_csv->setText(i18n::tr("btn_end_games_csv"));
    h2h_endings_games_csv->setAccessibleName(h2h_endings_games_csv->text());
    h2h_endings->setAccessibleName(i18n::tr("tab_h2h_endings"));
    h2h_openings->setAccessibleName(i18n::tr("col_open_start"));
    // The tooltips and the summary are in the language too.
    if (shown) fill();
}
