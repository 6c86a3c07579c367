// rulepsr.cpp: the defrule parser. After the heading it reads the
// conditions (reordered into disjuncts) and the actions, then builds one
// rule record per disjunct: analysis, the placement of logical CEs, the
// argument types the actions ask, the actions' variables turned into
// fetches from the firing's partial match, the joins and the complexity.
#include "rulepsr.h"

#include <cstring>
#include <initializer_list>

#include "analysis.h"
#include "bload.h"
#include "constrct.h"
#include "cstrcpsr.h"
#include "engine.h"
#include "evaluatn.h"
#include "expressn.h"
#include "exprnpsr.h"
#include "extnfunc.h"
#include "factgen.h"
#include "incrrset.h"
#include "memalloc.h"
#include "pattern.h"
#include "pprint.h"
#include "prccode.h"
#include "prcdrpsr.h"
#include "prntutil.h"
#include "reorder.h"
#include "router.h"
#include "rulebld.h"
#include "rulecstr.h"
#include "ruledef.h"
#include "rulelhs.h"
#include "scanner.h"
#include "symbol.h"
#include "tmpltfun.h"
#include "watch.h"

namespace {

void DiscardDeclareExpressions()
{
    struct ruleDeclarations *declared = RuleDeclareState();
    FreePackedExpression(declared->salienceExpression);
    FreePackedExpression(declared->certaintyFactorExpression);
    declared->salienceExpression = nullptr;
    declared->certaintyFactorExpression = nullptr;
}

bool IsCallNamed(struct expr *node, const char *name)
{
    if (node->type != FUNCTION_CALL) return false;
    auto *function = static_cast<struct FunctionDefinition *>(node->value);
    return std::strcmp(ValueToString(function->callFunctionName), name) == 0;
}

void FreeBuiltDisjuncts(struct defrule *first)
{
    if (first == nullptr) return;
    // The declare expressions still belong to the declare state: undo the
    // counts taken for the rule and leave them to the parser.
    struct ruleDeclarations *declared = RuleDeclareState();
    if (declared->salienceExpression != nullptr) ReleaseExpressionAtoms(declared->salienceExpression);
    if (declared->certaintyFactorExpression != nullptr) ReleaseExpressionAtoms(declared->certaintyFactorExpression);
    first->dynamicSalience = nullptr;
    first->certaintyFactorExpression = nullptr;
    short flags = RedefinitionFlags;
    FreeDefrule(first);
    RedefinitionFlags = flags;
}

} // namespace

