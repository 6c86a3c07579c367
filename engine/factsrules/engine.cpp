// engine.cpp: the run engine. A run takes the first activation of the agenda
// of the module on top of the focus stack, fires it (its rule's actions run
// as a body with their own local variables) and goes on until every focused
// agenda is empty, a limit is used up, or a halt, a breakpoint or an error
// stops it. Around the loop it calls the functions registered to run before
// a run, after every pass and after a run. Also here: the focus stack, rule
// breakpoints, the "statistics" and "focus" watch items, and the rule
// commands that drive and inspect runs.
#include "engine.h"

#include <chrono>
#include <cstdio>
#include <vector>

#include "agenda.h"
#include "argacces.h"
#include "certainty.h"
#include "constrct.h"
#include "drive.h"
#include "evaluatn.h"
#include "extnfunc.h"
#include "factmngr.h"
#include "incrrset.h"
#include "insfun.h"
#include "lgcldpnd.h"
#include "memalloc.h"
#include "moduldef.h"
#include "multifld.h"
#include "pattern.h"
#include "prccode.h"
#include "prcdrfun.h"
#include "prntutil.h"
#include "reteutil.h"
#include "retract.h"
#include "router.h"
#include "rulebld.h"
#include "ruledef.h"
#include "utility.h"
#include "watch.h"

// Commands check their arguments and then call the plain functions, so a host and the rule
// language drive the same state. FireRules loops over PeekNextActivation, which settles the focus
// stack and names an activation, DetachActivation, which takes it off the agenda, and
// FireActivation, which runs the actions and then disposes of the record. An activation that was
// only peeked at stays on its agenda, so whatever may change the agenda or the focus has to be
// followed by a new peek. The stack, the halt request and the three callback lists are shared by
// the whole process, and Running keeps a second run from starting inside the first.
struct defrule *ExecutingRule = nullptr;
struct activationRecord *CurrentActivation = nullptr;
struct joinNode *CurrentLogicalJoin = nullptr;
int32_t OutermostFiringDepth = -1;
short StatisticsWatchFlag = 0;
short FocusWatchFlag = 0;

namespace {

short Running = 0;
// Set by the halt command, SetHaltRules or a breakpoint, and cleared at both the start and the end
// of FireRules, so a halt asked for while no run is in progress has no effect on the next run.
short HaltRules = 0;
// Raised when a module is pushed or removed and whenever the stack is emptied. It stays up until
// SetFocusChanged lowers it; CallBeforeRunFunctions lowers it only for the length of its calls.
short FocusChangedFlag = 0;
struct focusRecord *FocusStack = nullptr;
struct callListEntry *BeforeRunFunctions = nullptr;
struct callListEntry *AfterFiringFunctions = nullptr;
struct callListEntry *AfterRunFunctions = nullptr;

void CallFunctions(struct callListEntry *list)
{
    while (list != nullptr) {
        // The link is read before the call, so a function that takes its own entry off the list
        // does not cut the walk short.
        struct callListEntry *next = list->next;
        list->function();
        list = next;
    }
}

// The after-firing functions run one level deeper than the loop, as rule
// actions do, so what their commands leave behind (a window callback's
// retracted facts) is garbage the next pass's clean-up frees: a run that
// waits on callbacks keeps its memory flat.
void CallAfterFiringFunctions()
{
    EvaluationDepth++;
    CallFunctions(AfterFiringFunctions);
    EvaluationDepth--;
}

// The before-run functions may change the agenda or the focus stack (a
// host's callback that asserts, retracts or focuses): the activation taken
// before them may then be gone, so it is taken again. When they change
// neither, nothing is taken twice, and both changed flags end as they would.
void CallBeforeRunFunctions(struct activationRecord **next)
{
    if (BeforeRunFunctions == nullptr) return;
    int agendaChanged = AgendaChanged();
    short focusChanged = FocusChangedFlag;
    // Both flags are lowered so that whatever is up after the calls was raised by the functions.
    // For example, with the agenda flag at 1 beforehand and functions that change nothing, the
    // test below reads 0, *next is kept, and the flag is put back to 1.
    SetAgendaChanged(0);
    FocusChangedFlag = 0;
    CallFunctions(BeforeRunFunctions);
    if (AgendaChanged() || FocusChangedFlag) *next = PeekNextActivation();
    if (agendaChanged) SetAgendaChanged(1);
    if (focusChanged) FocusChangedFlag = 1;
}

struct defmodule *ModuleOfRule(struct defrule *rule) { return rule->header.moduleItem->theModule; }

// Counts of the statistics: sums and maxima over the run's passes.
struct RunTally {
    int64_t sum = 0;
    // Zero serves as the starting maximum because only counts are added, and those are not
    // negative.
    int64_t maximum = 0;
    void Add(int64_t value)
    {
        sum += value;
        if (value > maximum) maximum = value;
    }
};

// The run's time in seconds, read from a monotonic clock to the
// millisecond, so it never goes back and a run too short to measure
// counts as no time at all.
class RunClock {
  public:
    RunClock() : start(std::chrono::steady_clock::now()) {}
    double Elapsed() const
    {
        // The cast cuts off fractions of a millisecond: 0.9 ms gives 0.0 and 1234.7 ms gives
        // 1.234. FireRules relies on an exact 0.0 to leave out the rate.
        auto milliseconds =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        return (double)milliseconds.count() / 1000.0;
    }

