// tmpltfun.cpp: modify and duplicate (their parsers, and the commands that
// assert a changed copy of a template fact, retracting the old one for
// modify), the dynamic constraint check of asserted template facts, and the
// multifield-into-single-slot error.
#include "tmpltfun.h"

#include <cstdio>
#include <cstring>

#include "argacces.h"
#include "commline.h"
#include "cstrccom.h"
#include "cstrnchk.h"
#include "extnfunc.h"
#include "factmngr.h"
#include "factcom.h"
#include "factrhs.h"
#include "multifld.h"
#include "pprint.h"
#include "prcdrpsr.h"
#include "reorder.h"
#include "prntutil.h"
#include "router.h"
#include "scanner.h"
#include "tmpltrhs.h"

namespace {

// Carries out modify and duplicate in stages and checks asserted facts against their slot
// constraints. The parser builds a fact designator followed by one node per changed slot, each
// holding its value expressions. For a rule, ResolveModifySlotNames can then replace slot names by
// zero-based positions; ApplySlotChange accepts either form at run time. ModifyOrDuplicateFact
// finds the fact, holds it and its template, has ChangedCopy evaluate the values into a new
// record, and asserts that record. Parse errors free the whole call, so nodes are linked into it
// as soon as they are made.
EXPRESSION *FailParse(EXPRESSION *call)
{
    FreeExpressionTree(call);
    return nullptr;
}

EXPRESSION *ParseModifyOrDuplicate(EXPRESSION *call, const char *logicalName, const char *functionName)
{
    AppendPrettyPrintText(" ");
    struct scanToken token;
    ScanToken(logicalName, &token);
    if ((token.type == SF_VARIABLE) || (token.type == GLOBAL_VARIABLE)) {
        call->argList = NewExpressionNode(token.type, token.value);
    } else if (token.type == INTEGER) {
        // A literal fact index is accepted only in a call typed at the top level; inside other
        // code the fact must come from a variable.
        if (!TopLevelCallBeingParsed()) {
            WriteErrorHeader("TMPLTFUN", 1, 1);
            WriteToLogicalName(LN_WERROR, "Fact-indexes can only be used by ");
            WriteToLogicalName(LN_WERROR, functionName);
            WriteToLogicalName(LN_WERROR, " as a top level command.\n");
            return FailParse(call);
        }
        call->argList = NewExpressionNode(INTEGER, token.value);
    } else {
        ReportRestrictionTypeError(functionName, 1);
        return FailParse(call);
    }

    EXPRESSION *last = call->argList;
    // Each round expects one parenthesised slot change, and a right parenthesis in its place ends
    // the call. A call with no changes at all is accepted.
    for (ScanToken(logicalName, &token); token.type != RIGHT_PAREN; ScanToken(logicalName, &token)) {
        // The scanner has already added this token to the pretty-print text, so it is taken back
        // and added again after a space.
        UndoPrettyPrintAppend();
        AppendPrettyPrintText(" ");
        AppendPrettyPrintText(token.printForm);
        bool opened = token.type == LEFT_PAREN;
        if (opened) ScanToken(logicalName, &token);
        // When the first token is not a left parenthesis no further token is read, and the same
        // error covers both cases.
        if (!opened || (token.type != SYMBOL)) {
            ReportSyntaxError("duplicate/modify function");
            return FailParse(call);
        }
        // Starts after the designator, and compares symbol addresses, to refuse a slot named
        // twice.
        for (EXPRESSION *earlier = call->argList->nextArg; earlier != nullptr; earlier = earlier->nextArg) {
            if (earlier->value == token.value) {
                ReportAlreadyParsed("slot ", ValueToString(token.value));
                return FailParse(call);
            }
        }
        EXPRESSION *change = NewExpressionNode(SYMBOL, token.value);
        // Linked before its values are parsed, so that FailParse also frees this node if they are
        // wrong.
        last->nextArg = change;
        last = change;
        int error;
        change->argList = ParseSlotValueList(logicalName, &token, 0, &error);
        if (error) return FailParse(call);
    }
    return call;
}

// The fact the designator names; null after an error.
struct factRecord *DesignatedFact(EXPRESSION *designator, const char *functionName)
{
    DATA_OBJECT value;
    if (ComputeExpressionValue(designator, &value)) return nullptr;
    // The address is returned even if the fact has been retracted; the caller must test its
    // garbage mark.
    if (value.type == FACT_ADDRESS) return static_cast<struct factRecord *>(value.value);
    // A negative index such as -1 fails this test and ends in the type error below, not in the
    // message for a missing fact.
    if ((value.type == INTEGER) && (ValueToLong(value.value) >= 0)) {
        // A missing fact is only reported: like retract's, the call fails
        // without halting the actions around it.
        struct factRecord *fact = FactWithIndex(ValueToLong(value.value));
        if (fact == nullptr) ReportFactIndexNotFound(ValueToLong(value.value));
        return fact;
    }
    ReportRestrictionTypeError(functionName, 1);
    FlagEvaluationError(1);
    return nullptr;
}

// Fills the fields that a slot change sets; false (after its
// message) when the new fact cannot be made.
bool ApplySlotChange(struct factRecord *copy, EXPRESSION *change)
{
    struct deftemplate *deftemplate = copy->deftemplate;
    // A resolved change already holds a zero-based position. A name gives a one-based position
    // less one, so the third slot becomes 2 and an unknown name becomes 0 - 1 = -1, for which
    // NthTemplateSlot returns null.
    int position = (change->type == INTEGER)
                       ? ValueToLong(change->value)
                       : TemplateSlotPosition(deftemplate, static_cast<SYMBOL_HN *>(change->value)) - 1;
    struct templateSlot *slot = NthTemplateSlot(deftemplate, position);
    if (slot == nullptr) {
        ReportInternalError("TMPLTCOM", 1);
        FlagEvaluationError(1);
        return false;
    }
    struct fieldEntry *field = &copy->fields->fields[position];
    // Cleared so that the flag returned for a multislot reflects this slot's values and nothing
    // earlier.
    FlagEvaluationError(0);
    if (slot->multislot) {
        DATA_OBJECT gathered;
        // The new block is gathered before the field's present one is freed, and stored before the
        // flag is tested, so it belongs to the copy whether or not evaluation failed.
        EvaluateIntoMultifield(&gathered, change->argList, 0);
        FreeMultifield(static_cast<struct multifieldBlock *>(field->value));
        field->value = gathered.value;
        return !EvaluationErrorFlag;
    }
    // A single-field slot needs exactly one expression: none and two are both refused here, before
    // anything is evaluated.
    if ((change->argList == nullptr) || (change->argList->nextArg != nullptr)) {
        ReportMultifieldIntoSingleSlot(slot, deftemplate);
        return false;
    }
    DATA_OBJECT value;
    if (ComputeExpressionValue(change->argList, &value)) return false;
    // One expression can still return a multifield, which shows only after evaluation, hence this
    // second test.
    if (value.type == MULTIFIELD) {
        ReportMultifieldIntoSingleSlot(slot, deftemplate);
        return false;
    }
    field->type = value.type;
    field->value = value.value;
    return true;
}

// Holds a fact's record and values, or lets them go: while the slot values
// are evaluated the fact may be retracted, and a clean-up inside them (in a
// loop) would then free what the copy shares with it.
void HoldFact(struct factRecord *fact, bool hold)
{
    // The fields are walked before the busy count changes; on release the record must still be
    // there while its values are let go. Calls with true and false have to come in pairs.
    for (int32_t i = 0; i < fact->fields->fieldCount; i++) {
        const struct fieldEntry &field = fact->fields->fields[i];
        if (hold) RetainAtom(field.type, field.value);
        else ReleaseAtom(field.type, field.value);
    }
    if (hold) IncrementFactBusyCount(fact);
    else DecrementFactBusyCount(fact);
}

// A copy of the old fact with the slot changes applied; null (after
// the message) when one of them fails.
struct factRecord *ChangedCopy(struct factRecord *old, EXPRESSION *changes)
{
    struct factRecord *copy = NewFactRecord(old->fields->fieldCount);
    copy->deftemplate = old->deftemplate;
    for (int32_t i = 0; i < old->fields->fieldCount; i++) {
        copy->fields->fields[i].type = old->fields->fields[i].type;
        // Multifields start as null instead of being shared, for two reasons: ApplySlotChange
        // frees the block in a field it replaces, which must not be the old fact's, and null marks
        // the fields that still need cloning. Other values are shared by pointer.
        copy->fields->fields[i].value =
            (old->fields->fields[i].type == MULTIFIELD) ? nullptr : old->fields->fields[i].value;
    }
    // Every value is evaluated before the old fact goes, so values may refer
    // to it; an error in any of them leaves the old fact as it was.
    bool applied = true;
    // Slot values can call functions with side effects, so clearing is held off while they run.
    // The hold is lifted before the failure test, so both outcomes undo it.
    HoldClearForFacts();
    // Stops at the first failing change; the values of later slots are then not evaluated.
    for (EXPRESSION *change = changes; applied && (change != nullptr);
         change = change->nextArg)
        applied = ApplySlotChange(copy, change);
    ReleaseClearForFacts();
    if (!applied) {
        FreeFactRecord(copy);
        FlagEvaluationError(1);
        return nullptr;
    }
    for (int32_t i = 0; i < old->fields->fieldCount; i++) {
        struct fieldEntry *field = &copy->fields->fields[i];
        // Still null means no change touched this multislot. It gets its own clone, so that the
        // old and new facts can be freed independently.
        if ((field->type == MULTIFIELD) && (field->value == nullptr))
            field->value = CloneMultifield(static_cast<struct multifieldBlock *>(old->fields->fields[i].value));
    }
    return copy;
}

void ModifyOrDuplicateFact(int retractOld, DATA_OBJECT *result)
{
    // FALSE is set first, so each early return below already has its result.
    result->type = SYMBOL;
    result->value = FalseAtom;
    const char *functionName = retractOld ? "modify" : "duplicate";
    EXPRESSION *designator = CurrentCallExpression->argList;
    struct factRecord *old = DesignatedFact(designator, functionName);
    // A retracted fact no longer holds its values.
    if ((old == nullptr) || old->garbage) return;
    struct deftemplate *deftemplate = old->deftemplate;
    // Implied and fuzzy templates have no slots to change, so the call returns FALSE without a
    // message.
    if (deftemplate->implied || (deftemplate->fuzzyLv != nullptr)) return;

    // The template is held too: a slot value that retracts the old fact
    // leaves it without facts, and one that then deletes it would leave
    // the copy on freed slots.
    HoldFact(old, true);
    RetainDeftemplate(deftemplate);
    struct factRecord *fact = ChangedCopy(old, designator->nextArg);
    if (fact != nullptr) {
        // Retraction waits until the copy is complete, so a failed slot value costs nothing, and
        // comes before the assertion, so old and new do not stand side by side.
        if (retractOld) RetractFactRecord(old);
        // The returned pointer replaces the copy's and may be null, in which case the result stays
        // FALSE.
        fact = AssertFactRecord(fact);
    }
    // Both holds are undone on success and on failure alike, before the early return below.
    ReleaseDeftemplate(deftemplate);
    HoldFact(old, false);
    if (fact == nullptr) return;
    result->type = FACT_ADDRESS;
    result->value = fact;
    result->begin = 0;
    // The range is inclusive: a fact of three fields gives 0 to 2.
    result->end = fact->fields->fieldCount - 1;
}

} // namespace

