// A PGN file dragged from a file manager onto the window becomes the PGN path, as if browsed for.
#pragma once

#include <QObject>
#include <QString>

class ElskoGUI;
class QMimeData;

class PgnDrops : public QObject {
    Q_OBJECT

public:
    // Lets `window` (which owns this object) take drops, and watches it and its fields, which take
    // dropped text of their own.
    explicit PgnDrops(ElskoGUI &window);

    // The one local file a drag carries when its name is a PGN's; empty for anything else.
    static QString pgnOf(const QMimeData *mime);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ElskoGUI &window;
};