int ParseDefrule(const char *logicalName)
{
    // The declared constraints kept while the rule's patterns are parsed
    // and analysed go when the parse ends, however it ends; those of a rule
    // whose parse this one is nested in stay for it.
    struct DeclaredConstraintsScope {
        size_t from = DeclaredConstraintsKept();
        ~DeclaredConstraintsScope() { ReleaseDeclaredConstraints(from); }
    } declaredConstraints;
    // A salience or certainty evaluated while the rule is parsed may build
    // another rule: that parse keeps the declarations of this one as they
    // were, so this rule gets its own salience and factor and frees its own
    // expressions.
    struct DeclarationsScope {
        struct ruleDeclarations saved = *RuleDeclareState();
        ~DeclarationsScope() { *RuleDeclareState() = saved; }
    } declarations;
    SetPrettyPrintSaving(1);
    ClearPrettyPrintText();
    AppendPrettyPrintText("(defrule ");
    if (BinaryImageLoaded()) {
        PrintBinaryLoadInEffectError("defrule");
        return 1;
    }
    RedefinitionFlags = 0;
    struct scanToken token;
    SYMBOL_HN *name =
        ParseConstructHeading(logicalName, &token, "defrule", LookupDefrule, DeleteDefrule, "*", 0, 1, 1);
    if (name == nullptr) return 1;
    // The breakpoint and watch bits of the rule this one replaces. A rule
    // parsed or deleted while the conditions are read (by a salience's or
    // a certainty's call) sets the flags for itself: it is not replaced here.
    short replacedFlags = RedefinitionFlags;

    struct ruleLhsNode *lhs = ParseRuleConditions(logicalName, &token, ValueToString(name));
    if (lhs == nullptr) {
        DiscardDeclareExpressions();
        return 1;
    }
    FlushBindNameList();
    short savedReturnAllowed = ReturnAllowed;
    ReturnAllowed = 1;
    struct expr *actions = ParseRuleActions(logicalName, &token);
    ReturnAllowed = savedReturnAllowed;
    if (actions == nullptr) {
        DiscardDeclareExpressions();
        FreeLhsParseNodes(lhs);
        FlushBindNameList();
        return 1;
    }
    // A salience, a certainty, or a modifier run by a condition or by an
    // action's fuzzy value may have built a rule of this name meanwhile: it
    // is redefined like any other, or, in use, the new one is refused, so
    // one module never holds two of one name.
    void *built = LookupDefrule(ValueToString(name));
    if ((built != nullptr) && !DeleteDefrule(built)) {
        ReportCannotRedefine("defrule", ValueToString(name));
        DiscardDeclareExpressions();
        FreeExpressionTree(actions);
        FreeLhsParseNodes(lhs);
        FlushBindNameList();
        return 1;
    }
    if (built != nullptr) replacedFlags |= RedefinitionFlags;
    struct defrule *rule = BuildRuleDisjuncts(lhs, actions, name);
    FreeExpressionTree(actions);
    FreeLhsParseNodes(lhs);
    FlushBindNameList();
    if (rule == nullptr) {
        DiscardDeclareExpressions();
        return 1;
    }
    struct ruleDeclarations *declared = RuleDeclareState();
    declared->salienceExpression = nullptr;
    declared->certaintyFactorExpression = nullptr;

    AppendPrettyPrintText("\n");
    if (!GetMemoryConservation()) rule->header.prettyForm = DuplicatePrettyPrintText();
    struct defmoduleItemHeader *module = &DefruleModuleOf(nullptr)->header;
    for (struct defrule *disjunct = rule; disjunct != nullptr; disjunct = disjunct->nextDisjunct)
        disjunct->header.moduleItem = module;
    AddRuleToModule(rule);

    RedefinitionFlags = replacedFlags;
    if (RedefinitionFlags & 1) SetRuleBreakpoint(rule);
    if ((RedefinitionFlags & 4) || RulesWatched()) SetRuleWatchFirings(1, rule);
    if ((RedefinitionFlags & 2) || WatchItemState("activations") == 1) SetRuleWatchActivations(1, rule);
    IncrementalReset(rule);
    return 0;
}

struct expr *ParseRuleActions(const char *logicalName, struct scanToken *token)
{
    AppendPrettyPrintText("\n   ");
    SetPrettyPrintIndent(3);
    struct expr *actions = ParseActionSequence(logicalName, token, 1, nullptr);
    if (actions == nullptr) return nullptr;
    UndoPrettyPrintAppend();
    UndoPrettyPrintAppend();
    AppendPrettyPrintText(token->printForm);
    if (token->type != RIGHT_PAREN) {
        ReportSyntaxError("defrule");
        FreeExpressionTree(actions);
        return nullptr;
    }
    return actions;
}

