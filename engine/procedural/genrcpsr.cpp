// genrcpsr.cpp: the defgeneric and defmethod parsers and the precedence of
// methods. A generic's method array is kept most specific first: a method
// goes before the first method it is more specific than, and one that
// cannot be told apart from an existing method takes that method's place.
// A defmethod either changes one method or, after an error, nothing.
#include "genrcpsr.h"

#include <cstring>
#include <string>
#include <vector>

#include "bload.h"
#include "classcom.h"
#include "classfun.h"
#include "constrct.h"
#include "cstrccom.h"
#include "cstrcpsr.h"
#include "dffnxfun.h"
#include "expressn.h"
#include "exprnpsr.h"
#include "extnfunc.h"
#include "immthpsr.h"
#include "memalloc.h"
#include "moduldef.h"
#include "modulpsr.h"
#include "modulutl.h"
#include "object.h"
#include "pprint.h"
#include "prccode.h"
#include "prcdrpsr.h"
#include "prntutil.h"
#include "router.h"
#include "scanner.h"

namespace
{
// Writes the error header with this parser's module id, then the text as given, so callers supply
// the whole message including its newline.
void ReportParseError(int number, const char *text)
{
  WriteErrorHeader("GENRCPSR", number, 0);
  WriteToLogicalName(LN_WERROR, text);
}

// Builds a message around one or two method numbers. A null middle leaves out the second number,
// as for error 17; with both, error 2 reads "New method #3 would be indistinguishable from method
// #1."
void ReportIndexedError(int number, const char *before, int32_t first, const char *middle, int32_t second,
                        const char *after)
{
  WriteErrorHeader("GENRCPSR", number, 0);
  WriteToLogicalName(LN_WERROR, before);
  WriteInteger(LN_WERROR, first);
  if (middle != nullptr)
  {
    WriteToLogicalName(LN_WERROR, middle);
    WriteInteger(LN_WERROR, second);
  }
  WriteToLogicalName(LN_WERROR, after);
}

// Passes a null middle text, so the 0 given as second number is not printed.
void ReportSystemMethodReplaced(unsigned index)
{
  ReportIndexedError(17, "Cannot replace the implicit system method #", static_cast<int32_t>(index), nullptr, 0,
                     ".\n");
}

// One parameter as the parser reads it: its name and a restriction whose
// classes are a pool array of their count and whose query is a tree.
struct ParsedParameter
{
  // Compared by pointer when duplicates are looked for, which is enough because symbols are
  // interned.
  SYMBOL_HN *name;
  bool wildcard;
  RESTRICTION restriction;
};

// The parameters of the method being read; whatever is still held is
// freed when the parse ends.
struct ParameterList
{
  // Holds the parameters in the order written. Their restrictions own class arrays and query trees
  // until Restrictions() moves them out.
  std::vector<ParsedParameter> items;
  // Empty until Restrictions() fills it; from then on it owns what the items held, and the items'
  // restrictions are null.
  std::vector<RESTRICTION> restrictions;
  // Built on demand by NameChain() and owned here, so code that is handed the chain must not free
  // it.
  struct expr *names = nullptr;

  // Runs on success as well as on error. Each class array and query sits in just one of the two
  // vectors, so nothing is freed twice, and arrays that InstallMethod took over have been set to
  // null there and are passed over.
  ~ParameterList()
  {
    for (ParsedParameter &parameter : items) FreeParameterRestrictions(&parameter.restriction, 1);
    for (RESTRICTION &restriction : restrictions) FreeParameterRestrictions(&restriction, 1);
    FreeExpressionTree(names);
  }

  bool HasName(SYMBOL_HN *name) const
  {
    for (const ParsedParameter &parameter : items)
      if (parameter.name == name) return true;
    return false;
  }

  // Looking at the last item is enough, because ReadMethodParameters refuses a parameter after a
  // wildcard.
  bool HasWildcard() const { return !items.empty() && items.back().wildcard; }

  SYMBOL_HN *WildcardName() const { return HasWildcard() ? items.back().name : nullptr; }

  int32_t Count() const { return static_cast<int32_t>(items.size()); }

  // The parameter names as the procedure machinery resolves them.
  struct expr *NameChain()
  {
    // The chain is made once and shared by the queries and the body. It must not be asked for
    // before the parameter list is complete, since later parameters would be missing from it. With
    // no parameters the result is null.
    if (names != nullptr) return names;
    struct expr *last = nullptr;
    for (const ParsedParameter &parameter : items)
    {
      struct expr *node = NewExpressionNode(parameter.wildcard ? MF_VARIABLE : SF_VARIABLE, parameter.name);
      if (last == nullptr) names = node;
      else last->nextArg = node;
      last = node;
    }
    return names;
  }

