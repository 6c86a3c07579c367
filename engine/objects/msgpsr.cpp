// msgpsr.cpp: the defmessage-handler construct: heading, handler type and
// comment, the parameter list with ?self first, the body with ?self:slot
// reads and writes compiled into direct slot references, the install in the
// class (replacing a handler of the same message and type), and the slot
// accessors get-<slot> and put-<slot> of new classes (errors MSGPSR).
#include "msgpsr.h"

#include <cstring>
#include <string>

#include "bload.h"
#include "classcom.h"
#include "classini.h"
#include "constrct.h"
#include "constrnt.h"
#include "cstrcpsr.h"
#include "cstrnchk.h"
#include "exprnpsr.h"
#include "insfun.h"
#include "memalloc.h"
#include "msgcom.h"
#include "msgfun.h"
#include "msgpass.h"
#include "pprint.h"
#include "prccode.h"
#include "prntutil.h"
#include "router.h"
#include "scanner.h"

namespace {

void ReportParserError(int number, const char *text)
{
    WriteErrorHeader("MSGPSR", number, 0);
    WriteToLogicalName(LN_WERROR, text);
}

// The text after "self:" of a variable name, or null when the name is no
// slot reference.
const char *SlotReferenceText(const char *name)
{
    // Once the first four characters match, name[4] is at worst the terminator, so the read stays
    // inside the string. "self" alone is no reference; "self:" gives an empty text, which
    // ReadSlotReferenceToken turns down.
    if ((std::strncmp(name, "self", 4) != 0) || (name[4] != ':')) return nullptr;
    return name + 5;
}

// Reads the one token that follows "self:"; false for nothing at all.
bool ReadSlotReferenceToken(const char *text, struct scanToken *token)
{
    static const char *const Source = "hnd-var";
    if (!BeginStringInput(Source, text, 0)) return false;
    // Saving is switched off for the scan, or the slot name would be added a second time to the
    // handler text being collected.
    int saving = GetPrettyPrintSaving();
    SetPrettyPrintSaving(0);
    ScanToken(Source, token);
    SetPrettyPrintSaving(saving);
    EndStringInput(Source);
    return token->type != END_OF_INPUT;
}

// Returns the descriptor when the handler's class may use the slot this way, or null after
// printing the error. The checks go from existence to visibility and, for writes, on to read-only
// state and value constraints; values is looked at for writes alone, so the read path passes null.
SLOT_DESC *CheckSelfSlotReference(DEFCLASS *cls, struct scanToken *token, bool write,
                                  EXPRESSION *values)
{
    if (token->type != SYMBOL) {
        ReportParserError(7, "Illegal value for ?self reference.\n");
        return nullptr;
    }
    int32_t index = SlotTemplateIndex(cls, (SYMBOL_HN *)token->value);
    if (index == -1) {
        WriteErrorHeader("MSGPSR", 6, 0);
        WriteToLogicalName(LN_WERROR, "No such slot ");
        WriteToLogicalName(LN_WERROR, ValueToString(token->value));
        WriteToLogicalName(LN_WERROR, " in class ");
        WriteToLogicalName(LN_WERROR, ValueToString(cls->header.name));
        WriteToLogicalName(LN_WERROR, " for ?self reference.\n");
        return nullptr;
    }
    SLOT_DESC *desc = cls->slotTemplate[index];
    // The owner must be cls itself, not an ancestor: a handler of B that names a non-public slot B
    // inherits from A finds ownerClass A and is refused.
    if (!desc->publicSlot && (desc->ownerClass != cls)) {
        ReportPrivateSlotAccess(desc, cls);
        return nullptr;
    }
    if (!write) return desc;
    if (desc->readOnly && !desc->initializeOnly) {
        ReportSlotWriteDenied(ValueToString(desc->slotName->name), 0, cls);
        return nullptr;
    }
    if (StaticCheckingEnabled()) {
        int violation = CheckArgumentChainConstraints(values, desc->constraint);
        if (violation != NO_VIOLATION) {
            WriteErrorHeader("CSTRNCHK", 1, 1);
            WriteToLogicalName(LN_WERROR, "Expression for ");
            WriteSlotDescription(LN_WERROR, desc, nullptr, "direct slot write");
            ReportConstraintViolation(nullptr, nullptr, 0, 0, nullptr, 0, violation, desc->constraint, 0);
            return nullptr;
        }
    }
    return desc;
}

// The node stores ids, not the descriptor's address, and names the class that defines the slot:
// for a slot B inherits from A the bit map holds A's class id.
void MakeSlotReferenceNode(EXPRESSION *node, int type, SLOT_DESC *desc)
{
    node->type = (unsigned short)type;
    node->value = SlotReferenceBitMap(desc->ownerClass->classId, desc->slotName->slotId);
}

// Turns ?self:slot (or $?self:slot) into a slot read.
int ReplaceSlotReadReference(EXPRESSION *node, void *context)
{
    // Result 0 leaves the node as it was, 1 means it was replaced in place, -1 that an error has
    // been printed; ReplaceSlotWriteReference uses the same codes. ParseProcedureBody is given
    // both, with the class as their context.
    if ((node->type != SF_VARIABLE) && (node->type != MF_VARIABLE)) return 0;
    const char *text = SlotReferenceText(ValueToString(node->value));
    struct scanToken token;
    if ((text == nullptr) || !ReadSlotReferenceToken(text, &token)) return 0;
    SLOT_DESC *desc = CheckSelfSlotReference((DEFCLASS *)context, &token, false, nullptr);
    if (desc == nullptr) return -1;
    MakeSlotReferenceNode(node, HANDLER_GET, desc);
    return 1;
}

// Turns (bind ?self:slot value...) into a slot write.
int ReplaceSlotWriteReference(EXPRESSION *bind, void *context)
{
    EXPRESSION *variable = bind->argList;
    const char *name = ValueToString(variable->value);
    if (std::strcmp(name, "self") == 0) {
        ReportParserError(5, "Active instance parameter cannot be changed.\n");
        return -1;
    }
    const char *text = SlotReferenceText(name);
    struct scanToken token;
    if ((text == nullptr) || !ReadSlotReferenceToken(text, &token)) return 0;
    SLOT_DESC *desc = CheckSelfSlotReference((DEFCLASS *)context, &token, true, variable->nextArg);
    if (desc == nullptr) return -1;
    // The bind node itself becomes the write and its arguments the bare values: (bind ?self:x 1 2)
    // ends as a HANDLER_PUT node over 1 and 2. The variable is cut off from the values before it
    // is freed, or they would be freed with it.
    MakeSlotReferenceNode(bind, HANDLER_PUT, desc);
    bind->argList = variable->nextArg;
    variable->nextArg = nullptr;
    FreeExpressionTree(variable);
    return 1;
}

// Nonzero refuses the name. A parameter called self:x could not be reached in the body, where
// ReplaceSlotReadReference takes ?self:x for the slot.
int CheckHandlerParameterName(SYMBOL_HN *name)
{
    if (SlotReferenceText(ValueToString(name)) == nullptr) return 0;
    ReportParserError(4, "Illegal slot reference in parameter list.\n");
    return 1;
}

// Handlers cannot be attached to the classes of instance addresses and names
// nor to INSTANCE, the superclass of both.
bool HandlersRefused(DEFCLASS *cls)
{
    DEFCLASS *name = PrimitiveTypeClasses[INSTANCE_NAME];
    DEFCLASS *address = PrimitiveTypeClasses[INSTANCE_ADDRESS];
    if ((cls == name) || (cls == address)) return true;
    // The count is tested before classArray[0] is read because the array is null when the count is
    // 0.
    return (name != nullptr) && (name->directSuperclassList.classCount != 0) &&
           (cls == name->directSuperclassList.classArray[0]);
}

// The text starts at the class name, since ParseHandlerConstruct expects "(defmessage-handler" to
// have been read already and adds it to the pretty-print text itself. The parser's result is not
// passed on.
void ParseAccessorText(const char *text)
{
    static const char *const Source = "*** Default Public Handlers ***";
    if (!BeginStringInput(Source, text, 0)) return;
    ParseHandlerConstruct(Source);
    DiscardPrettyPrintBuffer();
    EndStringInput(Source);
}

} // namespace

