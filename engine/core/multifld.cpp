// multifld.cpp: multifield storage, the ephemeral multifield list, copies,
// comparison and printing of multifield ranges.
#include "multifld.h"

#include <vector>

#include "evaluatn.h"
#include "expressn.h"
#include "memalloc.h"
#include "prntutil.h"
#include "router.h"
#include "scanner.h"
#include "symbol.h"
#include "utility.h"

namespace {

// Makes, copies, compares and prints counted blocks of fields, and clears away those that are no
// longer held. Each block comes from the pool stamped with the current evaluation depth. Blocks
// meant to be short-lived go on the linked list headed here, where DiscardEphemeralMultifields
// frees them once their busy count is zero and evaluation is back above their depth.
// RetainMultifieldValues and ReleaseMultifieldValues move a block's own count together with those
// of its fields.
struct multifieldBlock *EphemeralMultifields = nullptr;

// The same sum is added when a block joins the list and taken off when it is freed, so fieldCount
// must not change in between. Three fields charge 16 + 18 = 34.
uint32_t EphemeralCharge(const struct multifieldBlock *multifield)
{
    return 16 + 6 * (uint32_t)multifield->fieldCount;
}

// The copy has a busy count of zero and is on no list, and the atoms it shares with the source are
// not counted up.
struct multifieldBlock *CopyOfFields(const struct multifieldBlock *source, int32_t begin,
                                     int32_t count)
{
    struct multifieldBlock *copy = NewMultifield(count);
    if (copy == nullptr) return nullptr;
    for (int32_t i = 0; i < count; i++)
        copy->fields[i] = source->fields[begin + i];
    return copy;
}

// Both ends are inclusive: 2 to 4 gives 3 fields, while 0 to -1 and 1 to 0 give none.
int32_t RangeLength(const struct dataObject *value)
{
    int32_t length = value->end - value->begin + 1;
    return (length < 0) ? 0 : length;
}

} // namespace

// Allocation and release both size the block here, since a pool takes a block back by its exact
// size.
size_t MultifieldStorageSize(int32_t fieldCount)
{
    size_t fields = (size_t)((fieldCount > 1) ? fieldCount : 1);
    return sizeof(struct multifieldBlock) + fields * sizeof(struct fieldEntry);
}

// Sets the header only: the caller must fill each field before anything reads or counts it.
struct multifieldBlock *NewMultifield(int32_t fieldCount)
{
    if (fieldCount < 0) fieldCount = 0;
    struct multifieldBlock *multifield =
        (struct multifieldBlock *)GetPoolBlockLong(MultifieldStorageSize(fieldCount));
    if (multifield == nullptr) return nullptr;
    multifield->busyCount = 0;
    multifield->depth = EvaluationDepth;
    multifield->fieldCount = fieldCount;
    multifield->next = nullptr;
    return multifield;
}

struct multifieldBlock *NewEphemeralMultifield(int32_t fieldCount)
{
    struct multifieldBlock *multifield = NewMultifield(fieldCount);
    if (multifield != nullptr) AddToEphemeralMultifields(multifield);
    return multifield;
}

void AddToEphemeralMultifields(struct multifieldBlock *multifield)
{
    // A value let go of keeps the shallowest depth it was handed out at (as
    // an atom does), so the clean-up at the end of a deeper call, such as the
    // put handler that replaced a slot's value, leaves it to a caller that
    // read it before and still holds it.
    if (multifield->depth > EvaluationDepth) multifield->depth = EvaluationDepth;
    // The block must not be on the list already: linking it again would overwrite its next pointer
    // and charge it twice.
    multifield->next = EphemeralMultifields;
    EphemeralMultifields = multifield;
    EphemeralItemCount += 1;
    EphemeralByteEstimate += EphemeralCharge(multifield);
}

// Neither unlinks the block nor counts its atoms down, so it must be off the ephemeral list by
// now.
void FreeMultifield(struct multifieldBlock *multifield)
{
    if (multifield == nullptr) return;
    ReturnPoolBlockLong(multifield, MultifieldStorageSize(multifield->fieldCount));
}

