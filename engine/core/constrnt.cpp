// constrnt.cpp: the table that shares constraint records among the slots that
// use equal ones, and the two switches: static checking (on at start) makes
// the parsers check constants and calls; dynamic checking (off at start)
// checks slot values when facts and instances are made.
#include "constrnt.h"

#include "argacces.h"
#include "cstrnutl.h"
#include "evaluatn.h"
#include "expressn.h"
#include "extnfunc.h"
#include "memalloc.h"
#include "router.h"
#include "symbol.h"

// Keeps one counted copy of each distinct constraint record in a table of chained buckets, and
// holds the two checking switches. SetupConstraintRecords has to run first, since interning and
// releasing index the table without testing it. InternConstraintRecord hashes a record, compares
// it with the entries of its bucket, and either frees it in favour of an equal entry or links it
// in. ReleaseConstraintRecord undoes this, unlinking an entry when its last user goes. Hashing and
// comparing both read the flags through FlagWord, so they agree on the bit order.
static short StaticChecking = 1;
static short DynamicChecking = 0;

static CONSTRAINT_RECORD **ConstraintTable = nullptr;

CONSTRAINT_RECORD **CurrentConstraintTable(void)
{
  return ConstraintTable;
}

int StaticCheckingEnabled(void)
{
  return StaticChecking;
}

int DynamicCheckingEnabled(void)
{
  return DynamicChecking;
}

int SetStaticChecking(int flag)
{
  int previous = StaticChecking;
  StaticChecking = static_cast<short>(flag ? 1 : 0);
  return previous;
}

int SetDynamicChecking(int flag)
{
  int previous = DynamicChecking;
  DynamicChecking = static_cast<short>(flag ? 1 : 0);
  return previous;
}

// The set functions turn the switch off only for the symbol FALSE.
static int SetSwitchFromArgument(const char *name, int (*set)(int), int current)
{
  // A wrong argument count leaves the switch alone and answers with its present state.
  if (VerifyArgumentCount(name, EXACTLY, 1) == -1) return current;
  int on = SwitchArgument(1);
  // A negative result from SwitchArgument also changes nothing. Otherwise the setter returns the
  // state before the change, so the command answers with the old setting.
  return on < 0 ? current : set(on);
}

int GDCCommand(void)
{
  VerifyArgumentCount("get-dynamic-constraint-checking", EXACTLY, 0);
  return DynamicChecking;
}

int SDCCommand(void)
{
  return SetSwitchFromArgument("set-dynamic-constraint-checking", SetDynamicChecking, DynamicChecking);
}

int GSCCommand(void)
{
  VerifyArgumentCount("get-static-constraint-checking", EXACTLY, 0);
  return StaticChecking;
}

int SSCCommand(void)
{
  return SetSwitchFromArgument("set-static-constraint-checking", SetStaticChecking, StaticChecking);
}

void SetupConstraintRecords(void)
{
  size_t bytes = sizeof(CONSTRAINT_RECORD *) * CONSTRAINT_HASH_SIZE;
  ConstraintTable = static_cast<CONSTRAINT_RECORD **>(GetPoolBlockLong(bytes));
  // Should TerminateEngine return, the loop below must not write through a null table.
  if (ConstraintTable == nullptr)
  {
    TerminateEngine(1);
    return;
  }
  // Every walk along a bucket ends at a null link, so each bucket must start empty.
  for (int i = 0; i < CONSTRAINT_HASH_SIZE; i++) ConstraintTable[i] = nullptr;

  RegisterRestrictedFunction("get-dynamic-constraint-checking", 'b', NELKO_FN(GDCCommand), "GDCCommand", "00");
  RegisterRestrictedFunction("set-dynamic-constraint-checking", 'b', NELKO_FN(SDCCommand), "SDCCommand", "11");
  RegisterRestrictedFunction("get-static-constraint-checking", 'b', NELKO_FN(GSCCommand), "GSCCommand", "00");
  RegisterRestrictedFunction("set-static-constraint-checking", 'b', NELKO_FN(SSCCommand), "SSCCommand", "11");
}

// The 17 flags as one word, allowsAny in bit 0.
static uint32_t FlagWord(const CONSTRAINT_RECORD *record)
{
  // The order here fixes the bit numbers, and Weights in HashConstraintRecord follows it. A record
  // with only allowsSymbols and allowsSingleFields set gives bits 1 and 16, that is 2 + 65536 =
  // 65538.
  const unsigned bits[] = {record->allowsAny, record->allowsSymbols, record->allowsStrings,
                           record->allowsFloats, record->allowsIntegers, record->allowsInstanceNames,
                           record->allowsInstanceAddresses, record->allowsExternalAddresses,
                           record->allowsFactAddresses, record->restrictsAny, record->restrictsSymbols,
                           record->restrictsStrings, record->restrictsFloats, record->restrictsIntegers,
                           record->restrictsInstanceNames, record->allowsMultifields,
                           record->allowsSingleFields};
  uint32_t word = 0;
  for (unsigned i = 0; i < sizeof bits / sizeof bits[0]; i++) word |= static_cast<uint32_t>(bits[i]) << i;
  return word;
}

// Node by node along the chain only: each bound or allowed value is a
// constant without arguments.
static bool SameChains(const EXPRESSION *first, const EXPRESSION *second)
{
  // Values are compared by address, not by content, so two constants match only when they are the
  // same atom.
  for (; first != nullptr && second != nullptr; first = first->nextArg, second = second->nextArg)
    if (first->type != second->type || first->value != second->value) return false;
  // Both chains must end together: a chain of two nodes does not equal one of three that starts
  // with the same two.
  return first == nullptr && second == nullptr;
}

