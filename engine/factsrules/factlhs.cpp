// factlhs.cpp: fact patterns. The first symbol names a template (an unknown
// name makes an implied one); an ordered pattern's fields become one
// multifield slot, a template pattern's slot tests one node each, and a
// fuzzy template's pattern one fuzzy-value node. Every pattern starts with
// a relation node whose one alternative is the template's name.
#include "factlhs.h"

#include <cstring>

#include "cstrcpsr.h"
#include "evaluatn.h"
#include "fuzzypsr.h"
#include "fuzzyval.h"
#include "moduldef.h"
#include "modulpsr.h"
#include "modulutl.h"
#include "pattern.h"
#include "pprint.h"
#include "prntutil.h"
#include "router.h"
#include "tmpltdef.h"

namespace {

// The name hangs below the wildcard as its one alternative. Ordered patterns pass -1 as fieldIndex
// and template patterns 0; the slot is 1 in both cases.
struct ruleLhsNode *NewRelationNode(SYMBOL_HN *name, int fieldIndex)
{
    struct ruleLhsNode *relation = NewLhsParseNode();
    relation->kind = SF_WILDCARD;
    relation->negated = 0;
    relation->fieldIndex = fieldIndex;
    relation->slotIndex = 1;
    struct ruleLhsNode *symbol = NewLhsParseNode();
    symbol->kind = SYMBOL;
    symbol->value = name;
    relation->bottom = symbol;
    return relation;
}

bool IsConnective(const struct scanToken *token)
{
    return token->type == AND_CONSTRAINT || token->type == OR_CONSTRAINT;
}

// Writes ")" in place of the blank before it, so that an empty slot or
// relation is printed without one.
void CloseWithoutBlank()
{
    // The first call takes back the closing parenthesis and the second the blank, so these must be
    // the last two pieces printed.
    UndoPrettyPrintAppend();
    UndoPrettyPrintAppend();
    AppendPrettyPrintText(")");
}

} // namespace

// Any first symbol will do, because ParseFactPattern makes a template for a name it does not find.
int RecognizeFactPattern(SYMBOL_HN *) { return 1; }

// On entry the token holds the relation name. Each null result follows an error report.
struct ruleLhsNode *ParseFactPattern(const char *logicalName, struct scanToken *token)
{
    auto *name = static_cast<SYMBOL_HN *>(token->value);
    const char *text = ValueToString(name);
    // A name with a module specifier is refused before the lookup, so the template is found by its
    // plain name through the current module and its imports.
    if (ScopeSeparatorPosition(text) != 0) {
        ReportBadModuleSpecifier();
        return nullptr;
    }
    // A CE word reaches here only after a pattern address ("?f <- (not ...)"):
    // it names no relation, so no template of that name is made.
    if (IsReservedPatternKeyword(text, nullptr)) {
        ReportReservedPatternKeyword(text, "a relation name");
        return nullptr;
    }
    int count = 0;
    auto *deftemplate =
        static_cast<struct deftemplate *>(LocateImportedConstruct("deftemplate", nullptr, text, &count, 1, nullptr));
    // Tested before the null case, so a name that several visible templates share is reported and
    // not resolved to one of them.
    if (count > 1) {
        ReportAmbiguousReference("deftemplate", text);
        return nullptr;
    }
    if (deftemplate == nullptr) {
        // Must come before the template is made: a new one of this name would clash with what the
        // current module imports or exports.
        if (DetectImportExportConflict("deftemplate", QueryCurrentModule(), text)) {
            ReportImportExportConflict("implied deftemplate", text, nullptr, nullptr);
            return nullptr;
        }
        // The template is made before the pattern's fields are read, and the parsers below do not
        // remove it when they meet a syntax error.
        deftemplate = MakeImplicitDeftemplate(name, 1);
    }
    if (deftemplate->implied) return ParseOrderedPattern(logicalName, token);
    return ParseTemplatePattern(logicalName, token, deftemplate);
}

