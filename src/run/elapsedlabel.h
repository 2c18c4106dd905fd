// The status bar's clock of a run: a label that shows the time since the run started (m:ss), changes
// each whole second and is hidden while no run is active. Its clock is injectable, so that tests turn
// time forward without waiting.
#pragma once

#include <QLabel>

#include <functional>

class QTimer;

class ElapsedLabel : public QLabel {
    Q_OBJECT

public:
    // Milliseconds on a steady clock.
    using Clock = std::function<qint64()>;

    explicit ElapsedLabel(QWidget *parent = nullptr);

    // Replaces the steady clock (tests).
    void setClock(Clock clock);
    // Shows 0:00 and starts counting.
    void start();
    // Hides the label and stops counting.
    void stop();
    // Reads the clock, shows its time and arms the timer for the next whole second; the timer calls it.
    void tick();

    bool isCounting() const;
    // The timer that calls tick(), for tests that look at when it next fires.
    const QTimer *timer() const { return ticker; }

private:
    Clock clock;
    qint64 startedAt = 0;
    QTimer *ticker;
};
