// The "mdiclient" class and the frame and child defaults of the multiple-
// document interface: children made with WM_MDICREATE inside the client,
// their activation (WM_MDIACTIVATE to the child losing and the child taking
// it), maximizing within the client, tiling, cascading and arranging icons,
// and the window list at the end of the window menu (a separator, then
// "&1 Title", "&2 Title", ... with ids from the client's first child id; the
// active child checked). Choosing an entry (WM_COMMAND to the frame through
// DefFrameProc) activates that child.
#include <algorithm>
#include <cstdio>

#include "ctlintern.h"
#include "w16hooks.h"

namespace w16 {

namespace {

// Keeps the state of an MDI client in an MdiClient attached to the client window. Creating,
// activating and losing a child change the child list and the active child there, and
// refreshWindowMenu then rebuilds the menu's window list from them. The client's procedure and the
// default frame and child procedures feed these steps, while childGone is hooked into the window
// class so that a child destroyed by either route ends in the same state. Messages sent on the way
// run program code that may destroy windows, so the state is fetched again with mdiOf before it is
// used after such a call.
constexpr char kClass[] = "mdiclient";

struct MdiClient {
    HMENU windowMenu = 0;  // the menu the window list goes to
    HMENU listMenu = 0;    // the menu that holds the list now
    int listed = 0;        // entries of the list in it, the separator aside
    // Stays in force when the client is created without a CLIENTCREATESTRUCT.
    UINT firstId = 4100;
    // 0 when no child is active. Set before the activation messages go out.
    HWND active = 0;
    // The index gives both id and menu digit: the child at index 2 has id firstId + 2 and the
    // label "&3 Title".
    std::vector<HWND> children;  // in creation order
};

MdiClient* mdiOf(HWND client) { return stateOf<MdiClient>(client, kClass); }

// A window being destroyed still has its Window for a while; it must get no more activation
// messages.
bool lives(HWND h) { return win(h) && !win(h)->destroying; }

// Works on the menu that holds the list now, and IsMenu covers the case that the program has
// destroyed that menu since. A second call in a row finds listed at 0 and changes nothing.
void removeList(MdiClient* m) {
    if (IsMenu(m->listMenu)) {
        for (int i = 0; i < m->listed; ++i) DeleteMenu(m->listMenu, m->firstId + static_cast<UINT>(i), MF_BYCOMMAND);
        // With the entries gone, the list's separator is the last item unless something was
        // appended after it. Example: five own items, the separator and two entries leave six
        // items, and position 5 is the separator. When nothing was listed, a separator at the end
        // is the program's own and stays.
        int n = GetMenuItemCount(m->listMenu);
        if (m->listed > 0 && n > 0 && (GetMenuState(m->listMenu, static_cast<UINT>(n - 1), MF_BYPOSITION) & MF_SEPARATOR))
            DeleteMenu(m->listMenu, static_cast<UINT>(n - 1), MF_BYPOSITION);
    }
    m->listMenu = 0;
    m->listed = 0;
}

// Rebuilds the list from nothing, so it suits a change of title, of active child or of the
// children alike. The ids count from firstId in list order, exactly as renumber gives them to the
// windows.
void refreshWindowMenu(HWND client) {
    MdiClient* m = mdiOf(client);
    if (!m) return;
    removeList(m);
    // The old list is already off by now, so a client without children leaves neither entries nor
    // a separator behind.
    if (!IsMenu(m->windowMenu) || m->children.empty()) return;
    AppendMenu(m->windowMenu, MF_SEPARATOR, 0, nullptr);
    int n = 0;
    for (HWND c : m->children) {
        char title[256];
        GetWindowText(c, title, sizeof title);
        char label[300];
        // The 300 bytes hold the longest case: the mark, the number, a blank and a title of 255
        // characters.
        std::snprintf(label, sizeof label, "&%d %s", n + 1, title);
        AppendMenu(m->windowMenu, MF_STRING | (c == m->active ? MF_CHECKED : 0), m->firstId + static_cast<UINT>(n), label);
        ++n;
    }
    m->listMenu = m->windowMenu;
    m->listed = n;
}

// Closes the gap a lost child leaves: with firstId 4100 and children A, B, C, losing A moves B
// from 4101 to 4100. DefFrameProc turns an id back into an index by subtraction, so the ids must
// run without gaps in list order.
void renumber(MdiClient* m) {
    for (size_t i = 0; i < m->children.size(); ++i)
        if (Window* c = win(m->children[i])) c->id = static_cast<WORD>(m->firstId + i);
}

// A child of 0 means that no child is active afterwards. A window outside the list is refused. A
// child that is active already returns at once, which also ends the nested calls that the messages
// below can cause.
void activate(HWND client, HWND child) {
    MdiClient* m = mdiOf(client);
    if (!m || m->active == child) return;
    if (child && std::find(m->children.begin(), m->children.end(), child) == m->children.end()) return;
    HWND old = m->active;
    // Stored before any message is sent, so a handler that asks for the active child, or activates
    // the same one again, already meets the new state.
    m->active = child;
    if (old && lives(old)) {
        // The child losing hears first, with FALSE; the child taking over hears TRUE. Both get the
        // new child in the low word and the old one in the high word.
        sendMsg(old, WM_MDIACTIVATE, FALSE, MAKELPARAM(child, old));
        nonClientChanged(old);
    }
    if (child && lives(child)) {
        BringWindowToTop(child);
        sendMsg(child, WM_MDIACTIVATE, TRUE, MAKELPARAM(child, old));
        nonClientChanged(child);
        // The handler above may have destroyed the child or put the focus on one of its controls,
        // so both are looked at afresh. The focus is left alone when another top-level window is
        // active.
        HWND focus = GetFocus();
        if (lives(child) && topLevelOf(client) == GetActiveWindow() && focus != child && !IsChild(child, focus))
            SetFocus(child);
    }
    refreshWindowMenu(client);
}

// The child above all others in the client, other than one.
HWND topmostChild(HWND client, HWND except) {
    Window* w = win(client);
    MdiClient* m = mdiOf(client);
    if (!w || !m) return 0;
    // Walks the window's own child list, because MdiClient keeps creation order, not stacking
    // order. Windows in the client that were not made through create are passed over.
    for (HWND k : w->children)
        if (k != except && lives(k) && std::find(m->children.begin(), m->children.end(), k) != m->children.end())
            return k;
    return 0;
}

// Puts the minimized children in one row along the bottom edge, in creation order. The rectangles
// are written directly instead of through MoveWindow, so the whole client is invalidated at the
// end.
void arrangeIcons(HWND client) {
    MdiClient* m = mdiOf(client);
    Window* cw = win(client);
    if (!m || !cw) return;
    int slot = 0;
    for (HWND c : m->children) {
        Window* w = win(c);
        if (!w || !(w->style & WS_MINIMIZE)) continue;
        // Only minimized children take a slot, so the row has no gaps: slots 0, 1 and 2 stand at x
        // 8, 80 and 152.
        int x = 8 + slot++ * 72, y = clientHeight(cw) - kIconSize - 8;
        w->rect = RECT{x, y, x + kIconSize, y + kIconSize};
    }
    invalidateWindow(cw, nullptr, true);
}

// Places the visible children that are not minimized, in creation order. They are gathered first
// because ShowWindow and MoveWindow can run handlers that change the child list.
void arrange(HWND client, UINT how, WPARAM flags) {
    MdiClient* m = mdiOf(client);
    if (!m) return;
    RECT cr;
    GetClientRect(client, &cr);
    std::vector<HWND> kids;
    for (HWND c : m->children)
        if (win(c) && !IsIconic(c) && (win(c)->style & WS_VISIBLE)) kids.push_back(c);
    // Used as a divisor below, but only inside the loop, which does not run for 0.
    int n = static_cast<int>(kids.size());
    for (int i = 0; i < n; ++i) {
        HWND k = kids[static_cast<size_t>(i)];
        // Restored before it is moved, so that the new place applies to a normal window and not a
        // maximized one.
        if (IsZoomed(k)) ShowWindow(k, SW_RESTORE);
        if (how == WM_MDICASCADE) {
            // In a client of 600 by 300 each child is 400 by 200, and the third stands at 40, 40.
            MoveWindow(k, i * 20, i * 20, cr.right * 2 / 3, cr.bottom * 2 / 3, TRUE);
        } else if (flags & 1) {  // horizontal: one row each
            // Three children in a height of 300 get 100 each, with tops at 0, 100 and 200. What
            // the division leaves over stays free at the bottom.
            int h = cr.bottom / n;
            MoveWindow(k, 0, i * h, cr.right, h, TRUE);
        } else {  // vertical: one column each
            int w = cr.right / n;
            MoveWindow(k, i * w, 0, w, cr.bottom, TRUE);
        }
    }
    if (how == WM_MDITILE) arrangeIcons(client);
}

// Returns 0 when the state or the structure is missing, when the window cannot be made, and when
// handlers destroy it before the end.
HWND create(HWND h, const MDICREATESTRUCT* mc) {
    MdiClient* m = mdiOf(h);
    if (!m || !mc) return 0;
    DWORD style = mc->style | WS_CHILD | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX |
                  WS_MAXIMIZEBOX | WS_CLIPSIBLINGS;
    RECT cr;
    GetClientRect(h, &cr);
    // Default positions step by 20 pixels and start over after eight children: the third stands at
    // 40, 40 and the ninth at 0, 0 again.
    int k = static_cast<int>(m->children.size()) % 8;
    int x = mc->x, y = mc->y, cx = mc->cx, cy = mc->cy;
    // The second value is 0x8000 read as a signed 16-bit number.
    auto isDefault = [](int v) { return v == CW_USEDEFAULT || v == -32768; };
    // A default x or width brings the default y or height with it; a
    // default y or height on its own is taken as well, else the child would
    // stand 0x8000 pixels down or be that high.
    if (isDefault(x)) x = k * 20, y = k * 20;
    else if (isDefault(y)) y = k * 20;
    // Two thirds of the client, the size arrange uses for a cascade.
    if (isDefault(cx)) cx = cr.right * 2 / 3, cy = cr.bottom * 2 / 3;
    else if (isDefault(cy)) cy = cr.bottom * 2 / 3;
    UINT id = m->firstId + static_cast<UINT>(m->children.size());
    // The show, maximize and minimize bits are held back until the child is in the list;
    // ShowWindow applies them below. The id is provisional, since the child's WM_CREATE may make
    // further children, and renumber settles it. The structure goes along as the creation
    // parameter, where the child's WM_CREATE can read it.
    HWND child = CreateWindowEx(0, mc->szClass, mc->szTitle, style & ~(WS_VISIBLE | WS_MAXIMIZE | WS_MINIMIZE),
                                x, y, cx, cy, h, static_cast<HMENU>(id), mc->hOwner,
                                const_cast<MDICREATESTRUCT*>(mc));
    // Creation ran program code that may have destroyed the client, so the state is fetched again.
    if (!child || !(m = mdiOf(h))) return 0;
    m->children.push_back(child);
    renumber(m);
    // Must come after the push: showing can lead to activate through DefMDIChildProc, and activate
    // refuses a child that is not listed.
    ShowWindow(child, (style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : (style & WS_MINIMIZE) ? SW_SHOWMINNOACTIVE : SW_SHOW);
    if (!win(child)) return 0;
    activate(h, child);
    return win(child) ? child : 0;
}

LRESULT CALLBACK mdiClientProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = win(h);
    if (!w) return 0;
    if (msg == WM_CREATE) {
        auto m = std::make_shared<MdiClient>();
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lp);
        // Without the structure there is no window menu, so no list is shown until WM_MDISETMENU
        // names a menu.
        if (cs && cs->lpCreateParams) {
            auto* ccs = static_cast<CLIENTCREATESTRUCT*>(cs->lpCreateParams);
            m->windowMenu = ccs->hWindowMenu;
            m->firstId = ccs->idFirstChild;
        }
        w->control = m;
        return 0;
    }
    MdiClient* m = mdiOf(h);
    // Messages that arrive before WM_CREATE has attached the state get default handling.
    if (!m) return DefWindowProc(h, msg, wp, lp);
    switch (msg) {
        case WM_MDICREATE:
            return create(h, reinterpret_cast<const MDICREATESTRUCT*>(lp));
        case WM_MDIDESTROY: {
            HWND child = wp;
            if (std::find(m->children.begin(), m->children.end(), child) == m->children.end()) return 0;
            // The successor is activated while the child still exists, so the child hears that it
            // loses the activation. Its removal from the list comes later, through childGone.
            if (m->active == child) activate(h, topmostChild(h, child));
            // activate has normally changed the active child already, to 0 if no other was left.
            // This holds only when a handler made the child active again in the meantime.
            if ((m = mdiOf(h)) && m->active == child) {
                m->active = 0;
                sendMsg(child, WM_MDIACTIVATE, FALSE, MAKELPARAM(0, child));
            }
            DestroyWindow(child);
            return 0;
        }
        case WM_MDIACTIVATE:
            activate(h, wp);
            return 0;
        case WM_MDIGETACTIVE:
            // Low word: the active child; high word: 1 when it is maximized.
            return MAKELRESULT(m->active, m->active && IsZoomed(m->active) ? 1 : 0);
        case WM_MDINEXT: {
            if (m->children.size() < 2) return 0;
            // Starts from the window given, or from the active child when none is given or it is
            // gone.
            HWND from = wp && win(wp) ? wp : m->active;
            auto it = std::find(m->children.begin(), m->children.end(), from);
            // A start that is not in the list counts as index 0.
            size_t n = m->children.size(), i = it == m->children.end() ? 0 : static_cast<size_t>(it - m->children.begin());
            // Adding n first keeps the unsigned sum from going below zero: with three children,
            // one back from index 0 is (0 + 3 - 1) % 3 = 2. The order is that of creation.
            activate(h, m->children[lp ? (i + n - 1) % n : (i + 1) % n]);
            return 0;
        }
        case WM_MDIRESTORE:
            if (win(wp)) ShowWindow(wp, SW_RESTORE);
            return 0;
        case WM_MDIMAXIMIZE:
            if (win(wp)) ShowWindow(wp, SW_SHOWMAXIMIZED);
            return 0;
        case WM_MDITILE:
        case WM_MDICASCADE:
            arrange(h, msg, wp);
            return 0;
        case WM_MDIICONARRANGE:
            arrangeIcons(h);
            return 0;
        case WM_MDISETMENU: {
            HWND frame = GetParent(h);
            HMENU old = GetMenu(frame);
            if (wp) {  // refresh only
                refreshWindowMenu(h);
                return old;
            }
            // The list leaves the old menu before another one takes its place. A zero in either
            // word of lp keeps that menu: the low word is the frame's bar, the high word the
            // window menu.
            removeList(m);
            if (HIWORD(lp)) m->windowMenu = HIWORD(lp);
            if (LOWORD(lp)) SetMenu(frame, LOWORD(lp));
            refreshWindowMenu(h);
            return old;
        }
        // The loop walks a copy of the list, since MoveWindow can run handlers that add or destroy
        // children; win(c) passes over those gone.
        case WM_SIZE:
            // Maximized children keep filling the client.
            for (HWND c : std::vector<HWND>(m->children))
                if (Window* cw = win(c); cw && (cw->style & WS_MAXIMIZE)) {
                    RECT r = maximizedRectOf(cw);
                    MoveWindow(c, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
                }
            return 0;
        default:
            return DefWindowProc(h, msg, wp, lp);
    }
}

// A child went, by WM_MDIDESTROY or by DestroyWindow: the list forgets it
// and another child becomes active.
void childGone(HWND client, HWND child) {
    MdiClient* m = mdiOf(client);
    if (!m) return;
    auto it = std::find(m->children.begin(), m->children.end(), child);
    // A child destroyed during its own creation is not in the list yet and changes nothing.
    if (it == m->children.end()) return;
    m->children.erase(it);
    renumber(m);
    // While the client itself goes down, no successor is activated and the menu is left as it is.
    if (win(client)->destroying) {
        if (m->active == child) m->active = 0;
        return;
    }
    if (m->active == child) {
        // Cleared first, so that activate takes no old child and sends nothing to the window that
        // went. If no child is left, activate(client, 0) returns at once and the refresh below
        // empties the list.
        m->active = 0;
        activate(client, topmostChild(client, child));
    }
    if ((m = mdiOf(client))) refreshWindowMenu(client);
}

}  // namespace

void registerMdiClientClass() {
    WNDCLASS wc{};
    wc.lpfnWndProc = mdiClientProc;
    wc.lpszClassName = kClass;
    wc.hbrBackground = GetStockObject(GRAY_BRUSH);
    RegisterClass(&wc);
    // Follows RegisterClass because it fetches the entry made there, to set the fields that
    // WNDCLASS has no place for. The childGone hook is what keeps the child list true to the
    // windows.
    WndClass* c = findClass(kClass, 0);
    c->system = true;
    c->quiet = true;
    c->childGone = childGone;
}

// 0 both when no child is active and when mdiOf finds no state.
HWND mdiActiveChild(HWND client) {
    MdiClient* m = mdiOf(client);
    return m ? m->active : 0;
}

bool isMdiClient(const Window* w) { return isSystemClass(w, kClass); }

}  // namespace w16

