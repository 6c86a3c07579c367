// The library's type tree: kind records, the kind-of test and kind names.
#include "kvtypetree.h"

#include "kvutils.h"

// Keeps a table of kind numbers, each record naming its parent kind, and answers ancestry and name
// questions from it. RegisterLibraryKinds fills the one global tree from a constant table, and the
// look-ups then fetch records by number. Until that has run, only equal kinds and kvKIND_ANY get a
// positive answer. Records own a copy of their name, and the tree owns the records.
kvTypeRecord::kvTypeRecord(int16_t kind, int16_t parentKind, const char* kindName)
    : name(DuplicateString(kindName)), id(kind), parent(parentKind) {}

kvTypeRecord::~kvTypeRecord() { delete[] name; }

kvTypeTree::kvTypeTree() : kvHashTable(kvKEY_INTEGER, 1000) {}

kvTypeTree::~kvTypeTree() {
  // The nodes hold untyped payloads, so the records are deleted here through their real type,
  // while the nodes still exist.
  BeginFind();
  while (kvNode* node = Next()) delete static_cast<kvTypeRecord*>(node->Payload());
}

kvTypeTree& kvGlobalTypeTree() {
  static kvTypeTree tree;
  return tree;
}

void RegisterKind(int16_t id, int16_t parent, const char* name, kvTypeTree& tree) {
  tree.Store(id, new kvTypeRecord(id, parent, name));
}

namespace {

struct KindEntry {
  int16_t id;
  int16_t parent;
  const char* name;
};

// In registration order; a parent of 0 marks a root kind. "font" and "icon"
// share 42, and look-ups find "font", stored first. Memory device contexts
// descend from canvases. Cursors (48) have no record.
constexpr KindEntry kLibraryKinds[] = {
    {1, 0, "window"},
    {4, 1, "panel"},
    {5, 1, "canvas"},
    {6, 1, "text window"},
    {7, 1, "frame"},
    {3, 1, "item"},
    {2, 4, "dialog box"},
    {80, 2, "enhanced dialog"},
    {8, 3, "button"},
    {10, 3, "message"},
    {9, 3, "text"},
    {17, 9, "multi text"},
    {11, 3, "choice"},
    {12, 3, "list box"},
    {14, 3, "check box"},
    {13, 3, "slider"},
    {15, 3, "menu"},
    {16, 3, "menu bar"},
    {18, 3, "radio box"},
    {20, 0, "event"},
    {27, 20, "mouse event"},
    {29, 20, "key event"},
    {30, 20, "command event"},
    {21, 0, "device context"},
    {22, 21, "canvas device context"},
    {23, 21, "PostScript device context"},
    {24, 21, "printer device context"},
    {25, 21, "metafile device context"},
    {26, 5, "memory device context"},
    {40, 0, "pen"},
    {41, 0, "brush"},
    {42, 0, "font"},
    {42, 0, "icon"},
    {43, 0, "bitmap"},
    {44, 0, "metafile"},
    {45, 0, "timer"},
    {46, 0, "colour"},
    {70, 0, "list"},
    {71, 70, "string list"},
    {73, 0, "node"},
    {72, 0, "hash table"},
    {74, 0, "application"},
    {61, 0, "DDE server"},
    {60, 0, "DDE client"},
    {62, 0, "DDE connection"},
    {63, 0, "kvHelp instance"},
};

// Uses the table's own find position, so a search already under way is lost; the second BeginFind
// leaves it at the start.
bool TreeIsEmpty(kvTypeTree& tree) {
  tree.BeginFind();
  bool empty = tree.Next() == nullptr;
  tree.BeginFind();
  return empty;
}

}  // namespace

void RegisterLibraryKinds() {
  kvTypeTree& tree = kvGlobalTypeTree();
  // A repeated call adds nothing, but a kind registered in the global tree beforehand also keeps
  // the whole library table out.
  if (!TreeIsEmpty(tree)) return;
  for (const KindEntry& k : kLibraryKinds) RegisterKind(k.id, k.parent, k.name, tree);
}

namespace {

const kvTypeRecord* RecordOf(int16_t kind) {
  return static_cast<const kvTypeRecord*>(kvGlobalTypeTree().Fetch(static_cast<int32_t>(kind)));
}

}  // namespace

// Climbs parent links until they match or no record is found: 80 against 1 goes 80, 2, 4, 1 and
// succeeds. Equal kinds match even when unregistered. Parent links must not form a cycle, or the
// climb would not end.
bool TypeDescendsFrom(int16_t kind, int16_t ancestor) {
  while (kind != ancestor) {
    const kvTypeRecord* record = RecordOf(kind);
    if (!record) return false;
    kind = record->parent;
  }
  return true;
}

// The name belongs to the record, so callers must not free it; an unregistered kind such as 48
// gives null.
const char* TypeNameOf(int16_t kind) {
  if (kind == kvKIND_ANY) return "any";
  const kvTypeRecord* record = RecordOf(kind);
  return record ? record->name : nullptr;
}
