// genrcfun.cpp: generic functions: the construct kinds and their module
// lists, the call type, lookups, the method array with its indexes and
// flags, deleting methods and generic functions (a generic that other
// constructs call is kept), saving, and the description line of a method.
#include "genrcfun.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bload.h"
#include "classfun.h"
#include "conscomp.h"
#include "cstrccom.h"
#include "cstrcpsr.h"
#include "expressn.h"
#include "genrccom.h"
#include "genrcexe.h"
#include "genrcpsr.h"
#include "memalloc.h"
#include "modulpsr.h"
#include "object.h"
#include "prntutil.h"
#include "router.h"

short GenericsWatched = 0;
short MethodsWatched = 0;

namespace
{
struct constructKind *Kind = nullptr;
int ItemIndex = -1;
struct primitiveTypeRecord CallRecord;

DEFGENERIC *AsGeneric(void *construct)
{
  return static_cast<DEFGENERIC *>(construct);
}

int GenericCallHandler(void *value, DATA_OBJECT *result)
{
  DispatchGenericCall(AsGeneric(value), nullptr, nullptr, CurrentCallExpression->argList, result);
  return !(result->type == SYMBOL && result->value == FalseAtom);
}

struct defmoduleItemHeader *NewDefgenericModuleHeader()
{
  return static_cast<struct defmoduleItemHeader *>(GetPoolBlock(sizeof(DEFGENERIC_MODULE)));
}

void DiscardDefgenericModuleHeader(struct defmoduleItemHeader *header)
{
  DiscardModuleConstructs(header, ReleaseDefgenericRecord);
  ReturnPoolBlock(header, sizeof(DEFGENERIC_MODULE));
}

int DefgenericClearAllowed()
{
  return ActiveGeneric == nullptr;
}

void FreeText(char *text)
{
  if (text != nullptr) ReturnPoolBlockLong(text, std::strlen(text) + 1);
}

void WriteDefgenerics(const char *logicalName)
{
  SaveConstructsOfKind(logicalName, Kind);
}

// Whether a method's text names its index, as in (defmethod g 3 ...).
bool TextNamesIndex(const char *prettyForm)
{
  static const char opening[] = "(defmethod ";
  if (std::strncmp(prettyForm, opening, sizeof opening - 1) != 0) return false;
  const char *p = prettyForm + sizeof opening - 1;
  while (*p != '\0' && !std::isspace((unsigned char)*p)) p++;
  return (p[0] == ' ') && std::isdigit((unsigned char)p[1]);
}

// The methods a save writes, in the order it writes them.
using MethodOrder = std::vector<const DEFMETHOD *>;

// Whether reading the methods back in that order would give a method written
// without an index the index of a method written later with one, which would
// then replace it. The indexes are given out again as a load gives them: the
// implicit methods keep theirs, a numbered method takes its own, any other
// the next one.
bool OrderReplacesMethod(const DEFGENERIC *generic, const MethodOrder &order)
{
  std::vector<unsigned> taken;
  unsigned next = 1;
  for (uint32_t i = 0; i < generic->methodCount; i++)
  {
    const DEFMETHOD &method = generic->methods[i];
    if (!method.system) continue;
    taken.push_back(method.index);
    next = std::max(next, method.index + 1u);
  }
  for (const DEFMETHOD *method : order)
  {
    if (!TextNamesIndex(method->prettyForm))
    {
      taken.push_back(next++);
      continue;
    }
    if (std::find(taken.begin(), taken.end(), method->index) != taken.end()) return true;
    taken.push_back(method->index);
    next = std::max(next, method->index + 1u);
  }
  return false;
}

// The order with the methods that name their index first, when the given
// order would lose a method on reading back.
MethodOrder NumberedFirstWhereNeeded(const DEFGENERIC *generic, const MethodOrder &order)
{
  if (!OrderReplacesMethod(generic, order)) return order;
  MethodOrder numberedFirst;
  for (const DEFMETHOD *method : order)
    if (TextNamesIndex(method->prettyForm)) numberedFirst.push_back(method);
  for (const DEFMETHOD *method : order)
    if (!TextNamesIndex(method->prettyForm)) numberedFirst.push_back(method);
  return numberedFirst;
}

// Whether reading the methods back in that order places them as they stand
// now. Each read method goes before the first one it precedes, and that
// comparison is not transitive: with (?x ?y $?z), then ($?n INTEGER), then
// (), each new method goes first, but read in that array order the first
// method goes before the two others.
bool OrderKeepsPlaces(const DEFGENERIC *generic, const MethodOrder &order)
{
  MethodOrder placed;
  for (uint32_t i = 0; i < generic->methodCount; i++)
    if (generic->methods[i].system) placed.push_back(&generic->methods[i]);
  for (const DEFMETHOD *method : order)
  {
    auto at = placed.begin();
    while (at != placed.end() &&
           CompareMethodPrecedence(method->restrictions, method->restrictionCount, method->minRestrictions,
                                   method->maxRestrictions, const_cast<DEFMETHOD *>(*at)) > 0)
      ++at;
    placed.insert(at, method);
  }
  MethodOrder now;
  for (uint32_t i = 0; i < generic->methodCount; i++)
    if (generic->methods[i].system || generic->methods[i].prettyForm != nullptr) now.push_back(&generic->methods[i]);
  return placed == now;
}

// Looks for an order in which reading the methods back places each one
// where it stands now and gives no method written without an index the
// index of a method written later with one. Reading a method never moves
// those read before it, so the order is built a method at a time, each
// landing between the neighbours it has now. Methods are tried in index
// order, which is the order they were made in unless an index was written.
// The search gives up after a bounded number of tries.
class SavedOrderSearch
{
public:
  SavedOrderSearch(const DEFGENERIC *generic, const MethodOrder &methods) : remaining(methods)
  {
    std::stable_sort(remaining.begin(), remaining.end(),
                     [](const DEFMETHOD *a, const DEFMETHOD *b) { return a->index < b->index; });
    for (uint32_t i = 0; i < generic->methodCount; i++)
    {
      if (!generic->methods[i].system) continue;
      placed.push_back(&generic->methods[i]);
      taken.push_back(generic->methods[i].index);
      next = std::max(next, generic->methods[i].index + 1u);
    }
  }

