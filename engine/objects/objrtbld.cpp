// objrtbld.cpp: object patterns in rules. The parser turns (object ...) into
// attribute nodes and works out, attribute by attribute, the set of classes
// whose instances can match; constant class names never become tests, they
// only narrow that set. The network is a tree of test steps shared by every
// pattern that begins alike; a pattern ends in an alpha node per distinct
// class set and slot set, and the joins of the rules enter from there.
#include "objrtbld.h"

#include <cstring>
#include <vector>

#include "classcom.h"
#include "classfun.h"
#include "classini.h"
#include "constrct.h"
#include "cstrnchk.h"
#include "cstrnops.h"
#include "cstrnutl.h"
#include "evaluatn.h"
#include "expressn.h"
#include "extnfunc.h"
#include "insfun.h"
#include "insmngr.h"
#include "match.h"
#include "memalloc.h"
#include "moduldef.h"
#include "object.h"
#include "objrtfnx.h"
#include "objrtgen.h"
#include "objrtmch.h"
#include "pattern.h"
#include "pprint.h"
#include "prntutil.h"
#include "reorder.h"
#include "reteutil.h"
#include "router.h"
#include "scanner.h"
#include "symbol.h"

namespace {

// Head of the first level of the step tree, whose siblings chain through rightNode; null while the
// network has no steps.
OBJECT_PATTERN_NODE *NetworkRoot = nullptr;
// The alpha nodes of all steps in one chain through nextTerminal, newest first; those of one step
// also chain through nextInGroup.
OBJECT_ALPHA_NODE *AlphaList = nullptr;

// A working id set: the layout of the stored sets, in a buffer of its own.
class IdSet
{
  public:
    // The first four bytes hold the highest id, low byte first, and the bits start at
    // ID_SET_HEADER. Highest 300 is stored as 44, 1, 0, 0 and takes 300 / 8 + 1 = 38 bytes of
    // bits.
    explicit IdSet(uint32_t highest) : bytes_(ID_SET_HEADER + IdSetSize(highest), 0)
    {
        for (int i = 0; i < 4; i++) bytes_[(size_t)i] = (unsigned char)((highest >> (8 * i)) & 0xFF);
    }
    static IdSet Of(BITMAP_HN *atom)
    {
        IdSet set(IdSetHighest(BitMapBytes(atom)));
        std::memcpy(set.bytes_.data(), atom->contents, set.bytes_.size());
        return set;
    }
    uint32_t Highest() const { return IdSetHighest(bytes_.data()); }
    bool Has(uint32_t id) const { return IdSetHas(bytes_.data(), id) != 0; }
    void Set(uint32_t id, bool on)
    {
        // Ids above the highest are ignored, since the buffer does not grow. Within range, id 10
        // is bit 2 of byte 1 after the header.
        if (id > Highest()) return;
        unsigned char bit = (unsigned char)(1u << (id % 8));
        unsigned char &byte = bytes_[ID_SET_HEADER + id / 8];
        byte = on ? (unsigned char)(byte | bit) : (unsigned char)(byte & ~bit);
    }
    unsigned char *Bits() { return bytes_.data() + ID_SET_HEADER; }
    bool Empty() const
    {
        for (size_t i = ID_SET_HEADER; i < bytes_.size(); i++)
            if (bytes_[i] != 0) return false;
        return true;
    }
    bool operator==(const IdSet &other) const { return bytes_ == other.bytes_; }
    // Both sets are over the same ids.
    void Intersect(const IdSet &other)
    {
        // Bytes past the end of other keep their bits, which is why both sets must cover the same
        // ids: a shorter operand would let members through.
        for (size_t i = ID_SET_HEADER; i < bytes_.size() && i < other.bytes_.size(); i++) bytes_[i] &= other.bytes_[i];
    }
    void Unite(const IdSet &other)
    {
        for (size_t i = ID_SET_HEADER; i < bytes_.size() && i < other.bytes_.size(); i++) bytes_[i] |= other.bytes_[i];
    }
    void Clear()
    {
        for (size_t i = ID_SET_HEADER; i < bytes_.size(); i++) bytes_[i] = 0;
    }
    // The set cut down to its highest member, interned (not yet counted).
    BITMAP_HN *Intern() const
    {
        // Trimming gives sets with the same members the same bytes, whatever range they were built
        // over, and so one atom; AddObjectPatternToNetwork compares class and slot sets by address
        // on that ground. {3, 10} over 0 to 200 becomes highest 10 with 2 bytes of bits. An empty
        // set becomes highest 0 with its bit clear.
        uint32_t top = 0;
        for (uint32_t id = Highest() + 1; id-- > 0;) {
            if (Has(id)) {
                top = id;
                break;
            }
        }
        IdSet trimmed(top);
        std::memcpy(trimmed.bytes_.data() + ID_SET_HEADER, bytes_.data() + ID_SET_HEADER,
                    trimmed.bytes_.size() - ID_SET_HEADER);
        return InternBitMap(trimmed.bytes_.data(), (unsigned short)trimmed.bytes_.size());
    }

