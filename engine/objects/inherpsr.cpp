// inherpsr.cpp: the is-a list of a defclass, the class precedence list by a
// topological sort of the orderings the superclass lists impose, the report
// of a precedence loop, and the slot template and slot-id map of a class
// (errors INHERPSR).
#include "inherpsr.h"

#include <cstring>
#include <vector>

#include "classcom.h"
#include "classfun.h"
#include "classini.h"
#include "memalloc.h"
#include "modulutl.h"
#include "moduldef.h"
#include "pprint.h"
#include "prntutil.h"
#include "router.h"

namespace {

// The text must bring its own line break. Messages that contain class names are written piece by
// piece elsewhere instead.
void ReportInheritanceError(int number, const char *text)
{
    WriteErrorHeader("INHERPSR", number, 0);
    WriteToLogicalName(LN_WERROR, text);
}

// A class that stands in the precedence computation, with the orderings
// recorded for it: a chain of links to the nodes it must precede (in the
// order recorded), and how many links lead to it.
struct Candidate {
    DEFCLASS *cls;
    // Counts links, not distinct classes: an ordering recorded twice counts twice and is also
    // taken off twice in Sort.
    uint32_t predecessors;
    // Links are named by index into the link vector, with -1 for none, so they stay valid when
    // that vector grows.
    int firstLink;
    int lastLink;
    // The chain of nodes that Sort has not taken yet.
    int next;
    // Used only by ReportLoop, first for "has its back link", then for "already visited".
    bool marked;
};

struct Link {
    int target;
    int next;
};

// The constructor gathers the classes and records the orderings, Sort moves nodes from the chain
// to the output, and what is left in the chain is a conflict. ReportLoop is for that case only and
// overwrites the links, so nothing can be sorted after it.
class PrecedenceSort
{
  public:
    // A null old class means a new class, and only its superclasses and their ancestors become
    // nodes. The node table is indexed by class id, so each id must lie below ClassIdTableTop().
    PrecedenceSort(DEFCLASS *oldClass, CLASS_LINK_ARRAY *superclasses)
        : nodeOf_(ClassIdTableTop(), -1)
    {
        nodes_.reserve(ClassIdTableTop() + 1);
        links_.reserve(2 * ((size_t)ClassIdTableTop() + 1));
        Collect(superclasses);
        // Remembered before the old class is put in front, so that the loop below skips its node
        // and does not record the superclass list that is being replaced.
        int firstOrdered = first_;
        if (oldClass != nullptr) {
            int node = NewNode(oldClass);
            nodes_[node].next = first_;
            first_ = node;
            // If a new superclass already inherits from the old class, this redirects the table to
            // the new node. The superclass must then precede that node and the node the
            // superclass, which is the loop Sort cannot resolve.
            nodeOf_[oldClass->classId] = node;
            for (uint32_t i = 0; i < superclasses->classCount; i++)
                Precede(node, NodeOf(superclasses->classArray[i]));
        }
        // Each class precedes its direct superclasses, and these keep their listed order. For a
        // new class with superclasses B and C, both is-a A, the chain is B A C; with B before C
        // from the list itself, the sort yields B C A.
        for (int node = firstOrdered; node != -1; node = nodes_[node].next) {
            CLASS_LINK_ARRAY *direct = &nodes_[node].cls->directSuperclassList;
            for (uint32_t i = 0; i < direct->classCount; i++) {
                Precede(node, NodeOf(direct->classArray[i]));
                for (uint32_t j = i + 1; j < direct->classCount; j++)
                    Precede(NodeOf(direct->classArray[i]), NodeOf(direct->classArray[j]));
            }
        }
        for (uint32_t i = 0; i < superclasses->classCount; i++) {
            for (uint32_t j = i + 1; j < superclasses->classCount; j++)
                Precede(NodeOf(superclasses->classArray[i]), NodeOf(superclasses->classArray[j]));
        }
    }

    // Takes nodes without predecessors, scanning on cyclically from the
    // node after the last one taken; stops after a full pass takes none.
    void Sort()
    {
        int position = first_;
        int previous = -1;
        int stop = -1;
        for (;;) {
            // Before the first node is taken, -1 stands for the end of the chain, so one fruitless
            // pass ends the sort.
            if (position == stop) break;
            if (position == -1) {
                position = first_;
                previous = -1;
                // Here stop is the node before the last one taken; a stop of -1 has already ended
                // the loop above. After the wrap, the pass ends at the node that follows it, where
                // the scan went on after the removal.
                stop = nodes_[stop].next;
                continue;
            }
            Candidate &node = nodes_[position];
            if (node.predecessors != 0) {
                previous = position;
                position = node.next;
                continue;
            }
            // The successors are relieved before the node drops its links; one that reaches 0 can
            // be taken later in the same scan.
            for (int link = node.firstLink; link != -1; link = links_[link].next)
                nodes_[links_[link].target].predecessors--;
            node.firstLink = node.lastLink = -1;
            if (previous == -1) first_ = node.next;
            else nodes_[previous].next = node.next;
            output_.push_back(node.cls);
            stop = previous;
            position = node.next;
        }
    }

