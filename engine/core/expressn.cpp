// expressn.cpp: expression nodes, packed expressions, the hashed-expression table
// and the tree utilities.
#include "expressn.h"

#include <cstring>
#include <unordered_map>

#include "constrct.h"
#include "constrnt.h"
#include "cstrnchk.h"
#include "cstrnops.h"
#include "cstrnutl.h"
#include "evaluatn.h"
#include "extnfunc.h"
#include "memalloc.h"
#include "prntutil.h"
#include "router.h"
#include "symbol.h"

// Builds, copies, compares, prints and frees trees of EXPRESSION nodes, where argList leads to a
// node's arguments and nextArg to its next sibling, so the tree walks loop over siblings and
// recurse into arguments. A tree starts as separate pool blocks; InternExpression turns it into
// one packed array that equal trees share through a use count, and each form has its own freeing
// routine. Interned entries sit both in hash buckets and in a whole-tree index, which must change
// together. CreateExpressionTable has to run after the five functions below are registered and
// before anything is interned or conjoined.
struct FunctionDefinition *FunctionRecordOfAnd = nullptr;
struct FunctionDefinition *FunctionRecordOfOr = nullptr;
struct FunctionDefinition *FunctionRecordOfEq = nullptr;
struct FunctionDefinition *FunctionRecordOfNeq = nullptr;
struct FunctionDefinition *FunctionRecordOfNot = nullptr;

// Each bucket is a doubly linked list, newest entry first, and is chosen by ExpressionTreeHash.
static struct hashedExpressionEntry *ExpressionHashTable[EXPRESSION_HASH_SIZE];

// The table's hash leaves out the arguments of all but the first node, so
// the tests of many rules that differ only in a constant (an "and" of a
// length test and a constant test, say) share one bucket. Beside the
// buckets every entry is also found by a hash of its whole tree, so that
// interning and releasing do not walk such a bucket.
static std::unordered_multimap<size_t, struct hashedExpressionEntry *> EntriesByWholeTree;

// Mixes type, value pointer and arguments of every node, in order. Unsigned arithmetic wraps,
// which is well defined. Two different trees may still collide, so a match must be confirmed with
// ExpressionsEqual.
static size_t WholeTreeHash(EXPRESSION *chain)
{
  size_t tally = 1469598103u;
  for (EXPRESSION *node = chain; node != nullptr; node = node->nextArg)
  {
    tally = tally * 1099511u + node->type;
    tally = tally * 1099511u + std::hash<void *>()(node->value);
    // The arguments are hashed apart and then folded in, so a node's children weigh differently
    // from its siblings: f(x) followed by y takes another path through the sums than f(x y).
    if (node->argList != nullptr) tally = tally * 1099511u + 17u * WholeTreeHash(node->argList) + 1u;
    else tally = tally * 1099511u;
  }
  return tally;
}

void InitExpressionPointers(void)
{
  FunctionRecordOfAnd = LookupFunction("and");
  FunctionRecordOfOr = LookupFunction("or");
  FunctionRecordOfEq = LookupFunction("eq");
  FunctionRecordOfNeq = LookupFunction("neq");
  FunctionRecordOfNot = LookupFunction("not");
  // The engine stops if one of the five is missing, because IsAndCall and ConjoinExpressions use
  // the "and" record without testing it for null.
  if (FunctionRecordOfAnd == nullptr || FunctionRecordOfOr == nullptr || FunctionRecordOfEq == nullptr ||
      FunctionRecordOfNeq == nullptr || FunctionRecordOfNot == nullptr)
  {
    ReportInternalError("EXPRESSN", 1);
    TerminateEngine(4);
  }
}

// Entries from an earlier use are forgotten, not freed, so no interned expression may still be in
// use when this is called.
void CreateExpressionTable(void)
{
  InitExpressionPointers();
  for (auto &bucket : ExpressionHashTable) bucket = nullptr;
  EntriesByWholeTree.clear();
}

// Hands out the live bucket array, not a copy. Whoever links or unlinks an entry through it must
// make the same change in EntriesByWholeTree, or lookups will miss the entry or reach a dead one.
struct hashedExpressionEntry **CurrentExpressionTable(void)
{
  return ExpressionHashTable;
}

// Stores the value pointer without raising any use count; a caller that keeps the tree has to
// retain its atoms itself. The type is narrowed to 16 bits.
EXPRESSION *NewExpressionNode(int type, void *value)
{
  auto *node = static_cast<EXPRESSION *>(GetPoolBlock(sizeof(EXPRESSION)));
  node->type = static_cast<unsigned short>(type);
  node->value = value;
  node->argList = nullptr;
  node->nextArg = nullptr;
  return node;
}

