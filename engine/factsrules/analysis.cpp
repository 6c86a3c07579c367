// analysis.cpp: walks the CEs of one disjunct in order, links each later
// occurrence of a variable to the occurrence that binds it, narrows the
// records of the occurrences, reports variables used before being bound or
// as both single and multifield, duplicate pattern addresses and literals
// that a slot forbids, and generates the pattern's tests as it goes.
#include "analysis.h"

#include "cstrnchk.h"
#include "cstrnops.h"
#include "cstrnutl.h"
#include "evaluatn.h"
#include "expressn.h"
#include "generate.h"
#include "modulutl.h"
#include "prntutil.h"
#include "router.h"
#include "rulecstr.h"

namespace {

// Checks the variables, pattern addresses and literals of one rule disjunct, going from the first
// CE to the last so that a binding has been spread before later uses of it are checked. A variable
// at the head of a field becomes the reference for its later occurrences; then the field's
// constraints are narrowed and checked, and its tests generated. The results stay on the nodes, in
// bindingNode and constraints, and a use whose bindingNode is still null counts as undefined. A
// return of 1 from the analysis functions means an error, which callers pass upwards.
bool IsVariableKind(int kind) { return kind == SF_VARIABLE || kind == MF_VARIABLE; }

bool IsLiteralKind(int kind)
{
    return kind == FLOAT || kind == INTEGER || kind == SYMBOL || kind == STRING ||
           kind == INSTANCE_NAME;
}

const char *SymbolText(SYMBOL_HN *symbol) { return (symbol != nullptr) ? ValueToString(symbol) : nullptr; }

void ReportAddressError(struct ruleLhsNode *ce)
{
    // A bindingNode whose fieldIndex is -1 is taken to be another pattern's address; with other
    // values the name was bound by a field inside a pattern, which gets the second message.
    if (ce->bindingNode->fieldIndex == -1) {
        WriteErrorHeader("ANALYSIS", 1, 1);
        WriteToLogicalName(LN_WERROR, "Duplicate pattern-address ?");
        WriteToLogicalName(LN_WERROR, ValueToString(ce->value));
        WriteToLogicalName(LN_WERROR, " found in CE #");
        WriteInteger(LN_WERROR, ce->ceNumber);
        WriteToLogicalName(LN_WERROR, ".\n");
        return;
    }
    WriteErrorHeader("ANALYSIS", 2, 1);
    WriteToLogicalName(LN_WERROR, "Pattern-address ?");
    WriteToLogicalName(LN_WERROR, ValueToString(ce->value));
    WriteToLogicalName(LN_WERROR, " used in CE #");
    WriteInteger(LN_WERROR, ce->ceNumber);
    WriteToLogicalName(LN_WERROR, " was previously bound within a pattern CE.\n");
}

// A pattern on a fuzzy template that tests a fuzzy value.
bool IsFuzzyPattern(struct ruleLhsNode *ce)
{
    // The pattern must start with a single-field wildcard directly followed by a fuzzy value that
    // is filled in; a fuzzy value further along does not count.
    struct ruleLhsNode *first = ce->right;
    return first != nullptr && first->kind == SF_WILDCARD && first->right != nullptr &&
           first->right->kind == FUZZY_VALUE && first->right->value != nullptr;
}

int AnalyzeNode(struct ruleLhsNode *node, struct ruleLhsNode *slot, struct ruleLhsNode *ce)
{
    if (IsVariableKind(node->kind)) return AnalyzeBindingOccurrence(node, slot, ce);
    return AnalyzeFieldConstraints(node, slot, ce);
}

// Narrows later occurrences from each listed variable without binding anything: assign is 0, so no
// node keeps a link to a list entry and the callers can free the list straight afterwards. With
// singleFieldOnly a variable counts as single-field whatever its own kind. The first conflict ends
// the loop, already reported by PropagateBinding.
int PropagateVariableList(struct ruleLhsNode *list, struct ruleLhsNode *headCE, struct ruleLhsNode *node,
                          struct ruleLhsNode *slot, bool singleFieldOnly)
{
    for (struct ruleLhsNode *variable = list; variable != nullptr; variable = variable->right) {
        int kind = singleFieldOnly ? SF_VARIABLE : variable->kind;
        if (PropagateBinding(headCE, node, slot, kind, static_cast<SYMBOL_HN *>(variable->value), variable, 0))
            return 1;
    }
    return 0;
}

} // namespace

