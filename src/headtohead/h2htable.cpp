// Rows, cells and headers of the head-to-head tables.
#include "headtohead/h2htable.h"

#include "common/codepoint.h"
#include "headtohead/h2hstats.h"
#include "i18n/catalogue.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <functional>
#include <thread>
#include <utility>

namespace headtohead {

namespace {
const QString kDash = QStringLiteral("—");
QString opponentCross(const Score &s) { return oneDecimal(s.points()) + u'/' + QString::number(s.games()); }
} // namespace

namespace {
QString cutName(const QString &name, qsizetype length)
{
    if (name.size() <= length) return name;
    qsizetype cut = 0;
    for (qsizetype points = 0; points < length && cut < name.size(); ++points)
        cut += cut + 1 < name.size() && name.at(cut).isHighSurrogate() && name.at(cut + 1).isLowSurrogate() ? 2 : 1;
    if (cut >= name.size()) return name;
    return name.left(cut) + u'…';
}
} // namespace

QString shownName(const QString &name) { return cutName(name, SHOWN_NAME_LENGTH); }

QString tipName(const QString &name) { return cutName(name, TIP_NAME_LENGTH); }

QString crossHeader(CrossColumn column)
{
    const CrossColumnSpec &spec = CROSS_COLUMNS[std::size_t(column)];
    return spec.headerKey ? i18n::tr(spec.headerKey) : QString::fromUtf16(spec.sign);
}

HeadToHead HeadToHead::build(const Tally &tally, const QList<RankingRecord> &ranking)
{
    HeadToHead h;
    h.countedGames = tally.counted;
    h.leftOutGames = tally.leftOut;
    QHash<QString, int> rowOf;
    for (const RankingRecord &engine : ranking) {
        if (rowOf.contains(engine.name)) continue;
        rowOf.insert(engine.name, int(h.rowNames.size()));
        h.rowNames << engine.name;
        h.elos.push_back(engine.elo);
    }
    h.rankedCount = int(h.rowNames.size());
    QStringList others;
    for (const QString &name : tally.names())
        if (!rowOf.contains(name)) others << name;
    codepoint::sort(others);
    for (const QString &name : others) {
        rowOf.insert(name, int(h.rowNames.size()));
        h.rowNames << name;
    }

    h.totals.assign(size_t(h.rowNames.size()), Score());
    for (const QString &name : h.rowNames) h.rowShownNames << shownName(name);
    std::vector<int> rowOfId;
    rowOfId.reserve(size_t(tally.names().size()));
    for (const QString &name : tally.names()) rowOfId.push_back(rowOf.value(name));

    // Each pair goes to both rows' lists: counted per row, placed by a prefix sum, then each row's
    // short list sorted by opponent and the two colours of one pairing joined. The pair table's pairSlots
    // are shared among threads, each counting and placing its own share at offsets of its own.
    const size_t rows = size_t(h.rowNames.size());
    const size_t workers =
        std::min<size_t>(rows / 64 + 1, std::max<size_t>(1, std::min(8u, std::thread::hardware_concurrency())));
    const auto inParallel = [workers](const std::function<void(size_t)> &work) {
        std::vector<std::thread> threads;
        for (size_t w = 1; w < workers; ++w) threads.emplace_back(work, w);
        work(0);
        for (std::thread &t : threads) t.join();
    };
    const PairTable::Slot *pairSlots = tally.pairs().slotData();
    const size_t slotCount = tally.pairs().slotCount();
    const auto share = [&](size_t w) { return std::make_pair(slotCount * w / workers, slotCount * (w + 1) / workers); };
    std::vector<std::vector<qint64>> counts(workers, std::vector<qint64>(rows, 0));
    inParallel([&](size_t w) {
        std::vector<qint64> &mine = counts[w];
        const auto [from, to] = share(w);
        for (size_t i = from; i < to; ++i) {
            if (pairSlots[i].key == PairTable::EMPTY) continue;
            ++mine[size_t(rowOfId[size_t(pairSlots[i].key >> 32)])];
            ++mine[size_t(rowOfId[size_t(pairSlots[i].key & 0xFFFFFFFFu)])];
        }
    });
    std::vector<qint64> fill(rows + 1, 0);
    for (size_t r = 0; r < rows; ++r) {
        qint64 at = fill[r];
        for (size_t w = 0; w < workers; ++w) {
            const qint64 n = counts[w][r];
            counts[w][r] = at; // becomes the worker's next place in the row
            at += n;
        }
        fill[r + 1] = at;
    }
    std::vector<Meeting> placed(static_cast<size_t>(fill[rows]));
    std::vector<std::vector<Score>> totals(workers, std::vector<Score>(rows));
    inParallel([&](size_t w) {
        std::vector<qint64> &next = counts[w];
        std::vector<Score> &sum = totals[w];
        const auto [from, to] = share(w);
        for (size_t i = from; i < to; ++i) {
            if (pairSlots[i].key == PairTable::EMPTY) continue;
            const int white = rowOfId[size_t(pairSlots[i].key >> 32)];
            const int black = rowOfId[size_t(pairSlots[i].key & 0xFFFFFFFFu)];
            const Score &score = pairSlots[i].score;
            sum[size_t(white)] += score;
            sum[size_t(black)] += score.reversed();
            placed[size_t(next[size_t(white)]++)] = Meeting{black, score};
            placed[size_t(next[size_t(black)]++)] = Meeting{white, score.reversed()};
        }
    });
    for (size_t w = 0; w < workers; ++w)
        for (size_t r = 0; r < rows; ++r) h.totals[r] += totals[w][r];
    // Sorted and joined in place, each row within its own stretch, the rows shared among threads.
    h.rowEnd.assign(rows, 0);
    const auto sortRows = [&](size_t from, size_t to) {
        for (size_t r = from; r < to; ++r) {
            Meeting *first = placed.data() + fill[r], *last = placed.data() + fill[r + 1];
            std::sort(first, last, [](const Meeting &a, const Meeting &b) { return a.opponent < b.opponent; });
            Meeting *out = first;
            for (Meeting *it = first; it != last; ++it) {
                if (out != first && (out - 1)->opponent == it->opponent)
                    (out - 1)->score += it->score;
                else
                    *out++ = *it;
            }
            h.rowEnd[r] = qint64(out - placed.data());
        }
    };
    inParallel([&](size_t w) { sortRows(rows * w / workers, rows * (w + 1) / workers); });
    h.rowStart.assign(fill.begin(), fill.end());
    h.meetings = std::move(placed);
    return h;
}

const HeadToHead::Meeting *HeadToHead::meeting(int row, int opponent) const
{
    if (row < 0 || size_t(row) >= rowEnd.size()) return nullptr;
    const auto from = meetings.begin() + rowStart[size_t(row)], to = meetings.begin() + rowEnd[size_t(row)];
    const auto it =
        std::lower_bound(from, to, opponent, [](const Meeting &m, int opponent) { return m.opponent < opponent; });
    return it != to && it->opponent == opponent ? &*it : nullptr;
}

Score HeadToHead::against(int row, int opponent) const
{
    const Meeting *m = meeting(row, opponent);
    return m ? m->score : Score();
}

bool HeadToHead::met(int row, int opponent) const { return meeting(row, opponent) != nullptr; }

QString HeadToHead::crossCell(int row, int column) const
{
    const Score score = total(row);
    if (column < CROSS_FIXED) {
        switch (CrossColumn(column)) {
        case CrossColumn::Number: return QString::number(row + 1);
        case CrossColumn::Engine: return rowNames.at(row);
        case CrossColumn::Elo: return isRanked(row) ? oneDecimal(elos[size_t(row)]) : kDash;
        case CrossColumn::Interval: {
            const std::optional<double> half = eloHalfWidth95(score);
            return half ? u'±' + oneDecimal(*half) : kDash;
        }
        case CrossColumn::Points: return oneDecimal(score.points());
        case CrossColumn::Games: return QString::number(score.games());
        case CrossColumn::Percent:
            return score.games() > 0 ? oneDecimal(100.0 * score.points() / double(score.games())) + u'%' : kDash;
        case CrossColumn::Count: break;
        }
    }
    const int opponent = column - CROSS_FIXED;
    if (opponent == row) return kDash;
    if (!met(row, opponent)) return QString();
    const Score s = against(row, opponent);
    return opponentCross(s);
}

QString HeadToHead::crossTip(int row, int column) const
{
    const int opponent = column - CROSS_FIXED;
    if (opponent < 0 || opponent == row || !met(row, opponent)) return QString();
    const Score s = against(row, opponent);
    return QStringLiteral("+%1 =%2 \u2212%3").arg(s.wins).arg(s.draws).arg(s.losses);
}

std::optional<double> HeadToHead::los(int row, int opponent) const
{
    if (row == opponent) return std::nullopt;
    const Score s = against(row, opponent);
    return superiority(s.wins, s.losses);
}

QString HeadToHead::losCell(int row, int column) const
{
    if (column < LOS_FIXED) {
        switch (LosColumn(column)) {
        case LosColumn::Number: return QString::number(row + 1);
        case LosColumn::Engine: return rowNames.at(row);
        case LosColumn::Count: break;
        }
    }
    const int opponent = column - LOS_FIXED;
    if (opponent == row) return kDash;
    const std::optional<double> p = los(row, opponent);
    return p ? QString::number(wholePercent(*p)) + u'%' : QString();
}

QStringList HeadToHead::crossHeaders() const
{
    QStringList headers;
    for (int c = 0; c < CROSS_FIXED; ++c) headers << crossHeader(CrossColumn(c));
    for (int i = 0; i < engineCount(); ++i) headers << QString::number(i + 1);
    return headers;
}

QStringList HeadToHead::losHeaders() const
{
    QStringList headers = {crossHeader(CrossColumn::Number), crossHeader(CrossColumn::Engine)};
    for (int i = 0; i < engineCount(); ++i) headers << QString::number(i + 1);
    return headers;
}

QStringList HeadToHead::crossRow(int row) const
{
    QStringList cells;
    cells.reserve(crossColumnCount());
    for (int c = 0; c < CROSS_FIXED; ++c) cells << crossCell(row, c);
    for (int i = 0; i < engineCount(); ++i) cells << QString();
    for (qint64 m = rowStart[size_t(row)]; m < rowEnd[size_t(row)]; ++m)
        cells[CROSS_FIXED + meetings[size_t(m)].opponent] = opponentCross(meetings[size_t(m)].score);
    cells[CROSS_FIXED + row] = kDash;
    return cells;
}

QStringList HeadToHead::losRow(int row) const
{
    QStringList cells;
    cells.reserve(losColumnCount());
    for (int c = 0; c < LOS_FIXED; ++c) cells << losCell(row, c);
    for (int i = 0; i < engineCount(); ++i) cells << QString();
    // A pair that never met has no decisive game, so only the meetings can hold a likelihood.
    for (qint64 m = rowStart[size_t(row)]; m < rowEnd[size_t(row)]; ++m) {
        const Meeting &meeting = meetings[size_t(m)];
        if (meeting.opponent == row) continue;
        const std::optional<double> p = superiority(meeting.score.wins, meeting.score.losses);
        if (p) cells[LOS_FIXED + meeting.opponent] = QString::number(wholePercent(*p)) + u'%';
    }
    cells[LOS_FIXED + row] = kDash;
    return cells;
}

QList<QStringList> HeadToHead::crossRows() const
{
    QList<QStringList> rows;
    rows.reserve(engineCount());
    for (int r = 0; r < engineCount(); ++r) rows << crossRow(r);
    return rows;
}

QList<QStringList> HeadToHead::losRows() const
{
    QList<QStringList> rows;
    rows.reserve(engineCount());
    for (int r = 0; r < engineCount(); ++r) rows << losRow(r);
    return rows;
}

QList<ChartBar> HeadToHead::chartBars() const
{
    QList<ChartBar> bars;
    for (int r = 0; r < rankedCount; ++r) {
        const double elo = elos[size_t(r)];
        if (!std::isfinite(elo)) continue;
        bars.append(ChartBar{rowShownNames.at(r), rowNames.at(r), elo, eloHalfWidth95(totals[size_t(r)])});
    }
    return bars;
}

} // namespace headtohead
