// The companion path rule, the argument list, the anchors temporary file and the started program path.
#include "run/commandline.h"

#include <QTest>

using commandline::CompanionPaths;

class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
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
        QTest::newRow(".txt in a folder name only") << "/a.txt/result"
                                                    << "/a.txt/result.csv"
                                                    << "/a.txt/result_anchors_tmp.csv";
        QTest::newRow(".txt in folder and file") << "/a.txt/b.txt"
                                                 << "/a.txt/b.csv"
                                                 << "/a.txt/b_anchors_tmp.csv";
        QTest::newRow("only the last .txt goes") << "x.txt.txt"
                                                 << "x.txt.csv"
                                                 << "x.txt_anchors_tmp.csv";
        QTest::newRow("just .txt") << ".txt"
                                   << ".csv"
                                   << "_anchors_tmp.csv";
        QTest::newRow("txt without the point") << "mytxt"
                                               << "mytxt.csv"
                                               << "mytxt_anchors_tmp.csv";
        QTest::newRow("blanks kept") << "/my games/rating one.txt"
                                     << "/my games/rating one.csv"
                                     << "/my games/rating one_anchors_tmp.csv";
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
        QTEST(paths.csv, "csv");
        QTEST(paths.anchorsTmp, "anchors");
    }

    void buildArguments_data()
    {
        QTest::addColumn<bool>("white");
        QTest::addColumn<QString>("anchors");
        QTest::addColumn<QStringList>("expected");
        const QStringList tail{"-p", "g.pgn", "-o", "r.txt", "-c", "r.csv"};
        QTest::newRow("white, anchors: 10 entries")
            << true << "r_anchors_tmp.csv" << (QStringList{"elsko", "-W", "-m", "r_anchors_tmp.csv"} + tail);
        QTest::newRow("white, no anchors") << true << "" << (QStringList{"elsko", "-W"} + tail);
        QTest::newRow("anchors, no white") << false << "a.csv" << (QStringList{"elsko", "-m", "a.csv"} + tail);
        QTest::newRow("neither: 7 entries") << false << "" << (QStringList{"elsko"} + tail);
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
        commandline::Arguments arguments;
        arguments.outTxt = QStringLiteral("my r.txt");
        arguments.outCsv = QStringLiteral("my r.csv");
        const QStringList args = commandline::buildArguments(arguments);
        QCOMPARE(args, (QStringList{"", "-p", "", "-o", "my r.txt", "-c", "my r.csv"}));
        QCOMPARE(args.join(u' '), QStringLiteral(" -p  -o my r.txt -c my r.csv"));
    }

    void formatAnchorsTmp_data()
    {
        QTest::addColumn<AnchorList>("anchors");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("none") << AnchorList{} << QByteArray();
        QTest::newRow("two in row order")
            << AnchorList{{"Zeta 2", 3000}, {"Alpha", 2850}} << QByteArray("\"Zeta 2\",3000\n\"Alpha\",2850\n");
        QTest::newRow("negative and zero") << AnchorList{{"a", -15}, {"b", 0}} << QByteArray("\"a\",-15\n\"b\",0\n");
        QTest::newRow("same engine twice") << AnchorList{{"x", 1}, {"x", 2}} << QByteArray("\"x\",1\n\"x\",2\n");
        QTest::newRow("quotes and commas not escaped")
            << AnchorList{{"He said \"hi\", ok", 2000}} << QByteArray("\"He said \"hi\", ok\",2000\n");
        QTest::newRow("UTF-8 without BOM") << AnchorList{{QString::fromUtf8("Échec ♟"), 2500}}
                                           << QByteArray("\"\xc3\x89"
                                                         "chec \xe2\x99\x9f\",2500\n");
        QTest::newRow("wide Elo") << AnchorList{{"big", Q_INT64_C(12345678901234)}}
                                  << QByteArray("\"big\",12345678901234\n");
    }
    void formatAnchorsTmp()
    {
        QFETCH(AnchorList, anchors);
        QTEST(commandline::formatAnchorsTmp(anchors), "bytes");
    }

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
        QTest::newRow("empty") << ""
                               << "";
    }
    void programPath()
    {
        QFETCH(QString, executable);
        QTEST(commandline::programPath(executable), "program");
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
