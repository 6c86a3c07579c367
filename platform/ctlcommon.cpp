// The pieces the control classes share: registration, notifications, the
// parent's colours, the painter of the plain look, control text with
// mnemonics, and the string lists of list and combo boxes.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <strings.h>

#include "ctlintern.h"
#include "gdiintern.h"

namespace w16 {

void registerControlClasses() {
    registerButtonClass();
    registerEditClass();
    registerListBoxClass();
    registerComboBoxClass();
    registerStaticClass();
    registerScrollBarClass();
}

// The zeroed WNDCLASS leaves the instance at 0, which is why the lookup below passes 0 too. It
// must find the class just registered, since its record is written to at once.
WndClass* registerControlClass(const char* name, WNDPROC proc, UINT style) {
    WNDCLASS wc{};
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.lpszClassName = name;
    RegisterClass(&wc);
    WndClass* c = findClass(name, 0);
    // isSystemClass tests this flag, so without it stateOf would answer null for the class's
    // windows.
    c->system = true;
    c->quiet = true;
    return c;
}

// The name alone is not enough: a class without the system flag may bear the same name, and
// stateOf would then cast its state to the wrong type.
bool isSystemClass(const Window* w, const char* name) {
    return w && w->cls && w->cls->system && strcasecmp(w->cls->name.c_str(), name) == 0;
}

void notifyParent(HWND ctl, int code) {
    Window* w = win(ctl);
    if (!w || !w->parent) return;
    // A negative code travels as its low 16 bits: LBN_ERRSPACE (-2) arrives as 0xFFFE in the high
    // word of lParam.
    sendMsg(w->parent, WM_COMMAND, w->id, MAKELPARAM(ctl, static_cast<WORD>(code)));
}

HBRUSH controlColours(HWND ctl, HDC dc, int type) {
    Window* w = win(ctl);
    LPARAM lp = MAKELPARAM(ctl, type);
    HWND parent = w ? w->parent : 0;
    LRESULT r = parent ? sendMsg(parent, WM_CTLCOLOR, dc, lp) : 0;
    // A parent's answer of 0 counts as no brush, just like having no parent.
    if (!r) r = DefWindowProc(ctl, WM_CTLCOLOR, dc, lp);
    return static_cast<HBRUSH>(r);
}

void paintControl(HWND h, int ctlType, const std::function<void(HDC, const RECT&, HBRUSH)>& draw) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    if (dc) {
        RECT r;
        GetClientRect(h, &r);
        // The font goes in before the parent is asked for colours, so its WM_CTLCOLOR handler gets
        // the DC with that font selected.
        SelectObject(dc, controlFont(static_cast<HFONT>(sendMsg(h, WM_GETFONT, 0, 0))));
        HBRUSH brush = controlColours(h, dc, ctlType);
        // The parent's handler has just run and may have destroyed the control, so the handle is
        // looked up again before drawing.
        if (win(h)) draw(dc, r, brush);
    }
    EndPaint(h, &ps);
}

HFONT controlFont(HFONT font) {
    // Both 0 and a handle that fontOf does not know fall back to the system font.
    return fontOf(font) ? font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

FontMetrics controlMetrics(HFONT font) {
    FontObj* f = fontOf(controlFont(font));
    return metricsOf(f ? f->lf : LOGFONT{});
}

// The side lines run between the top and bottom rows, so corners are not filled twice. A box one
// pixel high gives upside-down side rectangles, which fill has to ignore, as DcPainter's does.
void Painter::frame(const RECT& r, int c) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    fill(RECT{r.left, r.top, r.right, r.top + 1}, c);
    fill(RECT{r.left, r.bottom - 1, r.right, r.bottom}, c);
    fill(RECT{r.left, r.top + 1, r.left + 1, r.bottom - 1}, c);
    fill(RECT{r.right - 1, r.top + 1, r.right, r.bottom - 1}, c);
}

