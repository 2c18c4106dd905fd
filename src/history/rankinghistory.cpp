// Snapshots of rankings, their thinning and the history file's text.
#include "history/rankinghistory.h"

#include "common/elomodel.h"
#include "common/paths.h"

#include <QCryptographicHash>
#include <QList>
#include <QLocale>

#include <cmath>
#include <limits>

namespace history {

namespace {

// parse() compares this with a file's whole first line, so a file whose first line differs in a
// single byte is refused as "not a history file". Changing the text makes the files already
// written unreadable.
const QByteArray kMagic = QByteArrayLiteral("kellmark-history 1");

// Works on the UTF-8 bytes one by one. The bytes of a multi-byte character are all 0x80 or above,
// so none of them can be taken for a tab or a backslash. A name of "a", a tab and "b" becomes the
// four bytes a\tb, which keeps the tab free to part fields and the line end to part lines.
QByteArray escaped(const QString &text)
{
    QByteArray out;
    const QByteArray utf8 = text.toUtf8();
    out.reserve(utf8.size());
    for (const char c : utf8) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

// Undoes escaped(). A backslash at the end, or before a character that escaped() never puts there,
// gives none, so parse() refuses the line instead of guessing a name.
std::optional<QString> unescaped(QByteArrayView field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        // Steps onto the byte after the backslash and checks the end before the switch reads it.
        if (++i == field.size()) return std::nullopt;
        switch (field[i]) {
        case '\\': out += '\\'; break;
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        default: return std::nullopt;
        }
    }
    return QString::fromUtf8(out);
}

// Shortest text that reads back as the same double.
QByteArray number(double value) { return QByteArray::number(value, 'g', QLocale::FloatingPointShortest); }

} // namespace

// Keeps the list and the hash in step: index[engines[i]] is i. Names are only ever appended,
// because the entries of earlier snapshots hold these numbers; removing or sorting names would
// give their rows to other engines.
int History::engineIndex(const QString &name)
{
    const auto found = index.constFind(name);
    if (found != index.cend()) return *found;
    const int i = int(engines.size());
    engines.append(name);
    index.insert(name, i);
    return i;
}

Snapshot snapshotOf(History &into, const QList<RankingRecord> &ranking, const QDateTime &time)
{
    Snapshot snapshot;
    snapshot.time = time.toUTC();
    qint64 games = 0;
    QHash<int, bool> seen;
    snapshot.entries.reserve(size_t(ranking.size()));
    for (const RankingRecord &r : ranking) {
        const int engine = into.engineIndex(r.name);
        // Skipped before its games are added, so a name ranked twice counts once in the total as
        // well as in the rows.
        if (seen.contains(engine)) continue;
        seen.insert(engine, true);
        games += r.played;
        std::optional<double> ci95;
        // An engine without an error keeps ci95 empty, which is written as an empty field and not
        // as a zero width.
        if (r.error) ci95 = elomodel::Z95 * *r.error;
        snapshot.entries.push_back(Entry{engine, r.elo, r.played, ci95});
    }
    // Each game counts for both its players.
    snapshot.games = games / 2;
    // Three engines with 20 games each sum to 60, hence 30 games rated.
    return snapshot;
}

void thin(std::vector<std::shared_ptr<const Snapshot>> &snapshots, int most)
{
    most = std::max(most, 2);
    // Far too many (a file written with a larger bound): every so many by position first, the first and the
    // newest kept, so that the closer choice below has little left to do.
    if (snapshots.size() > size_t(most) * 2) {
        std::vector<std::shared_ptr<const Snapshot>> kept;
        kept.reserve(size_t(most));
        // The step is above 2 here, so the rounded positions rise strictly and no snapshot is
        // taken twice. With 2001 snapshots and a bound of 1000 it is 2000/999, and k = 999 lands
        // on position 2000, the newest.
        const double step = double(snapshots.size() - 1) / double(most - 1);
        for (int k = 0; k < most; ++k) kept.push_back(snapshots[size_t(std::llround(k * step))]);
        snapshots = std::move(kept);
    }
    while (snapshots.size() > size_t(most)) {
        size_t drop = 1;
        qint64 narrowest = std::numeric_limits<qint64>::max();
        // With a bound of 3 and games 10, 20, 25, 60, the gaps around the inner two are 25 - 10 =
        // 15 and 60 - 20 = 40, so the 20 goes. The ends are not candidates, and as the bound is at
        // least 2 there is an inner one whenever the loop runs.
        for (size_t i = 1; i + 1 < snapshots.size(); ++i) {
            const qint64 gap = snapshots[i + 1]->games - snapshots[i - 1]->games;
            // Strictly less, so the oldest of equal gaps goes.
            if (gap < narrowest) {
                narrowest = gap;
                drop = i;
            }
        }
        snapshots.erase(snapshots.begin() + qsizetype(drop));
    }
}

// The entries of the snapshot must carry indexes of this same history, as those from snapshotOf()
// with it do.
void append(History &history, std::shared_ptr<const Snapshot> snapshot, int most)
{
    history.snapshots.push_back(std::move(snapshot));
    thin(history.snapshots, most);
}

QByteArray serialise(const History &history)
{
    QByteArray out;
    size_t rows = 0;
    for (const auto &s : history.snapshots) rows += s->entries.size();
    // A guess at the size to spare reallocations; the text may be longer or shorter.
    out.reserve(qsizetype(rows * 32 + size_t(history.engines.size()) * 24 + 64));
    out += kMagic + '\n';
    out += "pgn\t" + escaped(history.pgn) + '\n';
    // In list order and ahead of the snapshots: a row names its engine by position alone, and
    // parse() numbers the names as it meets them.
    for (const QString &name : history.engines) out += "engine\t" + escaped(name) + '\n';
    for (const auto &s : history.snapshots) {
        out += "snapshot\t" + s->time.toUTC().toString(Qt::ISODateWithMs).toLatin1() + '\t' +
               QByteArray::number(s->games) + '\t' + QByteArray::number(qulonglong(s->entries.size())) + '\n';
        for (const Entry &e : s->entries) {
            out += QByteArray::number(e.engine) + '\t' + number(e.elo) + '\t' + QByteArray::number(e.games) + '\t';
            // The tab before it is written either way, so a row always has four fields.
            if (e.ci95) out += number(*e.ci95);
            out += '\n';
        }
    }
    return out;
}

// Reads line by line with `expected` as its state: above zero the line must be a row of the open
// snapshot, at zero it must start with a known kind. The first line that does not fit ends the
// reading with none, so a caller never gets half a history.
std::optional<History> parse(const QByteArray &bytes, QString *why)
{
    const auto fail = [why](const QString &reason, qsizetype line) -> std::optional<History> {
        if (why) *why = QStringLiteral("line %1: %2").arg(line).arg(reason);
        return std::nullopt;
    };
    History history;
    qsizetype lineNumber = 0;
    qsizetype at = 0;
    // The snapshot being read and the rows it still expects.
    std::shared_ptr<Snapshot> open;
    qint64 expected = 0;
    bool seenPgn = false;
    while (at < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', at);
        // The last line ends with its line end: a file cut short is damaged.
        if (end < 0) return fail(QStringLiteral("no line end"), lineNumber + 1);
        const QByteArrayView line(bytes.constData() + at, end - at);
        at = end + 1;
        ++lineNumber;
        if (lineNumber == 1) {
            if (line != kMagic) return fail(QStringLiteral("not a history file"), lineNumber);
            continue;
        }
        const QList<QByteArrayView> fields = [&] {
            QList<QByteArrayView> f;
            qsizetype from = 0;
            for (qsizetype i = 0; i <= line.size(); ++i)
                if (i == line.size() || line[i] == '\t') {
                    f.append(line.sliced(from, i - from));
                    from = i + 1;
                }
            return f;
        }();
        if (expected > 0) {
            if (fields.size() != 4) return fail(QStringLiteral("bad row"), lineNumber);
            bool okEngine = false, okElo = false, okGames = false, okCi = true;
            Entry e;
            e.engine = fields[0].toInt(&okEngine);
            e.elo = fields[1].toDouble(&okElo);
            e.games = fields[2].toLongLong(&okGames);
            if (!fields[3].isEmpty()) e.ci95 = fields[3].toDouble(&okCi);
            if (!okEngine || !okElo || !okGames || !okCi || e.engine < 0 || e.engine >= history.engines.size() ||
                !std::isfinite(e.elo) || (e.ci95 && !std::isfinite(*e.ci95)))
                return fail(QStringLiteral("bad row"), lineNumber);
            open->entries.push_back(e);
            // The snapshot joins the history with its last row, so an incomplete one is never in
            // the list.
            if (--expected == 0) history.snapshots.push_back(std::move(open));
            continue;
        }
        if (fields.isEmpty()) return fail(QStringLiteral("empty line"), lineNumber);
        const QByteArrayView kind = fields[0];
        if (kind == "pgn" && fields.size() == 2 && !seenPgn && history.engines.isEmpty()) {
            const std::optional<QString> pgn = unescaped(fields[1]);
            if (!pgn) return fail(QStringLiteral("bad path"), lineNumber);
            history.pgn = *pgn;
            seenPgn = true;
        } else if (kind == "engine" && fields.size() == 2 && seenPgn && history.snapshots.empty()) {
            const std::optional<QString> name = unescaped(fields[1]);
            // A repeated name would add nothing to the list and shift the index of each engine
            // after it.
            if (!name || history.index.contains(*name)) return fail(QStringLiteral("bad engine"), lineNumber);
            history.engineIndex(*name);
        } else if (kind == "snapshot" && fields.size() == 4 && seenPgn) {
            auto snapshot = std::make_shared<Snapshot>();
            snapshot->time = QDateTime::fromString(QString::fromLatin1(fields[1]), Qt::ISODateWithMs);
            bool okGames = false, okRows = false;
            snapshot->games = fields[2].toLongLong(&okGames);
            expected = fields[3].toLongLong(&okRows);
            // A snapshot has at most one row per engine, which also bounds the reserve below by
            // the names really read.
            if (!snapshot->time.isValid() || !okGames || !okRows || snapshot->games < 0 || expected < 0 ||
                expected > history.engines.size())
                return fail(QStringLiteral("bad snapshot"), lineNumber);
            snapshot->time = snapshot->time.toUTC();
            snapshot->entries.reserve(size_t(expected));
            if (expected == 0)
                history.snapshots.push_back(std::move(snapshot));
            else
                open = std::move(snapshot);
        } else {
            return fail(QStringLiteral("unknown line"), lineNumber);
        }
    }
    if (lineNumber == 0) return fail(QStringLiteral("empty file"), 1);
    if (expected > 0) return fail(QStringLiteral("cut short"), lineNumber);
    if (!seenPgn) return fail(QStringLiteral("no path"), lineNumber);
    // Brings a file that holds more snapshots than the present bound down to it.
    thin(history.snapshots);
    return history;
}

QString fileFor(const QString &folder, const QString &pgn)
{
    const QByteArray hash = QCryptographicHash::hash(pgn.toUtf8(), QCryptographicHash::Sha1).toHex();
    // The first 20 hex digits of the hash. The same path gives the same name each time, but a name
    // does not lead back to its path; that stands in the file's "pgn" line.
    return paths::joinPath(folder, QString::fromLatin1(hash.left(20)) + QStringLiteral(".history"));
}

} // namespace history
