// Menus: items by position and by command (searched through pop-ups),
// their states and texts, attachment to a window (which changes its client
// height), pop-up tracking with scripted choices, and menu-bar choices.
#include "menus.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "menuintern.h"
#include "trace.h"
#include "w16hooks.h"
#include "wintern.h"

namespace w16 {

namespace {

// Keeps menus as objects behind handles; a sub-menu is an item holding another menu's handle, so a
// menu tree is resolved with menuOf step by step and a link may lead to a menu that is gone. Items
// are named by position or by command id, which locate turns into a menu and an index. An attached
// pop-up goes with its parent in DestroyMenu, while RemoveMenu hands it back alive. menuChoose and
// TrackPopupMenu act a choice out as messages to the owner, checking the window between them
// because its handlers may destroy it.
struct MenuItem {
    UINT flags = 0;
    UINT id = 0;
    HMENU popup = 0;
    std::string text;
};

struct MenuObj {
    bool popup = false;
    std::vector<MenuItem> items;
};

// Owns the objects; the handle table only has plain pointers to them. Null until the first menu is
// made and after resetMenus.
std::map<HMENU, std::unique_ptr<MenuObj>>* menus = nullptr;

// Null when the handle names no menu, which the callers use as their validity test.
MenuObj* menuOf(HMENU h) { return lookup<MenuObj>(h, Kind::Menu); }

HMENU newMenu(bool popup) {
    ensureInit();
    if (!menus) menus = new std::map<HMENU, std::unique_ptr<MenuObj>>();
    auto m = std::make_unique<MenuObj>();
    m->popup = popup;
    // The handle takes the plain pointer before ownership moves into the map; the move does not
    // change the object's address, so the pointer stays good.
    HMENU h = allocHandle(Kind::Menu, m.get());
    (*menus)[h] = std::move(m);
    return h;
}

// What an item remembers. Bits that only steer a call are dropped: MF_BYPOSITION | MF_CHECKED,
// 0x0408, is stored as 0x0008.
constexpr UINT kStateBits = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_MENUBARBREAK |
                            MF_MENUBREAK | MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW | MF_HILITE |
                            MF_HELP;

// The menu and index of an item, by position or by command through pop-ups.
bool locate(HMENU h, UINT where, UINT flags, MenuObj** out, size_t* idx, HMENU* owner, int depth = 0) {
    MenuObj* m = menuOf(h);
    // The depth limit ends the search in a menu that contains itself.
    if (!m || depth > 16) return false;
    // A position counts in this menu alone; pop-ups are not entered.
    if (flags & MF_BYPOSITION) {
        if (where >= m->items.size()) return false;
        *out = m;
        *idx = where;
        if (owner) *owner = h;
        return true;
    }
    for (size_t i = 0; i < m->items.size(); ++i) {
        const MenuItem& it = m->items[i];
        // A separator is often added with id 0 and must not answer to a command 0; a pop-up item
        // has no command id at all.
        if (!(it.flags & MF_POPUP) && !(it.flags & MF_SEPARATOR) && it.id == where) {
            *out = m;
            *idx = i;
            if (owner) *owner = h;
            return true;
        }
    }
    // Reached only for a search by command. The menu's own items come first, so an id used twice
    // is found here before it is found in a pop-up.
    for (const MenuItem& it : m->items)
        if ((it.flags & MF_POPUP) && locate(it.popup, where, flags, out, idx, owner, depth + 1))
            return true;
    return false;
}

// Exactly one of popup and id is filled and the other stays 0. ModifyMenu and DeleteMenu rely on
// this when they take a popup other than 0 as a sub-menu to destroy. A null text leaves the item's
// text empty.
MenuItem makeItem(UINT flags, UINT idOrPopup, LPCSTR text) {
    MenuItem it;
    // MF_HILITE has the same bit as MF_CHANGE, so a caller passing the latter would otherwise
    // store a highlighted item.
    it.flags = flags & kStateBits & ~MF_HILITE;
    if (flags & MF_POPUP) it.popup = idOrPopup;
    else it.id = idOrPopup;
    if (!(flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW)) && text) it.text = text;
    return it;
}

// A pop-up has to exist when it is attached; later it may still be destroyed on its own.
bool validItem(UINT flags, UINT idOrPopup) {
    return !(flags & MF_POPUP) || menuOf(idOrPopup) != nullptr;
}

// Tells the window its new client size after the bar changed. Swapping one bar for another of
// equal height sends nothing, and neither does a change to a minimized window.
void resized(HWND hwnd, int oldHeight) {
    Window* w = win(hwnd);
    if (!w || (w->style & WS_MINIMIZE)) return;
    if (clientHeight(w) == oldHeight) return;
    invalidateWindow(w, nullptr, true);
    sendMsg(hwnd, WM_SIZE, IsZoomed(hwnd) ? SIZE_MAXIMIZED : SIZE_RESTORED,
            MAKELPARAM(clientWidth(w), clientHeight(w)));
}

// Turns "&Open\tCtrl+O" into "Open" and "A && B" into "A & B". The text ends at the first tab, and
// a single mark is dropped.
std::string stripCodes(const std::string& s) {
    std::string o;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\t') break;
        if (s[i] == '&') {
            if (i + 1 < s.size() && s[i + 1] == '&') o += '&', ++i;
            continue;
        }
        o += s[i];
    }
    return o;
}

