// Cell texts from the core; colours from the theme: stripes as in the ranking, dim diagonals, and the
// likelihoods at 95 % or more (gold) and 5 % or less (blue) set apart.
#include "headtohead/h2hmodels.h"

#include "app/theme.h"
#include "headtohead/h2hstats.h"
#include "i18n/catalogue.h"
#include "results/resultcells.h"

#include <QBrush>
#include <QColor>

namespace {
// The selection colours of the style sheet and those of the load button, on the likelihoods that decide.
const QColor kSureBackground(QStringLiteral("#2a2410"));
const QColor kUnlikelyBackground(QStringLiteral("#1e3050"));
const QColor kUnlikelyText(QStringLiteral("#a0c0e0"));
// A games count that is not the ranking's: the warm red of a warning, clear on both stripes.
const QColor kMismatchText(QStringLiteral("#e07a5f"));
} // namespace

HeadToHeadModel::HeadToHeadModel(Kind kind, QObject *parent)
    : QAbstractTableModel(parent)
    , kind(kind)
    , table(std::make_shared<headtohead::HeadToHead>())
{
}

void HeadToHeadModel::setTable(std::shared_ptr<const headtohead::HeadToHead> newTable)
{
    beginResetModel();
    table = std::move(newTable);
    headerTexts = kind == Kind::Crosstable ? table->crossHeaders() : table->losHeaders();
    endResetModel();
}

void HeadToHeadModel::retranslate()
{
    headerTexts = kind == Kind::Crosstable ? table->crossHeaders() : table->losHeaders();
    if (!headerTexts.isEmpty()) emit headerDataChanged(Qt::Horizontal, 0, int(headerTexts.size()) - 1);
}

QList<QStringList> HeadToHeadModel::rows() const
{
    return kind == Kind::Crosstable ? table->crossRows() : table->losRows();
}

int HeadToHeadModel::fixedColumns() const
{
    return kind == Kind::Crosstable ? headtohead::HeadToHead::CROSS_FIXED : headtohead::HeadToHead::LOS_FIXED;
}

int HeadToHeadModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : table->engineCount(); }

int HeadToHeadModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid()) return 0;
    return kind == Kind::Crosstable ? table->crossColumnCount() : table->losColumnCount();
}

QVariant HeadToHeadModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid()) return {};
    const int row = index.row();
    const int column = index.column();
    const int opponent = column - fixedColumns();
    switch (role) {
    case Qt::DisplayRole: return kind == Kind::Crosstable ? table->crossCell(row, column) : table->losCell(row, column);
    case Qt::ToolTipRole:
        if (kind == Kind::Crosstable && opponent >= 0) {
            const QString tip = table->crossTip(row, column);
            if (!tip.isEmpty()) return tip;
        }
        if (kind == Kind::Crosstable && column == int(headtohead::CrossColumn::Games) && table->gamesDiffer(row))
            return i18n::tr("tip_h2h_games_pgn", {{"n", table->total(row).games()}}) + u'\n' +
                   i18n::tr("tip_h2h_games_ranking", {{"n", *table->rankingGames(row)}});
        return {};
    case Qt::TextAlignmentRole:
        return column == int(headtohead::CrossColumn::Engine) ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                                              : QVariant(Qt::AlignCenter);
    case Qt::ForegroundRole: {
        if (opponent == row) return QBrush(QColor(theme::FGDIM));
        if (kind == Kind::Superiority && opponent >= 0) {
            if (const std::optional<double> p = table->los(row, opponent)) {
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
        if (kind == Kind::Superiority && opponent >= 0 && opponent != row) {
            if (const std::optional<double> p = table->los(row, opponent)) {
                const int percent = headtohead::wholePercent(*p);
                if (percent >= 95) return QBrush(kSureBackground);
                if (percent <= 5) return QBrush(kUnlikelyBackground);
            }
        }
        return QBrush(QColor(row % 2 == 0 ? resultcells::BG_ODD : resultcells::BG_EVEN));
    }
    default: return {};
    }
}

QVariant HeadToHeadModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= headerTexts.size()) return {};
    if (role == Qt::DisplayRole) return headerTexts.at(section);
    if (role == Qt::ToolTipRole && section >= fixedColumns()) return table->names().value(section - fixedColumns());
    return {};
}
