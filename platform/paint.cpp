// Painting: update regions (a rectangle union per window), BeginPaint and
// EndPaint with the erase message, UpdateWindow, ScrollWindow, and the
// scroll bars of windows and scroll-bar controls.
#include <algorithm>

#include "ctlintern.h"
#include "gdiintern.h"
#include "trace.h"
#include "w16hooks.h"
#include "wintern.h"

namespace w16 {

// Keeps one pending update rectangle and one erase flag per window and turns them into painting.
// Invalidation clips an area to the client area and widens the stored rectangle; needsPaint walks
// the window tree for a visible window with one waiting. BeginPaint then takes and clears the
// rectangle, clips the DC to it and sends the erase message, and EndPaint lifts the clip and tells
// the presenter. The scroll-bar calls store a range and a position kept within it, and show
// changes through the same invalidation or a non-client redraw.
void invalidateWindow(Window* w, const RECT* r, bool erase) {
    int cw = clientWidth(w), ch = clientHeight(w);
    int l = 0, t = 0, rr = cw, b = ch;
    if (r) {
        l = std::max(l, r->left);
        t = std::max(t, r->top);
        rr = std::min(rr, r->right);
        b = std::min(b, r->bottom);
    }
    // An area that is empty after clipping leaves the pending region and the erase flag alone: in
    // a client 100 wide, 120..150 becomes l = 120, rr = 100.
    if (rr <= l || b <= t) return;
    if (w->hasUpdate) {
        // The union is a bounding box, so the gap between two areas is repainted too: (0,0,10,10)
        // and (50,50,60,60) give (0,0,60,60).
        w->update.left = std::min(w->update.left, l);
        w->update.top = std::min(w->update.top, t);
        w->update.right = std::max(w->update.right, rr);
        w->update.bottom = std::max(w->update.bottom, b);
    } else {
        w->update = RECT{l, t, rr, b};
    }
    w->hasUpdate = true;
    // The flag only accumulates: a later call without erase does not cancel an erase still owed.
    if (erase) w->erase = true;
}

namespace {

// Marks the part of a visible child's client area that lies in an area of
// its parent's client area.
void invalidateChildPart(Window* c, const RECT& area) {
    RECT i;
    if (!(c->style & WS_VISIBLE) || !IntersectRect(&i, &c->rect, &area)) return;
    // From the parent's client coordinates to the child's window, then past its insets to its
    // client area: with the child at 20 and an inset of 1, 30 becomes 10, then 9. A part on the
    // border turns negative and is clipped by invalidateWindow.
    OffsetRect(&i, -c->rect.left, -c->rect.top);
    Insets in = insetsOf(c);
    OffsetRect(&i, -in.left, -in.top);
    invalidateWindow(c, &i, true);
}

}  // namespace

void invalidateScreenArea(HWND parent, const RECT& area) {
    Window* p = win(parent);
    if (!p) return;
    invalidateWindow(p, &area, true);
    for (HWND k : p->children)
        if (Window* c = win(k)) invalidateChildPart(c, area);
}

namespace {

// Depth first, a parent before its children. A hidden window cuts off its whole subtree, whose
// regions stay pending; out is written only on success.
bool findPaint(HWND h, HWND* out) {
    Window* w = win(h);
    if (!w || !(w->style & WS_VISIBLE)) return false;
    if (w->hasUpdate) {
        *out = h;
        return true;
    }
    for (HWND k : w->children)
        if (findPaint(k, out)) return true;
    return false;
}

int clampPos(const ScrollBar& b, int pos) {
    // The range may be stored reversed, and std::clamp needs its bounds in order: with min 100 and
    // max 0, position 120 becomes 100.
    int lo = std::min(b.min, b.max), hi = std::max(b.min, b.max);
    return std::clamp(pos, lo, hi);
}

// A scroll bar's new state shows: the control repaints, a window's bar is
// redrawn with its non-client parts.
void barRedraw(HWND hwnd, int bar) {
    Window* w = win(hwnd);
    if (!w) return;
    if (bar == SB_CTL) invalidateWindow(w, nullptr, false);
    else nonClientChanged(hwnd);
}

}  // namespace

bool needsPaint(HWND* out) {
    std::vector<HWND> tops = topLevels();
    for (HWND t : tops)
        if (findPaint(t, out)) return true;
    return false;
}

}  // namespace w16

