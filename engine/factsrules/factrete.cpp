// factrete.cpp: what the fact networks' tests do when they run. Pattern
// network primitives read the fact being matched and the ranges chosen for
// its multifield items; join network primitives find the fact of a pattern
// position in the partial matches being joined.
#include "factrete.h"

#include "drive.h"
#include "evaluatn.h"
#include "expressn.h"
#include "factgen.h"
#include "factmch.h"
#include "factmngr.h"
#include "fuzzyutl.h"
#include "fuzzyval.h"
#include "jointest.h"
#include "match.h"
#include "multifld.h"
#include "rulebld.h"
#include "symbol.h"

namespace {

// The size is handed over as a count of 32-bit words, so a Record must consist of whole words: a
// tail smaller than one word would be left unread.
template <typename Record> Record Read(void *bitMap)
{
    Record record;
    ReadFactTestBitMap(bitMap, &record, (unsigned)(sizeof(Record) / sizeof(uint32_t)));
    return record;
}

// The outcome goes out twice: as the TRUE or FALSE symbol in the result for callers that want a
// value, and as 1 or 0 for callers that just branch on the return.
int Truth(DATA_OBJECT *result, bool passes)
{
    result->type = SYMBOL;
    result->value = passes ? TrueAtom : FalseAtom;
    return passes ? 1 : 0;
}

struct multifieldBlock *FieldsOf(struct factRecord *fact) { return (fact != nullptr) ? fact->fields : nullptr; }

// The field of a slot among a fact's fields (null when there is none).
struct fieldEntry *SlotField(struct multifieldBlock *fields, uint32_t slot)
{
    return const_cast<struct fieldEntry *>(FactSlotField(fields, slot));
}

struct fieldEntry *FactField(struct factRecord *fact, uint32_t slot) { return SlotField(FieldsOf(fact), slot); }

// Null covers both a missing field and a single-valued one, so callers that must tell these apart
// check the field itself first.
struct multifieldBlock *SlotMultifield(struct fieldEntry *field)
{
    if (field == nullptr || field->type != MULTIFIELD) return nullptr;
    return static_cast<struct multifieldBlock *>(field->value);
}

// A multifield is given with its full inclusive range. With 3 items that is 0 to 2; an empty one
// gets end -1, which reads as no items. For other types begin and end stay untouched.
void SetField(DATA_OBJECT *result, const struct fieldEntry *field)
{
    result->type = field->type;
    result->value = field->value;
    if (field->type == MULTIFIELD) {
        result->begin = 0;
        result->end = static_cast<struct multifieldBlock *>(field->value)->fieldCount - 1;
    }
}

// Both bounds are inclusive, so an end one below begin denotes an empty range. The result refers
// to the fact's own block; no items are copied.
void SetRange(DATA_OBJECT *result, struct multifieldBlock *multifield, int32_t begin, int32_t end)
{
    result->type = MULTIFIELD;
    result->value = multifield;
    result->begin = begin;
    result->end = end;
}

// Used when a fetch finds nothing. The value is FALSE, yet the return is 1, unlike Truth with a
// failed test: the fetch itself counts as having delivered a value.
int SetFalse(DATA_OBJECT *result)
{
    result->type = SYMBOL;
    result->value = FalseAtom;
    return 1;
}

// The item at an index of a slot's multifield; a slot without a multifield
// stands for itself.
struct fieldEntry *ItemAt(struct fieldEntry *slot, int32_t index)
{
    struct multifieldBlock *multifield = SlotMultifield(slot);
    // A null slot also takes this path and comes back as null, so callers need one null check for
    // a missing slot and for an index out of range.
    if (multifield == nullptr) return slot;
    if (index < 0 || index >= multifield->fieldCount) return nullptr;
    return &multifield->fields[index];
}

// A slot without a multifield counts as one item, in step with ItemAt, which lets such a slot
// stand for itself. A null slot gives 1 too, so callers rule it out beforehand.
int32_t CountOf(struct fieldEntry *slot)
{
    struct multifieldBlock *multifield = SlotMultifield(slot);
    return (multifield != nullptr) ? multifield->fieldCount : 1;
}

// Values are compared by address, not by content, so two multifields are equal here just when they
// are the same block. A missing field equals nothing, not even another missing field.
bool SameValue(const struct fieldEntry *first, const struct fieldEntry *second)
{
    return first != nullptr && second != nullptr && first->type == second->type && first->value == second->value;
}

// The alpha match of a pattern position in the join-test context.
struct alphaMatchRecord *JoinAlpha(uint32_t position)
{
    struct partialMatchRecord *left = JoinTestLeftMatch;
    // Without a left match no left binding is visible, and the look-up is told so by a count of 0.
    uint32_t visible = (left != nullptr) ? left->bindCount : 0;
    return JoinedAlphaMatch(left, visible, JoinTestRightMatch, JoinTestJoin, position);
}

struct factRecord *AlphaFact(struct alphaMatchRecord *alpha)
{
    // The cast relies on the entity header being the first member of factRecord, so that both have
    // the same address. Moving the header would break it.
    return (alpha != nullptr) ? reinterpret_cast<struct factRecord *>(alpha->entity) : nullptr;
}

// The fact entering from the right.
struct factRecord *RightFactOf(struct partialMatchRecord *right)
{
    // A right match is read through its first binding alone.
    return (right != nullptr) ? AlphaFact(right->bindings[0].alpha) : nullptr;
}

struct factRecord *RightFact() { return RightFactOf(JoinTestRightMatch); }

// Tries the widest request first: the whole fact, then the whole slot, then a range bound to a
// multifield item, and last a single item. Each path returns 1; whatever cannot be found becomes
// the symbol FALSE.
int GeneralFetch(struct factRecord *fact, struct fieldRangeMarker *markers, uint32_t flags, uint32_t slot,
                 uint32_t field, DATA_OBJECT *result)
{
    if (fact == nullptr) return SetFalse(result);
    if (flags & FACT_WHOLE_FACT) {
        result->type = FACT_ADDRESS;
        result->value = fact;
        return 1;
    }
    struct fieldEntry *entry = FactField(fact, slot);
    if (entry == nullptr) return SetFalse(result);
    struct multifieldBlock *multifield = SlotMultifield(entry);
    // A single-valued slot is delivered whole whatever field number was asked for, since it has no
    // items to index.
    if ((flags & FACT_WHOLE_SLOT) || multifield == nullptr) {
        SetField(result, entry);
        return 1;
    }
    // AdjustedFieldIndex writes the extent just when the item is itself a range, so -1 left in
    // place means a single item. An empty range reports 0 and is thus still told apart.
    int32_t extent = -1;
    int32_t index = AdjustedFieldIndex(markers, (int32_t)field, slot, &extent);
    if (extent != -1) {
        // An extent of 3 at index 2 gives 2 to 4; an extent of 0 gives 2 to 1, the empty range.
        SetRange(result, multifield, index, index + extent - 1);
        return 1;
    }
    struct fieldEntry *item = ItemAt(entry, index);
    if (item == nullptr) return SetFalse(result);
    SetField(result, item);
    return 1;
}

// Needs no markers, because the item's place is fixed by its distance from one end of the slot, or
// from both for a range.
int FixedFetch(struct factRecord *fact, uint32_t flags, uint32_t beginOffset, uint32_t endOffset, uint32_t slot,
               DATA_OBJECT *result)
{
    struct fieldEntry *entry = FactField(fact, slot);
    if (entry == nullptr) return SetFalse(result);
    struct multifieldBlock *multifield = SlotMultifield(entry);
    if (multifield == nullptr) {
        SetField(result, entry);
        return 1;
    }
    int32_t count = multifield->fieldCount;
    // With both flags the offsets tell how many items to leave out at each end. For 5 items,
    // offsets 1 and 1 give the range 1 to 3.
    if ((flags & FACT_FROM_BEGINNING) && (flags & FACT_FROM_END)) {
        SetRange(result, multifield, (int32_t)beginOffset, count - (int32_t)endOffset - 1);
        return 1;
    }
    // Counted from the end, offset 0 is the last item: index 4 of 5. An offset beyond the slot
    // gives an index that ItemAt turns into null, and so into FALSE.
    int32_t index = (flags & FACT_FROM_BEGINNING) ? (int32_t)beginOffset : count - (int32_t)endOffset - 1;
    struct fieldEntry *item = ItemAt(entry, index);
    if (item == nullptr) return SetFalse(result);
    SetField(result, item);
    return 1;
}

// The two flags are independent: with both set any outcome passes, with neither none does.
bool PassesComparison(uint32_t flags, bool equal)
{
    return equal ? (flags & FACT_PASS_IF_EQUAL) != 0 : (flags & FACT_PASS_IF_UNEQUAL) != 0;
}

// The fact of a 1-based pattern index in the join-test context.
struct factRecord *OtherFact(uint32_t patternIndex)
{
    // Indexes are unsigned, so subtracting 1 from 0 would wrap to a huge position; index 0 is
    // answered before that.
    if (patternIndex == 0) return nullptr;
    return AlphaFact(JoinAlpha(patternIndex - 1));
}

// Brings both bit map layouts into one form, so that a single routine can run either kind. Any
// type other than the slot comparison is read as the fixed layout, so the caller must have settled
// the type.
struct factJoinComparison DecodedComparison(void *bitMap, int type)
{
    // Zeroing matters for the slot comparison, which sets neither narrowed nor the offsets and
    // thereby asks for whole slots.
    struct factJoinComparison comparison = {};
    if (type == FACT_JOIN_SLOT_COMPARE) {
        auto r = Read<struct factJoinSlotCompare>(bitMap);
        comparison.flags = r.flags;
        comparison.otherPatternIndex = r.otherPatternIndex;
        comparison.first.slot = r.firstSlot;
        comparison.other.slot = r.otherSlot;
        return comparison;
    }
    auto r = Read<struct factJoinFixedCompare>(bitMap);
    // Just the pass conditions stay in the common flags; the direction bits move into the
    // description of the side they belong to.
    comparison.flags = r.flags & (FACT_PASS_IF_EQUAL | FACT_PASS_IF_UNEQUAL);
    comparison.otherPatternIndex = r.otherPatternIndex;
    comparison.narrowed = 1;
    comparison.first = {r.firstSlot, r.firstOffset, (r.flags & FACT_FIRST_FROM_BEGINNING) ? 1u : 0u};
    comparison.other = {r.otherSlot, r.otherOffset, (r.flags & FACT_OTHER_FROM_BEGINNING) ? 1u : 0u};
    return comparison;
}

} // namespace

