// Seconds are truncated: the text changes exactly when a whole second has passed.
#include "run/elapsed.h"

#include <QtGlobal>

namespace elapsed {

QString text(qint64 ms)
{
    const qint64 seconds = qMax<qint64>(0, ms) / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

int untilNextSecond(qint64 ms)
{
    if (ms < 0) return 1000;
    return int(1000 - ms % 1000);
}

} // namespace elapsed
