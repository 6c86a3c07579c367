// The library's lists, string lists and hash tables.
#include "kvlist.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "kvutils.h"

// ---- kvNode ----

void kvNode::Link(kvList* owner, kvNode* before, kvNode* after, void* object) {
  kindId = kvKIND_NODE;
  list = owner;
  previous = before;
  next = after;
  payload = object;
  // Only the neighbours are joined here. The list's head, tail and count stay as they were until
  // Added sets them, so a node made outside the list's own operations would leave them out of
  // step.
  if (before) before->next = this;
  if (after) after->previous = this;
}

kvNode::kvNode(kvList* owner, kvNode* before, kvNode* after, void* object) {
  Link(owner, before, after, object);
}

kvNode::kvNode(kvList* owner, kvNode* before, kvNode* after, void* object, int32_t key) {
  Link(owner, before, after, object);
  integerKey = key;
}

kvNode::kvNode(kvList* owner, kvNode* before, kvNode* after, void* object, const char* key) {
  Link(owner, before, after, object);
  stringKey = DuplicateString(key);
}

kvNode::~kvNode() {
  // Kept in a local because the node's list pointer is cleared before the count is lowered and the
  // payload deleted. The destructor does all the unlinking, so plain delete on a node is a
  // complete removal.
  kvList* owner = list;
  // Unlink first, so that a payload whose destructor looks itself up in
  // this list (to remove itself) no longer finds this node.
  if (next) {
    next->previous = previous;
  } else if (owner) {
    owner->tail = previous;
  }
  if (previous) {
    previous->next = next;
  } else if (owner) {
    owner->head = next;
  }
  next = previous = nullptr;
  list = nullptr;
  // By now head, tail and count already leave this node out, so a payload destructor that uses the
  // list finds it consistent.
  if (owner) {
    owner->count--;
    if (owner->deleteContents && payload) {
      kvRootObject* object = static_cast<kvRootObject*>(payload);
      payload = nullptr;
      delete object;
    }
  }
  delete[] stringKey;
}

// ---- kvList ----

kvList::kvList() { kindId = kvKIND_LIST; }

kvList::kvList(int16_t type) : keyType(type) { kindId = kvKIND_LIST; }

// Takes exactly n entries, null ones included, unlike the initializer-list form, which stops at
// the first null.
kvList::kvList(int32_t n, void* const* objects) {
  kindId = kvKIND_LIST;
  for (int32_t i = 0; i < n; i++) Append(objects[i]);
}

kvList::kvList(std::initializer_list<void*> objects) {
  kindId = kvKIND_LIST;
  for (void* object : objects) {
    if (!object) break;
    Append(object);
  }
}

// Each node's destructor moves head on to its successor, which is what ends the loop.
kvList::~kvList() {
  while (head) delete head;
}

// A missing neighbour marks an end of the list. The first node of an empty list has neither
// neighbour and so becomes both head and tail.
kvNode* kvList::Added(kvNode* node) {
  if (!node->previous) head = node;
  if (!node->next) tail = node;
  count++;
  return node;
}

kvNode* kvList::Append(void* object) { return Added(new kvNode(this, tail, nullptr, object)); }

kvNode* kvList::AppendWithKey(int32_t key, void* object) {
  return Added(new kvNode(this, tail, nullptr, object, key));
}

kvNode* kvList::AppendWithName(const char* key, void* object) {
  return Added(new kvNode(this, tail, nullptr, object, key));
}

kvNode* kvList::Insert(void* object) { return Added(new kvNode(this, nullptr, head, object)); }

// A null position means the end of the list. Before the head, position->previous is null, so Added
// makes the new node the head.
kvNode* kvList::InsertBefore(void* object, kvNode* position) {
  if (!position) return Append(object);
  return Added(new kvNode(this, position->previous, position, object));
}

kvNode* kvList::NodeAt(int32_t index) const {
  if (index < 0) return nullptr;
  kvNode* node = head;
  for (int32_t i = 0; node && i < index; i++) node = node->next;
  return node;
}

// Duplicate keys are allowed. The search runs from the head, so the node nearest the head wins.
kvNode* kvList::FindKey(int32_t key) const {
  for (kvNode* node = head; node; node = node->next) {
    if (node->integerKey == key) return node;
  }
  return nullptr;
}

kvNode* kvList::FindStringKey(const char* key) const {
  for (kvNode* node = head; node; node = node->next) {
    // Tested before the key is compared, so a node without a key is reported even when the key
    // looked for is null. A null key matches no node.
    if (!node->stringKey) {
      FatalError("kvList: string key not present, probably did not Append correctly!",
                 "Kovalt Fatal Error");
      return nullptr;
    }
    if (key && std::strcmp(node->stringKey, key) == 0) return node;
  }
  return nullptr;
}

