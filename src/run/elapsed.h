// The elapsed time of a run as the status bar shows it, and when that text next changes.
#pragma once

#include <QString>

namespace elapsed {

// Whole minutes, a colon and two digits of seconds: "0:07", "12:30", "75:02". Negative times count as 0.
QString text(qint64 ms);
// Milliseconds from `ms` until the shown text changes: the next whole second, never 0.
int untilNextSecond(qint64 ms);

} // namespace elapsed
