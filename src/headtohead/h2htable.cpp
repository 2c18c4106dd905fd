// Rows, cells and headers of the head-to-head tables.
#include "headtohead/h2htable.h"

#include "common/codepoint.h"
#include "common/novalue.h"
#include "common/parallel.h"
#include "headtohead/h2hstats.h"
#include "i18n/catalogue.h"
#include "results/resultsexport.h"

#include <QSet>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <utility>

namespace headtohead {

namespace {

// A plain number for the exports.
QString plain(double value, int decimals) { return fixedDecimals(value, decimals); }
// Points over games: two wins, one draw and one loss read "2.5/4".
QString opponentCross(const Score &s) { return oneDecimal(s.points()) + u'/' + QString::number(s.games()); }
// Wins, draws and losses as the tooltips give them ("+4 =5 −1").
QString wdlTip(const Score &s) { return QStringLiteral("+%1 =%2 \u2212%3").arg(s.wins).arg(s.draws).arg(s.losses); }
} // namespace

namespace {
// The length counts code points, so a surrogate pair counts as one and is not split. A name with
// no more UTF-16 units than `length` cannot have more code points, which allows the quick return.
// The ellipsis comes on top of the length: "abcd" cut to 3 gives "abc…".
QString cutName(const QString &name, qsizetype length)
{
    if (name.size() <= length) return name;
    qsizetype cut = 0;
    for (qsizetype points = 0; points < length && cut < name.size(); ++points)
        cut += cut + 1 < name.size() && name.at(cut).isHighSurrogate() && name.at(cut + 1).isLowSurrogate() ? 2 : 1;
    // More units than `length` but no more code points: nothing was cut, so no ellipsis.
    if (cut >= name.size()) return name;
    return name.left(cut) + u'…';
}
} // namespace

QString shownName(const QString &name) { return cutName(name, SHOWN_NAME_LENGTH); }

QString tipName(const QString &name) { return cutName(name, TIP_NAME_LENGTH); }

// The enum value is the index into CROSS_COLUMNS, so both must keep the same order. A column
// without a key shows its fixed sign in every language.
QString crossHeader(CrossColumn column)
{
    const CrossColumnInfo &info = CROSS_COLUMNS[std::size_t(column)];
    return info.headerKey ? i18n::tr(info.headerKey) : QString::fromUtf16(info.sign);
}

// Ranked engines take the first rows, in ranking order, and the tally's other engines follow by
// code point. Then the pairs are spread over the rows in two passes over the same slots, one
// counting and one placing, and each row's stretch is sorted and joined. The vectors filled per
// ranking record (Elo, previous Elo, ranked games, anchor) end at `rankedCount`, so a row must be
// known to be ranked before it indexes them.
HeadToHead HeadToHead::build(const Tally &tally, const QList<RankingRecord> &ranking,
                             const QHash<QString, double> &previous)
{
    HeadToHead h;
    h.countedGames = tally.counted;
    h.leftOutGames = tally.leftOut;
    QHash<QString, int> rowOf;
    for (const RankingRecord &engine : ranking) {
        // The first record of a repeated name wins. Skipping the others whole keeps the per-row
        // vectors aligned with `rowNames`.
        if (rowOf.contains(engine.name)) continue;
        rowOf.insert(engine.name, int(h.rowNames.size()));
        h.rowNames << engine.name;
        h.elos.push_back(engine.elo);
        const auto before = previous.constFind(engine.name);
        h.previousElos.push_back(before != previous.cend() ? std::optional<double>(*before) : std::nullopt);
        h.rankedGames.push_back(engine.played);
        h.anchoredRows.push_back(engine.anchored);
        h.numbers.push_back(engine.rank);
    }
    // Only the first record is read for this; an empty ranking leaves the member as it was
    // constructed.
    if (!ranking.isEmpty()) h.whiteAdvantage = ranking.constFirst().whiteAdvantage;
    h.rankedCount = int(h.rowNames.size());
    // Numbers that no ranked row has, even where the ranking's ranks have gaps or ties.
    qint64 next = h.rankedCount;
    // Ranks 1, 2, 2, 7 give max(4, 7) + 1 = 8 for the first unranked engine; ranks 1, 1, 1 give
    // max(3, 1) + 1 = 4.
    for (const qint64 rank : h.numbers) next = std::max(next, rank);
    ++next;
    // Engines whose names show alike (bytes that are not UTF-8) share a row, as they share the ranking's.
    QSet<QString> others;
    // The set joins equal names. Its iteration order is not defined, so the names are sorted below
    // before they get rows and numbers.
    for (const QString &name : tally.names())
        if (!rowOf.contains(name)) others.insert(name);
    QStringList sortedOthers(others.cbegin(), others.cend());
    codepoint::sort(sortedOthers);
    for (const QString &name : sortedOthers) {
        rowOf.insert(name, int(h.rowNames.size()));
        h.rowNames << name;
        h.numbers.push_back(next++);
    }

    h.totals.assign(size_t(h.rowNames.size()), Score());
    for (const QString &name : h.rowNames) h.rowShownNames << shownName(name);
    // The pair keys hold engine ids, which are positions in `tally.names()`. This maps an id to
    // its row; ids with equal names map to the same one.
    std::vector<int> rowOfId;
    rowOfId.reserve(size_t(tally.names().size()));
    for (const QString &name : tally.names()) rowOfId.push_back(rowOf.value(name));

    // Each pair goes to both rows' lists: counted per row, placed by a prefix sum, then each row's
    // short list sorted by opponent and the two colours of one pairing joined. The pair table's slots
    // are shared among threads, each counting and placing its own share at offsets of its own. While
    // placed, an entry's opponent carries the colour the row had (2 * opponent, + 1 as Black), so that
    // the sort puts a row's games as White first among those against one opponent: read in that order
    // they are the coloured games with the row as White, in (white, black) order already.
    const size_t rows = size_t(h.rowNames.size());
    // One worker for each started block of 64 rows, capped by the thread budget: 200 rows ask for
    // 200 / 64 + 1 = 4.
    const size_t workers = std::min<size_t>(rows / 64 + 1, size_t(parallel::threadBudget()));
    const auto inParallel = [workers](const std::function<void(size_t)> &work) {
        parallel::forEach(workers, int(workers), work);
    };
    const PairTable::Slot *pairSlots = tally.pairs().slotData();
    const size_t slotCount = tally.pairs().slotCount();
    // Whole-number bounds make the shares adjoin without gap or overlap: 10 slots among 3 workers
    // are 0–3, 3–6 and 6–10. Counting and placing must use the same split, because a worker places
    // exactly the entries it counted.
    const auto share = [&](size_t w) { return std::make_pair(slotCount * w / workers, slotCount * (w + 1) / workers); };
    std::vector<std::vector<qint64>> counts(workers, std::vector<qint64>(rows, 0));
    std::vector<std::vector<qint64>> asWhite(workers, std::vector<qint64>(rows, 0));
    inParallel([&](size_t w) {
        std::vector<qint64> &mine = counts[w];
        std::vector<qint64> &white = asWhite[w];
        const auto [from, to] = share(w);
        for (size_t i = from; i < to; ++i) {
            if (pairSlots[i].key == PairTable::EMPTY) continue;
            // The upper 32 bits of a key are White's id, the lower 32 bits Black's.
            const int whiteRow = rowOfId[size_t(pairSlots[i].key >> 32)];
            const int blackRow = rowOfId[size_t(pairSlots[i].key & 0xFFFFFFFFu)];
            if (whiteRow == blackRow) continue; // two engines of one row: no game against another
            ++mine[size_t(whiteRow)];
            ++mine[size_t(blackRow)];
            ++white[size_t(whiteRow)];
        }
    });
    // `fill[r]` is where row r's entries start in `placed` and `fill[r + 1]` where they end,
    // before pairings are joined.
    std::vector<qint64> fill(rows + 1, 0);
    std::vector<qint64> colouredFrom(rows + 1, 0); // the coloured games with row r as White start here
    for (size_t r = 0; r < rows; ++r) {
        qint64 at = fill[r];
        qint64 asWhiteHere = 0;
        for (size_t w = 0; w < workers; ++w) {
            const qint64 n = counts[w][r];
            // If two workers counted 2 and 3 entries for row 0, they start at 0 and 2, and row 1
            // starts at 5. The count has to be read into `n` before it is overwritten.
            counts[w][r] = at; // becomes the worker's next place in the row
            at += n;
            asWhiteHere += asWhite[w][r];
        }
        fill[r + 1] = at;
        colouredFrom[r + 1] = colouredFrom[r] + asWhiteHere;
    }
    // Each pair of different rows takes two entries, one in each row's stretch.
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
            if (white == black) continue;
            const Score &score = pairSlots[i].score;
            sum[size_t(white)] += score;
            // Black's row gets the same games from its own side, with wins and losses exchanged.
            sum[size_t(black)] += score.reversed();
            // A pair with row 3 as White and row 7 as Black puts code 14 into row 3's stretch and
            // code 7 into row 7's. The workers write without a lock because every worker has
            // places of its own in each row.
            placed[size_t(next[size_t(white)]++)] = Meeting{2 * black, score};
            placed[size_t(next[size_t(black)]++)] = Meeting{2 * white + 1, score.reversed()};
        }
    });
    // The workers summed into vectors of their own, so the totals are added up here, after all
    // have finished.
    for (size_t w = 0; w < workers; ++w)
        for (size_t r = 0; r < rows; ++r) h.totals[r] += totals[w][r];
    // Sorted and joined in place, each row within its own stretch, the rows shared among threads; the
    // coloured games of each row as White written at their place on the way.
    h.rowEnd.assign(rows, 0);
    std::vector<ColouredScore> colouredGames(static_cast<size_t>(colouredFrom[rows]));
    std::vector<qint64> most(workers, 0);
    const auto sortRows = [&](size_t w) {
        qint64 &mostHere = most[w];
        for (size_t r = rows * w / workers; r < rows * (w + 1) / workers; ++r) {
            Meeting *first = placed.data() + fill[r], *last = placed.data() + fill[r + 1];
            // Equal codes can occur where several ids share a row. Their order after the sort does
            // not matter, since their scores are added up.
            std::sort(first, last, [](const Meeting &a, const Meeting &b) { return a.opponent < b.opponent; });
            ColouredScore *coloured = colouredGames.data() + colouredFrom[r];
            Meeting *out = first;
            for (Meeting *it = first; it != last; ++it) {
                const int opponent = it->opponent / 2;
                // Even codes are the row's games as White. There are as many as were counted in
                // `asWhite`, so the writes fill exactly this row's stretch of `colouredGames`.
                // Rows ascend and codes ascend within a row, which gives the (white, black) order.
                if (it->opponent % 2 == 0) *coloured++ = ColouredScore{int(r), opponent, it->score};
                // In the row, codes 10 and 11 are both opponent 5 and become one meeting. `out`
                // does not get ahead of `it`, so joining in place overwrites no entry still to be
                // read.
                if (out != first && (out - 1)->opponent == opponent) {
                    (out - 1)->score += it->score;
                } else {
                    *out = Meeting{opponent, it->score};
                    ++out;
                }
            }
            for (Meeting *m = first; m != out; ++m) mostHere = std::max(mostHere, m->score.games());
            // Joining leaves stale entries between this end and the next row's start. Readers must
            // therefore stop at `rowEnd`, not at the following `rowStart`.
            h.rowEnd[r] = qint64(out - placed.data());
        }
    };
    inParallel(sortRows);
    h.rowStart.assign(fill.begin(), fill.end());
    // From here on the lists are shared and constant: ratingInput() hands out the coloured games
    // without copying them, and meeting() returns pointers into the meetings.
    h.meetings = std::make_shared<const std::vector<Meeting>>(std::move(placed));
    h.colouredGames = std::make_shared<const std::vector<ColouredScore>>(std::move(colouredGames));
    for (const qint64 m : most) h.mostGames = std::max(h.mostGames, m);
    return h;
}

