// reorder.cpp: LHS parse nodes (creation, copying, freeing, conversion to and
// from expressions) and the reordering of a parsed LHS into disjunctive form:
// ors are distributed out, nots become negated patterns or negated-group
// depths, nested ands are flattened, initial patterns are inserted where the
// join network needs a positive pattern first, and CEs and patterns are
// numbered (errors REORDER).
#include "reorder.h"

#include <vector>

#include "cstrnutl.h"
#include "evaluatn.h"
#include "expressn.h"
#include "extnfunc.h"
#include "memalloc.h"
#include "pattern.h"
#include "prntutil.h"
#include "router.h"

namespace {

// Set by an internal error during one reordering; the result is then refused.
bool ReorderFailed = false;

// These three kinds hold their children in a chain that starts at right and goes on through
// bottom. The reordering passes treat patterns and tests as leaves.
bool IsGroupCE(const struct ruleLhsNode *node)
{
    return node->kind == AND_CE || node->kind == OR_CE || node->kind == NOT_CE;
}

// Releases what hangs on the node apart from its links: right, bottom and expression are left to
// the caller. The pointers are not cleared, so the caller must free the node next or overwrite
// them, as DistributeAndOverOr does.
void ReleaseNodeContents(struct ruleLhsNode *node)
{
    FreeExpressionTree(node->networkTest);
    // A shallow copy shares the record with its source and has the flag at 0, so the record is
    // released through its one owner.
    if (node->ownsConstraints) ReleaseConstraintRecord(node->constraints);
    if (node->parserData != nullptr && node->patternParser != nullptr &&
        node->patternParser->returnUserData != nullptr)
        node->patternParser->returnUserData(node->parserData);
}

// The node must not be null. The splices use the result to hang the siblings of a dissolved group
// behind its last child.
struct ruleLhsNode *LastInChain(struct ruleLhsNode *node)
{
    while (node->bottom != nullptr) node = node->bottom;
    return node;
}

// Moves what the source owns (test, parser data, constraint record) to the
// target after a shallow copy, so that the source can be freed alone.
void TakeOverContents(struct ruleLhsNode *target, struct ruleLhsNode *source)
{
    // A shallow CopyLhsNodeFields leaves the target's flag at 0. Unless it is moved here, no node
    // would own the record and it would not be released.
    target->ownsConstraints = source->ownsConstraints;
    source->ownsConstraints = 0;
    source->networkTest = nullptr;
    source->parserData = nullptr;
    source->constraints = nullptr;
    source->expression = nullptr;
}

// Turns (and a (or b c) d), with position 2, into (or (and a b d) (and a c d)). The and must be
// cut from its siblings first, because CopyLhsNodes follows bottom and would copy them into each
// disjunct; ReorderPass does this before it descends. The and passed in is consumed.
struct ruleLhsNode *DistributeAndOverOr(struct ruleLhsNode *andCE, struct ruleLhsNode *firstAlternative,
                                        int position)
{
    struct ruleLhsNode *disjuncts = nullptr;
    struct ruleLhsNode *last = nullptr;
    for (struct ruleLhsNode *alternative = firstAlternative; alternative != nullptr;
         alternative = alternative->bottom) {
        struct ruleLhsNode *copy = CopyLhsNodes(andCE);
        struct ruleLhsNode *target = copy->right;
        // Position counts from 1, so the or is reached after position - 1 steps. The copy has the
        // same child order as the original, which is why a number is enough to find it.
        for (int i = 1; i < position; i++) target = target->bottom;
        // The copied or still carries copies of its alternatives. They are dropped here, since one
        // alternative is about to take the or's place.
        FreeLhsParseNodes(target->right);
        target->right = nullptr;
        ReleaseNodeContents(target);
        target->networkTest = nullptr;
        target->parserData = nullptr;
        FreeLhsParseNodes(target->expression);
        target->expression = nullptr;
        // This leaves bottom alone, so the target stays linked to the copies of the CEs that
        // followed the or.
        CopyLhsNodeFields(target, alternative, 1);
        target->right = CopyLhsNodes(alternative->right);
        if (last == nullptr) disjuncts = copy;
        else last->bottom = copy;
        last = copy;
    }
    // This has to wait until the loop is done, because the alternatives being copied are part of
    // this tree.
    FreeLhsParseNodes(andCE);
    struct ruleLhsNode *orCE = NewLhsParseNode();
    orCE->kind = OR_CE;
    orCE->right = disjuncts;
    return orCE;
}

// Pass 1 at one CE: distributes an and over an or child, turns a not over an
// or into an and of nots, and splices ors into ors.
struct ruleLhsNode *RewriteOrs(struct ruleLhsNode *ce, bool *changed)
{
    for (;;) {
        bool scanChanged = false;
        bool restart = false;
        // Kept in step with child, so that DistributeAndOverOr can find the same child in each
        // copy of the and.
        int position = 1;
        struct ruleLhsNode *previous = nullptr;
        struct ruleLhsNode *child = ce->right;
        while (child != nullptr) {
            if (ce->kind == AND_CE && child->kind == OR_CE) {
                // The and has been freed and ce is now an or, so child is no longer valid and the
                // scan must start again. Further ors of the old and sit in the new ands: with (and
                // (or a b) (or c d)) the sweeps of ReorderPass distribute those too and splice the
                // results, giving four disjuncts.
                ce = DistributeAndOverOr(ce, child->right, position);
                restart = true;
                break;
            }
            // (not (or a b)) becomes (and (not a) (not b)).
            if (ce->kind == NOT_CE && child->kind == OR_CE) {
                struct ruleLhsNode *alternatives = child->right;
                struct ruleLhsNode *after = child->bottom;
                FreeLhsParseNode(child);
                ce->kind = AND_CE;
                ce->right = alternatives;
                for (struct ruleLhsNode *alternative = alternatives; alternative != nullptr;
                     alternative = alternative->bottom) {
                    // The alternative's own node is turned into the not and its former contents
                    // move to a new node below it. The bottom links between the alternatives
                    // therefore stay valid, while the new node starts without siblings.
                    struct ruleLhsNode *copy = NewLhsParseNode();
                    CopyLhsNodeFields(copy, alternative, 0);
                    TakeOverContents(copy, alternative);
                    copy->right = alternative->right;
                    alternative->kind = NOT_CE;
                    alternative->negated = 0;
                    alternative->logical = 0;
                    alternative->value = nullptr;
                    alternative->right = copy;
                }
                if (after != nullptr) LastInChain(alternatives)->bottom = after;
                restart = true;
                break;
            }
            if (ce->kind == OR_CE && child->kind == OR_CE) {
                // The inner or disappears, so its logical flag has to survive on the outer one.
                if (child->logical) ce->logical = 1;
                struct ruleLhsNode *alternatives = child->right;
                LastInChain(alternatives)->bottom = child->bottom;
                if (previous == nullptr) ce->right = alternatives;
                else previous->bottom = alternatives;
                FreeLhsParseNode(child);
                // Goes on with the first spliced child and leaves previous unchanged, so that an
                // or directly inside the spliced one is found as well.
                child = alternatives;
                scanChanged = true;
                continue;
            }
            previous = child;
            child = child->bottom;
            position++;
        }
        if (restart) scanChanged = true;
        // The CE is finished after one full scan that changes nothing. A rewrite can enable
        // another, so any change leads to a new scan.
        if (!scanChanged) return ce;
        *changed = true;
    }
}

// Moves the leaves of a group one negation level deeper. The last leaf keeps its endDepth, and
// this drop below beginDepth is what marks the end of the group. With (not (and a b)), both at
// 1-1, a becomes 2-2 and b becomes 2-1; a second not around it gives 3-3 and 3-1, so b closes two
// groups.
void DeepenNegatedGroup(struct ruleLhsNode *list, bool last)
{
    for (struct ruleLhsNode *ce = list; ce != nullptr; ce = ce->bottom) {
        bool isLast = ce->bottom == nullptr;
        if (ce->kind == PATTERN_CE || ce->kind == TEST_CE) {
            ce->beginDepth++;
            if (!(last && isLast)) ce->endDepth++;
        } else if (ce->kind == AND_CE || ce->kind == NOT_CE) {
            // A nested group can hold the closing leaf only if it is itself the last member, hence
            // both conditions are passed down.
            DeepenNegatedGroup(ce->right, last && isLast);
        } else if (ce->kind == OR_CE) {
            // Pass 1 has to have moved the ors to the top before depths are assigned; a depth pair
            // cannot express an or.
            ReportInternalError("REORDER", 1);
            ReorderFailed = true;
        }
    }
}

// Pass 2 at one CE: a not over a pattern becomes the negated pattern, a not
// over a test gets an initial pattern before the test, a not over a group
// deepens the group, and ands are spliced into ands.
struct ruleLhsNode *RewriteNotsAndAnds(struct ruleLhsNode *ce, bool *changed)
{
    for (;;) {
        bool scanChanged = false;
        bool restart = false;
        struct ruleLhsNode *previous = nullptr;
        struct ruleLhsNode *child = ce->right;
        while (child != nullptr) {
            // The not's node takes over the pattern, so the link from its parent or previous
            // sibling stays valid. The depths come along from the child: in (not (not a)) the
            // outer not has already made a 2-1, and the result is a negated a at 2-1.
            if (ce->kind == NOT_CE && child->kind == PATTERN_CE) {
                struct ruleLhsNode *keepBottom = ce->bottom;
                CopyLhsNodeFields(ce, child, 0);
                ce->networkTest = child->networkTest;
                ce->parserData = child->parserData;
                ce->constraints = child->constraints;
                ce->expression = child->expression;
                TakeOverContents(ce, child);
                ce->right = child->right;
                ce->bottom = keepBottom;
                // Set after the copy, which overwrites the flag with the child's own.
                ce->negated = 1;
                FreeLhsParseNode(child);
                restart = true;
                break;
            }
            // (not (test)) is first rewritten as (not (and initial test)). The restarted scan then
            // treats it as a not over a group: with a test at 1-1, the initial pattern ends at 2-2
            // and the test at 2-1.
            if (ce->kind == NOT_CE && child->kind == TEST_CE) {
                struct ruleLhsNode *andCE = NewLhsParseNode();
                andCE->kind = AND_CE;
                struct ruleLhsNode *initial = NewInitialPatternCE(nullptr);
                initial->logical = child->logical;
                initial->beginDepth = child->beginDepth;
                // Begin and end are equal, so the initial pattern does not close a group; that is
                // left to the test after it.
                initial->endDepth = child->beginDepth;
                andCE->right = initial;
                andCE->bottom = child->bottom;
                initial->bottom = child;
                child->bottom = nullptr;
                ce->right = andCE;
                restart = true;
                break;
            }
            // The not is absorbed: ce becomes the child group, and the negation lives on in the
            // depths of the leaves. An inner not remains a not and is handled by the restarted
            // scan.
            if (ce->kind == NOT_CE && (child->kind == AND_CE || child->kind == NOT_CE)) {
                ce->kind = child->kind;
                ce->negated = child->negated;
                ce->value = child->value;
                ce->logical = child->logical;
                ce->right = child->right;
                FreeLhsParseNode(child);
                DeepenNegatedGroup(ce->right, true);
                restart = true;
                break;
            }
            // The depths on the leaves already record where negated groups begin and end, so the
            // and can be dissolved without losing the grouping.
            if (ce->kind == AND_CE && child->kind == AND_CE) {
                if (child->logical) ce->logical = 1;
                struct ruleLhsNode *children = child->right;
                LastInChain(children)->bottom = child->bottom;
                if (previous == nullptr) ce->right = children;
                else previous->bottom = children;
                FreeLhsParseNode(child);
                // As in RewriteOrs, previous stays where it is so that the first spliced child is
                // examined too.
                child = children;
                scanChanged = true;
                continue;
            }
            previous = child;
            child = child->bottom;
        }
        if (restart) scanChanged = true;
        if (!scanChanged) return ce;
        *changed = true;
    }
}

// Runs one pass over the tree below ce until a sweep finds nothing to change. A rewrite below can
// enable one above, as when a child and becomes an or that its parent must then distribute, so a
// change below repeats the work at ce. The returned node may differ from the one passed in.
struct ruleLhsNode *ReorderPass(struct ruleLhsNode *ce, bool *changed, int pass)
{
    for (;;) {
        bool sweepChanged = false;
        if (IsGroupCE(ce))
            ce = (pass == 1) ? RewriteOrs(ce, &sweepChanged) : RewriteNotsAndAnds(ce, &sweepChanged);
        struct ruleLhsNode *previous = nullptr;
        for (struct ruleLhsNode *child = ce->right; child != nullptr;) {
            struct ruleLhsNode *next = child->bottom;
            if (IsGroupCE(child)) {
                // The child is cut from its siblings because a rewrite may copy or replace the
                // whole node. The saved link is restored on whatever node comes back.
                child->bottom = nullptr;
                bool below = false;
                struct ruleLhsNode *result = ReorderPass(child, &below, pass);
                if (below) sweepChanged = true;
                if (previous == nullptr) ce->right = result;
                else previous->bottom = result;
                result->bottom = next;
                child = result;
            }
            previous = child;
            child = next;
        }
        if (!sweepChanged) return ce;
        *changed = true;
    }
}

// Marks the CEs at X's depth that X's positive pattern now stands before,
// and gives the tests among them X's pattern parser.
void ScanAfterPositiveCE(struct ruleLhsNode *x)
{
    // The scan stays inside x's negated group: a CE that closes it ends the scan, so a
    // sibling group at the same depth gets its own initial pattern when it needs one.
    if (x->endDepth < x->beginDepth) return;
    // CEs of deeper groups are stepped over, since they need a positive pattern of their own
    // depth.
    for (struct ruleLhsNode *y = x->bottom; y != nullptr; y = y->bottom) {
        if (y->beginDepth == x->beginDepth) {
            if (y->kind == PATTERN_CE && y->negated) {
                y->marked = 1;
            } else if (y->kind == PATTERN_CE) {
                // This later positive pattern does its own scan when InsertInnerInitialPatterns
                // reaches it.
                return;
            } else if (y->kind == TEST_CE) {
                // A marked test later starts a scan of its own, in the same way as a positive
                // pattern.
                y->marked = 1;
                y->patternParser = x->patternParser;
            }
        }
        // Checked after marking, because the CE that closes the group still belongs to it. With x
        // at 2-2, a negated pattern at 2-1 is marked and then ends the scan.
        if (y->endDepth < x->beginDepth) return;
    }
}

// Works on the flat list of one disjunct. Scans run ahead of the walk, so a CE's mark is settled
// when the walk reaches it. For (not (and (not a) b)) the list arrives as initial 1-1, negated a
// 2-2, b 2-1; a is unmarked, as the first pattern has another depth, and gets a second initial
// pattern at 2-2 before it.
void InsertInnerInitialPatterns(struct ruleLhsNode *list, struct patternParserEntry *defaultParser)
{
    for (struct ruleLhsNode *ce = list; ce != nullptr; ce = ce->bottom) ce->marked = 0;
    struct ruleLhsNode *previous = nullptr;
    for (struct ruleLhsNode *x = list; x != nullptr; x = x->bottom) {
        bool negatedPattern = x->kind == PATTERN_CE && x->negated;
        if (negatedPattern && x->marked) {
            // Already preceded by a positive pattern of its depth.
        } else if ((x->kind == PATTERN_CE && !x->negated) || (x->kind == TEST_CE && x->marked)) {
            ScanAfterPositiveCE(x);
        } else if (x->kind == TEST_CE || negatedPattern) {
            // A negated pattern is preceded by an initial pattern of its own kind of entity; a
            // test has no pattern kind yet and takes the disjunct's default.
            struct ruleLhsNode *initial =
                NewInitialPatternCE(negatedPattern ? x->patternParser : defaultParser);
            initial->logical = x->logical;
            initial->beginDepth = x->beginDepth;
            initial->endDepth = x->beginDepth;
            // InsertDisjunctInitialPatterns puts a positive pattern in front of a list that starts
            // with a test or a negated pattern, so a missing predecessor means that this order of
            // calls was broken.
            if (previous == nullptr) {
                ReportInternalError("REORDER", 3);
                ReorderFailed = true;
                FreeLhsParseNodes(initial);
                return;
            }
            previous->bottom = initial;
            initial->bottom = x;
            // Steps back onto the inserted node, so the loop visits the original CE next. The scan
            // below has marked it by then, which prevents a second insertion.
            x = initial;
            ScanAfterPositiveCE(x);
        }
        previous = x;
    }
}

// Ensures that a non-empty disjunct starts with a positive pattern at depth 1, then handles the
// inner groups. The default parser is that of the first pattern, negated or not; it stays null
// when there are just tests, and NewInitialPatternCE then chooses.
void InsertDisjunctInitialPatterns(struct ruleLhsNode *disjunct)
{
    struct patternParserEntry *defaultParser = nullptr;
    for (struct ruleLhsNode *ce = disjunct->right; ce != nullptr; ce = ce->bottom) {
        if (ce->kind == PATTERN_CE) {
            defaultParser = ce->patternParser;
            break;
        }
    }
    struct ruleLhsNode *first = disjunct->right;
    // A first CE deeper than 1 opens a negated group, which needs something in front of it even if
    // the CE itself is positive.
    if (first != nullptr && (first->negated || first->kind == TEST_CE || first->beginDepth > 1)) {
        struct ruleLhsNode *initial = NewInitialPatternCE(defaultParser);
        // The new pattern comes first, so without the flag it would stand as a non-logical CE
        // ahead of a logical one.
        initial->logical = disjunct->logical || first->logical;
        initial->bottom = first;
        disjunct->right = initial;
    }
    InsertInnerInitialPatterns(disjunct->right, defaultParser);
}

// Copies a slot's location to the nodes below it. In a multifield slot the fields hang from bottom
// and are chained through right; otherwise bottom chains the alternatives and right the terms
// within each. A fieldIndex of 0 or less means none is known, and the nodes keep their own.
void PropagateFieldLocation(struct ruleLhsNode *node, int patternIndex, int fieldIndex,
                            SYMBOL_HN *slotName, int slotIndex)
{
    if (node->multifieldSlot) {
        node->patternIndex = patternIndex;
        if (fieldIndex > 0) node->fieldIndex = fieldIndex;
        node->slotName = slotName;
        node->slotIndex = slotIndex;
        for (struct ruleLhsNode *field = node->bottom; field != nullptr; field = field->right) {
            field->patternIndex = patternIndex;
            field->slotName = slotName;
            // Each field passes on its own index, so the terms of the second field do not get the
            // number of the slot or of the first field.
            PropagateFieldLocation(field, patternIndex, field->fieldIndex, field->slotName,
                                   field->slotIndex);
        }
        return;
    }
    for (struct ruleLhsNode *alternative = node->bottom; alternative != nullptr;
         alternative = alternative->bottom) {
        for (struct ruleLhsNode *term = alternative; term != nullptr; term = term->right) {
            term->patternIndex = patternIndex;
            if (fieldIndex > 0) term->fieldIndex = fieldIndex;
            term->slotName = slotName;
            term->slotIndex = slotIndex;
        }
    }
}

// Numbers the CEs of one depth from start; a group nested at the next depth
// takes one number and its own CEs are numbered from the group's. A CE may
// open several groups at once, so each level goes one depth deeper only.
struct ruleLhsNode *NumberPatterns(struct ruleLhsNode *list, int start, int depth)
{
    // For a 1-1, b 2-2, c 2-1, d 1-1 the numbers are 1, 2, 3, 3: the group of b and c starts at 2
    // and uses up just that number outside, so d follows with 3. The return value is the CE that
    // closed this depth, or null when the list ran out.
    if (list == nullptr) return nullptr;
    int index = start;
    for (struct ruleLhsNode *x = list; x != nullptr; x = x->bottom) {
        if (x->beginDepth > depth) {
            x = NumberPatterns(x, index, depth + 1);
            if (x == nullptr) return nullptr;
            // The CE closed this level along with the inner one, as a 3-1 does for depths 3 and 2,
            // so it is handed on to the next level out.
            if (x->endDepth < depth) return x;
            index++;
            continue;
        }
        if (x->kind == PATTERN_CE) {
            x->patternIndex = index;
            for (struct ruleLhsNode *slot = x->right; slot != nullptr; slot = slot->right) {
                slot->patternIndex = index;
                PropagateFieldLocation(slot, index, slot->fieldIndex, slot->slotName, slot->slotIndex);
            }
            index++;
        } else if (x->kind != TEST_CE) {
            continue;
        }
        // Tests take no number, but they can close a group and so must reach this check.
        if (x->endDepth < depth) return x;
    }
    return nullptr;
}

// A negated pattern at depths 2-1 whose first slot starts with the value a is written as (n2-1 a).
void PrintCe(const char *logicalName, struct ruleLhsNode *ce)
{
    if (ce->kind == PATTERN_CE) {
        WriteToLogicalName(logicalName, "(");
        if (ce->negated) WriteToLogicalName(logicalName, "n");
        if (ce->logical) WriteToLogicalName(logicalName, "l");
        WriteInteger(logicalName, ce->beginDepth);
        WriteToLogicalName(logicalName, "-");
        WriteInteger(logicalName, ce->endDepth);
        WriteToLogicalName(logicalName, " ");
        struct ruleLhsNode *slot = ce->right;
        if (slot != nullptr && slot->bottom != nullptr && slot->bottom->value != nullptr)
            WriteAtom(logicalName, slot->bottom->kind, slot->bottom->value);
        WriteToLogicalName(logicalName, ")");
    } else if (ce->kind == TEST_CE) {
        WriteToLogicalName(logicalName, "(test ");
        WriteInteger(logicalName, ce->beginDepth);
        WriteToLogicalName(logicalName, "-");
        WriteInteger(logicalName, ce->endDepth);
        WriteToLogicalName(logicalName, ")");
    } else if (IsGroupCE(ce)) {
        const char *open = (ce->kind == NOT_CE) ? "not " : (ce->kind == OR_CE) ? "or " : "and ";
        WriteToLogicalName(logicalName, ce->logical ? "(l" : "(");
        WriteToLogicalName(logicalName, open);
        PrintCeTree(logicalName, ce->right);
        WriteToLogicalName(logicalName, ")");
    } else {
        WriteToLogicalName(logicalName, "(?]");
    }
}

} // namespace

