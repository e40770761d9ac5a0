#include "ClaimStates.h"