// Depth first in item order, so the first command with this label wins. The title of a pop-up
// never matches, only commands below it.
bool findLabel(HMENU h, const std::string& label, UINT* id, int depth) {
    MenuObj* m = menuOf(h);
    if (!m || depth > 16) return false;
    for (const MenuItem& it : m->items) {
        if (it.flags & MF_POPUP) {
            if (findLabel(it.popup, label, id, depth + 1)) return true;
        } else if (!(it.flags & MF_SEPARATOR) && stripCodes(it.text) == label) {
            *id = it.id;
            return true;
        }
    }
    return false;
}

// The chain of pop-ups from a menu down to the one that holds an id.
bool pathTo(HMENU h, UINT id, std::vector<std::pair<HMENU, size_t>>& path, int depth) {
    MenuObj* m = menuOf(h);
    if (!m || depth > 16) return false;
    for (size_t i = 0; i < m->items.size(); ++i) {
        const MenuItem& it = m->items[i];
        if (!(it.flags & (MF_POPUP | MF_SEPARATOR)) && it.id == id) {
            path.push_back({h, i});
            return true;
        }
        if (it.flags & MF_POPUP) {
            // Pushed before the search below and popped when that fails, so on success the path
            // holds just the chain: say item 1 of the bar, then item 4 of its pop-up.
            path.push_back({h, i});
            if (pathTo(it.popup, id, path, depth + 1)) return true;
            path.pop_back();
        }
    }
    return false;
}

}  // namespace

bool menuExists(HMENU m) { return menuOf(m) != nullptr; }

void menusOfWindowGone(HWND h) {
    // A window's menu bar is destroyed with the window (pop-ups removed
    // from it first survive).
    Window* w = win(h);
    // A child window is left out, since its menu argument stands for an id and not for a bar.
    if (w && !isChildStyle(w) && menuOf(w->menu)) DestroyMenu(w->menu);
}

// Drops all menu objects at once; the next newMenu starts a fresh map.
void resetMenus() {
    delete menus;
    menus = nullptr;
}

// The label is stripped as the items are, so "Save" and "&Save\tCtrl+S" find the same command.
bool menuIdForLabel(HMENU menu, const std::string& label, UINT* id) {
    return findLabel(menu, stripCodes(label), id, 0);
}

int menuChoose(HWND owner, HMENU menu, UINT id, bool popup, std::string* why) {
    std::vector<std::pair<HMENU, size_t>> path;
    if (!pathTo(menu, id, path, 0)) {
        if (why) *why = "no item " + std::to_string(id) + " in the menu";
        return -1;
    }
    // Sent before any state is read, because owners commonly gray and check their items in this
    // message.
    if (!popup) sendMsg(owner, WM_INITMENU, menu, 0);
    bool enabled = true;
    for (size_t i = 0; i < path.size(); ++i) {
        if (!win(owner)) return 0;
        MenuObj* m = menuOf(path[i].first);
        if (!m) return 0;
        // A copy, since the messages sent below may change or destroy the menu the item is in.
        const MenuItem it = m->items[path[i].second];
        // A disabled pop-up on the way also bars the command, yet the walk goes on, so the owner
        // still hears the whole sequence.
        if (it.flags & (MF_GRAYED | MF_DISABLED)) enabled = false;
        if (it.flags & MF_POPUP) {
            sendMsg(owner, WM_MENUSELECT, it.popup,
                    MAKELPARAM((it.flags & 0xFF) | MF_POPUP | MF_HILITE, path[i].first));
            // Asked again because the message just sent may have destroyed the owner.
            if (win(owner))
                sendMsg(owner, WM_INITMENUPOPUP, it.popup,
                        MAKELPARAM(path[i].second, 0));
        } else {
            sendMsg(owner, WM_MENUSELECT, it.id, MAKELPARAM(it.flags | MF_HILITE, path[i].first));
        }
    }
    if (win(owner)) sendMsg(owner, WM_MENUSELECT, 0, MAKELPARAM(0xFFFF, 0));
    if (!enabled || !win(owner)) return 0;
    // Posted, not sent: the owner handles the command from its message loop, after this call has
    // returned.
    postMsg(owner, WM_COMMAND, static_cast<WPARAM>(id), 0);
    return 1;
}

