// rulecstr.cpp: the constraint narrowing of rule conditions: the records of
// a field's alternatives, the field count a multifield slot's items add up
// to, the variable lists of calls, and the argument types the actions ask
// of LHS variables.
#include "rulecstr.h"

#include "cstrnchk.h"
#include "cstrnops.h"
#include "cstrnutl.h"
#include "evaluatn.h"
#include "expressn.h"
#include "extnfunc.h"
#include "prcdrpsr.h"
#include "prntutil.h"
#include "router.h"

namespace {

// Accepts the kinds whose node value can be handed straight to NewExpressionNode as a constant,
// which is how CheckRestrictionGroup turns such a term into a record.
bool IsLiteralKind(int kind)
{
    return kind == FLOAT || kind == INTEGER || kind == SYMBOL || kind == STRING ||
           kind == INSTANCE_NAME;
}

bool IsVariableKind(int kind) { return kind == SF_VARIABLE || kind == MF_VARIABLE; }

// Null for a node without a slot name; the report functions take that null as the cue to give a
// field number instead.
const char *SlotText(struct ruleLhsNode *node)
{
    return (node->slotName != nullptr) ? ValueToString(node->slotName) : nullptr;
}

// Hands the node a record that it must release later. The old record is released only if the node
// owned it, since a borrowed one belongs to someone else. Callers compute the new record from the
// old one first, so it must be a separate record, not the one being replaced.
void SetOwnedRecord(struct ruleLhsNode *node, CONSTRAINT_RECORD *record)
{
    if (node->ownsConstraints) ReleaseConstraintRecord(node->constraints);
    node->constraints = record;
    node->ownsConstraints = 1;
}

// rec := rec and other, where a null rec stands for anything.
CONSTRAINT_RECORD *Narrow(CONSTRAINT_RECORD *record, CONSTRAINT_RECORD *other)
{
    // No restriction from the other side leaves the record as it is, which may still be null.
    if (other == nullptr) return record;
    // A clone, not the record itself: the result belongs to the caller, while callers either
    // release the other record right afterwards or only borrow it from a node.
    if (record == nullptr) return CloneConstraintRecord(other);
    CONSTRAINT_RECORD *narrowed = ConstraintIntersection(record, other);
    ReleaseConstraintRecord(record);
    return narrowed;
}

// Makes one entry of a variable list. The entry takes over the record passed in, so callers pass a
// clone or a freshly made record. Entries are chained through right and told apart by the name in
// value.
struct ruleLhsNode *NewVariableListNode(int kind, void *name, CONSTRAINT_RECORD *record)
{
    struct ruleLhsNode *node = NewLhsParseNode();
    node->kind = (unsigned short)kind;
    node->value = name;
    node->constraints = record;
    node->ownsConstraints = 1;
    return node;
}

// The record of what a variable of the actions may hold: its LHS binding's,
// joined with what the actions' binds give it.
CONSTRAINT_RECORD *ActionVariableRecord(SYMBOL_HN *name, struct ruleLhsNode *firstCE)
{
    struct ruleLhsNode *binding = FindLhsVariableBinding(name, firstCE);
    CONSTRAINT_RECORD *record = nullptr;
    if (binding != nullptr) {
        // For a multifield variable only the fact that it holds a multifield matters here; the
        // constraints of its binding are not consulted.
        if (binding->kind == MF_VARIABLE) {
            record = NewConstraintRecord();
            record->allowsMultifields = 1;
        } else if (binding->constraints != nullptr) {
            record = CloneConstraintRecord(binding->constraints);
        } else {
            record = NewConstraintRecord();
        }
    }
    // A union, because the variable may hold either the LHS value or one that a bind gave it.
    // Without an LHS binding the first operand is null and the result rests on the binds.
    CONSTRAINT_RECORD *joined = ConstraintUnion(record, LookupBindNameConstraints(name));
    ReleaseConstraintRecord(record);
    return joined;
}

// Tests the variables that are direct arguments of one call and returns true after reporting the
// first conflict. Nested calls are skipped here, as CheckRhsArgumentTypes visits them itself.
// Position advances over skipped arguments too: in (f 3 ?x) the variable is tested as argument 2.
bool CheckActionCallArguments(struct expr *call, struct ruleLhsNode *firstCE)
{
    auto *function = static_cast<struct FunctionDefinition *>(call->value);
    int position = 1;
    for (struct expr *argument = call->argList; argument != nullptr;
         argument = argument->nextArg, position++) {
        if (argument->type != SF_VARIABLE) continue;
        auto *name = static_cast<SYMBOL_HN *>(argument->value);
        CONSTRAINT_RECORD *restriction =
            ConstraintFromRestrictionLetter(RestrictionLetterForArgument(function, position));
        CONSTRAINT_RECORD *joined = ActionVariableRecord(name, firstCE);
        CONSTRAINT_RECORD *allowed = ConstraintIntersection(joined, restriction);
        // The conflict is only noted here so that the three records are released on both paths,
        // with or without an error.
        bool conflict = StaticCheckingEnabled() && ConstraintAdmitsNothing(allowed);
        ReleaseConstraintRecord(restriction);
        ReleaseConstraintRecord(joined);
        ReleaseConstraintRecord(allowed);
        if (!conflict) continue;
        WriteErrorHeader("RULECSTR", 3, 1);
        WriteToLogicalName(LN_WERROR, "Previous variable bindings of ?");
        WriteToLogicalName(LN_WERROR, ValueToString(name));
        WriteToLogicalName(LN_WERROR, " caused the type restrictions");
        WriteToLogicalName(LN_WERROR, "\nfor argument #");
        WriteInteger(LN_WERROR, position);
        WriteToLogicalName(LN_WERROR, " of the expression ");
        // The call is cut from its following siblings while it is printed, so that the message
        // shows this expression alone, and is then linked back so that the actions stay whole.
        struct expr *after = call->nextArg;
        call->nextArg = nullptr;
        WriteExpression(LN_WERROR, call);
        call->nextArg = after;
        WriteToLogicalName(LN_WERROR, "\nfound in the rule's RHS to be violated.\n");
        return true;
    }
    return false;
}

} // namespace

