// inscrpsr.cpp: the parser of instance-creation calls: the instance name
// (generated when none is written) and "of" class of the make forms, the
// instance of the initialize and modify forms, the "to" name of the
// duplicate forms, the slot-overrides, a constant class name resolved to
// the class, and the constant form of instance files.
#include "inscrpsr.h"

#include <cstring>
#include <initializer_list>

#include "classcom.h"
#include "evaluatn.h"
#include "exprnpsr.h"
#include "extnfunc.h"
#include "object.h"
#include "pprint.h"
#include "prntutil.h"
#include "router.h"

namespace {

// Turns the text of calls that make, initialize, modify or duplicate an instance into arguments
// hung from a call node. One entry point parses general expressions and picks the form by the
// function in the node; the other reads entries made of constants. Both produce the same layout:
// the instance, then the class or the new name where the form has one, then for each override a
// slot node followed by a TRUE node whose argList holds the values. On failure both free the call
// node they were given, raise the evaluation error and return null.
enum class CallKind { Make, Initialize, Modify, Duplicate };

// Compares function records. Whatever matches none of the lists counts as a duplicate form, so a
// further function given this parser has to be added here unless it takes a "to" name.
CallKind KindOfCall(EXPRESSION *call)
{
    auto *function = (struct FunctionDefinition *)call->value;
    for (const char *name : {"make-instance", "active-make-instance"})
        if (function == LookupFunction(name)) return CallKind::Make;
    for (const char *name : {"initialize-instance", "active-initialize-instance"})
        if (function == LookupFunction(name)) return CallKind::Initialize;
    for (const char *name : {"modify-instance", "active-modify-instance", "message-modify-instance",
                             "active-message-modify-instance"})
        if (function == LookupFunction(name)) return CallKind::Modify;
    return CallKind::Duplicate;
}

// The type test comes first because only a symbol node is sure to hold text; it also keeps the
// string "of" from passing for the keyword.
bool IsSymbolConstant(EXPRESSION *node, const char *text)
{
    return (node->type == SYMBOL) && (std::strcmp(ValueToString(node->value), text) == 0);
}

// The node is a call, not a finished name, so the name is generated anew each time the surrounding
// call is evaluated.
EXPRESSION *GeneratedNameCall() { return NewExpressionNode(FUNCTION_CALL, LookupFunction("gensym*")); }

// One argument that must be there; null after a report.
EXPRESSION *RequiredArgument(const char *logicalName, const char *missing)
{
    int error;
    EXPRESSION *argument = ParseOneArgument(logicalName, &error);
    // A set error flag means the parser has already reported the problem. Null without it means
    // that the argument is simply absent, and only this case is reported here.
    if ((argument == nullptr) && !error) ReportSyntaxError(missing);
    return argument;
}

// A constant of an instance file entry, or null for a token that is none.
EXPRESSION *FileConstant(struct scanToken *token)
{
    switch (token->type) {
    case SYMBOL:
    case STRING:
    case FLOAT:
    case INTEGER:
    case INSTANCE_NAME:
        return NewExpressionNode(token->type, token->value);
    default:
        return nullptr;
    }
}

// loose holds value nodes not yet linked to the call, which freeing the call alone would leak.
EXPRESSION *FileFormFailure(EXPRESSION *call, EXPRESSION *loose, const char *what)
{
    ReportSyntaxError(what);
    FlagEvaluationError(1);
    FreeExpressionTree(loose);
    FreeExpressionTree(call);
    return nullptr;
}

void AppendArgument(EXPRESSION *call, EXPRESSION *argument)
{
    // Following the address of the link instead of the node lets an empty argument list take the
    // same path as a filled one.
    EXPRESSION **link = &call->argList;
    while (*link != nullptr) link = &(*link)->nextArg;
    *link = argument;
}

} // namespace

