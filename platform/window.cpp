// Window classes and windows: creation and destruction, the tree and
// z-order, geometry with the fixed non-client model, visibility, minimize
// and maximize, enabling, focus, activation, capture, text and extra bytes.
#include <algorithm>
#include <cstring>
#include <strings.h>

#include "gdiintern.h"
#include "trace.h"
#include "w16hooks.h"
#include "wintern.h"

namespace w16 {

namespace {

// The shared window state behind the functions here. The windows map owns the Window objects,
// while tops, children lists, parent links and the focus, active and capture fields hold handles
// that are looked up again when needed. Members are destroyed in reverse order, so the windows go
// before the classes that their cls pointers refer to.
struct UserState {
    std::vector<std::unique_ptr<WndClass>> classes;
    std::map<HWND, std::unique_ptr<Window>> windows;
    std::vector<HWND> tops;  // top-level windows, front of the z-order first
    HWND focus = 0;
    HWND active = 0;
    HWND capture = 0;
    HWND desktop = 0;
    // Counts top-level windows created at a default position, and so picks the next step of the
    // cascade in CreateWindowEx.
    int defaultSlot = 0;
};

UserState* us = nullptr;

// Calls ensureInit first and makes an empty state only if there is still none. The plain getters
// test us instead, so that asking for the focus or capture does not create anything.
UserState& U() {
    ensureInit();
    if (!us) us = new UserState();
    return *us;
}

// Class names match without regard to case, so "Button" finds "BUTTON". A null name matches
// nothing.
bool sameName(const std::string& a, const char* b) {
    return b && strcasecmp(a.c_str(), b) == 0;
}

// Unlinks the window from its siblings but leaves w->parent as it is. A child's parent must still
// exist when this is called, since its list is used without a test.
void removeFromZOrder(Window* w) {
    auto& list = w->parent ? win(w->parent)->children : U().tops;
    list.erase(std::remove(list.begin(), list.end(), w->h), list.end());
}

// A child goes to the very front of its parent's list. A top-level window without WS_EX_TOPMOST
// stops behind the topmost ones: with T1, T2, A, B in the list, raising B gives T1, T2, B, A,
// while raising the topmost T2 gives T2, T1, A, B.
void toFront(Window* w) {
    if (w->parent) {
        Window* p = win(w->parent);
        if (!p) return;
        auto& c = p->children;
        c.erase(std::remove(c.begin(), c.end(), w->h), c.end());
        c.insert(c.begin(), w->h);
    } else {
        auto& t = U().tops;
        t.erase(std::remove(t.begin(), t.end(), w->h), t.end());
        auto at = t.begin();
        if (!(w->exStyle & WS_EX_TOPMOST)) {
            while (at != t.end() && win(*at) && (win(*at)->exStyle & WS_EX_TOPMOST)) ++at;
        }
        t.insert(at, w->h);
    }
}

// Climbs the parent links from h, so a window counts as part of its own tree. Owner links are not
// followed: a popup owned by root lies outside root's tree.
bool inTree(HWND root, HWND h) {
    for (HWND x = h; x; ) {
        if (x == root) return true;
        Window* w = win(x);
        if (!w) return false;
        x = w->parent;
    }
    return false;
}

void changed(HWND h) {
    if (HWND top = topLevelOf(h)) CurrentPresenter().WindowChanged(top);
}

// WM_MOVE carries the origin of the client area, not of the frame, relative to the parent's client
// area. A child placed at (10, 20) with a border of 1 and no caption reports (11, 21); a top-level
// window reports screen coordinates.
void sendMove(HWND h) {
    Window* w = win(h);
    if (!w) return;
    POINT o = clientOriginOnScreen(w);
    if (w->parent) {
        POINT po = clientOriginOnScreen(win(w->parent));
        o.x -= po.x;
        o.y -= po.y;
    }
    sendMsg(h, WM_MOVE, 0, MAKELPARAM(o.x, o.y));
}

// The type and client size are read before WM_SIZE goes out. Its handler may destroy the window,
// which is why sendMove takes the handle and looks the window up again. Callers that go on using
// the window must test it too.
void sendSizeMessages(HWND h, bool sized = true, bool moved = true) {
    Window* w = win(h);
    if (!w) return;
    changed(h);
    WPARAM type = (w->style & WS_MINIMIZE) ? SIZE_MINIMIZED
                  : (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED
                                             : SIZE_RESTORED;
    if (sized) sendMsg(h, WM_SIZE, type, MAKELPARAM(clientWidth(w), clientHeight(w)));
    if (moved) sendMove(h);
}

// Marks a window and its visible descendants for painting.
void invalidateTree(HWND h) {
    Window* w = win(h);
    if (!w || !(w->style & WS_VISIBLE)) return;
    invalidateWindow(w, nullptr, true);
    // The walk uses a copy, so a change to the child list on the way cannot invalidate the
    // iterator.
    std::vector<HWND> kids = w->children;
    for (HWND k : kids) invalidateTree(k);
}

// Repaints what a child covered, in the parent that shows through. It must run while w->rect still
// holds the old position, so callers use it before they store a new rectangle. Top-level windows
// have no parent to repaint and are skipped.
void invalidateUncovered(Window* w) {
    if (!w->parent) return;
    invalidateScreenArea(w->parent, w->rect);
}

// The focus held by a window that is hidden or destroyed, or by one of its
// descendants, goes back to the window's parent, so that the keys still
// reach the panel or frame that holds it; a top-level window's goes nowhere.
void revertFocus(HWND h) {
    HWND f = focusWindow();
    if (!f || !inTree(h, f)) return;
    Window* w = win(h);
    Window* p = w && w->parent ? win(w->parent) : nullptr;
    // The focus messages may destroy the parent too: its handle is kept.
    HWND parent = p && !p->destroying ? p->h : 0;
    // SetFocus returns the previous holder, which is nonzero here, or 0 when the parent is
    // disabled. The second test is needed because a focus handler may have moved the focus
    // elsewhere in the meantime.
    if (parent && SetFocus(parent) && focusWindow() == parent) return;
    // Reached when the parent could not take or keep the focus. It is cleared only if it is still
    // inside the tree that is going away; a handler's choice of a window outside is respected.
    if (focusWindow() && inTree(h, focusWindow())) SetFocus(0);
}

// Icons stand in a row along the bottom, one slot of 72 pixels for each other minimized sibling.
// With two top-level windows already minimized, the next icon starts at x = 16 + 2 * 72 = 160. The
// window itself is left out of the count, so its own style does not affect the result.
RECT iconRect(Window* w) {
    int slot = 0;
    if (w->parent) {
        for (HWND k : win(w->parent)->children)
            if (k != w->h && win(k) && (win(k)->style & WS_MINIMIZE)) ++slot;
        Window* p = win(w->parent);
        int ph = clientHeight(p);
        RECT r{8 + slot * 72, ph - kIconSize - 8, 0, 0};
        r.right = r.left + kIconSize;
        r.bottom = r.top + kIconSize;
        return r;
    }
    for (HWND k : U().tops)
        if (k != w->h && win(k) && (win(k)->style & WS_MINIMIZE)) ++slot;
    RECT r{16 + slot * 72, kScreenH - kIconSize - 16, 0, 0};
    r.right = r.left + kIconSize;
    r.bottom = r.top + kIconSize;
    return r;
}

}  // namespace

// The frame hangs over the edges of the area, so that the client part reaches the sides. With a
// left inset of 4 in an area 640 wide, the window runs from -4 to 644. The top is also moved by
// the side inset, which keeps a caption inside the area.
RECT maximizedRectOf(Window* w) {
    int wd = kScreenW, ht = kScreenH;
    if (w->parent) {
        Window* p = win(w->parent);
        wd = clientWidth(p);
        ht = clientHeight(p);
    }
    DWORD saved = w->style;
    // insetsOf returns zero insets for a minimized window, so the state bits are cleared for the
    // measurement and put back afterwards.
    w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
    Insets in = insetsOf(w);
    w->style = saved;
    return RECT{-in.left, -in.left, wd + in.left, ht + in.left};
}

namespace {

// Does nothing when the visibility is already as asked. Several steps send messages whose handlers
// may destroy the window, so it is looked up again by handle between them, and callers have to do
// the same afterwards.
void setVisible(HWND h, bool on) {
    Window* w = win(h);
    if (!w) return;
    bool was = (w->style & WS_VISIBLE) != 0;
    if (was == on) return;
    // The message goes out before the style bit changes, so a handler that asks still sees the old
    // visibility.
    sendMsg(h, WM_SHOWWINDOW, on ? TRUE : FALSE, 0);
    w = win(h);
    if (!w) return;
    changed(h);
    if (on) {
        w->style |= WS_VISIBLE;
        invalidateTree(h);
    } else {
        w->style &= ~WS_VISIBLE;
        invalidateUncovered(w);
        // Another window becomes active first, and takes the focus with it.
        if (!w->parent && U().active == h) activateNextAfter(h);
        revertFocus(h);
        if (!win(h)) return;
        if (captureWindow() && inTree(h, captureWindow())) ReleaseCapture();
    }
}

LRESULT CALLBACK desktopProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    return DefWindowProc(h, m, wp, lp);
}

}  // namespace

// Builds the state with the desktop class, the other system classes and the desktop window. The
// desktop is entered in the windows map but not in tops, so it takes no part in the z-order or in
// the search for the next active window.
void initUser() {
    us = new UserState();
    WNDCLASS wc{};
    wc.lpfnWndProc = desktopProc;
    wc.lpszClassName = "#32769";
    wc.hbrBackground = GetStockObject(LTGRAY_BRUSH);
    RegisterClass(&wc);
    WndClass* c = findClass("#32769", 0);
    // The system mark can be set only after registration, as RegisterClass has no way to ask for
    // it. It keeps UnregisterClass from removing the class and lets a program register its own
    // class of the same name.
    c->system = true;
    registerSystemClasses();
    auto w = std::make_unique<Window>();
    w->cls = c;
    w->proc = desktopProc;
    w->rect = RECT{0, 0, kScreenW, kScreenH};
    w->style = WS_VISIBLE;
    w->h = allocHandle(Kind::Window, w.get());
    us->desktop = w->h;
    us->windows[w->h] = std::move(w);
}

// Drops classes and windows together without sending any destroy messages. Afterwards us is null,
// which the getters below report as 0.
void resetUser() {
    delete us;
    us = nullptr;
}

// Resolves a handle, or gives null if it is not a window. The desktop gives null as well, so
// functions built on this refuse to move, hide or destroy it; those that should accept it compare
// with us->desktop themselves.
Window* win(HWND h) {
    Window* w = lookup<Window>(h, Kind::Window);
    if (w && us && w->h == us->desktop) return nullptr;
    return w;
}

std::vector<HWND>& topLevels() { return U().tops; }
HWND focusWindow() { return us ? us->focus : 0; }
HWND activeWindow() { return us ? us->active : 0; }
HWND captureWindow() { return us ? us->capture : 0; }

// A class registered by the same instance wins at once. Otherwise a system class is preferred, and
// failing that the first class of the name from another instance. A program can therefore replace
// a system class for its own windows without changing it for others.
WndClass* findClass(const char* name, HINSTANCE inst) {
    if (!name) return nullptr;
    WndClass* global = nullptr;
    for (auto& c : U().classes) {
        if (!sameName(c->name, name)) continue;
        if (c->inst == inst && !c->system) return c.get();
        if (c->system || !global) global = c.get();
    }
    return global;
}

bool isChildStyle(const Window* w) { return (w->style & WS_CHILD) != 0; }

// Gives the handle itself for a top-level window, and 0 if the handle or a parent on the way up no
// longer resolves.
HWND topLevelOf(HWND h) {
    Window* w = win(h);
    while (w && w->parent) w = win(w->parent);
    return w ? w->h : 0;
}

// The space the frame takes on each side, worked out from the style bits alone, so client size and
// origin follow a style change without any stored value to update. A minimized window has no
// insets.
Insets insetsOf(const Window* w) {
    Insets in;
    if (w->style & WS_MINIMIZE) return in;
    // The first match decides the frame width. WS_CAPTION consists of both WS_BORDER and
    // WS_DLGFRAME, so a plain captioned window fails the dialog frame test and gets the thin
    // border, unless the extended style asks for a modal frame.
    int b = 0;
    if (w->style & WS_THICKFRAME)
        b = kThickFrame;
    else if ((w->style & WS_DLGFRAME) && !(w->style & WS_BORDER))
        b = kThickFrame;
    else if (w->exStyle & WS_EX_DLGMODALFRAME)
        b = kThickFrame;
    else if (w->style & WS_BORDER)
        b = kBorder;
    in.left = in.right = in.top = in.bottom = b;
    // Both bits of WS_CAPTION have to be set; a test for nonzero would give a caption to a window
    // with just a border.
    if ((w->style & WS_CAPTION) == WS_CAPTION) in.top += kCaption;
    // For a child the menu parameter was an id, so only a window that is not a child can have a
    // menu bar, and only while the menu still exists.
    if (!isChildStyle(w) && w->menu && menuExists(w->menu)) in.top += kMenuBar;
    if (w->style & WS_VSCROLL) in.right += kScrollBar;
    if (w->style & WS_HSCROLL) in.bottom += kScrollBar;
    return in;
}

// Clamped at zero: a window 5 wide with insets of 4 on both sides has a client width of 0, not -3.
int clientWidth(const Window* w) {
    Insets in = insetsOf(w);
    return std::max(0, (w->rect.right - w->rect.left) - in.left - in.right);
}

int clientHeight(const Window* w) {
    Insets in = insetsOf(w);
    return std::max(0, (w->rect.bottom - w->rect.top) - in.top - in.bottom);
}

// Works in turn with clientOriginOnScreen up the parent chain, because a child's rect is relative
// to its parent's client area. With a top-level window at (100, 50) and insets of 4 left and 24
// top, a child at (10, 10) lies at (114, 84) on the screen.
POINT windowOriginOnScreen(const Window* w) {
    POINT p{w->rect.left, w->rect.top};
    if (w->parent) {
        Window* par = win(w->parent);
        if (par) {
            POINT o = clientOriginOnScreen(par);
            p.x += o.x;
            p.y += o.y;
        }
    }
    return p;
}

POINT clientOriginOnScreen(const Window* w) {
    POINT p = windowOriginOnScreen(w);
    Insets in = insetsOf(w);
    p.x += in.left;
    p.y += in.top;
    return p;
}

// One hidden ancestor is enough to hide the window, even though its own WS_VISIBLE bit stays set.
bool isVisibleOnScreen(const Window* w) {
    for (const Window* x = w; x; x = x->parent ? win(x->parent) : nullptr)
        if (!(x->style & WS_VISIBLE)) return false;
    return w != nullptr;
}

// A disabled ancestor blocks input too, unlike in IsWindowEnabled, which looks at the window's own
// bit. SetFocus relies on this wider test.
bool isEnabledForInput(const Window* w) {
    for (const Window* x = w; x; x = x->parent ? win(x->parent) : nullptr)
        if (x->style & WS_DISABLED) return false;
    return w != nullptr;
}

// Makes h the active window, or none if h is 0. SetFocus passes takeFocus as false because it
// places the focus itself; otherwise this function would give the focus to the top-level window
// first. A window that is already active returns at once and is not raised.
void activateWindow(HWND h, int state, bool takeFocus) {
    UserState& u = U();
    if (h && !win(h)) return;
    if (u.active == h) return;
    HWND old = u.active;
    // Stored before any message goes out, so handlers see the new active window and a nested call
    // for the same one ends at once. If a handler activates a third window, the later tests of
    // u.active stop this call from announcing h.
    u.active = h;
    if (h) toFront(win(h));
    // The captions change colour.
    if (old && win(old)) changed(old);
    if (h) changed(h);
    if (old && win(old))
        sendMsg(old, WM_ACTIVATE, WA_INACTIVE, MAKELPARAM(h, IsIconic(old) ? 1 : 0));
    if (h && win(h) && u.active == h)
        sendMsg(h, WM_ACTIVATE, static_cast<WPARAM>(state), MAKELPARAM(old, IsIconic(h) ? 1 : 0));
    // When its handler left the focus outside, the window made active takes
    // it (nobody has it while the window is minimized), so that keys never
    // go to a window that is no longer active.
    if (takeFocus && h && win(h) && u.active == h && !(u.focus && inTree(h, u.focus)))
        SetFocus(IsIconic(h) ? 0 : h);
}

// Picks a successor for a window that is hidden, minimized or destroyed. A visible, enabled owner
// comes first, so closing a dialog returns to the window that opened it; after that comes the
// frontmost top-level window that is visible, enabled and not minimized.
void activateNextAfter(HWND gone) {
    UserState& u = U();
    Window* g = win(gone);
    HWND next = 0;
    if (g && g->owner) {
        Window* o = win(g->owner);
        if (o && (o->style & WS_VISIBLE) && !(o->style & WS_DISABLED)) next = o->h;
    }
    if (!next) {
        for (HWND t : u.tops) {
            Window* w = win(t);
            if (t != gone && w && (w->style & WS_VISIBLE) && !(w->style & WS_MINIMIZE) &&
                !(w->style & WS_DISABLED)) {
                next = t;
                break;
            }
        }
    }
    if (next) {
        // activateWindow tells the old window that it is inactive. With no successor the branch
        // below has to send that message itself.
        activateWindow(next, WA_ACTIVE);
    } else if (u.active == gone) {
        u.active = 0;
        if (g) sendMsg(gone, WM_ACTIVATE, WA_INACTIVE, 0);
    }
}

}  // namespace w16

