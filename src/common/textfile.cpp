// Whole-file reading and saving, UTF-8 decoding and line-end normalisation.
#include "common/textfile.h"

#include "common/paths.h"
#include "i18n/catalogue.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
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

QString writeFully(QIODevice &device, QByteArrayView bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const qint64 n = device.write(bytes.data() + done, bytes.size() - done);
        if (n <= 0) return device.errorString();
        done += qsizetype(n);
    }
    return QString();
}

namespace {

// The system's reason in the interface's language, as Qt's own file errors give it.
QString systemText(int code) { return qt_error_string(code); }

// The in-place save, for a file whose folder refuses the temporary file of a safe save. The earlier
// bytes are read first, then written over from the start, the file cut to the new length last. When a
// write fails (a full disk, a file-size limit) or the save is dropped, the earlier bytes go back over
// the part that was written, which needs no new space and stays within any size limit the new bytes
// met, and the file gets its earlier length again: it is then byte for byte what it was. A file that
// cannot be read is written all the same, and a failure then leaves it cut short.
SaveResult writeInPlace(const QString &path, qint64 earlierSize, const Writer &write, const std::atomic<bool> *stop)
{
    QFile file(path);
    QByteArray earlier;
    bool readable = file.open(QIODevice::ReadWrite | QIODevice::Unbuffered);
    if (readable) {
        earlier = file.readAll();
        readable = file.error() == QFileDevice::NoError && file.seek(0);
        earlierSize = earlier.size();
    }
    if (!readable) {
        file.close();
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
            return {file.errorString(), Earlier::Untouched};
    }
    QString error = write(file);
    const bool dropped = stop && *stop;
    if (error.isNull() && !dropped) {
        if (file.resize(file.pos())) return {};
        error = file.errorString();
    }
    // What the writer got through: the part of the earlier file that was written over.
    const qint64 written = file.pos();
    bool same = readable ? file.seek(0) &&
                               writeFully(file, QByteArrayView(earlier).first(std::min(written, earlierSize))).isNull()
                         : earlierSize == 0;
    if (same && file.size() != earlierSize) same = file.resize(earlierSize);
    return {dropped ? QString() : error, same ? Earlier::Kept : Earlier::Cut};
}

} // namespace

SaveResult save(const QString &path, const Writer &write, const std::atomic<bool> *stop)
{
    const QFileInfo info(path);
    if (info.isDir()) return {systemText(EISDIR), Earlier::Untouched};
    // A FIFO, a device or a socket (or a link to one) is no file to save into: a safe save would put a
    // file in its place, a write into it could wait for a reader for ever.
    if (info.exists() && !info.isFile()) return {QStringLiteral("Not a regular file"), Earlier::Untouched};
    QSaveFile file(path);
    // Unbuffered, so that every write reaches the file before commit(), whose own flush would let a
    // short write go unnoticed and the truncated file replace the earlier one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        // The folder refuses a new file, but the file itself may be written: the save still happens. When
        // it cannot be opened either, its own refusal is the reason, in the system's words.
        if (info.isFile()) return writeInPlace(path, info.size(), write, stop);
        return {file.errorString(), Earlier::Untouched};
    }
    const QString error = write(file);
    if (!error.isNull() || (stop && *stop)) {
        file.cancelWriting();
        return {stop && *stop ? QString() : error, Earlier::Untouched};
    }
    if (!file.commit()) return {file.errorString(), Earlier::Untouched};
    return {};
}

QString reasonText(const SaveResult &result)
{
    switch (result.earlier) {
    case Earlier::Untouched: break;
    case Earlier::Kept: return result.reason + u'\n' + i18n::tr("save_old_kept");
    case Earlier::Cut: return result.reason + u'\n' + i18n::tr("save_old_cut");
    }
    return result.reason;
}

QString writeAll(const QString &path, const QByteArray &bytes)
{
    const SaveResult saved = save(path, [&bytes](QIODevice &out) { return writeFully(out, bytes); });
    if (saved.ok()) return QString();
    return path + QStringLiteral(": ") + reasonText(saved);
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
    if (!error.isNull()) return QStringLiteral("%1: %2").arg(path, error);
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
