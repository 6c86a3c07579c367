// msgpass.cpp: message dispatch: the receiver's class, the applicable
// handlers gathered along its precedence list, the run of around, before,
// primary and after handlers, shadowed handlers, the traces, and the slot
// references and functions of handler bodies (errors MSGPASS).
#include "msgpass.h"

#include <string>

#include "argacces.h"
#include "classfun.h"
#include "classini.h"
#include "commline.h"
#include "constrct.h"
#include "exprnpsr.h"
#include "extnfunc.h"
#include "insfun.h"
#include "insmngr.h"
#include "memalloc.h"
#include "msgfun.h"
#include "multifld.h"
#include "prccode.h"
#include "prcdrfun.h"
#include "prntutil.h"
#include "router.h"
#include "utility.h"

// Runs a message sent to an instance or primitive value. A send opens an argument frame, resolves
// the receiver to a class, gathers the matching handlers into one linked list ordered around,
// before, primary, after, and then walks that list. CurrentHandlerLink and NextHandlerLink mark
// the place in the list; handler bodies read them when they call the next handler, so each run
// saves and restores them to let sends and shadowed calls nest. Slot references in a body find
// their instance in argument 0 of the current frame, which must therefore hold an instance address
// while the handler runs.
short WatchMessages = 0;

SYMBOL_HN *CurrentMessageName = nullptr;
HANDLER_LINK *CurrentHandlerLink = nullptr;
HANDLER_LINK *NextHandlerLink = nullptr;
HANDLER_LINK *CurrentHandlerList = nullptr;

namespace {

void SetFalse(DATA_OBJECT *result)
{
    result->type = SYMBOL;
    result->value = FalseAtom;
}

int TypeOf(const HANDLER_LINK *link) { return (int)link->handler->handlerType; }

// Runs one handler's body with its trace lines; the count check keeps the
// body from running but not the trace.
void RunHandler(HANDLER_LINK *link, DATA_OBJECT *result)
{
    HANDLER *handler = link->handler;
    if (handler->traceOn) TraceHandler(LN_WTRACE, link, ">>");
    if (CheckHandlerArgumentCount())
        ExecuteActionBody(handler->handlerClass->header.moduleItem->theModule, handler->actionBody,
                          handler->localCount, result, PrintCurrentHandlerOwner);
    if (handler->traceOn) TraceHandler(LN_WTRACE, link, "<<");
}

// Saves the handler position and puts it back when the scope ends.
class HandlerPosition
{
  public:
    HandlerPosition() : current_(CurrentHandlerLink), next_(NextHandlerLink) {}
    ~HandlerPosition()
    {
        CurrentHandlerLink = current_;
        NextHandlerLink = next_;
    }
    HandlerPosition(const HandlerPosition &) = delete;
    HandlerPosition &operator=(const HandlerPosition &) = delete;

