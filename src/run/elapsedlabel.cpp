// One single-shot timer, re-armed at every tick for the next whole second of the run: the text then
// changes on the second, without drifting as a fixed one-second interval would.
#include "run/elapsedlabel.h"

#include "run/elapsed.h"

#include <QElapsedTimer>
#include <QTimer>

#include <memory>

ElapsedLabel::ElapsedLabel(QWidget *parent)
    : QLabel(parent)
    , ticker(new QTimer(this))
{
    auto steady = std::make_shared<QElapsedTimer>();
    steady->start();
    clock = [steady] { return steady->elapsed(); };
    ticker->setSingleShot(true);
    ticker->setTimerType(Qt::PreciseTimer);
    connect(ticker, &QTimer::timeout, this, &ElapsedLabel::tick);
    hide();
}

void ElapsedLabel::setClock(Clock c) { clock = std::move(c); }

void ElapsedLabel::start()
{
    startedAt = clock();
    show();
    tick();
}

void ElapsedLabel::stop()
{
    ticker->stop();
    hide();
}

void ElapsedLabel::tick()
{
    const qint64 ms = clock() - startedAt;
    setText(elapsed::text(ms));
    ticker->start(elapsed::untilNextSecond(ms));
}

bool ElapsedLabel::isCounting() const { return ticker->isActive(); }
