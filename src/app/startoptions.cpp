// The command line, read with QCommandLineParser so that --help and --version say what the toolkit's
// programs say.
#include "app/startoptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>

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
        parser.addHelpOption();
        parser.addVersionOption();
        parser.addPositionalArgument(QStringLiteral("file"),
                                     QStringLiteral("A PGN file of engine games, opened as if browsed for."),
                                     QStringLiteral("[FILE.pgn]"));
    }
};

} // namespace

Start read(const QStringList &arguments)
{
    Parser p;
    const bool parsed = p.parser.parse(arguments);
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
    } else if (p.parser.positionalArguments().size() > 1) {
        start.ask = Ask::Error;
        start.error = QStringLiteral("Only one PGN file can be opened: %1")
                          .arg(p.parser.positionalArguments().join(QLatin1String(", ")));
    } else if (!p.parser.positionalArguments().isEmpty()) {
        start.file = p.parser.positionalArguments().constFirst();
    }
    return start;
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
