// rulebld.cpp: builds a disjunct's chain of joins: one join per pattern CE,
// one more for every negated group that closes, test CEs folded into the
// join test of the positive pattern before them. A rule shares the joins of
// other rules for as long as its whole prefix agrees.
#include "rulebld.h"

#include <vector>

#include "constrct.h"
#include "evaluatn.h"
#include "expressn.h"
#include "incrrset.h"
#include "jointest.h"
#include "memalloc.h"
#include "pattern.h"
#include "prntutil.h"
#include "reorder.h"
#include "router.h"
#include "watch.h"

namespace {

bool WatchingCompilations() { return EchoWhileLoading() && CompilationsWatched(); }

void WriteJoinMark(const char *mark)
{
    if (WatchingCompilations()) WriteToLogicalName(LN_WDIALOG, mark);
}

bool ClosesGroupOf(struct joinNode *child, struct joinNode *join)
{
    return child != nullptr && child->rightIsJoin && child->rightInput == join;
}

} // namespace

struct ruleLhsNode *MergeTestsIntoPatterns(struct ruleLhsNode *firstCE)
{
    for (struct ruleLhsNode *x = firstCE; x != nullptr; x = x->bottom) {
        if (x->kind != PATTERN_CE || x->negated) continue;
        // Only tests of x's own negated group are merged into x: the scan ends where the
        // group closes, so a test of a later sibling group stays in that group.
        if (x->endDepth < x->beginDepth) continue;
        struct ruleLhsNode *previous = x;
        for (struct ruleLhsNode *y = x->bottom; y != nullptr;) {
            if (y->beginDepth != x->beginDepth || (y->kind == PATTERN_CE && y->negated)) {
                if (y->endDepth < x->beginDepth) break;
                previous = y;
                y = y->bottom;
                continue;
            }
            if (y->kind == PATTERN_CE) break;
            if (y->kind != TEST_CE) {
                ReportInternalError("BUILD", 1);
                TerminateEngine(4);
                return firstCE;
            }
            x->networkTest = ConjoinExpressions(x->networkTest, y->networkTest);
            y->networkTest = nullptr;
            previous->endDepth = y->endDepth;
            previous->bottom = y->bottom;
            y->bottom = nullptr;
            FreeLhsParseNodes(y);
            if (previous->endDepth < x->beginDepth) break;
            y = previous->bottom;
        }
    }
    return firstCE;
}

int JoinIsReusable(struct joinNode *join, int firstJoin, int negated, int logical, struct expr *joinTest,
                   int endDepth, int currentDepth, int lastCE, struct joinNode **groupStarts)
{
    if ((int)join->isFirst != firstJoin || (int)join->isNegated != negated) return 0;
    if (!ExpressionsEqual(join->joinTest, joinTest)) return 0;
    struct joinNode *reached = join;
    for (int depth = currentDepth; depth > endDepth; depth--) {
        struct joinNode *child = reached->firstChild;
        if (child == nullptr || !child->rightIsJoin || child->parent != groupStarts[depth - 1]) return 0;
        reached = child;
    }
    // The logical CE's join is the one its groups close into: it must
    // already be logical or hold no partial match (made without dependents).
    if (logical && !reached->isLogical && reached->betaMemory != nullptr) return 0;
    if (lastCE) return reached->betaMemory == nullptr && reached->activatedRule == nullptr;
    return !ClosesGroupOf(reached->firstChild, reached);
}

struct joinNode *LookupReusableJoin(struct joinNode *firstCandidate, void *patternNode, int firstJoin,
                                    int negated, int logical, struct expr *joinTest, int endDepth,
                                    int currentDepth, int lastCE, struct joinNode **groupStarts)
{
    // The joins below a parent that are entered from the pattern node are
    // on both the parent's children and the node's entry joins, in the same
    // newest-first order. Walking the shorter of the two chains keeps rules
    // that share a prefix but end in patterns of their own from walking
    // every sibling.
    bool byEntry = firstJoin != 0;
    if (!byEntry && firstCandidate != nullptr) {
        struct joinNode *sibling = firstCandidate;
        struct joinNode *entry = static_cast<struct patternNodeBase *>(patternNode)->firstEntryJoin;
        while (sibling != nullptr && entry != nullptr) {
            sibling = sibling->nextSibling;
            entry = entry->nextOnRightInput;
        }
        byEntry = entry == nullptr;
    }
    struct joinNode *parent = (firstCandidate != nullptr) ? firstCandidate->parent : nullptr;
    struct joinNode *candidate = firstCandidate;
    if (byEntry && !firstJoin)
        candidate = (firstCandidate != nullptr) ? static_cast<struct patternNodeBase *>(patternNode)->firstEntryJoin
                                                : nullptr;
    for (; candidate != nullptr; candidate = byEntry ? candidate->nextOnRightInput : candidate->nextSibling) {
        if (candidate->rightInput != patternNode || (byEntry && !firstJoin && candidate->parent != parent)) continue;
        if (JoinIsReusable(candidate, firstJoin, negated, logical, joinTest, endDepth, currentDepth, lastCE,
                           groupStarts))
            return candidate;
    }
    return nullptr;
}

