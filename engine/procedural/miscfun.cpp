// miscfun.cpp: the miscellaneous functions; so far system, time and create$.
#include "miscfun.h"

#include "expressn.h"
#include "extnfunc.h"
#include "multifld.h"
#include "sysdep.h"

void CreateFunction(DATA_OBJECT *result)
{
  EvaluateIntoMultifield(result, CurrentCallExpression->argList, 1);
}

void RegisterMiscFunctions(void)
{
  RegisterRestrictedFunction("system", 'v', NELKO_FN(gensystem), "gensystem", "1*k");
  RegisterRestrictedFunction("time", 'd', NELKO_FN(gentime), "gentime", "00");
  RegisterRestrictedFunction("create$", 'm', NELKO_FN(CreateFunction), "CreateFunction", nullptr);
}