  private:
    std::vector<unsigned char> bytes_;
};

// Intern adds no count of its own, so whoever keeps an atom takes a count here and gives it back
// with Drop. Null passes through both, because a pattern may have no slot set.
BITMAP_HN *Counted(BITMAP_HN *atom)
{
    if (atom != nullptr) atom->count++;
    return atom;
}

void Drop(BITMAP_HN *atom)
{
    if (atom != nullptr) DropBitMapReference(atom);
}

// Visibility is judged from the module current at the call, so the same pattern can get different
// classes in another module. A null table entry is not eligible.
bool Eligible(DEFCLASS *cls)
{
    return cls != nullptr && cls->reactiveClass && !cls->abstractClass &&
           DefclassVisibleInModule(cls, QueryCurrentModule());
}

// A set over every class id in use, holding the eligible classes when fill
// is set.
IdSet NewClassSet(bool fill)
{
    // The top is one past the last id; with an empty table, top - 1 would wrap to 4294967295.
    uint32_t top = ClassIdTableTop();
    IdSet set(top == 0 ? 0 : top - 1);
    if (!fill) return set;
    DEFCLASS **table = ClassIdTable();
    for (uint32_t id = 0; id < top; id++)
        if (Eligible(table[id])) set.Set(id, true);
    return set;
}

// The eligible classes among the class and the classes below it, or, when
// negated, the eligible classes that are none of those.
IdSet ClassSetOfName(DEFCLASS *cls, bool negated)
{
    // The walk below the class does not look at eligibility, so its marks are cut down to the
    // eligible classes. The negated form starts from the eligible set and clears the walk's
    // classes instead. If A is abstract with B and C below it, and B, C and D are eligible, A
    // gives {B, C} and ~A gives {D}.
    IdSet eligible = NewClassSet(true);
    IdSet tree = NewClassSet(false);
    MarkClassAndSubclasses(tree.Bits(), cls, 1);
    if (negated) {
        IdSet others = NewClassSet(true);
        MarkClassAndSubclasses(others.Bits(), cls, 0);
        return others;
    }
    tree.Intersect(eligible);
    return tree;
}

// Called with 1 when an alpha node is made and with -1 when it is removed, so that a class stays
// busy while an alpha node names it. The cast turns -1 into 4294967295, and the unsigned sum wraps
// round to one less. During a clear the counts are left alone.
void AdjustClassBusyCounts(BITMAP_HN *classSet, int delta)
{
    if (ClearInProgress || classSet == nullptr) return;
    const unsigned char *set = BitMapBytes(classSet);
    DEFCLASS **table = ClassIdTable();
    uint32_t highest = IdSetHighest(set);
    for (uint32_t id = 0; id <= highest && id < ClassIdTableTop(); id++)
        if (IdSetHas(set, id) && table[id] != nullptr) table[id]->busyCount += (uint32_t)delta;
}

bool IsMultifieldKind(int kind) { return kind == MF_WILDCARD || kind == MF_VARIABLE; }

void ReportNoObjects(const char *attribute)
{
    WriteErrorHeader("OBJRTBLD", attribute == nullptr ? 1 : 2, 0);
    WriteToLogicalName(LN_WERROR, "No objects of existing classes can satisfy ");
    if (attribute == nullptr) {
        WriteToLogicalName(LN_WERROR, "pattern.\n");
        return;
    }
    WriteToLogicalName(LN_WERROR, attribute);
    WriteToLogicalName(LN_WERROR, " restriction in object pattern.\n");
}

void ReportMultipleRestrictions(SYMBOL_HN *name)
{
    WriteErrorHeader("OBJRTBLD", 4, 1);
    WriteToLogicalName(LN_WERROR, "Multiple restrictions on attribute ");
    WriteToLogicalName(LN_WERROR, ValueToString(name));
    WriteToLogicalName(LN_WERROR, " not allowed.\n");
}

// ")" written straight after what came before it: the ")" just read and
// the blank or line break before it are taken back.
void CloseDirectly()
{
    UndoPrettyPrintAppend();
    UndoPrettyPrintAppend();
    AppendPrettyPrintText(")");
}

// allowsAny and the listed types are switched off first, so that the one type is what remains. The
// record is handed on to ParseAttributeRestriction, which takes it over.
CONSTRAINT_RECORD *OnlyType(int type)
{
    CONSTRAINT_RECORD *record = NewConstraintRecord();
    record->allowsAny = 0;
    for (int each : ConstraintTypes) SetTypeAllowedFlag(record, each, 0);
    SetTypeAllowedFlag(record, type, 1);
    return record;
}

// One attribute's restriction, up to its ")": one field, or for a
// multifield slot any number of them.
struct ruleLhsNode *ParseAttributeRestriction(const char *logicalName, struct scanToken *token, SYMBOL_HN *name,
                                              int32_t slotId, CONSTRAINT_RECORD *record, bool multifield,
                                              int firstIndex, const char *what)
{
    // The record belongs to this function from the call on: it goes to the node on success and is
    // released on each failure path.
    AppendPrettyPrintText(" ");
    ScanToken(logicalName, token);
    struct ruleLhsNode *node = nullptr;
    // A single-field attribute closed at once, as in (name), leaves node null and is an error
    // below. A multifield slot may be closed at once, and ParseFieldRestrictions then starts at
    // the ")".
    if (multifield || token->type != RIGHT_PAREN) {
        // The fields' declared constraints are a copy kept for the rule's
        // parse: the record itself belongs to the node and goes when
        // analysis narrows it or an or copies the pattern.
        CONSTRAINT_RECORD *declared = KeepDeclaredConstraints(CloneConstraintRecord(record));
        node = ParseFieldRestrictions(logicalName, token, multifield ? 1 : 0, name, (int)slotId, declared, firstIndex);
        if (node == nullptr) {
            ReleaseConstraintRecord(record);
            return nullptr;
        }
    }
    bool bad = node == nullptr || token->type != RIGHT_PAREN;
    if (!bad && !multifield && IsMultifieldKind(node->kind)) bad = true;
    if (bad) {
        if (token->type != RIGHT_PAREN) {
            UndoPrettyPrintAppend();
            AppendPrettyPrintText(" ");
            AppendTokenToPrettyPrint(token);
        } else if (node == nullptr) {
            CloseDirectly();
        }
        ReportSyntaxError(what);
        FreeLhsParseNodes(node);
        ReleaseConstraintRecord(record);
        return nullptr;
    }
    if (multifield && node->multifieldSlot && node->bottom == nullptr) CloseDirectly();
    node->constraints = record;
    node->ownsConstraints = 1;
    return node;
}

// The union of the constraints of slot name over the classes of the set
// whose slot of that name is reactive; the other classes leave the set.
// Null when no class qualified.
CONSTRAINT_RECORD *UnionSlotConstraints(IdSet &set, SYMBOL_HN *name, bool *multifield)
{
    *multifield = false;
    // The caller's set is narrowed as a side effect. One class with a multifield slot of this name
    // makes the whole attribute multifield, even if the slot is single-field in the others. The
    // caller owns the union.
    CONSTRAINT_RECORD *result = nullptr;
    DEFCLASS **table = ClassIdTable();
    for (uint32_t id = 0; id < ClassIdTableTop() && id <= set.Highest(); id++) {
        if (!set.Has(id)) continue;
        DEFCLASS *cls = table[id];
        int32_t index = (cls != nullptr) ? SlotTemplateIndex(cls, name) : -1;
        SLOT_DESC *slot = (index >= 0) ? cls->slotTemplate[index] : nullptr;
        if (slot == nullptr || !slot->reactiveSlot) {
            set.Set(id, false);
            continue;
        }
        CONSTRAINT_RECORD *united = ConstraintUnion(result, slot->constraint);
        if (result != nullptr) ReleaseConstraintRecord(result);
        result = united;
        if (slot->multifieldSlot) *multifield = true;
    }
    return result;
}

// Folds the class names of an is-a restriction into the set: each
// alternative gives the classes its names allow. When every alternative is
// made only of names the set says it all and the restriction is emptied;
// otherwise every alternative stays as a test, since taking out some of
// them would fail the instances only they admit. False after an error.
bool EvaluateIsaRestriction(IdSet &result, struct ruleLhsNode *attribute)
{
    // Alternatives hang on bottom and are united; the terms of one alternative hang on right and
    // are intersected. With eligible classes B, C and D, none below another, B|C gives {B} and
    // {C}, hence {B, C}, while ~B&~C gives {C, D} cut by {B, D}, hence {D}.
    bool onlyNames = true;
    for (struct ruleLhsNode *alternative = attribute->bottom; alternative != nullptr;
         alternative = alternative->bottom) {
        IdSet allowed = NewClassSet(true);
        for (struct ruleLhsNode *term = alternative; term != nullptr; term = term->right) {
            // A term that is not a name cannot narrow the set, so it has to stay as a test.
            if (term->kind != SYMBOL) {
                onlyNames = false;
                continue;
            }
            DEFCLASS *cls = LookupVisibleDefclass(ValueToString(term->value));
            if (cls == nullptr) {
                WriteErrorHeader("OBJRTBLD", 5, 0);
                WriteToLogicalName(LN_WERROR, "Undefined class in object pattern.\n");
                return false;
            }
            allowed.Intersect(ClassSetOfName(cls, term->negated != 0));
        }
        // One alternative that admits no class is an error even when the others admit some.
        if (allowed.Empty()) {
            ReportNoObjects("is-a");
            return false;
        }
        result.Unite(allowed);
    }
    if (attribute->bottom == nullptr) result.Unite(NewClassSet(true));
    if (onlyNames) {
        FreeLhsParseNodes(attribute->bottom);
        attribute->bottom = nullptr;
    }
    return true;
}

// Also takes back the indent of 7, so it is meant for failures after ParseObjectPattern has raised
// it.
struct ruleLhsNode *FailParse(struct ruleLhsNode *first)
{
    FreeLhsParseNodes(first);
    LowerPrettyPrintIndent(7);
    return nullptr;
}

// The node of an attribute for a slot that no class of the set has: it
// only carries the slot's name.
struct ruleLhsNode *EmptyAttributeNode(SYMBOL_HN *name)
{
    struct ruleLhsNode *node = NewLhsParseNode();
    node->kind = SF_WILDCARD;
    node->slotName = name;
    return node;
}

bool IsPositiveConstantTest(const struct expr *test)
{
    if (test == nullptr || test->type != OBJ_PATTERN_CONSTANT) return false;
    struct objectConstantTest record;
    ReadObjectTestRecord(test->value, &record, OBJECT_TEST_WORDS(objectConstantTest));
    return (record.flags & OBJ_PASS_IF_EQUAL) && !(record.flags & OBJ_CONSTANT_CLASS);
}

// Null when the pattern names no slot beyond is-a and name, whose ids are 0 and 1; otherwise a
// counted atom that the caller must keep or drop. Nodes with a negative slotIndex are left out.
// Slots 4 and 9 give highest 9 with bits 4 and 9 set, besides those of is-a or name if they are on
// the chain.
BITMAP_HN *MakeSlotSet(struct ruleLhsNode *chain)
{
    uint32_t highest = 0;
    for (struct ruleLhsNode *node = chain; node != nullptr; node = node->right)
        if (node->slotIndex > 0 && (uint32_t)node->slotIndex > highest) highest = (uint32_t)node->slotIndex;
    if (highest <= NAME_SLOT_ID) return nullptr;
    IdSet set(highest);
    for (struct ruleLhsNode *node = chain; node != nullptr; node = node->right)
        if (node->slotIndex >= 0) set.Set((uint32_t)node->slotIndex, true);
    return Counted(set.Intern());
}

OBJECT_PATTERN_NODE **LevelHead(OBJECT_PATTERN_NODE *parent)
{
    return (parent != nullptr) ? &parent->nextLevel : &NetworkRoot;
}

// A shared step serves several patterns, so position, field counts and test must all agree. The
// field's test is not interned yet, hence the comparison by content.
bool SameStep(const OBJECT_PATTERN_NODE *node, const struct ruleLhsNode *field, bool endSlot)
{
    return node->multifieldNode == (IsMultifieldKind(field->kind) ? 1u : 0u) &&
           node->slotNameId == (uint32_t)field->slotIndex && node->whichField == (uint32_t)field->fieldIndex &&
           node->leaveFields == (uint32_t)field->singleFieldsAfter && node->endSlot == (endSlot ? 1u : 0u) &&
           ExpressionsEqual(node->networkTest, field->networkTest);
}

// The step of the field on the level below parent, shared when an equal one
// exists. A new step joins its group (same slot and field) before the
// group's positive constant tests, or goes to the front of the level.
OBJECT_PATTERN_NODE *PlaceStep(OBJECT_PATTERN_NODE *parent, struct ruleLhsNode *field, bool endSlot)
{
    OBJECT_PATTERN_NODE **head = LevelHead(parent);
    OBJECT_PATTERN_NODE *group = nullptr;
    for (OBJECT_PATTERN_NODE *node = *head; node != nullptr; node = node->rightNode) {
        if (SameStep(node, field, endSlot)) return node;
        if (group == nullptr && node->slotNameId == (uint32_t)field->slotIndex &&
            node->whichField == (uint32_t)field->fieldIndex)
            group = node;
    }
    OBJECT_PATTERN_NODE *created = NewPoolRecord(objectPatternNode);
    created->blocked = 0;
    created->multifieldNode = IsMultifieldKind(field->kind) ? 1 : 0;
    created->endSlot = endSlot ? 1 : 0;
    created->whichField = (uint32_t)field->fieldIndex;
    created->leaveFields = (uint32_t)field->singleFieldsAfter;
    created->passMark = 0;
    created->slotNameId = (uint32_t)field->slotIndex;
    created->networkTest = InternExpression(field->networkTest);
    created->nextLevel = nullptr;
    created->lastLevel = parent;
    created->leftNode = nullptr;
    created->rightNode = nullptr;
    created->alphaNodes = nullptr;
    created->binaryIndex = 0;

    OBJECT_PATTERN_NODE *before = nullptr;
    OBJECT_PATTERN_NODE *after = nullptr;
    if (group == nullptr) {
        before = *head;
    } else {
        OBJECT_PATTERN_NODE *node = group;
        // The group's steps are adjacent. In a group of a predicate followed by the constant red,
        // a new test for blue finds red as before and the predicate as after, giving predicate,
        // blue, red. Without a positive constant in the group the new step goes behind its last
        // member.
        for (; node != nullptr && node->slotNameId == group->slotNameId && node->whichField == group->whichField;
             node = node->rightNode) {
            if (IsPositiveConstantTest(node->networkTest)) {
                before = node;
                break;
            }
            after = node;
        }
        if (before == nullptr) before = (after != nullptr) ? after->rightNode : nullptr;
    }
    // When the new step comes first in its group or level, its left neighbour is whatever stood
    // left of before; null means that it becomes the head of the level.
    if (after == nullptr && before != nullptr) after = before->leftNode;
    created->leftNode = after;
    created->rightNode = before;
    if (before != nullptr) before->leftNode = created;
    if (after != nullptr) after->rightNode = created;
    else *head = created;
    return created;
}

void FreePatternNode(OBJECT_PATTERN_NODE *node)
{
    ReleaseInternedExpression(node->networkTest);
    FreePoolRecord(objectPatternNode, node);
}

void DropInstanceAlphaLinks(INSTANCE_REC *instance, OBJECT_ALPHA_NODE *alpha)
{
    // The walk goes by the address of the link, so a match can be cut out without remembering its
    // predecessor. Each match held the instance busy once; a deleted instance may have lost its
    // last holder here, so its slots are offered for release.
    for (struct patternMatchLink **link = &instance->patternMatches; *link != nullptr;) {
        if ((*link)->stopNode != &alpha->header) {
            link = &(*link)->next;
            continue;
        }
        struct patternMatchLink *gone = *link;
        *link = gone->next;
        FreePoolRecord(patternMatchLink, gone);
        instance->busyCount--;
    }
    if (instance->garbage) ReleaseUnusedInstanceSlots(instance);
}

// Deleted instances that are still held can carry matches too; left in place, those would point to
// the alpha node after it is freed.
void DropAlphaNodeMatches(OBJECT_ALPHA_NODE *alpha)
{
    for (INSTANCE_REC *instance = InstanceListHead; instance != nullptr; instance = instance->nextInList)
        DropInstanceAlphaLinks(instance, alpha);
    for (struct deletedInstance *entry = DeletedInstances; entry != nullptr; entry = entry->next)
        DropInstanceAlphaLinks(entry->instance, alpha);
}

// The attribute node of an attribute name already read, or null.
struct ruleLhsNode *FindAttribute(struct ruleLhsNode *first, SYMBOL_HN *name)
{
    for (struct ruleLhsNode *node = first; node != nullptr; node = node->right)
        if (node->slotName == name) return node;
    return nullptr;
}

// Whether a field's constraints and the slot's can hold a value together;
// the field's field counts are the slot's for the test.
bool FieldFitsSlot(CONSTRAINT_RECORD *field, CONSTRAINT_RECORD *slot)
{
    // A missing constraint restricts nothing. The slot's field counts are lent to the field's
    // record for the intersection, because the count of one field cannot be set against that of
    // the whole slot; they are put back at once, since the record belongs to the parse node.
    if (field == nullptr || slot == nullptr) return true;
    struct expr *minimum = field->cardinalityMin;
    struct expr *maximum = field->cardinalityMax;
    field->cardinalityMin = slot->cardinalityMin;
    field->cardinalityMax = slot->cardinalityMax;
    CONSTRAINT_RECORD *both = ConstraintIntersection(field, slot);
    field->cardinalityMin = minimum;
    field->cardinalityMax = maximum;
    bool fits = !ConstraintAdmitsNothing(both);
    ReleaseConstraintRecord(both);
    return fits;
}

// The attribute as a whole is tested first. For a multifield slot, where bottom starts the chain
// of its fields, each field must then fit as well, a multifield item by the constraints in its
// multifieldPart if it has them.
bool AttributeFitsSlot(struct ruleLhsNode *node, SLOT_DESC *slot)
{
    CONSTRAINT_RECORD *both = ConstraintIntersection(node->constraints, slot->constraint);
    bool fits = !ConstraintAdmitsNothing(both);
    ReleaseConstraintRecord(both);
    if (!fits || !node->multifieldSlot) return fits;
    for (struct ruleLhsNode *field = node->bottom; field != nullptr; field = field->right) {
        CONSTRAINT_RECORD *record = field->constraints;
        if (record != nullptr && IsMultifieldKind(field->kind) && record->multifieldPart != nullptr)
            record = record->multifieldPart;
        if (!FieldFitsSlot(record, slot->constraint)) return false;
    }
    return true;
}

} // namespace

