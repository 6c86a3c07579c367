// fuzzypsr.cpp: the syntax of fuzzy values (explicit sets, linguistic
// expressions, numeric operands), building sets from their expressions at
// run time, and applying modifiers to sets.
#include "fuzzypsr.h"

#include <algorithm>
#include <cstring>

#include "evaluatn.h"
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
