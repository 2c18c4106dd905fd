// Text files as the application reads and writes them: UTF-8 with replacement, LF line ends, and saving
// through QSaveFile or by replacing the file.
#pragma once

#include <QByteArray>
#include <QString>

namespace textfile {

struct ReadResult {
    QString text;  // decoded, CR LF and lone CR turned into LF
    QString error; // the system's description of a failure; null on success
    bool ok() const { return error.isNull(); }
};

// UTF-8 with every undecodable byte replaced by U+FFFD; a byte-order mark stays as a character.
QString decodeUtf8(QByteArrayView bytes);
// CR LF and lone CR become LF.
QString normaliseLineEnds(const QString &text);
// Reads the whole file at `path`, decoded and normalised. Anything but a readable regular file (a
// directory, a FIFO, a device) fails, so a reader never blocks on a pipe or reads an endless device.
ReadResult readWhole(const QString &path);
// Writes `bytes` to `path` through QSaveFile, so a failure leaves an earlier file untouched. Where the
// folder cannot take a temporary file but the file itself is writable, it writes the file directly, and
// a failure there leaves the file cut short. Returns a null QString on success, else the system's
// description, in either case.
QString writeAll(const QString &path, const QByteArray &bytes);
// Writes `bytes` to a new file in the folder of `path` and renames it over `path`, so that whatever stood
// there (a file, a link, a FIFO) is replaced by the new file and never written through: a link is
// replaced itself, and its target left alone. There is no in-place fallback: where the folder cannot
// take the new file, nothing is written. Returns a null QString on success, else the system's description.
QString replaceFile(const QString &path, const QByteArray &bytes);

} // namespace textfile