  private:
    std::chrono::steady_clock::time_point start;
};

void WriteMean(const char *what, const RunTally &tally, int32_t fired)
{
    char text[160];
    // The divisor is fired + 1 because FireRules takes one sample before the loop and
    // FireActivation one after each firing. Adding 0.5 before the cut rounds to the nearest whole
    // number: a sum of 10 over 3 firings is 10 / 4 = 2.5, shown as 3.
    int64_t mean = (int64_t)((double)tally.sum / (double)((int64_t)fired + 1) + 0.5);
    std::snprintf(text, sizeof(text), "%lld mean number of %s (%lld maximum).\n", (long long)mean, what,
                  (long long)tally.maximum);
    WriteToLogicalName(LN_WDIALOG, text);
}

// Counts up (or down) the entities bound in a firing's basis; when the
// basis is blocked now its last binding holds the blocker, not an entity.
void ChangeBasisCounts(struct partialMatchRecord *basis, bool raise)
{
    for (uint32_t i = 0; i < basis->bindCount; i++) {
        // Only the lowering pass looks at isBlocked, since the actions may have caused the basis
        // to become blocked after its counts were raised. With a bindCount of 3, the binding at
        // index 2 is then left out and the first two are lowered.
        if (!raise && i + 1 == basis->bindCount && basis->isBlocked) break;
        struct alphaMatchRecord *alpha = basis->bindings[i].alpha;
        if (alpha == nullptr || alpha->entity == nullptr) continue;
        struct entityHeader *entity = alpha->entity;
        if (raise) entity->typeRecord->incrementBasisCount(entity);
        else entity->typeRecord->decrementBasisCount(entity);
    }
}

// With a null other the link is dropped too, so a push onto an empty stack reads "==> Focus MAIN"
// and a later one "==> Focus A from MAIN".
void WriteFocusTrace(const char *arrow, struct defmodule *module, const char *link, struct defmodule *other)
{
    WriteToLogicalName(LN_WTRACE, arrow);
    WriteToLogicalName(LN_WTRACE, NameOfDefmodule(module));
    if (other != nullptr) {
        WriteToLogicalName(LN_WTRACE, link);
        WriteToLogicalName(LN_WTRACE, NameOfDefmodule(other));
    }
    WriteToLogicalName(LN_WTRACE, "\n");
}

// Fires one activation taken off its agenda by the run loop.
void FireActivation(struct activationRecord *activation, int32_t *fired, bool limited, int64_t *remaining,
                    RunTally tallies[3])
{
    struct defrule *rule = activation->rule;
    struct partialMatchRecord *basis = activation->basis;
    (*fired)++;
    // Only real firings use up the limit; FireRules leaves the loop once this reaches 0.
    if (limited && *remaining > 0) (*remaining)--;
    if (rule->watchFirings) {
        char text[32];
        std::snprintf(text, sizeof(text), "FIRE %4ld ", (long)*fired);
        WriteToLogicalName(LN_WTRACE, text);
        WriteToLogicalName(LN_WTRACE, NameOfConstruct(rule));
        WriteToLogicalName(LN_WTRACE, ": ");
        PrintPartialMatch(LN_WTRACE, basis);
        WriteToLogicalName(LN_WTRACE, "\n");
    }

    // The match's link to its activation is cut before the actions run. The activation is already
    // off the agenda and belongs to this function until DropActivation, so nothing that reaches
    // the basis meanwhile should find it through the slot.
    struct activationRecord **slot = PartialMatchActivationSlot(basis);
    if (slot != nullptr) *slot = nullptr;
    basis->isBusy = 1;
    // The join-test context is shared with the join network, so the values found here are saved
    // and put back after the actions. While they run, the left match is the basis, through which
    // the actions read what the patterns bound, and there is no right-hand entity.
    struct partialMatchRecord *savedLeft = JoinTestLeftMatch;
    struct partialMatchRecord *savedRight = JoinTestRightMatch;
    JoinTestLeftMatch = basis;
    JoinTestRightMatch = nullptr;
    ChangeBasisCounts(basis, true);

    CurrentLogicalJoin = rule->logicalJoin;
    EvaluationDepth++;
    int32_t savedFiringDepth = OutermostFiringDepth;
    // Only a firing that finds no depth recorded sets it. Started from depth 0, the actions run at
    // depth 1 and this becomes 1; the saved -1 comes back afterwards.
    if (OutermostFiringDepth < 0) OutermostFiringDepth = EvaluationDepth;
    EvaluationErrorFlag = 0;
    rule->executing = 1;
    rule->matchDegree = -1.0;
    CurrentActivation = activation;
    DATA_OBJECT result;
    ExecuteActionBody(ModuleOfRule(rule), rule->actions, rule->localVariableCount, &result, nullptr);
    rule->executing = 0;
    // An evaluation error in the actions ends with this firing; the run loop itself looks only at
    // HaltFlag and HaltRules.
    EvaluationErrorFlag = 0;
    OutermostFiringDepth = savedFiringDepth;
    EvaluationDepth--;
    CurrentLogicalJoin = nullptr;

    // HaltFlag is reported whatever the rule, but a plain halt request only when the rule's
    // firings are watched, so an ordinary halt command in an unwatched rule ends the run without
    // an error message.
    if (HaltFlag || (HaltRules && rule->watchFirings)) {
        WriteErrorHeader("PRCCODE", 4, 0);
        WriteToLogicalName(LN_WERROR, "Execution halted during the actions of defrule ");
        WriteToLogicalName(LN_WERROR, NameOfConstruct(rule));
        WriteToLogicalName(LN_WERROR, ".\n");
    }

    // The order matters from here on: the basis is released and its counts lowered, and the
    // globals stop pointing at the basis and the activation, before the activation is dropped and
    // the garbage matches are flushed. Basis and activation must not be touched after that.
    basis->isBusy = 0;
    ChangeBasisCounts(basis, false);
    JoinTestLeftMatch = savedLeft;
    JoinTestRightMatch = savedRight;
    CurrentActivation = nullptr;
    DropActivation(activation, 0, 0);
    FlushGarbageMatches();
    PeriodicCleanup(0, 1);

    // Sampled after the clean-up, so the tallies count what the firing left behind and not its
    // temporary garbage.
    if (StatisticsWatchFlag) {
        tallies[0].Add(NumberOfFacts());
        tallies[1].Add(GetInstanceCount());
        tallies[2].Add(ActivationCount());
    }
    // In this mode the agendas of all modules are refreshed after each firing, ahead of the peek
    // that picks the next activation.
    if (GetSalienceMode() == EVERY_CYCLE) RefreshModuleAgendas(nullptr);
}

// Null means either that no usable name was given or that no rule has it; only the second case is
// reported here, and callers just return.
struct defrule *RuleNamedByArgument(const char *functionName)
{
    const char *name = ConstructNameArgument(functionName, "rule name");
    if (name == nullptr) return nullptr;
    auto *rule = static_cast<struct defrule *>(LookupDefrule(name));
    if (rule == nullptr) ReportCannotFind("defrule", name);
    return rule;
}

// This and HasBreakpointItem adapt typed functions to the untyped callbacks that ListModuleItems
// takes.
void *NextDefruleItem(void *rule) { return NextDefrule(static_cast<struct defrule *>(rule)); }

int HasBreakpointItem(void *rule) { return RuleHasBreakpoint(static_cast<struct defrule *>(rule)); }

// At a join that closes a group, the step goes into the group through its right input instead of
// past it. If join A is followed by a group of B and C closed by D, the walk from D is D, C, B, A,
// while the parent links alone give D, A.
struct joinNode *TowardsFirst(struct joinNode *join)
{
    return join->rightIsJoin ? static_cast<struct joinNode *>(join->rightInput) : join->parent;
}

// Writes each listed match on its own line, or " None"; false when a halt
// cut the listing short.
template <typename Next, typename Accept>
bool ListMatches(struct partialMatchRecord *first, Next next, Accept accept)
{
    bool any = false;
    for (struct partialMatchRecord *match = first; match != nullptr; match = next(match)) {
        // The halt is checked before each match so that a long listing can be stopped; the final
        // return checks it again because it may be raised during the last line.
        if (HaltFlag) return false;
        if (!accept(match)) continue;
        PrintPartialMatch(LN_WDISPLAY, match);
        WriteToLogicalName(LN_WDISPLAY, "\n");
        any = true;
    }
    if (!any) WriteToLogicalName(LN_WDISPLAY, " None\n");
    return !HaltFlag;
}

// The matches of one disjunct: those of each pattern's alpha memory, then
// the unblocked partial matches of the joins along its parent chain.
bool ListDisjunctMatches(struct defrule *disjunct)
{
    std::vector<struct joinNode *> patterns;
    // Joins are met from last to first, so the vector is read backwards below to number patterns
    // in rule order. A join fed by another join has no pattern node as its right input and is left
    // out, which is what makes the cast to patternNodeBase valid.
    for (struct joinNode *join = disjunct->lastJoin; join != nullptr; join = TowardsFirst(join))
        if (!join->rightIsJoin) patterns.push_back(join);
    char text[64];
    int number = 1;
    for (auto at = patterns.rbegin(); at != patterns.rend(); ++at, ++number) {
        std::snprintf(text, sizeof(text), "Matches for Pattern %d\n", number);
        WriteToLogicalName(LN_WDISPLAY, text);
        auto *node = static_cast<struct patternNodeBase *>((*at)->rightInput);
        if (!ListMatches(
                node->alphaFirst, [](struct partialMatchRecord *m) { return m->next; },
                [](struct partialMatchRecord *) { return true; }))
            return false;
    }
    std::vector<struct joinNode *> chain;
    // This walk follows the parent links only, so joins inside a negated group get no partial
    // match listing, though their patterns were listed above.
    for (struct joinNode *join = disjunct->lastJoin; join != nullptr; join = join->parent) chain.push_back(join);
    for (auto at = chain.rbegin(); at != chain.rend(); ++at) {
        // A join of depth 1 covers a single condition element, so there is no combination to show;
        // the first heading printed is for 1 - 2 or deeper.
        if ((*at)->depth < 2) continue;
        std::snprintf(text, sizeof(text), "Partial matches for CEs 1 - %u\n", (unsigned)(*at)->depth);
        WriteToLogicalName(LN_WDISPLAY, text);
        if (!ListMatches(
                (*at)->betaMemory, [](struct partialMatchRecord *m) { return m->next; },
                [](struct partialMatchRecord *m) { return !m->isBlocked; }))
            return false;
    }
    return true;
}

} // namespace

