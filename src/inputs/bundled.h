// Where the reference calculator that comes with Kellmark lies, relative to the program's own folder:
// the installed layout first, then the build tree.
#pragma once

#include <QString>
#include <QStringList>

namespace bundled {

// The paths, relative to the program's folder, where the bundled calculator may lie, in the order
// they are tried: beside an installed program (bin/ and lib/kellmark/), then in the build tree.
const QStringList &relativeCandidates();
// The first candidate below `programDir` that is an existing regular file, as a clean absolute path;
// empty when `programDir` is empty or holds none.
QString referenceCalculator(const QString &programDir);

} // namespace bundled
