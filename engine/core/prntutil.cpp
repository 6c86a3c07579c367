// prntutil.cpp: printing of long texts, numbers and atoms, item totals,
// message headers, the standard messages and the system-error block.
#include "prntutil.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "evaluatn.h"
#include "moduldef.h"
#include "router.h"
#include "symbol.h"
#include "utility.h"

// Turns atoms, numbers and long texts into output on a logical name, and builds the standard error
// messages on top of that. WriteAtom picks the form by type, guided by three global print flags,
// and passes types it does not know to their primitive type record. The Report functions begin
// with a numbered header and then write the message in pieces to LN_WERROR. Number-to-text
// functions return interned text, so callers get a pointer that outlives the local buffer.
// ListModuleItems walks one module or all of them through callbacks and restores the current
// module afterwards.
short EscapeStringsOnPrint = 0;
// Makes WriteAtom put double quotes around the text of an external address.
short QuoteAddressesOnPrint = 0;
// Makes WriteFloat use ExactFloatText, which can give 17 digits, in place of the 16 of
// FloatToText.
short ExactFloatsOnPrint = 0;

namespace {

std::string DecimalText(long number)
{
    // A 64-bit long needs at most 20 characters with its sign, plus the terminator.
    char text[32];
    std::snprintf(text, sizeof(text), "%ld", number);
    return text;
}

void WriteHeader(const char *logicalName, const char *moduleId, int number, int newlineFirst,
                 const char *ending)
{
    if (newlineFirst) WriteToLogicalName(logicalName, "\n");
    // Module id and number are joined without a separator: "PRNTUTIL" and 2 with the ending "] "
    // give "[PRNTUTIL2] ".
    std::string header = std::string("[") + moduleId + DecimalText(number) + ending;
    WriteToLogicalName(logicalName, header.c_str());
}

// PRNTUTIL messages of the form lead + kind + " " + name + ".\n".
void WriteKindAndName(int number, const char *lead, const char *kind, const char *name)
{
    WriteErrorHeader("PRNTUTIL", number, 0);
    WriteToLogicalName(LN_WERROR, lead);
    WriteToLogicalName(LN_WERROR, kind);
    WriteToLogicalName(LN_WERROR, " ");
    WriteToLogicalName(LN_WERROR, name);
    WriteToLogicalName(LN_WERROR, ".\n");
}

} // namespace

// Writes nothing for null or empty text. Otherwise the pieces, in order, add up to exactly the
// given text.
void WriteLongText(const char *logicalName, const char *text)
{
    if (text == nullptr) return;
    size_t length = std::strlen(text);
    char piece[LONG_TEXT_PIECE + 1];
    // A text one character longer than LONG_TEXT_PIECE takes two writes, a full piece and then a
    // single character.
    for (size_t start = 0; start < length; start += LONG_TEXT_PIECE) {
        size_t count = length - start;
        if (count > LONG_TEXT_PIECE) count = LONG_TEXT_PIECE;
        std::memcpy(piece, text + start, count);
        piece[count] = '\0';
        WriteToLogicalName(logicalName, piece);
    }
}

void WriteFloat(const char *logicalName, double number)
{
    WriteToLogicalName(logicalName, ExactFloatsOnPrint ? ExactFloatText(number) : FloatToText(number));
}

void WriteInteger(const char *logicalName, int32_t number)
{
    WriteToLogicalName(logicalName, DecimalText(number).c_str());
}

