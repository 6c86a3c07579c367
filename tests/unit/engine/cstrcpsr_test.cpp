// cstrcpsr_test.cpp: construct loading and the heading parse, through the
// test kind defthing: module specifiers, redefinition, progress output,
// error recovery, import/export conflicts and the module lists.
#include <string>

#include "thing_kind.h"

using enginetest::LoadText;
using enginetest::ThingTest;
using enginetest::Transcript;

namespace {

std::string PrettyForm(const char *name)
{
    void *construct = enginetest::ThingKind()->find(name);
    return (construct == nullptr) ? "<none>" : ConstructPrettyForm(construct);
}

} // namespace

TEST_F(ThingTest, TheHeadingNamesTheModuleAndMayMakeItCurrent)
{
    Transcript("(defmodule A (export ?ALL))");
    // Defining A made it current, so the unqualified x goes into A and its stored form names that
    // module.
    EXPECT_EQ(Transcript("(defthing x \"a comment\" 1 2)"), "");
    EXPECT_EQ(PrettyForm("A::x"), "(defthing A::x \"a comment\"\n   1 2)");
    // A name qualified with MAIN, parsed while A is current, makes MAIN current.
    EXPECT_EQ(Transcript("(defthing MAIN::y)"), "");
    EXPECT_STREQ(NameOfDefmodule(QueryCurrentModule()), "MAIN");
    EXPECT_EQ(PrettyForm("y"), "(defthing MAIN::y)");
    // The list follows the order of the modules, not of the definitions: y of MAIN comes first
    // although x was defined before it.
    EXPECT_EQ(Transcript("(get-defthing-list *)"), "(MAIN::y A::x)\n");
}

TEST_F(ThingTest, HeadingErrors)
{
    // The echo after ERROR: stops at the token that caused the error, so most cases have no
    // closing parenthesis; in the first the parenthesis is itself the wrong token. An unknown
    // module, an empty half on either side of :: and a qualified module name are each refused
    // while the heading is read.
    const struct {
        const char *command;
        const char *output;
    } cases[] = {
        {"(defthing)", "\n[CSTRCPSR2] Missing name for defthing construct\n\nERROR:\n(defthing )\n"},
        {"(defthing \"s\")", "\n[CSTRCPSR2] Missing name for defthing construct\n\nERROR:\n(defthing \"s\"\n"},
        {"(defthing nosuch::x)", "[PRNTUTIL1] Unable to find defmodule nosuch.\n\nERROR:\n(defthing nosuch::x\n"},
        {"(defthing ::x)",
         "\n[PRNTUTIL2] Syntax Error:  Check appropriate syntax for construct name.\n\nERROR:\n(defthing ::x\n"},
        {"(defthing MAIN::)",
         "\n[PRNTUTIL2] Syntax Error:  Check appropriate syntax for construct name.\n\nERROR:\n(defthing MAIN::\n"},
        {"(defmodule A::B)",
         "\n[PRNTUTIL2] Syntax Error:  Check appropriate syntax for module specifier.\n\nERROR:\n(defmodule A::B\n"},
    };
    for (const auto &c : cases) EXPECT_EQ(Transcript(c.command), c.output) << c.command;
    // A refused heading must leave no construct behind, not even an empty one.
    EXPECT_EQ(Transcript("(get-defthing-list)"), "()\n");
}

TEST_F(ThingTest, RedefinitionDeletesTheOldConstructFirst)
{
    // The first definition is valid, so the empty list after the failed second one proves that the
    // old x was deleted before the new body was read.
    Transcript("(defthing x 1)");
    // An error later in the new definition leaves neither.
    EXPECT_EQ(Transcript("(defthing x bad)"),
              "\n[PRNTUTIL2] Syntax Error:  Check appropriate syntax for defthing.\n\nERROR:\n(defthing MAIN::x\n   bad\n");
    EXPECT_EQ(Transcript("(get-defthing-list)"), "()\n");

    // A construct that refuses deletion stays, and nothing of the new one is parsed.
    Transcript("(defthing busy 1)");
    // The echo ends after the name: the refusal comes before the 2 is read, which is why the old
    // body is still whole.
    EXPECT_EQ(Transcript("(defthing busy 2)"),
              "\n[CSTRCPSR4] Cannot redefine defthing busy while it is in use.\n\nERROR:\n(defthing MAIN::busy\n");
    EXPECT_EQ(PrettyForm("busy"), "(defthing MAIN::busy\n   1)");
}

TEST_F(ThingTest, ProgressOfALoad)
{
    int result = 0;
    // The second a is reported as a redefinition, and the result is 1 for a load without errors.
    EXPECT_EQ(LoadText("(defthing a) (defthing a 2) (defmodule M)", &result),
              "Defining defthing: a\nRedefining defthing: a\nDefining defmodule: M\n");
    EXPECT_EQ(result, 1);

    // With the compilations watch off, each construct prints one character in place of a line: t
    // for a defthing, + for a defmodule. Two things and a module give tt+ and a line end.
    SetCompilationsWatch(0);
    EXPECT_EQ(LoadText("(defthing b) (defthing c) (defmodule N)", &result), "tt+\n");
    SetCompilationsWatch(1);
    // Without the echo of a load nothing is printed.
    EXPECT_EQ(Transcript("(defthing d)"), "");
}

