// Lists, string lists and hash tables.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "kvlist.h"

namespace {

// A library object that notes its own deletion.
class Tracked : public kvRootObject {
 public:
  // The counter stays the test's own and must outlive the object, because the destructor writes
  // through this pointer.
  explicit Tracked(int* deletions) : deletions_(deletions) {}
  ~Tracked() override { ++*deletions_; }

 private:
  int* deletions_;
};

// Follows the successor links from the head. Each payload must point to an int that is still
// alive, since the list holds addresses and not values.
std::vector<int> Values(const kvList& list) {
  std::vector<int> out;
  for (kvNode* n = list.Head(); n; n = n->Successor()) out.push_back(*static_cast<int*>(n->Payload()));
  return out;
}

// Follows the predecessor links from the tail. A wrong back link would go unnoticed by Values, so
// the tests compare both directions after a change.
std::vector<int> ValuesBackwards(const kvList& list) {
  std::vector<int> out;
  for (kvNode* n = list.Tail(); n; n = n->Predecessor()) out.push_back(*static_cast<int*>(n->Payload()));
  return out;
}

TEST(List, AppendInsertAndDeleteKeepTheLinksRight) {
  int a = 1, b = 2, c = 3, d = 4;
  kvList list;
  kvNode* first = list.Append(&a);
  EXPECT_EQ(list.Head(), first);
  EXPECT_EQ(list.Tail(), first);
  list.Append(&b);
  kvNode* third = list.Append(&c);
  // Insert without a position puts the object at the head, so 4 comes before 1, 2 and 3.
  list.Insert(&d);
  EXPECT_EQ(Values(list), (std::vector<int>{4, 1, 2, 3}));
  EXPECT_EQ(ValuesBackwards(list), (std::vector<int>{3, 2, 1, 4}));
  EXPECT_EQ(list.Number(), 4);

  EXPECT_EQ(list.RemoveObject(&b), 1);  // the middle
  EXPECT_EQ(Values(list), (std::vector<int>{4, 1, 3}));
  EXPECT_EQ(ValuesBackwards(list), (std::vector<int>{3, 1, 4}));
  EXPECT_EQ(list.DeleteNode(list.Head()), 1);  // the head
  EXPECT_EQ(Values(list), (std::vector<int>{1, 3}));
  // The node that Append returned stays valid while other nodes are removed, so it can still be
  // used here, after the middle and the head have gone.
  EXPECT_EQ(list.DeleteNode(third), 1);  // the tail
  EXPECT_EQ(ValuesBackwards(list), (std::vector<int>{1}));
  EXPECT_EQ(list.DeleteNode(list.Head()), 1);  // the only one
  EXPECT_EQ(list.Head(), nullptr);
  EXPECT_EQ(list.Tail(), nullptr);
  EXPECT_EQ(list.Number(), 0);
  // An object that is not in the list and a null node are both answered with 0 and leave the empty
  // list as it is.
  EXPECT_EQ(list.RemoveObject(&a), 0);
  EXPECT_EQ(list.DeleteNode(nullptr), 0);
}

TEST(List, ConstructorsFromObjectsAppendThemInOrder) {
  int a = 1, b = 2, c = 3;
  void* objects[] = {&a, &b, &c};
  // The count ends the reading after two objects: c is left out, and the array needs no closing
  // null.
  kvList counted(2, objects);
  EXPECT_EQ(Values(counted), (std::vector<int>{1, 2}));
  EXPECT_EQ(counted.kindId, kvKIND_LIST);
  kvList nullEnded{&c, &a, nullptr, &b};  // the null ends the list
  EXPECT_EQ(Values(nullEnded), (std::vector<int>{3, 1}));
  EXPECT_EQ(ValuesBackwards(nullEnded), (std::vector<int>{1, 3}));
}

TEST(List, InsertBeforeAPosition) {
  int a = 1, b = 2, c = 3;
  kvList list;
  kvNode* nb = list.Append(&b);
  list.InsertBefore(&a, nb);
  // Both objects go directly before the same node, so the later one lands between: inserting 1 and
  // then 3 before 2 gives 1, 3, 2. The first of them also has to become the new head.
  list.InsertBefore(&c, nb);
  EXPECT_EQ(Values(list), (std::vector<int>{1, 3, 2}));
  EXPECT_EQ(ValuesBackwards(list), (std::vector<int>{2, 3, 1}));
}

TEST(List, NodeAtCountsFromZero) {
  int a = 1, b = 2;
  kvList empty;
  EXPECT_EQ(empty.NodeAt(0), nullptr);
  kvList list;
  list.Append(&a);
  list.Append(&b);
  EXPECT_EQ(*static_cast<int*>(list.NodeAt(1)->Payload()), 2);
  EXPECT_EQ(list.NodeAt(2), nullptr);
  EXPECT_EQ(list.NodeAt(-1), nullptr);
}

TEST(List, KeysAreFoundFromTheHead) {
  int a = 1, b = 2, c = 3;
  kvList byNumber(kvKEY_INTEGER);
  byNumber.AppendWithKey(7, &a);
  byNumber.AppendWithKey(-7, &b);
  byNumber.AppendWithKey(7, &c);
  // Equal keys may stand side by side, and the search stops at the first: a is found and c stays
  // hidden behind it. The sign counts, so 7 and -7 are two keys, unlike in the hash table's plain
  // Store and Fetch.
  EXPECT_EQ(byNumber.FindKey(7)->Payload(), &a);
  EXPECT_EQ(byNumber.FindKey(-7)->Payload(), &b);
  EXPECT_EQ(byNumber.FindKey(8), nullptr);

  kvList byName(kvKEY_STRING);
  std::string key = "Beta";
  byName.AppendWithName("alpha", &a);
  byName.AppendWithName(key.c_str(), &b);
  key[0] = 'X';  // the list keeps its own copy
  EXPECT_EQ(byName.FindStringKey("Beta")->Payload(), &b);
  EXPECT_EQ(byName.FindStringKey("beta"), nullptr);
  // The search by object compares payload addresses and gives back the node; it works in a keyed
  // list too.
  EXPECT_EQ(byName.FindObject(&a), byName.Head());
}

TEST(List, DeleteContentsDecidesWhetherPayloadsDie) {
  int deletions = 0;
  {
    kvList keeps;
    // Declared after the list and therefore destroyed before it. The list then still holds the
    // address of a dead object, and its destructor may free the node but must not touch the
    // payload.
    Tracked kept(&deletions);
    keeps.Append(&kept);
    keeps.Clear();
    EXPECT_EQ(keeps.Number(), 0);
    EXPECT_EQ(keeps.Head(), nullptr);
    keeps.Append(&kept);
  }
  EXPECT_EQ(deletions, 1);  // only the local's own end

  deletions = 0;
  {
    kvList owns;
    owns.DeleteContents(true);
    owns.Append(new Tracked(&deletions));
    owns.Append(new Tracked(&deletions));
    // Deleting one node takes its payload along at once. Two of the three objects then remain for
    // the list's destructor, which brings the count from 1 to 3.
    owns.DeleteNode(owns.Head());
    EXPECT_EQ(deletions, 1);
    owns.Append(new Tracked(&deletions));
  }
  EXPECT_EQ(deletions, 3);
}

// An object that takes itself out of the list that deletes it.
class SelfRemoving : public kvRootObject {
 public:
  explicit SelfRemoving(kvList* list) : list_(list) {}
  // This call re-enters the list while it is still busy with the node of this very object. The
  // list must not find that node a second time, or it would be freed twice.
  ~SelfRemoving() override { list_->RemoveObject(this); }