// As an example, (make-instance a of B (x 1)) becomes the chain a, B, x, TRUE, with 1 below the
// TRUE node.
EXPRESSION *ParseInstanceCreationCall(EXPRESSION *call, const char *logicalName)
{
    CallKind kind = KindOfCall(call);
    RaisePrettyPrintIndent(3);
    if (call->type == UNKNOWN_VALUE) call->type = FUNCTION_CALL;
    else AppendPrettyPrintText(" ");

    // Frees the call with everything linked to it, so each node has to be linked or freed before
    // this is used. It also takes back the indent raised above.
    auto fail = [&]() -> EXPRESSION * {
        FlagEvaluationError(1);
        FreeExpressionTree(call);
        LowerPrettyPrintIndent(3);
        return nullptr;
    };

    EXPRESSION *first = RequiredArgument(logicalName, "instance");
    if (first == nullptr) return fail();
    call->argList = first;
    AppendPrettyPrintText(" ");

    struct scanToken token;
    EXPRESSION *last = first;
    // Has to start at 0, because ParseOverrideList leaves it alone when there is no override.
    int error = 0;
    if (kind == CallKind::Make) {
        EXPRESSION *cls = nullptr;
        bool classRead = false;
        // A leading "of" is either the keyword with the name left out or the instance's own name,
        // and the next argument decides. (make-instance of B) gets a generated name, while
        // (make-instance of of B) makes an instance named of.
        if (IsSymbolConstant(first, "of")) {
            EXPRESSION *second = RequiredArgument(logicalName, "instance class");
            if (second == nullptr) return fail();
            if (!IsSymbolConstant(second, "of")) {
                // The new node takes the place of the old one before that is freed, so the call
                // does not point to freed memory.
                call->argList = GeneratedNameCall();
                FreeExpressionTree(first);
                cls = second;
                classRead = true;
            } else {
                FreeExpressionTree(second);
                AppendPrettyPrintText(" ");
            }
        } else {
            ScanToken(logicalName, &token);
            if ((token.type != SYMBOL) || (std::strcmp(ValueToString(token.value), "of") != 0)) {
                ReportSyntaxError("make-instance");
                return fail();
            }
            AppendPrettyPrintText(" ");
        }
        if (!classRead) {
            cls = RequiredArgument(logicalName, "instance class");
            if (cls == nullptr) return fail();
        }
        // Linked before the class is checked, so that a refused class is freed along with the
        // call.
        call->argList->nextArg = cls;
        last = cls;
        if (!ResolveConstantClassName(cls)) return fail();
        PrettyPrintNewLine();
        ScanToken(logicalName, &token);
    } else if (kind == CallKind::Duplicate) {
        PrettyPrintNewLine();
        ScanToken(logicalName, &token);
        EXPRESSION *name;
        if ((token.type == SYMBOL) && (std::strcmp(ValueToString(token.value), "to") == 0)) {
            // Takes back the scanned token and the newline before it, so that "to" is printed on
            // the line of the instance.
            UndoPrettyPrintAppend();
            UndoPrettyPrintAppend();
            AppendPrettyPrintText(token.printForm);
            AppendPrettyPrintText(" ");
            name = RequiredArgument(logicalName, "instance name");
            if (name == nullptr) return fail();
            PrettyPrintNewLine();
            ScanToken(logicalName, &token);
        } else {
            name = GeneratedNameCall();
        }
        first->nextArg = name;
        last = name;
    } else {
        PrettyPrintNewLine();
        ScanToken(logicalName, &token);
    }

    last->nextArg = ParseOverrideList(logicalName, &token, &error);
    if (error) return fail();
    if (token.type != RIGHT_PAREN) {
        ReportSyntaxError("slot-override");
        return fail();
    }
    LowerPrettyPrintIndent(3);
    return call;
}

// Expects the token after the leading arguments and stops at the first one that opens no override,
// leaving it for the caller to check. On an error it frees only its own chain; the call remains
// the caller's.
EXPRESSION *ParseOverrideList(const char *logicalName, struct scanToken *token, int *error)
{
    EXPRESSION *chain = nullptr;
    EXPRESSION *last = nullptr;
    while (token->type == LEFT_PAREN) {
        *error = 0;
        int parseError;
        EXPRESSION *slot = ParseOneArgument(logicalName, &parseError);
        if (parseError) {
            *error = 1;
            FreeExpressionTree(chain);
            return nullptr;
        }
        // No argument and no error means an empty pair of parentheses, an override without a slot
        // name.
        if (slot == nullptr) {
            ReportSyntaxError("slot-override");
            *error = 1;
            FreeExpressionTree(chain);
            FlagEvaluationError(1);
            return nullptr;
        }
        EXPRESSION *values = GatherCallArguments(NewExpressionNode(SYMBOL, TrueAtom), logicalName);
        if (values == nullptr) {
            *error = 1;
            // The slot is not in the chain yet, so it needs its own release.
            FreeExpressionTree(slot);
            FreeExpressionTree(chain);
            return nullptr;
        }
        slot->nextArg = values;
        if (last == nullptr) chain = slot;
        else last->nextArg = slot;
        // The chain ends at the TRUE node, not at the slot, so the next slot is linked behind it.
        last = values;
        PrettyPrintNewLine();
        ScanToken(logicalName, token);
    }
    // The caller or the loop has printed a newline before the current token. Both are taken back
    // and the token is printed again, so the closing parenthesis follows the last entry directly.
    UndoPrettyPrintAppend();
    UndoPrettyPrintAppend();
    AppendPrettyPrintText(token->printForm);
    return chain;
}