// No value for an unranked row or for an Elo that is infinite or not a number. The ranked test
// comes first because `elos` has no entry for the other rows.
std::optional<double> HeadToHead::ratedElo(int row) const
{
    return isRanked(row) && std::isfinite(elos[size_t(row)]) ? std::optional<double>(elos[size_t(row)]) : std::nullopt;
}

int HeadToHead::ratedCount() const
{
    int n = 0;
    for (int r = 0; r < rankedCount; ++r)
        if (ratedElo(r)) ++n;
    return n;
}

// No value while no covariance is set, or for a row past the engines it covers.
std::optional<double> HeadToHead::halfWidth(int row) const
{
    return cov && row < cov->engineCount() ? cov->halfWidth95(row) : std::nullopt;
}

// A binary search over the row's joined entries, which relies on build() having sorted them by
// opponent. It gives null for a row out of range and for a pair that did not meet. The pointer
// refers into `meetings` and must not outlive it.
const HeadToHead::Meeting *HeadToHead::meeting(int row, int opponent) const
{
    if (row < 0 || size_t(row) >= rowEnd.size()) return nullptr;
    const auto from = meetings->begin() + rowStart[size_t(row)], to = meetings->begin() + rowEnd[size_t(row)];
    const auto it =
        std::lower_bound(from, to, opponent, [](const Meeting &m, int opponent) { return m.opponent < opponent; });
    return it != to && it->opponent == opponent ? &*it : nullptr;
}