// For trees made of single nodes. A packed expression must go to FreePackedExpression instead,
// since its nodes are not blocks of their own. Values are left alone and no counts are lowered.
void FreeExpressionTree(EXPRESSION *chain)
{
  while (chain != nullptr)
  {
    // The sibling link is read before the node goes back to the pool, as the block may not be read
    // afterwards.
    EXPRESSION *next = chain->nextArg;
    if (chain->argList != nullptr) FreeExpressionTree(chain->argList);
    ReturnPoolBlock(chain, sizeof(EXPRESSION));
    chain = next;
  }
}

// The copy shares the value pointers and raises no counts. It is always made of single nodes, even
// when the source is packed, so FreeExpressionTree and ConjoinExpressions can be used on it.
EXPRESSION *DuplicateExpression(EXPRESSION *chain)
{
  EXPRESSION *head = nullptr, *last = nullptr;
  for (; chain != nullptr; chain = chain->nextArg)
  {
    EXPRESSION *copy = NewExpressionNode(chain->type, chain->value);
    copy->argList = DuplicateExpression(chain->argList);
    if (last == nullptr) head = copy;
    else last->nextArg = copy;
    last = copy;
  }
  return head;
}

long CountExpressionNodes(EXPRESSION *chain)
{
  long count = 0;
  for (; chain != nullptr; chain = chain->nextArg) count += 1 + CountExpressionNodes(chain->argList);
  return count;
}

// Copies the chain into the array from slot `next` on, in preorder; returns the
// slot after the copy.
static long PackInto(EXPRESSION *chain, EXPRESSION *array, long next)
{
  while (chain != nullptr)
  {
    // For f(g(x), y) the slots are f=0, g=1, x=2, y=3. The slot is claimed before the arguments
    // are packed, so a parent comes before its children.
    long here = next++;
    array[here].type = chain->type;
    array[here].value = chain->value;
    if (chain->argList != nullptr)
    {
      array[here].argList = &array[next];
      next = PackInto(chain->argList, array, next);
    }
    else
      array[here].argList = nullptr;
    chain = chain->nextArg;
    // By now `next` has moved past all the arguments, so it is the slot the sibling will take. In
    // the example above g gets &array[3], which is y.
    array[here].nextArg = (chain != nullptr) ? &array[next] : nullptr;
  }
  return next;
}

// The source tree is left as it was and still belongs to the caller. All links of the result point
// inside one block, so it is freed as a whole.
EXPRESSION *FlattenExpression(EXPRESSION *chain)
{
  if (chain == nullptr) return nullptr;
  long count = CountExpressionNodes(chain);
  auto *array = static_cast<EXPRESSION *>(GetPoolBlockLong(static_cast<size_t>(count) * sizeof(EXPRESSION)));
  PackInto(chain, array, 0);
  return array;
}

// The block size is not stored but counted again from the links. The pointer must therefore be the
// head of the array, and the links must still be those PackInto made, or the wrong size is
// returned to the pool.
void FreePackedExpression(EXPRESSION *packed)
{
  if (packed == nullptr) return;
  long count = CountExpressionNodes(packed);
  ReturnPoolBlockLong(packed, static_cast<size_t>(count) * sizeof(EXPRESSION));
}

// A multifield constant node holds a value record; its multifield is what is counted.
static void *CountedValue(EXPRESSION *node)
{
  if (node->type == MULTIFIELD) return static_cast<DATA_OBJECT *>(node->value)->value;
  return node->value;
}

// Passes every node to RetainAtom, whatever its type. ReleaseExpressionAtoms makes the same walk,
// so the two balance as long as the tree is not changed in between.
void RetainExpressionAtoms(EXPRESSION *chain)
{
  for (; chain != nullptr; chain = chain->nextArg)
  {
    RetainAtom(chain->type, CountedValue(chain));
    RetainExpressionAtoms(chain->argList);
  }
}

void ReleaseExpressionAtoms(EXPRESSION *chain)
{
  for (; chain != nullptr; chain = chain->nextArg)
  {
    ReleaseAtom(chain->type, CountedValue(chain));
    ReleaseExpressionAtoms(chain->argList);
  }
}

// The nodes that refer to a construct: types whose handler record counts
// the construct busy (atoms and bit maps are counted by the atom tables).
static bool RefersToConstruct(const EXPRESSION *node)
{
  struct primitiveTypeRecord *record = PrimitiveTypeRecordOf(node->type);
  return node->type != MF_GLOBAL_VARIABLE && record != nullptr && !(record->flags & BIT_MAP_VALUE_FLAG) &&
         record->incrementBusyCount != nullptr && record->decrementBusyCount != nullptr;
}

