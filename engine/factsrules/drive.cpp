// drive.cpp: partial matches flowing through joins. A match entering from
// the right is compared with the left memory, one entering from the left
// with the right memory; passing pairs are merged, stored and sent on, and
// at a rule's last join become activations. At a negated join (or one that
// closes a negated group) a left match is stored undecided and ends blocked
// by the first right match that passes, or satisfied and sent on.
#include "drive.h"

#include <vector>

#include "agenda.h"
#include "evaluatn.h"
#include "expressn.h"
#include "incrrset.h"
#include "joinidx.h"
#include "jointest.h"
#include "lgcldpnd.h"
#include "match.h"
#include "memalloc.h"
#include "pattern.h"
#include "prntutil.h"
#include "reteutil.h"
#include "retract.h"
#include "router.h"
#include "rulebld.h"

struct partialMatchRecord *JoinTestLeftMatch = nullptr;
struct partialMatchRecord *JoinTestRightMatch = nullptr;
struct joinNode *JoinTestJoin = nullptr;

namespace {

bool IsNegatedOrClosing(const struct joinNode *join) { return join->isNegated || join->rightIsJoin; }

// Saves the join-test context and puts it back when the test is done.
class JoinTestScope {
  public:
    JoinTestScope(struct partialMatchRecord *left, struct partialMatchRecord *right, struct joinNode *join)
        : savedLeft(JoinTestLeftMatch), savedRight(JoinTestRightMatch), savedJoin(JoinTestJoin), hidden(nullptr)
    {
        JoinTestLeftMatch = left;
        JoinTestRightMatch = right;
        JoinTestJoin = join;
        // The undecided last binding of a negated join's left match is not
        // the test's to see.
        if (join->isNegated && left != nullptr) {
            hidden = left;
            hidden->bindCount--;
        }
    }
    ~JoinTestScope()
    {
        if (hidden != nullptr) hidden->bindCount++;
        JoinTestLeftMatch = savedLeft;
        JoinTestRightMatch = savedRight;
        JoinTestJoin = savedJoin;
    }
    JoinTestScope(const JoinTestScope &) = delete;
    JoinTestScope &operator=(const JoinTestScope &) = delete;

