// tmpltrhs.cpp: the slots of a template fact written literally: slot
// clauses (name value...) read in any order, checked against the slots' constraints,
// then put in template order with the defaults of omitted slots.
#include "tmpltrhs.h"

#include "cstrnchk.h"
#include "default.h"
#include "extnfunc.h"
#include "factbld.h"
#include "factrhs.h"
#include "multifld.h"
#include "pprint.h"
#include "prntutil.h"
#include "router.h"

namespace {

// Frees what has been built so far, sets the error flag and gives null, so a caller can abandon
// its work in one return statement. The tree passed in must not be used afterwards.
EXPRESSION *Fail(int *error, EXPRESSION *parsed)
{
    FreeExpressionTree(parsed);
    *error = 1;
    return nullptr;
}

// Compares symbol pointers, not text: each clause node holds the slotName pointer of the template
// slot it was written for.
EXPRESSION *FindParsedSlot(EXPRESSION *parsed, SYMBOL_HN *name)
{
    for (; parsed != nullptr; parsed = parsed->nextArg) {
        if (parsed->value == name) return parsed;
    }
    return nullptr;
}

// Reads "(" and the slot name after a blank; the slot, or null after an error.
struct templateSlot *ReadSlotLabel(const char *logicalName, struct scanToken *token,
                                   struct deftemplate *deftemplate)
{
    // The token just read is already in the pretty-print text, so it is taken back and appended
    // again after a blank.
    UndoPrettyPrintAppend();
    AppendPrettyPrintText(" ");
    AppendPrettyPrintText(token->printForm);
    bool opened = token->type == LEFT_PAREN;
    if (opened) ScanToken(logicalName, token);
    if (!opened || (token->type != SYMBOL)) {
        ReportSyntaxError("deftemplate pattern");
        return nullptr;
    }
    struct templateSlot *slot = FindTemplateSlot(deftemplate, static_cast<SYMBOL_HN *>(token->value), nullptr);
    if (slot == nullptr) ReportInvalidSlot(ValueToString(token->value), DeftemplateName(deftemplate));
    return slot;
}

// The values written for one slot through its ")"; *error after an error.
EXPRESSION *ReadSlotValues(const char *logicalName, struct scanToken *token, struct templateSlot *slot,
                           int constantsOnly, int *error)
{
    int printError;
    const char *name = ValueToString(slot->slotName);
    // A multislot accepts no values, one or many, so the exactly-one checks below apply to
    // single-field slots only.
    if (slot->multislot) return ParseSlotValueList(logicalName, token, constantsOnly, error);

    AppendPrettyPrintText(" ");
    EXPRESSION *value = ParseAssertArgument(logicalName, token, error, RIGHT_PAREN, constantsOnly, &printError);
    if (*error) {
        // printError tells whether the syntax message still has to be written here.
        if (printError) ReportSyntaxError("deftemplate pattern");
        return Fail(error, nullptr);
    }
    // A null value without an error means the clause closed at once, as in (x). The null test must
    // come first, because ValueYieldsMultifield reads the node.
    if ((value == nullptr) || ValueYieldsMultifield(value)) {
        ReportSingleFieldSlotViolation(name);
        return Fail(error, value);
    }
    // Exactly one value is allowed, so (x 1 2) is refused when 2 is scanned where the ")" belongs.
    ScanToken(logicalName, token);
    if (token->type != RIGHT_PAREN) {
        ReportSingleFieldSlotViolation(name);
        return Fail(error, value);
    }
    return value;
}

// The default of a slot as expressions: constants of a derived default.
EXPRESSION *DerivedDefault(struct templateSlot *slot)
{
    DATA_OBJECT value;
    DefaultFromConstraint(slot->constraints, &value, slot->multislot);
    if (value.type != MULTIFIELD) return NewExpressionNode(value.type, value.value);
    auto *fields = static_cast<struct multifieldBlock *>(value.value);
    EXPRESSION *first = nullptr, *last = nullptr;
    // Both bounds are inclusive: begin 0 and end 2 give three nodes, while an end below begin
    // gives none and a null result.
    for (int32_t i = value.begin; i <= value.end; i++) {
        EXPRESSION *node = NewExpressionNode(fields->fields[i].type, fields->fields[i].value);
        if (last == nullptr) first = node;
        else last->nextArg = node;
        last = node;
    }
    return first;
}

// The value expressions of one slot in the fact; null with *error set when
// a required value is missing.
EXPRESSION *SlotValueOrDefault(struct templateSlot *slot, EXPRESSION *parsed, int *error)
{
    EXPRESSION *values;
    EXPRESSION *given = FindParsedSlot(parsed, slot->slotName);
    if (given != nullptr) {
        values = given->argList;
        // Moves the values out of the clause; otherwise freeing the parsed clauses later would
        // also free the expressions now placed in the fact.
        given->argList = nullptr;
    } else if (slot->noDefault) {
        WriteErrorHeader("TMPLTRHS", 1, 1);
        WriteToLogicalName(LN_WERROR, "Slot ");
        WriteToLogicalName(LN_WERROR, ValueToString(slot->slotName));
        WriteToLogicalName(LN_WERROR, " requires a value because of its (default ?NONE) attribute.\n");
        *error = 1;
        return nullptr;
    } else if (slot->defaultPresent || slot->defaultDynamic) {
        // Copied because the template keeps its own default list, while the fact's expressions are
        // freed separately.
        values = DuplicateExpression(slot->defaultList);
    } else {
        values = DerivedDefault(slot);
    }
    // The gathering call holds all values of a multislot in one node, so the slot takes one place
    // in the fact's argument list even with no values.
    if (!slot->multislot) return values;
    EXPRESSION *gather = NewFactGatheringCall();
    gather->argList = values;
    return gather;
}

// Walks the template's slots, not the written clauses, so position in the result identifies the
// slot. With slots a, b, c and the clauses (c 3) (a 1), the result is 1, the default of b, 3. On
// an error only the ordered list is freed here; the clauses stay with the caller.
EXPRESSION *OrderSlotValues(struct deftemplate *deftemplate, EXPRESSION *parsed, int *error)
{
    EXPRESSION *first = nullptr, *last = nullptr;
    for (struct templateSlot *slot = deftemplate->slotList; slot != nullptr; slot = slot->next) {
        EXPRESSION *value = SlotValueOrDefault(slot, parsed, error);
        if (*error) return Fail(error, first);
        if (last == nullptr) first = value;
        else last->nextArg = value;
        last = value;
    }
    return first;
}

} // namespace