int RetainExpressionConstructs(EXPRESSION *chain)
{
  int retained = 0;
  for (; chain != nullptr; chain = chain->nextArg)
  {
    if (RefersToConstruct(chain))
    {
      PrimitiveTypeRecordOf(chain->type)->incrementBusyCount(chain->value);
      retained = 1;
    }
    if (RetainExpressionConstructs(chain->argList)) retained = 1;
  }
  return retained;
}

void ReleaseExpressionConstructs(EXPRESSION *chain)
{
  for (; chain != nullptr; chain = chain->nextArg)
  {
    if (RefersToConstruct(chain)) PrimitiveTypeRecordOf(chain->type)->decrementBusyCount(chain->value);
    ReleaseExpressionConstructs(chain->argList);
  }
}

// Takes exactly the nodes that RetainExpressionConstructs passes over. Calling both covers each
// node once.
void RetainExpressionLiterals(EXPRESSION *chain)
{
  for (; chain != nullptr; chain = chain->nextArg)
  {
    if (!RefersToConstruct(chain)) RetainAtom(chain->type, CountedValue(chain));
    RetainExpressionLiterals(chain->argList);
  }
}

void ReleaseExpressionLiterals(EXPRESSION *chain)
{
  for (; chain != nullptr; chain = chain->nextArg)
  {
    if (!RefersToConstruct(chain)) ReleaseAtom(chain->type, CountedValue(chain));
    ReleaseExpressionLiterals(chain->argList);
  }
}

// Picks the bucket. An empty chain gives 269, and the result is below 503, so it fits the 16-bit
// hashval of an entry.
unsigned ExpressionTreeHash(EXPRESSION *chain)
{
  uint32_t tally = 269;
  if (chain == nullptr) return tally % EXPRESSION_HASH_SIZE;
  // The cast keeps the low 16 bits of the product: an argument hash of 300 gives 77100, which is
  // added as 11564.
  if (chain->argList != nullptr)
    tally += static_cast<unsigned short>(ExpressionTreeHash(chain->argList) * 257u);
  for (EXPRESSION *node = chain; node != nullptr; node = node->nextArg)
  {
    // The product is cut to a signed 16-bit number and sign-extended before it is added. A type of
    // 200 gives 52600, which becomes -12936 and so lowers the tally modulo 2^32.
    tally += static_cast<uint32_t>(static_cast<int32_t>(static_cast<short>(node->type * 263)));
    tally += static_cast<uint32_t>(reinterpret_cast<uintptr_t>(node->value));
  }
  return tally % EXPRESSION_HASH_SIZE;
}

// The entry equal to the tree, found through the whole-tree hash; the
// entries of a bucket are all different, so it is the one a walk of the
// bucket would find.
static struct hashedExpressionEntry *FindHashedExpression(EXPRESSION *chain, unsigned *bucket, size_t *wholeHash)
{
  *bucket = ExpressionTreeHash(chain);
  *wholeHash = WholeTreeHash(chain);
  // Equal hashes only narrow the search; the full comparison decides.
  auto range = EntriesByWholeTree.equal_range(*wholeHash);
  for (auto at = range.first; at != range.second; ++at)
    if (ExpressionsEqual(chain, at->second->exp)) return at->second;
  return nullptr;
}

// Returns the shared packed copy, and the caller keeps ownership of `chain`. Each successful call
// adds one use, which one ReleaseInternedExpression call must give back. The result must not be
// edited, since other holders see the same nodes and both hashes depend on their contents.
EXPRESSION *InternExpression(EXPRESSION *chain)
{
  if (chain == nullptr) return nullptr;
  unsigned bucket;
  size_t wholeHash;
  auto *entry = FindHashedExpression(chain, &bucket, &wholeHash);
  if (entry != nullptr)
  {
    entry->count++;
    return entry->exp;
  }
  entry = static_cast<struct hashedExpressionEntry *>(GetPoolBlock(sizeof(struct hashedExpressionEntry)));
  entry->hashval = static_cast<unsigned short>(bucket);
  entry->count = 1;
  entry->exp = FlattenExpression(chain);
  // The entry holds its own counts on the atoms, so they stay alive after the caller frees the
  // tree it passed in.
  RetainExpressionAtoms(entry->exp);
  entry->imageIndex = 0;
  entry->previous = nullptr;
  entry->next = ExpressionHashTable[bucket];
  // The old head needs its back link, because a release unlinks an entry without walking the
  // bucket.
  if (entry->next != nullptr) entry->next->previous = entry;
  ExpressionHashTable[bucket] = entry;
  EntriesByWholeTree.emplace(wholeHash, entry);
  return entry->exp;
}

