// The "LISTBOX" class: strings with pointer-wide item data, unsorted, with
// single, multiple (LBS_MULTIPLESEL: a click toggles) or extended selection
// (LBS_EXTENDEDSEL: a click selects one, Shift a range, Ctrl toggles).
// Selection changes the user makes send LBN_SELCHANGE, a double click
// LBN_DBLCLK (both only with LBS_NOTIFY); changes made by messages send
// nothing. A vertical scroll bar (WS_VSCROLL) shows only while the
// strings do not fit, unless LBS_DISABLENOSCROLL keeps it. A list box also
// serves as the drop-down list of a combo box.
#include <algorithm>

#include "ctlintern.h"

namespace w16 {

namespace {

// Registering the class, creating a drop-down list and looking up the state all use this one name.
constexpr char kClass[] = "LISTBOX";

// In single mode only cur says what is selected; in the other modes the selected flag of each item
// does, and cur plays no part. The caret, anchor and top are 0 while the list is empty.
struct ListState : ControlState {
    std::vector<ListItem> items;
    int cur = -1;    // single selection: the selected item
    int caret = 0;   // the item with the focus rectangle
    int anchor = 0;  // extended selection: where a Shift range starts
    int top = 0;
    bool focus = false;
    bool tracking = false;
    bool scrollBar = false;  // made with WS_VSCROLL
    HWND combo = 0;  // the combo box whose drop-down list this is
};

// The result can be null, so callers test it, and they fetch it again after calls that may have
// destroyed the window.
ListState* stateOfList(HWND h) { return stateOf<ListState>(h, kClass); }

// The order matters: dumpList uses the value as an index into its table of mode names.
enum Mode { Single, Multiple, Extended };

// With both styles set, extended selection wins.
Mode modeOf(const Window* w) {
    if (w->style & LBS_EXTENDEDSEL) return Extended;
    if (w->style & LBS_MULTIPLESEL) return Multiple;
    return Single;
}

int count(const ListState& s) { return static_cast<int>(s.items.size()); }
bool valid(const ListState& s, int i) { return i >= 0 && i < count(s); }

// Never less than 1, because rowsOf and itemAt divide by it.
int itemHeight(const ListState& s) { return std::max(1, controlMetrics(s.font).height); }
// Counts whole rows only: a client height of 100 with items 16 high gives 6, although paint also
// draws the part of a seventh. At least 1, even in a window lower than one item.
int rowsOf(const Window* w, const ListState& s) { return std::max(1, clientHeight(w) / itemHeight(s)); }

// Outside single mode the index must be valid, since it goes straight into the vector.
bool selected(const Window* w, const ListState& s, int i) {
    return modeOf(w) == Single ? i == s.cur : s.items[static_cast<size_t>(i)].selected;
}

// The vertical scroll bar shows only while there is something to scroll,
// unless the list box keeps it (LBS_DISABLENOSCROLL).
void updateScrollBar(HWND h) {
    Window* w = win(h);
    ListState* s = stateOfList(h);
    if (!w || !s || !s->scrollBar) return;
    // The top index at which the last item just comes into view: 20 items in 6 rows give 14. It is
    // 0 when everything fits, and that is what hides the bar.
    int maxTop = std::max(0, count(*s) - rowsOf(w, *s));
    // The style bit is read as whether the bar is showing now, so ShowScrollBar is called only
    // when that has to change. The scrollBar field remembers that the list was made with a bar,
    // which the style cannot tell while the bar is hidden.
    if (!(w->style & LBS_DISABLENOSCROLL) && ((w->style & WS_VSCROLL) != 0) != (maxTop > 0)) {
        ShowScrollBar(h, SB_VERT, maxTop > 0);
        if (!(w = win(h)) || !(s = stateOfList(h))) return;
    }
    SetScrollRange(h, SB_VERT, 0, maxTop, FALSE);
    // setTop allows a top beyond maxTop, so the position is limited here for the bar alone; the
    // list itself stays where it is.
    SetScrollPos(h, SB_VERT, std::min(s->top, maxTop), TRUE);
}

// The item count or the top may have changed as well as the picture, so the scroll bar is brought
// up to date in the same step.
void redraw(HWND h) {
    if (Window* w = win(h)) invalidateWindow(w, nullptr, false);
    updateScrollBar(h);
}

void setTop(HWND h, int top) {
    ListState* s = stateOfList(h);
    if (!s) return;
    // The limit is the last item, not the last full page, so LB_SETTOPINDEX can bring any item to
    // the top. The downward scroll commands apply the tighter limit themselves.
    s->top = std::clamp(top, 0, std::max(0, count(*s) - 1));
    redraw(h);
}

// Scrolls no further than needed. With top 0 and 6 rows, item 8 sets top to 3, which puts it in
// the last full row; an item above the top becomes the top. An invalid index, such as -1 for no
// selection, changes nothing.
void showItem(HWND h, int i) {
    Window* w = win(h);
    ListState* s = stateOfList(h);
    if (!w || !s || !valid(*s, i)) return;
    int rows = rowsOf(w, *s);
    if (i < s->top) setTop(h, i);
    else if (i >= s->top + rows) setTop(h, i - rows + 1);
}

// The user changed the selection: the parent hears it when it asked to.
void userChanged(HWND h) {
    Window* w = win(h);
    if (w && (w->style & LBS_NOTIFY)) notifyParent(h, LBN_SELCHANGE);
}

// Makes the item the selection (single mode) or the only selected item.
bool selectOnly(HWND h, int i) {
    Window* w = win(h);
    ListState* s = stateOfList(h);
    if (!w || !s) return false;
    bool change = false;
    if (modeOf(w) == Single) {
        change = s->cur != i;
        s->cur = i;
    } else {
        for (int k = 0; k < count(*s); ++k) {
            bool on = k == i;
            change = change || s->items[static_cast<size_t>(k)].selected != on;
            s->items[static_cast<size_t>(k)].selected = on;
        }
    }
    return change;
}

// The ends may come in either order, and items outside the range are deselected. With the anchor
// at 5, going to 2 selects 2 to 5, and going on to 7 then leaves just 5 to 7.
bool selectRange(ListState& s, int a, int b) {
    bool change = false;
    int lo = std::min(a, b), hi = std::max(a, b);
    for (int k = 0; k < count(s); ++k) {
        bool on = k >= lo && k <= hi;
        change = change || s.items[static_cast<size_t>(k)].selected != on;
        s.items[static_cast<size_t>(k)].selected = on;
    }
    return change;
}

// A press on an item, with the keys held as the mouse flags say.
void press(HWND h, int i, WPARAM keys, bool moving) {
    Window* w = win(h);
    ListState* s = stateOfList(h);
    if (!w || !s || !valid(*s, i)) return;
    bool change = false;
    switch (modeOf(w)) {
        case Single:
            change = selectOnly(h, i);
            break;
        case Multiple:
            // A drag must not toggle each item it passes over.
            if (moving) return;
            s->items[static_cast<size_t>(i)].selected = !s->items[static_cast<size_t>(i)].selected;
            change = true;
            break;
        case Extended:
            // A drag extends the range as Shift does, from the anchor that the first press left.
            // The anchor stays put here, so the range can shrink again and turn round.
            if ((keys & MK_SHIFT) || moving) {
                change = selectRange(*s, s->anchor, i);
            } else if (keys & MK_CONTROL) {
                s->items[static_cast<size_t>(i)].selected = !s->items[static_cast<size_t>(i)].selected;
                // A later Shift range starts from the item toggled last.
                s->anchor = i;
                change = true;
            } else {
                change = selectOnly(h, i);
                s->anchor = i;
            }
            break;
    }
    // Once the caret is here, WM_MOUSEMOVE ignores further moves within the same item.
    s->caret = i;
    showItem(h, i);
    redraw(h);
    // Told last, when the state is complete: the parent's handler may change the list or destroy
    // it, and nothing here uses s afterwards.
    if (change) userChanged(h);
}

// The keys move the selection to an item (only the caret in a list of
// several selections).
void moveTo(HWND h, Window* w, ListState* s, int to, WPARAM keys) {
    // Arrows leave the selection alone in this mode, so the parent is not told; the space bar
    // toggles the caret item through press.
    if (modeOf(w) == Multiple) {
        s->caret = to;
        showItem(h, to);
        redraw(h);
        return;
    }
    press(h, to, keys, false);
}

void key(HWND h, WPARAM vk) {
    Window* w = win(h);
    ListState* s = stateOfList(h);
    // An empty list has no item to move to, and the clamp below needs an upper bound of at least
    // 0.
    if (!w || !s || s->items.empty()) return;
    int rows = rowsOf(w, *s);
    // A single selection moves on from the selected item, or from the caret when nothing is
    // selected.
    int from = modeOf(w) == Single && s->cur >= 0 ? s->cur : s->caret;
    int to = from;
    switch (vk) {
        case VK_UP: case VK_LEFT: to = from - 1; break;
        case VK_DOWN: case VK_RIGHT: to = from + 1; break;
        // A page move keeps one item in common with the old page: with 6 rows, item 10 goes up to
        // 5 or down to 15.
        case VK_PRIOR: to = from - rows + 1; break;
        case VK_NEXT: to = from + rows - 1; break;
        case VK_HOME: to = 0; break;
        case VK_END: to = count(*s) - 1; break;
        case VK_SPACE:
            if (modeOf(w) == Multiple) press(h, s->caret, 0, false);
            return;
        default: return;
    }
    // Only Shift is passed on, so an arrow with Ctrl held acts as a plain one. A negative key
    // state means that the key is down.
    moveTo(h, w, s, std::clamp(to, 0, count(*s) - 1), GetKeyState(VK_SHIFT) < 0 ? MK_SHIFT : 0);
}

// A letter moves to the next item that begins with it, as an arrow key
// would; Shift, which gives the capitals, extends no selection.
void letter(HWND h, char c) {
    Window* w = win(h);
    ListState* s = stateOfList(h);
    if (!w || !s) return;
    // A negative result means that no item was found, and the list stays as it is.
    int to = findByInitial(s->items, modeOf(w) == Single ? s->cur : s->caret, c);
    if (to >= 0) moveTo(h, w, s, to, 0);
}

int itemAt(HWND h, int y) {
    Window* w = win(h);
    ListState* s = stateOfList(h);
    // The bounds are tested before the division, since a y of -5 divided by 16 gives 0 and would
    // name the top item.
    if (!w || !s || y < 0 || y >= clientHeight(w)) return -1;
    // With top 3 and items 16 high, y 40 falls on item 5. The blank space below the last item
    // gives -1.
    int i = s->top + y / itemHeight(*s);
    return valid(*s, i) ? i : -1;
}

void paint(HWND h) {
    paintControl(h, CTLCOLOR_LISTBOX, [h](HDC dc, const RECT& r, HBRUSH brush) {
        Window* w = win(h);
        ListState* s = stateOfList(h);
        if (!w || !s) return;
        FillRect(dc, &r, brush);
        // Kept from before the loop, because each row sets the colours of the DC and an unselected
        // row needs the original ones back.
        COLORREF text = GetTextColor(dc), bk = GetBkColor(dc);
        int ih = itemHeight(*s);
        DcPainter p(dc);
        // Goes on until a row starts below the client area, so a last row that fits only in part
        // is drawn too.
        for (int i = s->top, y = 0; i < count(*s) && y < r.bottom; ++i, y += ih) {
            RECT row{0, y, r.right, y + ih};
            bool on = selected(w, *s, i);
            if (on) p.fill(row, COLOR_HIGHLIGHT);
            SetTextColor(dc, on ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                : (w->style & WS_DISABLED) ? GetSysColor(COLOR_GRAYTEXT) : text);
            SetBkColor(dc, on ? GetSysColor(COLOR_HIGHLIGHT) : bk);
            const std::string& t = s->items[static_cast<size_t>(i)].text;
            TextOut(dc, 2, y, t.c_str(), static_cast<int>(t.size()));
            if (s->focus && i == s->caret && !s->combo) p.focus(row);
        }
    });
}

// Call it after the erase, with the index the item had. Later positions move down by one: removing
// item 2 turns a cur of 5 into 4. A removed selection becomes -1, while a caret or anchor on the
// removed item passes to the one that followed it, or to the new last item.
void clampAfterRemoval(ListState& s, int index) {
    if (s.cur == index) s.cur = -1;
    else if (s.cur > index) --s.cur;
    if (s.caret > index) --s.caret;
    if (s.anchor > index) --s.anchor;
    int last = std::max(0, count(s) - 1);
    s.caret = std::min(s.caret, last);
    s.anchor = std::min(s.anchor, last);
    s.top = std::min(s.top, last);
}

LRESULT message(HWND h, Window* w, ListState* s, UINT msg, WPARAM wp, LPARAM lp) {
    bool multi = modeOf(w) != Single;
    // The low 16 bits are read as signed, so a wp of 0xFFFF means -1. LB_SETSEL and LB_GETSELITEMS
    // use wp otherwise and ignore this value.
    int index = static_cast<int16_t>(wp);
    switch (msg) {
        case LB_ADDSTRING:
        case LB_INSERTSTRING: {
            int at = insertItem(s->items, index, msg == LB_ADDSTRING, lp);
            if (at < 0) return LB_ERR;
            // The selection stays with its item: an insertion at 1 moves a cur of 3 to 4, and -1
            // is never reached because the insertion index is at least 0. For the very first item
            // the caret has to stay at 0, hence the count test.
            if (s->cur >= at) ++s->cur;
            if (s->caret >= at && count(*s) > 1) ++s->caret;
            redraw(h);
            return at;
        }
        case LB_DELETESTRING:
            if (!valid(*s, index)) return LB_ERR;
            s->items.erase(s->items.begin() + index);
            clampAfterRemoval(*s, index);
            redraw(h);
            return count(*s);
        case LB_RESETCONTENT:
            s->items.clear();
            s->cur = -1;
            s->caret = s->anchor = s->top = 0;
            redraw(h);
            return 0;
        case LB_SETSEL: {
            if (!multi) return LB_ERR;
            // Here lp holds the index and wp the new state; -1 means all items and leaves the
            // caret where it is.
            int i = static_cast<int>(static_cast<int16_t>(LOWORD(lp)));
            if (i != -1 && !valid(*s, i)) return LB_ERR;
            for (int k = 0; k < count(*s); ++k)
                if (i == -1 || k == i) s->items[static_cast<size_t>(k)].selected = wp != 0;
            if (i != -1) s->caret = i;
            redraw(h);
            return 0;
        }
        case LB_SETCURSEL:
            if (multi) return LB_ERR;
            // Clearing the selection answers LB_ERR although it worked, as on the platform.
            if (index == -1) {
                s->cur = -1;
                redraw(h);
                return LB_ERR;
            }
            if (!valid(*s, index)) return LB_ERR;
            s->cur = s->caret = index;
            showItem(h, index);
            // showItem redraws only when it scrolls, so an item already in view needs this call.
            redraw(h);
            return index;
        case LB_GETSEL:
            if (!valid(*s, index)) return LB_ERR;
            return selected(w, *s, index) ? 1 : 0;
        case LB_GETCURSEL:
            return multi || s->cur < 0 ? LB_ERR : s->cur;
        case LB_GETTEXT:
            return copyItemText(s->items, index, lp);
        case LB_GETTEXTLEN:
            return valid(*s, index) ? static_cast<LRESULT>(s->items[static_cast<size_t>(index)].text.size()) : LB_ERR;
        case LB_GETCOUNT:
            return count(*s);
        case LB_GETTOPINDEX:
            return s->top;
        case LB_SETTOPINDEX:
            if (!valid(*s, index)) return LB_ERR;
            setTop(h, index);
            return 0;
        case LB_GETSELCOUNT: {
            if (!multi) return LB_ERR;
            int n = 0;
            for (const ListItem& it : s->items) n += it.selected ? 1 : 0;
            return n;
        }
        case LB_GETSELITEMS: {
            // The indices, ascending, as 16-bit values into the caller's array.
            if (!multi) return LB_ERR;
            // wp is the room in the array, counted in indices: with items 1, 4 and 6 selected and
            // room for 2, it stores 1 and 4 and answers 2. A null array is only counted for, up to
            // the same limit.
            auto* out = reinterpret_cast<int16_t*>(lp);
            int n = 0;
            for (int k = 0; k < count(*s) && n < static_cast<int>(wp); ++k)
                if (s->items[static_cast<size_t>(k)].selected) {
                    if (out) out[n] = static_cast<int16_t>(k);
                    ++n;
                }
            return n;
        }
        case LB_GETITEMDATA:
            return valid(*s, index) ? s->items[static_cast<size_t>(index)].data : LB_ERR;
        case LB_SETITEMDATA:
            if (!valid(*s, index)) return LB_ERR;
            s->items[static_cast<size_t>(index)].data = lp;
            return LB_OKAY;
        case LB_GETITEMHEIGHT:
            return itemHeight(*s);
        case LB_FINDSTRINGEXACT:
            return findExact(s->items, index, reinterpret_cast<const char*>(lp));
        default:
            return DefWindowProc(h, msg, wp, lp);
    }
}

// The drop-down list of a combo box: the pointer picks, a release on an
// item chooses it, a press outside closes the list.
LRESULT dropListMouse(HWND h, ListState* s, UINT msg, LPARAM lp) {
    // The coordinates are signed, because with the mouse captured a point can lie left of the
    // client area or above it.
    POINT pt{static_cast<int16_t>(LOWORD(lp)), static_cast<int16_t>(HIWORD(lp))};
    RECT client;
    GetClientRect(h, &client);
    bool inside = PtInRect(&client, pt) != 0;
    int i = inside ? itemAt(h, pt.y) : -1;
    HWND combo = s->combo;
    switch (msg) {
        case WM_MOUSEMOVE:
            // Pointing is enough to move the highlight, with no button held. Off the items the
            // last highlight stays, and the combo box hears nothing yet.
            if (i >= 0 && i != s->cur) {
                s->cur = i;
                redraw(h);
            }
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            // A press inside waits for the release, which makes the choice.
            if (inside) return 0;
            Window* w = win(h);
            POINT screen = pt;
            ClientToScreen(h, &screen);
            // The scroll bar lies outside the client area, so a captured press on it looks like
            // one outside the list. It is tested for in screen coordinates before the list is
            // closed.
            RECT bar = w ? windowScrollBarRect(w, SB_VERT) : RECT{};
            if (PtInRect(&bar, screen)) {
                trackScrollBar(h, h, 0, SB_VERT, bar, true, screen);
                // The capture is taken again after tracking, if the window still exists, so that
                // later presses outside still arrive here.
                if (win(h)) SetCapture(h);
                return 0;
            }
            sendMsg(combo, kComboCloseMessage, FALSE, 0);
            return 0;
        }
        case WM_LBUTTONUP:
            // TRUE means that an item was chosen and passes its index; the press outside sends
            // FALSE. A release off the items leaves the list open.
            if (i >= 0) sendMsg(combo, kComboCloseMessage, TRUE, i);
            return 0;
        default:
            return 0;
    }
}

LRESULT CALLBACK listBoxProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = win(h);
    if (!w) return 0;
    if (msg == WM_CREATE) {
        auto s = std::make_shared<ListState>();
        // Noted at creation, because updateScrollBar may hide the bar later.
        s->scrollBar = (w->style & WS_VSCROLL) != 0;
        w->control = s;
        return 0;
    }
    ListState* s = stateOfList(h);
    // Messages that arrive before WM_CREATE find no state yet.
    if (!s) return DefWindowProc(h, msg, wp, lp);
    LRESULT r;
    if (commonControlMessage(h, s, msg, wp, lp, &r)) return r;
    // A drop-down list takes these messages before the ordinary handling, so a click in it neither
    // sets the focus nor starts a drag selection.
    if (s->combo && (msg == WM_MOUSEMOVE || msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP || msg == WM_LBUTTONDBLCLK))
        return dropListMouse(h, s, msg, lp);
    switch (msg) {
        case WM_PAINT:
            paint(h);
            return 0;
        case WM_SIZE:
            updateScrollBar(h);
            return 0;
        case WM_LBUTTONDOWN: {
            if (GetFocus() != h) SetFocus(h);
            int i = itemAt(h, static_cast<int16_t>(HIWORD(lp)));
            // SetFocus runs other handlers, so the state is looked up again. A press below the
            // last item gives the list the focus and nothing more.
            if (!(s = stateOfList(h)) || i < 0) return 0;
            s->tracking = true;
            SetCapture(h);
            press(h, i, wp, false);
            return 0;
        }
        case WM_MOUSEMOVE:
            if (s->tracking && (wp & MK_LBUTTON)) {
                int i = itemAt(h, static_cast<int16_t>(HIWORD(lp)));
                // Acts only when the pointer reaches another item; outside the client area itemAt
                // gives -1 and the selection stays.
                if (i >= 0 && i != s->caret) press(h, i, wp, true);
            }
            return 0;
        case WM_LBUTTONUP:
            if (s->tracking) {
                s->tracking = false;
                ReleaseCapture();
            }
            return 0;
        case WM_LBUTTONDBLCLK: {
            int i = itemAt(h, static_cast<int16_t>(HIWORD(lp)));
            if (i < 0) return 0;
            // The second press of a double click comes as this message instead of WM_LBUTTONDOWN,
            // so it has to select here. In multiple mode that would undo the toggle of the first
            // press.
            if (modeOf(w) != Multiple) press(h, i, wp, false);
            // press may have told the parent, which can destroy the window, so w is looked up
            // again.
            if ((w = win(h)) && (w->style & LBS_NOTIFY)) notifyParent(h, LBN_DBLCLK);
            return 0;
        }
        case WM_KEYDOWN:
            key(h, wp);
            return 0;
        case WM_CHAR:
            // Control characters and the space are left out; key already handles the space bar.
            if (wp > ' ') letter(h, static_cast<char>(wp));
            return 0;
        case WM_VSCROLL: {
            int rows = rowsOf(w, *s);
            switch (wp) {
                case SB_LINEUP: setTop(h, s->top - 1); break;
                // Downward commands stop at the last full page: 20 items in 6 rows stop at top 14.
                // Upward ones rely on setTop to stop at 0.
                case SB_LINEDOWN: setTop(h, std::min(s->top + 1, std::max(0, count(*s) - rows))); break;
                case SB_PAGEUP: setTop(h, s->top - rows); break;
                case SB_PAGEDOWN: setTop(h, std::min(s->top + rows, std::max(0, count(*s) - rows))); break;
                case SB_THUMBTRACK: case SB_THUMBPOSITION: setTop(h, static_cast<int16_t>(LOWORD(lp))); break;
                case SB_TOP: setTop(h, 0); break;
                case SB_BOTTOM: setTop(h, std::max(0, count(*s) - rows)); break;
                default: break;
            }
            return 0;
        }
        case WM_SETFOCUS:
            // paint draws the focus rectangle on the caret item only while this is set.
            s->focus = true;
            redraw(h);
            if (w->style & LBS_NOTIFY) notifyParent(h, LBN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            s->focus = false;
            redraw(h);
            if (w->style & LBS_NOTIFY) notifyParent(h, LBN_KILLFOCUS);
            return 0;
        case WM_GETDLGCODE:
            // Asks the dialog keyboard handling to leave arrows and characters to the list.
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        default:
            return message(h, w, s, msg, wp, lp);
    }
}

// The second argument is put before each line as its indentation. Item data is written only when
// it is not 0, and a single selection of -1 means none.
std::string dumpList(const Window* w, const std::string& in) {
    const auto* s = static_cast<const ListState*>(w->control.get());
    if (!s) return "";
    static const char* const modes[] = {"single", "multiple", "extended"};
    std::string o = in + "  listbox " + modes[modeOf(w)] + " items " + std::to_string(s->items.size()) +
                    " top " + std::to_string(s->top);
    if (modeOf(w) == Single) o += " sel " + std::to_string(s->cur);
    o += "\n";
    for (size_t i = 0; i < s->items.size(); ++i) {
        const ListItem& it = s->items[i];
        o += in + "    " + std::to_string(i) + " \"" + it.text + "\"";
        if (it.data) o += " data " + std::to_string(it.data);
        if (selected(w, *s, static_cast<int>(i))) o += " selected";
        o += "\n";
    }
    return o;
}

}  // namespace