// The type decides how value is cast, so the two must belong together; a mismatch would read the
// wrong kind of node.
void WriteAtom(const char *logicalName, int type, void *value)
{
    switch (type) {
    case FLOAT:
        WriteFloat(logicalName, ((FLOAT_HN *)value)->contents);
        return;
    case INTEGER:
        WriteInteger(logicalName, ((INTEGER_HN *)value)->contents);
        return;
    case SYMBOL:
        WriteToLogicalName(logicalName, ((SYMBOL_HN *)value)->contents);
        return;
    case STRING:
        // With the flag set, the result of QuotedStringText is written as it stands and no quotes
        // are added here. Without it the contents go out unescaped between plain quotes.
        if (EscapeStringsOnPrint) {
            WriteToLogicalName(logicalName, QuotedStringText(((SYMBOL_HN *)value)->contents));
        } else {
            WriteToLogicalName(logicalName, "\"");
            WriteToLogicalName(logicalName, ((SYMBOL_HN *)value)->contents);
            WriteToLogicalName(logicalName, "\"");
        }
        return;
    case EXTERNAL_ADDRESS: {
        char text[64];
        std::snprintf(text, sizeof(text),
                      QuoteAddressesOnPrint ? "\"<Pointer-%p>\"" : "<Pointer-%p>", value);
        WriteToLogicalName(logicalName, text);
        return;
    }
    case INSTANCE_NAME:
        WriteToLogicalName(logicalName, "[");
        WriteToLogicalName(logicalName, ((SYMBOL_HN *)value)->contents);
        WriteToLogicalName(logicalName, "]");
        return;
    // These two types print nothing and return before the record lookup.
    case RVOID:
    case FUZZY_VALUE:
        return;
    default:
        break;
    }
    // Other types print through their record. A type without a record prints nothing, while a
    // record without longPrint gives a fixed placeholder text.
    struct primitiveTypeRecord *record = PrimitiveTypeRecordOf(type);
    if (record == nullptr) return;
    if (record->longPrint == nullptr) {
        WriteToLogicalName(logicalName, "<unknown atom type>");
        return;
    }
    record->longPrint(logicalName, value);
}

void WriteItemTotal(const char *logicalName, int32_t count, const char *singular,
                    const char *plural)
{
    // A count of zero prints no line at all. With "item" and "items", 1 gives "For a total of 1
    // item." and 3 gives "For a total of 3 items."
    if (count == 0) return;
    std::string text =
        "For a total of " + DecimalText(count) + " " + ((count == 1) ? singular : plural) + ".\n";
    WriteToLogicalName(logicalName, text.c_str());
}

void WriteErrorHeader(const char *moduleId, int number, int newlineFirst)
{
    WriteHeader(LN_WERROR, moduleId, number, newlineFirst, "] ");
}

void WriteWarningHeader(const char *moduleId, int number, int newlineFirst)
{
    WriteHeader(LN_WWARNING, moduleId, number, newlineFirst, "] WARNING: ");
}

void ReportCannotFind(const char *kind, const char *name)
{
    WriteKindAndName(1, "Unable to find ", kind, name);
}

void ReportSyntaxError(const char *what)
{
    WriteErrorHeader("PRNTUTIL", 2, 1);
    WriteToLogicalName(LN_WERROR, "Syntax Error");
    if (what != nullptr) {
        WriteToLogicalName(LN_WERROR, ":  Check appropriate syntax for ");
        WriteToLogicalName(LN_WERROR, what);
    }
    WriteToLogicalName(LN_WERROR, ".\n");
    // This is the one Report function here that also flags an evaluation error; after the others
    // the caller must do that itself if it wants evaluation to stop.
    FlagEvaluationError(1);
}

// Prints and returns, so the caller must still deal with the bad state. The header carries this
// message's own number, 3, while the arguments appear in the ID line: "ABC" and 2 give "ID =
// ABC2".
void ReportInternalError(const char *moduleId, int number)
{
    WriteErrorHeader("PRNTUTIL", 3, 1);
    WriteToLogicalName(LN_WERROR, "\n*** NELKO SYSTEM ERROR ***\n");
    std::string id = std::string("ID = ") + moduleId + DecimalText(number) + "\n";
    WriteToLogicalName(LN_WERROR, id.c_str());
    WriteToLogicalName(LN_WERROR,
                       "NELKO data structures are in an inconsistent or corrupted state.\n");
    WriteToLogicalName(LN_WERROR,
                       "This error may have occurred from errors in user defined code.\n");
    WriteToLogicalName(LN_WERROR, "**************************\n");
}

void ReportCannotDelete(const char *kind, const char *name)
{
    WriteKindAndName(4, "Unable to delete ", kind, name);
}

void ReportAlreadyParsed(const char *first, const char *second)
{
    WriteErrorHeader("PRNTUTIL", 5, 1);
    WriteToLogicalName(LN_WERROR, "The ");
    // Either part may be null. No space is put between them, so the caller includes one where it
    // is needed.
    if (first != nullptr) WriteToLogicalName(LN_WERROR, first);
    if (second != nullptr) WriteToLogicalName(LN_WERROR, second);
    WriteToLogicalName(LN_WERROR, " has already been parsed.\n");
}