  private:
    struct partialMatchRecord *savedLeft;
    struct partialMatchRecord *savedRight;
    struct joinNode *savedJoin;
    struct partialMatchRecord *hidden;
};

bool IsCallOf(const struct expr *test, struct FunctionDefinition *function)
{
    return test->type == FUNCTION_CALL && test->value == function;
}

// The record of a network primitive, evaluated through its own operation;
// null for any other node.
struct primitiveTypeRecord *NetworkPrimitiveOf(const struct expr *node)
{
    struct primitiveTypeRecord *record = PrimitiveTypeRecordOf(node->type);
    if (record != nullptr && record->evaluate != nullptr && (record->flags & BIT_MAP_VALUE_FLAG)) return record;
    return nullptr;
}

int EvaluateTestLogic(struct expr *test, struct joinNode *join, bool *failed);

// Evaluates arguments from the given one on (only that one when single)
// with and-logic or or-logic; *failed is set by an evaluation error, which
// gives false.
int EvaluateArguments(struct expr *first, bool single, bool orLogic, struct joinNode *join, bool *failed)
{
    int result = orLogic ? 0 : 1;
    for (struct expr *argument = first; argument != nullptr; argument = single ? nullptr : argument->nextArg) {
        if (struct primitiveTypeRecord *primitive = NetworkPrimitiveOf(argument)) {
            struct expr *saved = CurrentCallExpression;
            CurrentCallExpression = argument;
            DATA_OBJECT value;
            result = primitive->evaluate(argument->value, &value);
            CurrentCallExpression = saved;
        } else if (IsCallOf(argument, FunctionRecordOfOr) || IsCallOf(argument, FunctionRecordOfAnd)) {
            result = EvaluateTestLogic(argument, join, failed);
            if (*failed) return 0;
        } else {
            DATA_OBJECT value;
            ComputeExpressionValue(argument, &value);
            if (EvaluationErrorRaised()) {
                ReportJoinTestError(join);
                *failed = true;
                return 0;
            }
            result = !(value.type == SYMBOL && value.value == FalseAtom);
        }
        if (!orLogic && !result) return 0;
        if (orLogic && result) return 1;
    }
    return result;
}

// Evaluates a test with and-logic or or-logic over its arguments.
int EvaluateTestLogic(struct expr *test, struct joinNode *join, bool *failed)
{
    bool orLogic = IsCallOf(test, FunctionRecordOfOr);
    if (orLogic || IsCallOf(test, FunctionRecordOfAnd))
        return EvaluateArguments(test->argList, false, orLogic, join, failed);
    return EvaluateArguments(test, true, false, join, failed);
}

// The bindings of a left match a join test may see: the undecided last
// binding of a negated join's left match is not the test's to see.
uint32_t VisibleBindings(const struct partialMatchRecord *left, const struct joinNode *join)
{
    if (left == nullptr) return 0;
    return join->isNegated ? left->bindCount - 1 : left->bindCount;
}

// Evaluates a join test in its join-test context: the whole test, or, with
// a plan, its planned comparisons and then the conjuncts after them. Kept
// out of line so that a test of planned comparisons alone costs no frame.
[[gnu::noinline]] int EvaluateInContext(struct expr *test, const struct joinTestPlan *plan,
                                        struct partialMatchRecord *left, struct partialMatchRecord *right,
                                        struct joinNode *join)
{
    // The planned comparisons read the matches themselves.
    if (plan != nullptr && !PlannedComparisonsPass(plan, left, VisibleBindings(left, join), right, join)) return 0;
    JoinTestScope scope(left, right, join);
    bool failed = false;
    if (plan == nullptr) return EvaluateTestLogic(test, join, &failed);
    return EvaluateArguments(plan->rest, false, false, join, &failed);
}

union partialMatchBinding &LastBinding(struct partialMatchRecord *match)
{
    return match->bindings[match->bindCount - 1];
}

void Activate(struct partialMatchRecord *match, struct joinNode *join)
{
    if (join->activatedRule != nullptr) PostActivation(join->activatedRule, match);
}

// JoinAndPropagate at a join whose right input is a pattern: the right
// match is an alpha match, and the left one is there.
void JoinAlphaAndPropagate(struct partialMatchRecord *left, struct partialMatchRecord *alphaMatch,
                           struct joinNode *join)
{
    struct partialMatchRecord *merged = StoreJoinedMatch(join, left, alphaMatch);
    Activate(merged, join);
    PassPartialMatchOn(merged, join);
}

} // namespace

int SameLeadingBindings(struct partialMatchRecord *outer, struct partialMatchRecord *inner)
{
    if (outer->bindCount == 0) return 1;
    uint32_t count = outer->bindCount - 1;
    if (inner->bindCount < count) return 0;
    for (uint32_t i = 0; i < count; i++)
        if (outer->bindings[i].alpha != inner->bindings[i].alpha) return 0;
    return 1;
}

int EvaluateJoinTest(struct expr *test, struct partialMatchRecord *left, struct partialMatchRecord *right,
                     struct joinNode *join)
{
    if (test == nullptr) return 1;
    const struct joinTestPlan *plan = join->testPlan;
    if (plan == nullptr || plan->test != test) return EvaluateInContext(test, nullptr, left, right, join);
    if (plan->rest != nullptr) return EvaluateInContext(test, plan, left, right, join);
    // A test of planned comparisons alone needs no join-test context.
    return PlannedComparisonsPass(plan, left, VisibleBindings(left, join), right, join);
}

namespace {
template <bool fromLeft> void PropagateFrom(struct partialMatchRecord *match, struct joinNode *join);
} // namespace

void PassPartialMatchOn(struct partialMatchRecord *match, struct joinNode *join)
{
    struct joinNode *first = join->firstChild;
    // A join without children (a rule's last) has nothing to drive.
    if (first == nullptr) return;
    if (first->rightIsJoin && first->rightInput == join) {
        PropagateFrom<false>(match, first);
        return;
    }
    // A single child that closes no group, the most common case, is
    // driven straight away, as DriveIntoChildren would.
    if (first->nextSibling == nullptr && !first->rightIsJoin) {
        PropagateFrom<true>(match, first);
        return;
    }
    DriveIntoChildren(match, first);
}