  private:
    HANDLER_LINK *current_;
    HANDLER_LINK *next_;
};

// Makes the next link current and runs its handler.
void AdvanceAndRun(DATA_OBJECT *result)
{
    CurrentHandlerLink = NextHandlerLink;
    NextHandlerLink = NextHandlerLink->next;
    RunHandler(CurrentHandlerLink, result);
}

// The heads and tails of four separate lists, indexed by handler type code, kept until
// GatherApplicableHandlers joins them. The tails make both appending and joining possible without
// a walk.
struct HandlerLists {
    HANDLER_LINK *first[4] = {nullptr, nullptr, nullptr, nullptr};
    HANDLER_LINK *last[4] = {nullptr, nullptr, nullptr, nullptr};
};

void AddHandlerLink(HandlerLists &lists, HANDLER *handler)
{
    HANDLER_LINK *link = NewPoolRecord(handlerLink);
    link->handler = handler;
    link->next = nullptr;
    // Both counts stay raised for as long as the link exists, marking the handler and its class as
    // in use; ReleaseHandlerLinks lowers them again.
    handler->busyCount++;
    RaiseDefclassBusyCount(handler->handlerClass);
    int type = (int)handler->handlerType;
    if (lists.first[type] == nullptr) {
        lists.first[type] = link;
        lists.last[type] = link;
    } else if (type == MAFTER) {
        link->next = lists.first[type];
        lists.first[type] = link;
    } else {
        lists.last[type]->next = link;
        lists.last[type] = link;
    }
}

void ReportStaleSelfSlot(uint32_t slotId)
{
    SYMBOL_HN *slotName = SlotNameAtomOfId(slotId);
    std::string reference = std::string("?self:") + ((slotName != nullptr) ? ValueToString(slotName) : "");
    ReportInvalidInstanceAddress(reference.c_str());
    FlagEvaluationError(1);
}

// The active instance of a slot reference, or null after INSFUN 4 (the
// receiver was deleted while its handler runs).
INSTANCE_REC *ActiveInstanceForSlot(uint32_t slotId)
{
    // The current frame is tested rather than the original receiver, since a reference may be
    // evaluated in a frame without arguments or with some other kind of first value.
    if ((ProcArgumentCount > 0) && (ProcArguments[0].type == INSTANCE_ADDRESS)) {
        auto *instance = (INSTANCE_REC *)ProcArguments[0].value;
        if (!instance->garbage) return instance;
    }
    ReportStaleSelfSlot(slotId);
    return nullptr;
}

// Reads back the four bytes packed by SlotReferenceBitMap: class id, then slot id, two bytes each
// with the low byte first.
void DecodeSlotReference(void *value, uint32_t *classId, uint32_t *slotId)
{
    auto *bytes = (const unsigned char *)((BITMAP_HN *)value)->contents;
    *classId = (uint32_t)bytes[0] | ((uint32_t)bytes[1] << 8);
    *slotId = (uint32_t)bytes[2] | ((uint32_t)bytes[3] << 8);
}

// The slot a ?self:slot reference names in the active instance; null after
// a report.
INSTANCE_SLOT_VALUE *FindSelfSlot(void *value, INSTANCE_REC **instanceOut)
{
    uint32_t classId, slotId;
    DecodeSlotReference(value, &classId, &slotId);
    INSTANCE_REC *instance = ActiveInstanceForSlot(slotId);
    if (instance == nullptr) return nullptr;
    *instanceOut = instance;
    DEFCLASS *owner = ClassIdTable()[classId];
    DEFCLASS *cls = instance->instanceClass;
    // The class that the reference was built for needs no further check. The map holds positions
    // counted from 1, with 0 for a slot the class lacks: an entry of 2 means slotAddresses[1].
    if (owner == cls) return instance->slotAddresses[cls->slotIdMap[slotId] - 1];
    // An instance of another class may have fewer slot ids, so the range test must come before the
    // map is read.
    if ((slotId <= cls->highestSlotId) && (cls->slotIdMap[slotId] != 0)) {
        INSTANCE_SLOT_VALUE *slot = instance->slotAddresses[cls->slotIdMap[slotId] - 1];
        // A slot with the same name is not enough: if the instance's class redefines it, the
        // descriptor has a different owner and the reference is refused with MSGPASS 3.
        if (slot->desc->ownerClass == owner) return slot;
    }
    WriteErrorHeader("MSGPASS", 3, 0);
    WriteToLogicalName(LN_WERROR, "Static reference to slot ");
    WriteToLogicalName(LN_WERROR, ValueToString(SlotNameAtomOfId(slotId)));
    WriteToLogicalName(LN_WERROR, " of class ");
    WriteToLogicalName(LN_WERROR, ValueToString(owner->header.name));
    WriteToLogicalName(LN_WERROR, " does not apply to ");
    WriteInstanceHeading(LN_WERROR, instance, 1);
    FlagEvaluationError(1);
    return nullptr;
}

// The slot that (dynamic-get slot) and (dynamic-put slot ...) name; null
// after a report.
INSTANCE_SLOT_VALUE *DynamicSlotArgument(const char *functionName, INSTANCE_REC **instanceOut)
{
    if (!CheckInsideHandler(functionName, 1)) return nullptr;
    // The instance is taken from the frame before the name is evaluated, and its garbage flag is
    // looked at afterwards, before its slots are touched.
    auto *instance = (INSTANCE_REC *)ProcArguments[0].value;
    DATA_OBJECT name;
    RtnUnknown(1, &name);
    if (EvaluationErrorFlag) return nullptr;
    // The slot name may be computed by code that deletes ?self, slots and all.
    if (instance->garbage) {
        ReportInvalidInstanceAddress(functionName);
        FlagEvaluationError(1);
        return nullptr;
    }
    if (name.type != SYMBOL) {
        ReportArgumentTypeError(functionName, 1, "symbol");
        FlagEvaluationError(1);
        return nullptr;
    }
    INSTANCE_SLOT_VALUE *slot = InstanceSlotNamed(instance, (SYMBOL_HN *)name.value);
    if (slot == nullptr) {
        ReportNoSuchSlot(ValueToString(name.value), functionName);
        return nullptr;
    }
    *instanceOut = instance;
    return slot;
}

// A private slot is open just to handlers of the class that owns it; a handler defined in a
// subclass is refused. It reads CurrentHandlerLink without a null test, so a handler must be
// running, which DynamicSlotArgument has checked for its callers.
bool DirectlyAccessible(SLOT_DESC *desc)
{
    if (desc->publicSlot || (desc->ownerClass == CurrentHandlerLink->handler->handlerClass)) return true;
    ReportPrivateSlotAccess(desc, CurrentHandlerLink->handler->handlerClass);
    FlagEvaluationError(1);
    return false;
}

// Initialize-only slots take writes only while an instance is initialised;
// read-only slots never.
bool WriteAllowed(SLOT_DESC *desc)
{
    if (desc->readOnly) return false;
    return !desc->initializeOnly || SlotInitializationActive;
}

void ReportSlotWrite(INSTANCE_REC *instance, INSTANCE_SLOT_VALUE *slot)
{
    ReportSlotWriteDenied(ValueToString(slot->desc->slotName->name), 1, instance);
    FlagEvaluationError(1);
}

// Restores the message context of a send when the scope ends.
class SendContext
{
  public:
    explicit SendContext(SYMBOL_HN *message)
        : inside_(InsideConstructExecution()), message_(CurrentMessageName)
    {
        SetInsideConstructExecution(1);
        CurrentMessageName = message;
        EvaluationDepth++;
    }
    ~SendContext()
    {
        // The order matters: the depth drops first, so that the result's depth is set at the
        // caller's level, and this happens before the periodic cleanup runs.
        EvaluationDepth--;
        CurrentMessageName = message_;
        if (result_ != nullptr) PropagateValueDepth(result_);
        PeriodicCleanup(0, 1);
        SetInsideConstructExecution(inside_);
    }
    // Until this is called the destructor leaves the result alone, as on the early returns, where
    // it is plain FALSE. The pointer must outlive the context.
    void KeepResult(DATA_OBJECT *result) { result_ = result; }
    SendContext(const SendContext &) = delete;
    SendContext &operator=(const SendContext &) = delete;

