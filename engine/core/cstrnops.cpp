// cstrnops.cpp: what two constraint records both allow (intersection) and
// what either allows (union), used where the places of one variable are
// compared. Interval lists stay ascending and disjoint.
#include "cstrnops.h"

#include <initializer_list>

#include "cstrnchk.h"
#include "cstrnutl.h"
#include "evaluatn.h"
#include "expressn.h"
#include "symbol.h"

namespace
{

// Builds a new record from two others by treating each property in turn: field kinds, types,
// restriction flags, allowed values, number ranges, field counts and, by recursion, the part for
// multifield contents. Intersection keeps what passes both inputs, while union widens to cover
// either. Value and bound nodes are copied into the result, so it shares no chain node with its
// inputs. The order matters: types are settled before an empty range or count can take them away,
// and union needs its restriction flags before it picks values.
bool ChainHolds(const EXPRESSION *chain, int type, void *value)
{
  for (; chain != nullptr; chain = chain->nextArg)
    if (chain->type == type && chain->value == value) return true;
  return false;
}

// Takes constant time but reverses the order, which does no harm to allowed values because they
// are only searched. Bounds need Append instead.
void PushFront(EXPRESSION **chain, int type, void *value)
{
  EXPRESSION *node = NewExpressionNode(type, value);
  node->nextArg = *chain;
  *chain = node;
}

// A null tail marks an empty list, so head and tail must both start as null and be passed together
// on each call.
void Append(EXPRESSION **head, EXPRESSION **tail, int type, void *value)
{
  EXPRESSION *node = NewExpressionNode(type, value);
  if (*tail == nullptr) *head = node;
  else (*tail)->nextArg = node;
  *tail = node;
}

// Takes over the new chains and frees the ones the record held. Both lists are replaced together
// so that they stay parallel.
void ReplaceBounds(EXPRESSION **minimum, EXPRESSION **maximum, EXPRESSION *newMinimum, EXPRESSION *newMaximum)
{
  FreeExpressionTree(*minimum);
  FreeExpressionTree(*maximum);
  *minimum = newMinimum;
  *maximum = newMaximum;
}

int Compare(const EXPRESSION *first, const EXPRESSION *second)
{
  return CompareBounds(first->type, first->value, second->type, second->value);
}

// The pairwise overlaps of two interval lists; false when there is none.
bool IntersectIntervals(EXPRESSION *minA, EXPRESSION *maxA, EXPRESSION *minB, EXPRESSION *maxB,
                        EXPRESSION **newMin, EXPRESSION **newMax)
{
  // Each interval of the first list is held against each of the second. With 1..5 and 8..12
  // against 3..9, the overlaps are 3..5 and 8..9. As both inputs are ascending and disjoint, the
  // overlaps come out that way too, so no sorting follows.
  EXPRESSION *minTail = nullptr, *maxTail = nullptr;
  *newMin = *newMax = nullptr;
  for (; minA != nullptr && maxA != nullptr; minA = minA->nextArg, maxA = maxA->nextArg)
  {
    EXPRESSION *lowB = minB, *highB = maxB;
    for (; lowB != nullptr && highB != nullptr; lowB = lowB->nextArg, highB = highB->nextArg)
    {
      // Only intervals strictly apart are skipped. 1..5 and 5..9 share an end and yield 5..5.
      if (Compare(maxA, lowB) == BOUND_LESS || Compare(minA, highB) == BOUND_GREATER) continue;
      // An overlap runs from the greater minimum to the lesser maximum.
      EXPRESSION *low = Compare(minA, lowB) == BOUND_GREATER ? minA : lowB;
      EXPRESSION *high = Compare(maxA, highB) == BOUND_LESS ? maxA : highB;
      Append(newMin, &minTail, low->type, low->value);
      Append(newMax, &maxTail, high->type, high->value);
    }
  }
  return *newMin != nullptr;
}

// No number can be given: numbers stop being allowed.
void DisallowNumbers(CONSTRAINT_RECORD *record)
{
  // The general flag has to go first: while it is set, the type checks pass everything and never
  // read the two flags cleared below.
  if (record->allowsAny) SetAllowAnyType(record, 0);
  record->allowsIntegers = 0;
  record->allowsFloats = 0;
}

}  // namespace

