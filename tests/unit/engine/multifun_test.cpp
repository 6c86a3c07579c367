// The multifield functions' sharing of blocks, and the range operations that
// the object system's slot functions call with values scripts cannot give.
#include <string>
#include <vector>

#include "language_fixture.h"

using enginetest::TextOf;
using enginetest::Writes;

namespace {

class MultifieldLibrary : public enginetest::LanguageTest {};

// A multifield of the symbols of the text, held so that no clean-up frees it,
// narrowed to the fields begin..end of its block.
DATA_OBJECT Created(const char *symbols, int32_t begin, int32_t end)
{
    DATA_OBJECT value;
    CallFunctionByName("create$", symbols, &value);
    RetainValue(&value);
    value.begin = begin;
    value.end = end;
    return value;
}

DATA_OBJECT Symbol(const char *text)
{
    DATA_OBJECT value = {};
    value.type = SYMBOL;
    value.value = InternSymbol(text);
    return value;
}

std::string Fields(const DATA_OBJECT &value)
{
    std::string text;
    auto *block = static_cast<struct multifieldBlock *>(value.value);
    for (int32_t i = value.begin; i <= value.end; i++) {
        if (!text.empty()) text += ' ';
        text += ValueToString(block->fields[i].value);
    }
    return text;
}

// Calls a library function on a constant multifield argument followed by
// integer arguments.
DATA_OBJECT CallOnRange(const char *function, DATA_OBJECT *list, const std::vector<int32_t> &indices)
{
    EXPRESSION *call = NewExpressionNode(FUNCTION_CALL, LookupFunction(function));
    call->argList = NewExpressionNode(MULTIFIELD, list);
    EXPRESSION *last = call->argList;
    for (int32_t index : indices) {
        last->nextArg = NewExpressionNode(INTEGER, InternInteger(index));
        last = last->nextArg;
    }
    DATA_OBJECT result;
    ComputeExpressionValue(call, &result);
    call->argList->value = nullptr;
    FreeExpressionTree(call);
    return result;
}

// Parses one call from the text.
EXPRESSION *ParseText(const char *text)
{
    if (!BeginStringInput("progn-source", text, 0)) return nullptr;
    EXPRESSION *call = ParseParenthesizedCall("progn-source");
    EndStringInput("progn-source");
    return call;
}

} // namespace

TEST_F(MultifieldLibrary, PartsOfAValueShareItsBlock)
{
    DATA_OBJECT list = Created("x a b c d", 1, 4); // (a b c d) inside a larger block
    void *block = list.value;

    struct Case {
        const char *function;
        std::vector<int32_t> indices;
        int32_t begin, end;
    } cases[] = {
        {"first$", {}, 1, 1},
        {"rest$", {}, 2, 4},
        {"subseq$", {2, 3}, 2, 3},
        {"subseq$", {0, 99}, 1, 4},
    };
    for (const Case &c : cases) {
        DATA_OBJECT result = CallOnRange(c.function, &list, c.indices);
        EXPECT_EQ(result.type, MULTIFIELD) << c.function;
        EXPECT_EQ(result.value, block) << c.function << ": the fields were copied";
        EXPECT_EQ(result.begin, c.begin) << c.function;
        EXPECT_EQ(result.end, c.end) << c.function;
    }
    EXPECT_FALSE(EvaluationErrorFlag);
}

TEST_F(MultifieldLibrary, ChangedSequencesAreNewBlocksAndLeaveTheSourceAlone)
{
    DATA_OBJECT list = Created("x a b c", 1, 3);
    void *block = list.value;
    DATA_OBJECT result = CallOnRange("delete$", &list, {2, 2});
    EXPECT_NE(result.value, block);
    EXPECT_EQ(result.begin, 0);
    EXPECT_EQ(Fields(result), "a c");
    EXPECT_EQ(Fields(list), "a b c");
    list.begin = 0;
    EXPECT_EQ(Fields(list), "x a b c");
}

