// The "BUTTON" class: push buttons (the default one drawn with a heavier
// frame), check boxes (automatic ones toggle before they notify), radio
// buttons (automatic ones uncheck the others of their group) and group
// boxes. A click is a press and a release inside the button, or Space on
// the focused button; it sends BN_CLICKED to the parent.
#include <algorithm>

#include "ctlintern.h"

namespace w16 {

namespace {

constexpr char kClass[] = "BUTTON";
constexpr int kBox = 13;  // check boxes and radio buttons
constexpr int kGap = 4;   // between the box and the text

// Created on WM_CREATE and kept in the window's control pointer. The check value is 0, 1 or 2, the
// last being the third state. Tracking and pushed differ on purpose: dragging out of the button
// clears pushed but leaves tracking set, so dragging back in presses it again.
struct ButtonState : ControlState {
    int check = 0;
    bool pushed = false;    // drawn pressed
    bool tracking = false;  // the mouse button went down on it
    bool spaceDown = false;
    bool focus = false;
};

ButtonState* stateOfButton(HWND h) { return stateOf<ButtonState>(h, kClass); }

// Read from the style at each use, because BM_SETSTYLE can turn one kind of button into another
// while the window lives.
int typeOf(const Window* w) { return static_cast<int>(w->style & BS_TYPEMASK); }

bool isRadio(int t) { return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON; }
bool isCheck(int t) {
    return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE;
}
bool isPush(int t) { return t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON; }

void redraw(HWND h) {
    if (Window* w = win(h)) invalidateWindow(w, nullptr, false);
}

// Push buttons and group boxes ignore the call. A radio button takes anything nonzero as 1, the
// check box kinds clamp to 0..2, so a value of 5 becomes 1 on the former and 2 on the latter. No
// notification is sent, which lets programs and click set states silently.
void setCheck(HWND h, int check) {
    ButtonState* s = stateOfButton(h);
    Window* w = win(h);
    if (!s || !w) return;
    int t = typeOf(w);
    if (!isCheck(t) && !isRadio(t)) return;
    int v = isRadio(t) ? (check ? 1 : 0) : std::clamp(check, 0, 2);
    if (s->check == v) return;
    s->check = v;
    redraw(h);
}

// The radio buttons of the button's group: its siblings from the last one
// with WS_GROUP up to the next one with WS_GROUP.
std::vector<HWND> groupOf(HWND h) {
    // With children A (WS_GROUP), B, C (WS_GROUP) and D, a call for B walks back to A and collects
    // from there, stopping at C. Without a WS_GROUP sibling before it, the group starts at the
    // first child.
    std::vector<HWND> out;
    Window* w = win(h);
    if (!w || !w->parent || !win(w->parent)) return out;
    const std::vector<HWND>& kids = win(w->parent)->children;
    auto at = std::find(kids.begin(), kids.end(), h);
    if (at == kids.end()) return out;
    size_t first = static_cast<size_t>(at - kids.begin());
    while (first > 0 && !(win(kids[first]) && (win(kids[first])->style & WS_GROUP))) --first;
    for (size_t i = first; i < kids.size(); ++i) {
        Window* k = win(kids[i]);
        if (!k) continue;
        // The first child may carry WS_GROUP itself, so the test applies from the second one on.
        if (i > first && (k->style & WS_GROUP)) break;
        // Other controls between the radio buttons are passed over without ending the group.
        if (isSystemClass(k, kClass) && isRadio(typeOf(k))) out.push_back(kids[i]);
    }
    return out;
}

// A click as the user makes it: automatic buttons change their state
// first, then the parent hears BN_CLICKED.
void click(HWND h) {
    Window* w = win(h);
    ButtonState* s = stateOfButton(h);
    if (!w || !s) return;
    int t = typeOf(w);
    if (t == BS_AUTOCHECKBOX) setCheck(h, s->check ? 0 : 1);
    // Cycles 0, 1, 2 and back to 0.
    if (t == BS_AUTO3STATE) setCheck(h, (s->check + 1) % 3);
    if (t == BS_AUTORADIOBUTTON) {
        // The list is a copy of the handles, and setCheck looks each one up again, so a sibling
        // that has gone is skipped.
        for (HWND r : groupOf(h))
            if (r != h) setCheck(r, 0);
        setCheck(h, 1);
    }
    // Comes last: a parent asking for the check state gets the new one, and its handler may
    // destroy the button, so w and s are not used after this.
    notifyParent(h, BN_CLICKED);
}

// An unchanged value returns before the redraw, so mouse moves within a pressed button cause no
// repainting.
void setPushed(HWND h, bool on) {
    ButtonState* s = stateOfButton(h);
    if (!s || s->pushed == on) return;
    s->pushed = on;
    redraw(h);
}

void paintPush(HDC dc, const RECT& r, const Window* w, const ButtonState& s, HBRUSH brush) {
    DcPainter p(dc);
    // Fills the corners too, which the outline leaves out, so they show the background brush.
    FillRect(dc, &r, brush);
    bool def = typeOf(w) == BS_DEFPUSHBUTTON;
    // The outline with its corners cut off.
    p.fill(RECT{r.left + 1, r.top, r.right - 1, r.top + 1}, COLOR_WINDOWFRAME);
    p.fill(RECT{r.left + 1, r.bottom - 1, r.right - 1, r.bottom}, COLOR_WINDOWFRAME);
    p.fill(RECT{r.left, r.top + 1, r.left + 1, r.bottom - 1}, COLOR_WINDOWFRAME);
    p.fill(RECT{r.right - 1, r.top + 1, r.right, r.bottom - 1}, COLOR_WINDOWFRAME);
    RECT face{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    if (def) {
        // The default button gets a second frame inside the outline, and the face shrinks by one
        // pixel on each side to make room.
        p.frame(face, COLOR_WINDOWFRAME);
        face = RECT{face.left + 1, face.top + 1, face.right - 1, face.bottom - 1};
    }
    p.fill(face, COLOR_BTNFACE);
    if (s.pushed) {
        p.fill(RECT{face.left, face.top, face.right, face.top + 1}, COLOR_BTNSHADOW);
        p.fill(RECT{face.left, face.top, face.left + 1, face.bottom}, COLOR_BTNSHADOW);
    } else {
        p.edge(face, false, 2);
    }
    // Measured without the prefix marks, since they take no room on the screen; the drawing call
    // below gets the raw text because it needs the marks.
    std::string shown = withoutPrefix(w->text, nullptr);
    SIZE t = textSize(dc, shown);
    int off = s.pushed ? 1 : 0;
    // Centres the label: a 30 pixel text in an 80 pixel button starts at 25, or at 26 while
    // pressed. The focus rectangle is built from the same x and y and so moves along.
    int x = (r.left + r.right - t.cx) / 2 + off, y = (r.top + r.bottom - t.cy) / 2 + off;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor((w->style & WS_DISABLED) ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    drawControlText(dc, x, y, w->text, true);
    if (s.focus) p.focus(RECT{x - 2, y - 1, x + t.cx + 2, y + t.cy + 1});
}

void paintBox(HDC dc, const RECT& r, const Window* w, const ButtonState& s, HBRUSH brush) {
    DcPainter p(dc);
    FillRect(dc, &r, brush);
    int t = typeOf(w);
    bool leftText = (w->style & BS_LEFTTEXT) != 0;
    int bx = leftText ? r.right - kBox : r.left;
    // Centres the box vertically: in a height of 20 it starts (20 - 13) / 2 = 3 pixels down.
    int by = r.top + (r.bottom - r.top - kBox) / 2;
    RECT box{bx, by, bx + kBox, by + kBox};
    if (isRadio(t)) {
        // A system colour index plus one serves as the brush handle for that colour.
        HBRUSH face = static_cast<HBRUSH>((s.pushed ? COLOR_BTNFACE : COLOR_WINDOW) + 1);
        HBRUSH oldBrush = SelectObject(dc, face);
        HPEN oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
        Ellipse(dc, box.left, box.top, box.right - 1, box.bottom - 1);
        if (s.check) {
            // The brush this returns is dropped; the one to restore is already in oldBrush.
            SelectObject(dc, static_cast<HBRUSH>(COLOR_WINDOWTEXT + 1));
            Ellipse(dc, box.left + 3, box.top + 3, box.right - 4, box.bottom - 4);
        }
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
    } else {
        p.fill(box, s.pushed ? COLOR_BTNFACE : COLOR_WINDOW);
        p.frame(box, COLOR_WINDOWFRAME);
        if (s.check == 2) {
            p.fill(RECT{box.left + 2, box.top + 2, box.right - 2, box.bottom - 2}, COLOR_BTNSHADOW);
        } else if (s.check) {
            HPEN old = SelectObject(dc, GetStockObject(BLACK_PEN));
            MoveToEx(dc, box.left + 1, box.top + 1, nullptr);
            // LineTo leaves out its end point. For a box from 0 to 13 this stroke covers 1 to 11
            // and the other one 11 down to 1, so both stay inside the frame at 0 and 12.
            LineTo(dc, box.right - 1, box.bottom - 1);
            MoveToEx(dc, box.right - 2, box.top + 1, nullptr);
            LineTo(dc, box.left, box.bottom - 1);
            SelectObject(dc, old);
        }
    }
    std::string shown = withoutPrefix(w->text, nullptr);
    SIZE ts = textSize(dc, shown);
    // With the text on the left it ends 4 pixels before the box: in a width of 100 the box starts
    // at 87 and a 40 pixel text at 43. A text too long for that starts at the left edge.
    int x = leftText ? std::max(r.left, bx - kGap - ts.cx) : r.left + kBox + kGap;
    int y = r.top + (r.bottom - r.top - ts.cy) / 2;
    if (w->style & WS_DISABLED) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    drawControlText(dc, x, y, w->text, true);
    if (s.focus && !shown.empty()) p.focus(RECT{x - 1, y, x + ts.cx + 1, y + ts.cy});
}

void paintGroup(HDC dc, const RECT& r, const Window* w, HBRUSH brush) {
    DcPainter p(dc);
    std::string shown = withoutPrefix(w->text, nullptr);
    // A blank stands in for an empty caption so that the top line still sits half a text height
    // down.
    SIZE ts = textSize(dc, shown.empty() ? std::string(" ") : shown);
    int top = r.top + ts.cy / 2;
    p.frame(RECT{r.left, top, r.right, r.bottom}, COLOR_WINDOWFRAME);
    if (shown.empty()) return;
    // Clears the frame line behind the caption with 2 pixels to spare on both sides, as the text
    // starts at 8. The inside of the group is not filled, so whatever is drawn there stays.
    RECT label{r.left + 6, r.top, std::min<int>(r.right, r.left + 10 + ts.cx), r.top + ts.cy};
    FillRect(dc, &label, brush);
    if (w->style & WS_DISABLED) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    drawControlText(dc, r.left + 8, r.top, w->text, true);
}

void paint(HWND h) {
    // Captures the handle alone and looks up the window and state when called, drawing nothing if
    // either is gone.
    paintControl(h, CTLCOLOR_BTN, [h](HDC dc, const RECT& r, HBRUSH brush) {
        Window* w = win(h);
        ButtonState* s = stateOfButton(h);
        if (!w || !s) return;
        int t = typeOf(w);
        if (t == BS_GROUPBOX) paintGroup(dc, r, w, brush);
        else if (isCheck(t) || isRadio(t)) paintBox(dc, r, w, *s, brush);
        else paintPush(dc, r, w, *s, brush);
    });
}

// Tells the dialog code how to treat the button. The default and ordinary push buttons answer
// differently, so the answer changes with BM_SETSTYLE; check boxes get the plain button code.
LRESULT dialogCode(const Window* w) {
    int t = typeOf(w);
    if (t == BS_GROUPBOX) return DLGC_STATIC;
    if (isRadio(t)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
    if (t == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    if (isPush(t)) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    return DLGC_BUTTON;
}

// Mouse, Space and kClickMessage all end in click, so state changes and notification happen in one
// place. Before WM_CREATE has attached the state, messages go to the default procedure.
LRESULT CALLBACK buttonProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = win(h);
    if (!w) return 0;
    if (msg == WM_CREATE) {
        w->control = std::make_shared<ButtonState>();
        return 0;
    }
    ButtonState* s = stateOfButton(h);
    if (!s) return DefWindowProc(h, msg, wp, lp);
    LRESULT r;
    // Messages the shared control code answers do not reach the switch.
    if (commonControlMessage(h, s, msg, wp, lp, &r)) return r;
    bool group = typeOf(w) == BS_GROUPBOX;
    switch (msg) {
        case WM_PAINT:
            paint(h);
            return 0;
        case WM_SETTEXT:
            r = DefWindowProc(h, msg, wp, lp);
            redraw(h);
            return r;
        case BM_GETCHECK:
            return s->check;
        case BM_SETCHECK:
            // The low 16 bits count as signed, so 0xFFFF is -1: a check box clamps it to 0, a
            // radio button takes it as checked.
            setCheck(h, static_cast<int16_t>(wp));
            return 0;
        case BM_GETSTATE:
            return s->check | (s->pushed ? BST_PUSHED : 0) | (s->focus ? BST_FOCUS : 0);
        case BM_SETSTATE:
            // Changes the look alone; no click follows.
            setPushed(h, wp != 0);
            return 0;
        case BM_SETSTYLE:
            // The low half holds the button type and flags; bits set in the high half, such as
            // WS_GROUP and WS_DISABLED, are kept.
            w->style = (w->style & 0xFFFF0000u) | wp;
            if (LOWORD(lp)) redraw(h);
            return 0;
        case WM_GETDLGCODE:
            return dialogCode(w);
        case WM_SETFOCUS:
            s->focus = true;
            redraw(h);
            return 0;
        case WM_KILLFOCUS:
            s->focus = false;
            // Losing the focus abandons a press under way, so a later key or button release makes
            // no click.
            s->spaceDown = false;
            if (s->tracking) {
                s->tracking = false;
                ReleaseCapture();
            }
            s->pushed = false;
            redraw(h);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            if (group) return 0;
            s->tracking = true;
            SetCapture(h);
            // Setting the focus can run other handlers, so the state is not touched through s
            // afterwards; setPushed finds it again by handle.
            if (GetFocus() != h) SetFocus(h);
            setPushed(h, true);
            return 0;
        case WM_MOUSEMOVE:
            if (s->tracking) {
                RECT r;
                GetClientRect(h, &r);
                // With the mouse captured the position may lie left of or above the button. It is
                // read as signed, so 0xFFFB is -5 and counts as outside.
                setPushed(h, PtInRect(&r, POINT{static_cast<int16_t>(LOWORD(lp)), static_cast<int16_t>(HIWORD(lp))}) != 0);
            }
            return 0;
        case WM_LBUTTONUP:
            if (!s->tracking) return 0;
            s->tracking = false;
            ReleaseCapture();
            // A release outside finds pushed already cleared by the last move and makes no click.
            if (s->pushed) {
                // Raised before the click, since the parent's handler may look at the button or
                // destroy it.
                setPushed(h, false);
                click(h);
            }
            return 0;
        case WM_KEYDOWN:
            if (wp == VK_SPACE && !group && !s->tracking) {
                s->spaceDown = true;
                setPushed(h, true);
            }
            return 0;
        case WM_KEYUP:
            // A Space pressed while another window had the focus and released here is no click.
            if (wp == VK_SPACE && s->spaceDown) {
                s->spaceDown = false;
                setPushed(h, false);
                click(h);
            }
            return 0;
        case WM_CHAR:
            return 0;
        default:
            if (msg == kClickMessage) {
                click(h);
                return 0;
            }
            return DefWindowProc(h, msg, wp, lp);
    }
}

bool transparentGroup(const Window* w) { return typeOf(w) == BS_GROUPBOX; }

std::string dumpButton(const Window* w, const std::string& in) {
    const auto* s = static_cast<const ButtonState*>(w->control.get());
    if (!s) return "";
    // Indexed by the type value, so the order must follow the BS_ constants 0 to 9; a higher type
    // prints as other.
    static const char* const names[] = {"push", "default push", "check box", "auto check box",
                                        "radio button", "3-state", "auto 3-state", "group box",
                                        "user", "auto radio button"};
    int t = typeOf(w);
    std::string o = in + "  button " + (t < 10 ? names[t] : "other");
    if (isCheck(t) || isRadio(t)) o += " check " + std::to_string(s->check);
    if (s->pushed) o += " pushed";
    return o + "\n";
}

}  // namespace

void registerButtonClass() {
    WndClass* c = registerControlClass(kClass, buttonProc, 0);
    c->transparent = transparentGroup;
    c->overlays = transparentGroup;
    c->dumpState = dumpButton;
}

}  // namespace w16
