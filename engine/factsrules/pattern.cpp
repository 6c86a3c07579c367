// pattern.cpp: the registry of pattern parsers, the reserved pattern words,
// the walk over the entities of every kind, and the parse of the field
// constraints (wildcards, variables, literals, ~ & |, ":" and "=") that the
// fact and object pattern parsers share.
#include "pattern.h"

#include <cstring>
#include <vector>

#include "cstrnutl.h"
#include "evaluatn.h"
#include "expressn.h"
#include "exprnpsr.h"
#include "extnfunc.h"
#include "memalloc.h"
#include "pprint.h"
#include "prntutil.h"
#include "reteutil.h"
#include "router.h"
#include "symbol.h"

namespace {

// Newest entry first, filled by ReservePatternKeyword. A lookup stops at the first entry with the
// word, so a word reserved twice is judged by its latest entry.
struct reservedPatternWord *ReservedWords = nullptr;
// The same parser entries are held twice: here by registration order, so that an index names one
// for good, and in ParserList by descending priority, which is the order of the name lookup and of
// the entity walk.
struct patternParserEntry *ParserArray[MAXIMUM_PATTERN_PARSERS] = {};
int ParserCount = 0;
struct patternParserEntry *ParserList = nullptr;

bool IsVariableKind(int kind) { return kind == SF_VARIABLE || kind == MF_VARIABLE; }

bool IsLiteralKind(int kind)
{
    return kind == FLOAT || kind == INTEGER || kind == SYMBOL || kind == STRING ||
           kind == INSTANCE_NAME;
}

// Asked of whole fields, not of terms: ParseConnectedConstraint puts a literal under a wildcard
// node, so a field such as red arrives here as SF_WILDCARD and counts as single.
bool IsSingleFieldItem(int kind) { return kind == SF_WILDCARD || kind == SF_VARIABLE; }

bool TokenIsSymbol(const struct scanToken *token, const char *text)
{
    return token->type == SYMBOL && std::strcmp(ValueToString(token->value), text) == 0;
}

// The last bound of a chain of interval bounds.
struct expr *LastBound(struct expr *chain)
{
    // The chain is walked to its end because the last interval's bound is taken as the highest
    // one; an empty chain gives null.
    if (chain == nullptr) return nullptr;
    while (chain->nextArg != nullptr) chain = chain->nextArg;
    return chain;
}

// Replaces both bounds with minus and plus infinity. The old bound chains are freed, so the record
// must be one the caller may change, such as a fresh record or a clone, and not the slot's own.
void SetOpenCardinality(CONSTRAINT_RECORD *record)
{
    FreeExpressionTree(record->cardinalityMin);
    FreeExpressionTree(record->cardinalityMax);
    record->cardinalityMin = NewExpressionNode(SYMBOL, MinusInfinityAtom);
    record->cardinalityMax = NewExpressionNode(SYMBOL, PlusInfinityAtom);
}

// Gives each field of a multifield slot or ordered pattern its own record
// derived from the slot's, without the slot's cardinality; a multifield item
// gets a record whose fields are of that kind and whose field count is what
// the slot's cardinality leaves after the single-field items.
void DeriveFieldConstraints(struct ruleLhsNode *list, CONSTRAINT_RECORD *slotRecord,
                            int singleCount, int multiCount)
{
    // Runs after all fields are parsed, because both counts must be final. With a slot cardinality
    // of 2 to 5 and the fields ?a $?b ?c, singleCount is 2 and multiCount is 1, so $?b gets a
    // field count of 0 to 3.
    for (struct ruleLhsNode *node = list; node != nullptr; node = node->right) {
        if (slotRecord == nullptr) {
            // Without a slot record only a single-field variable gets a record, an open one; other
            // fields keep none.
            if (node->kind != SF_VARIABLE) continue;
            node->constraints = NewConstraintRecord();
        } else {
            node->constraints = CloneConstraintRecord(slotRecord);
        }
        SetOpenCardinality(node->constraints);
        node->ownsConstraints = 1;
        if (slotRecord == nullptr) continue;
        if (node->kind != MF_WILDCARD && node->kind != MF_VARIABLE) continue;
        // The clone now describes the single fields inside the item and hangs below a multifield
        // record. The ownership flag set above then covers the wrapper, which takes the clone's
        // place in the node.
        CONSTRAINT_RECORD *wrapper = NewConstraintRecord();
        AllowTypeInConstraint(MULTIFIELD, wrapper);
        wrapper->allowsSingleFields = 0;
        wrapper->multifieldPart = node->constraints;
        node->constraints = wrapper;
        // The upper bound holds for each multifield item, however many there are: none can take
        // more than what the single fields leave. An infinite maximum stays open.
        struct expr *maximum = LastBound(slotRecord->cardinalityMax);
        if (maximum != nullptr && maximum->value != PlusInfinityAtom) {
            FreeExpressionTree(wrapper->cardinalityMax);
            wrapper->cardinalityMax =
                NewExpressionNode(INTEGER, InternInteger((int32_t)((uint32_t)ValueToLong(maximum->value) -
                                                                   (uint32_t)singleCount)));
        }
        struct expr *minimum = slotRecord->cardinalityMin;
        // A lower bound follows only for a sole multifield item. With two of them either may be
        // empty as long as the other takes the fields, so neither gets a minimum.
        if (multiCount == 1 && minimum != nullptr && minimum->value != MinusInfinityAtom) {
            FreeExpressionTree(wrapper->cardinalityMin);
            wrapper->cardinalityMin =
                NewExpressionNode(INTEGER, InternInteger((int32_t)((uint32_t)ValueToLong(minimum->value) -
                                                                   (uint32_t)singleCount)));
        }
    }
}

// What a term says about the number of fields it stands for: 1 single,
// 2 multifield, 0 nothing.
int TermFieldKind(struct ruleLhsNode *term)
{
    // A predicate constraint says nothing about the field count and ends as 0, as does a return
    // value whose function may return anything. Negation plays no part: ~red is as single as red.
    if (term->kind == SF_VARIABLE || IsLiteralKind(term->kind)) return 1;
    if (term->kind == MF_VARIABLE) return 2;
    if (term->kind != RETURN_VALUE_CONSTRAINT || term->expression == nullptr) return 0;
    if (term->expression->kind != FUNCTION_CALL) return 0;
    CONSTRAINT_RECORD *record =
        ConstraintFromFunctionResult(static_cast<struct FunctionDefinition *>(term->expression->value));
    // A function that may return a multifield counts as multifield unless its result is
    // unrestricted. The record is made for this question alone and is released before returning.
    int result = record->allowsAny ? 0 : (record->allowsMultifields ? 2 : 1);
    ReleaseConstraintRecord(record);
    return result;
}

void SetTermCounts(struct ruleLhsNode *term, struct ruleLhsNode *from)
{
    term->multifieldItem = from->multifieldItem;
    term->singleFieldsBefore = from->singleFieldsBefore;
    term->singleFieldsAfter = from->singleFieldsAfter;
    term->multifieldsBefore = from->multifieldsBefore;
    term->multifieldsAfter = from->multifieldsAfter;
    term->inMultifieldSlot = 1;
}

} // namespace