// Returns 1 after reporting a field whose record admits no value. With static checking off it
// returns 0 whatever the record holds.
int CheckUnmatchableField(struct ruleLhsNode *node, int ceNumber)
{
    if (!StaticCheckingEnabled() || !ConstraintAdmitsNothing(node->constraints)) return 0;
    // Only variables are named in the message; for other kinds value is not a variable's name, so
    // the null makes the report speak of the pattern instead.
    const char *name = IsVariableKind(node->kind) ? ValueToString(node->value) : nullptr;
    ReportUnmatchablePattern(name, ceNumber, node->fieldIndex, SlotText(node));
    return 1;
}

void ReportUnmatchablePattern(const char *variableName, int ceNumber, int fieldNumber,
                              const char *slotName)
{
    WriteErrorHeader("RULECSTR", 1, 1);
    if (variableName != nullptr) {
        WriteToLogicalName(LN_WERROR, "Variable ?");
        WriteToLogicalName(LN_WERROR, variableName);
        WriteToLogicalName(LN_WERROR, " in CE #");
    } else {
        WriteToLogicalName(LN_WERROR, "Pattern #");
    }
    WriteInteger(LN_WERROR, ceNumber);
    // A slot name takes precedence over the field number, which is written only when there is no
    // name.
    if (slotName != nullptr) {
        WriteToLogicalName(LN_WERROR, " slot ");
        WriteToLogicalName(LN_WERROR, slotName);
    } else {
        WriteToLogicalName(LN_WERROR, " field #");
        WriteInteger(LN_WERROR, fieldNumber);
    }
    WriteToLogicalName(LN_WERROR, "\nhas constraint conflicts which make the pattern unmatchable.\n");
}

