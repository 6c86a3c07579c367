// globldef.cpp: defglobals. A global variable reference is evaluated by name
// among the visible defglobals; none can be defined yet, so every reference
// is reported as unbound.
#include "globldef.h"

#include "evaluatn.h"
#include "expressn.h"
#include "globlpsr.h"
#include "modulpsr.h"
#include "prntutil.h"
#include "router.h"
#include "symbol.h"

static int EvaluateGlobalVariableByName(void *name, DATA_OBJECT *result)
{
  WriteErrorHeader("GLOBLDEF", 1, 0);
  WriteToLogicalName(LN_WERROR, "Global variable ?*");
  WriteToLogicalName(LN_WERROR, ValueToString(name));
  WriteToLogicalName(LN_WERROR, "* is unbound.\n");
  result->type = SYMBOL;
  result->value = FalseAtom;
  FlagEvaluationError(1);
  return 0;
}

static struct primitiveTypeRecord GlobalVariableRecord;

void SetupDefglobalConstruct(void)
{
  GlobalVariableRecord.flags = GLOBAL_VARIABLE;
  GlobalVariableRecord.evaluate = EvaluateGlobalVariableByName;
  RegisterPrimitiveType(&GlobalVariableRecord, GLOBAL_VARIABLE);
  DeclarePortableConstruct("defglobal", SYMBOL);
}

// No defglobal can be defined yet, so no name resolves.
int ResolveGlobalVariableNode(struct expr *node)
{
  PrintUndefinedGlobalError(ValueToString(node->value));
  return 0;
}

// Without defglobals no reference can reach here; the value is left as given.
void AssignDefglobalValue(struct defglobal *global, DATA_OBJECT *value)
{
  (void) global;
  (void) value;
}
