// fuzzypsr.cpp: the syntax of fuzzy values (explicit sets, linguistic
// expressions, numeric operands), building sets from their expressions at
// run time, and applying modifiers to sets.
#include "fuzzypsr.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "constrnt.h"
#include "cstrccom.h"
#include "evaluatn.h"
#include "expressn.h"
#include "exprnpsr.h"
#include "extnfunc.h"
#include "fuzzyutl.h"
#include "memalloc.h"
#include "pprint.h"
#include "prntutil.h"
#include "router.h"
#include "scanner.h"
#include "tmpltdef.h"

namespace {

// The type is tested before the text, so a token of another type spelled the same way does not
// match. The comparison is case-sensitive: callers test each spelling they accept, and "Not" is no
// NOT.
bool IsSymbolText(const struct scanToken *token, const char *text)
{
    return (token->type == SYMBOL) && (std::strcmp(ValueToString(token->value), text) == 0);
}

// Gives a set the name "left" + between + "right" (between may be " ").
void NameSet(struct fuzzy_value *set, const char *left, const char *between, const char *right)
{
    size_t a = std::strlen(left), b = std::strlen(between), c = std::strlen(right);
    // The three parts are copied into the block before the set's name changes, so left or right
    // may be the set's own current name, as when NOT is put before it. "NOT", a blank and "cold"
    // need 3 + 1 + 4 + 1 = 9 bytes, and the block must go back to the pool with that same size.
    char *text = (char *)GetPoolBlock(a + b + c + 1);
    std::memcpy(text, left, a);
    std::memcpy(text + a, between, b);
    std::memcpy(text + a + b, right, c + 1);
    set->name = InternSymbol(text);
    ReturnPoolBlock(text, a + b + c + 1);
}

const char *NameOf(const struct fuzzy_value *set)
{
    // A set without a name still needs a text to build compound names from.
    return (set->name != nullptr) ? ValueToString(set->name) : "???";
}

// Reads the tokens of one fuzzy value, keeping the pretty-printed text.
class FuzzySyntax {
  public:
    // The spacing state starts from the token the caller already read: when that is "(", the next
    // token is printed without a blank. Later reads must go through Next, or the printed text and
    // afterOpen fall out of step.
    FuzzySyntax(const char *logicalName, struct scanToken *token, int *error)
        : input(logicalName), token(token), error(error), afterOpen(token->type == LEFT_PAREN)
    {
    }

    void Next() { ScanFuzzyToken(input, token, &afterOpen); }

    // A numeric operand from the current token; a call's text leaves the
    // token before the next one a plain one.
    EXPRESSION *Operand(int constantsOnly)
    {
        EXPRESSION *operand = ParseNumericOperand(input, token, error, constantsOnly);
        afterOpen = 0;
        return operand;
    }

    // Reports the message (when there is one) and sets the error flag.
    bool Refuse(const char *message)
    {
        // A null message means that the failure needs no further text here, usually because a
        // deeper call has dealt with it; the error flag is set in both cases. The result is false
        // so that the bool parsers can return the call itself.
        if (message != nullptr) ReportSyntaxError(message);
        *error = 1;
        return false;
    }

    template <class T> T *Fail(const char *message)
    {
        // The same refusal for parsers that return a pointer, whatever it points to.
        Refuse(message);
        return nullptr;
    }

    struct fuzzy_value *Failed(struct fuzzy_value *partial, const char *message)
    {
        // Takes over the partial set: the caller must not touch it afterwards.
        ReleaseFuzzyValue(partial);
        return Fail<struct fuzzy_value>(message);
    }

