// cstrccom_test.cpp: the shared construct commands (undef, pp, module of,
// list, get-list, per-construct watching), the walks and the lookups, through
// the test kind defthing.
#include <string>

#include "thing_kind.h"

using enginetest::ThingTest;
using enginetest::Transcript;

namespace {

// MAIN exports everything; A imports it and exports everything; B imports A.
void DefineModulesWithThings()
{
    Transcript("(defmodule MAIN (export ?ALL))");
    Transcript("(defthing m1)");
    Transcript("(defmodule A (import MAIN ?ALL) (export ?ALL))");
    Transcript("(defthing a1)");
    Transcript("(defthing a2)");
    Transcript("(defmodule B (import A ?ALL))");
}

} // namespace

TEST_F(ThingTest, UndefDeletesByNameOrAll)
{
    Transcript("(defthing a)");
    Transcript("(defthing busy1)");
    Transcript("(defthing b)");
    EXPECT_EQ(Transcript("(undefthing nosuch)"), "[PRNTUTIL1] Unable to find defthing nosuch.\n");
    EXPECT_EQ(Transcript("(undefthing busy1)"), "[PRNTUTIL4] Unable to delete defthing busy1.\n");
    EXPECT_EQ(Transcript("(undefthing a)"), "");
    EXPECT_EQ(Transcript("(get-defthing-list)"), "(busy1 b)\n");
    // "*" deletes what it can and names what it cannot.
    EXPECT_EQ(Transcript("(undefthing *)"), "[PRNTUTIL4] Unable to delete defthing busy1.\n");
    EXPECT_EQ(Transcript("(get-defthing-list)"), "(busy1)\n");
    // "*" in a module without things does nothing and says nothing.
    Transcript("(defmodule E)");
    EXPECT_EQ(Transcript("(undefthing *)"), "");
    // The restriction string catches a wrong argument as the call is parsed;
    // without that check the command's own check names the expected kind.
    EXPECT_EQ(Transcript("(undefthing \"a\")"),
              "[ARGACCES5] Function undefthing expected argument #1 to be of type symbol\n");
    SetStaticChecking(0);
    EXPECT_EQ(Transcript("(undefthing \"a\")"),
              "[ARGACCES5] Function undefthing expected argument #1 to be of type defthing name\n");
    SetStaticChecking(1);
}

TEST_F(ThingTest, UndefSearchesTheCurrentModuleOnly)
{
    DefineModulesWithThings();
    EXPECT_EQ(Transcript("(undefthing a1)"), "[PRNTUTIL1] Unable to find defthing a1.\n");
    EXPECT_EQ(Transcript("(undefthing A::a1)"), "");
    EXPECT_EQ(Transcript("(get-defthing-list *)"), "(MAIN::m1 A::a2)\n");
}

TEST_F(ThingTest, PrettyPrintAndModuleOf)
{
    DefineModulesWithThings();
    EXPECT_EQ(Transcript("(ppdefthing A::a1)"), "(defthing A::a1)");
    EXPECT_EQ(Transcript("(ppdefthing a1)"), "[PRNTUTIL1] Unable to find defthing a1.\n");
    // Found through the imports: B sees a1 of A and m1 of MAIN.
    EXPECT_EQ(Transcript("(defthing-module a1)"), "A\n");
    EXPECT_EQ(Transcript("(defthing-module m1)"), "MAIN\n");
    // A qualified name names its module, whether it holds such a thing or not.
    EXPECT_EQ(Transcript("(defthing-module B::nothing)"), "B\n");
    EXPECT_EQ(Transcript("(defthing-module nothing)"),
              "[PRNTUTIL1] Unable to find defthing nothing.\nFALSE\n");
    EXPECT_EQ(Transcript("(defthing-module nosuch::x)"),
              "[PRNTUTIL1] Unable to find defthing nosuch::x.\nFALSE\n");
}