  private:
    int inside_;
    SYMBOL_HN *message_;
    DATA_OBJECT *result_ = nullptr;
};

struct FunctionDefinition *OverrideNextHandlerFunction()
{
    // Looked up once, on the first call, and kept; CallNextHandler compares it with the function
    // being called to tell the two commands apart.
    static struct FunctionDefinition *function = LookupFunction("override-next-handler");
    return function;
}

} // namespace

HANDLER *RunningHandler(void)
{
    return (CurrentHandlerLink == nullptr) ? nullptr : CurrentHandlerLink->handler;
}

// The result is FALSE unless a handler gives another value, and FALSE again after an evaluation
// error. Nothing is run while HaltFlag is set, but an earlier evaluation error is cleared.
void SendObjectMessage(DATA_OBJECT *result, EXPRESSION *arguments, SYMBOL_HN *message)
{
    SetFalse(result);
    FlagEvaluationError(0);
    if (HaltFlag) return;

    SendContext context(message);
    EnterProcedureFrame(arguments, ArgumentChainLength(arguments), ValueToString(message), "message",
                        PrintCurrentHandlerOwner);
    // No frame is left here: on an error in the arguments EnterProcedureFrame has none open for
    // this send, so LeaveProcedureFrame belongs only to the paths below.
    if (EvaluationErrorFlag) return;

    INSTANCE_REC *receiver = nullptr;
    DEFCLASS *cls = nullptr;
    DATA_OBJECT *self = &ProcArguments[0];
    if (self->type == INSTANCE_ADDRESS) {
        receiver = (INSTANCE_REC *)self->value;
        if (receiver->garbage) {
            ReportInvalidInstanceAddress("send");
            FlagEvaluationError(1);
            receiver = nullptr;
        } else {
            cls = receiver->instanceClass;
        }
    } else if (self->type == INSTANCE_NAME) {
        receiver = LookupInstanceNamed((SYMBOL_HN *)self->value);
        if (receiver == nullptr) {
            WriteErrorHeader("MSGPASS", 2, 0);
            WriteToLogicalName(LN_WERROR, "No such instance ");
            WriteToLogicalName(LN_WERROR, ValueToString(self->value));
            WriteToLogicalName(LN_WERROR, " in function send.\n");
            FlagEvaluationError(1);
        } else {
            // Argument 0 is changed from a name to an address, because slot references accept
            // nothing else as ?self. The old value is released and the new one retained, which
            // keeps the frame's counts balanced when it is left.
            ReleaseValue(self);
            self->type = INSTANCE_ADDRESS;
            self->value = receiver;
            RetainAtom(INSTANCE_ADDRESS, receiver);
            cls = receiver->instanceClass;
        }
    } else {
        // A value whose type has no class (a fuzzy value) cannot receive
        // messages: an ordinary error rather than the end of the engine.
        if (self->type < PRIMITIVE_CLASS_COUNT) cls = PrimitiveTypeClasses[self->type];
        if (cls == nullptr) {
            WriteErrorHeader("MSGPASS", 1, 0);
            WriteToLogicalName(LN_WERROR, "Shadowed message-handlers not applicable in current context.\n");
            FlagEvaluationError(1);
        }
    }
    if (cls == nullptr) {
        LeaveProcedureFrame();
        SetFalse(result);
        return;
    }
    // A handler may delete the receiver while it runs, and later code still reads its garbage
    // flag. The count marks the record as in use until the matching decrement below.
    if (receiver != nullptr) receiver->busyCount++;

    // Handlers may send messages themselves, so the outer send's list is put aside here and
    // restored at the end.
    HANDLER_LINK *outerList = CurrentHandlerList;
    CurrentHandlerList = GatherApplicableHandlers(cls, message);
    if (CurrentHandlerList != nullptr) {
        HandlerPosition position;
        // RunHandlerChain does not run around handlers. The first one is started directly, and the
        // rest of the list runs only if its body calls the next handler.
        if (TypeOf(CurrentHandlerList) == MAROUND) {
            CurrentHandlerLink = CurrentHandlerList;
            NextHandlerLink = CurrentHandlerList->next;
            if (WatchMessages) TraceMessage(LN_WTRACE, ">>");
            RunHandler(CurrentHandlerLink, result);
        } else {
            CurrentHandlerLink = nullptr;
            NextHandlerLink = CurrentHandlerList;
            if (WatchMessages) TraceMessage(LN_WTRACE, ">>");
            RunHandlerChain(result);
        }
        if (WatchMessages) TraceMessage(LN_WTRACE, "<<");
        // The links are freed while position is still in scope; its destructor then moves both
        // global pointers back to the outer send, so they do not keep pointing to freed links.
        ReleaseHandlerLinks(CurrentHandlerList);
    }
    CurrentHandlerList = outerList;
    // A return inside a handler body ends with this send and must not unwind the code that made
    // it.
    ReturnFlag = 0;
    if (receiver != nullptr) receiver->busyCount--;
    LeaveProcedureFrame();
    if (EvaluationErrorFlag) SetFalse(result);
    context.KeepResult(result);
}