// The caller owns the result, also when one argument is null and the result is only a clone. A
// null argument adds no limits of its own.
CONSTRAINT_RECORD *ConstraintIntersection(CONSTRAINT_RECORD *first, CONSTRAINT_RECORD *second)
{
  if (first == nullptr && second == nullptr) return NewConstraintRecord();
  if (first == nullptr) return CloneConstraintRecord(second);
  if (second == nullptr) return CloneConstraintRecord(first);

  CONSTRAINT_RECORD *result = NewConstraintRecord();
  // When both flags differ, one input takes only single fields and the other only multifields, or
  // one takes neither, so nothing fits both and the other properties need no work.
  if (first->allowsMultifields != second->allowsMultifields &&
      first->allowsSingleFields != second->allowsSingleFields)
  {
    result->allowsAny = 0;
    return result;
  }
  result->allowsMultifields = first->allowsMultifields && second->allowsMultifields;
  result->allowsSingleFields = first->allowsSingleFields && second->allowsSingleFields;

  if (!(first->allowsAny && second->allowsAny))
  {
    // At most one input allows every type; spell its types out for the step.
    CONSTRAINT_RECORD *spelled = first->allowsAny ? first : (second->allowsAny ? second : nullptr);
    // This changes an input for a moment, because its single type flags do not count while it
    // allows any type. The matching call after the loop must run, or the caller's record would
    // stay changed.
    if (spelled != nullptr) SetAllowAnyType(spelled, 0);
    result->allowsAny = 0;
    for (int type : ConstraintTypes)
      SetTypeAllowedFlag(result, type, TypeAllowedFlag(first, type) && TypeAllowedFlag(second, type));
    if (spelled != nullptr) SetAllowAnyType(spelled, 1);
  }

  // A type is restricted as soon as one input restricts it, since a value has to satisfy both.
  if (first->restrictsAny || second->restrictsAny) result->restrictsAny = 1;
  else
    for (int type : RestrictableTypes)
      SetTypeRestrictedFlag(result, type, TypeRestrictedFlag(first, type) || TypeRestrictedFlag(second, type));

  // With red and green against green and blue, only green passes both tests. A value whose type
  // the other input leaves unrestricted passes there without being listed.
  for (EXPRESSION *node = first->allowedValues; node != nullptr; node = node->nextArg)
    if (CheckAllowedValue(node->type, node->value, first) && CheckAllowedValue(node->type, node->value, second))
      PushFront(&result->allowedValues, node->type, node->value);
  // The second list needs its own pass: if only the second input restricts integers, say to 1 and
  // 2, those values appear nowhere in the first. ChainHolds keeps values common to both from being
  // added twice.
  for (EXPRESSION *node = second->allowedValues; node != nullptr; node = node->nextArg)
    if (!ChainHolds(result->allowedValues, node->type, node->value) &&
        CheckAllowedValue(node->type, node->value, first) && CheckAllowedValue(node->type, node->value, second))
      PushFront(&result->allowedValues, node->type, node->value);

  EXPRESSION *low, *high;
  // On failure low and high are null, so the result keeps the bounds it was created with and
  // refuses numbers by type instead.
  if (IntersectIntervals(first->rangeMin, first->rangeMax, second->rangeMin, second->rangeMax, &low, &high))
    ReplaceBounds(&result->rangeMin, &result->rangeMax, low, high);
  else
    DisallowNumbers(result);
  if (IntersectIntervals(first->cardinalityMin, first->cardinalityMax, second->cardinalityMin,
                         second->cardinalityMax, &low, &high))
    ReplaceBounds(&result->cardinalityMin, &result->cardinalityMax, low, high);
  else
  {
    // No field count suits both inputs, so nothing can be given. The general flag is cleared
    // before the single types, as in DisallowNumbers.
    SetAllowAnyType(result, 0);
    for (int type : ConstraintTypes) SetTypeAllowedFlag(result, type, 0);
    result->allowsSingleFields = 0;
    result->allowsMultifields = 0;
  }

  RefreshRestrictionFlags(result);

  if (result->allowsMultifields)
  {
    // Null parts are handled by the null cases at the top, which end the recursion.
    result->multifieldPart = ConstraintIntersection(first->multifieldPart, second->multifieldPart);
    // No field can be given, so no multifield can.
    if (ConstraintAdmitsNothing(result->multifieldPart)) result->allowsMultifields = 0;
  }
  return result;
}