std::optional<qint64> HeadToHead::rankingGames(int row) const
{
    if (!isRanked(row)) return std::nullopt;
    return rankedGames[size_t(row)];
}

// An unranked row has no count to compare with, so it does not differ.
bool HeadToHead::gamesDiffer(int row) const
{
    const std::optional<qint64> ranked = rankingGames(row);
    return ranked && *ranked != total(row).games();
}

// A ranked engine missing from `previous` loses the value it had. Unranked rows have no entry here
// and are left alone.
void HeadToHead::setPrevious(const QHash<QString, double> &previous)
{
    for (int r = 0; r < rankedCount; ++r) {
        const auto before = previous.constFind(rowNames.at(r));
        previousElos[size_t(r)] = before != previous.cend() ? std::optional<double>(*before) : std::nullopt;
    }
}

// Row numbers serve as engine numbers, so the covariance made from this input can be asked by row.
// Every row gets an Elo entry, left null where ratedElo() has none, and the anchors are listed in
// ascending row order.
RatingInput HeadToHead::ratingInput() const
{
    RatingInput input;
    input.elo.assign(size_t(engineCount()), std::nullopt);
    for (int r = 0; r < rankedCount; ++r) {
        input.elo[size_t(r)] = ratedElo(r);
        if (anchoredRows[size_t(r)]) input.anchors.push_back(r);
    }
    input.sharedGames = colouredGames; // in (white, black) order, as build() makes them; never changed
    input.whiteAdvantage = whiteAdvantage;
    return input;
}