void ModifyCommand(DATA_OBJECT *result) { ModifyOrDuplicateFact(1, result); }

void DuplicateCommand(DATA_OBJECT *result) { ModifyOrDuplicateFact(0, result); }

EXPRESSION *ParseModifyCall(EXPRESSION *call, const char *logicalName)
{
    return ParseModifyOrDuplicate(call, logicalName, "modify");
}

EXPRESSION *ParseDuplicateCall(EXPRESSION *call, const char *logicalName)
{
    return ParseModifyOrDuplicate(call, logicalName, "duplicate");
}

// Finds the relation name of the pattern that binds the variable, or null when the conditions do
// not fix it to one name. The first pattern bound to the variable decides, and later ones are not
// tried.
SYMBOL_HN *TemplateOfFactVariable(SYMBOL_HN *variable, struct ruleLhsNode *lhs)
{
    for (struct ruleLhsNode *ce = lhs; ce != nullptr; ce = ce->bottom) {
        // The conditions of an and (a logical one among them) stand below it.
        if (ce->kind == AND_CE) {
            // A null from the nested conditions just means the search goes on with the next
            // condition at this level.
            SYMBOL_HN *found = TemplateOfFactVariable(variable, ce->right);
            if (found != nullptr) return found;
            continue;
        }
        if ((ce->kind != PATTERN_CE) || (ce->value != variable)) continue;
        struct ruleLhsNode *first = ce->right;
        if ((first == nullptr) || (first->kind != SF_WILDCARD)) return nullptr;
        struct ruleLhsNode *term = first->bottom;
        // Accepts only a first field that is one plain symbol. A first field like car gives car,
        // while ~car, car|bus or a variable leaves the template open and gives null.
        if ((term == nullptr) || (term->bottom != nullptr) || (term->right != nullptr) || (term->kind != SYMBOL) ||
            term->negated)
            return nullptr;
        return static_cast<SYMBOL_HN *>(term->value);
    }
    return nullptr;
}