// Turns an item's number in the pattern into its index in the fact, where earlier ranges may have
// taken more or fewer items than one. The markers of a slot must come in ascending item order, as
// the walk stops at the first later one.
int32_t AdjustedFieldIndex(struct fieldRangeMarker *markers, int32_t itemIndex, uint32_t slot, int32_t *extent)
{
    int32_t index = itemIndex;
    for (struct fieldRangeMarker *marker = markers; marker != nullptr; marker = marker->next) {
        if (marker->slot != slot) continue;
        // The item is itself a range: index is its start after the shifts so far, and extent its
        // length, 0 when it matched nothing.
        if (marker->itemIndex == itemIndex) {
            *extent = marker->rangeEnd - marker->rangeStart + 1;
            return index;
        }
        if (itemIndex < marker->itemIndex) return index;
        // A range stands for one pattern item, so the shift is its length less one. With item 1
        // covering 1 to 3, item 2 moves to index 4; had item 1 been empty (1 to 0), item 2 would
        // move back to index 1.
        index += marker->rangeEnd - marker->rangeStart;
    }
    return index;
}

// The pattern network versions depend on CurrentPatternFact, and here also on
// CurrentPatternMarkers, being set for the fact under test before evaluation.
int EvaluateFactPatternFetch(void *value, DATA_OBJECT *result)
{
    auto r = Read<struct factPatternFetch>(value);
    return GeneralFetch(CurrentPatternFact, CurrentPatternMarkers, r.flags, r.slot, r.field, result);
}

