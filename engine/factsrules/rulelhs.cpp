// rulelhs.cpp: reads a rule's conditional elements (patterns, pattern-address
// bindings, test, and, or, not, exists, forall, logical) into LHS parse
// nodes, with the pretty-print layout of each, and the declare statement
// that may stand first; the result is reordered into disjuncts.
#include "rulelhs.h"

#include <cstring>
#include <string>

#include "agenda.h"
#include "certainty.h"
#include "cstrcpsr.h"
#include "evaluatn.h"
#include "expressn.h"
#include "exprnpsr.h"
#include "pattern.h"
#include "pprint.h"
#include "prntutil.h"
#include "router.h"
#include "symbol.h"

namespace {

// One shared record for the rule being read. The parser fills it, NewDefruleDisjunct copies it
// into each rule record through RuleDeclareState, and ParseDefrule saves and restores it around
// nested parses. Without a declare the values stay at salience 0, no auto-focus and certainty 1.0.
struct ruleDeclarations Declarations = {0, nullptr, 0, 1.0, nullptr};

// Set exactly while the contents of a not, exists or forall CE are read.
bool NegatedContext = false;

// Restores the previous flag value on every way out of the scope, so leaving an inner group does
// not clear the mark of an outer one that is still open.
class NegatedContextScope {
  public:
    // Passing false changes nothing: an and CE inside a not CE keeps the true it inherited, so a
    // binding in (not (and ...)) is still refused.
    explicit NegatedContextScope(bool negated) : saved(NegatedContext)
    {
        if (negated) NegatedContext = true;
    }
    ~NegatedContextScope() { NegatedContext = saved; }
    NegatedContextScope(const NegatedContextScope &) = delete;
    NegatedContextScope &operator=(const NegatedContextScope &) = delete;