// Returns 0 only after an error message. 1 means either that the slots were resolved or that the
// template cannot be known yet; in the latter case the names stay and ApplySlotChange looks them
// up at run time.
int ResolveModifySlotNames(EXPRESSION *call, const char *functionName, struct ruleLhsNode *lhs)
{
    EXPRESSION *designator = call->argList;
    if ((designator == nullptr) || (designator->type != SF_VARIABLE)) return 1;
    // A variable that the actions bind anew may hold a fact of another
    // template when the call runs: its slots are then found by name there.
    if (BindNameIndex(static_cast<SYMBOL_HN *>(designator->value)) != 0) return 1;
    SYMBOL_HN *relation = TemplateOfFactVariable(static_cast<SYMBOL_HN *>(designator->value), lhs);
    if (relation == nullptr) return 1;
    auto *deftemplate = static_cast<struct deftemplate *>(
        ResolveConstructReference(DeftemplateConstruct, ValueToString(relation), 0));
    if ((deftemplate == nullptr) || deftemplate->implied) return 1;

    // Each node must still hold a slot name here, so a call whose slots have been resolved must
    // not be passed in again.
    for (EXPRESSION *change = designator->nextArg; change != nullptr;
         change = change->nextArg) {
        int position;
        struct templateSlot *slot =
            FindTemplateSlot(deftemplate, static_cast<SYMBOL_HN *>(change->value), &position);
        if (slot == nullptr) {
            ReportInvalidSlot(ValueToString(change->value), DeftemplateName(deftemplate));
            return 0;
        }
        EXPRESSION *values = change->argList;
        // Applies ApplySlotChange's single-value rule early, as far as it can be told from the
        // expression alone.
        if (!slot->multislot &&
            ((values == nullptr) || (values->nextArg != nullptr) || ValueYieldsMultifield(values))) {
            ReportSingleFieldSlotViolation(ValueToString(slot->slotName));
            return 0;
        }
        if (!CheckLiteralSlotValues(values, slot, functionName)) return 0;
        change->type = INTEGER;
        // FindTemplateSlot counts from one and NthTemplateSlot from zero, so the third slot is
        // stored as 2. The INTEGER type tells ApplySlotChange to skip the name look-up.
        change->value = InternInteger(position - 1);
    }
    return 1;
}