struct ruleLhsNode *ParseOrderedPattern(const char *logicalName, struct scanToken *token)
{
    // Built before the next ScanToken, which replaces the token and with it the relation name.
    struct ruleLhsNode *relation = NewRelationNode(static_cast<SYMBOL_HN *>(token->value), -1);
    AppendPrettyPrintText(" ");
    ScanToken(logicalName, token);
    if (IsConnective(token)) {
        FreeLhsParseNodes(relation);
        ReportSyntaxError("the first field of a pattern");
        return nullptr;
    }
    // The whole pattern is read as one unnamed multifield slot, number 1, without constraints.
    struct ruleLhsNode *fields = ParseFieldRestrictions(logicalName, token, 1, nullptr, 1, nullptr, 1);
    if (fields == nullptr) {
        FreeLhsParseNodes(relation);
        return nullptr;
    }
    relation->right = fields;
    // A first node with nothing below it means that no field was read, as in (foo).
    if (fields->bottom == nullptr) CloseWithoutBlank();
    return relation;
}

// Reads on from the template's name. The relation node is made only after the connective check, so
// that first error has nothing to free.
struct ruleLhsNode *ParseTemplatePattern(const char *logicalName, struct scanToken *token,
                                         struct deftemplate *deftemplate)
{
    ScanToken(logicalName, token);
    if (IsConnective(token)) {
        ReportSyntaxError("deftemplate patterns");
        return nullptr;
    }
    struct ruleLhsNode *relation = NewRelationNode(deftemplate->header.name, 0);
    if (deftemplate->fuzzyLv != nullptr) {
        // The expression is printed a blank after the template's name.
        UndoPrettyPrintAppend();
        AppendPrettyPrintText(" ");
        AppendPrettyPrintText(token->printForm);
        int error = 0;
        // A modifier's deffunction runs while the expression is read: the
        // template is held so that it can neither delete nor redefine it.
        RetainDeftemplate(deftemplate);
        // Failure is told by error and not by a null value: null without an error still yields a
        // fuzzy node, only with no value set.
        struct fuzzy_value *value = ParseFuzzySlotPattern(logicalName, token, deftemplate->fuzzyLv, &error);
        // Released before the error is looked at, so both outcomes give up the hold.
        ReleaseDeftemplate(deftemplate);
        if (error) {
            FreeLhsParseNodes(relation);
            return nullptr;
        }
        struct ruleLhsNode *fuzzy = NewLhsParseNode();
        fuzzy->kind = FUZZY_VALUE;
        fuzzy->fieldIndex = 0;
        fuzzy->slotIndex = 1;
        if (value != nullptr) {
            // The node keeps the interned value, so the parsed one is released once it has been
            // interned.
            fuzzy->value = InternFuzzyValue(value);
            ReleaseFuzzyValue(value);
        }
        relation->right = fuzzy;
        return relation;
    }
    int error = 0;
    // A null chain is a valid result for a pattern that names no slots, so only the error flag
    // tells failure.
    struct ruleLhsNode *slots = ParseTemplateSlotPatterns(logicalName, token, deftemplate, &error);
    if (error) {
        FreeLhsParseNodes(relation);
        return nullptr;
    }
    relation->right = slots;
    return relation;
}

