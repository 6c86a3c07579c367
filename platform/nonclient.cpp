// The non-client parts of a window: where a point lies (border, caption
// and its boxes, menu bar, scroll bars), and the default handling of a press
// there. The caption moves the window, a thick frame resizes it, the
// system-menu box closes it (WM_SYSCOMMAND SC_CLOSE, so WM_CLOSE), the
// minimize and maximize boxes change its state, the scroll bars scroll and
// the menu bar opens its menus.
#include <algorithm>
#include <functional>

#include "ctlintern.h"
#include "menuintern.h"
#include "w16hooks.h"

namespace w16 {

namespace {

// Works out from a window's style and insets where its outer parts lie on the screen, names the
// part under a point, and carries out a press on it. The same rectangles serve the hit test and
// the press, so the two agree. Box presses and frame drags run in followPointer, a nested message
// loop that holds the mouse capture until the button is released. Messages dispatched there can
// destroy the window, so code that runs during or after the loop goes back to the handle instead
// of keeping a Window pointer.
bool hasCaption(const Window* w) { return (w->style & WS_CAPTION) == WS_CAPTION && !(w->style & WS_MINIMIZE); }

// The border's width: the left inset, which holds nothing else.
int borderOf(const Window* w) { return insetsOf(w).left; }

// Only the size comes from w->rect; the position is asked of windowOriginOnScreen.
RECT windowRectOnScreen(const Window* w) {
    POINT o = windowOriginOnScreen(w);
    return RECT{o.x, o.y, o.x + (w->rect.right - w->rect.left), o.y + (w->rect.bottom - w->rect.top)};
}

}  // namespace

CaptionParts captionParts(const Window* w) {
    CaptionParts c;
    if (!hasCaption(w)) return c;
    RECT r = windowRectOnScreen(w);
    int b = borderOf(w);
    c.caption = RECT{r.left + b, r.top + b, r.right - b, r.top + b + kCaption};
    // Boxes are placed from the right edge inwards. With a right edge of 400 and a kCaption of 20,
    // say, the maximize box spans 380 to 400 and the minimize box 360 to 380; without a maximize
    // box, the minimize box takes 380 to 400.
    int right = c.caption.right;
    if (w->style & WS_MAXIMIZEBOX) {
        c.maxBox = RECT{right - kCaption, c.caption.top, right, c.caption.bottom};
        right -= kCaption;
    }
    if (w->style & WS_MINIMIZEBOX) c.minBox = RECT{right - kCaption, c.caption.top, right, c.caption.bottom};
    if (w->style & WS_SYSMENU) c.sysBox = RECT{c.caption.left, c.caption.top, c.caption.left + kCaption, c.caption.bottom};
    return c;
}

RECT menuBarRect(const Window* w) {
    // Child windows are ruled out first, because their menu handle carries a control id, as
    // addControl passes it.
    if (isChildStyle(w) || !GetMenu(w->h) || (w->style & WS_MINIMIZE)) return RECT{};
    RECT r = windowRectOnScreen(w);
    int b = borderOf(w);
    int top = r.top + b + (hasCaption(w) ? kCaption : 0);
    return RECT{r.left + b, top, r.right - b, top + kMenuBar};
}

std::vector<RECT> menuBarItemRects(const Window* w) {
    std::vector<RECT> out;
    RECT bar = menuBarRect(w);
    if (IsRectEmpty(&bar)) return out;
    int x = bar.left;
    for (const MenuEntry& e : menuEntries(GetMenu(w->h))) {
        // Text from a tab onwards is not counted. Each remaining character takes 8 pixels and the
        // item 16 more, so "File" is 4 * 8 + 16 = 48 wide.
        int width = static_cast<int>(withoutPrefix(e.text.substr(0, e.text.find('\t')), nullptr).size()) * 8 + 16;
        out.push_back(RECT{x, bar.top, x + width, bar.bottom - 1});
        x += width;
    }
    return out;
}

int nonClientHit(const Window* w, POINT p) {
    RECT r = windowRectOnScreen(w);
    if (!PtInRect(&r, p)) return HTNOWHERE;
    POINT c = clientOriginOnScreen(w);
    RECT client{c.x, c.y, c.x + clientWidth(w), c.y + clientHeight(w)};
    // A minimized window counts as client area all over, so none of the tests below apply to it.
    if (PtInRect(&client, p) || (w->style & WS_MINIMIZE)) return HTCLIENT;
    RECT v = windowScrollBarRect(w, SB_VERT), hz = windowScrollBarRect(w, SB_HORZ);
    if (PtInRect(&v, p)) return HTVSCROLL;
    if (PtInRect(&hz, p)) return HTHSCROLL;
    RECT menu = menuBarRect(w);
    if (PtInRect(&menu, p)) return HTMENU;
    CaptionParts cp = captionParts(w);
    // The boxes lie inside the caption and must be tested before it, or a press on them would move
    // the window.
    if (PtInRect(&cp.sysBox, p)) return HTSYSMENU;
    if (PtInRect(&cp.minBox, p)) return HTMINBUTTON;
    if (PtInRect(&cp.maxBox, p)) return HTMAXBUTTON;
    if (PtInRect(&cp.caption, p)) return HTCAPTION;
    int b = borderOf(w);
    if (b > 0 && (w->style & WS_THICKFRAME) && !(w->style & WS_MAXIMIZE)) {
        bool left = p.x < r.left + b, right = p.x >= r.right - b;
        bool top = p.y < r.top + b, bottom = p.y >= r.bottom - b;
        // Corners reach kCaption along each edge, not just the small square where two borders
        // meet. With a border of 4 and a kCaption of 20, say, a point in the top border 10 from
        // the left is HTTOPLEFT, and one 30 from the left is HTTOP.
        bool nearLeft = p.x < r.left + kCaption, nearRight = p.x >= r.right - kCaption;
        bool nearTop = p.y < r.top + kCaption, nearBottom = p.y >= r.bottom - kCaption;
        if ((top && nearLeft) || (left && nearTop)) return HTTOPLEFT;
        if ((top && nearRight) || (right && nearTop)) return HTTOPRIGHT;
        if ((bottom && nearLeft) || (left && nearBottom)) return HTBOTTOMLEFT;
        if ((bottom && nearRight) || (right && nearBottom)) return HTBOTTOMRIGHT;
        if (left) return HTLEFT;
        if (right) return HTRIGHT;
        if (top) return HTTOP;
        if (bottom) return HTBOTTOM;
    }
    // Frames that cannot be resized, and maximized ones, end up here; nonClientButtonDown does
    // nothing for HTBORDER.
    return b > 0 ? HTBORDER : HTNOWHERE;
}

bool followPointer(HWND owner, const std::function<void(POINT)>& moved, POINT* release) {
    // What the press did may already have destroyed the window: then no
    // release will ever come to it.
    if (!win(owner)) return false;
    SetCapture(owner);
    bool released = false;
    MSG m;
    for (;;) {
        if (!GetMessage(&m, 0, 0, 0)) {
            PostQuitMessage(m.wParam);
            break;
        }
        // Mouse messages are used up here and not dispatched, so no window reacts to them during
        // the drag.
        if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) {
            if (m.message == WM_LBUTTONUP) {
                released = true;
                if (release) *release = m.pt;
                break;
            }
            if (m.message == WM_MOUSEMOVE && win(owner) && moved) moved(m.pt);
            // The moved callback may have destroyed the window.
            if (!win(owner)) break;
            continue;
        }
        // The keyboard waits while the mouse button is held.
        if (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) continue;
        // Other messages, such as painting and timers, still go through, and their handlers may
        // also destroy the owner.
        DispatchMessage(&m);
        if (!win(owner)) break;
    }
    // The capture is given up only if the owner still has it, since a handler may have passed it
    // to another window.
    if (GetCapture() == owner) ReleaseCapture();
    return released && win(owner);
}

