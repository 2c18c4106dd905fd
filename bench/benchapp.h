// What the benchmarks that drive the windows share: the offscreen platform (unless one is named) and a
// settings folder of their own, set before the application object exists, and times in milliseconds.
#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QString>

namespace benchapp {

// Never the user's settings: `configDir` holds them for this run.
inline void isolate(const QString &configDir)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configDir));
}

inline double ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

} // namespace benchapp
