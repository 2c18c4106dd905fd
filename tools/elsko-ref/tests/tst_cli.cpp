// Tests of the elsko-ref executable as the application starts it: exit codes, the one-line error
// on standard error, progress as a few whole lines, and the files it writes.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

// Captures rank, name, Elo, a second decimal, and two integers, the first of them the games
// played. The name is matched lazily, so it ends at the earliest colon that the numbers can
// follow. The Elo group takes no minus sign, so a row with a negative rating is skipped;
// farAnchors has a pattern of its own for that.
const QRegularExpression RANKING(R"(^\s*(\d+)\s+(.+?)\s*:\s*([\d.]+)\s+([\d.]+)\s+(\d+)\s+(\d+))",
                                 QRegularExpression::UseUnicodePropertiesOption | QRegularExpression::MultilineOption);

// The code stays at -1 unless the tool started, finished in time and exited normally, so a
// comparison with an expected 0 or 2 fails for a hang or a crash too.
struct Outcome {
    int code = -1;
    QByteArray out, err;
};

// Runs the tool to its end and collects both streams separately. On a failed start or a timeout it
// returns the untouched Outcome, and the QProcess destructor kills a process that is still
// running.
Outcome runTool(const QStringList &args)
{
    QProcess p;
    p.start(ELSKO_REF_EXE, args);
    Outcome o;
    if (!p.waitForStarted(60000) || !p.waitForFinished(240000)) return o;
    // QProcess gives a meaningful exitCode only after a normal exit, so a crash is mapped to -1
    // here.
    o.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    o.out = p.readAllStandardOutput();
    o.err = p.readAllStandardError();
    return o;
}

// A failed check returns from this helper only: the running test is recorded as failed, but its
// body goes on after the call. The file is flushed and closed when f goes out of scope, so the
// tool can read it as soon as the helper returns.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// A file that cannot be opened reads as empty, so a missing output shows up as a failed content
// check in the caller.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A round robin of three engines, 300 games, White a little stronger, one name non-ASCII.
QByteArray tournament()
{
    const char *names[] = {"Strong One 2.0", "Médian", "Weak.er"};
    QByteArray pgn;
    // Six pairings cover each pair of engines with both colours, so 300 games give 50 per pairing.
    // Each engine appears in four of the six and so plays 200 games, the count fullRun expects.
    for (int g = 0; g < 300; ++g) {
        static const int pairs[6][2] = {{0, 1}, {1, 0}, {0, 2}, {2, 0}, {1, 2}, {2, 1}};
        const int w = pairs[g % 6][0], b = pairs[g % 6][1];
        // The lower index is stronger; White scores more.
        const int k = (g / 6) % 10;
        // Per ten games, the stronger engine scores 7 wins and 2 draws as White, 8 points; the
        // weaker one scores 4 wins and 3 draws as White, 5.5 points. The stronger side thus takes
        // 12.5 of 20, and White takes 13.5 of 20.
        const char *result = w < b ? (k < 7   ? "1-0"
                                      : k < 9 ? "1/2-1/2"
                                              : "0-1")
                                   : (k < 4   ? "1-0"
                                      : k < 7 ? "1/2-1/2"
                                              : "0-1");
        // Uses CRLF line ends and an extra Event tag, so the run also covers PGN that is not in
        // the bare form written by the other tests.
        pgn += QByteArray("[Event \"t\"]\r\n[White \"") + names[w] + "\"]\r\n[Black \"" + names[b] +
               "\"]\r\n[Result \"" + result + "\"]\r\n\r\n1. e4 e5 " + result + "\r\n\r\n";
    }
    return pgn;
}

} // namespace

// Qt Test runs each private slot as a test and calls the slot of the same name with _data first to
// fill its table, so the two names must stay in step.
class TestCli : public QObject {
    Q_OBJECT
private slots:
    void badInput_data();
    void badInput();
    void helpAndVersion_data();
    void helpAndVersion();
    void fullRun();
    void progressLines_data();
    void progressLines();
    void sample();
    void farAnchors_data();
    void farAnchors();
    void longLineNoted();
    void notConvergedFails();
};