uint32_t IdSetHighest(const unsigned char *set)
{
    return (uint32_t)set[0] | ((uint32_t)set[1] << 8) | ((uint32_t)set[2] << 16) | ((uint32_t)set[3] << 24);
}

// Highest 7 needs 1 byte, highest 8 needs 2.
unsigned IdSetSize(uint32_t highest) { return highest / 8 + 1; }

int IdSetHas(const unsigned char *set, uint32_t id)
{
    if (id > IdSetHighest(set)) return 0;
    return (set[ID_SET_HEADER + id / 8] >> (id % 8)) & 1;
}

int IdSetsIntersect(const unsigned char *first, const unsigned char *second)
{
    uint32_t highest = IdSetHighest(first);
    if (IdSetHighest(second) < highest) highest = IdSetHighest(second);
    for (uint32_t i = 0; i < IdSetSize(highest); i++)
        if (first[ID_SET_HEADER + i] & second[ID_SET_HEADER + i]) return 1;
    return 0;
}

const unsigned char *BitMapBytes(BITMAP_HN *atom) { return reinterpret_cast<const unsigned char *>(atom->contents); }

OBJECT_PATTERN_NODE *GetObjectNetworkPointer(void) { return NetworkRoot; }
void SetObjectNetworkPointer(OBJECT_PATTERN_NODE *node) { NetworkRoot = node; }
OBJECT_ALPHA_NODE *GetObjectNetworkTerminalPointer(void) { return AlphaList; }
void SetObjectNetworkTerminalPointer(OBJECT_ALPHA_NODE *node) { AlphaList = node; }