// The defaults describe a user-written node outside negated groups (depths 1-1) with no location
// yet (indices -1). Code that creates nodes on its own account must clear writtenByUser, or they
// take part in the CE numbering.
struct ruleLhsNode *NewLhsParseNode(void)
{
    struct ruleLhsNode *node = NewPoolRecord(ruleLhsNode);
    node->kind = UNKNOWN_VALUE;
    node->value = nullptr;
    node->negated = 0;
    node->logical = 0;
    node->multifieldSlot = 0;
    node->bindsVariable = 0;
    node->ownsConstraints = 0;
    node->writtenByUser = 1;
    node->marked = 0;
    node->inMultifieldSlot = 0;
    node->multifieldItem = 0;
    node->ceNumber = 0;
    node->multifieldsBefore = 0;
    node->multifieldsAfter = 0;
    node->singleFieldsBefore = 0;
    node->singleFieldsAfter = 0;
    node->constraints = nullptr;
    node->declaredConstraints = nullptr;
    node->bindingNode = nullptr;
    node->patternParser = nullptr;
    node->patternIndex = -1;
    node->fieldIndex = -1;
    node->slotName = nullptr;
    node->slotIndex = -1;
    node->beginDepth = 1;
    node->endDepth = 1;
    node->networkTest = nullptr;
    node->expression = nullptr;
    node->parserData = nullptr;
    node->right = nullptr;
    node->bottom = nullptr;
    return node;
}

