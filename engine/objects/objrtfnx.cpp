// objrtfnx.cpp: what the tests of object patterns do when they run. The
// pattern-network forms read the instance being matched, the slot the walk
// is in and the extents chosen for its multifield items; the join-network
// forms find the instance of a pattern position in the partial matches being
// joined (the right-hand match for the join's own pattern). Fetches read a
// slot's value from before its change while a firing holds the instance;
// comparisons, constant tests and length tests read the current values.
#include "objrtfnx.h"

#include "classfun.h"
#include "drive.h"
#include "expressn.h"
#include "factgen.h"
#include "factmngr.h"
#include "jointest.h"
#include "match.h"
#include "multifld.h"
#include "object.h"
#include "objrtmch.h"
#include "rulebld.h"
#include "symbol.h"

namespace {

// The word count handed to ReadObjectTestRecord comes from the record's own size, so Record must
// be made of 32-bit words alone; a field of another size would put the copy out of step with the
// interned words.
template <typename Record> Record Read(void *bitMap)
{
    Record record;
    ReadObjectTestRecord(bitMap, &record, (unsigned)(sizeof(Record) / sizeof(uint32_t)));
    return record;
}

// Gives the outcome twice: as a TRUE or FALSE symbol in the result and as the 1 or 0 that the
// evaluator returns.
int Truth(DATA_OBJECT *result, bool passes)
{
    result->type = SYMBOL;
    result->value = passes ? TrueAtom : FalseAtom;
    return passes ? 1 : 0;
}

// Unlike Truth with a failed test, this returns 1: a fetch that finds nothing still delivers a
// value, the symbol FALSE.
int SetFalse(DATA_OBJECT *result)
{
    result->type = SYMBOL;
    result->value = FalseAtom;
    return 1;
}

// Null stands for a single-field slot, and the fetches and the constant test branch on that
// instead of looking at the type again.
struct multifieldBlock *MultifieldOf(const INSTANCE_SLOT_VALUE *slot)
{
    return (slot->type == MULTIFIELD) ? static_cast<struct multifieldBlock *>(slot->value) : nullptr;
}

void SetSlotValue(DATA_OBJECT *result, const INSTANCE_SLOT_VALUE *slot)
{
    result->type = (unsigned short)slot->type;
    result->value = slot->value;
    // The extents are 0-based and inclusive, so three fields give 0 to 2 and an empty multifield
    // gives 0 to -1.
    if (slot->type == MULTIFIELD) {
        result->begin = 0;
        result->end = MultifieldOf(slot)->fieldCount - 1;
    }
}

int SetField(DATA_OBJECT *result, struct multifieldBlock *fields, int32_t index)
{
    // A field that is not there becomes the symbol FALSE with return 1, so callers can pass an
    // index worked out from an offset without checking it first.
    if (fields == nullptr || index < 0 || index >= fields->fieldCount) return SetFalse(result);
    result->type = fields->fields[index].type;
    result->value = fields->fields[index].value;
    return 1;
}

// The real position of field f of a slot, past the extra fields the
// multifield items before it took; extent is the number of fields of f
// itself when it is a multifield item the walk marked, else -1.
int32_t ActualFieldPosition(const struct fieldRangeMarker *markers, uint32_t slotId, int32_t field, int32_t *extent)
{
    *extent = -1;
    while (markers != nullptr && markers->slot != slotId) markers = markers->next;
    // Starts from the nominal position, which counts each multifield item as one field. If item 1
    // took fields 1 to 3, field 2 of the pattern is really at 2 + (3 - 1) = 4. An item that took
    // nothing has its end one below its start and so moves later fields back by one.
    int32_t position = field;
    for (; markers != nullptr && markers->slot == slotId; markers = markers->next) {
        // The item's own width must not be added: its position is where it begins, and its width
        // goes out through extent, which is 0 for an empty item.
        if (markers->itemIndex == field) {
            *extent = markers->rangeEnd - markers->rangeStart + 1;
            break;
        }
        // Stopping here relies on the markers of a slot standing together in the list in rising
        // item order; a marker out of order would be left out of the sum.
        if (markers->itemIndex > field) break;
        position += markers->rangeEnd - markers->rangeStart;
    }
    return position;
}

// Tries the cases from the least to the most specific: the instance itself, the two built-in ids,
// the whole slot, then one pattern field corrected by the markers. Each path fills the result and
// returns 1, with FALSE for a missing instance, slot or field.
int FetchSlotValue(DATA_OBJECT *result, INSTANCE_REC *instance, const struct fieldRangeMarker *markers,
                   const struct objectGetSlot &get)
{
    if (instance == nullptr) return SetFalse(result);
    if (get.flags & OBJ_GET_INSTANCE) {
        result->type = INSTANCE_ADDRESS;
        result->value = instance;
        return 1;
    }
    // The class and the name are taken from the instance record, so these two ids have to be
    // caught before the slot lookup below.
    if (get.slotId == ISA_SLOT_ID) {
        result->type = SYMBOL;
        result->value = instance->instanceClass->header.name;
        return 1;
    }
    if (get.slotId == NAME_SLOT_ID) {
        result->type = INSTANCE_NAME;
        result->value = instance->name;
        return 1;
    }
    INSTANCE_SLOT_VALUE *slot = ObjectSlotValue(instance, get.slotId, 1);
    if (slot == nullptr) return SetFalse(result);
    if (get.flags & OBJ_GET_WHOLE_SLOT) {
        SetSlotValue(result, slot);
        return 1;
    }
    int32_t extent;
    int32_t position = ActualFieldPosition(markers, get.slotId, (int32_t)get.fieldIndex, &extent);
    struct multifieldBlock *fields = MultifieldOf(slot);
    // A single-field slot has just one value to give, so the position worked out above plays no
    // part.
    if (fields == nullptr) {
        SetSlotValue(result, slot);
        return 1;
    }
    // Turns a 1-based position and a width into 0-based inclusive extents: position 2 with extent
    // 3 gives 1 to 3, and with extent 0 gives 1 to 0, an empty range. The fields are shared with
    // the slot, not copied.
    if (extent != -1) {
        result->type = MULTIFIELD;
        result->value = fields;
        result->begin = position - 1;
        result->end = position + extent - 2;
        return 1;
    }
    return SetField(result, fields, position - 1);
}

// Needs no markers, because the record counts from the ends of the slot, where the widths taken by
// multifield items do not matter.
int FetchMultifieldField(DATA_OBJECT *result, INSTANCE_REC *instance, const struct objectGetField &get)
{
    INSTANCE_SLOT_VALUE *slot = (instance != nullptr) ? ObjectSlotValue(instance, get.slotId, 1) : nullptr;
    if (slot == nullptr) return SetFalse(result);
    struct multifieldBlock *fields = MultifieldOf(slot);
    if (fields == nullptr) {
        SetSlotValue(result, slot);
        return 1;
    }
    int32_t count = fields->fieldCount;
    // Both bits together ask for what lies between the offsets. With 5 fields and offsets 1 and 1
    // the result spans 1 to 3; with 2 fields it spans 1 to 0, which is empty.
    if ((get.flags & OBJ_FROM_BEGINNING) && (get.flags & OBJ_FROM_END)) {
        result->type = MULTIFIELD;
        result->value = fields;
        result->begin = (int32_t)get.beginOffset;
        result->end = count - 1 - (int32_t)get.endOffset;
        return 1;
    }
    if (get.flags & OBJ_FROM_BEGINNING) return SetField(result, fields, (int32_t)get.beginOffset);
    // Reached whenever the beginning bit is clear. End offset 0 is the last field, and an offset
    // beyond the first field gives a negative index, which SetField turns into FALSE.
    return SetField(result, fields, count - 1 - (int32_t)get.endOffset);
}

// The instance and markers bound at a pattern position (0-based) of two
// matches at a join (the left match's first `visible` bindings seen).
INSTANCE_REC *JoinedInstance(struct partialMatchRecord *left, uint32_t visible, struct partialMatchRecord *right,
                             const struct joinNode *join, uint32_t position, struct fieldRangeMarker **markers)
{
    *markers = nullptr;
    struct alphaMatchRecord *alpha = JoinedAlphaMatch(left, visible, right, join, position);
    if (alpha == nullptr || alpha->entity == nullptr) return nullptr;
    *markers = alpha->markers;
    // The kind of entity is not checked here, so the position must be one that an object pattern
    // bound.
    return reinterpret_cast<INSTANCE_REC *>(alpha->entity);
}

// The instance and markers bound at a pattern position (0-based) in the
// join-test context.
INSTANCE_REC *PatternBinding(uint32_t position, struct fieldRangeMarker **markers)
{
    struct partialMatchRecord *left = JoinTestLeftMatch;
    // With no left match no left binding may be looked at, so the visible count drops to 0.
    uint32_t visible = (left != nullptr) ? left->bindCount : 0;
    return JoinedInstance(left, visible, JoinTestRightMatch, JoinTestJoin, position, markers);
}

// CurrentObjectSlot reads through the instance at once, so a missing one has to be stopped here.
INSTANCE_SLOT_VALUE *CurrentSlot(INSTANCE_REC *instance, uint32_t slotId)
{
    return (instance != nullptr) ? CurrentObjectSlot(instance, slotId) : nullptr;
}

// The compared value of a place: a slot's value, or the field of a
// multifield slot at a fixed offset; false when there is none.
inline bool PlaceValue(const INSTANCE_SLOT_VALUE *slot, bool field, bool fromBeginning, uint32_t offset,
                       struct fieldEntry *value)
{
    if (slot == nullptr) return false;
    // A place marked as a field still falls through to the slot's own value when the slot is
    // single-field.
    if (field && slot->type == MULTIFIELD && slot->value != nullptr) {
        const auto *fields = static_cast<const struct multifieldBlock *>(slot->value);
        // With 4 fields, offset 1 is index 1 from the beginning and index 2 from the end.
        int32_t index = fromBeginning ? (int32_t)offset : fields->fieldCount - 1 - (int32_t)offset;
        if (index < 0 || index >= fields->fieldCount) return false;
        *value = fields->fields[index];
        return true;
    }
    value->type = (unsigned short)slot->type;
    value->value = slot->value;
    return true;
}

// Whether one comparison passes for the slots of its two places.
inline bool PlacesCompare(const struct objectJoinComparison &comparison, const INSTANCE_SLOT_VALUE *first,
                          const INSTANCE_SLOT_VALUE *second)
{
    const struct objectComparison &r = comparison.record;
    struct fieldEntry a, b;
    // A place without a value fails the comparison even when the test passes on unequal values:
    // absent is not the same as different.
    if (!PlaceValue(first, comparison.firstIsField != 0, (r.flags & OBJ_FIRST_FROM_BEGINNING) != 0, r.firstOffset,
                    &a) ||
        !PlaceValue(second, comparison.secondIsField != 0, (r.flags & OBJ_SECOND_FROM_BEGINNING) != 0,
                    r.secondOffset, &b))
        return false;
    // Values are compared by type and by pointer, not by content, so equal values match when they
    // share one stored record. An integer and a float differ by type whatever their numbers.
    bool equal = a.type == b.type && a.value == b.value;
    return (r.flags & (equal ? OBJ_PASS_IF_EQUAL : OBJ_PASS_IF_UNEQUAL)) != 0;
}

// The slot of a place of the match met at a join (a left match when the
// entering one came from the right, else the right match, whose pattern
// is the join's own).
INSTANCE_SLOT_VALUE *MetSlot(const struct objectJoinEnteringSide *side, struct partialMatchRecord *met,
                             uint32_t pattern, uint32_t slotId)
{
    const struct alphaMatchRecord *alpha;
    if (side->fromRight) {
        // Pattern number 0 names no pattern: its position is past every binding.
        uint32_t position = pattern - 1;
        // The hidden bindings are cut from the end: with 3 bindings and 1 hidden, positions 0 and
        // 1 can be seen.
        alpha = position < met->bindCount - side->hidden ? met->bindings[position].alpha : nullptr;
    } else {
        alpha = met->bindings[0].alpha;
    }
    if (alpha == nullptr || alpha->entity == nullptr) return nullptr;
    return CurrentObjectSlot(reinterpret_cast<INSTANCE_REC *>(alpha->entity), slotId);
}

// The pattern form compares two places of the instance being matched.
int PatternCompare(void *bitMap, DATA_OBJECT *result, bool firstIsField, bool secondIsField)
{
    // The record does not say which places are fields; that follows from the expression type, so
    // the evaluators pass it in.
    struct objectJoinComparison comparison = {Read<struct objectComparison>(bitMap), firstIsField, secondIsField};
    return Truth(result, PlacesCompare(comparison, CurrentSlot(MatchInstance, comparison.record.firstSlot),
                                       CurrentSlot(MatchInstance, comparison.record.secondSlot)));
}

// The join form compares places of the instances of two patterns in the
// join-test context.
int JoinCompare(void *bitMap, DATA_OBJECT *result, bool firstIsField, bool secondIsField)
{
    struct objectJoinComparison comparison = {Read<struct objectComparison>(bitMap), firstIsField, secondIsField};
    struct partialMatchRecord *left = JoinTestLeftMatch;
    uint32_t visible = (left != nullptr) ? left->bindCount : 0;
    // Runs a single comparison through the same routine that joins use for decoded runs, so both
    // routes give the same answer.
    return Truth(result, ObjectJoinComparisonsPass(&comparison, 1, left, visible, JoinTestRightMatch, JoinTestJoin));
}

void PrintNothing(const char *, void *) {}

// The type code and its flags share one short, which is why registration has to mask the code out
// again. Both print functions are the empty one.
#define OBJECT_TEST_TYPE(code, flags, evaluate)                                                                    \
    {(unsigned short)((code) | (flags)), PrintNothing, PrintNothing, nullptr, evaluate, nullptr, nullptr, nullptr, \
     {nullptr, nullptr, nullptr, nullptr}}

// Registration hands out the addresses of these entries, so the table must last as long as the
// program, and its order is the order of registration.
struct primitiveTypeRecord ObjectTestTypes[] = {
    OBJECT_TEST_TYPE(OBJ_JOIN_GET_SLOT, BIT_MAP_VALUE_FLAG, EvaluateJoinGetSlot),
    OBJECT_TEST_TYPE(OBJ_JOIN_GET_FIELD, BIT_MAP_VALUE_FLAG, EvaluateJoinGetField),
    OBJECT_TEST_TYPE(OBJ_PATTERN_GET_SLOT, BIT_MAP_VALUE_FLAG, EvaluatePatternGetSlot),
    OBJECT_TEST_TYPE(OBJ_PATTERN_GET_FIELD, BIT_MAP_VALUE_FLAG, EvaluatePatternGetField),
    OBJECT_TEST_TYPE(OBJ_PATTERN_CONSTANT, BIT_MAP_VALUE_FLAG | COMPLEXITY_FLAG, EvaluateConstantTest),
    OBJECT_TEST_TYPE(OBJ_PATTERN_SLOT_LENGTH, BIT_MAP_VALUE_FLAG, EvaluateSlotLengthTest),
    OBJECT_TEST_TYPE(OBJ_PATTERN_COMPARE_SLOTS, BIT_MAP_VALUE_FLAG | COMPLEXITY_FLAG, EvaluatePatternCompareSlots),
    OBJECT_TEST_TYPE(OBJ_PATTERN_COMPARE_FIELD_SLOT, BIT_MAP_VALUE_FLAG | COMPLEXITY_FLAG,
                     EvaluatePatternCompareFieldSlot),
    OBJECT_TEST_TYPE(OBJ_PATTERN_COMPARE_FIELDS, BIT_MAP_VALUE_FLAG | COMPLEXITY_FLAG, EvaluatePatternCompareFields),
    OBJECT_TEST_TYPE(OBJ_JOIN_COMPARE_SLOTS, BIT_MAP_VALUE_FLAG | COMPLEXITY_FLAG, EvaluateJoinCompareSlots),
    OBJECT_TEST_TYPE(OBJ_JOIN_COMPARE_FIELD_SLOT, BIT_MAP_VALUE_FLAG | COMPLEXITY_FLAG, EvaluateJoinCompareFieldSlot),
    OBJECT_TEST_TYPE(OBJ_JOIN_COMPARE_FIELDS, BIT_MAP_VALUE_FLAG | COMPLEXITY_FLAG, EvaluateJoinCompareFields),
};

} // namespace