int RecognizeObjectPattern(SYMBOL_HN *word) { return std::strcmp(ValueToString(word), "object") == 0; }

// Starts with all eligible classes and lets each attribute narrow them. What is left goes,
// counted, into parserData of the first node, from where AnalyzeObjectPattern moves it. The result
// is null after an error, with the nodes read so far freed.
struct ruleLhsNode *ParseObjectPattern(const char *logicalName, struct scanToken *token)
{
    IdSet classes = NewClassSet(true);
    if (classes.Empty()) {
        ReportNoObjects(nullptr);
        return nullptr;
    }
    RaisePrettyPrintIndent(7);
    struct ruleLhsNode *first = nullptr;
    struct ruleLhsNode *last = nullptr;
    for (;;) {
        ScanToken(logicalName, token);
        if (token->type == RIGHT_PAREN) break;
        bool opened = token->type == LEFT_PAREN;
        UndoPrettyPrintAppend();
        AppendPrettyPrintText(" ");
        AppendPrettyPrintText(token->printForm);
        if (opened) ScanToken(logicalName, token);
        if (!opened || token->type != SYMBOL) {
            ReportSyntaxError("object pattern");
            return FailParse(first);
        }
        auto *name = static_cast<SYMBOL_HN *>(token->value);
        if (FindAttribute(first, name) != nullptr) {
            ReportMultipleRestrictions(name);
            return FailParse(first);
        }
        // Stays empty unless a branch below finds classes for the attribute; the test after the
        // branches turns an empty set into an error.
        IdSet allowed = NewClassSet(false);
        struct ruleLhsNode *node;
        const char *attribute = ValueToString(name);
        if (name == IsaSymbol) {
            node = ParseAttributeRestriction(logicalName, token, name, ISA_SLOT_ID, OnlyType(SYMBOL), false, 0,
                                             "class restriction in object pattern");
            if (node == nullptr || !EvaluateIsaRestriction(allowed, node)) {
                if (node != nullptr) FreeLhsParseNodes(node);
                return FailParse(first);
            }
            classes.Intersect(allowed);
        } else if (name == NameSymbol) {
            node = ParseAttributeRestriction(logicalName, token, name, NAME_SLOT_ID, OnlyType(INSTANCE_NAME), false, 0,
                                             "name restriction in object pattern");
            if (node == nullptr) return FailParse(first);
            allowed = NewClassSet(true);
        } else {
            bool multifield;
            // The call has already taken the classes without a reactive slot of this name out of
            // classes, so allowed merely has to be non-empty afterwards.
            CONSTRAINT_RECORD *united = UnionSlotConstraints(classes, name, &multifield);
            if (united != nullptr) {
                allowed = NewClassSet(true);
                node = ParseAttributeRestriction(logicalName, token, name, SlotIdOfName(name), united, multifield, 1,
                                                 "object slot pattern");
                if (node == nullptr) return FailParse(first);
            } else {
                node = EmptyAttributeNode(name);
            }
        }
        // Linked before the two tests, so that FailParse frees this node with the rest.
        if (last == nullptr) first = node;
        else last->right = node;
        last = node;
        if (allowed.Empty()) {
            ReportNoObjects(attribute);
            return FailParse(first);
        }
        // Here each attribute can be met by itself but not all together: once a slot attribute has
        // narrowed the set to B, (is-a A) leaves nothing. With (is-a A) read first, the slot
        // attribute would find no class and fail in the test above under its own name.
        if (classes.Empty()) {
            ReportNoObjects(nullptr);
            return FailParse(first);
        }
        PrettyPrintNewLine();
    }
    if (first == nullptr) {
        // A pattern without attributes still needs a node to carry the class set. Index 1 keeps
        // AnalyzeObjectPattern from taking it for an is-a restriction, which is read with first
        // index 0.
        first = NewLhsParseNode();
        first->kind = SF_WILDCARD;
        first->slotName = IsaSymbol;
        first->slotIndex = ISA_SLOT_ID;
        first->fieldIndex = 1;
    } else {
        CloseDirectly();
    }
    first->parserData = Counted(classes.Intern());
    LowerPrettyPrintIndent(7);
    return first;
}