// Frees the node alone. Its contents and links must have been moved elsewhere or be empty, as
// after a splice or TakeOverContents.
void FreeLhsParseNode(struct ruleLhsNode *node)
{
    if (node != nullptr) FreePoolRecord(ruleLhsNode, node);
}

// Iterative, so that long CE and field chains cannot exhaust the stack.
void FreeLhsParseNodes(struct ruleLhsNode *node)
{
    if (node == nullptr) return;
    std::vector<struct ruleLhsNode *> pending{node};
    while (!pending.empty()) {
        struct ruleLhsNode *current = pending.back();
        pending.pop_back();
        // The links are saved before the node goes back to the pool, as they cannot be read
        // afterwards.
        if (current->right != nullptr) pending.push_back(current->right);
        if (current->bottom != nullptr) pending.push_back(current->bottom);
        if (current->expression != nullptr) pending.push_back(current->expression);
        ReleaseNodeContents(current);
        FreePoolRecord(ruleLhsNode, current);
    }
}

// Leaves right, bottom, marked and ceNumber of the target alone, and overwrites its old contents
// without releasing them. A shallow copy shares the source's pointers, so TakeOverContents should
// follow when the source is to be freed; a deep copy duplicates the test, expression and
// constraints.
void CopyLhsNodeFields(struct ruleLhsNode *target, struct ruleLhsNode *source, int deep)
{
    target->kind = source->kind;
    target->value = source->value;
    target->negated = source->negated;
    target->logical = source->logical;
    target->multifieldSlot = source->multifieldSlot;
    target->bindsVariable = source->bindsVariable;
    target->writtenByUser = source->writtenByUser;
    target->inMultifieldSlot = source->inMultifieldSlot;
    target->multifieldItem = source->multifieldItem;
    target->multifieldsBefore = source->multifieldsBefore;
    target->multifieldsAfter = source->multifieldsAfter;
    target->singleFieldsBefore = source->singleFieldsBefore;
    target->singleFieldsAfter = source->singleFieldsAfter;
    target->declaredConstraints = source->declaredConstraints;
    target->bindingNode = source->bindingNode;
    target->patternParser = source->patternParser;
    target->patternIndex = source->patternIndex;
    target->fieldIndex = source->fieldIndex;
    target->slotName = source->slotName;
    target->slotIndex = source->slotIndex;
    target->beginDepth = source->beginDepth;
    target->endDepth = source->endDepth;
    if (!deep) {
        target->networkTest = source->networkTest;
        target->expression = source->expression;
        target->parserData = source->parserData;
        target->constraints = source->constraints;
        target->ownsConstraints = 0;
        return;
    }
    target->networkTest = DuplicateExpression(source->networkTest);
    // Parser data can be duplicated only by the parser that made it. Without a copier both nodes
    // hold the same pointer.
    if (source->parserData != nullptr && source->patternParser != nullptr &&
        source->patternParser->copyUserData != nullptr)
        target->parserData = source->patternParser->copyUserData(source->parserData);
    else
        target->parserData = source->parserData;
    target->expression = CopyLhsNodes(source->expression);
    target->constraints = CloneConstraintRecord(source->constraints);
    target->ownsConstraints = (target->constraints != nullptr);
}

