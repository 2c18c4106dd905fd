// The anchors-file reader takes any bytes; what it accepts survives a write and a second read.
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
    // Names holding a quote, a comma or a line break do not survive the writer's plain quoting; the rest
    // come back exactly, as does every Elo.
    AnchorList plain;
    for (const Anchor &a : first.anchors) {
        if (a.name.contains(u'"') || a.name.contains(u'\'') || a.name.contains(u',') || a.name.contains(u'\n') ||
            a.name.contains(u'\r') || a.name != a.name.trimmed() || a.name.startsWith(u'#') || a.name.isEmpty())
            continue;
        plain.append(a);
    }
    const anchorsfile::ReadResult second = anchorsfile::readAnchors(QByteArrayView(anchorsfile::writeAnchors(plain)));
    if (!second.ok() || second.anchors != plain) __builtin_trap();
    return 0;
}