// Reads one handler from after the construct keyword and installs it; 0 on success, 1 after an
// error. The function itself leaves the class alone until the body and the closing parenthesis
// have been accepted, so a redefinition that fails to parse does not replace the old handler.
int ParseHandlerConstruct(const char *logicalName)
{
    SetPrettyPrintSaving(1);
    ClearPrettyPrintText();
    SetPrettyPrintIndent(3);
    AppendPrettyPrintText("(defmessage-handler ");
    if (BinaryImageLoaded()) {
        PrintBinaryLoadInEffectError("defmessage-handler");
        return 1;
    }
    struct scanToken token;
    SYMBOL_HN *className = ParseConstructHeading(logicalName, &token, "defmessage-handler", nullptr,
                                                 nullptr, "~", 1, 0, 1);
    if (className == nullptr) return 1;
    DEFCLASS *cls = LookupDefclass(ValueToString(className));
    if (cls == nullptr) {
        ReportParserError(1, "A class must be defined before its message-handlers.\n");
        return 1;
    }
    if (HandlersRefused(cls)) {
        WriteErrorHeader("MSGPSR", 8, 0);
        WriteToLogicalName(LN_WERROR, "Message-handlers cannot be attached to the class ");
        WriteToLogicalName(LN_WERROR, ValueToString(cls->header.name));
        WriteToLogicalName(LN_WERROR, ".\n");
        return 1;
    }
    // Handler links point at handlers stored by value in the class, and a redefinition frees the
    // old actionBody, so no handler of the class may be in use.
    if (AnyHandlerBusy(cls)) {
        ReportParserError(2, "Cannot (re)define message-handlers during execution of \n"
                             "  other message-handlers for the same class.\n");
        return 1;
    }
    if (token.type != SYMBOL) {
        ReportSyntaxError("defmessage-handler");
        return 1;
    }
    auto *message = (SYMBOL_HN *)token.value;
    UndoPrettyPrintAppend();
    AppendPrettyPrintText(" ");
    AppendPrettyPrintText(ValueToString(message));
    AppendPrettyPrintText(" ");

    // Without a type the handler is primary. A type and then a comment may follow the message
    // name, as in print after "note" (?x); a type behind the comment is not looked for.
    int type = MPRIMARY;
    ScanToken(logicalName, &token);
    if (token.type != LEFT_PAREN) {
        AppendPrettyPrintText(" ");
        if (token.type == STRING) {
            AppendPrettyPrintText(" ");
            ScanToken(logicalName, &token);
        } else if (token.type == SYMBOL) {
            type = HandlerTypeCode("defmessage-handler", ValueToString(token.value));
            if (type == MERROR) return 1;
            ScanToken(logicalName, &token);
            if (token.type == STRING) {
                AppendPrettyPrintText(" ");
                ScanToken(logicalName, &token);
            }
        } else {
            ReportSyntaxError("defmessage-handler");
            return 1;
        }
    }
    UndoPrettyPrintAppend();
    UndoPrettyPrintAppend();
    PrettyPrintNewLine();
    AppendPrettyPrintText(token.printForm);

    HANDLER *existing = FindHandlerByType(cls, message, type);
    if (EchoWhileLoading() && CompilationsWatched()) {
        WriteToLogicalName(LN_WDIALOG, "   Handler ");
        WriteToLogicalName(LN_WDIALOG, ValueToString(message));
        WriteToLogicalName(LN_WDIALOG, " ");
        WriteToLogicalName(LN_WDIALOG, HandlerTypeNames[type]);
        WriteToLogicalName(LN_WDIALOG, (existing == nullptr) ? " defined.\n" : " redefined.\n");
    }
    if ((existing != nullptr) && existing->systemHandler) {
        ReportSystemHandlerChange();
        return 1;
    }

    SYMBOL_HN *wildcard;
    int minimum, maximum, error;
    // The list starts with the SelfAtom node, which makes ?self parameter 0, the place where
    // CurrentFrameArgument gives the active instance.
    EXPRESSION *parameters = ParseParameterList(logicalName, &token, NewExpressionNode(SYMBOL, SelfAtom),
                                                &wildcard, &minimum, &maximum, &error,
                                                CheckHandlerParameterName);
    if (error) return 1;

    PrettyPrintNewLine();
    // Set for the body alone and cleared before the error exits below, so that a failed handler
    // does not leave it on.
    ReturnAllowed = 1;
    int localCount = 0;
    EXPRESSION *body =
        ParseProcedureBody("message-handler", logicalName, &token, parameters, wildcard,
                           ReplaceSlotReadReference, ReplaceSlotWriteReference, &localCount, cls);
    ReturnAllowed = 0;
    if (body == nullptr) {
        FreeExpressionTree(parameters);
        return 1;
    }
    if (token.type != RIGHT_PAREN) {
        ReportSyntaxError("defmessage-handler");
        FreeExpressionTree(parameters);
        FreePackedExpression(body);
        return 1;
    }
    UndoPrettyPrintAppend();
    UndoPrettyPrintAppend();
    AppendPrettyPrintText(token.printForm);
    AppendPrettyPrintText("\n");

    // A fuzzy modifier run while the body was read may have added or removed
    // handlers of the class: the handler is looked up again.
    existing = FindHandlerByType(cls, message, type);
    HANDLER *handler = existing;
    if (handler != nullptr) {
        // A replaced handler keeps its place in the class and its trace flag, while body, argument
        // counts and text are exchanged. The atoms are released first, while the packed expression
        // can still be walked.
        ReleaseExpressionAtoms(handler->actionBody);
        FreePackedExpression(handler->actionBody);
        if (handler->prettyForm != nullptr)
            ReturnPoolBlockLong(handler->prettyForm, std::strlen(handler->prettyForm) + 1);
    } else {
        handler = InsertHandler(cls, message, type);
        // A handler holds one count on its message name; a replaced one already has it.
        message->count++;
    }
    FreeExpressionTree(parameters);
    handler->minArgCount = (short)minimum;
    handler->maxArgCount = (short)maximum;
    handler->localCount = (short)localCount;
    handler->actionBody = body;
    RetainExpressionAtoms(body);
    handler->prettyForm = GetMemoryConservation() ? nullptr : DuplicatePrettyPrintText();
    return 0;
}

