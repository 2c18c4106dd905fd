// An anchor: an engine whose Elo is held fixed, as one anchor row yields it.
#pragma once

#include <QList>
#include <QString>

struct Anchor {
    QString name;
    qint64 elo = 0;
    bool operator==(const Anchor &o) const { return name == o.name && elo == o.elo; }
};

using AnchorList = QList<Anchor>;