  bool Find(MethodOrder &order)
  {
    if (remaining.empty()) return true;
    for (size_t i = 0; i < remaining.size(); i++)
    {
      if (++tries > TryLimit) return false;
      const DEFMETHOD *method = remaining[i];
      size_t at = Landing(method);
      if (!LandsInPlace(method, at) || !IndexFree(method, i)) continue;
      const unsigned savedNext = next;
      const unsigned index = TextNamesIndex(method->prettyForm) ? method->index : next;
      next = std::max(next, index + 1u);
      taken.push_back(index);
      placed.insert(placed.begin() + (std::ptrdiff_t)at, method);
      remaining.erase(remaining.begin() + (std::ptrdiff_t)i);
      order.push_back(method);
      if (Find(order)) return true;
      order.pop_back();
      remaining.insert(remaining.begin() + (std::ptrdiff_t)i, method);
      placed.erase(placed.begin() + (std::ptrdiff_t)at);
      taken.pop_back();
      next = savedNext;
    }
    return false;
  }

private:
  static constexpr unsigned TryLimit = 20000;

  // Where reading the method would put it among those read so far.
  size_t Landing(const DEFMETHOD *method) const
  {
    size_t at = 0;
    while (at < placed.size() &&
           CompareMethodPrecedence(method->restrictions, method->restrictionCount, method->minRestrictions,
                                   method->maxRestrictions, const_cast<DEFMETHOD *>(placed[at])) > 0)
      at++;
    return at;
  }

  bool LandsInPlace(const DEFMETHOD *method, size_t at) const
  {
    return (at == 0 || placed[at - 1] < method) && (at == placed.size() || method < placed[at]);
  }

  // A numbered method needs its index free; a method without one takes the
  // next index, which no method still to be written may name.
  bool IndexFree(const DEFMETHOD *method, size_t position) const
  {
    if (TextNamesIndex(method->prettyForm))
      return std::find(taken.begin(), taken.end(), method->index) == taken.end();
    for (size_t i = 0; i < remaining.size(); i++)
      if (i != position && TextNamesIndex(remaining[i]->prettyForm) && remaining[i]->index == next) return false;
    return true;
  }