namespace {

// A caption box acts when the button is released over it.
void pressBox(HWND h, const RECT& box, WPARAM command) {
    POINT up{};
    // A false result covers a window destroyed meanwhile, so the command is not sent to a dead
    // handle.
    if (followPointer(h, nullptr, &up) && PtInRect(&box, up)) sendMsg(h, WM_SYSCOMMAND, command, 0);
}

// Moving by the caption or resizing by the frame, following the pointer.
void dragFrame(HWND h, int hit, POINT press) {
    Window* w = win(h);
    if (!w || (w->style & WS_MAXIMIZE)) return;
    // Each move is computed from this rectangle and the press point, not from the last position,
    // so a size held at the minimum follows the pointer again once it comes back.
    RECT start = w->rect;
    // The least width leaves room for three squares of the caption's height between the borders.
    int minW = 2 * borderOf(w) + 3 * kCaption, minH = 2 * borderOf(w) + (hasCaption(w) ? kCaption : 0);
    followPointer(h, [&](POINT p) {
        int dx = p.x - press.x, dy = p.y - press.y;
        RECT r = start;
        if (hit == HTCAPTION) {
            OffsetRect(&r, dx, dy);
        } else {
            // The opposite edge stays put and the minimum limits the moving one: with left 100,
            // right 300 and minW 80, a dx of 150 gives min(250, 220) = 220.
            if (hit == HTLEFT || hit == HTTOPLEFT || hit == HTBOTTOMLEFT) r.left = std::min(r.left + dx, r.right - minW);
            if (hit == HTRIGHT || hit == HTTOPRIGHT || hit == HTBOTTOMRIGHT) r.right = std::max(r.right + dx, r.left + minW);
            if (hit == HTTOP || hit == HTTOPLEFT || hit == HTTOPRIGHT) r.top = std::min(r.top + dy, r.bottom - minH);
            if (hit == HTBOTTOM || hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT) r.bottom = std::max(r.bottom + dy, r.top + minH);
        }
        Window* x = win(h);
        // Moves that change nothing, as when the size is held at its minimum, are skipped.
        if (x && !EqualRect(&r, &x->rect)) MoveWindow(h, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    }, nullptr);
}

}  // namespace

LRESULT nonClientButtonDown(HWND h, WPARAM hit, POINT p) {
    Window* w = win(h);
    if (!w) return 0;
    // The cast restores the sign of negative hit codes held in 16 bits: 0xFFFF becomes -1 and
    // falls to the default case.
    switch (static_cast<int16_t>(hit)) {
        case HTVSCROLL:
            trackScrollBar(h, h, 0, SB_VERT, windowScrollBarRect(w, SB_VERT), true, p);
            return 0;
        case HTHSCROLL:
            trackScrollBar(h, h, 0, SB_HORZ, windowScrollBarRect(w, SB_HORZ), false, p);
            return 0;
        case HTSYSMENU:
            // The rectangle is measured before the loop starts and lives until pressBox returns,
            // so it does not depend on the window surviving.
            pressBox(h, captionParts(w).sysBox, SC_CLOSE);
            return 0;
        case HTMINBUTTON:
            pressBox(h, captionParts(w).minBox, SC_MINIMIZE);
            return 0;
        case HTMAXBUTTON:
            pressBox(h, captionParts(w).maxBox, IsZoomed(h) ? SC_RESTORE : SC_MAXIMIZE);
            return 0;
        case HTMENU:
            trackMenuBar(h, p);
            return 0;
        case HTCAPTION:
        case HTLEFT: case HTRIGHT: case HTTOP: case HTBOTTOM:
        case HTTOPLEFT: case HTTOPRIGHT: case HTBOTTOMLEFT: case HTBOTTOMRIGHT:
            dragFrame(h, static_cast<int16_t>(hit), p);
            return 0;
        default:
            return 0;
    }
}

// A change in a child window is reported for the top-level window that holds it; without one,
// nothing is reported.
void nonClientChanged(HWND h) {
    if (HWND top = topLevelOf(h)) CurrentPresenter().WindowChanged(top);
}

}  // namespace w16
