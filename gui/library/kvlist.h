// The library's containers: doubly linked lists with optional integer or
// string keys, lists of owned strings, and hash tables made of such lists.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "kvroot.h"

class kvList;

// Key types of a list: no keys, integer keys, string keys.
enum : int16_t { kvKEY_NONE = 0, kvKEY_INTEGER = 1, kvKEY_STRING = 2 };

// A list node: the payload, its neighbours, the owning list and the key.
// A node links itself in between its neighbours; the list operation that
// made it sets the list's head, tail and count.
class kvNode : public kvRootObject {
 public:
  kvNode(kvList* list, kvNode* previous, kvNode* next, void* payload);
  kvNode(kvList* list, kvNode* previous, kvNode* next, void* payload, int32_t key);
  kvNode(kvList* list, kvNode* previous, kvNode* next, void* payload, const char* key);
  ~kvNode() override;
  kvNode(const kvNode&) = delete;
  kvNode& operator=(const kvNode&) = delete;

  kvNode* Successor() const { return next; }
  kvNode* Predecessor() const { return previous; }
  void* Payload() const { return payload; }
  int32_t IntegerKey() const { return integerKey; }
  const char* StringKey() const { return stringKey; }

  void* payload = nullptr;
  kvNode* next = nullptr;
  kvNode* previous = nullptr;
  kvList* list = nullptr;
  // The key: an integer, or a private copy of a text (null when none).
  int32_t integerKey = 0;
  char* stringKey = nullptr;

 private:
  void Link(kvList* owner, kvNode* before, kvNode* after, void* object);
};

// The library's list. With the delete-contents flag set, a node that goes
// deletes its payload through the payload's virtual destructor, so only
// library objects may be put into such a list.
class kvList : public kvRootObject {
 public:
  kvList();
  explicit kvList(int16_t keyType);
  kvList(int32_t count, void* const* objects);
  // From a list of objects, up to the first null.
  explicit kvList(std::initializer_list<void*> objects);
  ~kvList() override;
  kvList(const kvList&) = delete;
  kvList& operator=(const kvList&) = delete;

  kvNode* Append(void* object);
  kvNode* AppendWithKey(int32_t key, void* object);
  kvNode* AppendWithName(const char* key, void* object);
  kvNode* Insert(void* object);
  kvNode* InsertBefore(void* object, kvNode* position);

  kvNode* Head() const { return head; }
  kvNode* Tail() const { return tail; }
  int32_t Number() const { return count; }
  void DeleteContents(bool flag) { deleteContents = flag; }
  bool DeletesContents() const { return deleteContents; }
  int16_t KeyType() const { return keyType; }

  // The node at a 0-based position, null when there is none.
  kvNode* NodeAt(int32_t index) const;
  kvNode* FindKey(int32_t key) const;
  // A node without a key met on the way ends the program (a list that
  // should hold string keys everywhere was filled wrongly).
  kvNode* FindStringKey(const char* key) const;
  kvNode* FindObject(const void* object) const;

  // 1 when a node was deleted, 0 when there was none.
  int DeleteNode(kvNode* node);
  int RemoveObject(const void* object);
  void Clear();

  int32_t count = 0;
  bool deleteContents = false;
  kvNode* head = nullptr;
  kvNode* tail = nullptr;
  int16_t keyType = kvKEY_NONE;

 private:
  kvNode* Added(kvNode* node);
};

// A list of strings that it owns: every string was copied in and is freed
// by the list.
class kvStringList : public kvList {
 public:
  kvStringList();
  // From a list of texts, up to the first null, each copied.
  explicit kvStringList(std::initializer_list<const char*> texts);
  ~kvStringList() override;

  virtual kvNode* AddString(const char* text);
  // Non-zero when a string equal to the text was removed.
  virtual int DeleteString(const char* text);
  // A new array of Number() strings in list order (fresh copies when copy is
  // set); the caller frees the array with delete[] (and the copies).
  virtual char** ListToArray(bool copy) const;
  // Ascending byte order; the strings stay the same objects.
  virtual void SortStrings();
  virtual bool Member(const char* text) const;
};

// An array of lists indexed by the key's magnitude modulo the size; string
// keys hash to the sum of their characters. The table owns its bucket lists,
// never the objects stored in them.
class kvHashTable : public kvRootObject {
 public:
  kvHashTable(int16_t keyType, int32_t size);
  ~kvHashTable() override;
  kvHashTable(const kvHashTable&) = delete;
  kvHashTable& operator=(const kvHashTable&) = delete;

  void Store(int32_t key, void* object);
  void* Fetch(int32_t key) const;
  void* Withdraw(int32_t key);

  void Store(const char* key, void* object);
  void* Fetch(const char* key) const;
  void* Withdraw(const char* key);

  // With a separately given hash value that chooses the bucket.
  void Store(int32_t hash, int32_t key, void* object);
  void* Fetch(int32_t hash, int32_t key) const;
  void* Withdraw(int32_t hash, int16_t key);
  void Store(int32_t hash, const char* key, void* object);
  void* Fetch(int32_t hash, const char* key) const;
  void* Withdraw(int32_t hash, const char* key);

  // The string hash: the sum of the characters as signed bytes, made
  // non-negative.
  static int64_t MakeKey(const char* text);

  // Iteration over every entry; entries must not be removed meanwhile.
  void BeginFind();
  kvNode* Next();

  int32_t DeleteContents(bool flag);
  int32_t Clear();

  int32_t Size() const { return size; }

  int32_t size = 0;
  int32_t currentBucket = -1;
  kvNode* currentNode = nullptr;
  kvList** buckets = nullptr;

 private:
  int32_t BucketOf(int64_t hash) const;
  kvList* BucketFor(int32_t bucket, int16_t keyType);
};