// Adds up how many fields the items of a multifield slot can take and narrows the slot's record to
// that count. For ?x followed by a multifield item of 2 to 5 fields, the count is 3 to 6. The
// narrowed record is stored even when static checking is off; only the return value, 1 for an
// impossible count, depends on that setting. A slot that is not multifield returns 0 untouched.
int CheckMultifieldSlotCardinality(struct ruleLhsNode *slot)
{
    if (!slot->multifieldSlot) return 0;
    int64_t minimum = 0;
    int64_t maximum = 0;
    bool open = false;
    for (struct ruleLhsNode *field = slot->bottom; field != nullptr; field = field->right) {
        if (field->kind == SF_VARIABLE || field->kind == SF_WILDCARD) {
            minimum++;
            maximum++;
            continue;
        }
        CONSTRAINT_RECORD *record = field->constraints;
        // An item without a record may have any length: it adds nothing to the minimum and leaves
        // the maximum unbounded.
        if (record == nullptr) {
            open = true;
            continue;
        }
        struct expr *low = record->cardinalityMin;
        if (low != nullptr && low->value != MinusInfinityAtom) minimum += ValueToLong(low->value);
        // The minimum comes from the head of its list and the maximum from the end of its own, so
        // several ranges are treated as one span. Minimums 1, 5 with maximums 2, 8 count as 1 to
        // 8, and the gap between them is ignored.
        struct expr *high = record->cardinalityMax;
        while (high != nullptr && high->nextArg != nullptr) high = high->nextArg;
        if (high == nullptr || high->value == PlusInfinityAtom) open = true;
        else maximum += ValueToLong(high->value);
    }
    // The sums are kept in 64 bits and cut to the 32-bit range only when stored, so a sum of
    // 3000000000 becomes 2147483647 instead of wrapping to a negative count.
    auto clamp = [](int64_t value) -> int32_t {
        if (value > INT32_MAX) return INT32_MAX;
        if (value < INT32_MIN) return INT32_MIN;
        return (int32_t)value;
    };
    // The count is put into a clone, so that the slot's own limits are still intact for the
    // intersection below. With limits of 0 to 2 and items that need at least 3 fields, that
    // intersection leaves nothing.
    CONSTRAINT_RECORD *count =
        (slot->constraints != nullptr) ? CloneConstraintRecord(slot->constraints) : NewConstraintRecord();
    FreeExpressionTree(count->cardinalityMin);
    FreeExpressionTree(count->cardinalityMax);
    count->cardinalityMin = NewExpressionNode(INTEGER, InternInteger(clamp(minimum)));
    count->cardinalityMax = open ? NewExpressionNode(SYMBOL, PlusInfinityAtom)
                                 : NewExpressionNode(INTEGER, InternInteger(clamp(maximum)));
    CONSTRAINT_RECORD *narrowed = ConstraintIntersection(slot->constraints, count);
    ReleaseConstraintRecord(count);
    SetOwnedRecord(slot, narrowed);
    return StaticCheckingEnabled() && ConstraintAdmitsNothing(narrowed);
}

