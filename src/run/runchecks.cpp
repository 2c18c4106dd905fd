// The order of Calculate's input checks.
#include "run/runchecks.h"

#include "common/paths.h"

namespace runchecks {

Failure firstFailure(const Inputs &inputs)
{
    if (inputs.elsko.isEmpty()) return Failure::ElskoMissing;
    if (!paths::isRegularFile(inputs.elsko)) return Failure::ElskoNotFound;
    if (!paths::isRegularFile(inputs.pgn)) return Failure::PgnMissing;
    if (inputs.activeAnchors == 1) return Failure::TooFewAnchors;
    return Failure::None;
}

} // namespace runchecks