void ReservePatternKeyword(const char *word, const char *constructKind)
{
    // The entry keeps the two pointers and copies no text, so both strings must outlive the
    // registry. A null constructKind reserves the word for every construct.
    struct reservedPatternWord *entry = NewPoolRecord(reservedPatternWord);
    entry->word = word;
    entry->constructKind = constructKind;
    entry->next = ReservedWords;
    ReservedWords = entry;
}

// Tells whether the word is closed to constructKind. A word reserved for one kind stays open to
// that kind: reserved for A, it gives 0 when asked for A and 1 when asked for B. A null kind on
// either side makes it reserved outright.
int IsReservedPatternKeyword(const char *word, const char *constructKind)
{
    for (struct reservedPatternWord *entry = ReservedWords; entry != nullptr; entry = entry->next) {
        if (std::strcmp(entry->word, word) != 0) continue;
        if (entry->constructKind == nullptr || constructKind == nullptr) return 1;
        return std::strcmp(entry->constructKind, constructKind) != 0;
    }
    return 0;
}

void ReportReservedPatternKeyword(const char *word, const char *usage)
{
    WriteErrorHeader("PATTERN", 1, 1);
    WriteToLogicalName(LN_WERROR, "The symbol ");
    WriteToLogicalName(LN_WERROR, word);
    WriteToLogicalName(LN_WERROR, " has special meaning\n");
    WriteToLogicalName(LN_WERROR, "and may not be used as ");
    WriteToLogicalName(LN_WERROR, usage);
    WriteToLogicalName(LN_WERROR, ".\n");
}

