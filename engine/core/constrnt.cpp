// constrnt.cpp: static constraint checking (on at start) makes the parsers check
// calls against restrictions; dynamic checking (off at start) checks values at run time.
#include "constrnt.h"

#include "argacces.h"
#include "evaluatn.h"
#include "extnfunc.h"
#include "symbol.h"

static short StaticChecking = 1;
static short DynamicChecking = 0;

int StaticCheckingEnabled(void)
{
  return StaticChecking;
}

int DynamicCheckingEnabled(void)
{
  return DynamicChecking;
}

int SetStaticChecking(int flag)
{
  int previous = StaticChecking;
  StaticChecking = static_cast<short>(flag ? 1 : 0);
  return previous;
}

int SetDynamicChecking(int flag)
{
  int previous = DynamicChecking;
  DynamicChecking = static_cast<short>(flag ? 1 : 0);
  return previous;
}

// The set functions turn the switch off only for the symbol FALSE.
static int SetSwitchFromArgument(const char *name, int (*set)(int), int current)
{
  if (VerifyArgumentCount(name, EXACTLY, 1) == -1) return current;
  DATA_OBJECT value;
  RtnUnknown(1, &value);
  return set((value.type == SYMBOL && value.value == FalseAtom) ? 0 : 1);
}

int GDCCommand(void)
{
  VerifyArgumentCount("get-dynamic-constraint-checking", EXACTLY, 0);
  return DynamicChecking;
}

int SDCCommand(void)
{
  return SetSwitchFromArgument("set-dynamic-constraint-checking", SetDynamicChecking, DynamicChecking);
}

int GSCCommand(void)
{
  VerifyArgumentCount("get-static-constraint-checking", EXACTLY, 0);
  return StaticChecking;
}

int SSCCommand(void)
{
  return SetSwitchFromArgument("set-static-constraint-checking", SetStaticChecking, StaticChecking);
}

void SetupConstraintRecords(void)
{
  RegisterRestrictedFunction("get-dynamic-constraint-checking", 'b', NELKO_FN(GDCCommand), "GDCCommand", "00");
  RegisterRestrictedFunction("set-dynamic-constraint-checking", 'b', NELKO_FN(SDCCommand), "SDCCommand", "11");
  RegisterRestrictedFunction("get-static-constraint-checking", 'b', NELKO_FN(GSCCommand), "GSCCommand", "00");
  RegisterRestrictedFunction("set-static-constraint-checking", 'b', NELKO_FN(SSCCommand), "SSCCommand", "11");
}
