// factgen.cpp: builds the tests of fact patterns. A term knows its pattern,
// slot and field, and how many single-field and multifield items stand
// before and after it in its slot; from that each generator picks the
// cheapest fetch that reaches the value: a whole single-field slot, a fixed
// position counted from either end of a multifield slot, or the general
// fetch that follows the ranges chosen for earlier multifield items.
#include "factgen.h"

#include <bit>
#include <cstring>

#include "evaluatn.h"
#include "expressn.h"
#include "symbol.h"

namespace {

// Capacity in words of the stack buffers in InternFactTestBitMap and ReadFactTestBitMap. The
// largest record, factJoinFixedCompare, has six words. Neither function checks its count against
// this limit, so raise it before adding a record of more than eight words.
constexpr unsigned MAXIMUM_TEST_WORDS = 8;

// Either sign is enough: the flag marks an item as multifield whatever its kind, and the two MF
// kinds count even with the flag clear.
bool IsMultifieldItem(const struct ruleLhsNode *term)
{
    return term->multifieldItem || term->kind == MF_VARIABLE || term->kind == MF_WILDCARD;
}

// Parse nodes count slots from 1, the records from 0. The slotIndex must be at least 1, since 0
// would wrap to 0xFFFFFFFF; callers test it first or go through GeneralFetchSlot.
uint32_t SlotOf(const struct ruleLhsNode *term) { return (uint32_t)(term->slotIndex - 1); }

// For the fetch records only. The join comparisons store patternIndex as it stands, because their
// pattern index is 1-based.
uint32_t PatternOf(const struct ruleLhsNode *term) { return (uint32_t)(term->patternIndex - 1); }

// Where an item of a multifield slot can be found without following the
// ranges of other multifield items: from the beginning, from the end, or
// (for the slot's only multifield item) as the range between the two.
struct FixedPosition {
    bool fixed = false;
    uint32_t flags = 0;
    uint32_t beginOffset = 0;
    uint32_t endOffset = 0;
};

// In a slot matched by (a ?x $?m b), ?x has one single field and no multifield before it, so it
// lies at offset 1 from the beginning. The b has one multifield before it and none after, so it
// lies at offset 0 from the end. $?m is the range that leaves out 2 fields at the beginning and 1
// at the end. With a second multifield item in the slot, a multifield item is never fixed, nor is
// a single field between two of them.
FixedPosition FixedPositionOf(const struct ruleLhsNode *term)
{
    FixedPosition position;
    if (!term->inMultifieldSlot) return position;
    if (!IsMultifieldItem(term)) {
        if (term->multifieldsBefore == 0) {
            position.fixed = true;
            position.flags = FACT_FROM_BEGINNING;
            position.beginOffset = (uint32_t)term->singleFieldsBefore;
        } else if (term->multifieldsBefore == 1 && term->multifieldsAfter == 0) {
            // The multifield item before this field may take up any number of values, so the
            // distance from the beginning varies from match to match while the distance from the
            // end stays constant.
            position.fixed = true;
            position.flags = FACT_FROM_END;
            position.endOffset = (uint32_t)term->singleFieldsAfter;
        }
    } else if (term->multifieldsBefore == 0 && term->multifieldsAfter == 0) {
        position.fixed = true;
        position.flags = FACT_FROM_BEGINNING | FACT_FROM_END;
        position.beginOffset = (uint32_t)term->singleFieldsBefore;
        position.endOffset = (uint32_t)term->singleFieldsAfter;
    }
    return position;
}

// The general fetch's choice of whole fact, whole slot, or slot and field.
uint32_t GeneralFetchFlags(const struct ruleLhsNode *term)
{
    // The slot is tested before the field, so a term with neither is fetched as a whole fact and
    // not as a whole slot.
    if (term->slotIndex <= 0) return FACT_WHOLE_FACT;
    if (term->fieldIndex <= 0) return FACT_WHOLE_SLOT;
    return 0;
}

// A term without a field gives 0, the same number as the first field; the flags from
// GeneralFetchFlags tell the two apart. The same holds for the slot in GeneralFetchSlot.
uint32_t GeneralFetchField(const struct ruleLhsNode *term)
{
    return (term->fieldIndex > 0) ? (uint32_t)(term->fieldIndex - 1) : 0;
}

uint32_t GeneralFetchSlot(const struct ruleLhsNode *term)
{
    return (term->slotIndex > 0) ? SlotOf(term) : 0;
}

struct expr *PatternGeneralFetch(const struct ruleLhsNode *term)
{
    // The initializers are positional and the order here is flags, field, slot, whereas
    // factJoinFetch takes its slot before its field. All are 32-bit words, so the compiler would
    // not notice a swap.
    struct factPatternFetch record = {GeneralFetchFlags(term), GeneralFetchField(term), GeneralFetchSlot(term)};
    return NewFactTestNode(FACT_PATTERN_FETCH, &record, FACT_TEST_WORDS(factPatternFetch));
}

// A term outside a multifield slot that names no slot (a pattern address)
// fetches the whole fact.
struct expr *PatternFetch(const struct ruleLhsNode *term)
{
    if (term->slotIndex > 0 && !term->inMultifieldSlot) {
        struct factPatternSlotFetch record = {SlotOf(term)};
        return NewFactTestNode(FACT_PATTERN_SLOT_FETCH, &record, FACT_TEST_WORDS(factPatternSlotFetch));
    }
    // A pattern address also gets here, but FixedPositionOf reports nothing fixed outside a
    // multifield slot, so it falls through to the general fetch.
    FixedPosition position = FixedPositionOf(term);
    if (position.fixed) {
        struct factPatternFixedFetch record = {position.flags, position.beginOffset, position.endOffset, SlotOf(term)};
        return NewFactTestNode(FACT_PATTERN_FIXED_FETCH, &record, FACT_TEST_WORDS(factPatternFixedFetch));
    }
    return PatternGeneralFetch(term);
}

// Links the operands by overwriting first->nextArg, so first must be a single node that is not yet
// part of another argument list.
struct expr *Equality(bool negated, struct expr *first, struct expr *second)
{
    struct expr *call = NewExpressionNode(FUNCTION_CALL, negated ? FunctionRecordOfNeq : FunctionRecordOfEq);
    call->argList = first;
    first->nextArg = second;
    return call;
}

// For comparisons only, where one of the two bits is always set. Constant tests show negation by
// leaving FACT_PASS_IF_EQUAL clear.
uint32_t PassFlags(const struct ruleLhsNode *term)
{
    return term->negated ? FACT_PASS_IF_UNEQUAL : FACT_PASS_IF_EQUAL;
}

// Overwrites the node in place, so expressions that already point to it stay linked, and its own
// argList and nextArg are kept. Only type and value are taken over, which is enough for the fetch
// nodes passed in, as they have no arguments.
void MoveIntoNode(struct expr *node, struct expr *built)
{
    node->type = built->type;
    node->value = built->value;
    FreeExpressionTree(built);
}

} // namespace

