// The settings store's file: where it lies, the size guard that sets a huge one aside unread, and the
// test of whether it can be saved, with the cases that need an ordinary user run as one.
#include "app/settingsfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <functional>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void writeBytes(const QString &path, qint64 size)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(size, 'x')) != size)
        qFatal("cannot write %s", qPrintable(path));
}

// Runs `check` in a child process as an ordinary user (nobody, when the test runs as root, whom no
// folder permission stops), its files limited to `sizeLimit` bytes when above 0. The child's answer,
// or -1 when it could not become that user.
int asUser(const std::function<bool()> &check, rlim_t sizeLimit = 0)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
        if (sizeLimit > 0) {
            // A write past the limit fails with EFBIG instead of ending the child.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{sizeLimit, sizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        ::_exit(check() ? 1 : 0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) return -1;
    return WEXITSTATUS(status);
}

} // namespace

class TestSettingsFile : public QObject {
    Q_OBJECT

private slots:
    // The path is the one QSettings itself opens, wherever the user scope has been put.
    void storePathIsTheStoresFile()
    {
        QTemporaryDir dir;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
        const QString path = settingsfile::storePath(QStringLiteral("Nimbrel"), QStringLiteral("Kellmark"));
        QCOMPARE(path, dir.filePath(QStringLiteral("Nimbrel/Kellmark.conf")));
        QCOMPARE(path, QSettings(QStringLiteral("Nimbrel"), QStringLiteral("Kellmark")).fileName());
        // Nothing was made on the way.
        QVERIFY(QDir(dir.path()).isEmpty());
    }

    void sizeGuard_data()
    {
        QTest::addColumn<qint64>("size");       // of the store; -1: none
        QTest::addColumn<QStringList>("taken"); // names beside it already in use
        QTest::addColumn<bool>("tooLarge");
        QTest::addColumn<QString>("aside"); // the name it is moved to, "" when it stays
        QTest::newRow("no store") << qint64(-1) << QStringList{} << false << "";
        QTest::newRow("small") << qint64(10) << QStringList{} << false << "";
        QTest::newRow("at the limit") << qint64(100) << QStringList{} << false << "";
        QTest::newRow("past the limit") << qint64(101) << QStringList{} << true << "Kellmark.conf.too-large";
        QTest::newRow("an earlier one set aside is kept")
            << qint64(5000) << QStringList{"Kellmark.conf.too-large"} << true << "Kellmark.conf.too-large.1";
    }
    void sizeGuard()
    {
        QFETCH(qint64, size);
        QFETCH(QStringList, taken);
        QFETCH(bool, tooLarge);
        QFETCH(QString, aside);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Kellmark.conf"));
        if (size >= 0) writeBytes(path, size);
        for (const QString &name : taken) writeBytes(dir.filePath(name), 3);
        const settingsfile::Guard guard = settingsfile::setAsideIfTooLarge(path, 100);
        QCOMPARE(guard.tooLarge, tooLarge);
        QCOMPARE(guard.aside, aside.isEmpty() ? QString() : dir.filePath(aside));
        QCOMPARE(guard.openPath(), path);
        if (tooLarge) {
            QVERIFY(!QFileInfo::exists(path));
            QCOMPARE(QFileInfo(guard.aside).size(), size);
            for (const QString &name : taken) QCOMPARE(QFileInfo(dir.filePath(name)).size(), qint64(3));
        } else {
            QCOMPARE(QFileInfo::exists(path), size >= 0);
        }
    }

    // A store past the limit in a folder the user cannot change stays where it is, and is opened on
    // nothing: it is never read.
    void sizeGuardInAReadOnlyFolder()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("Nimbrel"));
        const QString path = folder + QStringLiteral("/Kellmark.conf");
        writeBytes(path, 200);
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                              QFileDevice::ReadOther | QFileDevice::ExeOther);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                          QFileDevice::ExeOther);
        const int answer = asUser([&path] {
            const settingsfile::Guard guard = settingsfile::setAsideIfTooLarge(path, 100);
            return guard.tooLarge && guard.aside.isEmpty() && guard.openPath().isEmpty();
        });
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        if (answer < 0) QSKIP("cannot run a child as an ordinary user here");
        QCOMPARE(answer, 1);
        QCOMPARE(QFileInfo(path).size(), qint64(200));
    }

    void canSave_data()
    {
        QTest::addColumn<QString>("layout"); // how the store's place is set up
        QTest::addColumn<bool>("user");      // checked as an ordinary user
        QTest::addColumn<rlim_t>("sizeLimit");
        QTest::addColumn<bool>("can");
        QTest::newRow("a store in its folder") << "store" << false << rlim_t(0) << true;
        QTest::newRow("no store yet") << "empty folder" << false << rlim_t(0) << true;
        QTest::newRow("no folder yet") << "no folder" << false << rlim_t(0) << true;
        QTest::newRow("a file where the folder would be") << "file for folder" << false << rlim_t(0) << false;
        QTest::newRow("a folder where the store would be") << "folder for store" << false << rlim_t(0) << false;
        QTest::newRow("a read-only folder") << "read-only folder" << true << rlim_t(0) << false;
        QTest::newRow("a read-only store") << "read-only store" << true << rlim_t(0) << false;
        QTest::newRow("a writable folder, as a user") << "open folder" << true << rlim_t(0) << true;
        QTest::newRow("no room: a file-size limit") << "open folder" << true << rlim_t(1024) << false;
    }
    void canSave()
    {
        QFETCH(QString, layout);
        QFETCH(bool, user);
        QFETCH(rlim_t, sizeLimit);
        QFETCH(bool, can);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("Nimbrel"));
        const QString path = folder + QStringLiteral("/Kellmark.conf");
        const auto everyone = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                              QFileDevice::ReadOther | QFileDevice::ExeOther;
        const auto readOnly =
            QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther | QFileDevice::ExeOther;
        if (layout == "store" || layout == "read-only store") writeBytes(path, 50);
        if (layout == "empty folder" || layout == "read-only folder") QVERIFY(QDir().mkpath(folder));
        if (layout == "file for folder") writeBytes(folder, 5);
        if (layout == "folder for store") QVERIFY(QDir().mkpath(path));
        if (layout == "open folder") {
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(QFile::setPermissions(folder, everyone | QFileDevice::WriteOther));
        }
        if (layout == "read-only folder") QVERIFY(QFile::setPermissions(folder, readOnly));
        if (layout == "read-only store")
            QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadOther));
        QVERIFY(QFile::setPermissions(dir.path(), everyone));

        bool answer = false;
        if (user) {
            const int got = asUser([&path] { return settingsfile::canSave(path); }, sizeLimit);
            if (got < 0) QSKIP("cannot run a child as an ordinary user here");
            answer = got == 1;
        } else {
            answer = settingsfile::canSave(path);
        }
        QFile::setPermissions(folder, everyone);
        QCOMPARE(answer, can);
        // Nothing is left beside the store but what was there.
        const QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QString &name : left) QVERIFY2(!name.startsWith(QStringLiteral(".kellmark")), qPrintable(name));
    }
};

QTEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
