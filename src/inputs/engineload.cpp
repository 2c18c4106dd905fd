// The engine-name read on the shared pool: its result handed to the GUI thread, its progress polled.
#include "inputs/engineload.h"

#include "common/paths.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>

EngineLoad::EngineLoad(QObject *parent)
    : QObject(parent)
    , _timer(new QTimer(this))
{
    _timer->setInterval(100);
    connect(_timer, &QTimer::timeout, this, &EngineLoad::showProgress);
}

EngineLoad::~EngineLoad() { cancel(); }

void EngineLoad::start(const QString &path)
{
    cancel();
    // Read on a worker: a PGN of gigabytes takes seconds, in which the window goes on answering.
    auto control = std::make_shared<enginenames::ScanControl>();
    _control = control;
    const quint64 mine = ++_generation;
    _file = paths::baseName(path);
    _size = QFileInfo(path).size();
    showProgress();
    _timer->start();

    QPointer<EngineLoad> self(this);
    QThreadPool::globalInstance()->start([self, control, mine, path] {
        auto harvest = std::make_shared<const enginenames::Harvest>(enginenames::pgnNamesSettled(path, *control));
        if (control->stop) return;
        // Handed over on the GUI thread, where `self` is read: dropped when the load is gone by then.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, mine, harvest] {
                if (self) self->take(mine, *harvest);
            },
            Qt::QueuedConnection);
    });
}

void EngineLoad::cancel()
{
    if (!_control) return;
    _control->stop = true;
    end();
}

void EngineLoad::showProgress()
{
    if (!_control) return;
    const qint64 scanned = _control->scanned.load(std::memory_order_relaxed);
    emit progress(_file, _size > 0 ? std::min<qint64>(99, scanned * 100 / _size) : 0);
}

void EngineLoad::end()
{
    _control.reset();
    ++_generation;
    _timer->stop();
}

void EngineLoad::take(quint64 generation, const enginenames::Harvest &harvest)
{
    if (!_control || generation != _generation) return;
    end();
    emit finished(harvest);
}