    // Expects "(" as the current token and, on success, leaves the token after the set as the
    // current one. *constant becomes 1 when the set's numbers are all literals, so that the caller
    // can build the set at once instead of at run time.
    EXPRESSION *SetExpression(struct universe *universe, int constantsOnly, int *constant)
    {
        *constant = 0;
        if (token->type != LEFT_PAREN) return Fail<EXPRESSION>("Expecting Fuzzy Set description");
        if (universe == nullptr) return Fail<EXPRESSION>("Universe of discourse undefined for Fuzzy Variable");
        Next();
        // Code 0 stands for a list of pairs: a first token that names no standard function is
        // taken as the first x.
        int code = 0;
        if (IsSymbolText(token, "S") || IsSymbolText(token, "s")) {
            code = S_FUNCTION;
        } else if (IsSymbolText(token, "Z") || IsSymbolText(token, "z")) {
            code = Z_FUNCTION;
        } else if (IsSymbolText(token, "PI") || IsSymbolText(token, "pi") || IsSymbolText(token, "Pi")) {
            code = PI_FUNCTION;
        }
        // The universe's bounds go into the node as its first two arguments, so the set can be
        // built later without the template. Over 0 to 100, (S 10 20) gives the arguments 0, 100,
        // 10, 20, while (0 1) (5 0) gives 0, 100, the pair count 2, then 0, 1, 5, 0.
        // EvaluateStandardFunctionSet and EvaluateSingletonSet read them by position, so this
        // order must not change on one side alone.
        EXPRESSION *node = NewExpressionNode(code ? code : FUZZY_SET_EXPRESSION, nullptr);
        node->argList = NewExpressionNode(FLOAT, InternFloat(universe->from));
        node->argList->nextArg = NewExpressionNode(FLOAT, InternFloat(universe->to));
        bool parsed = code ? StandardFunctionSet(node, constantsOnly, constant)
                           : SingletonSet(node, constantsOnly, constant);
        if (parsed) return node;
        // The arguments parsed so far already hang on the node and go with it.
        FreeExpressionTree(node);
        return nullptr;
    }

    struct fuzzy_value *LinguisticExpression(struct fuzzyLv *lv)
    {
        if (token->type != SYMBOL) return Fail<struct fuzzy_value>("Fuzzy Expression (NOT, Primary Term or Modifier expected)");
        // Without NOT the value is a plain chain of terms joined by OR, in which a "]" is an
        // error.
        if (!IsSymbolText(token, "NOT") && !IsSymbolText(token, "not")) return OrExpression(lv, false);
        Next();
        if (token->type != SYMBOL) return Fail<struct fuzzy_value>("Fuzzy Expression ([, Primary Term or Modifier expected)");
        struct fuzzy_value *set;
        const char *prefix;
        if (!IsSymbolText(token, "[")) {
            set = ModifiedTerm(lv);
            if (set == nullptr) return nullptr;
            // Without brackets NOT covers a single term with its modifiers, so "NOT cold OR hot"
            // is refused here; it has to be written "NOT [ cold OR hot ]".
            if (token->type != RIGHT_PAREN) return Failed(set, "Fuzzy Expression ( ')' expected)");
            prefix = "NOT";
        } else {
            Next();
            if (token->type != SYMBOL) return Fail<struct fuzzy_value>("Fuzzy Expression (Primary Term or Modifier expected)");
            set = OrExpression(lv, true);
            if (set == nullptr) return nullptr;
            prefix = "NOT [";
        }
        // The set is changed in place, which is possible because ModifiedTerm and OrExpression
        // hand over sets of their own. The "]" is already in the name: the innermost OrExpression
        // added it to "hot", giving "cold OR hot ]", and the prefix completes "NOT [ cold OR hot
        // ]".
        ComplementFuzzyValue(set);
        NameSet(set, prefix, " ", NameOf(set));
        return set;
    }

  private:
    const char *input;
    struct scanToken *token;
    int *error;
    int afterOpen;

    // (S p1 p2), (Z p1 p2) or (PI width centre) after the function's name.
    bool StandardFunctionSet(EXPRESSION *node, int constantsOnly, int *constant)
    {
        // Appending starts after the universe's upper bound, so the two parameters become the
        // third and fourth arguments.
        EXPRESSION *last = node->argList->nextArg;
        for (int i = 0; i < 2; i++) {
            Next();
            last->nextArg = Operand(constantsOnly);
            if (last->nextArg == nullptr) return false;
            last = last->nextArg;
        }
        Next();
        if (token->type != RIGHT_PAREN) return Refuse("Expecting ')' ");
        Next();
        // Integer literals count as constant too, since ParseNumericOperand turns them into FLOAT
        // nodes. A variable or a call in either place postpones the building.
        EXPRESSION *p1 = node->argList->nextArg->nextArg;
        *constant = (p1->type == FLOAT) && (p1->nextArg->type == FLOAT);
        return true;
    }