void SetupRunEngine(void)
{
    RegisterWatchItem("statistics", 0, &StatisticsWatchFlag, 20, nullptr, nullptr);
    RegisterWatchItem("focus", 0, &FocusWatchFlag, 0, nullptr, nullptr);
}

void SetupRuleCommands(void)
{
    RegisterRestrictedFunction("run", 'v', NELKO_FN(RunCommand), "RunCommand", "*1i");
    RegisterRestrictedFunction("halt", 'v', NELKO_FN(HaltCommand), "HaltCommand", "00");
    RegisterRestrictedFunction("focus", 'b', NELKO_FN(FocusCommand), "FocusCommand", "1*w");
    RegisterRestrictedFunction("clear-focus-stack", 'v', NELKO_FN(ClearFocusStackCommand),
                               "ClearFocusStackCommand", "00");
    RegisterRestrictedFunction("get-focus-stack", 'm', NELKO_FN(GetFocusStackFunction), "GetFocusStackFunction",
                               "00");
    RegisterRestrictedFunction("pop-focus", 'w', NELKO_FN(PopFocusFunction), "PopFocusFunction", "00");
    RegisterRestrictedFunction("get-focus", 'w', NELKO_FN(GetFocusFunction), "GetFocusFunction", "00");
    RegisterRestrictedFunction("set-break", 'v', NELKO_FN(SetBreakCommand), "SetBreakCommand", "11w");
    RegisterRestrictedFunction("remove-break", 'v', NELKO_FN(RemoveBreakCommand), "RemoveBreakCommand", "*1w");
    RegisterRestrictedFunction("show-breaks", 'v', NELKO_FN(ShowBreaksCommand), "ShowBreaksCommand", "01w");
    RegisterRestrictedFunction("matches", 'v', NELKO_FN(MatchesCommand), "MatchesCommand", "11w");
    RegisterRestrictedFunction("list-focus-stack", 'v', NELKO_FN(ListFocusStackCommand), "ListFocusStackCommand",
                               "00");
    RegisterRestrictedFunction("dependencies", 'v', NELKO_FN(DependenciesCommand), "DependenciesCommand", "11h");
    RegisterRestrictedFunction("dependents", 'v', NELKO_FN(DependentsCommand), "DependentsCommand", "11h");
    RegisterRestrictedFunction("get-incremental-reset", 'b', NELKO_FN(GetIncrementalResetCommand),
                               "GetIncrementalResetCommand", "00");
    RegisterRestrictedFunction("set-incremental-reset", 'b', NELKO_FN(SetIncrementalResetCommand),
                               "SetIncrementalResetCommand", "11");
    RegisterRestrictedFunction("get-strategy", 'w', NELKO_FN(GetStrategyCommand), "GetStrategyCommand", "00");
    RegisterRestrictedFunction("set-strategy", 'w', NELKO_FN(SetStrategyCommand), "SetStrategyCommand", "11w");
}

