// A settings store full of garbage, written as raw bytes into the store's file: the window still starts
// at its built size, and closing it stores the three paths and the geometry again.
#include "support/testwindow.h"

#include "i18n/catalogue.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRect>
#include <QSettings>
#include <QStatusBar>
#include <QTest>

#include <random>

#include <sys/stat.h>

namespace {

QString storeFile() { return QSettings(QString::fromLatin1(ORG), QString::fromLatin1(APP)).fileName(); }

void writeStore(const QByteArray &bytes)
{
    clearTestSettings();
    const QString path = storeFile();
    QFile::remove(path);
    writeFile(path, bytes);
}

QVariant stored(const QString &key)
{
    QSettings settings(QString::fromLatin1(ORG), QString::fromLatin1(APP));
    return settings.value(key);
}

QByteArray junk(int size)
{
    std::mt19937 random(20240601);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &c : bytes) c = char(random() & 0xff);
    return bytes;
}

// A geometry block as saveGeometry writes it, with every rectangle replaced by `rect`.
QByteArray withRects(const QByteArray &block, const QRect &rect)
{
    QByteArray copy = block;
    QDataStream in(block);
    in.setVersion(QDataStream::Qt_4_0);
    quint32 magic = 0;
    quint16 major = 0, minor = 0;
    QRect frame, normal;
    qint32 screen = 0;
    quint8 maximized = 0, fullScreen = 0;
    qint32 screenWidth = 0;
    QRect geometry;
    in >> magic >> major >> minor >> frame >> normal >> screen >> maximized >> fullScreen >> screenWidth >> geometry;
    QDataStream out(&copy, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_4_0);
    out << magic << major << minor << rect << rect << screen << maximized << fullScreen << screenWidth << rect;
    return copy;
}

} // namespace