    // (x y) pairs from the first x, through the ")" that ends the list.
    bool SingletonSet(EXPRESSION *node, int constantsOnly, int *constant)
    {
        // The count has to stand before the pairs but is known after them, so its node is linked
        // in empty and gets its value once the loop ends. When a pair is refused, SetExpression
        // frees the node with the count still empty.
        EXPRESSION *count = NewExpressionNode(INTEGER, nullptr);
        node->argList->nextArg->nextArg = count;
        EXPRESSION *last = count;
        int32_t pairs = 0;
        bool allConstant = true;
        // At the top of each round the current token is an x, its "(" having been read already.
        for (;;) {
            last->nextArg = Operand(constantsOnly);
            if (last->nextArg == nullptr) return Refuse("Error in parsing Fuzzy Set x coordinate");
            last = last->nextArg;
            Next();
            last->nextArg = Operand(constantsOnly);
            if (last->nextArg == nullptr) return Refuse("Error in parsing Fuzzy Set y coordinate");
            // At this point last is the x node and its nextArg the y node; one operand that is no
            // literal makes the whole set non-constant.
            allConstant = allConstant && (last->type == FLOAT) && (last->nextArg->type == FLOAT);
            last = last->nextArg;
            pairs++;
            Next();
            if (token->type != RIGHT_PAREN) return Refuse("Expected ')' ");
            Next();
            // The list ends at the enclosing ")", which stays the current token for the caller, or
            // at the end of the input, so a set whose text stops after its last pair is accepted
            // as well.
            if ((token->type == RIGHT_PAREN) || (token->type == END_OF_INPUT)) break;
            if (token->type != LEFT_PAREN) return Refuse("Expected '(' ");
            Next();
        }
        count->value = InternInteger(pairs);
        *constant = allConstant;
        return true;
    }

    // Parses from a term, with the caller having checked that the token is a symbol. The chain is
    // right recursive: "a OR b OR c" is a united with the union of b and c. The bracket flag goes
    // down with the recursion, because the innermost call is the one that meets the "]". On
    // success the current token is ")" in both forms.
    struct fuzzy_value *OrExpression(struct fuzzyLv *lv, bool bracket)
    {
        struct fuzzy_value *left = ModifiedTerm(lv);
        if (left == nullptr) return nullptr;
        if (token->type == RIGHT_PAREN) {
            if (bracket) return Failed(left, "Fuzzy Expression (expecting ']')");
            return left;
        }
        if (IsSymbolText(token, "]")) {
            if (!bracket) return Failed(left, "Fuzzy Expression (unexpected ']')");
            Next();
            if (token->type != RIGHT_PAREN) return Failed(left, "Fuzzy Expression (expecting ')')");
            // The closing bracket joins the name of the last term and so ends up at the end of the
            // name of the whole chain.
            NameSet(left, NameOf(left), " ", "]");
            return left;
        }
        if (IsSymbolText(token, "OR") || IsSymbolText(token, "or")) {
            Next();
            if (token->type != SYMBOL) return Failed(left, "Fuzzy Expression (Primary Term or Modifier expected)");
            struct fuzzy_value *right = OrExpression(lv, bracket);
            // The inner call has already set the error, so here the left set is just released.
            if (right == nullptr) return Failed(left, nullptr);
            // The union is a third set: both operands are still owned here, and they are released
            // after their names have been read for the new one.
            struct fuzzy_value *united = funion(left, right);
            NameSet(united, NameOf(left), " OR ", NameOf(right));
            ReleaseFuzzyValue(left);
            ReleaseFuzzyValue(right);
            return united;
        }
        return Failed(left, "Fuzzy Expression ( ']', ')', or 'OR' expected)");
    }

