// cstrnpsr.cpp: reads the constraint attributes of a slot into its record:
// type lists, allowed-value lists, range and cardinality bounds; checks that
// the attributes agree; and fills in inherited attributes not given.
#include "cstrnpsr.h"

#include <cstring>
#include <initializer_list>
#include <string>

#include "cstrnutl.h"
#include "evaluatn.h"
#include "expressn.h"
#include "pprint.h"
#include "prntutil.h"
#include "router.h"
#include "scanner.h"
#include "symbol.h"

namespace
{

// Reads the parenthesised attributes of one slot into a constraint record, one
// ParseConstraintAttribute call per attribute. That call looks the name up in a table, refuses a
// repeat and hands the tokens to one of three readers: types, bounds or allowed values. The parse
// flags are the state shared between calls: they reveal repeats and pairs that may not be
// combined, and later tell ApplyConstraintOverlay what to take from the source record. They must
// be reset before a slot's first attribute, and the check for conflicts belongs after the last
// one, since attributes may come in either order.
enum AttributeKind
{
  // The values double as indexes into Attributes, where CombinationConflict looks up a name, so a
  // new kind must take the same position in both.
  TypeAttribute,
  RangeAttribute,
  AllowedSymbols,
  AllowedStrings,
  AllowedLexemes,
  AllowedFloats,
  AllowedIntegers,
  AllowedNumbers,
  AllowedValues,
  AllowedInstanceNames,
  CardinalityAttribute,
  NotAnAttribute
};

// One row of the attribute table, tying the name in the source text to the reader and flag that
// serve it.
struct AttributeEntry
{
  const char *name;
  AttributeKind kind;
  // Read only for the allowed-... lists; the rows for type, range and cardinality hold 0 as a
  // filler.
  int expectedType;
};

// Every attribute, in the order of the parse flags; an allowed-... list with
// the type its values must fit.
const AttributeEntry Attributes[] = {
    {"type", TypeAttribute, 0},
    {"range", RangeAttribute, 0},
    {"allowed-symbols", AllowedSymbols, SYMBOL},
    {"allowed-strings", AllowedStrings, STRING},
    {"allowed-lexemes", AllowedLexemes, SYMBOL_OR_STRING},
    {"allowed-floats", AllowedFloats, FLOAT},
    {"allowed-integers", AllowedIntegers, INTEGER},
    {"allowed-numbers", AllowedNumbers, INTEGER_OR_FLOAT},
    {"allowed-values", AllowedValues, UNKNOWN_VALUE},
    {"allowed-instance-names", AllowedInstanceNames, INSTANCE_NAME},
    {"cardinality", CardinalityAttribute, 0},
};

// The match is exact and case-sensitive. The result points into the static table, so it stays
// valid and must not be freed.
const AttributeEntry *FindAttribute(const char *name)
{
  for (const AttributeEntry &entry : Attributes)
    if (std::strcmp(entry.name, name) == 0) return &entry;
  return nullptr;
}

// Maps a kind to its flag bit. This switch and the one in MarkAttributeGiven must name the same
// pairs, or a repeated attribute would slip through.
bool Given(const struct attributeParseFlags *flags, AttributeKind kind)
{
  switch (kind)
  {
    case TypeAttribute: return flags->typeGiven;
    case RangeAttribute: return flags->rangeGiven;
    case AllowedSymbols: return flags->allowedSymbolsGiven;
    case AllowedStrings: return flags->allowedStringsGiven;
    case AllowedLexemes: return flags->allowedLexemesGiven;
    case AllowedFloats: return flags->allowedFloatsGiven;
    case AllowedIntegers: return flags->allowedIntegersGiven;
    case AllowedNumbers: return flags->allowedNumbersGiven;
    case AllowedValues: return flags->allowedValuesGiven;
    case AllowedInstanceNames: return flags->allowedInstanceNamesGiven;
    case CardinalityAttribute: return flags->cardinalityGiven;
    default: return false;
  }
}

void MarkAttributeGiven(struct attributeParseFlags *flags, AttributeKind kind)
{
  switch (kind)
  {
    case TypeAttribute: flags->typeGiven = 1; break;
    case RangeAttribute: flags->rangeGiven = 1; break;
    case AllowedSymbols: flags->allowedSymbolsGiven = 1; break;
    case AllowedStrings: flags->allowedStringsGiven = 1; break;
    case AllowedLexemes: flags->allowedLexemesGiven = 1; break;
    case AllowedFloats: flags->allowedFloatsGiven = 1; break;
    case AllowedIntegers: flags->allowedIntegersGiven = 1; break;
    case AllowedNumbers: flags->allowedNumbersGiven = 1; break;
    case AllowedValues: flags->allowedValuesGiven = 1; break;
    case AllowedInstanceNames: flags->allowedInstanceNamesGiven = 1; break;
    case CardinalityAttribute: flags->cardinalityGiven = 1; break;
    default: break;
  }
}

void ReportAttributeSyntax(const char *attribute)
{
  // The string is a named local so that its text outlives the call that prints it.
  std::string what = std::string(attribute) + " attribute";
  ReportSyntaxError(what.c_str());
}

// Reports two attributes that may not appear together in one slot, whatever their values;
// ReportAttributeConflict covers those that disagree only because of the types allowed.
void ReportAttributeCombination(const char *attribute, const char *other)
{
  WriteErrorHeader("CSTRNPSR", 3, 1);
  WriteToLogicalName(LN_WERROR, "The ");
  WriteToLogicalName(LN_WERROR, attribute);
  WriteToLogicalName(LN_WERROR, " attribute cannot be used\n");
  WriteToLogicalName(LN_WERROR, "in conjunction with the ");
  WriteToLogicalName(LN_WERROR, other);
  WriteToLogicalName(LN_WERROR, " attribute.\n");
}

void ReportAttributeConflict(const char *other)
{
  WriteErrorHeader("CSTRNPSR", 1, 1);
  WriteToLogicalName(LN_WERROR, "The ");
  WriteToLogicalName(LN_WERROR, "type");
  WriteToLogicalName(LN_WERROR, " attribute conflicts with the ");
  WriteToLogicalName(LN_WERROR, other);
  WriteToLogicalName(LN_WERROR, " attribute.\n");
}

bool IsVariableKeyword(const struct scanToken &token)
{
  // The scanner's value for ?VARIABLE is the name without its question mark. The type is tested
  // first, so that ValueToString is not applied to a number.
  return token.type == SF_VARIABLE && std::strcmp(ValueToString(token.value), "VARIABLE") == 0;
}

// A blank before each value; the ")" right after the last one.
void ScanValue(const char *logicalName, struct scanToken *token)
{
  AppendPrettyPrintText(" ");
  ScanToken(logicalName, token);
  if (token->type != RIGHT_PAREN) return;
  // Two undos are needed: one takes back the ")" that the scanner appended, the other the blank
  // put before it.
  UndoPrettyPrintAppend();
  UndoPrettyPrintAppend();
  AppendPrettyPrintText(")");
}

// Turns a type name into its code. LEXEME, NUMBER and INSTANCE give combined codes, which
// AllowTypeInConstraint splits into two types each.
int TypeCodeOfName(const char *name)
{
  static const struct
  {
    const char *name;
    int code;
  } Names[] = {{"SYMBOL", SYMBOL},
               {"STRING", STRING},
               {"LEXEME", SYMBOL_OR_STRING},
               {"INTEGER", INTEGER},
               {"FLOAT", FLOAT},
               {"NUMBER", INTEGER_OR_FLOAT},
               {"INSTANCE-NAME", INSTANCE_NAME},
               {"INSTANCE-ADDRESS", INSTANCE_ADDRESS},
               {"INSTANCE", INSTANCE_OR_INSTANCE_NAME},
               {"EXTERNAL-ADDRESS", EXTERNAL_ADDRESS},
               {"FACT-ADDRESS", FACT_ADDRESS}};
  for (const auto &entry : Names)
    if (std::strcmp(entry.name, name) == 0) return entry.code;
  // The caller takes a negative code for an unknown name.
  return -1;
}

// Accepts either one or more type names or a single ?VARIABLE, which leaves the record's type
// flags as they were. An empty list is a syntax error.
int ParseTypeList(const char *logicalName, CONSTRAINT_RECORD *record)
{
  bool typeSeen = false, variableSeen = false;
  struct scanToken token;
  // Each break below leaves a token other than ")" behind, and the test after the loop turns that
  // into the syntax error.
  for (ScanValue(logicalName, &token); token.type != RIGHT_PAREN; ScanValue(logicalName, &token))
  {
    if (token.type == SYMBOL && !variableSeen)
    {
      int code = TypeCodeOfName(ValueToString(token.value));
      // AllowTypeInConstraint returns nonzero when the type was allowed already, so overlaps are
      // refused as well as plain repeats: in "INTEGER NUMBER" the second name finds integers
      // allowed and ends the loop.
      if (code < 0 || AllowTypeInConstraint(code, record)) break;
      typeSeen = true;
    }
    else if (IsVariableKeyword(token) && !typeSeen && !variableSeen)
      variableSeen = true;
    else
      break;
  }
  if (token.type != RIGHT_PAREN || (!typeSeen && !variableSeen))
  {
    ReportAttributeSyntax("type");
    return 0;
  }
  return 1;
}

// The restriction flags an allowed-... attribute sets.
void SetRestrictionForType(CONSTRAINT_RECORD *record, int expectedType, int flag)
{
  switch (expectedType)
  {
    // The any-type list sets this one flag and leaves the flags of the single types alone;
    // TypeIsRestricted looks at both.
    case UNKNOWN_VALUE: record->restrictsAny = flag ? 1 : 0; break;
    case SYMBOL_OR_STRING:
      SetTypeRestrictedFlag(record, SYMBOL, flag);
      SetTypeRestrictedFlag(record, STRING, flag);
      break;
    case INTEGER_OR_FLOAT:
      SetTypeRestrictedFlag(record, INTEGER, flag);
      SetTypeRestrictedFlag(record, FLOAT, flag);
      break;
    default: SetTypeRestrictedFlag(record, expectedType, flag); break;
  }
}

// Tells whether a token's type suits a list. With UNKNOWN_VALUE it answers whether the token is a
// constant at all, which is how ParseAllowedList tells a wrong constant from bad syntax.
bool FitsExpectedType(int type, int expectedType)
{
  if (expectedType == UNKNOWN_VALUE) return type == FLOAT || type == INTEGER || type == SYMBOL || type == STRING ||
                                            type == INSTANCE_NAME;
  if (type == expectedType) return true;
  if (expectedType == INTEGER_OR_FLOAT) return type == INTEGER || type == FLOAT;
  if (expectedType == SYMBOL_OR_STRING) return type == SYMBOL || type == STRING;
  return false;
}

// The other attribute that an allowed-... attribute cannot be combined
// with, or null.
const char *CombinationConflict(AttributeKind kind, const struct attributeParseFlags *flags)
{
  // allowed-values covers every type, so it cannot stand beside a list for a single type. The
  // first one found in this order is the one named in the message.
  if (kind == AllowedValues)
  {
    const AttributeKind others[] = {AllowedSymbols, AllowedStrings, AllowedLexemes, AllowedIntegers,
                                    AllowedFloats, AllowedNumbers, AllowedInstanceNames};
    for (AttributeKind other : others)
      if (Given(flags, other)) return Attributes[other].name;
  }
  // A range and a list of numbers would both limit the same values. ParseBoundsAttribute makes the
  // matching test for the case where the list came first.
  bool numeric = kind == AllowedValues || kind == AllowedNumbers || kind == AllowedIntegers || kind == AllowedFloats;
  if (numeric && flags->rangeGiven) return "range";
  if (kind != AllowedValues && flags->allowedValuesGiven) return "allowed-values";
  // The combined lists clash with their own halves, while the halves go together: allowed-integers
  // with allowed-floats is accepted, but either one with allowed-numbers is not.
  if (kind == AllowedNumbers && (flags->allowedFloatsGiven || flags->allowedIntegersGiven))
    return flags->allowedFloatsGiven ? "allowed-floats" : "allowed-integers";
  if ((kind == AllowedIntegers || kind == AllowedFloats) && flags->allowedNumbersGiven) return "allowed-number";
  if (kind == AllowedLexemes && (flags->allowedSymbolsGiven || flags->allowedStringsGiven))
    return flags->allowedSymbolsGiven ? "allowed-symbols" : "allowed-strings";
  if ((kind == AllowedSymbols || kind == AllowedStrings) && flags->allowedLexemesGiven) return "allowed-lexemes";
  return nullptr;
}

// Appends the constants of one allowed-... list to the record and marks their types as restricted.
// On failure the record keeps what was read so far, so a caller must not use it as a finished
// constraint.
int ParseAllowedList(const char *logicalName, const AttributeEntry &attribute, CONSTRAINT_RECORD *record,
                     const struct attributeParseFlags *flags)
{
  const char *other = CombinationConflict(attribute.kind, flags);
  if (other != nullptr)
  {
    ReportAttributeCombination(attribute.name, other);
    return 0;
  }
  // Set before the values are read; a ?VARIABLE in place of values clears the same flags again at
  // the end.
  SetRestrictionForType(record, attribute.expectedType, 1);

  // The lists of a slot share one chain, so the new values go after those of an earlier list:
  // allowed-symbols red followed by allowed-strings "x" gives red, "x".
  EXPRESSION *last = record->allowedValues;
  while (last != nullptr && last->nextArg != nullptr) last = last->nextArg;
  bool constantSeen = false, variableSeen = false;
  struct scanToken token;
  for (ScanValue(logicalName, &token); token.type != RIGHT_PAREN; ScanValue(logicalName, &token))
  {
    if (IsVariableKeyword(token)) variableSeen = true;
    else if (FitsExpectedType(token.type, UNKNOWN_VALUE))
    {
      // A constant of the wrong type gets its own message instead of the syntax error: in
      // allowed-integers, the symbol red passes the first test and fails this one.
      if (!FitsExpectedType(token.type, attribute.expectedType))
      {
        WriteErrorHeader("CSTRNPSR", 4, 1);
        WriteToLogicalName(LN_WERROR, "Value does not match the expected type for the ");
        WriteToLogicalName(LN_WERROR, attribute.name);
        WriteToLogicalName(LN_WERROR, " attribute\n");
        return 0;
      }
      constantSeen = true;
    }
    else
      break;
    // Constants and ?VARIABLE exclude each other in either order; leaving here with the token
    // unfinished leads to the syntax error below.
    if (constantSeen && variableSeen) break;
    // The node is linked in at once, so the record owns it even if a later token fails.
    EXPRESSION *node = NewExpressionNode(token.type, token.value);
    if (last == nullptr) record->allowedValues = node;
    else last->nextArg = node;
    last = node;
  }
  if (token.type != RIGHT_PAREN || (!constantSeen && !variableSeen))
  {
    ReportAttributeSyntax(attribute.name);
    return 0;
  }
  if (variableSeen) SetRestrictionForType(record, attribute.expectedType, 0);
  return 1;
}

// One bound of a range or cardinality: a number (an integer for the
// cardinality; a negative one is taken, and a negative minimum derives an
// empty default), or ?VARIABLE to keep the default.
bool ReadBound(const char *logicalName, bool cardinality, EXPRESSION **bound)
{
  struct scanToken token;
  ScanValue(logicalName, &token);
  // The bound already in the record stays, for instance plus infinity as the maximum of a new
  // record.
  if (IsVariableKeyword(token)) return true;
  // A ")" that comes too early is no number either, so a missing bound also fails here.
  bool number = token.type == INTEGER || (token.type == FLOAT && !cardinality);
  if (!number) return false;
  // The old bound belongs to the record and has to go before the pointer is overwritten.
  FreeExpressionTree(*bound);
  *bound = NewExpressionNode(token.type, token.value);
  return true;
}

// Reads exactly two bounds and the closing ")", for both range and cardinality. The bounds replace
// the record's own one at a time, so a failure can leave the first already changed.
int ParseBoundsAttribute(const char *logicalName, CONSTRAINT_RECORD *record, struct attributeParseFlags *flags,
                         const AttributeEntry &attribute, int multifield)
{
  bool cardinality = attribute.kind == CardinalityAttribute;
  MarkAttributeGiven(flags, attribute.kind);
  // The cardinality counts the fields of a multifield value, so it is refused for a single-field
  // slot before a token is read.
  if (cardinality && !multifield)
  {
    WriteErrorHeader("CSTRNPSR", 5, 1);
    WriteToLogicalName(LN_WERROR, "The cardinality attribute ");
    WriteToLogicalName(LN_WERROR, "can only be used with multifield slots.\n");
    return 0;
  }
  if (!cardinality)
  {
    // The other half of the range test in CombinationConflict, so that the pair is refused
    // whichever attribute comes first.
    const char *other = flags->allowedValuesGiven     ? "allowed-values"
                        : flags->allowedIntegersGiven ? "allowed-integers"
                        : flags->allowedFloatsGiven   ? "allowed-floats"
                        : flags->allowedNumbersGiven  ? "allowed-numbers"
                                                      : nullptr;
    if (other != nullptr)
    {
      ReportAttributeCombination(attribute.name, other);
      return 0;
    }
  }
  // Pointers to the record's own fields let ReadBound free and replace a bound in place.
  EXPRESSION **minimum = cardinality ? &record->cardinalityMin : &record->rangeMin;
  EXPRESSION **maximum = cardinality ? &record->cardinalityMax : &record->rangeMax;
  struct scanToken token;
  // The maximum is not scanned when the minimum has failed.
  if (!ReadBound(logicalName, cardinality, minimum) || !ReadBound(logicalName, cardinality, maximum))
  {
    ReportAttributeSyntax(attribute.name);
    return 0;
  }
  ScanValue(logicalName, &token);
  if (token.type != RIGHT_PAREN)
  {
    ReportAttributeSyntax(attribute.name);
    return 0;
  }
  // Equal bounds pass: range 3 3 is accepted and 5 3 refused. A bound left at its default is
  // compared too, so with cardinality ?VARIABLE -1 the default minimum 0 exceeds -1 and is
  // refused. Both bounds must be non-null here, as NewConstraintRecord leaves them.
  if (CompareBounds((*minimum)->type, (*minimum)->value, (*maximum)->type, (*maximum)->value) == BOUND_GREATER)
  {
    WriteErrorHeader("CSTRNPSR", 2, 1);
    WriteToLogicalName(LN_WERROR, cardinality ? "Minimum cardinality value must be less than\n"
                                              : "Minimum range value must be less than\n");
    WriteToLogicalName(LN_WERROR, cardinality ? "or equal to the maximum cardinality value\n"
                                              : "or equal to the maximum range value\n");
    return 0;
  }
  return 1;
}

// Puts the source's values of one type at the front of the record's list,
// leaving out those the list already holds.
void AddValuesOfType(CONSTRAINT_RECORD *record, CONSTRAINT_RECORD *source, int type)
{
  // Each new value goes to the front, so the copied values end up in reverse order: red, blue in
  // the source becomes blue, red ahead of the record's own.
  for (EXPRESSION *node = source->allowedValues; node != nullptr; node = node->nextArg)
  {
    if (node->type != type) continue;
    bool present = false;
    // Values are compared by address, so two equal values count as the same only when they share
    // one atom.
    for (EXPRESSION *held = record->allowedValues; held != nullptr && !present; held = held->nextArg)
      present = held->type == node->type && held->value == node->value;
    if (present) continue;
    EXPRESSION *copy = NewExpressionNode(node->type, node->value);
    copy->nextArg = record->allowedValues;
    record->allowedValues = copy;
  }
}

// Replaces both bounds with copies, so that each record frees its own. The source bounds must not
// be the ones being replaced, since those are freed before the copying.
void CopyBounds(EXPRESSION **minimum, EXPRESSION **maximum, EXPRESSION *sourceMinimum, EXPRESSION *sourceMaximum)
{
  FreeExpressionTree(*minimum);
  FreeExpressionTree(*maximum);
  *minimum = DuplicateExpression(sourceMinimum);
  *maximum = DuplicateExpression(sourceMaximum);
}

}  // namespace

