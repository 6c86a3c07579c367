// classes_test.cpp: the class records behind defclass: the class-id table
// and slot ids, hierarchy-walk ids, busy classes and their deletion, class
// references in expressions, slot defaults, scope maps, and the handler
// arrays with what the class functions and the save show of them.
#include <cstring>
#include <string>
#include <vector>

#include "language_fixture.h"
#include "thing_kind.h"

using enginetest::LanguageTest;
using enginetest::TextOf;
using enginetest::Transcript;
using enginetest::Writes;

namespace {

// Looks the class up afresh on each call and gives null when it is gone. A stored pointer would
// not follow a class through undefclass or a new definition.
DEFCLASS *Class(const char *name) { return LookupDefclass(name); }

std::string Names(const std::vector<DEFCLASS *> &classes)
{
    std::string text;
    for (DEFCLASS *cls : classes) {
        if (!text.empty()) text += " ";
        // A null entry, left by a deleted class, shows as "-" instead of being skipped, so a gap
        // in a table stays visible.
        text += (cls == nullptr) ? "-" : ValueToString(cls->header.name);
    }
    return text;
}

std::vector<DEFCLASS *> IdTable()
{
    // Runs to the top in use and not to the capacity; entries below the top may still be null
    // where a class was deleted.
    std::vector<DEFCLASS *> entries;
    for (uint32_t id = 0; id < ClassIdTableTop(); id++) entries.push_back(ClassIdTable()[id]);
    return entries;
}

// SlotIdOfName gives -1 for an unknown name, which this cast turns into a huge number. Tests for a
// missing slot name therefore call SlotIdOfName directly.
uint32_t SlotId(const char *name) { return (uint32_t)SlotIdOfName(InternSymbol(name)); }

// A handler with a body-less record, the way the handler parser files one.
HANDLER *AddHandler(DEFCLASS *cls, const char *message, int type, const char *prettyForm = nullptr)
{
    SYMBOL_HN *name = InternSymbol(message);
    // The handler record keeps the symbol, so it needs a use count of its own.
    name->count++;
    // The pointer leads into the class's handler array and is good only until that array changes,
    // so callers use it at once.
    HANDLER *handler = InsertHandler(cls, name, type);
    if (prettyForm != nullptr) {
        // The literal is copied, with its terminator, into pool memory that the handler can own.
        handler->prettyForm = (char *)GetPoolBlockLong(std::strlen(prettyForm) + 1);
        std::memcpy(handler->prettyForm, prettyForm, std::strlen(prettyForm) + 1);
    }
    return handler;
}

// Lists handlers in look-up order. The handlerArray keeps the order of insertion, and handlerOrder
// holds positions in it, sorted by name.
std::string HandlerOrder(DEFCLASS *cls)
{
    std::string text;
    for (uint32_t i = 0; i < cls->handlerCount; i++) {
        HANDLER *handler = &cls->handlerArray[cls->handlerOrder[i]];
        if (!text.empty()) text += " ";
        text += std::string(ValueToString(handler->messageName)) + "/" +
                HandlerTypeNames[handler->handlerType];
    }
    return text;
}

// Two new symbols that fall into one symbol-table bucket.
std::pair<std::string, std::string> NamesSharingABucket()
{
    // One place per bucket, holding the first name that fell into it.
    std::vector<std::string> seen(SYMBOL_HASH_SIZE);
    // The loop needs no end condition: there are SYMBOL_HASH_SIZE buckets, so after at most one
    // name more than that two must have met.
    for (int i = 0;; i++) {
        std::string name = std::to_string(i);
        // The letter keeps the text from reading as a number.
        name.insert(name.begin(), 'm');
        // Hashing with the symbol table's own function and size is what makes the two names share
        // a real bucket.
        unsigned long bucket = SymbolTextHash(name.c_str(), SYMBOL_HASH_SIZE);
        if (!seen[bucket].empty()) return {seen[bucket], name};
        seen[bucket] = name;
    }
}

// (test-hold-class name) raises the busy count of the class, as an
// instance or a method restriction would.
int HoldClass()
{
    DATA_OBJECT argument;
    RtnUnknown(1, &argument);
    DEFCLASS *cls = LookupDefclass(ValueToString(argument.value));
    // An unknown class is passed over quietly; the function returns true either way, so it can
    // stand inside a slot default.
    if (cls != nullptr) RaiseDefclassBusyCount(cls);
    return 1;
}

} // namespace

