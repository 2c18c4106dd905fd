// The command line, read with QCommandLineParser so that --help and --version say what the toolkit's
// programs say.
#include "app/startoptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

#include <cstdlib>

namespace startoptions {

namespace {

struct Parser {
    QCommandLineParser parser;

    Parser()
    {
        QCoreApplication::setApplicationName(QString::fromLatin1(PROGRAM));
        QCoreApplication::setApplicationVersion(QStringLiteral(KELLMARK_VERSION));
        parser.setApplicationDescription(
            QStringLiteral("Prepare, run and present Elo rating calculations of chess engines."));
        // "-dash.pgn" is one unknown option, never the bundle -d -a -s -h … that would ask for the help.
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        parser.addHelpOption();
        parser.addVersionOption();
        parser.addPositionalArgument(QStringLiteral("file"),
                                     QStringLiteral("A PGN file of engine games, opened as if browsed for."),
                                     QStringLiteral("[FILE.pgn]"));
    }
};

// The program's own options, as the parser knows them.
bool isOwnOption(const QString &argument)
{
    static const QStringList options = {QStringLiteral("-h"), QStringLiteral("--help"),
                                        QStringLiteral("-?"), QStringLiteral("--help-all"),
                                        QStringLiteral("-v"), QStringLiteral("--version")};
    return options.contains(argument);
}

} // namespace

Start read(const QStringList &arguments)
{
    // A file whose name begins with a dash is read as a file, as "--" would have it read: moved after a
    // "--" of its own, so that the parser never takes it for a bundle of one-letter options.
    QStringList options;
    QStringList files;
    bool afterDashes = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (i == 0) {
            options << argument;
        } else if (afterDashes) {
            files << argument;
        } else if (argument == QLatin1String("--")) {
            afterDashes = true;
        } else if (argument.size() > 1 && argument.startsWith(u'-') && !isOwnOption(argument) &&
                   QFileInfo(argument).isFile()) {
            files << argument;
        } else {
            options << argument;
        }
    }
    Parser p;
    const bool parsed = p.parser.parse(options + QStringList{QStringLiteral("--")} + files);
    Start start;
    if (p.parser.isSet(QStringLiteral("version")))
        start.ask = Ask::Version;
    else if (p.parser.isSet(QStringLiteral("help")))
        start.ask = Ask::Help;
    else if (p.parser.isSet(QStringLiteral("help-all")))
        start.ask = Ask::HelpAll;
    else if (!parsed) {
        start.ask = Ask::Error;
        start.error = p.parser.errorText();
    } else if (p.parser.positionalArguments().contains(QString())) {
        start.ask = Ask::Error;
        start.error = QStringLiteral("An empty argument is not a file.");
    } else if (p.parser.positionalArguments().size() > 1) {
        start.ask = Ask::Error;
        start.error = QStringLiteral("Only one PGN file can be opened: %1")
                          .arg(p.parser.positionalArguments().join(QLatin1String(", ")));
    } else if (!p.parser.positionalArguments().isEmpty()) {
        start.file = p.parser.positionalArguments().constFirst();
    }
    return start;
}

QString missingDisplay(const QStringList &arguments, const QProcessEnvironment &environment)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    // The toolkit's own choice, in its order: its default, the session type, the variable, the option.
    QString platform = QStringLiteral("xcb");
    const QString session = environment.value(QStringLiteral("XDG_SESSION_TYPE"));
    // A Wayland session tries Wayland first and falls back to X11 when no Wayland display can be had.
    if (session == QLatin1String("wayland")) platform = QStringLiteral("wayland;xcb");
    if (!environment.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty())
        platform = environment.value(QStringLiteral("QT_QPA_PLATFORM"));
    QString display = environment.value(QStringLiteral("DISPLAY"));
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        // The toolkit takes its options with one dash or two.
        QString option = arguments.at(i);
        if (option.startsWith(QLatin1String("--"))) option.remove(0, 1);
        if (option == QLatin1String("-platform")) platform = arguments.at(i + 1);
        if (option == QLatin1String("-display")) display = arguments.at(i + 1);
    }
    const QString wayland = environment.value(QStringLiteral("WAYLAND_DISPLAY"));
    const QString runtime = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
    // A list of window systems is tried in order: one that can be had is enough.
    for (const QString &entry : platform.split(u';', Qt::SkipEmptyParts)) {
        const QString name = entry.section(u':', 0, 0);
        if (name == QLatin1String("xcb")) {
            if (!display.isEmpty()) return QString();
        } else if (name.startsWith(QLatin1String("wayland"))) {
            // Without the variable the client library looks for the default socket.
            if (!wayland.isEmpty() || (!runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/wayland-0"))))
                return QString();
        } else {
            // offscreen, minimal, vnc, a framebuffer: nothing this side can tell.
            return QString();
        }
    }
    return QStringLiteral("no display to open the window on: the window system \"%1\" needs DISPLAY or "
                          "WAYLAND_DISPLAY, and neither is set.\nRun it in a desktop session, or choose "
                          "another window system, e.g. -platform offscreen.")
        .arg(platform);
#else
    Q_UNUSED(arguments);
    Q_UNUSED(environment);
    return QString();
#endif
}

void answer(int &argc, char **argv, Ask ask)
{
    // The parser prints and ends the process itself; it is given the one option asked for, so that the
    // window system's options beside it cannot turn the answer into an error.
    QCoreApplication core(argc, argv);
    Parser p;
    const QString option = ask == Ask::Version   ? QStringLiteral("--version")
                           : ask == Ask::HelpAll ? QStringLiteral("--help-all")
                                                 : QStringLiteral("--help");
    p.parser.process(QStringList{QCoreApplication::arguments().value(0, QString::fromLatin1(PROGRAM)), option});
    std::exit(EXIT_SUCCESS);
}

} // namespace startoptions
