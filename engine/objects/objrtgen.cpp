// objrtgen.cpp: builds the tests of object patterns. A field knows its
// pattern, slot id and position, and how many single-field and multifield
// items stand before and after it in its slot; from that each generator
// picks the cheapest reach of the value: a whole slot, a fixed position
// counted from either end of a multifield slot, or the general fetch that
// follows the extents the walk chose for earlier multifield items. Only the
// last needs the markers, and only comparisons of such places go through a
// call of eq or neq.
#include "objrtgen.h"

#include <utility>

#include "classcom.h"
#include "evaluatn.h"
#include "expressn.h"
#include "object.h"
#include "objrtfnx.h"

namespace {

bool IsMultifield(const struct ruleLhsNode *field)
{
    return field->kind == MF_VARIABLE || field->kind == MF_WILDCARD || field->multifieldItem;
}

struct expr *TestNode(int type, const void *record, unsigned words)
{
    return NewExpressionNode(type, InternObjectTestRecord(record, words));
}

// Where a field of a multifield slot is found without the markers: counted
// from the beginning past the single fields before it when no multifield
// item precedes it, otherwise from the end past the single fields after it.
void FixedPlace(const struct ruleLhsNode *field, bool *fromBeginning, uint32_t *offset)
{
    *fromBeginning = field->multifieldsBefore == 0;
    *offset = (uint32_t)(*fromBeginning ? field->singleFieldsBefore : field->singleFieldsAfter);
}

// The get node of a field in either network; asSingle treats a multifield
// place as one field (the value a constant is compared with).
struct expr *GetValueNode(bool join, const struct ruleLhsNode *field, bool asSingle)
{
    uint32_t pattern = join ? (uint32_t)field->patternIndex : 0;
    if (field->slotIndex < 0) {
        struct objectGetSlot record = {OBJ_GET_INSTANCE, 0, pattern, 0};
        return TestNode(join ? OBJ_JOIN_GET_SLOT : OBJ_PATTERN_GET_SLOT, &record, OBJECT_TEST_WORDS(objectGetSlot));
    }
    bool multifield = !asSingle && IsMultifield(field);
    uint32_t slot = (uint32_t)field->slotIndex;
    int32_t sb = field->singleFieldsBefore, sa = field->singleFieldsAfter;
    int32_t mb = field->multifieldsBefore, ma = field->multifieldsAfter;
    if (sb == 0 && sa == 0 && mb == 0 && ma == 0 && (!field->inMultifieldSlot || multifield)) {
        struct objectGetSlot record = {OBJ_GET_WHOLE_SLOT, slot, pattern, 0};
        return TestNode(join ? OBJ_JOIN_GET_SLOT : OBJ_PATTERN_GET_SLOT, &record, OBJECT_TEST_WORDS(objectGetSlot));
    }
    int getField = join ? OBJ_JOIN_GET_FIELD : OBJ_PATTERN_GET_FIELD;
    if (!multifield && (mb == 0 || ma == 0)) {
        bool fromBeginning;
        uint32_t offset;
        FixedPlace(field, &fromBeginning, &offset);
        struct objectGetField record = {fromBeginning ? (uint32_t)OBJ_FROM_BEGINNING : (uint32_t)OBJ_FROM_END, slot,
                                        fromBeginning ? offset : 0, fromBeginning ? 0 : offset, pattern};
        return TestNode(getField, &record, OBJECT_TEST_WORDS(objectGetField));
    }
    if (multifield && mb == 0 && ma == 0) {
        struct objectGetField record = {OBJ_FROM_BEGINNING | OBJ_FROM_END, slot, (uint32_t)sb, (uint32_t)sa, pattern};
        return TestNode(getField, &record, OBJECT_TEST_WORDS(objectGetField));
    }
    struct objectGetSlot record = {0, slot, pattern, (uint32_t)field->fieldIndex};
    return TestNode(join ? OBJ_JOIN_GET_SLOT : OBJ_PATTERN_GET_SLOT, &record, OBJECT_TEST_WORDS(objectGetSlot));
}

void MoveIntoNode(struct expr *node, struct expr *built)
{
    node->type = built->type;
    node->value = built->value;
    FreeExpressionTree(built);
}

// A comparison by fixed places needs single fields of ordinary slots, each
// at a place that does not depend on the markers.
bool FastComparisonUsable(const struct ruleLhsNode *field)
{
    if (IsMultifield(field) || field->slotIndex <= 1) return false;
    if (field->inMultifieldSlot &&
        (field->multifieldSlot || (field->multifieldsBefore != 0 && field->multifieldsAfter != 0)))
        return false;
    return true;
}

struct expr *BuildComparison(bool join, struct ruleLhsNode *first, struct ruleLhsNode *second)
{
    if (!FastComparisonUsable(first) || !FastComparisonUsable(second)) {
        struct expr *call = NewExpressionNode(FUNCTION_CALL, first->negated ? FunctionRecordOfNeq : FunctionRecordOfEq);
        call->argList = GetValueNode(join, first, false);
        call->argList->nextArg = GetValueNode(join, second, false);
        return call;
    }
    // The pass bits come from the field the comparison was generated for;
    // a field inside a multifield slot goes first when only one is inside.
    struct objectComparison record = {};
    record.flags = first->negated ? OBJ_PASS_IF_UNEQUAL : OBJ_PASS_IF_EQUAL;
    if (!first->inMultifieldSlot && second->inMultifieldSlot) std::swap(first, second);
    record.firstSlot = (uint32_t)first->slotIndex;
    record.secondSlot = (uint32_t)second->slotIndex;
    bool fromBeginning;
    if (first->inMultifieldSlot) {
        FixedPlace(first, &fromBeginning, &record.firstOffset);
        if (fromBeginning) record.flags |= OBJ_FIRST_FROM_BEGINNING;
    }
    if (second->inMultifieldSlot) {
        FixedPlace(second, &fromBeginning, &record.secondOffset);
        if (fromBeginning) record.flags |= OBJ_SECOND_FROM_BEGINNING;
    }
    int type;
    if (!first->inMultifieldSlot) type = join ? OBJ_JOIN_COMPARE_SLOTS : OBJ_PATTERN_COMPARE_SLOTS;
    else if (second->inMultifieldSlot) type = join ? OBJ_JOIN_COMPARE_FIELDS : OBJ_PATTERN_COMPARE_FIELDS;
    else type = join ? OBJ_JOIN_COMPARE_FIELD_SLOT : OBJ_PATTERN_COMPARE_FIELD_SLOT;
    if (join) {
        record.firstPattern = (uint32_t)first->patternIndex;
        record.secondPattern = (uint32_t)second->patternIndex;
    }
    return TestNode(type, &record, OBJECT_TEST_WORDS(objectComparison));
}

struct expr *SlotLengthTest(uint32_t count, bool exact)
{
    struct objectSlotLength record = {exact ? (uint32_t)OBJ_EXACT_LENGTH : 0u, count};
    return TestNode(OBJ_PATTERN_SLOT_LENGTH, &record, OBJECT_TEST_WORDS(objectSlotLength));
}

} // namespace