// Pins down the state after a clear: which system classes exist, under which ids, and with which
// flags and scope.
TEST_F(LanguageTest, ClearBuildsTheSystemClassesAndTheirTables)
{
    // The ids follow the order of creation, with the nine classes of the primitive types first and
    // 17 classes in all. The tests below rely on 17 being the first free id.
    EXPECT_EQ(Names(IdTable()), "FLOAT INTEGER SYMBOL STRING MULTIFIELD EXTERNAL-ADDRESS FACT-ADDRESS "
                                "INSTANCE-ADDRESS INSTANCE-NAME OBJECT PRIMITIVE NUMBER LEXEME ADDRESS "
                                "INSTANCE USER INITIAL-OBJECT");
    EXPECT_EQ(ClassIdTableCapacity(), 30u);
    // An entry's position must equal the id stored in its class, since the table is indexed by id.
    for (uint32_t id = 0; id < ClassIdTableTop(); id++) EXPECT_EQ(ClassIdTable()[id]->classId, id);
    std::vector<DEFCLASS *> primitive(PrimitiveTypeClasses, PrimitiveTypeClasses + PRIMITIVE_CLASS_COUNT);
    EXPECT_EQ(Names(primitive), "FLOAT INTEGER SYMBOL STRING MULTIFIELD EXTERNAL-ADDRESS FACT-ADDRESS "
                                "INSTANCE-ADDRESS INSTANCE-NAME");
    // Ids 0 and 1 are taken by these two names, so the first slot of a user class gets 2.
    EXPECT_EQ(SlotId("is-a"), 0u);
    EXPECT_EQ(SlotId("name"), 1u);
    for (DEFCLASS *cls : IdTable()) {
        EXPECT_TRUE(cls->systemClass && cls->installed);
        // INITIAL-OBJECT is the one system class that is concrete and reactive; the others are
        // abstract and not reactive.
        EXPECT_EQ(cls->abstractClass, cls != Class("INITIAL-OBJECT"));
        EXPECT_EQ(cls->reactiveClass, cls == Class("INITIAL-OBJECT"));
        // With MAIN as the only module the map is a single byte with its lowest bit set.
        EXPECT_EQ(cls->scopeMap->size, 1);
        EXPECT_EQ(cls->scopeMap->contents[0], 1);
        EXPECT_EQ(cls->hashBucket, ClassNameBucket(cls->header.name));
    }
    // Takes the first five entries of the list: the class itself, then its superclasses from
    // nearest to farthest.
    std::vector<DEFCLASS *> precedence(Class("INSTANCE-ADDRESS")->precedenceList.classArray,
                                       Class("INSTANCE-ADDRESS")->precedenceList.classArray + 5);
    EXPECT_EQ(Names(precedence), "INSTANCE-ADDRESS INSTANCE ADDRESS PRIMITIVE OBJECT");

    // A second clear rebuilds the same table from new records.
    Transcript("(defclass A (is-a USER) (slot x))");
    // Both the class and its slot name must go: the top returns to 17 and x loses its id.
    Transcript("(clear)");
    EXPECT_EQ(ClassIdTableTop(), 17u);
    EXPECT_EQ(Class("A"), nullptr);
    EXPECT_EQ(SlotIdOfName(InternSymbol("x")), -1);
}

// A freed id in the middle stays a hole, while one at the top lowers the top, along with any holes
// directly beneath it.
TEST_F(LanguageTest, ClassIdsAreReusedOnlyFromTheTop)
{
    Transcript("(defclass X1 (is-a USER))");
    Transcript("(defclass X2 (is-a USER))");
    Transcript("(defclass X3 (is-a USER))");
    EXPECT_EQ(Class("X1")->classId, 17u);
    EXPECT_EQ(Class("X3")->classId, 19u);
    Transcript("(undefclass X2)");
    // X2 leaves a null entry at 18, and the top stays at 20 because X3 still holds 19.
    EXPECT_EQ(ClassIdTable()[18], nullptr);
    EXPECT_EQ(ClassIdTableTop(), 20u);
    // With 19 free the top drops past the hole at 18 as well, from 20 to 18, so the next class
    // gets 18.
    Transcript("(undefclass X3)");
    EXPECT_EQ(ClassIdTableTop(), 18u);
    Transcript("(defclass Y (is-a USER))");
    EXPECT_EQ(Class("Y")->classId, 18u);

    // Ids 19 to 29 fill the first 30 entries; id 30 grows the table by 30.
    for (int i = 0; i < 11; i++) Transcript("(defclass Z" + std::to_string(i) + " (is-a USER))");
    // The 11 classes take ids 19 to 29, which fills the table without growing it.
    EXPECT_EQ(ClassIdTableCapacity(), 30u);
    Transcript("(defclass Top (is-a USER))");
    EXPECT_EQ(Class("Top")->classId, 30u);
    EXPECT_EQ(ClassIdTableCapacity(), 60u);
    // Removing the class with id 30 empties the second block of 30, so the table shrinks again.
    Transcript("(undefclass Top)");
    EXPECT_EQ(ClassIdTableCapacity(), 30u);
    EXPECT_EQ(ClassIdTableTop(), 30u);
}

