// The companion path rule, the argument list, the anchors temporary file and the started program path.
#include "run/commandline.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

using commandline::CompanionPaths;

// Pins down the text functions of commandline: companion paths, argument list, anchors file bytes,
// program path and quoting for POSIX and Windows. Most tests come in pairs, where Qt Test runs the
// _data slot first and then the test once per row, and columns are fetched by name. The two
// quoting rules are also checked by reading quoted words back, through a real /bin/sh and through
// a splitter written here. Both read-backs draw words from generators with fixed seeds, so a
// failing run repeats with the same words.
class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    // The rows fix one rule: a lower-case ".txt" at the very end is dropped once, then ".csv" and
    // "_anchors_tmp.csv" are appended. Any other ending stays part of the name, so "out.dat" gives
    // "out.dat.csv".
    void companionPaths_data()
    {
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("csv");
        QTest::addColumn<QString>("anchors");
        QTest::newRow("rating.txt in a folder") << "/games/rating.txt"
                                                << "/games/rating.csv"
                                                << "/games/rating_anchors_tmp.csv";
        QTest::newRow("bare rating.txt") << "rating.txt"
                                         << "rating.csv"
                                         << "rating_anchors_tmp.csv";
        QTest::newRow("capital .TXT is no extension") << "/g/R.TXT"
                                                      << "/g/R.TXT.csv"
                                                      << "/g/R.TXT_anchors_tmp.csv";
        QTest::newRow("mixed case .Txt") << "r.Txt"
                                         << "r.Txt.csv"
                                         << "r.Txt_anchors_tmp.csv";
        QTest::newRow("no extension") << "/g/rating"
                                      << "/g/rating.csv"
                                      << "/g/rating_anchors_tmp.csv";
        QTest::newRow("other extension") << "out.dat"
                                         << "out.dat.csv"
                                         << "out.dat_anchors_tmp.csv";
        // Only the end of the whole path counts. A rule that replaced ".txt" wherever it occurs
        // would change the folder here and point the companions elsewhere.
        QTest::newRow(".txt in a folder name only") << "/a.txt/result"
                                                    << "/a.txt/result.csv"
                                                    << "/a.txt/result_anchors_tmp.csv";
        QTest::newRow(".txt in folder and file") << "/a.txt/b.txt"
                                                 << "/a.txt/b.csv"
                                                 << "/a.txt/b_anchors_tmp.csv";
        QTest::newRow("only the last .txt goes") << "x.txt.txt"
                                                 << "x.txt.csv"
                                                 << "x.txt_anchors_tmp.csv";
        // The suffix is the entire text, so nothing is left in front of the appended endings. The
        // result equals that of the empty path in the last row.
        QTest::newRow("just .txt") << ".txt"
                                   << ".csv"
                                   << "_anchors_tmp.csv";
        QTest::newRow("txt without the point") << "mytxt"
                                               << "mytxt.csv"
                                               << "mytxt_anchors_tmp.csv";
        QTest::newRow("blanks kept") << "/my games/rating one.txt"
                                     << "/my games/rating one.csv"
                                     << "/my games/rating one_anchors_tmp.csv";
        // The path is not trimmed first: its last character is the blank, so ".txt" is no ending
        // and the blank stays in the middle of both names.
        QTest::newRow("trailing blank: no .txt end") << "rating.txt "
                                                     << "rating.txt .csv"
                                                     << "rating.txt _anchors_tmp.csv";
        QTest::newRow("empty") << ""
                               << ".csv"
                               << "_anchors_tmp.csv";
    }
    void companionPaths()
    {
        QFETCH(QString, result);
        const CompanionPaths paths = commandline::companionPaths(result);
        // QTEST compares with the named column of the current row and ends the test on a mismatch,
        // so the anchors path is looked at only when the CSV path is right.
        QTEST(paths.csv, "csv");
        QTEST(paths.anchorsTmp, "anchors");
    }

    void buildArguments_data()
    {
        QTest::addColumn<bool>("white");
        QTest::addColumn<QString>("anchors");
        QTest::addColumn<QStringList>("expected");
        // These six entries close the list in every row. With the program alone in front that
        // makes 7 entries, and with "-W", "-m" and the anchors path added it makes 10.
        const QStringList tail{"-p", "g.pgn", "-o", "r.txt", "-c", "r.csv"};
        QTest::newRow("white, anchors: 10 entries")
            << true << "r_anchors_tmp.csv" << (QStringList{"elsko", "-W", "-m", "r_anchors_tmp.csv"} + tail);
        // Without an anchors path "-m" has to go together with its value. A lone "-m" would take
        // the following "-p" as its file.
        QTest::newRow("white, no anchors") << true << "" << (QStringList{"elsko", "-W"} + tail);
        QTest::newRow("anchors, no white") << false << "a.csv" << (QStringList{"elsko", "-m", "a.csv"} + tail);
        QTest::newRow("neither: 7 entries") << false << "" << (QStringList{"elsko"} + tail);
        // A null QString differs from an empty one under isNull but not under isEmpty. Both must
        // leave out "-m".
        QTest::newRow("null anchors path") << false << QString() << (QStringList{"elsko"} + tail);
    }
    void buildArguments()
    {
        QFETCH(bool, white);
        QFETCH(QString, anchors);
        commandline::Arguments arguments;
        arguments.elsko = QStringLiteral("elsko");
        arguments.whiteAdvantage = white;
        arguments.anchorsTmp = anchors;
        arguments.pgn = QStringLiteral("g.pgn");
        arguments.outTxt = QStringLiteral("r.txt");
        arguments.outCsv = QStringLiteral("r.csv");
        QTEST(commandline::buildArguments(arguments), "expected");
    }

    // Texts are passed as given: empty ones stay entries of their own, blanks are not quoted.
    void buildArgumentsKeepsTexts()
    {
        // Only the two output paths are set. The expected list therefore also fixes the defaults
        // of the struct: empty program and PGN texts, no white advantage and no anchors path.
        commandline::Arguments arguments;
        arguments.outTxt = QStringLiteral("my r.txt");
        arguments.outCsv = QStringLiteral("my r.csv");
        const QStringList args = commandline::buildArguments(arguments);
        // The empty program and the empty value after "-p" keep their places. If the empty value
        // were dropped, "-o" would move up and be read as the value of "-p".
        QCOMPARE(args, (QStringList{"", "-p", "", "-o", "my r.txt", "-c", "my r.csv"}));
        // Joined by plain blanks, the empty entries show only as a leading blank and a double
        // blank, and "my r.txt" looks like two words. Such a text cannot be split back into the
        // list, which is what the quoting functions below are for.
        QCOMPARE(args.join(u' '), QStringLiteral(" -p  -o my r.txt -c my r.csv"));
    }

    // Each anchor becomes one line: the name in double quotes, a comma, the Elo and a line feed,
    // which the last line has too. There is no header line, so an empty list gives zero bytes.
    void formatAnchorsTmp_data()
    {
        QTest::addColumn<AnchorList>("anchors");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("none") << AnchorList{} << QByteArray();
        // "Zeta 2" stays ahead of "Alpha", so the lines follow the list and are not sorted by
        // name.
        QTest::newRow("two in row order")
            << AnchorList{{"Zeta 2", 3000}, {"Alpha", 2850}} << QByteArray("\"Zeta 2\",3000\n\"Alpha\",2850\n");
        QTest::newRow("negative and zero") << AnchorList{{"a", -15}, {"b", 0}} << QByteArray("\"a\",-15\n\"b\",0\n");
        QTest::newRow("same engine twice") << AnchorList{{"x", 1}, {"x", 2}} << QByteArray("\"x\",1\n\"x\",2\n");
        QTest::newRow("quotes and commas not escaped")
            << AnchorList{{"He said \"hi\", ok", 2000}} << QByteArray("\"He said \"hi\", ok\",2000\n");
        // The expected literal is broken after \x89 because a hex escape takes in every hex digit
        // that follows, and the "c" of "chec" is one. The first byte must be the double quote,
        // with no byte-order mark before it.
        QTest::newRow("UTF-8 without BOM") << AnchorList{{QString::fromUtf8("Échec ♟"), 2500}}
                                           << QByteArray("\"\xc3\x89"
                                                         "chec \xe2\x99\x9f\",2500\n");
        // The value needs more than 32 bits, so a narrowing to int on the way would change the
        // digits.
        QTest::newRow("wide Elo") << AnchorList{{"big", Q_INT64_C(12345678901234)}}
                                  << QByteArray("\"big\",12345678901234\n");
    }
    void formatAnchorsTmp()
    {
        QFETCH(AnchorList, anchors);
        QTEST(commandline::formatAnchorsTmp(anchors), "bytes");
    }

    // A name without a slash gets "./" in front, and a path that has one stays as it is. A bare
    // name is normally looked up in PATH when a process is started, while "./elsko" names the file
    // in the working directory.
    void programPath_data()
    {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("program");
        QTest::newRow("bare name: the working directory's file") << "elsko"
                                                                 << "./elsko";
        QTest::newRow("bare name with extension") << "elsko.exe"
                                                  << "./elsko.exe";
        QTest::newRow("relative path") << "tools/elsko"
                                       << "tools/elsko";
        QTest::newRow("dot relative") << "./elsko"
                                      << "./elsko";
        QTest::newRow("absolute") << "/opt/elsko"
                                  << "/opt/elsko";
        // The empty text must not become "./", which would name the working directory itself.
        QTest::newRow("empty") << ""
                               << "";
    }
    void programPath()
    {
        QFETCH(QString, executable);
        QTEST(commandline::programPath(executable), "program");
    }

    // A word made only of plain characters stays bare. Any other word goes into single quotes as a
    // whole, since sh takes everything between them literally.
    void quotePosix_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("plain path unchanged") << "/opt/elsko-1.2/bin/elsko_x64"
                                              << "/opt/elsko-1.2/bin/elsko_x64";
        QTest::newRow("option unchanged") << "-W"
                                          << "-W";
        QTest::newRow("other plain characters") << "a,b:c+d@e%f"
                                                << "a,b:c+d@e%f";
        QTest::newRow("letters beyond ASCII unchanged")
            << QString::fromUtf8("/jeux/Čapek_Ω") << QString::fromUtf8("/jeux/Čapek_Ω");
        // Without the pair of quotes the shell would see no word at all, and the arguments after
        // it would move up one place.
        QTest::newRow("empty") << ""
                               << "''";
        QTest::newRow("blank") << "/my games/a.pgn"
                               << "'/my games/a.pgn'";
        // A single quote cannot stand between single quotes. The text is closed, an escaped quote
        // is added outside and the quotes are opened again, so it's becomes 'it', \' and 's'
        // without gaps.
        QTest::newRow("single quote") << "it's"
                                      << "'it'\\''s'";
        // The same replacement with nothing around it leaves an empty quoted pair on each side of
        // \'. The pairs are kept and not shortened away.
        QTest::newRow("only a single quote") << "'"
                                             << "''\\'''";
        // Inside single quotes the shell does not expand $HOME, and the double quotes are ordinary
        // characters, so neither needs an escape.
        QTest::newRow("double quote and dollar") << "a\"$HOME\""
                                                 << "'a\"$HOME\"'";
        QTest::newRow("backslash kept literally") << "a\\b"
                                                  << "'a\\b'";
        QTest::newRow("glob, tilde, hash, bang") << "~/x*#!"
                                                 << "'~/x*#!'";
        // As the first word of a command, a=b would be read as a variable assignment and not as a
        // program, so "=" is not among the plain characters.
        QTest::newRow("assignment-like first word") << "a=b"
                                                    << "'a=b'";
        // A bare line feed would end the command. Inside the quotes it is part of the word.
        QTest::newRow("line feed") << "a\nb"
                                   << "'a\nb'";
    }
    void quotePosix()
    {
        QFETCH(QString, argument);
        QTEST(commandline::quotePosix(argument), "quoted");
    }

    // The quoted words read back by a real sh give the very arguments, whatever they hold.
    void quotePosixReadBackBySh()
    {
        // The fixed words cover quotes, expansions, comments, separators, redirections, globs and
        // blanks, and the last two are plain words that pass unquoted.
        QStringList arguments{"",           " ",
                              "'",          "''",
                              "\"",         "\\",
                              "\\'",        "a b",
                              "$(echo no)", "`echo no`",
                              "$HOME",      "*",
                              "~",          "#x",
                              "!1",         "a;b|c&d",
                              "<in",        ">out",
                              "(x)",        "{a,b}",
                              "[ab]",       "x=y",
                              "\t\n",       QString::fromUtf8("Méridien Ω\u00A0x"),
                              "-p",         "/plain/path.pgn"};
        QRandomGenerator random(20261221);
        const QString alphabet = QStringLiteral("ab '\"\\$`*?~#!;&|<>(){}[]=\t\n%@,.:-_/");
        for (int i = 0; i < 300; ++i) {
            QString word;
            // The length runs from 0 to 7, so empty words turn up among the random ones too.
            const int length = int(random.bounded(8));
            for (int j = 0; j < length; ++j) word += alphabet.at(int(random.bounded(int(alphabet.size()))));
            arguments << word;
        }
        QStringList words;
        for (const QString &argument : arguments) words << commandline::quotePosix(argument);
        QProcess sh;
        // printf repeats its format until the words are used up, so each word is printed with a
        // NUL after it. No argument can contain a NUL, so line feeds and blanks inside the words
        // cannot blur where one ends.
        sh.start(QStringLiteral("/bin/sh"),
                 {QStringLiteral("-c"), QStringLiteral("printf '%s\\0' ") + words.join(u' ')});
        QVERIFY(sh.waitForFinished(30000));
        QCOMPARE(sh.exitCode(), 0);
        QStringList back = QString::fromUtf8(sh.readAllStandardOutput()).split(QChar(u'\0'));
        // The NUL after the last word makes split add one empty piece: a, NUL, b, NUL gives "a",
        // "b" and "". That piece must be empty and is taken off before the lists are compared.
        QCOMPARE(back.takeLast(), QString());
        QCOMPARE(back, arguments);
    }

    // Quotes are added only for an empty argument or one with a blank, a tab or a double quote.
    // Backslashes alone do not call for them.
    void quoteWindows_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("plain path unchanged") << "C:\\Elsko\\elsko-win64.exe"
                                              << "C:\\Elsko\\elsko-win64.exe";
        QTest::newRow("single quote and shell signs unchanged") << "it's&$x"
                                                                << "it's&$x";
        QTest::newRow("empty") << ""
                               << "\"\"";
        QTest::newRow("blank") << "C:\\My Games\\a.pgn"
                               << "\"C:\\My Games\\a.pgn\"";
        // A single backslash before the closing quote would turn that quote into a literal one and
        // leave the argument open. Doubled, the pair reads as one backslash and the quote closes.
        QTest::newRow("trailing backslash doubled before the closing quote") << "C:\\My Dir\\"
                                                                             << "\"C:\\My Dir\\\\\"";
        QTest::newRow("double quote escaped") << "a\"b"
                                              << "\"a\\\"b\"";
        // The argument has two backslashes before its quote. They are doubled to four and a fifth
        // escapes the quote; on reading, five give two backslashes and a literal quote.
        QTest::newRow("backslashes before a double quote doubled") << "a\\\\\"b"
                                                                   << "\"a\\\\\\\\\\\"b\"";
        // The quotes are there because of the blank. The two backslashes stand before a "b" and
        // not before a quote, so doubling them would change the argument.
        QTest::newRow("backslashes elsewhere literal") << "a\\\\b c"
                                                       << "\"a\\\\b c\"";
        QTest::newRow("tab") << "a\tb"
                             << "\"a\tb\"";
    }
    void quoteWindows()
    {
        QFETCH(QString, argument);
        QTEST(commandline::quoteWindows(argument), "quoted");
    }

    // Random arguments joined by blanks split back into themselves under the C runtime's rules, read here
    // by a splitter of the test's own.
    void quoteWindowsReadBack()
    {
        // Backslashes count only before a double quote: 2n of them give n and the quote toggles quoting,
        // 2n+1 give n and a literal double quote. Inside quotes "" gives one double quote. Blanks and
        // tabs outside quotes separate the arguments.
        const auto split = [](const QString &line) {
            QStringList out;
            qsizetype i = 0;
            const qsizetype n = line.size();
            const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
            while (true) {
                while (i < n && blank(line[i])) ++i;
                // Blanks at the end of the line must not produce an extra empty argument.
                if (i >= n) break;
                QString arg;
                bool inQuotes = false;
                while (i < n && (inQuotes || !blank(line[i]))) {
                    // The run is counted before anything is added, because its meaning depends on
                    // the character after it.
                    qsizetype backslashes = 0;
                    while (i < n && line[i] == u'\\') ++backslashes, ++i;
                    if (i < n && line[i] == u'"') {
                        arg += QString(backslashes / 2, u'\\');
                        // With an odd run the last backslash escapes the quote: three backslashes
                        // and a quote give one backslash and one literal quote, and quoting stays
                        // as it was.
                        if (backslashes % 2 == 1) {
                            arg += u'"';
                            ++i;
                        } else if (inQuotes && i + 1 < n && line[i + 1] == u'"') {
                            arg += u'"';
                            i += 2;
                        } else {
                            // A quote that toggles adds no character, so "" alone switches quoting
                            // on and off and leaves an empty argument.
                            inQuotes = !inQuotes;
                            ++i;
                        }
                    } else {
                        arg += QString(backslashes, u'\\');
                        // The blank test is repeated because the run has moved i. After a
                        // backslash outside quotes a blank still ends the argument, and the line
                        // may have ended as well.
                        if (i < n && (inQuotes || !blank(line[i]))) arg += line[i++];
                    }
                }
                out << arg;
            }
            return out;
        };
        QRandomGenerator random(1221);
        // Of the 14 characters two are double quotes and three are backslashes, so runs of
        // backslashes before a quote come up often.
        const QString alphabet = QStringLiteral("ab \t\"\"\\\\\\:'&^%");
        for (int round = 0; round < 5000; ++round) {
            QStringList arguments;
            const int count = int(random.bounded(1, 5));
            for (int a = 0; a < count; ++a) {
                QString word;
                const int length = int(random.bounded(7));
                for (int j = 0; j < length; ++j) word += alphabet.at(int(random.bounded(int(alphabet.size()))));
                arguments << word;
            }
            QStringList words;
            for (const QString &argument : arguments) words << commandline::quoteWindows(argument);
            const QString line = words.join(u' ');
            // The lists are compared here first so that the joined line can be printed. The
            // QCOMPARE then reports the difference and ends the test.
            if (split(line) != arguments) {
                qWarning() << "line:" << line;
                QCOMPARE(split(line), arguments);
            }
        }
    }

    // Arguments that need no quotes give the plain blank-joined text of before.
    void shellCommandOfPlainArguments()
    {
        // The words hold only letters, slashes, points and dashes, which neither quoting rule
        // above puts into quotes.
        const QStringList plain{"/t/elsko", "-W", "-p", "/g/a.pgn", "-o", "/g/r.txt", "-c", "/g/r.csv"};
        QCOMPARE(commandline::shellCommand(plain), plain.join(u' '));
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