// Returns 1 if the disjunct has an error, else 0. The outputs are only updated, never initialised:
// patternCount grows by one per pattern and lhsKind changes only to FUZZY_LHS, so the caller must
// set both beforehand. A bad pattern address or an offending variable in a test lets the walk go
// on, so that errors in later CEs are reported too; the other errors end it at once.
int AnalyzeRuleConditions(struct ruleLhsNode *firstCE, int *lhsKind, int *patternCount)
{
    bool error = false;
    // The failure state outlives a call, so one left from an earlier disjunct would make this one
    // fail at the check after its first CE.
    ClearGenerationFailure();
    for (struct ruleLhsNode *ce = firstCE; ce != nullptr; ce = ce->bottom) {
        if (ce->kind == PATTERN_CE) {
            (*patternCount)++;
            if (IsFuzzyPattern(ce)) *lhsKind = FUZZY_LHS;
            // SpreadVariableToNodes links a pattern address when an earlier CE has already bound
            // its name, so a link found here means that the name is taken.
            if (ce->value != nullptr && ce->bindingNode != nullptr) {
                ReportAddressError(ce);
                error = true;
            }
            if (AnalyzePatternNodes(ce)) return 1;
        } else if (ce->kind == TEST_CE) {
            struct ruleLhsNode *offending = CheckExpressionVariables(ce->expression, nullptr, ce->ceNumber, nullptr, 0);
            // The variables' records are passed on to later CEs even if the check above found an
            // offending variable. Only the join expression is left out in that case, since the
            // rule is going to be rejected.
            struct ruleLhsNode *variables = CollectExpressionVariables(ce->expression);
            int conflict = PropagateVariableList(variables, ce, ce, nullptr, true);
            FreeVariableList(variables);
            if (conflict) return 1;
            if (offending != nullptr) error = true;
            else ce->networkTest = ToJoinExpression(ce->expression);
        }
        if (GenerationFailed()) return 1;
    }
    return error ? 1 : 0;
}

// The address comes first and the fields follow from left to right, because a field can refer only
// to what was bound before it. The fields of a multifield slot hang from its bottom link, and the
// slot is passed along so that their bindings also reach the slots after it.
int AnalyzePatternNodes(struct ruleLhsNode *patternCE)
{
    if (patternCE->value != nullptr && AnalyzeBindingOccurrence(patternCE, nullptr, patternCE)) return 1;
    for (struct ruleLhsNode *node = patternCE->right; node != nullptr; node = node->right) {
        if (node->multifieldSlot) {
            for (struct ruleLhsNode *field = node->bottom; field != nullptr; field = field->right)
                if (AnalyzeNode(field, node, patternCE)) return 1;
        } else if (AnalyzeNode(node, nullptr, patternCE)) {
            return 1;
        }
    }
    return 0;
}

int AnalyzeBindingOccurrence(struct ruleLhsNode *node, struct ruleLhsNode *multifieldSlot,
                             struct ruleLhsNode *patternCE)
{
    int kind;
    if (node->kind == PATTERN_CE) {
        // A pattern address can hold only a fact or an instance address. Narrowing a later use
        // that wants a number with this record leaves nothing admitted, which
        // CheckExpressionVariables reports when static checking is on.
        CONSTRAINT_RECORD *record = NewConstraintRecord();
        record->allowsAny = 0;
        record->allowsFactAddresses = 1;
        record->allowsInstanceAddresses = 1;
        if (node->ownsConstraints) ReleaseConstraintRecord(node->constraints);
        node->constraints = record;
        node->ownsConstraints = 1;
        kind = SF_VARIABLE;
    } else {
        // The field's own constraints may use the variable it binds, as in ?x&:(> ?x 3). They have
        // to be linked to this node first, or CheckFieldReferences would report ?x as undefined.
        SpreadVariableToNodes(node->bottom, node->kind, static_cast<SYMBOL_HN *>(node->value), node,
                              patternCE->beginDepth, 1, 0);
        if (AnalyzeFieldConstraints(node, multifieldSlot, patternCE)) return 1;
        kind = node->kind;
    }
    return PropagateBinding(patternCE, node, multifieldSlot, kind, static_cast<SYMBOL_HN *>(node->value), node, 1);
}

// Spreads the reference over what can see it: the slots after the enclosing multifield slot, then
// the fields to the right of node, then the later CEs. The first conflict stops the spreading and
// is reported here, so callers only pass the 1 on.
int PropagateBinding(struct ruleLhsNode *headCE, struct ruleLhsNode *node,
                     struct ruleLhsNode *multifieldSlot, int kind, SYMBOL_HN *name,
                     struct ruleLhsNode *reference, int assign)
{
    int depth = headCE->beginDepth;
    bool conflict = false;
    if (multifieldSlot != nullptr)
        conflict = SpreadVariableToNodes(multifieldSlot->right, kind, name, reference, depth, assign, 0);
    if (!conflict) conflict = SpreadVariableToNodes(node->right, kind, name, reference, depth, assign, 0);
    // A binding leaves its CE only if that CE is not negated and does not close the group it began
    // in. With beginDepth 2 and endDepth 1 the CE is the last of its group, 1 >= 2 fails, and the
    // CEs after it do not see the variable.
    if (!conflict && (headCE->kind == PATTERN_CE || headCE->kind == TEST_CE) && !headCE->negated &&
        headCE->endDepth >= headCE->beginDepth)
        conflict = SpreadVariableToNodes(headCE->bottom, kind, name, reference, depth, assign,
                                         headCE->kind == TEST_CE);
    if (!conflict) return 0;
    ReportVariableMixing(ValueToString(name));
    return 1;
}

