#include "inputs/enginenames.h"