void ReportLocalVariableAccess(const char *what)
{
    WriteErrorHeader("PRNTUTIL", 6, 1);
    WriteToLogicalName(LN_WERROR, "Local variables cannot be accessed by ");
    WriteToLogicalName(LN_WERROR, what);
    WriteToLogicalName(LN_WERROR, ".\n");
}

void ReportDivideByZero(const char *functionName)
{
    WriteErrorHeader("PRNTUTIL", 7, 0);
    WriteToLogicalName(LN_WERROR, "Attempt to divide by zero in ");
    WriteToLogicalName(LN_WERROR, functionName);
    WriteToLogicalName(LN_WERROR, " function.\n");
}

namespace {

// "%.<digits>g" in the "C" locale, whatever locale the process runs in, with
// ".0" added to a text that would read as an integer.
void FormatFloat(double number, int digits, char (&text)[64])
{
    // The three bytes held back leave room for ".0" and the terminator, which to_chars does not
    // write itself.
    std::to_chars_result result =
        std::to_chars(text, text + sizeof(text) - 3, number, std::chars_format::general, digits);
    *result.ptr = '\0';
    // 3 becomes "3.0", so that it reads back as a float, while "1e+20" is left alone because of
    // its exponent.
    if ((std::strchr(text, '.') == nullptr) && (std::strchr(text, 'e') == nullptr)) {
        std::strcat(text, ".0");
    }
}

} // namespace

const char *FloatToText(double number)
{
    char text[64];
    FormatFloat(number, 16, text);
    // The text is interned because the buffer ends with this call. The symbol table owns the
    // result, so callers must not free or change it.
    return InternSymbol(text)->contents;
}

// Tries 16 digits first and keeps them if they read back as the same double. 0.1 stays "0.1", but
// the sum of 0.1 and 0.2 would read back from "0.3" as another number, so it becomes
// "0.30000000000000004".
const char *ExactFloatText(double number)
{
    char text[64];
    FormatFloat(number, 16, text);
    // The start value stays in place if from_chars finds the text out of range. The largest double
    // rounds up past the range at 16 digits, so back remains 0.0 and the 17-digit form is used.
    double back = 0.0;
    std::from_chars(text, text + std::strlen(text), back);
    // 17 digits always read back as the number written.
    if (back != number) FormatFloat(number, 17, text);
    return InternSymbol(text)->contents;
}

const char *IntegerToText(int32_t number)
{
    return InternSymbol(DecimalText(number).c_str())->contents;
}

// A null module lists all modules, each under its name and with its items indented. Otherwise only
// the given module is listed, without heading or indent.
void ListModuleItems(const char *logicalName, struct defmodule *module, const char *singular,
                     const char *plural, LIST_NEXT_ITEM nextItem, LIST_ITEM_NAME itemName,
                     LIST_PRINT_ITEM printItem, LIST_ITEM_FILTER filter)
{
    PushCurrentModule();
    const bool allModules = (module == nullptr);
    const char *indent = allModules ? "   " : "";
    int32_t count = 0;
    for (struct defmodule *listed = allModules ? GetNextDefmodule(nullptr) : module; listed != nullptr;
         listed = allModules ? GetNextDefmodule(listed) : nullptr) {
        // nextItem is not told the module, so the current module must be set before its first
        // call.
        SetCurrentModule(listed);
        if (allModules) {
            WriteToLogicalName(logicalName, NameOfDefmodule(listed));
            WriteToLogicalName(logicalName, ":\n");
        }
        for (void *item = nextItem(nullptr); item != nullptr; item = nextItem(item)) {
            // A halt ends the listing without a total, but the module pushed at the start must
            // still be popped.
            if (HaltFlag) {
                PopCurrentModule();
                return;
            }
            count++;
            if (filter != nullptr && !filter(item)) continue;
            // itemName takes precedence over printItem, and an item whose name is null gets no
            // line.
            if (itemName != nullptr) {
                const char *name = itemName(item);
                if (name == nullptr) continue;
                WriteToLogicalName(logicalName, indent);
                WriteToLogicalName(logicalName, name);
                WriteToLogicalName(logicalName, "\n");
            } else if (printItem != nullptr) {
                WriteToLogicalName(logicalName, indent);
                printItem(logicalName, item);
                WriteToLogicalName(logicalName, "\n");
            }
        }
    }
    // One total covers all the modules listed; a null singular leaves it out.
    if (singular != nullptr) WriteItemTotal(logicalName, count, singular, plural);
    PopCurrentModule();
}