// Copies the node and whatever is reachable through right, bottom and expression, later siblings
// included. To copy a single CE, detach its bottom first.
struct ruleLhsNode *CopyLhsNodes(struct ruleLhsNode *node)
{
    if (node == nullptr) return nullptr;
    struct ruleLhsNode *copy = NewLhsParseNode();
    CopyLhsNodeFields(copy, node, 1);
    copy->right = CopyLhsNodes(node->right);
    copy->bottom = CopyLhsNodes(node->bottom);
    return copy;
}

// The links change meaning: nextArg becomes right and argList becomes bottom. A call (f ?x 1)
// yields a node for f with ?x at bottom and 1 to the right of ?x. LhsNodesToExpression is the
// inverse.
struct ruleLhsNode *ExpressionToLhsNodes(struct expr *expression)
{
    if (expression == nullptr) return nullptr;
    struct ruleLhsNode *first = nullptr;
    struct ruleLhsNode *last = nullptr;
    for (struct expr *node = expression; node != nullptr; node = node->nextArg) {
        struct ruleLhsNode *converted = NewLhsParseNode();
        converted->kind = node->type;
        converted->value = node->value;
        converted->bottom = ExpressionToLhsNodes(node->argList);
        if (node->type == FUNCTION_CALL) {
            auto *function = static_cast<struct FunctionDefinition *>(node->value);
            int position = 1;
            for (struct ruleLhsNode *argument = converted->bottom; argument != nullptr;
                 argument = argument->right, position++) {
                // The position still advances for skipped arguments, so a variable in third place
                // gets the restriction of the third parameter.
                if (argument->kind != SF_VARIABLE) continue;
                argument->constraints =
                    ConstraintFromRestrictionLetter(RestrictionLetterForArgument(function, position));
                argument->ownsConstraints = 1;
            }
        }
        if (last == nullptr) first = converted;
        else last->right = converted;
        last = converted;
    }
    return first;
}

