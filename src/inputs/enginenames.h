// Engine names harvested from a PGN's White and Black tags and from a rating text, and the slow
// reference form of the PGN rule that the fast scan is checked against.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

class QIODevice;

namespace enginenames {

struct Harvest {
    QStringList names; // PGN: distinct names in code-point order; rating text: file order, duplicates kept
    QString error;     // the system's description of a failure; null on success
    bool ok() const { return error.isNull(); }
};

inline constexpr qint64 DEFAULT_CHUNK = qint64(1) << 20;

// The PGN rule: lines end at LF, CR LF or a lone CR; each line is decoded as UTF-8 (bad bytes become
// U+FFFD, a byte-order mark stays a character), trimmed, and matched at its start against
//   \[(?:White|Black)\s+"(.+?)"\]      (Unicode white space)
// and every captured name, trimmed, joins the set.
//
// The device is read in blocks of `chunkSize` bytes and never held whole. Memory stays at about one
// block, plus, for a tag line cut by a block end, its tag word and name so far (blanks before and
// after the tag word are not kept). Lines that cannot open a tag are only scanned for their end; tag
// lines are matched by hand and only their names are decoded (see decide() for why that is exact).
Harvest pgnNames(QIODevice &device, qint64 chunkSize = DEFAULT_CHUNK);
// Opens `path` and harvests it; a failure to open or read comes back as `error`.
Harvest pgnNamesFromFile(const QString &path, qint64 chunkSize = DEFAULT_CHUNK);
// The same rule done the slow way over the whole text, for the tests.
QStringList pgnNamesReference(QByteArrayView bytes);

// The rating-text rule: each line as read (LF, CR LF or lone CR ends it) is matched at its start
// against ^\s*\d+\s+(.+?)\s*: (Unicode white space and digits); every captured name, trimmed, is
// appended in file order.
QStringList ratingNames(const QString &text);
Harvest ratingNamesFromFile(const QString &path);

} // namespace enginenames
