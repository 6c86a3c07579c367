// The program's resources: the frame and door icons, the thirteen library
// cursors, the "kvDefaultMenu" window menu and the "kvDummyDialog" template,
// plus the system cursors and icons of the null instance.
#include "resources.h"

#include <cctype>
#include <map>
#include <memory>
#include <strings.h>

#include "handles.h"
#include "menus.h"
#include "trace.h"
#include "wintern.h"

namespace w16 {

namespace {

// Serves the program's icons, cursors, menu and dialog template from tables built into the code. A
// load call turns the name into a key with keyOf, compares it with the names the instance may ask
// for, and has namedHandle return the cached handle or make one. ResState owns the record behind
// an icon or cursor handle, while the handle table is given a plain pointer to it. Menus are built
// afresh on each load, and dialog templates are handed out as pointers into a static table.
struct MenuItemTemplate {
    int depth;  // 0: an item of the bar; 1: an item of the pop-up above it
    UINT flags;
    UINT id;
    const char* text;
};

struct MenuTemplate {
    const char* name;
    std::vector<MenuItemTemplate> items;
};

struct NamedObj {
    std::string name;
};

struct AccelObj {
    std::vector<AccelEntry> entries;
};

const char* const kIcons[] = {"DOOR_ICN", "ORNA_ICN"};
const char* const kCursors[] = {
    "KVCURSOR_HAND",   "KVCURSOR_BULLSEYE", "KVCURSOR_PENCIL", "KVCURSOR_MAGNIFIER",
    "KVCURSOR_NO_ENTRY", "KVCURSOR_SIZING", "KVCURSOR_ROLLER", "KVCURSOR_WATCH",
    "KVCURSOR_PBRUSH", "KVCURSOR_PLEFT",    "KVCURSOR_PRIGHT", "KVCURSOR_QARROW",
    "KVCURSOR_BLANK",
};

// Names in this table must be in upper case, because keyOf folds the requested name before it is
// compared.
const std::vector<MenuTemplate>& menuTemplates() {
    static const std::vector<MenuTemplate> t = {
        {"KVDEFAULTMENU",
         {{0, MF_POPUP, 0, "&Window"},
          {1, MF_STRING, 4002, "&Cascade"},
          {1, MF_STRING, 4001, "&Tile"},
          {1, MF_STRING, 4003, "&Arrange icons"},
          {1, MF_STRING, 4004, "&Next"}}},
    };
    return t;
}

const std::vector<DialogTemplate>& dialogTemplates() {
    static const std::vector<DialogTemplate> t = {
        {"KVDUMMYDIALOG", static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT), 0,
         0, 200, 100, "", "Helv", 8},
    };
    return t;
}

// The icon and cursor maps lead from a key to its handle, and named owns the record behind that
// handle, so a destroyed icon has to leave both.
struct ResState {
    std::map<std::string, HICON> icons;
    std::map<std::string, HCURSOR> cursors;
    std::map<HANDLE, std::unique_ptr<NamedObj>> named;
    std::map<HACCEL, std::unique_ptr<AccelObj>> accels;
};

ResState* rs = nullptr;

ResState& R() {
    ensureInit();
    if (!rs) rs = new ResState();
    return *rs;
}

std::string upper(const char* s) {
    std::string u;
    for (; *s; ++s) u += static_cast<char>(std::toupper(static_cast<unsigned char>(*s)));
    return u;
}

// The resource's key: its upper-case name, or "#n" for an integer resource.
std::string keyOf(LPCSTR name) {
    // An integer resource carries its number in the pointer itself and must not be read as a
    // string: the value 32512 becomes "#32512", while "Door_Icn" becomes "DOOR_ICN".
    if (IS_INTRESOURCE(name)) {
        std::string k(1, '#');
        k += std::to_string(reinterpret_cast<uintptr_t>(name));
        return k;
    }
    return upper(name);
}

// A null instance is refused here even if programInstance() is itself null; the load calls handle
// the null instance separately.
bool ownInstance(HINSTANCE inst) { return inst && inst == programInstance(); }

HANDLE namedHandle(Kind k, std::map<std::string, HANDLE>& cache, const std::string& key) {
    auto it = cache.find(key);
    // A cached handle counts only while the handle table still knows it under this kind; otherwise
    // a new one replaces it in the cache.
    if (it != cache.end() && lookupHandle(it->second, k)) return it->second;
    auto o = std::make_unique<NamedObj>();
    o->name = key;
    // The handle table gets the raw pointer first, then named takes ownership. Moving the
    // unique_ptr leaves the record at the same address, so the pointer stays good.
    HANDLE h = allocHandle(k, o.get());
    R().named[h] = std::move(o);
    cache[key] = h;
    return h;
}

bool systemCursor(const std::string& key) {
    static const char* ids[] = {"#32512", "#32513", "#32514", "#32515", "#32516", "#32640",
                                "#32641", "#32642", "#32643", "#32644", "#32645"};
    for (const char* i : ids)
        if (key == i) return true;
    return false;
}

bool systemIcon(const std::string& key) {
    return key == "#32512" || key == "#32513" || key == "#32514" || key == "#32515" ||
           key == "#32516";
}

}  // namespace

