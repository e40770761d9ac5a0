#include "Claims.h"
