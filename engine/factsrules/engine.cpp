// engine.cpp: the run engine's state.
#include "engine.h"

struct defrule *ExecutingRule = nullptr;