int EvaluateFactPatternSlotFetch(void *value, DATA_OBJECT *result)
{
    auto r = Read<struct factPatternSlotFetch>(value);
    struct fieldEntry *entry = FactField(CurrentPatternFact, r.slot);
    if (entry == nullptr) return SetFalse(result);
    SetField(result, entry);
    return 1;
}

int EvaluateFactPatternFixedFetch(void *value, DATA_OBJECT *result)
{
    auto r = Read<struct factPatternFixedFetch>(value);
    return FixedFetch(CurrentPatternFact, r.flags, r.beginOffset, r.endOffset, r.slot, result);
}

int EvaluateFactJoinFetch(void *value, DATA_OBJECT *result)
{
    auto r = Read<struct factJoinFetch>(value);
    struct alphaMatchRecord *alpha = JoinAlpha(r.patternIndex);
    if (alpha == nullptr) return SetFalse(result);
    // The markers come from the alpha match of that pattern, not from the current pattern globals,
    // since each joined fact has its own ranges.
    return GeneralFetch(AlphaFact(alpha), alpha->markers, r.flags, r.slot, r.field, result);
}

int EvaluateFactJoinSlotFetch(void *value, DATA_OBJECT *result)
{
    auto r = Read<struct factJoinSlotFetch>(value);
    struct fieldEntry *entry = FactField(AlphaFact(JoinAlpha(r.patternIndex)), r.slot);
    if (entry == nullptr) return SetFalse(result);
    SetField(result, entry);
    return 1;
}