// Writes each word lowest byte first, so 0x102 becomes 02 01 00 00 on any machine and equal
// records give equal bytes. The record must consist of exactly count 32-bit words.
void *InternFactTestBitMap(const void *record, unsigned count)
{
    uint32_t words[MAXIMUM_TEST_WORDS];
    std::memcpy(words, record, count * sizeof(uint32_t));
    unsigned char bytes[MAXIMUM_TEST_WORDS * 4];
    for (unsigned i = 0; i < count; i++) {
        bytes[4 * i] = (unsigned char)(words[i] & 0xFF);
        bytes[4 * i + 1] = (unsigned char)((words[i] >> 8) & 0xFF);
        bytes[4 * i + 2] = (unsigned char)((words[i] >> 16) & 0xFF);
        bytes[4 * i + 3] = (unsigned char)((words[i] >> 24) & 0xFF);
    }
    return InternBitMap(bytes, (unsigned short)(count * 4));
}

// The count must match the one the record was interned with, as the bit map's own size is not
// consulted; record must have room for that many words.
void ReadFactTestBitMap(const void *bitMap, void *record, unsigned count)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(static_cast<const BITMAP_HN *>(bitMap)->contents);
    // The words are stored little-endian; on such a machine they are copied
    // as they are (join tests decode their records on every evaluation).
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(record, bytes, count * sizeof(uint32_t));
        return;
    }
    uint32_t words[MAXIMUM_TEST_WORDS];
    for (unsigned i = 0; i < count; i++) {
        words[i] = (uint32_t)bytes[4 * i] | ((uint32_t)bytes[4 * i + 1] << 8) | ((uint32_t)bytes[4 * i + 2] << 16) |
                   ((uint32_t)bytes[4 * i + 3] << 24);
    }
    std::memcpy(record, words, count * sizeof(uint32_t));
}