// Compares addresses, not contents; null finds the first node with a null payload.
kvNode* kvList::FindObject(const void* object) const {
  for (kvNode* node = head; node; node = node->next) {
    if (node->payload == object) return node;
  }
  return nullptr;
}

// The node's destructor updates the list that the node itself records, so nothing is adjusted
// here.
int kvList::DeleteNode(kvNode* node) {
  if (!node) return 0;
  delete node;
  return 1;
}

int kvList::RemoveObject(const void* object) { return DeleteNode(FindObject(object)); }

void kvList::Clear() {
  while (head) delete head;
  head = tail = nullptr;
  count = 0;
}

// ---- kvStringList ----

kvStringList::kvStringList() { kindId = kvKIND_STRING_LIST; }

kvStringList::kvStringList(std::initializer_list<const char*> texts) {
  kindId = kvKIND_STRING_LIST;
  for (const char* text : texts) {
    if (!text) break;
    AddString(text);
  }
}

// The strings are char arrays, not library objects, so they cannot go through the delete-contents
// flag. Each pointer is read before its node goes, and the base destructor then finds an empty
// list.
kvStringList::~kvStringList() {
  while (head) {
    char* text = static_cast<char*>(head->payload);
    delete head;
    delete[] text;
  }
}

kvNode* kvStringList::AddString(const char* text) { return Append(DuplicateString(text)); }

// Removes only the first equal string. Returning at once also keeps the loop from reading the
// deleted node's next pointer.
int kvStringList::DeleteString(const char* text) {
  if (!text) return 0;
  for (kvNode* node = head; node; node = node->next) {
    char* s = static_cast<char*>(node->payload);
    if (s && std::strcmp(s, text) == 0) {
      delete node;
      delete[] s;
      return 1;
    }
  }
  return 0;
}

char** kvStringList::ListToArray(bool copy) const {
  // At least one element, so an empty list still gives an array that the caller can free in the
  // usual way.
  char** array = new char*[count > 0 ? count : 1];
  int32_t i = 0;
  for (kvNode* node = head; node; node = node->next) {
    char* s = static_cast<char*>(node->payload);
    array[i++] = copy ? DuplicateString(s) : s;
  }
  return array;
}

void kvStringList::SortStrings() {
  std::vector<char*> strings;
  strings.reserve(count);
  // Only the pointers are sorted. The list is then rebuilt with new nodes, so node pointers taken
  // before the sort are no longer valid.
  for (kvNode* node = head; node; node = node->next) strings.push_back(static_cast<char*>(node->payload));
  // A null entry (a null text added) sorts before every string.
  std::sort(strings.begin(), strings.end(),
            [](const char* a, const char* b) { return b && (!a || std::strcmp(a, b) < 0); });
  Clear();  // a string list does not delete its contents: the strings survive
  for (char* s : strings) Append(s);
}

bool kvStringList::Member(const char* text) const {
  if (!text) return false;
  for (kvNode* node = head; node; node = node->next) {
    const char* s = static_cast<const char*>(node->payload);
    if (s && std::strcmp(s, text) == 0) return true;
  }
  return false;
}

// ---- kvHashTable ----

namespace {

// |k| without overflow: the magnitude of -2147483648 is 2147483648.
uint32_t Magnitude(int64_t k) { return static_cast<uint32_t>(k < 0 ? -k : k); }

// Integer keys are kept as their magnitude, so k and -k are the same key.
// The magnitude of -2147483648 does not fit an int32_t; it is kept as the
// same bit pattern, which no other key has.
int32_t StoredKey(int32_t key) { return static_cast<int32_t>(Magnitude(key)); }

// Deletes the node found in the bucket list and returns what it carried.
void* TakeOut(kvList* list, kvNode* node) {
  if (!node) return nullptr;
  // Read first, because the node is gone after DeleteNode.
  void* object = node->payload;
  list->DeleteNode(node);
  return object;
}

}  // namespace

// A size of zero or less becomes 1, which keeps the modulo in BucketOf defined. Bucket lists are
// made only when something is first stored in them.
kvHashTable::kvHashTable(int16_t /*keyType*/, int32_t n) : size(n > 0 ? n : 1) {
  kindId = kvKIND_HASH_TABLE;
  buckets = new kvList*[size];
  for (int32_t i = 0; i < size; i++) buckets[i] = nullptr;
}

kvHashTable::~kvHashTable() {
  for (int32_t i = 0; i < size; i++) delete buckets[i];
  delete[] buckets;
}

// The 64-bit parameter lets the lowest 32-bit value be negated without overflow. With size 5,
// hashes 7 and -7 both give bucket 2.
int32_t kvHashTable::BucketOf(int64_t hash) const {
  return static_cast<int32_t>(static_cast<uint64_t>(hash < 0 ? -hash : hash) % static_cast<uint64_t>(size));
}

// The type counts only when the list is made; an existing list keeps its own.
kvList* kvHashTable::BucketFor(int32_t bucket, int16_t type) {
  if (!buckets[bucket]) buckets[bucket] = new kvList(type);
  return buckets[bucket];
}

