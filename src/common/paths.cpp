// The path-text helpers: separators, directory part, file-name part, join, and the regular-file and
// same-file tests.
#include "common/paths.h"

#include "common/fileidentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace paths {

bool isSeparator(QChar c)
{
#ifdef Q_OS_WIN
    return c == u'/' || c == u'\\';
#else
    return c == u'/';
#endif
}

namespace {
qsizetype lastSeparator(const QString &path)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        if (isSeparator(path.at(i))) return i;
    }
    return -1;
}
} // namespace

bool hasSeparator(const QString &path) { return lastSeparator(path) >= 0; }

QString dirName(const QString &path)
{
    const qsizetype slash = lastSeparator(path);
    if (slash < 0) return QStringLiteral("");
    // Drop the separators that end the head, but keep a root made only of separators.
    qsizetype end = slash;
    while (end > 0 && isSeparator(path.at(end - 1))) --end;
    return path.left(end == 0 ? slash + 1 : end);
}

QString baseName(const QString &path) { return path.mid(lastSeparator(path) + 1); }

QString joinPath(const QString &dir, const QString &name)
{
    if (dir.isEmpty() || (!name.isEmpty() && isSeparator(name.at(0)))) return name;
    if (isSeparator(dir.back())) return dir + name;
#ifdef Q_OS_WIN
    // A drive such as "C:" names the drive's current folder; its files join without a separator.
    if (dir.size() == 2 && dir.at(1) == u':') return dir + name;
    return dir + u'\\' + name;
#else
    return dir + u'/' + name;
#endif
}

bool isRegularFile(const QString &path)
{
    if (path.isEmpty()) return false;
    return QFileInfo(path).isFile();
}

Kind kindOf(const QString &path)
{
    if (path.isEmpty()) return Kind::Missing;
    const QFileInfo info(path);
    if (!info.exists()) return Kind::Missing;
    if (info.isFile()) return Kind::File;
    if (info.isDir()) return Kind::Folder;
#ifdef Q_OS_UNIX
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode)) return Kind::Fifo;
#endif
    return Kind::Other;
}

QString resolvedPath(const QString &path)
{
    if (path.isEmpty()) return QString();
    const QString absolute = QDir::isAbsolutePath(path) ? path : QDir::currentPath() + u'/' + path;
    // The segments below the part that exists, nearest first; cleaned only once joined to a folder
    // that exists, so that ".." after a link goes where the file system takes it.
    QStringList below;
    QString current = absolute;
    // Bounded: a loop of dangling links never ends otherwise.
    for (int step = 0; step < 256; ++step) {
        const QFileInfo info(current);
        const QString canonical = info.canonicalFilePath();
        if (!canonical.isEmpty()) {
            QString joined = canonical;
            for (const QString &segment : below) joined += u'/' + segment;
            return QDir::cleanPath(joined);
        }
        if (info.isSymLink()) {
            current = info.symLinkTarget();
            continue;
        }
        const QString dir = dirName(current);
        if (dir.isEmpty() || dir == current) break;
        below.prepend(baseName(current));
        current = dir;
    }
    return QDir::cleanPath(absolute);
}

bool sameFile(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty()) return false;
    if (resolvedPath(a) == resolvedPath(b)) return true;
    const fileidentity::Identity first = fileidentity::of(a);
    if (!first.exists || first.inode == 0) return false;
    const fileidentity::Identity second = fileidentity::of(b);
    return second.exists && second.inode == first.inode && second.device == first.device;
}

QString setAside(const QString &path, const std::function<QString(int)> &nameFor, int tries)
{
    for (int n = 0; n < tries; ++n) {
        const QString aside = nameFor(n);
        if (QFileInfo::exists(aside) || QFileInfo(aside).isSymLink()) continue;
        // rename() never replaces: a name taken meanwhile fails, and the file stays where it was.
        return QFile::rename(path, aside) ? aside : QString();
    }
    return QString();
}

} // namespace paths
