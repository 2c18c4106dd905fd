// The endings table's model: cells, colours and tooltips read from the report when asked, and the sort.
#include "headtohead/h2hendingsmodel.h"

#include "common/codepoint.h"
#include "common/novalue.h"
#include "i18n/catalogue.h"
#include "ui/theme.h"

#include <QBrush>
#include <QColor>
#include <QFontMetrics>
#include <QHash>

#include <algorithm>
#include <iterator>
#include <numeric>

namespace {

using headtohead::EndingColumn;
using headtohead::EndingsColumn;
using headtohead::EndingsRow;

// In the order of EndingsColumn, since a key's place here becomes its heading's section number.
// The assertion below catches a missing key but not two swapped ones.
constexpr const char *kColumnKeys[] = {"col_engine",       "col_end_games",    "col_end_time",   "col_end_illegal",
                                       "col_end_crash",    "col_end_stalled",  "col_end_other",  "col_end_adj_win",
                                       "col_end_adj_loss", "col_end_adj_draw", "col_end_normal", "col_end_moves"};
static_assert(std::size(kColumnKeys) == size_t(EndingsColumn::Count), "a heading per column");

// The games counted in a column of counts.
qint64 countOf(const EndingsRow &row, EndingsColumn column)
{
    // Games and Normal have fields of their own outside the per-ending array, so they are answered
    // first. A column that stands for no ending counts 0 and None is never used as an index.
    if (column == EndingsColumn::Games) return row.counts.games;
    if (column == EndingsColumn::Normal) return row.counts.normal;
    const EndingColumn ending = headtohead::endingOfColumn(column);
    return ending == EndingColumn::None ? 0 : row.counts.counts[size_t(ending)];
}

// A number column's sort key: its count, or the average, -1 for an average of no game.
double numberOf(const EndingsRow &row, EndingsColumn column)
{
    // The check also keeps averageMoves() from being asked about a row with no timed game. Such
    // rows get -1 and so sort below an average of 0.
    if (column == EndingsColumn::AverageMoves) return row.counts.timed > 0 ? row.counts.averageMoves() : -1.0;
    return double(countOf(row, column));
}

// The 0 for None lets data() ask about whatever column it is given, with no check of its own.
qint64 gamesIn(const EndingsRow &row, EndingColumn ending)
{
    return ending == EndingColumn::None ? 0 : row.counts.counts[size_t(ending)];
}

} // namespace

HeadToHeadEndingsModel::HeadToHeadEndingsModel(QObject *parent)
    : QAbstractTableModel(parent)
{
    for (const char *key : kColumnKeys) headings << i18n::tr(key);
}

void HeadToHeadEndingsModel::setReport(std::shared_ptr<const headtohead::EndingsReport> report)
{
    // The order is rebuilt inside the reset because reportRow() reads it: one left from a longer
    // report would point past the new rows. The sort column and direction are kept, so applySort()
    // sorts the new report the same way.
    beginResetModel();
    shown = std::move(report);
    applySort();
    endResetModel();
}

const EndingsRow &HeadToHeadEndingsModel::rowAt(int displayRow) const
{
    // Unchecked: a report must be set and displayRow must lie below rowCount(). The reference
    // points into the report, so copy what is needed from it before setReport() can let that
    // report go.
    return shown->rows[size_t(reportRow(displayRow))];
}

void HeadToHeadEndingsModel::retranslate()
{
    headings.clear();
    for (const char *key : kColumnKeys) headings << i18n::tr(key);
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    // Tooltips are made on request, so telling the views to ask again is enough. Without rows
    // there is no last cell to name.
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::ToolTipRole});
}

std::vector<int> HeadToHeadEndingsModel::measureColumns(const headtohead::EndingsReport &report, const QFont &font)
{
    const QFontMetrics metrics(font);
    std::vector<int> widest(size_t(EndingsColumn::Count), 0);
    // The counts repeat from row to row: each text is measured once.
    QHash<QString, int> widths;
    const auto note = [&](int column, const QString &text) {
        auto it = widths.constFind(text);
        if (it == widths.cend()) it = widths.insert(text, metrics.horizontalAdvance(text));
        widest[size_t(column)] = std::max(widest[size_t(column)], *it);
    };
    for (const EndingsRow &row : report.rows) {
        widest[0] = std::max(widest[0], metrics.horizontalAdvance(row.name));
        // Relies on the enum's order: a column of counts placed outside the span from Games to
        // just before AverageMoves would not be measured.
        for (int c = int(EndingsColumn::Games); c < int(EndingsColumn::AverageMoves); ++c)
            note(c, QString::number(countOf(row, EndingsColumn(c))));
        // The same choice of text as the display role in data(); the two must stay alike or the
        // column is sized for a text it does not show.
        note(int(EndingsColumn::AverageMoves),
             row.counts.timed > 0 ? headtohead::averageMovesText(row.counts) : novalue::TEXT);
    }
    return widest;
}

int HeadToHeadEndingsModel::rowCount(const QModelIndex &parent) const
{
    // The cells of a table have no children, so a valid parent has no rows.
    return parent.isValid() || !shown ? 0 : int(shown->rows.size());
}

int HeadToHeadEndingsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(EndingsColumn::Count);
}

