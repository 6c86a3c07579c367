// fuzzypsr.cpp: the syntax of fuzzy values (explicit sets, linguistic
// expressions, numeric operands), building sets from their expressions at
// run time, and applying modifiers to sets.
#include "fuzzypsr.h"

#include <algorithm>
#include <cstring>

#include "evaluatn.h"
#include "symbol.h"
#include "scanner.h"
#include "exprnpsr.h"
#include "constrnt.h"
#include "expressn.h"
#include "extnfunc.h"
#include "fuzzyutl.h"
#include "memalloc.h"
#include "prntutil.h"

char *JoinWithBlank(const char *a, const char *b)
{
    size_t first = std::strlen(a), second = std::strlen(b);
    char *text = (char *)GetPoolBlock(first + second + 2);
    std::memcpy(text, a, first);
    text[first] = ' ';
    std::memcpy(text + first + 1, b, second + 1);
    return text;
}

void FreeJoinedText(char *text)
{
    if (text != nullptr) ReturnPoolBlock(text, std::strlen(text) + 1);
}

typedef double (*DoubleFunction)(void);
typedef float (*FloatFunction)(void);

// The modifier's function of one membership: a system function is called
// directly with the call node current, a deffunction through the handler of
// deffunction calls. False when the deffunction gives no float.
static bool ModifiedMembership(struct modifier *modifier, double *y)
{
    if (modifier->function != nullptr) {
        struct FunctionDefinition *function = modifier->function;
        if (function->returnValueType == 'f') {
            *y = (double)((FloatFunction)function->functionPointer)();
        } else {
            *y = ((DoubleFunction)function->functionPointer)();
        }
        return true;
    }
    struct primitiveTypeRecord *record = PrimitiveTypeRecordOf(DEFFUNCTION_CALL);
    DATA_OBJECT result;
    result.type = SYMBOL;
    result.value = FalseAtom;
    if ((record == nullptr) || (record->evaluate == nullptr) ||
        !record->evaluate(modifier->deffunction, &result) || (result.type != FLOAT)) {
        return false;
    }
    *y = ValueToDouble(result.value);
    return true;
}

void ModifyMemberships(struct modifier *modifier, struct fuzzy_value *value)
{
    struct expr *saved = CurrentCallExpression;
    struct expr *argument = NewExpressionNode(FLOAT, nullptr);
    struct expr *call = (modifier->function != nullptr)
                            ? NewExpressionNode(FUNCTION_CALL, modifier->function)
                            : NewExpressionNode(DEFFUNCTION_CALL, modifier->deffunction);
    call->argList = argument;
    CurrentCallExpression = call;
    for (int32_t i = 0; i < value->n; i++) {
        FLOAT_HN *membership = InternFloat(value->y[i]);
        membership->count++;
        argument->value = membership;
        double y;
        bool done = ModifiedMembership(modifier, &y);
        DropFloatReference(membership);
        if (!done) {
            ReportSyntaxError("Fuzzy Modifier function must accept FLOAT arg and return FLOAT)");
            break;
        }
        value->y[i] = std::clamp(y, 0.0, 1.0);
    }
    CurrentCallExpression = saved;
    FreeExpressionTree(call);
}

void ApplyModifier(struct modifier *modifier, struct fuzzy_value *value)
{
    char *name = JoinWithBlank(modifier->name->contents,
                               (value->name != nullptr) ? value->name->contents : "???");
    value->name = InternSymbol(name);
    FreeJoinedText(name);
    DensifyFuzzyValue(value);
    ModifyMemberships(modifier, value);
}

// Fuzzy fact values are refused until fuzzy sets can be written.
EXPRESSION *ParseFuzzySlotValue(const char *, struct scanToken *, int *error, int,
                                struct deftemplate *)
{
    ReportSyntaxError("Fuzzy Expression (Primary Term or modifier expected)");
    *error = 1;
    return nullptr;
}

EXPRESSION *ParseNumericOperand(const char *logicalName, struct scanToken *token, int *error,
                                int constantsOnly)
{
    auto fail = [error](const char *message) -> EXPRESSION * {
        if (message != nullptr) ReportSyntaxError(message);
        *error = 1;
        return nullptr;
    };

    switch (token->type) {
    case FLOAT:
        return NewExpressionNode(FLOAT, token->value);
    case INTEGER:
        return NewExpressionNode(FLOAT, InternFloat((double)ValueToLong(token->value)));
    case SF_VARIABLE:
    case GLOBAL_VARIABLE:
        if (constantsOnly) return fail(nullptr);
        return NewExpressionNode(token->type, token->value);
    default:
        break;
    }

    bool equalSign = (token->type == SYMBOL) && (std::strcmp(ValueToString(token->value), "=") == 0);
    if ((token->type != LEFT_PAREN) && !equalSign) return fail("Numeric expression expected");
    if (constantsOnly) return fail("Constants Only Allowed");

    EXPRESSION *call = equalSign ? ParseParenthesizedCall(logicalName) : ParseCallAfterParen(logicalName);
    if (call == nullptr) return fail(nullptr);
    if (StaticCheckingEnabled() && (call->type == FUNCTION_CALL)) {
        char letter = ((struct FunctionDefinition *)call->value)->returnValueType;
        if ((letter == '\0') || (std::strchr("dfni", letter) == nullptr)) {
            FreeExpressionTree(call);
            return fail("Expected numeric result from function");
        }
    }
    return call;
}