// Slot ids belong to names, not to classes, and unlike class ids a freed one is reused wherever it
// lies.
TEST_F(LanguageTest, SlotIdsTakeTheSmallestFreeNumber)
{
    Transcript("(defclass A (is-a USER) (slot a))");
    Transcript("(defclass B (is-a USER) (slot b))");
    Transcript("(defclass C (is-a USER) (slot c) (slot a))");
    EXPECT_EQ(SlotId("a"), 2u);
    EXPECT_EQ(SlotId("b"), 3u);
    EXPECT_EQ(SlotId("c"), 4u);
    // A and C both have a slot a, so one record with id 2 serves both and counts two uses.
    EXPECT_EQ(LookupSlotNameById(2)->useCount, 2u);
    // B was the only user of b, so its id 3 becomes free although 4 is still taken.
    Transcript("(undefclass B)");
    EXPECT_EQ(LookupSlotNameById(3), nullptr);
    // Asking for the next id does not reserve it: the slot d gets the same 3 afterwards.
    EXPECT_EQ(NewSlotNameId(), 3u);
    Transcript("(defclass D (is-a USER) (slot d))");
    EXPECT_EQ(SlotId("d"), 3u);
    EXPECT_EQ(ValueToString(LookupSlotNameById(3)->putHandlerName), std::string("put-d"));

    // The slot-id map gives each slot's 1-based template position.
    DEFCLASS *c = Class("C");
    // C holds ids 4 for c and 2 for a, so its map has to reach 4.
    EXPECT_EQ(c->highestSlotId, 4u);
    // The function answers counting from 0, in the order the class declares its slots: c first,
    // then a.
    EXPECT_EQ(SlotTemplateIndex(c, InternSymbol("c")), 0);
    EXPECT_EQ(SlotTemplateIndex(c, InternSymbol("a")), 1);
    // The two misses differ: d has id 3, inside the range of C's map but without a place there,
    // while unused has no slot id at all.
    EXPECT_EQ(SlotTemplateIndex(c, InternSymbol("d")), -1);
    EXPECT_EQ(SlotTemplateIndex(c, InternSymbol("unused")), -1);
}

TEST_F(LanguageTest, HierarchyWalksNestUpTo128)
{
    // Takes every traversal id, 0 to 127 in order, as that many nested walks would.
    for (int i = 0; i < MAX_TRAVERSALS; i++) ASSERT_EQ(ObtainTraversalId(), i);
    Transcript("(defclass A (is-a USER))");
    EXPECT_EQ(Transcript("(class-subclasses USER)"),
              "[CLASSFUN2] Maximum number of simultaneous class hierarchy\n  traversals exceeded 128.\n()\n");
    // With none left the answer is -1 and nothing is taken.
    EXPECT_EQ(ObtainTraversalId(), -1);
    // The failed walk was an evaluation error; the flags are cleared so that the later command
    // runs normally.
    FlagEvaluationError(0);
    SetHaltFlag(0);
    // Releases as many as the loop took. The refused requests took none, so the count comes back
    // to exactly 0.
    for (int i = 0; i < MAX_TRAVERSALS; i++) ReleaseTraversalId();
    EXPECT_EQ(TraversalIdsInUse(), 0);
    EXPECT_EQ(Transcript("(class-subclasses USER)"), "(INITIAL-OBJECT A)\n");
}

// A class can be deleted only if no class below it is in use, and a refused deletion must leave
// the tree as it was.
TEST_F(LanguageTest, ABusyClassKeepsItsWholeTree)
{
    Transcript("(defclass A (is-a USER))");
    Transcript("(defclass B (is-a A))");
    Transcript("(defclass C (is-a A))");
    Transcript("(defclass E (is-a USER))");
    RaiseDefclassBusyCount(Class("C"));
    // Nothing refers to A itself; C, one of its subclasses, blocks it. B has no class below it and
    // stays deletable.
    EXPECT_FALSE(DefclassDeletable(Class("A")));
    EXPECT_TRUE(DefclassDeletable(Class("B")));

    // Nothing of A's tree goes, not even B, which comes first.
    EXPECT_EQ(Transcript("(undefclass A)"), "[PRNTUTIL4] Unable to delete defclass A.\n");
    EXPECT_EQ(Transcript("(class-subclasses A)"), "(B C)\n");
    // The echoed text ends right after the name, so the redefinition is refused before its body is
    // read.
    EXPECT_EQ(Transcript("(defclass A (is-a USER))"),
              "[CLASSPSR3] A class cannot be redefined while\n"
              "    outstanding references to it still exist.\n"
              "\nERROR:\n(defclass MAIN::A\n   (\n");
    EXPECT_EQ(Transcript("(class-subclasses A)"), "(B C)\n");

    // Every class that can go goes; the others are named.
    EXPECT_EQ(Transcript("(undefclass *)"),
              "[PRNTUTIL4] Unable to delete defclass A.\n[PRNTUTIL4] Unable to delete defclass C.\n");
    EXPECT_EQ(Transcript("(class-subclasses USER)"), "(INITIAL-OBJECT A)\n");
    // B and E are gone. A had to stay because its busy subclass C still inherits from it.
    EXPECT_EQ(Transcript("(class-subclasses A)"), "(C)\n");

    LowerDefclassBusyCount(Class("C"));
    // With C no longer in use the same command succeeds and takes C along with A.
    EXPECT_EQ(Transcript("(undefclass A)"), "");
    EXPECT_EQ(Transcript("(class-subclasses USER)"), "(INITIAL-OBJECT)\n");
}