// More than a look: modules whose agenda is empty are popped on the way, which also changes the
// current module. With A (empty agenda) above B (one activation), A is popped and B's activation
// is returned. If no focused module has any, the result is null and the stack is left empty, so
// the next call starts again from MAIN.
struct activationRecord *PeekNextActivation(void)
{
    if (FocusStack == nullptr) FocusOnModule(LookupDefmodule("MAIN"));
    // FocusOnModule ignores a null module, so the stack can still be empty if MAIN was not found.
    if (FocusStack == nullptr) return nullptr;
    struct activationRecord *next = AgendaTop(FocusStack->ruleModule);
    while (next == nullptr && FocusStack != nullptr) {
        PopFocusModule();
        if (FocusStack != nullptr) next = AgendaTop(FocusStack->ruleModule);
    }
    return next;
}

int32_t FireRules(int32_t limit)
{
    // A run asked for from rule actions or from a registered function comes back at once with 0
    // firings and leaves the outer run's state alone.
    if (Running) return 0;
    Running = 1;
    RunTally tallies[3];
    RunClock clock;
    if (StatisticsWatchFlag) {
        tallies[0].Add(NumberOfFacts());
        tallies[1].Add(GetInstanceCount());
        tallies[2].Add(ActivationCount());
    }
    // Only a run started at the top level clears an earlier halt; one started within an evaluation
    // keeps it and so stops before its first pass.
    if (EvaluationDepth == 0) SetHaltFlag(0);
    HaltRules = 0;

    struct activationRecord *next = PeekNextActivation();
    // -1 and n >= 0 stop on an empty agenda; -2 and the other negative
    // limits wait on it; n >= 0 and -n (other than -1, -2) limit firings.
    bool stopWhenEmpty = (limit >= 0 || limit == -1);
    bool limited = (limit >= 0 || limit < -2);
    // Widened before the sign is changed, because the lowest int32_t has no positive counterpart.
    // A limit of -5 gives 5 firings and waits on an empty agenda; for -1 and -2 the value goes
    // unused, as limited is false.
    int64_t remaining = (limit >= 0) ? limit : -(int64_t)limit;
    CallBeforeRunFunctions(&next);

    int32_t fired = 0;
    while (!HaltFlag && !HaltRules) {
        if (stopWhenEmpty && next == nullptr) break;
        if (limited && remaining == 0) break;
        if (next != nullptr) {
            DetachActivation(next);
            ExecutingRule = next->rule;
            // Such a pass still sets ExecutingRule and is followed by the after-firing functions,
            // but it leaves both fired and remaining unchanged.
            if (ActivationBelowThreshold(next)) {
                // Too weak to fire: it leaves without counting as a firing.
                struct activationRecord **slot = PartialMatchActivationSlot(next->basis);
                if (slot != nullptr) *slot = nullptr;
                DropActivation(next, 0, 0);
            } else {
                FireActivation(next, &fired, limited, &remaining, tallies);
            }
        } else {
            // Reached only with limits that wait on an empty agenda. The pass just cleans up, and
            // the after-firing functions that follow are the chance for new activations to appear.
            FlushGarbageMatches();
            PeriodicCleanup(0, 1);
        }
        CallAfterFiringFunctions();
        // A return leaves the focus of the rule's module: its entry nearest the top is removed,
        // even if the actions have since focused on another module above it. The flag is then
        // lowered so that it acts once only.
        if (ReturnFlag && ExecutingRule != nullptr) RemoveFromFocusStack(ModuleOfRule(ExecutingRule));
        ReturnFlag = 0;
        next = PeekNextActivation();
        // Breakpoints are tested only after a pass, never on the first activation of a run. The
        // activation stays on its agenda, so running again fires the rule that stopped the
        // previous run instead of breaking on it once more.
        if (next != nullptr && next->rule->breakpoint) {
            HaltRules = 1;
            WriteToLogicalName(LN_WDIALOG, "Breaking on rule ");
            WriteToLogicalName(LN_WDIALOG, NameOfConstruct(next->rule));
            WriteToLogicalName(LN_WDIALOG, ".\n");
        }
    }

    // Running is still set here, so these functions cannot start a new run.
    CallFunctions(AfterRunFunctions);
    // This tests what is left, not which condition ended the loop: a limit of 3 with exactly three
    // activations prints it, and so does a limit of 0, which fires nothing.
    if (limited && remaining == 0) WriteToLogicalName(LN_WDIALOG, "rule firing limit reached\n");
    ExecutingRule = nullptr;
    HaltRules = 0;
    CurrentActivation = nullptr;
    // Comes after ExecutingRule and CurrentActivation are cleared, so neither still points at a
    // rule that is reclaimed.
    ReclaimRetiredRules();

    if (StatisticsWatchFlag) {
        char text[64];
        std::snprintf(text, sizeof(text), "%ld rules fired", (long)fired);
        WriteToLogicalName(LN_WDIALOG, text);
        double elapsed = clock.Elapsed();
        // Guards the division below when the run took less than a millisecond.
        if (elapsed != 0.0) {
            WriteToLogicalName(LN_WDIALOG, "        Run time is ");
            WriteFloat(LN_WDIALOG, elapsed);
            WriteToLogicalName(LN_WDIALOG, " seconds.\n");
            WriteFloat(LN_WDIALOG, (double)fired / elapsed);
            WriteToLogicalName(LN_WDIALOG, " rules per second.\n");
        } else {
            WriteToLogicalName(LN_WDIALOG, "\n");
        }
        WriteMean("facts", tallies[0], fired);
        WriteMean("instances", tallies[1], fired);
        WriteMean("activations", tallies[2], fired);
    }

    // The current module follows the focus that remains; with an empty stack it stays as it is.
    if (FocusStack != nullptr && FocusStack->module != QueryCurrentModule()) SetCurrentModule(FocusStack->module);
    Running = 0;
    return fired;
}