// Appends a carrier node that takes over the class set and, with static checking on, drops the
// classes whose slots cannot hold what the pattern asks for. Returns 1 when that leaves no class,
// otherwise 0.
int AnalyzeObjectPattern(struct ruleLhsNode *patternCE)
{
    struct ruleLhsNode *first = patternCE->right;
    struct ruleLhsNode *carrier = NewLhsParseNode();
    carrier->kind = SF_WILDCARD;
    carrier->slotName = IsaSymbol;
    carrier->slotIndex = ISA_SLOT_ID;
    carrier->fieldIndex = 1;
    carrier->patternIndex = patternCE->patternIndex;
    carrier->patternParser = patternCE->patternParser;
    // The count moves with the pointer; clearing the old place prevents a second drop.
    carrier->parserData = first->parserData;
    first->parserData = nullptr;
    struct ruleLhsNode *isa = nullptr;
    struct ruleLhsNode *last = first;
    for (struct ruleLhsNode *node = first; node != nullptr; node = node->right) {
        if (node->slotIndex == ISA_SLOT_ID && node->fieldIndex == 0 && isa == nullptr) isa = node;
        last = node;
    }
    last->right = carrier;
    // The carrier is in place before this exit because AddObjectPatternToNetwork takes the last
    // node of the chain for it.
    if (!StaticCheckingEnabled()) return 0;

    auto *atom = static_cast<BITMAP_HN *>(carrier->parserData);
    IdSet current = IdSet::Of(atom);
    IdSet narrowed = current;
    bool changed = false;
    DEFCLASS **table = ClassIdTable();
    // If the is-a value can be just B or C, the trees of both are united and then cut by the
    // current set, so this can shrink the set but not widen it.
    if (isa != nullptr && isa->constraints != nullptr && isa->constraints->allowedValues != nullptr) {
        narrowed.Clear();
        for (struct expr *value = isa->constraints->allowedValues; value != nullptr; value = value->nextArg) {
            if (value->type != SYMBOL) continue;
            // A class name stands for the class and the classes below it,
            // as it does in the restriction's tests.
            DEFCLASS *cls = LookupVisibleDefclass(ValueToString(value->value));
            if (cls != nullptr) narrowed.Unite(ClassSetOfName(cls, false));
        }
        narrowed.Intersect(current);
        changed = !(narrowed == current);
    }
    // One attribute that cannot fit is enough to drop a class: a pattern asking for a symbol loses
    // a class whose slot admits numbers alone. The is-a and name attributes are passed over.
    for (struct ruleLhsNode *node = first; node != carrier; node = node->right) {
        if (node->slotIndex <= NAME_SLOT_ID) continue;
        for (uint32_t id = 0; id <= narrowed.Highest() && id < ClassIdTableTop(); id++) {
            if (!narrowed.Has(id) || table[id] == nullptr) continue;
            int32_t index = SlotTemplateIndex(table[id], node->slotName);
            if (index < 0 || AttributeFitsSlot(node, table[id]->slotTemplate[index])) continue;
            narrowed.Set(id, false);
            changed = true;
        }
    }
    if (!changed) return 0;
    if (narrowed.Empty()) {
        WriteErrorHeader("OBJRTBLD", 3, 1);
        WriteToLogicalName(LN_WERROR, "No objects of existing classes can satisfy pattern #");
        WriteInteger(LN_WERROR, patternCE->patternIndex);
        WriteToLogicalName(LN_WERROR, ".\n");
        return 1;
    }
    // The new atom is counted before the old one is dropped, so the carrier holds a counted set
    // throughout.
    carrier->parserData = Counted(narrowed.Intern());
    Drop(atom);
    return 0;
}