struct defrule *BuildRuleDisjuncts(struct ruleLhsNode *lhs, struct expr *actions, void *name)
{
    int localCount = CountBindNames();
    struct defrule *first = nullptr;
    struct defrule *last = nullptr;
    for (struct ruleLhsNode *disjunct = FirstDisjunct(lhs); disjunct != nullptr;
         disjunct = (lhs->kind == OR_CE) ? disjunct->bottom : nullptr) {
        struct ruleLhsNode *ces = disjunct->right;
        int lhsKind = CRISP_LHS;
        int patternCount = 0;
        if (AnalyzeRuleConditions(ces, &lhsKind, &patternCount) || RunPatternPostAnalysis(ces)) {
            FreeBuiltDisjuncts(first);
            return nullptr;
        }
        int logicalCount = CheckLogicalPlacement(ces);
        if (logicalCount < 0 || CheckRhsArgumentTypes(actions, ces)) {
            FreeBuiltDisjuncts(first);
            return nullptr;
        }
        struct expr *copy = DuplicateExpression(actions);
        if (ResolveBodyVariables("RHS of defrule", copy, nullptr, nullptr, ReplaceRhsVariable, ces)) {
            FreeExpressionTree(copy);
            FreeBuiltDisjuncts(first);
            return nullptr;
        }
        RetainExpressionAtoms(copy);
        struct expr *packed = FlattenExpression(copy);
        FreeExpressionTree(copy);

        struct joinNode *lastJoin = BuildRuleJoins(logicalCount, ces);
        uint32_t complexity = RuleComplexity(ces);
        if (lhsKind != FUZZY_LHS) patternCount = 0;
        struct defrule *record =
            NewDefruleDisjunct(name, localCount, packed, complexity, logicalCount, lastJoin, patternCount);
        record->lhsKind = (short)lhsKind;
        if (patternCount > 0) {
            // One entry per bind of the rule's matches: each CE that ends at
            // the outer depth closes one, either a pattern of its own or a
            // not, exists or forall group, whose bind leads to no fact.
            int entry = 0;
            for (struct ruleLhsNode *ce = ces; ce != nullptr; ce = ce->bottom) {
                if (ce->kind != PATTERN_CE || ce->endDepth != 1) continue;
                struct ruleLhsNode *firstSlot = ce->right;
                void *value = (ce->beginDepth == 1 && firstSlot != nullptr && firstSlot->kind == SF_WILDCARD)
                                  ? FindFuzzyPatternValue(firstSlot->networkTest)
                                  : nullptr;
                if (entry < patternCount) record->fuzzyPatternValues[entry++] = static_cast<FUZZY_VALUE_HN *>(value);
            }
        }
        if (last == nullptr) {
            first = record;
            if (record->dynamicSalience != nullptr) RetainExpressionAtoms(record->dynamicSalience);
            if (record->certaintyFactorExpression != nullptr) RetainExpressionAtoms(record->certaintyFactorExpression);
        } else {
            last->nextDisjunct = record;
        }
        last = record;
    }
    return first;
}

struct defrule *NewDefruleDisjunct(void *name, int localCount, struct expr *actions, uint32_t complexity,
                                   int logicalCount, struct joinNode *lastJoin, int fuzzyPatternCount)
{
    struct ruleDeclarations *declared = RuleDeclareState();
    struct defrule *rule = NewPoolRecord(defrule);
    rule->header.name = static_cast<SYMBOL_HN *>(name);
    RetainAtom(SYMBOL, name);
    rule->header.prettyForm = nullptr;
    rule->header.moduleItem = nullptr;
    rule->header.binaryIndex = 0;
    rule->header.next = nullptr;
    rule->salience = declared->salience;
    rule->localVariableCount = localCount;
    rule->complexity = complexity;
    rule->breakpoint = 0;
    rule->watchActivations = 0;
    rule->watchFirings = 0;
    rule->autoFocus = declared->autoFocus ? 1 : 0;
    rule->executing = 0;
    rule->dynamicSalience = declared->salienceExpression;
    rule->actions = actions;
    rule->logicalJoin = nullptr;
    rule->lastJoin = lastJoin;
    rule->nextDisjunct = nullptr;
    rule->certaintyFactor = declared->certaintyFactor;
    rule->certaintyFactorExpression = declared->certaintyFactorExpression;
    rule->matchDegree = -1.0;
    rule->lhsKind = CRISP_LHS;
    rule->fuzzyPatternCount = fuzzyPatternCount;
    rule->fuzzyPatternValues = nullptr;
    if (fuzzyPatternCount > 0) {
        size_t size = sizeof(FUZZY_VALUE_HN *) * (size_t)fuzzyPatternCount;
        rule->fuzzyPatternValues = static_cast<FUZZY_VALUE_HN **>(GetPoolBlock(size));
        std::memset(rule->fuzzyPatternValues, 0, size);
    }
    lastJoin->activatedRule = rule;
    for (struct joinNode *join = lastJoin; join != nullptr; join = join->parent) {
        if ((int)join->depth != logicalCount) continue;
        rule->logicalJoin = join;
        join->isLogical = 1;
    }
    return rule;
}