  MethodOrder remaining;
  MethodOrder placed;
  std::vector<unsigned> taken;
  unsigned next = 1;
  unsigned tries = 0;
};

// The order in which a save writes a generic's methods: array order, unless
// reading them back in it would place them otherwise; then an order found by
// SavedOrderSearch, when there is one.
MethodOrder SavedMethodOrder(const DEFGENERIC *generic)
{
  MethodOrder arrayOrder;
  for (uint32_t i = 0; i < generic->methodCount; i++)
    if (generic->methods[i].prettyForm != nullptr) arrayOrder.push_back(&generic->methods[i]);
  MethodOrder written = NumberedFirstWhereNeeded(generic, arrayOrder);
  if (OrderKeepsPlaces(generic, written)) return written;
  MethodOrder found;
  return SavedOrderSearch(generic, arrayOrder).Find(found) ? found : written;
}

// Methods come after every other construct, so that what their bodies and
// queries name exists when they are read back. Their order is the one
// SavedMethodOrder gives.
void WriteDefmethods(const char *logicalName)
{
  PushCurrentModule();
  for (struct defmodule *module = NextModuleInSaveOrder(nullptr); module != nullptr;
       module = NextModuleInSaveOrder(module))
  {
    SetCurrentModule(module);
    for (void *each = NextDefgeneric(nullptr); each != nullptr; each = NextDefgeneric(each))
      for (const DEFMETHOD *method : SavedMethodOrder(AsGeneric(each)))
      {
        WriteLongText(logicalName, method->prettyForm);
        WriteToLogicalName(logicalName, "\n");
      }
  }
  PopCurrentModule();
}

// Keeps the methods at the positions the filter accepts, in their order, in
// a new array; the others must have been released already.
template <typename Keep> void CompactMethods(DEFGENERIC *generic, Keep keep)
{
  uint32_t kept = 0;
  for (uint32_t i = 0; i < generic->methodCount; i++)
    if (keep(generic->methods[i])) kept++;
  DEFMETHOD *array = NewMethodArray(kept);
  uint32_t next = 0;
  for (uint32_t i = 0; i < generic->methodCount; i++)
    if (keep(generic->methods[i])) array[next++] = generic->methods[i];
  FreeMethodArray(generic->methods, generic->methodCount);
  generic->methods = array;
  generic->methodCount = kept;
}

void ReportMethodNotFound(const char *commandName, DEFGENERIC *generic, unsigned index)
{
  WriteErrorHeader("GENRCFUN", 2, 0);
  WriteToLogicalName(LN_WERROR, "Unable to find method ");
  WriteToLogicalName(LN_WERROR, NameOfConstruct(generic));
  WriteToLogicalName(LN_WERROR, " #");
  WriteInteger(LN_WERROR, static_cast<int32_t>(index));
  WriteToLogicalName(LN_WERROR, " in function ");
  WriteToLogicalName(LN_WERROR, commandName);
  WriteToLogicalName(LN_WERROR, ".\n");
  FlagEvaluationError(1);
}

}  // namespace

namespace
{
uint32_t ArrayChanges = 0;
}  // namespace

uint32_t MethodArrayChanges(void)
{
  return ArrayChanges;
}

void NoteMethodArrayChange(void)
{
  ArrayChanges++;
}

DEFMETHOD *NewMethodArray(uint32_t count)
{
  NoteMethodArrayChange();
  if (count == 0) return nullptr;
  return static_cast<DEFMETHOD *>(GetPoolBlockLong(sizeof(DEFMETHOD) * count));
}

void FreeMethodArray(DEFMETHOD *methods, uint32_t count)
{
  NoteMethodArrayChange();
  if (methods != nullptr) ReturnPoolBlockLong(methods, sizeof(DEFMETHOD) * count);
}

// While a clear runs the records go away in any order, so counts are left.
void LowerDefgenericBusyCount(void *generic)
{
  if (!ClearInProgress) AsGeneric(generic)->busy--;
}

void RaiseDefgenericBusyCount(void *generic)
{
  AsGeneric(generic)->busy++;
}