// Object tests share the interning of the fact tests' bit maps, so a record must be read back by
// the matching function below with the same number of words.
void *InternObjectTestRecord(const void *record, unsigned words) { return InternFactTestBitMap(record, words); }

void ReadObjectTestRecord(const void *bitMap, void *record, unsigned words)
{
    ReadFactTestBitMap(bitMap, record, words);
}

void RegisterObjectNetworkTests(void)
{
    // Taken by reference because the address is registered; a copy would be gone after its turn of
    // the loop.
    for (struct primitiveTypeRecord &record : ObjectTestTypes)
        RegisterPrimitiveType(&record, record.flags & TYPE_CODE_MASK);
}

struct instanceSlot *ObjectSlotValue(INSTANCE_REC *instance, uint32_t slotId, int preferBasis)
{
    // This lookup also checks the slot map and the range of the id. A non-null answer is what
    // allows the map to be indexed below without further checks.
    INSTANCE_SLOT_VALUE *current = CurrentObjectSlot(instance, slotId);
    // While a pass is running the current values must be matched, so the basis copy is left aside
    // then even if the caller prefers it.
    if (current != nullptr && preferBasis && instance->basisSlots != nullptr && !PatternMatchingInProgress) {
        // The slot map holds 1-based positions, with 0 for a slot the class lacks, hence the
        // subtraction.
        INSTANCE_SLOT_VALUE *copy = &instance->basisSlots[instance->instanceClass->slotIdMap[slotId] - 1];
        // A copy with no value holds nothing saved for this slot, so the current record answers
        // instead.
        if (copy->value != nullptr) return copy;
    }
    return current;
}