// Each round starts at the opening parenthesis of a slot and ends by reading the token after its
// closing one. Nodes are linked through right in the order written, not in the template's slot
// order.
struct ruleLhsNode *ParseTemplateSlotPatterns(const char *logicalName, struct scanToken *token,
                                              struct deftemplate *deftemplate, int *error)
{
    struct ruleLhsNode *first = nullptr;
    struct ruleLhsNode *last = nullptr;
    // Frees just the slots linked so far; the relation node remains the caller's to free.
    auto fail = [&]() -> struct ruleLhsNode * {
        *error = 1;
        FreeLhsParseNodes(first);
        return nullptr;
    };
    while (token->type != RIGHT_PAREN) {
        // Prints the token again with a blank before it, so that slots written without space
        // between them are still separated.
        UndoPrettyPrintAppend();
        AppendPrettyPrintText(" ");
        AppendPrettyPrintText(token->printForm);
        if (token->type != LEFT_PAREN) {
            ReportSyntaxError("deftemplate patterns");
            return fail();
        }
        ScanToken(logicalName, token);
        if (token->type != SYMBOL) {
            ReportSyntaxError("deftemplate patterns");
            return fail();
        }
        auto *slotName = static_cast<SYMBOL_HN *>(token->value);
        int position;
        struct templateSlot *slot = FindTemplateSlot(deftemplate, slotName, &position);
        if (slot == nullptr) {
            ReportInvalidSlot(ValueToString(slotName), ValueToString(deftemplate->header.name));
            return fail();
        }
        // A slot may appear once in a pattern. Symbols are interned, so comparing pointers is
        // enough to find a repeated name.
        for (struct ruleLhsNode *node = first; node != nullptr; node = node->right) {
            if (node->slotName == slotName) {
                ReportAlreadyParsed("slot ", ValueToString(slotName));
                return fail();
            }
        }
        // On failure ParseSlotPattern has already freed its own nodes and nothing has been linked,
        // so fail() frees only the earlier slots.
        struct ruleLhsNode *node = ParseSlotPattern(logicalName, token, slot, error, position + 1);
        if (node == nullptr) return fail();
        if (last == nullptr) first = node;
        else last->right = node;
        last = node;
        ScanToken(logicalName, token);
    }
    return first;
}

// Takes over with the slot name as the current token and, on success, leaves the slot's closing
// parenthesis as the current one. Every failure sets error and frees the nodes made here.
struct ruleLhsNode *ParseSlotPattern(const char *logicalName, struct scanToken *token,
                                     struct templateSlot *slot, int *error, int number)
{
    AppendPrettyPrintText(" ");
    ScanToken(logicalName, token);
    // Takes off the 1 that ParseTemplateSlotPatterns added, so the nodes carry the position
    // FindTemplateSlot gave.
    int slotNumber = number - 1;
    struct ruleLhsNode *node;
    if (slot->multislot) {
        node = ParseFieldRestrictions(logicalName, token, 1, slot->slotName, slotNumber, slot->constraints, 1);
    } else {
        node = ParseFieldRestrictions(logicalName, token, 0, slot->slotName, slotNumber, slot->constraints, 0);
        // A single-field slot cannot hold a multifield variable. Clearing node after freeing it
        // sends this case through the common error exit below.
        if (node != nullptr && node->kind == MF_VARIABLE) {
            ReportSingleFieldSlotViolation(ValueToString(slot->slotName));
            FreeLhsParseNodes(node);
            node = nullptr;
        }
    }
    if (node == nullptr) {
        *error = 1;
        return nullptr;
    }
    // The restrictions must end at the slot's closing parenthesis. For a single-field slot, a
    // second value such as the b in (x a b) ends up in the syntax error below.
    if (token->type == RIGHT_PAREN) {
        if (slot->multislot && node->bottom == nullptr) CloseWithoutBlank();
        return node;
    }
    UndoPrettyPrintAppend();
    AppendPrettyPrintText(" ");
    AppendPrettyPrintText(token->printForm);
    ReportSyntaxError("deftemplate patterns");
    FreeLhsParseNodes(node);
    *error = 1;
    return nullptr;
}

// Makes sure the template exists, then returns a bare relation node with no slots to its right, so
// the pattern tests nothing beyond the name.
struct ruleLhsNode *MakeInitialFactPattern(void)
{
    int count = 0;
    if (LocateImportedConstruct("deftemplate", nullptr, "initial-fact", &count, 1, nullptr) == nullptr)
        MakeImplicitDeftemplate(InternSymbol("initial-fact"), 0);
    return NewRelationNode(InternSymbol("initial-fact"), 0);
}