namespace {

// The joins of one chain driven ahead of their turn, so that the chain walk
// passes them by. Each is let go of when the walk reaches it, so only those
// still ahead are held: mostly none, a few at most.
class DrivenEarly {
  public:
    bool Holds(const struct joinNode *join) const
    {
        for (const struct joinNode *each : joins)
            if (each == join) return true;
        return false;
    }
    // True, and the join let go of, when it was driven ahead of its turn.
    bool Take(const struct joinNode *join)
    {
        for (size_t i = 0; i < joins.size(); i++) {
            if (joins[i] != join) continue;
            joins[i] = joins.back();
            joins.pop_back();
            return true;
        }
        return false;
    }
    bool Empty() const { return joins.empty(); }
    void Add(struct joinNode *join) { joins.push_back(join); }

  private:
    std::vector<struct joinNode *> joins;
};

// The first join, at the closing join's own level, of the group it closes:
// the group's first pattern, or the closing join of a group nested at the
// same start.
struct joinNode *GroupStartOf(const struct joinNode *closing)
{
    auto *join = static_cast<struct joinNode *>(closing->rightInput);
    while (join != nullptr && join->parent != closing->parent) join = join->parent;
    return join;
}

bool IsLaterSibling(const struct joinNode *join, const struct joinNode *sibling)
{
    for (const struct joinNode *each = join->nextSibling; each != nullptr; each = each->nextSibling)
        if (each == sibling) return true;
    return false;
}

// Drives the match into a join that closes a negated group, after the
// group's own first join when that one still waits further along the
// chain. The group then holds the inner matches grown from the new match
// before the closing join decides it.
void DriveAfterItsGroup(struct partialMatchRecord *match, struct joinNode *closing, DrivenEarly &driven)
{
    struct joinNode *start = GroupStartOf(closing);
    if (start != nullptr && !driven.Holds(start) && IsLaterSibling(closing, start)) {
        if (start->rightIsJoin) DriveAfterItsGroup(match, start, driven);
        else PropagateFrom<true>(match, start);
        driven.Add(start);
    }
    PropagateFrom<true>(match, closing);
}

} // namespace

void DriveIntoChildren(struct partialMatchRecord *match, struct joinNode *first)
{
    // A join closing a negated group decides a new left match by the
    // group's inner matches grown from it. It stands before the group's
    // first join in the chain; driven first, it would find none yet, let the
    // match through and block it again a moment later: a rule below would be
    // activated and dropped, and logical support resting there lost, though
    // the group never held. So the group's first join is driven just before
    // it, and every other join keeps its turn.
    DrivenEarly driven;
    for (struct joinNode *child = first; child != nullptr; child = child->nextSibling) {
        if (!driven.Empty() && driven.Take(child)) continue;
        if (child->rightIsJoin) DriveAfterItsGroup(match, child, driven);
        else PropagateFrom<true>(match, child);
    }
}