void SetupDefgenericConstruct(void)
{
  CallRecord = {};
  CallRecord.flags = GENERIC_CALL | COMPLEXITY_FLAG;
  CallRecord.evaluate = GenericCallHandler;
  CallRecord.decrementBusyCount = LowerDefgenericBusyCount;
  CallRecord.incrementBusyCount = RaiseDefgenericBusyCount;
  RegisterPrimitiveType(&CallRecord, GENERIC_CALL);

  ItemIndex = AddModuleItemKind("defgeneric", NewDefgenericModuleHeader, DiscardDefgenericModuleHeader, nullptr,
                                nullptr, LookupDefgeneric);
  Kind = RegisterConstructKind("defgeneric", "defgenerics", ReadDefgenericConstruct, LookupDefgeneric,
                               ConstructNameSymbol, ConstructPrettyForm, ConstructModuleItemHeader, NextDefgeneric,
                               LinkNextConstruct, CanDeleteDefgeneric, DeleteDefgenericConstruct,
                               ReleaseDefgenericRecord);
  RegisterClearReadyFunction("defgeneric", DefgenericClearAllowed, 0);
  RegisterDefgenericBinaryItem();
  RegisterDefgenericCtoCItem();
  DeclarePortableConstruct("defgeneric", SYMBOL);
  // Methods are found, listed and deleted through their generic function.
  RegisterConstructKind("defmethod", "defmethods", ReadDefmethodConstruct, nullptr, nullptr, nullptr, nullptr,
                        nullptr, nullptr, nullptr, nullptr, nullptr);
  RegisterSaveFunction("defgeneric", WriteDefgenerics, 1000);
  RegisterSaveFunction("defmethod", WriteDefmethods, -1000);
  SetupGenericFunctionCommands();
}

struct constructKind *DefgenericConstructKind(void)
{
  return Kind;
}

int DefgenericModuleItemIndex(void)
{
  return ItemIndex;
}

void *LookupDefgeneric(const char *name)
{
  if (Kind == nullptr) return nullptr;
  return LookupConstructByName(name, Kind);
}

DEFGENERIC *LookupVisibleDefgeneric(const char *name)
{
  if (Kind == nullptr) return nullptr;
  return AsGeneric(ResolveConstructReference(Kind, name, 0));
}

DEFGENERIC *ResolveDefgenericName(const char *name)
{
  if (Kind == nullptr) return nullptr;
  return AsGeneric(ResolveConstructReference(Kind, name, 1));
}

void *NextDefgeneric(void *generic)
{
  return NextConstructInModule(generic, ItemIndex);
}

int32_t MethodPositionOfIndex(DEFGENERIC *generic, unsigned index)
{
  for (uint32_t i = 0; i < generic->methodCount; i++)
    if (generic->methods[i].index == index) return static_cast<int32_t>(i);
  return -1;
}

unsigned NextMethodIndex(DEFGENERIC *generic, unsigned index)
{
  if (index == 0) return generic->methodCount > 0 ? generic->methods[0].index : 0;
  int32_t position = MethodPositionOfIndex(generic, index);
  if (position == -1 || static_cast<uint32_t>(position) + 1 >= generic->methodCount) return 0;
  return generic->methods[position + 1].index;
}

int AnyMethodExecuting(DEFGENERIC *generic)
{
  for (uint32_t i = 0; i < generic->methodCount; i++)
    if (generic->methods[i].busy > 0) return 1;
  return 0;
}

int CanDeleteDefgeneric(void *generic)
{
  return !BinaryImageLoaded() && AsGeneric(generic)->busy == 0;
}

int CanDeleteMethod(DEFGENERIC *generic, unsigned index)
{
  if (BinaryImageLoaded()) return 0;
  int32_t position = MethodPositionOfIndex(generic, index);
  return position != -1 && !generic->methods[position].system && !AnyMethodExecuting(generic);
}

int DeleteDefgenericConstruct(void *generic)
{
  if (generic == nullptr)
  {
    int methods = DeleteAllExplicitMethods();
    int generics = DeleteAllDefgenerics();
    return methods && generics;
  }
  if (!CanDeleteDefgeneric(generic)) return 0;
  RemoveDefgeneric(AsGeneric(generic));
  return 1;
}

int DeleteAllExplicitMethods(void)
{
  if (BinaryImageLoaded()) return 0;
  int result = 1;
  for (void *each = NextDefgeneric(nullptr); each != nullptr; each = NextDefgeneric(each))
    if (!DropExplicitMethods(AsGeneric(each))) result = 0;
  return result;
}

int DeleteAllDefgenerics(void)
{
  if (BinaryImageLoaded()) return 0;
  // Every generic loses its explicit methods before any is tested, so
  // generics whose methods only call each other are no longer busy.
  for (void *each = NextDefgeneric(nullptr); each != nullptr; each = NextDefgeneric(each))
    DropExplicitMethods(AsGeneric(each));
  int result = 1;
  void *each = NextDefgeneric(nullptr);
  while (each != nullptr)
  {
    DEFGENERIC *generic = AsGeneric(each);
    each = NextDefgeneric(each);
    if (AnyMethodExecuting(generic) || generic->busy > 0)
    {
      ReportCannotDelete("generic function", NameOfConstruct(generic));
      result = 0;
    }
    else
      RemoveDefgeneric(generic);
  }
  return result;
}

