// Cell texts from the core; colours from the theme: stripes as in the ranking, dim diagonals, and the
// likelihoods at 95 % or more (gold) and 5 % or less (blue) set apart.
#include "headtohead/h2hmodels.h"

#include "common/codepoint.h"
#include "common/novalue.h"
#include "headtohead/h2hstats.h"
#include "i18n/catalogue.h"
#include "results/resultcells.h"
#include "results/resultsexport.h"
#include "ui/theme.h"

#include <QBrush>
#include <QColor>
#include <QMetaObject>

#include <algorithm>
#include <numeric>

namespace {
// The selection colours of the style sheet and those of the load button, on the likelihoods that decide.
const QColor kSureBackground(QStringLiteral("#2a2410"));
const QColor kUnlikelyBackground(QStringLiteral("#1e3050"));
const QColor kUnlikelyText(QStringLiteral("#a0c0e0"));
// Shown in a likelihood cell whose page has not come back yet.
const QString kPending = QStringLiteral("…");

// Sort keys: empty cells after every other, numbers before names (a column holds one kind).
bool keyLess(const QVariant &a, const QVariant &b)
{
    // Invalid keys do not get this far: applySort places them before it compares values.
    if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString)
        return codepoint::less(a.toString(), b.toString());
    return a.toDouble() < b.toDouble();
}
// A games count that is not the ranking's: the warm red of a warning, clear on both stripes.
const QColor kMismatchText(QStringLiteral("#e07a5f"));
} // namespace

HeadToHeadModel::HeadToHeadModel(Kind kind, QObject *parent)
    : QAbstractTableModel(parent)
    , kind(kind)
    , table(std::make_shared<headtohead::HeadToHead>())
{
}

// A page still computing holds its own table and stops as the job goes.
HeadToHeadModel::~HeadToHeadModel() = default;

void HeadToHeadModel::setTable(std::shared_ptr<const headtohead::HeadToHead> newTable)
{
    beginResetModel();
    table = std::move(newTable);
    headerTexts = kind == Kind::Crosstable ? table->crossHeaders() : table->losHeaders();
    opponentHeadings.clear();
    cache.clear();
    pageJob.stop();
    pageRows.clear();
    pageColumns.clear();
    askedRows.clear();
    askedColumns.clear();
    askedNew = false;
    order.clear();
    applySort();
    endResetModel();
}

void HeadToHeadModel::retranslate()
{
    headerTexts = kind == Kind::Crosstable ? table->crossHeaders() : table->losHeaders();
    if (!headerTexts.isEmpty()) emit headerDataChanged(Qt::Horizontal, 0, int(headerTexts.size()) - 1);
}

// The headings are in table order, not in shown order. setTable clears them, so they have to be
// set after it.
void HeadToHeadModel::setOpponentHeadings(const QStringList &headings)
{
    opponentHeadings = headings;
    if (!headerTexts.isEmpty()) emit headerDataChanged(Qt::Horizontal, 0, int(headerTexts.size()) - 1);
}

int HeadToHeadModel::fixedColumns() const
{
    return kind == Kind::Crosstable ? headtohead::HeadToHead::CROSS_FIXED : headtohead::HeadToHead::LOS_FIXED;
}

int HeadToHeadModel::tableColumn(int column) const
{
    const int fixed = fixedColumns();
    // Opponent columns follow the row order, which keeps the diagonal a diagonal after a sort.
    // With 3 fixed columns and the order 2, 0, 1, shown column 3 is table column 5.
    return column < fixed ? column : fixed + tableRow(column - fixed);
}

QStringList HeadToHeadModel::csvHeaders() const
{
    const QStringList all = kind == Kind::Crosstable ? table->crossCsvHeaders() : table->losCsvHeaders();
    // Counted from the CSV headers themselves, so the export need not have as many fixed columns
    // as the view.
    const int fixed = int(all.size()) - table->engineCount();
    QStringList texts = all.mid(0, fixed);
    for (int i = 0; i < table->engineCount(); ++i) texts << all.at(fixed + tableRow(i));
    return texts;
}

