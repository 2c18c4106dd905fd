// Text files as the application reads and writes them: UTF-8 with replacement, LF line ends, and saving
// through QSaveFile (in place where the folder takes no new file) or by replacing the file.
#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>

class QIODevice;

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
// Writes all of `bytes` to `device`, again after a write that the system cuts short (a full disk, a
// file-size limit), so that the failing write gives the system's reason. Null on success, else the
// device's description of the failure.
QString writeFully(QIODevice &device, QByteArrayView bytes);

// Puts the new bytes of a file on `device`, from its start and in order (writeFully() gives the reason of
// a failed write). Returns null, or the description of the failure.
using Writer = std::function<QString(QIODevice &device)>;

// What a failed save did to the file that stood at its path: nothing (it was saved through a temporary
// file, or the failure came before any write), or, after a write over the file itself, whether its
// earlier bytes and length are back or it is left changed.
enum class Earlier { Untouched, Kept, Cut };

struct SaveResult {
    QString reason; // null on success, else the system's description of the failure, without the path
    Earlier earlier = Earlier::Untouched;
    bool ok() const { return reason.isNull(); }
};

// Saves what `write` puts on its device at `path` through QSaveFile, so a failure leaves an earlier file
// untouched. Where the folder cannot take a temporary file but the file itself is writable, it writes
// over the file itself, having read its bytes first; when that write fails, the earlier bytes go back
// over what was written and the file gets its earlier length again. A path that names something other
// than a file (a folder, a FIFO, a device) is refused, never written into nor replaced. Once `stop` is
// set, the save is dropped as if it had failed, and the result's reason is null. Safe on any thread.
SaveResult save(const QString &path, const Writer &write, const std::atomic<bool> *stop = nullptr);
// A failed save's reason followed, on a line of its own, by what became of the earlier file when it
// was written over; the path is the caller's to say.
QString reasonText(const SaveResult &result);
// Writes `bytes` to `path` by save(). Returns a null QString on success, else the path, ": " and
// reasonText().
QString writeAll(const QString &path, const QByteArray &bytes);
// Writes `bytes` to a new file in the folder of `path` and renames it over `path`, so that whatever stood
// there (a file, a link, a FIFO) is replaced by the new file and never written through: a link is
// replaced itself, and its target left alone. There is no in-place fallback: where the folder cannot
// take the new file, nothing is written. Returns a null QString on success, else the system's description.
QString replaceFile(const QString &path, const QByteArray &bytes);

} // namespace textfile