// Forty levels of diamonds reach the bottom classes along 2^39 paths; the
// walks below the top must look at each class once.
TEST_F(LanguageTest, WalksBelowALatticeSeeEachClassOnce)
{
    Transcript("(defclass L0a (is-a USER))");
    Transcript("(defclass L0b (is-a USER))");
    // Both classes of a level inherit from both classes of the level before, so each level doubles
    // the number of paths. A walk that followed every path would practically never end.
    Transcript("(loop-for-count (?i 1 39)"
               " (build (str-cat \"(defclass L\" ?i \"a (is-a L\" (- ?i 1) \"a L\" (- ?i 1) \"b))\"))"
               " (build (str-cat \"(defclass L\" ?i \"b (is-a L\" (- ?i 1) \"a L\" (- ?i 1) \"b))\")))");
    // One bit per class id, eight to a byte, with room for the highest id.
    std::vector<unsigned char> bits(ClassIdTableTop() / 8 + 1, 0);
    MarkClassAndSubclasses(bits.data(), Class("L0a"), 1);
    std::vector<DEFCLASS *> marked;
    for (DEFCLASS *cls : IdTable()) {
        if ((cls != nullptr) && ((bits[cls->classId / 8] >> (cls->classId % 8)) & 1)) marked.push_back(cls);
    }
    // L0a and two classes on each of 39 levels make 1 + 2 * 39 = 79; L0b is no subclass of L0a and
    // is not marked.
    EXPECT_EQ(marked.size(), 79u);
    // The list is built in id order, and L0a was defined first.
    EXPECT_EQ(marked.front(), Class("L0a"));
    // A last argument of 0 clears bits where 1 sets them. Clearing from L1b downwards reaches the
    // bottom but must not touch L0a above it.
    MarkClassAndSubclasses(bits.data(), Class("L1b"), 0);
    EXPECT_EQ(bits[Class("L0a")->classId / 8] >> (Class("L0a")->classId % 8) & 1, 1);
    EXPECT_EQ(bits[Class("L39b")->classId / 8] >> (Class("L39b")->classId % 8) & 1, 0);

    EXPECT_TRUE(DefclassDeletable(Class("L0a")));
    // One busy class at the bottom blocks both tops, since each of them leads down to it.
    RaiseDefclassBusyCount(Class("L39b"));
    EXPECT_FALSE(DefclassDeletable(Class("L0b")));
    EXPECT_EQ(Transcript("(undefclass L0b)"), "[PRNTUTIL4] Unable to delete defclass L0b.\n");
    LowerDefclassBusyCount(Class("L39b"));
    // L0b takes every class below it along, and those are also all the subclasses of L0a, which is
    // left with none.
    EXPECT_EQ(Transcript("(undefclass L0b)"), "");
    EXPECT_EQ(Transcript("(class-subclasses L0a)"), "()\n");
}

// Evaluating a default while the new A is parsed can make the old A busy, so being free at the
// start of the definition is not enough.
TEST_F(LanguageTest, ARedefinitionMadeBusyByItsDefaultsIsRefused)
{
    RegisterFunction("test-hold-class", 'b', NELKO_FN(HoldClass), "HoldClass");
    Transcript("(defclass A (is-a USER) (slot x))");
    Transcript("(defclass B (is-a A))");
    DEFCLASS *old = Class("A");
    // The echo holds the complete definition, unlike the early refusal of a class that is already
    // busy: the conflict shows up only after the body has been read.
    EXPECT_EQ(Transcript("(defclass A (is-a USER) (slot y (default (test-hold-class A))))"),
              "[CLASSPSR3] A class cannot be redefined while\n"
              "    outstanding references to it still exist.\n"
              "\nERROR:\n(defclass MAIN::A\n   (is-a USER)\n   (slot y\n"
              "      (default (test-hold-class A))))\n\n");
    // The refusal must keep the same record, with its old slot x and its subclass B, and not a
    // rebuilt one.
    EXPECT_EQ(Class("A"), old);
    EXPECT_EQ(Transcript("(class-slots A)"), "(x)\n");
    EXPECT_EQ(Transcript("(class-subclasses A)"), "(B)\n");
}