TEST_F(MultifieldLibrary, RangeOperationsOnAMissingSourceCountItAsEmpty)
{
    DATA_OBJECT result;
    DATA_OBJECT one = Symbol("v");
    ASSERT_EQ(MultifieldInsertAt(&result, nullptr, 5, &one, "slot-insert$"), 1);
    EXPECT_EQ(Fields(result), "v");
    EXPECT_EQ(result.begin, 0);

    // A multifield value contributes a copy of its range only.
    DATA_OBJECT several = Created("p q r s", 1, 2);
    ASSERT_EQ(MultifieldInsertAt(&result, nullptr, 1, &several, "slot-insert$"), 1);
    EXPECT_NE(result.value, several.value);
    EXPECT_EQ(Fields(result), "q r");

    Writes().clear();
    EXPECT_EQ(MultifieldDeleteRange(&result, nullptr, 1, 1, "slot-delete$"), 0);
    EXPECT_EQ(MultifieldReplaceRange(&result, nullptr, 1, 2, &one, "slot-replace$"), 0);
    EXPECT_EQ(MultifieldInsertAt(&result, nullptr, 0, &one, nullptr), 0);
    EXPECT_EQ(TextOf("werror"),
              "[MULTIFUN1] Multifield index 1 out of range 1..0 in function slot-delete$.\n"
              "[MULTIFUN1] Multifield index range 1..2 out of range 1..0 in function slot-replace$.\n"
              "[MULTIFUN1] Multifield index 0 out of range 1..1.\n");
    // The callers decide about the error flag.
    EXPECT_FALSE(EvaluationErrorFlag);
    EXPECT_FALSE(HaltFlag);
}

// Where return is valid around the loop (a deffunction's body), a return in
// the actions ends the loop with the returned value and leaves the return
// flag set for the body that encloses it.
TEST_F(MultifieldLibrary, AReturnEndsTheLoopWithItsValue)
{
    const char *text = "(progn$ (?x (create$ a b c)) (while TRUE (if (eq ?x b) then "
                       "(return (create$ ?x-index ?x)) else (break))) (printout t ?x))";
    ReturnAllowed = 1;
    EXPRESSION *call = ParseText(text);
    ReturnAllowed = 0;
    ASSERT_NE(call, nullptr) << TextOf("werror");

    Writes().clear();
    DATA_OBJECT result;
    ComputeExpressionValue(call, &result);
    EXPECT_EQ(TextOf("stdout"), "a");
    EXPECT_EQ(ReturnFlag, 1);
    EXPECT_EQ(BreakFlag, 0);
    ASSERT_EQ(result.type, MULTIFIELD);
    auto *block = static_cast<struct multifieldBlock *>(result.value);
    ASSERT_EQ(result.end - result.begin, 1);
    EXPECT_EQ(ValueToLong(block->fields[result.begin].value), 2);
    EXPECT_STREQ(ValueToString(block->fields[result.end].value), "b");
    ReturnFlag = 0;
    FreeExpressionTree(call);
}

// The text kept for a construct shows a loop as written, its actions
// indented on lines of their own; a head naming the loop variable is followed
// by one blank.
TEST_F(MultifieldLibrary, ALoopIsPrettyPrintedWithItsActionsIndented)
{
    const char *text = "(progn$   (?x (create$ a b))  (progn$ (?y (create$ ?x))   (printout t ?x ?y)) "
                       "(progn$ ?l))";
    SetPrettyPrintSaving(1);
    ClearPrettyPrintText();
    EXPRESSION *call = ParseText(text);
    ASSERT_NE(call, nullptr) << TextOf("werror");
    EXPECT_STREQ(GetPrettyPrintText(), "(progn$ (?x (create$ a b)) \n"
                                       "   (progn$ (?y (create$ ?x)) \n"
                                       "      (printout t ?x ?y))\n"
                                       "   (progn$ ?l))");
    SetPrettyPrintSaving(0);
    ClearPrettyPrintText();
    FreeExpressionTree(call);
}
