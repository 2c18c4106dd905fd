// One single-shot timer, re-armed at every look for whichever comes first: the next poll or the moment
// the schedule says a run turns due. A watcher event is one look more; the poll counts from the last look.
#include "run/pgnfollower.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

#include <algorithm>
#include <memory>

PgnFollower::PgnFollower(PathSource path, QObject *parent)
    : QObject(parent)
    , pathSource(std::move(path))
    , fileWatcher(new QFileSystemWatcher(this))
    , ticker(new QTimer(this))
{
    auto steady = std::make_shared<QElapsedTimer>();
    steady->start();
    clock = [steady] { return steady->elapsed(); };
    ticker->setSingleShot(true);
    connect(ticker, &QTimer::timeout, this, &PgnFollower::tick);
    connect(fileWatcher, &QFileSystemWatcher::fileChanged, this, &PgnFollower::tick);
}

void PgnFollower::setClock(Clock c) { clock = std::move(c); }

void PgnFollower::start()
{
    if (on) return;
    on = true;
    const QString path = pathSource();
    watch(path);
    const fileidentity::Identity file = fileidentity::of(path);
    plan.begin(clock(), file);
    reportedMissing = false;
    noteMissing(!file.exists);
    tick();
}

void PgnFollower::stop()
{
    on = false;
    ticker->stop();
    if (!fileWatcher->files().isEmpty()) fileWatcher->removePaths(fileWatcher->files());
    watched.clear();
}

void PgnFollower::runStarted() { plan.runStarted(clock(), fileidentity::of(pathSource())); }

void PgnFollower::runEnded()
{
    plan.runEnded();
    if (on) ticker->start(0);
}

void PgnFollower::tick()
{
    if (!on || inDue) return;
    const QString path = pathSource();
    const qint64 now = clock();
    const fileidentity::Identity file = fileidentity::of(path);
    if (path != watched) {
        // Another PGN chosen while following: it is followed from now on, as if Follow had just been
        // turned on for it.
        watch(path);
        plan.begin(now, file);
    } else {
        if (file.exists && !fileWatcher->files().contains(path)) watch(path);
        plan.observe(now, file);
    }
    noteMissing(!file.exists);

    if (plan.due(now)) {
        inDue = true;
        emit runDue();
        inDue = false;
        if (!on) return;
    }
    qint64 wait = follow::POLL_MS;
    if (const std::optional<qint64> due = plan.untilDue(clock())) wait = std::min(wait, std::max<qint64>(*due, 1));
    ticker->start(int(wait));
}

void PgnFollower::watch(const QString &path)
{
    if (!fileWatcher->files().isEmpty()) fileWatcher->removePaths(fileWatcher->files());
    watched = path;
    // A missing file cannot be watched; the poll finds it when it is back.
    if (!path.isEmpty() && QFileInfo::exists(path)) fileWatcher->addPath(path);
}

void PgnFollower::noteMissing(bool missing)
{
    if (missing == reportedMissing) return;
    reportedMissing = missing;
    emit missingChanged(missing);
}