namespace {

// A walk along a memory's chain knows only the next match early, so the
// fields a walk reads (the link on, the flags and count, the first
// bindings) of the match a few places further on are asked for too, at
// the address MatchAddressAhead guesses. A wrong guess costs a load
// nothing waits for.
inline void PrefetchAlongMemory(const struct partialMatchRecord *match)
{
    const struct partialMatchRecord *next = match->next;
    if (next == nullptr) return;
    PrefetchPartialMatch(next);
    uintptr_t guess = MatchAddressAhead(match, next, 8);
    PrefetchLineAt(guess + offsetof(struct partialMatchRecord, next));
    PrefetchLineAt(guess + offsetof(struct partialMatchRecord, bindings) + 5 * sizeof(union partialMatchBinding));
}

// A match entering a plain join from the left whose test is its planned
// comparisons of facts alone meets the candidates its index gives: the
// comparisons whose equality the bucket settles are passed by every one of
// them, so only the others are made. False when the test is of another
// kind; the caller then meets the candidates the general way.
bool JoinSettledCandidates(struct partialMatchRecord *match, struct joinNode *join,
                           const struct enteringJoinTest &entering, const struct indexedMatches &candidates)
{
    const struct joinTestPlan *plan = entering.plan;
    if (plan == nullptr || !entering.complete || plan->comparisons == nullptr) return false;
    const struct factJoinComparison *unsettled[FACT_JOIN_ENTERING_MAX];
    const struct fieldEntry *values[FACT_JOIN_ENTERING_MAX];
    uint32_t count = 0;
    for (uint32_t i = 0; i < plan->count; i++) {
        if ((candidates.settled >> i) & 1u) continue;
        unsettled[count] = &plan->comparisons[i];
        values[count++] = entering.side.facts.values[i];
    }
    constexpr size_t AHEAD = 4;
    if (count == 1 && !unsettled[0]->narrowed) {
        // One slot of each candidate's fact is left to compare, the most
        // common case: what it compares is read once.
        const uint32_t slot = unsettled[0]->first.slot;
        const uint32_t flags = unsettled[0]->flags;
        const struct fieldEntry *value = values[0];
        for (size_t at = 0; at < candidates.count; at++) {
            if (at + AHEAD < candidates.count) PrefetchPartialMatch(candidates.items[at + AHEAD]);
            struct partialMatchRecord *other = candidates.items[at];
            bool passes =
                ComparedFieldsPass(flags, FactSlotField(AlphaFactFields(other->bindings[0].alpha), slot), value) != 0;
            if (EvaluationErrorRaised()) FlagEvaluationError(0);
            if (passes) JoinAlphaAndPropagate(match, other, join);
        }
        return true;
    }
    for (size_t at = 0; at < candidates.count; at++) {
        if (at + AHEAD < candidates.count) PrefetchPartialMatch(candidates.items[at + AHEAD]);
        struct partialMatchRecord *other = candidates.items[at];
        const struct multifieldBlock *fields = count != 0 ? AlphaFactFields(other->bindings[0].alpha) : nullptr;
        bool passes = true;
        for (uint32_t i = 0; i < count && passes; i++) {
            const struct factJoinComparison *comparison = unsettled[i];
            passes = ComparedFieldsPass(comparison->flags,
                                        ComparedField(FactSlotField(fields, comparison->first.slot),
                                                      &comparison->first, comparison->narrowed),
                                        values[i]) != 0;
        }
        // As at every match met, an error flag left set is cleared.
        if (EvaluationErrorRaised()) FlagEvaluationError(0);
        if (passes) JoinAlphaAndPropagate(match, other, join);
    }
    return true;
}

// A match entering a join, from the left or the right, meets the memory it
// is compared with. Instantiated for each side and for plain or negated
// (or closing) joins, which the walk asks of every match it meets.
template <bool fromLeft, bool negatedOrClosing>
[[gnu::noinline]] void MeetMemory(struct partialMatchRecord *match, struct joinNode *join)
{
    constexpr int direction = fromLeft ? ENTER_FROM_LEFT : ENTER_FROM_RIGHT;
    // What kind of join this is does not change while a match goes through
    // it: read once, not for each match met.
    const bool negated = join->isNegated;
    const bool rightIsJoin = join->rightIsJoin;
    struct expr *const test = join->joinTest;
    struct partialMatchRecord *memory;
    if constexpr (fromLeft) {
        memory = rightIsJoin ? static_cast<struct joinNode *>(join->rightInput)->betaMemory
                             : static_cast<struct patternNodeBase *>(join->rightInput)->alphaFirst;
    } else {
        memory = negatedOrClosing ? join->betaMemory : join->parent->betaMemory;
    }

    // The entering match's side of the test is the same for every match
    // met; it is read at the first, since most searches meet none.
    struct enteringJoinTest entering;
    bool enteringRead = false;
    // Set when the index gives only matches that pass the whole test.
    bool candidatesPass = false;
    // One comparison; true when the walk over the memory stops. Inlined in
    // both walks: a call for each match met costs about what its test does.
    auto compare = [&](struct partialMatchRecord *other) __attribute__((always_inline)) -> bool {
        struct partialMatchRecord *left = fromLeft ? match : other;
        struct partialMatchRecord *right = fromLeft ? other : match;
        if (!fromLeft && !negatedOrClosing && other->isBlocked) return false;
        int passes;
        if (test == nullptr) {
            passes = negatedOrClosing && rightIsJoin ? SameLeadingBindings(left, right) : 1;
        } else {
            if (candidatesPass) {
                passes = 1;
            } else {
                if (!enteringRead) {
                    PrepareEnteringJoinTest(&entering, join, match, direction);
                    enteringRead = true;
                }
                passes = EnteringComparisonsPass(&entering, other, join);
                if (passes && !entering.complete) passes = EvaluateJoinTest(test, left, right, join);
            }
            // Clearing a flag that is not set changes nothing.
            if (EvaluationErrorRaised()) {
                if (negated) passes = 1;
                FlagEvaluationError(0);
            }
        }
        if (!passes) return false;
        if constexpr (!negatedOrClosing) {
            JoinAlphaAndPropagate(left, right, join);
            return false;
        } else if constexpr (!fromLeft) {
            BlockPartialMatch(join, other, match);
            return false;
        } else {
            SetMatchBlocker(match, other);
            return true;
        }
    };
    struct indexedMatches candidates;
    // A join without a test keeps no index: it meets the whole memory.
    if (test != nullptr && IndexedCandidates(join, match, direction, &candidates)) {
        if constexpr (fromLeft && !negatedOrClosing) {
            if (!candidates.passTest && candidates.count != 0) {
                PrepareEnteringJoinTest(&entering, join, match, direction);
                enteringRead = true;
                if (JoinSettledCandidates(match, join, entering, candidates)) return;
            }
        }
        candidatesPass = candidates.passTest != 0;
        // Candidates lie scattered in memory: ask for one a few places
        // ahead so that its load overlaps the work on this one.
        constexpr size_t AHEAD = 4;
        for (size_t i = 0; i < candidates.count; i++) {
            size_t at = candidates.reversed ? candidates.count - 1 - i : i;
            if (i + AHEAD < candidates.count)
                PrefetchPartialMatch(candidates.items[candidates.reversed ? at - AHEAD : at + AHEAD]);
            if (compare(candidates.items[at])) break;
        }
    } else if (fromLeft && negatedOrClosing && rightIsJoin) {
        // A blocked inner match of a group is no match of the group: it
        // blocks nothing at the join that closes it. Such a join keeps no
        // index.
        for (struct partialMatchRecord *other = memory; other != nullptr; other = other->next) {
            PrefetchAlongMemory(other);
            if (!other->isBlocked && compare(other)) break;
        }
    } else {
        size_t length = 0;
        for (struct partialMatchRecord *other = memory; other != nullptr; other = other->next, length++) {
            PrefetchAlongMemory(other);
            if (compare(other)) break;
        }
        if (test != nullptr) NoteMemoryScanned(join, direction, length);
    }
}

// MeetMemory at a plain join without a test: the entering match joins
// every match of the memory (from the right, every one that is not
// blocked).
template <bool fromLeft> [[gnu::noinline]] void JoinWholeMemory(struct partialMatchRecord *match, struct joinNode *join)
{
    struct partialMatchRecord *memory = fromLeft ? static_cast<struct patternNodeBase *>(join->rightInput)->alphaFirst
                                                 : join->parent->betaMemory;
    for (struct partialMatchRecord *other = memory; other != nullptr; other = other->next) {
        PrefetchAlongMemory(other);
        if (fromLeft) JoinAlphaAndPropagate(match, other, join);
        else if (!other->isBlocked) JoinAlphaAndPropagate(other, match, join);
    }
}

// A match entering a negated join (or one that closes a group) from the
// left, the most common entry of all, meets the memory and is satisfied
// when nothing blocks it. When the join's index answers at once, the first
// match it gives blocks the entering one, as the walk over the candidates
// would decide.
[[gnu::noinline]] void MeetMemoryOfNegatedJoin(struct partialMatchRecord *match, struct joinNode *join)
{
    struct partialMatchRecord *blocker;
    if (!IndexedBlocker(join, match, &blocker)) {
        MeetMemory<true, true>(match, join);
    } else if (blocker != nullptr) {
        // The walk clears an error flag left set when it meets a match.
        if (EvaluationErrorRaised()) FlagEvaluationError(0);
        // The match was stored undecided just now, and an index is kept
        // of an alpha memory only.
        SetUndecidedBlocker(match, blocker);
    }
    if (LastBinding(match).blocker == nullptr) PassNegatedMatch(join, match);
}

// PropagateIntoJoin for a side known where the match is passed on, so a
// drive down the network tests no direction.
template <bool fromLeft> void PropagateFrom(struct partialMatchRecord *match, struct joinNode *join)
{
    if (IncrementalResetRunning && !join->needsInitialize) return;
    const bool negatedOrClosing = IsNegatedOrClosing(join);
    if (fromLeft && negatedOrClosing) match = StoreUndecidedMatch(join, match);
    if (join->isFirst) {
        PropagateFromFirstJoin(join, match);
        return;
    }
    const bool whole = !negatedOrClosing && join->joinTest == nullptr;
    if (fromLeft) {
        if (negatedOrClosing) MeetMemoryOfNegatedJoin(match, join);
        else if (whole) JoinWholeMemory<true>(match, join);
        else MeetMemory<true, false>(match, join);
    } else {
        if (negatedOrClosing) MeetMemory<false, true>(match, join);
        else if (whole) JoinWholeMemory<false>(match, join);
        else MeetMemory<false, false>(match, join);
    }
}

} // namespace