namespace {

// A slot's last field closes it, and so does its last multifield item when
// single fields follow: that item's range ends before them, so that they are
// the slot's last fields. Tried at every length, it would leave values after
// them unmatched.
bool ClosesSlot(const struct ruleLhsNode *field)
{
    // In (s $?a b c) the item $?a has no multifield after it and leaves two fields, so it closes
    // the slot, and c does too as the last field. In (s $?a b $?c) the item $?a does not, since
    // its end depends on where b is found.
    return field->right == nullptr || (IsMultifieldKind(field->kind) && field->multifieldsAfter == 0);
}

} // namespace

struct patternNodeBase *AddObjectPatternToNetwork(struct ruleLhsNode *patternCE)
{
    // Taken before pruning, which can remove untested fields; the slot set is to name the slots
    // the pattern mentions, tested or not.
    BITMAP_HN *slotSet = MakeSlotSet(patternCE->right);
    struct ruleLhsNode *carrier = patternCE->right;
    while (carrier->right != nullptr) carrier = carrier->right;
    patternCE->right = PruneUntestedFields(patternCE->right, carrier, AddEmptySlotTest, AddSlotLengthTest);
    auto *classSet = static_cast<BITMAP_HN *>(carrier->parserData);

    OBJECT_PATTERN_NODE *parent = nullptr;
    for (struct ruleLhsNode *node = patternCE->right; node != nullptr; node = node->right) {
        // The carrier becomes a step just when pruning has left nothing before it, so that parent
        // is not null after the loop.
        if (node == carrier && node != patternCE->right) break;
        if (node->multifieldSlot) {
            for (struct ruleLhsNode *field = node->bottom; field != nullptr; field = field->right)
                parent = PlaceStep(parent, field, ClosesSlot(field));
        } else {
            parent = PlaceStep(parent, node, false);
        }
    }

