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

QStringList buildArguments(const Arguments &arguments)
{
    QStringList args{arguments.elsko};
    if (arguments.whiteAdvantage) args << QStringLiteral("-W");
    if (!arguments.anchorsTmp.isEmpty()) args << QStringLiteral("-m") << arguments.anchorsTmp;
    args << QStringLiteral("-p") << arguments.pgn << QStringLiteral("-o") << arguments.outTxt << QStringLiteral("-c")
         << arguments.outCsv;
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