  private:
    bool saved;
};

// The type is tested first because the value is read as text only for a symbol; a quoted string
// with the same characters does not match.
bool TokenIsSymbol(const struct scanToken *token, const char *text)
{
    return token->type == SYMBOL && std::strcmp(ValueToString(token->value), text) == 0;
}

// The expression pointers are dropped, not freed. In a nested parse they still belong to the outer
// rule, whose ParseDefrule saved them and puts them back afterwards.
void ResetDeclarations()
{
    Declarations.salience = 0;
    Declarations.salienceExpression = nullptr;
    Declarations.autoFocus = 0;
    Declarations.certaintyFactor = 1.0;
    Declarations.certaintyFactorExpression = nullptr;
}

// Only for use before the declare statement is finished, while the expressions are still linked
// trees. Once packed they need FreePackedExpression, as in the rule parser. Clearing the pointers
// keeps that later discard from freeing them again.
void DiscardDeclareExpressions()
{
    FreeExpressionTree(Declarations.salienceExpression);
    FreeExpressionTree(Declarations.certaintyFactorExpression);
    Declarations.salienceExpression = nullptr;
    Declarations.certaintyFactorExpression = nullptr;
}

// Takes over the tree: the linked original is freed once the packed copy exists, so the caller
// must store the result over its old pointer. ParseDeclareStatement also passes the null of an
// item that was not declared.
struct expr *PackedCopy(struct expr *tree)
{
    struct expr *packed = FlattenExpression(tree);
    FreeExpressionTree(tree);
    return packed;
}

// The children become the new node's right link, while their own bottom links keep them in order
// as siblings. The node owns them from here on.
struct ruleLhsNode *NewCE(int kind, struct ruleLhsNode *children, bool logical)
{
    struct ruleLhsNode *ce = NewLhsParseNode();
    ce->kind = (unsigned short)kind;
    ce->right = children;
    ce->logical = logical ? 1 : 0;
    return ce;
}

// Evaluates the salience at once to check it, and keeps the expression only if it is not a plain
// integer. For (salience 10) the record holds 10 and no expression; for (salience (+ 4 6)) it
// holds 10 and the call, which becomes the rule's dynamicSalience.
void ParseSalienceDeclaration(const char *logicalName, const char *ruleName, int *error)
{
    AppendPrettyPrintText(" ");
    struct expr *expression = ParseOperand(logicalName, nullptr);
    if (expression == nullptr) {
        *error = 1;
        return;
    }
    // Clears an error left by earlier evaluation, so that the test below speaks only of this
    // salience.
    FlagEvaluationError(0);
    DATA_OBJECT value;
    ComputeConstructValue(expression, &value);
    if (EvaluationErrorRaised()) {
        ReportSalienceEvaluationError(ruleName);
        FreeExpressionTree(expression);
        *error = 1;
        return;
    }
    if (value.type != INTEGER) {
        ReportSalienceTypeError();
        FreeExpressionTree(expression);
        *error = 1;
        return;
    }
    int32_t salience = ValueToLong(value.value);
    // The range is checked on the wider integer before the cast to short. Narrowed first, 65541
    // would turn into 5 and pass.
    if (salience < MINIMUM_SALIENCE || salience > MAXIMUM_SALIENCE) {
        ReportSalienceRangeError();
        FreeExpressionTree(expression);
        *error = 1;
        return;
    }
    Declarations.salience = (short)salience;
    if (expression->type == INTEGER) {
        FreeExpressionTree(expression);
    } else {
        Declarations.salienceExpression = expression;
    }
}

void ParseAutoFocusDeclaration(const char *logicalName, int *error)
{
    AppendPrettyPrintText(" ");
    struct scanToken token;
    ScanToken(logicalName, &token);
    if (TokenIsSymbol(&token, "TRUE")) {
        Declarations.autoFocus = 1;
    } else if (TokenIsSymbol(&token, "FALSE")) {
        Declarations.autoFocus = 0;
    } else {
        ReportSyntaxError("auto-focus statement");
        *error = 1;
    }
}

// Entered with declare as the current token. Each turn of the loop starts just after an opening
// parenthesis and reads a keyword, its value and the closing parenthesis; the next token then
// either closes the statement or opens another item. Items may come in any order, but each at most
// once.
void ParseDeclareStatement(const char *logicalName, struct scanToken *token, const char *ruleName,
                           int *error)
{
    AppendPrettyPrintText(" ");
    ScanToken(logicalName, token);
    if (token->type != LEFT_PAREN) {
        ReportSyntaxError("declare statement");
        *error = 1;
        return;
    }
    bool salienceSeen = false;
    bool autoFocusSeen = false;
    bool certaintySeen = false;
    while (!*error) {
        ScanToken(logicalName, token);
        if (TokenIsSymbol(token, "salience")) {
            if (salienceSeen) {
                ReportAlreadyParsed("salience declaration", nullptr);
                *error = 1;
                break;
            }
            salienceSeen = true;
            ParseSalienceDeclaration(logicalName, ruleName, error);
        } else if (TokenIsSymbol(token, "auto-focus")) {
            if (autoFocusSeen) {
                ReportAlreadyParsed("auto-focus declaration", nullptr);
                *error = 1;
                break;
            }
            autoFocusSeen = true;
            ParseAutoFocusDeclaration(logicalName, error);
        } else if (TokenIsSymbol(token, "cf") || TokenIsSymbol(token, "CF")) {
            if (certaintySeen) {
                ReportAlreadyParsed("certainty factor declaration", nullptr);
                *error = 1;
                break;
            }
            // Both spellings share this flag, so a cf item followed by a CF item counts as a
            // duplicate.
            certaintySeen = true;
            int cfError = 0;
            // The result is stored before cfError is looked at, so whatever expression came back
            // is released by the common error exit.
            Declarations.certaintyFactorExpression = ParseCertaintyFactorDeclaration(
                logicalName, ruleName, &cfError, &Declarations.certaintyFactor);
            if (cfError) *error = 1;
        } else {
            ReportSyntaxError("declare statement");
            *error = 1;
            break;
        }
        if (*error) break;

        ScanToken(logicalName, token);
        if (token->type != RIGHT_PAREN) {
            UndoPrettyPrintAppend();
            AppendPrettyPrintText(" ");
            AppendPrettyPrintText(token->printForm);
            ReportSyntaxError("declare statement");
            *error = 1;
            break;
        }
        ScanToken(logicalName, token);
        if (token->type == RIGHT_PAREN) break;
        if (token->type != LEFT_PAREN) {
            ReportSyntaxError("declare statement");
            *error = 1;
            break;
        }
        // Replaces the parenthesis just read with one preceded by a space, so that items print as
        // (salience 5) (auto-focus TRUE) on one line.
        UndoPrettyPrintAppend();
        AppendPrettyPrintText(" (");
    }
    // Expressions of items read before the failing one are still held here, so every error in the
    // loop must leave through this test. Packing waits until the whole statement has been
    // accepted.
    if (*error) {
        DiscardDeclareExpressions();
        return;
    }
    Declarations.salienceExpression = PackedCopy(Declarations.salienceExpression);
    Declarations.certaintyFactorExpression = PackedCopy(Declarations.certaintyFactorExpression);
}

// Expects the token after the opening parenthesis. The registered pattern parsers are asked in
// list order and the first that recognizes the symbol gets the pattern; there is no fallback to a
// later one if its parse fails.
struct ruleLhsNode *ParsePatternCondition(const char *logicalName, struct scanToken *token,
                                          int *error)
{
    if (token->type != SYMBOL) {
        ReportSyntaxError("the first field of a pattern");
        *error = 1;
        return nullptr;
    }
    // Both are symbols to the scanner, so they are turned away here before a pattern parser can
    // take them for a pattern's name.
    if (TokenIsSymbol(token, "=") || TokenIsSymbol(token, ":")) {
        ReportSyntaxError("the field field of a pattern");
        *error = 1;
        return nullptr;
    }
    for (struct patternParserEntry *parser = FirstPatternParser(); parser != nullptr;
         parser = parser->next) {
        if (!parser->recognize(static_cast<SYMBOL_HN *>(token->value))) continue;
        struct ruleLhsNode *ce = NewLhsParseNode();
        ce->kind = PATTERN_CE;
        ce->negated = 0;
        ce->patternParser = parser;
        ce->right = parser->parse(logicalName, token);
        if (ce->right == nullptr) {
            FreeLhsParseNodes(ce);
            *error = 1;
            return nullptr;
        }
        SetPatternParser(ce, parser);
        return ce;
    }
    ReportSyntaxError("the field field of a pattern");
    *error = 1;
    return nullptr;
}

// Reads the form ?f <- (pattern ...), with the variable as the current token. NegatedContext is
// also set by exists and forall, so a binding is refused there as well as inside not.
struct ruleLhsNode *ParseAddressBinding(const char *logicalName, struct scanToken *token,
                                        int *error)
{
    if (NegatedContext) {
        WriteErrorHeader("RULELHS", 2, 1);
        WriteToLogicalName(LN_WERROR,
                           "A pattern CE cannot be bound to a pattern-address within a not CE\n");
        *error = 1;
        return nullptr;
    }
    // Kept now because every scan below overwrites the token.
    void *name = token->value;
    AppendPrettyPrintText(" ");
    ScanToken(logicalName, token);
    if (!TokenIsSymbol(token, "<-")) {
        ReportSyntaxError("binding patterns");
        *error = 1;
        return nullptr;
    }
    AppendPrettyPrintText(" ");
    ScanToken(logicalName, token);
    if (token->type != LEFT_PAREN) {
        ReportSyntaxError("binding patterns");
        *error = 1;
        return nullptr;
    }
    ScanToken(logicalName, token);
    // Goes straight to the pattern parser, so group keywords and test have no special meaning
    // after <- and are treated as pattern names.
    struct ruleLhsNode *ce = ParsePatternCondition(logicalName, token, error);
    if (ce == nullptr) return nullptr;
    ce->value = name;
    return ce;
}

struct ruleLhsNode *ParseTestCondition(const char *logicalName, struct scanToken *token,
                                       int *error)
{
    AppendPrettyPrintText(" ");
    struct expr *call = ParseParenthesizedCall(logicalName);
    if (call == nullptr) {
        *error = 1;
        return nullptr;
    }
    ScanToken(logicalName, token);
    if (token->type != RIGHT_PAREN) {
        ReportSyntaxError("test conditional element");
        FreeExpressionTree(call);
        *error = 1;
        return nullptr;
    }
    struct ruleLhsNode *ce = NewLhsParseNode();
    ce->kind = TEST_CE;
    // The call is converted to LHS nodes and the expression tree is then freed, so the CE must not
    // keep a pointer into the tree.
    ce->expression = ExpressionToLhsNodes(call);
    FreeExpressionTree(call);
    return ce;
}

// Counts siblings along bottom only; a nested group counts as one, whatever it contains.
int CountCEs(struct ruleLhsNode *list)
{
    int count = 0;
    for (; list != nullptr; list = list->bottom) count++;
    return count;
}

// The CEs of a list alone, or an and CE over them.
struct ruleLhsNode *SingleOrAnd(struct ruleLhsNode *list)
{
    if (list->bottom == nullptr) return list;
    return NewCE(AND_CE, list, false);
}

// Reads the CEs up to the closing parenthesis, checks their number, then rewrites the group with
// and, or and not nodes only. No exists, forall or logical node is ever built, so later steps need
// not know those kinds.
struct ruleLhsNode *ParseGroupCondition(const char *logicalName, struct scanToken *token,
                                        const char *keyword, int *error)
{
    bool isOr = std::strcmp(keyword, "or") == 0;
    bool isAnd = std::strcmp(keyword, "and") == 0;
    bool isNot = std::strcmp(keyword, "not") == 0;
    bool isExists = std::strcmp(keyword, "exists") == 0;
    bool isForall = std::strcmp(keyword, "forall") == 0;
    bool isLogical = std::strcmp(keyword, "logical") == 0;

    RaisePrettyPrintIndent(5);
    // Pads (or to the width of (and and (not, five columns, which matches the indent raised above.
    // The longer keywords put their first CE on a new line instead.
    if (isOr) AppendPrettyPrintText("  ");
    else if (isAnd || isNot) AppendPrettyPrintText(" ");
    else PrettyPrintNewLine();

    if (isLogical && NegatedContext) {
        LowerPrettyPrintIndent(5);
        WriteErrorHeader("RULELHS", 1, 1);
        WriteToLogicalName(LN_WERROR, "The logical CE cannot be used within a not/exists/forall CE.\n");
        *error = 1;
        return nullptr;
    }

    struct ruleLhsNode *contents;
    {
        // The inner block ends the scope as soon as the contents are read, so the following
        // siblings of this group see the outer value again.
        NegatedContextScope scope(isNot || isExists || isForall);
        contents = ParseConditionSequence(logicalName, token, RIGHT_PAREN, ")", error);
    }
    LowerPrettyPrintIndent(5);
    if (*error) return nullptr;
    // The contents are marked before they are wrapped, because the wrapping and CE below only
    // carries the mark for itself.
    if (isLogical) MarkLogicalNodes(contents);

    int count = CountCEs(contents);
    // An empty group gives a count of 0 and fails for every keyword. A not CE takes exactly one
    // CE, so two must be put in an and CE; forall needs a condition and at least one CE that must
    // hold for it.
    bool countFits = isNot ? (count == 1) : isForall ? (count >= 2) : (count >= 1);
    if (!countFits) {
        std::string what = std::string("the ") + keyword + " conditional element";
        ReportSyntaxError(what.c_str());
        FreeLhsParseNodes(contents);
        *error = 1;
        return nullptr;
    }

    if (isAnd) return NewCE(AND_CE, contents, false);
    if (isOr) return NewCE(OR_CE, contents, false);
    if (isLogical) return NewCE(AND_CE, contents, true);
    if (isNot) return NewCE(NOT_CE, contents, false);
    // (exists A B) becomes (not (not (and A B))); with A alone the and CE is left out.
    if (isExists) return NewCE(NOT_CE, NewCE(NOT_CE, SingleOrAnd(contents), false), false);
    // (forall A B C) becomes (not (and A (not (and B C)))): no A may match without B and C. The
    // tail must be taken before the next line overwrites the link to it.
    struct ruleLhsNode *rest = contents->bottom;
    contents->bottom = NewCE(NOT_CE, SingleOrAnd(rest), false);
    return NewCE(NOT_CE, NewCE(AND_CE, contents, false), false);
}

// One CE, given the token after its "(".
struct ruleLhsNode *ParseConditionAfterParen(const char *logicalName, struct scanToken *token,
                                             int *error)
{
    // A non-symbol is passed on so that ParsePatternCondition reports the syntax error.
    if (token->type != SYMBOL) return ParsePatternCondition(logicalName, token, error);
    const char *name = ValueToString(token->value);
    if (std::strcmp(name, "test") == 0) return ParseTestCondition(logicalName, token, error);
    static const char *const groups[] = {"and", "or", "not", "exists", "forall", "logical"};
    for (const char *group : groups)
        if (std::strcmp(name, group) == 0) return ParseGroupCondition(logicalName, token, group, error);
    // declare is not among the keywords, so anywhere but in first position it is treated as a
    // pattern name.
    return ParsePatternCondition(logicalName, token, error);
}

} // namespace

