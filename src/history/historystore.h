// The histories of rankings of the PGNs, one file each in the user's data folder: read on a worker when
// first asked for, a snapshot added per successful run, written whole and atomically on a worker.
#pragma once

#include "common/job.h"
#include "history/rankinghistory.h"

#include <QDateTime>
#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace history {

// What an added snapshot changed, for the status.
struct Added {
    QDateTime time;
    qint64 games = 0;
    std::optional<qint64> previousGames; // none for the first snapshot of the PGN
};

class Store : public QObject {
    Q_OBJECT

public:
    // The histories in `folder` (made when first written).
    explicit Store(QString folder, QObject *parent = nullptr);
    ~Store() override;

    // The store of `owner`'s histories, made at the first call as its child, in defaultFolder().
    static Store *of(QObject *owner);
    // The "history" folder in the user's data folder.
    static QString defaultFolder();

    // The key of `pgn`'s history: the file it names, links resolved.
    static QString keyOf(const QString &pgn);
    QString folder() const { return dir; }

    // Starts reading `pgn`'s history on a worker, unless it is read or being read.
    void load(const QString &pgn);
    // `pgn`'s history as read, with what was added since; null until it is read.
    std::shared_ptr<const History> history(const QString &pgn) const;
    // Adds the snapshot of `ranking` at `time` to `pgn`'s history (read first when it is not), writes the
    // history and calls `done` with what changed, then, on the GUI thread.
    void add(const QString &pgn, const QList<RankingRecord> &ranking, const QDateTime &time,
             std::function<void(const Added &)> done = {});
    // Forgets `pgn`'s history and removes its file.
    void clear(const QString &pgn);
    // Writes in progress, of every history.
    int pendingWrites() const;

signals:
    // `key`'s history was read, grew or was cleared.
    void changed(const QString &key);
    // `key`'s file could not be read: it was renamed to `aside` and the history starts anew.
    void setAside(const QString &key, const QString &aside);
    // `key`'s file could not be written: why.
    void writeFailed(const QString &key, const QString &reason);

private:
    struct Pending {
        QList<RankingRecord> ranking;
        QDateTime time;
        std::function<void(const Added &)> done;
    };
    struct Writes;
    struct Slot {
        std::shared_ptr<const History> history; // null while being read
        std::unique_ptr<BackgroundJob> read;
        std::vector<Pending> pending;
        std::shared_ptr<Writes> writes;
    };
    struct ReadOutcome {
        std::shared_ptr<const History> history;
        QString aside; // the damaged file's new name, if one was set aside
    };
    static ReadOutcome readFile(const QString &file, const QString &key);
    Slot &slotOf(const QString &key);
    void take(const QString &key, ReadOutcome outcome);
    void addNow(Slot &slot, const QString &key, Pending pending);
    void write(Slot &slot, const QString &key);
    static QString writeNewest(Writes &writes, quint64 serial, const History &history, const QString &folder,
                               const QString &key);

    QString dir;
    std::map<QString, Slot> histories;
    std::shared_ptr<std::atomic<int>> writing;
};

} // namespace history