// Finds the entry by content, so an equal tree serves as well as the shared copy itself. A tree
// that is not in the table is ignored. When the last use ends, a pointer to the shared copy
// becomes invalid.
void ReleaseInternedExpression(EXPRESSION *chain)
{
  if (chain == nullptr) return;
  unsigned bucket;
  size_t wholeHash;
  auto *entry = FindHashedExpression(chain, &bucket, &wholeHash);
  if (entry == nullptr) return;
  if (entry->count > 1)
  {
    entry->count--;
    return;
  }
  // An entry without a predecessor is the head of its bucket, so the bucket itself must move on to
  // the next one.
  if (entry->previous == nullptr) ExpressionHashTable[bucket] = entry->next;
  else entry->previous->next = entry->next;
  if (entry->next != nullptr) entry->next->previous = entry->previous;
  // Other entries can have the same whole-tree hash, so the index record is picked by entry
  // pointer, not erased by key.
  auto range = EntriesByWholeTree.equal_range(wholeHash);
  for (auto at = range.first; at != range.second; ++at)
  {
    if (at->second != entry) continue;
    EntriesByWholeTree.erase(at);
    break;
  }
  // The atoms are released first because that walk reads the nodes which the next call gives back.
  ReleaseExpressionAtoms(entry->exp);
  FreePackedExpression(entry->exp);
  ReturnPoolBlock(entry, sizeof(struct hashedExpressionEntry));
}

// Gives -1 for an empty or unknown tree. A newly interned entry answers 0 until another number is
// stored in its imageIndex.
int32_t InternedExpressionNumber(EXPRESSION *chain)
{
  if (chain == nullptr) return -1;
  unsigned bucket;
  size_t wholeHash;
  auto *entry = FindHashedExpression(chain, &bucket, &wholeHash);
  return (entry == nullptr) ? -1 : entry->imageIndex;
}

// Values are compared as pointers, not by content, so two nodes match only if they hold the same
// value object. Order counts, and two empty chains are equal.
int ExpressionsEqual(EXPRESSION *first, EXPRESSION *second)
{
  for (; first != nullptr && second != nullptr; first = first->nextArg, second = second->nextArg)
  {
    if (first->type != second->type || first->value != second->value) return 0;
    if (!ExpressionsEqual(first->argList, second->argList)) return 0;
  }
  return (first == nullptr && second == nullptr) ? 1 : 0;
}

int ArgumentChainLength(EXPRESSION *chain)
{
  int count = 0;
  for (; chain != nullptr; chain = chain->nextArg) count++;
  return count;
}

int TypeIsConstant(int type)
{
  switch (type)
  {
    case FLOAT:
    case INTEGER:
    case SYMBOL:
    case STRING:
    case INSTANCE_ADDRESS:
    case INSTANCE_NAME:
      return 1;
    default:
      return 0;
  }
}

// Arguments need no look: a call node already fails by its own type. An empty chain counts as
// constant.
int ChainIsConstant(EXPRESSION *chain)
{
  for (; chain != nullptr; chain = chain->nextArg)
    if (!TypeIsConstant(chain->type)) return 0;
  return 1;
}

// Searches arguments too. A FACT_ADDRESS node counts as a variable, while globals count only if
// `globals` is exactly 1.
int ExpressionUsesVariables(EXPRESSION *chain, int globals)
{
  for (; chain != nullptr; chain = chain->nextArg)
  {
    switch (chain->type)
    {
      case SF_VARIABLE:
      case MF_VARIABLE:
      case FACT_ADDRESS:
        return 1;
      case GLOBAL_VARIABLE:
      case MF_GLOBAL_VARIABLE:
        if (globals == 1) return 1;
        break;
      default:
        break;
    }
    if (ExpressionUsesVariables(chain->argList, globals)) return 1;
  }
  return 0;
}

static int IsAndCall(EXPRESSION *node)
{
  return node->type == FUNCTION_CALL && node->value == FunctionRecordOfAnd;
}

// The chain must not be empty, since the first node is read without a test.
static EXPRESSION *LastOfChain(EXPRESSION *chain)
{
  while (chain->nextArg != nullptr) chain = chain->nextArg;
  return chain;
}

