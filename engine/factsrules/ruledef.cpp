// ruledef.cpp: the defrule construct: its set-up, the per-module lists of
// rules with their agendas, deleting a rule with the joins and pattern
// nodes that only it used, reset, clear and save, the "rules" watch item and
// the rule commands.
#include "ruledef.h"

#include "agenda.h"
#include "bload.h"
#include "constrct.h"
#include "joinidx.h"
#include "jointest.h"
#include "cstrccom.h"
#include "cstrcpsr.h"
#include "engine.h"
#include "expressn.h"
#include "extnfunc.h"
#include "factmngr.h"
#include "memalloc.h"
#include "moduldef.h"
#include "pattern.h"
#include "reteutil.h"
#include "retract.h"
#include "rulebld.h"
#include "rulepsr.h"
#include "symbol.h"
#include "watch.h"

// Null until SetupDefruleConstruct has run. The commands and list functions below read it when
// they are called, not when they are registered.
struct constructKind *DefruleConstruct = nullptr;
int DefruleModuleIndex = -1;
short RedefinitionFlags = 0;

namespace {

short RulesWatchFlag = 0;

// Disjuncts deleted while a run was firing them: their records stay until
// the run no longer reads them.
struct defrule *RetiredRules = nullptr;

// Works for a constructBase pointer as well as a defrule pointer, because header is the first
// member of struct defrule. A null pointer stays null, which AddRuleToModule relies on for an
// empty list.
struct defrule *Rule(void *construct) { return static_cast<struct defrule *>(construct); }

void *NextDefruleConstruct(void *construct) { return NextDefrule(Rule(construct)); }

struct defmoduleItemHeader *AllocateDefruleModule()
{
    auto *header = NewPoolRecord(defruleModule);
    header->header.theModule = nullptr;
    header->header.firstItem = nullptr;
    header->header.lastItem = nullptr;
    header->agenda = nullptr;
    header->agendaIndex = nullptr;
    // The header is the record's first member, so its address is also the record's.
    // FreeDefruleModule and DefruleModuleOf cast it back on that ground, and the member must stay
    // first.
    return &header->header;
}

void FreeDefruleModule(struct defmoduleItemHeader *header)
{
    // The rules go first, while the module record and its agenda index still exist, because
    // FreeDefrule takes the activations of a rule off the agenda. The index and the record follow
    // in that order.
    DiscardModuleConstructs(header, FreeDefrule);
    ReleaseAgendaIndex(reinterpret_cast<struct defruleModule *>(header));
    FreePoolRecord(defruleModule, header);
}

void ReleasePackedExpression(struct expr *packed)
{
    if (packed == nullptr) return;
    ReleaseExpressionAtoms(packed);
    FreePackedExpression(packed);
}

// Frees what one disjunct holds for itself and its record.
void FreeDisjunctRecord(struct defrule *disjunct)
{
    // Every disjunct gives up a name reference and an action expression of its own here. What the
    // disjuncts share is released once, in FreeDefrule.
    DropSymbolReference(disjunct->header.name);
    ReleasePackedExpression(disjunct->actions);
    // The size handed back is worked out from fuzzyPatternCount, so the count must still match the
    // length the array was allocated with.
    if (disjunct->fuzzyPatternValues != nullptr)
        ReturnPoolBlock(disjunct->fuzzyPatternValues,
                        sizeof(FUZZY_VALUE_HN *) * (size_t)disjunct->fuzzyPatternCount);
    FreePoolRecord(defrule, disjunct);
}

// Points the disjuncts of the rule before the given one past it. A rule
// taken from the front of its list has none before it, so deleting every
// rule from the first on takes linear time.
void BridgeDisjunctLinks(struct defrule *rule)
{
    struct defmoduleItemHeader *list = rule->header.moduleItem;
    // Expects the rule's own next link to be intact after it was unlinked. If the list now begins
    // at that successor, the rule stood first and no earlier disjunct points at it; a list left
    // empty matches too, as both sides are null.
    if (list == nullptr || list->firstItem == rule->header.next) return;
    for (struct constructBase *construct = list->firstItem; construct != nullptr && construct != &rule->header;
         construct = construct->next) {
        struct defrule *other = Rule(construct);
        // The disjuncts after the first share one next link, so looking at the second tells for
        // all of them. With rules A, B and C, deleting B makes the later disjuncts of A point at
        // C; the first record of A is in the module list itself and is not touched here.
        if (other->nextDisjunct == nullptr || other->nextDisjunct->header.next != &rule->header) continue;
        for (struct defrule *disjunct = other->nextDisjunct; disjunct != nullptr; disjunct = disjunct->nextDisjunct)
            disjunct->header.next = rule->header.next;
    }
}

void SetBreakpointFlags(struct defrule *rule)
{
    // The three flags are packed as bits: a rule with a breakpoint and watched firings, but
    // unwatched activations, gives 1 + 4 = 5. They must be taken before the record is freed.
    RedefinitionFlags = (short)((rule->breakpoint ? 1 : 0) | (rule->watchActivations ? 2 : 0) |
                                (rule->watchFirings ? 4 : 0));
}

int RuleWatchesFirings(void *rule) { return AnyDisjunctWatchesFirings(rule); }
int RuleWatchesActivations(void *rule) { return AnyDisjunctWatchesActivations(rule); }

} // namespace