struct joinNode *NewJoinNode(struct expr *joinTest, struct joinNode *parent, void *rightInput, int rightIsJoin,
                             int negated)
{
    struct joinNode *join = NewPoolRecord(joinNode);
    join->isLogical = 0;
    join->rightIsJoin = rightIsJoin ? 1 : 0;
    join->isNegated = negated ? 1 : 0;
    join->needsInitialize = IncrementalResetSetting ? 1 : 0;
    join->isMarked = 0;
    join->rightParserIndex = 0;
    join->imageIndex = 0;
    join->betaMemory = nullptr;
    join->joinTest = InternExpression(joinTest);
    join->testPlan = PlanJoinTest(join->joinTest);
    join->rightInput = rightInput;
    join->firstChild = nullptr;
    join->activatedRule = nullptr;
    join->memoryIndex = nullptr;
    if (parent != nullptr) {
        join->isFirst = 0;
        join->depth = parent->depth + 1;
        join->parent = parent;
        join->nextSibling = parent->firstChild;
        parent->firstChild = join;
    } else {
        join->isFirst = 1;
        join->depth = 1;
        join->parent = nullptr;
        join->nextSibling = nullptr;
    }
    if (rightIsJoin) {
        static_cast<struct joinNode *>(rightInput)->firstChild = join;
        join->nextOnRightInput = nullptr;
    } else {
        auto *node = static_cast<struct patternNodeBase *>(rightInput);
        join->nextOnRightInput = node->firstEntryJoin;
        node->firstEntryJoin = join;
    }
    return join;
}

struct joinNode *BuildRuleJoins(int logicalCENumber, struct ruleLhsNode *firstCE)
{
    firstCE = MergeTestsIntoPatterns(firstCE);
    struct joinNode *last = nullptr;
    bool firstJoin = true;
    bool share = true;
    int depth = 1;
    int completed = 0;
    std::vector<struct joinNode *> groupStarts(2, nullptr);
    for (struct ruleLhsNode *ce = firstCE; ce != nullptr; ce = ce->bottom) {
        bool lastCE = ce->bottom == nullptr;
        int endDepth = ce->endDepth;
        while (depth < ce->beginDepth) {
            if ((size_t)depth + 1 >= groupStarts.size()) groupStarts.resize((size_t)depth + 2, nullptr);
            groupStarts[(size_t)depth] = last;
            depth++;
        }
        struct patternParserEntry *parser = ce->patternParser;
        struct patternNodeBase *node = parser->addPattern(ce);
        // The logical CE is the one whose completion is the rule's join at
        // the depth of the logical CE count, as the rule finds its logical
        // join.
        bool logical = false;
        if (endDepth == 1) logical = ++completed == logicalCENumber;
        struct joinNode *candidates = firstJoin ? node->firstEntryJoin : last->firstChild;
        struct joinNode *found = nullptr;
        if (share)
            found = LookupReusableJoin(candidates, node, firstJoin, ce->negated, logical, ce->networkTest, endDepth,
                                       depth, lastCE, groupStarts.data());
        if (found != nullptr) {
            last = found;
            WriteJoinMark("=j");
        } else {
            share = false;
            last = NewJoinNode(ce->networkTest, last, node, 0, ce->negated);
            last->rightParserIndex = (unsigned)(parser->index & 7);
            WriteJoinMark("+j");
        }
        while (endDepth < depth) {
            depth--;
            if (last->firstChild == nullptr) share = false;
            if (share) {
                last = last->firstChild;
                WriteJoinMark("=j");
            } else {
                last = NewJoinNode(nullptr, groupStarts[(size_t)depth], last, 1, 0);
                WriteJoinMark("+j");
            }
        }
        firstJoin = false;
    }
    if (WatchingCompilations()) WriteToLogicalName(LN_WDIALOG, "\n");
    return last;
}