// This frees the records that icon and cursor handles point to, so handles made earlier must not
// be looked up afterwards. The next call of R() starts with empty maps.
void resetResources() {
    delete rs;
    rs = nullptr;
}

const DialogTemplate* findDialogTemplate(HINSTANCE inst, LPCSTR name) {
    if (!ownInstance(inst) || !name) return nullptr;
    std::string key = keyOf(name);
    for (const DialogTemplate& d : dialogTemplates())
        if (d.name == key) return &d;
    return nullptr;
}

const std::vector<AccelEntry>* acceleratorsOf(HACCEL accel) {
    AccelObj* a = lookup<AccelObj>(accel, Kind::Accel);
    return a ? &a->entries : nullptr;
}

// Gives the key the icon was cached under, such as "DOOR_ICN" or "SYS#32512" for a system icon,
// and an empty string when the handle is no icon.
std::string iconName(HICON icon) {
    NamedObj* o = lookup<NamedObj>(icon, Kind::Icon);
    return o ? o->name : std::string();
}

std::string cursorName(HCURSOR cursor) {
    NamedObj* o = lookup<NamedObj>(cursor, Kind::Cursor);
    return o ? o->name : std::string();
}

}  // namespace w16

using namespace w16;

extern "C" {

HICON WINAPI LoadIcon(HINSTANCE inst, LPCSTR name) {
    // The trace prints "#" for an integer name, since such a value cannot be dereferenced as text.
    W16_TRACE("LoadIcon", inst, IS_INTRESOURCE(name) ? "#" : name);
    if (!name) return 0;
    std::string key = keyOf(name);
    // The "SYS" prefix keeps system icons apart from the program's own in the shared cache: 32512
    // is stored as "SYS#32512".
    if (!inst) return systemIcon(key) ? namedHandle(Kind::Icon, R().icons, "SYS" + key) : 0;
    if (!ownInstance(inst)) return 0;
    for (const char* i : kIcons)
        if (key == i) return namedHandle(Kind::Icon, R().icons, key);
    return 0;
}

BOOL WINAPI DestroyIcon(HICON icon) {
    W16_TRACE("DestroyIcon", icon);
    if (!lookupHandle(icon, Kind::Icon)) return FALSE;
    ResState& r = R();
    for (auto it = r.icons.begin(); it != r.icons.end(); ++it)
        if (it->second == icon) {
            r.icons.erase(it);
            break;
        }
    // The handle is released before its record is erased, so the handle table does not hold a
    // pointer to freed memory in between.
    freeHandle(icon);
    r.named.erase(icon);
    return TRUE;
}

HCURSOR WINAPI LoadCursor(HINSTANCE inst, LPCSTR name) {
    W16_TRACE("LoadCursor", inst, IS_INTRESOURCE(name) ? "#" : name);
    if (!name) return 0;
    std::string key = keyOf(name);
    if (!inst) return systemCursor(key) ? namedHandle(Kind::Cursor, R().cursors, "SYS" + key) : 0;
    if (!ownInstance(inst)) return 0;
    for (const char* c : kCursors)
        if (key == c) return namedHandle(Kind::Cursor, R().cursors, key);
    return 0;
}

HMENU WINAPI LoadMenu(HINSTANCE inst, LPCSTR name) {
    W16_TRACE("LoadMenu", inst, IS_INTRESOURCE(name) ? "#" : name);
    if (!ownInstance(inst) || !name) return 0;
    std::string key = keyOf(name);
    for (const MenuTemplate& t : menuTemplates()) {
        if (key != t.name) continue;
        // Each call creates a new menu, so two loads of the same name give separate handles.
        HMENU bar = CreateMenu();
        HMENU popup = 0;
        for (const MenuItemTemplate& it : t.items) {
            if (it.depth == 0 && (it.flags & MF_POPUP)) {
                // The pop-up is attached to the bar while still empty; the depth 1 entries that
                // follow are added through the same handle until another pop-up starts.
                popup = CreatePopupMenu();
                AppendMenu(bar, it.flags, popup, it.text);
            } else if (it.depth == 0) {
                AppendMenu(bar, it.flags, it.id, it.text);
            } else if (popup) {
                AppendMenu(popup, it.flags, it.id, it.text);
            }
        }
        return bar;
    }
    return 0;
}

HACCEL WINAPI LoadAccelerators(HINSTANCE inst, LPCSTR name) {
    W16_TRACE("LoadAccelerators", inst, IS_INTRESOURCE(name) ? "#" : name);
    // The program holds no accelerator tables.
    (void)inst;
    (void)name;
    return 0;
}

HBITMAP WINAPI LoadBitmap(HINSTANCE inst, LPCSTR name) {
    W16_TRACE("LoadBitmap", inst, IS_INTRESOURCE(name) ? "#" : name);
    // The program holds no bitmaps.
    (void)inst;
    (void)name;
    return 0;
}

}  // extern "C"
