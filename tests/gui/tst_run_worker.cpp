// ElskoWorker on its own: start failures, the rating text it hands back, the order of its signals.
#include "support/runfixture.h"

#include "i18n/catalogue.h"
#include "run/elskoworker.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// What one worker emitted, in order, collected on the GUI thread.
struct Outcome {
    QStringList log;
    QStringList finished;
    QStringList error;
    QStringList order;
};

Outcome runWorker(const QStringList &cmd, const QString &out)
{
    Outcome o;
    ElskoWorker worker(cmd, out);
    QObject::connect(&worker, &ElskoWorker::log, &worker, [&o](const QString &l) {
        o.log << l;
        o.order << "log";
    });
    QObject::connect(&worker, &ElskoWorker::finished, &worker, [&o](const QString &t) {
        o.finished << t;
        o.order << "finished";
    });
    QObject::connect(&worker, &ElskoWorker::error, &worker, [&o](const QString &m) {
        o.error << m;
        o.order << "error";
    });
    QObject::connect(&worker, &ElskoWorker::nothingWritten, &worker, [&o] { o.order << "nothingWritten"; });
    bool threadEnded = false;
    QObject::connect(&worker, &QThread::finished, &worker, [&threadEnded] { threadEnded = true; });
    worker.start();
    if (!QTest::qWaitFor([&] { return threadEnded; }, RUN_TIMEOUT_MS)) qFatal("worker did not end");
    return o;
}

QStringList cmdFor(const QString &exe, const QString &out)
{
    return {exe,         QStringLiteral("-p"), QStringLiteral("g.pgn"), QStringLiteral("-o"), out, QStringLiteral("-c"),
            out + ".csv"};
}

} // namespace

class TestRunWorker : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { i18n::setCurrentLanguage(QStringLiteral("fr")); }

    // Start failures: only a missing file is "not found"; everything else is the system's description.
    void startFailures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing") << "missing";
        QTest::newRow("dangling link") << "dangling";
        QTest::newRow("no execute permission") << "noexec";
        QTest::newRow("a folder") << "folder";
        QTest::newRow("bad interpreter") << "interpreter";
        QTest::newRow("not a program") << "garbage";
    }
    void startFailures()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        QString exe = dir.filePath(QStringLiteral("elsko"));
        if (kind == "dangling") {
            QFile::link(dir.filePath(QStringLiteral("gone")), exe);
        } else if (kind == "noexec") {
            writeFile(exe, "#!/bin/sh\necho hi\n");
            QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner);
        } else if (kind == "folder") {
            exe = dir.path();
        } else if (kind == "interpreter") {
            writeFile(exe, "#!/no/such/interpreter\n");
            QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        } else if (kind == "garbage") {
            writeFile(exe, QByteArray("\x7f\x01\x02garbage", 10));
            QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        const Outcome o = runWorker(cmdFor(exe, dir.filePath("r.txt")), dir.filePath("r.txt"));
        QCOMPARE(o.order, QStringList{"error"});
        const QString missing = i18n::tr("err_elsko_missing", {{"path", exe}});
        if (kind == "missing" || kind == "dangling") {
            QCOMPARE(o.error.first(), missing);
        } else {
            QVERIFY(!o.error.first().isEmpty());
            QVERIFY2(o.error.first() != missing, qPrintable(o.error.first()));
        }
    }

    // A bare name means the file in the working directory, never a program of the same name on PATH.
    void bareNameRunsTheWorkingDirectoryFile()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("sh")), "#!/bin/sh\necho local tool\n");
        QFile::setPermissions(dir.filePath(QStringLiteral("sh")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString cwd = QDir::currentPath();
        QDir::setCurrent(dir.path());
        const Outcome o = runWorker(cmdFor(QStringLiteral("sh"), QStringLiteral("r.txt")), QStringLiteral("r.txt"));
        QDir::setCurrent(cwd);
        QCOMPARE(o.log, QStringList{"local tool"});
        QCOMPARE(o.order, (QStringList{"log", "nothingWritten"}));
    }

    // The rating text: what the tool wrote at the result path, decoded and with LF line ends. A result
    // path left as it was before the run (an earlier file, or nothing at all) gives no text: the earlier
    // file is never handed back as the run's.
    void ratingText_data()
    {
        QTest::addColumn<QString>("toolName");
        QTest::addColumn<QByteArray>("earlier");
        QTest::addColumn<QString>("text"); // "@none": nothingWritten instead of finished
        QTest::newRow("written by the tool") << "elsko-ok" << QByteArray() << "@fixed";
        QTest::newRow("written over an earlier text") << "elsko-ok" << QByteArray("old\n") << "@fixed";
        QTest::newRow("exit 1 with a text") << "elsko-exit1" << QByteArray() << "@fixed";
        QTest::newRow("earlier text left alone") << "elsko-norating" << QByteArray("a\r\nb\xff\rc") << "@none";
        QTest::newRow("no text at all") << "elsko-norating" << QByteArray() << "@none";
        QTest::newRow("written CR LF with a bad byte")
            << "@crlf" << QByteArray() << QString::fromUtf8("a\nb\xef\xbf\xbd\nc");
    }
    void ratingText()
    {
        QFETCH(QString, toolName);
        QFETCH(QByteArray, earlier);
        QFETCH(QString, text);
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("rating.txt"));
        if (!earlier.isEmpty()) writeFile(out, earlier);
        QString exe = tool(toolName.toLatin1().constData());
        if (toolName == "@crlf") {
            exe = writeFile(
                dir.filePath(QStringLiteral("elsko")),
                "#!/bin/sh\nfor a; do [ \"$p\" = -o ] && o=$a; p=$a; done\nprintf 'a\\r\\nb\\377\\rc' > \"$o\"\n");
            QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        const Outcome o = runWorker(cmdFor(exe, out), out);
        QVERIFY(o.error.isEmpty());
        if (text == "@none") {
            QCOMPARE(o.order.last(), QStringLiteral("nothingWritten"));
            QVERIFY(o.finished.isEmpty());
            return;
        }
        QCOMPARE(o.order.last(), QStringLiteral("finished"));
        if (text == "@fixed")
            QVERIFY(o.finished.first().startsWith(QStringLiteral("   # PLAYER")));
        else
            QCOMPARE(o.finished.first(), text);
    }

    // A folder that stood at the result path before the run and still does is no new rating text; one
    // that the tool put there cannot be read, and that is an error.
    void folderAtResultPath()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("rating.txt"));
        QDir().mkpath(out);
        Outcome o = runWorker(cmdFor(tool("elsko-norating"), out), out);
        QCOMPARE(o.order, (QStringList{"log", "nothingWritten"}));

        QDir().rmdir(out);
        const QString exe = writeFile(dir.filePath(QStringLiteral("elsko")),
                                      "#!/bin/sh\nfor a; do [ \"$p\" = -o ] && o=$a; p=$a; done\nmkdir \"$o\"\n");
        QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        o = runWorker(cmdFor(exe, out), out);
        QCOMPARE(o.order, QStringList{"error"});
        QVERIFY(!o.error.first().isEmpty());
    }
};

QTEST_MAIN(TestRunWorker)
#include "tst_run_worker.moc"