int EvaluateFactJoinFixedFetch(void *value, DATA_OBJECT *result)
{
    auto r = Read<struct factJoinFixedFetch>(value);
    return FixedFetch(AlphaFact(JoinAlpha(r.patternIndex)), r.flags, r.beginOffset, r.endOffset, r.slot, result);
}

int EvaluateFactPatternSlotCompare(void *value, DATA_OBJECT *result)
{
    auto r = Read<struct factPatternSlotCompare>(value);
    // Two missing slots count as unequal, so such a test passes under the unequal flag.
    bool equal = SameValue(FactField(CurrentPatternFact, r.firstSlot), FactField(CurrentPatternFact, r.otherSlot));
    return Truth(result, PassesComparison(r.flags, equal));
}

namespace {

// A slot comparison in the join-test context.
int EvaluateContextComparison(void *bitMap, int type, DATA_OBJECT *result)
{
    auto comparison = DecodedComparison(bitMap, type);
    struct partialMatchRecord *left = JoinTestLeftMatch;
    uint32_t visible = (left != nullptr) ? left->bindCount : 0;
    // Runs the same routine as a prepared list of comparisons, with a list of one, so both ways
    // give the same answer.
    return Truth(result, FactJoinComparisonsPass(&comparison, 1, left, visible, JoinTestRightMatch, JoinTestJoin));
}

} // namespace

int EvaluateFactJoinSlotCompare(void *value, DATA_OBJECT *result)
{
    return EvaluateContextComparison(value, FACT_JOIN_SLOT_COMPARE, result);
}

int EvaluateFactJoinFixedCompare(void *value, DATA_OBJECT *result)
{
    return EvaluateContextComparison(value, FACT_JOIN_FIXED_COMPARE, result);
}

// Returns 0 and leaves the comparison untouched for any other kind of node, which then has to be
// evaluated as an expression.
int DecodeFactJoinComparison(const struct expr *node, struct factJoinComparison *comparison)
{
    if (node->type != FACT_JOIN_SLOT_COMPARE && node->type != FACT_JOIN_FIXED_COMPARE) return 0;
    *comparison = DecodedComparison(node->value, node->type);
    return 1;
}

