// A stat of the path on Unix, which carries nanoseconds and the inode; QFileInfo elsewhere.
#include "common/fileidentity.h"

#include <QFile>
#include <QFileInfo>

#include <mutex>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace fileidentity {

namespace {

// Takes the metadata snapshots that settled() compares around a scan, and holds the one
// process-wide hook called between them. The mutex covers both replacing the hook and copying it
// out.
std::mutex hookMutex;
PassHook &hookSlot()
{
    static PassHook hook;
    return hook;
}

} // namespace

void setPassHook(PassHook hook)
{
    const std::lock_guard<std::mutex> lock(hookMutex);
    hookSlot() = std::move(hook);
}

void afterPass(const QString &path, int pass)
{
    PassHook hook;
    {
        const std::lock_guard<std::mutex> lock(hookMutex);
        // Copied under the lock but called after its release, so a hook that itself calls
        // setPassHook() cannot deadlock on this non-recursive mutex.
        hook = hookSlot();
    }
    if (hook) hook(path, pass);
}

Identity of(const QString &path)
{
    Identity id;
    if (path.isEmpty()) return id;
#ifdef Q_OS_UNIX
    struct stat st {};
    // Any stat failure leaves the defaults, so two looks at a missing file compare equal and
    // settled() does not scan again.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return id;
    id.exists = true;
    id.size = qint64(st.st_size);
    id.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + qint64(st.st_mtim.tv_nsec);
    id.changedNs = qint64(st.st_ctim.tv_sec) * 1000000000 + qint64(st.st_ctim.tv_nsec);
    id.inode = quint64(st.st_ino);
    id.device = quint64(st.st_dev);
#else
    const QFileInfo info(path);
    if (!info.exists()) return id;
    id.exists = true;
    id.size = info.size();
    id.modifiedNs = info.lastModified().toMSecsSinceEpoch() * 1000000;
    id.changedNs = info.birthTime().toMSecsSinceEpoch() * 1000000;
#endif
    return id;
}

} // namespace fileidentity