std::function<std::optional<double>(int, int)> HeadToHeadModel::exportedLikelihood() const
{
    // A solve per cell for every pair of thousands of engines is beyond an export: a large pool's cells
    // not computed yet stay empty.
    return [held = table, computed = cache](int row, int opponent) -> std::optional<double> {
        if (row == opponent) return std::nullopt;
        if (held->losIsCheap(row)) return held->los(row, opponent);
        // A pair that is not in the cache yields an empty value here and is not queued.
        return computed.value(headtohead::Tally::pairKey(row, opponent));
    };
}

HeadToHeadModel::CsvSource HeadToHeadModel::csvSource() const
{
    // Only the order and the likelihoods are taken here; the names' fields are made on the worker.
    const bool cross = kind == Kind::Crosstable;
    std::function<std::optional<double>(int, int)> known;
    if (!cross) known = exportedLikelihood();
    CsvSource source;
    // The lambda holds its own copies of the table pointer, the order and the likelihoods and does
    // not capture the model, so a new table or sort during the write does not change the output.
    // Record 0 is the header, and record i is shown row i - 1.
    source.write = [held = table, shown = order, cross, known](QIODevice &out, const std::atomic<bool> &stop) {
        const headtohead::HeadToHead::CsvLayout layout = held->csvLayout(shown);
        const auto record = [&](QByteArray &bytes, int i) {
            if (i == 0 && cross)
                held->appendCrossCsvHeader(bytes, layout);
            else if (cross)
                held->appendCrossCsvRecord(bytes, layout, i - 1);
            else if (i == 0)
                held->appendLosCsvHeader(bytes, layout);
            else
                held->appendLosCsvRecord(bytes, layout, i - 1, known);
        };
        return resultsexport::writeRecords(out, held->engineCount() + 1, record, stop);
    };
    return source;
}

QList<QStringList> HeadToHeadModel::csvRows() const
{
    std::vector<int> position;
    if (!order.empty()) {
        position.resize(order.size());
        for (size_t i = 0; i < order.size(); ++i) position[size_t(order[i])] = int(i);
    }
    const auto known = exportedLikelihood();
    QList<QStringList> rows;
    rows.reserve(table->engineCount());
    for (int r = 0; r < table->engineCount(); ++r)
        rows << (kind == Kind::Crosstable ? table->crossCsvRow(tableRow(r), position)
                                          : table->losCsvRow(tableRow(r), order, known));
    return rows;
}

int HeadToHeadModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : table->engineCount(); }

int HeadToHeadModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid()) return 0;
    return kind == Kind::Crosstable ? table->crossColumnCount() : table->losColumnCount();
}

bool HeadToHeadModel::computing() const { return pageJob.active() || pagePosted; }

std::optional<double> HeadToHeadModel::likelihood(int row, int opponent, bool *pending) const
{
    if (pending) *pending = false;
    if (row == opponent) return std::nullopt;
    if (table->losIsCheap(row)) return table->los(row, opponent);
    const auto found = cache.constFind(headtohead::Tally::pairKey(row, opponent));
    if (found != cache.cend()) return *found;
    if (!pending) return std::nullopt;
    *pending = true;
    askedRows.insert(row);
    askedColumns.insert(opponent);
    // A repaint of the page in progress asks again for what it computes already.
    if (!pageJob.active() || !pageRows.contains(row) || !pageColumns.contains(opponent)) askedNew = true;
    if (!pagePosted) {
        pagePosted = true;
        QMetaObject::invokeMethod(const_cast<HeadToHeadModel *>(this), &HeadToHeadModel::startPage,
                                  Qt::QueuedConnection);
    }
    return std::nullopt;
}