int RulesRunning(void) { return Running; }

void SetHaltRules(int value) { HaltRules = (short)value; }

int HaltRulesRequested(void) { return HaltRules; }

// The module becomes current even when it already is the focus, but it is not pushed twice in a
// row. It may recur further down: focusing on A, B and A again gives A, B, A.
void FocusOnModule(struct defmodule *module)
{
    if (module == nullptr) return;
    SetCurrentModule(module);
    if (FocusStack != nullptr && FocusStack->module == module) return;
    if (FocusWatchFlag)
        WriteFocusTrace("==> Focus ", module, " from ", FocusStack != nullptr ? FocusStack->module : nullptr);
    // The record is pushed after the trace, which needs the old top. It keeps the module's rule
    // data as well, so PeekNextActivation can reach the agenda without a lookup.
    struct focusRecord *record = NewPoolRecord(focusRecord);
    record->module = module;
    record->ruleModule = DefruleModuleOf(module);
    record->next = FocusStack;
    FocusStack = record;
    FocusChangedFlag = 1;
}

// Removes the entry for the module that is nearest the top, leaving any deeper ones. Returns null
// for an empty stack and the module itself when removed; if it is not on the stack, nothing
// changes and the top module is returned, which is then a different one.
struct defmodule *RemoveFromFocusStack(struct defmodule *module)
{
    if (FocusStack == nullptr) return nullptr;
    struct focusRecord *previous = nullptr;
    struct focusRecord *record = FocusStack;
    while (record != nullptr && record->module != module) {
        previous = record;
        record = record->next;
    }
    if (record == nullptr) return FocusStack->module;
    bool wasTop = (previous == nullptr);
    if (wasTop) FocusStack = record->next;
    else previous->next = record->next;
    FreePoolRecord(focusRecord, record);
    // Only removing the top moves the focus. Taking B out of A, B, MAIN leaves A current and the
    // trace names no new focus; taking out A makes B current.
    bool newTop = wasTop && FocusStack != nullptr;
    if (FocusWatchFlag) WriteFocusTrace("<== Focus ", module, " to ", newTop ? FocusStack->module : nullptr);
    if (newTop) SetCurrentModule(FocusStack->module);
    FocusChangedFlag = 1;
    return module;
}