// The comparisons form a conjunction: the first that fails ends the loop, and an empty list
// passes. In each, the first operand is from the right fact and the other from the pattern
// position named.
int FactJoinComparisonsPass(const struct factJoinComparison *comparisons, uint32_t count,
                            struct partialMatchRecord *left, uint32_t visible, struct partialMatchRecord *right,
                            struct joinNode *join)
{
    // The right fact is the same for every comparison, so its fields are looked up once, before
    // the loop.
    struct multifieldBlock *rightFields = FieldsOf(RightFactOf(right));
    for (uint32_t i = 0; i < count; i++) {
        const struct factJoinComparison &comparison = comparisons[i];
        // Pattern index 0 names no pattern: its position is past every binding.
        struct factRecord *other =
            AlphaFact(JoinedAlphaMatch(left, visible, right, join, comparison.otherPatternIndex - 1));
        const struct fieldEntry *first =
            ComparedField(FactSlotField(rightFields, comparison.first.slot), &comparison.first, comparison.narrowed);
        const struct fieldEntry *second =
            ComparedField(FactSlotField(FieldsOf(other), comparison.other.slot), &comparison.other, comparison.narrowed);
        if (!ComparedFieldsPass(comparison.flags, first, second)) return 0;
    }
    return 1;
}

// Reads in advance the operands that the entering match supplies: the first ones when it enters
// from the right, the other ones when it enters from the left. On a return of 0 the side may be
// partly filled and must not be used.
int ReadFactJoinEnteringSide(const struct factJoinComparison *comparisons, uint32_t count,
                             struct partialMatchRecord *match, uint32_t visible, int fromRight,
                             const struct joinNode *join, struct factJoinEnteringSide *side)
{
    // The values are stored by comparison number, so a longer list than this limit is refused
    // before anything is written.
    if (count > FACT_JOIN_ENTERING_MAX) return 0;
    side->fromRight = fromRight ? 1 : 0;
    struct multifieldBlock *rightFields = fromRight ? FieldsOf(RightFactOf(match)) : nullptr;
    for (uint32_t i = 0; i < count; i++) {
        const struct factJoinComparison &comparison = comparisons[i];
        // A comparison of the entering right fact with itself would need no
        // partner, and one of the met right fact with itself has no side here.
        if (comparison.otherPatternIndex == join->depth) return 0;
        if (fromRight) {
            side->values[i] = ComparedField(FactSlotField(rightFields, comparison.first.slot), &comparison.first,
                                            comparison.narrowed);
            continue;
        }
        uint32_t position = comparison.otherPatternIndex - 1;
        // For pattern index 0 the position has wrapped to the largest unsigned number, so the
        // bound check turns it into no fact instead of reading outside the bindings.
        struct factRecord *other = position < visible ? AlphaFact(match->bindings[position].alpha) : nullptr;
        side->values[i] =
            ComparedField(FactSlotField(FieldsOf(other), comparison.other.slot), &comparison.other, comparison.narrowed);
    }
    return 1;
}

int EvaluateFactJoinCompare(void *value, DATA_OBJECT *result)
{
    auto r = Read<struct factJoinCompare>(value);
    auto item = [](struct factRecord *fact, uint32_t number, DATA_OBJECT *out) {
        if (fact == nullptr) return false;
        // Number 0 means the fact itself and number n the slot n - 1, so 1 names the first slot.
        if (number == 0) {
            out->type = FACT_ADDRESS;
            out->value = fact;
            return true;
        }
        struct fieldEntry *entry = FactField(fact, number - 1);
        if (entry == nullptr) return false;
        SetField(out, entry);
        return true;
    };
    DATA_OBJECT first, other;
    bool equal = false;
    // The objects are filled just when item succeeds, and the chained condition keeps them from
    // being read otherwise. A missing operand leaves equal false, which passes if the flags accept
    // unequal.
    if (item(RightFact(), r.firstItem, &first) && item(OtherFact(r.otherPatternIndex), r.otherItem, &other)) {
        // Multifields are compared through MultifieldValuesEqual, since separate facts hold
        // separate blocks and an address comparison would call equal contents different.
        if (first.type == MULTIFIELD && other.type == MULTIFIELD) equal = MultifieldValuesEqual(&first, &other) != 0;
        else equal = first.type == other.type && first.value == other.value;
    }
    return Truth(result, PassesComparison(r.flags, equal));
}

