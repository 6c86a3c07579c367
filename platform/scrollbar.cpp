// Scroll bars: the geometry and look shared by window scroll bars and the
// "SCROLLBAR" class, the tracking of a press on a bar (the WM_HSCROLL and
// WM_VSCROLL sequences of user actions), and the class itself. A bar never
// moves its own thumb: the program answers the messages with SetScrollPos;
// only while the user drags the thumb is it drawn where the pointer holds it.
#include <algorithm>
#include <cmath>

#include "ctlintern.h"

namespace w16 {

namespace {

// Divides a bar rectangle into arrows, track and thumb, and uses that one geometry for
// hit-testing, painting and dragging. thumbRect turns a position into pixels and positionAt turns
// pixels back into a position. A press goes through scrollPartAt into trackScrollBar, which
// messages the notified window and keeps the drag state in the owner's bars entry. thumbRect reads
// that state, so a repaint during a drag shows the held position. The control's window procedure
// feeds its painting and mouse input into the same functions.
constexpr char kClass[] = "SCROLLBAR";

struct Parts {
    RECT up{}, down{}, track{};
    int thumbLen = 0;
};

// Each arrow is as long as the bar is thick, but at most half the bar. A vertical bar 16 wide and
// 100 tall gets arrows of 16, a track of 68 and a thumb of 16; at 40 tall the track is 8, too
// short for a thumb, so thumbLen is 0.
Parts partsOf(const BarLayout& l) {
    Parts p;
    const RECT& r = l.bar;
    int len = l.vertical ? r.bottom - r.top : r.right - r.left;
    int thick = l.vertical ? r.right - r.left : r.bottom - r.top;
    int arrow = std::min(thick, len / 2);
    if (l.vertical) {
        p.up = RECT{r.left, r.top, r.right, r.top + arrow};
        p.down = RECT{r.left, r.bottom - arrow, r.right, r.bottom};
        p.track = RECT{r.left, r.top + arrow, r.right, r.bottom - arrow};
    } else {
        p.up = RECT{r.left, r.top, r.left + arrow, r.bottom};
        p.down = RECT{r.right - arrow, r.top, r.right, r.bottom};
        p.track = RECT{r.left + arrow, r.top, r.right - arrow, r.bottom};
    }
    int trackLen = std::max(0, len - 2 * arrow);
    p.thumbLen = trackLen >= thick ? thick : 0;
    return p;
}

int trackStart(const BarLayout& l, const Parts& p) { return l.vertical ? p.track.top : p.track.left; }
int trackLength(const BarLayout& l, const Parts& p) {
    return l.vertical ? p.track.bottom - p.track.top : p.track.right - p.track.left;
}

// The position the thumb stands for when its leading edge is at `edge`.
// Spans are taken in floating point: a range may run from INT_MIN to
// INT_MAX.
int positionAt(const BarLayout& l, const ScrollBar& b, int edge) {
    Parts p = partsOf(l);
    int room = trackLength(l, p) - p.thumbLen;
    // Without room to move or without a range the division below has no meaning, so the current
    // position stands.
    if (room <= 0 || b.max == b.min) return b.pos;
    // With a track starting at 16, room 52 and range 0 to 100, an edge at 42 gives 26 / 52 = 0.5
    // and so position 50. The clamp holds pointers beyond the track at the ends of the range.
    double f = std::clamp(static_cast<double>(edge - trackStart(l, p)) / room, 0.0, 1.0);
    return static_cast<int>(std::lround(b.min + f * (static_cast<double>(b.max) - b.min)));
}

void barChanged(HWND owner, int barIndex) {
    Window* w = win(owner);
    if (!w) return;
    // A control's bar lies in its client area, while a window's own bar is part of the frame and
    // needs the non-client repaint.
    if (barIndex == SB_CTL || isSystemClass(w, kClass)) invalidateWindow(w, nullptr, false);
    else nonClientChanged(owner);
}

}  // namespace

// The inverse of positionAt: position 50 of 0 to 100 with room 52 puts the edge 26 past the
// track's start. An empty rectangle means there is no thumb, because it does not fit or the range
// is a single value; callers test for that.
RECT thumbRect(const BarLayout& l, const ScrollBar& b) {
    Parts p = partsOf(l);
    if (p.thumbLen == 0 || b.max == b.min) return RECT{};
    int pos = b.tracking ? b.trackPos : b.pos;
    double f = std::clamp((static_cast<double>(pos) - b.min) / (static_cast<double>(b.max) - b.min), 0.0, 1.0);
    int room = trackLength(l, p) - p.thumbLen;
    int at = trackStart(l, p) + static_cast<int>(std::lround(f * room));
    if (l.vertical) return RECT{l.bar.left, at, l.bar.right, at + p.thumbLen};
    return RECT{at, l.bar.top, at + p.thumbLen, l.bar.bottom};
}

// The point must use the same coordinates as l.bar. Returns -1 outside the bar, and also on the
// track when there is no thumb, since paging needs a thumb to be before or after. The arrows
// answer whatever the range is.
int scrollPartAt(const BarLayout& l, const ScrollBar& b, POINT pt) {
    if (!PtInRect(&l.bar, pt)) return -1;
    Parts p = partsOf(l);
    if (PtInRect(&p.up, pt)) return SB_LINEUP;
    if (PtInRect(&p.down, pt)) return SB_LINEDOWN;
    RECT t = thumbRect(l, b);
    if (IsRectEmpty(&t)) return -1;
    if (PtInRect(&t, pt)) return SB_THUMBTRACK;
    int c = l.vertical ? pt.y : pt.x;
    return c < (l.vertical ? t.top : t.left) ? SB_PAGEUP : SB_PAGEDOWN;
}

void paintScrollBar(Painter& p, const BarLayout& l, const ScrollBar& b, bool enabled) {
    Parts parts = partsOf(l);
    p.fill(l.bar, COLOR_SCROLLBAR);
    p.frame(l.bar, COLOR_WINDOWFRAME);
    // A single-value range greys the arrows just as disabling does.
    int arrowColour = enabled && b.max != b.min ? COLOR_BTNTEXT : COLOR_GRAYTEXT;
    for (int i = 0; i < 2; ++i) {
        const RECT& box = i == 0 ? parts.up : parts.down;
        if (IsRectEmpty(&box)) continue;
        p.fill(RECT{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1}, COLOR_BTNFACE);
        p.edge(RECT{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1}, false, 1);
        p.frame(box, COLOR_WINDOWFRAME);
        int dir = l.vertical ? (i == 0 ? ArrowUp : ArrowDown) : (i == 0 ? ArrowLeft : ArrowRight);
        p.arrow(box, dir, arrowColour);
    }
    RECT t = thumbRect(l, b);
    if (!enabled || IsRectEmpty(&t)) return;
    p.fill(t, COLOR_BTNFACE);
    p.edge(RECT{t.left + 1, t.top + 1, t.right - 1, t.bottom - 1}, false, 1);
    p.frame(t, COLOR_WINDOWFRAME);
}

// Takes the bar and the press in screen coordinates. The owner holds the bar's state, while notify
// receives the messages. A handler may destroy either window, so both are looked up again by
// handle instead of keeping pointers across a send.
void trackScrollBar(HWND notify, HWND owner, HWND ctl, int barIndex, const RECT& screenBar,
                    bool vertical, POINT press) {
    Window* w = win(owner);
    if (!w) return;
    // A control keeps its one bar in the SB_HORZ slot, even when it is vertical.
    int slot = barIndex == SB_CTL ? SB_HORZ : barIndex;
    BarLayout l{screenBar, vertical};
    int part = scrollPartAt(l, w->bars[slot], press);
    if (part < 0) return;
    UINT msg = vertical ? WM_VSCROLL : WM_HSCROLL;
    auto send = [&](int code, int pos) {
        // The position travels in the low word and the control's handle in the high word.
        if (win(notify)) sendMsg(notify, msg, static_cast<WPARAM>(code), MAKELPARAM(pos, ctl));
    };
    int grab = 0;
    if (part == SB_THUMBTRACK) {
        RECT t = thumbRect(l, w->bars[slot]);
        // Keeps the thumb from jumping to the pointer. With its top at 42 and a press at 47, grab
        // is 5; a pointer at 60 then means an edge at 55, or position 75 in the example of
        // positionAt.
        grab = vertical ? press.y - t.top : press.x - t.left;
        w->bars[slot].tracking = true;
        // Starts at the present position, so a press without movement sends no SB_THUMBTRACK and
        // ends with that same position.
        w->bars[slot].trackPos = w->bars[slot].pos;
        barChanged(owner, barIndex);
    } else {
        send(part, 0);
    }
    followPointer(owner, [&](POINT pt) {
        Window* o = win(owner);
        if (part != SB_THUMBTRACK || !o) return;
        ScrollBar& b = o->bars[slot];
        int pos = positionAt(l, b, (vertical ? pt.y : pt.x) - grab);
        // Several pixels can round to one position; the program hears of it once per change.
        if (pos == b.trackPos) return;
        b.trackPos = pos;
        barChanged(owner, barIndex);
        // Sent last, because the handler may destroy the owner and leave b dangling.
        send(SB_THUMBTRACK, pos);
    }, nullptr);
    int last = 0;
    if (Window* o = win(owner)) {
        last = o->bars[slot].trackPos;
        // Cleared before SB_THUMBPOSITION goes out, so the thumb follows pos again and a
        // SetScrollPos made in answer shows at once.
        o->bars[slot].tracking = false;
        barChanged(owner, barIndex);
    }
    if (part == SB_THUMBTRACK) send(SB_THUMBPOSITION, last);
    send(SB_ENDSCROLL, 0);
}

// The bars lie just outside the client area, in screen coordinates. For a client area at (100, 50)
// sized 200 by 150, the vertical bar starts at x 300 and runs from y 50 to 200. The corner where
// the two would meet belongs to neither. A missing style or a minimized window gives an empty
// rectangle.
RECT windowScrollBarRect(const Window* w, int bar) {
    DWORD style = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
    if (!(w->style & style) || (w->style & WS_MINIMIZE)) return RECT{};
    POINT c = clientOriginOnScreen(w);
    int cw = clientWidth(w), ch = clientHeight(w);
    if (bar == SB_VERT) return RECT{c.x + cw, c.y, c.x + cw + kScrollBar, c.y + ch};
    return RECT{c.x, c.y + ch, c.x + cw, c.y + ch + kScrollBar};
}

namespace {

bool verticalControl(const Window* w) { return (w->style & SBS_VERT) != 0; }

LRESULT CALLBACK scrollBarProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = win(h);
    if (!w) return 0;
    switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(h, &ps);
            if (dc && (w = win(h))) {
                RECT r;
                GetClientRect(h, &r);
                controlColours(h, dc, CTLCOLOR_SCROLLBAR);
                DcPainter p(dc);
                // Looked up again because controlColours may run program code that destroys the
                // control.
                if ((w = win(h))) paintScrollBar(p, BarLayout{r, verticalControl(w)}, w->bars[SB_HORZ],
                                                 !(w->style & WS_DISABLED));
            }
            EndPaint(h, &ps);
            return 0;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            RECT r;
            GetClientRect(h, &r);
            POINT o{0, 0};
            ClientToScreen(h, &o);
            OffsetRect(&r, o.x, o.y);
            // The words are signed: a point left of or above the client area would otherwise
            // become a large positive coordinate.
            POINT pt{static_cast<int16_t>(LOWORD(lp)) + o.x, static_cast<int16_t>(HIWORD(lp)) + o.y};
            trackScrollBar(w->parent, h, h, SB_CTL, r, verticalControl(w), pt);
            return 0;
        }
        case WM_KEYDOWN: {
            // SB_LINEUP is 0, so "no scroll key" has to be negative.
            int code = -1;
            switch (wp) {
                // Arrow keys of both directions work on either kind of bar; the style decides just
                // the message.
                case VK_LEFT: case VK_UP: code = SB_LINEUP; break;
                case VK_RIGHT: case VK_DOWN: code = SB_LINEDOWN; break;
                case VK_PRIOR: code = SB_PAGEUP; break;
                case VK_NEXT: code = SB_PAGEDOWN; break;
                case VK_HOME: code = SB_TOP; break;
                case VK_END: code = SB_BOTTOM; break;
                default: break;
            }
            if (code >= 0 && w->parent)
                sendMsg(w->parent, verticalControl(w) ? WM_VSCROLL : WM_HSCROLL, static_cast<WPARAM>(code),
                        MAKELPARAM(0, h));
            return 0;
        }
        case WM_KEYUP:
            // Releasing a scroll key closes the sequence its WM_KEYDOWN began, as the end of a
            // mouse press does.
            if (w->parent && (wp == VK_LEFT || wp == VK_UP || wp == VK_RIGHT || wp == VK_DOWN ||
                              wp == VK_PRIOR || wp == VK_NEXT || wp == VK_HOME || wp == VK_END))
                sendMsg(w->parent, verticalControl(w) ? WM_VSCROLL : WM_HSCROLL, SB_ENDSCROLL, MAKELPARAM(0, h));
            return 0;
        case WM_ENABLE:
            invalidateWindow(w, nullptr, false);
            return 0;
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS;
        default:
            return DefWindowProc(h, msg, wp, lp);
    }
}

// Reads the SB_HORZ slot for vertical controls too, the same slot that tracking and painting use.
std::string dumpScrollBar(const Window* w, const std::string& in) {
    const ScrollBar& b = w->bars[SB_HORZ];
    return in + "  scrollbar " + (verticalControl(w) ? "vert " : "horz ") + std::to_string(b.min) + " " +
           std::to_string(b.max) + " pos " + std::to_string(b.pos) + "\n";
}

}  // namespace

void registerScrollBarClass() {
    WndClass* c = registerControlClass(kClass, scrollBarProc, 0);
    c->dumpState = dumpScrollBar;
}

}  // namespace w16