void *FindFuzzyPatternValue(struct expr *expression)
{
    for (; expression != nullptr; expression = expression->nextArg) {
        if (expression->type == FUZZY_VALUE_TEST)
            return (expression->argList != nullptr) ? expression->argList->value : nullptr;
        void *inner = FindFuzzyPatternValue(expression->argList);
        if (inner != nullptr) return inner;
    }
    return nullptr;
}

int CheckLogicalPlacement(struct ruleLhsNode *firstCE)
{
    int count = 0;
    bool nonLogicalSeen = false;
    for (struct ruleLhsNode *ce = firstCE; ce != nullptr; ce = ce->bottom) {
        // Each CE ending at the outer depth completes one join of the rule's
        // chain: a pattern of its own, or the not, exists or forall group it
        // closes. A test that closes a group is folded into the group's
        // pattern before it when the joins are built, so it counts as that
        // group's join; without it the logical join would sit above the group.
        if (ce->endDepth != 1) continue;
        if (ce->kind != PATTERN_CE && !(ce->kind == TEST_CE && ce->beginDepth > 1)) continue;
        if (!ce->logical) {
            nonLogicalSeen = true;
            continue;
        }
        if (!firstCE->logical) {
            WriteErrorHeader("RULEPSR", 1, 1);
            WriteToLogicalName(LN_WERROR, "Logical CEs must be placed first in a rule\n");
            return -1;
        }
        if (nonLogicalSeen) {
            WriteErrorHeader("RULEPSR", 2, 1);
            WriteToLogicalName(LN_WERROR, "Gaps may not exist between logical CEs\n");
            return -1;
        }
        count++;
    }
    return count;
}

uint32_t ExpressionComplexity(struct expr *chain)
{
    uint32_t complexity = 0;
    for (; chain != nullptr; chain = chain->nextArg) {
        if (chain->type == FUNCTION_CALL) {
            if (chain->value == FunctionRecordOfAnd || chain->value == FunctionRecordOfOr ||
                chain->value == FunctionRecordOfNot)
                complexity += ExpressionComplexity(chain->argList);
            else
                complexity++;
            continue;
        }
        struct primitiveTypeRecord *record = PrimitiveTypeRecordOf(chain->type);
        if (record != nullptr && (record->flags & COMPLEXITY_FLAG)) complexity++;
    }
    return complexity;
}

uint32_t RuleComplexity(struct ruleLhsNode *firstCE)
{
    uint32_t complexity = 0;
    for (struct ruleLhsNode *ce = firstCE; ce != nullptr; ce = ce->bottom) {
        complexity += 1 + ExpressionComplexity(ce->networkTest);
        for (struct ruleLhsNode *slot = ce->right; slot != nullptr; slot = slot->right) {
            if (slot->multifieldSlot) {
                for (struct ruleLhsNode *field = slot->bottom; field != nullptr; field = field->right)
                    complexity += ExpressionComplexity(field->networkTest);
            } else {
                complexity += ExpressionComplexity(slot->networkTest);
            }
        }
    }
    return complexity;
}

int ReplaceRhsVariable(struct expr *node, void *firstCE)
{
    auto *ces = static_cast<struct ruleLhsNode *>(firstCE);
    if (node->type == FUNCTION_CALL) {
        for (const char *name : {"modify", "duplicate"}) {
            if (IsCallNamed(node, name)) return ResolveModifySlotNames(node, name, ces) ? 0 : -1;
        }
        return 0;
    }
    if (node->type != SF_VARIABLE && node->type != MF_VARIABLE) return 0;
    struct ruleLhsNode *binding = FindLhsVariableBinding(static_cast<SYMBOL_HN *>(node->value), ces);
    if (binding == nullptr || binding->patternParser == nullptr) return 0;
    binding->patternParser->replaceJoinVariable(node, binding);
    return 1;
}