using namespace w16;

extern "C" {

// Returns 0 for missing data or when the same instance already has a class of this name. System
// classes do not count as duplicates, which is what allows a program to override them.
ATOM WINAPI RegisterClass(const WNDCLASS* wc) {
    W16_TRACE("RegisterClass", wc && wc->lpszClassName ? wc->lpszClassName : "");
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc) return 0;
    UserState& u = U();
    for (auto& c : u.classes)
        if (sameName(c->name, wc->lpszClassName) && c->inst == wc->hInstance && !c->system)
            return 0;
    auto c = std::make_unique<WndClass>();
    c->name = wc->lpszClassName;
    c->style = wc->style;
    c->proc = wc->lpfnWndProc;
    c->clsExtra = std::max(0, wc->cbClsExtra);
    c->wndExtra = std::max(0, wc->cbWndExtra);
    c->inst = wc->hInstance;
    c->icon = wc->hIcon;
    c->cursor = wc->hCursor;
    c->brush = wc->hbrBackground;
    // A resource number passed in place of a menu name is not a string, and reading it as one
    // would use the number as an address.
    if (wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName)) c->menuName = wc->lpszMenuName;
    c->extra.assign(static_cast<size_t>(c->clsExtra), 0);
    u.classes.push_back(std::move(c));
    return static_cast<ATOM>(0xC000 + u.classes.size());
}

