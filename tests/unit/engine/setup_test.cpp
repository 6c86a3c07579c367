// setup_test.cpp: the engine comes up once, with its libraries registered in
// their fixed order (newest first in the registry).
#include <map>
#include <string>

#include "language_fixture.h"

using enginetest::LanguageTest;

TEST_F(LanguageTest, LibrariesAreRegisteredInStartUpOrder)
{
    std::map<std::string, int> age; // 0 for the newest registration
    int position = 0;
    for (struct FunctionDefinition *f = FunctionRegistryHead(); f != nullptr; f = f->next)
        age.emplace(ValueToString(f->callFunctionName), position++);
    // exit (routers) before system and time (miscellaneous functions), then the
    // predicates, then the basic arithmetic, then the constraint switches.
    const char *order[] = {"exit",  "system", "time", "create$", "not", "pointerp",
                           "+",     "max",    "get-dynamic-constraint-checking",
                           "set-static-constraint-checking"};
    for (size_t i = 1; i < sizeof order / sizeof order[0]; i++) {
        ASSERT_TRUE(age.count(order[i - 1]) && age.count(order[i])) << order[i];
        EXPECT_GT(age[order[i - 1]], age[order[i]]) << order[i - 1] << " before " << order[i];
    }
    EXPECT_EQ(EngineInitialized(), 1);
    EXPECT_NE(FunctionRecordOfAnd, nullptr);
    EXPECT_EQ(FunctionRecordOfNot, LookupFunction("not"));
}

TEST_F(LanguageTest, ASecondInitialisationChangesNothing)
{
    struct FunctionDefinition *head = FunctionRegistryHead();
    int64_t requests = MemoryRequestCount();
    InitializeEngine();
    EXPECT_EQ(FunctionRegistryHead(), head);
    EXPECT_EQ(MemoryRequestCount(), requests);
}

TEST_F(LanguageTest, ModuleItemKindsTakeTheirIndexesInSetUpOrder)
{
    // defrule (0) and deffacts (1) where they exist, then generic functions,
    // deffunctions, defglobals and deftemplates.
    auto index = [](const char *name) {
        struct moduleItemKind *kind = ModuleItemKindNamed(name);
        return kind == nullptr ? -1 : kind->index;
    };
    int first = (index("defrule") >= 0 ? 1 : 0) + (index("deffacts") >= 0 ? 1 : 0);
    EXPECT_EQ(index("defgeneric"), first);
    EXPECT_EQ(index("deffunction"), first + 1);
    EXPECT_EQ(index("defglobal"), first + 2);
    if (index("deftemplate") >= 0) {
        EXPECT_EQ(index("deftemplate"), first + 3);
    }
}