TEST_F(LanguageTest, ClassReferencesKeepTheirClassBusy)
{
    // Class pointers can stand in expressions as a primitive type of their own, and using one must
    // count as a use of the class.
    struct primitiveTypeRecord *record = PrimitiveTypeRecordOf(DEFCLASS_PTR);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->flags, DEFCLASS_PTR | SELF_EVALUATING_FLAG);

    Transcript("(defclass A (is-a USER))");
    EXPRESSION *reference = NewExpressionNode(DEFCLASS_PTR, Class("A"));
    // Retaining the expression raises the class's busy count, which is what refuses the undefclass
    // that follows.
    RetainExpressionAtoms(reference);
    EXPECT_EQ(Class("A")->busyCount, 1u);
    EXPECT_EQ(Transcript("(undefclass A)"), "[PRNTUTIL4] Unable to delete defclass A.\n");
    // Releasing walks the nodes, so it has to come before they are freed.
    ReleaseExpressionAtoms(reference);
    FreeExpressionTree(reference);
    EXPECT_EQ(Class("A")->busyCount, 0u);
    EXPECT_EQ(Transcript("(undefclass A)"), "");
}

TEST_F(LanguageTest, StaticDefaultsAreValuesAndDynamicOnesExpressions)
{
    // The slots cover how a default is derived: nothing said gives nil; a range of 3 to 9 gives
    // its lower end; the first allowed symbol b repeated to the minimum length 2 gives (b b);
    // several expressions are evaluated and joined into one multifield, (x 3 y z).
    Transcript("(defclass A (is-a USER)"
               " (slot plain)"
               " (slot number (type INTEGER) (range 3 9))"
               " (multislot pair (allowed-symbols b a) (cardinality 2 4))"
               " (multislot given (default x (+ 1 2) (create$ y z)))"
               " (slot fresh (default-dynamic (+ 1 2)))"
               " (slot none (default ?NONE)))");
    Transcript("(defclass B (is-a A)"
               " (slot fresh (source composite))"
               " (multislot given (source composite) (cardinality 1 5)))");
    auto defaultText = [](const char *cls, const char *slot) {
        // Finds slots defined by the class itself. The result is used without a check, so the
        // names passed in must exist there.
        SLOT_DESC *desc = FindOwnSlot(Class(cls), InternSymbol(slot));
        if (desc->defaultValue == nullptr) return std::string("none");
        Writes().clear();
        // The flag decides what defaultValue points to: an expression for a dynamic default, a
        // finished value for a static one. Casting without asking it would read the wrong type.
        if (desc->dynamicDefault) {
            WriteExpression("stdout", (EXPRESSION *)desc->defaultValue);
            return "dynamic " + TextOf("stdout");
        }
        WriteValue("stdout", (DATA_OBJECT *)desc->defaultValue);
        return TextOf("stdout");
    };
    EXPECT_EQ(defaultText("A", "plain"), "nil");
    EXPECT_EQ(defaultText("A", "number"), "3");
    EXPECT_EQ(defaultText("A", "pair"), "(b b)");
    EXPECT_EQ(defaultText("A", "given"), "(x 3 y z)");
    EXPECT_EQ(defaultText("A", "fresh"), "dynamic (+ 1 2)");
    EXPECT_EQ(defaultText("A", "none"), "none");
    // A composite slot takes the superclass slot's default, dynamic or not.
    EXPECT_EQ(defaultText("B", "fresh"), "dynamic (+ 1 2)");
    EXPECT_EQ(defaultText("B", "given"), "(x 3 y z)");
    // Shows DYN although B's own slot names no default: that facet came over with the composite
    // source.
    EXPECT_EQ(Transcript("(slot-facets B fresh)"), "(SGL DYN INH RW LCL RCT CMP PRV NIL put-fresh)\n");
    // A facet that B does state wins over the inherited one, while the four-field default from A
    // fits within 1 to 5.
    EXPECT_EQ(Transcript("(slot-cardinality B given)"), "(1 5)\n");
    // Undefining the classes releases their defaults.
    Transcript("(undefclass A)");
    EXPECT_EQ(Class("A"), nullptr);
    // B goes with its superclass A.
    EXPECT_EQ(Class("B"), nullptr);
}

