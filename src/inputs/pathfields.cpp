// The file panel's rules: placeholder texts and the Elsko search.
#include "inputs/pathfields.h"

#include "common/paths.h"

namespace pathfields {

QStringList fieldKeys()
{
    QStringList keys;
    for (const PathRow &row : PATH_ROWS) keys << QString::fromLatin1(row.key);
    return keys;
}

const QStringList &elskoCandidates()
{
    // Built once, on the first call, so the returned reference stays valid. The order is a
    // priority: findElsko stops at its first hit, so elsko-win64.exe wins over elsko-win32.exe
    // when both exist.
    static const QStringList names = {QStringLiteral("elsko-win64.exe"), QStringLiteral("elsko-win32.exe"),
                                      QStringLiteral("elsko.exe"), QStringLiteral("elsko")};
    return names;
}

QString proposedResultName() { return QStringLiteral("rating.txt"); }

QString placeholderText(const QString &word, const QString &label)
{
    qsizetype begin = 0;
    // The second loop stops at `begin`, so a label of colons alone, such as "::", leaves an empty
    // middle and gives `word` and one blank.
    qsizetype end = label.size();
    while (begin < end && label.at(begin) == u':') ++begin;
    while (end > begin && label.at(end - 1) == u':') --end;
    return word + u' ' + label.mid(begin, end - begin).toLower();
}

std::optional<Detected> findElsko(const QString &folder)
{
    for (const QString &name : elskoCandidates()) {
        const QString path = paths::joinPath(folder, name);
        if (paths::isRegularFile(path)) return Detected{path, name};
    }
    return std::nullopt;
}

bool isPgnName(const QString &path)
{
    // The length is tested without the folder, so a file called just ".pgn" is refused wherever it
    // lies, while "a.pgn", five characters, passes.
    const QString name = paths::baseName(path);
    return name.size() > 4 && name.endsWith(QLatin1String(".pgn"), Qt::CaseInsensitive);
}

} // namespace pathfields
