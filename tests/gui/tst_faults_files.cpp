// Input files that change or are not what they seem: a large PGN truncated or replaced while its names
// are harvested, and every reader of the window pointed at a folder, a FIFO, a device, a dead link or junk;
// every save of the windows under a file-size limit and in a folder that takes no new file.
#include "support/testwindow.h"

#include "anchors/anchorrow.h"
#include "common/paths.h"
#include "common/textfile.h"
#include "headtohead/h2hwindow.h"
#include "i18n/catalogue.h"

#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using Box = Dialogs::Box;

namespace {

// A PGN of GROUPS groups of GAMES_PER_GROUP games; group k is played by "E<k>" (White) and "F<k>" (Black),
// so the names found in a prefix of the file tell how far the harvest read.
constexpr int GROUPS = 64;
constexpr int GAMES_PER_GROUP = 1200;
constexpr qint64 CHUNK = qint64(1) << 20; // the harvest's block size

struct BigPgn {
    QByteArray bytes;
    QList<qint64> groupStart; // offset of the first White tag of each group
};

BigPgn makeBigPgn()
{
    BigPgn pgn;
    QByteArray moves;
    for (int m = 1; m <= 40; ++m) moves += QByteArray::number(m) + ". Nf3 Nf6 ";
    moves += "1/2-1/2\n\n";
    for (int k = 0; k < GROUPS; ++k) {
        for (int g = 0; g < GAMES_PER_GROUP; ++g) {
            pgn.bytes += "[Event \"Fault test\"]\n";
            if (g == 0) pgn.groupStart.append(pgn.bytes.size());
            pgn.bytes += "[White \"E" + QByteArray::number(k) + "\"]\n[Black \"F" + QByteArray::number(k) + "\"]\n";
            pgn.bytes += "[WhiteElo \"2700\"]\n[Result \"1/2-1/2\"]\n\n" + moves;
        }
    }
    return pgn;
}

QSet<QString> namesOfGroups(int groups)
{
    QSet<QString> names;
    for (int k = 0; k < groups; ++k) names << QStringLiteral("E%1").arg(k) << QStringLiteral("F%1").arg(k);
    return names;
}

// The group whose first White tag starts at or after `offset`: the names of every earlier group lie
// wholly before it.
int groupsBefore(const BigPgn &pgn, qint64 offset)
{
    int k = 0;
    while (k < GROUPS && pgn.groupStart.at(k) + 40 <= offset) ++k;
    return k;
}

// The read position of this process's descriptor open on `path`, or -1 while none is open.
qint64 readPosition(const QByteArray &path)
{
    QDirIterator fds(QStringLiteral("/proc/self/fd"), QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    while (fds.hasNext()) {
        const QString fd = fds.next();
        if (QFile::symLinkTarget(fd).toUtf8() != path) continue;
        QFile info(QStringLiteral("/proc/self/fdinfo/") + QFileInfo(fd).fileName());
        if (!info.open(QIODevice::ReadOnly)) continue;
        const QByteArray first = info.readLine(); // "pos:\t<offset>"
        if (first.startsWith("pos:")) return first.mid(4).trimmed().toLongLong();
    }
    return -1;
}

// Watches the harvest's descriptor from another thread and, once it has read past `threshold`, does
// `act`; gives up when the harvest is already past `latest`.
class Interferer {
public:
    Interferer(const QString &path, qint64 threshold, qint64 latest, std::function<void()> act)
        : watched(QFileInfo(path).canonicalFilePath().toUtf8())
    {
        thread = std::thread([this, threshold, latest, act] {
            while (!stop.load()) {
                const qint64 pos = readPosition(watched);
                if (pos >= threshold) {
                    if (pos + CHUNK < latest) {
                        act();
                        actedAt = pos;
                    }
                    return;
                }
                std::this_thread::yield();
            }
        });
    }
    ~Interferer() { join(); }
    void join()
    {
        stop = true;
        if (thread.joinable()) thread.join();
    }
    std::atomic<qint64> actedAt{-1};

private:
    QByteArray watched;
    std::atomic<bool> stop{false};
    std::thread thread;
};

QSet<QString> toSet(const QStringList &list) { return QSet<QString>(list.cbegin(), list.cend()); }

// While it lives, the process acts as an ordinary user, whom folder permissions bind: as root it takes
// the nobody account's effective ids (every thread of the process with it), and gives them back after;
// an ordinary user stays who it is. `ok` is false where root cannot switch.
struct Unprivileged {
    bool switched = false;
    bool ok = true;
    Unprivileged()
    {
        if (::geteuid() != 0) return;
        ok = ::setegid(65534) == 0 && ::seteuid(65534) == 0;
        switched = ok;
        if (!ok && ::setegid(0) != 0) qFatal("cannot take back the group id");
    }
    ~Unprivileged()
    {
        // The later tests need root's ids back, whatever this one found.
        if (switched && (::seteuid(0) != 0 || ::setegid(0) != 0)) qFatal("cannot take back root's ids");
    }
};

// While it lives, no file of the process may grow beyond `bytes`; a write past it fails with EFBIG (the
// signal that would end the process is ignored), as on a full disk.
struct FileSizeLimit {
    rlimit saved{};
    void (*handler)(int) = SIG_DFL;
    bool ok = false;
    explicit FileSizeLimit(rlim_t bytes)
    {
        if (bytes == 0 || ::getrlimit(RLIMIT_FSIZE, &saved) != 0) return;
        handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        limited.rlim_cur = bytes;
        ok = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit()
    {
        if (!ok) return;
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, handler);
    }
};

QString systemText(int code) { return qt_error_string(code); }

} // namespace

class TestFaultsFiles : public QObject {
    Q_OBJECT