int RegisterPatternParser(const char *name, int priority, struct entityTypeRecord *entityType,
                          PATTERN_RECOGNIZER recognize, PATTERN_PARSER parse,
                          PATTERN_POST_ANALYSIS postAnalysis, PATTERN_ADDER addPattern,
                          PATTERN_REMOVER removePattern, FIELD_TEST_GENERATOR genJoinConstant,
                          VARIABLE_REPLACER replaceJoinVariable,
                          FIELD_TEST_GENERATOR genJoinVariable,
                          FIELD_COMPARISON_GENERATOR genJoinComparison,
                          FIELD_TEST_GENERATOR genPatternConstant,
                          VARIABLE_REPLACER replacePatternVariable,
                          FIELD_TEST_GENERATOR genPatternVariable,
                          FIELD_COMPARISON_GENERATOR genPatternComparison,
                          PARSER_DATA_RELEASER returnUserData, PARSER_DATA_COPIER copyUserData,
                          PATTERN_RESET_MARKER markForIncrementalReset,
                          PATTERN_RESET_DRIVER incrementalReset,
                          INITIAL_PATTERN_MAKER initialPattern,
                          PATTERN_NODE_REFERENCE_WRITER writeCReference)
{
    // A full table registers nothing and returns 0, so the caller has to check the result.
    if (ParserCount >= MAXIMUM_PATTERN_PARSERS) return 0;
    struct patternParserEntry *entry = NewPoolRecord(patternParserEntry);
    entry->name = name;
    entry->entityType = entityType;
    // The index is the entry's place in ParserArray, taken before the count goes up, so
    // PatternParserAt(entry->index) leads back to this entry.
    entry->index = (short)ParserCount;
    entry->recognize = recognize;
    entry->parse = parse;
    entry->postAnalysis = postAnalysis;
    entry->addPattern = addPattern;
    entry->removePattern = removePattern;
    entry->genJoinConstant = genJoinConstant;
    entry->replaceJoinVariable = replaceJoinVariable;
    entry->genJoinVariable = genJoinVariable;
    entry->genJoinComparison = genJoinComparison;
    entry->genPatternConstant = genPatternConstant;
    entry->replacePatternVariable = replacePatternVariable;
    entry->genPatternVariable = genPatternVariable;
    entry->genPatternComparison = genPatternComparison;
    entry->returnUserData = returnUserData;
    entry->copyUserData = copyUserData;
    entry->markForIncrementalReset = markForIncrementalReset;
    entry->incrementalReset = incrementalReset;
    entry->initialPattern = initialPattern;
    entry->writeCReference = writeCReference;
    entry->priority = (short)priority;
    entry->next = nullptr;
    ParserArray[ParserCount++] = entry;

    // After the last parser of higher priority: before those of equal priority.
    struct patternParserEntry *after = nullptr;
    for (struct patternParserEntry *p = ParserList; p != nullptr && p->priority > entry->priority;
         p = p->next)
        after = p;
    if (after == nullptr) {
        entry->next = ParserList;
        ParserList = entry;
    } else {
        entry->next = after->next;
        after->next = entry;
    }
    return 1;
}

struct patternParserEntry *PatternParserAt(int index)
{
    // The check is against the table's size and not the number registered; a place not yet filled
    // holds null, so an index beyond the last parser also gives null.
    if (index < 0 || index >= MAXIMUM_PATTERN_PARSERS) return nullptr;
    return ParserArray[index];
}

struct patternParserEntry *FindPatternParser(const char *name)
{
    for (struct patternParserEntry *p = ParserList; p != nullptr; p = p->next)
        if (std::strcmp(p->name, name) == 0) return p;
    return nullptr;
}

struct patternParserEntry *FirstPatternParser(void) { return ParserList; }