// Depends on the pattern walk having set MatchInstance and MatchMarkers for the instance it is
// testing.
int EvaluatePatternGetSlot(void *value, DATA_OBJECT *result)
{
    return FetchSlotValue(result, MatchInstance, MatchMarkers, Read<struct objectGetSlot>(value));
}

int EvaluatePatternGetField(void *value, DATA_OBJECT *result)
{
    return FetchMultifieldField(result, MatchInstance, Read<struct objectGetField>(value));
}

int EvaluateJoinGetSlot(void *value, DATA_OBJECT *result)
{
    auto get = Read<struct objectGetSlot>(value);
    struct fieldRangeMarker *markers;
    // Pattern numbers count from 1 and bindings from 0. The markers must come from the same
    // binding as the instance, since they correct the field position in that instance's slot.
    INSTANCE_REC *instance = PatternBinding(get.patternNumber - 1, &markers);
    return FetchSlotValue(result, instance, markers, get);
}

int EvaluateJoinGetField(void *value, DATA_OBJECT *result)
{
    auto get = Read<struct objectGetField>(value);
    struct fieldRangeMarker *markers;
    // The markers are asked for because the lookup delivers them, but offsets from the ends have
    // no use for them.
    return FetchMultifieldField(result, PatternBinding(get.patternNumber - 1, &markers), get);
}