void PropagateIntoJoin(struct partialMatchRecord *match, struct joinNode *join, int direction)
{
    if (IncrementalResetRunning && !join->needsInitialize) return;
    if (direction == ENTER_FROM_LEFT) {
        PropagateFrom<true>(match, join);
    } else if (direction == ENTER_FROM_RIGHT) {
        PropagateFrom<false>(match, join);
    } else {
        ReportInternalError("DRIVE", 1);
        TerminateEngine(5);
    }
}

void JoinAndPropagate(struct partialMatchRecord *left, struct partialMatchRecord *right, struct joinNode *join)
{
    struct partialMatchRecord *merged = StoreDerivedMatch(join, left, right, 0);
    Activate(merged, join);
    PassPartialMatchOn(merged, join);
}

void PassNegatedMatch(struct joinNode *join, struct partialMatchRecord *left)
{
    LastBinding(left).alpha = NewPlaceholderAlphaMatch();
    left->isBlocked = 0;
    Activate(left, join);
    PassPartialMatchOn(left, join);
}

void PropagateFromFirstJoin(struct joinNode *join, struct partialMatchRecord *right)
{
    if (join->joinTest != nullptr) {
        int passes = EvaluateJoinTest(join->joinTest, nullptr, right, join);
        if (EvaluationErrorRaised()) passes = 0;
        FlagEvaluationError(0);
        if (!passes) return;
    }
    if (join->isNegated) {
        ReportInternalError("DRIVE", 2);
        TerminateEngine(5);
        return;
    }
    // What enters a first join is an alpha match of its pattern.
    struct partialMatchRecord *copy =
        right->inBeta ? StoreDerivedMatch(join, nullptr, right, 0) : StoreFirstJoinMatch(join, right);
    Activate(copy, join);
    DriveIntoChildren(copy, join->firstChild);
}

