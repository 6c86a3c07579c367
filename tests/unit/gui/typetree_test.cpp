// The type tree: kind names and the kind-of test over the library's kinds.
#include <gtest/gtest.h>

#include <cstring>

#include "kvtypetree.h"

namespace {

class TypeTree : public ::testing::Test {
 protected:
  void SetUp() override { RegisterLibraryKinds(); }
};

TEST_F(TypeTree, NamesOfKinds) {
  struct Case {
    int16_t kind;
    const char* name;
  } cases[] = {
      {0, "any"},       {1, "window"},      {2, "dialog box"},  {26, "memory device context"},
      {42, "font"},     {46, "colour"},     {63, "kvHelp instance"}, {71, "string list"},
      {80, "enhanced dialog"},
  };
  for (const Case& c : cases) {
    ASSERT_NE(TypeNameOf(c.kind), nullptr) << c.kind;
    EXPECT_STREQ(TypeNameOf(c.kind), c.name) << c.kind;
  }
  // Cursors, and ids the tree does not know, have no name.
  EXPECT_EQ(TypeNameOf(48), nullptr);
  EXPECT_EQ(TypeNameOf(19), nullptr);
  EXPECT_EQ(TypeNameOf(1000), nullptr);
}

TEST_F(TypeTree, KindOfTest) {
  struct Case {
    int16_t kind;
    int16_t ancestor;
    bool descends;
  } cases[] = {
      {17, 3, true},   // multi text -> text -> item
      {17, 9, true},   {3, 17, false},
      {80, 1, true},   // enhanced dialog -> dialog box -> panel -> window
      {80, 4, true},   {2, 80, false},
      {26, 5, true},   // memory device contexts descend from canvases,
      {26, 21, false},  // not from device contexts
      {22, 21, true},  {27, 20, true},  {27, 30, false},
      {71, 70, true},  {70, 71, false},
      {48, 48, true},  // a kind without a record descends from itself only
      {48, 0, false},  {1000, 1000, true}, {0, 0, true},
      {1, 0, true},    {0, 1, false},   {8, 7, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TypeDescendsFrom(c.kind, c.ancestor), c.descends) << c.kind << " from " << c.ancestor;
  }
}

TEST_F(TypeTree, EveryLibraryKindDescendsFromAny) {
  const int16_t kinds[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 20, 21, 22, 23, 24,
                           25, 26, 27, 29, 30, 40, 41, 42, 43, 44, 45, 46, 60, 61, 62, 63, 70, 71, 72, 73, 74, 80};
  for (int16_t kind : kinds) {
    EXPECT_NE(TypeNameOf(kind), nullptr) << kind;
    EXPECT_TRUE(TypeDescendsFrom(kind, 0)) << kind;
  }
}

TEST_F(TypeTree, ASecondRegistrationAddsNothing) {
  int32_t before = kvRootObject::LiveCount();
  RegisterLibraryKinds();
  EXPECT_EQ(kvRootObject::LiveCount(), before);
}

TEST(TypeTreeRecords, ARecordKeepsItsOwnCopyOfTheName) {
  kvTypeTree tree;
  char name[] = "gadget";
  RegisterKind(500, 1, name, tree);
  std::strcpy(name, "xxxxxx");
  auto* record = static_cast<kvTypeRecord*>(tree.Fetch(500));
  ASSERT_NE(record, nullptr);
  EXPECT_STREQ(record->name, "gadget");
  EXPECT_EQ(record->parent, 1);
  EXPECT_EQ(record->kindId, 0);
}

}  // namespace