using namespace w16;

extern "C" {

HDC WINAPI BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
    W16_TRACE("BeginPaint", hwnd);
    Window* w = win(hwnd);
    if (!w || !ps) return 0;
    *ps = PAINTSTRUCT{};
    // A live DC owned by the window is reused; a window without one gets a new DC, marked
    // transient so that EndPaint frees it.
    HDC hdc = w->ownDC && dcOf(w->ownDC) ? w->ownDC : newWindowDC(hwnd, false);
    DCObj* dc = dcOf(hdc);
    if (!w->ownDC) dc->transient = true;
    // The region is taken and cleared before any message goes out, so an invalidation made by the
    // erase handler counts as a new update. With nothing pending, the clip becomes an empty
    // rectangle.
    RECT r = w->hasUpdate ? w->update : RECT{};
    bool erase = w->erase;
    w->hasUpdate = false;
    w->erase = false;
    // DispatchMessage compares this count to learn whether a WM_PAINT handler began painting.
    ++w->paints;
    ps->hdc = hdc;
    ps->rcPaint = r;
    setPaintClip(hdc, &r);
    // The window paints beneath its group boxes, which then paint again
    // over it.
    for (HWND k : w->children)
        if (Window* c = win(k); c && isOverlay(c)) invalidateChildPart(c, r);
    // fErase tells the painter that the background still needs erasing: only
    // when an erase was asked for and the erase message left it undone.
    ps->fErase = FALSE;
    if (erase) {
        UINT m = (w->style & WS_MINIMIZE) && w->cls->icon ? WM_ICONERASEBKGND : WM_ERASEBKGND;
        ps->fErase = sendMsg(hwnd, m, hdc, 0) ? FALSE : TRUE;
    }
    return hdc;
}

void WINAPI EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
    W16_TRACE("EndPaint", hwnd);
    if (!ps) return;
    DCObj* dc = dcOf(ps->hdc);
    if (!dc) return;
    setPaintClip(ps->hdc, nullptr);
    if (dc->transient) freeDC(ps->hdc);
    if (HWND top = topLevelOf(hwnd)) CurrentPresenter().WindowChanged(top);
}

BOOL WINAPI GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase) {
    Window* w = win(hwnd);
    if (rect) *rect = RECT{};
    if (!w || !w->hasUpdate) return FALSE;
    if (rect) *rect = w->update;
    if (erase && w->erase) {
        // Cleared before sending, so the same erase is not sent again; the update region stays,
        // and WM_PAINT still follows.
        w->erase = false;
        HDC hdc = GetDC(hwnd);
        setPaintClip(hdc, &w->update);
        sendMsg(hwnd, WM_ERASEBKGND, hdc, 0);
        if (win(hwnd)) {
            setPaintClip(hdc, nullptr);
            ReleaseDC(hwnd, hdc);
        }
    }
    return TRUE;
}

void WINAPI InvalidateRect(HWND hwnd, LPCRECT rect, BOOL erase) {
    W16_TRACE("InvalidateRect", hwnd, rect ? 1 : 0, erase);
    // Without a window, every top-level window is marked whole and rect is ignored.
    if (!hwnd) {
        std::vector<HWND> tops = topLevels();
        for (HWND t : tops)
            if (Window* w = win(t)) invalidateWindow(w, nullptr, erase != 0);
        return;
    }
    Window* w = win(hwnd);
    if (w) invalidateWindow(w, rect, erase != 0);
}

void WINAPI ValidateRect(HWND hwnd, LPCRECT rect) {
    Window* w = win(hwnd);
    if (!w || !w->hasUpdate) return;
    // With a single rectangle stored, only an area covering all of it validates: for an update of
    // 0..100, validating 0..50 changes nothing.
    if (!rect || (rect->left <= w->update.left && rect->top <= w->update.top &&
                  rect->right >= w->update.right && rect->bottom >= w->update.bottom)) {
        w->hasUpdate = false;
        w->erase = false;
    }
}

