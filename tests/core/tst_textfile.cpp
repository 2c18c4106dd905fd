// Saving whole files when the system cuts a write short: the system's own description reaches the
// caller in every path (through a temporary file, in place, and the replacing write), and what each
// path leaves on disk.
#include "common/textfile.h"
#include "i18n/catalogue.h"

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
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<bool>("oldKept"); // the earlier file survives the failure, else it is cut short
        QTest::addColumn<QString>("note"); // the key of the line after the system's reason, if any
        QTest::newRow("save through a temporary file") << "writeAll" << true << 0666 << true << QString();
        QTest::newRow("save in place: the folder refuses new files")
            << "writeAll" << false << 0666 << true << "save_old_kept";
        // Without reading the file first there is nothing to put back.
        QTest::newRow("save in place: a file that cannot be read")
            << "writeAll" << false << 0222 << false << "save_old_cut";
        QTest::newRow("replacing write") << "replaceFile" << true << 0666 << true << QString();
    }
    void failedSaveTellsTheSystemsReason()
    {
        QFETCH(QString, how);
        QFETCH(bool, folderWritable);
        QFETCH(int, fileMode);
        QFETCH(bool, oldKept);
        QFETCH(QString, note);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/results.txt");
        const QByteArray old = "OLD RESULTS - keep me\n";
        writeBytes(path, old);
        // The ordinary user reaches the folder; only the file itself is open to it when the folder is not.
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), folderWritable ? 0777 : 0555) == 0);
        QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(fileMode)) == 0);

        // Larger than a file device's write buffer, as an export of a large ranking is.
        const QByteArray bytes(64 * FILE_SIZE_LIMIT, 'y');
        bool skipped = false;
        const QString error = saveAsUserWithLimit(
            [&] { return how == "writeAll" ? textfile::writeAll(path, bytes) : textfile::replaceFile(path, bytes); },
            skipped);
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        ::chmod(QFile::encodeName(path).constData(), 0644);
        if (skipped) QSKIP("cannot run as an ordinary user here");

        QString expected = QString::fromLocal8Bit(std::strerror(EFBIG));
        if (!note.isNull()) expected += u'\n' + i18n::tr(note);
        QCOMPARE(error, expected);
        const QByteArray after = fileBytes(path);
        if (oldKept)
            QCOMPARE(after, old);
        else
            QCOMPARE(after, bytes.left(FILE_SIZE_LIMIT));
        // No temporary file is left beside it.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"results.txt"});
    }

    // A save in place that succeeds leaves the new bytes alone, however long the earlier file was.
    void inPlaceSaveReplacesTheWholeFile_data()
    {
        QTest::addColumn<QByteArray>("old");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("shorter than before") << QByteArray(3000, 'o') << QByteArray("new\n");
        QTest::newRow("longer than before") << QByteArray("old\n") << QByteArray(3000, 'n');
        QTest::newRow("emptied") << QByteArray("old\n") << QByteArray();
    }
    void inPlaceSaveReplacesTheWholeFile()
    {
        QFETCH(QByteArray, old);
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/results.txt");
        writeBytes(path, old);
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0666) == 0);
        bool skipped = false;
        const QString error = saveAsUserWithLimit([&] { return textfile::writeAll(path, bytes); }, skipped);
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        if (skipped) QSKIP("cannot run as an ordinary user here");
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(fileBytes(path), bytes);
    }

    // A file above the limit is refused unread, with its size and the limit in whole megabytes, rounded
    // up; one at the limit is read. The sizes are sparse files, so they take no room on the disk.
    void readRefusesAFileAboveTheLimit_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("sizeText");
        constexpr qint64 MB = 1024 * 1024;
        QTest::newRow("at the limit") << qint64(4096) << qint64(4096) << false << QString();
        QTest::newRow("one byte above") << qint64(4097) << qint64(4096) << true << "1";
        QTest::newRow("no limit") << qint64(100000) << qint64(0) << false << QString();
        QTest::newRow("the readers' limit, one byte above")
            << textfile::READ_LIMIT + 1 << textfile::READ_LIMIT << true << "65";
        QTest::newRow("2 GB") << 2048 * MB << textfile::READ_LIMIT << true << "2048";
    }
    void readRefusesAFileAboveTheLimit()
    {
        QFETCH(qint64, size);
        QFETCH(qint64, limit);
        QFETCH(bool, refused);
        QFETCH(QString, sizeText);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("rating.txt"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize(size));
        }
        i18n::setCurrentLanguage(QStringLiteral("en"));
        const textfile::ReadResult read = textfile::readWhole(path, limit);
        QCOMPARE(read.tooLarge, refused);
        QCOMPARE(read.size, size);
        if (refused) {
            QCOMPARE(read.error, QStringLiteral("rating.txt is %1 MB: a file above %2 MB is not read.")
                                     .arg(sizeText, QString::number((limit + 1024 * 1024 - 1) / (1024 * 1024))));
            QVERIFY(read.text.isEmpty());
        } else {
            QVERIFY2(read.ok(), qPrintable(read.error));
            QCOMPARE(read.text.size(), size);
        }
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