int EvaluateSlotLengthTest(void *value, DATA_OBJECT *result)
{
    auto r = Read<struct objectSlotLength>(value);
    int32_t count = (int32_t)r.fieldCount;
    // The count is a minimum unless the exact flag is set: with a count of 2, a slot of 3 fields
    // passes without the flag and fails with it.
    bool passes = MatchSlotLength >= count && !((r.flags & OBJ_EXACT_LENGTH) && MatchSlotLength > count);
    return Truth(result, passes);
}

// Finds in one of three ways whether the value equals the constant, then lets the pass bits
// decide. The class form is tried first, then the general form, which evaluates a get node;
// otherwise the field is read straight from the slot the walk is in.
int EvaluateConstantTest(void *value, DATA_OBJECT *result)
{
    auto r = Read<struct objectConstantTest>(value);
    struct expr *arguments = CurrentCallExpression->argList;
    bool equal;
    if (r.flags & OBJ_CONSTANT_CLASS) {
        DEFCLASS *cls = (MatchInstance != nullptr) ? MatchInstance->instanceClass : nullptr;
        auto *named = static_cast<DEFCLASS *>(arguments->value);
        // With no instance this is unequal, so such a test passes just when its unequal bit is
        // set.
        equal = cls != nullptr && (cls == named || InheritsFromClass(cls, named));
    } else if (r.flags & OBJ_CONSTANT_GENERAL) {
        DATA_OBJECT fetched;
        // Evaluators find their arguments through CurrentCallExpression, as this one does, so it
        // must point at the nested node during the call and be put back afterwards for whoever
        // evaluates this test.
        struct expr *saved = CurrentCallExpression;
        CurrentCallExpression = arguments;
        // The return value can be ignored: an object fetch that finds nothing leaves the symbol
        // FALSE, which is then compared like any other value.
        PrimitiveTypeRecordOf(arguments->type)->evaluate(arguments->value, &fetched);
        CurrentCallExpression = saved;
        struct expr *constant = arguments->nextArg;
        equal = fetched.type == constant->type && fetched.value == constant->value;
    } else {
        // A missing slot fails outright, under either pass bit; the same holds for an offset
        // outside the slot below.
        if (MatchSlot == nullptr) return Truth(result, false);
        struct fieldEntry field;
        struct multifieldBlock *fields = MultifieldOf(MatchSlot);
        if (fields == nullptr) {
            field.type = (unsigned short)MatchSlot->type;
            field.value = MatchSlot->value;
        } else {
            int32_t index = (r.flags & OBJ_CONSTANT_FROM_BEGINNING) ? (int32_t)r.offset
                                                                     : fields->fieldCount - 1 - (int32_t)r.offset;
            if (index < 0 || index >= fields->fieldCount) return Truth(result, false);
            field = fields->fields[index];
        }
        equal = field.type == arguments->type && field.value == arguments->value;
    }
    // The bit tested is the one for the outcome found, so a record with both bits set passes
    // either way and one with neither fails.
    return Truth(result, (r.flags & (equal ? OBJ_PASS_IF_EQUAL : OBJ_PASS_IF_UNEQUAL)) != 0);
}

