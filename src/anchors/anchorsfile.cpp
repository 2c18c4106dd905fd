#include "anchors/anchorsfile.h"
