#include "ClaimPrintouts.h"
