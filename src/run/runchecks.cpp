// The order of Calculate's input checks.
#include "run/runchecks.h"

#include "common/paths.h"

#include <QStringList>

namespace runchecks {

Failure firstFailure(const Inputs &inputs)
{
    if (inputs.elsko.isEmpty()) return Failure::ElskoMissing;
    if (!paths::isRegularFile(inputs.elsko)) return Failure::ElskoNotFound;
    if (!paths::isRegularFile(inputs.pgn)) return Failure::PgnMissing;
    if (inputs.activeAnchors == 1) return Failure::TooFewAnchors;
    // A forgotten Elo would otherwise give a run on the calculator's own scale, reported as done.
    if (!inputs.tickedWithoutAnchor.isEmpty()) return Failure::TickedWithoutAnchor;
    return Failure::None;
}

QString rowNumbers(const QList<int> &rows)
{
    QStringList texts;
    for (const int row : rows) texts << QStringLiteral("%1").arg(row, 2, 10, QLatin1Char('0'));
    return texts.join(QStringLiteral(", "));
}

} // namespace runchecks
