// generics_test.cpp: the machinery behind generic functions: the classes of
// restriction letters, implicit methods built from restriction strings that
// no system function has to carry, the class of values that have none, and
// the busy counts that methods hold on classes and generic functions.
#include <string>
#include <vector>

#include "fuzzy_sets.h"
#include "language_fixture.h"

using enginetest::LanguageTest;
using enginetest::RunCommand;
using enginetest::TextOf;

namespace {

// Joins the names in array order with single spaces, so a comparison checks the order of the
// classes as well as their membership. A restriction with no classes gives an empty string.
std::string ClassNames(const RESTRICTION &restriction)
{
    std::string text;
    for (uint32_t i = 0; i < restriction.classCount; i++) {
        if (!text.empty()) text += " ";
        text += ValueToString(restriction.classes[i]->header.name);
    }
    return text;
}

// Puts the methods in the order the generic stores them, with "|" between neighbours. A method
// without parameters still describes itself as "SYS1  ", so an empty text marks the first method.
std::string Descriptions(DEFGENERIC *generic)
{
    std::string text;
    for (uint32_t i = 0; i < generic->methodCount; i++) {
        char line[256];
        DescribeMethod(line, sizeof line, &generic->methods[i]);
        if (!text.empty()) text += "|";
        text += line;
    }
    return text;
}

DEFGENERIC *Generic(const char *name) { return static_cast<DEFGENERIC *>(LookupDefgeneric(name)); }

class GenericsTest : public LanguageTest {
  protected:
    // The base fixture has to be set up before a command can run; the clear then removes
    // constructs left from earlier work.
    void SetUp() override
    {
        LanguageTest::SetUp();
        RunCommand("(clear)");
    }
};

TEST_F(GenericsTest, EachRestrictionLetterGivesItsClassesInReverseOfTheirGroups)
{
    const std::vector<std::pair<char, std::string>> table = {
        {'a', "EXTERNAL-ADDRESS"},
        {'b', ""},
        {'c', ""},
        {'d', "FLOAT"},
        {'e', "INSTANCE SYMBOL"},
        {'f', "FLOAT"},
        {'g', "NUMBER SYMBOL"},
        {'h', "FACT-ADDRESS INSTANCE INTEGER SYMBOL"},
        {'i', "INTEGER"},
        {'j', "INSTANCE-NAME LEXEME"},
        {'k', "LEXEME"},
        {'l', "INTEGER"},
        {'m', "MULTIFIELD"},
        {'n', "NUMBER"},
        {'o', "INSTANCE-NAME"},
        {'p', "INSTANCE-NAME SYMBOL"},
        {'q', "MULTIFIELD LEXEME"},
        {'r', ""},
        {'s', "STRING"},
        {'t', ""},
        {'u', ""},
        {'v', ""},
        {'w', "SYMBOL"},
        {'x', "INSTANCE-ADDRESS"},
        {'y', "FACT-ADDRESS"},
        {'z', "FACT-ADDRESS INTEGER SYMBOL"},
        {'*', ""},
    };
    for (const auto &[letter, classes] : table) {
        RESTRICTION restriction = RestrictionFromLetter(letter);
        EXPECT_EQ(ClassNames(restriction), classes) << "letter " << letter;
        EXPECT_EQ(restriction.query, nullptr);
        // The restriction is passed as an array of one, and only after its class list has been
        // read.
        FreeParameterRestrictions(&restriction, 1);
    }
}

// The shapes of restriction strings, whichever functions carry them.
TEST_F(GenericsTest, RestrictionStringsBecomeMethodsOfEachShape)
{
    // The first two characters are the least and greatest argument counts, the third is the letter
    // for arguments without their own, and the rest belong to the arguments in turn. In "12eep"
    // the first argument takes e and the optional second takes p. Equal counts, as in "22n", leave
    // no tail, and "14iwsk" uses i only for its fourth argument.
    const std::vector<std::pair<const char *, std::string>> table = {
        {"2*n", "SYS1  (NUMBER) (NUMBER) ($? NUMBER)"},
        {"22n", "SYS1  (NUMBER) (NUMBER)"},
        {"11j", "SYS1  (INSTANCE-NAME LEXEME)"},
        {"12eep", "SYS1  (INSTANCE SYMBOL) ($? INSTANCE-NAME SYMBOL <qry>)"},
        {"23*kii", "SYS1  (LEXEME) (INTEGER) ($? INTEGER <qry>)"},
        {"*4iu", "SYS1  () ($? INTEGER <qry>)|SYS2  "},
        {"1*", "SYS1  () $?"},
        {nullptr, "SYS1  $?"},
        {"00", "SYS1  "},
        {"02w", "SYS1  ($? SYMBOL <qry>)"},
        // Each optional letter followed by another is a shape of its own; the
        // shapes are numbered as made and kept in precedence order.
        {"14iwsk", "SYS2  (SYMBOL) (STRING) (LEXEME) ($? INTEGER <qry>)|SYS1  (SYMBOL) (STRING)|SYS3  (SYMBOL)"},
    };
    // A call without arguments, kept on the stack and reused for each string. It names the
    // function the implicit methods are to run.
    struct expr call = {FUNCTION_CALL, LookupFunction("create$"), nullptr, nullptr};
    for (const auto &[restrictions, methods] : table) {
        // The generic starts without methods, and the clear at the end of the pass removes it, so
        // numbering begins at SYS1 again for the next string.
        RunCommand("(defgeneric shapes)");
        DEFGENERIC *generic = Generic("shapes");
        BuildSystemMethods(generic, restrictions, &call);
        // A null string cannot be streamed as text, so the message uses a word in its place.
        EXPECT_EQ(Descriptions(generic), methods) << (restrictions ? restrictions : "none");
        for (uint32_t i = 0; i < generic->methodCount; i++) EXPECT_TRUE(generic->methods[i].system);
        RunCommand("(clear)");
    }
}

// The tail's query admits as many arguments as the maximum leaves.
TEST_F(GenericsTest, LimitedTailQueryBoundsTheArgumentCount)
{
    RunCommand("(defgeneric tail)");
    struct expr call = {FUNCTION_CALL, LookupFunction("create$"), nullptr, nullptr};
    // One argument is required and the greatest count is four, so the tail may take three. Four
    // arguments split as 1 + 3 and reach create$, which returns them as a multifield; a fifth
    // would put four in the tail, and its query turns the method down.
    BuildSystemMethods(Generic("tail"), "14i", &call);
    EXPECT_EQ(RunCommand("(tail 1 2 3 4)"), "(1 2 3 4)\n");
    EXPECT_EQ(RunCommand("(tail 1 2 3 4 5)"), "[GENRCEXE1] No applicable methods for tail.\nFALSE\n");
}

// Both methods restrict their parameter, so each asks for the argument's class and each writes its
// own error. That is why the message is expected twice from one call.
TEST_F(GenericsTest, ValuesWithoutClassAreReportedByEachRestrictedMethod)
{
    RunCommand("(defmethod fz ((?x NUMBER)) number)");
    RunCommand("(defmethod fz ((?x LEXEME)) lexeme)");
    fuzzytest::Set set = fuzzytest::MakeSet({{0, 1}, {10, 0}});
    FUZZY_VALUE_HN *atom = InternFuzzyValue(set.get());
    EXPRESSION *call = NewExpressionNode(GENERIC_CALL, Generic("fz"));
    call->argList = NewExpressionNode(FUZZY_VALUE, atom);
    // The tree holds its atoms while it is evaluated. The release below has to come before the
    // tree is freed, because it walks the same nodes to find them.
    RetainExpressionAtoms(call);
    // Drops output captured earlier, so the comparison sees just what this call writes.
    enginetest::Writes().clear();
    DATA_OBJECT result;
    ComputeExpressionValue(call, &result);
    EXPECT_TRUE(EvaluationErrorFlag);
    // A fuzzy value prints as nothing.
    EXPECT_EQ(TextOf("werror"), "[GENRCEXE3] Unable to determine class of  in generic function fz.\n"
                                "[GENRCEXE3] Unable to determine class of  in generic function fz.\n");
    EXPECT_EQ(result.value, FalseAtom);
    ReleaseExpressionAtoms(call);
    FreeExpressionTree(call);

    // The opposite case: each type code in this range has a class, found by using the code as an
    // index. The value pointer is null, so the type alone must decide the answer.
    for (int type = FLOAT; type <= FACT_ADDRESS; type++) {
        DATA_OBJECT value = {nullptr, static_cast<unsigned short>(type), nullptr, 0, -1, nullptr};
        EXPECT_EQ(ClassOfArgument(&value), PrimitiveTypeClasses[type]);
    }
}

// Follows two counts through definition, redefinition and deletion. Two methods that name A give
// the class a count of 2, and it falls by one with each method that goes.
TEST_F(GenericsTest, MethodsHoldTheirClassesAndCallersHoldTheGeneric)
{
    RunCommand("(defclass A (is-a USER))");
    DEFCLASS *cls = LookupDefclass("A");
    RunCommand("(defmethod g ((?x A INTEGER)) (g 1))");
    RunCommand("(defmethod g ((?x A) ?y) 2)");
    EXPECT_EQ(cls->busyCount, 2u);
    // A method calling its own generic does not hold it.
    EXPECT_EQ(Generic("g")->busy, 0);
    RunCommand("(deffunction f () (g 1))");
    EXPECT_EQ(Generic("g")->busy, 1);
    // The same restrictions replace method 1 instead of adding a third. The old method gives up
    // its hold on A and the new one takes it, so the count stays at 2.
    RunCommand("(defmethod g ((?x A INTEGER)) redefined)");
    EXPECT_EQ(cls->busyCount, 2u);
    RunCommand("(undefmethod g 1)");
    EXPECT_EQ(cls->busyCount, 1u);
    // The function goes before the generic, because its call is the one hold left on g.
    RunCommand("(undeffunction f)");
    EXPECT_EQ(Generic("g")->busy, 0);
    RunCommand("(undefgeneric g)");
    EXPECT_EQ(cls->busyCount, 0u);
    EXPECT_EQ(Generic("g"), nullptr);
}

// Deleting a method that cannot go answers failure to its caller.
TEST_F(GenericsTest, RemovingAnImplicitMethodFails)
{
    // Overloading a system function gives the generic its implicit method at index 1, so the
    // method defined here gets index 2.
    RunCommand("(defmethod + ((?a STRING) (?b STRING)) (str-cat ?a ?b))");
    DEFGENERIC *generic = Generic("+");
    EXPECT_FALSE(DeleteMethodByIndex(generic, 1));
    EXPECT_FALSE(CanDeleteMethod(generic, 1));
    EXPECT_TRUE(CanDeleteMethod(generic, 2));
    EXPECT_TRUE(DeleteMethodByIndex(generic, 2));
    // Index 2 is already gone, so a second deletion finds nothing and must fail without touching
    // the implicit method that remains.
    EXPECT_FALSE(DeleteMethodByIndex(generic, 2));
    EXPECT_EQ(generic->methodCount, 1u);
}

} // namespace
