// The history's engines to tick and the chart's lines, and the history's CSV.
#include "headtohead/h2hhistorymodel.h"

#include "common/csvguard.h"
#include "common/textfile.h"
#include "i18n/catalogue.h"

#include <QIODevice>
#include <QLocale>
#include <QSet>

#include <cmath>
#include <limits>

namespace headtohead {

namespace {

// Told apart on the window's dark background; the colours go round past the tenth engine.
const QColor kColours[] = {QColor(0xD4, 0xAF, 0x37), QColor(0x4f, 0xa3, 0xe0), QColor(0xe0, 0x6c, 0x4f),
                           QColor(0x6c, 0xc0, 0x6c), QColor(0xc0, 0x7c, 0xe0), QColor(0xe0, 0xa0, 0x40),
                           QColor(0x40, 0xc8, 0xc0), QColor(0xe8, 0xdf, 0xc0), QColor(0xe0, 0x60, 0xa0),
                           QColor(0x9a, 0xa8, 0x50)};

// Shortest digits that read back as the same double, with a point as decimal mark whatever the
// locale, so the number adds no comma to a record.
QByteArray csvNumber(double value) { return QByteArray::number(value, 'g', QLocale::FloatingPointShortest); }

// A name holding a comma, a quote or a line break is put in quotes, its own quotes doubled: `A
// "x", 2` becomes `"A ""x"", 2"`. The guard runs first, so that the test sees the text as it will
// be written.
QByteArray csvText(const QString &text)
{
    const QString guarded = csvguard::guarded(text);
    if (!guarded.contains(u',') && !guarded.contains(u'"') && !guarded.contains(u'\n') && !guarded.contains(u'\r'))
        return guarded.toUtf8();
    QString quoted = guarded;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return '"' + quoted.toUtf8() + '"';
}

} // namespace

HistoryModel::HistoryModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

// Rebuilds the rows inside one model reset. A null history leaves the list empty.
void HistoryModel::setHistory(std::shared_ptr<const history::History> history, const QStringList &crosstable)
{
    // Ticks are carried over by name, because the rows and engine numbers of the old history are
    // about to go. They must be read before `rows` is cleared and `shown` replaced.
    QSet<QString> keep;
    const bool samePgn = shown && history && shown->pgn == history->pgn;
    if (samePgn)
        for (const Row &r : rows)
            if (r.ticked) keep.insert(shown->engines[r.engine]);
    beginResetModel();
    rows.clear();
    shown = std::move(history);
    if (shown) {
        // The crosstable's engines first, in its order; then those no longer in it.
        std::vector<int> order;
        // Marks the engines that have a row: a name that comes twice in the crosstable gets one
        // row, and the loop after it adds just the engines still unmarked.
        std::vector<char> placed(size_t(shown->engines.size()), 0);
        for (const QString &name : crosstable) {
            const auto found = shown->index.constFind(name);
            if (found == shown->index.cend() || placed[size_t(*found)]) continue;
            placed[size_t(*found)] = 1;
            order.push_back(*found);
        }
        for (int e = 0; e < shown->engines.size(); ++e)
            if (!placed[size_t(e)]) order.push_back(e);
        // The inverse of `order`, since snapshot entries give an engine's number and not its row:
        // an order of 2, 0, 1 makes rowOf 1, 2, 0.
        std::vector<int> rowOf(size_t(shown->engines.size()), -1);
        rows.resize(order.size());
        for (size_t r = 0; r < order.size(); ++r) {
            rows[r].engine = order[r];
            rowOf[size_t(order[r])] = int(r);
        }
        // Points are added snapshot by snapshot, so each row's points follow the history's order.
        // An engine missing from a snapshot gets no point there, and its line runs straight
        // between its neighbours. A missing interval becomes -1, which the chart skips.
        for (const auto &snapshot : shown->snapshots)
            for (const history::Entry &e : snapshot->entries)
                rows[size_t(rowOf[size_t(e.engine)])].points.push_back(
                    {double(snapshot->games), e.elo, e.ci95 ? *e.ci95 : -1.0});
        // Empty for another PGN, and also for the same one when no engine was ticked: both start
        // from the default ticks.
        const bool fresh = keep.isEmpty();
        int defaults = 0;
        for (Row &r : rows) {
            // Crosstable engines hold the first rows, so with 14 of them rows 0 to 9 are ticked
            // and the other four are not.
            if (fresh)
                r.ticked = defaults < SHOWN_BY_DEFAULT && crosstable.contains(shown->engines[r.engine]);
            else
                r.ticked = keep.contains(shown->engines[r.engine]);
            if (r.ticked) ++defaults;
        }
        // Without a crosstable (no ranking yet), the first engines of the history.
        if (fresh && defaults == 0)
            for (size_t r = 0; r < rows.size() && int(r) < SHOWN_BY_DEFAULT; ++r) rows[r].ticked = true;
    }
    // The signal comes after the reset, so that its listeners read the new rows. The tab's texts
    // depend on it, as they don't listen to the reset.
    endResetModel();
    emit tickedChanged();
}

int HistoryModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(rows.size()); }