// Hands out the live record, not a copy, so the next left-hand side parsed changes what the caller
// sees.
struct ruleDeclarations *RuleDeclareState(void) { return &Declarations; }

// On entry the token is the first one after the rule's heading; on success it is the arrow, and
// the actions follow. An error returns null and may leave packed declare expressions behind, which
// the caller has to discard.
struct ruleLhsNode *ParseRuleConditions(const char *logicalName, struct scanToken *token,
                                        const char *ruleName)
{
    ResetDeclarations();
    // A rule built by a call while another rule's conditions are read (a
    // modifier's deffunction) reads its own outside any not CE, and leaves
    // the other rule inside the CEs it was in.
    bool outerContext = NegatedContext;
    NegatedContext = false;
    SetPrettyPrintIndent(3);
    int error = 0;
    struct ruleLhsNode *lhs = ParseConditionsUntilArrow(logicalName, token, ruleName, &error);
    NegatedContext = outerContext;
    if (error) return nullptr;
    // The reorder step requires this output, but its value is not used here.
    int changed = 0;
    return ReorderRuleLhs(lhs, &changed);
}

// The first element is read apart from the rest because its first token has already been scanned
// and because only here may a declare stand. A declare adds no node, so first stays null and the
// remaining CEs are returned alone.
struct ruleLhsNode *ParseConditionsUntilArrow(const char *logicalName, struct scanToken *token,
                                              const char *ruleName, int *error)
{
    if (TokenIsSymbol(token, "=>")) return nullptr;
    struct ruleLhsNode *first = nullptr;
    if (token->type == LEFT_PAREN) {
        ScanToken(logicalName, token);
        if (TokenIsSymbol(token, "declare")) ParseDeclareStatement(logicalName, token, ruleName, error);
        else first = ParseConditionAfterParen(logicalName, token, error);
    } else if (token->type == SF_VARIABLE) {
        first = ParseAddressBinding(logicalName, token, error);
    } else {
        ReportSyntaxError("defrule");
        *error = 1;
    }
    // Each of the parsers above returns null when it sets the error, so there is no node to free
    // at this point, unlike after the sequence below.
    if (*error) return nullptr;
    PrettyPrintNewLine();
    struct ruleLhsNode *rest = ParseConditionSequence(logicalName, token, SYMBOL, "=>", error);
    if (*error) {
        FreeLhsParseNodes(first);
        return nullptr;
    }
    if (first == nullptr) return rest;
    first->bottom = rest;
    return first;
}

