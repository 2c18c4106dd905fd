// The settings store's file: its place, the size guard and the test of whether it can be saved.
#include "app/settingsfile.h"

#include "common/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryFile>

namespace settingsfile {

QString storePath(const QString &org, const QString &app)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    // Opening a store reads it, and the organisation's shared store beside it: the probe is a store of
    // an organisation that does not exist, in the same place, which reads nothing.
    const QString probeOrg = org + QStringLiteral(".path-probe");
    const QString probe = QSettings(QSettings::NativeFormat, QSettings::UserScope, probeOrg, app).fileName();
    const QString suffix = u'/' + probeOrg + u'/' + app + QStringLiteral(".conf");
    if (!probe.endsWith(suffix)) return QString();
    return probe.chopped(suffix.size()) + u'/' + org + u'/' + app + QStringLiteral(".conf");
#else
    Q_UNUSED(org);
    Q_UNUSED(app);
    return QString();
#endif
}

Guard setAsideIfTooLarge(const QString &path, qint64 limit)
{
    Guard guard;
    guard.path = path;
    if (path.isEmpty()) return guard;
    const QFileInfo info(path);
    if (!info.isFile() || info.size() <= limit) return guard;
    guard.tooLarge = true;
    const QString base = path + QStringLiteral(".too-large");
    guard.aside = paths::setAside(
        path, [&base](int n) { return n == 0 ? base : base + u'.' + QString::number(n); }, 100);
    return guard;
}

bool canSave(const QString &path)
{
    if (path.isEmpty()) return false;
    const QFileInfo info(path);
    if (info.exists()) {
        if (!info.isFile()) return false;
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite)) return false;
    }
    const QString folder = info.absolutePath();
    if (!QDir().mkpath(folder)) return false;
    // QSettings writes the store anew beside it and renames it into place: the folder must take a file.
    QTemporaryFile probe(folder + QStringLiteral("/.kellmark-save-probe-XXXXXX"));
    if (!probe.open()) return false;
    const QByteArray bytes(4096, ' ');
    return probe.write(bytes) == bytes.size() && probe.flush();
}

} // namespace settingsfile
