// Start-up time: from process start to the window shown, Kellmark (restoring a stored result file of
// 5,000 engines) against a minimal Qt Widgets program showing an empty 900×780 QMainWindow.
//   bench_startup [runs]     the parent: runs both kinds of child alternately and prints the figures
// The children are this same program with --child kellmark|minimal; each prints "shown" on the first
// pass of the event loop after show() and exits.
#include "app/elskogui.h"
#include "app/theme.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

int child(int argc, char **argv, bool kellmark)
{
    QApplication app(argc, argv);
    std::unique_ptr<QMainWindow> window;
    if (kellmark) {
        app.setStyleSheet(theme::QSS);
        window = std::make_unique<ElskoGUI>();
    } else {
        window = std::make_unique<QMainWindow>();
        window->resize(900, 780);
    }
    window->show();
    QTimer::singleShot(0, [] {
        std::puts("shown");
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    return app.exec();
}

double runOnce(const QString &self, const QString &kind, const QString &config)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", env.value("QT_QPA_PLATFORM", "offscreen"));
    env.insert("XDG_CONFIG_HOME", config);
    process.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    process.start(self, {"--child", kind});
    while (process.waitForReadyRead(30000)) {
        if (process.readAllStandardOutput().contains("shown")) break;
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    process.waitForFinished(30000);
    return ms;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 3 && QByteArray(argv[1]) == "--child") return child(argc, argv, QByteArray(argv[2]) == "kellmark");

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
                           .arg(i + 1, 5).arg(i).arg(i % 17).arg(3500.0 - i * 0.3, 0, 'f', 1)
                           .arg(50.5, 0, 'f', 1).arg(100).arg(50).toUtf8());
        }
    }
    qputenv("XDG_CONFIG_HOME", config.toUtf8());
    {
        QSettings settings(QString::fromLatin1(ORG), QString::fromLatin1(APP));
        settings.setValue("file_out_txt", rating);
        settings.sync();
    }

    const QString self = QCoreApplication::applicationFilePath();
    std::vector<double> kellmark, minimal;
    runOnce(self, "minimal", config);  // warm the page cache and the font cache
    runOnce(self, "kellmark", config);
    for (int i = 0; i < runs; ++i) {
        minimal.push_back(runOnce(self, "minimal", config));
        kellmark.push_back(runOnce(self, "kellmark", config));
    }
    const double k = median(kellmark), m = median(minimal);
    std::printf("start-up to window shown, median of %d runs (platform %s)\n", runs,
                qPrintable(qEnvironmentVariable("QT_QPA_PLATFORM", "offscreen")));
    std::printf("  minimal QMainWindow 900x780      %8.1f ms\n", m);
    std::printf("  Kellmark, 5,000-engine result    %8.1f ms\n", k);
    std::printf("  ratio                            %8.2f\n", k / m);
    return 0;
}
