// What tells one version of a file from another without reading it: whether something is there, its
// size, its modification and status-change times and its inode, as the file system reports them.
#pragma once

#include <QString>

namespace fileidentity {

struct Identity {
    bool exists = false; // something that a read would open (links are followed)
    qint64 size = 0;
    qint64 modifiedNs = 0; // modification time, in nanoseconds where the platform has them
    qint64 changedNs = 0;  // status-change time (Unix); 0 elsewhere
    quint64 inode = 0;     // 0 where the platform has none
    quint64 device = 0;

    bool operator==(const Identity &o) const
    {
        return exists == o.exists && size == o.size && modifiedNs == o.modifiedNs && changedNs == o.changedNs &&
               inode == o.inode && device == o.device;
    }
    bool operator!=(const Identity &o) const { return !(*this == o); }
};

// The identity of what `path` names now; a missing path (or a dangling link) gives `exists` false and
// zeros.
Identity of(const QString &path);

} // namespace fileidentity
