// Drops: only a single .pgn file is taken; other drags are refused on the window and left to the field
// under them (which inserts dropped text as it always did).
#include "inputs/pgndrops.h"

#include "inputs/pathfields.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

PgnDrops::PgnDrops(QWidget &w)
    : QObject(&w)
    , window(w)
{
    window.setAcceptDrops(true);
    window.installEventFilter(this);
    for (QWidget *child : window.findChildren<QWidget *>())
        if (child->acceptDrops()) child->installEventFilter(this);
}

QString PgnDrops::pgnOf(const QMimeData *mime)
{
    if (!mime || !mime->hasUrls()) return QString();
    const QList<QUrl> urls = mime->urls();
    if (urls.size() != 1 || !urls.constFirst().isLocalFile()) return QString();
    const QString path = urls.constFirst().toLocalFile();
    return pathfields::isPgnName(path) ? path : QString();
}

bool PgnDrops::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
    // QDragEnterEvent is a QDragMoveEvent, which is a QDropEvent.
    auto *drop = static_cast<QDropEvent *>(event);
    const QString pgn = pgnOf(drop->mimeData());
    if (pgn.isEmpty()) {
        if (watched != &window) return false;
        drop->ignore();
        return true;
    }
    drop->acceptProposedAction();
    if (type == QEvent::Drop) emit dropped(pgn);
    return true;
}