// Code in a default runs while its class is half built. It must not be able to pull away the
// superclass or clear the engine, and the definition around it still goes through.
TEST_F(LanguageTest, DefaultsRunInsideTheDefinition)
{
    Transcript("(defclass A (is-a USER))");
    // A is held as the superclass of the class being defined, so the undefclass inside the default
    // is refused, yet B is created.
    EXPECT_EQ(Transcript("(defclass B (is-a A) (slot x (default (progn (undefclass A) 1))))"),
              "[PRNTUTIL4] Unable to delete defclass A.\n");
    EXPECT_EQ(Transcript("(class-superclasses B)"), "(A)\n");
    // The hold lasts only as long as the definition.
    EXPECT_EQ(Class("A")->busyCount, 0u);
    EXPECT_EQ(Transcript("(defclass C (is-a A) (slot x (default (progn (clear) 1))))"),
              "[CONSTRCT1] Some constructs are still in use. Clear cannot continue.\n");
    EXPECT_NE(Class("C"), nullptr);
    // A construct defined by a default keeps its text, and so does the class.
    EXPECT_EQ(Transcript("(defclass D (is-a USER) (slot x (default (progn (build \"(defclass Z (is-a USER))\") 1))) (slot y))"),
              "");
    // Z was built in the middle of parsing D, so each text must come out whole and unmixed with
    // the other.
    EXPECT_EQ(Transcript("(ppdefclass Z)"), "(defclass MAIN::Z\n   (is-a USER))\n");
    EXPECT_EQ(Transcript("(ppdefclass D)"),
              "(defclass MAIN::D\n   (is-a USER)\n   (slot x\n      (default (progn\n"
              "         (build \"(defclass Z (is-a USER))\")\n         1)))\n   (slot y))\n");
    // The clear refused inside a default works from the top level, which shows that nothing was
    // left marked as in use.
    EXPECT_EQ(Transcript("(clear)"), "");
    EXPECT_EQ(Class("A"), nullptr);
}

// Visibility follows export and import: A is exported by MAIN and imported by M1, H is not
// exported, and M2 imports nothing.
TEST_F(LanguageTest, ScopeMapsFollowTheImports)
{
    Transcript("(defmodule MAIN (export defclass A))");
    Transcript("(defclass A (is-a USER))");
    Transcript("(defclass H (is-a USER))");
    Transcript("(defmodule M1 (import MAIN defclass A))");
    Transcript("(defmodule M2)");
    struct defmodule *main = LookupDefmodule("MAIN");
    struct defmodule *m1 = LookupDefmodule("M1");
    struct defmodule *m2 = LookupDefmodule("M2");
    // Names the module outright, because the last defmodule has made M2 the current one.
    DEFCLASS *a = LookupDefclassOfModule(main, "A");
    DEFCLASS *h = LookupDefclassOfModule(main, "H");
    EXPECT_TRUE(DefclassVisibleInModule(a, main) && DefclassVisibleInModule(a, m1));
    EXPECT_FALSE(DefclassVisibleInModule(a, m2));
    EXPECT_TRUE(DefclassVisibleInModule(h, main));
    EXPECT_FALSE(DefclassVisibleInModule(h, m1));
    DEFCLASS *object = LookupDefclassOfModule(main, "OBJECT");
    // The system classes need no import to be visible.
    EXPECT_TRUE(DefclassVisibleInModule(object, m1) && DefclassVisibleInModule(object, m2));
    // From any module the system classes are found by their plain names.
    EXPECT_EQ(LookupDefclassInCurrentModule("OBJECT"), object);
    EXPECT_EQ(LookupDefclass("MAIN::OBJECT"), object);
    // The module part counts even for a system class: an unknown module gives null instead of
    // falling back to the plain name.
    EXPECT_EQ(LookupDefclass("NOSUCH::OBJECT"), nullptr);
    // From M2 the plain name A is out of scope, while the qualified name still finds the class.
    EXPECT_EQ(LookupDefclassInCurrentModule("A"), nullptr);
    EXPECT_EQ(LookupDefclassInCurrentModule("MAIN::A"), a);
    // None of the look-ups may leave another module current.
    EXPECT_EQ(QueryCurrentModule(), m2);
}

// Two different names in one bucket test that a group of handlers is found by name, not merely by
// bucket.
TEST_F(LanguageTest, HandlersAreOrderedByNameBucketNewestFirst)
{
    Transcript("(defclass A (is-a USER))");
    DEFCLASS *a = Class("A");
    // A class without handlers gives -1 and not a position.
    EXPECT_EQ(FindHandlerNamePosition(a, InternSymbol("foo")), -1);
    auto [first, second] = NamesSharingABucket();
    AddHandler(a, first.c_str(), MPRIMARY);
    AddHandler(a, "zz-other", MAFTER);
    AddHandler(a, second.c_str(), MPRIMARY);
    AddHandler(a, first.c_str(), MBEFORE);
    HANDLER *around = AddHandler(a, first.c_str(), MAROUND);
    // The second name of a bucket stands after the first name's group; a
    // newer handler of a name stands before the older ones.
    std::string order = HandlerOrder(a);
    // Only this run is compared, because the place of zz-other depends on the bucket it falls
    // into.
    EXPECT_NE(order.find(first + "/around " + first + "/before " + first + "/primary " + second + "/primary"),
              std::string::npos)
        << order;
    EXPECT_EQ(FindHandlerByType(a, InternSymbol(first.c_str()), MAROUND), around);
    EXPECT_EQ(FindHandlerByType(a, InternSymbol(second.c_str()), MPRIMARY)->messageName,
              InternSymbol(second.c_str()));
    EXPECT_EQ(FindHandlerByType(a, InternSymbol(second.c_str()), MAFTER), nullptr);
    // Indexes count from 1 in order of insertion: before was added fourth. That leaves 0 free to
    // mean no such handler.
    EXPECT_EQ(FindHandlerIndex(a, first.c_str(), "before"), 4u);
    EXPECT_EQ(FindHandlerIndex(a, first.c_str(), "sideways"), 0u);
    EXPECT_EQ(TextOf("werror"), "[MSGFUN7] Unrecognized message-handler type in handler-lookup.\n");

    // Removing one keeps the others' order in both arrays.
    a->handlerArray[1].deletionMark = 1;
    // The marked handler is zz-other, the second one added. Those behind it move up a place, so
    // around ends at position 3 of the array.
    RemoveMarkedHandlers(a);
    EXPECT_EQ(a->handlerCount, 4u);
    EXPECT_EQ(HandlerName(a, 1), first);
    EXPECT_EQ(HandlerName(a, 2), second);
    EXPECT_EQ(HandlerOrder(a).find("zz-other"), std::string::npos);
    EXPECT_EQ(FindHandlerByType(a, InternSymbol(first.c_str()), MAROUND), &a->handlerArray[3]);
    // Index 0 stands for all the handlers, and with the last one gone both arrays are released and
    // null.
    EXPECT_EQ(DeleteHandlerByIndex(a, 0), 1);
    EXPECT_EQ(a->handlerCount, 0u);
    EXPECT_EQ(a->handlerArray, nullptr);
    EXPECT_EQ(a->handlerOrder, nullptr);
}

