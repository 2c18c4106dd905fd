// The run tests' fixture: paths of the stand-in tools, the prepared window and its anchors.
#include "support/runfixture.h"

#include "anchors/anchorrow.h"
#include "run/commandline.h"
#include "run/consolepane.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

QString tool(const char *name) { return QStringLiteral(KELLMARK_FIXTURES "/tools/") + QString::fromLatin1(name); }

QStringList consoleLines(const TestWindow &w) { return w->console->toPlainText().split(u'\n'); }

Run::Run()
{
    pgn = writeFile(dir.filePath(QStringLiteral("games.pgn")), "[White \"A\"]\n[Black \"B\"]\n");
    out = dir.filePath(QStringLiteral("rating.txt"));
    field("pgn")->setText(pgn);
    field("out_txt")->setText(out);
}

QLineEdit *Run::field(const char *key) const { return w.field(QString::fromLatin1(key)); }

QString Run::anchorsTmp() const { return commandline::companionPaths(out).anchorsTmp; }

void Run::useTool(const char *name) { field("elsko")->setText(tool(name)); }

void Run::setAnchor(int row, const QString &name, qint64 elo)
{
    AnchorRow *r = w->anchor_rows.at(row);
    // The fifth entry is `name`, so a name outside the usual four is on offer too before
    // set_anchor() picks it.
    r->set_engines({QStringLiteral("Alpha"), QStringLiteral("Beta One"), QStringLiteral("EngineA"),
                    QStringLiteral("Engine C"), name});
    r->set_anchor(name, elo);
}

void Run::twoAnchors()
{
    setAnchor(0, QStringLiteral("EngineA"), 3000);
    setAnchor(3, QStringLiteral("Engine C"), -5);
}

bool Run::waitForEnd() const
{
    return QTest::qWaitFor([this] { return w->btn_run->isEnabled() && !w->console->hasQueued(); }, RUN_TIMEOUT_MS);
}

QStringList Run::recordedArgs() const
{
    // A missing file gives the single entry "<unreadable>", not an empty list. Empty arguments are
    // dropped along with the blank after the last line end.
    return QString::fromUtf8(readBytes(out + QStringLiteral(".args"))).split(u'\n', Qt::SkipEmptyParts);
}

void Run::release(const QByteArray &code) const { writeFile(out + QStringLiteral(".go"), code); }
