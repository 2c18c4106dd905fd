#include "run/commandline.h"