  // The restrictions in order, moved into one array for the precedence
  // functions.
  RESTRICTION *Restrictions()
  {
    // The move happens on the first call; later calls return the same array. Clearing each source
    // keeps a single owner for its class array and query. With no parameters the array is empty
    // and must be used with a count of 0.
    if (restrictions.empty())
      for (ParsedParameter &parameter : items)
      {
        restrictions.push_back(parameter.restriction);
        parameter.restriction = RESTRICTION{nullptr, nullptr, 0};
      }
    return restrictions.data();
  }
};

// The heading replaced the token after the name by one piece of text; each
// later token is its own piece after a new line.
void TakeBackToken(bool fromHeading)
{
  UndoPrettyPrintAppend();
  if (!fromHeading) UndoPrettyPrintAppend();
}

// Reads the name, then an optional index and an optional comment string, and leaves in the token
// whatever follows, which the caller expects to be the "(" of the parameters. An index of 0 means
// none was written. Returns null after an error has been reported.
SYMBOL_HN *ReadMethodHeading(const char *logicalName, struct scanToken *token, unsigned *index)
{
  *index = 0;
  SYMBOL_HN *name = ParseConstructHeading(logicalName, token, "defmethod", nullptr, nullptr, "&", 1, 0, 1);
  if (name == nullptr) return nullptr;
  bool fromHeading = true;
  if (token->type == INTEGER)
  {
    // The index is put back on the line of the name: the layout before it is taken back, and a
    // space and the number take its place.
    TakeBackToken(fromHeading);
    AppendPrettyPrintText(" ");
    AppendPrettyPrintText(token->printForm);
    auto value = static_cast<int16_t>(ValueToLong(token->value));
    // 0 is refused because the rest of the parser uses it for "no index given".
    if (value < 1)
    {
      ReportParseError(6, "Method index out of range.\n");
      return nullptr;
    }
    *index = static_cast<unsigned>(value);
    PrettyPrintNewLine();
    ScanToken(logicalName, token);
    // From here on the current token was scanned after a new line, so a comment string that
    // follows has two pieces to take back instead of one.
    fromHeading = false;
  }
  // The comment string is kept just as part of the pretty form; it is not handed on to the caller.
  if (token->type == STRING)
  {
    TakeBackToken(fromHeading);
    AppendPrettyPrintText(" ");
    AppendPrettyPrintText(token->printForm);
    PrettyPrintNewLine();
    ScanToken(logicalName, token);
  }
  return name;
}

// A class named in a restriction, or null after reporting why it is not
// acceptable beside the classes already read.
DEFCLASS *RestrictionClass(const char *name, const std::vector<DEFCLASS *> &classes)
{
  // Class names are looked up as seen from the current module, so a name with a module specifier
  // is refused before the lookup.
  if (ScopeSeparatorPosition(name) != 0)
  {
    ReportBadModuleSpecifier();
    return nullptr;
  }
  DEFCLASS *cls = LookupVisibleDefclass(name);
  if (cls == nullptr)
  {
    ReportParseError(14, "Unknown class in method.\n");
    return nullptr;
  }
  for (DEFCLASS *earlier : classes)
  {
    if (earlier == cls)
    {
      ReportParseError(11, "Duplicate classes not allowed in parameter restriction.\n");
      return nullptr;
    }
    // Two classes on one inheritance path are refused in either order. With INTEGER and NUMBER in
    // one restriction, INTEGER is the one reported as redundant, since NUMBER already accepts it.
    DEFCLASS *subclass = InheritsFromClass(cls, earlier) ? cls : InheritsFromClass(earlier, cls) ? earlier : nullptr;
    if (subclass != nullptr)
    {
      WriteErrorHeader("GENRCPSR", 15, 0);
      WriteToLogicalName(LN_WERROR, NameOfConstruct(subclass));
      WriteToLogicalName(LN_WERROR, " class is redundant.\n");
      return nullptr;
    }
  }
  return cls;
}

// The classes and query after the variable of "(?x ...)", up to ")".
bool ReadParameterRestriction(const char *logicalName, RESTRICTION *restriction)
{
  std::vector<DEFCLASS *> classes;
  struct expr *query = nullptr;
  // Used on the error paths where a query may already be held. The class list needs no such care,
  // as it only points at existing classes.
  auto fail = [&]() {
    FreeExpressionTree(query);
    return false;
  };
  struct scanToken token;
  for (;;)
  {
    ScanToken(logicalName, &token);
    if (token.type == RIGHT_PAREN)
    {
      // Each element read was followed by a space, so the ")" and that space are taken back and
      // ")" is set directly after the last element.
      UndoPrettyPrintAppend();
      UndoPrettyPrintAppend();
      AppendPrettyPrintText(")");
      // "(?x)" restricts nothing and is refused; an unrestricted parameter is written without
      // parentheses.
      if (classes.empty() && query == nullptr)
      {
        ReportParseError(13, "Expected a valid class name or query.\n");
        return false;
      }
      break;
    }
    // Tested after the check for ")", so a query may end the restriction, but a class or a second
    // query after it is an error.
    if (query != nullptr)
    {
      ReportParseError(10, "Query must be last in parameter restriction.\n");
      return fail();
    }
    if (token.type == SYMBOL)
    {
      DEFCLASS *cls = RestrictionClass(ValueToString(token.value), classes);
      if (cls == nullptr) return fail();
      classes.push_back(cls);
    }
    else if (token.type == LEFT_PAREN)
    {
      query = ParseCallAfterParen(logicalName);
      if (query == nullptr) return false;
      // A bind inside the query leaves its name in the parser's list. The list is flushed before
      // failing so that the name does not leak into the next construct parsed.
      if (!BindNameListEmpty())
      {
        FlushBindNameList();
        ReportParseError(12, "Binds are not allowed in query expressions.\n");
        return fail();
      }
    }
    else if (token.type == GLOBAL_VARIABLE)
      query = NewExpressionNode(GLOBAL_VARIABLE, token.value);
    else
    {
      ReportParseError(13, "Expected a valid class name or query.\n");
      return fail();
    }
    AppendPrettyPrintText(" ");
  }

  // The query is still a plain tree here, with parameter variables unresolved;
  // ReadDefmethodConstruct resolves it once all parameter names are known.
  restriction->query = query;
  restriction->classCount = static_cast<uint32_t>(classes.size());
  restriction->classes = nullptr;
  if (!classes.empty())
  {
    // The block has exactly the size that FreeParameterRestrictions later works out from
    // classCount, so the two have to stay in step.
    restriction->classes = static_cast<DEFCLASS **>(GetPoolBlockLong(sizeof(DEFCLASS *) * classes.size()));
    std::memcpy(restriction->classes, classes.data(), sizeof(DEFCLASS *) * classes.size());
  }
  return true;
}

// Reads parameters up to the closing ")", each either a bare variable or "(variable restriction)".
// On failure the parameters already read stay in the list, whose destructor frees them. An empty
// "()" is accepted and gives a method without parameters.
bool ReadMethodParameters(const char *logicalName, struct scanToken *token, ParameterList &parameters)
{
  if (token->type != LEFT_PAREN)
  {
    ReportParseError(7, "Expected a '(' to begin method parameter restrictions.\n");
    return false;
  }
  for (;;)
  {
    ScanToken(logicalName, token);
    if (token->type == RIGHT_PAREN)
    {
      // After at least one parameter the text ends with a new line and ")"; both are replaced by a
      // ")" on the last parameter's line. For "()" there is no new line to remove.
      if (!parameters.items.empty())
      {
        UndoPrettyPrintAppend();
        UndoPrettyPrintAppend();
        AppendPrettyPrintText(")");
      }
      return true;
    }
    // Checked once another token has proved not to be ")", so a wildcard in last place passes and
    // anything after it fails.
    if (parameters.HasWildcard())
    {
      WriteErrorHeader("PRCCODE", 8, 0);
      WriteToLogicalName(LN_WERROR, "No parameters allowed after wildcard parameter.\n");
      return false;
    }
    bool restricted = token->type == LEFT_PAREN;
    if (restricted) ScanToken(logicalName, token);
    if (token->type != SF_VARIABLE && token->type != MF_VARIABLE)
    {
      if (restricted) ReportParseError(8, "Expected a variable for a restricted parameter.\n");
      else ReportParseError(9, "Expected a variable or '(' for a parameter.\n");
      return false;
    }
    auto *name = static_cast<SYMBOL_HN *>(token->value);
    if (parameters.HasName(name))
    {
      WriteErrorHeader("PRCCODE", 7, 0);
      WriteToLogicalName(LN_WERROR, "Duplicate parameter names not allowed.\n");
      return false;
    }
    ParsedParameter parameter{name, token->type == MF_VARIABLE, RESTRICTION{nullptr, nullptr, 0}};
    if (restricted)
    {
      AppendPrettyPrintText(" ");
      if (!ReadParameterRestriction(logicalName, &parameter.restriction)) return false;
    }
    // The list takes over the class array and query by plain copy; the local record has no
    // destructor, so they keep one owner.
    parameters.items.push_back(parameter);
    PrettyPrintNewLine();
  }
}

// Each ?current-argument of a query, at any depth, becomes the call that
// yields the argument under test.
void RewriteCurrentArgument(struct expr *chain, SYMBOL_HN *currentArgument, struct FunctionDefinition *accessor)
{
  for (struct expr *node = chain; node != nullptr; node = node->nextArg)
  {
    if (node->type == SF_VARIABLE && node->value == currentArgument)
    {
      node->type = FUNCTION_CALL;
      node->value = accessor;
    }
    else
      RewriteCurrentArgument(node->argList, currentArgument, accessor);
  }
}

// Gives a generic made by a defmethod a pretty form of its own. For area in module MAIN it is
// "(defgeneric MAIN::area)" and a newline. The pool block is the text's length plus one.
char *ImpliedDefgenericText(DEFGENERIC *generic)
{
  std::string text = std::string("(defgeneric ") + NameOfDefmodule(QueryCurrentModule()) + "::" +
                     NameOfConstruct(generic) + ")\n";
  auto *copy = static_cast<char *>(GetPoolBlockLong(text.size() + 1));
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

}  // namespace

// Frees the contents but not the restriction array itself, and resets each entry, so a second call
// on the same entries finds nothing to free. The queries must be trees; the flattened queries of
// an installed method do not belong here.
void FreeParameterRestrictions(RESTRICTION *restrictions, int32_t count)
{
  for (int32_t i = 0; i < count; i++)
  {
    RESTRICTION *restriction = &restrictions[i];
    if (restriction->classes != nullptr)
      ReturnPoolBlockLong(restriction->classes, sizeof(DEFCLASS *) * restriction->classCount);
    FreeExpressionTree(restriction->query);
    *restriction = RESTRICTION{nullptr, nullptr, 0};
  }
}

// The checks shared by defgeneric and defmethod. Returns 1 if the name may be used, or 0 after
// reporting the first conflict found: a construct kind, a visible deffunction, a generic with a
// method running, or a system function that does not allow overloading.
int CheckDefgenericName(const char *name)
{
  if (LookupConstructKind(name) != nullptr)
  {
    ReportParseError(3, "Defgenerics are not allowed to replace constructs.\n");
    return 0;
  }
  DEFFUNCTION *deffunction = LookupVisibleDeffunction(name);
  if (deffunction != nullptr)
  {
    struct defmodule *module = deffunction->header.moduleItem->theModule;
    // The visible deffunction may be the current module's own or an imported one; the second case
    // names the module it comes from.
    if (module == QueryCurrentModule())
      ReportParseError(5, "Defgenerics are not allowed to replace deffunctions.\n");
    else
    {
      WriteErrorHeader("GENRCPSR", 4, 0);
      WriteToLogicalName(LN_WERROR, "Deffunction ");
      WriteToLogicalName(LN_WERROR, name);
      WriteToLogicalName(LN_WERROR, " imported from module ");
      WriteToLogicalName(LN_WERROR, NameOfDefmodule(module));
      WriteToLogicalName(LN_WERROR, " conflicts with this defgeneric.\n");
    }
    return 0;
  }
  auto *generic = static_cast<DEFGENERIC *>(LookupDefgeneric(name));
  // Parsing may free a method's actions or rebuild the method array, which a running method is
  // still using, so the generic cannot be changed until its methods have finished.
  if (generic != nullptr && AnyMethodExecuting(generic))
  {
    ReportGenericBusyWithMethod(generic);
    return 0;
  }
  struct FunctionDefinition *function = LookupFunction(name);
  if (function != nullptr && !function->overloadable)
  {
    WriteErrorHeader("GENRCPSR", 16, 0);
    WriteToLogicalName(LN_WERROR, "The system function ");
    WriteToLogicalName(LN_WERROR, name);
    WriteToLogicalName(LN_WERROR, " cannot be overloaded.\n");
    return 0;
  }
  return 1;
}

// Makes a record with no methods that is not yet linked to a module. Numbering starts at 1,
// because index 0 stands for "none" elsewhere.
DEFGENERIC *MakeDefgenericRecord(SYMBOL_HN *name)
{
  DEFGENERIC *generic = NewPoolRecord(defgenericStruct);
  PrepareConstructHeader("defgeneric", &generic->header, name);
  generic->busy = 0;
  generic->trace = GenericsWatched;
  generic->methods = nullptr;
  generic->methodCount = 0;
  generic->nextMethodIndex = 1;
  return generic;
}

// Finds the generic in the current module or makes it, and in both cases puts it last in the
// module's list. An existing generic keeps its methods and indexes. The created flag tells the
// caller whether it may remove the generic again after a failure.
DEFGENERIC *InstallDefgeneric(SYMBOL_HN *name, int *created)
{
  auto *generic = static_cast<DEFGENERIC *>(LookupDefgeneric(ValueToString(name)));
  if (generic != nullptr)
  {
    *created = 0;
    UnlinkConstructFromModule(&generic->header);
  }
  else
  {
    *created = 1;
    generic = MakeDefgenericRecord(name);
    // Only a new record takes a hold on the name; a generic that already exists took its own when
    // it was made.
    RetainAtom(SYMBOL, name);
    AttachSystemMethods(generic);
  }
  AppendConstructToModule(&generic->header);
  return generic;
}

// Returns 1 after an error and 0 on success. Every check, the closing ")" included, comes before
// InstallDefgeneric, so a faulty defgeneric leaves the module's list as it was.
int ReadDefgenericConstruct(const char *logicalName)
{
  SetPrettyPrintSaving(1);
  ClearPrettyPrintText();
  AppendPrettyPrintText("(defgeneric ");
  SetPrettyPrintIndent(3);
  if (BinaryImageLoaded())
  {
    PrintBinaryLoadInEffectError("defgeneric");
    return 1;
  }
  struct scanToken token;
  SYMBOL_HN *name = ParseConstructHeading(logicalName, &token, "defgeneric", LookupDefgeneric, nullptr, "^", 1, 1, 1);
  if (name == nullptr || !CheckDefgenericName(ValueToString(name))) return 1;
  // A new generic must not be seen from a module that holds a deffunction
  // of its name.
  if (LookupDefgeneric(ValueToString(name)) == nullptr &&
      DetectCrossKindConflict("defgeneric", QueryCurrentModule(), ValueToString(name), "deffunction"))
  {
    ReportImportExportConflict("defgeneric", ValueToString(name), nullptr, nullptr);
    return 1;
  }
  if (token.type != RIGHT_PAREN)
  {
    ReportParseError(1, "Expected ')' to complete defgeneric.\n");
    return 1;
  }
  AppendPrettyPrintText("\n");
  int created;
  DEFGENERIC *generic = InstallDefgeneric(name, &created);
  // For an existing generic this replaces the old text, for instance the implied one from an
  // earlier defmethod. With memory conservation on, no text is kept.
  ReplaceConstructPrettyForm(&generic->header, GetMemoryConservation() ? nullptr : DuplicatePrettyPrintText());
  return 0;
}

// Returns 1 after an error and 0 on success. The order is: heading, generic, parameters, queries,
// place of the method, body, installation. The place is found before the body is read, so a method
// that cannot be accepted is refused early.
int ReadDefmethodConstruct(const char *logicalName)
{
  SetPrettyPrintSaving(1);
  ClearPrettyPrintText();
  SetPrettyPrintIndent(3);
  AppendPrettyPrintText("(defmethod ");
  if (BinaryImageLoaded())
  {
    PrintBinaryLoadInEffectError("defmethod");
    return 1;
  }

  struct scanToken token;
  unsigned index;
  SYMBOL_HN *name = ReadMethodHeading(logicalName, &token, &index);
  if (name == nullptr || !CheckDefgenericName(ValueToString(name))) return 1;
  // A method for a name this module has no generic of makes a new generic
  // here, which must not make the name ambiguous where it is imported, nor
  // be seen from a module that holds a deffunction of the name.
  if (LookupDefgeneric(ValueToString(name)) == nullptr &&
      (DetectImportExportConflict("defgeneric", QueryCurrentModule(), ValueToString(name)) ||
       DetectCrossKindConflict("defgeneric", QueryCurrentModule(), ValueToString(name), "deffunction")))
  {
    ReportImportExportConflict("defmethod", ValueToString(name), nullptr, nullptr);
    return 1;
  }

  int created;
  // The generic has to exist before the body is parsed, so that a body calling its own generic can
  // find it.
  DEFGENERIC *generic = InstallDefgeneric(name, &created);
  if (created) ReplaceConstructPrettyForm(&generic->header, ImpliedDefgenericText(generic));
  // A generic made for this method alone goes again with it.
  auto fail = [&]() {
    if (created && generic->busy == 0) RemoveDefgeneric(generic);
    return 1;
  };

  ParameterList parameters;
  RaisePrettyPrintIndent(1);
  bool read = ReadMethodParameters(logicalName, &token, parameters);
  LowerPrettyPrintIndent(1);
  if (!read) return fail();

  PrettyPrintNewLine();
  SYMBOL_HN *currentArgument = InternSymbol("current-argument");
  struct FunctionDefinition *accessor = LookupFunction("(gnrc-current-arg)");
  struct expr *names = parameters.NameChain();
  SYMBOL_HN *wildcard = parameters.WildcardName();
  for (ParsedParameter &parameter : parameters.items)
  {
    if (parameter.restriction.query == nullptr) continue;
    // The rewrite has to come before the variables are resolved, since current-argument is not in
    // the chain of parameter names. The whole chain is passed, so a query may name parameters
    // before or after its own.
    RewriteCurrentArgument(parameter.restriction.query, currentArgument, accessor);
    if (ResolveBodyVariables("method", parameter.restriction.query, names, wildcard, nullptr, nullptr))
      return fail();
  }

  int32_t count = parameters.Count();
  int hasWildcard = parameters.HasWildcard() ? 1 : 0;
  // From here the restrictions belong to the second vector, and the loop over the items' queries
  // above must not be run again.
  RESTRICTION *restrictions = parameters.Restrictions();
  int32_t position;
  DEFMETHOD *existing;
  bool isNew;
  // The place of the new method, and whether it may take it.
  auto locate = [&]() {
    // With no indistinguishable method, a given index may still name a method in use, which is
    // then redefined with the new restrictions and moved. With one, a given index has to be that
    // method's own: "#3" with the restrictions of method 1 is refused.
    existing = LocateMethodSlot(generic, restrictions, count, hasWildcard, &position);
    if (existing == nullptr)
    {
      int32_t indexed = index != 0 ? MethodPositionOfIndex(generic, index) : -1;
      if (indexed != -1 && generic->methods[indexed].system)
      {
        ReportSystemMethodReplaced(index);
        return false;
      }
    }
    else if (existing->system)
    {
      ReportSystemMethodReplaced(existing->index);
      return false;
    }
    else if (index != 0 && existing->index != index)
    {
      ReportIndexedError(2, "New method #", static_cast<int32_t>(index), " would be indistinguishable from method #",
                         existing->index, ".\n");
      return false;
    }
    // Serves just the message at the end: the method is new if it neither matches an existing one
    // nor takes over an index in use.
    isNew = existing == nullptr && (index == 0 || MethodPositionOfIndex(generic, index) == -1);
    return true;
  };
  if (!locate()) return fail();

  // Permits return calls while the body is parsed and is cleared right after, whatever the
  // outcome, so that it does not stay on for later constructs.
  ReturnAllowed = 1;
  int localCount = 0;
  uint32_t changes = MethodArrayChanges();
  struct expr *actions =
      ParseProcedureBody("method", logicalName, &token, names, wildcard, nullptr, nullptr, &localCount, nullptr);
  ReturnAllowed = 0;
  // A body that parsed well but did not stop at ")" is dropped here, then handled by the same null
  // check as a body that failed to parse.
  if (actions != nullptr && token.type != RIGHT_PAREN)
  {
    ReportSyntaxError("defmethod");
    FreePackedExpression(actions);
    actions = nullptr;
  }
  if (actions == nullptr) return fail();
  // A fuzzy modifier run while the body was read may have built methods: the
  // place is found again in the array as it now is.
  if (MethodArrayChanges() != changes && !locate())
  {
    FreePackedExpression(actions);
    return fail();
  }

  UndoPrettyPrintAppend();
  UndoPrettyPrintAppend();
  AppendPrettyPrintText(token.printForm);
  AppendPrettyPrintText("\n");
  char *prettyForm = GetMemoryConservation() ? nullptr : DuplicatePrettyPrintText();
  // The method takes over the actions, the pretty form and, as classes are not to be copied, the
  // class arrays. The query trees stay with the parameter list, which frees them on return.
  DEFMETHOD *method = InstallMethod(generic, existing, position, index, restrictions, count, localCount, hasWildcard,
                                    actions, prettyForm, 0);
  if (EchoWhileLoading() && CompilationsWatched())
  {
    WriteToLogicalName(LN_WDIALOG, "   Method #");
    WriteInteger(LN_WDIALOG, method->index);
    WriteToLogicalName(LN_WDIALOG, isNew ? " defined.\n" : " redefined.\n");
  }
  return 0;
}

// Returns the indistinguishable method with position -1, or null with the position where a new one
// belongs. A method that outranks none of the others gets the position methodCount, at the end.
DEFMETHOD *LocateMethodSlot(DEFGENERIC *generic, RESTRICTION *parameters, int32_t count, int wildcard,
                            int32_t *position)
{
  // The wildcard may match nothing, so it does not count towards the minimum: (?x $?rest) has
  // count 2, minimum 1 and maximum -1.
  int32_t minimum = wildcard ? count - 1 : count;
  int32_t maximum = wildcard ? -1 : count;
  uint32_t i = 0;
  for (; i < generic->methodCount; i++)
  {
    int order = CompareMethodPrecedence(parameters, count, minimum, maximum, &generic->methods[i]);
    if (order == 0)
    {
      *position = -1;
      return &generic->methods[i];
    }
    // Stops at the first method the new one outranks. A result of 1 goes on, so an equal method
    // further down is still found after one whose queries merely differ.
    if (order < 0) break;
  }
  *position = static_cast<int32_t>(i);
  return nullptr;
}

// Returns -1 if the new method goes before the existing one, 1 if after it, and 0 if the two
// cannot be told apart. The first parameter from the left that decides settles the order; the
// parameter counts matter only when the shared ones are equal.
int CompareMethodPrecedence(RESTRICTION *parameters, int32_t count, int32_t minimum, int32_t maximum,
                            DEFMETHOD *existing)
{
  bool newWildcard = maximum == -1;
  bool oldWildcard = existing->maxRestrictions == -1;
  int32_t oldCount = existing->restrictionCount;
  bool queriesDiffer = false;
  for (int32_t p = 0; p < count && p < oldCount; p++)
  {
    // A wildcard ranks below an ordinary parameter in the same place whatever their classes: a new
    // ($?x) against an existing (?a) gives 1 at p = 0.
    if (p == count - 1 && newWildcard && !oldWildcard) return 1;
    if (p == oldCount - 1 && oldWildcard && !newWildcard) return -1;
    int order = CompareClassLists(&parameters[p], &existing->restrictions[p]);
    if (order != 0) return order;
    struct expr *newQuery = parameters[p].query;
    struct expr *oldQuery = existing->restrictions[p].query;
    if (newQuery == nullptr && oldQuery != nullptr) return 1;
    if (newQuery != nullptr && oldQuery == nullptr) return -1;
    // Differing queries give no order by themselves, so later parameters may still decide. If none
    // does, the new method goes after the existing one instead of replacing it.
    if (newQuery != nullptr && !ExpressionsEqual(newQuery, oldQuery)) queriesDiffer = true;
  }
  if (count == oldCount) return queriesDiffer ? 1 : 0;
  // More required arguments are more specific: (?x ?y) with minimum 2 goes before (?x) with
  // minimum 1.
  if (minimum > existing->minRestrictions) return -1;
  if (minimum < existing->minRestrictions) return 1;
  // Equal minimums with different counts mean that exactly one of the two has a wildcard, and that
  // one goes last: (?x) comes before (?x $?y).
  return newWildcard ? 1 : -1;
}

// Uses the same -1, 0 and 1 as the method comparison. No classes means any class, so an empty list
// ranks below one that names classes.
int CompareClassLists(RESTRICTION *created, RESTRICTION *existing)
{
  if (created->classCount == 0 && existing->classCount == 0) return 0;
  if (created->classCount == 0) return 1;
  if (existing->classCount == 0) return -1;
  bool differ = false;
  uint32_t shorter = created->classCount < existing->classCount ? created->classCount : existing->classCount;
  for (uint32_t i = 0; i < shorter; i++)
  {
    DEFCLASS *mine = created->classes[i];
    DEFCLASS *theirs = existing->classes[i];
    if (mine == theirs) continue;
    differ = true;
    // The first pair related by inheritance decides: INTEGER against NUMBER gives -1. Unrelated
    // pairs are only noted, and the comparison moves on.
    if (InheritsFromClass(mine, theirs)) return -1;
    if (InheritsFromClass(theirs, mine)) return 1;
  }
  // With no related pair the shorter list is taken as more specific: (INTEGER) goes before
  // (INTEGER SYMBOL). Lists of equal length that differ, such as (STRING) and (SYMBOL), give 1, so
  // the existing method keeps its precedence.
  if (created->classCount < existing->classCount) return -1;
  if (created->classCount > existing->classCount) return 1;
  return differ ? 1 : 0;
}

// Makes room for one more method and returns the cleared slot. The position must lie between 0 and
// methodCount. Pointers into the old array are invalid afterwards.
DEFMETHOD *OpenMethodSlot(DEFGENERIC *generic, int32_t position, unsigned index)
{
  // The counter only grows, so every index in use lies below it until it
  // wraps after 65535; from then on 0 and the indices still in use are
  // passed over, so that no two methods share an index.
  if (index == 0)
    while (generic->nextMethodIndex == 0 || MethodPositionOfIndex(generic, generic->nextMethodIndex) != -1)
      generic->nextMethodIndex++;
  DEFMETHOD *array = NewMethodArray(generic->methodCount + 1);
  auto at = static_cast<uint32_t>(position);
  // The records are copied with the pointers they hold, so restrictions, actions and texts move to
  // the new array and only the old array itself is freed.
  for (uint32_t i = 0; i < at; i++) array[i] = generic->methods[i];
  for (uint32_t i = at; i < generic->methodCount; i++) array[i + 1] = generic->methods[i];
  FreeMethodArray(generic->methods, generic->methodCount);
  generic->methods = array;
  generic->methodCount++;

  // A given index pushes the counter past itself: with the counter at 3, index 7 sets it to 8. A
  // lower index leaves it alone.
  if (index == 0) index = generic->nextMethodIndex++;
  else if (index >= generic->nextMethodIndex) generic->nextMethodIndex = static_cast<unsigned short>(index + 1);
  DEFMETHOD *slot = &array[at];
  slot->index = static_cast<unsigned short>(index);
  slot->busy = 0;
  slot->restrictionCount = 0;
  slot->minRestrictions = 0;
  slot->maxRestrictions = 0;
  slot->localVarCount = 0;
  slot->system = 0;
  slot->trace = MethodsWatched ? 1 : 0;
  slot->restrictions = nullptr;
  slot->actions = nullptr;
  slot->prettyForm = nullptr;
  return slot;
}

// Puts a method in place in one of three ways: new actions for an indistinguishable method, a move
// for a method redefined by index, or a fresh slot. Position and existing must come from
// LocateMethodSlot on the array as it now stands. Returns the method's place in the array, valid
// until the array next changes.
DEFMETHOD *InstallMethod(DEFGENERIC *generic, DEFMETHOD *existing, int32_t position, unsigned index,
                         RESTRICTION *parameters, int32_t count, int32_t localCount, int wildcard,
                         struct expr *actions, char *prettyForm, int copyClasses)
{
  // Releasing and retaining actions that call this same generic can change its busy count. Putting
  // back the saved value keeps such calls out of the count, which is meant for calls from other
  // constructs.
  int32_t busy = generic->busy;
  NoteMethodArrayChange();
  DEFMETHOD *method = existing;
  if (method == nullptr)
  {
    int32_t old = index != 0 ? MethodPositionOfIndex(generic, index) : -1;
    if (old == -1)
      method = OpenMethodSlot(generic, position, index);
    else
    {
      // The method of that index moves to the place its new restrictions
      // earn, keeping its index and watch state.
      DEFMETHOD replaced = generic->methods[old];
      ReleaseMethodContents(generic, &replaced);
      // The position was found with the old method still in the array. If that one lies before it,
      // taking it out moves the target down by one: with old 1 and position 3 in A B C D, C slides
      // to 1 and B lands at 2, still ahead of D.
      if (old < position)
      {
        position--;
        for (int32_t i = old; i < position; i++) generic->methods[i] = generic->methods[i + 1];
      }
      else
        for (int32_t i = old; i > position; i--) generic->methods[i] = generic->methods[i - 1];
      method = &generic->methods[position];
      *method = replaced;
      method->busy = 0;
    }
  }
  else
  {
    // The old restrictions equal the new ones, so they stay, as do index and watch state; only the
    // actions, the text and the local variable count are replaced.
    if (method->actions != nullptr)
    {
      ReleaseExpressionAtoms(method->actions);
      FreePackedExpression(method->actions);
    }
    if (method->prettyForm != nullptr) ReturnPoolBlockLong(method->prettyForm, std::strlen(method->prettyForm) + 1);
    method->actions = nullptr;
    method->prettyForm = nullptr;
  }

