// Saving whole files when the system cuts a write short: the system's own description, after the path,
// reaches the caller in every path (through a temporary file, in place, and the replacing write), and
// what each path leaves on disk; a dropped save, and a path that names no file.
#include "common/textfile.h"
#include "i18n/catalogue.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cerrno>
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
        QTest::addColumn<QByteArray>("old"); // the earlier file; null: none
        QTest::addColumn<int>("code");       // the errno whose words give the reason
        QTest::addColumn<bool>("oldKept");   // the earlier file survives the failure, else it is cut short
        QTest::addColumn<QString>("note");   // the key of the line after the system's reason, if any
        const QByteArray old = "OLD RESULTS - keep me\n";
        QTest::newRow("save through a temporary file")
            << "writeAll" << true << 0666 << old << EFBIG << true << QString();
        QTest::newRow("save in place: the folder refuses new files")
            << "writeAll" << false << 0666 << old << EFBIG << true << "save_old_kept";
        // Without reading the file first there is nothing to put back.
        QTest::newRow("save in place: a file that cannot be read")
            << "writeAll" << false << 0222 << old << EFBIG << false << "save_old_cut";
        // The new bytes stop at the limit, and so does what goes back: the file is byte for byte as before.
        QTest::newRow("save in place: an earlier file beyond the limit")
            << "writeAll" << false << 0666 << QByteArray(3 * FILE_SIZE_LIMIT, 'o') << EFBIG << true << "save_old_kept";
        QTest::newRow("save in place: a file that cannot be written")
            << "writeAll" << false << 0444 << old << EACCES << true << QString();
        QTest::newRow("a new file in a folder that refuses it")
            << "writeAll" << false << 0666 << QByteArray() << EACCES << true << QString();
        QTest::newRow("replacing write") << "replaceFile" << true << 0666 << old << EFBIG << true << QString();
    }
    void failedSaveTellsTheSystemsReason()
    {
        QFETCH(QString, how);
        QFETCH(bool, folderWritable);
        QFETCH(int, fileMode);
        QFETCH(QByteArray, old);
        QFETCH(int, code);
        QFETCH(bool, oldKept);
        QFETCH(QString, note);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/results.txt");
        if (!old.isNull()) writeBytes(path, old);
        // The ordinary user reaches the folder; only the file itself is open to it when the folder is not.
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), folderWritable ? 0777 : 0555) == 0);
        if (!old.isNull()) QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(fileMode)) == 0);

        // Larger than a file device's write buffer, as an export of a large ranking is.
        const QByteArray bytes(64 * FILE_SIZE_LIMIT, 'y');
        bool skipped = false;
        const QString error = saveAsUserWithLimit(
            [&] { return how == "writeAll" ? textfile::writeAll(path, bytes) : textfile::replaceFile(path, bytes); },
            skipped);
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        if (!old.isNull()) ::chmod(QFile::encodeName(path).constData(), 0644);
        if (skipped) QSKIP("cannot run as an ordinary user here");

        // The path first, then the system's words.
        QString expected = path + QStringLiteral(": ") + qt_error_string(code);
        if (!note.isNull()) expected += u'\n' + i18n::tr(note);
        QCOMPARE(error, expected);
        const QByteArray after = fileBytes(path);
        if (oldKept)
            QCOMPARE(after, old.isNull() ? QByteArray() : old);
        else
            QCOMPARE(after, bytes.left(FILE_SIZE_LIMIT));
        // No temporary file is left beside it.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 old.isNull() ? QStringList() : QStringList{"results.txt"});
    }

    // A save dropped half way (a newer export took its place) leaves the earlier file as it was, whether
    // it went through a temporary file or over the file itself, and reports no failure.
    void droppedSaveLeavesTheEarlierFile_data()
    {
        QTest::addColumn<bool>("folderWritable");
        QTest::newRow("through a temporary file") << true;
        QTest::newRow("in place") << false;
    }
    void droppedSaveLeavesTheEarlierFile()
    {
        QFETCH(bool, folderWritable);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/crosstable.csv");
        writeBytes(path, "OLD TABLE - keep me\n");
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), folderWritable ? 0777 : 0555) == 0);
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0666) == 0);
        bool skipped = false;
        const QString outcome = saveAsUserWithLimit(
            [&] {
                std::atomic<bool> stop{false};
                const textfile::SaveResult saved = textfile::save(
                    path,
                    [&stop](QIODevice &out) {
                        const QString error = textfile::writeFully(out, QByteArray(100, 'n'));
                        stop = true;
                        return error;
                    },
                    &stop);
                return QStringLiteral("%1 %2").arg(saved.reason.isNull() ? "null" : "reason").arg(int(saved.earlier));
            },
            skipped);
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        if (skipped) QSKIP("cannot run as an ordinary user here");
        QCOMPARE(outcome, QStringLiteral("null %1").arg(
                              int(folderWritable ? textfile::Earlier::Untouched : textfile::Earlier::Kept)));
        QCOMPARE(fileBytes(path), QByteArray("OLD TABLE - keep me\n"));
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"crosstable.csv"});
    }

    // A path that names no file is refused before anything is written: a folder, a FIFO (a write into it
    // would wait for a reader) or a link to one; it stays what it was and nothing is put beside it.
    void saveRefusesWhatIsNoFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a folder") << "folder" << qt_error_string(EISDIR);
        QTest::newRow("a FIFO") << "fifo"
                                << "Not a regular file";
        QTest::newRow("a link to a FIFO") << "fifolink"
                                          << "Not a regular file";
    }
    void saveRefusesWhatIsNoFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString fifo = dir.filePath(QStringLiteral("pipe"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QString path = dir.filePath(QStringLiteral("out.csv"));
        if (kind == "folder") QVERIFY(QDir().mkdir(path));
        if (kind == "fifo") path = fifo;
        if (kind == "fifolink") QVERIFY(QFile::link(fifo, path));
        bool written = false;
        const textfile::SaveResult saved = textfile::save(path, [&written](QIODevice &) {
            written = true;
            return QString();
        });
        QCOMPARE(saved.reason, reason);
        QCOMPARE(saved.earlier, textfile::Earlier::Untouched);
        QVERIFY(!written);
        QCOMPARE(textfile::writeAll(path, "x"), path + QStringLiteral(": ") + reason);
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(fifo).constData(), &st), 0);
        QVERIFY(S_ISFIFO(st.st_mode));
        QCOMPARE(
            QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden | QDir::System).size(),
            kind == "fifo" ? 1 : 2);
    }

    // A full disk: every write fails at once, and the writer gives the device's reason.
    void writeFullyOnAFullDisk()
    {
        QFile full(QStringLiteral("/dev/full"));
        if (!full.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) QSKIP("no /dev/full here");
        QCOMPARE(textfile::writeFully(full, QByteArray(100000, 'x')), qt_error_string(ENOSPC));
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
        QVERIFY2(error.contains(qt_error_string(EACCES), Qt::CaseInsensitive), qPrintable(error));
        QCOMPARE(fileBytes(path), QByteArray("\"Old\",1\n"));
    }
};

QTEST_APPLESS_MAIN(TestTextFile)
#include "tst_textfile.moc"