// Clears all the bits. Without this call before a new slot, attributes of the previous one would
// be refused as repeats.
void ResetConstraintParseFlags(struct attributeParseFlags *flags)
{
  *flags = {};
}

int IsConstraintAttributeName(const char *name)
{
  return FindAttribute(name) != nullptr;
}

// Expects the scanner to stand just after the attribute name. The record gathers the results of
// several calls, with the flags passed along unchanged between them.
int ParseConstraintAttribute(const char *logicalName, const char *attributeName, CONSTRAINT_RECORD *record,
                             struct attributeParseFlags *flags, int multifield)
{
  const AttributeEntry *attribute = FindAttribute(attributeName);
  // An unknown name gives 0 with no message; IsConstraintAttributeName tells beforehand whether a
  // name is known.
  if (attribute == nullptr) return 0;
  if (Given(flags, attribute->kind))
  {
    ReportAlreadyParsed(attribute->name, " attribute");
    return 0;
  }
  int result;
  switch (attribute->kind)
  {
    case RangeAttribute:
    case CardinalityAttribute:
      result = ParseBoundsAttribute(logicalName, record, flags, *attribute, multifield);
      break;
    case TypeAttribute:
      result = ParseTypeList(logicalName, record);
      break;
    // The kinds left over are the allowed-... lists, which differ only in their table row.
    default:
      result = ParseAllowedList(logicalName, *attribute, record, flags);
      break;
  }
  // Marked after a failure too, so a second attempt at the same attribute is reported as a repeat.
  MarkAttributeGiven(flags, attribute->kind);
  return result;
}