int DropExplicitMethods(DEFGENERIC *generic)
{
  if (AnyMethodExecuting(generic)) return 0;
  for (uint32_t i = 0; i < generic->methodCount; i++)
    if (!generic->methods[i].system) ReleaseMethodContents(generic, &generic->methods[i]);
  CompactMethods(generic, [](const DEFMETHOD &method) { return method.system != 0; });
  return 1;
}

int DropMethodAt(DEFGENERIC *generic, int32_t position)
{
  DEFMETHOD *method = &generic->methods[position];
  if (method->system)
  {
    FlagEvaluationError(1);
    WriteErrorHeader("GENRCCOM", 4, 0);
    WriteToLogicalName(LN_WERROR, "Cannot remove implicit system function method for generic function ");
    WriteToLogicalName(LN_WERROR, NameOfConstruct(generic));
    WriteToLogicalName(LN_WERROR, ".\n");
    return 0;
  }
  ReleaseMethodContents(generic, method);
  CompactMethods(generic, [method](const DEFMETHOD &each) { return &each != method; });
  return 1;
}

int DeleteMethodByIndex(DEFGENERIC *generic, unsigned index)
{
  if (BinaryImageLoaded() || ConstructDeletionHeld())
  {
    WriteErrorHeader("PRNTUTIL", 4, 0);
    WriteToLogicalName(LN_WERROR, "Unable to delete method ");
    if (generic != nullptr)
    {
      WriteToLogicalName(LN_WERROR, NameOfConstruct(generic));
      WriteToLogicalName(LN_WERROR, " #");
      WriteInteger(LN_WERROR, static_cast<int32_t>(index));
    }
    else
      WriteToLogicalName(LN_WERROR, "*");
    WriteToLogicalName(LN_WERROR, ".\n");
    return 0;
  }
  if (generic == nullptr)
  {
    if (index == 0) return DeleteAllExplicitMethods();
    WriteErrorHeader("GENRCCOM", 3, 0);
    WriteToLogicalName(LN_WERROR, "A method index for deletion needs its generic function.\n");
    return 0;
  }
  if (AnyMethodExecuting(generic))
  {
    ReportGenericBusyWithMethod(generic);
    return 0;
  }
  if (index == 0) return DropExplicitMethods(generic);
  int32_t position = RequireMethodIndex("undefmethod", generic, index);
  if (position == -1) return 0;
  return DropMethodAt(generic, position);
}

void ReleaseMethodContents(DEFGENERIC *generic, DEFMETHOD *method)
{
  int32_t busy = generic->busy;
  if (method->actions != nullptr)
  {
    ReleaseExpressionAtoms(method->actions);
    FreePackedExpression(method->actions);
    method->actions = nullptr;
  }
  FreeText(method->prettyForm);
  method->prettyForm = nullptr;
  for (int32_t i = 0; i < method->restrictionCount; i++)
  {
    RESTRICTION *restriction = &method->restrictions[i];
    for (uint32_t j = 0; j < restriction->classCount; j++) LowerDefclassBusyCount(restriction->classes[j]);
    if (restriction->classes != nullptr)
      ReturnPoolBlockLong(restriction->classes, sizeof(DEFCLASS *) * restriction->classCount);
    if (restriction->query != nullptr)
    {
      ReleaseExpressionAtoms(restriction->query);
      FreePackedExpression(restriction->query);
    }
  }
  if (method->restrictions != nullptr)
    ReturnPoolBlockLong(method->restrictions, sizeof(RESTRICTION) * static_cast<size_t>(method->restrictionCount));
  method->restrictions = nullptr;
  method->restrictionCount = 0;
  generic->busy = busy;
}

void ReleaseDefgenericRecord(void *generic)
{
  if (generic == nullptr) return;
  DEFGENERIC *record = AsGeneric(generic);
  for (uint32_t i = 0; i < record->methodCount; i++) ReleaseMethodContents(record, &record->methods[i]);
  FreeMethodArray(record->methods, record->methodCount);
  record->methods = nullptr;
  record->methodCount = 0;
  ReleaseConstructHeader(&record->header);
  FreePoolRecord(defgenericStruct, record);
}

void RemoveDefgeneric(DEFGENERIC *generic)
{
  UnlinkConstructFromModule(&generic->header);
  ReleaseDefgenericRecord(generic);
}