int EvaluatePatternCompareSlots(void *value, DATA_OBJECT *result)
{
    return PatternCompare(value, result, false, false);
}

int EvaluateJoinCompareSlots(void *value, DATA_OBJECT *result) { return JoinCompare(value, result, false, false); }

// In the mixed form the first place is the field and the second the whole slot; swapping the two
// flags would apply the offset to the wrong side.
int EvaluatePatternCompareFieldSlot(void *value, DATA_OBJECT *result)
{
    return PatternCompare(value, result, true, false);
}

int EvaluateJoinCompareFieldSlot(void *value, DATA_OBJECT *result) { return JoinCompare(value, result, true, false); }

int EvaluatePatternCompareFields(void *value, DATA_OBJECT *result) { return PatternCompare(value, result, true, true); }

int EvaluateJoinCompareFields(void *value, DATA_OBJECT *result) { return JoinCompare(value, result, true, true); }

int DecodeObjectJoinComparison(const struct expr *node, struct objectJoinComparison *comparison)
{
    // The comparison is left untouched for other nodes, the pattern-network forms included, so a
    // caller must look at the return value before using it.
    if (node->type != OBJ_JOIN_COMPARE_SLOTS && node->type != OBJ_JOIN_COMPARE_FIELD_SLOT &&
        node->type != OBJ_JOIN_COMPARE_FIELDS)
        return 0;
    comparison->record = Read<struct objectComparison>(node->value);
    comparison->firstIsField = (node->type != OBJ_JOIN_COMPARE_SLOTS) ? 1 : 0;
    comparison->secondIsField = (node->type == OBJ_JOIN_COMPARE_FIELDS) ? 1 : 0;
    return 1;
}