// Follows bottom links in the loop and right links by recursion, so one call covers a chain of CEs
// with all their fields. It returns 1 on a conflict without undoing the links and records already
// changed.
int SpreadVariableToNodes(struct ruleLhsNode *list, int kind, SYMBOL_HN *name,
                          struct ruleLhsNode *reference, int startDepth, int assign,
                          int ignoreKinds)
{
    for (struct ruleLhsNode *node = list; node != nullptr; node = node->bottom) {
        if (node->expression != nullptr) {
            // Kinds are not compared inside an expression, so ?x there may refer to a variable
            // bound as $?x.
            if (SpreadVariableToNodes(node->expression, kind, name, reference, startDepth, assign, 1)) return 1;
        } else if (IsVariableKind(node->kind) && node->value == name) {
            // A negated occurrence keeps its record, since what ~?x matches is not limited to what
            // ?x can hold. The old record is an input of the intersection, so it is released only
            // afterwards, and only if this node owns it.
            if (reference->constraints != nullptr && !node->negated) {
                CONSTRAINT_RECORD *both = ConstraintIntersection(node->constraints, reference->constraints);
                if (node->ownsConstraints) ReleaseConstraintRecord(node->constraints);
                node->constraints = both;
                node->ownsConstraints = 1;
            }
            if (!ignoreKinds && ((kind == SF_VARIABLE && node->kind == MF_VARIABLE) ||
                                 (kind == MF_VARIABLE && node->kind == SF_VARIABLE)))
                return 1;
            // Within one pattern or one parser the link moves to the nearest earlier occurrence.
            // With ?x in patterns 1, 2 and 3, none negated, pattern 3 is first linked to 1 and
            // then moved to 2 if both have the same parser; if pattern 2 has a different parser,
            // the link stays at 1.
            if (assign && (node->bindingNode == nullptr || node->patternIndex == reference->patternIndex ||
                           node->patternParser == reference->patternParser))
                node->bindingNode = reference;
        } else if (node->kind == PATTERN_CE && node->value == name && assign) {
            // An address is a single value, so it cannot share its name with a multifield
            // variable. Otherwise the link made below is what lets AnalyzeRuleConditions report
            // the address when it gets to this CE.
            if (kind == MF_VARIABLE) return 1;
            node->bindingNode = reference;
        }
        if (node->right != nullptr &&
            SpreadVariableToNodes(node->right, kind, name, reference, startDepth, assign, ignoreKinds))
            return 1;
        // The CE that closes the group is still handled before the walk ends: with startDepth 2, a
        // CE whose endDepth is 1 gets its links, and those below it do not.
        if ((node->kind == PATTERN_CE || node->kind == TEST_CE) && node->endDepth < startDepth) break;
    }
    return 0;
}

int AnalyzeFieldConstraints(struct ruleLhsNode *node, struct ruleLhsNode *multifieldSlot,
                            struct ruleLhsNode *patternCE)
{
    struct ruleLhsNode *variables = CollectFieldVariables(node);
    int conflict = PropagateVariableList(variables, patternCE, node, multifieldSlot, false);
    FreeVariableList(variables);
    if (conflict) return 1;
    if (CheckFieldReferences(node, patternCE->ceNumber)) return 1;
    if (CheckRestrictionGroup(node, multifieldSlot, patternCE)) return 1;
    // Tests come last because they are built from links and records that the steps above have
    // settled and checked.
    GenerateFieldTests(node, patternCE);
    return 0;
}

