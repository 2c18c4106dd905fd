// The output splitter, fed in reads of sizes the input picks: the lines with their ends give back the
// decoded stream, no line holds a line end, and the shown text has no trailing white space.
#include "common/textfile.h"
#include "run/linesplitter.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1) return 0;
    const uint8_t step = data[0];
    const QByteArrayView stream(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    LineSplitter splitter;
    QList<LineSplitter::Line> lines;
    qsizetype at = 0;
    size_t round = 0;
    while (at < stream.size()) {
        // Read sizes cycle through 1..16 bytes, shifted by the first input byte.
        const qsizetype n = std::min<qsizetype>(stream.size() - at, 1 + qsizetype((step + round++) % 16));
        lines += splitter.feed(stream.sliced(at, n));
        at += n;
    }
    lines += splitter.finish();

    QString joined;
    for (const LineSplitter::Line &line : lines) {
        if (line.raw.contains(u'\n') || line.raw.contains(u'\r')) __builtin_trap();
        const QString shown = line.text();
        if (!shown.isEmpty() && shown.back().isSpace()) __builtin_trap();
        joined += line.raw + line.ending();
    }
    if (joined != textfile::decodeUtf8(stream)) __builtin_trap();
    return 0;
}