// Steps a cursor over the entities of all parsers in priority order. Start with *parser null;
// *entity is then ignored. Both are null at the end, and a further call would start over. The step
// is taken from the current entity, so that entity must still be valid when the next one is asked
// for.
void NextEntityAcrossParsers(struct patternParserEntry **parser, void **entity)
{
    auto nextOf = [](struct patternParserEntry *p, void *e) -> void * {
        // The cast relies on the primitive type record lying at the start of the entity type
        // record. A parser without an entity type or a getNext function counts as having no
        // entities.
        auto *type = reinterpret_cast<struct primitiveTypeRecord *>(p->entityType);
        if (type == nullptr || type->getNext == nullptr) return nullptr;
        return type->getNext(e);
    };
    struct patternParserEntry *p = *parser;
    void *e;
    if (p == nullptr) {
        p = ParserList;
        e = (p != nullptr) ? nextOf(p, nullptr) : nullptr;
    } else {
        e = nextOf(p, *entity);
    }
    // Passes over parsers that have no entities, or none left, until one yields its first entity
    // or the list ends.
    while (e == nullptr && p != nullptr) {
        p = p->next;
        if (p != nullptr) e = nextOf(p, nullptr);
    }
    *parser = p;
    *entity = e;
}

void DetachPattern(int parserIndex, struct patternNodeBase *stopNode)
{
    struct patternParserEntry *parser = PatternParserAt(parserIndex);
    if (parser == nullptr) return;
    // The stop node's matches go first and its list ends are cleared, so that the parser's
    // remover, which takes over the node, finds no pointers to released matches. An index without
    // a parser changes nothing.
    ReleasePartialMatchList(stopNode->alphaFirst);
    stopNode->alphaFirst = nullptr;
    stopNode->alphaLast = nullptr;
    parser->removePattern(stopNode);
}

// Returns 1 at the first pattern whose analysis reports an error, leaving the later ones
// unanalysed. Only the bottom chain from firstCE is walked.
int RunPatternPostAnalysis(struct ruleLhsNode *firstCE)
{
    for (struct ruleLhsNode *ce = firstCE; ce != nullptr; ce = ce->bottom) {
        if (ce->kind != PATTERN_CE || ce->patternParser == nullptr) continue;
        if (ce->patternParser->postAnalysis == nullptr) continue;
        if (ce->patternParser->postAnalysis(ce)) return 1;
    }
    return 0;
}

namespace {

// Used as a stack with marks: DeclaredConstraintsKept gives the current count, and
// ReleaseDeclaredConstraints later frees what was added beyond it.
std::vector<CONSTRAINT_RECORD *> KeptDeclaredConstraints;

} // namespace

CONSTRAINT_RECORD *KeepDeclaredConstraints(CONSTRAINT_RECORD *record)
{
    // The list takes over the release of the record, which is handed back unchanged so that the
    // call can wrap an expression. Null is passed through and not stored.
    if (record != nullptr) KeptDeclaredConstraints.push_back(record);
    return record;
}

size_t DeclaredConstraintsKept(void) { return KeptDeclaredConstraints.size(); }

// The argument is a count taken earlier and must not exceed the present one, or resize would add
// null entries. With a mark of 3 and 5 records kept, entries 3 and 4 are released. Parse nodes
// that still point to those records must not use them afterwards.
void ReleaseDeclaredConstraints(size_t from)
{
    for (size_t at = from; at < KeptDeclaredConstraints.size(); at++)
        ReleaseConstraintRecord(KeptDeclaredConstraints[at]);
    KeptDeclaredConstraints.resize(from);
}

