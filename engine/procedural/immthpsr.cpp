// immthpsr.cpp: implicit methods. The argument shapes a system function
// accepts, as its restriction string gives them (a minimum, a maximum, a
// default letter and one letter per leading argument), become methods whose
// parameters take the classes of the letters; a limited tail of arguments
// becomes a wildcard whose query bounds its length.
#include "immthpsr.h"

#include <cstring>
#include <vector>

#include "classcom.h"
#include "classini.h"
#include "constrnt.h"
#include "cstrnutl.h"
#include "expressn.h"
#include "extnfunc.h"
#include "genrcpsr.h"
#include "memalloc.h"
#include "object.h"
#include "prccode.h"

namespace
{
int CountOf(char character, int unlimited)
{
  return character == '*' ? unlimited : character - '0';
}

// The temporary parameters of the methods being made.
struct ImplicitParameters
{
  std::vector<RESTRICTION> restrictions;

  ~ImplicitParameters() { FreeParameterRestrictions(restrictions.data(), Count()); }

  int32_t Count() const { return static_cast<int32_t>(restrictions.size()); }

  void Add(int letter) { restrictions.push_back(RestrictionFromLetter(letter)); }

  void RemoveLast()
  {
    FreeParameterRestrictions(&restrictions.back(), 1);
    restrictions.pop_back();
  }
};

// A method with the first `count` parameters; the last of them is the
// wildcard's when the flag is set.
void MakeSystemMethod(DEFGENERIC *generic, ImplicitParameters &parameters, int32_t count, bool wildcard,
                      struct expr *callNode)
{
  int32_t position;
  RESTRICTION *restrictions = parameters.restrictions.data();
  if (LocateMethodSlot(generic, restrictions, count, wildcard ? 1 : 0, &position) != nullptr) return;
  DEFMETHOD *method = InstallMethod(generic, nullptr, position, 0, restrictions, count, 0, wildcard ? 1 : 0,
                                    FlattenExpression(callNode), nullptr, 1);
  method->system = 1;
}

// (<= (length$ <the wildcard's arguments>) limit)
struct expr *LengthLimitQuery(int32_t wildcardPosition, int32_t limit)
{
  struct expr *length = NewExpressionNode(FUNCTION_CALL, LookupFunction("length$"));
  length->argList = NewWildcardArgumentExpression(wildcardPosition);
  length->nextArg = NewExpressionNode(INTEGER, InternInteger(limit));
  struct expr *query = NewExpressionNode(FUNCTION_CALL, LookupFunction("<="));
  query->argList = length;
  return query;
}

}  // namespace

RESTRICTION RestrictionFromLetter(int letter)
{
  CONSTRAINT_RECORD *types = ConstraintFromRestrictionLetter(letter);
  std::vector<DEFCLASS *> chosen;
  if (!types->allowsAny)
  {
    if (types->allowsSymbols && types->allowsStrings) chosen.push_back(LookupDefclass("LEXEME"));
    else if (types->allowsSymbols) chosen.push_back(PrimitiveTypeClasses[SYMBOL]);
    else if (types->allowsStrings) chosen.push_back(PrimitiveTypeClasses[STRING]);

    if (types->allowsFloats && types->allowsIntegers) chosen.push_back(LookupDefclass("NUMBER"));
    else if (types->allowsIntegers) chosen.push_back(PrimitiveTypeClasses[INTEGER]);
    else if (types->allowsFloats) chosen.push_back(PrimitiveTypeClasses[FLOAT]);

    if (types->allowsInstanceNames && types->allowsInstanceAddresses) chosen.push_back(LookupDefclass("INSTANCE"));
    else if (types->allowsInstanceNames) chosen.push_back(PrimitiveTypeClasses[INSTANCE_NAME]);
    else if (types->allowsInstanceAddresses) chosen.push_back(PrimitiveTypeClasses[INSTANCE_ADDRESS]);

    if (types->allowsExternalAddresses && types->allowsInstanceAddresses && types->allowsFactAddresses)
      chosen.push_back(LookupDefclass("ADDRESS"));
    else
    {
      if (types->allowsExternalAddresses) chosen.push_back(PrimitiveTypeClasses[EXTERNAL_ADDRESS]);
      if (types->allowsFactAddresses) chosen.push_back(PrimitiveTypeClasses[FACT_ADDRESS]);
    }

    if (types->allowsMultifields) chosen.push_back(PrimitiveTypeClasses[MULTIFIELD]);
  }
  ReleaseConstraintRecord(types);

  // Each class goes in front of those chosen before it.
  RESTRICTION restriction{nullptr, nullptr, static_cast<uint32_t>(chosen.size())};
  if (!chosen.empty())
  {
    restriction.classes = static_cast<DEFCLASS **>(GetPoolBlockLong(sizeof(DEFCLASS *) * chosen.size()));
    for (size_t i = 0; i < chosen.size(); i++) restriction.classes[i] = chosen[chosen.size() - 1 - i];
  }
  return restriction;
}

void AttachSystemMethods(DEFGENERIC *generic)
{
  struct FunctionDefinition *function = LookupFunction(NameOfConstruct(generic));
  if (function == nullptr) return;
  struct expr call;
  call.type = FUNCTION_CALL;
  call.value = function;
  call.argList = nullptr;
  call.nextArg = nullptr;
  BuildSystemMethods(generic, function->restrictions, &call);
}

void BuildSystemMethods(DEFGENERIC *generic, const char *restrictions, struct expr *callNode)
{
  ImplicitParameters parameters;
  if (restrictions == nullptr)
  {
    parameters.Add('u');
    MakeSystemMethod(generic, parameters, 1, true, callNode);
    return;
  }

  int32_t minimum = CountOf(restrictions[0], 0);
  int32_t maximum = CountOf(restrictions[1], -1);
  int defaultLetter = 'u';
  const char *letters = "";
  if (restrictions[2] != '\0')
  {
    defaultLetter = restrictions[2];
    letters = restrictions + 3;
  }

  // The required arguments take the leading letters.
  for (int32_t i = 0; i < minimum; i++) parameters.Add(*letters != '\0' ? *letters++ : defaultLetter);

  // Each further letter adds an optional argument, and each shape up to the
  // next letter is a method; the letter of the last argument the maximum
  // allows describes the tail instead.
  bool optionalAdded = false;
  while (*letters != '\0')
  {
    int letter = *letters++;
    bool lastLetter = *letters == '\0';
    if (lastLetter && parameters.Count() + 1 == maximum)
    {
      defaultLetter = letter;
      break;
    }
    parameters.Add(letter);
    optionalAdded = true;
    if (!lastLetter || parameters.Count() == maximum)
      MakeSystemMethod(generic, parameters, parameters.Count(), false, callNode);
    if (parameters.Count() == maximum) break;
  }

  bool tailMade = false;
  if (parameters.Count() != maximum)
  {
    int32_t fixed = parameters.Count();
    parameters.Add(defaultLetter);
    if (maximum != -1) parameters.restrictions.back().query = LengthLimitQuery(fixed + 1, maximum - fixed);
    MakeSystemMethod(generic, parameters, fixed + 1, true, callNode);
    parameters.RemoveLast();
    tailMade = true;
  }
  if (!(tailMade && !optionalAdded)) MakeSystemMethod(generic, parameters, minimum, false, callNode);
}
