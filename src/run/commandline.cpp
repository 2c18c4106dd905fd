// Elsko's argument list, the companion paths and the anchors temporary file format.
#include "run/commandline.h"

#include "common/paths.h"

namespace commandline {

CompanionPaths companionPaths(const QString &resultPath)
{
    const QString ext = QStringLiteral(".txt");
    const QString stem = resultPath.endsWith(ext, Qt::CaseSensitive) ? resultPath.chopped(ext.size()) : resultPath;
    return {stem + QStringLiteral(".csv"), stem + QStringLiteral("_anchors_tmp.csv")};
}

QStringList buildArguments(const QString &elsko, bool whiteAdvantage, const QString &anchorsTmp, const QString &pgn,
                           const QString &outTxt, const QString &outCsv)
{
    QStringList args{elsko};
    if (whiteAdvantage) args << QStringLiteral("-W");
    if (!anchorsTmp.isEmpty()) args << QStringLiteral("-m") << anchorsTmp;
    args << QStringLiteral("-p") << pgn << QStringLiteral("-o") << outTxt << QStringLiteral("-c") << outCsv;
    return args;
}

QByteArray formatAnchorsTmp(const AnchorList &anchors)
{
    QByteArray bytes;
    for (const Anchor &anchor : anchors) {
        bytes += '"';
        bytes += anchor.name.toUtf8();
        bytes += "\",";
        bytes += QByteArray::number(anchor.elo);
        bytes += '\n';
    }
    return bytes;
}

QString programPath(const QString &executable)
{
    if (executable.isEmpty() || paths::hasSeparator(executable)) return executable;
    return QStringLiteral("./") + executable;
}

} // namespace commandline