void TestCli::badInput_data()
{
    QTest::addColumn<QStringList>("args"); // {dir} stands for a temporary folder
    QTest::addColumn<QString>("message");
    // Valid output options, added to most rows so that the defect named by the row is the one
    // reported.
    const QStringList outputs{"-o", "{dir}/r.txt", "-c", "{dir}/r.csv"};
    QTest::newRow("no arguments") << QStringList() << "missing option -p";
    QTest::newRow("missing -o") << QStringList{"-p", "{dir}/g.pgn", "-c", "{dir}/r.csv"} << "missing option -o";
    QTest::newRow("missing -c") << QStringList{"-p", "{dir}/g.pgn", "-o", "{dir}/r.txt"} << "missing option -c";
    // This row and the next have no -p either, so they also fix the order of the checks: the bad
    // word is reported ahead of the missing option.
    QTest::newRow("unknown option") << QStringList{"-x"} + outputs << "unknown option '-x'";
    QTest::newRow("stray argument") << QStringList{"games.pgn"} + outputs << "unexpected argument 'games.pgn'";
    // Here the outputs come first, which leaves -p as the last word with nothing after it to take
    // as its file.
    QTest::newRow("option without its file") << outputs + QStringList{"-p"} << "option -p needs a file name";
    QTest::newRow("option given twice") << QStringList{"-p", "{dir}/g.pgn", "-p", "{dir}/g.pgn"} + outputs
                                        << "option -p given twice";
    QTest::newRow("PGN missing") << QStringList{"-p", "{dir}/none.pgn"} + outputs << "cannot open PGN";
    QTest::newRow("PGN is a folder") << QStringList{"-p", "{dir}"} + outputs << "is a directory";
    QTest::newRow("anchors file missing")
        << QStringList{"-m", "{dir}/none.csv", "-p", "{dir}/g.pgn"} + outputs << "cannot open anchors file";
    QTest::newRow("anchors file malformed")
        << QStringList{"-m", "{dir}/bad.csv", "-p", "{dir}/g.pgn"} + outputs << "line 2:";
    // The folder {dir}/no is never created, so opening a file inside it fails although the games
    // themselves are readable. The next row does the same for the CSV.
    QTest::newRow("rating text not writable")
        << QStringList{"-p", "{dir}/g.pgn", "-o", "{dir}/no/r.txt", "-c", "{dir}/r.csv"} << "cannot write '";
    QTest::newRow("CSV not writable") << QStringList{"-p", "{dir}/g.pgn", "-o", "{dir}/r.txt", "-c", "{dir}/no/r.csv"}
                                      << "cannot write '";
}

void TestCli::badInput()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // One valid game, so that rows about the anchors or the outputs do not fail on the PGN
    // instead.
    writeFile(dir.filePath("g.pgn"), "[White \"A\"]\n[Black \"B\"]\n[Result \"1-0\"]\n\n1-0\n");
    writeFile(dir.filePath("bad.csv"), "\"A\",2600\n\"B\" 2400\n");
    args.replaceInStrings("{dir}", dir.path());
    const Outcome o = runTool(args);
    QCOMPARE(o.code, 2);
    const QString err = QString::fromUtf8(o.err);
    QVERIFY2(err.startsWith("elsko-ref: ") && err.contains(message), qPrintable(err));
    // One line feed in total, together with the check that the text ends in one, proves that the
    // error is exactly one line.
    QCOMPARE(err.count('\n'), 1);
    QVERIFY(err.endsWith('\n'));
}

void TestCli::helpAndVersion_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("first"); // the first line printed
    const QString usage = "Usage: elsko-ref [-W] [-m anchors.csv] -p games.pgn -o rating.txt -c rating.csv";
    // The version macro must expand to a string literal, since it is joined to the text before it
    // at compile time.
    const QString version = "elsko-ref " ELSKO_REF_VERSION;
    QTest::newRow("--help") << QStringList{"--help"} << usage;
    QTest::newRow("--version") << QStringList{"--version"} << version;
    // Asked for among other options, even incomplete or wrong ones after it: answered, nothing run.
    QTest::newRow("--help after -W") << QStringList{"-W", "--help"} << usage;
    QTest::newRow("--help before a stray argument") << QStringList{"--help", "games.pgn"} << usage;
    // No g.pgn is created by this test, so a tool that went on to read its input would fail
    // instead of answering.
    QTest::newRow("--version before -p") << QStringList{"--version", "-p", "{dir}/g.pgn"} << version;
    QTest::newRow("the first of the two") << QStringList{"--version", "--help"} << version;
}