// Gives copies, so a caller can keep using them while handlers change the menu. An unknown handle
// gives an empty list.
std::vector<MenuEntry> menuEntries(HMENU h) {
    std::vector<MenuEntry> out;
    if (MenuObj* m = menuOf(h))
        for (const MenuItem& it : m->items) out.push_back(MenuEntry{it.flags, it.id, it.popup, it.text});
    return out;
}

// One line for each item, such as 101 "&Open" grayed, with the raw text including its marks. A
// pop-up's items follow its title, indented by two more blanks.
std::string dumpMenu(HMENU h, const std::string& indent) {
    MenuObj* m = menuOf(h);
    if (!m) return "";
    std::string s;
    for (const MenuItem& it : m->items) {
        s += indent;
        if (it.flags & MF_SEPARATOR) {
            s += "-----";
        } else if (it.flags & MF_POPUP) {
            s += "\"" + it.text + "\" >";
        } else {
            s += std::to_string(it.id) + " \"" + it.text + "\"";
        }
        if (it.flags & MF_GRAYED) s += " grayed";
        if (it.flags & MF_DISABLED) s += " disabled";
        if (it.flags & MF_CHECKED) s += " checked";
        if (it.flags & MF_MENUBREAK) s += " break";
        s += "\n";
        if (it.flags & MF_POPUP) s += dumpMenu(it.popup, indent + "  ");
    }
    return s;
}

}  // namespace w16

using namespace w16;