// Carries over kind and value only; constraints, tests and locations of the nodes have no
// counterpart in the result.
struct expr *LhsNodesToExpression(struct ruleLhsNode *node)
{
    struct expr *first = nullptr;
    struct expr *last = nullptr;
    for (; node != nullptr; node = node->right) {
        struct expr *converted = NewExpressionNode(node->kind, node->value);
        converted->argList = LhsNodesToExpression(node->bottom);
        if (last == nullptr) first = converted;
        else last->nextArg = converted;
        last = converted;
    }
    return first;
}

void WriteLhsCall(const char *logicalName, struct ruleLhsNode *call)
{
    struct ruleLhsNode *after = call->right;
    // LhsNodesToExpression follows right, so the neighbours of the call are cut off for the
    // conversion and linked again afterwards.
    call->right = nullptr;
    struct expr *expression = LhsNodesToExpression(call);
    call->right = after;
    WriteExpression(logicalName, expression);
    FreeExpressionTree(expression);
}

// Uses the given parser if it can make an initial pattern, then the one named facts, then the
// first in priority order that can.
struct ruleLhsNode *NewInitialPatternCE(struct patternParserEntry *parser)
{
    if (parser == nullptr || parser->initialPattern == nullptr) {
        parser = FindPatternParser("facts");
        if (parser == nullptr || parser->initialPattern == nullptr) {
            parser = FirstPatternParser();
            while (parser != nullptr && parser->initialPattern == nullptr) parser = parser->next;
        }
    }
    struct ruleLhsNode *node = NewLhsParseNode();
    node->kind = PATTERN_CE;
    node->writtenByUser = 0;
    if (parser == nullptr) {
        // A bare pattern is returned instead of null so that callers can go on linking it;
        // ReorderFailed makes ReorderRuleLhs discard the result in the end.
        ReportInternalError("REORDER", 2);
        ReorderFailed = true;
        return node;
    }
    node->right = parser->initialPattern();
    // Called once the fields are attached, so that they get the parser as well.
    SetPatternParser(node, parser);
    return node;
}