void *LookupDefrule(const char *name) { return LookupConstructByName(name, DefruleConstruct); }

struct defrule *NextDefrule(struct defrule *rule)
{
    return static_cast<struct defrule *>(NextConstructInModule(rule, DefruleModuleIndex));
}

struct defruleModule *DefruleModuleOf(struct defmodule *module)
{
    return reinterpret_cast<struct defruleModule *>(ItemHeaderOfModuleOrCurrent(module, DefruleModuleIndex));
}

int IsDefruleDeletable(void *rule)
{
    if (BinaryImageLoaded()) return 0;
    // The checks refuse deletion while something may still be using the rule: its own execution,
    // the evaluation of its salience, or a pattern match in progress that is walking the network.
    if (Rule(rule)->executing) return 0;
    if (SalienceBeingEvaluated(Rule(rule))) return 0;
    return PatternMatchingInProgress ? 0 : 1;
}

int DeleteDefrule(void *rule) { return DeleteConstructOfKind(rule, DefruleConstruct); }

// Frees the disjunct's joins from the last one upwards and stops at the first join that something
// else still uses. If two rules share joins J1 and J2 and then go on to J3 and J4, deleting the
// first frees J3 and stops at J2, which still has J4 as a child.
void DetachRuleJoins(struct defrule *disjunct)
{
    struct joinNode *join = disjunct->lastJoin;
    disjunct->lastJoin = nullptr;
    if (join == nullptr) return;
    join->activatedRule = nullptr;
    // Joins of another rule hang below this one, so it stays in the network and merely stops
    // activating a rule.
    if (join->firstChild != nullptr) return;
    while (join != nullptr) {
        if (!join->rightIsJoin) {
            auto *node = static_cast<struct patternNodeBase *>(join->rightInput);
            // The link pointer addresses whichever pointer leads to the join, so removing the head
            // of the chain needs no special case.
            for (struct joinNode **link = &node->firstEntryJoin; *link != nullptr; link = &(*link)->nextOnRightInput) {
                if (*link != join) continue;
                *link = join->nextOnRightInput;
                break;
            }
            // No join takes input from this pattern node any more, so the pattern itself can go.
            // The test must follow the unlinking above.
            if (node->firstEntryJoin == nullptr) DetachPattern(join->rightParserIndex, node);
        }
        ReleasePartialMatchList(join->betaMemory);
        join->betaMemory = nullptr;
        ReleaseJoinTestPlan(join->testPlan);
        join->testPlan = nullptr;
        ReleaseInternedExpression(join->joinTest);
        ReleaseJoinMemoryIndex(join);
        if (join->parent != nullptr) {
            // Taking the join out of its parent's child list is what later lets the parent count
            // as unused.
            for (struct joinNode **link = &join->parent->firstChild; *link != nullptr; link = &(*link)->nextSibling) {
                if (*link != join) continue;
                *link = join->nextSibling;
                break;
            }
        }
        struct joinNode *candidate;
        if (join->rightIsJoin) {
            // With a join on the right, the walk goes on through that join and not through the
            // parent. Its whole child list is cleared, which presumes that the join being freed
            // was its one child.
            candidate = static_cast<struct joinNode *>(join->rightInput);
            candidate->firstChild = nullptr;
        } else {
            candidate = join->parent;
        }
        // The next candidate was read from this record, so the record can be freed only now.
        FreePoolRecord(joinNode, join);
        // A join that activates a rule or still has children ends the walk, and everything above
        // it is kept.
        join = (candidate != nullptr && candidate->activatedRule == nullptr && candidate->firstChild == nullptr)
                   ? candidate
                   : nullptr;
    }
}