struct defmodule *PopFocusModule(void)
{
    if (FocusStack == nullptr) return nullptr;
    return RemoveFromFocusStack(FocusStack->module);
}

// Pops one by one so that each removal is traced and the current module follows. Returns the
// module that was at the bottom, or null if the stack was empty; the changed flag is raised in
// either case.
struct defmodule *EmptyFocusStack(void)
{
    struct defmodule *last = nullptr;
    while (FocusStack != nullptr) last = PopFocusModule();
    FocusChangedFlag = 1;
    return last;
}

struct defmodule *TopFocusModule(void) { return FocusStack != nullptr ? FocusStack->module : nullptr; }

// Null starts the walk at the top of the stack, and a null result ends it.
struct focusRecord *NextFocusRecord(struct focusRecord *record)
{
    return record != nullptr ? record->next : FocusStack;
}

int FocusChanged(void) { return FocusChangedFlag; }

void SetFocusChanged(int value) { FocusChangedFlag = (short)value; }

int AddBeforeRunFunction(const char *name, void (*function)(void), int priority)
{
    // The head is assigned again because the new entry may come first; the other lists are handled
    // the same way, on removal too.
    BeforeRunFunctions = InsertIntoCallList(name, priority, function, BeforeRunFunctions);
    return 1;
}

