/* nelko.h: the engine's umbrella header; includes every public engine header. */
#ifndef NELKO_H
#define NELKO_H

#include "memalloc.h"
#include "symbol.h"
#include "evaluatn.h"
#include "multifld.h"
#include "utility.h"
#include "router.h"
#include "filertr.h"
#include "prntutil.h"
#include "pprint.h"
#include "sysdep.h"
#include "fuzzyval.h"

#endif
