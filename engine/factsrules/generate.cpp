// generate.cpp: turns a field's alternatives into tests: constants,
// predicate and return-value calls and variable comparisons go to the
// pattern network when they need only the pattern's own fact, and to the
// join network otherwise; each kind of pattern builds its own fetches and
// comparisons through its parser's operations.
#include "generate.h"

#include "evaluatn.h"
#include "expressn.h"
#include "globldef.h"
#include "pattern.h"
#include "prntutil.h"
#include "router.h"

namespace {

// Set by ConvertCall when a global variable cannot be resolved. Conversion carries on and still
// returns a tree, so a non-null result does not prove success: read GenerationFailed after
// generating. The flag stays set across calls until ClearGenerationFailure resets it.
bool GenerationFailure = false;

bool IsLiteralKind(int kind)
{
    return kind == FLOAT || kind == INTEGER || kind == SYMBOL || kind == STRING ||
           kind == INSTANCE_NAME;
}

bool IsVariableKind(int kind) { return kind == SF_VARIABLE || kind == MF_VARIABLE; }

// Links the second argument behind the first by overwriting the first's nextArg, so the first must
// be a single expression and not the head of a longer list. With a null first the call has no
// arguments.
struct expr *Call(struct FunctionDefinition *function, struct expr *first, struct expr *second)
{
    struct expr *call = NewExpressionNode(FUNCTION_CALL, function);
    call->argList = first;
    if (first != nullptr) first->nextArg = second;
    return call;
}

struct expr *EqualityCall(bool negated, struct expr *first, struct expr *second)
{
    return Call(negated ? FunctionRecordOfNeq : FunctionRecordOfEq, first, second);
}

// A null test stays null, so a term that yields nothing does not turn into a "not" around nothing.
struct expr *Negate(bool negated, struct expr *test)
{
    if (!negated || test == nullptr) return test;
    return Call(FunctionRecordOfNot, test, nullptr);
}

struct expr *ConstantNode(struct ruleLhsNode *term) { return NewExpressionNode(term->kind, term->value); }

// A parser with its own constant operation receives the whole term, negation included. Otherwise
// the value is fetched and compared: a negated red becomes (neq fetch red), a plain one (eq fetch
// red).
struct expr *PatternConstantTest(struct ruleLhsNode *term)
{
    struct patternParserEntry *parser = term->patternParser;
    if (parser->genPatternConstant != nullptr) return parser->genPatternConstant(term);
    return EqualityCall(term->negated, parser->genPatternVariable(term), ConstantNode(term));
}

struct expr *JoinConstantTest(struct ruleLhsNode *term)
{
    struct patternParserEntry *parser = term->patternParser;
    if (parser->genJoinConstant != nullptr) return parser->genJoinConstant(term);
    return EqualityCall(term->negated, parser->genJoinVariable(term), ConstantNode(term));
}

// Returns null, meaning no test, when either side has no parser or its parser offers no join
// comparison.
struct expr *JoinVariableComparison(struct ruleLhsNode *term, struct ruleLhsNode *binding)
{
    struct patternParserEntry *termParser = term->patternParser;
    struct patternParserEntry *bindingParser = binding->patternParser;
    if (termParser == nullptr || bindingParser == nullptr) return nullptr;
    if (termParser->genJoinComparison == nullptr || bindingParser->genJoinComparison == nullptr)
        return nullptr;
    // The same operation on both sides means one parser can read both patterns, so its own
    // comparison is used. Patterns of different kinds fall through to a general eq or neq over two
    // fetches, each built by its own side's parser.
    if (termParser->genJoinComparison == bindingParser->genJoinComparison)
        return termParser->genJoinComparison(term, binding);
    return EqualityCall(term->negated, termParser->genJoinVariable(term), bindingParser->genJoinVariable(binding));
}

// Only the term's parser is asked, because the callers come here only when the term and its
// binding have the same patternIndex.
struct expr *PatternVariableComparison(struct ruleLhsNode *term, struct ruleLhsNode *binding)
{
    struct patternParserEntry *parser = term->patternParser;
    if (parser == nullptr || parser->genPatternComparison == nullptr) return nullptr;
    return parser->genPatternComparison(term, binding);
}

// Copies a call from the rule's links to the expression's: right becomes nextArg and bottom
// becomes argList. The siblings of the given node are converted too, so the result can be a list;
// the source nodes are left unchanged.
struct expr *ConvertCall(struct ruleLhsNode *call, bool join)
{
    struct expr *first = nullptr;
    struct expr *last = nullptr;
    for (struct ruleLhsNode *node = call; node != nullptr; node = node->right) {
        struct expr *converted = NewExpressionNode(node->kind, node->value);
        // The copy starts with the variable's own kind and value, and the binding's parser then
        // rewrites it in place into a fetch for the chosen network. A variable without a binding,
        // or whose binding has no parser, keeps the plain copy.
        if (IsVariableKind(node->kind) && node->bindingNode != nullptr &&
            node->bindingNode->patternParser != nullptr) {
            struct patternParserEntry *parser = node->bindingNode->patternParser;
            if (join) parser->replaceJoinVariable(converted, node->bindingNode);
            else parser->replacePatternVariable(converted, node->bindingNode);
        } else if (node->kind == GLOBAL_VARIABLE) {
            if (!ResolveGlobalVariableNode(converted)) GenerationFailure = true;
        }
        converted->argList = ConvertCall(node->bottom, join);
        if (last == nullptr) first = converted;
        else last->nextArg = converted;
        last = converted;
    }
    return first;
}

// ConvertCall follows right links, so the link is cut during the conversion to keep the call's
// siblings out of the result, then restored because the rule's tree is still in use. The call must
// not be null.
struct expr *CallAlone(struct ruleLhsNode *call, bool join)
{
    struct ruleLhsNode *after = call->right;
    call->right = nullptr;
    struct expr *converted = ConvertCall(call, join);
    call->right = after;
    return converted;
}

// One term's test, and whether it goes to the pattern network.
struct expr *GenerateTermTest(struct ruleLhsNode *term, bool constantsToPattern, bool *toPattern)
{
    *toPattern = false;
    if (IsLiteralKind(term->kind)) {
        *toPattern = constantsToPattern;
        return constantsToPattern ? PatternConstantTest(term) : JoinConstantTest(term);
    }
    if (term->kind == PREDICATE_CONSTRAINT || term->kind == RETURN_VALUE_CONSTRAINT) {
        // One variable bound in another pattern, or not bound at all, is enough to send the whole
        // call to the join network.
        bool pattern = constantsToPattern && ExpressionUsesOnlyPattern(term->expression, term->patternIndex);
        *toPattern = pattern;
        struct patternParserEntry *parser = term->patternParser;
        // A predicate's call is the test itself, wrapped in "not" when negated. A return-value
        // call is instead compared with the field's fetched value, so both sides must be built for
        // the same network.
        if (term->kind == PREDICATE_CONSTRAINT)
            return Negate(term->negated, CallAlone(term->expression, !pattern));
        struct expr *fetch = pattern ? parser->genPatternVariable(term) : parser->genJoinVariable(term);
        return EqualityCall(term->negated, fetch, CallAlone(term->expression, !pattern));
    }
    if (IsVariableKind(term->kind) && term->bindingNode != nullptr) {
        // With the term in pattern 2, a binding in pattern 2 gives a pattern test, while a binding
        // in pattern 1 gives a join test.
        bool pattern = constantsToPattern && term->bindingNode->patternIndex == term->patternIndex;
        *toPattern = pattern;
        return pattern ? PatternVariableComparison(term, term->bindingNode)
                       : JoinVariableComparison(term, term->bindingNode);
    }
    // Other terms, such as a variable with no binding, restrict nothing; the caller skips the
    // null.
    return nullptr;
}

// The tests of the alternatives, under one "or" when there are several.
struct expr *Alternatives(struct expr *tests, int count)
{
    // A single test needs no "or", and with no tests the null passes through.
    if (count < 2) return tests;
    struct expr *call = NewExpressionNode(FUNCTION_CALL, FunctionRecordOfOr);
    call->argList = tests;
    return call;
}

// The test must be one expression: last moves to it alone, so anything already chained behind it
// would be lost at the next append.
void AppendTest(struct expr **first, struct expr **last, struct expr *test)
{
    if (*last == nullptr) *first = test;
    else (*last)->nextArg = test;
    *last = test;
}

} // namespace