// Starts after the opening parenthesis. The name is obligatory here, and a plain symbol is stored
// as an instance name too.
EXPRESSION *ParseInstanceFileForm(EXPRESSION *call, const char *logicalName)
{
    struct scanToken token;
    ScanToken(logicalName, &token);
    if ((token.type != INSTANCE_NAME) && (token.type != SYMBOL))
        return FileFormFailure(call, nullptr, "make-instance");
    call->argList = NewExpressionNode(INSTANCE_NAME, token.value);
    ScanToken(logicalName, &token);
    if ((token.type != SYMBOL) || (std::strcmp(ValueToString(token.value), "of") != 0))
        return FileFormFailure(call, nullptr, "make-instance");
    ScanToken(logicalName, &token);
    if (token.type != SYMBOL) return FileFormFailure(call, nullptr, "make-instance");
    EXPRESSION *cls = NewExpressionNode(SYMBOL, token.value);
    call->argList->nextArg = cls;
    if (!ResolveConstantClassName(cls)) return FileFormFailure(call, nullptr, "make-instance");

    for (;;) {
        ScanToken(logicalName, &token);
        if (token.type == RIGHT_PAREN) return call;
        if (token.type != LEFT_PAREN) return FileFormFailure(call, nullptr, "slot-override");
        ScanToken(logicalName, &token);
        if (token.type != SYMBOL) return FileFormFailure(call, nullptr, "slot-override");
        EXPRESSION *slot = NewExpressionNode(SYMBOL, token.value);
        EXPRESSION *values = NewExpressionNode(SYMBOL, TrueAtom);
        slot->nextArg = values;
        // Slot and TRUE node are attached before the values are read, so on an error only the
        // value chain is loose.
        AppendArgument(call, slot);
        EXPRESSION *chain = nullptr;
        EXPRESSION **link = &chain;
        for (ScanToken(logicalName, &token); token.type != RIGHT_PAREN; ScanToken(logicalName, &token)) {
            EXPRESSION *value = FileConstant(&token);
            // An empty (create$) is the one call accepted among the constants. With an argument,
            // as in (create$ 1), value stays null and the entry fails.
            if ((value == nullptr) && (token.type == LEFT_PAREN)) {
                ScanToken(logicalName, &token);
                if ((token.type == SYMBOL) && (std::strcmp(ValueToString(token.value), "create$") == 0)) {
                    ScanToken(logicalName, &token);
                    if (token.type == RIGHT_PAREN)
                        value = NewExpressionNode(FUNCTION_CALL, LookupFunction("create$"));
                }
            }
            if (value == nullptr) return FileFormFailure(call, chain, "slot-override");
            *link = value;
            link = &value->nextArg;
        }
        // An override without values, such as (x), leaves the argList null.
        values->argList = chain;
    }
}

// A class given by an expression passes unchanged with 1, since its value is known only at
// evaluation. A constant name has to denote a visible, non-abstract class already at parse time.
int ResolveConstantClassName(EXPRESSION *node)
{
    if (node->type != SYMBOL) return 1;
    const char *name = ValueToString(node->value);
    DEFCLASS *cls = LookupVisibleDefclass(name);
    if (cls == nullptr) {
        ReportCannotFind("class", name);
        return 0;
    }
    if (cls->abstractClass) {
        WriteErrorHeader("INSMNGR", 3, 0);
        WriteToLogicalName(LN_WERROR, "Cannot create instances of abstract class ");
        WriteToLogicalName(LN_WERROR, name);
        WriteToLogicalName(LN_WERROR, ".\n");
        return 0;
    }
    // Type and value change together and only after both checks, so a refused node is still a
    // proper symbol node when the caller frees it.
    node->type = DEFCLASS_PTR;
    node->value = cls;
    return 1;
}