    bool Complete() const { return first_ == -1; }
    std::vector<DEFCLASS *> &Output() { return output_; }

    // Gives each remaining node one back link to a node that must precede
    // it, then follows back links from the first node into the loop.
    void ReportLoop()
    {
        WriteErrorHeader("INHERPSR", 5, 0);
        WriteToLogicalName(LN_WERROR, "Partial precedence list formed:");
        for (DEFCLASS *cls : output_) {
            WriteToLogicalName(LN_WERROR, " ");
            PrintClassName(LN_WERROR, cls, 0);
        }
        WriteToLogicalName(LN_WERROR, "\n");

        // Every remaining node still has a predecessor among the remaining ones, because a node is
        // taken only after all that lead to it.
        for (int node = first_; node != -1; node = nodes_[node].next) nodes_[node].marked = false;
        for (int node = first_; node != -1; node = nodes_[node].next) {
            Candidate &each = nodes_[node];
            // A marked node keeps its first link, the back link it was given.
            int taken = each.firstLink;
            // The back link was put in front of the node's own links, so it is split off and only
            // the rest is walked.
            if (each.marked && (taken != -1)) {
                taken = links_[taken].next;
                links_[each.firstLink].next = -1;
                each.lastLink = each.firstLink;
            } else {
                each.firstLink = each.lastLink = -1;
            }
            for (; taken != -1; taken = links_[taken].next) {
                Candidate &other = nodes_[links_[taken].target];
                if (other.marked) continue;
                // Only the link vector may grow here; the references into the node vector stay
                // valid, and the walk goes on by index.
                links_.push_back(Link{node, other.firstLink});
                other.firstLink = (int)links_.size() - 1;
                if (other.lastLink == -1) other.lastLink = other.firstLink;
                other.marked = true;
            }
        }

        for (int node = first_; node != -1; node = nodes_[node].next) nodes_[node].marked = false;
        int start = first_;
        // The first node may merely lie behind a loop, so the walk goes back until it meets a node
        // twice. That node is on the loop and becomes the start; with X and Y preceding each
        // other, the report reads "X Y X".
        while (!nodes_[start].marked && (nodes_[start].firstLink != -1)) {
            nodes_[start].marked = true;
            start = BackLink(start);
        }
        WriteToLogicalName(LN_WERROR, "Precedence loop in superclasses:");
        int node = start;
        do {
            WriteToLogicalName(LN_WERROR, " ");
            PrintClassName(LN_WERROR, nodes_[node].cls, 0);
            nodes_[node].marked = false;
            node = (nodes_[node].firstLink == -1) ? start : BackLink(node);
        } while (node != start);
        WriteToLogicalName(LN_WERROR, " ");
        PrintClassName(LN_WERROR, nodes_[start].cls, 0);
        WriteToLogicalName(LN_WERROR, "\n");
    }

  private:
    int NewNode(DEFCLASS *cls)
    {
        nodes_.push_back(Candidate{cls, 0, -1, -1, -1, false});
        return (int)nodes_.size() - 1;
    }

    // Depth first, left to right, each class at its first encounter.
    void Collect(CLASS_LINK_ARRAY *classes)
    {
        for (uint32_t i = 0; i < classes->classCount; i++) {
            DEFCLASS *cls = classes->classArray[i];
            // A class reached by a second path keeps its first place, and its superclasses are not
            // walked again.
            if (nodeOf_[cls->classId] != -1) continue;
            int node = NewNode(cls);
            nodeOf_[cls->classId] = node;
            if (last_ == -1) first_ = node;
            else nodes_[last_].next = node;
            last_ = node;
            Collect(&cls->directSuperclassList);
        }
    }

    // Valid only for collected classes, otherwise -1; Collect follows every direct superclass
    // list, so the classes the constructor asks for are there.
    int NodeOf(DEFCLASS *cls) { return nodeOf_[cls->classId]; }
    int BackLink(int node) { return links_[nodes_[node].firstLink].target; }

    // Appends the link at the tail of the earlier node's chain, which keeps the recording order,
    // and does not look for duplicates.
    void Precede(int before, int after)
    {
        links_.push_back(Link{after, -1});
        int link = (int)links_.size() - 1;
        Candidate &from = nodes_[before];
        if (from.lastLink == -1) from.firstLink = link;
        else links_[from.lastLink].next = link;
        from.lastLink = link;
        nodes_[after].predecessors++;
    }

