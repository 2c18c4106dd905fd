// Peak memory of the PGN scans (the engine names, the head-to-head games) on one line that
// never ends: `[White "` followed by a run of NUL bytes, written as a sparse file so that it costs no disk, and on the
// same line followed by a game. Each scan runs in a child process of its own, so that its VmHWM speaks for it alone;
// the file's own pages (read through the page cache) are not in it. Usage: bench_pgn_longline [size in MB, default
// 2048]
#include "../tests/support/procstatus.h"
#include "headtohead/gamescan.h"
#include "inputs/pgnscan.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

int child(const QString &kind, const QString &path)
{
    const qint64 before = procstatus::statusKb("VmHWM:");
    QElapsedTimer timer;
    timer.start();
    qint64 found = 0;
    if (kind == QStringLiteral("names")) {
        const enginenames::Harvest h = enginenames::pgnNamesFromFile(path);
        if (!h.ok()) return 2;
        found = h.names.size();
    } else {
        const headtohead::ScanOutcome out = headtohead::scanGamesFromFile(path);
        if (!out.ok()) return 2;
        found = out.tally.counted;
    }
    std::printf("%lld %.3f %lld %lld\n", static_cast<long long>(found), double(timer.elapsed()) / 1e3,
                static_cast<long long>(before), static_cast<long long>(procstatus::statusKb("VmHWM:")));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args.at(1) == QStringLiteral("--child")) return child(args.at(2), args.at(3));
    const qint64 megabytes = args.size() > 1 ? args.at(1).toLongLong() : 2048;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("nul.pgn"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return 1;
        file.write("[White \"");
        // A hole: the bytes read as NUL and take no disk.
        if (!file.resize(8 + (megabytes << 20))) return 1;
        file.seek(file.size());
        file.write("\"]\n[White \"A\"]\n[Black \"B\"]\n[Result \"1-0\"]\n1-0\n");
    }
    std::printf("file       [White \" and %lld MB of NUL bytes (sparse), then one game\n",
                static_cast<long long>(megabytes));
    for (const char *kind : {"names", "games"}) {
        QProcess p;
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), QString::fromLatin1(kind), path});
        if (!p.waitForFinished(-1) || p.exitCode() != 0) {
            std::printf("%-10s failed\n", kind);
            continue;
        }
        const QList<QByteArray> f = p.readAllStandardOutput().trimmed().split(' ');
        std::printf("%-10s %s found in %s s; peak RSS %.1f MB (%.1f MB at start)\n", kind, f.value(0).constData(),
                    f.value(1).constData(), f.value(3).toDouble() / 1024, f.value(2).toDouble() / 1024);
    }
    return 0;
}
