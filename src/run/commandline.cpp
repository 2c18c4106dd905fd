// Elsko's argument list, the companion paths, the anchors temporary file format and the argument
// quoting of the copied command.
#include "run/commandline.h"

#include "common/paths.h"

#include <algorithm>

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

QString quotePosix(const QString &argument)
{
    // Characters that no POSIX shell (nor bash or zsh) gives a meaning anywhere in a word; everything
    // beyond ASCII is an ordinary character to them too.
    const auto plain = [](QChar c) {
        const char16_t u = c.unicode();
        if (u >= 0x80) return true;
        if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')) return true;
        return QStringView(u"_-./,:+@%").contains(c);
    };
    if (!argument.isEmpty() && std::all_of(argument.begin(), argument.end(), plain)) return argument;
    QString quoted = argument;
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

QString quoteWindows(const QString &argument)
{
    const auto special = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'"'; };
    if (!argument.isEmpty() && std::none_of(argument.begin(), argument.end(), special)) return argument;
    // Backslashes are literal except in a run that ends at a double quote, the closing one included:
    // such a run is doubled, and the double quote inside the text is escaped with one more.
    QString quoted(u'"');
    qsizetype backslashes = 0;
    for (const QChar c : argument) {
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        if (c == u'"') {
            quoted += QString(2 * backslashes + 1, u'\\');
        } else {
            quoted += QString(backslashes, u'\\');
        }
        backslashes = 0;
        quoted += c;
    }
    quoted += QString(2 * backslashes, u'\\');
    quoted += u'"';
    return quoted;
}

QString shellCommand(const QStringList &arguments)
{
    QStringList quoted;
    quoted.reserve(arguments.size());
    for (const QString &argument : arguments) {
#ifdef Q_OS_WIN
        quoted << quoteWindows(argument);
#else
        quoted << quotePosix(argument);
#endif
    }
    return quoted.join(u' ');
}

QString programPath(const QString &executable)
{
    if (executable.isEmpty() || paths::hasSeparator(executable)) return executable;
    return QStringLiteral("./") + executable;
}

} // namespace commandline