HWND createDropList(HWND combo, const RECT& screen, const std::vector<ListItem>& items, int sel, HFONT font) {
    // Without LBS_NOTIFY or a selection style, the list is in single mode and sends no LBN codes;
    // it reports to the combo box by kComboCloseMessage instead.
    HWND h = CreateWindowEx(0, kClass, "", WS_POPUP | WS_BORDER | WS_VSCROLL, screen.left, screen.top,
                            screen.right - screen.left, screen.bottom - screen.top, combo, 0, 0, nullptr);
    ListState* s = stateOfList(h);
    if (!s) return 0;
    s->combo = combo;
    s->items = items;
    // The items are a copy, and the highlight comes from cur alone, so old flags are cleared.
    for (ListItem& it : s->items) it.selected = false;
    s->font = font;
    s->cur = sel;
    showItem(h, sel);
    updateScrollBar(h);
    // Shown without being activated, once items, font and selection are in place.
    ShowWindow(h, SW_SHOWNA);
    return h;
}

// Answers -1 when nothing is highlighted and also when the list has no state.
int dropListSelection(HWND list) {
    ListState* s = stateOfList(list);
    return s ? s->cur : -1;
}

void dropListKey(HWND list, WPARAM vk) {
    Window* w = win(list);
    ListState* s = stateOfList(list);
    if (!w || !s || s->items.empty()) return;
    int rows = rowsOf(w, *s);
    // Starts from the highlight even when that is -1: Down then gives 0, and Up gives -2, which
    // dropListPick raises to 0.
    int to = s->cur;
    switch (vk) {
        case VK_UP: to = to - 1; break;
        case VK_DOWN: to = to + 1; break;
        case VK_PRIOR: to = to - rows + 1; break;
        case VK_NEXT: to = to + rows - 1; break;
        case VK_HOME: to = 0; break;
        case VK_END: to = count(*s) - 1; break;
        default: return;
    }
    dropListPick(list, to);
}

// Any index is accepted and limited to the items, so callers need not check the range. The combo
// box is not told; the result can be read with dropListSelection.
void dropListPick(HWND list, int index) {
    ListState* s = stateOfList(list);
    if (!s || s->items.empty()) return;
    s->cur = std::clamp(index, 0, count(*s) - 1);
    showItem(list, s->cur);
    redraw(list);
}

void registerListBoxClass() {
    // CS_DBLCLKS is what makes the system send WM_LBUTTONDBLCLK, on which LBN_DBLCLK depends.
    WndClass* c = registerControlClass(kClass, listBoxProc, CS_DBLCLKS);
    c->dumpState = dumpList;
}

}  // namespace w16