void RetainMultifieldValues(struct multifieldBlock *multifield)
{
    if (multifield == nullptr) return;
    multifield->busyCount++;
    for (int32_t i = 0; i < multifield->fieldCount; i++) {
        RetainAtom(multifield->fields[i].type, multifield->fields[i].value);
    }
}

// Undoes one RetainMultifieldValues. A block that reaches zero is not freed here.
void ReleaseMultifieldValues(struct multifieldBlock *multifield)
{
    if (multifield == nullptr) return;
    multifield->busyCount--;
    for (int32_t i = 0; i < multifield->fieldCount; i++) {
        ReleaseAtom(multifield->fields[i].type, multifield->fields[i].value);
    }
}

void DiscardEphemeralMultifields(void)
{
    // link is the address of the pointer that leads to the current block, so the head and a later
    // block are unlinked the same way.
    struct multifieldBlock **link = &EphemeralMultifields;
    while (*link != nullptr) {
        struct multifieldBlock *multifield = *link;
        // At EvaluationDepth 2 an idle block of depth 3 goes, while one of depth 2 stays for the
        // call still running there.
        if ((multifield->busyCount == 0) && (multifield->depth > EvaluationDepth)) {
            *link = multifield->next;
            EphemeralItemCount -= 1;
            EphemeralByteEstimate -= EphemeralCharge(multifield);
            FreeMultifield(multifield);
        } else {
            link = &multifield->next;
        }
    }
}

// The new block holds just the value's range and is not on the ephemeral list, so the caller must
// free it or hand it over.
struct multifieldBlock *MultifieldFromValue(const struct dataObject *value)
{
    if (value->type != MULTIFIELD) return nullptr;
    return CopyOfFields((const struct multifieldBlock *)value->value, value->begin,
                        RangeLength(value));
}

// The range is rebased to start at 0: 2 to 4 becomes 0 to 2, and an empty one 0 to -1. The source
// must be a multifield; unlike in MultifieldFromValue, the type is not checked.
void CloneMultifieldValue(struct dataObject *destination, const struct dataObject *source)
{
    int32_t length = RangeLength(source);
    struct multifieldBlock *copy =
        CopyOfFields((const struct multifieldBlock *)source->value, source->begin, length);
    destination->type = MULTIFIELD;
    destination->begin = 0;
    destination->end = length - 1;
    destination->value = copy;
}

struct multifieldBlock *CloneMultifield(const struct multifieldBlock *multifield)
{
    return CopyOfFields(multifield, 0, multifield->fieldCount);
}

void SetEmptyMultifieldResult(struct dataObject *result)
{
    result->type = MULTIFIELD;
    result->value = NewEphemeralMultifield(0);
    result->begin = 1;
    result->end = 0;
}

void WriteMultifield(const char *logicalName, const struct multifieldBlock *multifield,
                     int32_t begin, int32_t end, int parentheses)
{
    if (parentheses) WriteToLogicalName(logicalName, "(");
    for (int32_t i = begin; i <= end; i++) {
        WriteAtom(logicalName, multifield->fields[i].type, multifield->fields[i].value);
        if (i < end) WriteToLogicalName(logicalName, " ");
    }
    if (parentheses) WriteToLogicalName(logicalName, ")");
}

// Compares position by position within the two ranges, so 1 to 3 of one block can equal 0 to 2 of
// another. Values match by pointer, so a nested multifield equals only itself.
int MultifieldValuesEqual(const struct dataObject *first, const struct dataObject *second)
{
    int32_t length = RangeLength(first);
    if (length != RangeLength(second)) return 0;
    if (length == 0) return 1;
    const struct fieldEntry *a = ((const struct multifieldBlock *)first->value)->fields;
    const struct fieldEntry *b = ((const struct multifieldBlock *)second->value)->fields;
    for (int32_t i = 0; i < length; i++) {
        const struct fieldEntry &left = a[first->begin + i];
        const struct fieldEntry &right = b[second->begin + i];
        if ((left.type != right.type) || (left.value != right.value)) return 0;
    }
    return 1;
}

