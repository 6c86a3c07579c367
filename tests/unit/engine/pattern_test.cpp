// pattern_test.cpp: the pattern parser registry (order, indexes, the limit of
// eight, the walk over the entities of every kind), the reserved words, and
// the shapes, counts and records of parsed field constraints.
#include <string>
#include <vector>

#include "constraint_text.h"
#include "rule_lhs_harness.h"

using enginetest::Cat;
using enginetest::DescribeConstraint;
using enginetest::FreeLhs;
using enginetest::LanguageTest;
using enginetest::NthCE;
using enginetest::ParsedLhs;
using enginetest::ParseLhs;
using enginetest::RunCommand;
using enginetest::TextOf;
using enginetest::Writes;

namespace {

// A kind of entity for the registry tests: a fixed array of entities.
int Entities[3] = {1, 2, 3};
// Bounds what the walk below hands out, so it may only range from 0 to 3, the length of Entities.
// At 0 this kind stays registered but has nothing to walk.
int EntityCount = 0;

// Passing null asks for the first entity; passing an entity asks for the one after it. With
// EntityCount 3 the answers run &Entities[0], &Entities[1], &Entities[2], then null, since one
// step past the third element equals Entities + 3 and fails the comparison.
void *NextTestEntity(void *entity)
{
    if (EntityCount == 0) return nullptr;
    if (entity == nullptr) return &Entities[0];
    int *next = static_cast<int *>(entity) + 1;
    return (next < Entities + EntityCount) ? next : nullptr;
}

// Only the stepping function is filled in, as the registry tests need nothing else of an entity
// kind. The null members mean these entities can be walked but not otherwise handled.
struct entityTypeRecord TestEntityRecord = {
    {0, nullptr, nullptr, nullptr, nullptr, NextTestEntity, nullptr, nullptr, {nullptr, nullptr, nullptr, nullptr}},
    nullptr,
    nullptr,
    nullptr};

// Answers 0 for whatever symbol it is given, so that a kind registered by a test claims no
// pattern.
int RecognizeNothing(SYMBOL_HN *) { return 0; }

// Passes on the registry's own result: 1 when the parser was entered, 0 when it was turned down.
// The entities argument may be null for a kind that has nothing to walk.
int Register(const char *name, int priority, struct entityTypeRecord *entities)
{
    return RegisterPatternParser(name, priority, entities, RecognizeNothing, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr, nullptr, nullptr);
}

// Follows the list from its head, so the text shows the order in which parsers are tried beside
// the index each one keeps. A blank follows every entry, the last included, which is why the
// expected texts end in one.
std::string ParserOrder()
{
    std::string text;
    for (struct patternParserEntry *p = FirstPatternParser(); p != nullptr; p = p->next)
        text += Cat({p->name, ":", std::to_string(p->index), " "});
    return text;
}

// A field's constraint as a shape: a binding variable followed by "&" and
// its alternatives, or a wrapper ?[...] / $?[...] of alternatives; "|"
// separates alternatives, "&" and-terms, "~" marks negation.
std::string TermText(struct ruleLhsNode *term)
{
    std::string text = term->negated ? "~" : "";
    switch (term->kind) {
    case SF_VARIABLE: return Cat({text, "?", ValueToString(term->value)});
    case MF_VARIABLE: return Cat({text, "$?", ValueToString(term->value)});
    case PREDICATE_CONSTRAINT: return Cat({text, ":call"});
    case RETURN_VALUE_CONSTRAINT: return Cat({text, "=call"});
    case SYMBOL: return Cat({text, ValueToString(term->value)});
    // Terms of the remaining kinds, such as numbers, come out as a bare mark, so a shape can't
    // tell two of them apart.
    default: return Cat({text, "#"});
    }
}

// Reads the tree in two directions: bottom leads to the next alternative, right to the next
// and-term of the same alternative. For red|green&~blue the first node is red, its bottom is
// green, and green's right is the negated blue. A null start gives an empty text.
std::string Alternatives(struct ruleLhsNode *first)
{
    std::string text;
    for (struct ruleLhsNode *alternative = first; alternative != nullptr; alternative = alternative->bottom) {
        if (!text.empty()) text += "|";
        std::string terms;
        for (struct ruleLhsNode *term = alternative; term != nullptr; term = term->right)
            terms += Cat({terms.empty() ? "" : "&", TermText(term)});
        text += terms;
    }
    return text;
}

// A variable that heads its field stands as the field node itself, with the remaining constraints
// below it, and "!" shows that it binds. Any other field is a wildcard node whose content lies
// wholly in its bottom list.
std::string FieldShape(struct ruleLhsNode *field)
{
    if (field->kind == SF_VARIABLE || field->kind == MF_VARIABLE) {
        std::string text = Cat({TermText(field), field->bindsVariable ? "!" : ""});
        if (field->bottom != nullptr) text += Cat({"&", Alternatives(field->bottom)});
        return text;
    }
    std::string open = (field->kind == MF_WILDCARD) ? "$?[" : "?[";
    return Cat({open, Alternatives(field->bottom), "]"});
}

// The fields of the first pattern of an ordered pattern text.
std::vector<struct ruleLhsNode *> OrderedFields(struct ruleLhsNode *root)
{
    std::vector<struct ruleLhsNode *> fields;
    // Two steps right of the pattern node stands the slot whose bottom list holds the fields. The
    // pointers collected still belong to the parsed tree, so use them before FreeLhs.
    for (struct ruleLhsNode *field = NthCE(root, 1)->right->right->bottom; field != nullptr; field = field->right)
        fields.push_back(field);
    return fields;
}

} // namespace