// In DeleteHandlersOfClass a type of -1 means any type, and the last argument says whether a
// missing handler is reported. Refusals over system or busy handlers are reported in either case.
TEST_F(LanguageTest, HandlerDeletionByNameAndType)
{
    Transcript("(defclass A (is-a USER))");
    DEFCLASS *a = Class("A");
    SYMBOL_HN *every = InternSymbol("*");
    // On a class with no handlers at all the last argument also changes the result: 0 with a
    // message when it is 1, a silent 1 when it is 0.
    EXPECT_EQ(DeleteHandlersOfClass(a, InternSymbol("foo"), -1, 1), 0);
    EXPECT_EQ(TextOf("werror"), "[MSGFUN8] Unable to delete message-handler(s) from class A.\n");
    EXPECT_EQ(DeleteHandlersOfClass(a, InternSymbol("foo"), -1, 0), 1);

    AddHandler(a, "foo", MPRIMARY);
    AddHandler(a, "foo", MAFTER);
    // The flag is set through the returned pointer at once, before the next insertion changes the
    // array.
    AddHandler(a, "bar", MPRIMARY)->systemHandler = 1;
    AddHandler(a, "baz", MBEFORE);
    Writes().clear();
    // A missing name of any type is no failure; of one type it is.
    EXPECT_EQ(DeleteHandlersOfClass(a, InternSymbol("nosuch"), -1, 1), 1);
    EXPECT_EQ(DeleteHandlersOfClass(a, InternSymbol("nosuch"), MPRIMARY, 1), 0);
    EXPECT_EQ(DeleteHandlersOfClass(a, InternSymbol("nosuch"), MPRIMARY, 0), 0);
    // Two calls failed but there is one message, from the call that asked for a report.
    EXPECT_EQ(TextOf("werror"), "[MSGFUN8] Unable to delete message-handler(s) from class A.\n");
    Writes().clear();
    EXPECT_EQ(DeleteHandlersOfClass(a, InternSymbol("bar"), -1, 0), 0);
    EXPECT_EQ(TextOf("werror"), "[MSGPSR3] System message-handlers may not be modified.\n");
    // One busy handler, foo's primary, stops the whole deletion: all four handlers are still there
    // afterwards.
    a->handlerArray[0].busyCount = 1;
    Writes().clear();
    EXPECT_EQ(DeleteHandlersOfClass(a, every, -1, 0), 0);
    EXPECT_EQ(TextOf("werror"), "[MSGFUN8] Unable to delete message-handler(s) from class A.\n");
    EXPECT_EQ(a->handlerCount, 4u);
    a->handlerArray[0].busyCount = 0;
    EXPECT_EQ(DeleteHandlersOfClass(a, InternSymbol("foo"), MAFTER, 1), 1);
    EXPECT_EQ(HandlerOrder(a).find("foo/after"), std::string::npos);
    // "*" of any type leaves the system handler and says nothing of it.
    Writes().clear();
    // A null name and a null type stand for every handler.
    EXPECT_EQ(DeleteHandlers(a, nullptr, nullptr), 1);
    EXPECT_EQ(TextOf("werror"), "");
    EXPECT_EQ(HandlerOrder(a), "bar/primary");
    EXPECT_EQ(DeleteHandlers(a, nullptr, "sideways"), 0);
    // An index has a meaning only within one class, so without a class the call fails with a
    // message of its own.
    EXPECT_EQ(DeleteHandlerByIndex(nullptr, 1), 0);
    EXPECT_EQ(TextOf("werror"),
              "[MSGFUN7] Unrecognized message-handler type in undefmessage-handler.\n"
              "[MSGCOM1] A message-handler index for deletion needs its class.\n");
}

