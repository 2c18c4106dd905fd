// Reads one field of /proc/self/status (VmHWM: the peak resident memory so far) and starts the peak afresh,
// for the tests and benchmarks that check memory. Header-only, so that programs which link neither the test
// support nor each other can share it.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

namespace procstatus {

// The field's value in kB, or -1 where /proc/self/status cannot be read or lacks the field.
inline qint64 statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// The same in MB ("VmRSS:": resident now; "VmHWM:": the peak since the start or the last resetPeak()).
inline double statusMb(const char *field) { return double(statusKb(field)) / 1024; }

// Starts the peak resident memory (VmHWM) afresh from what is resident now.
inline void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

} // namespace procstatus
