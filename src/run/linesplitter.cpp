#include "run/linesplitter.h"
