// Whole-file reading and saving, UTF-8 decoding and line-end normalisation.
#include "common/textfile.h"

#include "common/paths.h"
#include "i18n/catalogue.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

namespace textfile {

QString decodeUtf8(QByteArrayView bytes)
{
    // ConvertInitialBom keeps a leading byte-order mark as the character U+FEFF; Stateless turns a
    // sequence cut off at the end into U+FFFD instead of holding it back for more input.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless);
    return decoder.decode(bytes);
}

QString normaliseLineEnds(const QString &text)
{
    if (!text.contains(u'\r')) return text;
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == u'\r') {
            out.append(u'\n');
            if (i + 1 < n && text.at(i + 1) == u'\n') ++i;
        } else {
            out.append(c);
        }
    }
    return out;
}

qint64 megabytes(qint64 bytes)
{
    constexpr qint64 MB = 1024 * 1024;
    return bytes <= 0 ? 0 : (bytes - 1) / MB + 1;
}

ReadResult readWhole(const QString &path, qint64 limit)
{
    ReadResult result;
    QFile file(path);
    const QFileInfo info(path);
    if (info.isDir()) {
        result.error = QStringLiteral("%1: Is a directory").arg(path);
        return result;
    }
    // Only a regular file has an end to read to: opening a FIFO waits for a writer that may never come,
    // and a device such as /dev/zero never ends, so reading it whole would exhaust memory.
    if (info.exists() && !info.isFile()) {
        result.error = QStringLiteral("%1: Not a regular file").arg(path);
        return result;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return result;
    }
    // The path may have been replaced by a device between the look above and the opening.
    if (file.isSequential()) {
        result.error = QStringLiteral("%1: Not a regular file").arg(path);
        return result;
    }
    result.size = file.size();
    // Refused before reading, so a file far beyond any real one costs no memory; and at most one byte
    // past the limit is read, should the file grow between the look and the reading.
    const auto refuse = [&](qint64 size) {
        result.size = size;
        result.tooLarge = true;
        result.error = i18n::tr("dlg_too_large_d", {{"file", paths::baseName(path)},
                                                    {"size", QString::number(megabytes(size))},
                                                    {"limit", QString::number(megabytes(limit))}});
        return result;
    };
    if (limit > 0 && result.size > limit) return refuse(result.size);
    const QByteArray bytes = limit > 0 ? file.read(limit + 1) : file.readAll();
    if (limit > 0 && bytes.size() > limit) return refuse(qMax(file.size(), qint64(bytes.size())));
    if (file.error() != QFileDevice::NoError) {
        result.error = file.errorString();
        return result;
    }
    result.text = normaliseLineEnds(decodeUtf8(bytes));
    return result;
}

namespace {
// Writes all of `bytes` to `file`, opened unbuffered; null on success, else the system's description. A
// write that the system cuts short (a full disk, a file-size limit) returns what it wrote without an
// error; the next write on the rest then fails at once, with the system's reason.
QString writeFully(QFileDevice &file, const QByteArray &bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0) return file.errorString();
        done += qsizetype(n);
    }
    return QString();
}

// The in-place save, for a file whose folder refuses the temporary file of a safe save. The earlier
// bytes are read first, then written over from the start, the file cut to the new length last; when a
// write fails (a full disk, a file-size limit), the earlier bytes go back over the same blocks, which
// need no new space, and the file gets its earlier length again. A file that cannot be read is written
// all the same, and a failure then leaves it cut short.
QString writeInPlace(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QByteArray earlier;
    bool kept = file.open(QIODevice::ReadWrite | QIODevice::Unbuffered);
    if (kept) {
        earlier = file.readAll();
        kept = file.error() == QFileDevice::NoError && file.seek(0);
    }
    if (!kept) {
        file.close();
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) return file.errorString();
    }
    QString error = writeFully(file, bytes);
    if (error.isNull() && !file.resize(bytes.size())) error = file.errorString();
    if (error.isNull()) return QString();
    const bool restored = kept && file.seek(0) && writeFully(file, earlier).isNull() && file.resize(earlier.size());
    return error + u'\n' + i18n::tr(restored ? "save_old_kept" : "save_old_cut");
}

} // namespace

QString writeAll(const QString &path, const QByteArray &bytes)
{
    const QFileInfo info(path);
    if (info.isDir()) return QStringLiteral("%1: Is a directory").arg(path);
    QSaveFile file(path);
    // Unbuffered, so that every write reaches the file before commit(), whose own flush would let a
    // short write go unnoticed and the truncated file replace the earlier one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        // The folder refuses a new file, but the file itself may be written: the save still happens.
        if (info.isFile() && info.isWritable()) return writeInPlace(path, bytes);
        return file.errorString();
    }
    const QString error = writeFully(file, bytes);
    if (!error.isNull()) {
        file.cancelWriting();
        return error;
    }
    if (!file.commit()) return file.errorString();
    return QString();
}

QString replaceFile(const QString &path, const QByteArray &bytes)
{
    if (QFileInfo(path).isDir()) return QStringLiteral("%1: Is a directory").arg(path);
    // The new file is created exclusively under a fresh name in the same folder, so it is never anything
    // but a file of its own; the rename then swaps the entry at `path` in one step.
    QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
    // Through QFile, whose open(mode) is public: QTemporaryFile offers only its buffered open().
    if (!static_cast<QFile &>(file).open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        return QStringLiteral("%1: %2").arg(path, file.errorString());
    const QString error = writeFully(file, bytes);
    if (!error.isNull()) return error;
    file.close();
    // std::filesystem::rename replaces an existing entry, a link included, and never follows it: rename(2)
    // here, and a replacing move on Windows, where plain std::rename refuses an existing target.
    std::error_code code;
    std::filesystem::rename(std::filesystem::path(file.fileName().toStdU16String()),
                            std::filesystem::path(path.toStdU16String()), code);
    if (code) return QStringLiteral("%1: %2").arg(path, QString::fromStdString(code.message()));
    // Renamed away: nothing is left for the temporary file to remove.
    file.setAutoRemove(false);
    return QString();
}

} // namespace textfile