    // Interned sets with equal members share an address. A pattern equal to an earlier one gets
    // that alpha node, which has its own count on the slot set, so the count from MakeSlotSet is
    // given back.
    for (OBJECT_ALPHA_NODE *alpha = parent->alphaNodes; alpha != nullptr; alpha = alpha->nextInGroup) {
        if (alpha->classSet == classSet && alpha->slotSet == slotSet) {
            Drop(slotSet);
            return &alpha->header;
        }
    }
    OBJECT_ALPHA_NODE *alpha = NewPoolRecord(objectAlphaNode);
    InitPatternNodeHeader(&alpha->header);
    alpha->passMark = 0;
    // The carrier keeps its own count on the class set, so the alpha node takes another; slotSet
    // brings along the count from MakeSlotSet.
    alpha->classSet = Counted(classSet);
    AdjustClassBusyCounts(classSet, 1);
    alpha->slotSet = slotSet;
    alpha->patternNode = parent;
    alpha->binaryIndex = 0;
    alpha->nextInGroup = parent->alphaNodes;
    parent->alphaNodes = alpha;
    alpha->nextTerminal = AlphaList;
    AlphaList = alpha;
    return &alpha->header;
}

void RemoveObjectPatternFromNetwork(struct patternNodeBase *stopNode)
{
    auto *alpha = reinterpret_cast<OBJECT_ALPHA_NODE *>(stopNode);
    // Matches go first, since they are found by the address of this node, and the busy counts are
    // lowered while the class set can still be read.
    DropAlphaNodeMatches(alpha);
    AdjustClassBusyCounts(alpha->classSet, -1);
    Drop(alpha->classSet);
    Drop(alpha->slotSet);
    for (OBJECT_ALPHA_NODE **link = &AlphaList; *link != nullptr; link = &(*link)->nextTerminal) {
        if (*link == alpha) {
            *link = alpha->nextTerminal;
            break;
        }
    }
    OBJECT_PATTERN_NODE *node = alpha->patternNode;
    for (OBJECT_ALPHA_NODE **link = &node->alphaNodes; *link != nullptr; link = &(*link)->nextInGroup) {
        if (*link == alpha) {
            *link = alpha->nextInGroup;
            break;
        }
    }
    FreePoolRecord(objectAlphaNode, alpha);
    if (node->alphaNodes != nullptr || node->nextLevel != nullptr) return;
    // Climbs while it frees. A step without siblings leaves its parent's level empty, so the
    // parent goes too unless a pattern ends there; a step with siblings is unlinked and the climb
    // stops. For steps A, B, C in a line, with a sibling beside B, removing the last alpha node of
    // C frees C and B, and A stays.
    for (;;) {
        OBJECT_PATTERN_NODE *parent = node->lastLevel;
        if (node->leftNode == nullptr && node->rightNode == nullptr) {
            *LevelHead(parent) = nullptr;
            FreePatternNode(node);
            if (parent == nullptr || parent->alphaNodes != nullptr) return;
            node = parent;
            continue;
        }
        if (node->leftNode == nullptr) *LevelHead(parent) = node->rightNode;
        else node->leftNode->rightNode = node->rightNode;
        if (node->rightNode != nullptr) node->rightNode->leftNode = node->leftNode;
        FreePatternNode(node);
        return;
    }
}

