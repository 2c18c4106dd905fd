// What tells one version of a file from another without reading it: whether something is there, its
// size, its modification and status-change times and its inode, as the file system reports them.
#pragma once

#include <QString>

#include <functional>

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

// For the tests: called after each pass of settled() with the path and the pass (0, then 1), before the
// identity is taken again; so a test can change the file between passes without any timing. Null (the
// default) calls nothing.
using PassHook = std::function<void(const QString &path, int pass)>;
void setPassHook(PassHook hook);
void afterPass(const QString &path, int pass);

// A scan of a file that may be rewritten while it is read (a truncate and rewrite can give names that
// were never in it): the file's identity is compared before and after `scan()`; when it changed, the
// file is scanned once more. The result's `changing` (a member every scan's outcome has) tells that it
// changed during that second pass too; the second pass's result is given all the same.
template <typename Scan> auto settled(const QString &path, Scan scan) -> decltype(scan())
{
    for (int pass = 0;; ++pass) {
        const Identity before = of(path);
        auto result = scan();
        afterPass(path, pass);
        const bool same = before == of(path);
        if (same || pass == 1) {
            result.changing = !same;
            return result;
        }
    }
}

} // namespace fileidentity
