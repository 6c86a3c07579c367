// constraint_text.cpp: records and chains of constants as text.
#include "constraint_text.h"

// Texts are built by appending: gcc 12 warns wrongly about concatenated
// temporaries here.
namespace enginetest {

namespace {

// Writes constraint records and expression chains as text, and builds chains from text for tests
// to work on. AtomText formats one constant and serves both ChainText, which walks a chain through
// nextArg, and Intervals, which walks two chains side by side. DescribeConstraint joins their
// output with the names of the set flags and calls itself for the multifield part. ParseOperands
// goes the other way, from a string through the scanner to a linked chain.
std::string AtomText(int type, void *value)
{
    std::string text;
    switch (type) {
    case INTEGER: return std::to_string(ValueToLong(value));
    case FLOAT: return FloatToText(ValueToDouble(value));
    case STRING: return text.append("\"").append(ValueToString(value)).append("\"");
    case INSTANCE_NAME: return text.append("[").append(ValueToString(value)).append("]");
    case SF_VARIABLE: return text.append("?").append(ValueToString(value));
    case SYMBOL: return ValueToString(value);
    // A type without a case is shown by its number in angle brackets, so its value is never read
    // as if it were a string.
    default: return text.append("<").append(std::to_string(type)).append(">");
    }
}

// The nth minimum belongs to the nth maximum: minima 1 and 10 with maxima 5 and 20 give
// "1..5,10..20". The walk stops at the end of the shorter chain, and a null chain gives an empty
// text.
std::string Intervals(EXPRESSION *minimum, EXPRESSION *maximum)
{
    std::string text;
    for (; minimum != nullptr && maximum != nullptr; minimum = minimum->nextArg, maximum = maximum->nextArg) {
        if (!text.empty()) text += ",";
        text.append(AtomText(minimum->type, minimum->value)).append("..");
        text.append(AtomText(maximum->type, maximum->value));
    }
    return text;
}

} // namespace

EXPRESSION *ParseOperands(const char *text)
{
    // The same name opens, reads and closes the string input, so the three calls must agree on it.
    static const char *const Source = "test-operands";
    BeginStringInput(Source, text, 0);
    EXPRESSION *head = nullptr, *last = nullptr;
    struct scanToken token;
    // ParseOperand expects its first token to be scanned already. The loop therefore reads one
    // token ahead, and the next scan goes on behind whatever the operand took.
    for (ScanToken(Source, &token); token.type != END_OF_INPUT; ScanToken(Source, &token)) {
        EXPRESSION *node = ParseOperand(Source, &token);
        // The first node becomes the head and later ones are hung on the last, which keeps the
        // order of the text. An empty text returns null.
        if (last == nullptr) head = node;
        else last->nextArg = node;
        last = node;
    }
    EndStringInput(Source);
    return head;
}

// A null chain gives an empty text.
std::string ChainText(EXPRESSION *chain)
{
    std::string text;
    for (; chain != nullptr; chain = chain->nextArg) {
        if (!text.empty()) text += " ";
        text += AtomText(chain->type, chain->value);
    }
    return text;
}

std::string DescribeConstraint(CONSTRAINT_RECORD *record)
{
    if (record == nullptr) return "null";
    struct Named {
        unsigned flag;
        const char *name;
    };
    std::string types;
    // "any" does not shut out the names that follow: a record with both allowsAny and
    // allowsSymbols set reads "any symbol", so a stray flag shows up in a comparison.
    if (record->allowsAny) types = "any";
    const Named typeFlags[] = {{record->allowsSymbols, "symbol"},
                               {record->allowsStrings, "string"},
                               {record->allowsFloats, "float"},
                               {record->allowsIntegers, "integer"},
                               {record->allowsInstanceNames, "instance-name"},
                               {record->allowsInstanceAddresses, "instance-address"},
                               {record->allowsExternalAddresses, "external-address"},
                               {record->allowsFactAddresses, "fact-address"}};
    for (const Named &entry : typeFlags)
        if (entry.flag) types.append(types.empty() ? "" : " ").append(entry.name);
    if (types.empty()) types = "none";
    std::string text = types;
    if (record->allowsSingleFields) text += " single";
    if (record->allowsMultifields) text += " multi";

    std::string restricted;
    const Named restrictions[] = {{record->restrictsAny, "any"},
                                  {record->restrictsSymbols, "symbol"},
                                  {record->restrictsStrings, "string"},
                                  {record->restrictsFloats, "float"},
                                  {record->restrictsIntegers, "integer"},
                                  {record->restrictsInstanceNames, "instance-name"}};
    for (const Named &entry : restrictions)
        if (entry.flag) restricted.append(restricted.empty() ? "" : ",").append(entry.name);
    if (!restricted.empty()) text.append(" restricts:").append(restricted);
    if (record->allowedValues != nullptr) text.append(" values:").append(ChainText(record->allowedValues));
    // The range and cardinality labels are written even when there are no intervals. A single
    // integer from 1 to 5 without cardinality bounds reads "integer single range:1..5 card:".
    text.append(" range:").append(Intervals(record->rangeMin, record->rangeMax));
    text.append(" card:").append(Intervals(record->cardinalityMin, record->cardinalityMax));
    // The part is described by the same rules, its own nested part included, and the recursion
    // ends at a record whose multifieldPart is null.
    if (record->multifieldPart != nullptr)
        text.append(" [").append(DescribeConstraint(record->multifieldPart)).append("]");
    return text;
}

} // namespace enginetest