void TestCli::helpAndVersion()
{
    QFETCH(QStringList, args);
    QFETCH(QString, first);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    args.replaceInStrings("{dir}", dir.path());
    const Outcome o = runTool(args);
    QCOMPARE(o.code, 0);
    QCOMPARE(o.err, QByteArray());
    const QString out = QString::fromUtf8(o.out);
    // Including the line feed in the comparison means the first line must match in full, not just
    // begin with the expected text.
    QVERIFY2(out.startsWith(first + '\n'), qPrintable(out));
    QVERIFY(out.endsWith('\n'));
    if (first.startsWith("Usage"))
        for (const char *option : {"-p ", "-o ", "-c ", "-m ", "-W ", "--help ", "--version "})
            QVERIFY2(out.contains(QStringLiteral("\n  ") + option), option);
    else
        QCOMPARE(out.count('\n'), 1);
    // Proves that answering the question wrote nothing into the temporary folder.
    QVERIFY(QDir(dir.path()).isEmpty());
}

void TestCli::fullRun()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString pgn = dir.filePath("games.pgn"), txt = dir.filePath("rating.txt"), csv = dir.filePath("rating.csv"),
                  anchors = dir.filePath("rating_anchors_tmp.csv");
    writeFile(pgn, tournament());
    // Holds the strongest and the weakest engine, leaving only the middle one to be estimated.
    writeFile(anchors, "\"Strong One 2.0\",2800\n\"Weak.er\",2400\n");
    // The order the application uses: -W, -m, -p, -o, -c.
    const Outcome o = runTool({"-W", "-m", anchors, "-p", pgn, "-o", txt, "-c", csv});
    QVERIFY2(o.code == 0, o.err.constData());
    QVERIFY(o.err.isEmpty());

    // Every line ends in LF; a file this small reads without progress lines.
    QVERIFY(!o.out.contains('\r'));
    // The two lines must be adjacent, which is what shows that no progress line was printed
    // between them.
    QVERIFY(o.out.contains(".pgn\nGames: 300 rated\n"));
    // The sign must be plus whatever the ratings are: each pair meets equally often with both
    // colours, so without an advantage White would be expected to score half, and it scored 13.5
    // of every 20.
    QVERIFY(QRegularExpression("\nWhite advantage: \\+\\d+\\.\\d Elo\n").match(QString::fromUtf8(o.out)).hasMatch());

    const QString text = QString::fromUtf8(readFile(txt));
    QStringList ranked;
    auto it = RANKING.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Name, Elo and games are joined into one string, so a single comparison below checks all
        // three. The rank and the other two columns are left out.
        ranked << m.captured(2).trimmed() + " " + m.captured(3) + " " + m.captured(5);
    }
    QCOMPARE(ranked.size(), 3);
    QCOMPARE(ranked[0], QString("Strong One 2.0 2800.0 200"));
    QVERIFY(ranked[1].startsWith("Médian "));
    QCOMPARE(ranked[2], QString("Weak.er 2400.0 200"));
    QVERIFY(text.contains(QRegularExpression("\nWhite advantage: \\+\\d")));

    const QList<QByteArray> rows = readFile(csv).split('\n');
    QCOMPARE(rows.size(), 5); // header, three engines, the empty rest after the last LF
    QCOMPARE(rows[0], QByteArray("Rank,Name,Elo,Points,Games,Percent"));
    QVERIFY(rows[1].startsWith("1,Strong One 2.0,2800.0,"));
}