int AddAfterFiringFunction(const char *name, void (*function)(void), int priority)
{
    AfterFiringFunctions = InsertIntoCallList(name, priority, function, AfterFiringFunctions);
    return 1;
}

int AddAfterRunFunction(const char *name, void (*function)(void), int priority)
{
    AfterRunFunctions = InsertIntoCallList(name, priority, function, AfterRunFunctions);
    return 1;
}

int RemoveBeforeRunFunction(const char *name)
{
    int found;
    BeforeRunFunctions = RemoveFromCallList(name, BeforeRunFunctions, &found);
    return found;
}

int RemoveAfterFiringFunction(const char *name)
{
    int found;
    AfterFiringFunctions = RemoveFromCallList(name, AfterFiringFunctions, &found);
    return found;
}

int RemoveAfterRunFunction(const char *name)
{
    int found;
    AfterRunFunctions = RemoveFromCallList(name, AfterRunFunctions, &found);
    return found;
}

// Marks the given record and the disjuncts after it, so pass the first one to cover the whole
// rule. The run loop tests the record of the activation at hand, so each disjunct needs its own
// mark.
void SetRuleBreakpoint(struct defrule *rule)
{
    for (; rule != nullptr; rule = rule->nextDisjunct) rule->breakpoint = 1;
}

// Returns 1 if at least one disjunct had a breakpoint, which lets remove-break tell a real removal
// from a needless one.
int ClearRuleBreakpoint(struct defrule *rule)
{
    int had = 0;
    for (; rule != nullptr; rule = rule->nextDisjunct) {
        if (rule->breakpoint) had = 1;
        rule->breakpoint = 0;
    }
    return had;
}

void ClearAllBreakpoints(void)
{
    // NextDefrule walks the rules of the current module, so each module is made current in turn;
    // the push and pop give the caller's module back.
    PushCurrentModule();
    for (struct defmodule *module = GetNextDefmodule(nullptr); module != nullptr;
         module = GetNextDefmodule(module)) {
        SetCurrentModule(module);
        for (struct defrule *rule = NextDefrule(nullptr); rule != nullptr; rule = NextDefrule(rule))
            ClearRuleBreakpoint(rule);
    }
    PopCurrentModule();
}

int RuleHasBreakpoint(struct defrule *rule) { return rule->breakpoint; }

void ListRuleBreakpoints(const char *logicalName, struct defmodule *module)
{
    ListModuleItems(logicalName, module, nullptr, nullptr, NextDefruleItem, NameOfConstruct, nullptr,
                    HasBreakpointItem);
}

void RunCommand(void)
{
    int count = VerifyArgumentCount("run", NO_MORE_THAN, 1);
    if (count == -1) return;
    // Without an argument the run goes on until the agenda is empty.
    int32_t limit = -1;
    if (count == 1) {
        DATA_OBJECT value;
        if (!VerifyArgumentType("run", 1, INTEGER, &value)) return;
        limit = ValueToLong(value.value);
    }
    FireRules(limit);
}

void HaltCommand(void)
{
    VerifyArgumentCount("halt", EXACTLY, 0);
    // This does not interrupt anything by itself: the loop reads the request before its next pass,
    // after the after-firing functions of this one.
    HaltRules = 1;
}

int FocusCommand(void)
{
    int count = VerifyArgumentCount("focus", AT_LEAST, 1);
    if (count == -1) return 0;
    // Arguments are pushed from last to first so that the first one named ends up on top: with A
    // and B given, B is pushed, then A, and A's rules run first. A bad argument ends the loop with
    // the modules to its right already pushed.
    for (int position = count; position >= 1; position--) {
        DATA_OBJECT value;
        if (!VerifyArgumentType("focus", position, SYMBOL, &value)) return 0;
        const char *name = ValueToString(value.value);
        struct defmodule *module = LookupDefmodule(name);
        if (module == nullptr) {
            ReportCannotFind("defmodule", name);
            return 0;
        }
        FocusOnModule(module);
    }
    return 1;
}

