// What the benchmarks that drive the windows share: the offscreen platform (unless one is named) and a
// settings folder of their own, set before the application object exists; times in milliseconds; scripts
// for stand-in calculators; and dialogs that answer by themselves.
#pragma once

#include "ui/dialogs.h"

#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QStringList>

namespace benchapp {

// Never the user's settings nor data: `configDir` holds them for this run.
inline void isolate(const QString &configDir)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configDir));
    qputenv("XDG_DATA_HOME", QFile::encodeName(configDir));
}

inline double ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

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
