#include "LetterTemplates.h"