int GenerationFailed(void) { return GenerationFailure; }

void ClearGenerationFailure(void) { GenerationFailure = false; }

struct expr *ToJoinExpression(struct ruleLhsNode *call) { return ConvertCall(call, true); }

struct expr *ToPatternExpression(struct ruleLhsNode *call) { return ConvertCall(call, false); }

// Constants and global variables do not count against the pattern, and a null call gives 1. Nested
// arguments are searched as well.
int ExpressionUsesOnlyPattern(struct ruleLhsNode *call, int patternIndex)
{
    for (struct ruleLhsNode *node = call; node != nullptr; node = node->right) {
        if (IsVariableKind(node->kind)) {
            if (node->bindingNode == nullptr || node->bindingNode->patternIndex != patternIndex) return 0;
        }
        if (node->bottom != nullptr && !ExpressionUsesOnlyPattern(node->bottom, patternIndex)) return 0;
    }
    return 1;
}

// Alternatives are linked through bottom and the terms of each through right. Literals need no
// check, since they read only the field itself.
int AlternativesUseOnlyPattern(struct ruleLhsNode *firstAlternative, int patternIndex)
{
    for (struct ruleLhsNode *alternative = firstAlternative; alternative != nullptr;
         alternative = alternative->bottom) {
        for (struct ruleLhsNode *term = alternative; term != nullptr; term = term->right) {
            if (IsVariableKind(term->kind)) {
                if (term->bindingNode == nullptr || term->bindingNode->patternIndex != patternIndex) return 0;
            } else if (term->kind == PREDICATE_CONSTRAINT || term->kind == RETURN_VALUE_CONSTRAINT) {
                if (!ExpressionUsesOnlyPattern(term->expression, patternIndex)) return 0;
            }
        }
    }
    return 1;
}