// Half widths, pools and likelihoods come from this object. With a null pointer they go back to
// having no value.
void HeadToHead::setCovariance(std::shared_ptr<const RatingCovariance> covariance) { cov = std::move(covariance); }

// -1 means no pool: no covariance is set, or it does not cover the row.
int HeadToHead::poolOf(int row) const { return cov && row < cov->engineCount() ? cov->poolOf(row) : -1; }

int HeadToHead::poolCount() const { return cov ? cov->poolCount() : 0; }

int HeadToHead::anchoredPoolCount() const
{
    int n = 0;
    for (int p = 0; p < poolCount(); ++p) n += cov->poolIsAnchored(p);
    return n;
}

int HeadToHead::rankedWithoutGames() const
{
    int n = 0;
    for (int r = 0; r < rankedCount; ++r)
        if (totals[size_t(r)].games() == 0) ++n;
    return n;
}

// ratedElo() is tested first, since `previousElos` holds entries for ranked rows only. An Elo of
// 2810 after 2795 gives 15.
std::optional<double> HeadToHead::delta(int row) const
{
    const std::optional<double> elo = ratedElo(row);
    if (!elo || !previousElos[size_t(row)]) return std::nullopt;
    return *elo - *previousElos[size_t(row)];
}

// Scans all numbers, because ranks are taken as the ranking gives them and need not ascend. An
// empty table gives 0.
qint64 HeadToHead::largestNumber() const
{
    qint64 largest = 0;
    for (const qint64 n : numbers) largest = std::max(largest, n);
    return largest;
}

// A pair that did not meet gives an empty score; met() tells whether there is an entry at all.
Score HeadToHead::against(int row, int opponent) const
{
    const Meeting *m = meeting(row, opponent);
    return m ? m->score : Score();
}

bool HeadToHead::met(int row, int opponent) const { return meeting(row, opponent) != nullptr; }

// Takes row and column in table order. On the opponent side the diagonal shows the no-value text,
// while a pair that did not meet stays blank.
QString HeadToHead::crossCell(int row, int column) const
{
    const Score score = total(row);
    if (column < CROSS_FIXED) {
        switch (CrossColumn(column)) {
        case CrossColumn::Number: return QString::number(number(row));
        case CrossColumn::Engine: return rowNames.at(row);
        case CrossColumn::Elo: return isRanked(row) ? oneDecimal(elos[size_t(row)]) : novalue::TEXT;
        case CrossColumn::Delta: {
            const std::optional<double> d = delta(row);
            if (!d) return novalue::TEXT;
            // The sign is chosen after rounding, so a change of 0.04 reads "0.0" without a sign
            // and -3.26 reads "−3.3". This is the typographic minus; the exports write '-' through
            // plain().
            const QString text = oneDecimal(std::abs(*d));
            if (text == u"0.0") return text;
            return (*d > 0 ? u'+' : u'\u2212') + text;
        }
        case CrossColumn::Interval: {
            if (isAnchor(row)) return i18n::tr("lbl_h2h_anchor");
            const std::optional<double> half = halfWidth(row);
            return half ? u'±' + oneDecimal(*half) : novalue::TEXT;
        }
        case CrossColumn::Points: return oneDecimal(score.points());
        case CrossColumn::Games: return QString::number(score.games());
        case CrossColumn::Percent: {
            const QString percent = pointsPercent(score);
            return percent.isNull() ? novalue::TEXT : percent;
        }
        case CrossColumn::Count: break;
        }
    }
    const int opponent = column - CROSS_FIXED;
    if (opponent == row) return novalue::TEXT;
    const Meeting *m = meeting(row, opponent);
    return m ? opponentCross(m->score) : QString();
}