// The receiver node lives on the stack and is put in front of extraArguments, which stay the
// caller's. With a null result the answer goes to a local record and is dropped.
void SendToInstance(SYMBOL_HN *message, INSTANCE_REC *instance, DATA_OBJECT *result,
                    EXPRESSION *extraArguments)
{
    EXPRESSION receiver{};
    receiver.type = INSTANCE_ADDRESS;
    receiver.value = instance;
    receiver.nextArg = extraArguments;
    DATA_OBJECT scratch;
    SendObjectMessage((result != nullptr) ? result : &scratch, &receiver, message);
}

void SendCommand(DATA_OBJECT *result)
{
    DATA_OBJECT message;
    SetFalse(result);
    // The message name is the second argument and is evaluated first, before the receiver
    // expression.
    if (!VerifyArgumentType("send", 2, SYMBOL, &message)) return;
    EXPRESSION *first = CurrentCallExpression->argList;
    EXPRESSION receiver{};
    // The first argument is copied, not relinked, so the stored call expression stays intact for
    // its next evaluation. In (send [a] put-x 5) the copy of [a] is followed directly by 5,
    // skipping put-x.
    receiver.type = first->type;
    receiver.value = first->value;
    receiver.argList = first->argList;
    receiver.nextArg = first->nextArg->nextArg;
    SendObjectMessage(result, &receiver, (SYMBOL_HN *)message.value);
}