void GenerateFieldTests(struct ruleLhsNode *field, struct ruleLhsNode *patternCE)
{
    if (field == nullptr) {
        ReportInternalError("ANALYSIS", 3);
        TerminateEngine(4);
        return;
    }
    int alternatives = 0;
    for (struct ruleLhsNode *alternative = field->bottom; alternative != nullptr;
         alternative = alternative->bottom)
        alternatives++;
    // An "or" cannot be split between the networks, since a fact would then have to pass both
    // parts. For red or ?x, with ?x bound in an earlier pattern, testing red in the pattern
    // network would reject a blue fact that ?x accepts. One such alternative therefore sends all
    // of them to the join network. A lone alternative is a conjunction, so its terms may be split.
    bool constantsToPattern = !(alternatives >= 2 && !AlternativesUseOnlyPattern(field->bottom, field->patternIndex));

    struct expr *patternFirst = nullptr, *patternLast = nullptr;
    struct expr *joinFirst = nullptr, *joinLast = nullptr;
    int patternCount = 0, joinCount = 0;
    for (struct ruleLhsNode *alternative = field->bottom; alternative != nullptr;
         alternative = alternative->bottom) {
        struct expr *patternTest = nullptr;
        struct expr *joinTest = nullptr;
        for (struct ruleLhsNode *term = alternative; term != nullptr; term = term->right) {
            bool toPattern;
            struct expr *test = GenerateTermTest(term, constantsToPattern, &toPattern);
            if (test == nullptr) continue;
            if (toPattern) patternTest = ConjoinExpressions(patternTest, test);
            else joinTest = ConjoinExpressions(joinTest, test);
        }
        if (patternTest != nullptr) {
            AppendTest(&patternFirst, &patternLast, patternTest);
            patternCount++;
        }
        if (joinTest != nullptr) {
            AppendTest(&joinFirst, &joinLast, joinTest);
            joinCount++;
        }
    }
    struct expr *patternTests = Alternatives(patternFirst, patternCount);
    struct expr *joinTests = Alternatives(joinFirst, joinCount);

    struct ruleLhsNode *binding = field->bindingNode;
    // A field that is itself a bound variable must equal its binding in addition to passing the
    // alternatives, so the comparison is conjoined outside the "or". A binding whose patternIndex
    // is not above 0 and differs from the field's adds no test.
    if (IsVariableKind(field->kind) && binding != nullptr) {
        if (binding->patternIndex == field->patternIndex)
            patternTests = ConjoinExpressions(PatternVariableComparison(field, binding), patternTests);
        else if (binding->patternIndex > 0)
            joinTests = ConjoinExpressions(JoinVariableComparison(field, binding), joinTests);
    }
    field->networkTest = patternTests;
    // The field's own test is replaced, but the pattern's accumulates, because each of its fields
    // adds join tests here. Running this twice for one field would add its join tests twice.
    patternCE->networkTest = ConjoinExpressions(patternCE->networkTest, joinTests);
}
