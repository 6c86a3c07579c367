// rule_lhs_harness.cpp: conditions read from a string source as the defrule
// parser reads them after a rule's name, and the text forms of the trees and
// tests that the reordering and the analysis produce.
#include "rule_lhs_harness.h"

#include <initializer_list>

namespace enginetest {

namespace {

// ParseLhs opens and closes its string source under this one name. A second source of a name in
// use is refused, so each parse must close it before the next.
const char *const Source = "rule-lhs-test";

std::string Word(uint32_t value) { return std::to_string(value); }



// The type decides how the untyped value is read. An unexpected type prints as its number in angle
// brackets, so it shows in a comparison instead of vanishing.
std::string AtomText(int type, void *value)
{
    switch (type) {
    case SYMBOL:
        return ValueToString(value);
    case STRING:
        return Cat({"\"", ValueToString(value), "\""});
    case INTEGER:
        return std::to_string(ValueToLong(value));
    case FLOAT:
        return FloatToText(ValueToDouble(value));
    case INSTANCE_NAME:
        return Cat({"[", ValueToString(value), "]"});
    case SF_VARIABLE:
        return Cat({"?", ValueToString(value)});
    case MF_VARIABLE:
        return Cat({"$?", ValueToString(value)});
    case GLOBAL_VARIABLE:
        return Cat({"?*", ValueToString(value), "*"});
    default:
        return Cat({"<", std::to_string(type), ">"});
    }
}

// Copies a node's bit map into a record whose type the caller must match to the node's type. The
// size is passed in 32-bit words, so a record of three such fields asks for 12 / 4 = 3, and a
// record has to consist of whole words.
template <typename Record> Record Read(struct expr *node)
{
    Record record;
    ReadFactTestBitMap(node->value, &record, (unsigned)(sizeof(Record) / sizeof(uint32_t)));
    return record;
}

std::string Pass(uint32_t flags)
{
    std::string text;
    if (flags & FACT_PASS_IF_EQUAL) text += "=";
    if (flags & FACT_PASS_IF_UNEQUAL) text += "!=";
    return text;
}

std::string Ends(uint32_t flags, uint32_t begin, uint32_t end)
{
    std::string text;
    if (flags & FACT_FROM_BEGINNING) text += Cat({" b", Word(begin)});
    if (flags & FACT_FROM_END) text += Cat({" e", Word(end)});
    return text;
}

std::string GeneralPlace(uint32_t flags, uint32_t slot, uint32_t field)
{
    if (flags & FACT_WHOLE_FACT) return "fact";
    if (flags & FACT_WHOLE_SLOT) return Cat({"s", Word(slot)});
    return Cat({"s", Word(slot), " f", Word(field)});
}

// Returns an empty text for a node that is not one of these primitives. TestText takes that as the
// sign to try the other node kinds, so a case added here must not return an empty text.
std::string PrimitiveText(struct expr *node)
{
    switch (node->type) {
    case FACT_JOIN_FETCH: {
        auto r = Read<struct factJoinFetch>(node);
        // The stored index is raised by 1 for printing, so a stored 0 reads p1. The compare cases
        // below print otherPatternIndex as it is stored, without adding 1.
        return Cat({"join-fetch(p", Word(r.patternIndex + 1), " ", GeneralPlace(r.flags, r.slot, r.field), ")"});
    }
    case FACT_JOIN_SLOT_FETCH: {
        auto r = Read<struct factJoinSlotFetch>(node);
        return Cat({"join-slot(p", Word(r.patternIndex + 1), " s", Word(r.slot), ")"});
    }
    case FACT_JOIN_FIXED_FETCH: {
        auto r = Read<struct factJoinFixedFetch>(node);
        return Cat({"join-fixed(p", Word(r.patternIndex + 1), " s", Word(r.slot),
                    Ends(r.flags, r.beginOffset, r.endOffset), ")"});
    }
    case FACT_PATTERN_FETCH: {
        auto r = Read<struct factPatternFetch>(node);
        return Cat({"fetch(", GeneralPlace(r.flags, r.slot, r.field), ")"});
    }
    case FACT_PATTERN_SLOT_FETCH: {
        auto r = Read<struct factPatternSlotFetch>(node);
        return Cat({"slot(s", Word(r.slot), ")"});
    }
    case FACT_PATTERN_FIXED_FETCH: {
        auto r = Read<struct factPatternFixedFetch>(node);
        return Cat({"fixed(s", Word(r.slot), Ends(r.flags, r.beginOffset, r.endOffset), ")"});
    }
    case FACT_JOIN_SLOT_COMPARE: {
        auto r = Read<struct factJoinSlotCompare>(node);
        return Cat({"join-compare(s", Word(r.firstSlot), " ", Pass(r.flags), " p", Word(r.otherPatternIndex),
                    " s", Word(r.otherSlot), ")"});
    }
    case FACT_JOIN_FIXED_COMPARE: {
        auto r = Read<struct factJoinFixedCompare>(node);
        std::string first = (r.flags & FACT_FIRST_FROM_BEGINNING) ? " b" : " e";
        std::string other = (r.flags & FACT_OTHER_FROM_BEGINNING) ? " b" : " e";
        return Cat({"join-compare-fixed(s", Word(r.firstSlot), first, Word(r.firstOffset), " ", Pass(r.flags),
                    " p", Word(r.otherPatternIndex), " s", Word(r.otherSlot), other, Word(r.otherOffset), ")"});
    }
    case FACT_PATTERN_SLOT_COMPARE: {
        auto r = Read<struct factPatternSlotCompare>(node);
        return Cat({"compare(s", Word(r.firstSlot), " ", Pass(r.flags), " s", Word(r.otherSlot), ")"});
    }
    case FACT_SLOT_LENGTH_TEST: {
        auto r = Read<struct factSlotLengthTest>(node);
        return Cat({"length(s", Word(r.slot), (r.flags & FACT_EXACT_LENGTH) ? " == " : " >= ", Word(r.minimum),
                    ")"});
    }
    case FACT_CONSTANT_SLOT_TEST: {
        auto r = Read<struct factConstantSlotTest>(node);
        // The constants hang below the node as arguments, so this goes back into TestText. Unlike
        // Pass, a clear equal flag is printed as != without a look at the unequal flag.
        return Cat({"const-slot(s", Word(r.slot), (r.flags & FACT_PASS_IF_EQUAL) ? " =" : " !=", ")[",
                    TestText(node->argList), "]"});
    }
    case FACT_CONSTANT_FIXED_TEST: {
        auto r = Read<struct factConstantFixedTest>(node);
        std::string where = (r.flags & FACT_CONSTANT_FROM_BEGINNING) ? " b" : " e";
        return Cat({"const-fixed(s", Word(r.slot), where, Word(r.offset),
                    (r.flags & FACT_PASS_IF_EQUAL) ? " =" : " !=", ")[", TestText(node->argList), "]"});
    }
    default:
        return "";
    }
}

} // namespace

std::string Cat(std::initializer_list<std::string> pieces)
{
    std::string text;
    for (const std::string &piece : pieces) text.append(piece);
    return text;
}

// Sets up what ParseRuleConditions expects: the first token already read and the pretty-print text
// already begun. The order matters: saving is on before the scan, the pretty text is copied before
// it is cleared, and the error and halt flags are reset at the end so that a failed parse does not
// disturb the next evaluation.
ParsedLhs ParseLhs(const std::string &text)
{
    ParsedLhs result;
    Writes().clear();
    BeginStringInput(Source, text.c_str(), 0);
    SetPrettyPrintSaving(1);
    ClearPrettyPrintText();
    AppendPrettyPrintText("(defrule r");
    struct scanToken token;
    ScanToken(Source, &token);
    // The scan has added the token to the pretty-print text right after the rule name. It is taken
    // off and put back behind the line break and indent, which gives "(defrule r", a new line,
    // three blanks and then the token.
    UndoPrettyPrintAppend();
    AppendPrettyPrintText("\n   ");
    AppendPrettyPrintText(token.printForm);
    result.root = ParseRuleConditions(Source, &token, "r");
    result.pretty = GetPrettyPrintText() != nullptr ? GetPrettyPrintText() : "";
    SetPrettyPrintSaving(0);
    ClearPrettyPrintText();
    EndStringInput(Source);
    result.errors = TextOf("werror");
    FlagEvaluationError(0);
    SetHaltFlag(0);
    return result;
}

// Also called with a null root, after a failed parse. The root is set to null so that a second
// call does not free the tree again; errors and pretty stay readable.
void FreeLhs(ParsedLhs *lhs)
{
    FreeLhsParseNodes(lhs->root);
    lhs->root = nullptr;
}

std::string TreeText(struct ruleLhsNode *root)
{
    std::string text;
    // Only under an OR_CE root does bottom lead from one disjunct to the next, so for another root
    // the loop stops after the first.
    for (struct ruleLhsNode *disjunct = FirstDisjunct(root); disjunct != nullptr; disjunct = disjunct->bottom) {
        Writes().clear();
        PrintCeTree("stdout", disjunct->right);
        if (!text.empty()) text += "\n";
        text += TextOf("stdout");
        if (root->kind != OR_CE) break;
    }
    Writes().clear();
    return text;
}

std::string PatternIndexes(struct ruleLhsNode *root)
{
    std::string text;
    for (struct ruleLhsNode *disjunct = FirstDisjunct(root); disjunct != nullptr; disjunct = disjunct->bottom) {
        if (!text.empty()) text += " | ";
        std::string line;
        for (struct ruleLhsNode *ce = disjunct->right; ce != nullptr; ce = ce->bottom) {
            if (ce->kind != PATTERN_CE) continue;
            if (!line.empty()) line += " ";
            line += std::to_string(ce->patternIndex);
        }
        text += line;
        if (root->kind != OR_CE) break;
    }
    return text;
}

std::string AnalyzeLhs(struct ruleLhsNode *root, bool *failed, int *lhsKind)
{
    Writes().clear();
    *failed = false;
    for (struct ruleLhsNode *disjunct = FirstDisjunct(root); disjunct != nullptr; disjunct = disjunct->bottom) {
        // Kind and pattern count start anew for each disjunct, and the count is not handed on. The
        // first failure ends the loop, so *lhsKind holds the kind of the last disjunct analysed.
        int kind = CRISP_LHS;
        int patterns = 0;
        if (AnalyzeRuleConditions(disjunct->right, &kind, &patterns)) *failed = true;
        if (lhsKind != nullptr) *lhsKind = kind;
        if (*failed || root->kind != OR_CE) break;
    }
    std::string errors = TextOf("werror");
    Writes().clear();
    FlagEvaluationError(0);
    SetHaltFlag(0);
    return errors;
}

// Nodes linked by nextArg are written side by side, and an argList by a recursive call inside the
// brackets of its node. Primitives are tried first; what is neither a primitive, a call nor a
// fuzzy node goes to AtomText.
std::string TestText(struct expr *test)
{
    std::string text;
    for (struct expr *node = test; node != nullptr; node = node->nextArg) {
        if (!text.empty()) text += " ";
        std::string primitive = PrimitiveText(node);
        if (!primitive.empty()) {
            text += primitive;
        } else if (node->type == FUNCTION_CALL) {
            auto *function = static_cast<struct FunctionDefinition *>(node->value);
            text += Cat({"(", ValueToString(function->callFunctionName)});
            if (node->argList != nullptr) text += Cat({" ", TestText(node->argList)});
            text += ")";
        } else if (node->type == FUZZY_VALUE_TEST) {
            text += Cat({"fuzzy[", TestText(node->argList), "]"});
        } else if (node->type == FUZZY_VALUE) {
            auto *atom = static_cast<FUZZY_VALUE_HN *>(node->value);
            text += ValueToString(atom->contents->name);
        } else {
            text += AtomText(node->type, node->value);
        }
    }
    return text;
}

std::string PatternTestsText(struct ruleLhsNode *patternCE)
{
    std::string text;
    auto field = [&](struct ruleLhsNode *node) {
        if (node->networkTest == nullptr) return;
        text += Cat({"field: ", TestText(node->networkTest), "\n"});
    };
    // Field nodes are linked by right. The contents of a multifield slot hang from its bottom and
    // are linked by right again, so they need a loop of their own; a test on the slot node itself
    // is not printed.
    for (struct ruleLhsNode *node = patternCE->right; node != nullptr; node = node->right) {
        if (node->multifieldSlot) {
            for (struct ruleLhsNode *inner = node->bottom; inner != nullptr; inner = inner->right) field(inner);
        } else {
            field(node);
        }
    }
    if (patternCE->networkTest != nullptr) text += Cat({"join: ", TestText(patternCE->networkTest), "\n"});
    return text;
}

struct ruleLhsNode *NthCE(struct ruleLhsNode *root, int n)
{
    struct ruleLhsNode *ce = FirstDisjunct(root)->right;
    for (int i = 1; i < n && ce != nullptr; i++) ce = ce->bottom;
    return ce;
}

// A parse error returns just the error text, with no tree to free. The analysis runs over the
// disjuncts until one fails, but the CE list describes the first alone. Its numbers count the CEs
// that are not patterns too, so they can differ from the pattern indexes.
std::string GeneratedTests(const std::string &text)
{
    ParsedLhs lhs = ParseLhs(text);
    if (lhs.root == nullptr) return lhs.errors;
    bool failed;
    std::string result = AnalyzeLhs(lhs.root, &failed);
    int n = 1;
    for (struct ruleLhsNode *ce = FirstDisjunct(lhs.root)->right; ce != nullptr; ce = ce->bottom, n++) {
        result += Cat({"CE ", std::to_string(n), "\n"});
        if (ce->kind == PATTERN_CE) result += PatternTestsText(ce);
        else if (ce->networkTest != nullptr) result += Cat({"join: ", TestText(ce->networkTest), "\n"});
    }
    FreeLhs(&lhs);
    return result;
}

} // namespace enginetest