void FreeDefrule(void *construct)
{
    struct defrule *rule = Rule(construct);
    SetBreakpointFlags(rule);
    // Activations are removed for the rule as a whole before any disjunct loses its joins and
    // their matches.
    RemoveRuleActivations(rule);
    BridgeDisjunctLinks(rule);
    for (struct defrule *disjunct = rule; disjunct != nullptr;) {
        // Read ahead, because the record is either freed below or has its nextDisjunct reused to
        // chain the retired records.
        struct defrule *next = disjunct->nextDisjunct;
        DetachRuleJoins(disjunct);
        // The declare expressions are the same in all disjuncts and are released once, through the
        // first. Setting the pointers to null matters when this record is retired and outlives
        // them.
        if (disjunct == rule) {
            ReleasePackedExpression(rule->dynamicSalience);
            ReleasePackedExpression(rule->certaintyFactorExpression);
            rule->dynamicSalience = nullptr;
            rule->certaintyFactorExpression = nullptr;
            ReplaceConstructPrettyForm(&rule->header, nullptr);
        }
        // The run is still reading this record, so its name and actions stay until
        // ReclaimRetiredRules. Its joins are already gone, and the other disjuncts are freed at
        // once.
        if (disjunct == ExecutingRule) {
            disjunct->nextDisjunct = RetiredRules;
            RetiredRules = disjunct;
        } else {
            FreeDisjunctRecord(disjunct);
        }
        disjunct = next;
    }
    // While a rule is executing, the garbage matches are left alone, since the run may still refer
    // to them.
    if (ExecutingRule == nullptr) FlushGarbageMatches();
}

void ReclaimRetiredRules(void)
{
    for (struct defrule **link = &RetiredRules; *link != nullptr;) {
        struct defrule *retired = *link;
        // Still being executed, so it is stepped over and remains on the chain for a later call.
        if (retired == ExecutingRule) {
            link = &retired->nextDisjunct;
            continue;
        }
        *link = retired->nextDisjunct;
        FreeDisjunctRecord(retired);
    }
}

void AddRuleToModule(struct defrule *rule)
{
    struct defmoduleItemHeader *list = rule->header.moduleItem;
    // Must be read before the append, which makes the new rule the last item.
    auto *last = Rule(list->lastItem);
    AppendConstructToModule(&rule->header);
    // The new rule is last in its module, so its further disjuncts have no successor either.
    for (struct defrule *disjunct = rule->nextDisjunct; disjunct != nullptr; disjunct = disjunct->nextDisjunct)
        disjunct->header.next = nullptr;
    if (last == nullptr) return;
    // Keeps the next link the same in all disjuncts of a rule, so NextDefrule gives the same
    // answer from any of them. If A has three disjuncts and B is appended, the second and third
    // are set here and the first by the append.
    for (struct defrule *disjunct = last->nextDisjunct; disjunct != nullptr; disjunct = disjunct->nextDisjunct)
        disjunct->header.next = &rule->header;
}

void SetRuleWatchActivations(int on, void *rule)
{
    for (struct defrule *disjunct = Rule(rule); disjunct != nullptr; disjunct = disjunct->nextDisjunct)
        disjunct->watchActivations = on ? 1 : 0;
}

void SetRuleWatchFirings(int on, void *rule)
{
    for (struct defrule *disjunct = Rule(rule); disjunct != nullptr; disjunct = disjunct->nextDisjunct)
        disjunct->watchFirings = on ? 1 : 0;
}

int AnyDisjunctWatchesActivations(void *rule)
{
    for (struct defrule *disjunct = Rule(rule); disjunct != nullptr; disjunct = disjunct->nextDisjunct)
        if (disjunct->watchActivations) return 1;
    return 0;
}

int AnyDisjunctWatchesFirings(void *rule)
{
    for (struct defrule *disjunct = Rule(rule); disjunct != nullptr; disjunct = disjunct->nextDisjunct)
        if (disjunct->watchFirings) return 1;
    return 0;
}

int RuleWatchAccess(int code, int newState, EXPRESSION *arguments)
{
    // Code 0 is what the "rules" item is registered with and selects firings; any other code
    // selects activations.
    if (code == 0)
        return ChangeConstructWatchStates(DefruleConstruct, newState, arguments, RuleWatchesFirings,
                                          SetRuleWatchFirings);
    return ChangeConstructWatchStates(DefruleConstruct, newState, arguments, RuleWatchesActivations,
                                      SetRuleWatchActivations);
}

int RuleWatchPrint(const char *logicalName, int code, EXPRESSION *arguments)
{
    if (code == 0)
        return ShowConstructWatchStates(DefruleConstruct, logicalName, arguments, RuleWatchesFirings,
                                        SetRuleWatchFirings);
    return ShowConstructWatchStates(DefruleConstruct, logicalName, arguments, RuleWatchesActivations,
                                    SetRuleWatchActivations);
}

int RulesWatched(void) { return RulesWatchFlag; }