struct expr *NewFactTestNode(int type, const void *record, unsigned count)
{
    return NewExpressionNode(type, InternFactTestBitMap(record, count));
}

// Tries the fetches from the most specific to the most general, as PatternFetch does, but each
// record also names the pattern, since a join sees the facts of several patterns.
struct expr *FactJoinVariable(struct ruleLhsNode *term)
{
    if (term->slotIndex > 0 && !term->inMultifieldSlot) {
        struct factJoinSlotFetch record = {PatternOf(term), SlotOf(term)};
        return NewFactTestNode(FACT_JOIN_SLOT_FETCH, &record, FACT_TEST_WORDS(factJoinSlotFetch));
    }
    FixedPosition position = FixedPositionOf(term);
    if (position.fixed) {
        struct factJoinFixedFetch record = {position.flags, position.beginOffset, position.endOffset, PatternOf(term),
                                            SlotOf(term)};
        return NewFactTestNode(FACT_JOIN_FIXED_FETCH, &record, FACT_TEST_WORDS(factJoinFixedFetch));
    }
    struct factJoinFetch record = {GeneralFetchFlags(term), PatternOf(term), GeneralFetchSlot(term),
                                   GeneralFetchField(term)};
    return NewFactTestNode(FACT_JOIN_FETCH, &record, FACT_TEST_WORDS(factJoinFetch));
}

void *ReplaceFactJoinVariable(struct expr *node, struct ruleLhsNode *term)
{
    MoveIntoNode(node, FactJoinVariable(term));
    return node->value;
}

struct expr *FactPatternVariable(struct ruleLhsNode *term) { return PatternFetch(term); }

void *ReplaceFactPatternVariable(struct expr *node, struct ruleLhsNode *term)
{
    MoveIntoNode(node, PatternFetch(term));
    return node->value;
}

// The constant becomes the argument of a primitive test when the field's position is fixed, and
// otherwise the second argument of an eq or neq call on the general fetch. For red in (a $?m red)
// one multifield precedes and nothing follows, so the test has offset 0, counted from the end, and
// flags 1.
struct expr *FactPatternConstant(struct ruleLhsNode *term)
{
    struct expr *constant = NewExpressionNode(term->kind, term->value);
    struct expr *test;
    if (!term->inMultifieldSlot) {
        struct factConstantSlotTest record = {term->negated ? 0u : (uint32_t)FACT_PASS_IF_EQUAL, SlotOf(term)};
        test = NewFactTestNode(FACT_CONSTANT_SLOT_TEST, &record, FACT_TEST_WORDS(factConstantSlotTest));
    } else if (term->multifieldsBefore == 0 || (term->multifieldsBefore == 1 && term->multifieldsAfter == 0)) {
        bool fromBeginning = term->multifieldsBefore == 0;
        // FACT_CONSTANT_FROM_BEGINNING has the same value, 0x2, as FACT_PASS_IF_UNEQUAL, so
        // PassFlags must not be used here: a negated test would then read as counted from the
        // beginning.
        uint32_t flags = (term->negated ? 0u : (uint32_t)FACT_PASS_IF_EQUAL) | (fromBeginning ? (uint32_t)FACT_CONSTANT_FROM_BEGINNING : 0u);
        struct factConstantFixedTest record = {
            flags, (uint32_t)(fromBeginning ? term->singleFieldsBefore : term->singleFieldsAfter), SlotOf(term)};
        test = NewFactTestNode(FACT_CONSTANT_FIXED_TEST, &record, FACT_TEST_WORDS(factConstantFixedTest));
    } else {
        return Equality(term->negated, PatternGeneralFetch(term), constant);
    }
    test->argList = constant;
    return test;
}

// Both terms belong to the same fact, so the record needs no pattern index. If either is in a
// multifield slot or names no slot, each side is fetched separately and the two are compared by a
// call.
struct expr *FactPatternComparison(struct ruleLhsNode *term, struct ruleLhsNode *other)
{
    if (!term->inMultifieldSlot && !other->inMultifieldSlot && term->slotIndex > 0 && other->slotIndex > 0) {
        struct factPatternSlotCompare record = {PassFlags(term), SlotOf(term), SlotOf(other)};
        return NewFactTestNode(FACT_PATTERN_SLOT_COMPARE, &record, FACT_TEST_WORDS(factPatternSlotCompare));
    }
    return Equality(term->negated, FactPatternVariable(term), FactPatternVariable(other));
}