    std::vector<Candidate> nodes_;
    std::vector<Link> links_;
    // The candidate node of each class, by class id.
    std::vector<int> nodeOf_;
    std::vector<DEFCLASS *> output_;
    int first_ = -1;
    // The tail for Collect alone; neither the old class nor Sort updates it.
    int last_ = -1;
};

// Bars the instance-name and instance-address classes and the first direct superclass of the
// former. The count is tested before entry 0 is read.
bool ForbiddenSuperclass(DEFCLASS *cls)
{
    DEFCLASS *instanceName = PrimitiveTypeClasses[INSTANCE_NAME];
    if ((cls == instanceName) || (cls == PrimitiveTypeClasses[INSTANCE_ADDRESS])) return true;
    return (instanceName->directSuperclassList.classCount != 0) &&
           (cls == instanceName->directSuperclassList.classArray[0]);
}

} // namespace

// Expects the opening parenthesis in token and leaves the closing one there. The caller owns the
// array returned; null means that an error was reported and the partial chain freed.
CLASS_LINK_ARRAY *ParseSuperclasses(const char *logicalName, struct scanToken *token,
                                    SYMBOL_HN *className)
{
    if (token->type != LEFT_PAREN) {
        ReportSyntaxError("defclass inheritance");
        return nullptr;
    }
    ScanToken(logicalName, token);
    if ((token->type != SYMBOL) || (token->value != IsaSymbol)) {
        ReportSyntaxError("defclass inheritance");
        return nullptr;
    }
    AppendPrettyPrintText(" ");

    CLASS_LINK *head = nullptr;
    CLASS_LINK *tail = nullptr;
    // Captures the head by reference, so it frees whatever chain exists at the moment of the
    // failure.
    auto fail = [&]() -> CLASS_LINK_ARRAY * {
        FreeClassLinkList(head);
        return nullptr;
    };
    for (ScanToken(logicalName, token); token->type != RIGHT_PAREN; ScanToken(logicalName, token)) {
        if (token->type != SYMBOL) {
            ReportSyntaxError("defclass");
            return fail();
        }
        SYMBOL_HN *name = (SYMBOL_HN *)token->value;
        if (ScopeSeparatorPosition(ValueToString(name)) != 0) {
            ReportBadModuleSpecifier();
            return fail();
        }
        // Names are compared as atoms, by address. This precedes the lookup, which could find the
        // older definition of a class being redefined.
        if (name == className) {
            ReportInheritanceError(1, "A class may not have itself as a superclass.\n");
            return fail();
        }
        for (CLASS_LINK *link = head; link != nullptr; link = link->next) {
            if (link->theClass->header.name == name) {
                ReportInheritanceError(2, "A class may inherit from a superclass only once.\n");
                return fail();
            }
        }
        DEFCLASS *superclass = LookupVisibleDefclass(ValueToString(name));
        if (superclass == nullptr) {
            ReportInheritanceError(3, "A class must be defined after all its superclasses.\n");
            return fail();
        }
        if (ForbiddenSuperclass(superclass)) {
            WriteErrorHeader("INHERPSR", 6, 0);
            WriteToLogicalName(LN_WERROR, "A user-defined class cannot be a subclass of ");
            WriteToLogicalName(LN_WERROR, ValueToString(superclass->header.name));
            WriteToLogicalName(LN_WERROR, ".\n");
            return fail();
        }
        CLASS_LINK *link = NewPoolRecord(classLink);
        link->theClass = superclass;
        link->next = nullptr;
        if (tail == nullptr) head = link;
        else tail->next = link;
        tail = link;
        AppendPrettyPrintText(" ");
    }
    if (head == nullptr) {
        ReportInheritanceError(4, "Must have at least one superclass.\n");
        return nullptr;
    }
    // Removes the closing parenthesis and the space added after the last name, so the list ends
    // without a gap.
    UndoPrettyPrintAppend();
    UndoPrettyPrintAppend();
    AppendPrettyPrintText(")");
    CLASS_LINK_ARRAY *superclasses = NewClassLinkArray();
    // The chain belongs to PackClassLinks from here on, which frees it.
    PackClassLinks(superclasses, head);
    return superclasses;
}

