// The read of a growing PGN: the input's bytes written to a file in one to four parts, read after each
// part from what the read before held, give after every read what a whole read of the bytes then in the
// file gives (games, pair scores, names by their bytes, endings, long lines and the records of each
// game). In one variant a byte before the end is written over together with the next part: a byte that
// the held state stands on must be told (the read is then whole), and the result is the whole read's.
#include "headtohead/tailscan.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace headtohead;

namespace {

void check(bool ok)
{
    if (!ok) __builtin_trap();
}

bool put(const QString &path, qint64 at, const QByteArray &bytes, QIODevice::OpenMode mode)
{
    QFile file(path);
    if (!file.open(mode)) return false;
    if (at >= 0 && !file.seek(at)) return false;
    return file.write(bytes) == bytes.size() && file.flush();
}

// The ids of `b`'s engines in `a`, by their bytes.
std::vector<int> idsIn(const Tally &a, const Tally &b)
{
    std::vector<int> ids;
    for (const QByteArray &name : b.rawNames()) ids.push_back(int(a.rawNames().indexOf(name)));
    return ids;
}

// The held games are those of one reader over `bytes`.
void checkWhole(const HeldScan &held, const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    check(buffer.open(QIODevice::ReadOnly));
    const ScanOutcome whole = scanGames(buffer);
    check(whole.ok());
    const Tally &games = *held.games;
    check(held.identity.size == bytes.size());
    check(games.sameGames(whole.tally));
    check(games.names().size() == whole.tally.names().size());
    const std::vector<int> ids = idsIn(games, whole.tally);
    check(std::find(ids.begin(), ids.end(), -1) == ids.end());
    check(games.endings.same(whole.tally.endings, ids));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Byte 0: the cuts (1 to 3), the rewrite variant, the ranges (1 to 4); bytes 1-2: the block size;
    // then two bytes for each cut, and with the variant two for the byte rewritten and one to change it.
    if (size < 4) return 0;
    const int cuts = 1 + (data[0] & 3) % 3;
    const bool rewrite = data[0] & 4;
    const int ranges = 1 + ((data[0] >> 3) & 3);
    const qint64 block = 1 + ((qint64(data[1]) << 8 | data[2]) % 512);
    size_t at = 3;
    const size_t header = at + size_t(cuts) * 2 + (rewrite ? 3 : 0);
    if (size < header) return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + header), qsizetype(size - header));
    // Kept small: within the blocks checked, every byte held is one whose change must be told.
    if (bytes.size() > HeldScan::CHECKED_BLOCK) return 0;
    std::vector<qsizetype> ends;
    for (int c = 0; c < cuts; ++c, at += 2)
        ends.push_back(qsizetype((size_t(data[at]) << 8 | data[at + 1]) % size_t(bytes.size() + 1)));
    std::sort(ends.begin(), ends.end());
    ends.push_back(bytes.size());
    // The rewrite lands with the last part: a byte of what the file held before it.
    qsizetype rewriteAt = -1;
    char rewriteXor = 0;
    if (rewrite && ends[ends.size() - 2] > 0) {
        rewriteAt = qsizetype((size_t(data[at]) << 8 | data[at + 1]) % size_t(ends[ends.size() - 2]));
        rewriteXor = char(data[at + 2] | 1);
    }

    static QTemporaryDir dir;
    check(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("follow.pgn"));
    rangescan::Options options;
    options.ranges = ranges;
    options.threads = ranges > 1 ? 2 : 1;
    options.blockSize = block;

    QByteArray file = bytes.left(ends[0]);
    check(put(path, -1, file, QIODevice::WriteOnly | QIODevice::Truncate));
    FollowRead read = readFollowing(path, nullptr, options);
    check(read.ok() && read.held && read.kind == ReadKind::Whole && read.held->resume >= 0);
    checkWhole(*read.held, file);
    for (size_t part = 1; part < ends.size(); ++part) {
        const std::shared_ptr<const HeldScan> held = read.held;
        const bool rewriting = part + 1 == ends.size() && rewriteAt >= 0;
        if (rewriting) {
            file[rewriteAt] = char(file[rewriteAt] ^ rewriteXor);
            check(put(path, rewriteAt, file.mid(rewriteAt, 1), QIODevice::ReadWrite));
        }
        const QByteArray more = bytes.mid(ends[part - 1], ends[part] - ends[part - 1]);
        check(put(path, -1, more, QIODevice::Append));
        file += more;
        read = readFollowing(path, held, options);
        check(read.ok() && read.held && read.held->resume >= 0 && !read.changing);
        if (rewriting && rewriteAt < held->resume)
            check(read.kind == ReadKind::Rewritten);
        else if (rewriting && more.isEmpty())
            // Written to and no larger: an edit in place, told by its time when the time moved.
            check(read.kind == ReadKind::Rewritten || read.kind == ReadKind::Tail);
        else
            check(read.kind == ReadKind::Tail);
        checkWhole(*read.held, file);
    }
    return 0;
}
