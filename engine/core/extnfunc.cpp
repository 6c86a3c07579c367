// extnfunc.cpp: the registry of language functions, newest first, hashed by name
// in 51 buckets so that a later registration shadows an earlier one.
#include "extnfunc.h"

#include <cstring>

#include "evaluatn.h"
#include "memalloc.h"
#include "router.h"
#include "symbol.h"

// Keeps each registered function in two structures at once: a linked list whose head is handed out
// for walking, and a table of bucket chains that lookups by name search. Registration fills a pool
// record and pushes it at the front of both. The setters for parsers and flags find a record by
// name and change it in place, so they work only after the function has been registered. Swapping
// in another list empties the chains and builds them again from that list.
static struct FunctionDefinition *ListOfFunctions = nullptr;
static struct functionHashCell **FunctionHashTable = nullptr;

static bool AcceptedReturnLetter(int letter)
{
  // strchr also finds the terminating null of the letter string, so without the first test a zero
  // letter would be accepted.
  return letter != '\0' && std::strchr("abcdfijklmnosuvwx", letter) != nullptr;
}

static bool RestrictionCountChar(char c)
{
  return (c >= '0' && c <= '9') || c == '*';
}

static unsigned FunctionBucket(const char *name)
{
  return SymbolTextHash(name, FUNCTION_HASH_SIZE);
}

static void CreateFunctionHashTable()
{
  FunctionHashTable = static_cast<struct functionHashCell **>(
      GetPoolBlockLong(sizeof(struct functionHashCell *) * FUNCTION_HASH_SIZE));
  for (int i = 0; i < FUNCTION_HASH_SIZE; i++) FunctionHashTable[i] = nullptr;
}

static void HashFunction(struct FunctionDefinition *function)
{
  // The table is made when the first function is hashed; until then LookupFunction answers null
  // instead of indexing it.
  if (FunctionHashTable == nullptr) CreateFunctionHashTable();
  auto *cell = static_cast<struct functionHashCell *>(GetPoolBlock(sizeof(struct functionHashCell)));
  unsigned bucket = FunctionBucket(ValueToString(function->callFunctionName));
  cell->fdPtr = function;
  cell->next = FunctionHashTable[bucket];
  FunctionHashTable[bucket] = cell;
}

int RegisterRestrictedFunction(const char *name, int returnLetter, NelkoFunction function,
                               const char *implementationName, const char *restrictions)
{
  // The letter is checked before anything is allocated, so a refused registration leaves the list
  // and the table as they were.
  if (!AcceptedReturnLetter(returnLetter)) return 0;
  auto *record = static_cast<struct FunctionDefinition *>(GetPoolBlock(sizeof(struct FunctionDefinition)));
  record->callFunctionName = InternSymbol(name);
  // The record keeps the atom's address for as long as it lives, so it takes its own hold on the
  // symbol.
  RetainAtom(SYMBOL, record->callFunctionName);
  // This text and the restriction string are kept as pointers, not copied, so both must outlive
  // the record.
  record->actualFunctionName = implementationName;
  record->returnValueType = static_cast<char>(returnLetter);
  record->functionPointer = function;
  record->parser = nullptr;
  // A usable string opens with two count characters, each a digit or '*'. "11k" passes, while "1"
  // and "k11" are replaced by null, which registers the function without any restriction.
  if (restrictions != nullptr &&
      (std::strlen(restrictions) < 2 || !RestrictionCountChar(restrictions[0]) ||
       !RestrictionCountChar(restrictions[1])))
    restrictions = nullptr;
  record->restrictions = restrictions;
  record->overloadable = 1;
  record->sequenceuseok = 1;
  record->imageIndex = 0;
  record->next = ListOfFunctions;
  ListOfFunctions = record;
  HashFunction(record);
  return 1;
}

int RegisterFunction(const char *name, int returnLetter, NelkoFunction function, const char *implementationName)
{
  return RegisterRestrictedFunction(name, returnLetter, function, implementationName, nullptr);
}

struct FunctionDefinition *LookupFunction(const char *name)
{
  if (FunctionHashTable == nullptr) return nullptr;
  SYMBOL_HN *atom = LookUpSymbol(name);
  // A name with no symbol cannot belong to a function. When the symbol exists, comparing atom
  // addresses in the chain is enough and no text is compared.
  if (atom == nullptr) return nullptr;
  for (auto *cell = FunctionHashTable[FunctionBucket(name)]; cell != nullptr; cell = cell->next)
    if (cell->fdPtr->callFunctionName == atom) return cell->fdPtr;
  return nullptr;
}