    // Modifiers apply from right to left: the one nearest the term first.
    struct fuzzy_value *ModifiedTerm(struct fuzzyLv *lv)
    {
        // The cast relies on the token being a symbol, which each caller tests first. Modifiers
        // are looked up before terms, so a name used for both is taken as the modifier.
        SYMBOL_HN *name = (SYMBOL_HN *)token->value;
        struct modifier *modifier = FindModifier(lv, name);
        if (modifier != nullptr) {
            Next();
            if (token->type != SYMBOL) return Fail<struct fuzzy_value>("Fuzzy Expression (Primary Term or Modifier expected)");
            // The recursion reaches the term first and the modifiers are applied on the way back:
            // for "very very cold" the inner call gives "very cold", which is then modified and
            // named again.
            struct fuzzy_value *set = ModifiedTerm(lv);
            if (set == nullptr) return nullptr;
            if (!ApplyModifier(modifier, set)) return Failed(set, nullptr);
            return set;
        }
        struct primary_term *term = FindPrimaryTerm(lv, name);
        if (term == nullptr) return Fail<struct fuzzy_value>("Fuzzy Expression (expecting a Primary Term or Modifier)");
        // A copy is needed: modifiers, NOT and naming change the set in place and would otherwise
        // alter the template's own term.
        struct fuzzy_value *set = DuplicateFuzzyValue(term->fuzzyValue->contents);
        Next();
        return set;
    }
};

} // namespace

// The caller gives the text back through FreeJoinedText. "very" and "cold" take 4 + 4 + 2 = 10
// bytes, the 2 being the blank and the final zero.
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
    // The block's size is worked out again from the text's length, so the text must not be
    // shortened or lengthened before it is freed.
    if (text != nullptr) ReturnPoolBlock(text, std::strlen(text) + 1);
}

// The functions take no C arguments: they find theirs through CurrentCallExpression, which
// ModifyMemberships sets. The return type must match the function's, hence the two pointer types,
// chosen by its return letter.
typedef double (*DoubleFunction)(void);
typedef float (*FloatFunction)(void);

// How one membership came out of a modifier's function.
enum class Modified { Done, NotFloat, Failed };

// The modifier's function of one membership: a system function is called
// directly with the call node current, a deffunction through the handler of
// deffunction calls. A system function that reports an error (log of 0.0)
// has failed; a deffunction fails when it gives no float.
static Modified ComputedMembership(struct modifier *modifier, double *y)
{
    if (modifier->function != nullptr) {
        struct FunctionDefinition *function = modifier->function;
        // The flag is cleared so that an error from before the call is not blamed on this
        // function. After success the earlier value comes back; after a failure the new error
        // stays set.
        short before = EvaluationErrorFlag;
        EvaluationErrorFlag = 0;
        if (function->returnValueType == 'f') {
            *y = (double)((FloatFunction)function->functionPointer)();
        } else {
            *y = ((DoubleFunction)function->functionPointer)();
        }
        if (EvaluationErrorFlag) return Modified::Failed;
        EvaluationErrorFlag = before;
        return Modified::Done;
    }
    struct primitiveTypeRecord *record = PrimitiveTypeRecordOf(DEFFUNCTION_CALL);
    DATA_OBJECT result;
    // The result starts as the symbol FALSE, so a deffunction that leaves it untouched fails the
    // FLOAT test below instead of passing with an unset value.
    result.type = SYMBOL;
    result.value = FalseAtom;
    if ((record == nullptr) || (record->evaluate == nullptr) ||
        !record->evaluate(modifier->deffunction, &result) || (result.type != FLOAT)) {
        return Modified::NotFloat;
    }
    *y = ValueToDouble(result.value);
    return Modified::Done;
}

// A NaN is no membership: a function giving one is refused as one giving no
// float, so that no set holds it.
static Modified ModifiedMembership(struct modifier *modifier, double *y)
{
    // y is looked at after success only, since a failed call may not have set it. The clamp in
    // ModifyMemberships would let a NaN through, so it has to be stopped here.
    Modified outcome = ComputedMembership(modifier, y);
    if ((outcome == Modified::Done) && std::isnan(*y)) return Modified::NotFloat;
    return outcome;
}