// Compares the flags left by the type attribute with those left by the lists and the range. It
// works on the finished record, so the order of the attributes in the source does not matter.
int CheckConstraintAttributeConflicts(CONSTRAINT_RECORD *record)
{
  // With no type list there is nothing for the other attributes to contradict.
  if (record->allowsAny) return 1;
  if (record->restrictsSymbols && !record->allowsSymbols)
  {
    ReportAttributeConflict("allowed-symbols");
    return 0;
  }
  if (record->restrictsStrings && !record->allowsStrings)
  {
    ReportAttributeConflict("allowed-strings");
    return 0;
  }
  // allowed-numbers restricts integers and floats together, so it needs both types: with type
  // INTEGER it passes here and fails at the float test below.
  if (record->restrictsIntegers && !record->allowsIntegers)
  {
    ReportAttributeConflict("allowed-integers/numbers");
    return 0;
  }
  if (record->restrictsFloats && !record->allowsFloats)
  {
    ReportAttributeConflict("allowed-floats/numbers");
    return 0;
  }
  for (EXPRESSION *bound : {record->rangeMax, record->rangeMin})
  {
    if (bound == nullptr) continue;
    // An infinite bound is a symbol and passes. With type INTEGER, a range of 0 to 5.5 fails on
    // its float maximum.
    if ((bound->type == INTEGER && !record->allowsIntegers) || (bound->type == FLOAT && !record->allowsFloats))
    {
      ReportAttributeConflict("range");
      return 0;
    }
  }
  return 1;
}

