// Colours, the global colour list, the colour database and the lists of GDI
// objects.
#include "kvcolour.h"

#include <new>

// Keeps colour objects with a packed value beside their components, and tracks them in a global
// list and a database of names. Each constructor goes through Register, which appends the object
// to the global list when there is one; the destructor takes it off again. The class's operator
// new notes the block it hands out, so Register can tell a colour made with new from a member or a
// local, and the list's destructor deletes just the former. Construction by name reads the global
// database, which therefore has to be filled by Initialize before kvCreateStockColours runs;
// otherwise the stock colours come out unset.
kvColourList* kvGlobalColourList = nullptr;
kvColourDatabase* kvGlobalColourDatabase = nullptr;

kvColour* kvStockBlack = nullptr;
kvColour* kvStockWhite = nullptr;
kvColour* kvStockRed = nullptr;
kvColour* kvStockBlue = nullptr;
kvColour* kvStockGreen = nullptr;
kvColour* kvStockCyan = nullptr;
kvColour* kvStockLightGrey = nullptr;

namespace {

// The block that kvColour's operator new handed out last and that no colour
// has been constructed in yet. A colour constructed exactly there was made
// with new; every other colour (a member of another object, a local) is not.
void* pendingColourBlock = nullptr;

// Red lands in the low byte, the layout GDI expects of a COLORREF: 112, 219, 147 gives 112 + 56064
// + 9633792 = 9689968.
uint32_t ValueOf(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<uint32_t>(r) + static_cast<uint32_t>(g) * 256u + static_cast<uint32_t>(b) * 65536u;
}

}  // namespace

// Kept out of line: inlined into its callers, the compiler would take the
// global allocation inside for the one the class's delete must match.
[[gnu::noinline]] void* kvColour::operator new(size_t size) {
  void* block = ::operator new(size);
  pendingColourBlock = block;
  return block;
}

[[gnu::noinline]] void kvColour::operator delete(void* block) {
  // If construction ends before Register has claimed the block, the mark still names it; left in
  // place, it could make a later object at the same address pass as made with new.
  if (block == pendingColourBlock) pendingColourBlock = nullptr;
  ::operator delete(block);
}

void kvColour::Register() {
  kindId = kvKIND_COLOUR;
  if (pendingColourBlock == this) {
    madeWithNew = true;
    // The mark serves one construction; clearing it keeps a later colour built in the same storage
    // from matching.
    pendingColourBlock = nullptr;
  }
  if (kvGlobalColourList) kvGlobalColourList->Append(this);
}

kvColour::kvColour() { Register(); }

kvColour::kvColour(int16_t r, int16_t g, int16_t b) {
  Register();
  Set(r, g, b);
}

kvColour::kvColour(const char* name) {
  Register();
  kvColour* known = kvGlobalColourDatabase ? kvGlobalColourDatabase->LookupColour(name) : nullptr;
  if (known) {
    red = known->red;
    green = known->green;
    blue = known->blue;
    isSet = 1;
  }
  // For an unknown name the components are still 0, so the value is 0 while isSet stays 0; callers
  // tell this from real black with IsSet.
  pixel = ValueOf(red, green, blue);
}

// madeWithNew is left out of the copied fields, so it starts false and Register decides it from
// this object's own storage.
kvColour::kvColour(const kvColour& other)
    : kvRootObject(other), isSet(other.isSet), red(other.red), blue(other.blue), green(other.green),
      pixel(other.pixel) {
  Register();
}

kvColour::~kvColour() {
  // The pointer is the only test, so whoever deletes the list must clear kvGlobalColourList before
  // any further colour is destroyed.
  if (kvGlobalColourList) kvGlobalColourList->RemoveObject(this);
}

kvColour& kvColour::operator=(const kvColour& other) {
  red = other.red;
  green = other.green;
  blue = other.blue;
  pixel = other.pixel;
  isSet = other.isSet;
  return *this;
}

