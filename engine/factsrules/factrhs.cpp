// factrhs.cpp: facts written literally, parsed into assert expressions.
#include "factrhs.h"

struct factRecord *ParseFactFromString(const char *) { return nullptr; }
