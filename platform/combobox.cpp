// The "COMBOBOX" class as a drop-down list: a selection field with a button
// that drops the list of strings below it. The height a program gives the
// control includes the dropped list; the window itself is as high as the
// selection field (CB_SETITEMHEIGHT with -1 sets it), and the list appears
// as a pop-up when the user presses the field or the button. A choice the
// user makes sends CBN_SELCHANGE; CB_SETCURSEL sends nothing. The window
// text is the selected string.
#include <algorithm>

#include "ctlintern.h"

namespace w16 {

namespace {

constexpr char kClass[] = "COMBOBOX";

// The selection is -1 or a valid index, and the window text mirrors it through syncText. A nonzero
// list handle is what marks the combo box as open. The dropped height counts from the top of the
// field, not from the top of the list.
struct ComboState : ControlState {
    std::vector<ListItem> items;
    int sel = -1;
    int fieldHeight = 18;    // CB_GETITEMHEIGHT(-1)
    int itemHeight = 16;     // CB_GETITEMHEIGHT(0)
    int droppedHeight = 0;   // the height asked for, the list included
    HWND list = 0;           // the drop-down list while it is shown
    bool focus = false;
};

ComboState* stateOfCombo(HWND h) { return stateOf<ComboState>(h, kClass); }

int count(const ComboState& s) { return static_cast<int>(s.items.size()); }
bool valid(const ComboState& s, int i) { return i >= 0 && i < count(s); }

int closedHeight(const Window* w, const ComboState& s) {
    Insets in = insetsOf(w);
    return s.fieldHeight + in.top + in.bottom;
}

// Size hook: keeps the height asked for and replaces it with the closed one, so a request for 120
// is remembered while the window stays as high as its field. Before WM_CREATE there is no state
// and the size passes unchanged.
void adjustComboSize(Window* w, int*, int* height) {
    auto* s = static_cast<ComboState*>(w->control.get());
    if (!s || !isSystemClass(w, kClass)) return;
    s->droppedHeight = *height;
    *height = closedHeight(w, *s);
}

void redraw(HWND h) {
    if (Window* w = win(h)) invalidateWindow(w, nullptr, false);
}

// Must follow each change of the selection, or the window text and the painted field would
// disagree.
void syncText(HWND h) {
    Window* w = win(h);
    ComboState* s = stateOfCombo(h);
    if (!w || !s) return;
    w->text = valid(*s, s->sel) ? s->items[static_cast<size_t>(s->sel)].text : std::string();
    redraw(h);
}

// Takes the field height (and the dropped height asked for) again.
void resize(HWND h) {
    Window* w = win(h);
    ComboState* s = stateOfCombo(h);
    if (!w || !s) return;
    // Passes the full dropped height, not the current one: adjustComboSize stores whatever it is
    // given, so the closed height here would lose the room for the list.
    MoveWindow(h, w->rect.left, w->rect.top, w->rect.right - w->rect.left, s->droppedHeight, TRUE);
}

void drop(HWND h) {
    ComboState* s = stateOfCombo(h);
    if (!s || s->list) return;
    // Sent before the list is built, so the parent can still fill in the items. Its handler may
    // also destroy the combo box or open the list, hence the second lookup and test.
    notifyParent(h, CBN_DROPDOWN);
    if (!(s = stateOfCombo(h)) || s->list) return;
    RECT r;
    GetWindowRect(h, &r);
    // At least one row, so an empty list still has a height and the upper bound of the clamp below
    // is not under its lower bound.
    int rows = std::clamp(count(*s), 1, 1000);
    int want = s->droppedHeight - (r.bottom - r.top);
    // With a dropped height of 120, a closed height of 20 and items of 16, there is room for 100:
    // three items take 3 * 16 + 2 = 50, ten items are cut to 100. One row is shown even when no
    // room was asked for.
    int height = std::clamp(want, s->itemHeight + 2, rows * s->itemHeight + 2);
    RECT list{r.left, r.bottom, r.right, r.bottom + height};
    s->list = createDropList(h, list, s->items, s->sel, s->font);
    // The list gets the mouse input wherever the pointer is while it is open.
    if (s->list) SetCapture(s->list);
    redraw(h);
}

void closeList(HWND h, bool choose, int index) {
    ComboState* s = stateOfCombo(h);
    if (!s || !s->list) return;
    HWND list = s->list;
    // Cleared before the capture is released and the list destroyed: a call that comes back here
    // during either finds no list and returns.
    s->list = 0;
    if (GetCapture() == list) ReleaseCapture();
    DestroyWindow(list);
    redraw(h);
    notifyParent(h, CBN_CLOSEUP);
    // The CBN_CLOSEUP handler may have destroyed the combo box or changed its items, so both are
    // checked again. Choosing the item already selected sends no CBN_SELCHANGE.
    if (!choose || !(s = stateOfCombo(h)) || !valid(*s, index) || index == s->sel) return;
    s->sel = index;
    // The text is brought up to date first, so a parent that reads it in its handler gets the new
    // choice.
    syncText(h);
    notifyParent(h, CBN_SELCHANGE);
}

// The user's choice of an item on the closed field.
void selectItem(HWND h, int to) {
    // The index is not checked against the items here; both callers pass a valid one.
    ComboState* s = stateOfCombo(h);
    if (!s || to == s->sel) return;
    s->sel = to;
    syncText(h);
    notifyParent(h, CBN_SELCHANGE);
}

// Up, Down, Home, End and the page keys on the closed field change the
// selection as a choice of the user's.
void stepSelection(HWND h, WPARAM vk) {
    ComboState* s = stateOfCombo(h);
    // An empty list has to leave here, since the clamp at the end would get an upper bound of -1.
    if (!s || s->items.empty()) return;
    int to = s->sel;
    switch (vk) {
        // Without a selection, both Up and Down go to the first item.
        case VK_UP: case VK_LEFT: to = s->sel < 0 ? 0 : s->sel - 1; break;
        case VK_DOWN: case VK_RIGHT: to = s->sel + 1; break;
        case VK_PRIOR: to = s->sel - 9; break;
        case VK_NEXT: to = s->sel + 9; break;
        case VK_HOME: to = 0; break;
        case VK_END: to = count(*s) - 1; break;
        default: return;
    }
    // At either end the clamp gives back the current item, and selectItem then does nothing, so
    // holding a key down there sends no further notifications.
    selectItem(h, std::clamp(to, 0, count(*s) - 1));
}

// A letter picks the next item that begins with it: in the open list the
// pick moves, on the closed field the selection changes.
void pickByInitial(HWND h, char c) {
    ComboState* s = stateOfCombo(h);
    if (!s) return;
    if (s->list) {
        // The search starts from the list's own pick, not from the selection. The selection
        // changes when closeList accepts the pick, so Escape leaves the old one in place.
        int to = findByInitial(s->items, dropListSelection(s->list), c);
        if (to >= 0) dropListPick(s->list, to);
        return;
    }
    int to = findByInitial(s->items, s->sel, c);
    if (to >= 0) selectItem(h, to);
}

void paint(HWND h) {
    paintControl(h, CTLCOLOR_EDIT, [h](HDC dc, const RECT& r, HBRUSH brush) {
        Window* w = win(h);
        ComboState* s = stateOfCombo(h);
        if (!w || !s) return;
        DcPainter p(dc);
        // In a control narrower than a scroll bar the button takes the whole width and the field
        // is empty.
        int bw = std::min<int>(kScrollBar, r.right);
        RECT field{0, 0, r.right - bw, r.bottom};
        RECT button{r.right - bw, 0, r.right, r.bottom};
        FillRect(dc, &field, brush);
        if (valid(*s, s->sel)) {
            const std::string& t = s->items[static_cast<size_t>(s->sel)].text;
            SIZE ts = textSize(dc, t);
            int y = (r.bottom - ts.cy) / 2;
            // The highlight is left out while the list is open, even with the focus.
            if (s->focus && !s->list) {
                p.fill(RECT{1, std::max(0, y - 1), field.right - 1, std::min<int>(r.bottom, y + ts.cy + 1)},
                       COLOR_HIGHLIGHT);
                SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
                // TextOut may paint the background of the characters, so it is given the colour of
                // the bar behind them.
                SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
            } else if (w->style & WS_DISABLED) {
                SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
            }
            TextOut(dc, 2, y, t.c_str(), static_cast<int>(t.size()));
        }
        p.fill(button, COLOR_BTNFACE);
        p.fill(RECT{button.left, 0, button.left + 1, r.bottom}, COLOR_WINDOWFRAME);
        p.edge(RECT{button.left + 1, 0, button.right, r.bottom}, s->list != 0, 1);
        p.arrow(RECT{button.left + 1, 0, button.right, r.bottom}, ArrowDown,
                (w->style & WS_DISABLED) ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
    });
}

LRESULT message(HWND h, Window* w, ComboState* s, UINT msg, WPARAM wp, LPARAM lp) {
    // Read as a signed 16 bit number, so 0xFFFF arrives as -1, which clears the selection in
    // CB_SETCURSEL and names the field in the item height messages.
    int index = static_cast<int16_t>(wp);
    switch (msg) {
        case CB_ADDSTRING:
        case CB_INSERTSTRING: {
            int at = insertItem(s->items, index, msg == CB_ADDSTRING, lp);
            if (at < 0) return CB_ERR;
            // Keeps the same item selected: with item 2 selected, an insertion at 1 moves the
            // selection to 3. With no selection, -1 stays as it is. The text does not change, so
            // syncText is not needed.
            if (s->sel >= at) ++s->sel;
            return at;
        }
        case CB_DELETESTRING:
            if (!valid(*s, index)) return CB_ERR;
            s->items.erase(s->items.begin() + index);
            // Deleting the selected item leaves none selected; deleting an earlier one moves the
            // index down with its item.
            if (s->sel == index) s->sel = -1;
            else if (s->sel > index) --s->sel;
            syncText(h);
            return count(*s);
        case CB_RESETCONTENT:
            s->items.clear();
            s->sel = -1;
            syncText(h);
            return CB_OKAY;
        case CB_GETCOUNT:
            return count(*s);
        case CB_GETCURSEL:
            return s->sel;
        case CB_SETCURSEL:
            // Passing -1 to clear the selection comes this way too, and so returns CB_ERR although
            // it worked.
            if (!valid(*s, index)) {
                s->sel = -1;
                syncText(h);
                return CB_ERR;
            }
            s->sel = index;
            syncText(h);
            return index;
        case CB_GETLBTEXT:
            return copyItemText(s->items, index, lp);
        case CB_GETLBTEXTLEN:
            return valid(*s, index) ? static_cast<LRESULT>(s->items[static_cast<size_t>(index)].text.size()) : CB_ERR;
        case CB_FINDSTRINGEXACT:
            return findExact(s->items, index, reinterpret_cast<const char*>(lp));
        case CB_GETITEMDATA:
            return valid(*s, index) ? s->items[static_cast<size_t>(index)].data : CB_ERR;
        case CB_SETITEMDATA:
            if (!valid(*s, index)) return CB_ERR;
            s->items[static_cast<size_t>(index)].data = lp;
            return CB_OKAY;
        case CB_SETITEMHEIGHT: {
            int height = static_cast<int16_t>(LOWORD(lp));
            if (height <= 0 || height > 255) return CB_ERR;
            // The field height changes the window at once. The item height is read the next time
            // the list drops.
            if (index == -1) {
                s->fieldHeight = height;
                resize(h);
            } else {
                s->itemHeight = height;
            }
            return CB_OKAY;
        }
        case CB_GETITEMHEIGHT:
            return index == -1 ? s->fieldHeight : s->itemHeight;
        case CB_SHOWDROPDOWN:
            if (wp) drop(h);
            else closeList(h, false, -1);
            return TRUE;
        case CB_GETDROPPEDSTATE:
            return s->list ? TRUE : FALSE;
        case CB_GETDROPPEDCONTROLRECT: {
            auto* out = reinterpret_cast<RECT*>(lp);
            if (!out) return CB_ERR;
            GetWindowRect(h, out);
            // The rectangle runs from the top of the field to the bottom of the dropped list, and
            // is at least as high as the closed field.
            out->bottom = out->top + std::max(s->droppedHeight, closedHeight(w, *s));
            return CB_OKAY;
        }
        default:
            return DefWindowProc(h, msg, wp, lp);
    }
}

LRESULT CALLBACK comboProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = win(h);
    if (!w) return 0;
    if (msg == WM_CREATE) {
        // The scroll-bar styles belong to the list, not to the field.
        auto s = std::make_shared<ComboState>();
        w->style &= ~(WS_VSCROLL | WS_HSCROLL);
        // The height given at creation is saved before the rectangle is cut down to the field.
        // This is done by hand because adjustComboSize does nothing until the state is attached.
        s->droppedHeight = w->rect.bottom - w->rect.top;
        w->control = s;
        w->rect.bottom = w->rect.top + closedHeight(w, *s);
        // A caption given at creation is dropped, as the text stands for the selection and there
        // is none yet.
        w->text.clear();
        return 0;
    }
    ComboState* s = stateOfCombo(h);
    if (!s) return DefWindowProc(h, msg, wp, lp);
    switch (msg) {
        case WM_PAINT:
            paint(h);
            return 0;
        case WM_SETTEXT:
            // Refused, because the text may come from the selection alone.
            return CB_ERR;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            if (GetFocus() != h) SetFocus(h);
            // Focus handlers ran in between and may have destroyed the combo box.
            if (!(s = stateOfCombo(h))) return 0;
            if (s->list) closeList(h, false, -1);
            else drop(h);
            return 0;
        case WM_KEYDOWN:
            if (s->list) {
                // Return and F4 accept the list's pick, Escape discards it, and other keys move
                // within the list.
                if (wp == VK_RETURN || wp == VK_F4) closeList(h, true, dropListSelection(s->list));
                else if (wp == VK_ESCAPE) closeList(h, false, -1);
                else dropListKey(s->list, wp);
            } else if (wp == VK_F4) {
                drop(h);
            } else {
                stepSelection(h, wp);
            }
            return 0;
        case WM_SYSKEYDOWN:
            if (wp == VK_DOWN || wp == VK_UP) {
                if (s->list) closeList(h, true, dropListSelection(s->list));
                else drop(h);
                return 0;
            }
            return DefWindowProc(h, msg, wp, lp);
        case WM_CHAR:
            // Space and control characters are skipped; Return and Escape have already had their
            // effect as WM_KEYDOWN.
            if (wp > ' ') pickByInitial(h, static_cast<char>(wp));
            return 0;
        case kComboCloseMessage:
            // The first parameter says whether an item was chosen, the second which one.
            closeList(h, wp != 0, static_cast<int>(lp));
            return 0;
        case WM_SETFOCUS:
            s->focus = true;
            redraw(h);
            notifyParent(h, CBN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            s->focus = false;
            // Leaving the combo box discards the pick. If the list was open, the parent hears
            // CBN_CLOSEUP before CBN_KILLFOCUS.
            closeList(h, false, -1);
            redraw(h);
            notifyParent(h, CBN_KILLFOCUS);
            return 0;
        case WM_DESTROY:
            if (s->list) {
                // Destroys the list directly instead of through closeList, so the parent gets no
                // notification from a combo box that is going away.
                HWND list = s->list;
                s->list = 0;
                DestroyWindow(list);
            }
            return 0;
        case WM_SETFONT: {
            s->font = wp;
            FontMetrics m = controlMetrics(s->font);
            // A font 16 pixels high gives a field of 18 and items of 16, the same as the starting
            // values. The resize is needed because the closed height depends on the field.
            s->fieldHeight = m.height + 2;
            s->itemHeight = m.height;
            resize(h);
            return 0;
        }
        case WM_GETDLGCODE:
            // While the list is open all keys are claimed, so that Return and Escape act on the
            // list and not on the dialog box.
            return DLGC_WANTARROWS | DLGC_WANTCHARS | (s->list ? DLGC_WANTALLKEYS : 0);
        default: {
            LRESULT r;
            // The shared control code comes first; what it leaves goes to the combo box messages
            // and from there to the default procedure.
            if (commonControlMessage(h, s, msg, wp, lp, &r)) return r;
            return message(h, w, s, msg, wp, lp);
        }
    }
}

std::string dumpCombo(const Window* w, const std::string& in) {
    const auto* s = static_cast<const ComboState*>(w->control.get());
    if (!s) return "";
    std::string o = in + "  combobox items " + std::to_string(s->items.size()) + " sel " + std::to_string(s->sel) +
                    " field " + std::to_string(s->fieldHeight) + " dropped height " +
                    std::to_string(s->droppedHeight) + (s->list ? " dropped" : "") + "\n";
    for (size_t i = 0; i < s->items.size(); ++i) {
        o += in + "    " + std::to_string(i) + " \"" + s->items[i].text + "\"";
        // Item data of 0 is left out, so an item without data and one set to 0 look alike.
        if (s->items[i].data) o += " data " + std::to_string(s->items[i].data);
        o += "\n";
    }
    return o;
}

}  // namespace

void registerComboBoxClass() {
    WndClass* c = registerControlClass(kClass, comboProc, 0);
    // Without this hook a later resize would make the window as high as the field and list
    // together.
    c->adjustSize = adjustComboSize;
    c->dumpState = dumpCombo;
}

}  // namespace w16