uint32_t kvColour::Set(int16_t r, int16_t g, int16_t b) {
  // The mask wraps instead of clamping: 300 becomes 44 and -1 becomes 255.
  red = static_cast<uint8_t>(r & 0xFF);
  green = static_cast<uint8_t>(g & 0xFF);
  blue = static_cast<uint8_t>(b & 0xFF);
  isSet = 1;
  pixel = ValueOf(red, green, blue);
  return pixel;
}

void kvColour::Get(uint8_t* r, uint8_t* g, uint8_t* b) const {
  if (r) *r = red;
  if (g) *g = green;
  if (b) *b = blue;
}

// ---- lists that delete their objects ----

// Each object is taken off the list before it is deleted, so an object whose
// destructor removes itself from this list finds nothing left to remove.
kvGDIList::~kvGDIList() {
  // The head is read afresh each round, because deleting an object may itself change the list.
  while (kvNode* node = head) {
    kvRootObject* object = static_cast<kvRootObject*>(node->payload);
    DeleteNode(node);
    delete object;
  }
}

kvColourList::~kvColourList() {
  // This runs before the base destructor and empties the list, so ~kvGDIList finds no nodes and
  // cannot delete the colours let go here.
  while (kvNode* node = head) {
    kvColour* colour = static_cast<kvColour*>(node->payload);
    DeleteNode(node);
    if (colour && colour->OwnedByList()) delete colour;
  }
}

// ---- the colour database ----

namespace {

struct NamedColour {
  const char* name;
  uint8_t red, green, blue;
};

// The order matters to FindName, which stops at the first match: 255, 0, 255 is reported as LIGHT
// MAGENTA, not MAGENTA.
constexpr NamedColour kNamedColours[] = {
    {"AQUAMARINE", 112, 219, 147},
    {"BLACK", 0, 0, 0},
    {"BLUE", 0, 0, 255},
    {"BLUE VIOLET", 159, 95, 159},
    {"BROWN", 165, 42, 42},
    {"CADET BLUE", 95, 159, 159},
    {"CORAL", 255, 127, 0},
    {"CORNFLOWER BLUE", 66, 66, 111},
    {"CYAN", 0, 255, 255},
    {"DARK GREY", 47, 47, 47},
    {"DARK GREEN", 47, 79, 47},
    {"DARK OLIVE GREEN", 79, 79, 47},
    {"DARK ORCHID", 153, 50, 204},
    {"DARK SLATE BLUE", 107, 35, 142},
    {"DARK SLATE GREY", 47, 79, 79},
    {"DARK TURQUOISE", 112, 147, 219},
    {"DIM GREY", 84, 84, 84},
    {"FIREBRICK", 142, 35, 35},
    {"FOREST GREEN", 35, 142, 35},
    {"GOLD", 204, 127, 50},
    {"GOLDENROD", 219, 219, 112},
    {"GREY", 128, 128, 128},
    {"GREEN", 0, 255, 0},
    {"GREEN YELLOW", 147, 219, 112},
    {"INDIAN RED", 79, 47, 47},
    {"KHAKI", 159, 159, 95},
    {"LIGHT BLUE", 191, 216, 216},
    {"LIGHT GREY", 192, 192, 192},
    {"LIGHT STEEL BLUE", 143, 143, 188},
    {"LIME GREEN", 50, 204, 50},
    {"LIGHT MAGENTA", 255, 0, 255},
    {"MAGENTA", 255, 0, 255},
    {"MAROON", 142, 35, 107},
    {"MEDIUM AQUAMARINE", 50, 204, 153},
    {"MEDIUM GREY", 100, 100, 100},
    {"MEDIUM BLUE", 50, 50, 204},
    {"MEDIUM FOREST GREEN", 107, 142, 35},
    {"MEDIUM GOLDENROD", 234, 234, 173},
    {"MEDIUM ORCHID", 147, 112, 219},
    {"MEDIUM SEA GREEN", 66, 111, 66},
    {"MEDIUM SLATE BLUE", 127, 0, 255},
    {"MEDIUM SPRING GREEN", 127, 255, 0},
    {"MEDIUM TURQUOISE", 112, 219, 219},
    {"MEDIUM VIOLET RED", 219, 112, 147},
    {"MIDNIGHT BLUE", 47, 47, 79},
    {"NAVY", 35, 35, 142},
    {"ORANGE", 204, 50, 50},
    {"ORANGE RED", 255, 0, 127},
    {"ORCHID", 219, 112, 219},
    {"PALE GREEN", 143, 188, 143},
    {"PINK", 188, 143, 234},
    {"PLUM", 234, 173, 234},
    {"PURPLE", 176, 0, 255},
    {"RED", 255, 0, 0},
    {"SALMON", 111, 66, 66},
    {"SEA GREEN", 35, 142, 107},
    {"SIENNA", 142, 107, 35},
    {"SKY BLUE", 50, 153, 204},
    {"SLATE BLUE", 0, 127, 255},
    {"SPRING GREEN", 0, 255, 127},
    {"STEEL BLUE", 35, 107, 142},
    {"TAN", 219, 147, 112},
    {"THISTLE", 216, 191, 216},
    {"TURQUOISE", 173, 234, 234},
    {"VIOLET", 79, 47, 79},
    {"VIOLET RED", 204, 50, 153},
    {"WHEAT", 216, 216, 191},
    {"WHITE", 255, 255, 255},
    {"YELLOW", 255, 255, 0},
    {"YELLOW GREEN", 153, 204, 50},
};

}  // namespace