// Also covers the siblings after the node, as the loop follows bottom. Called on a CE that is
// already linked into an LHS, it would change the CEs behind it too.
void SetPatternParser(struct ruleLhsNode *node, struct patternParserEntry *parser)
{
    for (; node != nullptr; node = node->bottom) {
        node->patternParser = parser;
        if (node->right != nullptr) SetPatternParser(node->right, parser);
        if (node->expression != nullptr) SetPatternParser(node->expression, parser);
    }
}

// A root that is not an or counts as the single disjunct.
struct ruleLhsNode *FirstDisjunct(struct ruleLhsNode *root)
{
    if (root == nullptr) return nullptr;
    return (root->kind == OR_CE) ? root->right : root;
}

// Takes ownership of lhs: the tree is either part of the result or, on an internal error, freed
// before null is returned. A null lhs becomes a lone initial pattern. The result is an or of flat
// ands, or one flat and.
struct ruleLhsNode *ReorderRuleLhs(struct ruleLhsNode *lhs, int *changed)
{
    ReorderFailed = false;
    struct ruleLhsNode *root = NewLhsParseNode();
    root->kind = AND_CE;
    root->right = (lhs != nullptr) ? lhs : NewInitialPatternCE(nullptr);

    bool anyChange = false;
    // The order matters: pass 2 assigns depths and flattens ands, which relies on the ors having
    // been moved to the top.
    root = ReorderPass(root, &anyChange, 1);
    root = ReorderPass(root, &anyChange, 2);
    // Set to 1 but not cleared otherwise, so the caller must initialise it. Inserting initial
    // patterns below does not count as a change.
    if (anyChange && changed != nullptr) *changed = 1;

