// factrhs.cpp: facts written literally (in assert calls, deffacts, assert
// strings and fact files) parsed into template nodes with their value
// expressions and certainty factor, runs of facts made into assert calls,
// and unasserted facts built straight from a string.
#include "factrhs.h"

#include <cstring>

#include "bload.h"
#include "certainty.h"
#include "cstrcpsr.h"
#include "evaluatn.h"
#include "exprnpsr.h"
#include "extnfunc.h"
#include "factbld.h"
#include "factcom.h"
#include "factmngr.h"
#include "fuzzypsr.h"
#include "moduldef.h"
#include "modulpsr.h"
#include "modulutl.h"
#include "pattern.h"
#include "pprint.h"
#include "prntutil.h"
#include "router.h"
#include "symbol.h"
#include "tmpltdef.h"
#include "tmpltrhs.h"

namespace {

// The type is tested before the text, so a quoted string "CF" or "=" does not match; the
// comparison is case-sensitive, which is why callers test "CF" and "cf" separately.
bool SymbolIs(const struct scanToken &token, const char *text)
{
    return (token.type == SYMBOL) && (std::strcmp(ValueToString(token.value), text) == 0);
}

// Sets the error flag without printing anything: the message must come from the caller, before or
// after this call.
EXPRESSION *Fail(int *error)
{
    *error = 1;
    return nullptr;
}

// The template a relation name stands for: the one visible from the current
// module, or a new implied template. Null after an error.
struct deftemplate *TemplateForRelation(SYMBOL_HN *name)
{
    const char *text = ValueToString(name);
    int count;
    void *found = LocateImportedConstruct("deftemplate", nullptr, text, &count, 1, nullptr);
    // A name visible through more than one import cannot be settled here, so it is refused rather
    // than resolved to whichever template was found first.
    if (count > 1) {
        ReportAmbiguousReference("deftemplate", text);
        return nullptr;
    }
    if (found != nullptr) return static_cast<struct deftemplate *>(found);
    // With a binary image loaded no new template is made, so an unknown relation name is an error
    // here instead of becoming an implied template.
    if (BinaryImageLoaded()) {
        ReportTemplateMissingForAssert(text);
        return nullptr;
    }
    // Checked before creation, so that the new implied template cannot clash with a name the
    // current module imports or exports.
    if (DetectImportExportConflict("deftemplate", QueryCurrentModule(), text)) {
        ReportImportExportConflict("implied deftemplate", text, nullptr, nullptr);
        return nullptr;
    }
    return MakeImplicitDeftemplate(name, 1);
}

// The values of an ordered fact up to its ")", gathered into one call.
EXPRESSION *ParseOrderedValues(const char *logicalName, struct scanToken *token, int *error,
                               int endType, int constantsOnly)
{
    EXPRESSION *first = nullptr, *last = nullptr;
    AppendPrettyPrintText(" ");
    for (;;) {
        int printError;
        EXPRESSION *value = ParseAssertArgument(logicalName, token, error, endType, constantsOnly, &printError);
        if (*error) {
            // A failed nested call clears printError, which keeps a second message from being
            // printed for the same mistake.
            if (printError) ReportSyntaxError("RHS patterns");
            FreeExpressionTree(first);
            return nullptr;
        }
        if (value == nullptr) break;
        if (last == nullptr) first = value;
        else last->nextArg = value;
        last = value;
        AppendPrettyPrintText(" ");
    }
    // The blank after the last value and the ")" just scanned are both taken back, then ")" is put
    // in again, so "(a 1 )" is saved as "(a 1)". With no values the blank appended before the loop
    // is the one removed, giving "(a)".
    UndoPrettyPrintAppend();
    UndoPrettyPrintAppend();
    AppendPrettyPrintText(")");
    // The gathering call is made even for a fact without values; its argument list is then null.
    EXPRESSION *gather = NewFactGatheringCall();
    gather->argList = first;
    return gather;
}

// The optional certainty-factor clause after a fact; false after an error.
bool ParseCertaintyClause(const char *logicalName, struct scanToken *token, int *error,
                          int constantsOnly, EXPRESSION *templateNode)
{
    AppendPrettyPrintText(" ");
    ScanToken(logicalName, token);
    // The clause can only be recognised by reading one token ahead. For "(a) (b)" that token is
    // the second "(", which goes back for the next fact to read.
    if (!SymbolIs(*token, "CF") && !SymbolIs(*token, "cf")) {
        // Neither the token nor the blank before it belong to this fact.
        PushBackToken(token);
        UndoPrettyPrintAppend();
        return true;
    }
    AppendPrettyPrintText(" ");
    ScanToken(logicalName, token);
    EXPRESSION *certainty = ParseNumericOperand(logicalName, token, error, constantsOnly);
    if (*error) return false;
    // A float literal can be range-checked now because its value is known; a call or variable has
    // no value until it is evaluated.
    if (certainty->type == FLOAT) {
        double value = ValueToDouble(certainty->value);
        if (!CertaintyInRange(value)) {
            *error = 1;
            // The certainty is not yet attached to the template node, so the caller's cleanup of
            // that node would not release it.
            FreeExpressionTree(certainty);
            ReportCfRangeError();
            return false;
        }
    }
    // The certainty goes in argList while the values hang from nextArg, so the two never mix and
    // freeing the node releases both.
    templateNode->argList = certainty;
    return true;
}

} // namespace