// Separates the functions that look at a class's own handlers from those that take in the
// inherited ones.
TEST_F(LanguageTest, ClassFunctionsShowTheHandlers)
{
    Transcript("(defclass A (is-a USER))");
    Transcript("(defclass B (is-a A))");
    AddHandler(Class("A"), "foo", MAROUND);
    AddHandler(Class("A"), "foo", MPRIMARY);
    AddHandler(Class("B"), "bar", MAFTER);
    // Without a type the question is about a primary handler. The answer for B is FALSE although
    // it inherits foo, since only its own handlers count.
    EXPECT_EQ(Transcript("(message-handler-existp A foo)"), "TRUE\n");
    EXPECT_EQ(Transcript("(message-handler-existp A foo after)"), "FALSE\n");
    EXPECT_EQ(Transcript("(message-handler-existp B foo)"), "FALSE\n");
    EXPECT_EQ(Transcript("(get-defmessage-handler-list B)"), "(B bar after)\n");
    const std::string user = "USER init primary USER delete primary USER print primary "
                             "USER direct-modify primary USER message-modify primary "
                             "USER direct-duplicate primary USER message-duplicate primary ";
    // With inherit the list starts at the farthest superclass and ends with the class's own
    // handlers.
    EXPECT_EQ(Transcript("(get-defmessage-handler-list B inherit)"),
              "(" + user + "A foo around A foo primary B bar after)\n");
    // Without a class the handlers of all classes are listed; here that is the same set, as every
    // handler belongs to B or to a class above it.
    EXPECT_EQ(Transcript("(get-defmessage-handler-list)"),
              "(" + user + "A foo around A foo primary B bar after)\n");
    std::string description = Transcript("(describe-class B)");
    EXPECT_NE(description.find("Direct Subclasses:\n"
                               "--------------------------------------------------------------------------------\n"
                               "Recognized message-handlers:\n"
                               "init primary in class USER\n"
                               "delete primary in class USER\n"
                               "print primary in class USER\n"
                               "direct-modify primary in class USER\n"
                               "message-modify primary in class USER\n"
                               "direct-duplicate primary in class USER\n"
                               "message-duplicate primary in class USER\n"
                               "foo around in class A\n"
                               "foo primary in class A\n"
                               "bar after in class B\n"
                               "********************************************************************************\n"),
              std::string::npos)
        << description;
    // A class that only inherits handlers shows them too; OBJECT has none.
    EXPECT_NE(Transcript("(describe-class INITIAL-OBJECT)").find("init primary in class USER"),
              std::string::npos);
    EXPECT_EQ(Transcript("(describe-class OBJECT)").find("Recognized"), std::string::npos);
    // Deleting a class frees its handlers with it.
    Transcript("(undefclass A)");
    EXPECT_EQ(Class("B"), nullptr);
}

// Checks that a save writes a class before its handlers, so that loading the file finds the class
// already defined.
TEST_F(LanguageTest, SaveWritesEachClassWithItsHandlers)
{
    Transcript("(defclass A (is-a USER))");
    AddHandler(Class("A"), "foo", MPRIMARY, "(defmessage-handler MAIN::A foo ()\n   1)\n");
    // This handler has no pretty form, so the save has no text to write and leaves it out.
    AddHandler(Class("A"), "get-x", MPRIMARY);
    AddHandler(Class("A"), "bar", MAFTER, "(defmessage-handler MAIN::A bar after ()\n   2)\n");
    // A system class is not saved itself, but a handler added to it is.
    AddHandler(Class("NUMBER"), "twice", MPRIMARY, "(defmessage-handler NUMBER twice ()\n   3)\n");
    const char *file = "classes_test_save.txt";
    ASSERT_EQ(SaveConstructsToFile(file), 1);
    FILE *saved = std::fopen(file, "r");
    ASSERT_NE(saved, nullptr);
    std::string text;
    // The character is kept in an int so that EOF stays different from every byte value.
    for (int c = std::fgetc(saved); c != EOF; c = std::fgetc(saved)) text += (char)c;
    std::fclose(saved);
    // The file is removed before the comparison, so a mismatch leaves nothing behind.
    std::remove(file);
    // The handlers of A come in the order they were added, foo before bar.
    EXPECT_EQ(text, "(defmessage-handler NUMBER twice ()\n   3)\n\n"
                    "(defclass MAIN::A\n   (is-a USER))\n\n"
                    "(defmessage-handler MAIN::A foo ()\n   1)\n\n"
                    "(defmessage-handler MAIN::A bar after ()\n   2)\n\n");
}
