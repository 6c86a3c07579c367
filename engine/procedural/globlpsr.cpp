// globlpsr.cpp: the defglobal parser's messages used by other parsers.
#include "globlpsr.h"

#include "prntutil.h"
#include "router.h"

void PrintUndefinedGlobalError(const char *name)
{
  WriteErrorHeader("GLOBLPSR", 1, 1);
  WriteToLogicalName(LN_WERROR, "\nGlobal variable ?*");
  WriteToLogicalName(LN_WERROR, name);
  WriteToLogicalName(LN_WERROR, "* was referenced, but is not defined.\n");
}