TEST_F(LanguageTest, ParsersStandInPriorityOrderAndKeepTheirIndexes)
{
    // "facts" (priority 0) and "objects" (priority 20) are registered at
    // start-up, in that order.
    EXPECT_EQ(ParserOrder(), "objects:1 facts:0 ");
    // A new parser goes ahead of those with the same priority: high stands before objects at 20,
    // equal before facts at 0. Indexes follow the order of registration instead, so these three
    // get 2, 3 and 4 wherever they land in the list.
    EXPECT_EQ(Register("high", 20, &TestEntityRecord), 1);
    EXPECT_EQ(Register("low", -5, &TestEntityRecord), 1);
    EXPECT_EQ(Register("equal", 0, &TestEntityRecord), 1);
    EXPECT_EQ(ParserOrder(), "high:2 objects:1 equal:4 facts:0 low:3 ");
    EXPECT_EQ(PatternParserAt(0), FindPatternParser("facts"));
    EXPECT_EQ(PatternParserAt(3), FindPatternParser("low"));
    EXPECT_EQ(PatternParserAt(8), nullptr);
    // Indexes 5, 6 and 7 bring the registry to its eight entries. The repeated name is accepted
    // each time.
    for (int i = 5; i < 8; i++) EXPECT_EQ(Register("more", 1, &TestEntityRecord), 1);
    // Even the highest priority gains no place in a full registry, and the refused name must not
    // be found afterwards.
    EXPECT_EQ(Register("ninth", 50, &TestEntityRecord), 0);
    EXPECT_EQ(FindPatternParser("ninth"), nullptr);
    // Priority 1 puts the three late entries between objects at 20 and equal at 0.
    EXPECT_EQ(FindPatternParser("objects")->next->name, std::string("more"));
}

TEST_F(LanguageTest, EntitiesAreWalkedKindByKindInParserOrder)
{
    struct deftemplate *relation = MakeImplicitDeftemplate(InternSymbol("a"), 1);
    ASSERT_NE(AssertFactRecord(NewTemplateFact(relation)), nullptr);
    struct factRecord *second = NewTemplateFact(relation);
    DATA_OBJECT value;
    value.type = MULTIFIELD;
    value.value = ParseTextIntoMultifield("b");
    // Both ends are inclusive, so 0 to 0 takes in the single item b.
    value.begin = 0;
    value.end = 0;
    StoreFactSlot(second, nullptr, &value);
    ASSERT_NE(AssertFactRecord(second), nullptr);
    EntityCount = 3;
    ASSERT_EQ(Register("objects-like", 20, &TestEntityRecord), 1);
    // This kind has no entity record at all; the walk has to step over it, as it does over
    // objects, which has no instances here, and go on to the facts.
    ASSERT_EQ(Register("empty", 10, nullptr), 1);
    std::vector<std::string> walk;
    // Starting with both pointers null asks for the first entity of the first kind that has one.
    // Each call moves the pair on together, and at the end both are null again.
    struct patternParserEntry *parser = nullptr;
    void *entity = nullptr;
    for (NextEntityAcrossParsers(&parser, &entity); entity != nullptr; NextEntityAcrossParsers(&parser, &entity)) {
        if (parser == FindPatternParser("facts")) {
            walk.push_back(Cat({"f-", std::to_string(static_cast<struct factRecord *>(entity)->factIndex)}));
        } else {
            walk.push_back(Cat({parser->name, std::to_string(*static_cast<int *>(entity))}));
        }
    }
    EXPECT_EQ(walk, (std::vector<std::string>{"objects-like1", "objects-like2", "objects-like3", "f-0", "f-1"}));
    EXPECT_EQ(parser, nullptr);
}

TEST_F(LanguageTest, ReservedWordsAreReservedForEveryOtherKind)
{
    // A null owner reserves the word against every kind, while a named owner may go on using it
    // itself.
    ReservePatternKeyword("sesame", nullptr);
    ReservePatternKeyword("garden", "defthing");
    EXPECT_EQ(IsReservedPatternKeyword("sesame", "deftemplate"), 1);
    EXPECT_EQ(IsReservedPatternKeyword("sesame", nullptr), 1);
    EXPECT_EQ(IsReservedPatternKeyword("garden", "defthing"), 0);
    EXPECT_EQ(IsReservedPatternKeyword("garden", "deftemplate"), 1);
    EXPECT_EQ(IsReservedPatternKeyword("garden", nullptr), 1);
    EXPECT_EQ(IsReservedPatternKeyword("meadow", nullptr), 0);
    // The newest entry of a word decides.
    ReservePatternKeyword("garden", "deftemplate");
    EXPECT_EQ(IsReservedPatternKeyword("garden", "deftemplate"), 0);
    Writes().clear();
    ReportReservedPatternKeyword("sesame", "a relation name");
    EXPECT_EQ(TextOf("werror"), "\n[PATTERN1] The symbol sesame has special meaning\nand may not be used as a relation name.\n");
}

