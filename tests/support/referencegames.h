// The game rule done the slow way, for the tests, the fuzz targets and the benchmarks to compare the
// game scan with: the whole file split into lines, each line judged in turn, the games collected in a
// list and counted at the end.
#pragma once

#include "headtohead/tally.h"

#include <QByteArrayView>

namespace headtohead {

// The games of `bytes` by the rule of gamerule.h, items 1 to 11.
Tally referenceGames(QByteArrayView bytes);

} // namespace headtohead