int CheckFieldReferences(struct ruleLhsNode *field, int ceNumber)
{
    if (field->multifieldSlot) {
        for (struct ruleLhsNode *node = field->bottom; node != nullptr; node = node->right)
            if (CheckFieldReferences(node, ceNumber)) return 1;
        return 0;
    }
    // Alternatives hang from bottom links and the terms joined within one from right links, so
    // red|blue&~?x is read as red, then blue followed by ~?x.
    for (struct ruleLhsNode *alternative = field->bottom; alternative != nullptr;
         alternative = alternative->bottom) {
        for (struct ruleLhsNode *term = alternative; term != nullptr; term = term->right) {
            if (IsVariableKind(term->kind) && term->bindingNode == nullptr) {
                ReportUndefinedVariable(ValueToString(term->value), nullptr, ceNumber, SymbolText(field->slotName),
                                        field->fieldIndex);
                return 1;
            }
            if (term->kind == PREDICATE_CONSTRAINT || term->kind == RETURN_VALUE_CONSTRAINT) {
                if (CheckExpressionVariables(term->expression, nullptr, ceNumber, field->slotName,
                                             field->fieldIndex) != nullptr)
                    return 1;
            } else if (IsLiteralKind(term->kind) && StaticCheckingEnabled()) {
                // The literal is held against the constraints declared for the slot, not against
                // the record narrowed by other occurrences.
                int violation = CheckAtomConstraints(term->kind, term->value, field->declaredConstraints);
                if (violation != NO_VIOLATION) {
                    ReportConstraintViolation("A literal restriction value", nullptr, 0, ceNumber,
                                              SymbolText(field->slotName), field->fieldIndex, violation,
                                              field->declaredConstraints, 1);
                    return 1;
                }
            }
        }
    }
    return 0;
}

// Returns the first offending node, already reported, or null if there is none. Arguments are
// numbered from 1 at each level: in (> ?x 3), ?x has position 1 and 3 has position 2, and a nested
// call starts again at 1.
struct ruleLhsNode *CheckExpressionVariables(struct ruleLhsNode *call,
                                             struct ruleLhsNode *enclosingCall, int ceNumber,
                                             SYMBOL_HN *slotName, int fieldNumber)
{
    int position = 1;
    for (struct ruleLhsNode *node = call; node != nullptr; node = node->right, position++) {
        if (IsVariableKind(node->kind)) {
            if (node->bindingNode == nullptr) {
                ReportUndefinedVariable(ValueToString(node->value), enclosingCall, ceNumber, SymbolText(slotName),
                                        fieldNumber);
                return node;
            }
            // The variable is bound, but narrowing by its earlier occurrences may have left no
            // type or value that this argument accepts. Multifield variables are not tested for
            // this.
            if (node->kind == SF_VARIABLE && StaticCheckingEnabled() && ConstraintAdmitsNothing(node->constraints)) {
                ReportArgumentTypeConflict(ValueToString(node->value), enclosingCall, position, ceNumber,
                                           SymbolText(slotName), fieldNumber);
                return node;
            }
        } else if (node->kind == GLOBAL_VARIABLE) {
            // A global is not bound by any pattern, so it counts as defined if a defglobal of that
            // name can be found from the current module.
            int count = 0;
            if (LocateImportedConstruct("defglobal", nullptr, ValueToString(node->value), &count, 1, nullptr) ==
                nullptr) {
                ReportUndefinedVariable(ValueToString(node->value), enclosingCall, ceNumber, SymbolText(slotName),
                                        fieldNumber);
                return node;
            }
        } else if ((node->kind == FUNCTION_CALL || node->kind == GENERIC_CALL || node->kind == DEFFUNCTION_CALL) &&
                   node->bottom != nullptr) {
            struct ruleLhsNode *hit = CheckExpressionVariables(node->bottom, node, ceNumber, slotName, fieldNumber);
            if (hit != nullptr) return hit;
        } else if (node->bottom != nullptr) {
            // The fields of a fact that an assert in the test builds hold variables too
            // (reported without the call, which cannot be written back with its fields).
            struct ruleLhsNode *hit = CheckExpressionVariables(node->bottom, nullptr, ceNumber, slotName, fieldNumber);
            if (hit != nullptr) return hit;
        }
    }
    return nullptr;
}

void ReportUndefinedVariable(const char *name, struct ruleLhsNode *enclosingCall, int ceNumber,
                             const char *slotName, int fieldNumber)
{
    WriteErrorHeader("ANALYSIS", 4, 1);
    WriteToLogicalName(LN_WERROR, "Variable ?");
    WriteToLogicalName(LN_WERROR, name);
    WriteToLogicalName(LN_WERROR, " ");
    // Without a call the message stays on one line; with one, the expression ends the first line
    // and the place follows on the next.
    if (enclosingCall != nullptr) {
        WriteToLogicalName(LN_WERROR, "found in the expression ");
        WriteLhsCall(LN_WERROR, enclosingCall);
        WriteToLogicalName(LN_WERROR, "\n");
    }
    WriteToLogicalName(LN_WERROR, "was referenced in CE #");
    WriteCEPlace(ceNumber, slotName, fieldNumber);
    WriteToLogicalName(LN_WERROR, " before being defined.\n");
}

void ReportVariableMixing(const char *name)
{
    WriteErrorHeader("ANALYSIS", 3, 1);
    WriteToLogicalName(LN_WERROR, "Variable ?");
    WriteToLogicalName(LN_WERROR, name);
    WriteToLogicalName(LN_WERROR, " is used as both a single and multifield variable in the LHS\n");
}