// Order does not matter: "ab" and "ba" both give 97 + 98 = 195 and share a bucket, where the
// stored key text tells them apart. Null hashes to 0 like an empty text.
int64_t kvHashTable::MakeKey(const char* text) {
  int64_t sum = 0;
  if (text) {
    for (const char* p = text; *p; p++) sum += static_cast<signed char>(*p);
  }
  return sum < 0 ? -sum : sum;
}

// With size 3, key -5 is kept as 5 in bucket 2. Nothing is replaced: a second Store under the same
// key adds another entry behind the first, and Fetch keeps returning the older one until it is
// withdrawn.
void kvHashTable::Store(int32_t key, void* object) {
  int32_t k = StoredKey(key);
  BucketFor(BucketOf(Magnitude(key)), kvKEY_INTEGER)->AppendWithKey(k, object);
}

// Null means no entry, or an entry whose object is null.
void* kvHashTable::Fetch(int32_t key) const {
  kvList* list = buckets[BucketOf(Magnitude(key))];
  kvNode* node = list ? list->FindKey(StoredKey(key)) : nullptr;
  return node ? node->payload : nullptr;
}

void* kvHashTable::Withdraw(int32_t key) {
  kvList* list = buckets[BucketOf(Magnitude(key))];
  return list ? TakeOut(list, list->FindKey(StoredKey(key))) : nullptr;
}

void kvHashTable::Store(const char* key, void* object) {
  BucketFor(BucketOf(MakeKey(key)), kvKEY_STRING)->AppendWithName(key, object);
}

// FindStringKey treats a node without a string key as a fatal error, so integer and string keys
// must not be mixed in one table.
void* kvHashTable::Fetch(const char* key) const {
  kvList* list = buckets[BucketOf(MakeKey(key))];
  kvNode* node = list ? list->FindStringKey(key) : nullptr;
  return node ? node->payload : nullptr;
}

void* kvHashTable::Withdraw(const char* key) {
  kvList* list = buckets[BucketOf(MakeKey(key))];
  return list ? TakeOut(list, list->FindStringKey(key)) : nullptr;
}

// Here the key is kept with its sign, and the hash only picks the bucket and is not stored. With
// size 5, key -3 stored under hash 7 lands in bucket 2; it is found again with hash 7 or 2, but
// not with key 3.
void kvHashTable::Store(int32_t hash, int32_t key, void* object) {
  BucketFor(BucketOf(hash), kvKEY_INTEGER)->AppendWithKey(key, object);
}

void* kvHashTable::Fetch(int32_t hash, int32_t key) const {
  kvList* list = buckets[BucketOf(hash)];
  kvNode* node = list ? list->FindKey(key) : nullptr;
  return node ? node->payload : nullptr;
}

void* kvHashTable::Withdraw(int32_t hash, int16_t key) {
  kvList* list = buckets[BucketOf(hash)];
  return list ? TakeOut(list, list->FindKey(key)) : nullptr;
}

void kvHashTable::Store(int32_t hash, const char* key, void* object) {
  BucketFor(BucketOf(hash), kvKEY_STRING)->AppendWithName(key, object);
}

void* kvHashTable::Fetch(int32_t hash, const char* key) const {
  kvList* list = buckets[BucketOf(hash)];
  kvNode* node = list ? list->FindStringKey(key) : nullptr;
  return node ? node->payload : nullptr;
}

void* kvHashTable::Withdraw(int32_t hash, const char* key) {
  kvList* list = buckets[BucketOf(hash)];
  return list ? TakeOut(list, list->FindStringKey(key)) : nullptr;
}

// Bucket -1 with no node makes the first Next step on to bucket 0.
void kvHashTable::BeginFind() {
  currentBucket = -1;
  currentNode = nullptr;
}

kvNode* kvHashTable::Next() {
  for (;;) {
    if (currentNode) {
      // Follows the link of the node returned last, which is why that node must still exist.
      currentNode = currentNode->next;
    } else {
      currentBucket++;
      if (currentBucket >= size) {
        // Rewinds at the end, so the call after the null answer starts again from the first entry.
        BeginFind();
        return nullptr;
      }
      if (buckets[currentBucket]) currentNode = buckets[currentBucket]->head;
    }
    if (currentNode) return currentNode;
  }
}

int32_t kvHashTable::DeleteContents(bool flag) {
  for (int32_t i = 0; i < size; i++) {
    if (buckets[i]) buckets[i]->DeleteContents(flag);
  }
  return size;
}

// The bucket lists stay, with their key type and delete-contents flag; that flag decides whether
// the objects go too. The result is the number of buckets, not of entries removed.
int32_t kvHashTable::Clear() {
  for (int32_t i = 0; i < size; i++) {
    if (buckets[i]) buckets[i]->Clear();
  }
  return size;
}
