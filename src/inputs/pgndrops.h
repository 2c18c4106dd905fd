// A PGN file dragged from a file manager onto the window becomes the PGN path, as if browsed for.
#pragma once

#include <QObject>
#include <QString>

class QMimeData;
class QWidget;

class PgnDrops : public QObject {
    Q_OBJECT

public:
    // Lets `window` (which owns this object) take drops, and watches it and its fields, which take
    // dropped text of their own.
    explicit PgnDrops(QWidget &window);

    // The one local file a drag carries when its name is a PGN's; empty for anything else.
    static QString pgnOf(const QMimeData *mime);

signals:
    // A PGN dropped, to be taken as if browsed for (a file gone by then is the taker's to refuse).
    void dropped(const QString &path);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget &window;
};