void DropClassSetReference(void *atom) { Drop(static_cast<BITMAP_HN *>(atom)); }

// A copy is one more count on the same atom, so each copied reference needs its own drop.
void *CopyClassSetReference(void *atom) { return Counted(static_cast<BITMAP_HN *>(atom)); }

void MarkObjectPatternForReset(struct patternNodeBase *stopNode, int value)
{
    // A flag that is 0 stays 0 whatever value says: this can clear the flag but not raise it.
    if (stopNode != nullptr && stopNode->initialize) stopNode->initialize = (unsigned)(value & 1);
}

void ResetObjectPatternsIncrementally(void)
{
    for (INSTANCE_REC *instance = InstanceListHead; instance != nullptr; instance = instance->nextInList)
        MatchInstanceForIncrementalReset(instance);
}

struct ruleLhsNode *BuildInitialObjectPattern(void)
{
    // The set holds the class INITIAL-OBJECT alone, without the test for eligibility, and is empty
    // when the class is not visible. The constant hung under the wildcard limits the match to the
    // name InitialObjectSymbol.
    IdSet set = NewClassSet(false);
    DEFCLASS *initial = LookupVisibleDefclass("INITIAL-OBJECT");
    if (initial != nullptr) set.Set(initial->classId, true);
    struct ruleLhsNode *node = NewLhsParseNode();
    node->kind = SF_WILDCARD;
    node->slotName = NameSymbol;
    node->slotIndex = NAME_SLOT_ID;
    node->fieldIndex = 1;
    node->parserData = Counted(set.Intern());
    struct ruleLhsNode *name = NewLhsParseNode();
    name->kind = INSTANCE_NAME;
    name->value = InitialObjectSymbol;
    name->slotName = NameSymbol;
    name->slotIndex = NAME_SLOT_ID;
    name->fieldIndex = 1;
    node->bottom = name;
    return node;
}

void InitializeObjectPatterns(void)
{
    // A keyword already taken, for instance by an earlier call of this function, is an internal
    // error that ends the engine; the return keeps a second parser from being registered should
    // TerminateEngine come back.
    if (IsReservedPatternKeyword("object", nullptr)) {
        ReportInternalError("OBJRTBLD", 1);
        TerminateEngine(5);
        return;
    }
    ReservePatternKeyword("object", nullptr);
    RegisterPatternParser("objects", 20, &InstanceEntityRecord, RecognizeObjectPattern, ParseObjectPattern,
                          AnalyzeObjectPattern, AddObjectPatternToNetwork, RemoveObjectPatternFromNetwork, nullptr,
                          ReplaceJoinGetValue, NewJoinGetValue, GenerateJoinComparison, GenerateConstantTest,
                          ReplacePatternGetValue, NewPatternGetValue, GeneratePatternComparison,
                          DropClassSetReference, CopyClassSetReference, MarkObjectPatternForReset,
                          ResetObjectPatternsIncrementally, BuildInitialObjectPattern, nullptr);
    RegisterRestrictedFunction("object-pattern-match-delay", 'u', NELKO_FN(ObjectMatchDelay), "ObjectMatchDelay",
                               nullptr);
    AttachFunctionParser("object-pattern-match-delay", ParseObjectMatchDelay);
    SetFunctionExpansionFlags("object-pattern-match-delay", 0, 0);
    RegisterObjectNetworkTests();
}
