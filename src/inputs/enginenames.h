// Engine names for the anchor choices: from a PGN's tags (inputs/pgnscan.h) and from a rating text
// (inputs/ratingnames.h).
#pragma once

#include "inputs/pgnscan.h"
#include "inputs/ratingnames.h"