QVariant HistoryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(rows.size())) return {};
    const Row &r = rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return shown->engines[r.engine];
    case Qt::CheckStateRole: return r.ticked ? Qt::Checked : Qt::Unchecked;
    // The colour goes by row, with the same remainder as in picture(), so the list's swatch
    // matches the chart's line. Row 10 shares the colour of row 0.
    case Qt::DecorationRole: return kColours[size_t(index.row()) % std::size(kColours)];
    default: return {};
    }
}

bool HistoryModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::CheckStateRole) return false;
    setTicked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags HistoryModel::flags(const QModelIndex &index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
}

QStringList HistoryModel::engines() const
{
    QStringList names;
    for (const Row &r : rows) names.append(shown->engines[r.engine]);
    return names;
}

void HistoryModel::setTicked(int row, bool on)
{
    // An unchanged tick ends here without a signal, as each tickedChanged makes the chart copy its
    // lines anew.
    if (row < 0 || row >= int(rows.size()) || rows[size_t(row)].ticked == on) return;
    rows[size_t(row)].ticked = on;
    emit dataChanged(index(row), index(row), {Qt::CheckStateRole});
    emit tickedChanged();
}

int HistoryModel::tickedCount() const
{
    int n = 0;
    for (const Row &r : rows) n += r.ticked ? 1 : 0;
    return n;
}

int HistoryModel::snapshotCount() const { return shown ? int(shown->snapshots.size()) : 0; }

// The pointer belongs to the history shown: don't keep it past the next setHistory(). An index out
// of range, such as the -1 of nearestSnapshot(), gives null.
const history::Snapshot *HistoryModel::snapshot(int i) const
{
    if (!shown || i < 0 || i >= int(shown->snapshots.size())) return nullptr;
    return shown->snapshots[size_t(i)].get();
}

// Copies names, colours and points, so the picture stays valid when the model changes. A `bandRow`
// of -1, or of an unticked row, gives no band.
HistoryPicture HistoryModel::picture(int bandRow) const
{
    HistoryPicture picture;
    picture.xLabel = i18n::tr("lbl_h2h_history_games");
    if (!shown) return picture;
    picture.snapshotGames.reserve(shown->snapshots.size());
    for (const auto &s : shown->snapshots) picture.snapshotGames.push_back(double(s->games));
    for (size_t r = 0; r < rows.size(); ++r) {
        if (!rows[r].ticked) continue;
        picture.lines.push_back(
            {shown->engines[rows[r].engine], kColours[r % std::size(kColours)], rows[r].points, int(r) == bandRow});
    }
    return picture;
}

// With snapshots at 100 and 200 games, 150 is 50 from both and gives index 1. Values beyond either
// end give the snapshot nearest that end.
int HistoryModel::nearestSnapshot(double games) const
{
    if (!shown || shown->snapshots.empty()) return -1;
    int best = 0;
    double distance = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < shown->snapshots.size(); ++i) {
        const double d = std::abs(double(shown->snapshots[i]->games) - games);
        // The newest of equals: what the user last saw there.
        if (d <= distance) {
            distance = d;
            best = int(i);
        }
    }
    return best;
}

std::function<QString(QIODevice &, const std::atomic<bool> &)> HistoryModel::csvWriter() const
{
    // Indexed by engine number, as the entries are, so the writer needs no rows.
    std::vector<char> tickedEngines(shown ? size_t(shown->engines.size()) : 0, 0);
    for (const Row &r : rows)
        if (r.ticked) tickedEngines[size_t(r.engine)] = 1;
    // The writer holds its own share of the history and a copy of the ticks, so later changes to
    // the model don't reach it.
    return [history = shown, tickedEngines](QIODevice &out, const std::atomic<bool> &stop) -> QString {
        QByteArray chunk = QByteArrayLiteral("snapshot,time,games,engine,elo,ci95\n");
        if (history) {
            for (size_t i = 0; i < history->snapshots.size(); ++i) {
                // A stop returns a null string, just as success does: the caller has to look at
                // its own flag to tell them apart.
                if (stop) return QString();
                const history::Snapshot &s = *history->snapshots[i];
                const QByteArray head = QByteArray::number(qulonglong(i + 1)) + ',' +
                                        s.time.toUTC().toString(Qt::ISODate).toLatin1() + ',' +
                                        QByteArray::number(s.games) + ',';
                for (const history::Entry &e : s.entries) {
                    if (!tickedEngines[size_t(e.engine)]) continue;
                    chunk += head + csvText(history->engines[e.engine]) + ',' + csvNumber(e.elo) + ',';
                    // Without an interval the last field stays empty, and the record ends in a
                    // comma.
                    if (e.ci95) chunk += csvNumber(*e.ci95);
                    chunk += '\n';
                }
                // Written out once past 65536 bytes. The test comes after a whole snapshot, so a
                // chunk may exceed that by one snapshot's records.
                if (chunk.size() > (1 << 16)) {
                    const QString failed = textfile::writeFully(out, chunk);
                    if (!failed.isNull()) return failed;
                    chunk.clear();
                }
            }
        }
        // Writes what is left, which is the heading alone when there is no history.
        return textfile::writeFully(out, chunk);
    };
}

} // namespace headtohead
