// genrcfun.cpp: generic functions. Their module item kind takes its place in
// the order of kinds, so that the kinds registered after it keep their
// indexes; no generic function can be defined yet, so lookups find none.
#include "genrcfun.h"

#include "evaluatn.h"
#include "memalloc.h"
#include "moduldef.h"
#include "modulpsr.h"

namespace
{
struct defmoduleItemHeader *NewDefgenericModuleHeader()
{
  return static_cast<struct defmoduleItemHeader *>(GetPoolBlock(sizeof(struct defmoduleItemHeader)));
}

void DiscardDefgenericModuleHeader(struct defmoduleItemHeader *header)
{
  ReturnPoolBlock(header, sizeof(struct defmoduleItemHeader));
}
}  // namespace

void SetupDefgenericConstruct(void)
{
  AddModuleItemKind("defgeneric", NewDefgenericModuleHeader, DiscardDefgenericModuleHeader, nullptr, nullptr,
                    LookupDefgeneric);
  DeclarePortableConstruct("defgeneric", SYMBOL);
}

void *LookupDefgeneric(const char *name)
{
  (void) name;
  return nullptr;
}

DEFGENERIC *LookupVisibleDefgeneric(const char *name)
{
  (void) name;
  return nullptr;
}
