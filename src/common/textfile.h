// Text files as the application reads and writes them: UTF-8 with replacement, LF line ends, and saving
// through QSaveFile or by replacing the file.
#pragma once

#include <QByteArray>
#include <QString>

namespace textfile {

// The largest anchors file or rating text read: real ones hold a few thousand lines, far below it.
constexpr qint64 READ_LIMIT = qint64(64) * 1024 * 1024;

struct ReadResult {
    QString text;          // decoded, CR LF and lone CR turned into LF
    QString error;         // the system's description of a failure, or the size refusal; null on success
    qint64 size = -1;      // the file's size in bytes, once known
    bool tooLarge = false; // refused unread: larger than the limit; `error` then says so, with both sizes
    bool ok() const { return error.isNull(); }
};

// UTF-8 with every undecodable byte replaced by U+FFFD; a byte-order mark stays as a character.
QString decodeUtf8(QByteArrayView bytes);
// CR LF and lone CR become LF.
QString normaliseLineEnds(const QString &text);
// Whole megabytes (of 1,048,576 bytes) that `bytes` take, rounded up, so a size just above a limit
// never reads as the limit itself.
qint64 megabytes(qint64 bytes);
// Reads the whole file at `path`, decoded and normalised. Anything but a readable regular file (a
// directory, a FIFO, a device) fails, so a reader never blocks on a pipe or reads an endless device.
// With a `limit` above 0, a file larger than `limit` bytes is refused before any of it is read, and
// no more than one byte past the limit is read should the file grow meanwhile.
ReadResult readWhole(const QString &path, qint64 limit = 0);
// Writes `bytes` to `path` through QSaveFile, so a failure leaves an earlier file untouched. Where the
// folder cannot take a temporary file but the file itself is writable, it writes over the file itself,
// having read its bytes first; when that write fails, the earlier bytes are written back. Returns a null
// QString on success, else the system's description, followed there on a line of its own by whether the
// earlier file was kept or is left cut short.
QString writeAll(const QString &path, const QByteArray &bytes);
// Writes `bytes` to a new file in the folder of `path` and renames it over `path`, so that whatever stood
// there (a file, a link, a FIFO) is replaced by the new file and never written through: a link is
// replaced itself, and its target left alone. There is no in-place fallback: where the folder cannot
// take the new file, nothing is written. Returns a null QString on success, else the system's description.
QString replaceFile(const QString &path, const QByteArray &bytes);

} // namespace textfile
