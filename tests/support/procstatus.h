// Reads one field of /proc/self/status in kB (VmHWM: the peak resident memory so far), for the tests
// and benchmarks that check a scan's memory. Header-only, so that programs which link neither the test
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

} // namespace procstatus
