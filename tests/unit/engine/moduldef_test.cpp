// moduldef_test.cpp: names with a module specifier, the current module with
// its stack and change counting, module indexes, the hooks run after a
// defmodule, and memory conservation.
#include <string>

#include "language_fixture.h"

using enginetest::LanguageTest;
using enginetest::RunCommand;

namespace {

// A null atom reads as "<null>", so a table of plain strings can expect a missing part in the same
// way as a present one.
std::string TextOfAtom(SYMBOL_HN *atom) { return (atom == nullptr) ? "<null>" : ValueToString(atom); }

std::string ModuleName(int i)
{
    std::string name = "M";
    name += std::to_string(i);
    return name;
}

} // namespace

TEST_F(LanguageTest, NamesWithAModuleSpecifier)
{
    RunCommand("(defmodule A)");
    RunCommand("(set-current-module MAIN)");
    // The position is the index of the second colon of the first separator, and 0 means there is
    // none. In "A::b" the colons stand at 1 and 2, giving 2; in "long-name::x::y" they stand at 9
    // and 10, giving 10, and the later "::" stays in the construct part.
    const struct {
        const char *text;
        unsigned position;
        const char *modulePart;
        const char *constructPart;
        const char *selected; // what SelectModuleOfScopedName gives
        const char *current;  // the module current afterwards
    } cases[] = {
        {"A::", 2, "A", "<null>", "<null>", "MAIN"},
        {"::b", 1, "<null>", "b", "<null>", "MAIN"},
        {"A::b", 2, "A", "b", "b", "A"},
        {"B::b", 2, "B", "b", "<null>", "MAIN"},
        {"plain", 0, "<null>", "plain", "plain", "MAIN"},
        {"long-name::x::y", 10, "long-name", "x::y", "<null>", "MAIN"},
    };
    for (const auto &c : cases) {
        // The "A::b" row leaves A current, so each row starts from MAIN again; otherwise the
        // expected module of the next row would depend on the order of the table.
        SetCurrentModule(LookupDefmodule("MAIN"));
        unsigned position = ScopeSeparatorPosition(c.text);
        EXPECT_EQ(position, c.position) << c.text;
        EXPECT_EQ(TextOfAtom(ModulePartOfName(position, c.text)), c.modulePart) << c.text;
        EXPECT_EQ(TextOfAtom(ConstructPartOfName(position, c.text)), c.constructPart) << c.text;
        // Selecting succeeds only for a well-formed name whose module exists. "A::" and "::b" lack
        // a part and "B::b" names an undefined module, so these give null and MAIN stays current.
        const char *selected = SelectModuleOfScopedName(c.text);
        EXPECT_EQ(std::string(selected == nullptr ? "<null>" : selected), c.selected) << c.text;
        EXPECT_STREQ(NameOfDefmodule(QueryCurrentModule()), c.current) << c.text;
    }
}

TEST_F(LanguageTest, TheModuleStackNeitherCountsNorNotifies)
{
    // The lambda captures nothing, so the counter it raises has to be static.
    static int notices = 0;
    RegisterModuleChangeFunction("counter", [] { notices++; }, 0);
    RunCommand("(defmodule A)");
    // Read after the defmodule, which itself makes A current, so that only the steps below are
    // measured.
    uint32_t changes = ModuleChangeCount();
    notices = 0;
    PushCurrentModule();
    SetCurrentModule(LookupDefmodule("MAIN"));
    PushCurrentModule();
    SetCurrentModule(LookupDefmodule("A"));
    // The stack holds A with MAIN above it at this point, so the first pop brings back MAIN and
    // the second A.
    PopCurrentModule();
    EXPECT_STREQ(NameOfDefmodule(QueryCurrentModule()), "MAIN");
    PopCurrentModule();
    EXPECT_STREQ(NameOfDefmodule(QueryCurrentModule()), "A");
    EXPECT_EQ(ModuleChangeCount(), changes);
    EXPECT_EQ(notices, 0);
    // With the stack empty again the same call counts once and notifies once. It returns the
    // module that was current before, here A.
    EXPECT_EQ(SetCurrentModule(LookupDefmodule("MAIN")), LookupDefmodule("A"));
    EXPECT_EQ(ModuleChangeCount(), changes + 1);
    EXPECT_EQ(notices, 1);
}

TEST_F(LanguageTest, ModulesAreNumberedInDefinitionOrder)
{
    static std::string defined;
    RegisterModuleDefinedHook("recorder", [] { defined += NameOfDefmodule(QueryCurrentModule()); }, 0);
    RunCommand("(defmodule A)");
    RunCommand("(defmodule A)");
    RunCommand("(defmodule B)");
    RunCommand("(defmodule MAIN)");
    // The hook appends the current module, so a new module must already be current when hooks run.
    // The second definition of A adds nothing, while defining the existing MAIN runs the hook and
    // keeps index 0.
    EXPECT_EQ(defined, "ABMAIN");
    EXPECT_EQ(LookupDefmodule("MAIN")->index, 0);
    EXPECT_EQ(LookupDefmodule("A")->index, 1);
    EXPECT_EQ(LookupDefmodule("B")->index, 2);
    EXPECT_EQ(DefmoduleCount(), 3);
    EXPECT_EQ(LookupDefmodule("never-a-module-name"), nullptr);
    RunCommand("(clear)");
    EXPECT_EQ(DefmoduleCount(), 1);
    EXPECT_EQ(LookupDefmodule("A"), nullptr);
    RunCommand("(defmodule B)");
    // Clearing leaves MAIN alone at index 0 and numbering goes on from there, so B now gets 1
    // where it had 2 before.
    EXPECT_EQ(LookupDefmodule("B")->index, 1);

    SetHaltFlag(1);
    DATA_OBJECT result;
    GetDefmoduleList(&result);
    SetHaltFlag(0);
    // MAIN and B both exist here, so the length of 0 comes from the halt flag and not from a lack
    // of modules.
    EXPECT_EQ(result.end - result.begin + 1, 0);
}

TEST_F(LanguageTest, ManyModulesAreFoundByName)
{
    for (int i = 0; i < 300; i++) RunCommand("(defmodule " + ModuleName(i) + ")");
    for (int i = 0; i < 300; i++) {
        struct defmodule *module = LookupDefmodule(ModuleName(i).c_str());
        ASSERT_NE(module, nullptr) << i;
        // MAIN holds index 0, so M0 has 1 and M299 has 300.
        EXPECT_EQ(module->index, i + 1);
    }
    EXPECT_EQ(RunCommand("(set-current-module M299)"), "M299\n");
    EXPECT_EQ(RunCommand("(get-current-module)"), "M299\n");
}

TEST_F(LanguageTest, ConservedMemoryKeepsNoPrettyForm)
{
    SetMemoryConservation(1);
    RunCommand("(defmodule A (export ?ALL))");
    // Switched off before the lookup, so the null below shows that no text was saved at definition
    // time.
    SetMemoryConservation(0);
    EXPECT_EQ(DefmodulePrettyForm(LookupDefmodule("A")), nullptr);
    enginetest::Writes().clear();
    RunCommand("(ppdefmodule A)");
    EXPECT_EQ(enginetest::TextOf("wdisplay"), "");
    RunCommand("(defmodule B)");
    EXPECT_STREQ(DefmodulePrettyForm(LookupDefmodule("B")), "(defmodule B)\n");
}
