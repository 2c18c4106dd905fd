// Reading, growing, writing and forgetting the histories of rankings.
#include "history/historystore.h"

#include "common/paths.h"
#include "common/textfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>
#include <QThreadPool>

namespace history {

// The writes of one history: one at a time, and only the newest, so that an older history never lands
// over a newer one.
struct Store::Writes {
    QMutex mutex;
    QAtomicInteger<quint64> newest{0};
};

Store::Store(QString folder, QObject *parent)
    : QObject(parent)
    , dir(std::move(folder))
    , writing(std::make_shared<std::atomic<int>>(0))
{
}

// The reads stop with their jobs; a write in progress ends on its worker, holding what it writes.
Store::~Store() = default;

Store *Store::of(QObject *owner)
{
    const QString name = QStringLiteral("history_store");
    if (auto *store = owner->findChild<Store *>(name, Qt::FindDirectChildrenOnly)) return store;
    auto *store = new Store(defaultFolder(), owner);
    store->setObjectName(name);
    return store;
}

QString Store::defaultFolder()
{
    // Named as the settings are (Nimbrel/Kellmark), whatever the program's file is called.
    return paths::joinPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
                           QStringLiteral("Nimbrel/Kellmark/history"));
}

QString Store::keyOf(const QString &pgn) { return paths::resolvedPath(pgn); }

Store::Slot &Store::slotOf(const QString &key) { return histories[key]; }

void Store::load(const QString &pgn)
{
    const QString key = keyOf(pgn);
    if (key.isEmpty()) return;
    Slot &slot = slotOf(key);
    if (slot.history || slot.read) return;
    slot.read = std::make_unique<BackgroundJob>(this);
    const QString file = fileFor(dir, key);
    slot.read->start([file, key](const BackgroundJob::Stop &) { return readFile(file, key); },
                     [this, key](ReadOutcome outcome) { take(key, std::move(outcome)); });
}

Store::ReadOutcome Store::readFile(const QString &file, const QString &key)
{
    ReadOutcome outcome;
    auto fresh = std::make_shared<History>();
    fresh->pgn = key;
    outcome.history = fresh;
    const QFileInfo info(file);
    if (!info.exists()) return outcome;
    QString why;
    std::optional<History> read;
    QFile in(file);
    if (info.isFile() && in.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = in.readAll();
        if (in.error() == QFileDevice::NoError) read = parse(bytes, &why);
        in.close();
    }
    // Another path's history under the same name is of no use here either.
    if (read && read->pgn == key) {
        outcome.history = std::make_shared<History>(std::move(*read));
        return outcome;
    }
    // Set aside under a free name beside it, never removed: the user may want to look at it.
    outcome.aside = paths::setAside(
        file,
        [&file](int n) {
            return file + (n == 0 ? QStringLiteral(".damaged") : QStringLiteral(".damaged-%1").arg(n + 1));
        },
        999);
    return outcome;
}

void Store::take(const QString &key, ReadOutcome outcome)
{
    Slot &slot = slotOf(key);
    slot.read.reset();
    slot.history = std::move(outcome.history);
    std::vector<Pending> pending = std::move(slot.pending);
    slot.pending.clear();
    if (!outcome.aside.isEmpty()) emit setAside(key, outcome.aside);
    for (Pending &p : pending) addNow(slot, key, std::move(p));
    if (pending.empty()) emit changed(key);
}

std::shared_ptr<const History> Store::history(const QString &pgn) const
{
    const auto found = histories.find(keyOf(pgn));
    return found == histories.end() ? nullptr : found->second.history;
}

void Store::add(const QString &pgn, const QList<RankingRecord> &ranking, const QDateTime &time,
                std::function<void(const Added &)> done)
{
    const QString key = keyOf(pgn);
    if (key.isEmpty() || ranking.isEmpty()) return;
    Slot &slot = slotOf(key);
    Pending pending{ranking, time, std::move(done)};
    if (!slot.history) {
        slot.pending.push_back(std::move(pending));
        load(pgn);
        return;
    }
    addNow(slot, key, std::move(pending));
}

void Store::addNow(Slot &slot, const QString &key, Pending pending)
{
    // Copied, then changed: whoever holds the history shown keeps it whole.
    auto grown = std::make_shared<History>(*slot.history);
    Added added;
    if (!grown->snapshots.empty()) added.previousGames = grown->snapshots.back()->games;
    auto snapshot = std::make_shared<const Snapshot>(snapshotOf(*grown, pending.ranking, pending.time));
    added.time = snapshot->time;
    added.games = snapshot->games;
    append(*grown, std::move(snapshot));
    slot.history = std::move(grown);
    write(slot, key);
    emit changed(key);
    if (pending.done) pending.done(added);
}

// Writes `history` at its file unless a newer write of it follows; the system's reason when it fails.
QString Store::writeNewest(Writes &writes, quint64 serial, const History &history, const QString &folder,
                           const QString &key)
{
    QMutexLocker lock(&writes.mutex);
    // A newer history follows: this one would be written over at once.
    if (writes.newest.loadAcquire() != serial) return QString();
    if (!QDir().mkpath(folder)) return QStringLiteral("cannot make %1").arg(folder);
    const QByteArray bytes = serialise(history);
    const textfile::SaveResult saved =
        textfile::save(fileFor(folder, key), [&bytes](QIODevice &out) { return textfile::writeFully(out, bytes); });
    return saved.ok() ? QString() : textfile::reasonText(saved);
}

void Store::write(Slot &slot, const QString &key)
{
    if (!slot.writes) slot.writes = std::make_shared<Writes>();
    const quint64 serial = slot.writes->newest.fetchAndAddOrdered(1) + 1;
    ++*writing;
    QThreadPool::globalInstance()->start([self = QPointer<Store>(this), writes = slot.writes, serial, counter = writing,
                                          history = slot.history, folder = dir, key] {
        const QString failed = writeNewest(*writes, serial, *history, folder, key);
        --*counter;
        if (failed.isNull()) return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, key, failed] {
                if (self) emit self->writeFailed(key, failed);
            },
            Qt::QueuedConnection);
    });
}

void Store::clear(const QString &pgn)
{
    const QString key = keyOf(pgn);
    if (key.isEmpty()) return;
    Slot &slot = slotOf(key);
    slot.read.reset();
    slot.pending.clear();
    auto empty = std::make_shared<History>();
    empty->pgn = key;
    slot.history = std::move(empty);
    // Written as empty rather than removed: a write still in progress then cannot bring the history back.
    write(slot, key);
    emit changed(key);
}

int Store::pendingWrites() const { return writing->load(); }

} // namespace history