DEFGENERIC *RequireDefgeneric(const char *commandName, const char *name)
{
  DEFGENERIC *generic = ResolveDefgenericName(name);
  if (generic != nullptr) return generic;
  WriteErrorHeader("GENRCFUN", 3, 0);
  WriteToLogicalName(LN_WERROR, "Unable to find generic function ");
  WriteToLogicalName(LN_WERROR, name);
  WriteToLogicalName(LN_WERROR, " in function ");
  WriteToLogicalName(LN_WERROR, commandName);
  WriteToLogicalName(LN_WERROR, ".\n");
  FlagEvaluationError(1);
  return nullptr;
}

int32_t RequireMethodIndex(const char *commandName, DEFGENERIC *generic, unsigned index)
{
  int32_t position = MethodPositionOfIndex(generic, index);
  if (position == -1) ReportMethodNotFound(commandName, generic, index);
  return position;
}

void ReportGenericBusyWithMethod(DEFGENERIC *generic)
{
  WriteErrorHeader("GENRCFUN", 1, 0);
  WriteToLogicalName(LN_WERROR, "Defgeneric ");
  WriteToLogicalName(LN_WERROR, NameOfConstruct(generic));
  WriteToLogicalName(LN_WERROR, " cannot be modified while one of its methods is executing.\n");
}

void DescribeMethod(char *buffer, size_t size, DEFMETHOD *method)
{
  if (size == 0) return;
  std::string text = method->system ? "SYS" : "";
  char number[16];
  std::snprintf(number, sizeof number, "%-2u ", static_cast<unsigned>(method->index));
  text += number;
  bool wildcard = method->maxRestrictions == -1;
  for (int32_t i = 0; i < method->restrictionCount; i++)
  {
    RESTRICTION *restriction = &method->restrictions[i];
    bool last = i == method->restrictionCount - 1;
    if (last && wildcard)
    {
      if (restriction->classCount == 0 && restriction->query == nullptr)
      {
        text += "$?";
        continue;
      }
      text += "($? ";
    }
    else
      text += "(";
    for (uint32_t j = 0; j < restriction->classCount; j++)
    {
      if (j > 0) text += " ";
      text += NameOfConstruct(restriction->classes[j]);
    }
    if (restriction->query != nullptr)
    {
      if (restriction->classCount > 0) text += " ";
      text += "<qry>";
    }
    text += ")";
    if (!last) text += " ";
  }
  size_t length = text.size() < size - 1 ? text.size() : size - 1;
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
}

void DescribeMethodByIndex(char *buffer, size_t size, DEFGENERIC *generic, unsigned index)
{
  int32_t position = MethodPositionOfIndex(generic, index);
  if (position == -1)
  {
    if (size > 0) buffer[0] = '\0';
    return;
  }
  DescribeMethod(buffer, size, &generic->methods[position]);
}

int DefgenericTraced(void *generic)
{
  return AsGeneric(generic)->trace;
}

void SetDefgenericTraced(int newState, void *generic)
{
  AsGeneric(generic)->trace = static_cast<short>(newState ? 1 : 0);
}

int MethodTraced(DEFGENERIC *generic, unsigned index)
{
  int32_t position = MethodPositionOfIndex(generic, index);
  return position == -1 ? 0 : generic->methods[position].trace;
}

void SetMethodTraced(DEFGENERIC *generic, unsigned index, int newState)
{
  int32_t position = MethodPositionOfIndex(generic, index);
  if (position != -1) generic->methods[position].trace = newState ? 1 : 0;
}

const char *MethodPrettyForm(DEFGENERIC *generic, unsigned index)
{
  int32_t position = MethodPositionOfIndex(generic, index);
  return position == -1 ? nullptr : generic->methods[position].prettyForm;
}

void WriteGenericName(const char *logicalName, DEFGENERIC *generic)
{
  struct defmodule *module = generic->header.moduleItem->theModule;
  if (module != QueryCurrentModule())
  {
    WriteToLogicalName(logicalName, NameOfDefmodule(module));
    WriteToLogicalName(logicalName, "::");
  }
  WriteToLogicalName(logicalName, NameOfConstruct(generic));
}

void PrintDefgenericNames(const char *logicalName, struct defmodule *module)
{
  PrintConstructNames(Kind, logicalName, module);
}

void CollectDefgenericNames(DATA_OBJECT *result, struct defmodule *module)
{
  CollectConstructNames(result, Kind, module);
}