// For a fixed column `opponent` is negative, which keeps meeting() from being searched. Number and
// engine show the pool, an anchor's interval shows its Elo, and the other fixed columns have no
// tooltip.
QString HeadToHead::crossTip(int row, int column) const
{
    if (column == int(CrossColumn::Number) || column == int(CrossColumn::Engine)) return poolTip(row);
    if (column == int(CrossColumn::Interval) && isAnchor(row))
        return i18n::tr("tip_h2h_anchor", {{"elo", oneDecimal(elos[size_t(row)])}});
    const int opponent = column - CROSS_FIXED;
    const Meeting *m = opponent < 0 || opponent == row ? nullptr : meeting(row, opponent);
    return m ? wdlTip(m->score) : QString();
}

// The likelihood comes from the covariance, not from the direct games, so two engines that did not
// meet can have one. Both rows must lie within the engines covered, and the diagonal has none.
std::optional<double> HeadToHead::los(int row, int opponent) const
{
    if (row == opponent || !cov || row >= cov->engineCount() || opponent >= cov->engineCount()) return std::nullopt;
    return cov->superiority(row, opponent);
}

// The order of the tests matters: `cov` may be null, but a pool of 0 or more proves that poolOf()
// found it set. A row without a pool counts as cheap.
bool HeadToHead::losIsCheap(int row) const
{
    const int pool = poolOf(row);
    return pool < 0 || cov->poolIsDense(pool) || cov->poolWithoutCovariance(pool);
}

QString HeadToHead::losText(const std::optional<double> &p)
{
    return p ? QString::number(wholePercent(*p)) + u'%' : QString();
}

// The percentage here rests only on the games between the two, unlike the cell's, which comes from
// los(). A direct score of +3 =0 −1 adds 84%; with draws alone superiority() gives nothing and the
// tooltip shows just the games.
QString HeadToHead::losTip(int row, int column) const
{
    const int opponent = column - LOS_FIXED;
    if (opponent < 0) return poolTip(row);
    const Meeting *m = opponent == row ? nullptr : meeting(row, opponent);
    if (!m) return QString();
    const QString games = wdlTip(m->score);
    const std::optional<double> direct = superiority(m->score.wins, m->score.losses);
    return direct ? games + QStringLiteral(" \u00b7 ") + i18n::tr("tip_h2h_direct", {{"n", losText(direct)}}) : games;
}

// Pools count from 0 inside and from 1 in the text.
QString HeadToHead::poolTip(int row) const
{
    const int pool = poolOf(row);
    return pool < 0 ? QString() : i18n::tr("tip_h2h_pool", {{"n", pool + 1}});
}

// losText() would give an empty string for a missing likelihood; the cell shows the no-value text
// instead.
QString HeadToHead::losCell(int row, int column) const
{
    if (column < LOS_FIXED) {
        switch (LosColumn(column)) {
        case LosColumn::Number: return QString::number(number(row));
        case LosColumn::Engine: return rowNames.at(row);
        case LosColumn::Count: break;
        }
    }
    const int opponent = column - LOS_FIXED;
    if (opponent == row) return novalue::TEXT;
    const std::optional<double> p = los(row, opponent);
    return p ? losText(p) : novalue::TEXT;
}

// Numbers are given as double even where they are whole, so that a column's keys have one type,
// and an invalid QVariant marks a cell without a value. An opponent column sorts by points, not by
// share: 2.5/4 and 2.5/10 have equal keys.
QVariant HeadToHead::crossSortKey(int row, int column) const
{
    if (column >= CROSS_FIXED) {
        const int opponent = column - CROSS_FIXED;
        const Meeting *m = opponent == row ? nullptr : meeting(row, opponent);
        return m ? QVariant(m->score.points()) : QVariant();
    }
    const Score score = total(row);
    switch (CrossColumn(column)) {
    case CrossColumn::Number: return double(number(row));
    case CrossColumn::Engine: return rowNames.at(row);
    case CrossColumn::Elo: {
        const std::optional<double> elo = ratedElo(row);
        return elo ? QVariant(*elo) : QVariant();
    }
    case CrossColumn::Delta: {
        const std::optional<double> d = delta(row);
        return d ? QVariant(*d) : QVariant();
    }
    case CrossColumn::Interval: {
        const std::optional<double> half = halfWidth(row);
        return half ? QVariant(*half) : QVariant();
    }
    case CrossColumn::Points: return score.points();
    case CrossColumn::Games: return double(score.games());
    // The unrounded share is the key, so rows that show the same percent can still differ. Without
    // games there is no key and no division by zero.
    case CrossColumn::Percent: return score.games() > 0 ? QVariant(score.points() / double(score.games())) : QVariant();
    case CrossColumn::Count: break;
    }
    return {};
}