void SendMessageText(DATA_OBJECT *receiver, const char *message, const char *arguments,
                     DATA_OBJECT *result)
{
    SetFalse(result);
    // This looks for an existing symbol. Text that is not yet a symbol cannot name a handler, so
    // the missing primary is reported at once.
    SYMBOL_HN *name = LookUpSymbol(message);
    if (name == nullptr) {
        ReportNoPrimaryHandler(message);
        FlagEvaluationError(1);
        return;
    }
    // A multifield needs its whole value record, not just the value pointer, so the node refers to
    // the caller's record, which must last until the send is over.
    EXPRESSION *node = NewExpressionNode(receiver->type,
                                         (receiver->type == MULTIFIELD) ? (void *)receiver : receiver->value);
    int error = 0;
    node->nextArg = ReadConstantArgumentList(arguments, &error);
    if (error) {
        FreeExpressionTree(node);
        FlagEvaluationError(1);
        return;
    }
    SendObjectMessage(result, node, name);
    FreeExpressionTree(node);
    CleanUpOutsideEvaluation();
}

// Returns the joined list, which the caller must pass to ReleaseHandlerLinks, or null after an
// error when no primary handler applies, even if handlers of other types do.
HANDLER_LINK *GatherApplicableHandlers(DEFCLASS *cls, SYMBOL_HN *message)
{
    HandlerLists lists;
    for (uint32_t i = 0; i < cls->precedenceList.classCount; i++) {
        DEFCLASS *each = cls->precedenceList.classArray[i];
        int32_t position = FindHandlerNamePosition(each, message);
        if (position == -1) continue;
        // Handlers of one message stand next to each other in handlerOrder, so the scan starts at
        // the first and stops at another name. Names are compared as atoms, by pointer.
        for (; (uint32_t)position < each->handlerCount; position++) {
            HANDLER *handler = &each->handlerArray[each->handlerOrder[position]];
            if (handler->messageName != message) break;
            AddHandlerLink(lists, handler);
        }
    }
    if (lists.first[MPRIMARY] == nullptr) {
        ReportNoPrimaryHandler(ValueToString(message));
        // The four lists are not joined yet, so each is released by itself, and no link is freed
        // twice.
        for (int type = MAROUND; type <= MAFTER; type++) ReleaseHandlerLinks(lists.first[type]);
        FlagEvaluationError(1);
        return nullptr;
    }
    // Joined from the back. With around R, before B, primaries P1 and P2 and after A, the list
    // becomes R, B, P1, P2, A. A missing type is bridged, and the primary list is known not to be
    // empty.
    lists.last[MPRIMARY]->next = lists.first[MAFTER];
    if (lists.first[MBEFORE] != nullptr) lists.last[MBEFORE]->next = lists.first[MPRIMARY];
    if (lists.first[MAROUND] != nullptr)
        lists.last[MAROUND]->next =
            (lists.first[MBEFORE] != nullptr) ? lists.first[MBEFORE] : lists.first[MPRIMARY];
    if (lists.first[MAROUND] != nullptr) return lists.first[MAROUND];
    if (lists.first[MBEFORE] != nullptr) return lists.first[MBEFORE];
    return lists.first[MPRIMARY];
}

