// Follow: watches the PGN that a tournament is writing and says when it is due for a new rating. A
// file-system watcher and a poll every two seconds both lead to a fresh look at the file; the schedule
// decides. Its clock is injectable and its one timer exposed, so that tests turn time forward and call
// tick() without waiting.
#pragma once

#include "run/followschedule.h"

#include <QObject>
#include <QString>

#include <functional>

class QFileSystemWatcher;
class QTimer;

class PgnFollower : public QObject {
    Q_OBJECT

public:
    // Milliseconds on a steady clock.
    using Clock = std::function<qint64()>;
    // The PGN path as a run would read it now.
    using PathSource = std::function<QString()>;

    explicit PgnFollower(PathSource path, QObject *parent = nullptr);

    // Replaces the steady clock (tests).
    void setClock(Clock clock);

    // Turns following on: the file as it is now counts as rated. Reports at once whether it is missing.
    void start();
    // Turns following off; nothing is due any more.
    void stop();
    bool isOn() const { return on; }

    // Every run's start and end, whoever started it. A run's end leads to a look at the file from the
    // event loop, never from inside the caller.
    void runStarted();
    void runEnded();

    // Looks at the file now, emits what follows and arms the timer for the next look; the watcher and the
    // timer call it. Does nothing while off or while a runDue handler is still running.
    void tick();

    const QTimer *timer() const { return ticker; }
    QFileSystemWatcher *watcher() const { return fileWatcher; }
    const follow::Schedule &schedule() const { return plan; }

signals:
    // A run should start now with the current inputs. The handler starts it (runStarted follows) or
    // turns following off.
    void runDue();
    // The PGN went missing (true) or is there again (false) while following.
    void missingChanged(bool missing);

private:
    // Watches `path` (again: a file replaced by another drops out of the watcher).
    void watch(const QString &path);
    void noteMissing(bool missing);

    PathSource pathSource;
    Clock clock;
    follow::Schedule plan;
    QString watched;
    bool on = false;
    bool reportedMissing = false;
    bool inDue = false;
    QFileSystemWatcher *fileWatcher;
    QTimer *ticker;
};