// Starts with token on the first field. A single-field slot returns after one field, with token on
// whatever follows it, so the closing parenthesis is the caller's to check; a multifield slot
// reads up to that parenthesis. Null means an error was reported and the fields parsed so far were
// freed.
struct ruleLhsNode *ParseFieldRestrictions(const char *logicalName, struct scanToken *token,
                                           int multifieldSlot, SYMBOL_HN *slotName,
                                           int slotNumber, CONSTRAINT_RECORD *record,
                                           int firstPosition)
{
    int singleCount = 0;
    int multiCount = 0;
    int position = firstPosition;
    struct ruleLhsNode *list = nullptr;
    struct ruleLhsNode *last = nullptr;

    while (token->type != RIGHT_PAREN) {
        struct ruleLhsNode *node;
        if (token->type == SF_WILDCARD || token->type == MF_WILDCARD) {
            node = NewLhsParseNode();
            node->kind = token->type;
            node->negated = 0;
            ScanToken(logicalName, token);
        } else {
            int error = 0;
            node = ParseConnectedConstraint(logicalName, token, &error);
            if (node == nullptr) {
                FreeLhsParseNodes(list);
                return nullptr;
            }
        }
        // Scanning has already put the next field's token into the pretty-print text right behind
        // the previous one. It is taken back and added again after a space; a closing parenthesis
        // stays attached.
        if (multifieldSlot && token->type != RIGHT_PAREN) {
            UndoPrettyPrintAppend();
            AppendPrettyPrintText(" ");
            AppendTokenToPrettyPrint(token);
        }
        if (IsSingleFieldItem(node->kind)) singleCount++;
        else multiCount++;
        node->slotName = slotName;
        node->slotIndex = slotNumber;
        // Positions run on from firstPosition whatever the field's kind: starting at 1, the fields
        // ?a $?b ?c get 1, 2 and 3.
        node->fieldIndex = position++;
        node->declaredConstraints = record;
        if (!multifieldSlot) {
            if (record != nullptr) {
                // The slot's record is borrowed: ownsConstraints is not set here, unlike for the
                // fresh record below, which belongs to the node.
                node->constraints = record;
            } else if (node->kind == SF_VARIABLE) {
                node->constraints = NewConstraintRecord();
                node->ownsConstraints = 1;
            }
            return node;
        }
        if (last == nullptr) list = node;
        else last->right = node;
        last = node;
    }

    // A single-field slot gets here only when the loop never ran, that is, when it holds no field
    // at all.
    if (!multifieldSlot) {
        ReportSyntaxError("defrule");
        return nullptr;
    }
    DeriveFieldConstraints(list, record, singleCount, multiCount);

    // The fields hang below one node that stands for the slot. An empty slot is valid here and
    // leaves bottom null, which PruneUntestedFields later turns into a test for emptiness.
    struct ruleLhsNode *slot = NewLhsParseNode();
    slot->kind = MF_WILDCARD;
    slot->multifieldSlot = 1;
    slot->bottom = list;
    slot->slotName = slotName;
    slot->slotIndex = slotNumber;
    slot->fieldIndex = firstPosition;
    slot->constraints = record;
    CountFieldKinds(list);
    return slot;
}

// Builds a tree in which alternatives joined by | are chained through bottom and terms joined by &
// through right. For red|blue&~green the top is a wildcard, its bottom is red, red's bottom is
// blue, and blue's right is ~green. On return token is the first one past the constraint.
struct ruleLhsNode *ParseConnectedConstraint(const char *logicalName, struct scanToken *token,
                                             int *error)
{
    struct ruleLhsNode *first = ParseConstraintTerm(logicalName, token, error);
    if (first == nullptr) return nullptr;
    ScanToken(logicalName, token);

    struct ruleLhsNode *top;
    struct ruleLhsNode *alternative;
    struct ruleLhsNode *lastTerm;
    // A leading variable becomes the top node and is bound only if it is not negated and no |
    // follows. In ?x&~red|blue the top is ?x with the alternatives ~red and blue below it; in
    // ?x|red the variable is just the first alternative under a wildcard.
    if (IsVariableKind(first->kind) && !first->negated && token->type != OR_CONSTRAINT) {
        first->bindsVariable = 1;
        top = first;
        alternative = nullptr;
        lastTerm = nullptr;
    } else {
        top = NewLhsParseNode();
        // The wildcard takes its field kind from the first term alone; CheckFieldKindMixing
        // rejects the constraint if a later term disagrees.
        top->kind = (first->kind == MF_VARIABLE) ? MF_WILDCARD : SF_WILDCARD;
        top->negated = 0;
        top->bottom = first;
        alternative = first;
        lastTerm = first;
    }

    while (token->type == AND_CONSTRAINT || token->type == OR_CONSTRAINT) {
        int connective = token->type;
        ScanToken(logicalName, token);
        struct ruleLhsNode *term = ParseConstraintTerm(logicalName, token, error);
        if (term == nullptr) {
            FreeLhsParseNodes(top);
            return nullptr;
        }
        if (connective == OR_CONSTRAINT) {
            if (alternative == nullptr) top->bottom = term;
            else alternative->bottom = term;
            alternative = term;
        } else if (connective == AND_CONSTRAINT) {
            // The variable itself is the top, so the first term after its & opens the first
            // alternative instead of extending one.
            if (alternative == nullptr) {
                top->bottom = term;
                alternative = term;
            } else {
                lastTerm->right = term;
            }
        } else {
            ReportInternalError("RULEPSR", 1);
            TerminateEngine(4);
            FreeLhsParseNodes(term);
            FreeLhsParseNodes(top);
            return nullptr;
        }
        // Also set after a |, so that a following & extends the newest alternative and not the one
        // before it.
        lastTerm = term;
        ScanToken(logicalName, token);
    }

    if (CheckFieldKindMixing(top)) {
        *error = 1;
        FreeLhsParseNodes(top);
        return nullptr;
    }
    return top;
}

