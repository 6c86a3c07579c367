// instances_test.cpp: the instance machinery scripts cannot reach: the
// basis copies a rule firing reads, an instance deleted while a firing
// holds it, the pretty form cut to a caller's buffer, the constant form of
// instance files, the printed forms of the dummy instance, values that have
// no class, and the deletion of handlers by index.
#include <cstring>
#include <string>

#include "fuzzy_sets.h"
#include "language_fixture.h"
#include "thing_kind.h"

using enginetest::ExitCodes;
using enginetest::LanguageTest;
using enginetest::TextOf;
using enginetest::Transcript;
using enginetest::Writes;

namespace {

// Checks instance records from C++ against what scripts and the engine's own functions do to them.
// Tests start from a cleared engine holding class A; most make instances from command text, look
// them up by name and then call engine functions on the records. Printed text comes back through
// the shared list of captured writes, which has to be emptied before the step whose output is
// compared. Engine globals outlive a test, so the print switches and the evaluation depth are put
// back by hand, while the base SetUp resets the halt and error flags.
INSTANCE_REC *Instance(const char *name) { return LookupInstanceNamed(InternSymbol(name)); }

INSTANCE_SLOT_VALUE *Slot(INSTANCE_REC *instance, const char *name)
{
    return InstanceSlotNamed(instance, InternSymbol(name));
}

// Empties the captured writes first, so the result is the printed form of this one atom; earlier
// output a test still needs must be read before the call.
std::string AtomText(int type, void *value)
{
    Writes().clear();
    WriteAtom("stdout", type, value);
    return TextOf("stdout");
}

// A failed ASSERT in here leaves only this helper, and the calling test goes on.
void Store(INSTANCE_REC *instance, const char *slot, int value)
{
    DATA_OBJECT data{};
    data.type = INTEGER;
    data.value = InternInteger(value);
    ASSERT_EQ(AssignSlotValue(instance, slot, &data), 1);
}

// Does not look at the slot's type, so the slot must hold an integer.
int32_t IntegerIn(const INSTANCE_SLOT_VALUE &slot) { return ValueToLong(slot.value); }

class InstancesTest : public LanguageTest {
  protected:
    void SetUp() override
    {
        // The base SetUp has to come first: it starts the engine that the commands below run on.
        LanguageTest::SetUp();
        Transcript("(clear)");
        Transcript("(defclass A (is-a USER) (role concrete) (slot x (create-accessor read-write) "
                   "(default 1)) (multislot m (default a b)))");
    }
};

TEST_F(InstancesTest, BasisCopiesKeepTheValueFromBeforeTheFirstChange)
{
    Transcript("(make-instance a of A)");
    INSTANCE_REC *a = Instance("a");
    ASSERT_NE(a, nullptr);
    // The basis copies are found by the slot's place in the class template, not by its name.
    int32_t x = SlotTemplateIndex(a->instanceClass, InternSymbol("x"));

    // Two raises stand for two firings holding the instance. The array of copies exists from then
    // on, but an entry stays null until its slot first changes.
    RaiseInstanceBasisCount(a);
    RaiseInstanceBasisCount(a);
    ASSERT_NE(a->basisSlots, nullptr);
    EXPECT_EQ(a->basisSlots[x].value, nullptr);
    // The first store saves the old 1 as the copy; the second must not overwrite it with 2. The
    // slot ends at 3 and the copy at 1.
    Store(a, "x", 2);
    Store(a, "x", 3);
    EXPECT_EQ(IntegerIn(a->basisSlots[x]), 1);
    EXPECT_EQ(IntegerIn(*Slot(a, "x")), 3);

    // One holder is left, so the copies must survive this call; the second call brings the count
    // to zero and drops them.
    LowerInstanceBasisCount(a);
    ASSERT_NE(a->basisSlots, nullptr);
    EXPECT_EQ(IntegerIn(a->basisSlots[x]), 1);
    LowerInstanceBasisCount(a);
    EXPECT_EQ(a->basisSlots, nullptr);

    // A later firing starts from the value now stored.
    RaiseInstanceBasisCount(a);
    Store(a, "x", 4);
    EXPECT_EQ(IntegerIn(a->basisSlots[x]), 3);
    LowerInstanceBasisCount(a);
}

TEST_F(InstancesTest, AnInstanceDeletedDuringAFiringKeepsItsSlotsUntilTheFiringEnds)
{
    Transcript("(make-instance a of A (x 5))");
    INSTANCE_REC *a = Instance("a");
    // This hold is what keeps the slots readable once the instance has been deleted below.
    RaiseInstanceBasisCount(a);
    EXPECT_EQ(Transcript("(unmake-instance a)"), "TRUE\n");
    EXPECT_TRUE(a->garbage);
    ASSERT_NE(a->slotAddresses, nullptr);
    EXPECT_EQ(IntegerIn(*a->slotAddresses[0]), 5);
    EXPECT_EQ(AtomText(INSTANCE_ADDRESS, a), "<Stale Instance-a>");
    // The class stays busy while the deleted instance keeps its slots.
    EXPECT_EQ(Transcript("(undefclass A)"), "[PRNTUTIL4] Unable to delete defclass A.\n");

    // Dropping the last hold frees the slots but not the record, which the next check still reads.
    // The record goes with the cleanup after it, so the order of these steps matters.
    LowerInstanceBasisCount(a);
    EXPECT_EQ(a->slotAddresses, nullptr);
    PeriodicCleanup(1, 0);
    EXPECT_EQ(DeletedInstances, nullptr);
    // With the slots gone the class is no longer busy, and a successful undefclass prints nothing.
    EXPECT_EQ(Transcript("(undefclass A)"), "");
}

TEST_F(InstancesTest, AMultislotValueReadOutKeepsTheReadersDepthForWhenItIsReplaced)
{
    Transcript("(make-instance a of A)");
    INSTANCE_REC *a = Instance("a");
    INSTANCE_SLOT_VALUE *m = Slot(a, "m");
    DATA_OBJECT value{};
    value.type = SYMBOL;
    value.value = InternSymbol("c");
    EvaluationDepth = 3; // a put handler stores it
    ASSERT_EQ(StoreSlotValue(a, m, &value, "test"), 1);
    auto *stored = (struct multifieldBlock *)m->value;
    EXPECT_EQ(stored->depth, 3);
    EvaluationDepth = 1; // a query test or ?self:m reads it
    DATA_OBJECT read{};
    // Reading hands out the stored block itself, not a copy, and lowers its depth from 3 to 1 to
    // match the reader.
    SlotValueToValueRecord(&read, m);
    EXPECT_EQ(read.value, stored);
    EXPECT_EQ(stored->depth, 1);
    EvaluationDepth = 3; // a later put replaces it: it stays listed at depth 1
    ASSERT_EQ(StoreSlotValue(a, m, &value, "test"), 1);
    EXPECT_EQ(stored->depth, 1);
    // The depth is a global of the engine, so it goes back to 0 for whatever runs next.
    EvaluationDepth = 0;
}

TEST_F(InstancesTest, ThePrettyFormIsCutToTheBufferWithItsTerminator)
{
    Transcript("(make-instance a of A (x 123))");
    INSTANCE_REC *a = Instance("a");
    char buffer[64];
    InstancePPForm(buffer, sizeof(buffer), a);
    EXPECT_STREQ(buffer, "[a] of A (x 123) (m a b)");

    const std::string whole = buffer;
    // The whole form has 24 characters, so sizes run from 1, which leaves room for the terminator
    // alone, to 25, which fits everything. Size 5 gives "[a] ".
    for (size_t size = 1; size <= whole.size() + 1; size++) {
        char guarded[80];
        std::memset(guarded, '#', sizeof(guarded));
        InstancePPForm(guarded, size, a);
        EXPECT_EQ(std::string(guarded), whole.substr(0, size - 1)) << size;
        // Bytes from the given size onward must keep their fill, which shows that nothing, the
        // terminator included, is written past the limit.
        for (size_t i = size; i < sizeof(guarded); i++) ASSERT_EQ(guarded[i], '#') << size;
    }
}

TEST_F(InstancesTest, InstanceFileFormsTakeConstantsOnly)
{
    Transcript("(defclass FOO (is-a USER) (role concrete) (slot s (create-accessor write)) "
               "(multislot t (create-accessor write)) (multislot m (create-accessor write)))");
    Writes().clear();
    // An empty create$ is the one call accepted as a slot value; it stores an empty multifield,
    // printed below as (m).
    INSTANCE_REC *x = MakeInstanceFromText("([x] of FOO (s 1) (t \"two\" 3.0 [y] z) (m (create$)))");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(TextOf("werror"), "");
    char buffer[128];
    InstancePPForm(buffer, sizeof(buffer), x);
    EXPECT_STREQ(buffer, "[x] of FOO (s 1) (t \"two\" 3.0 [y] z) (m)");
    // The instance name may also stand without brackets.
    EXPECT_NE(MakeInstanceFromText("(w of FOO)"), nullptr);

    struct Case {
        const char *text;
        const char *error;
    };
    // The error names the part that failed: a slot's value or form, the head with name and class,
    // or text that is not exactly one parenthesised form.
    const Case refused[] = {
        {"(y of FOO (m (create$ a)))", "slot-override"},
        {"(y of FOO (s ?v))", "slot-override"},
        {"(y of FOO s)", "slot-override"},
        {"(y of FOO ((s) 1))", "slot-override"},
        {"(y FOO)", "make-instance"},
        {"(3 of FOO)", "make-instance"},
        {"(y of \"FOO\")", "make-instance"},
        {"(y of FOO) extra", "instance definition"},
        {"y of FOO", "instance definition"},
    };
    for (const Case &each : refused) {
        Writes().clear();
        EXPECT_EQ(MakeInstanceFromText(each.text), nullptr) << each.text;
        EXPECT_EQ(TextOf("werror"), std::string("\n[PRNTUTIL2] Syntax Error:  Check appropriate syntax for ") +
                                        each.error + ".\n")
            << each.text;
    }
    Writes().clear();
    EXPECT_EQ(MakeInstanceFromText("(y of NOSUCH)"), nullptr);
    // An unknown class gives two messages, first the failed lookup and then the syntax error of
    // the form around it.
    EXPECT_EQ(TextOf("werror"), "[PRNTUTIL1] Unable to find class NOSUCH.\n"
                                "\n[PRNTUTIL2] Syntax Error:  Check appropriate syntax for make-instance.\n");
    // None of the refused texts may leave a half-made y behind.
    EXPECT_EQ(Instance("y"), nullptr);
}

TEST_F(InstancesTest, TheDummyInstancePrintsAsItselfUnderEverySwitch)
{
    EXPECT_EQ(AtomText(INSTANCE_ADDRESS, &DummyInstance), "<Dummy Instance>");
    QuoteAddressesOnPrint = 1;
    EXPECT_EQ(AtomText(INSTANCE_ADDRESS, &DummyInstance), "\"<Dummy Instance>\"");
    QuoteAddressesOnPrint = 0;
    InstanceAddressesAsNamesOnPrint = 1;
    // The dummy has no name to print, so under this switch it falls back to its quoted form, while
    // a real instance prints as [a].
    EXPECT_EQ(AtomText(INSTANCE_ADDRESS, &DummyInstance), "\"<Dummy Instance>\"");
    Transcript("(make-instance a of A)");
    EXPECT_EQ(AtomText(INSTANCE_ADDRESS, Instance("a")), "[a]");
    InstanceAddressesAsNamesOnPrint = 0;
    EXPECT_EQ(AtomText(INSTANCE_ADDRESS, Instance("a")), "<Instance-a>");
    EXPECT_EQ(ValueToString(QualifiedInstanceName(&DummyInstance)), std::string("Dummy Instance"));
    EXPECT_EQ(InstanceNameText(&DummyInstance), nullptr);
}

TEST_F(InstancesTest, AValueWithoutAClassIsAnOrdinaryError)
{
    fuzzytest::Set set = fuzzytest::MakeSet({{0.0, 1.0}, {5.0, 0.0}});
    FUZZY_VALUE_HN *fuzzy = InternFuzzyValue(set.get());
    EXPRESSION receiver{};
    receiver.type = FUZZY_VALUE;
    receiver.value = fuzzy;
    DATA_OBJECT result;
    Writes().clear();
    SendObjectMessage(&result, &receiver, InternSymbol("print"));
    EXPECT_EQ(result.type, SYMBOL);
    EXPECT_EQ(result.value, FalseAtom);
    EXPECT_TRUE(EvaluationErrorFlag);
    EXPECT_EQ(TextOf("werror"), "[MSGPASS1] Shadowed message-handlers not applicable in current context.\n");
    // No recorded exit code means that the engine took this as an ordinary evaluation error and
    // did not try to end the process.
    EXPECT_TRUE(ExitCodes().empty());
    // Both flags are cleared so that the second evaluation does not start out halted or in error.
    FlagEvaluationError(0);
    SetHaltFlag(0);

    EXPRESSION *call = NewExpressionNode(FUNCTION_CALL, LookupFunction("class"));
    call->argList = NewExpressionNode(FUZZY_VALUE, fuzzy);
    Writes().clear();
    ComputeExpressionValue(call, &result);
    FreeExpressionTree(call);
    EXPECT_EQ(result.value, FalseAtom);
    EXPECT_EQ(TextOf("werror"), "[INSCOM1] Undefined type in function class.\n");
    EXPECT_TRUE(ExitCodes().empty());
}

TEST_F(InstancesTest, AHostProgramSendsWithArgumentsReadFromAText)
{
    Transcript("(defmessage-handler A sum ($?n) (+ ?self:x (nth$ 1 ?n) (nth$ 2 ?n)))");
    Transcript("(make-instance a of A (x 10))");
    DATA_OBJECT receiver{};
    receiver.type = INSTANCE_NAME;
    receiver.value = InternSymbol("a");
    DATA_OBJECT result;
    SendMessageText(&receiver, "sum", "1 2.5", &result);
    // The handler adds the slot's 10 to 1 and 2.5; the one float argument makes the sum the float
    // 13.5.
    ASSERT_EQ(result.type, FLOAT);
    EXPECT_EQ(ValueToDouble(result.value), 13.5);

    Writes().clear();
    // An empty text means no arguments, so the failure comes from the missing handler and not from
    // parsing.
    SendMessageText(&receiver, "never-a-symbol-here", "", &result);
    EXPECT_EQ(result.value, FalseAtom);
    EXPECT_EQ(TextOf("werror"),
              "[MSGFUN1] No applicable primary message-handlers found for never-a-symbol-here.\n");
    FlagEvaluationError(0);
    SetHaltFlag(0);
    Writes().clear();
    SendMessageText(&receiver, "sum", "1 (2)", &result);
    EXPECT_EQ(result.value, FalseAtom);
    EXPECT_NE(TextOf("werror").find("[EXPRNPSR7]"), std::string::npos) << TextOf("werror");
}

TEST_F(InstancesTest, DeletionByIndexChecksTheIndexAndKeepsSystemHandlers)
{
    DEFCLASS *user = LookupDefclass("USER");
    DEFCLASS *a = LookupDefclass("A");
    Transcript("(defmessage-handler A foo () 1)");
    // Slot x brings a get and a put handler and foo is the third; slot m adds none.
    ASSERT_EQ(a->handlerCount, 3u);

    Writes().clear();
    EXPECT_EQ(DeleteHandlerByIndex(user, 1), 0);
    EXPECT_EQ(TextOf("werror"), "[MSGPSR3] System message-handlers may not be modified.\n");
    EXPECT_EQ(user->handlerCount, 7u);
    Writes().clear();
    EXPECT_EQ(DeleteHandlerByIndex(a, 1), 0);
    EXPECT_EQ(TextOf("werror"), "[MSGPSR3] System message-handlers may not be modified.\n");
    Writes().clear();
    // Indexes count from 1, so 4 is one past the last handler and gets a different error from that
    // of a system handler.
    EXPECT_EQ(DeleteHandlerByIndex(a, 4), 0);
    EXPECT_EQ(TextOf("werror"), "[MSGFUN8] Unable to delete message-handler(s) from class A.\n");
    EXPECT_EQ(DeleteHandlerByIndex(a, 3), 1);
    EXPECT_EQ(a->handlerCount, 2u);
    EXPECT_FALSE(HandlerDeletable(a, 1));
    // Removing foo, the last one, leaves the accessors at their old indexes.
    EXPECT_EQ(FindHandlerIndex(a, "put-x", "primary"), 2u);
}

} // namespace