    if (root->kind == OR_CE) {
        for (struct ruleLhsNode *disjunct = root->right; disjunct != nullptr; disjunct = disjunct->bottom)
            InsertDisjunctInitialPatterns(disjunct);
    } else {
        InsertDisjunctInitialPatterns(root);
    }

    for (struct ruleLhsNode *disjunct = FirstDisjunct(root); disjunct != nullptr;
         disjunct = disjunct->bottom) {
        // Starts again for each disjunct and skips inserted patterns, so ceNumber follows the
        // user's CEs, whereas patternIndex also counts the inserted ones.
        int counter = 1;
        for (struct ruleLhsNode *ce = disjunct->right; ce != nullptr; ce = ce->bottom)
            if (ce->writtenByUser) ce->ceNumber = counter++;
        if (disjunct->right != nullptr) NumberPatterns(disjunct->right, 1, disjunct->right->beginDepth);
        if (root->kind != OR_CE) break;
    }

    if (ReorderFailed) {
        FreeLhsParseNodes(root);
        return nullptr;
    }
    return root;
}

void PrintCeTree(const char *logicalName, struct ruleLhsNode *ceList)
{
    for (struct ruleLhsNode *ce = ceList; ce != nullptr; ce = ce->bottom) {
        PrintCe(logicalName, ce);
        if (ce->bottom != nullptr) WriteToLogicalName(logicalName, " ");
    }
}
