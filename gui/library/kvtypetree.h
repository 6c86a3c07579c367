// The library's type tree: a name and a parent for every kind id, the kind-of
// test and kind names.
#pragma once

#include <cstdint>

#include "kvlist.h"
#include "kvroot.h"

// One registered kind: a name owned by the record, the id and the parent id.
class kvTypeRecord : public kvRootObject {
 public:
  kvTypeRecord(int16_t id, int16_t parent, const char* name);
  ~kvTypeRecord() override;
  kvTypeRecord(const kvTypeRecord&) = delete;
  kvTypeRecord& operator=(const kvTypeRecord&) = delete;

  char* name = nullptr;
  int16_t id = 0;
  int16_t parent = 0;
};

// The table of kinds: a 1000-bucket hash table of kvTypeRecords keyed by id,
// owning its records.
class kvTypeTree : public kvHashTable {
 public:
  kvTypeTree();
  ~kvTypeTree() override;
};

// The one type tree of the program. It is built on first use, so it exists
// before anything can ask for it, and lives until the program ends.
kvTypeTree& kvGlobalTypeTree();

void RegisterKind(int16_t id, int16_t parent, const char* name, kvTypeTree& tree);

// Fills the global type tree with the library's kinds. The tree keeps its
// records until the program ends, so a second call (a second start of the
// library in one process) finds them there and adds nothing.
void RegisterLibraryKinds();

// True when kind is ancestor or a kind whose chain of parents reaches it.
bool TypeDescendsFrom(int16_t kind, int16_t ancestor);

// The kind's name: "any" for 0, null for a kind without a record.
const char* TypeNameOf(int16_t kind);
