// What the benchmarks that drive the windows share: the offscreen platform (unless one is named) and a
// settings folder of their own, set before the application object exists; times in milliseconds and the
// event loop run until something is done; scripts
// for stand-in calculators; and dialogs that answer by themselves.
#pragma once

#include "ui/dialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>

namespace benchapp {

// Never the user's settings nor data: `configDir` holds them for this run.
inline void isolate(const QString &configDir)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configDir));
    qputenv("XDG_DATA_HOME", QFile::encodeName(configDir));
}

inline double ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

// Runs `start`, then the event loop until `done`; the longest single hold of the loop (the call itself
// or one round of events) and the whole time.
struct Waited {
    double total = 0, worstHold = 0;
};
inline Waited runUntil(QApplication &app, const std::function<void()> &start, const std::function<bool()> &done)
{
    Waited w;
    QElapsedTimer all, one;
    all.start();
    one.start();
    start();
    w.worstHold = ms(one);
    while (!done()) {
        one.restart();
        app.processEvents(QEventLoop::AllEvents, 5);
        w.worstHold = std::max(w.worstHold, ms(one));
        if (all.elapsed() > 600000) break;
    }
    w.total = ms(all);
    return w;
}

// Writes `body` to `path` as a script only its owner may run; the path.
inline QString writeScript(const QString &path, const QByteArray &body)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
    f.write(body);
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Answers each file dialog with the next path queued (none left: cancelled) and keeps the last message,
// so that the real exports run unattended.
class AnswerDialogs : public Dialogs {
public:
    QStringList fileAnswers;
    QString lastMessage;
    QString openFileName(QWidget *, const QString &, const QString &, const QString &) override { return next(); }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &) override { return next(); }
    void message(QWidget *, Box, const QString &, const QString &text) override { lastMessage = text; }
    bool question(QWidget *, const QString &, const QString &) override { return true; }
    QAction *popup(QMenu *, const QPoint &) override { return nullptr; }

private:
    QString next() { return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst(); }
};

} // namespace benchapp
