#include "ClaimRules.h"