BOOL WINAPI UnregisterClass(LPCSTR name, HINSTANCE inst) {
    UserState& u = U();
    for (auto it = u.classes.begin(); it != u.classes.end(); ++it) {
        if (!sameName((*it)->name, name) || (*it)->inst != inst || (*it)->system) continue;
        // Windows keep a plain pointer to their class, so the class must outlive all of them. The
        // call fails while one is left.
        for (auto& w : u.windows)
            if (w.second->cls == it->get()) return FALSE;
        u.classes.erase(it);
        return TRUE;
    }
    return FALSE;
}

// The name returned points into the class's own string, so it is valid only as long as the class
// stays registered.
BOOL WINAPI GetClassInfo(HINSTANCE inst, LPCSTR name, WNDCLASS* out) {
    WndClass* c = findClass(name, inst);
    if (!c || !out) return FALSE;
    *out = WNDCLASS{};
    out->style = c->style;
    out->lpfnWndProc = c->proc;
    out->cbClsExtra = c->clsExtra;
    out->cbWndExtra = c->wndExtra;
    out->hInstance = c->inst;
    out->hIcon = c->icon;
    out->hCursor = c->cursor;
    out->hbrBackground = c->brush;
    out->lpszClassName = c->name.c_str();
    return TRUE;
}

int WINAPI GetClassName(HWND hwnd, LPSTR buf, int max) {
    Window* w = win(hwnd);
    if (!buf || max <= 0) return 0;
    buf[0] = 0;
    if (!w) return 0;
    // Leaves room for the terminating zero: with max 4, "BUTTON" is copied as "BUT" and 3 is
    // returned.
    int n = std::min<int>(max - 1, static_cast<int>(w->cls->name.size()));
    std::memcpy(buf, w->cls->name.data(), static_cast<size_t>(n));
    buf[n] = 0;
    return n;
}