// Parses one term with at most one leading ~; a second ~ is a syntax error. Token is left on the
// term and not past it, which is why the caller scans once more. A null result comes with *error
// set.
struct ruleLhsNode *ParseConstraintTerm(const char *logicalName, struct scanToken *token,
                                        int *error)
{
    int negated = 0;
    if (token->type == NOT_CONSTRAINT) {
        ScanToken(logicalName, token);
        negated = 1;
    }
    int kind;
    struct ruleLhsNode *call = nullptr;
    // These two arrive as ordinary symbol tokens, so they must be tested before the literal
    // branch, which would otherwise take = or : as a literal symbol.
    if (TokenIsSymbol(token, "=") || TokenIsSymbol(token, ":")) {
        kind = TokenIsSymbol(token, "=") ? RETURN_VALUE_CONSTRAINT : PREDICATE_CONSTRAINT;
        struct expr *expression = ParseParenthesizedCall(logicalName);
        if (expression == nullptr) {
            *error = 1;
            return nullptr;
        }
        // The term keeps only the node form of the call; the expression it was made from is freed
        // at once.
        call = ExpressionToLhsNodes(expression);
        FreeExpressionTree(expression);
    } else if (token->type == SYMBOL || token->type == SF_VARIABLE ||
               token->type == MF_VARIABLE || token->type == FLOAT || token->type == INTEGER ||
               token->type == STRING || token->type == INSTANCE_NAME) {
        kind = token->type;
    } else {
        ReportSyntaxError("defrule");
        *error = 1;
        return nullptr;
    }
    struct ruleLhsNode *term = NewLhsParseNode();
    term->kind = (unsigned short)kind;
    term->negated = (unsigned int)negated;
    // For a call the token still holds the = or : symbol, which is no value of the term, so the
    // value stays null and the call goes into expression.
    term->value = (call == nullptr) ? token->value : nullptr;
    term->expression = call;
    return term;
}

// Returns 1 after printing the error when terms for one field and terms for several meet anywhere
// under the same top, across & and | alike: ?x&$?y fails, while ?x&~red passes.
int CheckFieldKindMixing(struct ruleLhsNode *top)
{
    // Only a variable on top counts. A wildcard there was derived from the first term, which the
    // loop looks at anyway.
    bool single = top->kind == SF_VARIABLE;
    bool multiple = top->kind == MF_VARIABLE;
    for (struct ruleLhsNode *alternative = top->bottom; alternative != nullptr;
         alternative = alternative->bottom) {
        for (struct ruleLhsNode *term = alternative; term != nullptr; term = term->right) {
            int fieldKind = TermFieldKind(term);
            if (fieldKind == 1) single = true;
            else if (fieldKind == 2) multiple = true;
        }
    }
    if (!(single && multiple)) return 0;
    WriteErrorHeader("PATTERN", 2, 1);
    WriteToLogicalName(LN_WERROR,
                       "Single and multifield constraints cannot be mixed in a field constraint\n");
    return 1;
}