extern "C" {

HMENU WINAPI CreateMenu(void) {
    W16_TRACE("CreateMenu");
    return newMenu(false);
}

HMENU WINAPI CreatePopupMenu(void) {
    W16_TRACE("CreatePopupMenu");
    return newMenu(true);
}

BOOL WINAPI DestroyMenu(HMENU h) {
    W16_TRACE("DestroyMenu", h);
    MenuObj* m = menuOf(h);
    if (!m) return FALSE;
    // The sub-menu handles are copied out before the erase destroys the items.
    std::vector<HMENU> subs;
    for (const MenuItem& it : m->items)
        if (it.flags & MF_POPUP) subs.push_back(it.popup);
    // This menu is gone before its sub-menus are destroyed, so one reached a second time is no
    // longer found and the recursion ends.
    freeHandle(h);
    menus->erase(h);
    for (HMENU s : subs) DestroyMenu(s);
    return TRUE;
}

BOOL WINAPI IsMenu(HMENU h) { return menuOf(h) ? TRUE : FALSE; }

BOOL WINAPI AppendMenu(HMENU h, UINT flags, UINT idOrPopup, LPCSTR text) {
    W16_TRACE("AppendMenu", h, flags, idOrPopup, text && !(flags & MF_SEPARATOR) ? text : "");
    MenuObj* m = menuOf(h);
    // A handle that names no menu, for the target or for the pop-up to attach, fails without
    // changing anything.
    if (!m || !validItem(flags, idOrPopup)) return FALSE;
    m->items.push_back(makeItem(flags, idOrPopup, text));
    return TRUE;
}

BOOL WINAPI InsertMenu(HMENU h, UINT where, UINT flags, UINT idOrPopup, LPCSTR text) {
    W16_TRACE("InsertMenu", h, where, flags, idOrPopup, text && !(flags & MF_SEPARATOR) ? text : "");
    MenuObj* m = menuOf(h);
    if (!m || !validItem(flags, idOrPopup)) return FALSE;
    MenuItem it = makeItem(flags, idOrPopup, text);
    if (flags & MF_BYPOSITION) {
        // A position past the end appends: with three items, 0xFFFF becomes 3.
        size_t at = std::min<size_t>(where, m->items.size());
        m->items.insert(m->items.begin() + static_cast<std::ptrdiff_t>(at), it);
        return TRUE;
    }
    MenuObj* holder;
    size_t idx;
    // By command the new item goes in front of the one found, which may be inside a pop-up. An
    // unknown id fails instead of appending.
    if (!locate(h, where, MF_BYCOMMAND, &holder, &idx, nullptr)) return FALSE;
    holder->items.insert(holder->items.begin() + static_cast<std::ptrdiff_t>(idx), it);
    return TRUE;
}

// Replaces the whole item, so marks such as MF_CHECKED are lost unless passed again.
BOOL WINAPI ModifyMenu(HMENU h, UINT where, UINT flags, UINT idOrPopup, LPCSTR text) {
    W16_TRACE("ModifyMenu", h, where, flags, idOrPopup, text && !(flags & MF_SEPARATOR) ? text : "");
    MenuObj* holder;
    size_t idx;
    if (!validItem(flags, idOrPopup) || !locate(h, where, flags, &holder, &idx, nullptr)) return FALSE;
    MenuItem it = makeItem(flags, idOrPopup, text);
    HMENU old = holder->items[idx].popup;
    holder->items[idx] = it;
    // The pop-up replaced is destroyed, unless the same one is being put back with other flags or
    // another text.
    if (old && old != it.popup) DestroyMenu(old);
    return TRUE;
}

// Takes the item out but leaves its pop-up alive, so the caller can attach it elsewhere and has to
// destroy it otherwise.
BOOL WINAPI RemoveMenu(HMENU h, UINT where, UINT flags) {
    W16_TRACE("RemoveMenu", h, where, flags);
    MenuObj* holder;
    size_t idx;
    if (!locate(h, where, flags, &holder, &idx, nullptr)) return FALSE;
    holder->items.erase(holder->items.begin() + static_cast<std::ptrdiff_t>(idx));
    return TRUE;
}

BOOL WINAPI DeleteMenu(HMENU h, UINT where, UINT flags) {
    W16_TRACE("DeleteMenu", h, where, flags);
    MenuObj* holder;
    size_t idx;
    if (!locate(h, where, flags, &holder, &idx, nullptr)) return FALSE;
    // Noted before the erase, which destroys the item; the pop-up then goes with everything below
    // it.
    HMENU popup = holder->items[idx].popup;
    holder->items.erase(holder->items.begin() + static_cast<std::ptrdiff_t>(idx));
    if (popup) DestroyMenu(popup);
    return TRUE;
}

BOOL WINAPI EnableMenuItem(HMENU h, UINT where, UINT flags) {
    W16_TRACE("EnableMenuItem", h, where, flags);
    MenuObj* holder;
    size_t idx;
    // -1 tells a missing item from 0, an item that was enabled.
    if (!locate(h, where, flags, &holder, &idx, nullptr)) return -1;
    MenuItem& it = holder->items[idx];
    BOOL old = static_cast<BOOL>(it.flags & (MF_GRAYED | MF_DISABLED));
    // MF_ENABLED is 0, so clearing both bits is what enables. An item at 0x0009, checked and
    // grayed, becomes 0x0008.
    it.flags = (it.flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return old;
}

BOOL WINAPI CheckMenuItem(HMENU h, UINT where, UINT flags) {
    W16_TRACE("CheckMenuItem", h, where, flags);
    MenuObj* holder;
    size_t idx;
    // As in EnableMenuItem, -1 means no such item and 0 means it was not checked.
    if (!locate(h, where, flags, &holder, &idx, nullptr)) return -1;
    MenuItem& it = holder->items[idx];
    BOOL old = static_cast<BOOL>(it.flags & MF_CHECKED);
    it.flags = (it.flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    return old;
}

UINT WINAPI GetMenuState(HMENU h, UINT where, UINT flags) {
    MenuObj* holder;
    size_t idx;
    if (!locate(h, where, flags, &holder, &idx, nullptr)) return static_cast<UINT>(-1);
    const MenuItem& it = holder->items[idx];
    if (it.flags & MF_POPUP) {
        MenuObj* sub = menuOf(it.popup);
        UINT count = sub ? static_cast<UINT>(sub->items.size()) : 0;
        // A pop-up reports its item count in the high byte: three items with flags 0x0010 give
        // 0x0310. Only the low eight flag bits fit beside it.
        return static_cast<UINT>((count << 8) | (it.flags & 0xFF));
    }
    return static_cast<UINT>(it.flags);
}

int WINAPI GetMenuString(HMENU h, UINT where, LPSTR buf, int max, UINT flags) {
    MenuObj* holder;
    size_t idx;
    // Emptied first, so a failing call leaves an empty string and not old contents.
    if (buf && max > 0) buf[0] = 0;
    if (!locate(h, where, flags, &holder, &idx, nullptr)) return 0;
    const std::string& t = holder->items[idx].text;
    // Without a buffer the full length is returned, which lets a caller measure first.
    if (!buf || max <= 0) return static_cast<int>(t.size());
    // One byte is kept for the end mark: max 5 with a text of ten characters copies four and
    // returns 4.
    int n = std::min<int>(max - 1, static_cast<int>(t.size()));
    std::memcpy(buf, t.data(), static_cast<size_t>(n));
    buf[n] = 0;
    return n;
}

int WINAPI GetMenuItemCount(HMENU h) {
    MenuObj* m = menuOf(h);
    return m ? static_cast<int>(m->items.size()) : -1;
}

UINT WINAPI GetMenuItemID(HMENU h, int pos) {
    MenuObj* m = menuOf(h);
    if (!m || pos < 0 || pos >= static_cast<int>(m->items.size())) return static_cast<UINT>(-1);
    const MenuItem& it = m->items[static_cast<size_t>(pos)];
    // A pop-up has no command id, so it answers like a position out of range.
    return (it.flags & MF_POPUP) ? static_cast<UINT>(-1) : it.id;
}

HMENU WINAPI GetSubMenu(HMENU h, int pos) {
    MenuObj* m = menuOf(h);
    if (!m || pos < 0 || pos >= static_cast<int>(m->items.size())) return 0;
    const MenuItem& it = m->items[static_cast<size_t>(pos)];
    // Also 0 when the pop-up was destroyed while still attached.
    return (it.flags & MF_POPUP) && menuOf(it.popup) ? it.popup : 0;
}

HMENU WINAPI GetMenu(HWND hwnd) {
    Window* w = win(hwnd);
    return w && !isChildStyle(w) && menuOf(w->menu) ? w->menu : 0;
}

// A menu of 0 takes the bar away. The bar replaced is not destroyed, so it stays with the caller;
// only the one attached at the end goes with the window.
BOOL WINAPI SetMenu(HWND hwnd, HMENU menu) {
    W16_TRACE("SetMenu", hwnd, menu);
    Window* w = win(hwnd);
    if (!w || isChildStyle(w)) return FALSE;
    if (menu && !menuOf(menu)) return FALSE;
    // Measured before the change, for resized to compare with.
    int oldHeight = clientHeight(w);
    w->menu = menu;
    resized(hwnd, oldHeight);
    return TRUE;
}

void WINAPI DrawMenuBar(HWND hwnd) {
    W16_TRACE("DrawMenuBar", hwnd);
    if (HWND top = topLevelOf(hwnd)) CurrentPresenter().WindowChanged(top);
}

HMENU WINAPI GetSystemMenu(HWND, BOOL) { return 0; }

BOOL WINAPI HiliteMenuItem(HWND, HMENU menu, UINT, UINT) { return menuOf(menu) ? TRUE : FALSE; }

BOOL WINAPI TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                           LPCRECT rect) {
    W16_TRACE("TrackPopupMenu", menu, flags, x, y, owner);
    (void)reserved;
    (void)rect;
    if (!menuOf(menu) || !win(owner)) return FALSE;
    // Sent before the choice is looked up, so that the owner can bring the items up to date first.
    sendMsg(owner, WM_INITMENUPOPUP, menu, MAKELPARAM(0, 0));
    if (!win(owner)) return FALSE;
    UINT id = 0;
    ScriptAnswer a = takePopupChoice(menu, &id);
    // Nothing scripted: the presenter lets the user choose.
    if (a == ScriptAnswer::NoAnswer) {
        CurrentPresenter().TrackPopup(menu, x, y, owner);
        return TRUE;
    }
    // A dismissed menu sends just the closing message and no command.
    if (a != ScriptAnswer::Given) {
        sendMsg(owner, WM_MENUSELECT, 0, MAKELPARAM(0xFFFF, 0));
        return TRUE;
    }
    std::string why;
    // Only an id that is not in the menu ends the run; a disabled item gives 0 and passes as a
    // choice without effect.
    if (menuChoose(owner, menu, id, true, &why) < 0) scriptFailure("popup: " + why);
    return TRUE;
}

}  // extern "C"