void HeadToHeadModel::startPage()
{
    pagePosted = false;
    const bool fresh = askedNew;
    askedNew = false;
    QSet<int> rowSet, columnSet;
    rowSet.swap(askedRows);
    columnSet.swap(askedColumns);
    if (!fresh) return;
    // What the view shows now replaces the page before it, which is stopped: one solve per opponent, the
    // rows at no extra cost.
    pageRows = rowSet;
    pageColumns = columnSet;
    std::vector<int> rows(rowSet.cbegin(), rowSet.cend()), columns(columnSet.cbegin(), columnSet.cend());
    std::sort(rows.begin(), rows.end());
    std::sort(columns.begin(), columns.end());
    pageJob.start(
        [held = table, rows, columns](const BackgroundJob::Stop &stop) {
            const headtohead::RatingCovariance *covariance = held->covariance();
            return covariance ? covariance->superiorities(rows, columns, &stop)
                              : std::vector<std::optional<double>>(rows.size() * columns.size());
        },
        [this, rows, columns](const std::vector<std::optional<double>> &values) { arrived(rows, columns, values); });
}

void HeadToHeadModel::arrived(const std::vector<int> &rows, const std::vector<int> &columns,
                              const std::vector<std::optional<double>> &values)
{
    pageRows.clear();
    pageColumns.clear();
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < columns.size(); ++c)
            if (rows[r] != columns[c])
                cache.insert(headtohead::Tally::pairKey(rows[r], columns[c]), values[r * columns.size() + c]);
    // The page at once: the view repaints what it shows of the opponent columns.
    if (rowCount() > 0 && columnCount() > fixedColumns())
        emit dataChanged(index(0, fixedColumns()), index(rowCount() - 1, columnCount() - 1));
}

QVariant HeadToHeadModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid()) return {};
    const int row = tableRow(index.row());
    const int column = tableColumn(index.column());
    const int opponent = column - fixedColumns();
    const bool losCell = kind == Kind::Superiority && opponent >= 0 && opponent != row;
    switch (role) {
    case Qt::DisplayRole:
        // A name as shown (cut when long); the exports take it whole.
        if (column == int(headtohead::CrossColumn::Engine)) return table->shownNames().at(row);
        if (kind == Kind::Crosstable) return table->crossCell(row, column);
        if (losCell) {
            bool pending = false;
            const std::optional<double> p = likelihood(row, opponent, &pending);
            if (pending) return kPending;
            return p ? headtohead::HeadToHead::losText(p) : novalue::TEXT;
        }
        return table->losCell(row, column);
    case SortRole:
        if (losCell) {
            const std::optional<double> p = likelihood(row, opponent, nullptr);
            return p ? QVariant(*p) : QVariant();
        }
        return kind == Kind::Crosstable ? table->crossSortKey(row, column) : table->losSortKey(row, column);
    case Qt::ToolTipRole: {
        if (kind == Kind::Crosstable && column == int(headtohead::CrossColumn::Games) && table->gamesDiffer(row))
            return i18n::tr("tip_h2h_games_pgn", {{"n", table->total(row).games()}}) + u'\n' +
                   i18n::tr("tip_h2h_games_ranking", {{"n", *table->rankingGames(row)}});
        QString tip = kind == Kind::Crosstable ? table->crossTip(row, column) : table->losTip(row, column);
        // A name cut in its cell is whole in its tooltip, above the pool.
        if (column == int(headtohead::CrossColumn::Engine) && table->shownNames().at(row) != table->names().at(row))
            tip = tip.isEmpty() ? headtohead::tipName(table->names().at(row))
                                : headtohead::tipName(table->names().at(row)) + u'\n' + tip;
        return tip.isEmpty() ? QVariant() : QVariant(tip);
    }
    case Qt::TextAlignmentRole:
        return column == int(headtohead::CrossColumn::Engine) ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                                              : QVariant(Qt::AlignCenter);
    case Qt::ForegroundRole: {
        if (opponent == row) return QBrush(QColor(theme::FGDIM));
        if (losCell) {
            if (const std::optional<double> p = likelihood(row, opponent, nullptr)) {
                const int percent = headtohead::wholePercent(*p);
                if (percent >= 95) return QBrush(QColor(theme::GOLD));
                if (percent <= 5) return QBrush(kUnlikelyText);
            }
        }
        if (kind == Kind::Crosstable && column == int(headtohead::CrossColumn::Games) && table->gamesDiffer(row))
            return QBrush(kMismatchText);
        if (kind == Kind::Crosstable && column == int(headtohead::CrossColumn::Elo) && !table->isRanked(row))
            return QBrush(QColor(theme::FGDIM));
        return QBrush(QColor(theme::FG));
    }
    case Qt::BackgroundRole: {
        if (losCell) {
            if (const std::optional<double> p = likelihood(row, opponent, nullptr)) {
                const int percent = headtohead::wholePercent(*p);
                if (percent >= 95) return QBrush(kSureBackground);
                if (percent <= 5) return QBrush(kUnlikelyBackground);
            }
        }
        return QBrush(QColor(index.row() % 2 == 0 ? resultcells::BG_ODD : resultcells::BG_EVEN));
    }
    default: return {};
    }
}