// Null has two meanings: the terminator was reached, or the parse failed. Callers must test the
// error flag before they read null as the end.
struct ruleLhsNode *ParseOneCondition(const char *logicalName, struct scanToken *token,
                                      int terminatorType, const char *terminatorText, int *error)
{
    ScanToken(logicalName, token);
    // Type and text must both match, so a closing parenthesis does not end the rule's conditions
    // and an arrow does not end a group; both fall through to the syntax error.
    if (token->type == terminatorType && std::strcmp(token->printForm, terminatorText) == 0)
        return nullptr;
    if (token->type == LEFT_PAREN) {
        ScanToken(logicalName, token);
        return ParseConditionAfterParen(logicalName, token, error);
    }
    if (token->type == SF_VARIABLE) return ParseAddressBinding(logicalName, token, error);
    ReportSyntaxError("defrule");
    *error = 1;
    return nullptr;
}

// Links the CEs through bottom in reading order. On failure it frees those already read, so
// callers get either the whole list or null; null without an error means an empty sequence.
struct ruleLhsNode *ParseConditionSequence(const char *logicalName, struct scanToken *token,
                                           int terminatorType, const char *terminatorText,
                                           int *error)
{
    struct ruleLhsNode *first = nullptr;
    struct ruleLhsNode *last = nullptr;
    for (;;) {
        struct ruleLhsNode *ce = ParseOneCondition(logicalName, token, terminatorType, terminatorText, error);
        if (*error) {
            FreeLhsParseNodes(first);
            return nullptr;
        }
        if (ce == nullptr) break;
        if (last == nullptr) first = ce;
        else last->bottom = ce;
        last = ce;
        PrettyPrintNewLine();
    }
    // Takes back the terminator and the line break printed before it. A closing parenthesis is
    // then put directly after the last CE, while the arrow gets a line of its own.
    UndoPrettyPrintAppend();
    UndoPrettyPrintAppend();
    if (terminatorType == RIGHT_PAREN) {
        AppendPrettyPrintText(terminatorText);
    } else {
        PrettyPrintNewLine();
        AppendPrettyPrintText(terminatorText);
    }
    return first;
}

void MarkLogicalNodes(struct ruleLhsNode *list)
{
    for (; list != nullptr; list = list->bottom) {
        list->logical = 1;
        // Only in these kinds does right lead to nested CEs; in a pattern it leads to the slots,
        // which are left unmarked. CheckLogicalPlacement later reads the mark from the individual
        // CEs, so nested ones need it too.
        if (list->kind == AND_CE || list->kind == OR_CE || list->kind == NOT_CE)
            MarkLogicalNodes(list->right);
    }
}