// Looks both instances up afresh for every comparison. A count of 0 passes, since nothing has
// failed.
int ObjectJoinComparisonsPass(const struct objectJoinComparison *comparisons, uint32_t count,
                              struct partialMatchRecord *left, uint32_t visible,
                              struct partialMatchRecord *right, struct joinNode *join)
{
    for (uint32_t i = 0; i < count; i++) {
        const struct objectJoinComparison &comparison = comparisons[i];
        struct fieldRangeMarker *markers;
        INSTANCE_REC *first = JoinedInstance(left, visible, right, join, comparison.record.firstPattern - 1, &markers);
        INSTANCE_REC *second =
            JoinedInstance(left, visible, right, join, comparison.record.secondPattern - 1, &markers);
        if (!PlacesCompare(comparison, CurrentSlot(first, comparison.record.firstSlot),
                                 CurrentSlot(second, comparison.record.secondSlot)))
            return 0;
    }
    return 1;
}

int ReadObjectJoinEnteringSide(const struct objectJoinComparison *comparisons, uint32_t count,
                               struct partialMatchRecord *match, uint32_t visible, int fromRight,
                               const struct joinNode *join, struct objectJoinEnteringSide *side)
{
    // Nothing has been written to the side yet at this point, so after a 0 it must not be used;
    // ObjectJoinComparisonsPass has no such limit.
    if (count > OBJECT_JOIN_ENTERING_MAX) return 0;
    side->fromRight = fromRight ? 1 : 0;
    side->failsAll = 0;
    // Left matches are the ones met when the entering match comes from the right, so that is the
    // one case with a binding to hide.
    side->hidden = (fromRight && join->isNegated) ? 1 : 0;
    // The slot of a place of the entering match, or null for one of the
    // match met (whose pattern is the join's own when the entering match
    // comes from the left, and an earlier one when from the right). An
    // entering match from the right is the join's own alpha match.
    const uint32_t own = join->depth;
    struct alphaMatchRecord *const ownAlpha = fromRight ? match->bindings[0].alpha : nullptr;
    // The return value and the slot together tell three cases apart: true with a slot is a place
    // of the entering match, true with null is a place of the match met, and false is an entering
    // place that has no slot.
    auto entering = [&](uint32_t pattern, uint32_t slotId, INSTANCE_SLOT_VALUE **slot) {
        *slot = nullptr;
        // From the right, the join's own pattern is the entering one; from the left, every other
        // pattern is. At depth 3, pattern 3 enters from the right and pattern 1 from the left.
        if ((pattern == own) != (fromRight != 0)) return true;
        struct alphaMatchRecord *alpha = ownAlpha;
        // Pattern number 0 wraps to the largest unsigned value here, so it falls outside the
        // visible bindings and counts as missing.
        if (!fromRight) alpha = (pattern - 1 < visible) ? match->bindings[pattern - 1].alpha : nullptr;
        if (alpha == nullptr || alpha->entity == nullptr) return false;
        *slot = CurrentObjectSlot(reinterpret_cast<INSTANCE_REC *>(alpha->entity), slotId);
        return *slot != nullptr;
    };
    side->simple = 1;
    for (uint32_t i = 0; i < count; i++) {
        const struct objectComparison &r = comparisons[i].record;
        if (!entering(r.firstPattern, r.firstSlot, &side->first[i]) ||
            !entering(r.secondPattern, r.secondSlot, &side->second[i])) {
            // The remaining entries stay unfilled, so failsAll has to be tested before anything
            // else in the side. The return is still 1 because the answer is known.
            side->failsAll = 1;
            return 1;
        }
        bool firstEnters = side->first[i] != nullptr;
        // Equal null states mean that both places lie in the same match. The loop goes on after
        // clearing simple, because the general path needs first and second for every comparison
        // and a later place may still fail them all.
        if (comparisons[i].firstIsField || comparisons[i].secondIsField || firstEnters == (side->second[i] != nullptr)) {
            side->simple = 0;
            continue;
        }
        // Which place came first can be dropped here, since equality is the same both ways round.
        side->entering[i] = firstEnters ? side->first[i] : side->second[i];
        side->metPosition[i] = (firstEnters ? r.secondPattern : r.firstPattern) - 1;
        side->metSlot[i] = firstEnters ? r.secondSlot : r.firstSlot;
        // Keeps the two pass bits and drops those saying where a field is counted from, which
        // whole slots do not use.
        side->passBits[i] = r.flags & (OBJ_PASS_IF_EQUAL | OBJ_PASS_IF_UNEQUAL);
    }
    return 1;
}