// The key is the unrounded probability: 0.841 and 0.844 both show 84% but sort apart.
QVariant HeadToHead::losSortKey(int row, int column) const
{
    if (column == int(LosColumn::Number)) return double(number(row));
    if (column == int(LosColumn::Engine)) return rowNames.at(row);
    const std::optional<double> p = los(row, column - LOS_FIXED);
    return p ? QVariant(*p) : QVariant();
}

namespace {
// The fixed identifiers heading the exports' columns before the opponents.
constexpr const char *kCrossCsvFixed[] = {"rank",  "engine", "elo",  "delta", "ci95",  "points",
                                          "games", "score",  "wins", "draws", "losses"};
// losCsvRow() and appendLosCsvRecord() write these two fields by hand before the opponents, so a
// change here must be made there too.
constexpr const char *kLosCsvFixed[] = {"rank", "engine"};

// A whole number as QString::number writes it.
void appendWhole(QByteArray &out, qint64 value)
{
    // The longest qint64 has 20 characters with its sign, so the conversion fits.
    char digits[24];
    const char *end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, qsizetype(end - digits));
}

// plain(points, 1) of a score written at `to`: whole and half points are exact in a double, so their one
// decimal is ".0" or ".5" whatever the rounding; counts too large for that (never met in practice) go
// through plain(). A number needs no guard nor quotes; the longest takes 22 characters.
constexpr qsizetype kPointsRoom = 24;
// Returns the end of the text and writes no terminating zero; the caller must provide
// `kPointsRoom` characters. Three wins and a draw are 7 half points: 7 / 2 = 3 and an odd
// remainder give "3.5".
char *writePoints(char *to, const Score &s)
{
    constexpr qint64 exact = qint64(1) << 50;
    // Below 2^50 wins and draws, 2 * wins + draws stays under 2^52, and the sum cannot overflow.
    if (s.wins < 0 || s.draws < 0 || s.wins >= exact || s.draws >= exact) {
        const QByteArray text = plain(s.points(), 1).toLatin1();
        std::memcpy(to, text.constData(), size_t(std::min(text.size(), kPointsRoom)));
        return to + std::min(text.size(), kPointsRoom);
    }
    const qint64 halves = 2 * s.wins + s.draws;
    to = std::to_chars(to, to + 20, halves / 2).ptr;
    *to++ = '.';
    *to++ = halves % 2 ? '5' : '0';
    return to;
}

// Without a value nothing is written, and the caller's commas then enclose an empty field.
void appendNumber(QByteArray &out, const std::optional<double> &value)
{
    if (value) resultsexport::appendCsvField(out, plain(*value, 1));
}

// The array's length is deduced, so it cannot disagree with the list. The names are already CSV
// fields and go out in the shown order, which must be the order of the records' opponent cells.
template <size_t N>
void appendHeader(QByteArray &out, const char *const (&fixed)[N], const HeadToHead::CsvLayout &layout)
{
    for (size_t i = 0; i < N; ++i) {
        if (i > 0) out += ',';
        out += fixed[i];
    }
    const size_t n = layout.nameFields.size();
    for (size_t i = 0; i < n; ++i) {
        out += ',';
        out += layout.nameFields[layout.order.empty() ? i : size_t(layout.order[i])];
    }
    out += "\r\n";
}
} // namespace

QStringList HeadToHead::crossCsvHeaders() const
{
    QStringList headers;
    for (const char *id : kCrossCsvFixed) headers << QString::fromLatin1(id);
    headers << rowNames;
    return headers;
}

// `position` maps a table row to its shown place, the inverse of a shown order; empty means table
// order. All opponent cells start blank and only the meetings are filled in, so no search per
// opponent is needed.
QStringList HeadToHead::crossCsvRow(int row, const std::vector<int> &position) const
{
    const Score score = total(row);
    const std::optional<double> elo = ratedElo(row);
    const std::optional<double> d = delta(row);
    const std::optional<double> half = halfWidth(row);
    QStringList cells = {QString::number(number(row)),
                         rowNames.at(row),
                         elo ? plain(*elo, 1) : QString(),
                         d ? plain(*d, 1) : QString(),
                         half ? plain(*half, 1) : QString(),
                         plain(score.points(), 1),
                         QString::number(score.games()),
                         score.games() > 0 ? plain(100.0 * score.points() / double(score.games()), 1) : QString(),
                         QString::number(score.wins),
                         QString::number(score.draws),
                         QString::number(score.losses)};
    // Taken before the blank cells are added: it is the offset of the first opponent cell.
    const int fixed = int(cells.size());
    cells.reserve(fixed + engineCount());
    for (int i = 0; i < engineCount(); ++i) cells << QString();
    for (qint64 m = rowStart[size_t(row)]; m < rowEnd[size_t(row)]; ++m) {
        const Meeting &meeting = (*meetings)[size_t(m)];
        if (meeting.opponent == row) continue;
        const int at = position.empty() ? meeting.opponent : position[size_t(meeting.opponent)];
        cells[fixed + at] = plain(meeting.score.points(), 1);
    }
    return cells;
}