  method->system = 0;
  RetainExpressionAtoms(actions);
  method->actions = actions;
  method->prettyForm = prettyForm;
  method->localVarCount = localCount;
  // Returns before the restrictions are touched, so the caller still owns the ones it passed in
  // and has to free them.
  if (existing != nullptr)
  {
    generic->busy = busy;
    return method;
  }

  method->restrictionCount = count;
  method->minRestrictions = wildcard ? count - 1 : count;
  method->maxRestrictions = wildcard ? -1 : count;
  method->restrictions =
      count > 0 ? static_cast<RESTRICTION *>(GetPoolBlockLong(sizeof(RESTRICTION) * static_cast<size_t>(count)))
                : nullptr;
  for (int32_t i = 0; i < count; i++)
  {
    RESTRICTION *source = &parameters[i];
    RESTRICTION *target = &method->restrictions[i];
    target->query = nullptr;
    if (source->query != nullptr)
    {
      // The method stores a flattened copy and takes its own hold on the atoms in it; the source
      // query is left to the caller.
      target->query = FlattenExpression(source->query);
      RetainExpressionAtoms(target->query);
    }
    target->classCount = source->classCount;
    target->classes = source->classes;
    if (copyClasses && source->classCount > 0)
    {
      size_t bytes = sizeof(DEFCLASS *) * source->classCount;
      target->classes = static_cast<DEFCLASS **>(GetPoolBlockLong(bytes));
      std::memcpy(target->classes, source->classes, bytes);
    }
    else
    {
      // Without copying, the array now belongs to the method. Clearing the source stops the
      // caller's cleanup from freeing it too.
      source->classes = nullptr;
      source->classCount = 0;
    }
    // Each class is marked as in use once for each restriction naming it, so releasing the method
    // has to lower the counts in the same way.
    for (uint32_t j = 0; j < target->classCount; j++) RaiseDefclassBusyCount(target->classes[j]);
  }
  generic->busy = busy;
  return method;
}