    BigPgn big;

private slots:
    void initTestCase()
    {
        i18n::setCurrentLanguage(QStringLiteral("fr"));
        big = makeBigPgn();
    }

    // The harvest reads the PGN in blocks on the GUI thread while another thread truncates or replaces
    // the file under it. It ends with the names read so far, never a crash, a hang or a cut name.
    void pgnChangedWhileHarvested_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("truncated to nothing behind the reader") << "behind";
        QTest::newRow("truncated ahead of the reader, inside a name") << "ahead";
        QTest::newRow("replaced by another file") << "replace";
    }
    void pgnChangedWhileHarvested()
    {
        QFETCH(QString, change);
        const qint64 threshold = big.bytes.size() / 4;
        const int cutGroup = GROUPS * 3 / 4;
        // Inside the name of the first tag of group cutGroup: `[White "E4` of `[White "E48"]`.
        const qint64 cut = big.groupStart.at(cutGroup) + 10;

        // A slow machine may outrun the watcher; a few tries give it the chance to act in time.
        for (int attempt = 0; attempt < 5; ++attempt) {
            QTemporaryDir dir;
            const QString path = writeFile(dir.filePath(QStringLiteral("big.pgn")), big.bytes);
            const QString other = writeFile(dir.filePath(QStringLiteral("other.pgn")), "[White \"Other\"]\n");
            TestWindow w;
            w->_fle.value(QStringLiteral("pgn"))->setText(path);

            const qint64 latest = change == "ahead" ? cut : big.bytes.size();
            const QByteArray target = path.toUtf8();
            const QByteArray replacement = other.toUtf8();
            std::atomic<bool> done{false};
            Interferer interferer(path, threshold, latest, [&] {
                if (change == "behind") done = ::truncate(target.constData(), 0) == 0;
                if (change == "ahead") done = ::truncate(target.constData(), cut) == 0;
                if (change == "replace") done = std::rename(replacement.constData(), target.constData()) == 0;
            });
            w->_load_engines_pgn();
            interferer.join();
            QTRY_VERIFY_WITH_TIMEOUT(!w->_loading_engines(), 60000);
            if (interferer.actedAt < 0) continue;
            QVERIFY(done);

            QCOMPARE(w.dialogs->messageCount(), 0);
            const QSet<QString> names = toSet(w->_engines);
            QCOMPARE(w->status->currentMessage(), i18n::tr("status_engines", {{"n", qint64(names.size())}}));
            if (change == "ahead") {
                QCOMPARE(names, namesOfGroups(cutGroup));
            } else if (change == "replace") {
                QCOMPARE(names, namesOfGroups(GROUPS));
            } else {
                QVERIFY(namesOfGroups(groupsBefore(big, interferer.actedAt)).subtract(names).isEmpty());
                QVERIFY(names.size() < GROUPS * 2);
                QVERIFY(namesOfGroups(GROUPS).contains(names));
            }
            return;
        }
        QSKIP("the harvest outran the watching thread on every attempt");
    }