// Takes over attributes that the slot did not give itself. The record receives copies of the
// source's values and bounds, so the two can be freed separately.
void ApplyConstraintOverlay(struct attributeParseFlags *flags, CONSTRAINT_RECORD *record,
                            CONSTRAINT_RECORD *source)
{
  // The any-type flag and the single type flags are copied as one set, since each is only
  // meaningful with the other.
  if (!flags->typeGiven)
  {
    record->allowsAny = source->allowsAny;
    for (int type : ConstraintTypes) SetTypeAllowedFlag(record, type, TypeAllowedFlag(source, type));
  }
  if (!flags->rangeGiven) CopyBounds(&record->rangeMin, &record->rangeMax, source->rangeMin, source->rangeMax);
  // An allowed-values list given by the slot replaces the inherited lists entirely.
  if (!flags->allowedValuesGiven)
  {
    bool anyListGiven = flags->allowedSymbolsGiven || flags->allowedStringsGiven || flags->allowedLexemesGiven ||
                        flags->allowedIntegersGiven || flags->allowedFloatsGiven || flags->allowedNumbersGiven ||
                        flags->allowedInstanceNamesGiven;
    // With some list given, the others are inherited one by one; with none, the source's lists are
    // taken as a whole.
    if (anyListGiven)
    {
      struct Inherited
      {
        // Set when the slot gave this list itself, in which case its row is skipped.
        bool given;
        // The types the list covers; a list for a single type names it twice, so that one loop
        // serves both sorts.
        int first, second;
      };
      const Inherited lists[] = {
          {(bool) flags->allowedSymbolsGiven, SYMBOL, SYMBOL},
          {(bool) flags->allowedStringsGiven, STRING, STRING},
          {(bool) flags->allowedLexemesGiven, SYMBOL, STRING},
          {(bool) flags->allowedIntegersGiven, INTEGER, INTEGER},
          {(bool) flags->allowedFloatsGiven, FLOAT, FLOAT},
          {(bool) flags->allowedNumbersGiven, INTEGER, FLOAT},
          {(bool) flags->allowedInstanceNamesGiven, INSTANCE_NAME, INSTANCE_NAME},
      };
      for (const Inherited &list : lists)
      {
        // A combined row counts only when the source restricts both halves; a source restricting
        // symbols alone is handled by the symbols row.
        if (list.given || !TypeRestrictedFlag(source, list.first) || !TypeRestrictedFlag(source, list.second))
          continue;
        for (int type : {list.first, list.second})
        {
          SetTypeRestrictedFlag(record, type, 1);
          // Types recur within and between rows, and the duplicate test in AddValuesOfType makes
          // the extra passes harmless. If the slot gave integer 3 and the source only symbol red,
          // the list becomes red, 3.
          AddValuesOfType(record, source, type);
        }
      }
    }
    else
    {
      record->restrictsAny = source->restrictsAny;
      for (int type : RestrictableTypes) SetTypeRestrictedFlag(record, type, TypeRestrictedFlag(source, type));
      // The slot may have left nodes of its own here, so they are freed before the source's list
      // is copied.
      FreeExpressionTree(record->allowedValues);
      record->allowedValues = DuplicateExpression(source->allowedValues);
    }
  }
  if (!flags->cardinalityGiven)
    CopyBounds(&record->cardinalityMin, &record->cardinalityMax, source->cardinalityMin, source->cardinalityMax);
}