// Works out what a field may hold from its restrictions: the terms of one alternative, linked by
// right, narrow each other, and the alternatives, linked by bottom, are then joined by union. With
// red|3 in a field limited to integers, the first alternative admits nothing and the second leaves
// 3, so the field can still match. Returns 1 once a conflict has been reported.
int CheckRestrictionGroup(struct ruleLhsNode *field, struct ruleLhsNode *multifieldSlot,
                          struct ruleLhsNode *patternCE)
{
    CONSTRAINT_RECORD *joined = nullptr;
    bool anyAlternative = false;
    for (struct ruleLhsNode *alternative = field->bottom; alternative != nullptr;
         alternative = alternative->bottom) {
        CONSTRAINT_RECORD *record = nullptr;
        for (struct ruleLhsNode *term = alternative; term != nullptr; term = term->right) {
            // A negated term says what the field is not, so it must not narrow the record to its
            // value; negated literals are taken out in the second pass.
            if (term->negated) continue;
            if (term->kind == RETURN_VALUE_CONSTRAINT && term->expression != nullptr &&
                term->expression->kind == FUNCTION_CALL) {
                CONSTRAINT_RECORD *result = ConstraintFromFunctionResult(
                    static_cast<struct FunctionDefinition *>(term->expression->value));
                record = Narrow(record, result);
                ReleaseConstraintRecord(result);
            } else if (IsLiteralKind(term->kind)) {
                struct expr *constant = NewExpressionNode(term->kind, term->value);
                CONSTRAINT_RECORD *literal = ConstraintFromExpression(constant);
                FreeExpressionTree(constant);
                record = Narrow(record, literal);
                ReleaseConstraintRecord(literal);
            } else if (term->constraints != nullptr) {
                record = Narrow(record, term->constraints);
            }
        }
        // The field's own record is applied to each alternative separately. It stays unchanged
        // until the loop is over, so every alternative is narrowed by the same limits.
        record = Narrow(record, field->constraints);
        // Excluded values are dropped last, once the alternative's record has taken in all the
        // positive terms and the field's own limits.
        for (struct ruleLhsNode *term = alternative; term != nullptr; term = term->right)
            if (term->negated && IsLiteralKind(term->kind))
                DropValueFromConstraint(term->kind, term->value, record);
        // A flag is needed because a null joined record is also a valid result, namely an
        // alternative without limits. Testing the pointer would mistake that for having seen no
        // alternative and lose it.
        if (!anyAlternative) {
            joined = record;
        } else {
            CONSTRAINT_RECORD *both = ConstraintUnion(joined, record);
            ReleaseConstraintRecord(joined);
            ReleaseConstraintRecord(record);
            joined = both;
        }
        anyAlternative = true;
    }
    if (anyAlternative) {
        if (joined == nullptr) {
            // Nothing narrowed the field: a multifield item still holds a multifield, so
            // later occurrences of its variable must not be limited to single fields.
            joined = NewConstraintRecord();
            if (field->kind == MF_VARIABLE || field->kind == MF_WILDCARD) joined->allowsMultifields = 1;
        }
        SetOwnedRecord(field, joined);
    }
    if (CheckUnmatchableField(field, patternCE->ceNumber)) return 1;
    // The slot's field count is checked only at its last item, so that it is summed once for the
    // whole slot and not again after each item.
    if (multifieldSlot != nullptr && field->right == nullptr &&
        CheckMultifieldSlotCardinality(multifieldSlot)) {
        ReportConstraintViolation("The group of restrictions", nullptr, 0, patternCE->ceNumber,
                                  SlotText(multifieldSlot), multifieldSlot->fieldIndex,
                                  CARDINALITY_VIOLATION, multifieldSlot->constraints, 1);
        return 1;
    }
    return 0;
}

// Writes the CE number and then the slot name or, failing that, the field number. With no slot
// name and a field number of 0 or less, the CE number stands alone. It writes no line end, so the
// caller can go on with the sentence.
void WriteCEPlace(int ceNumber, const char *slotName, int fieldNumber)
{
    WriteInteger(LN_WERROR, ceNumber);
    if (slotName != nullptr) {
        WriteToLogicalName(LN_WERROR, " slot ");
        WriteToLogicalName(LN_WERROR, slotName);
    } else if (fieldNumber > 0) {
        WriteToLogicalName(LN_WERROR, " field #");
        WriteInteger(LN_WERROR, fieldNumber);
    }
}