void SetupModifyDuplicate(void)
{
    RegisterRestrictedFunction("modify", 'u', NELKO_FN(ModifyCommand), "ModifyCommand", nullptr);
    RegisterRestrictedFunction("duplicate", 'u', NELKO_FN(DuplicateCommand), "DuplicateCommand", nullptr);
    // Parsers and flags are attached by function name, so both functions must be registered first.
    AttachFunctionParser("modify", ParseModifyCall);
    AttachFunctionParser("duplicate", ParseDuplicateCall);
    SetFunctionExpansionFlags("modify", 0, 0);
    SetFunctionExpansionFlags("duplicate", 0, 0);
}

// Counts from zero: 0 gives the first slot, while a negative number or one past the end gives
// null.
struct templateSlot *NthTemplateSlot(struct deftemplate *deftemplate, int n)
{
    if (n < 0) return nullptr;
    struct templateSlot *slot = deftemplate->slotList;
    for (; (slot != nullptr) && (n > 0); n--) slot = slot->next;
    return slot;
}

// Counts from one and turns FindTemplateSlot's -1 for a missing slot into 0, so the result can be
// tested as true or false.
int TemplateSlotPosition(struct deftemplate *deftemplate, SYMBOL_HN *slotName)
{
    int position;
    return (FindTemplateSlot(deftemplate, slotName, &position) == nullptr) ? 0 : position;
}