QList<QStringList> HeadToHead::crossCsvRows() const
{
    QList<QStringList> rows;
    rows.reserve(engineCount());
    for (int r = 0; r < engineCount(); ++r) rows << crossCsvRow(r, {});
    return rows;
}

QStringList HeadToHead::losCsvHeaders() const
{
    QStringList headers;
    for (const char *id : kLosCsvFixed) headers << QString::fromLatin1(id);
    headers << rowNames;
    return headers;
}

// `order` maps a shown place to a table row, the other way round from the `position` of
// crossCsvRow(). With an empty `likelihood` function los() is asked directly. Percentages are
// written without a sign, and a missing value is an empty cell.
QStringList HeadToHead::losCsvRow(int row, const std::vector<int> &order,
                                  const std::function<std::optional<double>(int, int)> &likelihood) const
{
    QStringList cells = {QString::number(number(row)), rowNames.at(row)};
    cells.reserve(2 + engineCount());
    for (int i = 0; i < engineCount(); ++i) {
        const int o = order.empty() ? i : order[size_t(i)];
        const std::optional<double> p = likelihood ? likelihood(row, o) : los(row, o);
        cells << (p ? QString::number(wholePercent(*p)) : QString());
    }
    return cells;
}

QList<QStringList> HeadToHead::losCsvRows(const std::function<std::optional<double>(int, int)> &likelihood) const
{
    QList<QStringList> rows;
    rows.reserve(engineCount());
    for (int r = 0; r < engineCount(); ++r) rows << losCsvRow(r, {}, likelihood);
    return rows;
}

// Prepares what all records share: the names turned into CSV fields once, and the inverse of the
// order. The order {2, 0, 1} gives the positions {1, 2, 0}. A non-empty order must hold every
// table row exactly once, as both directions are used as indexes.
HeadToHead::CsvLayout HeadToHead::csvLayout(std::vector<int> order) const
{
    CsvLayout layout;
    layout.order = std::move(order);
    if (!layout.order.empty()) {
        layout.position.resize(layout.order.size());
        for (size_t i = 0; i < layout.order.size(); ++i) layout.position[size_t(layout.order[i])] = int(i);
    }
    layout.nameFields.reserve(size_t(rowNames.size()));
    for (const QString &name : rowNames) {
        QByteArray field;
        resultsexport::appendCsvField(field, name);
        layout.nameFields.push_back(std::move(field));
    }
    return layout;
}

void HeadToHead::appendCrossCsvHeader(QByteArray &out, const CsvLayout &layout) const
{
    appendHeader(out, kCrossCsvFixed, layout);
}

