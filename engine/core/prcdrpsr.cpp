// prcdrpsr.cpp: the bind-name list, in the order the names were first met in
// the body being parsed.
#include "prcdrpsr.h"

#include "memalloc.h"

static struct bindNameNode *BindNameList = nullptr;

struct bindNameNode *GetBindNameList(void)
{
  return BindNameList;
}

void SetBindNameList(struct bindNameNode *list)
{
  BindNameList = list;
}

void FlushBindNameList(void)
{
  while (BindNameList != nullptr)
  {
    struct bindNameNode *next = BindNameList->next;
    ReturnPoolBlock(BindNameList, sizeof(struct bindNameNode));
    BindNameList = next;
  }
}

int BindNameListEmpty(void)
{
  return BindNameList == nullptr;
}
