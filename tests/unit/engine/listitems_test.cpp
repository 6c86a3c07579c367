// listitems_test.cpp: the generic module-item listing: headings and
// indentation for every module, a single module bare, filters, the total
// and a halt in the middle.
#include <cstring>
#include <string>

#include "language_fixture.h"

using enginetest::LanguageTest;
using enginetest::RunCommand;
using enginetest::TextOf;

namespace {

// Fake items: MAIN holds "a" and "b", module A holds "c"; an item is a
// pointer into these arrays, and the walk follows the current module.
const char *MainItems[] = {"a", "b", nullptr};
const char *ModuleAItems[] = {"c", nullptr};
int ItemsVisited = 0;

const char **ItemsOfCurrentModule()
{
    return std::strcmp(NameOfDefmodule(QueryCurrentModule()), "MAIN") == 0 ? MainItems
                                                                           : ModuleAItems;
}

void *NextItem(void *item)
{
    ItemsVisited++;
    const char **next = (item == nullptr) ? ItemsOfCurrentModule() : (const char **)item + 1;
    return (*next == nullptr) ? nullptr : (void *)next;
}

const char *ItemName(void *item) { return *(const char **)item; }

void PrintItem(const char *logicalName, void *item)
{
    WriteToLogicalName(logicalName, "<");
    WriteToLogicalName(logicalName, *(const char **)item);
    WriteToLogicalName(logicalName, ">");
}

int NotB(void *item) { return std::strcmp(*(const char **)item, "b") != 0; }

int HaltAtB(void *item)
{
    if (std::strcmp(*(const char **)item, "b") == 0) SetHaltFlag(1);
    return 1;
}

} // namespace

TEST_F(LanguageTest, ListsEveryModuleUnderItsNameWithATotal)
{
    RunCommand("(defmodule A)");
    enginetest::Writes().clear();
    ListModuleItems("stdout", nullptr, "thing", "things", NextItem, ItemName, nullptr, nullptr);
    EXPECT_EQ(TextOf("stdout"), "MAIN:\n   a\n   b\nA:\n   c\nFor a total of 3 things.\n");
    EXPECT_STREQ(NameOfDefmodule(QueryCurrentModule()), "A");
}

TEST_F(LanguageTest, ListsOneModuleBareAndCountsFilteredItems)
{
    RunCommand("(defmodule A)");
    RunCommand("(set-current-module A)");
    enginetest::Writes().clear();
    ListModuleItems("stdout", LookupDefmodule("MAIN"), "thing", "things", NextItem, nullptr,
                    PrintItem, NotB);
    EXPECT_EQ(TextOf("stdout"), "<a>\nFor a total of 2 things.\n");
    EXPECT_STREQ(NameOfDefmodule(QueryCurrentModule()), "A");

    enginetest::Writes().clear();
    ListModuleItems("stdout", LookupDefmodule("A"), nullptr, nullptr, NextItem, ItemName, nullptr,
                    nullptr);
    EXPECT_EQ(TextOf("stdout"), "c\n");
}

TEST_F(LanguageTest, AHaltStopsTheListingWithoutATotal)
{
    RunCommand("(defmodule A)");
    enginetest::Writes().clear();
    ItemsVisited = 0;
    ListModuleItems("stdout", nullptr, "thing", "things", NextItem, ItemName, nullptr, HaltAtB);
    // The halt is seen before the next item, so A's heading is still written.
    EXPECT_EQ(TextOf("stdout"), "MAIN:\n   a\n   b\nA:\n");
    EXPECT_EQ(ItemsVisited, 4);
    EXPECT_STREQ(NameOfDefmodule(QueryCurrentModule()), "A");
    SetHaltFlag(0);
}
