// msgpsr.cpp: the message-handler parser's services to classes (errors
// MSGPSR). Handlers are not parsed yet, so no accessor can be made: a slot
// keeps its accessor flags, which the class functions report.
#include "msgpsr.h"

#include "prntutil.h"
#include "router.h"

void CreateSlotAccessors(SLOT_DESC *slot)
{
    (void)slot;
}

void ReportSystemHandlerChange(void)
{
    WriteErrorHeader("MSGPSR", 3, 0);
    WriteToLogicalName(LN_WERROR, "System message-handlers may not be modified.\n");
}