void TestCli::progressLines_data()
{
    QTest::addColumn<int>("games");
    QTest::addColumn<bool>("throughPipe"); // the PGN given as /dev/stdin: its size is unknown
    QTest::addColumn<QStringList>("expected");
    // Each generated game is 87 bytes, so 9,000 games make 783,000 bytes, below 1,048,576, while
    // the 13,000 of the next row make 1,131,000, above it. A change to the game text in
    // progressLines moves these sizes and may need new counts.
    QTest::newRow("file under a mebibyte: none") << 9000 << false << QStringList();
    QStringList tenths;
    // A tenth of 13,000 games is 1,300, so the lines run from "1300 games (10%)" to "11700 games
    // (90%)".
    for (int t = 1; t <= 9; ++t) tenths << QString("%1 games (%2%)").arg(1300 * t).arg(10 * t);
    // Nothing past the last tenth: 100 % is the "Games:" line itself.
    QTest::newRow("larger file: one line at each tenth") << 13000 << false << tenths;
    // These 12,000 games come to 1,044,000 bytes, still under a mebibyte, yet lines are expected
    // because the tool cannot know the size of a pipe.
    QTest::newRow("pipe: powers of ten of the games") << 12000 << true << QStringList{"1000 games", "10000 games"};
}

void TestCli::progressLines()
{
    QFETCH(int, games);
    QFETCH(bool, throughPipe);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Every game has the same length, so the tenths of the file fall on multiples of a tenth
    // of the games.
    QByteArray pgn;
    // Colours and results vary, but both engine names and both results have equal lengths, which
    // keeps each game at the same number of bytes.
    for (int g = 0; g < games; ++g)
        pgn += QByteArray("[White \"Engine ") + (g % 2 ? "A" : "B") + "\"]\n[Black \"Engine " + (g % 2 ? "B" : "A") +
               "\"]\n[Result \"" + (g % 3 ? "1-0" : "0-1") + "\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 *\n\n";
    // Integer division drops a remainder, so this holds only if the total is a whole multiple of
    // the number of games.
    QVERIFY(pgn.size() / games * games == pgn.size());
    const QString path = dir.filePath("games.pgn");
    writeFile(path, pgn);

    // Started here and not through runTool, because the pipe case has to write to the tool's
    // standard input while it runs.
    QProcess p;
    p.start(ELSKO_REF_EXE,
            {"-p", throughPipe ? "/dev/stdin" : path, "-o", dir.filePath("r.txt"), "-c", dir.filePath("r.csv")});
    QVERIFY(p.waitForStarted(60000));
    if (throughPipe) p.write(pgn);
    // Signals the end of input once the buffered data has been written; without it a tool reading
    // /dev/stdin would keep waiting for more.
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(240000));
    QCOMPARE(p.exitCode(), 0);
    const QByteArray out = p.readAllStandardOutput();
    QVERIFY(!out.contains('\r'));
    QVERIFY(out.endsWith('\n'));
    const QStringList lines = QString::fromUtf8(out).split('\n');
    // The expression must match a whole line. If none does, indexOf gives -1 and from becomes 0,
    // which the check below rejects; a missing "Games:" line gives -1 for to, which is then less
    // than from.
    const int from = static_cast<int>(lines.indexOf(QRegularExpression("Reading .*"))) + 1;
    const int to = static_cast<int>(lines.indexOf(QRegularExpression("Games: .*")));
    QVERIFY(from > 0 && to >= from);
    QStringList progress;
    for (int i = from; i < to; ++i) {
        QVERIFY2(lines[i].startsWith("  "), qPrintable(lines[i]));
        progress << lines[i].mid(2);
    }
    QCOMPARE(progress, expected);
    QVERIFY(lines[to].startsWith(QString("Games: %1 rated").arg(games)));
}

void TestCli::sample()
{
    if (!QFile::exists(ELSKO_SAMPLE_PGN)) QSKIP("examples/sample.pgn not present");
    QTemporaryDir dir;
    const Outcome o = runTool({"-W", "-p", ELSKO_SAMPLE_PGN, "-o", dir.filePath("r.txt"), "-c", dir.filePath("r.csv")});
    QVERIFY2(o.code == 0, o.err.constData());
    const QString text = QString::fromUtf8(readFile(dir.filePath("r.txt")));
    QStringList names;
    // RANKING suffices although it takes no signs: without anchors the pool is shifted to a mean
    // of 2500.
    auto it = RANKING.globalMatch(text);
    while (it.hasNext()) names << it.next().captured(2).trimmed();
    // The generator's strongest and weakest engines come out at the ends of the table.
    QCOMPARE(names.size(), 10);
    QCOMPARE(names.first(), QString("Méridien 1.0"));
    QCOMPARE(names.last(), QString("Old Tortoise 0.9"));
}

