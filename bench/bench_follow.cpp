// The cost of following a large PGN that a tournament writes: a window on a 1 GB PGN that grows by one
// game a second, with Follow off and then on, each for the same time, in one run. Each window runs in a
// child process of its own, so that its CPU time (user + system, every thread, the calculator's runs not
// counted) and its memory (resident size sampled every 10 s, and its peak) are its own.
//   bench_follow [--seconds N] [--size-mb M]   N seconds per window (300), a PGN of M MB (1024)
// The calculator is a stand-in that writes a ten-engine ranking at once without reading the PGN: the
// figures are the window's, not a rating's. The children are this program with --child off|on.
#include "../tests/support/procstatus.h"
#include "app/elskogui.h"
#include "run/runsession.h"
#include "ui/theme.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>

namespace {

QByteArray game(qint64 n)
{
    const qint64 white = n % 10;
    const qint64 black = (n / 10 + 1 + white) % 10;
    const char *results[] = {"1-0", "0-1", "1/2-1/2"};
    const QByteArray result = results[n % 3];
    return "[Event \"Bench\"]\n[Round \"" + QByteArray::number(n) + "\"]\n[White \"Engine " +
           QByteArray::number(white) + "\"]\n[Black \"Engine " + QByteArray::number(black == white ? 0 : black) +
           "\"]\n[Result \"" + result + "\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 " + result + "\n\n";
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

using procstatus::statusKb;

int child(int argc, char **argv, bool follow, int seconds, const QString &dir)
{
    QApplication app(argc, argv);
    app.setStyleSheet(theme::QSS);
    ElskoGUI window;
    window.show();
    window._fle.value(QStringLiteral("pgn"))->setText(dir + QStringLiteral("/live.pgn"));
    window._fle.value(QStringLiteral("elsko"))->setText(dir + QStringLiteral("/elsko"));
    window._fle.value(QStringLiteral("out_txt"))->setText(dir + QStringLiteral("/rating.txt"));
    int runs = 0;
    QObject::connect(&window._runs(), &RunSession::started, [&runs] { ++runs; });
    QCoreApplication::processEvents();
    if (follow) window.follow_btn->click();

    const double cpu0 = cpuSeconds();
    const qint64 rss0 = statusKb("VmRSS:");
    qint64 rssMax = rss0;
    QElapsedTimer wall;
    wall.start();
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        rssMax = std::max(rssMax, statusKb("VmRSS:"));
        if (wall.elapsed() >= qint64(seconds) * 1000) app.quit();
    });
    sampler.start(10000);
    QTimer::singleShot(qint64(seconds) * 1000, &app, &QCoreApplication::quit);
    app.exec();
    const double cpu = cpuSeconds() - cpu0;
    const double elapsed = double(wall.elapsed()) / 1000.0;
    const qint64 rss1 = statusKb("VmRSS:");
    std::printf("%-10s %8.2f s %7.3f %% %10lld %10lld %10lld %10lld %6d\n", follow ? "follow on" : "follow off", cpu,
                100.0 * cpu / elapsed, qlonglong(rss0), qlonglong(std::max(rssMax, rss1)), qlonglong(rss1),
                qlonglong(statusKb("VmHWM:")), runs);
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    int seconds = 300;
    qint64 sizeMb = 1024;
    QString kind;
    QString dir;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg = argv[i];
        if (arg == "--seconds" && i + 1 < argc) seconds = QByteArray(argv[++i]).toInt();
        if (arg == "--size-mb" && i + 1 < argc) sizeMb = QByteArray(argv[++i]).toLongLong();
        if (arg == "--child" && i + 2 < argc) {
            kind = QString::fromLocal8Bit(argv[++i]);
            dir = QString::fromLocal8Bit(argv[++i]);
        }
    }
    if (!kind.isEmpty()) return child(argc, argv, kind == QStringLiteral("on"), seconds, dir);

    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    const QString pgn = tmp.filePath(QStringLiteral("live.pgn"));
    QFile file(pgn);
    if (!file.open(QIODevice::WriteOnly)) return 1;
    QElapsedTimer writing;
    writing.start();
    QByteArray chunk;
    qint64 n = 0;
    while (chunk.size() < (1 << 20)) chunk += game(n++);
    const qint64 target = sizeMb << 20;
    qint64 written = 0;
    while (written < target) written += file.write(chunk);
    file.close();
    std::printf("PGN of %lld MB written in %.1f s; %d s per window; one game appended each second\n",
                qlonglong(written >> 20), double(writing.elapsed()) / 1000.0, seconds);
    std::fflush(stdout);

    QFile tool(tmp.filePath(QStringLiteral("elsko")));
    if (!tool.open(QIODevice::WriteOnly)) return 1;
    tool.write("#!/bin/sh\nout=\nprev=\nfor a in \"$@\"; do [ \"$prev\" = -o ] && out=$a; prev=$a; done\n"
               "echo stand-in\n: > \"$out\"\nfor i in 0 1 2 3 4 5 6 7 8 9; do\n"
               "  echo \"  $((i + 1)) Engine $i : $((3000 - i)).0 5.0 10 50%\" >> \"$out\"\ndone\n");
    tool.close();
    tool.setPermissions(tool.permissions() | QFileDevice::ExeOwner);

    std::printf("%-10s %10s %9s %10s %10s %10s %10s %6s\n", "window", "CPU", "CPU/wall", "RSS0 kB", "RSSmax kB",
                "RSSend kB", "HWM kB", "runs");
    std::fflush(stdout);
    for (const char *mode : {"off", "on"}) {
        QTemporaryDir config;
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), config.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), config.path());
        if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), "offscreen");
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--child"), QString::fromLatin1(mode), tmp.path(), QStringLiteral("--seconds"),
                       QString::number(seconds)});
        if (!process.waitForStarted()) return 1;
        QFile growing(pgn);
        if (!growing.open(QIODevice::Append)) return 1;
        while (!process.waitForFinished(1000)) {
            growing.write(game(n++));
            growing.flush();
        }
    }
    return 0;
}