// Reports an LHS call whose argument variable cannot have the type asked for. The counterpart for
// the actions is error 3, written by CheckActionCallArguments.
void ReportArgumentTypeConflict(const char *variableName, struct ruleLhsNode *call, int position,
                                int ceNumber, const char *slotName, int fieldNumber)
{
    WriteErrorHeader("RULECSTR", 2, 1);
    WriteToLogicalName(LN_WERROR, "Previous variable bindings of ?");
    WriteToLogicalName(LN_WERROR, variableName);
    WriteToLogicalName(LN_WERROR, " caused the type restrictions");
    WriteToLogicalName(LN_WERROR, "\nfor argument #");
    WriteInteger(LN_WERROR, position);
    WriteToLogicalName(LN_WERROR, " of the expression ");
    // The call may be null, in which case the message simply leaves the expression out.
    if (call != nullptr) WriteLhsCall(LN_WERROR, call);
    WriteToLogicalName(LN_WERROR, "\n");
    WriteToLogicalName(LN_WERROR, "found in CE #");
    WriteCEPlace(ceNumber, slotName, fieldNumber);
    WriteToLogicalName(LN_WERROR, " to be violated.\n");
}

void FreeVariableList(struct ruleLhsNode *list)
{
    while (list != nullptr) {
        struct ruleLhsNode *next = list->right;
        // Each node is unlinked before it is freed, so that the free covers this node alone and
        // the saved next pointer stays valid.
        list->right = nullptr;
        FreeLhsParseNodes(list);
        list = next;
    }
}

// Merges two variable lists whose demands must all hold. Both lists are used up: nodes of the
// second are moved to the front of the first or freed, so the caller may use only the result. A
// name in both lists ends up once, with the intersection of its two records. Names are compared by
// pointer, so they must be interned symbols.
struct ruleLhsNode *IntersectVariableLists(struct ruleLhsNode *first, struct ruleLhsNode *second)
{
    while (second != nullptr) {
        struct ruleLhsNode *node = second;
        second = second->right;
        node->right = nullptr;
        struct ruleLhsNode *same = first;
        while (same != nullptr && same->value != node->value) same = same->right;
        if (same == nullptr) {
            node->right = first;
            first = node;
            continue;
        }
        // The intersection is computed before SetOwnedRecord releases the old record of the entry,
        // which is one of its operands.
        CONSTRAINT_RECORD *both = ConstraintIntersection(same->constraints, node->constraints);
        SetOwnedRecord(same, both);
        FreeLhsParseNodes(node);
    }
    return first;
}

// Merges the lists of two alternatives of which either may hold. Only names in both survive, with
// the union of their records. From lists x, y and y, z just y remains, as one alternative says
// nothing about x and the other nothing about z. The result is built from new nodes and both
// inputs are freed.
struct ruleLhsNode *UnionVariableLists(struct ruleLhsNode *first, struct ruleLhsNode *second)
{
    struct ruleLhsNode *result = nullptr;
    for (struct ruleLhsNode *node = first; node != nullptr; node = node->right) {
        struct ruleLhsNode *same = second;
        while (same != nullptr && same->value != node->value) same = same->right;
        if (same == nullptr) continue;
        struct ruleLhsNode *joined =
            NewVariableListNode(node->kind, node->value, ConstraintUnion(node->constraints, same->constraints));
        joined->right = result;
        result = joined;
    }
    FreeVariableList(first);
    FreeVariableList(second);
    return result;
}

// Gathers the variables used in a call and, through bottom, in the calls nested within it. A
// variable used in several places must meet the demands of all of them, so its records are
// intersected. The caller owns the list and frees it with FreeVariableList.
struct ruleLhsNode *CollectExpressionVariables(struct ruleLhsNode *call)
{
    struct ruleLhsNode *list = nullptr;
    for (struct ruleLhsNode *node = call; node != nullptr; node = node->right) {
        if (node->bottom != nullptr) list = IntersectVariableLists(list, CollectExpressionVariables(node->bottom));
        if (node->kind != SF_VARIABLE) continue;
        // A reference inside a call has the single-field kind even when its binding is a
        // multifield variable, so the kind is taken from the binding where there is one.
        int kind = (node->bindingNode != nullptr) ? node->bindingNode->kind : SF_VARIABLE;
        // The record is cloned because list entries own theirs and release them, while the parse
        // node goes on using its own.
        list = IntersectVariableLists(
            list, NewVariableListNode(kind, node->value, CloneConstraintRecord(node->constraints)));
    }
    return list;
}