TEST_F(ThingTest, ListingsAndNameLists)
{
    DefineModulesWithThings();
    EXPECT_EQ(Transcript("(list-defthings A)"), "a1\na2\nFor a total of 2 defthings.\n");
    EXPECT_EQ(Transcript("(list-defthings MAIN)"), "m1\nFor a total of 1 defthing.\n");
    EXPECT_EQ(Transcript("(list-defthings)"), "");
    EXPECT_EQ(Transcript("(list-defthings *)"),
              "MAIN:\n   m1\nA:\n   a1\n   a2\nB:\nFor a total of 3 defthings.\n");
    EXPECT_EQ(Transcript("(get-defthing-list A)"), "(a1 a2)\n");
    EXPECT_EQ(Transcript("(get-defthing-list *)"), "(MAIN::m1 A::a1 A::a2)\n");
    EXPECT_EQ(Transcript("(get-defthing-list)"), "()\n");
    const char *typeError = "[ARGACCES5] Function list-defthings expected argument #1 to be of type defmodule name\n";
    EXPECT_EQ(Transcript("(list-defthings nosuch)"), typeError);
    EXPECT_EQ(Transcript("(get-defthing-list nosuch)"),
              "[ARGACCES5] Function get-defthing-list expected argument #1 to be of type defmodule name\n()\n");
    EXPECT_EQ(Transcript("(list-defthings A B)"),
              "[ARGACCES4] Function list-defthings expected no more than 1 argument(s)\n");
    // None of this moved the current module or counted a module change.
    EXPECT_STREQ(NameOfDefmodule(QueryCurrentModule()), "B");
}

TEST_F(ThingTest, AHaltedListingPrintsNoTotal)
{
    Transcript("(defthing a)");
    Transcript("(defthing halt)");
    Transcript("(defthing c)");
    Transcript("(defmodule A)");
    uint32_t changes = ModuleChangeCount();
    enginetest::Writes().clear();
    PrintConstructNames(enginetest::ThingKind(), "wdisplay", nullptr);
    EXPECT_EQ(enginetest::TextOf("wdisplay"), "MAIN:\n   a\n   halt\n");
    EXPECT_STREQ(NameOfDefmodule(QueryCurrentModule()), "A");
    EXPECT_EQ(ModuleChangeCount(), changes);
    SetHaltFlag(0);
}

TEST_F(ThingTest, WalksRestoreTheCurrentModule)
{
    DefineModulesWithThings();
    uint32_t changes = ModuleChangeCount();
    std::string names;
    long modules = ApplyToAllConstructs(
        [](void *construct, void *text) {
            *(std::string *)text += NameOfConstruct(construct);
            *(std::string *)text += " ";
        },
        enginetest::ThingItemIndex(), 1, &names);
    EXPECT_EQ(modules, 3);
    EXPECT_EQ(names, "m1 a1 a2 ");
    SetHaltFlag(1);
    EXPECT_EQ(ApplyToAllConstructs([](void *, void *) {}, enginetest::ThingItemIndex(), 1, nullptr), -1);
    SetHaltFlag(0);
    Transcript("(list-defthings *)");
    Transcript("(get-defthing-list *)");
    int count;
    LocateImportedConstruct("defthing", nullptr, "a1", &count, 1, nullptr);
    EXPECT_EQ(ModuleChangeCount(), changes);
    EXPECT_STREQ(NameOfDefmodule(QueryCurrentModule()), "B");
    Transcript("(set-current-module A)");
    EXPECT_EQ(ModuleChangeCount(), changes + 1);
}

TEST_F(ThingTest, LookupsByNameAndThroughImports)
{
    DefineModulesWithThings();
    struct constructKind *kind = enginetest::ThingKind();
    EXPECT_EQ(LookupConstructByName("a1", kind), nullptr);
    EXPECT_NE(LookupConstructByName("A::a1", kind), nullptr);
    EXPECT_EQ(LookupConstructByName("nosuch::a1", kind), nullptr);
    EXPECT_EQ(LookupConstructByName("never-interned-name", kind), nullptr);
    EXPECT_EQ(ResolveConstructReference(kind, "a1", 0), LookupConstructByName("A::a1", kind));
    EXPECT_EQ(ResolveConstructReference(kind, "A::a1", 0), nullptr);
    EXPECT_EQ(ResolveConstructReference(kind, "A::a1", 1), LookupConstructByName("A::a1", kind));
}

TEST_F(ThingTest, AnAmbiguousReferenceResolvesToNothing)
{
    Transcript("(defmodule A (export ?ALL))");
    Transcript("(defthing t)");
    Transcript("(defmodule B (export ?ALL))");
    Transcript("(defthing u)");
    Transcript("(defmodule Z (import A ?ALL) (import B ?ALL))");
    // B does not hold t yet, so Z could be defined; now t of A is found once.
    int count = 0;
    void *found = LocateImportedConstruct("defthing", nullptr, "t", &count, 1, nullptr);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(found, LookupConstructByName("A::t", enginetest::ThingKind()));
    // Defining t in B through the back door of a direct append makes it
    // supplied twice; the import list is searched in reverse order of writing,
    // so B's is found first and A's, found last, is the answer.
    Transcript("(set-current-module B)");
    AppendConstructToModule(&enginetest::NewThingRecord("t")->header);
    Transcript("(set-current-module Z)");
    found = LocateImportedConstruct("defthing", nullptr, "t", &count, 1, nullptr);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(found, LookupConstructByName("A::t", enginetest::ThingKind()));
    EXPECT_EQ(Transcript("(defthing-module t)"), "A\n");
    enginetest::Writes().clear();
    EXPECT_EQ(ResolveConstructReference(enginetest::ThingKind(), "t", 1), nullptr);
    EXPECT_EQ(enginetest::TextOf("werror"),
              "Ambiguous reference to defthing t.\nIt is imported from more than one module.\n");
    // Only one module counts when the search is limited to it.
    LocateImportedConstruct("defthing", LookupDefmodule("B"), "t", &count, 1, nullptr);
    EXPECT_EQ(count, 1);
}

