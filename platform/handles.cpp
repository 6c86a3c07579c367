// The handle table and the start-up order of the modules.
#include "handles.h"

#include <vector>

#include "wintern.h"

namespace w16 {

namespace {

// Maps 16-bit handles to tagged object pointers in one table indexed by the handle itself.
// allocHandle searches onward from a moving cursor, and lookups compare the stored kind, so a
// handle of the wrong kind gives null. The table owns no objects; whoever registered one must free
// both. The first allocation also starts the modules.
struct Entry {
    Kind kind = Kind::None;
    void* obj = nullptr;
};

constexpr uint32_t kFirst = 0x0100;
constexpr uint32_t kLimit = 0x10000;

std::vector<Entry>* table = nullptr;
uint32_t cursor = kFirst;
bool initialised = false;
bool initialising = false;

std::vector<Entry>& T() {
    if (!table) table = new std::vector<Entry>(kLimit);
    return *table;
}

}  // namespace

const char* kindName(Kind k) {
    switch (k) {
        case Kind::Instance: return "instance";
        case Kind::Window: return "window";
        case Kind::Menu: return "menu";
        case Kind::DC: return "dc";
        case Kind::Pen: return "pen";
        case Kind::Brush: return "brush";
        case Kind::Font: return "font";
        case Kind::Bitmap: return "bitmap";
        case Kind::Region: return "region";
        case Kind::Palette: return "palette";
        case Kind::Icon: return "icon";
        case Kind::Cursor: return "cursor";
        case Kind::Accel: return "accel";
        case Kind::Drop: return "drop";
        default: return "none";
    }
}

void ensureInit() {
    // The modules allocate handles while they start, which leads back here; the second flag stops
    // that recursion.
    if (initialised || initialising) return;
    initialising = true;
    initKernel();
    initGdi();
    initUser();
    initialising = false;
    initialised = true;
}

uint16_t allocHandle(Kind k, void* obj) {
    ensureInit();
    auto& t = T();
    for (uint32_t tries = 0; tries < kLimit; ++tries) {
        uint32_t v = cursor;
        // After 0xFFFF the cursor returns to 0x0100, so the values below are never handed out.
        cursor = cursor + 1 >= kLimit ? kFirst : cursor + 1;
        if (t[v].kind == Kind::None) {
            t[v].kind = k;
            t[v].obj = obj;
            return static_cast<uint16_t>(v);
        }
    }
    // Reached only when every slot is taken; 0 is never a valid handle.
    return 0;
}

void freeHandle(uint16_t h) {
    if (h == 0 || !table) return;
    (*table)[h] = Entry{};
}

void* lookupHandle(uint16_t h, Kind k) {
    if (h == 0 || !table) return nullptr;
    const Entry& e = (*table)[h];
    return e.kind == k ? e.obj : nullptr;
}

Kind handleKind(uint16_t h) {
    if (h == 0 || !table) return Kind::None;
    return (*table)[h].kind;
}

// Frees the table but not the objects it points to. Clearing the flag makes the next ensureInit
// start all modules again.
void resetHandles() {
    delete table;
    table = nullptr;
    cursor = kFirst;
    initialised = false;
}

}  // namespace w16
