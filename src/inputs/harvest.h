// The outcome of a name harvest: the names, or the system's description of why the file could not be read.
#pragma once

#include <QString>
#include <QStringList>

namespace enginenames {

struct Harvest {
    QStringList names;     // PGN: distinct names in code-point order; rating text: file order, duplicates kept
    QString error;         // the system's description of a failure; null on success
    qint64 longLines = 0;  // PGN: lines skipped because they grew past pgn::MAX_LINE still undecided
    bool changing = false; // PGN: the file changed during two scans in a row (see pgnNamesSettled)
    bool ok() const { return error.isNull(); }
};

} // namespace enginenames