void BlockPartialMatch(struct joinNode *join, struct partialMatchRecord *left, struct partialMatchRecord *right)
{
    if (left->isBlocked) return;
    left->isBlocked = 1;
    struct activationRecord **slot = PartialMatchActivationSlot(left);
    if (slot != nullptr && *slot != nullptr) DropActivation(*slot, 1, 1);
    // A block made while a retraction is under way (a group's inner match
    // set free blocks the group's left match, which frees the next group's)
    // queues what it sets free like the retraction itself: driven at once,
    // those matches would join with alpha matches of the retracted entity.
    int queue = RetractionInProgress();
    struct joinNode *first = join->firstChild;
    if (first != nullptr && first->rightIsJoin && first->rightInput == join) {
        ReleaseBlockedMatches(first, left, queue);
    } else {
        for (struct joinNode *child = first; child != nullptr; child = child->nextSibling)
            RemoveMatchesBelow(child, left, queue);
    }
    if (left->hasDependentsSlot) WithdrawLogicalSupport(left);
    SetMatchBlocker(left, right);
}

void ReportJoinTestError(struct joinNode *join)
{
    WriteErrorHeader("DRIVE", 1, 1);
    WriteToLogicalName(LN_WERROR, "This error occurred in the join network\n");
    WriteToLogicalName(LN_WERROR, "   Problem resides in join #");
    WriteInteger(LN_WERROR, (int32_t)join->depth);
    WriteToLogicalName(LN_WERROR, " in rule(s):\n");
    PrintRulesUsingJoin(join, "      ");
    WriteToLogicalName(LN_WERROR, "\n");
}