int SameConstraintRecords(CONSTRAINT_RECORD *first, CONSTRAINT_RECORD *second)
{
  if (FlagWord(first) != FlagWord(second)) return 0;
  if (!SameChains(first->allowedValues, second->allowedValues) || !SameChains(first->rangeMin, second->rangeMin) ||
      !SameChains(first->rangeMax, second->rangeMax) ||
      !SameChains(first->cardinalityMin, second->cardinalityMin) ||
      !SameChains(first->cardinalityMax, second->cardinalityMax))
    return 0;
  // With at least one part null, the records are equal only if both are null. This also keeps null
  // out of the recursive call, which reads its arguments at once.
  if (first->multifieldPart == nullptr || second->multifieldPart == nullptr)
    return first->multifieldPart == second->multifieldPart;
  if (first->multifieldPart == second->multifieldPart) return 1;
  return SameConstraintRecords(first->multifieldPart, second->multifieldPart);
}

unsigned short HashConstraintRecord(CONSTRAINT_RECORD *record)
{
  // The weight of each flag, in the order of FlagWord; allowsSingleFields
  // does not count.
  static const unsigned short Weights[] = {17, 5, 23, 19, 29, 31, 17, 29, 79, 59, 61, 3, 37, 9, 7, 29};
  // Flags 0 to 15 have a weight: allowsAny with allowsMultifields adds 17 + 29 = 46. Records that
  // differ only in bit 16 share a bucket and are told apart by SameConstraintRecords.
  uint32_t flags = FlagWord(record);
  unsigned short sum = 0;
  for (unsigned i = 0; i < sizeof Weights / sizeof Weights[0]; i++)
    if (flags & (1u << i)) sum = static_cast<unsigned short>(sum + Weights[i]);

  // The position runs on through all five chains instead of restarting. With two allowed values
  // and one minimum, the minimum is hashed at position 2.
  int position = 0;
  EXPRESSION *chains[] = {record->allowedValues, record->rangeMin, record->rangeMax, record->cardinalityMin,
                          record->cardinalityMax};
  for (EXPRESSION *chain : chains)
    for (EXPRESSION *node = chain; node != nullptr; node = node->nextArg)
      sum = static_cast<unsigned short>(sum + AtomHashValue(node->type, node->value, position++));

  // The nested record is hashed by itself, with positions from 0 again. The casts let the sum wrap
  // at 65536, which is harmless because equal records wrap alike.
  if (record->multifieldPart != nullptr)
    sum = static_cast<unsigned short>(sum + HashConstraintRecord(record->multifieldPart));
  return sum;
}

static void ShareChain(EXPRESSION **chain)
{
  // The chain is interned before it is freed, because InternExpression has to read it.
  // ReleaseConstraintRecord later gives the shared chain back through ReleaseInternedExpression.
  EXPRESSION *shared = InternExpression(*chain);
  FreeExpressionTree(*chain);
  *chain = shared;
}

CONSTRAINT_RECORD *InternConstraintRecord(CONSTRAINT_RECORD *record)
{
  if (record == nullptr) return nullptr;
  // The remainder picks the bucket: a hash of 200 goes to bucket 200 - 167 = 33. The record must
  // not be in the table already, or it would match itself below and be freed.
  unsigned short bucket = static_cast<unsigned short>(HashConstraintRecord(record) % CONSTRAINT_HASH_SIZE);
  for (CONSTRAINT_RECORD *entry = ConstraintTable[bucket]; entry != nullptr; entry = entry->nextInBucket)
  {
    if (!SameConstraintRecords(entry, record)) continue;
    entry->useCount++;
    FreeConstraintRecord(record);
    return entry;
  }
  ShareChain(&record->allowedValues);
  ShareChain(&record->rangeMin);
  ShareChain(&record->rangeMax);
  ShareChain(&record->cardinalityMin);
  ShareChain(&record->cardinalityMax);
  record->useCount = 1;
  // A bucket number of 0 or more marks the record as shared. ReleaseConstraintRecord relies on
  // this mark and on the number to find the chain again.
  record->bucket = static_cast<short>(bucket);
  record->nextInBucket = ConstraintTable[bucket];
  ConstraintTable[bucket] = record;
  return record;
}

void ReleaseConstraintRecord(CONSTRAINT_RECORD *record)
{
  if (record == nullptr) return;
  // A negative bucket marks a private record, which has no count to lower.
  if (record->bucket < 0)
  {
    FreeConstraintRecord(record);
    return;
  }
  // Walking by the address of each link lets the first entry be unlinked in the same way as a
  // later one.
  CONSTRAINT_RECORD **link = &ConstraintTable[record->bucket];
  while (*link != nullptr && *link != record) link = &(*link)->nextInBucket;
  // A shared record that is not in its bucket came from a loaded image and
  // belongs to that image.
  if (*link == nullptr) return;
  // The count drops only after the record was found in its bucket. While users remain, the entry
  // stays linked and can still be shared.
  if (--record->useCount > 0) return;
  *link = record->nextInBucket;
  EXPRESSION *chains[] = {record->allowedValues, record->rangeMin, record->rangeMax, record->cardinalityMin,
                          record->cardinalityMax};
  for (EXPRESSION *chain : chains)
    if (chain != nullptr) ReleaseInternedExpression(chain);
  // The nested part goes through the same choice: freed at once if private, counted down if
  // shared.
  ReleaseConstraintRecord(record->multifieldPart);
  FreePoolRecord(constraintRecord, record);
}