void ReleaseHandlerLinks(HANDLER_LINK *list)
{
    while (list != nullptr) {
        HANDLER_LINK *next = list->next;
        list->handler->busyCount--;
        LowerDefclassBusyCount(list->handler->handlerClass);
        FreePoolRecord(handlerLink, list);
        list = next;
    }
}

// Runs the before, the first primary and the after handlers from NextHandlerLink on. The primary
// alone writes to result; what the others return goes to scratch.
void RunHandlerChain(DATA_OBJECT *result)
{
    if (HaltFlag) return;
    HandlerPosition position;
    DATA_OBJECT scratch;
    while ((NextHandlerLink != nullptr) && (TypeOf(NextHandlerLink) == MBEFORE)) {
        AdvanceAndRun(&scratch);
        // Clearing the flag after each handler makes a return end that one body and not the rest
        // of the chain. HaltFlag, by contrast, stops the chain.
        ReturnFlag = 0;
        if ((NextHandlerLink == nullptr) || HaltFlag) return;
    }
    if ((NextHandlerLink != nullptr) && (TypeOf(NextHandlerLink) == MPRIMARY)) {
        AdvanceAndRun(result);
        ReturnFlag = 0;
        if ((NextHandlerLink == nullptr) || HaltFlag) return;
        // The shadowed primaries run only through call-next-handler.
        while ((NextHandlerLink != nullptr) && (TypeOf(NextHandlerLink) == MPRIMARY))
            NextHandlerLink = NextHandlerLink->next;
    }
    while ((NextHandlerLink != nullptr) && (TypeOf(NextHandlerLink) == MAFTER)) {
        AdvanceAndRun(&scratch);
        ReturnFlag = 0;
        if ((NextHandlerLink == nullptr) || HaltFlag) return;
    }
}

int NextHandlerAvailable(void)
{
    if ((CurrentHandlerLink == nullptr) || (NextHandlerLink == nullptr)) return 0;
    int type = TypeOf(CurrentHandlerLink);
    // An around link is followed by at least one primary, since a list without one is never built.
    if (type == MAROUND) return 1;
    // The last primary may be followed by an after handler, which does not count as shadowed, so
    // the type of the next link decides.
    if (type == MPRIMARY) return TypeOf(NextHandlerLink) == MPRIMARY;
    return 0;
}