// Totals come first, because the counts after an item are what the total leaves. For ?a $?b ?c the
// totals are 2 single and 1 multifield; $?b gets 1 single before and 2 - 1 - 0 = 1 after, with no
// other multifield on either side.
void CountFieldKinds(struct ruleLhsNode *firstField)
{
    int singleTotal = 0;
    int multiTotal = 0;
    for (struct ruleLhsNode *node = firstField; node != nullptr; node = node->right) {
        if (IsSingleFieldItem(node->kind)) singleTotal++;
        else multiTotal++;
    }
    int singleBefore = 0;
    int multiBefore = 0;
    for (struct ruleLhsNode *node = firstField; node != nullptr; node = node->right) {
        bool single = IsSingleFieldItem(node->kind);
        node->singleFieldsBefore = singleBefore;
        node->multifieldsBefore = multiBefore;
        node->singleFieldsAfter = singleTotal - singleBefore - (single ? 1 : 0);
        node->multifieldsAfter = multiTotal - multiBefore - (single ? 0 : 1);
        node->inMultifieldSlot = 1;
        node->multifieldItem = single ? 0 : 1;
        // Every term below the item gets the item's counts too, so that a test made from a term
        // can locate the field without going back to the top.
        for (struct ruleLhsNode *alternative = node->bottom; alternative != nullptr;
             alternative = alternative->bottom) {
            for (struct ruleLhsNode *term = alternative; term != nullptr; term = term->right)
                SetTermCounts(term, node);
        }
        if (single) singleBefore++;
        else multiBefore++;
    }
}

// Drops and frees the fields that no network test needs and returns the new head, which may be
// null. It needs the counts of CountFieldKinds and the finished network tests. The counts are not
// adjusted, so the remaining fields still know their places in the full slot. Pointers to other
// fields may dangle afterwards; keep protects one node of the outer chain only.
struct ruleLhsNode *PruneUntestedFields(struct ruleLhsNode *chain, struct ruleLhsNode *keep,
                                        void (*addEmptySlotTest)(struct ruleLhsNode *slot),
                                        void (*addSlotLengthTest)(struct ruleLhsNode *firstField))
{
    struct ruleLhsNode *head = chain;
    struct ruleLhsNode *previous = nullptr;
    for (struct ruleLhsNode *node = chain; node != nullptr;) {
        // Read before anything else, since the node may be freed below.
        struct ruleLhsNode *next = node->right;
        bool drop = false;
        if (node == keep) {
        } else if (node->multifieldSlot) {
            // An empty slot has no field to carry a test, so the slot node itself becomes a plain
            // wildcard, is handed to addEmptySlotTest and stays in the chain.
            if (node->bottom == nullptr) {
                node->kind = SF_WILDCARD;
                node->multifieldSlot = 0;
                addEmptySlotTest(node);
            } else {
                // Must run before the pruning: the first field may be freed there, and a test
                // placed on it now is one the pruning takes into account.
                addSlotLengthTest(node->bottom);
                node->bottom = PruneUntestedFields(node->bottom, nullptr, addEmptySlotTest, addSlotLengthTest);
                drop = node->bottom == nullptr;
            }
        } else if (node->kind == SF_WILDCARD || node->kind == SF_VARIABLE) {
            // Reached for single fields; a multifield item that has another one beside it meets
            // none of these conditions and stays even untested, because the fields can be split
            // between the two in several ways.
            drop = node->networkTest == nullptr;
        } else if ((node->kind == MF_WILDCARD || node->kind == MF_VARIABLE) && node->multifieldsBefore == 0 &&
                   node->multifieldsAfter == 0) {
            // As the only multifield item its range is fixed by the single fields around it.
            // Nothing has to be tried, so untested it can go, and tested it is handled as a single
            // node.
            if (node->networkTest == nullptr) drop = true;
            else node->kind = SF_WILDCARD;
        }
        if (drop) {
            if (previous == nullptr) head = next;
            else previous->right = next;
            // Freeing follows the right links, so the node is cut off first; otherwise the rest of
            // the chain would go with it.
            node->right = nullptr;
            FreeLhsParseNodes(node);
        } else {
            previous = node;
        }
        node = next;
    }
    return head;
}