// Compares whole blocks rather than ranges, and goes into nested multifields where
// MultifieldValuesEqual compares their pointers.
int MultifieldsIdentical(const struct multifieldBlock *first, const struct multifieldBlock *second)
{
    if (first->fieldCount != second->fieldCount) return 0;
    for (int32_t i = 0; i < first->fieldCount; i++) {
        const struct fieldEntry &left = first->fields[i];
        const struct fieldEntry &right = second->fields[i];
        if (left.type != right.type) return 0;
        if (left.type == MULTIFIELD) {
            if (!MultifieldsIdentical((const struct multifieldBlock *)left.value,
                                      (const struct multifieldBlock *)right.value))
                return 0;
        } else if (left.value != right.value) {
            return 0;
        }
    }
    return 1;
}

static void SetEmptyGathering(struct dataObject *result, int ephemeral)
{
  result->type = MULTIFIELD;
  result->begin = 0;
  result->end = -1;
  result->value = ephemeral ? NewEphemeralMultifield(0) : NewMultifield(0);
}

// Evaluates everything first to learn the total, then allocates once and fills. The values 5, (a
// b) and a void give a total of 3 and the range 0 to 2.
void EvaluateIntoMultifield(struct dataObject *result, struct expr *arguments, int ephemeral)
{
  int32_t count = 0;
  for (struct expr *argument = arguments; argument != nullptr; argument = argument->nextArg) count++;
  if (count == 0)
  {
    SetEmptyGathering(result, ephemeral);
    return;
  }

  size_t bytes = sizeof(DATA_OBJECT) * static_cast<size_t>(count);
  auto *values = static_cast<DATA_OBJECT *>(GetPoolBlockLong(bytes));
  int32_t total = 0, i = 0;
  for (struct expr *argument = arguments; argument != nullptr; argument = argument->nextArg, i++)
  {
    ComputeExpressionValue(argument, &values[i]);
    if (EvaluationErrorFlag)
    {
      // The first error ends the evaluation: the arguments after it are not run, and the result is
      // an empty multifield rather than a partial one.
      SetEmptyGathering(result, ephemeral);
      ReturnPoolBlockLong(values, bytes);
      return;
    }
    if (values[i].type == MULTIFIELD) total += values[i].end - values[i].begin + 1;
    else if (values[i].type != RVOID) total++;
  }

  struct multifieldBlock *gathered = ephemeral ? NewEphemeralMultifield(total) : NewMultifield(total);
  int32_t next = 0;
  for (i = 0; i < count; i++)
  {
    if (values[i].type == MULTIFIELD)
    {
      auto *source = static_cast<struct multifieldBlock *>(values[i].value);
      for (int32_t j = values[i].begin; j <= values[i].end; j++) gathered->fields[next++] = source->fields[j];
    }
    else if (values[i].type != RVOID)
    {
      gathered->fields[next].type = values[i].type;
      gathered->fields[next].value = values[i].value;
      next++;
    }
  }
  result->type = MULTIFIELD;
  result->value = gathered;
  result->begin = 0;
  result->end = total - 1;
  ReturnPoolBlockLong(values, bytes);
}

struct multifieldBlock *ParseTextIntoMultifield(const char *text)
{
  static const char *const SourceName = "multifield-str";
  // The number of tokens is known only at the end of the input, so the fields wait here until the
  // block can be sized.
  std::vector<struct fieldEntry> pending;
  if (BeginStringInput(SourceName, text, 0))
  {
    struct scanToken token;
    for (ScanToken(SourceName, &token); token.type != END_OF_INPUT; ScanToken(SourceName, &token))
    {
      struct fieldEntry field;
      switch (token.type)
      {
        case FLOAT:
        case INTEGER:
        case SYMBOL:
        case STRING:
        case INSTANCE_NAME:
          field.type = token.type;
          field.value = token.value;
          break;
        // Any other token, a parenthesis for example, becomes a string of its printed form.
        default:
          field.type = STRING;
          field.value = InternSymbol(token.printForm);
          break;
      }
      pending.push_back(field);
    }
    EndStringInput(SourceName);
  }
  struct multifieldBlock *multifield = NewEphemeralMultifield(static_cast<int32_t>(pending.size()));
  for (size_t i = 0; i < pending.size(); i++) multifield->fields[i] = pending[i];
  return multifield;
}
