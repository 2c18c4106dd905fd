// Start-up time: from process start to the window shown, Kellmark (restoring a stored result file of
// 5,000 engines) against a minimal Qt Widgets program showing an empty 900×780 QMainWindow, in one run.
// A third program, the same empty window with one line of text in its status bar, shows what drawing
// any text costs: the first text loads the font database.
//   bench_startup [runs]     the parent: runs the three kinds of child in turn and prints the figures
// The children are this same program with --child kellmark|minimal|text. Each prints "shown" on the
// first pass of the event loop after show(), "painted" once the first expose of the window has been
// handled (its first frame drawn), and exits.
#include "app/elskogui.h"
#include "ui/theme.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Reports the end of the first expose: the window paints its first frame while handling it.
class FirstFrame : public QObject {
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && !seen) {
            seen = true;
            QTimer::singleShot(0, [] {
                std::puts("painted");
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return false;
    }

private:
    bool seen = false;
};

int child(int argc, char **argv, const QByteArray &kind)
{
    QApplication app(argc, argv);
    std::unique_ptr<QMainWindow> window;
    if (kind == "kellmark") {
        app.setStyleSheet(theme::QSS);
        window = std::make_unique<ElskoGUI>();
    } else {
        window = std::make_unique<QMainWindow>();
        window->resize(900, 780);
        if (kind == "text") window->statusBar()->showMessage(QStringLiteral("Ready."));
    }
    window->show();
    FirstFrame frame;
    window->windowHandle()->installEventFilter(&frame);
    QTimer::singleShot(0, [] {
        std::puts("shown");
        std::fflush(stdout);
    });
    return app.exec();
}

struct Times {
    double shown = 0;
    double painted = 0;
};

Times runOnce(const QString &self, const QString &kind, const QString &config)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", env.value("QT_QPA_PLATFORM", "offscreen"));
    env.insert("XDG_CONFIG_HOME", config);
    env.insert("XDG_DATA_HOME", config);
    process.setProcessEnvironment(env);
    Times times;
    QByteArray out;
    QElapsedTimer timer;
    timer.start();
    process.start(self, {"--child", kind});
    while (process.waitForReadyRead(30000)) {
        out += process.readAllStandardOutput();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (times.shown == 0 && out.contains("shown")) times.shown = ms;
        if (out.contains("painted")) {
            times.painted = ms;
            break;
        }
    }
    process.waitForFinished(30000);
    return times;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 3 && QByteArray(argv[1]) == "--child") return child(argc, argv, QByteArray(argv[2]));

    QCoreApplication app(argc, argv);
    const int runs = argc >= 2 ? std::max(3, atoi(argv[1])) : 15;
    QTemporaryDir dir;
    const QString config = dir.filePath("config");

    // A rating text of 5,000 engines at the stored result path, so the start harvests their names.
    const QString rating = dir.filePath("rating.txt");
    {
        QFile file(rating);
        file.open(QIODevice::WriteOnly);
        file.write("Ratings\n\n rank name : elo points games pct\n-----\n");
        for (int i = 0; i < 5000; ++i) {
            file.write(QStringLiteral("%1 Engine %2 v%3 : %4 %5 %6 %7%\n")
                           .arg(i + 1, 5)
                           .arg(i)
                           .arg(i % 17)
                           .arg(3500.0 - i * 0.3, 0, 'f', 1)
                           .arg(50.5, 0, 'f', 1)
                           .arg(100)
                           .arg(50)
                           .toUtf8());
        }
    }
    qputenv("XDG_CONFIG_HOME", config.toUtf8());
    qputenv("XDG_DATA_HOME", config.toUtf8());
    {
        QSettings settings(QString::fromLatin1(ORG), QString::fromLatin1(APP));
        settings.setValue("file_out_txt", rating);
        settings.sync();
    }

    const QString self = QCoreApplication::applicationFilePath();
    const char *kinds[] = {"minimal", "text", "kellmark"};
    std::vector<double> shown[3], painted[3];
    for (const char *kind : kinds) runOnce(self, kind, config); // warm the page cache and the font cache
    for (int i = 0; i < runs; ++i) {
        for (int k = 0; k < 3; ++k) {
            const Times t = runOnce(self, kinds[k], config);
            shown[k].push_back(t.shown);
            painted[k].push_back(t.painted);
        }
    }
    double s[3], p[3];
    for (int k = 0; k < 3; ++k) {
        s[k] = median(shown[k]);
        p[k] = median(painted[k]);
    }
    std::printf("start-up, median of %d runs (platform %s)    to shown   to first frame\n", runs,
                qPrintable(qEnvironmentVariable("QT_QPA_PLATFORM", "offscreen")));
    std::printf("  minimal QMainWindow 900x780            %8.1f ms  %8.1f ms\n", s[0], p[0]);
    std::printf("  the same with one line of text         %8.1f ms  %8.1f ms\n", s[1], p[1]);
    std::printf("  Kellmark, 5,000-engine result          %8.1f ms  %8.1f ms\n", s[2], p[2]);
    std::printf("  ratio Kellmark / minimal               %8.2f     %8.2f\n", s[2] / s[0], p[2] / p[0]);
    std::printf("  ratio one line of text / minimal       %8.2f     %8.2f\n", s[1] / s[0], p[1] / p[0]);
    std::printf("  ratio Kellmark / one line of text      %8.2f     %8.2f\n", s[2] / s[1], p[2] / p[1]);
    return 0;
}
