// constrct.cpp: the construct manager. No construct kind is registered yet, so
// every keyword is handed back to the caller as a function name.
#include "constrct.h"

int ParseConstructByKind(const char *keyword, const char *logicalName)
{
  (void) keyword;
  (void) logicalName;
  return -1;
}
