// insmoddp.cpp: the functions the system handlers of direct-modify,
// message-modify, direct-duplicate and message-duplicate call (errors
// INSMODDP). The modify and duplicate functions set the switch for their
// own send only; a send of these messages from anywhere else is refused.
#include "insmoddp.h"

#include "extnfunc.h"
#include "insfun.h"
#include "prntutil.h"
#include "router.h"

namespace {

// False, and the report when the message was not sent by the function
// that alone may send it; the switch is used up either way.
void CheckMessageSender(DATA_OBJECT *result, int number, const char *text)
{
    result->type = SYMBOL;
    result->value = FalseAtom;
    if (ModifyDuplicateMessageValid) {
        ModifyDuplicateMessageValid = 0;
        return;
    }
    WriteErrorHeader("INSMODDP", number, 0);
    WriteToLogicalName(LN_WERROR, text);
    FlagEvaluationError(1);
}

const char *const ModifyOnly = "Direct/message-modify message valid only in modify-instance.\n";
const char *const DuplicateOnly = "Direct/message-duplicate message valid only in duplicate-instance.\n";

} // namespace

void RegisterModifyDuplicateFunctions(void)
{
    RegisterRestrictedFunction("(direct-modify)", 'u', NELKO_FN(DirectModifyMsgHandler),
                               "DirectModifyMsgHandler", nullptr);
    RegisterRestrictedFunction("(message-modify)", 'u', NELKO_FN(MsgModifyMsgHandler),
                               "MsgModifyMsgHandler", nullptr);
    RegisterRestrictedFunction("(direct-duplicate)", 'u', NELKO_FN(DirectDuplicateMsgHandler),
                               "DirectDuplicateMsgHandler", nullptr);
    RegisterRestrictedFunction("(message-duplicate)", 'u', NELKO_FN(MsgDuplicateMsgHandler),
                               "MsgDuplicateMsgHandler", nullptr);
}

void DirectModifyMsgHandler(DATA_OBJECT *result) { CheckMessageSender(result, 1, ModifyOnly); }

void MsgModifyMsgHandler(DATA_OBJECT *result) { CheckMessageSender(result, 1, ModifyOnly); }

void DirectDuplicateMsgHandler(DATA_OBJECT *result) { CheckMessageSender(result, 2, DuplicateOnly); }

void MsgDuplicateMsgHandler(DATA_OBJECT *result) { CheckMessageSender(result, 2, DuplicateOnly); }