class TestFaultsSettings : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { i18n::setCurrentLanguage(QStringLiteral("fr")); }
    void cleanup() { clearTestSettings(); }

    void garbageStore_data()
    {
        QTest::addColumn<QByteArray>("store");
        const QByteArray huge(2 << 20, 'p');
        QTest::newRow("binary junk") << junk(64 << 10);
        QTest::newRow("junk after a valid section") << "[General]\nfile_pgn=/tmp/x.pgn\n" + junk(4096);
        QTest::newRow("non-text values for every key") << QByteArray(
            "[General]\nfile_pgn=@Rect(1 2 3 4)\nfile_elsko=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x5\\x42og)\n"
            "file_out_txt=@Size(-1 -1)\ngeometry=@Point(3 4)\n");
        QTest::newRow("lists, an invalid value and a text geometry")
            << QByteArray("[General]\nfile_pgn=a, b, c\nfile_elsko=@Invalid()\nfile_out_txt=\"\"\ngeometry=900x780\n");
        QTest::newRow("a variant claiming a huge byte block")
            << QByteArray("[General]\ngeometry=@Variant(\\0\\0\\0\\f\\x7f\\xff\\xff\\xf0\\x1\\x2)\n"
                          "file_pgn=@Variant(\\0\\0\\0\\n\\x7f\\xff\\xff\\xf0\\0)\n");
        QTest::newRow("a cut geometry block")
            << QByteArray("[General]\ngeometry=@ByteArray(\\x1\\xd9\\xd0\\xcb\\0\\x3\\0)\n");
        QTest::newRow("broken lines")
            << QByteArray("[General\nfile_pgn\n=x\nfile_elsko=\"unterminated\nfile_out_txt=\\x\\u12\\\n"
                          "geometry=@ByteArray(\n[\n]]]\n=\n") +
                   QByteArray(1, '\0') + QByteArray("\nfile_pgn=@\n");
        QTest::newRow("huge values") << "[General]\nfile_pgn=" + huge + "\nfile_elsko=" + huge +
                                            "\nfile_out_txt=" + huge + "\ngeometry=@ByteArray(" + huge + ")\n";
        QTest::newRow("devices and a FIFO as paths")
            << QByteArray("[General]\nfile_pgn=/dev/zero\nfile_elsko=/dev/null\nfile_out_txt=@fifo\n");
    }
    void garbageStore()
    {
        QFETCH(QByteArray, store);
        QTemporaryDir dir;
        const QString fifo = dir.filePath(QStringLiteral("rating.txt"));
        QCOMPARE(::mkfifo(fifo.toUtf8().constData(), 0600), 0);
        writeStore(store.replace("@fifo", fifo.toUtf8()));

        QStringList paths;
        {
            TestWindow w(true);
            QCOMPARE(w->size(), QSize(900, 780));
            w->_fle.value(QStringLiteral("pgn"))->setText(dir.filePath(QStringLiteral("games.pgn")));
            for (const QString &key : FIELD_KEYS) paths << w->_fle.value(key)->text();
            w->close();
        }
        for (int i = 0; i < FIELD_KEYS.size(); ++i) {
            QCOMPARE(stored(QStringLiteral("file_") + FIELD_KEYS.at(i)).toString(), paths.at(i));
        }
        QVERIFY(!stored(QStringLiteral("geometry")).toByteArray().isEmpty());

        // The next start reads the store the close wrote back.
        TestWindow again(true);
        for (int i = 0; i < FIELD_KEYS.size(); ++i) {
            if (!paths.at(i).isEmpty()) QCOMPARE(again->_fle.value(FIELD_KEYS.at(i))->text(), paths.at(i));
        }
    }

    // A geometry block of the right form whose rectangles no window can have, or one cut short: Qt
    // itself would take it (a window of 16777215 pixels a side that takes minutes to paint, a 1x1
    // window); the built size stays, and the window shows and closes normally.
    void corruptGeometry_data()
    {
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<int>("cutAt"); // bytes kept of the block; -1 keeps it whole
        QTest::newRow("enormous") << QRect(0, 0, 1 << 28, 1 << 28) << -1;
        QTest::newRow("just beyond any window system") << QRect(0, 0, 32768, 700) << -1;
        QTest::newRow("inside out") << QRect(QPoint(500, 500), QPoint(-500, -500)) << -1;
        QTest::newRow("empty") << QRect(100, 100, 0, 0) << -1;
        QTest::newRow("cut after the first rectangle") << QRect(10, 10, 1000, 820) << 24;
        QTest::newRow("cut before the last rectangle") << QRect(10, 10, 1000, 820) << 50;
    }
    void corruptGeometry()
    {
        QFETCH(QRect, rect);
        QFETCH(int, cutAt);
        QByteArray block;
        {
            TestWindow w;
            block = withRects(w->saveGeometry(), rect);
        }
        if (cutAt >= 0) block.truncate(cutAt);
        {
            QSettings settings(QString::fromLatin1(ORG), QString::fromLatin1(APP));
            settings.setValue(QStringLiteral("geometry"), block);
        }
        TestWindow w(true);
        QCOMPARE(w->size(), QSize(900, 780));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        w->close();
        QVERIFY(!stored(QStringLiteral("geometry")).toByteArray().isEmpty());
    }

    // A block that is whole and sane, far off every screen, is Qt's to place: it is restored.
    void farAwayGeometryIsRestored()
    {
        QByteArray block;
        {
            TestWindow w;
            block = withRects(w->saveGeometry(), QRect(2000000000, -2000000000, 1000, 820));
        }
        {
            QSettings settings(QString::fromLatin1(ORG), QString::fromLatin1(APP));
            settings.setValue(QStringLiteral("geometry"), block);
        }
        TestWindow w(true);
        QCOMPARE(w->size(), QSize(1000, 820));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    }

    // A store far beyond any that Kellmark writes is set aside unread, as a first start, and the status
    // says where it went; the close writes a new store, and the next start reads it.
    void hugeStoreSetAside()
    {
        writeStore("[General]\nfile_pgn=/tmp/huge.pgn\ngeometry=@ByteArray(" + QByteArray(3 << 20, 'g') + ")\n");
        const qint64 size = QFileInfo(storeFile()).size();
        const QString aside = storeFile() + QStringLiteral(".too-large");
        QFile::remove(aside);
        {
            TestWindow w(true);
            for (QLineEdit *field : w->_fle) QVERIFY(field->text().isEmpty());
            QCOMPARE(w->size(), QSize(900, 780));
            QCOMPARE(w->status->currentMessage(),
                     i18n::tr("status_settings_too_large", {{"limit", "1"}, {"aside", aside}}));
            w->_fle.value(QStringLiteral("elsko"))->setText(QStringLiteral("/opt/elsko"));
            w->close();
        }
        QCOMPARE(QFileInfo(aside).size(), size);
        QVERIFY(QFileInfo(storeFile()).size() < 4096);
        TestWindow again(true);
        QCOMPARE(again->_fle.value(QStringLiteral("elsko"))->text(), QStringLiteral("/opt/elsko"));
        QCOMPARE(again->status->currentMessage(), i18n::tr("status_ready"));
        QFile::remove(aside);
    }

    // The store cannot be read or written (a folder stands at its place): the window starts as on a
    // first start and closes without complaint.
    void storeIsAFolder()
    {
        writeStore("");
        QFile::remove(storeFile());
        QVERIFY(QDir().mkpath(storeFile()));
        {
            TestWindow w(true);
            QCOMPARE(w->size(), QSize(900, 780));
            for (QLineEdit *field : w->_fle) QVERIFY(field->text().isEmpty());
            // Said once, at the start: the close that would save finds no one to tell.
            QCOMPARE(w->status->currentMessage(), i18n::tr("status_settings_unsaved", {{"path", storeFile()}}));
            w->_fle.value(QStringLiteral("elsko"))->setText(QStringLiteral("/opt/elsko"));
            w->close();
        }
        QVERIFY(QFileInfo(storeFile()).isDir());
        QVERIFY(QDir(storeFile()).removeRecursively());
    }
};

QTEST_MAIN(TestFaultsSettings)
#include "tst_faults_settings.moc"