// Builds handler source and runs it through ParseHandlerConstruct, which finds the class by name
// and the slot in its slotTemplate, so both must be in place before the call. With echo off no
// definition lines appear, and with conservation on prettyForm is null; both settings are put back
// at the end.
void CreateSlotAccessors(SLOT_DESC *slot)
{
    if (!slot->readAccessor && !slot->writeAccessor) return;
    const char *className = ValueToString(slot->ownerClass->header.name);
    const char *slotName = ValueToString(slot->slotName->name);
    int echo = EchoWhileLoading();
    SetEchoWhileLoading(0);
    int conserving = SetMemoryConservation(1);
    if (slot->readAccessor) {
        std::string text = std::string(className) + " get-" + slotName + " () ?self:" + slotName + ")";
        ParseAccessorText(text.c_str());
    }
    if (slot->writeAccessor) {
        // For a multifield slot wheels of class CAR the text is: CAR put-wheels ($?value) (bind
        // ?self:wheels ?value)). The last parenthesis closes the construct, whose opening is not
        // in the text.
        std::string text = std::string(className) + " put-" + slotName + " (" +
                           (slot->multifieldSlot ? "$?" : "?") + "value) (bind ?self:" + slotName +
                           " ?value))";
        ParseAccessorText(text.c_str());
    }
    SetEchoWhileLoading(echo);
    SetMemoryConservation(conserving);
}

void ReportSystemHandlerChange(void)
{
    WriteErrorHeader("MSGPSR", 3, 0);
    WriteToLogicalName(LN_WERROR, "System message-handlers may not be modified.\n");
}
