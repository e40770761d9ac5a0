#include "ClaimValues.h"