// Writes the fields of crossCsvRow() straight into bytes, without a string per cell. `shown` is a
// shown row, translated to the table's row first; the fixed fields must keep the order of
// kCrossCsvFixed.
void HeadToHead::appendCrossCsvRecord(QByteArray &out, const CsvLayout &layout, int shown) const
{
    const int row = layout.order.empty() ? shown : layout.order[size_t(shown)];
    const Score score = total(row);
    appendWhole(out, number(row));
    out += ',';
    out += layout.nameFields[size_t(row)];
    out += ',';
    appendNumber(out, ratedElo(row));
    out += ',';
    appendNumber(out, delta(row));
    out += ',';
    appendNumber(out, halfWidth(row));
    out += ',';
    char points[kPointsRoom];
    // The buffer is filled while the length argument is worked out, hence before append() reads
    // it.
    out.append(points, writePoints(points, score) - points);
    out += ',';
    appendWhole(out, score.games());
    out += ',';
    appendNumber(out, score.games() > 0 ? std::optional<double>(100.0 * score.points() / double(score.games()))
                                        : std::nullopt);
    for (const qint64 count : {score.wins, score.draws, score.losses}) {
        out += ',';
        appendWhole(out, count);
    }
    // The opponents met, each at its shown place, written in room made once for the row: one comma per
    // opponent column and the cells. The meetings are in the table's order; a shown order sorts the row's.
    const Meeting *first = meetings->data() + rowStart[size_t(row)];
    const Meeting *last = meetings->data() + rowEnd[size_t(row)];
    const qsizetype start = out.size();
    // An upper bound: a comma for each engine, full room for each meeting, and two bytes for the
    // line end. `to` points into this buffer, so `out` must not grow again until the record is
    // done.
    out.resize(start + engineCount() + (last - first) * kPointsRoom + 2);
    char *to = out.data() + start;
    qint64 next = 0; // the first opponent place not written yet
    // Writes the commas from the last cell up to this one, then the score. With `next` 0 and a
    // first opponent at place 3 that is four commas; an opponent at place 4 then needs one. Places
    // must ascend, or the comma count would go wrong.
    const auto place = [&](qint64 at, const Score &s) {
        std::memset(to, ',', size_t(at - next + 1));
        to = writePoints(to + (at - next + 1), s);
        next = at + 1;
    };
    if (layout.position.empty()) {
        for (const Meeting *m = first; m != last; ++m)
            if (m->opponent != row) place(m->opponent, m->score);
    } else {
        std::vector<std::pair<int, const Meeting *>> placed;
        placed.reserve(size_t(last - first));
        for (const Meeting *m = first; m != last; ++m)
            if (m->opponent != row) placed.emplace_back(layout.position[size_t(m->opponent)], m);
        // The meetings are sorted by table row, which a shown order mixes up; place() needs them
        // by shown place.
        std::sort(placed.begin(), placed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        for (const auto &[at, m] : placed) place(at, m->score);
    }
    // The columns after the last opponent met. With five engines and opponents at places 1 and 3,
    // the commas are 2 + 2 + 1, one for each engine.
    std::memset(to, ',', size_t(engineCount() - next));
    to += engineCount() - next;
    *to++ = '\r';
    *to++ = '\n';
    // Cuts off the room that shorter numbers left unused.
    out.resize(to - out.constData());
}

void HeadToHead::appendLosCsvHeader(QByteArray &out, const CsvLayout &layout) const
{
    appendHeader(out, kLosCsvFixed, layout);
}

// Rows and opponent columns go through the same order, so the diagonal stays in place. Each cell
// gets its comma whether or not it has a value, which keeps the number of fields constant.
void HeadToHead::appendLosCsvRecord(QByteArray &out, const CsvLayout &layout, int shown,
                                    const std::function<std::optional<double>(int, int)> &likelihood) const
{
    const int row = layout.order.empty() ? shown : layout.order[size_t(shown)];
    appendWhole(out, number(row));
    out += ',';
    out += layout.nameFields[size_t(row)];
    for (int i = 0; i < engineCount(); ++i) {
        out += ',';
        const int o = layout.order.empty() ? i : layout.order[size_t(i)];
        if (const std::optional<double> p = likelihood ? likelihood(row, o) : los(row, o))
            appendWhole(out, wholePercent(*p));
    }
    out += "\r\n";
}

// These headings use the shortened names, while crossCsvHeaders() writes the full ones.
QStringList HeadToHead::crossHeaders() const
{
    QStringList headers;
    for (int c = 0; c < CROSS_FIXED; ++c) headers << crossHeader(CrossColumn(c));
    headers << rowShownNames;
    return headers;
}

QStringList HeadToHead::losHeaders() const
{
    QStringList headers = {crossHeader(CrossColumn::Number), crossHeader(CrossColumn::Engine)};
    headers << rowShownNames;
    return headers;
}

// Gives the same texts as crossCell() for each column, but walks the row's meetings once instead
// of searching for every opponent.
QStringList HeadToHead::crossRow(int row) const
{
    QStringList cells;
    cells.reserve(crossColumnCount());
    for (int c = 0; c < CROSS_FIXED; ++c) cells << crossCell(row, c);
    for (int i = 0; i < engineCount(); ++i) cells << QString();
    for (qint64 m = rowStart[size_t(row)]; m < rowEnd[size_t(row)]; ++m)
        cells[CROSS_FIXED + (*meetings)[size_t(m)].opponent] = opponentCross((*meetings)[size_t(m)].score);
    cells[CROSS_FIXED + row] = novalue::TEXT;
    return cells;
}

// Each opponent cell asks los(), so a row of a pool for which losIsCheap() is false can be costly.
QStringList HeadToHead::losRow(int row) const
{
    QStringList cells;
    cells.reserve(losColumnCount());
    for (int c = 0; c < losColumnCount(); ++c) cells << losCell(row, c);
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

// Rows without a finite Elo get no bar, so a bar's index need not be its row. The bar carries both
// the shortened and the full name.
QList<ChartBar> HeadToHead::chartBars() const
{
    QList<ChartBar> bars;
    for (int r = 0; r < rankedCount; ++r)
        if (const std::optional<double> elo = ratedElo(r))
            bars.append(ChartBar{rowShownNames.at(r), rowNames.at(r), *elo, halfWidth(r), previousElos[size_t(r)],
                                 isAnchor(r)});
    return bars;
}

} // namespace headtohead