// Either pointer may be null and is then shown as unknown. The evaluation error flag is set here,
// so callers only need to return.
void ReportMultifieldIntoSingleSlot(struct templateSlot *slot, struct deftemplate *deftemplate)
{
    WriteErrorHeader("TMPLTFUN", 2, 1);
    WriteToLogicalName(LN_WERROR, "Attempted to assert a multifield value \n");
    WriteToLogicalName(LN_WERROR, "into the single field slot ");
    WriteToLogicalName(LN_WERROR, (slot == nullptr) ? "<<unknown>>" : ValueToString(slot->slotName));
    WriteToLogicalName(LN_WERROR, " of deftemplate ");
    WriteToLogicalName(LN_WERROR, (deftemplate == nullptr) ? "<<unknown>>" : DeftemplateName(deftemplate));
    WriteToLogicalName(LN_WERROR, ".\n");
    FlagEvaluationError(1);
}

void CheckFactSlotConstraints(struct factRecord *fact)
{
    struct deftemplate *deftemplate = fact->deftemplate;
    // Implied templates have no slot list to check against, so their facts are passed over.
    if (!DynamicCheckingEnabled() || (deftemplate == nullptr) || deftemplate->implied) return;
    int32_t i = 0;
    for (struct templateSlot *slot = deftemplate->slotList; slot != nullptr; slot = slot->next, i++) {
        DATA_OBJECT value;
        value.type = fact->fields->fields[i].type;
        value.value = fact->fields->fields[i].value;
        if (slot->multislot) {
            value.begin = 0;
            // An inclusive end: two values give 1, and an empty multislot gives -1.
            value.end = static_cast<struct multifieldBlock *>(value.value)->fieldCount - 1;
        }
        int violation = CheckValueConstraints(&value, slot->constraints);
        if (violation == NO_VIOLATION) continue;
        char place[40];
        // The index is padded on the right to five places, so 12 is followed by three blanks and
        // the fixed one. Even a 20-character number fits the buffer: 7 + 20 + 1 and the terminator
        // make 29.
        std::snprintf(place, sizeof(place), "fact f-%-5ld ", (long)fact->factIndex);
        WriteErrorHeader("CSTRNCHK", 1, 1);
        WriteToLogicalName(LN_WERROR, "Slot value ");
        WriteValue(LN_WERROR, &value);
        WriteToLogicalName(LN_WERROR, " ");
        ReportConstraintViolation(nullptr, place, 0, 0, ValueToString(slot->slotName), 0, violation,
                                  slot->constraints, 1);
        // The first violation stops both the check and the running program; the fact itself is not
        // changed or removed here.
        SetHaltFlag(1);
        return;
    }
}
