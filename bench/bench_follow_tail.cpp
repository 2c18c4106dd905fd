// What a Follow step costs the head-to-head window on a large PGN: the window open on a PGN of 1 GB and
// of 2 GB (games of about 850 bytes between 300 engines), one game appended, then the time from the new
// ranking shown (what the end of a calculator's run does) to the window idle, the tables made again. The
// old way (the whole PGN read again, as the window's click reads it) and the new one (only the bytes
// appended) side by side, three times each; then the steps of the new way apart: the read of the appended
// bytes, the tables, the endings report, and when each of the window's jobs ended.
//   bench_follow_tail [--sizes-mb 1024,2048] [--repetitions 3]
// Runs on the offscreen platform with a settings folder of its own.
#include "../tests/support/procstatus.h"
#include "app/elskogui.h"
#include "benchapp.h"
#include "headtohead/endingsreport.h"
#include "headtohead/h2hendingstab.h"
#include "headtohead/h2hmatchtab.h"
#include "headtohead/h2htable.h"
#include "headtohead/h2hwindow.h"
#include "headtohead/ratingcovariance.h"
#include "headtohead/tailscan.h"
#include "ui/theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

using benchapp::ms;

constexpr int ENGINES = 300;

// A game as a tournament writes it: a dozen tags, forty moves, a few engine comments.
QByteArray game(qint64 n)
{
    const qint64 white = (n * 7919) % ENGINES;
    const qint64 black = (white + 1 + (n / ENGINES) % (ENGINES - 1)) % ENGINES;
    const char *results[] = {"1-0", "0-1", "1/2-1/2"};
    const QByteArray result = results[n % 3];
    QByteArray g = "[Event \"Bench\"]\n[Site \"local\"]\n[Date \"2027.01.03\"]\n[Round \"" + QByteArray::number(n) +
                   "\"]\n[White \"Engine " + QByteArray::number(white) + "\"]\n[Black \"Engine " +
                   QByteArray::number(black) + "\"]\n[Result \"" + result +
                   "\"]\n[TimeControl \"60+0.6\"]\n[Termination \"" + (n % 17 ? "normal" : "time forfeit") +
                   "\"]\n[PlyCount \"80\"]\n\n";
    const char *moves[] = {"e4", "e5", "Nf3", "Nc6", "Bb5", "a6", "Ba4", "Nf6", "O-O", "Be7"};
    for (int m = 1; m <= 40; ++m) {
        g += QByteArray::number(m) + ". " + moves[(m + n) % 10] + " " + moves[(m * 3 + n) % 10];
        g += m % 8 == 0 ? " {+0." + QByteArray::number((n + m) % 90) + "/18 0.5s}\n" : QByteArray(" ");
    }
    return g + result + "\n\n";
}

QString ratingText(double shift)
{
    QString text;
    for (int e = 0; e < ENGINES; ++e)
        text += QStringLiteral("%1 Engine %2 : %3 5 %4 50\n")
                    .arg(e + 1)
                    .arg(e)
                    .arg(3200.0 - e * 1.5 + shift, 0, 'f', 1)
                    .arg(1000);
    return text;
}

bool writePgn(const QString &path, qint64 bytes, qint64 &games)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    QByteArray chunk;
    games = 0;
    while (chunk.size() < (16 << 20)) chunk += game(games++);
    const qint64 perChunk = games;
    games = 0;
    for (qint64 written = 0; written < bytes; written += chunk.size()) {
        if (file.write(chunk) != chunk.size()) return false;
        games += perChunk;
    }
    return true;
}

void append(const QString &path, qint64 n)
{
    QFile file(path);
    if (file.open(QIODevice::Append)) file.write(game(n));
}

// When each of the window's jobs was last seen running, from `start`, until it is idle.
struct Idle {
    double request = 0, match = 0, endings = 0, all = 0;
};
Idle waitIdle(QApplication &app, HeadToHeadWindow *h, const QElapsedTimer &start)
{
    Idle idle;
    for (;;) {
        app.processEvents(QEventLoop::AllEvents, 2);
        const double now = ms(start);
        if (h->readingOrSaving()) idle.request = now;
        if (h->matchTab->reading()) idle.match = now;
        if (h->endingsTab->computing()) idle.endings = now;
        if (!h->busy()) {
            idle.all = now;
            return idle;
        }
    }
}

