// Colours, the colour database and the global colour list.
#include <gtest/gtest.h>

#include <memory>

#include "kvcolour.h"

namespace {

// The global colour list and a filled database, as library start-up makes
// them, and their deletion in clean-up order.
class Colours : public ::testing::Test {
 protected:
  void SetUp() override {
    // The list has to exist before the database is filled, because a colour made while there is no
    // list stays out of it, as the last test here shows.
    kvGlobalColourList = new kvColourList();
    kvGlobalColourDatabase = new kvColourDatabase();
    kvGlobalColourDatabase->Initialize();
  }
  void TearDown() override { CleanUp(); }
  // A test may call this halfway through and TearDown then runs it again. That works because both
  // pointers are set to null, and deleting null does nothing.
  void CleanUp() {
    delete kvGlobalColourDatabase;
    kvGlobalColourDatabase = nullptr;
    delete kvGlobalColourList;
    kvGlobalColourList = nullptr;
  }
};

TEST_F(Colours, TheDatabaseHoldsTheNamedColoursInOrder) {
  // The count and the two end entries pin the table: adding or dropping a name, or moving another
  // one to either end, fails here.
  EXPECT_EQ(kvGlobalColourDatabase->Number(), 70);
  EXPECT_STREQ(kvGlobalColourDatabase->Head()->StringKey(), "AQUAMARINE");
  EXPECT_STREQ(kvGlobalColourDatabase->Tail()->StringKey(), "YELLOW GREEN");
  struct Case {
    const char* name;
    int red, green, blue;
  } cases[] = {
      {"BLACK", 0, 0, 0},           {"CORAL", 255, 127, 0},         {"DARK GREY", 47, 47, 47},
      {"GREY", 128, 128, 128},      {"LIGHT GREY", 192, 192, 192},  {"MEDIUM GREY", 100, 100, 100},
      {"MEDIUM SEA GREEN", 66, 111, 66}, {"PINK", 188, 143, 234},   {"WHITE", 255, 255, 255},
      {"YELLOW GREEN", 153, 204, 50},
  };
  for (const Case& c : cases) {
    kvColour* colour = kvGlobalColourDatabase->LookupColour(c.name);
    // This asserts rather than expects, because the lines below go through the pointer.
    ASSERT_NE(colour, nullptr) << c.name;
    EXPECT_EQ(colour->Red(), c.red) << c.name;
    EXPECT_EQ(colour->Green(), c.green) << c.name;
    EXPECT_EQ(colour->Blue(), c.blue) << c.name;
    // Red sits in the low byte, then green, then blue. CORAL gives 255 + 127 * 256 + 0 = 32767.
    EXPECT_EQ(colour->PixelValue(), static_cast<uint32_t>(c.red + c.green * 256 + c.blue * 65536)) << c.name;
  }
  EXPECT_EQ(kvGlobalColourDatabase->LookupColour("red"), nullptr);  // names are upper case only
  EXPECT_EQ(kvGlobalColourDatabase->LookupColour("CHARTREUSE"), nullptr);
}

TEST_F(Colours, FindNameGivesTheFirstEqualEntry) {
  kvColour magenta(255, 0, 255);
  // The answer depends on the order of the database, so moving entries of equal value past each
  // other can change it.
  EXPECT_STREQ(kvGlobalColourDatabase->FindName(magenta), "LIGHT MAGENTA");
  kvColour grey(128, 128, 128);
  EXPECT_STREQ(kvGlobalColourDatabase->FindName(grey), "GREY");
  kvColour odd(1, 2, 3);
  EXPECT_EQ(kvGlobalColourDatabase->FindName(odd), nullptr);
}

TEST_F(Colours, ConstructionFromNamesAndComponents) {
  kvColour lower("red");
  // A name that is not found leaves a colour whose components read 0, the same as black. IsSet
  // tells the two apart.
  EXPECT_FALSE(lower.IsSet());
  EXPECT_EQ(lower.Red(), 0);
  EXPECT_EQ(lower.PixelValue(), 0u);
  kvColour upper("RED");
  EXPECT_TRUE(upper.IsSet());
  EXPECT_EQ(upper.PixelValue(), 255u);
  kvColour wide(300, 0, 0);  // only the low byte counts
  EXPECT_EQ(wide.Red(), 44);
  EXPECT_EQ(wide.PixelValue(), 44u);
  kvColour unset;
  EXPECT_FALSE(unset.IsSet());
  // Set cuts components to the low byte as the constructor does: 259 becomes 3, so the result is 1
  // + 512 + 196608 = 197121.
  EXPECT_EQ(unset.Set(1, 2, 259), 1u + 2u * 256u + 3u * 65536u);
  EXPECT_TRUE(unset.IsSet());
  uint8_t r, g, b;
  unset.Get(&r, &g, &b);
  EXPECT_EQ(r + g + b, 6);
  EXPECT_EQ(unset.kindId, 46);
}

TEST_F(Colours, EveryColourIsInTheGlobalListWhileItExists) {
  // Comparing with an earlier count leaves out whatever the list already held when the test began.
  int32_t before = kvGlobalColourList->Number();
  auto* made = new kvColour(1, 2, 3);
  kvColour local("BLUE");
  kvColour copied(local);
  EXPECT_EQ(kvGlobalColourList->Number(), before + 3);
  EXPECT_NE(kvGlobalColourList->FindObject(&copied), nullptr);
  copied = *made;  // assignment copies the value; the copy stays itself in the list
  EXPECT_EQ(copied.PixelValue(), made->PixelValue());
  EXPECT_NE(kvGlobalColourList->FindObject(&copied), nullptr);
  delete made;
  EXPECT_EQ(kvGlobalColourList->Number(), before + 2);
  EXPECT_EQ(kvGlobalColourList->FindObject(made), nullptr);
}

// A holder with colours inside it, as device contexts have.
struct Holder {
  kvColour foreground{"BLACK"};
  kvColour background{"WHITE"};
};

TEST(ColourCleanUp, DeletesLeftOverColoursOnceAndLeavesEmbeddedOnes) {
  // The baseline is taken before the list and database exist, so reaching it again at the end
  // shows that both are gone, along with the left-over colour and the holder's two.
  int32_t baseline = kvRootObject::LiveCount();
  kvGlobalColourList = new kvColourList();
  kvGlobalColourDatabase = new kvColourDatabase();
  kvGlobalColourDatabase->Initialize();
  auto holder = std::make_unique<Holder>();
  new kvColour(9, 9, 9);  // left over: clean-up deletes it
  delete kvGlobalColourDatabase;
  kvGlobalColourDatabase = nullptr;
  // The list must tell colours made with new from those inside another object. Deleting a member
  // of the holder would free memory that was never allocated by itself, and the holder would
  // destroy it a second time.
  delete kvGlobalColourList;
  kvGlobalColourList = nullptr;
  // The holder's colours are still whole and go with the holder.
  EXPECT_EQ(holder->foreground.Red(), 0);
  EXPECT_EQ(holder->background.Blue(), 255);
  // These two colours are destroyed when the list pointer is already null, so their destruction
  // has to work without a list.
  holder.reset();
  EXPECT_EQ(kvRootObject::LiveCount(), baseline);
}

TEST_F(Colours, ColoursMadeBeforeOrAfterTheListStayOutOfIt) {
  // The fixture has already made a list, so it is removed first to let the next colour be made
  // without one.
  CleanUp();
  kvColour before(1, 1, 1);
  kvGlobalColourList = new kvColourList();
  kvColour during(2, 2, 2);
  EXPECT_EQ(kvGlobalColourList->Number(), 1);
  delete kvGlobalColourList;
  kvGlobalColourList = nullptr;
  EXPECT_EQ(during.Red(), 2);  // not deleted: it was not made with new
}

}  // namespace
