#include "results/resultsexport.h"
