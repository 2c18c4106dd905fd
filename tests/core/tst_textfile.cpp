// Saving whole files when the system cuts a write short: the system's own description reaches the
// caller in every path (through a temporary file, in place, and the replacing write), and what each
// path leaves on disk.
#include "common/textfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstring>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr rlim_t FILE_SIZE_LIMIT = 4096;

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Runs `save` in a child process as an ordinary user (the nobody account when the test runs as root,
// which no folder permission stops), with files limited to FILE_SIZE_LIMIT bytes: a write past it fails
// as on a full disk, with EFBIG. Returns what `save` returned, or sets `skipped` when the child cannot
// drop root's privileges.
QString saveAsUserWithLimit(const std::function<QString()> &save, bool &skipped)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return QStringLiteral("<no pipe>");
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        int code = 0;
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            code = 3;
        } else {
            // The signal would end the child; ignored, the write fails with EFBIG instead.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{FILE_SIZE_LIMIT, FILE_SIZE_LIMIT};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            const QByteArray message = save().toUtf8();
            if (::write(pipeFds[1], message.constData(), size_t(message.size())) < 0) code = 4;
        }
        ::_exit(code);
    }
    ::close(pipeFds[1]);
    QByteArray message;
    char buffer[256];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) message.append(buffer, n);
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    skipped = WIFEXITED(status) && WEXITSTATUS(status) == 3;
    return QString::fromUtf8(message);
}

} // namespace

class TestTextFile : public QObject {
    Q_OBJECT

private slots:
    void failedSaveTellsTheSystemsReason_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("folderWritable");
        QTest::addColumn<bool>("oldKept"); // the earlier file survives the failure
        QTest::addColumn<bool>("inPlace"); // the failure cut the file itself short
        QTest::newRow("save through a temporary file") << "writeAll" << true << true << false;
        QTest::newRow("save in place: the folder refuses new files") << "writeAll" << false << false << true;
        QTest::newRow("replacing write") << "replaceFile" << true << true << false;
    }
    void failedSaveTellsTheSystemsReason()
    {
        QFETCH(QString, how);
        QFETCH(bool, folderWritable);
        QFETCH(bool, oldKept);
        QFETCH(bool, inPlace);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/results.txt");
        const QByteArray old = "earlier export\n";
        writeBytes(path, old);
        // The ordinary user reaches the folder; only the file itself is open to it when the folder is not.
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), folderWritable ? 0777 : 0555) == 0);
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0666) == 0);

        // Larger than a file device's write buffer, as an export of a large ranking is.
        const QByteArray bytes(64 * FILE_SIZE_LIMIT, 'y');
        bool skipped = false;
        const QString error = saveAsUserWithLimit(
            [&] { return how == "writeAll" ? textfile::writeAll(path, bytes) : textfile::replaceFile(path, bytes); },
            skipped);
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        if (skipped) QSKIP("cannot run as an ordinary user here");

        QCOMPARE(error, QString::fromLocal8Bit(std::strerror(EFBIG)));
        const QByteArray after = fileBytes(path);
        if (oldKept) QCOMPARE(after, old);
        if (inPlace) QCOMPARE(after, bytes.left(FILE_SIZE_LIMIT));
        // No temporary file is left beside it.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"results.txt"});
    }

    // The replacing write has no in-place fallback: a folder that refuses new files refuses the write,
    // with the system's reason, and the file at the path keeps its bytes.
    void replaceFileNeedsTheFolder()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/a_anchors_tmp.csv");
        writeBytes(path, "\"Old\",1\n");
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0666) == 0);
        bool skipped = false;
        const QString error = saveAsUserWithLimit([&] { return textfile::replaceFile(path, "\"New\",2\n"); }, skipped);
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        if (skipped) QSKIP("cannot run as an ordinary user here");
        QVERIFY2(error.contains(path), qPrintable(error));
        QVERIFY2(error.contains(QString::fromLocal8Bit(std::strerror(EACCES)), Qt::CaseInsensitive), qPrintable(error));
        QCOMPARE(fileBytes(path), QByteArray("\"Old\",1\n"));
    }
};

QTEST_APPLESS_MAIN(TestTextFile)
#include "tst_textfile.moc"