WORD WINAPI GetClassWord(HWND hwnd, int index) {
    Window* w = win(hwnd);
    if (!w) return 0;
    switch (index) {
        case GCW_HBRBACKGROUND: return w->cls->brush;
        case GCW_HCURSOR: return w->cls->cursor;
        case GCW_HICON: return w->cls->icon;
        case GCW_STYLE: return w->cls->style;
        case GCW_CBWNDEXTRA: return static_cast<WORD>(w->cls->wndExtra);
        default: break;
    }
    // Other indexes are byte offsets into the extra bytes of the class, shared by its windows, low
    // byte first: 0x34 followed by 0x12 reads as 0x1234. An offset whose two bytes do not fit
    // gives 0.
    if (index >= 0 && index + 2 <= w->cls->clsExtra)
        return static_cast<WORD>(w->cls->extra[index] | (w->cls->extra[index + 1] << 8));
    return 0;
}

LONG WINAPI GetClassLong(HWND hwnd, int index) {
    Window* w = win(hwnd);
    if (!w) return 0;
    if (index >= 0 && index + 4 <= w->cls->clsExtra) {
        uint32_t v = 0;
        // Goes from the highest byte down, so that the byte at index ends up lowest. Indexes
        // without four bytes of room, including the negative ones, fall through to GetClassWord.
        for (int i = 3; i >= 0; --i) v = (v << 8) | w->cls->extra[index + i];
        return static_cast<LONG>(v);
    }
    return GetClassWord(hwnd, index);
}

// Builds the window, links it into the tree, and only then sends messages, so that WM_CREATE can
// already use the handle, geometry and private DC. Returns 0 if the class or parent is not found,
// or if a handler refuses or destroys the window.
HWND WINAPI CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x,
                           int y, int width, int height, HWND parent, HMENU menuOrId,
                           HINSTANCE inst, void* param) {
    W16_TRACE("CreateWindowEx", exStyle, className ? className : "", title ? title : "", style, x,
              y, width, height, parent, menuOrId);
    UserState& u = U();
    WndClass* cls = findClass(className, inst);
    if (!cls) return 0;
    // The desktop as parent means no parent, so a WS_CHILD window asked for there is turned down
    // two lines below.
    if (parent == u.desktop) parent = 0;
    if (parent && !win(parent)) return 0;
    if ((style & WS_CHILD) && !parent) return 0;

    auto w = std::make_unique<Window>();
    w->cls = cls;
    w->proc = cls->proc;
    w->text = title ? title : "";
    // Visibility is held back until after WM_CREATE and the size messages; setVisible would
    // otherwise see no change and send nothing.
    w->style = style & ~WS_VISIBLE;
    w->exStyle = exStyle;
    w->inst = inst;
    w->extra.assign(static_cast<size_t>(cls->wndExtra), 0);
    if (exStyle & WS_EX_ACCEPTFILES) w->acceptFiles = true;
    bool child = (style & WS_CHILD) != 0;
    // Accepts the constant and also -32768, which is 0x8000 read as a signed 16-bit number.
    auto isDefault = [](int v) { return v == CW_USEDEFAULT || v == -32768; };
    if (child) {
        w->parent = parent;
        w->id = static_cast<WORD>(menuOrId);
        if (isDefault(x)) x = 0, y = 0;
        if (isDefault(width)) width = 0, height = 0;
    } else {
        // The owner has to be a top-level window, so a control given as parent is replaced by the
        // window that contains it.
        if (parent) w->owner = topLevelOf(parent);
        if (lookupHandle(menuOrId, Kind::Menu)) w->menu = menuOrId;
        if (isDefault(x)) {
            // Windows step down and to the right by 20 pixels: the first is at 10, the eighth at
            // 150, and the ninth starts again at 10.
            int k = u.defaultSlot++ % 8;
            x = 10 + 20 * k;
            y = 10 + 20 * k;
        }
        if (isDefault(width)) {
            width = kScreenW * 3 / 4;
            height = kScreenH * 3 / 4;
        }
    }
    if (style & WS_VSCROLL) w->bars[SB_VERT].max = 100;
    if (style & WS_HSCROLL) w->bars[SB_HORZ].max = 100;
    w->rect = RECT{x, y, x + width, y + height};
    // Taken before the minimized or maximized rectangle replaces rect below, so that a window
    // created in such a state still has a normal size to return to.
    w->restore = w->rect;
    Window* raw = w.get();
    raw->h = allocHandle(Kind::Window, raw);
    if (!raw->h) return 0;
    HWND h = raw->h;
    // From here the map owns the window. If no handle could be had, the early return above still
    // frees it through the unique_ptr.
    u.windows[h] = std::move(w);
    if (child) {
        // A new child goes to the back of its parent's list, so children stay in creation order
        // until one is raised. A top-level window goes to the front instead, behind the topmost
        // ones.
        win(parent)->children.push_back(h);
    } else {
        u.tops.insert(u.tops.begin(), h);
        toFront(raw);
    }
    if (raw->style & WS_MINIMIZE) raw->rect = iconRect(raw);
    else if (raw->style & WS_MAXIMIZE) raw->rect = maximizedRectOf(raw);
    if (cls->style & CS_OWNDC) raw->ownDC = createPrivateDC(h);

    // The handler sees the final position and size, with defaults already replaced, but the style
    // as the caller gave it, including WS_VISIBLE.
    CREATESTRUCT cs{};
    cs.lpCreateParams = param;
    cs.hInstance = inst;
    cs.hMenu = menuOrId;
    cs.hwndParent = parent;
    cs.cx = width;
    cs.cy = height;
    cs.x = x;
    cs.y = y;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = title;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
    LRESULT r = sendMsg(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs));
    if (!win(h)) return 0;
    // A handler that answers -1 refuses the window. It is taken down the normal way, so it still
    // gets WM_DESTROY and WM_NCDESTROY.
    if (r == -1) {
        DestroyWindow(h);
        return 0;
    }
    sendSizeMessages(h);
    if (!win(h)) return 0;
    if (style & WS_VISIBLE) {
        if (child) {
            setVisible(h, true);
        } else {
            setVisible(h, true);
            if (win(h)) activateWindow(h, WA_ACTIVE);
        }
    }
    return win(h) ? h : 0;
}

HWND WINAPI CreateWindow(LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width,
                         int height, HWND parent, HMENU menuOrId, HINSTANCE inst, void* param) {
    return CreateWindowEx(0, className, title, style, x, y, width, height, parent, menuOrId, inst,
                          param);
}

}  // extern "C"