void *ReplaceJoinGetValue(struct expr *node, struct ruleLhsNode *field)
{
    MoveIntoNode(node, GetValueNode(true, field, false));
    return node->value;
}

void *ReplacePatternGetValue(struct expr *node, struct ruleLhsNode *field)
{
    MoveIntoNode(node, GetValueNode(false, field, false));
    return node->value;
}

struct expr *NewJoinGetValue(struct ruleLhsNode *field) { return GetValueNode(true, field, false); }

struct expr *NewPatternGetValue(struct ruleLhsNode *field) { return GetValueNode(false, field, false); }

struct expr *GenerateJoinComparison(struct ruleLhsNode *field, struct ruleLhsNode *other)
{
    return BuildComparison(true, field, other);
}

struct expr *GeneratePatternComparison(struct ruleLhsNode *field, struct ruleLhsNode *other)
{
    return BuildComparison(false, field, other);
}

struct expr *GenerateConstantTest(struct ruleLhsNode *field)
{
    struct objectConstantTest record = {field->negated ? (uint32_t)OBJ_PASS_IF_UNEQUAL : (uint32_t)OBJ_PASS_IF_EQUAL,
                                        0};
    struct expr *constant = NewExpressionNode(field->kind, field->value);
    // A class name that stays in an is-a restriction stands for the class
    // and its subclasses, as it does in the pattern's class set.
    if (field->slotIndex == ISA_SLOT_ID && field->kind == SYMBOL) {
        DEFCLASS *cls = LookupVisibleDefclass(ValueToString(field->value));
        if (cls != nullptr) {
            record.flags |= OBJ_CONSTANT_CLASS;
            constant->type = DEFCLASS_PTR;
            constant->value = cls;
            struct expr *test = TestNode(OBJ_PATTERN_CONSTANT, &record, OBJECT_TEST_WORDS(objectConstantTest));
            test->argList = constant;
            return test;
        }
    }
    struct expr *test;
    if ((field->inMultifieldSlot && field->multifieldsBefore != 0 && field->multifieldsAfter != 0) ||
        field->slotIndex == ISA_SLOT_ID || field->slotIndex == NAME_SLOT_ID) {
        record.flags |= OBJ_CONSTANT_GENERAL;
        test = TestNode(OBJ_PATTERN_CONSTANT, &record, OBJECT_TEST_WORDS(objectConstantTest));
        test->argList = GetValueNode(false, field, true);
        test->argList->nextArg = constant;
        return test;
    }
    if (field->inMultifieldSlot) {
        bool fromBeginning;
        FixedPlace(field, &fromBeginning, &record.offset);
        if (fromBeginning) record.flags |= OBJ_CONSTANT_FROM_BEGINNING;
    } else {
        record.flags |= OBJ_CONSTANT_FROM_BEGINNING;
    }
    test = TestNode(OBJ_PATTERN_CONSTANT, &record, OBJECT_TEST_WORDS(objectConstantTest));
    test->argList = constant;
    return test;
}

void AddSlotLengthTest(struct ruleLhsNode *firstField)
{
    bool multifield = IsMultifield(firstField);
    if (multifield && firstField->singleFieldsAfter == 0) return;
    uint32_t count = (uint32_t)firstField->singleFieldsAfter + (multifield ? 0u : 1u);
    bool exact = !multifield && firstField->multifieldsAfter == 0;
    firstField->networkTest = ConjoinExpressions(SlotLengthTest(count, exact), firstField->networkTest);
}

void AddEmptySlotTest(struct ruleLhsNode *node)
{
    node->networkTest = ConjoinExpressions(SlotLengthTest(0, true), node->networkTest);
}