TEST_F(ThingTest, ALoadRecoversFromErrorsAndGoesOn)
{
    int result = 0;
    // The progress line for b comes before its error because it is printed once the name is read,
    // ahead of the body.
    std::string output = LoadText("stray 12 \"text\" (defthing a 1)\n"
                                  "(defthing b bad stuff) more stray (tokens) )\n"
                                  "(not-a-kind x) (defthing c)",
                                  &result);
    // The stray text before a is reported once; after b's error the rest of b
    // and the stray text up to the next construct are skipped silently, and a
    // list whose keyword names no kind is no construct start.
    EXPECT_EQ(output, "\n[CSTRCPSR1] Expected the beginning of a construct.\n"
                      "Defining defthing: a\n"
                      "Defining defthing: b\n"
                      "\n[PRNTUTIL2] Syntax Error:  Check appropriate syntax for defthing.\n"
                      "\nERROR:\n(defthing MAIN::b\n   bad\n"
                      "Defining defthing: c\n");
    // One bad construct is enough for a result of 0, even though a and c were loaded.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Transcript("(get-defthing-list)"), "(a c)\n");
}

TEST_F(ThingTest, ImportConflictsAreRefused)
{
    Transcript("(defmodule A (export ?ALL))");
    Transcript("(defthing t)");
    Transcript("(defmodule B (export ?ALL))");
    Transcript("(defthing t)");
    // Z would see a t from A and another from B. The echo holds the complete form, since this
    // conflict is found after the closing parenthesis, when the imports are known together.
    EXPECT_EQ(Transcript("(defmodule Z (import A ?ALL) (import B ?ALL))"),
              "\n[CSTRCPSR3] Cannot define defmodule Z because of an import/export conflict caused by the defthing t.\n"
              "\nERROR:\n(defmodule Z\n   (import A ?ALL)\n   (import B ?ALL))\n");
    // The refused module is gone and B is current again, so a failed defmodule does not move the
    // current module.
    EXPECT_EQ(LookupDefmodule("Z"), nullptr);
    EXPECT_STREQ(NameOfDefmodule(QueryCurrentModule()), "B");
}

TEST_F(ThingTest, ADefinitionThatWouldMakeANameAmbiguousIsRefused)
{
    Transcript("(defmodule A (export ?ALL))");
    Transcript("(defthing t)");
    Transcript("(defmodule B (export ?ALL))");
    // Z can be defined because B has no t at this point. The order matters: with t already in B,
    // the defmodule itself would be refused.
    Transcript("(defmodule Z (import A ?ALL) (import B ?ALL))");
    // The conflict arises neither in B nor in A but in Z, which imports both, so adding a
    // construct has to look at the modules that import its own.
    EXPECT_EQ(Transcript("(defthing B::t)"),
              "\n[CSTRCPSR3] Cannot define defthing t because of an import/export conflict.\n"
              "\nERROR:\n(defthing B::t\n");
    // Redefining t where it already is raises no conflict.
    EXPECT_EQ(Transcript("(defthing A::t 2)"), "");
    EXPECT_EQ(PrettyForm("A::t"), "(defthing A::t\n   2)");
}

TEST_F(ThingTest, ImportsOfNamedConstructs)
{
    // A exports just defgadget, so its t cannot be imported although it exists.
    Transcript("(defmodule A (export defgadget ?ALL))");
    Transcript("(defthing t)");
    EXPECT_EQ(Transcript("(defmodule B (import A defthing t))"),
              "\n[MODULPSR1] Module A does not export the defthing t.\n"
              "\nERROR:\n(defmodule B\n   (import A defthing t)\n");
    EXPECT_EQ(Transcript("(defmodule B (import A defthing ?ALL))"),
              "\n[MODULPSR1] Module A does not export any defthing constructs.\n"
              "\nERROR:\n(defmodule B\n   (import A defthing ?ALL)\n");

    Transcript("(defmodule C (export defthing ?ALL))");
    // C exports its defthings but holds no t yet; the message is the same as for a kind that is
    // not exported.
    EXPECT_EQ(Transcript("(defmodule D (import C defthing t))"),
              "\n[MODULPSR1] Module C does not export the defthing t.\n"
              "\nERROR:\n(defmodule D\n   (import C defthing t)\n");
    Transcript("(defthing C::t)");
    // Each name is checked by itself: t now passes and u is the one reported.
    EXPECT_EQ(Transcript("(defmodule D (import C defthing t u))"),
              "\n[MODULPSR1] Module C does not export the defthing u.\n"
              "\nERROR:\n(defmodule D\n   (import C defthing t u)\n");
    // Exported names are not checked for existence: D has no a or b, and the clause is accepted,
    // unlike an import of a missing name.
    EXPECT_EQ(Transcript("(defmodule D (import C defthing t) (export defthing a b))"), "");
    EXPECT_EQ(Transcript("(ppdefmodule D)"),
              "(defmodule D\n   (import C defthing t)\n   (export defthing a b))\n");
    // A kind needs ?ALL, ?NONE or names; names must be symbols.
    for (const char *clause : {"(export defthing)", "(export defthing ?SOME)", "(export defthing 12)",
                             "(import C defthing \"t\")"}) {
        std::string text = std::string("(defmodule E ") + clause + ")";
        // Just the start of the message is looked for, because the echo after it differs with the
        // clause. E is refused each time, so its name can be used again in the next round.
        EXPECT_NE(Transcript(text).find("[PRNTUTIL2] Syntax Error:  Check appropriate syntax for defmodule "),
                  std::string::npos)
            << clause;
    }
}

