// insqypsr.cpp: the query parser. A call becomes the query expression, the
// action (for the action forms), then per member variable its class
// restrictions and the delimiter "(QDS)"; constant class names are resolved
// to classes, and ?member and, inside the query, ?member:slot become calls
// of "(query-instance)" and "(query-instance-slot)" with the query depth
// and the member's position.
#include "insqypsr.h"

#include <cstring>
#include <initializer_list>

#include "classcom.h"
#include "evaluatn.h"
#include "exprnpsr.h"
#include "extnfunc.h"
#include "insquery.h"
#include "object.h"
#include "pprint.h"
#include "prcdrpsr.h"
#include "prntutil.h"
#include "router.h"
#include "scanner.h"

namespace {

const char *const QuerySyntax = "instance-set query function";

const char *CallName(EXPRESSION *call) { return FunctionNameText((struct FunctionDefinition *)call->value); }

void ReportQueryError(int number, const char *before, const char *name, const char *middle, EXPRESSION *call)
{
    WriteErrorHeader("INSQYPSR", number, 0);
    WriteToLogicalName(LN_WERROR, before);
    if (name != nullptr) {
        WriteToLogicalName(LN_WERROR, name);
        WriteToLogicalName(LN_WERROR, middle);
    }
    WriteToLogicalName(LN_WERROR, CallName(call));
    WriteToLogicalName(LN_WERROR, ".\n");
}

// The position of the member of that name, or -1.
int32_t MemberPosition(EXPRESSION *members, SYMBOL_HN *name)
{
    int32_t position = 0;
    for (EXPRESSION *member = members; member != nullptr; member = member->nextArg, position++)
        if (member->value == name) return position;
    return -1;
}

int32_t MemberPositionOfText(EXPRESSION *members, const char *text, size_t length)
{
    int32_t position = 0;
    for (EXPRESSION *member = members; member != nullptr; member = member->nextArg, position++) {
        const char *name = ValueToString(member->value);
        if ((std::strlen(name) == length) && (std::strncmp(name, text, length) == 0)) return position;
    }
    return -1;
}

// A constant class name becomes a reference to its class; false after
// PRNTUTIL 1 for a name that names none.
bool ResolveQueryClassName(EXPRESSION *node)
{
    if (node->type != SYMBOL) return true;
    DEFCLASS *cls = LookupDefclass(ValueToString(node->value));
    if (cls == nullptr) {
        ReportCannotFind("class", ValueToString(node->value));
        return false;
    }
    node->type = DEFCLASS_PTR;
    node->value = cls;
    return true;
}

void AppendToChain(EXPRESSION **chain, EXPRESSION *node)
{
    while (*chain != nullptr) chain = &(*chain)->nextArg;
    *chain = node;
}

// The member variables and their restrictions, appended to the call's
// arguments; null after an error, the call then freed.
EXPRESSION *ParseMemberVariables(EXPRESSION *call, const char *logicalName, struct scanToken *token)
{
    EXPRESSION *members = nullptr;
    EXPRESSION *run = nullptr;
    auto fail = [&](bool syntax) -> EXPRESSION * {
        if (syntax) ReportSyntaxError(QuerySyntax);
        FreeExpressionTree(run);
        FreeExpressionTree(members);
        FreeExpressionTree(call);
        return nullptr;
    };

    AppendPrettyPrintText(" ");
    ScanToken(logicalName, token);
    if (token->type != LEFT_PAREN) return fail(true);
    ScanToken(logicalName, token);
    if (token->type != LEFT_PAREN) return fail(true);
    while (token->type == LEFT_PAREN) {
        ScanToken(logicalName, token);
        if (token->type != SF_VARIABLE) return fail(true);
        if (MemberPosition(members, (SYMBOL_HN *)token->value) != -1) {
            ReportQueryError(1, "Duplicate instance member variable name in function ", nullptr, nullptr, call);
            return fail(false);
        }
        AppendToChain(&members, NewExpressionNode(SF_VARIABLE, token->value));
        AppendPrettyPrintText(" ");
        int error;
        EXPRESSION *restriction = ParseOneArgument(logicalName, &error);
        if (error) return fail(false);
        if (restriction == nullptr) return fail(true);
        run = restriction;
        if (!ResolveQueryClassName(restriction)) return fail(false);
        AppendPrettyPrintText(" ");
        for (;;) {
            restriction = ParseOneArgument(logicalName, &error);
            if (error) return fail(false);
            if (restriction == nullptr) break;
            AppendToChain(&run, restriction);
            if (!ResolveQueryClassName(restriction)) return fail(false);
            AppendPrettyPrintText(" ");
        }
        UndoPrettyPrintAppend();
        UndoPrettyPrintAppend();
        AppendPrettyPrintText(")");
        AppendToChain(&run, NewExpressionNode(SYMBOL, QueryDelimiterSymbol));
        AppendToChain(&call->argList, run);
        run = nullptr;
        AppendPrettyPrintText(" ");
        ScanToken(logicalName, token);
    }
    if (token->type != RIGHT_PAREN) return fail(true);
    UndoPrettyPrintAppend();
    UndoPrettyPrintAppend();
    AppendPrettyPrintText(")");
    return members;
}

bool ParseQueryTest(EXPRESSION *call, const char *logicalName)
{
    struct bindNameNode *saved = GetBindNameList();
    SetBindNameList(nullptr);
    int error;
    EXPRESSION *query = ParseOneArgument(logicalName, &error);
    if (error || (query == nullptr)) {
        if (!error) ReportSyntaxError(QuerySyntax);
        SetBindNameList(saved);
        FreeExpressionTree(call);
        return false;
    }
    query->nextArg = call->argList;
    call->argList = query;
    if (!BindNameListEmpty()) {
        FlushBindNameList();
        SetBindNameList(saved);
        ReportQueryError(2, "Binds are not allowed in instance-set query in function ", nullptr, nullptr, call);
        FreeExpressionTree(call);
        return false;
    }
    SetBindNameList(saved);
    return true;
}

bool ParseQueryActionBody(EXPRESSION *call, const char *logicalName, EXPRESSION *members)
{
    struct bindNameNode *saved = GetBindNameList();
    SetBindNameList(nullptr);
    BreakAllowed = 1;
    ReturnAllowed = EnclosingReturnAllowed();
    int error;
    EXPRESSION *action = ParseOneArgument(logicalName, &error);
    BreakAllowed = 0;
    if (error || (action == nullptr)) {
        if (!error) ReportSyntaxError(QuerySyntax);
        FlushBindNameList();
        SetBindNameList(saved);
        FreeExpressionTree(call);
        return false;
    }
    action->nextArg = call->argList->nextArg;
    call->argList->nextArg = action;
    for (struct bindNameNode *bound = GetBindNameList(); bound != nullptr; bound = bound->next) {
        if (MemberPosition(members, bound->name) == -1) continue;
        ReportQueryError(3, "Cannot rebind instance-set member variable ", ValueToString(bound->name),
                         " in function ", call);
        FlushBindNameList();
        SetBindNameList(saved);
        FreeExpressionTree(call);
        return false;
    }
    struct bindNameNode *names = GetBindNameList();
    if (names == nullptr) {
        SetBindNameList(saved);
    } else {
        while (names->next != nullptr) names = names->next;
        names->next = saved;
    }
    return true;
}

bool IsQueryFunctionCall(EXPRESSION *node)
{
    if (node->type != FUNCTION_CALL) return false;
    NelkoFunction function = ((struct FunctionDefinition *)node->value)->functionPointer;
    for (NelkoFunction query :
         {NELKO_FN(AnyInstances), NELKO_FN(QueryFindInstance), NELKO_FN(QueryFindAllInstances),
          NELKO_FN(QueryDoForInstance), NELKO_FN(QueryDoForAllInstances), NELKO_FN(DelayedQueryDoForAllInstances)})
        if (function == query) return true;
    return false;
}

// The leading arguments of a query call that run inside its own query: the
// query, and the action of the action forms. Its class restrictions come
// after them and are evaluated before its query starts.
int QueryOwnArgumentCount(EXPRESSION *node)
{
    if (!IsQueryFunctionCall(node)) return 0;
    NelkoFunction function = ((struct FunctionDefinition *)node->value)->functionPointer;
    for (NelkoFunction query :
         {NELKO_FN(QueryDoForInstance), NELKO_FN(QueryDoForAllInstances), NELKO_FN(DelayedQueryDoForAllInstances)})
        if (function == query) return 2;
    return 1;
}

EXPRESSION *IntegerConstant(int32_t value) { return NewExpressionNode(INTEGER, InternInteger(value)); }

// The node becomes a call of the function with the depth and position.
void MakeMemberCall(EXPRESSION *node, const char *function, int32_t depth, int32_t position)
{
    node->type = FUNCTION_CALL;
    node->value = LookupFunction(function);
    node->argList = IntegerConstant(depth);
    node->argList->nextArg = IntegerConstant(position);
}

void ReplaceMemberSlotReference(EXPRESSION *members, EXPRESSION *node, int32_t depth)
{
    const char *name = ValueToString(node->value);
    size_t length = std::strlen(name);
    if (length < 3) return;
    for (size_t colon = length - 2; colon >= 1; colon--) {
        if (name[colon] != ':') continue;
        int32_t position = MemberPositionOfText(members, name, colon);
        if (position == -1) continue;
        static const char *const Source = "query-var";
        struct scanToken token;
        BeginStringInput(Source, name + colon + 1, 0);
        int saving = GetPrettyPrintSaving();
        SetPrettyPrintSaving(0);
        ScanToken(Source, &token);
        SetPrettyPrintSaving(saving);
        EndStringInput(Source);
        MakeMemberCall(node, "(query-instance-slot)", depth, position);
        node->argList->nextArg->nextArg = NewExpressionNode(token.type, token.value);
        return;
    }
}

// Replaces the member variables in the node and below it; a nested query
// call adds one to the depth of what lies inside it.
void ReplaceMemberVariables(EXPRESSION *members, EXPRESSION *node, bool slotReferences, int32_t depth)
{
    if (node->type == SF_VARIABLE) {
        int32_t position = MemberPosition(members, (SYMBOL_HN *)node->value);
        if (position != -1) MakeMemberCall(node, "(query-instance)", depth, position);
        else if (slotReferences) ReplaceMemberSlotReference(members, node, depth);
        return;
    }
    // The query and action of a nested query see this query one level
    // further out; its class restrictions are evaluated before it starts,
    // so they see it at the same level as the call itself.
    int own = QueryOwnArgumentCount(node);
    for (EXPRESSION *argument = node->argList; argument != nullptr; argument = argument->nextArg, own--)
        ReplaceMemberVariables(members, argument, slotReferences, (own > 0) ? depth + 1 : depth);
}

EXPRESSION *ParseQuery(EXPRESSION *call, const char *logicalName, bool withAction)
{
    struct scanToken token;
    EXPRESSION *members = ParseMemberVariables(call, logicalName, &token);
    if (members == nullptr) return nullptr;
    RaisePrettyPrintIndent(3);
    PrettyPrintNewLine();
    bool parsed = ParseQueryTest(call, logicalName);
    if (parsed && withAction) {
        PrettyPrintNewLine();
        parsed = ParseQueryActionBody(call, logicalName, members);
    }
    LowerPrettyPrintIndent(3);
    if (!parsed) {
        FreeExpressionTree(members);
        return nullptr;
    }
    ScanToken(logicalName, &token);
    if (token.type != RIGHT_PAREN) {
        ReportSyntaxError(QuerySyntax);
        FreeExpressionTree(call);
        FreeExpressionTree(members);
        return nullptr;
    }
    ReplaceMemberVariables(members, call->argList, true, 0);
    if (withAction) ReplaceMemberVariables(members, call->argList->nextArg, false, 0);
    FreeExpressionTree(members);
    return call;
}

} // namespace

EXPRESSION *ParseQueryWithoutAction(EXPRESSION *call, const char *logicalName)
{
    return ParseQuery(call, logicalName, false);
}

EXPRESSION *ParseQueryWithAction(EXPRESSION *call, const char *logicalName)
{
    return ParseQuery(call, logicalName, true);
}