// Gathers the variables that the predicate and return value calls of a field restrict: intersected
// within an alternative, since all its terms must hold, and joined by union across alternatives.
struct ruleLhsNode *CollectFieldVariables(struct ruleLhsNode *field)
{
    struct ruleLhsNode *result = nullptr;
    bool first = true;
    for (struct ruleLhsNode *alternative = field->bottom; alternative != nullptr;
         alternative = alternative->bottom) {
        struct ruleLhsNode *list = nullptr;
        for (struct ruleLhsNode *term = alternative; term != nullptr; term = term->right) {
            if (term->kind != PREDICATE_CONSTRAINT && term->kind != RETURN_VALUE_CONSTRAINT) continue;
            list = IntersectVariableLists(list, CollectExpressionVariables(term->expression));
        }
        // The first list is taken as it is. An empty first list has to stay empty through the
        // later unions, since a variable missing from one alternative is not restricted by the
        // field as a whole.
        if (first) result = list;
        else result = UnionVariableLists(result, list);
        first = false;
    }
    return result;
}

// Walks the actions depth first, checking a call before the calls among its arguments, and stops
// at the first conflict. In (f (g ?x)) the check of f passes over its argument, and the recursion
// then checks ?x against g. Expressions of other types are not checked themselves, but their
// arguments are still visited.
int CheckRhsArgumentTypes(struct expr *actions, struct ruleLhsNode *firstCE)
{
    for (struct expr *expression = actions; expression != nullptr; expression = expression->nextArg) {
        if (expression->type == FUNCTION_CALL && CheckActionCallArguments(expression, firstCE)) return 1;
        for (struct expr *argument = expression->argList; argument != nullptr; argument = argument->nextArg) {
            // The function walks nextArg itself, so the argument is unlinked for the recursive
            // call; otherwise each argument would check its later siblings again. The link is
            // restored before the result is looked at, so an early return leaves the actions
            // whole.
            struct expr *after = argument->nextArg;
            argument->nextArg = nullptr;
            int conflict = CheckRhsArgumentTypes(argument, firstCE);
            argument->nextArg = after;
            if (conflict) return 1;
        }
    }
    return 0;
}

// Finds the node that binds a variable for the actions, or null when there is none. The scan does
// not stop at a match, so the last occurrence wins.
struct ruleLhsNode *FindLhsVariableBinding(SYMBOL_HN *name, struct ruleLhsNode *firstCE)
{
    struct ruleLhsNode *found = nullptr;
    auto look = [&](struct ruleLhsNode *node) {
        if (IsVariableKind(node->kind) && node->value == name) found = node;
    };
    for (struct ruleLhsNode *ce = firstCE; ce != nullptr; ce = ce->bottom) {
        // Negated patterns and patterns inside deeper groups are passed over: what they match is
        // not bound once the conditions hold, so the actions cannot take a value from them.
        if (ce->kind != PATTERN_CE || ce->negated || ce->beginDepth != 1) continue;
        // The variable may also stand for the whole pattern, in which case the pattern node itself
        // is returned, not a field.
        if (ce->value == name) found = ce;
        for (struct ruleLhsNode *slot = ce->right; slot != nullptr; slot = slot->right) {
            // In a multifield slot the variables are the items below the slot node; in a
            // single-field slot the slot node itself carries the variable.
            if (slot->multifieldSlot) {
                for (struct ruleLhsNode *field = slot->bottom; field != nullptr; field = field->right) look(field);
            } else {
                look(slot);
            }
        }
    }
    return found;
}
