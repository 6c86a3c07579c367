// msgcom.cpp: message-handler listings and deletion by index (errors MSGCOM).
#include "msgcom.h"

#include "bload.h"
#include "msgfun.h"
#include "prntutil.h"
#include "router.h"

uint32_t PrintHandlersOfClassList(const char *logicalName, CLASS_LINK_ARRAY *classes,
                                  uint32_t start)
{
    uint32_t count = 0;
    for (uint32_t k = classes->classCount; k > start; k--) {
        DEFCLASS *cls = classes->classArray[k - 1];
        for (uint32_t i = 0; i < cls->handlerCount; i++) {
            PrintHandlerDescription(logicalName, &cls->handlerArray[i], 1);
            count++;
        }
    }
    return count;
}

int DeleteHandlerByIndex(DEFCLASS *cls, uint32_t index)
{
    if (BinaryImageLoaded()) {
        WriteErrorHeader("MSGCOM", 3, 0);
        WriteToLogicalName(LN_WERROR, "Unable to delete message-handlers.\n");
        return 0;
    }
    if (cls == nullptr) {
        if (index != 0) {
            WriteErrorHeader("MSGCOM", 1, 0);
            WriteToLogicalName(LN_WERROR, "Incomplete message-handler specification for deletion.\n");
            return 0;
        }
        return DeleteHandlers(nullptr, nullptr, nullptr);
    }
    if (index == 0) return DeleteHandlers(cls, nullptr, nullptr);
    if ((index > cls->handlerCount) || AnyHandlerBusy(cls)) {
        ReportHandlerDeleteFailure(ValueToString(cls->header.name));
        return 0;
    }
    cls->handlerArray[index - 1].deletionMark = 1;
    RemoveMarkedHandlers(cls);
    return 1;
}