void CallNextHandler(DATA_OBJECT *result)
{
    SetFalse(result);
    FlagEvaluationError(0);
    if (HaltFlag) return;
    if (!NextHandlerAvailable()) {
        WriteErrorHeader("MSGPASS", 1, 0);
        WriteToLogicalName(LN_WERROR, "Shadowed message-handlers not applicable in current context.\n");
        FlagEvaluationError(1);
        return;
    }
    bool overriding = CurrentCallExpression->value == OverrideNextHandlerFunction();
    // Called from a deffunction or method without arguments, the current
    // frame is not the handler's and has no active instance to pass on.
    if (ProcArgumentCount == 0) {
        ReportOutsideHandler(overriding ? "override-next-handler" : "call-next-handler");
        return;
    }
    // The new frame keeps ?self and replaces the other arguments with those of the call. Without
    // overriding, the shadowed handler runs in the current frame and sees the same arguments.
    if (overriding) {
        DATA_OBJECT *self = &ProcArguments[0];
        EXPRESSION receiver{};
        receiver.type = self->type;
        receiver.value = (self->type == MULTIFIELD) ? (void *)self : self->value;
        receiver.nextArg = CurrentCallExpression->argList;
        EnterProcedureFrame(&receiver, ArgumentChainLength(&receiver), ValueToString(CurrentMessageName),
                            "message", PrintCurrentHandlerOwner);
        if (EvaluationErrorFlag) {
            ReturnFlag = 0;
            return;
        }
    }
    {
        HandlerPosition position;
        if (TypeOf(CurrentHandlerLink) == MAROUND) {
            // From one around handler to the next a single step is enough; after the last, the
            // whole before, primary and after chain runs. A primary, in the branch below, steps to
            // the primary it shadows.
            if (TypeOf(NextHandlerLink) == MAROUND) AdvanceAndRun(result);
            else RunHandlerChain(result);
        } else {
            AdvanceAndRun(result);
        }
    }
    if (overriding) LeaveProcedureFrame();
    ReturnFlag = 0;
}

// Counted from 0, where 0 is ?self; n must lie below ProcArgumentCount.
DATA_OBJECT *CurrentFrameArgument(int n) { return &ProcArguments[n]; }

void DynamicHandlerGetSlot(DATA_OBJECT *result)
{
    SetFalse(result);
    INSTANCE_REC *instance;
    INSTANCE_SLOT_VALUE *slot = DynamicSlotArgument("dynamic-get", &instance);
    if ((slot == nullptr) || !DirectlyAccessible(slot->desc)) return;
    SlotValueToValueRecord(result, slot);
}

void DynamicHandlerPutSlot(DATA_OBJECT *result)
{
    SetFalse(result);
    INSTANCE_REC *instance;
    INSTANCE_SLOT_VALUE *slot = DynamicSlotArgument("dynamic-put", &instance);
    if (slot == nullptr) return;
    // Both permission checks come before the value expression is evaluated, so a refused write has
    // none of that expression's side effects.
    if (!WriteAllowed(slot->desc)) {
        ReportSlotWrite(instance, slot);
        return;
    }
    if (!DirectlyAccessible(slot->desc)) return;
    DATA_OBJECT value;
    // The value starts at the second argument, since the first names the slot. In
    // EvaluateSlotWriteReference the name is part of the reference, and the value starts at the
    // first.
    if (!EvaluateIntoSlotValue(slot->desc->multifieldSlot, CurrentCallExpression->argList->nextArg,
                               &value))
        return;
    // A value expression that deleted ?self took the slot with it.
    if (instance->garbage) {
        ReportInvalidInstanceAddress("dynamic-put");
        FlagEvaluationError(1);
        return;
    }
    if (!StoreSlotValue(instance, slot, &value, nullptr)) return;
    // The change may have cost the instance its logical support and so
    // deleted it, slots and all: the stored value is then the answer.
    if (instance->garbage) *result = value;
    else SlotValueToValueRecord(result, slot);
}