using namespace w16;

extern "C" {

LRESULT WINAPI DefFrameProc(HWND hwnd, HWND client, UINT msg, WPARAM wp, LPARAM lp) {
    MdiClient* m = mdiOf(client);
    switch (msg) {
        case WM_SIZE:
            // The client fills the frame's client area; a minimized frame leaves it at its last
            // size.
            if (win(client) && wp != SIZE_MINIMIZED) {
                RECT r;
                GetClientRect(hwnd, &r);
                MoveWindow(client, 0, 0, r.right, r.bottom, TRUE);
            }
            return 0;
        case WM_COMMAND:
            // With firstId 4100 and three children, 4100 to 4102 choose a child and 4103 goes on
            // to default handling, so the frame's own commands must lie outside that range.
            if (m && wp >= m->firstId && wp < m->firstId + m->children.size()) {
                activate(client, m->children[wp - m->firstId]);
                return 0;
            }
            return DefWindowProc(hwnd, msg, wp, lp);
        case WM_SETFOCUS:
            // Focus given to the frame is handed on to the active child, or to the client when
            // there is none.
            if (m && m->active && win(m->active)) SetFocus(m->active);
            else if (win(client)) SetFocus(client);
            return 0;
        default:
            return DefWindowProc(hwnd, msg, wp, lp);
    }
}

LRESULT WINAPI DefMDIChildProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = win(hwnd);
    if (!w) return 0;
    switch (msg) {
        case WM_CLOSE:
            // Closing goes through the client, so that another child is activated before this one
            // is destroyed.
            if (w->parent) sendMsg(w->parent, WM_MDIDESTROY, hwnd, 0);
            return 0;
        case WM_CHILDACTIVATE:
        case WM_MOUSEACTIVATE:
            // The window manager's call and a mouse press both end here; pressing in the child
            // that is active already does nothing.
            if (w->parent) activate(w->parent, hwnd);
            return 0;
        case WM_SYSCOMMAND:
            // The low four bits of a system command are used by the system itself and must be
            // masked off before comparing.
            if ((wp & 0xFFF0) == SC_NEXTWINDOW && w->parent) {
                sendMsg(w->parent, WM_MDINEXT, hwnd, 0);
                return 0;
            }
            return DefWindowProc(hwnd, msg, wp, lp);
        case WM_SETTEXT: {
            // The new text is stored first, because refreshWindowMenu reads the title back from
            // the window. The window is then looked up again, as it may be gone.
            LRESULT r = DefWindowProc(hwnd, msg, wp, lp);
            if ((w = win(hwnd)) && w->parent) refreshWindowMenu(w->parent);
            nonClientChanged(hwnd);
            return r;
        }
        default:
            return DefWindowProc(hwnd, msg, wp, lp);
    }
}

}  // extern "C"