void ClearFocusStackCommand(void)
{
    if (VerifyArgumentCount("clear-focus-stack", EXACTLY, 0) == -1) return;
    EmptyFocusStack();
}

void GetFocusStackFunction(DATA_OBJECT *result)
{
    VerifyArgumentCount("get-focus-stack", EXACTLY, 0);
    int32_t count = 0;
    // The stack is walked twice because the block needs its size up front; names go in from the
    // top down. An empty stack gives the range 0 to -1, an empty multifield.
    for (struct focusRecord *record = FocusStack; record != nullptr; record = record->next) count++;
    struct multifieldBlock *names = NewEphemeralMultifield(count);
    int32_t position = 0;
    for (struct focusRecord *record = FocusStack; record != nullptr; record = record->next, position++) {
        names->fields[position].type = SYMBOL;
        names->fields[position].value = InternSymbol(NameOfDefmodule(record->module));
    }
    result->type = MULTIFIELD;
    result->value = names;
    result->begin = 0;
    result->end = count - 1;
}

void *PopFocusFunction(void)
{
    VerifyArgumentCount("pop-focus", EXACTLY, 0);
    struct defmodule *module = PopFocusModule();
    return module != nullptr ? InternSymbol(NameOfDefmodule(module)) : FalseAtom;
}

void *GetFocusFunction(void)
{
    VerifyArgumentCount("get-focus", EXACTLY, 0);
    struct defmodule *module = TopFocusModule();
    return module != nullptr ? InternSymbol(NameOfDefmodule(module)) : FalseAtom;
}

void ListFocusStackCommand(void)
{
    if (VerifyArgumentCount("list-focus-stack", EXACTLY, 0) == -1) return;
    for (struct focusRecord *record = FocusStack; record != nullptr; record = record->next) {
        WriteToLogicalName(LN_WDISPLAY, NameOfDefmodule(record->module));
        WriteToLogicalName(LN_WDISPLAY, "\n");
    }
}

void SetBreakCommand(void)
{
    struct defrule *rule = RuleNamedByArgument("set-break");
    if (rule != nullptr) SetRuleBreakpoint(rule);
}

// With no argument the breakpoints of all modules go; with a name, a rule that had none gets an
// error message.
void RemoveBreakCommand(void)
{
    int count = VerifyArgumentCount("remove-break", NO_MORE_THAN, 1);
    if (count == -1) return;
    if (count == 0) {
        ClearAllBreakpoints();
        return;
    }
    struct defrule *rule = RuleNamedByArgument("remove-break");
    if (rule == nullptr) return;
    if (ClearRuleBreakpoint(rule)) return;
    WriteToLogicalName(LN_WERROR, "Rule ");
    WriteToLogicalName(LN_WERROR, NameOfConstruct(rule));
    WriteToLogicalName(LN_WERROR, " does not have a breakpoint set.\n");
}

void ShowBreaksCommand(void)
{
    int count = VerifyArgumentCount("show-breaks", NO_MORE_THAN, 1);
    if (count == -1) return;
    struct defmodule *module = QueryCurrentModule();
    if (count == 1) {
        int error;
        module = ModuleNameArgument("show-breaks", 1, &error);
        if (error) return;
    }
    ListRuleBreakpoints(LN_WDISPLAY, module);
}

void MatchesCommand(void)
{
    struct defrule *rule = RuleNamedByArgument("matches");
    if (rule == nullptr) return;
    for (struct defrule *disjunct = rule; disjunct != nullptr; disjunct = disjunct->nextDisjunct)
        if (!ListDisjunctMatches(disjunct)) return;
    WriteToLogicalName(LN_WDISPLAY, "Activations\n");
    bool any = false;
    for (struct activationRecord *activation = NextActivation(nullptr); activation != nullptr;
         activation = NextActivation(activation)) {
        if (HaltFlag) return;
        // Names are compared, not rule records, so activations of every disjunct are listed and
        // not just those of the first.
        if (activation->rule->header.name != rule->header.name) continue;
        PrintPartialMatch(LN_WDISPLAY, activation->basis);
        WriteToLogicalName(LN_WDISPLAY, "\n");
        any = true;
    }
    if (!any) WriteToLogicalName(LN_WDISPLAY, " None\n");
}