struct expr *FactJoinComparison(struct ruleLhsNode *term, struct ruleLhsNode *binding)
{
    if (!term->inMultifieldSlot && !binding->inMultifieldSlot && term->slotIndex > 0 && binding->slotIndex > 0) {
        // A binding with a negative fieldIndex is compared through slot 0, whatever its slotIndex
        // says.
        uint32_t otherSlot = (binding->fieldIndex < 0) ? 0 : SlotOf(binding);
        struct factJoinSlotCompare record = {PassFlags(term), SlotOf(term), (uint32_t)binding->patternIndex, otherSlot};
        return NewFactTestNode(FACT_JOIN_SLOT_COMPARE, &record, FACT_TEST_WORDS(factJoinSlotCompare));
    }
    // At least one side is in a multifield slot or names no slot from here on, which is why
    // slotIndex is tested again before SlotOf is used. A side can be counted from the end when no
    // multifield follows it; the term may then have just one before it, the binding any number.
    bool termFixed = term->multifieldsBefore == 0 || (term->multifieldsBefore == 1 && term->multifieldsAfter == 0);
    bool bindingFixed = binding->multifieldsBefore == 0 || binding->multifieldsAfter == 0;
    // Only single-field variables qualify, because the record holds one offset for each side and a
    // multifield value would need two.
    if (term->kind == SF_VARIABLE && binding->kind == SF_VARIABLE && term->slotIndex > 0 && binding->slotIndex > 0 &&
        termFixed && bindingFixed) {
        bool termFromBeginning = term->multifieldsBefore == 0;
        bool bindingFromBeginning = binding->multifieldsBefore == 0;
        // The position bits 0x4 and 0x8 lie clear of the pass bits. A negated term counted from
        // the beginning against a binding counted from the end gives 2 | 4 = 6.
        uint32_t flags = PassFlags(term) | (termFromBeginning ? FACT_FIRST_FROM_BEGINNING : 0u) |
                         (bindingFromBeginning ? FACT_OTHER_FROM_BEGINNING : 0u);
        struct factJoinFixedCompare record = {
            flags,
            SlotOf(term),
            (uint32_t)(termFromBeginning ? term->singleFieldsBefore : term->singleFieldsAfter),
            (uint32_t)binding->patternIndex,
            SlotOf(binding),
            (uint32_t)(bindingFromBeginning ? binding->singleFieldsBefore : binding->singleFieldsAfter)};
        return NewFactTestNode(FACT_JOIN_FIXED_COMPARE, &record, FACT_TEST_WORDS(factJoinFixedCompare));
    }
    return Equality(term->negated, FactJoinVariable(term), FactJoinVariable(binding));
}

// Counts from the slot's first item: (a ?x b) needs exactly 3 fields, (a $?m) at least 1, and ($?m
// a b) at least 2. A slot with multifield items alone accepts any length, so the result is null
// and no test is needed.
struct expr *SlotLengthTest(struct ruleLhsNode *firstField)
{
    bool single = !IsMultifieldItem(firstField);
    if (!single && firstField->singleFieldsAfter == 0) return nullptr;
    uint32_t minimum = (uint32_t)firstField->singleFieldsAfter + (single ? 1u : 0u);
    // The length is exact only when the slot has no multifield item at all, neither the first one
    // nor a later one.
    uint32_t flags = (single && firstField->multifieldsAfter == 0) ? (uint32_t)FACT_EXACT_LENGTH : 0u;
    struct factSlotLengthTest record = {flags, minimum, SlotOf(firstField)};
    return NewFactTestNode(FACT_SLOT_LENGTH_TEST, &record, FACT_TEST_WORDS(factSlotLengthTest));
}

struct expr *EmptySlotTest(int slotIndex)
{
    struct factSlotLengthTest record = {FACT_EXACT_LENGTH, 0, (uint32_t)(slotIndex - 1)};
    return NewFactTestNode(FACT_SLOT_LENGTH_TEST, &record, FACT_TEST_WORDS(factSlotLengthTest));
}