 private:
  kvList* list_;
};

TEST(List, APayloadThatRemovesItselfWhileItsNodeGoes) {
  kvList* list = new kvList();
  list->DeleteContents(true);
  list->Append(new SelfRemoving(list));
  list->Append(new SelfRemoving(list));
  list->DeleteNode(list->Head());
  // Exactly one entry has gone: the removal from inside the destructor must not be counted as
  // well, nor take the neighbour.
  EXPECT_EQ(list->Number(), 1);
  delete list;  // the sanitizer build catches a double delete here
}

TEST(StringList, OwnsCopiesAndSortsByByte) {
  kvStringList list{"pear", "Zebra", "apple", "Apple", nullptr, "ignored"};
  EXPECT_EQ(list.Number(), 4);
  EXPECT_TRUE(list.Member("pear"));
  EXPECT_FALSE(list.Member("ignored"));
  list.AddString("banana");
  list.SortStrings();
  // With false the array holds the list's own strings, so the array alone is freed below. The
  // sorted copies are made before that.
  char** strings = list.ListToArray(false);
  std::vector<std::string> sorted(strings, strings + list.Number());
  delete[] strings;
  // Capitals come before small letters by byte value: 'A' is 65, 'Z' 90 and 'a' 97, which puts
  // Zebra ahead of apple.
  EXPECT_EQ(sorted, (std::vector<std::string>{"Apple", "Zebra", "apple", "banana", "pear"}));

  EXPECT_EQ(list.DeleteString("Zebra"), 1);
  EXPECT_EQ(list.DeleteString("Zebra"), 0);
  // With true the caller gets copies and owns them: every string has to be freed as well as the
  // array.
  char** copies = list.ListToArray(true);
  EXPECT_NE(copies[0], static_cast<char*>(list.Head()->Payload()));
  EXPECT_STREQ(copies[0], "Apple");
  for (int i = 0; i < list.Number(); i++) delete[] copies[i];
  delete[] copies;

  // A null text is kept as a null entry, which sorts first.
  list.AddString(nullptr);
  list.SortStrings();
  EXPECT_EQ(list.Head()->Payload(), nullptr);
  EXPECT_STREQ(static_cast<char*>(list.NodeAt(1)->Payload()), "Apple");
  // Asking for null answers false even though a null entry is in the list at this point.
  EXPECT_FALSE(list.Member(nullptr));
}

TEST(HashTable, IntegerKeysByMagnitude) {
  int a = 1, b = 2, c = 3;
  kvHashTable table(kvKEY_INTEGER, 1000);
  table.Store(-5, &a);
  EXPECT_EQ(table.Fetch(5), &a);
  EXPECT_EQ(table.Fetch(-5), &a);
  table.Store(5, &b);  // a second store under the same key goes behind the first
  EXPECT_EQ(table.Fetch(5), &a);
  // Withdraw takes the entry out and returns its payload, which uncovers the later one stored
  // under the same key.
  EXPECT_EQ(table.Withdraw(5), &a);
  EXPECT_EQ(table.Fetch(5), &b);
  EXPECT_EQ(table.Fetch(1005), nullptr);  // same bucket, other key

  // The most negative id has a magnitude beyond int32_t and still lands in
  // a bucket of the table.
  table.Store(INT_MIN, &c);
  EXPECT_EQ(table.Fetch(INT_MIN), &c);
  // INT_MAX is one less than the magnitude of INT_MIN, 2147483647 against 2147483648, so a
  // magnitude cut down to fit int32_t would wrongly match here.
  EXPECT_EQ(table.Fetch(INT_MAX), nullptr);
  EXPECT_EQ(table.Withdraw(INT_MIN), &c);
  EXPECT_EQ(table.Fetch(INT_MIN), nullptr);
}

TEST(HashTable, StringKeysHashToTheirCharacterSum) {
  int a = 1, b = 2;
  EXPECT_EQ(kvHashTable::MakeKey("ab"), 'a' + 'b');
  // Each \xff is -1 as a signed char; the sum -2 becomes 2, which keeps the bucket number from
  // going negative.
  EXPECT_EQ(kvHashTable::MakeKey("\xff\xff"), 2);  // signed bytes, made non-negative
  kvHashTable table(kvKEY_STRING, 10);
  table.Store("ab", &a);
  // Both sums are 195, which is bucket 5 of 10, so only the comparison of the strings tells the
  // two entries apart.
  table.Store("ba", &b);  // same sum, same bucket
  EXPECT_EQ(table.Fetch("ab"), &a);
  EXPECT_EQ(table.Fetch("ba"), &b);
  EXPECT_EQ(table.Withdraw("ab"), &a);
  EXPECT_EQ(table.Fetch("ab"), nullptr);
}

TEST(HashTable, AGivenHashChoosesTheBucketAndTheKeyIsComparedAsGiven) {
  int a = 1, b = 2, c = 3;
  kvHashTable table(kvKEY_INTEGER, 10);
  // The first argument chooses the bucket by its magnitude, 13 % 10 = 3, while the key -5 is kept
  // with its sign. That is why 5 does not find it below.
  table.Store(-13, -5, &a);
  EXPECT_EQ(table.Fetch(13, -5), &a);  // bucket 3 either way
  EXPECT_EQ(table.Fetch(-13, 5), nullptr);
  EXPECT_EQ(table.Fetch(-5), nullptr);  // the key's own bucket is another one
  table.Store(3, -1, &b);
  table.Store(3, 70000, &c);
  // The cast leaves 70000 - 65536 = 4464, which matches nothing in bucket 3; the entry stored
  // under 70000 must survive the attempt.
  EXPECT_EQ(table.Withdraw(3, static_cast<int16_t>(70000)), nullptr);  // a 16-bit key: 4464
  EXPECT_EQ(table.Withdraw(-3, int16_t{-1}), &b);  // sign-extended
  EXPECT_EQ(table.Withdraw(3, int16_t{-5}), &a);
  EXPECT_EQ(table.Fetch(3, 70000), &c);

  kvHashTable named(kvKEY_STRING, 10);
  named.Store(-21, "x", &a);
  // Stored with -21 and fetched with 1: the magnitudes 21 and 1 both give bucket 1.
  EXPECT_EQ(named.Fetch(1, "x"), &a);
  EXPECT_EQ(named.Fetch("x"), nullptr);  // "x" hashes to 120: bucket 0
  EXPECT_EQ(named.Withdraw(21, "x"), &a);
  EXPECT_EQ(named.Fetch(21, "x"), nullptr);
}

TEST(HashTable, DeleteContentsAndClearReachEveryBucketAndAnswerTheSize) {
  int deletions = 0;
  kvHashTable table(kvKEY_INTEGER, 7);
  // The keys 1 and 8 share bucket 1 of 7, so Clear has to go through a bucket with two entries.
  // The answers below are the table size, 7, and not the number of objects deleted, 3.
  for (int key : {1, 2, 8}) table.Store(key, new Tracked(&deletions));
  EXPECT_EQ(table.DeleteContents(true), 7);
  EXPECT_EQ(table.Clear(), 7);
  EXPECT_EQ(deletions, 3);
  EXPECT_EQ(table.Fetch(1), nullptr);
  EXPECT_EQ(table.Fetch(8), nullptr);
  int kept = 4;
  table.DeleteContents(false);
  table.Store(1, &kept);  // an existing bucket, now without delete-contents
  // The payload is an int on the stack, so a bucket that still deleted its contents would destroy
  // something that is no library object.
  EXPECT_EQ(table.Clear(), 7);
}

TEST(HashTable, IterationVisitsEveryEntryOnce) {
  kvHashTable empty(kvKEY_INTEGER, 7);
  empty.BeginFind();
  EXPECT_EQ(empty.Next(), nullptr);
  // A bucket of -1 with no node is the cursor's resting state, which Next also restores when it
  // runs out of entries.
  EXPECT_EQ(empty.currentBucket, -1);
  EXPECT_EQ(empty.currentNode, nullptr);

  int values[5] = {0, 1, 2, 3, 4};
  kvHashTable table(kvKEY_INTEGER, 3);
  for (int i = 0; i < 5; i++) table.Store(i * 2, &values[i]);  // buckets 0, 2, 1, 0, 2
  std::vector<int> seen;
  table.BeginFind();
  while (kvNode* n = table.Next()) seen.push_back(*static_cast<int*>(n->Payload()));
  // Bucket 0 gives 0 and 3, bucket 1 gives 2, and bucket 2 gives 1 and 4. Code that uses a table
  // must not expect the order of storing.
  EXPECT_EQ(seen, (std::vector<int>{0, 3, 2, 1, 4}));  // bucket by bucket, in store order
  kvNode* again = table.Next();  // the end reset the cursor: it starts over
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(*static_cast<int*>(again->Payload()), 0);
}

TEST(ListDeathTest, AKeylessNodeInAStringSearchEndsTheProgram) {
  int a = 1;
  kvList list(kvKEY_STRING);
  // Append gives the node no string key; AppendWithName is the call that does. The search below
  // runs in a child process, so the fatal error leaves this one going.
  list.Append(&a);
  EXPECT_DEATH(list.FindStringKey("x"),
               "Kovalt Fatal Error: kvList: string key not present, probably did not Append correctly!");
}

}  // namespace