int AttachFunctionParser(const char *name, FunctionParser parser)
{
  struct FunctionDefinition *function = LookupFunction(name);
  if (function == nullptr)
  {
    WriteToLogicalName(LN_WERROR, "Function parsers can only be added for existing functions.\n");
    return 0;
  }
  // A function with its own parser loses its restriction string and may no longer be overloaded.
  // RemoveFunctionParser clears just the parser and brings neither back.
  function->restrictions = nullptr;
  function->parser = parser;
  function->overloadable = 0;
  return 1;
}

int RemoveFunctionParser(const char *name)
{
  struct FunctionDefinition *function = LookupFunction(name);
  if (function == nullptr)
  {
    WriteToLogicalName(LN_WERROR, "Function parsers can only be removed from existing functions.\n");
    return 0;
  }
  function->parser = nullptr;
  return 1;
}

int SetFunctionExpansionFlags(const char *name, int sequenceExpansion, int overloadable)
{
  struct FunctionDefinition *function = LookupFunction(name);
  if (function == nullptr)
  {
    WriteToLogicalName(LN_WERROR, "Only existing functions can be marked as using sequence expansion "
                               "arguments/overloadable or not.\n");
    return 0;
  }
  function->sequenceuseok = sequenceExpansion ? 1 : 0;
  function->overloadable = overloadable ? 1 : 0;
  return 1;
}

struct FunctionDefinition *FunctionRegistryHead(void)
{
  return ListOfFunctions;
}

void InstallFunctionList(struct FunctionDefinition *list)
{
  if (FunctionHashTable != nullptr)
  {
    // Only the cells go back to the pool. The function records of the former list are not freed
    // here, so their owner must still hold them.
    for (int i = 0; i < FUNCTION_HASH_SIZE; i++)
    {
      struct functionHashCell *cell = FunctionHashTable[i];
      while (cell != nullptr)
      {
        struct functionHashCell *next = cell->next;
        ReturnPoolBlock(cell, sizeof(struct functionHashCell));
        cell = next;
      }
      FunctionHashTable[i] = nullptr;
    }
  }
  ListOfFunctions = list;
  for (; list != nullptr; list = list->next) HashFunction(list);
}

int RestrictionLetterForArgument(struct FunctionDefinition *function, int position)
{
  if (function == nullptr || function->restrictions == nullptr) return 'u';
  const char *text = function->restrictions;
  size_t length = std::strlen(text);
  if (length <= 2) return 'u';
  // After the two counts comes the default letter, then one letter for each position from 1. With
  // "12kis", position 1 reads text[3], 'i', position 2 reads text[4], 's', and position 3 is past
  // the end and takes the default 'k'. A '*' at a position also means the default, and a '*' as
  // the default means 'u'.
  if (position > 0 && length > static_cast<size_t>(position) + 2 && text[position + 2] != '*')
    return text[position + 2];
  return (text[2] == '*') ? 'u' : text[2];
}

const char *RestrictionLetterText(int letter)
{
  // These are argument letters, a different set from the return letters: 'b', 'c' and 'v' are
  // accepted as return types but have no text here and reach the default.
  switch (letter)
  {
    case 'a': return "external address";
    case 'd':
    case 'f': return "float";
    case 'e': return "instance address, instance name, or symbol";
    case 'g': return "integer, float, or symbol";
    case 'h': return "instance address, instance name, fact address, integer, or symbol";
    case 'i':
    case 'l': return "integer";
    case 'j': return "symbol, string, or instance name";
    case 'k': return "symbol or string";
    case 'm': return "multifield";
    case 'n': return "integer or float";
    case 'o': return "instance name";
    case 'p': return "instance name or symbol";
    case 'q': return "multifield, symbol, or string";
    case 's': return "string";
    case 'u': return "non-void return value";
    case 'w': return "symbol";
    case 'x': return "instance address";
    case 'y': return "fact-address";
    case 'z': return "fact-address, integer, or symbol";
    default: return "unknown argument type";
  }
}

const char *FunctionNameText(struct FunctionDefinition *function)
{
  return ValueToString(function->callFunctionName);
}