// Modifiers run while the value is parsed, before the construct being
// parsed counts what it names: no construct may be deleted meanwhile.
int ModifyMemberships(struct modifier *modifier, struct fuzzy_value *value)
{
    Modified outcome = Modified::Done;
    // The hold, the pretty-print setting and the current call are all put back after the loop. A
    // failure therefore leaves the loop by break; a return from inside it would leave them
    // changed.
    HoldConstructDeletion();
    // What the function scans (an assert-string, an explode$) stays out of
    // the text of the construct being parsed.
    int saving = GetPrettyPrintSaving();
    SetPrettyPrintSaving(0);
    struct expr *saved = CurrentCallExpression;
    // One call node with one argument node serves the whole loop; each round just puts another
    // membership into the argument.
    struct expr *argument = NewExpressionNode(FLOAT, nullptr);
    struct expr *call = (modifier->function != nullptr)
                            ? NewExpressionNode(FUNCTION_CALL, modifier->function)
                            : NewExpressionNode(DEFFUNCTION_CALL, modifier->deffunction);
    call->argList = argument;
    CurrentCallExpression = call;
    for (int32_t i = 0; i < value->n; i++) {
        FLOAT_HN *membership = InternFloat(value->y[i]);
        // The count keeps the atom alive while the function runs, which may itself create and
        // discard values; the reference is dropped right after the call.
        membership->count++;
        argument->value = membership;
        double y;
        outcome = ModifiedMembership(modifier, &y);
        DropFloatReference(membership);
        if (outcome == Modified::NotFloat) {
            ReportSyntaxError("Fuzzy Modifier function must accept FLOAT arg and return FLOAT)");
        }
        // Memberships before the failing one are already replaced, so after a 0 the set is half
        // modified and fit only to be released, as ModifiedTerm does.
        if (outcome != Modified::Done) break;
        // Results beyond the range are cut to it: 1.3 is stored as 1.0 and -0.2 as 0.0.
        value->y[i] = std::clamp(y, 0.0, 1.0);
    }
    CurrentCallExpression = saved;
    FreeExpressionTree(call);
    SetPrettyPrintSaving(saving);
    ReleaseConstructDeletion();
    return outcome == Modified::Done;
}

// Changes the given set in place, name included, even when the function then fails, so the caller
// must pass a set of its own.
int ApplyModifier(struct modifier *modifier, struct fuzzy_value *value)
{
    char *name = JoinWithBlank(modifier->name->contents,
                               (value->name != nullptr) ? value->name->contents : "???");
    value->name = InternSymbol(name);
    FreeJoinedText(name);
    // This must come before the function, which is applied at the stored points alone. With just
    // (0, 0) and (10, 1), a squaring modifier would change nothing; a point at (5, 0.5) drops to
    // 0.25 and shows the curve.
    DensifyFuzzyValue(value);
    return ModifyMemberships(modifier, value);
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
        // Integers become FLOAT nodes, 7 being stored as 7.0, so the set parsers have a single
        // type to test when they look for constants.
        return NewExpressionNode(FLOAT, InternFloat((double)ValueToLong(token->value)));
    case SF_VARIABLE:
    case GLOBAL_VARIABLE:
        if (constantsOnly) return fail(nullptr);
        return NewExpressionNode(token->type, token->value);
    default:
        break;
    }
    // A call may be written with or without a leading "=". After "=" the call's "(" is still to be
    // read; otherwise it is the current token. The two cases need different parsers.
    bool equalSign = IsSymbolText(token, "=");
    if ((token->type != LEFT_PAREN) && !equalSign) return fail("Numeric expression expected");
    if (constantsOnly) return fail("Constants Only Allowed");
    EXPRESSION *call = equalSign ? ParseParenthesizedCall(logicalName) : ParseCallAfterParen(logicalName);
    if (call == nullptr) return fail(nullptr);
    // A call of any other kind, such as a deffunction, passes without this check;
    // EvaluateSetNumber tests the type of its value when the set is built.
    if (StaticCheckingEnabled() && (call->type == FUNCTION_CALL)) {
        char letter = ((struct FunctionDefinition *)call->value)->returnValueType;
        if ((letter != 'd') && (letter != 'f') && (letter != 'n') && (letter != 'i')) {
            FreeExpressionTree(call);
            return fail("Expected numeric result from function");
        }
    }
    return call;
}