void ResetDefrules(void)
{
    // A reset run from a pattern's test cannot retract the facts and
    // instances: they keep their time tags, so the count goes on above them
    // and a later fact still ranks as the more recent one.
    if (!PatternMatchingInProgress) EntityTimeTagCounter = 0;
    EmptyFocusStack();
    // Focusing after the stack was emptied leaves MAIN as the one module on it.
    FocusOnModule(LookupDefmodule("MAIN"));
}

int DefrulesClearReady(void)
{
    if (ExecutingRule != nullptr || QueryCurrentModule() == nullptr) return 0;
    if (SalienceEvaluationInProgress()) return 0;
    // When the caller merely asks whether a clear is possible, the answer is given before the
    // focus stack and the time tags are changed.
    if (ClearReadinessOnlyAsked()) return 1;
    EmptyFocusStack();
    EntityTimeTagCounter = 0;
    return 1;
}

// DefrulesClearReady emptied the focus stack, so MAIN is put back in focus here.
void ClearDefrules(void) { FocusOnModule(LookupDefmodule("MAIN")); }

void SaveDefrules(const char *logicalName) { SaveConstructsOfKind(logicalName, DefruleConstruct); }

void PrintDefrulesList(const char *logicalName, struct defmodule *module)
{
    PrintConstructNames(DefruleConstruct, logicalName, module);
}

void CollectDefruleNames(DATA_OBJECT *result, struct defmodule *module)
{
    CollectConstructNames(result, DefruleConstruct, module);
}

int PrintDefrulePrettyForm(const char *name, const char *logicalName)
{
    return PrintConstructPrettyForm(name, logicalName, DefruleConstruct);
}

void GetDefruleListFunction(DATA_OBJECT *result) { CommonGetListCommand("get-defrule-list", result, DefruleConstruct); }

void UndefruleCommand(void) { CommonUndefCommand("undefrule", DefruleConstruct); }

void *DefruleModuleFunction(void) { return CommonModuleCommand("defrule-module", DefruleConstruct); }

void ListDefrulesCommand(void) { CommonListCommand("list-defrules", DefruleConstruct); }

void PPDefruleCommand(void) { CommonPPCommand("ppdefrule", DefruleConstruct); }

void SetupDefruleCommands(void)
{
    RegisterResetFunction("defrule", ResetDefrules, 70);
    RegisterSaveFunction("defrule", SaveDefrules, 0);
    RegisterClearReadyFunction("defrule", DefrulesClearReady, 0);
    RegisterClearFunction("defrule", ClearDefrules, 0);
    RegisterWatchItem("rules", 0, &RulesWatchFlag, 70, RuleWatchAccess, RuleWatchPrint);
    RegisterRestrictedFunction("get-defrule-list", 'm', NELKO_FN(GetDefruleListFunction), "GetDefruleListFunction",
                               "01w");
    RegisterRestrictedFunction("undefrule", 'v', NELKO_FN(UndefruleCommand), "UndefruleCommand", "11w");
    RegisterRestrictedFunction("defrule-module", 'w', NELKO_FN(DefruleModuleFunction), "DefruleModuleFunction",
                               "11w");
    RegisterRestrictedFunction("rules", 'v', NELKO_FN(ListDefrulesCommand), "ListDefrulesCommand", "01w");
    RegisterRestrictedFunction("list-defrules", 'v', NELKO_FN(ListDefrulesCommand), "ListDefrulesCommand", "01w");
    RegisterRestrictedFunction("ppdefrule", 'v', NELKO_FN(PPDefruleCommand), "PPDefruleCommand", "11w");
}

void SetupDefruleConstruct(void)
{
    SetupRunEngine();
    SetupAgenda();
    // The index must be set before NextDefrule or DefruleModuleOf is used, as both find the
    // module's item through it.
    DefruleModuleIndex =
        AddModuleItemKind("defrule", AllocateDefruleModule, FreeDefruleModule, nullptr, nullptr, LookupDefrule);
    // These words introduce conditional elements on a rule's left side, hence their reservation as
    // pattern keywords.
    static const char *const keywords[] = {"and", "not", "or", "test", "logical", "exists", "forall"};
    for (const char *keyword : keywords) ReservePatternKeyword(keyword, nullptr);
    SetupDefruleCommands();
    SetupRuleCommands();
    DefruleConstruct = RegisterConstructKind("defrule", "defrules", ParseDefrule, LookupDefrule,
                                             ConstructNameSymbol, ConstructPrettyForm, ConstructModuleItemHeader,
                                             NextDefruleConstruct, LinkNextConstruct, IsDefruleDeletable,
                                             DeleteDefrule, FreeDefrule);
}