void Painter::edge(const RECT& r, bool sunken, int width) {
    // "light" is the colour of the top and left lines and "dark" that of the bottom and right
    // ones; a sunken edge swaps the two system colours.
    int light = sunken ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT;
    int dark = sunken ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW;
    for (int i = 0; i < width; ++i) {
        // Each pass draws a ring one pixel further in. The dark lines own the top-right and
        // bottom-left corners. A 3 by 3 box with width 2 gets one ring, as the second would be 1
        // by 1.
        RECT e{r.left + i, r.top + i, r.right - i, r.bottom - i};
        if (e.right - e.left < 2 || e.bottom - e.top < 2) break;
        fill(RECT{e.left, e.top, e.right - 1, e.top + 1}, light);
        fill(RECT{e.left, e.top + 1, e.left + 1, e.bottom - 1}, light);
        fill(RECT{e.left, e.bottom - 1, e.right, e.bottom}, dark);
        fill(RECT{e.right - 1, e.top, e.right, e.bottom - 1}, dark);
    }
}

// The triangle is built from n one-pixel strips, n being a quarter of the box's shorter side but
// at least 1. In a 16 by 16 box n is 4: the up arrow's rows are 1, 3, 5 and 7 pixels wide, the
// down arrow's 7, 5, 3 and 1. Any direction not listed points right.
void Painter::arrow(const RECT& box, int direction, int c) {
    int w = box.right - box.left, h = box.bottom - box.top;
    int n = std::max(1, std::min(w, h) / 4);
    int cx = box.left + w / 2, cy = box.top + h / 2;
    for (int i = 0; i < n; ++i) {
        switch (direction) {
            case ArrowUp: fill(RECT{cx - i - 1, cy - n / 2 + i, cx + i, cy - n / 2 + i + 1}, c); break;
            case ArrowDown: fill(RECT{cx - n + i, cy - n / 2 + i, cx + n - i - 1, cy - n / 2 + i + 1}, c); break;
            case ArrowLeft: fill(RECT{cx - n / 2 + i, cy - i - 1, cx - n / 2 + i + 1, cy + i}, c); break;
            default: fill(RECT{cx - n / 2 + i, cy - n + i, cx - n / 2 + i + 1, cy + n - i - 1}, c); break;
        }
    }
}

void DcPainter::fill(const RECT& r, int sysColour) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    // FillRect takes a system colour index plus one in place of a brush handle; the one keeps
    // index 0 from looking like a null brush.
    FillRect(dc_, &r, static_cast<HBRUSH>(sysColour + 1));
}

void DcPainter::focus(const RECT& r) {
    if (r.right - r.left < 2 || r.bottom - r.top < 2) return;
    HPEN dots = CreatePen(PS_DOT, 1, GetSysColor(COLOR_WINDOWTEXT));
    HPEN old = SelectObject(dc_, dots);
    // Polyline does not close the figure, so the first corner is repeated. Right and bottom are
    // exclusive, hence the minus one.
    POINT pts[5] = {{r.left, r.top}, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1},
                    {r.left, r.bottom - 1}, {r.left, r.top}};
    Polyline(dc_, pts, 5);
    // The old pen goes back first, because a pen must not be deleted while selected in a DC.
    SelectObject(dc_, old);
    DeleteObject(dots);
}

// "A&&B&C" becomes "A&BC" with underline 3, an index into the result and not the source. The first
// mnemonic wins, and a lone '&' at the very end stays as text.
std::string withoutPrefix(const std::string& s, int* underline) {
    std::string o;
    if (underline) *underline = -1;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&' && i + 1 < s.size()) {
            ++i;
            if (s[i] != '&' && underline && *underline < 0) *underline = static_cast<int>(o.size());
        }
        o += s[i];
    }
    return o;
}

SIZE textSize(HDC dc, const std::string& text) {
    SIZE s{};
    GetTextExtentPoint(dc, text.c_str(), static_cast<int>(text.size()), &s);
    return s;
}

