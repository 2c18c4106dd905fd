// The anchors-file reader takes any bytes; every name it gives survives a write and a second read.
#include "anchors/anchorsfile.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const anchorsfile::ReadResult first =
        anchorsfile::readAnchors(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!first.ok()) {
        if (first.failedLine < 1 || first.error.isEmpty() || !first.anchors.isEmpty()) __builtin_trap();
        return 0;
    }
    // Every name comes back exactly, whatever quotes, commas or blanks it holds, as does every Elo; only
    // a line break cannot be kept inside one line. Each name is also tried with blanks and both kinds of
    // quote added at its ends, which a hand-written line would lose.
    AnchorList plain;
    for (const Anchor &a : first.anchors) {
        if (a.name.contains(u'\n') || a.name.contains(u'\r')) continue;
        plain.append(a);
        plain.append(Anchor{QStringLiteral(" \"'") + a.name + QStringLiteral("'\" "), a.elo});
    }
    const anchorsfile::ReadResult second = anchorsfile::readAnchors(QByteArrayView(anchorsfile::writeAnchors(plain)));
    if (!second.ok() || second.anchors != plain) __builtin_trap();
    return 0;
}
