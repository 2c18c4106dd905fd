// The bundled calculator's search. The relative paths come from the build, which places both
// programs: KELLMARK_BUNDLED_INSTALLED from the install rules, KELLMARK_BUNDLED_BUILD_TREE from the
// build folders.
#include "inputs/bundled.h"

#include "common/paths.h"

#include <QDir>

namespace bundled {

const QStringList &relativeCandidates()
{
    static const QStringList candidates = {QStringLiteral(KELLMARK_BUNDLED_INSTALLED),
                                           QStringLiteral(KELLMARK_BUNDLED_BUILD_TREE)};
    return candidates;
}

QString referenceCalculator(const QString &programDir)
{
    if (programDir.isEmpty()) return QString();
    const QDir dir(programDir);
    for (const QString &relative : relativeCandidates()) {
        const QString path = QDir::cleanPath(dir.absoluteFilePath(relative));
        if (paths::isRegularFile(path)) return path;
    }
    return QString();
}

} // namespace bundled
