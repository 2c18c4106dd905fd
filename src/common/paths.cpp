// The path-text helpers: separators, directory part, file-name part, join, and the regular-file test.
#include "common/paths.h"

#include <QFile>
#include <QFileInfo>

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

} // namespace paths