namespace w16 {
namespace {

// WM_DESTROY travels from the parent down, while the children still exist. Children are marked
// first, so a DestroyWindow call for one of them from a handler returns at once and does not free
// it during the walk.
void sendDestroyTree(HWND h) {
    sendMsg(h, WM_DESTROY, 0, 0);
    Window* w = win(h);
    if (!w) return;
    std::vector<HWND> kids = w->children;
    for (HWND k : kids) {
        Window* c = win(k);
        if (c && !c->destroying) {
            c->destroying = true;
            sendDestroyTree(k);
        }
    }
}

// Second pass of destruction, from the bottom up: children are freed before their parent, and
// WM_NCDESTROY is the last message a window gets. The window is looked up again after each call
// that may run a handler.
void freeTree(HWND h) {
    Window* w = win(h);
    if (!w) return;
    std::vector<HWND> kids = w->children;
    for (HWND k : kids) freeTree(k);
    w = win(h);
    if (!w) return;
    sendMsg(h, WM_NCDESTROY, 0, 0);
    w = win(h);
    if (!w) return;
    UserState& u = U();
    if (w->parent && win(w->parent)) removeFromZOrder(w);
    else if (!w->parent) removeFromZOrder(w);
    // Saved now because the Window object is gone by the time the last line needs it.
    HWND parent = w->parent;
    if (Window* p = win(parent); p && p->cls->childGone) {
        // Called when the child has already left the parent's list, so the parent's class sees the
        // remaining children. The callback may affect the window, which is therefore looked up
        // again.
        p->cls->childGone(parent, h);
        if (!(w = win(h))) return;
    }
    if (w->templateFont) DeleteObject(w->templateFont);
    windowDCsGone(h);
    menusOfWindowGone(h);
    windowGone(h);
    // Cleared directly, without focus or activation messages, since the window can no longer
    // receive any. These catch a handler that gave the state back to the window during
    // destruction.
    if (u.focus == h) u.focus = 0;
    if (u.capture == h) u.capture = 0;
    if (u.active == h) u.active = 0;
    // The handle goes first, because erasing the map entry deletes the object that the handle
    // refers to.
    freeHandle(h);
    u.windows.erase(h);
    if (!parent) CurrentPresenter().WindowChanged(h);  // the presenter finds it gone
}

}  // namespace
}  // namespace w16