EXPRESSION *ParseAssertList(const char *logicalName, struct scanToken *token, int *error, int atLeastOne,
                            int readFirstParenthesis, const char *where)
{
    *error = 0;
    // This applies only when the caller has already scanned the first token; otherwise the loop
    // finds the ")" itself.
    if (!readFirstParenthesis && (token->type == RIGHT_PAREN)) {
        if (atLeastOne) {
            ReportSyntaxError(where);
            *error = 1;
        }
        return nullptr;
    }
    struct FunctionDefinition *assertFunction = LookupFunction("assert");
    EXPRESSION *first = nullptr, *last = nullptr;
    int count = 0;
    for (;;) {
        EXPRESSION *fact = ParseRhsFact(logicalName, token, error, 0, readFirstParenthesis, 1, RIGHT_PAREN);
        // The caller's choice holds for the first fact only; each later fact has to scan its own
        // opening parenthesis.
        readFirstParenthesis = 1;
        if (*error) {
            // Frees the assert calls already chained; ParseRhsFact has released whatever it built
            // of the failing fact.
            FreeExpressionTree(first);
            return nullptr;
        }
        if (fact == nullptr) break;
        PrettyPrintNewLine();
        EXPRESSION *call = NewExpressionNode(FUNCTION_CALL, assertFunction);
        call->argList = fact;
        if (last == nullptr) first = call;
        else last->nextArg = call;
        last = call;
        count++;
    }
    // A line break follows each fact, so the last one stands before the closing ")". Both are
    // removed and ")" is added again directly after the last fact.
    if (token->type == RIGHT_PAREN) {
        UndoPrettyPrintAppend();
        UndoPrettyPrintAppend();
        AppendPrettyPrintText(")");
    }
    if (first == nullptr) {
        if (atLeastOne) {
            *error = 1;
            ReportSyntaxError(where);
        }
        return nullptr;
    }
    // A single fact needs no wrapper. For "(a) (b)" the two assert calls become the arguments of
    // one progn, run in the order written.
    if (count == 1) return first;
    EXPRESSION *progn = NewExpressionNode(FUNCTION_CALL, LookupFunction("progn"));
    progn->argList = first;
    return progn;
}