kvColourDatabase::kvColourDatabase() : kvList(kvKEY_STRING) {}

kvColourDatabase::~kvColourDatabase() {
  // The entries are made with new, so a global colour list that tracks them would delete them as
  // well. The database has to go first; each colour then leaves that list through its destructor.
  while (kvNode* node = head) {
    kvColour* colour = static_cast<kvColour*>(node->payload);
    DeleteNode(node);
    delete colour;
  }
}

void kvColourDatabase::Initialize() {
  // Every call appends a full set, so a second call would leave each name in the list twice.
  for (const NamedColour& c : kNamedColours) AppendWithName(c.name, new kvColour(c.red, c.green, c.blue));
}

kvColour* kvColourDatabase::LookupColour(const char* name) const {
  if (!name) return nullptr;
  kvNode* node = FindStringKey(name);
  // The colour still belongs to the database; callers copy from it and must not delete it.
  return node ? static_cast<kvColour*>(node->payload) : nullptr;
}

const char* kvColourDatabase::FindName(const kvColour& colour) const {
  for (kvNode* node = head; node; node = node->next) {
    const kvColour* c = static_cast<const kvColour*>(node->payload);
    // isSet is not compared, so an unset colour, whose components are 0, is reported as BLACK.
    if (c && c->red == colour.red && c->green == colour.green && c->blue == colour.blue) return node->stringKey;
  }
  return nullptr;
}

// ---- stock colours ----

void kvCreateStockColours() {
  kvStockBlack = new kvColour("BLACK");
  kvStockWhite = new kvColour("WHITE");
  kvStockRed = new kvColour("RED");
  kvStockBlue = new kvColour("BLUE");
  kvStockGreen = new kvColour("GREEN");
  kvStockCyan = new kvColour("CYAN");
  kvStockLightGrey = new kvColour("LIGHT GREY");
}

void kvDeleteStockColours() {
  for (kvColour** stock : {&kvStockBlack, &kvStockWhite, &kvStockRed, &kvStockBlue, &kvStockGreen, &kvStockCyan,
                           &kvStockLightGrey}) {
    // Deleting null does nothing, so this may run before the colours are made or a second time. It
    // has to run before the global colour list is deleted, which would otherwise delete these
    // colours too.
    delete *stock;
    *stock = nullptr;
  }
}