// Takes over both trees and reuses their nodes, merging "and" calls instead of nesting them:
// and(a, b) with and(c) gives and(a, b, c). Each argument must be a single expression, as its
// sibling link may be overwritten, and must be made of single nodes, as an emptied "and" node is
// returned to the pool.
EXPRESSION *ConjoinExpressions(EXPRESSION *first, EXPRESSION *second)
{
  if (first == nullptr) return second;
  if (second == nullptr) return first;
  bool firstAnd = IsAndCall(first), secondAnd = IsAndCall(second);
  if (!firstAnd && !secondAnd)
  {
    EXPRESSION *call = NewExpressionNode(FUNCTION_CALL, FunctionRecordOfAnd);
    call->argList = first;
    first->nextArg = second;
    return call;
  }
  if (firstAnd && !secondAnd)
  {
    if (first->argList == nullptr)
    {
      ReturnPoolBlock(first, sizeof(EXPRESSION));
      return second;
    }
    LastOfChain(first->argList)->nextArg = second;
    return first;
  }
  if (!firstAnd && secondAnd)
  {
    if (second->argList == nullptr)
    {
      ReturnPoolBlock(second, sizeof(EXPRESSION));
      return first;
    }
    // `first` goes in front of the existing arguments to keep the order of evaluation. Its link is
    // set before argList is replaced, otherwise those arguments would be lost.
    first->nextArg = second->argList;
    second->argList = first;
    return second;
  }
  if (first->argList == nullptr)
  {
    ReturnPoolBlock(first, sizeof(EXPRESSION));
    return second;
  }
  LastOfChain(first->argList)->nextArg = second->argList;
  ReturnPoolBlock(second, sizeof(EXPRESSION));
  return first;
}

// Links the chains in place without copying, so `second` is from then on part of `first` and must
// not be freed separately.
EXPRESSION *JoinExpressionChains(EXPRESSION *first, EXPRESSION *second)
{
  if (first == nullptr) return second;
  LastOfChain(first)->nextArg = second;
  return first;
}

void WriteExpression(const char *logicalName, EXPRESSION *chain)
{
  for (; chain != nullptr; chain = chain->nextArg)
  {
    switch (chain->type)
    {
      case FUNCTION_CALL:
      case GENERIC_CALL:
      case DEFFUNCTION_CALL:
        /* Generic-function and deffunction calls print as written too: both
           records begin with their construct header, which holds the name. */
        WriteToLogicalName(logicalName, "(");
        WriteToLogicalName(logicalName,
                           ValueToString(chain->type == FUNCTION_CALL
                                             ? static_cast<struct FunctionDefinition *>(chain->value)->callFunctionName
                                             : static_cast<struct constructBase *>(chain->value)->name));
        if (chain->argList != nullptr) WriteToLogicalName(logicalName, " ");
        WriteExpression(logicalName, chain->argList);
        WriteToLogicalName(logicalName, ")");
        break;
      case SF_VARIABLE:
      case GLOBAL_VARIABLE:
        WriteToLogicalName(logicalName, "?");
        WriteToLogicalName(logicalName, ValueToString(chain->value));
        break;
      case MF_VARIABLE:
      case MF_GLOBAL_VARIABLE:
        WriteToLogicalName(logicalName, "$?");
        WriteToLogicalName(logicalName, ValueToString(chain->value));
        break;
      default:
      {
        // The node is made the current call expression while its value prints, so code reached
        // from WriteAtom can look at the node itself. The old value is put back for whatever was
        // being evaluated outside.
        EXPRESSION *saved = CurrentCallExpression;
        CurrentCallExpression = chain;
        WriteAtom(logicalName, chain->type, chain->value);
        CurrentCallExpression = saved;
        break;
      }
    }
    if (chain->nextArg != nullptr) WriteToLogicalName(logicalName, " ");
  }
}

// A violation means that the possible results and the allowed ones share nothing. An argument that
// might be an integer or a symbol therefore passes where just one of them is allowed, and is left
// to run-time checks.
int ArgumentViolatesRestriction(EXPRESSION *argument, int letter)
{
  CONSTRAINT_RECORD *produced = ConstraintFromExpression(argument);
  CONSTRAINT_RECORD *allowed = ConstraintFromRestrictionLetter(letter);
  CONSTRAINT_RECORD *both = ConstraintIntersection(produced, allowed);
  ReleaseConstraintRecord(produced);
  ReleaseConstraintRecord(allowed);
  int violates = ConstraintAdmitsNothing(both);
  ReleaseConstraintRecord(both);
  return violates;
}