extern "C" {

// Runs in a fixed order: owned windows, hiding, activation, focus, capture, then WM_DESTROY down
// the tree and the freeing up the tree. Activation and focus move while the window still exists,
// so it can be told about the loss.
BOOL WINAPI DestroyWindow(HWND hwnd) {
    W16_TRACE("DestroyWindow", hwnd);
    Window* w = win(hwnd);
    if (!w) return FALSE;
    // A handler may call this again for the same window. The mark makes the nested call succeed
    // without doing the work twice.
    if (w->destroying) return TRUE;
    w->destroying = true;
    UserState& u = U();
    if (!w->parent) {
        // The owned windows are gathered first, because destroying them removes entries from tops
        // during what would be the loop over it.
        std::vector<HWND> owned;
        for (HWND t : u.tops)
            if (win(t) && win(t)->owner == hwnd) owned.push_back(t);
        for (HWND t : owned) DestroyWindow(t);
    }
    w = win(hwnd);
    if (!w) return TRUE;
    if (w->style & WS_VISIBLE) {
        w->style &= ~WS_VISIBLE;
        invalidateUncovered(w);
    }
    if (!w->parent && u.active == hwnd) activateNextAfter(hwnd);
    revertFocus(hwnd);
    if (u.capture && inTree(hwnd, u.capture)) u.capture = 0;
    if (!win(hwnd)) return TRUE;
    sendDestroyTree(hwnd);
    freeTree(hwnd);
    return TRUE;
}

BOOL WINAPI IsWindow(HWND hwnd) { return win(hwnd) ? TRUE : FALSE; }

BOOL WINAPI IsChild(HWND parent, HWND hwnd) {
    if (!win(parent) || !win(hwnd) || parent == hwnd) return FALSE;
    return inTree(parent, hwnd) ? TRUE : FALSE;
}

BOOL WINAPI IsWindowVisible(HWND hwnd) {
    Window* w = win(hwnd);
    return w && isVisibleOnScreen(w) ? TRUE : FALSE;
}

BOOL WINAPI IsWindowEnabled(HWND hwnd) {
    Window* w = win(hwnd);
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL WINAPI IsIconic(HWND hwnd) {
    Window* w = win(hwnd);
    return w && (w->style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL WINAPI IsZoomed(HWND hwnd) {
    Window* w = win(hwnd);
    return w && (w->style & WS_MAXIMIZE) ? TRUE : FALSE;
}

// Returns whether the window was visible before the call, not whether the call succeeded. Changes
// of size state come before setVisible, so a hidden window first appears in its new shape.
BOOL WINAPI ShowWindow(HWND hwnd, int cmd) {
    W16_TRACE("ShowWindow", hwnd, cmd);
    Window* w = win(hwnd);
    if (!w) return FALSE;
    BOOL was = (w->style & WS_VISIBLE) ? TRUE : FALSE;
    bool top = !w->parent;
    auto changeState = [&](DWORD to, RECT r, WPARAM type) {
        Window* x = win(hwnd);
        if (!x) return;
        // The normal rectangle is saved only when leaving the normal state. Going from maximized
        // to minimized keeps the older one; otherwise a restore would bring back the maximized
        // size.
        if (!(x->style & (WS_MINIMIZE | WS_MAXIMIZE))) x->restore = x->rect;
        // The old area has to be repainted before rect changes, and the new area after it.
        if (x->style & WS_VISIBLE) invalidateUncovered(x);
        x->style = (x->style & ~(WS_MINIMIZE | WS_MAXIMIZE)) | to;
        x->rect = r;
        if (x->style & WS_VISIBLE) invalidateTree(hwnd);
        // The size is computed before the call, so x is not touched once the handler has run. The
        // two calls that follow take the handle and cope with a window that is gone.
        sendMsg(hwnd, WM_SIZE, type, MAKELPARAM(clientWidth(x), clientHeight(x)));
        changed(hwnd);
        sendMove(hwnd);
    };
    switch (cmd) {
        case SW_HIDE:
            setVisible(hwnd, false);
            break;
        case SW_SHOWNORMAL:
        case SW_RESTORE:
        case SW_SHOWNOACTIVATE:
            if (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) {
                // Restoring leads to the normal rectangle in one step, also for a window that was
                // maximized before it was minimized.
                RECT r = w->restore;
                Window* x = win(hwnd);
                x->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
                if (x->style & WS_VISIBLE) invalidateUncovered(x);
                x->rect = r;
                if (x->style & WS_VISIBLE) invalidateTree(hwnd);
                changed(hwnd);
                sendMsg(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(clientWidth(x), clientHeight(x)));
                sendMove(hwnd);
            }
            setVisible(hwnd, true);
            if (top && cmd != SW_SHOWNOACTIVATE && win(hwnd)) activateWindow(hwnd, WA_ACTIVE);
            break;
        case SW_SHOW:
        case SW_SHOWNA:
            setVisible(hwnd, true);
            if (top && cmd == SW_SHOW && win(hwnd)) activateWindow(hwnd, WA_ACTIVE);
            break;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE:
            if (!(w->style & WS_MINIMIZE)) changeState(WS_MINIMIZE, iconRect(w), SIZE_MINIMIZED);
            setVisible(hwnd, true);
            if (top && win(hwnd)) {
                // The three commands differ only here and in the focus: one activates the icon,
                // one hands activation on if this window had it, and SW_SHOWMINNOACTIVE changes
                // neither.
                if (cmd == SW_SHOWMINIMIZED) activateWindow(hwnd, WA_ACTIVE);
                else if (cmd == SW_MINIMIZE && U().active == hwnd) activateNextAfter(hwnd);
            }
            if (cmd == SW_MINIMIZE && U().focus && inTree(hwnd, U().focus)) SetFocus(0);
            break;
        case SW_SHOWMAXIMIZED:
            if (!(w->style & WS_MAXIMIZE)) changeState(WS_MAXIMIZE, maximizedRectOf(w), SIZE_MAXIMIZED);
            setVisible(hwnd, true);
            if (top && win(hwnd)) activateWindow(hwnd, WA_ACTIVE);
            break;
        default:
            break;
    }
    return was;
}

BOOL WINAPI MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    W16_TRACE("MoveWindow", hwnd, x, y, width, height, repaint);
    Window* w = win(hwnd);
    if (!w) return FALSE;
    // A class may correct the size asked for; the values are passed by address, and the corrected
    // ones are used from here on.
    if (w->cls->adjustSize) w->cls->adjustSize(w, &width, &height);
    RECT r{x, y, x + width, y + height};
    if (w->style & WS_MINIMIZE) {
        // An icon stays where it is. The new rectangle is kept for the next restore and no message
        // is sent.
        w->restore = r;
        return TRUE;
    }
    // A window that neither moves nor changes size is left as it is; the
    // messages tell only what changed.
    if (EqualRect(&r, &w->rect)) return TRUE;
    // Client sizes are compared, not the outer ones. Moving a window from (0, 0) to (10, 0) at the
    // same size sends WM_MOVE without WM_SIZE.
    int oldWidth = clientWidth(w), oldHeight = clientHeight(w);
    bool moved = r.left != w->rect.left || r.top != w->rect.top;
    if ((w->style & WS_VISIBLE) && repaint) invalidateUncovered(w);
    w->rect = r;
    if ((w->style & WS_VISIBLE) && repaint) invalidateTree(hwnd);
    sendSizeMessages(hwnd, clientWidth(w) != oldWidth || clientHeight(w) != oldHeight, moved);
    return TRUE;
}

void WINAPI BringWindowToTop(HWND hwnd) {
    W16_TRACE("BringWindowToTop", hwnd);
    Window* w = win(hwnd);
    if (!w) return;
    toFront(w);
    if (w->style & WS_VISIBLE) invalidateTree(hwnd);
    if (!w->parent && (w->style & WS_VISIBLE)) activateWindow(hwnd, WA_ACTIVE);
}

// Returns whether the window was disabled before. When it already is in the state asked for, no
// WM_ENABLE is sent.
BOOL WINAPI EnableWindow(HWND hwnd, BOOL enable) {
    W16_TRACE("EnableWindow", hwnd, enable);
    Window* w = win(hwnd);
    if (!w) return FALSE;
    BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
    if ((enable != 0) == !wasDisabled) return wasDisabled;
    if (enable) {
        w->style &= ~WS_DISABLED;
    } else {
        // The bit is set before the focus is dropped, so a focus handler cannot give the focus
        // back: SetFocus already refuses the window and its descendants.
        w->style |= WS_DISABLED;
        UserState& u = U();
        if (u.focus && inTree(hwnd, u.focus)) SetFocus(0);
        if (u.capture && inTree(hwnd, u.capture)) u.capture = 0;
    }
    if (win(hwnd)) sendMsg(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

// Moves the focus and returns its previous holder, or 0 if the window is invalid or disabled.
// Focus lives inside the active window, so a target in another top-level window activates that one
// first. Passing 0 clears the focus and leaves the active window alone.
HWND WINAPI SetFocus(HWND hwnd) {
    W16_TRACE("SetFocus", hwnd);
    UserState& u = U();
    if (hwnd && !win(hwnd)) return 0;
    HWND old = u.focus;
    if (hwnd == old) return old;
    if (hwnd) {
        if (!isEnabledForInput(win(hwnd))) return 0;
        HWND top = topLevelOf(hwnd);
        if (top != u.active) {
            activateWindow(top, WA_ACTIVE, false);
            // Activation handlers may destroy the target, or set the focus themselves. If they
            // already chose this window the work is done; otherwise the holder is read again, so
            // that WM_KILLFOCUS goes to the right one.
            if (!win(hwnd)) return 0;
            if (u.focus == hwnd) return old;
            old = u.focus;
        }
    }
    // Stored before the messages, so that GetFocus gives the new window inside both handlers. If
    // the WM_KILLFOCUS handler moves the focus on, the test below leaves out the outdated
    // WM_SETFOCUS.
    u.focus = hwnd;
    // Each dialog that holds the new focus remembers it, so that activating
    // the dialog again gives the focus back to this control.
    for (Window* a = hwnd ? win(win(hwnd)->parent) : nullptr; a; a = win(a->parent))
        if (a->dialog) a->focusSave = hwnd;
    if (old && win(old)) sendMsg(old, WM_KILLFOCUS, hwnd, 0);
    if (hwnd && win(hwnd) && u.focus == hwnd) sendMsg(hwnd, WM_SETFOCUS, old, 0);
    return old;
}

HWND WINAPI GetFocus(void) { return us ? us->focus : 0; }

HWND WINAPI SetActiveWindow(HWND hwnd) {
    W16_TRACE("SetActiveWindow", hwnd);
    HWND old = activeWindow();
    Window* w = win(hwnd);
    if (!w || w->parent) return old;
    activateWindow(hwnd, WA_ACTIVE);
    return old;
}

HWND WINAPI GetActiveWindow(void) { return activeWindow(); }

// An invalid handle leaves the capture as it is; 0 does not release it, which is the task of
// ReleaseCapture. The previous holder is returned in either case.
HWND WINAPI SetCapture(HWND hwnd) {
    W16_TRACE("SetCapture", hwnd);
    UserState& u = U();
    HWND old = u.capture;
    if (win(hwnd)) u.capture = hwnd;
    return old;
}

void WINAPI ReleaseCapture(void) {
    W16_TRACE("ReleaseCapture");
    if (us) us->capture = 0;
}

HWND WINAPI GetCapture(void) { return captureWindow(); }

void WINAPI GetWindowRect(HWND hwnd, LPRECT rect) {
    if (!rect) return;
    *rect = RECT{};
    Window* w = win(hwnd);
    if (!w) {
        // win hides the desktop, so its handle is recognized here. Any other unknown handle leaves
        // the rectangle all zero.
        if (hwnd && hwnd == (us ? us->desktop : 0)) *rect = RECT{0, 0, kScreenW, kScreenH};
        return;
    }
    POINT o = windowOriginOnScreen(w);
    rect->left = o.x;
    rect->top = o.y;
    rect->right = o.x + (w->rect.right - w->rect.left);
    rect->bottom = o.y + (w->rect.bottom - w->rect.top);
}

void WINAPI GetClientRect(HWND hwnd, LPRECT rect) {
    if (!rect) return;
    *rect = RECT{};
    Window* w = win(hwnd);
    if (!w) {
        if (hwnd && hwnd == (us ? us->desktop : 0)) *rect = RECT{0, 0, kScreenW, kScreenH};
        return;
    }
    rect->right = clientWidth(w);
    rect->bottom = clientHeight(w);
}

// Leaves the point alone if the handle does not resolve. That also suits the desktop, whose client
// area starts at (0, 0).
void WINAPI ClientToScreen(HWND hwnd, LPPOINT pt) {
    Window* w = win(hwnd);
    if (!w || !pt) return;
    POINT o = clientOriginOnScreen(w);
    pt->x += o.x;
    pt->y += o.y;
}

void WINAPI ScreenToClient(HWND hwnd, LPPOINT pt) {
    Window* w = win(hwnd);
    if (!w || !pt) return;
    POINT o = clientOriginOnScreen(w);
    pt->x -= o.x;
    pt->y -= o.y;
}

// A top-level window has no parent link, so its owner is reported, or 0 if it has none.
HWND WINAPI GetParent(HWND hwnd) {
    Window* w = win(hwnd);
    if (!w) return 0;
    return w->parent ? w->parent : w->owner;
}

// Works only for a window that already has a parent, and only towards another window; the desktop
// or 0 as the new parent gives 0. The rect is kept, so the child has the same position relative to
// its new parent.
HWND WINAPI SetParent(HWND child, HWND parent) {
    Window* w = win(child);
    if (!w || !w->parent) return 0;
    if (parent == U().desktop) parent = 0;
    Window* p = win(parent);
    // A window must not move into its own tree: the parent links would form a ring, and the loops
    // that climb them would not end.
    if (!p || inTree(child, parent)) return 0;
    HWND old = w->parent;
    removeFromZOrder(w);
    w->parent = parent;
    p->children.push_back(child);
    if (w->style & WS_VISIBLE) invalidateTree(child);
    return old;
}

HWND WINAPI GetWindow(HWND hwnd, UINT rel) {
    Window* w = win(hwnd);
    if (!w) return 0;
    if (rel == GW_CHILD) return w->children.empty() ? 0 : w->children.front();
    if (rel == GW_OWNER) return w->owner;
    // Siblings are listed from front to back, so GW_HWNDNEXT gives the window just behind this one
    // and GW_HWNDPREV the one in front.
    const std::vector<HWND>& sib = w->parent ? win(w->parent)->children : U().tops;
    auto it = std::find(sib.begin(), sib.end(), hwnd);
    if (it == sib.end()) return 0;
    switch (rel) {
        case GW_HWNDFIRST: return sib.front();
        case GW_HWNDLAST: return sib.back();
        case GW_HWNDNEXT: return it + 1 == sib.end() ? 0 : *(it + 1);
        case GW_HWNDPREV: return it == sib.begin() ? 0 : *(it - 1);
        default: return 0;
    }
}

HWND WINAPI GetDesktopWindow(void) { return U().desktop; }

// Searches direct children only and returns the first match in z-order. Ids are compared as 16-bit
// values, so 65537 finds the control with id 1.
HWND WINAPI GetDlgItem(HWND dlg, int id) {
    Window* w = win(dlg);
    if (!w) return 0;
    for (HWND k : w->children)
        if (win(k) && win(k)->id == static_cast<WORD>(id)) return k;
    return 0;
}

int WINAPI GetDlgCtrlID(HWND hwnd) {
    Window* w = win(hwnd);
    return w && w->parent ? w->id : 0;
}

// Values of pointer size do not fit the four bytes a long takes in extra, so the full value is
// kept in slots under the same offset. Without such an entry the four bytes are returned.
intptr_t WINAPI GetWindowLongPtr(HWND hwnd, int offset) {
    Window* w = win(hwnd);
    if (!w) return 0;
    auto it = w->slots.find(offset);
    if (it != w->slots.end()) return it->second;
    return GetWindowLong(hwnd, offset);
}

intptr_t WINAPI SetWindowLongPtr(HWND hwnd, int offset, intptr_t value) {
    Window* w = win(hwnd);
    if (!w) return 0;
    if (offset < 0) return SetWindowLong(hwnd, offset, static_cast<LONG>(value));
    if (offset + 4 > static_cast<int>(w->extra.size())) return 0;
    intptr_t old = GetWindowLongPtr(hwnd, offset);
    // This must come before the slot is stored, because SetWindowLong erases the slot at that
    // offset. The extra bytes receive the low 32 bits, so GetWindowLong still reads something that
    // matches.
    SetWindowLong(hwnd, offset, static_cast<LONG>(value));
    w->slots[offset] = value;
    return old;
}

LONG WINAPI GetWindowLong(HWND hwnd, int offset) {
    Window* w = win(hwnd);
    if (!w) return 0;
    switch (offset) {
        case GWL_STYLE: return static_cast<LONG>(w->style);
        case GWL_EXSTYLE: return static_cast<LONG>(w->exStyle);
        case GWL_WNDPROC: return 0;
        default: break;
    }
    if (offset < 0 || offset + 4 > static_cast<int>(w->extra.size())) return 0;
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | w->extra[static_cast<size_t>(offset + i)];
    return static_cast<LONG>(v);
}

// The style words are stored as given, without a message or repaint from here. Other valid offsets
// write four bytes, low byte first, and the old value is returned; an offset out of range changes
// nothing and gives 0.
LONG WINAPI SetWindowLong(HWND hwnd, int offset, LONG value) {
    Window* w = win(hwnd);
    if (!w) return 0;
    LONG old = GetWindowLong(hwnd, offset);
    if (offset == GWL_STYLE) {
        w->style = static_cast<DWORD>(value);
        return old;
    }
    if (offset == GWL_EXSTYLE) {
        w->exStyle = static_cast<DWORD>(value);
        return old;
    }
    if (offset < 0 || offset + 4 > static_cast<int>(w->extra.size())) return 0;
    uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) w->extra[static_cast<size_t>(offset + i)] = (v >> (8 * i)) & 0xFF;
    // The bytes are now newer than a stored full value, which GetWindowLongPtr would otherwise go
    // on returning.
    w->slots.erase(offset);
    return old;
}

WORD WINAPI GetWindowWord(HWND hwnd, int offset) {
    Window* w = win(hwnd);
    if (!w) return 0;
    switch (offset) {
        case GWW_ID: return w->parent ? w->id : 0;
        case GWW_HINSTANCE: return w->inst;
        case GWW_HWNDPARENT: return w->parent ? w->parent : w->owner;
        default: break;
    }
    if (offset < 0 || offset + 2 > static_cast<int>(w->extra.size())) return 0;
    return static_cast<WORD>(w->extra[static_cast<size_t>(offset)] |
                             (w->extra[static_cast<size_t>(offset + 1)] << 8));
}

WORD WINAPI SetWindowWord(HWND hwnd, int offset, WORD value) {
    Window* w = win(hwnd);
    if (!w) return 0;
    WORD old = GetWindowWord(hwnd, offset);
    if (offset == GWW_ID) {
        w->id = value;
        return old;
    }
    if (offset < 0 || offset + 2 > static_cast<int>(w->extra.size())) return 0;
    w->extra[static_cast<size_t>(offset)] = value & 0xFF;
    w->extra[static_cast<size_t>(offset + 1)] = (value >> 8) & 0xFF;
    // Rounds down to a multiple of 4 to find the full value this word belongs to: writing the word
    // at offset 6 drops the slot at 4.
    w->slots.erase(offset & ~3);
    return old;
}

BOOL WINAPI SetWindowText(HWND hwnd, LPCSTR text) {
    W16_TRACE("SetWindowText", hwnd, text ? text : "");
    if (!win(hwnd)) return FALSE;
    // The text goes through the window procedure, so a control can handle it in its own way. A
    // null text is sent as an empty string.
    return sendMsg(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE : FALSE;
}

int WINAPI GetWindowText(HWND hwnd, LPSTR buf, int max) {
    if (!buf || max <= 0) return 0;
    // The buffer holds an empty string even when the window does not exist or its procedure writes
    // nothing.
    buf[0] = 0;
    if (!win(hwnd)) return 0;
    return static_cast<int>(sendMsg(hwnd, WM_GETTEXT, static_cast<WPARAM>(max),
                                    reinterpret_cast<LPARAM>(buf)));
}

int WINAPI GetWindowTextLength(HWND hwnd) {
    if (!win(hwnd)) return 0;
    return static_cast<int>(sendMsg(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

// Answers from the same constants that insetsOf uses, so sizes a program computes from them agree
// with the real client areas. An unknown index gives 0.
int WINAPI GetSystemMetrics(int index) {
    switch (index) {
        case SM_CXSCREEN: case SM_CXFULLSCREEN: return kScreenW;
        case SM_CYSCREEN: return kScreenH;
        case SM_CYFULLSCREEN: return kScreenH - kCaption;
        case SM_CXVSCROLL: case SM_CYHSCROLL: case SM_CYVSCROLL: case SM_CXHSCROLL: return kScrollBar;
        case SM_CYVTHUMB: case SM_CXHTHUMB: return kScrollBar;
        case SM_CYCAPTION: return kCaption;
        case SM_CXBORDER: case SM_CYBORDER: return kBorder;
        case SM_CXDLGFRAME: case SM_CYDLGFRAME: case SM_CXFRAME: case SM_CYFRAME: return kThickFrame;
        case SM_CXICON: case SM_CYICON: case SM_CXCURSOR: case SM_CYCURSOR: return kIconSize;
        case SM_CYMENU: return kMenuBar;
        case SM_MOUSEPRESENT: return 1;
        case SM_CXSIZE: case SM_CYSIZE: return kCaption - 2;
        case SM_CXMIN: return 100;
        case SM_CYMIN: return kCaption + 2 * kThickFrame;
        case SM_CXMINTRACK: return 100;
        case SM_CYMINTRACK: return kCaption + 2 * kThickFrame;
        case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: return 4;
        default: return 0;
    }
}

DWORD WINAPI GetSysColor(int index) {
    switch (index) {
        case COLOR_WINDOW: case COLOR_HIGHLIGHTTEXT: case COLOR_MENU: case COLOR_BTNHIGHLIGHT:
        case COLOR_CAPTIONTEXT:
            return RGB(255, 255, 255);
        case COLOR_BTNFACE: case COLOR_SCROLLBAR: case COLOR_ACTIVEBORDER: case COLOR_INACTIVEBORDER:
            return RGB(192, 192, 192);
        case COLOR_BTNSHADOW: case COLOR_GRAYTEXT: return RGB(128, 128, 128);
        case COLOR_ACTIVECAPTION: case COLOR_HIGHLIGHT: return RGB(0, 0, 128);
        case COLOR_INACTIVECAPTION: return RGB(255, 255, 255);
        case COLOR_BACKGROUND: case COLOR_APPWORKSPACE: return RGB(192, 192, 192);
        default: return RGB(0, 0, 0);
    }
}

// The right and bottom edges lie outside: a rectangle from (0, 0) to (10, 10) contains (9, 9) but
// not (10, 9).
BOOL WINAPI PtInRect(LPCRECT r, POINT pt) {
    return r && pt.x >= r->left && pt.x < r->right && pt.y >= r->top && pt.y < r->bottom;
}

void WINAPI SetRect(LPRECT r, int left, int top, int right, int bottom) {
    if (r) *r = RECT{left, top, right, bottom};
}

void WINAPI SetRectEmpty(LPRECT r) {
    if (r) *r = RECT{};
}

// A null pointer counts as empty, as does a rectangle whose edges meet or are reversed.
BOOL WINAPI IsRectEmpty(LPCRECT r) { return !r || r->right <= r->left || r->bottom <= r->top; }

BOOL WINAPI IntersectRect(LPRECT out, LPCRECT a, LPCRECT b) {
    if (!out || !a || !b) return FALSE;
    // Worked out in a local, so out may be the same rectangle as a or b. Rectangles that merely
    // touch, such as 0 to 10 and 10 to 20, do not intersect and leave out all zero.
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (r.right <= r.left || r.bottom <= r.top) {
        *out = RECT{};
        return FALSE;
    }
    *out = r;
    return TRUE;
}

// An empty rectangle is ignored rather than merged; otherwise an all-zero one would stretch the
// result to the origin.
BOOL WINAPI UnionRect(LPRECT out, LPCRECT a, LPCRECT b) {
    if (!out || !a || !b) return FALSE;
    if (IsRectEmpty(a)) {
        *out = *b;
    } else if (IsRectEmpty(b)) {
        *out = *a;
    } else {
        *out = RECT{std::min(a->left, b->left), std::min(a->top, b->top),
                    std::max(a->right, b->right), std::max(a->bottom, b->bottom)};
    }
    return !IsRectEmpty(out);
}

void WINAPI OffsetRect(LPRECT r, int dx, int dy) {
    if (!r) return;
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
}

// Moves each side by the given amount, so the width grows by twice dx. Negative values shrink:
// with dx = -2, the span 10 to 20 becomes 12 to 18.
void WINAPI InflateRect(LPRECT r, int dx, int dy) {
    if (!r) return;
    r->left -= dx;
    r->right += dx;
    r->top -= dy;
    r->bottom += dy;
}

BOOL WINAPI EqualRect(LPCRECT a, LPCRECT b) {
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right &&
           a->bottom == b->bottom;
}

void WINAPI CopyRect(LPRECT dst, LPCRECT src) {
    if (dst && src) *dst = *src;
}

}  // extern "C"