void WINAPI UpdateWindow(HWND hwnd) {
    W16_TRACE("UpdateWindow", hwnd);
    Window* w = win(hwnd);
    // The message goes straight to the window procedure, ahead of whatever is queued, and only if
    // an update is pending.
    if (!w || !w->hasUpdate || !isVisibleOnScreen(w)) return;
    sendMsg(hwnd, WM_PAINT, 0, 0);
}

void WINAPI ScrollWindow(HWND hwnd, int dx, int dy, LPCRECT scroll, LPCRECT clip) {
    W16_TRACE("ScrollWindow", hwnd, dx, dy);
    Window* w = win(hwnd);
    if (!w) return;
    (void)clip;
    // Children move along only when the whole client area scrolls. No pixels are copied; the
    // client area is repainted instead.
    if (!scroll)
        for (HWND k : w->children)
            if (Window* c = win(k)) OffsetRect(&c->rect, dx, dy);
    invalidateWindow(w, nullptr, true);
}

int WINAPI SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
    W16_TRACE("SetScrollPos", hwnd, bar, pos, redraw);
    Window* w = win(hwnd);
    if (!w || bar < SB_HORZ || bar > SB_CTL) return 0;
    // A scroll-bar control keeps its state in the SB_HORZ slot of its own window.
    ScrollBar& b = w->bars[bar == SB_CTL ? SB_HORZ : bar];
    int old = b.pos;
    b.pos = clampPos(b, pos);
    // The comparison uses the clamped position: at 10 in a range of 0..10, asking for 15 redraws
    // nothing.
    if (redraw && b.pos != old) barRedraw(hwnd, bar);
    return old;
}

int WINAPI GetScrollPos(HWND hwnd, int bar) {
    Window* w = win(hwnd);
    if (!w || bar < SB_HORZ || bar > SB_CTL) return 0;
    return w->bars[bar == SB_CTL ? SB_HORZ : bar].pos;
}

void WINAPI SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw) {
    W16_TRACE("SetScrollRange", hwnd, bar, min, max, redraw);
    Window* w = win(hwnd);
    if (!w || bar < SB_HORZ || bar > SB_CTL) return;
    ScrollBar& b = w->bars[bar == SB_CTL ? SB_HORZ : bar];
    b.min = min;
    b.max = max;
    // A narrower range pulls the position in: 80 becomes 50 when the range becomes 0..50.
    b.pos = clampPos(b, b.pos);
    if (redraw) barRedraw(hwnd, bar);
}

void WINAPI GetScrollRange(HWND hwnd, int bar, LPINT min, LPINT max) {
    Window* w = win(hwnd);
    // Zeroed first, so a bad window or bar yields the range 0..0.
    if (min) *min = 0;
    if (max) *max = 0;
    if (!w || bar < SB_HORZ || bar > SB_CTL) return;
    const ScrollBar& b = w->bars[bar == SB_CTL ? SB_HORZ : bar];
    if (min) *min = b.min;
    if (max) *max = b.max;
}

void WINAPI ShowScrollBar(HWND hwnd, int bar, BOOL show) {
    W16_TRACE("ShowScrollBar", hwnd, bar, show);
    Window* w = win(hwnd);
    if (!w || bar == SB_CTL) return;
    DWORD bits = bar == SB_HORZ ? WS_HSCROLL : bar == SB_VERT ? WS_VSCROLL : (WS_HSCROLL | WS_VSCROLL);
    DWORD before = w->style;
    if (show) w->style |= bits;
    else w->style &= ~bits;
    // An unchanged style sends nothing, so a WM_SIZE handler that repeats the same call does not
    // recurse.
    if (before != w->style && !(w->style & WS_MINIMIZE)) {
        invalidateWindow(w, nullptr, true);
        sendMsg(hwnd, WM_SIZE, IsZoomed(hwnd) ? SIZE_MAXIMIZED : SIZE_RESTORED,
                MAKELPARAM(clientWidth(w), clientHeight(w)));
    }
}

}  // extern "C"