EXPRESSION *ParseFuzzySetExpression(const char *logicalName, struct scanToken *token,
                                    struct universe *universe, int constantsOnly, int *constant)
{
    // The flag stays local: for this function's caller, a null result is the sign of failure.
    int error = 0;
    return FuzzySyntax(logicalName, token, &error).SetExpression(universe, constantsOnly, constant);
}

struct fuzzy_value *ParseLinguisticExpression(const char *logicalName, struct scanToken *token,
                                              struct fuzzyLv *lv, int *error)
{
    return FuzzySyntax(logicalName, token, error).LinguisticExpression(lv);
}

struct fuzzy_value *ParseFuzzySlotPattern(const char *logicalName, struct scanToken *token,
                                          struct fuzzyLv *lv, int *error)
{
    // A wildcard also gives null, but leaves *error as it was. The caller has to look at *error to
    // tell "matches without a set" from a failure.
    if (token->type == SF_WILDCARD) {
        FuzzySyntax(logicalName, token, error).Next();
        return nullptr;
    }
    return ParseLinguisticExpression(logicalName, token, lv, error);
}

// A set as a constant node of its fuzzy-value atom; the record is released.
static EXPRESSION *FuzzyValueConstant(struct fuzzy_value *set)
{
    // The atom is made while the record still exists; the record is then released on behalf of the
    // caller, who must not use it again.
    EXPRESSION *constant = NewExpressionNode(FUZZY_VALUE, InternFuzzyValue(set));
    ReleaseFuzzyValue(set);
    return constant;
}

EXPRESSION *ParseFuzzyValue(const char *logicalName, struct scanToken *token, int *error,
                            int constantsOnly, struct fuzzyLv *lv)
{
    FuzzySyntax syntax(logicalName, token, error);
    // The value's first token is read here, so on entry the current token is the one before the
    // value.
    syntax.Next();
    bool hash = IsSymbolText(token, "#");
    // A "#" may introduce an explicit set. What follows it is not tested here: SetExpression
    // refuses anything but "(".
    if (hash) syntax.Next();
    if (hash || (token->type == LEFT_PAREN)) {
        int constant = 0;
        EXPRESSION *node = syntax.SetExpression(lv->universe, constantsOnly, &constant);
        // A set with variables or calls is returned as its expression, to be built by
        // BuildFuzzyValueFromExpression when it is evaluated. A constant one is built right away,
        // so a wrong coordinate is reported during parsing and the result is a plain FUZZY_VALUE
        // node.
        if ((node == nullptr) || !constant) return node;
        int buildError = 0;
        struct fuzzy_value *set = BuildFuzzyValueFromExpression(node, &buildError);
        FreeExpressionTree(node);
        if (set == nullptr) {
            FlagEvaluationError(1);
            *error = 1;
            return nullptr;
        }
        return FuzzyValueConstant(set);
    }
    if (token->type == SYMBOL) {
        struct fuzzy_value *set = syntax.LinguisticExpression(lv);
        return (set != nullptr) ? FuzzyValueConstant(set) : nullptr;
    }
    ReportSyntaxError("Fuzzy Expression (Primary Term or modifier expected)");
    *error = 1;
    return nullptr;
}

// Building sets at run time: every message goes to werror without a header.

static void WriteSetError(const char *text)
{
    WriteToLogicalName(LN_WERROR, text);
}

// The texts are matched to the fields of standardSetMessages by position, so their order must
// follow that record. Each carries its own line end, since WriteSetError adds none.
static const struct standardSetMessages RunTimeMessages = {
    "PI function 1st parameter must be positive\n",
    "S or Z function 1st parameter out of range (too small)\n",
    "S or Z function 1st parameter out of range (too large)\n",
    "PI function produces x values out of range\n",
    "PI function produces x values too small\n",
    "PI function produces x values too large\n",
    "S or Z function 2nd parameter out of range (too large)\n",
    "S or Z function 2nd parameter must be > 1st parameter\n",
};