QVariant HeadToHeadModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= headerTexts.size()) return {};
    const int column = tableColumn(section);
    if (role == Qt::DisplayRole) {
        const int opponent = column - fixedColumns();
        // Looked up by table position, so a heading moves with its column. Until headings are set,
        // the table's own header text is used.
        if (opponent >= 0 && opponent < opponentHeadings.size()) return opponentHeadings.at(opponent);
        return headerTexts.at(column);
    }
    if (role == Qt::ToolTipRole && column >= fixedColumns())
        return headtohead::tipName(table->names().value(column - fixedColumns()));
    return {};
}

void HeadToHeadModel::sort(int column, Qt::SortOrder newOrder)
{
    if (column < 0 || column >= columnCount()) return;
    emit layoutAboutToBeChanged();
    // The key column is read through the current order, then the order is rebuilt from the table's rows.
    // "#" is a column like the others: the ranking's ranks, which a sort leaves with their rows.
    sortColumn = tableColumn(column);
    sortOrder = newOrder;
    applySort();
    emit layoutChanged();
}

void HeadToHeadModel::applySort()
{
    // Also covers a new table with fewer columns than the one that was sorted.
    if (sortColumn < 0 || sortColumn >= columnCount()) return;
    const int n = table->engineCount();
    std::vector<QVariant> keys;
    keys.resize(size_t(n));
    for (int r = 0; r < n; ++r) {
        const int opponent = sortColumn - fixedColumns();
        if (kind == Kind::Superiority && opponent >= 0) {
            // Likelihoods not solved yet are queued by this call and count as empty for this sort;
            // their arrival does not move the rows.
            const std::optional<double> p = likelihood(r, opponent, nullptr);
            keys[size_t(r)] = p ? QVariant(*p) : QVariant();
        } else {
            keys[size_t(r)] =
                kind == Kind::Crosstable ? table->crossSortKey(r, sortColumn) : table->losSortKey(r, sortColumn);
        }
    }
    order.resize(size_t(n));
    // Restarting from the table's own order makes the stable sort leave equal keys in that order,
    // whatever the previous sort was.
    std::iota(order.begin(), order.end(), 0);
    const bool descending = sortOrder == Qt::DescendingOrder;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const QVariant &x = keys[size_t(a)], &y = keys[size_t(b)];
        // Decided before the direction is looked at, so empty cells come last both ways. Two empty
        // ones compare as equal.
        if (!x.isValid() || !y.isValid()) return x.isValid() && !y.isValid();
        // Descending swaps the arguments instead of negating the result, so equal keys still count
        // as equal, as std::stable_sort requires.
        return descending ? keyLess(y, x) : keyLess(x, y);
    });
}