CLASS_LINK_ARRAY *ComputePrecedenceList(DEFCLASS *oldClass, CLASS_LINK_ARRAY *superclasses)
{
    PrecedenceSort sort(oldClass, superclasses);
    sort.Sort();
    if (!sort.Complete()) {
        sort.ReportLoop();
        return nullptr;
    }
    std::vector<DEFCLASS *> &order = sort.Output();
    // Entry 0 is reserved for the class itself. For a new class a place is inserted, so B C A
    // becomes null B C A; for a redefinition the old class came out first, since it precedes its
    // superclasses, and is blanked.
    if (oldClass == nullptr) order.insert(order.begin(), nullptr);
    order[0] = nullptr;

    CLASS_LINK_ARRAY *precedence = NewClassLinkArray();
    precedence->classCount = (uint32_t)order.size();
    precedence->classArray = (DEFCLASS **)GetPoolBlockLong(sizeof(DEFCLASS *) * order.size());
    std::memcpy(precedence->classArray, order.data(), sizeof(DEFCLASS *) * order.size());
    return precedence;
}

// Copies the class pointers and frees the links, so the caller must not use the chain again. An
// empty chain gives count 0 and a null array.
void PackClassLinks(CLASS_LINK_ARRAY *result, CLASS_LINK *chain)
{
    uint32_t count = 0;
    for (CLASS_LINK *link = chain; link != nullptr; link = link->next) count++;
    result->classCount = count;
    result->classArray = nullptr;
    if (count != 0) {
        result->classArray = (DEFCLASS **)GetPoolBlockLong(sizeof(DEFCLASS *) * count);
        uint32_t i = 0;
        for (CLASS_LINK *link = chain; link != nullptr; link = link->next)
            result->classArray[i++] = link->theClass;
    }
    FreeClassLinkList(chain);
}

void PrintClassLinkList(const char *logicalName, const char *title, CLASS_LINK *chain)
{
    if (title != nullptr) WriteToLogicalName(logicalName, title);
    for (CLASS_LINK *link = chain; link != nullptr; link = link->next) {
        WriteToLogicalName(logicalName, " ");
        PrintClassName(logicalName, link->theClass, 0);
    }
    WriteToLogicalName(logicalName, "\n");
}

// The precedence list must be complete, with the class itself in entry 0. With A holding x y and
// B, is-a A, holding y z, the template of B is x y z, and y is the one of B.
void BuildSlotTemplate(DEFCLASS *cls)
{
    // Slots are gathered from the class toward the most general class,
    // each class's from its last to its first, every one put in front.
    std::vector<SLOT_DESC *> gathered;
    std::vector<bool> taken;
    for (uint32_t i = 0; i < cls->precedenceList.classCount; i++) {
        DEFCLASS *source = cls->precedenceList.classArray[i];
        // Counts from the slot count down to 1 and subtracts on access, because an unsigned index
        // could not go below 0 to end the loop.
        for (uint32_t j = source->ownSlotCount; j > 0; j--) {
            SLOT_DESC *slot = &source->ownSlots[j - 1];
            // Skipped before its id is marked, so a slot that is not inherited does not hide one
            // of the same name in a more general class.
            if (slot->noInherit && (source != cls)) continue;
            uint32_t id = slot->slotName->slotId;
            if (id >= taken.size()) taken.resize((size_t)id + 1, false);
            if (taken[id]) continue;
            taken[id] = true;
            gathered.push_back(slot);
        }
    }
    cls->templateSlotCount = (uint32_t)gathered.size();
    cls->localSlotCount = 0;
    cls->slotTemplate = nullptr;
    if (gathered.empty()) return;
    cls->slotTemplate = (SLOT_DESC **)GetPoolBlockLong(sizeof(SLOT_DESC *) * gathered.size());
    uint32_t position = 0;
    for (auto slot = gathered.rbegin(); slot != gathered.rend(); ++slot) {
        cls->slotTemplate[position++] = *slot;
        // Slots with shared storage have a place in the template but are left out of the local
        // count.
        if (!(*slot)->sharedStorage) cls->localSlotCount++;
    }
}

// Run after BuildSlotTemplate, whose result it reads. The map gives the template position plus 1,
// and 0 for an absent slot: ids 2 and 5 give six entries, with 1 at index 2 and 2 at index 5.
// Without slots the map is null, which the highest id of 0 alone does not show, as a single slot
// with id 0 gives the same.
void BuildSlotIdMap(DEFCLASS *cls)
{
    cls->highestSlotId = 0;
    cls->slotIdMap = nullptr;
    if (cls->templateSlotCount == 0) return;
    for (uint32_t i = 0; i < cls->templateSlotCount; i++) {
        uint32_t id = cls->slotTemplate[i]->slotName->slotId;
        if (id > cls->highestSlotId) cls->highestSlotId = id;
    }
    size_t entries = (size_t)cls->highestSlotId + 1;
    cls->slotIdMap = (uint32_t *)GetPoolBlockLong(sizeof(uint32_t) * entries);
    for (size_t i = 0; i < entries; i++) cls->slotIdMap[i] = 0;
    for (uint32_t i = 0; i < cls->templateSlotCount; i++)
        cls->slotIdMap[cls->slotTemplate[i]->slotName->slotId] = i + 1;
}