void TestCli::farAnchors_data()
{
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("bottom");
    QTest::addColumn<bool>("white");
    QTest::newRow("±10,000") << 10000 << -10000 << false;
    // The solver starts free engines at the anchors' mean, here 0. A gap of 200,000 Elo is about
    // 1,151 natural units, where the sigmoid rounds to 0 or 1 and a game adds no curvature, so
    // this row exercises the damped steps.
    QTest::newRow("±200,000") << 200000 << -200000 << false;
    QTest::newRow("±200,000, -W") << 200000 << -200000 << true;
    // The anchors' mean is 995,000, so the free engines start far from zero as well.
    QTest::newRow("far up, both anchors on one side") << 1000000 << 990000 << false;
}

void TestCli::farAnchors()
{
    QFETCH(int, top);
    QFETCH(int, bottom);
    QFETCH(bool, white);
    if (!QFile::exists(ELSKO_SAMPLE_PGN)) QSKIP("examples/sample.pgn not present");
    QTemporaryDir dir;
    const QString anchors = dir.filePath("anchors.csv"), txt = dir.filePath("r.txt");
    writeFile(anchors, QString("\"Méridien 1.0\",%1\n\"Old Tortoise 0.9\",%2\n").arg(top).arg(bottom).toUtf8());
    QStringList args{"-m", anchors, "-p", ELSKO_SAMPLE_PGN, "-o", txt, "-c", dir.filePath("r.csv")};
    if (white) args.prepend("-W");
    const Outcome o = runTool(args);
    QVERIFY2(o.code == 0, o.out + o.err);

    // Every engine with a finite Elo (signs allowed here), the anchors exactly as given.
    const QString text = QString::fromUtf8(readFile(txt));
    // Unlike RANKING this accepts a minus sign, and it asks for exactly one decimal, so text such
    // as "nan" or "inf" fails to match and the count of ten below catches it.
    const QRegularExpression row(R"(^\s*\d+ (.+?)\s+: +(-?\d+\.\d) +(\d+\.\d) +(\d+) )",
                                 QRegularExpression::MultilineOption);
    QHash<QString, double> elo;
    auto it = row.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        elo.insert(m.captured(1), m.captured(2).toDouble());
    }
    QCOMPARE(elo.size(), 10);
    QCOMPARE(elo.value("Méridien 1.0"), double(top));
    QCOMPARE(elo.value("Old Tortoise 0.9"), double(bottom));
    double whiteElo = 0.0;
    if (white) {
        const QRegularExpressionMatch w = QRegularExpression("\nWhite advantage: ([-+]\\d+\\.\\d) Elo\n").match(text);
        QVERIFY(w.hasMatch());
        whiteElo = w.captured(1).toDouble();
    }

    // At the maximum of the likelihood each free engine's expected points, from the ratings as
    // printed, equal its points: computed here game by game from the PGN's own tags.
    QFile pgn(ELSKO_SAMPLE_PGN);
    QVERIFY(pgn.open(QIODevice::ReadOnly));
    const QString games = QString::fromUtf8(pgn.readAll());
    // Finds a game only where the White, Black and Result tags follow each other in this order
    // with nothing but white space between them; the count of 358 below guards against games
    // passed over.
    const QRegularExpression game(R"re(\[White "([^"]+)"\]\s*\[Black "([^"]+)"\]\s*\[Result "(1-0|0-1|1/2-1/2)"\])re");
    QHash<QString, double> surplus; // points minus expected points
    int counted = 0;
    auto g = game.globalMatch(games);
    while (g.hasNext()) {
        const QRegularExpressionMatch m = g.next();
        const QString w = m.captured(1), b = m.captured(2);
        const double score = m.captured(3) == "1-0" ? 1.0 : m.captured(3) == "0-1" ? 0.0 : 0.5;
        const double expected = 1.0 / (1.0 + std::pow(10.0, -(elo.value(w) - elo.value(b) + whiteElo) / 400.0));
        // What White gains over its expectation Black loses, so the surpluses of all engines add
        // up to zero apart from rounding.
        surplus[w] += score - expected;
        surplus[b] -= score - expected;
        ++counted;
    }
    QCOMPARE(counted, 358);
    for (auto e = elo.begin(); e != elo.end(); ++e) {
        QVERIFY2(std::isfinite(e.value()), qPrintable(e.key()));
        // An anchor's rating is given, not fitted, so its points need not equal its expected
        // points.
        if (e.value() == top || e.value() == bottom) continue;
        // The margin covers the printed rounding. One decimal puts a gap off by up to 0.1 Elo, or
        // 0.15 with the white advantage, and a game's expected score changes by at most ln 10 /
        // 1600, about 0.00144, per Elo. Over the average of about 72 games per engine that is at
        // most 0.016 points.
        QVERIFY2(
            std::fabs(surplus.value(e.key())) < 0.05,
            qPrintable(QString("%1 at %2: %3 points off").arg(e.key()).arg(e.value()).arg(surplus.value(e.key()))));
    }
}