int EvaluateSlotReadReference(void *value, DATA_OBJECT *result)
{
    INSTANCE_REC *instance;
    INSTANCE_SLOT_VALUE *slot = FindSelfSlot(value, &instance);
    if (slot == nullptr) {
        SetFalse(result);
        return 0;
    }
    SlotValueToValueRecord(result, slot);
    return 1;
}

int EvaluateSlotWriteReference(void *value, DATA_OBJECT *result)
{
    INSTANCE_REC *instance;
    INSTANCE_SLOT_VALUE *slot = FindSelfSlot(value, &instance);
    if (slot == nullptr) {
        SetFalse(result);
        return 0;
    }
    if (slot->desc->initializeOnly && !SlotInitializationActive) {
        ReportSlotWrite(instance, slot);
        SetFalse(result);
        return 0;
    }
    if (!EvaluateIntoSlotValue(slot->desc->multifieldSlot, CurrentCallExpression->argList, result)) {
        SetFalse(result);
        FlagEvaluationError(1);
        return 0;
    }
    // A value expression that deleted ?self took the slot with it.
    if (instance->garbage) {
        uint32_t classId, slotId;
        DecodeSlotReference(value, &classId, &slotId);
        ReportStaleSelfSlot(slotId);
        SetFalse(result);
        return 0;
    }
    if (StoreSlotValue(instance, slot, result, nullptr)) {
        // If storing deleted the instance, its slot must not be read, and result keeps the value
        // evaluated above.
        if (!instance->garbage) SlotValueToValueRecord(result, slot);
        return 1;
    }
    SetFalse(result);
    FlagEvaluationError(1);
    return 0;
}

BITMAP_HN *SlotReferenceBitMap(uint32_t classId, uint32_t slotId)
{
    // Each id has two bytes and so must not exceed 65535. Class 300 and slot 5 give 44, 1, 5, 0,
    // and decoding gives 44 + 1 * 256 = 300 again.
    unsigned char bytes[4] = {(unsigned char)(classId & 0xFF), (unsigned char)((classId >> 8) & 0xFF),
                              (unsigned char)(slotId & 0xFF), (unsigned char)((slotId >> 8) & 0xFF)};
    return InternBitMap(bytes, 4);
}

// For a message print at depth 1 the line starts with "MSG >> print ED:1". The depth was already
// raised by SendContext, so nested sends show higher numbers.
void TraceMessage(const char *logicalName, const char *marker)
{
    WriteToLogicalName(logicalName, "MSG ");
    WriteToLogicalName(logicalName, marker);
    WriteToLogicalName(logicalName, " ");
    WriteToLogicalName(logicalName, ValueToString(CurrentMessageName));
    WriteToLogicalName(logicalName, " ED:");
    WriteInteger(logicalName, EvaluationDepth);
    PrintProcedureArguments(logicalName);
}

void TraceHandler(const char *logicalName, HANDLER_LINK *link, const char *marker)
{
    WriteToLogicalName(logicalName, "HND ");
    WriteToLogicalName(logicalName, marker);
    WriteToLogicalName(logicalName, " ");
    PrintHandlerDescription(logicalName, link->handler, 1);
    // The description ends its own line, so the depth starts a second one; the seven spaces match
    // the width of "HND >> ".
    WriteToLogicalName(logicalName, "       ED:");
    WriteInteger(logicalName, EvaluationDepth);
    PrintProcedureArguments(logicalName);
}

// Passed as a callback wherever a frame is opened or a body run. While a send's arguments are
// evaluated, the current link is still the sender's, so the sending handler is named, or nothing
// at top level.
void PrintCurrentHandlerOwner(void)
{
    HANDLER *handler = RunningHandler();
    if (handler == nullptr) return;
    WriteToLogicalName(LN_WERROR, "message-handler ");
    PrintHandlerDescription(LN_WERROR, handler, 1);
}
