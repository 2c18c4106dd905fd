// The read of a PGN's engine names on a worker: one read at a time, how far it got, its stop. A read
// stopped, or followed by a newer one, is dropped whole: its names never arrive.
#pragma once

#include "inputs/pgnscan.h"

#include <QObject>
#include <QString>

#include <memory>

class QTimer;

class EngineLoad : public QObject {
    Q_OBJECT

public:
    explicit EngineLoad(QObject *parent);
    // Stops a read in progress: nothing of it arrives after the owner has gone.
    ~EngineLoad() override;

    bool running() const { return bool(_control); }
    // Starts reading the names of the PGN `path` (a regular file), after stopping a read in progress.
    void start(const QString &path);
    // Stops the read in progress, if any; nothing of it arrives.
    void cancel();

signals:
    // At the start and every tenth of a second while reading: the file's name and how much of it is
    // read, in whole percent below 100.
    void progress(const QString &file, qint64 percent);
    // The read's outcome; the load is no longer running when this arrives.
    void finished(const enginenames::Harvest &harvest);

private:
    void showProgress();
    void take(quint64 generation, const enginenames::Harvest &harvest);
    void end();

    std::shared_ptr<enginenames::ScanControl> _control; // null when no read runs
    quint64 _generation = 0;
    QString _file;
    qint64 _size = 0;
    QTimer *_timer = nullptr;
};