void TestCli::longLineNoted()
{
    QTemporaryDir dir;
    const QString pgn = dir.filePath("g.pgn");
    // The middle game opens with a White tag of over 3 MiB that has no closing quote. The complete
    // games before and after it must both be counted, which shows that reading resumes after the
    // skipped line.
    writeFile(pgn, "[White \"A\"]\n[Black \"B\"]\n[Result \"1-0\"]\n\n1-0\n\n[White \"" + QByteArray(3 << 20, 'x') +
                       "\n[White \"B\"]\n[Black \"A\"]\n[Result \"1/2-1/2\"]\n\n1/2-1/2\n");
    const Outcome o = runTool({"-p", pgn, "-o", dir.filePath("r.txt"), "-c", dir.filePath("r.csv")});
    QCOMPARE(o.code, 0);
    QVERIFY2(o.out.contains("\nGames: 2 rated\nNote: 1 line longer than 1048576 bytes skipped\n"), o.out.constData());
}

void TestCli::notConvergedFails()
{
    // A chain of 300 engines, each meeting only its neighbours, held at its two ends four billion
    // Elo apart: far more steps than allowed before the ratings settle.
    QTemporaryDir dir;
    QByteArray pgn;
    static const char *const RESULTS[] = {"1-0", "0-1", "1/2-1/2"};
    for (int i = 0; i < 299; ++i)
        for (int g = 0; g < 6; ++g) {
            const int white = g % 2 ? i : i + 1, black = g % 2 ? i + 1 : i;
            // Over the six games of a link each result comes up twice, once with each colour, so
            // both neighbours win and lose and score 3 of 6. The chain therefore has a finite
            // maximum, and the failure comes from the distance alone.
            const char *result = RESULTS[(i * 7 + g) % 3];
            // The result marker stands twice in the text, and a single arg call fills both places.
            pgn += QString("[White \"C%1\"]\n[Black \"C%2\"]\n[Result \"%3\"]\n\n%3\n\n")
                       .arg(white)
                       .arg(black)
                       .arg(result)
                       .toUtf8();
        }
    writeFile(dir.filePath("g.pgn"), pgn);
    writeFile(dir.filePath("a.csv"), "\"C0\",2000000000\n\"C299\",-2000000000\n");
    const Outcome o = runTool({"-m", dir.filePath("a.csv"), "-p", dir.filePath("g.pgn"), "-o", dir.filePath("r.txt"),
                               "-c", dir.filePath("r.csv")});
    QCOMPARE(o.code, 2);
    QVERIFY2(o.err.startsWith("elsko-ref: the ratings did not converge"), o.err.constData());
    QCOMPARE(o.err.count('\n'), 1);
    // Ratings that are no maximum must not reach the application, so neither output may exist
    // after this failure.
    QVERIFY(!QFile::exists(dir.filePath("r.txt")));
    QVERIFY(!QFile::exists(dir.filePath("r.csv")));
}

// Supplies a main function with a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