int EvaluateFactSlotLength(void *value, DATA_OBJECT *result)
{
    auto r = Read<struct factSlotLengthTest>(value);
    struct fieldEntry *entry = FactField(CurrentPatternFact, r.slot);
    if (entry == nullptr) return Truth(result, false);
    int32_t count = CountOf(entry);
    // The minimum is a lower bound unless the exact flag makes it the required length. With
    // minimum 2, a slot of 3 items passes without the flag and fails with it.
    bool passes = count >= (int32_t)r.minimum && !((r.flags & FACT_EXACT_LENGTH) && count > (int32_t)r.minimum);
    return Truth(result, passes);
}

int EvaluateFactConstantSlot(void *value, DATA_OBJECT *result)
{
    auto r = Read<struct factConstantSlotTest>(value);
    // The constant is the first argument of the call being evaluated, which therefore must have
    // one.
    struct expr *constant = CurrentCallExpression->argList;
    struct fieldEntry *entry = FactField(CurrentPatternFact, r.slot);
    bool equal = entry != nullptr && entry->type == constant->type && entry->value == constant->value;
    // Without the equal flag the test is for inequality, and a missing slot, being unequal, then
    // passes.
    return Truth(result, equal == ((r.flags & FACT_PASS_IF_EQUAL) != 0));
}

int EvaluateFactConstantFixed(void *value, DATA_OBJECT *result)
{
    auto r = Read<struct factConstantFixedTest>(value);
    struct expr *constant = CurrentCallExpression->argList;
    struct fieldEntry *entry = FactField(CurrentPatternFact, r.slot);
    if (entry == nullptr) return Truth(result, false);
    // From the end, offset 0 in a slot of 4 items gives index 3. A single-valued slot counts as 1,
    // so offset 0 reaches it from either end.
    int32_t index = (r.flags & FACT_CONSTANT_FROM_BEGINNING) ? (int32_t)r.offset
                                                              : CountOf(entry) - (int32_t)r.offset - 1;
    struct fieldEntry *item = ItemAt(entry, index);
    // A missing item fails under either flag; it is not treated as an unequal one, unlike a
    // missing slot in EvaluateFactConstantSlot.
    if (item == nullptr) return Truth(result, false);
    bool equal = item->type == constant->type && item->value == constant->value;
    return Truth(result, equal == ((r.flags & FACT_PASS_IF_EQUAL) != 0));
}

// Rejects a fact just when both fuzzy values are present and their sets are disjoint. With no
// value wanted, or no fuzzy value in the fact's first field, there is nothing to compare and the
// test passes.
int FuzzyValueTestPasses(struct factRecord *fact, void *fuzzyValueAtom)
{
    if (fuzzyValueAtom == nullptr) return 1;
    struct fieldEntry *entry = FactField(fact, 0);
    if (entry == nullptr || entry->type != FUZZY_VALUE || entry->value == nullptr) return 1;
    const struct fuzzy_value *mine = static_cast<FUZZY_VALUE_HN *>(entry->value)->contents;
    const struct fuzzy_value *wanted = static_cast<FUZZY_VALUE_HN *>(fuzzyValueAtom)->contents;
    return FuzzySetsDisjoint(mine->x, mine->y, wanted->x, wanted->y, mine->n, wanted->n) ? 0 : 1;
}

int EvaluateFuzzyValueTest(void *, DATA_OBJECT *result)
{
    result->type = SYMBOL;
    // FALSE is set beforehand so that the early return already leaves a valid result.
    result->value = FalseAtom;
    struct expr *argument = CurrentCallExpression->argList;
    if (!FuzzyValueTestPasses(CurrentPatternFact, (argument != nullptr) ? argument->value : nullptr)) return 0;
    result->value = TrueAtom;
    return 1;
}