TEST_F(ThingTest, AModuleReachedTwiceIsSearchedOnce)
{
    Transcript("(defmodule A (export ?ALL))");
    Transcript("(defthing t)");
    Transcript("(defmodule B (import A ?ALL) (export ?ALL))");
    Transcript("(defmodule C (import A ?ALL) (export ?ALL))");
    Transcript("(defmodule D (import B ?ALL) (import C ?ALL))");
    int count = 0;
    EXPECT_NE(LocateImportedConstruct("defthing", nullptr, "t", &count, 1, nullptr), nullptr);
    EXPECT_EQ(count, 1);
}

TEST_F(ThingTest, WatchingThingsOneByOne)
{
    Transcript("(defthing a)");
    Transcript("(defthing b)");
    Transcript("(defthing c)");
    EXPECT_EQ(Transcript("(watch things a c)"), "");
    EXPECT_EQ(Transcript("(list-watch-items things)"),
              "things = off\nMAIN:\n   a = on\n   b = off\n   c = on\n");
    EXPECT_EQ(Transcript("(list-watch-items things b c)"), "things = off\nb = off\nc = on\n");
    // A name that resolves to nothing stops there, after the names before it.
    EXPECT_EQ(Transcript("(unwatch things a nosuch c)"),
              "[ARGACCES5] Function watch expected argument #3 to be of type defthing\n");
    EXPECT_EQ(Transcript("(list-watch-items things a c)"), "things = off\na = off\nc = on\n");
    EXPECT_EQ(Transcript("(list-watch-items things 12)"),
              "things = off\n[ARGACCES5] Function list-watch-items expected argument #2 to be of type defthing\n");
    // Without names the item's own flag changes, and every thing's state.
    EXPECT_EQ(Transcript("(watch things)"), "");
    EXPECT_EQ(WatchItemState("things"), 1);
    EXPECT_EQ(Transcript("(list-watch-items things a b)"), "things = on\na = on\nb = on\n");
}

TEST_F(ThingTest, SaveWritesModulesFirstAndLoadsBackTheSame)
{
    Transcript("(defthing m1 1 2)");
    Transcript("(defmodule MAIN (export ?ALL))");
    Transcript("(defmodule A \"first\" (import MAIN ?ALL) (export defthing ?ALL))");
    Transcript("(defthing a1 x)");
    Transcript("(defmodule B (import A defthing ?ALL))");
    Transcript("(defthing MAIN::m2)");

    const std::string expected = "(defmodule MAIN\n   (export ?ALL))\n\n"
                                 "(defmodule A \"first\"\n   (import MAIN ?ALL)\n   (export defthing ?ALL))\n\n"
                                 "(defmodule B\n   (import A defthing ?ALL))\n\n"
                                 "(defthing MAIN::m1\n   1 2)\n"
                                 "(defthing MAIN::m2)\n"
                                 "(defthing A::a1\n   x)\n";
    auto readFile = [](const char *path) {
        std::string text;
        FILE *file = std::fopen(path, "r");
        if (file == nullptr) return std::string("<unreadable>");
        int c;
        while ((c = std::fgetc(file)) != EOF) text += (char)c;
        std::fclose(file);
        return text;
    };
    EXPECT_EQ(Transcript("(save \"first.save\")"), "TRUE\n");
    EXPECT_EQ(readFile("first.save"), expected);

    Transcript("(clear)");
    EXPECT_EQ(Transcript("(load \"first.save\")"),
              "Redefining defmodule: MAIN\nDefining defmodule: A\nDefining defmodule: B\n"
              "Defining defthing: m1\nDefining defthing: m2\nDefining defthing: a1\nTRUE\n");
    EXPECT_EQ(Transcript("(save \"second.save\")"), "TRUE\n");
    EXPECT_EQ(readFile("second.save"), expected);
    std::remove("first.save");
    std::remove("second.save");
}