double timed(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return ms(t);
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    if (!dir.isValid()) return 1;
    benchapp::isolate(dir.filePath(QStringLiteral("config")));
    QApplication app(argc, argv);
    app.setStyleSheet(theme::QSS);
    QList<qint64> sizes{1024, 2048};
    int reps = 3;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == QStringLiteral("--repetitions")) reps = args.at(i + 1).toInt();
        if (args.at(i) != QStringLiteral("--sizes-mb")) continue;
        sizes.clear();
        for (const QString &s : args.at(i + 1).split(u',')) sizes << s.toLongLong();
    }

    for (const qint64 mb : sizes) {
        const QString pgn = dir.filePath(QStringLiteral("live.pgn"));
        qint64 games = 0;
        QElapsedTimer writing;
        writing.start();
        if (!writePgn(pgn, mb << 20, games)) return 1;
        std::printf("\nPGN of %lld MB, %lld games of %d engines, written in %.1f s\n", qlonglong(mb), qlonglong(games),
                    ENGINES, ms(writing) / 1000);
        std::fflush(stdout);

        auto gui = std::make_unique<ElskoGUI>();
        gui->_fle.value(QStringLiteral("pgn"))->setText(pgn);
        gui->show();
        gui->_display(ratingText(0));
        app.processEvents();
        QElapsedTimer t;
        t.start();
        gui->_btn_h2h->click();
        HeadToHeadWindow *h = gui->_h2h;
        if (!h) return 1;
        std::printf("window opened and idle in %.0f ms, resident %lld MB\n", waitIdle(app, h, t).all,
                    qlonglong(procstatus::statusKb("VmRSS:") >> 10));
        std::printf("%-6s %-24s %10s %10s %10s %10s %8s\n", "rep", "way", "idle ms", "request", "match tab", "endings",
                    "RSS MB");
        for (int rep = 1; rep <= reps; ++rep) {
            for (const bool whole : {true, false}) {
                append(pgn, games++);
                t.restart();
                // The whole read as the click makes it; the new ranking as the end of a run shows it.
                if (whole)
                    gui->_btn_h2h->click();
                else
                    gui->_display(ratingText(rep * 0.1));
                const Idle idle = waitIdle(app, h, t);
                std::printf("%-6d %-24s %10.1f %10.1f %10.1f %10.1f %8lld\n", rep,
                            whole ? "whole read (old)" : "appended bytes (new)", idle.all, idle.request, idle.match,
                            idle.endings, qlonglong(procstatus::statusKb("VmRSS:") >> 10));
                std::fflush(stdout);
            }
        }

        std::printf("resident after the steps %lld MB\n", qlonglong(procstatus::statusKb("VmRSS:") >> 10));
        // The new way's steps apart, on this thread.
        std::shared_ptr<const headtohead::HeldScan> held = headtohead::readFollowing(pgn, nullptr).held;
        if (!held) return 1;
        append(pgn, games++);
        headtohead::FollowRead tail;
        const double readMs = timed([&] { tail = headtohead::readFollowing(pgn, held); });
        if (!tail.held || tail.kind != headtohead::ReadKind::Tail) return 1;
        const headtohead::Tally &tally = *tail.held->games;
        double copyMs = timed([&] { headtohead::Tally copy = tally; });
        const double pairsMs = timed([&] { headtohead::PairTable copy = tally.pairs(); });
        const double endingsCopyMs = timed([&] { headtohead::EndingTally copy = tally.endings; });
        // The records themselves, as a step would copy them if it did not share their chunks.
        const double openingsMs = timed([&] { const auto copy = tally.endings.openings().copied(); });
        std::printf("copies: pairs %.1f ms (%zu slots), endings %.1f ms (%zu chunks shared), openings copied "
                    "whole %.1f ms\n",
                    pairsMs, tally.pairs().slotCount(), endingsCopyMs, tally.endings.chunks().size(), openingsMs);
        QList<RankingRecord> ranking;
        headtohead::HeadToHead table;
        const double buildMs = timed([&] { table = headtohead::HeadToHead::build(tally, ranking); });
        const double endingsMs = timed([&] {
            const headtohead::EndingsReport report = headtohead::endingsReport(tail.held->games, table.names());
            Q_UNUSED(report);
        });
        const headtohead::RatingInput input = h->table().ratingInput();
        const double covarianceMs = timed([&] {
            const headtohead::RatingCovariance covariance =
                headtohead::RatingCovariance::compute(input, headtohead::RatingCovariance::Limits());
            Q_UNUSED(covariance);
        });
        std::printf("covariance of the %d rated engines %.1f ms\n", h->table().ratedCount(), covarianceMs);
        std::printf("steps: read of the appended bytes %.1f ms (of which a copy of the tally %.1f ms), tables "
                    "%.1f ms, endings report %.1f ms; %lld games held, %lld openings\n",
                    readMs, copyMs, buildMs, endingsMs, qlonglong(tally.counted + tally.leftOut),
                    qlonglong(tally.endings.openings().size()));
        std::fflush(stdout);
        h->close();
        gui.reset();
        app.processEvents();
        QFile::remove(pgn);
    }
    return 0;
}
