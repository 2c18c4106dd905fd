// A file's identity: the same while untouched; different once it is written, replaced or removed, even
// with the same size and bytes.
#include "common/fileidentity.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Sets the modification time back by an hour, as an earlier file has it.
void age(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite) ||
        !f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime))
        qFatal("cannot age %s", qPrintable(path));
}

} // namespace

class TestFileIdentity : public QObject {
    Q_OBJECT

private slots:
    void changes_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("same");
        QTest::newRow("untouched") << "none" << true;
        QTest::newRow("read") << "read" << true;
        QTest::newRow("the same bytes written in place") << "rewrite" << false;
        QTest::newRow("other bytes of the same size") << "other" << false;
        QTest::newRow("replaced by a renamed copy") << "rename" << false;
        QTest::newRow("removed") << "remove" << false;
    }
    void changes()
    {
        QFETCH(QString, change);
        QFETCH(bool, same);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("rating.txt"));
        write(path, "1 A : 2900 1 2 50\n");
        age(path);
        const fileidentity::Identity before = fileidentity::of(path);
        QVERIFY(before.exists);
        QCOMPARE(before.size, qint64(18));

        if (change == "read") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            f.readAll();
        } else if (change == "rewrite") {
            write(path, "1 A : 2900 1 2 50\n");
        } else if (change == "other") {
            write(path, "1 B : 2900 1 2 50\n");
        } else if (change == "rename") {
            const QString copy = dir.filePath(QStringLiteral("new.txt"));
            write(copy, "1 A : 2900 1 2 50\n");
            age(copy);
            QVERIFY(QFile::remove(path));
            QVERIFY(QFile::rename(copy, path));
        } else if (change == "remove") {
            QVERIFY(QFile::remove(path));
        }
        QCOMPARE(fileidentity::of(path) == before, same);
    }

    void nothingThere_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing") << "missing";
        QTest::newRow("a dangling link") << "dangling";
        QTest::newRow("an empty path") << "empty";
    }
    void nothingThere()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("rating.txt"));
        if (kind == "dangling") QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone")), path));
        if (kind == "empty") path.clear();
        const fileidentity::Identity id = fileidentity::of(path);
        QVERIFY(!id.exists);
        QVERIFY(id == fileidentity::Identity());
    }
};

QTEST_GUILESS_MAIN(TestFileIdentity)
#include "tst_fileidentity.moc"