// Must be given the same comparisons and count that filled the side, as the arrays are matched to
// them by index.
int ObjectJoinComparisonsPassFrom(const struct objectJoinComparison *comparisons, uint32_t count,
                                  const struct objectJoinEnteringSide *side, struct partialMatchRecord *met,
                                  const struct joinNode *)
{
    if (side->failsAll) return 0;
    if (side->simple) {
        // From the left the match met is the join's own right match.
        const struct alphaMatchRecord *own = side->fromRight ? nullptr : met->bindings[0].alpha;
        // From the left hidden is 0, and the count goes unused because the join's own alpha match
        // is taken directly.
        uint32_t visible = met->bindCount - side->hidden;
        for (uint32_t i = 0; i < count; i++) {
            const struct alphaMatchRecord *alpha = own;
            if (side->fromRight) {
                uint32_t position = side->metPosition[i];
                alpha = position < visible ? met->bindings[position].alpha : nullptr;
            }
            if (alpha == nullptr || alpha->entity == nullptr) return 0;
            const INSTANCE_SLOT_VALUE *slot =
                CurrentObjectSlot(reinterpret_cast<INSTANCE_REC *>(alpha->entity), side->metSlot[i]);
            if (slot == nullptr) return 0;
            // Non-null here, because simple stays set only if each comparison has exactly one
            // entering place with a slot.
            const INSTANCE_SLOT_VALUE *mine = side->entering[i];
            bool equal = slot->type == mine->type && slot->value == mine->value;
            if (!(side->passBits[i] & (equal ? OBJ_PASS_IF_EQUAL : OBJ_PASS_IF_UNEQUAL))) return 0;
        }
        return 1;
    }
    // The general path: a null in the side marks a place of the match met, which is looked up now.
    // A slot still missing after that makes PlacesCompare fail.
    for (uint32_t i = 0; i < count; i++) {
        const struct objectJoinComparison &comparison = comparisons[i];
        const struct objectComparison &r = comparison.record;
        const INSTANCE_SLOT_VALUE *first =
            side->first[i] != nullptr ? side->first[i] : MetSlot(side, met, r.firstPattern, r.firstSlot);
        const INSTANCE_SLOT_VALUE *second =
            side->second[i] != nullptr ? side->second[i] : MetSlot(side, met, r.secondPattern, r.secondSlot);
        if (!PlacesCompare(comparison, first, second)) return 0;
    }
    return 1;
}