TEST_F(LanguageTest, ConnectedConstraintsTakeTheirShapes)
{
    struct Case {
        const char *field;
        const char *shape;
    };
    // Only a variable that comes first and is joined by "&" binds and heads its field. In ~?x and
    // ?x|?y the variables are mere terms below a wildcard, and $?x|$?y gets the multifield form of
    // that wildcard.
    Case cases[] = {
        {"?x&~red|blue", "?x!&~red|blue"},
        {"red|green&~blue", "?[red|green&~blue]"},
        {"~?x", "?[~?x]"},
        {"?x|?y", "?[?x|?y]"},
        {"$?x&:(> 2 1)", "$?x!&:call"},
        {"$?x|$?y", "$?[$?x|$?y]"},
        {"?x", "?x!"},
        {"?x&?y&~z", "?x!&?y&~z"},
        {"~a&~b|c", "?[~a&~b|c]"},
    };
    for (const Case &c : cases) {
        std::string text = Cat({"(a ", c.field, ") =>"});
        ParsedLhs lhs = ParseLhs(text);
        ASSERT_NE(lhs.root, nullptr) << text << lhs.errors;
        EXPECT_EQ(FieldShape(OrderedFields(lhs.root)[0]), c.shape) << text;
        FreeLhs(&lhs);
    }
}

TEST_F(LanguageTest, FieldsOfASlotCountTheItemsAroundThem)
{
    ParsedLhs lhs = ParseLhs("(a ?a $?b ?c&red|~blue) =>");
    ASSERT_NE(lhs.root, nullptr) << lhs.errors;
    std::vector<struct ruleLhsNode *> fields = OrderedFields(lhs.root);
    ASSERT_EQ(fields.size(), 3u);
    // The digits are single and multifield items before, then single and multifield items after.
    // For ?a that is 0 and 0 before, then ?c and $?b after, hence 0011.
    auto counts = [](struct ruleLhsNode *n) {
        return Cat({std::to_string(n->singleFieldsBefore), std::to_string(n->multifieldsBefore),
                    std::to_string(n->singleFieldsAfter), std::to_string(n->multifieldsAfter),
                    n->inMultifieldSlot ? "m" : "-"});
    };
    EXPECT_EQ(counts(fields[0]), "0011m");
    EXPECT_EQ(counts(fields[1]), "1010m");
    EXPECT_EQ(counts(fields[2]), "1100m");
    // The terms of a field carry its counts.
    EXPECT_EQ(counts(fields[2]->bottom), "1100m");
    // The first bottom is the term red, the second its alternative ~blue.
    EXPECT_EQ(counts(fields[2]->bottom->bottom), "1100m");
    FreeLhs(&lhs);
}

TEST_F(LanguageTest, FieldsOfAMultislotTakeWhatTheSlotsCardinalityLeaves)
{
    RunCommand("(deftemplate t (multislot m (type SYMBOL) (cardinality 2 5)))");
    struct Case {
        const char *fields;
        std::vector<std::string> records;
    };
    // Each field gets a copy of the slot's record without its cardinality; a
    // multifield item's record holds that copy as its multifield part.
    const std::string symbol = "symbol single multi range:-oo..+oo card:-oo..+oo";
    // Each single field uses up one of the slot's 2 to 5 values. Between ?a and ?c, $?b is left
    // 2-2=0 to 5-2=3. With ?a and two multifield items the upper end is 5-1=4 for each, and the
    // lower end is 0 because the other item may take what is required. Alone, $?b keeps 2..5.
    Case cases[] = {
        {"?a $?b ?c", {symbol, Cat({"none multi range:-oo..+oo card:0..3 [", symbol, "]"}), symbol}},
        {"?a $?b $?c",
         {symbol, Cat({"none multi range:-oo..+oo card:0..4 [", symbol, "]"}),
          Cat({"none multi range:-oo..+oo card:0..4 [", symbol, "]"})}},
        {"$?b", {Cat({"none multi range:-oo..+oo card:2..5 [", symbol, "]"})}},
    };
    for (const Case &c : cases) {
        std::string text = Cat({"(t (m ", c.fields, ")) =>"});
        ParsedLhs lhs = ParseLhs(text);
        ASSERT_NE(lhs.root, nullptr) << text << lhs.errors;
        struct ruleLhsNode *slot = NthCE(lhs.root, 1)->right->right;
        ASSERT_TRUE(slot->multifieldSlot);
        std::vector<std::string> records;
        for (struct ruleLhsNode *field = slot->bottom; field != nullptr; field = field->right)
            records.push_back(DescribeConstraint(field->constraints));
        EXPECT_EQ(records, c.records) << text;
        FreeLhs(&lhs);
    }
}