    // Each reader of the window meets a path that is not a readable text file (as when the file is
    // replaced after a check), or a text of junk. None of them hangs or crashes: the PGN load warns,
    // the result and anchors loads show the system's words, the silent rating-name harvest changes nothing.
    // An anchors file or a rating text above the limit is refused before it is read, with a warning that
    // names its size and the limit; nothing changes. The file begins as a good one, its tail is sparse.
    void filesAboveTheLimitAreRefused_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("sizeText");
        const QByteArray anchors = "\"Alpha\", 2900\n\"Beta\", 2800\n";
        const QByteArray rating = "   1 Alpha : 2900.0 3.0 4 75%\n   2 Beta : 2800.0 1.0 4 25%\n";
        QTest::newRow("anchors file, one byte above") << "anchors" << anchors << textfile::READ_LIMIT + 1 << "65";
        QTest::newRow("anchors file, 2 GB") << "anchors" << anchors << qint64(2048) * 1024 * 1024 << "2048";
        QTest::newRow("result, one byte above") << "result" << rating << textfile::READ_LIMIT + 1 << "65";
    }
    void filesAboveTheLimitAreRefused()
    {
        QFETCH(QString, reader);
        QFETCH(QByteArray, head);
        QFETCH(qint64, size);
        QFETCH(QString, sizeText);
        QTemporaryDir dir;
        const QString path = writeFile(dir.filePath(QStringLiteral("big.txt")), head);
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.resize(size));
        }
        TestWindow w;
        w->status->showMessage(QStringLiteral("before"));
        if (reader == "anchors") {
            w->_parse_load_anchors(path);
        } else {
            w.dialogs->fileAnswers << path;
            w->_load_result_file();
        }
        QCOMPARE(w.dialogs->messageCount(), 1);
        QCOMPARE(w.dialogs->lastMessage().box, Box::Warning);
        QCOMPARE(w.dialogs->lastMessage().caption, i18n::tr("dlg_too_large"));
        QCOMPARE(w.dialogs->lastMessage().text,
                 i18n::tr("dlg_too_large_d", {{"file", "big.txt"}, {"size", sizeText}, {"limit", "64"}}));
        QCOMPARE(w->_engines, QStringList());
        QCOMPARE(w->anchor_rows.at(0)->chk->isChecked(), false);
        QCOMPARE(w->table->rowCount(), 0);
        QCOMPARE(w->_fle.value(QStringLiteral("out_txt"))->text(), QString());
        QCOMPARE(w->status->currentMessage(), QStringLiteral("before"));
    }

    // Every save of the windows (the results, the anchors, the head-to-head table and chart) under the
    // faults that a save meets: a file-size limit, a folder that takes no new file (the save goes over
    // the file itself), a file that cannot be written either, and a limit met in place by an earlier file
    // longer than it. A failure names the path and gives the system's reason; a save over the file itself
    // says whether the earlier file was kept, and it is kept byte for byte where the box says so. The
    // folder cases run as an ordinary user, whom permissions bind.
    void savesMeetFaults_data()
    {
        QTest::addColumn<QString>("save");
        QTest::addColumn<bool>("folderWritable");
        QTest::addColumn<bool>("fileWritable");
        QTest::addColumn<QByteArray>("earlier");
        QTest::addColumn<int>("limit"); // bytes a file may grow to; 0: no limit
        QTest::addColumn<int>("code");  // the errno of the reason; 0: the save succeeds
        QTest::addColumn<QString>("note");
        const QByteArray small = "EARLIER - keep me\n";
        const QByteArray beyond(4096, 'o');
        for (const char *save : {"results", "anchors", "crosstable", "chart"}) {
            const QByteArray name(save);
            QTest::newRow(name + ": a file-size limit") << save << true << true << small << 32 << EFBIG << QString();
            QTest::newRow(name + ": a folder that takes no new file")
                << save << false << true << small << 0 << 0 << QString();
            QTest::newRow(name + ": a folder and a file that take nothing")
                << save << false << false << small << 0 << EACCES << QString();
            QTest::newRow(name + ": in place, an earlier file beyond the limit")
                << save << false << true << beyond << 32 << EFBIG << "save_old_kept";
        }
    }
    void savesMeetFaults()
    {
        QFETCH(QString, save);
        QFETCH(bool, folderWritable);
        QFETCH(bool, fileWritable);
        QFETCH(QByteArray, earlier);
        QFETCH(int, limit);
        QFETCH(int, code);
        QFETCH(QString, note);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("out"));
        const QString path = writeFile(folder + (save == "chart" ? "/saved.png" : "/saved.csv"), earlier);
        const QString pgn = writeFile(dir.filePath(QStringLiteral("games.pgn")),
                                      "[White \"Alpha\"]\n[Black \"Beta\"]\n[Result \"1-0\"]\n\n1-0\n\n"
                                      "[White \"Beta\"]\n[Black \"Gamma\"]\n[Result \"1/2-1/2\"]\n\n1/2-1/2\n");
        // The ordinary user reaches the folder; what it may write there is the case's.
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
        QVERIFY(::chmod(QFile::encodeName(path).constData(), fileWritable ? 0666 : 0444) == 0);
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), folderWritable ? 0777 : 0555) == 0);
        const auto reopen = qScopeGuard([&] { ::chmod(QFile::encodeName(folder).constData(), 0755); });

        TestWindow w;
        w->_display(QStringLiteral("   1 Alpha : 2900.0 1.5 2 75%\n   2 Beta : 2800.0 1.5 3 50%\n"
                                   "   3 Gamma : 2700.0 0.5 1 50%\n"));
        w->_set_engines({QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")});
        for (int i = 0; i < 3; ++i) w->anchor_rows.at(i)->set_anchor(w->_engines.at(i), 2900 - 100 * i);
        w.field("pgn")->setText(pgn);
        HeadToHeadWindow *h = nullptr;
        if (save == "crosstable" || save == "chart") {
            QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("h2h_btn")), Qt::LeftButton);
            h = w->findChild<HeadToHeadWindow *>(QStringLiteral("h2h_window"));
            QVERIFY(h);
            QVERIFY(QTest::qWaitFor([h] { return !h->busy(); }, 30000));
            h->tabs->setCurrentIndex(save == "chart" ? 2 : 0);
        }
        w.dialogs->fileAnswers << path;

        {
            const Unprivileged user;
            if (!user.ok) QSKIP("cannot act as an ordinary user here");
            const FileSizeLimit limited{rlim_t(limit)};
            if (limit > 0 && !limited.ok) QSKIP("cannot limit the size of files here");
            if (save == "results") w->_save_results();
            if (save == "anchors") w->_save_anchors();
            if (save == "crosstable") QTest::mouseClick(h->btn_csv, Qt::LeftButton);
            if (save == "chart") QTest::mouseClick(h->btn_image, Qt::LeftButton);
            if (h) QVERIFY(QTest::qWaitFor([h] { return !h->busy(); }, 30000));
        }

        const QByteArray after = readBytes(path);
        if (code == 0) {
            QCOMPARE(w.dialogs->messageCount(), 0);
            QVERIFY(after != earlier && after != "<unreadable>");
            if (save == "chart") QVERIFY(after.startsWith("\x89PNG"));
            if (h) QCOMPARE(h->lbl_status->text(), i18n::tr("status_h2h_saved", {{"file", "saved" + path.right(4)}}));
            return;
        }
        QCOMPARE(w.dialogs->messageCount(), 1);
        const ScriptedDialogs::Request box = w.dialogs->lastMessage();
        QCOMPARE(box.box, Box::Critical);
        QCOMPARE(box.caption, i18n::tr("dlg_save_err"));
        const QString reason = systemText(code) + (note.isNull() ? QString() : u'\n' + i18n::tr(note));
        QCOMPARE(box.text, h ? i18n::tr("dlg_h2h_save_err_d", {{"path", path}, {"msg", reason}})
                             : path + QStringLiteral(": ") + reason);
        QCOMPARE(after, earlier);
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{paths::baseName(path)});
    }

    void readersMeetOddFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("readable");
        QTest::newRow("a folder") << "folder" << false;
        QTest::newRow("a FIFO without a writer") << "fifo" << false;
        QTest::newRow("a link to an endless device") << "device" << false;
        QTest::newRow("a link to a folder") << "dirlink" << false;
        QTest::newRow("a dangling link") << "dangling" << false;
        QTest::newRow("an empty file") << "empty" << true;
        QTest::newRow("junk bytes") << "junk" << true;
    }
    void readersMeetOddFiles()
    {
        QFETCH(QString, kind);
        QFETCH(bool, readable);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("odd.txt"));
        if (kind == "folder") QDir().mkpath(path);
        if (kind == "fifo") QCOMPARE(::mkfifo(path.toUtf8().constData(), 0600), 0);
        if (kind == "device") QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        if (kind == "dirlink") QVERIFY(QFile::link(dir.path(), path));
        if (kind == "dangling") QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone")), path));
        if (kind == "empty") writeFile(path, "");
        if (kind == "junk") writeFile(path, QByteArray("\x00\xff\xfe\r\r\n\x00 1 \xc3:\x80\x00", 14));

        TestWindow w;
        const QStringList keep{QStringLiteral("Keep")};
        w->_set_engines(keep);
        w->_display(QStringLiteral("1 Keep : 2900 1 2 50\n2 Other : 2800 1 2 50\n"));
        const QString earlierOut = QStringLiteral("/earlier/rating.txt");
        w->_fle.value(QStringLiteral("out_txt"))->setText(earlierOut);
        w->status->showMessage(QStringLiteral("before"));

        // The rating-name harvest: silent, and nothing changes.
        w->_load_from_rating_file(path);
        QCOMPARE(w->_engines, keep);
        QCOMPARE(w.dialogs->messageCount(), 0);

        // Loading it as a result.
        w.dialogs->fileAnswers << path;
        w->_load_result_file();
        QCOMPARE(w->table->rowCount(), 2);
        if (readable) {
            QCOMPARE(w.dialogs->messageCount(), 0);
            QCOMPARE(w->console->toPlainText().split(u'\n').last(), i18n::tr("console_no_result"));
            QCOMPARE(w->_fle.value(QStringLiteral("out_txt"))->text(), path);
        } else {
            QCOMPARE(w.dialogs->messageCount(), 1);
            QCOMPARE(w.dialogs->lastMessage().box, Box::Critical);
            QCOMPARE(w.dialogs->lastMessage().caption, i18n::tr("dlg_read_err"));
            QVERIFY(!w.dialogs->lastMessage().text.isEmpty());
            QCOMPARE(w->_fle.value(QStringLiteral("out_txt"))->text(), earlierOut);
            QCOMPARE(w->status->currentMessage(), QStringLiteral("before"));
        }

        // Loading it as an anchors file: the system's words, or nothing found.
        const int before = w.dialogs->messageCount();
        w->_parse_load_anchors(path);
        QCOMPARE(w.dialogs->messageCount(), before + 1);
        const ScriptedDialogs::Request box = w.dialogs->lastMessage();
        if (readable) {
            QCOMPARE(box.box, Box::Information);
            QCOMPARE(box.text, i18n::tr("dlg_no_anchors"));
        } else {
            QCOMPARE(box.box, Box::Critical);
            QCOMPARE(box.caption, i18n::tr("dlg_anchor_csv_err"));
            QVERIFY(!box.text.isEmpty());
        }
        QCOMPARE(w->_engines, keep);

        // As the PGN: only a regular file is read at all; junk holds no tag, so no engine.
        w->_fle.value(QStringLiteral("pgn"))->setText(path);
        w->_load_engines_pgn();
        QTRY_VERIFY_WITH_TIMEOUT(!w->_loading_engines(), 60000);
        if (readable) {
            QCOMPARE(w.dialogs->messageCount(), before + 1);
            QCOMPARE(w->_engines, QStringList());
            QCOMPARE(w->status->currentMessage(), i18n::tr("status_engines", {{"n", 0}}));
        } else {
            QCOMPARE(w.dialogs->messageCount(), before + 2);
            QCOMPARE(w.dialogs->lastMessage().box, Box::Warning);
            QCOMPARE(w.dialogs->lastMessage().caption, i18n::tr("dlg_pgn_missing"));
            QCOMPARE(w->_engines, keep);
        }
    }
};

QTEST_MAIN(TestFaultsFiles)
#include "tst_faults_files.moc"
