// Times the head-to-head window's "Endings" tab with many engines: the tab filled from a new report, a
// sort by a column, a change of language and the two CSV saves, each with the longest time the event
// loop was held. Usage: bench_h2h_endings [engines, default 10000] [games per engine, default 12]. Runs
// on the offscreen platform with a settings folder of its own.
#include "app/elskogui.h"
#include "benchapp.h"
#include "headtohead/h2hwindow.h"
#include "ui/theme.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

using benchapp::ms;
using benchapp::runUntil;
using benchapp::Waited;

void print(const char *what, const Waited &w, const char *note)
{
    std::printf("%-12s %8.1f ms, event loop held at most %7.1f ms  (%s)\n", what, w.total, w.worstHold, note);
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    if (!dir.isValid()) return 1;
    benchapp::isolate(dir.filePath(QStringLiteral("config")));
    QApplication app(argc, argv);
    app.setStyleSheet(theme::QSS);
    const QStringList args = app.arguments();
    const int engines = args.size() > 1 ? std::max(2, args.at(1).toInt()) : 10000;
    const int perEngine = args.size() > 2 ? std::max(2, args.at(2).toInt()) : 12;

    // Each engine meets the next few in a ring; one game in three ends abnormally or by adjudication, in
    // the forms runners write, so that most cells of the table have games behind them.
    QByteArray pgn;
    QByteArray rating;
    quint32 seed = 4242;
    const auto next = [&seed](quint32 bound) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % bound;
    };
    struct Ending {
        const char *result, *tags, *comment;
    };
    const Ending endings[] = {{"0-1", "", "{White loses on time}"},
                              {"1-0", "[Termination \"illegal move\"]\n", ""},
                              {"1-0", "[Termination \"abandoned\"]\n", "{Black disconnects}"},
                              {"1/2-1/2", "[Termination \"adjudication\"]\n", ""},
                              {"0-1", "[Termination \"stalled connection\"]\n", ""},
                              {"1-0", "[Termination \"Zapped\"]\n", ""},
                              {"1-0", "", ""},
                              {"0-1", "", ""},
                              {"1/2-1/2", "", ""}};
    qint64 games = 0;
    for (int e = 0; e < engines; ++e) {
        for (int g = 0; g < perEngine / 2; ++g) {
            const int other = (e + 1 + int(next(12))) % engines;
            const Ending &end = endings[next(3) == 0 ? next(6) : 6 + next(3)];
            pgn += "[White \"Engine " + QByteArray::number(e) + "\"]\n[Black \"Engine " + QByteArray::number(other) +
                   "\"]\n[Round \"" + QByteArray::number(games + 1) + "\"]\n[Result \"" + end.result + "\"]\n" +
                   end.tags + "\n1. e4 e5 2. Nf3 " + end.comment + " " + end.result + "\n\n";
            ++games;
        }
        rating += QByteArray::number(e + 1) + " Engine " + QByteArray::number(e) + " : " +
                  QByteArray::number(3200.0 - e * 0.1, 'f', 1) + " " + QByteArray::number(perEngine / 2) + " " +
                  QByteArray::number(perEngine) + " 50\n";
    }
    const QString pgnPath = dir.filePath(QStringLiteral("endings.pgn"));
    QFile file(pgnPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(pgn) != pgn.size()) return 1;
    file.close();

    auto dialogs = std::make_unique<benchapp::AnswerDialogs>();
    benchapp::AnswerDialogs *answers = dialogs.get();
    auto gui = std::make_unique<ElskoGUI>();
    gui->setDialogs(std::move(dialogs));
    gui->_fle.value(QStringLiteral("pgn"))->setText(pgnPath);
    gui->resize(1000, 800);
    gui->show();
    gui->_display(QString::fromUtf8(rating));
    app.processEvents();
    std::printf("ranking      %d engines, %lld games, PGN %.1f MB\n", engines, static_cast<long long>(games),
                double(pgn.size()) / (1 << 20));

    const Waited opened = runUntil(
        app, [&] { gui->_btn_h2h->click(); }, [&] { return gui->_h2h && !gui->_h2h->busy(); });
    HeadToHeadWindow *h = gui->_h2h;
    if (!h || !h->endingsTab->report()) return 1;
    print("open", opened, "click to every tab made, the endings' first fill included");
    h->resize(1200, 800);
    HeadToHeadEndingsTab *tab = h->endingsTab;
    h->tabs->setCurrentWidget(tab);
    h->repaint();
    app.processEvents();

    // The tab alone, from the games the window holds: the report made on a worker and shown.
    const auto held = h->endingsTab->report()->tally;
    const QStringList names = h->table().names();
    const Waited fill = runUntil(
        app, [&] { tab->setGames(held, names); }, [&] { return !tab->computing(); });
    h->repaint();
    print("fill", fill, "report made and shown, the tab current");

    const int crashColumn = int(headtohead::EndingsColumn::Crash);
    const Waited sorted = runUntil(
        app,
        [&] {
            tab->h2h_endings->sortByColumn(crashColumn, Qt::DescendingOrder);
            h->repaint();
        },
        [] { return true; });
    print("sort", sorted, "by crashes, then painted");

    const Waited language = runUntil(
        app,
        [&] {
            tab->retranslate();
            h->repaint();
        },
        [] { return true; });
    print("language", language, "the tab's texts again, then painted");

    const auto save = [&](const char *what, const QString &name, const std::function<void()> &click) {
        const QString path = dir.filePath(name);
        answers->fileAnswers << path;
        const Waited w = runUntil(app, click, [&] { return !h->busy(); });
        char note[160];
        std::snprintf(note, sizeof note, "%.1f MB written", double(QFile(path).size()) / (1 << 20));
        print(what, w, note);
    };
    save("table csv", QStringLiteral("endings.csv"), [&] { h->saveCsv(); });
    save("games csv", QStringLiteral("abnormal.csv"), [&] { h->saveEndedGames(); });
    return 0;
}
