#include "timing.h"