// The result can admit more than the two inputs together, as each property is widened by itself:
// symbols with one field joined to integers with three also admits three symbols.
CONSTRAINT_RECORD *ConstraintUnion(CONSTRAINT_RECORD *first, CONSTRAINT_RECORD *second)
{
  if (first == nullptr && second == nullptr) return NewConstraintRecord();
  if (first == nullptr) return CloneConstraintRecord(second);
  if (second == nullptr) return CloneConstraintRecord(first);

  CONSTRAINT_RECORD *result = NewConstraintRecord();
  result->allowsMultifields = first->allowsMultifields || second->allowsMultifields;
  result->allowsSingleFields = first->allowsSingleFields || second->allowsSingleFields;

  // If either input allows any type, the new record's own setting is left in place.
  if (!(first->allowsAny || second->allowsAny))
  {
    result->allowsAny = 0;
    for (int type : ConstraintTypes)
      SetTypeAllowedFlag(result, type, TypeAllowedFlag(first, type) || TypeAllowedFlag(second, type));
  }

  // A type stays restricted only when both inputs restrict it; otherwise the freer input already
  // admits every value of it.
  if (first->restrictsAny && second->restrictsAny) result->restrictsAny = 1;
  else
    for (int type : RestrictableTypes)
      SetTypeRestrictedFlag(result, type, TypeIsRestricted(type, first) && TypeIsRestricted(type, second));

  // Values of a type that is no longer restricted are dropped. If one input limits symbols to red
  // and the other leaves symbols free, red is not listed.
  for (CONSTRAINT_RECORD *input : {first, second})
    for (EXPRESSION *node = input->allowedValues; node != nullptr; node = node->nextArg)
      if (!ChainHolds(result->allowedValues, node->type, node->value) && TypeIsRestricted(node->type, result))
        PushFront(&result->allowedValues, node->type, node->value);

  // Both lists must start empty, because each merge adds to what is already there. Ranges 1..5 and
  // 3..9 end up as the single interval 1..9.
  EXPRESSION *low = nullptr, *high = nullptr;
  for (CONSTRAINT_RECORD *input : {first, second})
    for (EXPRESSION *min = input->rangeMin, *max = input->rangeMax; min != nullptr && max != nullptr;
         min = min->nextArg, max = max->nextArg)
      MergeIntervalIntoBounds(min, max, &low, &high);
  if (low == nullptr) DisallowNumbers(result);
  else ReplaceBounds(&result->rangeMin, &result->rangeMax, low, high);

  low = high = nullptr;
  for (CONSTRAINT_RECORD *input : {first, second})
    for (EXPRESSION *min = input->cardinalityMin, *max = input->cardinalityMax; min != nullptr && max != nullptr;
         min = min->nextArg, max = max->nextArg)
      MergeIntervalIntoBounds(min, max, &low, &high);
  if (low == nullptr) SetAllowAnyType(result, 1);
  else ReplaceBounds(&result->cardinalityMin, &result->cardinalityMax, low, high);

  if (result->allowsMultifields)
    result->multifieldPart = ConstraintUnion(first->multifieldPart, second->multifieldPart);
  return result;
}

// Inserts the interval in ascending order of its minimum, then fuses every
// pair of neighbours that overlap or touch (equal bounds touch), so the lists
// hold the union of the old intervals and the new one.
void MergeIntervalIntoBounds(struct expr *minimum, struct expr *maximum, struct expr **minimumList,
                             struct expr **maximumList)
{
  // Pointing at the links rather than the nodes lets an insertion at the head work like one in the
  // middle. An equal minimum is passed over, so the new interval goes after it.
  EXPRESSION **minLink = minimumList, **maxLink = maximumList;
  while (*minLink != nullptr && *maxLink != nullptr && Compare(*minLink, minimum) != BOUND_GREATER)
  {
    minLink = &(*minLink)->nextArg;
    maxLink = &(*maxLink)->nextArg;
  }
  // Fresh nodes are needed because the arguments still belong to the input record's own lists.
  EXPRESSION *newMin = NewExpressionNode(minimum->type, minimum->value);
  EXPRESSION *newMax = NewExpressionNode(maximum->type, maximum->value);
  newMin->nextArg = *minLink;
  newMax->nextArg = *maxLink;
  *minLink = newMin;
  *maxLink = newMax;

  EXPRESSION *min = *minimumList, *max = *maximumList;
  // Inserting 2..6 into 1..3, 5..7 and 9..11 first gives 1..3, 2..6, 5..7, 9..11. Fusing makes
  // 1..6, then 1..7, and stops before 9. After a fusion min stays where it is, since the grown
  // interval may now reach the next one as well.
  while (min != nullptr && min->nextArg != nullptr)
  {
    EXPRESSION *nextMin = min->nextArg, *nextMax = max->nextArg;
    // Only a true gap keeps neighbours apart: 1..3 and 3..5 fuse, but 1..3 and 4..5 do not, even
    // for whole numbers.
    if (Compare(max, nextMin) == BOUND_LESS)
    {
      min = nextMin;
      max = nextMax;
      continue;
    }
    // The neighbour may lie wholly inside, as 2..4 does in 1..9, and then the larger maximum has
    // to be kept.
    if (Compare(nextMax, max) == BOUND_GREATER)
    {
      max->type = nextMax->type;
      max->value = nextMax->value;
    }
    min->nextArg = nextMin->nextArg;
    max->nextArg = nextMax->nextArg;
    // Cutting the links first keeps the freeing of these two nodes from reaching the rest of the
    // lists.
    nextMin->nextArg = nullptr;
    nextMax->nextArg = nullptr;
    FreeExpressionTree(nextMin);
    FreeExpressionTree(nextMax);
  }
}