QVariant HeadToHeadEndingsModel::data(const QModelIndex &index, int role) const
{
    if (!shown || !index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
    const EndingsRow &row = rowAt(index.row());
    const auto column = EndingsColumn(index.column());
    const EndingColumn ending = headtohead::endingOfColumn(column);
    switch (role) {
    case Qt::DisplayRole:
        if (column == EndingsColumn::Engine) return row.name;
        if (column == EndingsColumn::AverageMoves)
            return row.counts.timed > 0 ? headtohead::averageMovesText(row.counts) : novalue::TEXT;
        return QString::number(countOf(row, column));
    case SortRole:
        if (column == EndingsColumn::Engine) return row.name;
        return numberOf(row, column);
    case Qt::TextAlignmentRole:
        if (column == EndingsColumn::Engine) return {};
        return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    case Qt::ForegroundRole:
        // A zero in a warning column stays plain. The count is tested first, so isAbnormal() is
        // not asked about None.
        if (gamesIn(row, ending) > 0 && headtohead::isAbnormal(ending)) return QBrush(QColor(theme::WARN));
        return {};
    case Qt::ToolTipRole:
        if (gamesIn(row, ending) > 0) return tooltipOf(row, ending);
        return {};
    default: return {};
    }
}

QVariant HeadToHeadEndingsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= headings.size()) return {};
    if (role == Qt::DisplayRole) return headings.at(section);
    return {};
}

QString HeadToHeadEndingsModel::tooltipOf(const EndingsRow &row, EndingColumn column) const
{
    // Needs a real ending, not None, as it indexes the array; data() calls it only when gamesIn()
    // is above 0, which ensures that.
    const std::vector<int> &games = row.games[size_t(column)];
    QStringList lines;
    const headtohead::Tally &tally = *shown->tally;
    for (size_t i = 0; i < games.size() && i < size_t(TOOLTIP_GAMES); ++i) {
        const headtohead::EndedGame &game = shown->game(games[i]);
        // An engine that is not White in one of its row's games is taken as Black. An opponent
        // with a negative id has no entry in the names and is shown as an empty text.
        const bool white = game.white == row.id;
        const int opponent = white ? game.black : game.white;
        lines << i18n::tr("tip_end_game", {{"n", game.number},
                                           {"opponent", opponent >= 0 ? tally.names().at(opponent) : QString()},
                                           {"colour", i18n::tr(white ? "end_white" : "end_black")},
                                           {"round", headtohead::bytesText(tally.endings.round(game))},
                                           {"words", headtohead::bytesText(tally.endings.words(game))}});
    }
    // With 23 games, 20 are listed and this line gives 3; with exactly 20 it is left out.
    if (games.size() > size_t(TOOLTIP_GAMES))
        lines << i18n::tr("tip_end_more", {{"n", qint64(games.size()) - TOOLTIP_GAMES}});
    lines << i18n::tr("tip_end_copy");
    return lines.join(u'\n');
}

void HeadToHeadEndingsModel::sort(int column, Qt::SortOrder newOrder)
{
    // Leaves before the first signal, so that no layout change is announced and never finished. A
    // negative column passes on and restores the unsorted order.
    if (column >= columnCount()) return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The current cell and the selection stay on their engine's row.
    const QModelIndexList before = persistentIndexList();
    // Taken before applySort(), while reportRow() still answers by the old order.
    std::vector<int> reportRows;
    reportRows.reserve(size_t(before.size()));
    for (const QModelIndex &i : before) reportRows.push_back(reportRow(i.row()));
    sortColumn = std::max(column, -1);
    sortOrder = newOrder;
    applySort();
    // The inverse of the order: with an order of {2, 0, 1}, report row 2 is shown at 0, row 0 at 1
    // and row 1 at 2, so displayOf is {1, 2, 0}.
    std::vector<int> displayOf(static_cast<size_t>(rowCount()));
    for (int d = 0; d < rowCount(); ++d) displayOf[size_t(reportRow(d))] = d;
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i)
        after << index(displayOf[size_t(reportRows[size_t(i)])], before.at(i).column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void HeadToHeadEndingsModel::applySort()
{
    order.clear();
    // Leaves the order empty, which reportRow() takes as each row standing in its own place.
    if (!shown || sortColumn < 0) return;
    const std::vector<EndingsRow> &rows = shown->rows;
    order.resize(rows.size());
    std::iota(order.begin(), order.end(), 0);
    const bool descending = sortOrder == Qt::DescendingOrder;
    if (EndingsColumn(sortColumn) == EndingsColumn::Engine) {
        // Descending swaps the operands instead of reversing the result, so equal names keep their
        // order.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const QString &x = rows[size_t(a)].name, &y = rows[size_t(b)].name;
            return descending ? codepoint::less(y, x) : codepoint::less(x, y);
        });
        return;
    }
    // The keys once per row, not once per comparison.
    std::vector<double> keys(rows.size());
    for (size_t r = 0; r < rows.size(); ++r) keys[r] = numberOf(rows[r], EndingsColumn(sortColumn));
    // Swapped for descending too: keys 5, 3, 5 give rows 0, 2, 1, while reversing the ascending
    // order 1, 0, 2 would put row 2 before its equal, row 0.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return descending ? keys[size_t(b)] < keys[size_t(a)] : keys[size_t(a)] < keys[size_t(b)];
    });
}
