// What the control classes share: their registration, their state kept in
// the window record, notifications to the parent, the colours the parent
// chooses (WM_CTLCOLOR), a painter that draws the plain 16-bit look either
// through a DC or straight into pixels, the string lists of list and combo
// boxes, and the geometry and mouse tracking of scroll bars.
#ifndef W16_CTLINTERN_H
#define W16_CTLINTERN_H

#include <functional>
#include <string>
#include <vector>

#include "gdiintern.h"
#include "wintern.h"

namespace w16 {

// Registers the control classes; called once at start-up with the other
// system classes, in a fixed order.
void registerControlClasses();
void registerButtonClass();
void registerEditClass();
void registerListBoxClass();
void registerComboBoxClass();
void registerStaticClass();
void registerScrollBarClass();

// Registers one system class (no background brush: controls paint their
// whole client area) and answers its record, for the class's hooks.
WndClass* registerControlClass(const char* name, WNDPROC proc, UINT style);

// The system class of a window is one of the control classes.
bool isSystemClass(const Window* w, const char* name);

// A control's state, made by its WM_CREATE; null for a window of another
// class or before creation.
template <class T>
T* stateOf(HWND h, const char* className) {
    Window* w = win(h);
    if (!w || !w->control || !isSystemClass(w, className)) return nullptr;
    return static_cast<T*>(w->control.get());
}

// Our own message to a button: click it as the user would (the dialog
// manager clicks radio buttons that arrow keys move the focus to).
constexpr UINT kClickMessage = WM_USER + 0x7F0;

// Our own message from a combo box's drop-down list to the combo box: close
// the list, choosing the item in lParam when wParam is TRUE.
constexpr UINT kComboCloseMessage = WM_USER + 0x7F1;

// WM_COMMAND(id, MAKELPARAM(control, code)) to the control's parent.
void notifyParent(HWND ctl, int code);

// The brush the parent gives for painting the control (WM_CTLCOLOR with the
// control type), with the DC's colours set; the default procedure's answer
// when the parent gives none.
HBRUSH controlColours(HWND ctl, HDC dc, int type);

// Paints a control's client area: BeginPaint, the control's font (its
// WM_GETFONT answer), the parent's colours (WM_CTLCOLOR of the type), then
// `draw` when the control still exists, and EndPaint.
void paintControl(HWND h, int ctlType, const std::function<void(HDC, const RECT&, HBRUSH)>& draw);

// The font a control draws with: the one WM_SETFONT gave, else the system
// font; and that font's height and character width.
HFONT controlFont(HFONT font);
FontMetrics controlMetrics(HFONT font);

// Fills rectangles in system colours (COLOR_xxx) and draws text: through a
// DC (controls painting their client area, recorded in the display list) or
// straight into a window's pixels (the non-client parts).
class Painter {
public:
    virtual ~Painter() = default;
    virtual void fill(const RECT& r, int sysColour) = 0;
    void frame(const RECT& r, int sysColour);
    // The raised or sunken edge of a button face: light and dark lines.
    void edge(const RECT& r, bool sunken, int width);
    // A triangle pointing up, down, left or right, centred in the box.
    void arrow(const RECT& box, int direction, int sysColour);
};

class DcPainter : public Painter {
public:
    explicit DcPainter(HDC dc) : dc_(dc) {}
    void fill(const RECT& r, int sysColour) override;
    // A dotted focus rectangle.
    void focus(const RECT& r);

private:
    HDC dc_;
};

enum ArrowDirection { ArrowUp, ArrowDown, ArrowLeft, ArrowRight };

// Text without the '&' marks of mnemonics ("&&" is one '&'), and the index
// of the underlined character in it (-1 when none).
std::string withoutPrefix(const std::string& s, int* underline);
// Draws one line of control text at x, y; the mnemonic's character is
// underlined when prefixes are honoured.
void drawControlText(HDC dc, int x, int y, const std::string& text, bool prefix);
// Text width and line height in the DC's font.
SIZE textSize(HDC dc, const std::string& text);

// What every control keeps: the font WM_SETFONT gave. The messages every
// control answers alike (WM_ENABLE and WM_SETFONT redraw, WM_GETFONT) are
// answered here: true with the result in *r.
struct ControlState {
    HFONT font = 0;
};
bool commonControlMessage(HWND h, ControlState* s, UINT msg, WPARAM wp, LPARAM lp, LRESULT* r);

// The strings of a list or combo box with their item data and selection.
struct ListItem {
    std::string text;
    intptr_t data = 0;
    bool selected = false;
};
// Inserts a string (lParam) at an index, -1 or `append` meaning the end;
// the index, or -1 when it lies beyond the end.
int insertItem(std::vector<ListItem>& items, int index, bool append, LPARAM text);
// The first item after start (round the end, -1: from the first) whose
// text equals s without regard to case; -1 when none.
int findExact(const std::vector<ListItem>& items, int start, const char* s);
// The first item after start (round the end, -1: from the first) whose
// text begins with the letter c without regard to case; -1 when none.
int findByInitial(const std::vector<ListItem>& items, int start, char c);
// Copies an item's text into a caller's buffer (the buffer has no size, as
// the messages define); returns the length, or -1 for a bad index.
LRESULT copyItemText(const std::vector<ListItem>& items, int index, LPARAM buf);

// The drop-down list of a combo box: a pop-up list box on the screen holding
// the items, the given one picked; the pointer moves the pick, a release on
// an item or Return chooses it (kComboCloseMessage to the combo box).
HWND createDropList(HWND combo, const RECT& screen, const std::vector<ListItem>& items, int sel, HFONT font);
int dropListSelection(HWND list);
void dropListKey(HWND list, WPARAM vk);
void dropListPick(HWND list, int index);

// Scroll bars. Geometry of a bar in any coordinates: the two arrow boxes,
// the track between them and the square thumb.
struct BarLayout {
    RECT bar{};
    bool vertical = false;
};
// The part of a bar under a point: SB_LINEUP, SB_LINEDOWN, SB_PAGEUP,
// SB_PAGEDOWN, SB_THUMBTRACK for the thumb, or -1.
int scrollPartAt(const BarLayout& l, const ScrollBar& b, POINT p);
// The thumb's rectangle; empty when the bar has no room or no range.
RECT thumbRect(const BarLayout& l, const ScrollBar& b);
void paintScrollBar(Painter& p, const BarLayout& l, const ScrollBar& b, bool enabled);
// Follows a press on a bar until the button is released, sending the
// WM_HSCROLL or WM_VSCROLL sequence to `notify` (SB_LINEx or SB_PAGEx at
// the press; SB_THUMBTRACK for each new thumb position and SB_THUMBPOSITION
// at the release when the thumb is dragged; SB_ENDSCROLL last). `owner` is
// the window that holds the bar (it takes the capture); `ctl` goes into the
// messages (0 for window scroll bars). `screenBar` is the bar on the screen.
void trackScrollBar(HWND notify, HWND owner, HWND ctl, int barIndex, const RECT& screenBar,
                    bool vertical, POINT press);
// The window scroll bars' rectangles on the screen (empty without the style).
RECT windowScrollBarRect(const Window* w, int bar);

// The MDI client class, the child it has active, and the test for it.
void registerMdiClientClass();
HWND mdiActiveChild(HWND client);
bool isMdiClient(const Window* w);

// Redraws a window's non-client parts on the presenter (caption, menu bar,
// window scroll bars).
void nonClientChanged(HWND h);

// Non-client hit-testing (HT codes) and the default handling of a press
// there: scroll bars, the caption (moving the window), its boxes.
int nonClientHit(const Window* w, POINT screen);
LRESULT nonClientButtonDown(HWND h, WPARAM hit, POINT screen);

// The caption and its boxes, and the menu bar, on the screen (empty rectangles
// for what the window does not have).
struct CaptionParts {
    RECT caption{}, sysBox{}, minBox{}, maxBox{};
};
CaptionParts captionParts(const Window* w);
RECT menuBarRect(const Window* w);
// The titles of a window's menu bar, one rectangle each, on the screen.
std::vector<RECT> menuBarItemRects(const Window* w);

// Runs a message loop with the mouse captured by `owner` until the left
// button goes up, calling `moved` with each new pointer position (screen
// coordinates); other messages are dispatched, keys wait. True when the
// button was released (its position in *release), false when the window went
// or the program quit.
bool followPointer(HWND owner, const std::function<void(POINT)>& moved, POINT* release);

}  // namespace w16

#endif