// Collects the clauses in written order first, since omitted slots are known only once endType is
// reached, then has OrderSlotValues build the final list. Each pass leaves the token on the
// clause's ")", and the loop's next scan moves beyond it.
EXPRESSION *ParseTemplateFactSlots(const char *logicalName, struct scanToken *token, int *error, int endType,
                                   int constantsOnly, struct deftemplate *deftemplate)
{
    *error = 0;
    EXPRESSION *parsed = nullptr, *last = nullptr;
    for (ScanToken(logicalName, token); token->type != endType; ScanToken(logicalName, token)) {
        struct templateSlot *slot = ReadSlotLabel(logicalName, token, deftemplate);
        if (slot == nullptr) return Fail(error, parsed);
        // Repeats are refused before their values are read; FindParsedSlot would otherwise find
        // only the first clause.
        if (FindParsedSlot(parsed, slot->slotName) != nullptr) {
            ReportAlreadyParsed("slot ", ValueToString(slot->slotName));
            return Fail(error, parsed);
        }
        EXPRESSION *values = ReadSlotValues(logicalName, token, slot, constantsOnly, error);
        if (*error) return Fail(error, parsed);
        if (!CheckLiteralSlotValues(values, slot, "assert")) {
            // The values are not yet attached to a clause, so freeing parsed would miss them.
            FreeExpressionTree(values);
            return Fail(error, parsed);
        }
        // A clause is a symbol node with its values under argList; nextArg links it to the next
        // clause.
        EXPRESSION *clause = NewExpressionNode(SYMBOL, slot->slotName);
        clause->argList = values;
        if (last == nullptr) parsed = clause;
        else last->nextArg = clause;
        last = clause;
    }
    EXPRESSION *ordered = OrderSlotValues(deftemplate, parsed, error);
    // Needed after success and failure alike: it frees the clause nodes and any values not moved
    // into the ordered list.
    FreeExpressionTree(parsed);
    return ordered;
}

// An empty clause also gives null, so callers must test *error, not the result.
EXPRESSION *ParseSlotValueList(const char *logicalName, struct scanToken *token, int constantsOnly, int *error)
{
    EXPRESSION *first = nullptr, *last = nullptr;
    for (;;) {
        AppendPrettyPrintText(" ");
        int printError;
        EXPRESSION *value = ParseAssertArgument(logicalName, token, error, RIGHT_PAREN, constantsOnly, &printError);
        if (*error) {
            if (printError) ReportSyntaxError("deftemplate pattern");
            return Fail(error, first);
        }
        if (value == nullptr) break;
        if (last == nullptr) first = value;
        else last->nextArg = value;
        last = value;
    }
    // Takes back the ")" and the blank put before it, so the text reads (x 1) and not (x 1 ).
    UndoPrettyPrintAppend();
    UndoPrettyPrintAppend();
    AppendPrettyPrintText(")");
    return first;
}

// Judges by the node's type or the function's declared return type, without evaluating anything.
int ValueYieldsMultifield(EXPRESSION *value)
{
    if ((value->type == MF_VARIABLE) || (value->type == MF_GLOBAL_VARIABLE)) return 1;
    return (value->type == FUNCTION_CALL) &&
           (static_cast<struct FunctionDefinition *>(value->value)->returnValueType == 'm');
}

// With static checking off, values are accepted unexamined. They are never freed here, so after a
// 0 the caller must do it.
int CheckLiteralSlotValues(EXPRESSION *values, struct templateSlot *slot, const char *functionName)
{
    if (!StaticCheckingEnabled()) return 1;
    int violation = CheckArgumentChainConstraints(values, slot->constraints);
    if (violation == NO_VIOLATION) return 1;
    // Cardinality concerns the number of values together, hence the plural wording; other
    // violations are reported as one value's.
    ReportConstraintViolation((violation == CARDINALITY_VIOLATION) ? "Literal slot values" : "A literal slot value",
                              functionName, 1, 0, ValueToString(slot->slotName), 0, violation, slot->constraints,
                              1);
    return 0;
}