// Evaluates one argument of a set; false when the evaluation itself
// reported an error (whatever the error flag held before).
static bool EvaluateSetArgument(EXPRESSION *argument, DATA_OBJECT *value)
{
    // An error flagged before the call is put back, and one raised by this evaluation stays set,
    // so the flag does not lose an error either way.
    short before = EvaluationErrorFlag;
    EvaluationErrorFlag = 0;
    ComputeExpressionValue(argument, value);
    bool evaluated = (EvaluationErrorFlag == 0);
    if (before) EvaluationErrorFlag = before;
    return evaluated;
}

// The number an argument evaluates to; an error already reported by the
// evaluation needs no message of its own.
static bool EvaluateSetNumber(EXPRESSION *argument, double *number)
{
    DATA_OBJECT value;
    if (!EvaluateSetArgument(argument, &value)) return false;
    if (value.type == INTEGER) {
        *number = (double)ValueToLong(value.value);
    } else if (value.type == FLOAT) {
        *number = ValueToDouble(value.value);
    } else {
        // This is where a variable or deffunction result that is no number is caught, as its type
        // was unknown when the set was parsed.
        WriteSetError("Fuzzy set value (expecting FLOAT value)\n");
        return false;
    }
    return true;
}

static struct fuzzy_value *EvaluateStandardFunctionSet(EXPRESSION *node)
{
    EXPRESSION *argument = node->argList;
    struct universe universe = {0.0, 0.0, nullptr};
    double p1, p2;
    short code = (short)node->type;
    // The order of the chain matters: p1 is checked, and clamped if need be, before p2 is
    // evaluated, and the second check relies on that p1. The first failure stops the rest, so
    // later arguments are not evaluated.
    if (!EvaluateSetNumber(argument, &universe.from) || !EvaluateSetNumber(argument->nextArg, &universe.to) ||
        !EvaluateSetNumber(argument->nextArg->nextArg, &p1) ||
        !CheckFirstStandardParameter(&universe, code, &p1, &RunTimeMessages, WriteSetError) ||
        !EvaluateSetNumber(argument->nextArg->nextArg->nextArg, &p2) ||
        !CheckSecondStandardParameter(&universe, code, &p1, &p2, &RunTimeMessages, WriteSetError)) {
        return nullptr;
    }
    // The width of PI goes in the second place, the first foot of S and Z in the first, and the
    // place left over gets 0.0: (PI 5 50) passes 0.0, 5, 50, and (S 10 20) passes 10, 0.0, 20.
    return (code == PI_FUNCTION) ? BuildStandardFuzzySet(0.0, p1, p2, code) : BuildStandardFuzzySet(p1, 0.0, p2, code);
}

