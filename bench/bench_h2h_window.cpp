// Times the head-to-head window with many engines: opening it (PGN scan, tables, first paint), switching
// to each tab, and scrolling the crosstable and the chart a page at a time. Usage: bench_h2h_window
// [engines, default 500] [games per engine, default 40]. Runs on the offscreen platform with a settings
// folder of its own.
#include "app/elskogui.h"
#include "benchapp.h"
#include "headtohead/h2hchart.h"
#include "headtohead/h2hwindow.h"
#include "ui/theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

using benchapp::ms;

struct Steps {
    double total = 0, worst = 0;
    int count = 0;
    void add(double v)
    {
        total += v;
        worst = std::max(worst, v);
        ++count;
    }
};

// Scrolls `bar` from its start to its end a page at a time, repainting `viewport` after each step.
Steps scrollThrough(QScrollBar *bar, QWidget *viewport, int maxSteps)
{
    Steps steps;
    bar->setValue(bar->minimum());
    for (int i = 0; i < maxSteps && bar->value() < bar->maximum(); ++i) {
        QElapsedTimer t;
        t.start();
        bar->setValue(bar->value() + bar->pageStep());
        viewport->repaint();
        steps.add(ms(t));
    }
    return steps;
}

void printSteps(const char *what, const Steps &s)
{
    std::printf("%-28s %6.2f ms a step on average, %6.2f ms the worst  (%d page steps)\n", what,
                s.count ? s.total / s.count : 0.0, s.worst, s.count);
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
    const int engines = args.size() > 1 ? std::max(2, args.at(1).toInt()) : 500;
    const int perEngine = args.size() > 2 ? std::max(1, args.at(2).toInt()) : 40;

    // Each engine meets the next few in a ring, so every row has some opponents and most cells are empty.
    QByteArray pgn;
    QByteArray rating;
    quint32 seed = 12345;
    const auto next = [&seed](quint32 bound) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % bound;
    };
    const char *results[] = {"1-0", "0-1", "1/2-1/2"};
    qint64 games = 0;
    for (int e = 0; e < engines; ++e) {
        for (int g = 0; g < perEngine / 2; ++g) {
            const int other = (e + 1 + int(next(12))) % engines;
            const QByteArray result = results[next(3)];
            pgn += "[Event \"bench\"]\n[White \"Engine " + QByteArray::number(e) + "\"]\n[Black \"Engine " +
                   QByteArray::number(other) + "\"]\n[Result \"" + result + "\"]\n\n1. e4 e5 2. Nf3 " + result + "\n\n";
            ++games;
        }
        rating += QByteArray::number(e + 1) + " Engine " + QByteArray::number(e) + " : " +
                  QByteArray::number(3200.0 - e * 1.7, 'f', 1) + " " + QByteArray::number(perEngine / 2) + " " +
                  QByteArray::number(perEngine) + " 50\n";
    }
    const QString pgnPath = dir.filePath(QStringLiteral("many.pgn"));
    QFile file(pgnPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(pgn) != pgn.size()) return 1;
    file.close();

    auto gui = std::make_unique<ElskoGUI>();
    gui->_fle.value(QStringLiteral("pgn"))->setText(pgnPath);
    gui->resize(1000, 800);
    gui->show();
    gui->_display(QString::fromUtf8(rating));
    app.processEvents();
    std::printf("ranking    %d engines, %lld games, PGN %.1f MB\n", engines, static_cast<long long>(games),
                double(pgn.size()) / (1 << 20));

    QElapsedTimer timer;
    timer.start();
    gui->_btn_h2h->click();
    HeadToHeadWindow *h = gui->_h2h;
    if (!h) return 1;
    // The tables are made on a worker: open means shown with them.
    while (h->isBusy()) app.processEvents(QEventLoop::AllEvents, 5);
    h->resize(1200, 800);
    h->repaint();
    const double openMs = ms(timer);
    app.processEvents();
    std::printf("open       %.1f ms  (click to first paint: PGN scan, tables of %d x %d cells, crosstable shown)\n",
                openMs, engines, h->table().crossColumnCount());

    for (int tab : {1, 2, 0}) {
        timer.restart();
        h->tabs->setCurrentIndex(tab);
        h->repaint();
        std::printf("tab %d      %.1f ms  (switch and paint)\n", tab, ms(timer));
    }

    timer.restart();
    h->refresh();
    while (h->isBusy()) app.processEvents(QEventLoop::AllEvents, 5);
    h->repaint();
    std::printf("refresh    %.1f ms  (after a ranking shown, PGN unchanged)\n", ms(timer));

    printSteps("crosstable down", scrollThrough(h->crosstable->verticalScrollBar(), h->crosstable->viewport(), 200));
    printSteps("crosstable across",
               scrollThrough(h->crosstable->horizontalScrollBar(), h->crosstable->viewport(), 200));
    h->tabs->setCurrentIndex(1);
    app.processEvents();
    printSteps("likelihood down", scrollThrough(h->los->verticalScrollBar(), h->los->viewport(), 200));
    h->tabs->setCurrentIndex(2);
    app.processEvents();
    printSteps("chart down", scrollThrough(h->chartArea->verticalScrollBar(), h->chartArea->viewport(), 200));
    return 0;
}