EXPRESSION *ParseRhsFact(const char *logicalName, struct scanToken *token, int *error, int constantsOnly,
                         int readFirstParenthesis, int checkFirstParenthesis, int endType)
{
    *error = 0;
    // With both parenthesis flags clear, the opening "(" is taken as already consumed and the next
    // scan must give the relation name.
    if (readFirstParenthesis) ScanToken(logicalName, token);
    if (checkFirstParenthesis) {
        // Null with the error flag clear means the run of facts has ended, so callers must look at
        // the flag to tell this from a failure.
        if (token->type == endType) return nullptr;
        if (token->type != LEFT_PAREN) {
            ReportSyntaxError("RHS patterns");
            return Fail(error);
        }
    }

    ScanToken(logicalName, token);
    if ((token->type != SYMBOL) || SymbolIs(*token, "=") || SymbolIs(*token, ":")) {
        ReportSyntaxError("first field of a RHS pattern");
        return Fail(error);
    }
    auto *name = static_cast<SYMBOL_HN *>(token->value);
    if (IsReservedPatternKeyword(ValueToString(name), nullptr)) {
        ReportReservedPatternKeyword(ValueToString(name), "a relation name");
        return Fail(error);
    }
    // A name with a module qualifier, such as "A::b", is refused: relations are looked up from the
    // current module only.
    if (ScopeSeparatorPosition(ValueToString(name)) != 0) {
        ReportBadModuleSpecifier();
        return Fail(error);
    }
    // This may create an implied template before any value is parsed; a later error frees the node
    // but does not remove that template.
    struct deftemplate *deftemplate = TemplateForRelation(name);
    if (deftemplate == nullptr) return Fail(error);

    EXPRESSION *node = NewExpressionNode(DEFTEMPLATE_PTR, deftemplate);
    // The fuzzy case is tested first, so a template with a fuzzy definition takes this path
    // whatever its implied flag says.
    if (deftemplate->fuzzyLv != nullptr) {
        node->nextArg = ParseFuzzySlotValue(logicalName, token, error, constantsOnly, deftemplate);
        // The value leaves the token after it, which must close the fact: an
        // explicit set may be followed by anything, and a list of points may
        // run to the end of the text.
        if (!*error && (token->type != endType)) {
            ReportSyntaxError("RHS patterns");
            *error = 1;
        }
    } else if (!deftemplate->implied) {
        node->nextArg = ParseTemplateFactSlots(logicalName, token, error, endType, constantsOnly, deftemplate);
    } else {
        node->nextArg = ParseOrderedValues(logicalName, token, error, endType, constantsOnly);
    }
    // The certainty clause is read only after the values parsed without error, since it starts at
    // the token following the fact's end.
    if (*error || !ParseCertaintyClause(logicalName, token, error, constantsOnly, node)) {
        FreeExpressionTree(node);
        return nullptr;
    }
    return node;
}

EXPRESSION *ParseAssertArgument(const char *logicalName, struct scanToken *token, int *error, int endType,
                                int constantsOnly, int *printError)
{
    *printError = 1;
    *error = 0;
    ScanToken(logicalName, token);
    if (token->type == endType) return nullptr;
    if ((token->type == LEFT_PAREN) || SymbolIs(*token, "=")) {
        // printError is still set here, so the caller reports a call found where only constants
        // are allowed.
        if (constantsOnly) return Fail(error);
        // After "(" the parenthesis is already consumed, while after "=" it is still to be read,
        // hence two entry points for "(+ 1 2)" and "=(+ 1 2)".
        EXPRESSION *call = (token->type == LEFT_PAREN) ? ParseCallAfterParen(logicalName)
                                                       : ParseParenthesizedCall(logicalName);
        if (call == nullptr) {
            *printError = 0;
            *error = 1;
        }
        return call;
    }
    switch (token->type) {
    case SYMBOL:
    case STRING:
    case INSTANCE_NAME:
    case FLOAT:
    case INTEGER:
        return NewExpressionNode(token->type, token->value);
    case SF_VARIABLE:
    case MF_VARIABLE:
    case GLOBAL_VARIABLE:
    case MF_GLOBAL_VARIABLE:
        if (constantsOnly) return Fail(error);
        return NewExpressionNode(token->type, token->value);
    default:
        return Fail(error);
    }
}

struct factRecord *ParseFactFromString(const char *text)
{
    static const char *const Source = "assert_str";
    if (!BeginStringInput(Source, text, 0)) return nullptr;
    struct scanToken token;
    int error = 0;
    // Constants are not required, so function calls are accepted; variables also parse and are
    // turned down afterwards with a message of their own.
    EXPRESSION *node = ParseRhsFact(Source, &token, &error, 0, 1, 1, RIGHT_PAREN);
    EndStringInput(Source);
    // Looking for a certainty clause may leave a token pushed back; it must not be delivered to
    // the next scan of another source. This cleanup precedes the error test so that it happens on
    // failure too.
    DropPushedBackToken();
    if (error || (node == nullptr)) return nullptr;
    if (ExpressionUsesVariables(node, 0)) {
        ReportLocalVariableAccess("the assert-string function");
        FlagEvaluationError(1);
        FreeExpressionTree(node);
        return nullptr;
    }
    struct factRecord *fact = BuildFactFromTemplateNode(node);
    // The expression is needed only while the fact is built and is freed whether or not building
    // succeeded.
    FreeExpressionTree(node);
    return fact;
}

void ReportTemplateMissingForAssert(const char *name)
{
    WriteErrorHeader("FACTRHS", 1, 0);
    WriteToLogicalName(LN_WERROR, "Template ");
    WriteToLogicalName(LN_WERROR, name);
    WriteToLogicalName(LN_WERROR, " does not exist for assert.\n");
}