static struct fuzzy_value *EvaluateSingletonSet(EXPRESSION *node)
{
    EXPRESSION *argument = node->argList;
    struct universe universe = {0.0, 0.0, nullptr};
    if (!EvaluateSetNumber(argument, &universe.from) || !EvaluateSetNumber(argument->nextArg, &universe.to)) {
        return nullptr;
    }
    // Past the two bounds comes the pair count, followed by x and y in turn, as SingletonSet laid
    // them out.
    argument = argument->nextArg->nextArg;
    DATA_OBJECT count;
    if (!EvaluateSetArgument(argument, &count)) return nullptr;
    if (count.type != INTEGER) {
        WriteSetError("Fuzzy set internal evaluation (expecting int value)\n");
        return nullptr;
    }
    const int32_t pairs = ValueToLong(count.value);
    const double tol = UniverseTolerance(&universe);
    // The record has room for every pair, and for at least one point even if the count were 0.
    struct fuzzy_value *set = NewFuzzyValue(std::max(pairs, 1));
    set->name = InternSymbol("???");
    // From here on the set exists, so each failing exit must go through this helper to release it.
    auto failed = [set]() -> struct fuzzy_value * {
        ReleaseFuzzyValue(set);
        return nullptr;
    };
    // Starting below the universe lets a first pair that lies exactly on the lower bound pass the
    // order test.
    double previous = universe.from - 1.0;
    argument = argument->nextArg;
    int32_t pair = 0;
    for (; (pair < pairs) && (argument != nullptr); pair++) {
        double x, y;
        if (!EvaluateSetNumber(argument, &x)) return failed();
        bool bad = false;
        // Written so that a NaN fails the range checks and is refused.
        if (!(x - universe.to <= tol)) {
            WriteSetError("X coordinate of Fuzzy Set out of range (too large)\n");
            bad = true;
        } else if (universe.from - x > tol) {
            WriteSetError("X coordinate of Fuzzy Set out of range (too small)\n");
            bad = true;
        }
        // The order is tested on the clamped value: over 0 to 100, an x of 100 followed by one a
        // hair above it, within the tolerance, gives 100 twice and is refused. A range error does
        // not return at once, so a pair that is also out of order gets both messages.
        x = std::clamp(x, universe.from, universe.to);
        if (x <= previous) {
            WriteSetError("(x,y) pairs should be in increasing x order in Fuzzy Set\n");
            WriteSetError("      and successive x values must not be the same\n");
            bad = true;
        }
        if (bad) return failed();
        argument = argument->nextArg;
        if (argument == nullptr) {
            WriteSetError("Y coordinate of fuzzy set missing (possible internal error)\n");
            return failed();
        }
        if (!EvaluateSetNumber(argument, &y)) return failed();
        // Rounding errors of up to 1e-6 are forgiven: -0.0000005 is stored as 0.0 and 1.0000005 as
        // 1.0. The negated comparison refuses a NaN as well, which a plain y < -1e-6 would let
        // pass.
        if (!(y >= -1e-6)) {
            WriteSetError("Fuzzy membership value (y coordinate) must be >= 0.0\n");
            return failed();
        }
        if (y > 1.0 + 1e-6) {
            WriteSetError("Fuzzy membership value (y coordinate) must be <= 1.0\n");
            return failed();
        }
        StoreMergedPoint(set, x, std::clamp(y, 0.0, 1.0));
        previous = x;
        argument = argument->nextArg;
    }
    // The count and the arguments must run out together: too few arguments leave pair below pairs,
    // too many leave argument set.
    if ((pair != pairs) || (argument != nullptr)) {
        WriteSetError("Fuzzy set - incorrect number of (x,y) pairs - internal error\n");
        return failed();
    }
    // A last point on the same level as the one before adds no change of membership and is
    // dropped: (0, 0) (50, 1) (100, 1) becomes (0, 0) (50, 1). Sets of two points are left alone.
    // Compacting follows, once the number of points is final.
    if ((set->n > 2) && (set->y[set->n - 1] == set->y[set->n - 2])) set->n--;
    CompactSpareFuzzyValue(set);
    return set;
}

// The caller owns the returned set. *error is set on failure but not cleared on success, so it
// must start at 0. A node of another type gives null with *error untouched.
struct fuzzy_value *BuildFuzzyValueFromExpression(struct expr *node, int *error)
{
    struct fuzzy_value *set;
    switch (node->type) {
    case FUZZY_SET_EXPRESSION:
        set = EvaluateSingletonSet(node);
        break;
    case S_FUNCTION:
    case Z_FUNCTION:
    case PI_FUNCTION:
        set = EvaluateStandardFunctionSet(node);
        break;
    default:
        return nullptr;
    }
    if (set == nullptr) *error = 1;
    return set;
}

// A modifier's deffunction runs while the value is read; the template is
// held meanwhile, so that the deffunction can neither delete nor redefine
// it (and free the variable being read).
EXPRESSION *ParseFuzzySlotValue(const char *logicalName, struct scanToken *token, int *error,
                                int constantsOnly, struct deftemplate *deftemplate)
{
    // The template must be a fuzzy one, as ParseFuzzyValue reads the universe through its fuzzyLv.
    // The parser's failures come back as null rather than leaving early, so the release below is
    // reached for them too.
    RetainDeftemplate(deftemplate);
    EXPRESSION *value = ParseFuzzyValue(logicalName, token, error, constantsOnly, deftemplate->fuzzyLv);
    ReleaseDeftemplate(deftemplate);
    return value;
}