TEST_F(ThingTest, ModuleListsKeepDefinitionOrder)
{
    Transcript("(defthing a)");
    Transcript("(defthing b)");
    Transcript("(defthing c)");
    // A null module stands for the current one.
    struct defmoduleItemHeader *header = ModuleItemHeaderOf(nullptr, enginetest::ThingItemIndex());
    auto *b = (struct constructBase *)enginetest::ThingKind()->find("b");
    auto *c = (struct constructBase *)enginetest::ThingKind()->find("c");
    UnlinkConstructFromModule(c);
    // Taking off the last construct must move lastItem back and clear the next pointer of its
    // predecessor, or a later append would link behind a construct no longer in the list.
    EXPECT_EQ(header->lastItem, b);
    EXPECT_EQ(b->next, nullptr);
    AppendConstructToModule(c);
    EXPECT_EQ(header->lastItem, c);
    EXPECT_EQ(b->next, c);

    // A construct that is not in its list is an internal inconsistency.
    UnlinkConstructFromModule(c);
    // Old output is cleared so that the text searched below comes from the second unlink alone.
    enginetest::Writes().clear();
    UnlinkConstructFromModule(c);
    EXPECT_NE(enginetest::TextOf("werror").find("ID = CSTRCPSR1\n"), std::string::npos);
    // The size is an ASSERT because reading element 0 of an empty vector is undefined. The exit is
    // recorded and does not end the process, so the test can go on.
    ASSERT_EQ(enginetest::ExitCodes().size(), 1u);
    EXPECT_EQ(enginetest::ExitCodes()[0], 2);
    // Puts c back, so the module's list is whole again when the fixture is torn down.
    AppendConstructToModule(c);
}

TEST_F(ThingTest, AKindAddedLaterHasAHeaderInEveryModule)
{
    Transcript("(defmodule A)");
    // A exists before this kind does, so the lookups below show that its headers can be read at
    // the new index. The kind has no callbacks, and its header is null.
    int index = AddModuleItemKind("late", nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(ModuleItemHeaderOf(LookupDefmodule("A"), index), nullptr);
    EXPECT_NE(ModuleItemHeaderOf(LookupDefmodule("A"), enginetest::ThingItemIndex()), nullptr);
    // The header of the older kind has to survive the addition and still point back to its module.
    EXPECT_EQ(ModuleItemHeaderOf(LookupDefmodule("A"), enginetest::ThingItemIndex())->theModule,
              LookupDefmodule("A"));
    Transcript("(clear)");
    // The clear keeps the kind registered, and MAIN can be asked for it afterwards.
    EXPECT_EQ(ModuleItemHeaderOf(LookupDefmodule("MAIN"), index), nullptr);
    EXPECT_EQ(ModuleItemKindCount(), index + 1);
}

TEST_F(ThingTest, AnInstalledModuleListIsIndexedAgain)
{
    Transcript("(defmodule A)");
    Transcript("(defthing a)");
    // Link a construct into A's list by hand, as an image loader does, and
    // install the module list.
    auto *record = enginetest::NewThingRecord("by-hand");
    struct defmoduleItemHeader *header = record->header.moduleItem;
    // The old last item is linked before lastItem moves; the other way round the record would
    // point to itself. The lookup index learns nothing of these two writes.
    header->lastItem->next = &record->header;
    header->lastItem = &record->header;
    // Installing the very list that is already in place is enough to have the names indexed again
    // from the linked constructs.
    SetListOfDefmodules(GetNextDefmodule(nullptr));
    EXPECT_EQ(enginetest::ThingKind()->find("A::by-hand"), record);
    EXPECT_EQ(Transcript("(undefthing by-hand)"), "");
    // The deletion must reach the index as well as the list, or the name would still lead to a
    // deleted construct.
    EXPECT_EQ(enginetest::ThingKind()->find("A::by-hand"), nullptr);
    EXPECT_EQ(Transcript("(get-defthing-list)"), "(a)\n");
}