void drawControlText(HDC dc, int x, int y, const std::string& text, bool prefix) {
    int under = -1;
    std::string shown = prefix ? withoutPrefix(text, &under) : text;
    TextOut(dc, x, y, shown.c_str(), static_cast<int>(shown.size()));
    if (under < 0) return;
    // The underline starts where the text before the mnemonic ends: for index 3 in "A&BC" the
    // width of "A&B" is measured.
    SIZE before = textSize(dc, shown.substr(0, static_cast<size_t>(under)));
    SIZE ch = textSize(dc, shown.substr(static_cast<size_t>(under), 1));
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    // The pen takes the DC's text colour, so the underline follows whatever colour the parent set.
    HPEN pen = CreatePen(PS_SOLID, 1, GetTextColor(dc));
    HPEN old = SelectObject(dc, pen);
    int ly = y + tm.tmAscent + 1;
    MoveToEx(dc, x + before.cx, ly, nullptr);
    LineTo(dc, x + before.cx + ch.cx, ly);
    SelectObject(dc, old);
    DeleteObject(pen);
}

// False tells the caller to handle the message itself. *r is cleared even then, unless the window
// or its state is missing, when it is left untouched.
bool commonControlMessage(HWND h, ControlState* s, UINT msg, WPARAM wp, LPARAM lp, LRESULT* r) {
    Window* w = win(h);
    if (!w || !s) return false;
    *r = 0;
    switch (msg) {
        case WM_ENABLE:
            invalidateWindow(w, nullptr, false);
            return true;
        case WM_SETFONT:
            s->font = wp;
            // The low word of lParam is the sender's redraw flag.
            if (LOWORD(lp)) invalidateWindow(w, nullptr, false);
            return true;
        case WM_GETFONT:
            *r = s->font;
            return true;
        default:
            return false;
    }
}

int insertItem(std::vector<ListItem>& items, int index, bool append, LPARAM text) {
    // An index equal to the count also appends; -2 or count + 1 is refused with -1, the value of
    // LB_ERR and CB_ERR. A null text makes an empty item.
    int at = append || index == -1 ? static_cast<int>(items.size()) : index;
    if (at < 0 || at > static_cast<int>(items.size())) return -1;
    ListItem it;
    if (text) it.text = reinterpret_cast<const char*>(text);
    items.insert(items.begin() + at, it);
    return at;
}

int findExact(const std::vector<ListItem>& items, int start, const char* s) {
    int n = static_cast<int>(items.size());
    if (!s || n == 0) return -1;
    // A start out of range counts as -1, which makes the first index tried (-1 + 1) % n = 0.
    if (start < -1 || start >= n) start = -1;
    // The walk ends on the start item itself: with 3 items and start 1 it tries 2, 0, 1.
    for (int k = 1; k <= n; ++k) {
        int i = (start + k) % n;
        if (strcasecmp(items[static_cast<size_t>(i)].text.c_str(), s) == 0) return i;
    }
    return -1;
}

// Passing the current item as start steps through the items sharing a letter, and comes back to
// the same one when it is the sole match.
int findByInitial(const std::vector<ListItem>& items, int start, char c) {
    int n = static_cast<int>(items.size());
    if (n == 0) return -1;
    if (start < -1 || start >= n) start = -1;
    // The cast matters for characters above 127: tolower is undefined for negative values other
    // than EOF.
    int want = std::tolower(static_cast<unsigned char>(c));
    for (int k = 1; k <= n; ++k) {
        int i = (start + k) % n;
        const std::string& t = items[static_cast<size_t>(i)].text;
        if (!t.empty() && std::tolower(static_cast<unsigned char>(t[0])) == want) return i;
    }
    return -1;
}

LRESULT copyItemText(const std::vector<ListItem>& items, int index, LPARAM buf) {
    if (index < 0 || index >= static_cast<int>(items.size())) return -1;
    const std::string& t = items[static_cast<size_t>(index)].text;
    // A null buffer asks for the length alone. Otherwise the caller must provide the length plus
    // one byte, as the returned length leaves out the closing NUL.
    if (char* out = reinterpret_cast<char*>(buf)) {
        std::memcpy(out, t.data(), t.size());
        out[t.size()] = 0;
    }
    return static_cast<LRESULT>(t.size());
}

}  // namespace w16
