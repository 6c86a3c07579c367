// setup.cpp: brings the engine up once in a fixed order. Later set-ups register
// into registries set up earlier, and among equal priorities the later entry
// comes first, so the order decides the order of those lists. Steps whose
// subsystem does not exist yet are kept as comments in their places.
#include "setup.h"

#include "bmathfun.h"
#include "certainty.h"
#include "classini.h"
#include "conscomp.h"
#include "constrct.h"
#include "constrnt.h"
#include "dffctdef.h"
#include "dffnxfun.h"
#include "emathfun.h"
#include "expressn.h"
#include "filecom.h"
#include "fuzzycom.h"
#include "genrcfun.h"
#include "globldef.h"
#include "iofun.h"
#include "memalloc.h"
#include "miscfun.h"
#include "moduldef.h"
#include "multifun.h"
#include "prccode.h"
#include "prcdrfun.h"
#include "prdctfun.h"
#include "ruledef.h"
#include "router.h"
#include "strngfun.h"
#include "symbol.h"
#include "textpro.h"
#include "tmpltdef.h"
#include "watch.h"

static short Initialized = 0;
static ENVIRONMENT_FUNCTIONS_HOOK EnvironmentFunctionsHook = nullptr;

void SetEnvironmentFunctionsHook(ENVIRONMENT_FUNCTIONS_HOOK hook)
{
  EnvironmentFunctionsHook = hook;
}

int EngineInitialized(void)
{
  return Initialized;
}

void RegisterLibraryFunctions(void)
{
  RegisterProceduralFunctions();
  RegisterMiscFunctions();
  RegisterIOFunctions();
  RegisterPredicateFunctions();
  RegisterBasicMathFunctions();
  RegisterFileCommands();
  RegisterWatchCommands();
  RegisterMultifieldFunctions();
  RegisterStringFunctions();
  RegisterExtendedMathFunctions();
  RegisterHelpFunctions();
  SetupConstructsToCCommand();
}

void InitializeEngine(void)
{
  if (Initialized) return;
  CreatePoolTable();
  CreateAtomTables();
  InitializeRouters();
  RegisterLibraryFunctions();
  if (EnvironmentFunctionsHook != nullptr) EnvironmentFunctionsHook();
  SetupConstraintRecords();
  CreateExpressionTable();
  SetupConstructManager();
  SetupDefruleConstruct();
  SetupDeffactsConstruct();
  SetupDefgenericConstruct();
  SetupDeffunctionConstruct();
  SetupDefglobalConstruct();
  SetupDeftemplateConstruct();
  InitFuzzyExtensions();
  RegisterCertaintyFactorFunctions();
  InitializeObjectSystem();
  SetupDefmodules();
  Initialized = 1;
  RegisterProcedureAccessTypes();
  Clear();
}
