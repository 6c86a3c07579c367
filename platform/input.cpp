// The pointer, hit-testing, the keyboard state and injected input.
#include "input.h"

#include <cstring>
#include <strings.h>
#include <deque>
#include <optional>

#include "ctlintern.h"
#include "trace.h"
#include "w16hooks.h"
#include "wintern.h"

namespace w16 {

namespace {

// Turns injected raw inputs into window messages. The Inject functions advance a simulated clock,
// stamp the input and queue it; peekInput converts the first one and keeps the message until
// dropInput removes both. Conversion has side effects: it updates the pointer, keys, buttons and
// double-click record, and a press can activate windows. Key and button state therefore follows
// the inputs converted so far, not those still waiting.
struct InputState {
    std::deque<RawInput> raw;
    std::optional<MSG> front;
    POINT cursor{kScreenW / 2, kScreenH / 2};
    HCURSOR shape = 0;
    int showCount = 0;
    uint8_t keys[256] = {};
    bool toggled[256] = {};
    int buttons = 0;  // MK_ bits of the buttons held
    // The last button press, for double clicks.
    HWND lastDownWnd = 0;
    int lastDownButton = -1;
    DWORD lastDownTime = 0;
    POINT lastDownPt{};
    DWORD clock = 0;
    // Raw inputs taken so far: tells a conversion whether its input was
    // taken meanwhile.
    unsigned long taken = 0;
};

InputState* is = nullptr;

// The state is created on first use, so after resetInput the next call starts afresh with the
// clock at 0, an empty queue and the pointer in the middle of the screen.
InputState& I() {
    ensureInit();
    if (!is) is = new InputState();
    return *is;
}

constexpr DWORD kDoubleClickMs = 500;

// The deepest visible, enabled window under a screen point; children count
// only inside their parent's client area. Input passes through transparent
// windows (group boxes and static texts) to what lies beneath.
HWND deepestAt(HWND h, POINT pt, bool input) {
    Window* w = win(h);
    POINT o = clientOriginOnScreen(w);
    RECT client{o.x, o.y, o.x + clientWidth(w), o.y + clientHeight(w)};
    // A point on the border, caption or scroll bars belongs to the window itself, so its children
    // are not searched.
    if (!PtInRect(&client, pt)) return h;
    for (HWND k : w->children) {
        Window* c = win(k);
        // Hidden and disabled children are passed over, so a point on a disabled button goes to a
        // sibling beneath it or to the parent.
        if (!c || !(c->style & WS_VISIBLE) || (c->style & WS_DISABLED)) continue;
        if (input && c->cls->transparent && c->cls->transparent(c)) continue;
        RECT r;
        GetWindowRect(k, &r);
        // The first match in list order wins, and its later siblings are not tried even if nothing
        // deeper is found.
        if (PtInRect(&r, pt)) return deepestAt(k, pt, input);
    }
    return h;
}

// Disabled top-level windows are still found here; convert does its own check before sending them
// anything.
HWND windowAt(POINT pt, bool input) {
    for (HWND t : topLevels()) {
        Window* w = win(t);
        if (!w || !(w->style & WS_VISIBLE)) continue;
        RECT r;
        GetWindowRect(t, &r);
        if (PtInRect(&r, pt)) return deepestAt(t, pt, input);
    }
    return 0;
}

// A press activates the window's top-level window, and the MDI child that
// holds the window.
bool activateForPress(HWND target) {
    HWND top = topLevelOf(target);
    if (top != activeWindow()) activateWindow(top, WA_CLICKACTIVE);
    // Activation runs window handlers, which may destroy the target, so it is looked up again here
    // and once more at the end.
    if (!win(target)) return false;
    // Climbs until the parent is an MDI client; the window just below it is the MDI child to
    // activate. Without such a parent the loop ends at the top.
    for (Window* x = win(target); x && x->parent; x = win(x->parent)) {
        Window* p = win(x->parent);
        if (p && strcasecmp(p->cls->name.c_str(), "mdiclient") == 0) {
            sendMsg(p->h, WM_MDIACTIVATE, x->h, 0);
            break;
        }
    }
    return win(target) != nullptr;
}

// The US keyboard: the key and shift state of each printable character.
struct KeyOf {
    char ch;
    int vk;
    bool shift;
};
// Shifted digits are listed under the digit's own key, so '%' is key '5' with shift. Both
// directions of translation search this table.
const KeyOf kPunct[] = {
    {' ', VK_SPACE, false}, {'!', '1', true},   {'"', 0xDE, true},   {'#', '3', true},
    {'$', '4', true},       {'%', '5', true},   {'&', '7', true},    {'\'', 0xDE, false},
    {'(', '9', true},       {')', '0', true},   {'*', '8', true},    {'+', 0xBB, true},
    {',', 0xBC, false},     {'-', 0xBD, false}, {'.', 0xBE, false},  {'/', 0xBF, false},
    {':', 0xBA, true},      {';', 0xBA, false}, {'<', 0xBC, true},   {'=', 0xBB, false},
    {'>', 0xBE, true},      {'?', 0xBF, true},  {'@', '2', true},    {'[', 0xDB, false},
    {'\\', 0xDC, false},    {']', 0xDD, false}, {'^', '6', true},    {'_', 0xBD, true},
    {'`', 0xC0, false},     {'{', 0xDB, true},  {'|', 0xDC, true},   {'}', 0xDD, true},
    {'~', 0xC0, true},
};

MSG convert(const RawInput& in) {
    // Inputs that address no window return a message number of 0 with only the time and position
    // filled in.
    InputState& s = I();
    MSG m{};
    m.time = in.time;
    m.pt = s.cursor;
    if (in.type == RawInput::Key) {
        // The toggle flips on each press and not on release, so Caps Lock is on after one press
        // and off after the next.
        if (in.down) s.keys[in.vk & 0xFF] = 1, s.toggled[in.vk & 0xFF] = !s.toggled[in.vk & 0xFF];
        else s.keys[in.vk & 0xFF] = 0;
        HWND target = focusWindow();
        // The key state is already updated here, so the release of Alt itself no longer finds Alt
        // held; the test on the key code keeps it a system message.
        bool sys = s.keys[VK_MENU] || in.vk == VK_F10 || in.vk == VK_MENU;
        // With no focus window, keys go to the active window and always as system keys.
        if (!target) {
            target = activeWindow();
            sys = true;
        }
        m.hwnd = target;
        m.message = in.down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
        m.wParam = static_cast<WPARAM>(in.vk);
        // A press carries a repeat count of 1. A release adds the two top bits, previously down
        // and now going up. Bit 29 below marks that Alt is held.
        m.lParam = in.down ? 1 : static_cast<LPARAM>(static_cast<LONG>(0xC0000001u));
        if (s.keys[VK_MENU]) m.lParam |= 0x20000000;
        return m;
    }
    if (in.type == RawInput::Char) {
        m.hwnd = focusWindow();
        m.message = WM_CHAR;
        m.wParam = static_cast<WPARAM>(in.ch & 0xFF);
        m.lParam = 1;
        return m;
    }
    s.cursor = in.pt;
    m.pt = in.pt;
    // A window that holds the capture gets the mouse input wherever the pointer is, without
    // hit-testing or non-client handling.
    HWND target = captureWindow();
    static const int bits[3] = {MK_LBUTTON, MK_RBUTTON, MK_MBUTTON};
    // A button number outside 0 to 2 counts as the left button.
    int b = in.button < 0 || in.button > 2 ? 0 : in.button;
    if (!target) {
        target = windowAt(in.pt, true);
        Window* w = win(target);
        if (!w || !isEnabledForInput(w)) return m;
        int hit = nonClientHit(w, in.pt);
        if (hit != HTCLIENT) {
            // The non-client area: a press activates the window, and the
            // left button's press is the window's to handle (scroll bars,
            // caption, menu bar, boxes).
            if (in.type != RawInput::Button) return m;
            // A release here sends no message, but the button must still be marked as up or later
            // messages would report it held.
            if (!in.down) {
                s.buttons &= ~bits[b];
                return m;
            }
            // Right and middle presses only activate the window.
            if (!activateForPress(target) || b != 0) return m;
            s.buttons |= bits[b];
            m.hwnd = target;
            m.message = WM_NCLBUTTONDOWN;
            m.wParam = static_cast<WPARAM>(hit);
            // Non-client messages carry screen coordinates; client messages below are converted to
            // the window's own.
            m.lParam = MAKELPARAM(in.pt.x, in.pt.y);
            return m;
        }
    }
    if (!win(target)) return m;
    UINT msg = WM_MOUSEMOVE;
    static const UINT downs[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    static const UINT ups[3] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
    static const UINT dbls[3] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK};
    if (in.type == RawInput::Button) {
        if (in.down) {
            s.buttons |= bits[b];
            msg = downs[b];
            if (!captureWindow() && !activateForPress(target)) return m;
            // A double click needs the same button and window, at most 500 ms and 4 pixels on each
            // axis. Injected presses at 10 and 30 ms with a release between them qualify. The
            // unsigned subtraction stays right if the clock wraps.
            bool dbl = s.lastDownButton == b && s.lastDownWnd == target &&
                       in.time - s.lastDownTime <= kDoubleClickMs &&
                       std::abs(in.pt.x - s.lastDownPt.x) <= 4 &&
                       std::abs(in.pt.y - s.lastDownPt.y) <= 4;
            if (dbl && (win(target)->cls->style & CS_DBLCLKS)) {
                msg = dbls[b];
                // Forgetting the press makes a third quick click a single one again rather than a
                // second double click.
                s.lastDownButton = -1;
            } else {
                s.lastDownButton = b;
                s.lastDownWnd = target;
                s.lastDownTime = in.time;
                s.lastDownPt = in.pt;
            }
        } else {
            s.buttons &= ~bits[b];
            msg = ups[b];
        }
    }
    POINT c = in.pt;
    ScreenToClient(target, &c);
    // The button state is already updated, so a press reports its own button as held and a release
    // does not.
    int flags = s.buttons;
    if (s.keys[VK_SHIFT]) flags |= MK_SHIFT;
    if (s.keys[VK_CONTROL]) flags |= MK_CONTROL;
    m.hwnd = target;
    m.message = msg;
    m.wParam = static_cast<WPARAM>(flags);
    m.lParam = MAKELPARAM(c.x, c.y);
    return m;
}

}  // namespace

void resetInput() {
    delete is;
    is = nullptr;
}

DWORD nowMs() { return I().clock; }
void advanceClock(DWORD ms) { I().clock += ms; }

HCURSOR currentCursor() { return I().shape; }

void queueInput(const RawInput& in) { I().raw.push_back(in); }
bool inputQueued() { return is && !is->raw.empty(); }

// Converting a press activates windows, whose handlers may take input
// themselves: a copy of the input is converted, and the message is kept
// only while that input is still the first one waiting.
bool peekInput(MSG* out) {
    InputState& s = I();
    while (!s.front) {
        if (s.raw.empty()) return false;
        RawInput in = s.raw.front();
        unsigned long taken = s.taken;
        // A handler run by the conversion may peek or drop inputs itself. If the count changed,
        // this message is discarded and the loop goes on with whatever is first now.
        MSG m = convert(in);
        if (s.taken == taken && !s.front) s.front = m;
    }
    *out = *s.front;
    return true;
}

// Drops the waiting message along with its input, so the next peek converts the following one. The
// count rises only when an input was really removed.
void dropInput() {
    InputState& s = I();
    if (!s.raw.empty()) {
        s.raw.pop_front();
        s.taken++;
    }
    s.front.reset();
}

// Gives the character for a key under the current shift, control and Caps Lock state, or -1 when
// there is none.
int charForKey(WPARAM vk) {
    InputState& s = I();
    bool shift = s.keys[VK_SHIFT] != 0;
    bool ctrl = s.keys[VK_CONTROL] != 0;
    bool caps = s.toggled[VK_CAPITAL];
    if (vk >= 'A' && vk <= 'Z') {
        // Control with a letter gives its place in the alphabet: Ctrl+C is 3.
        if (ctrl) return vk - 'A' + 1;
        // Shift and Caps Lock cancel each other, so both together give a lower-case letter.
        bool upper = shift != caps;
        return upper ? vk : vk - 'A' + 'a';
    }
    switch (vk) {
        case VK_RETURN: return ctrl ? 10 : 13;
        case VK_BACK: return ctrl ? 127 : 8;
        case VK_TAB: return ctrl ? -1 : 9;
        case VK_ESCAPE: return 27;
        case VK_SPACE: return 32;
        case VK_CANCEL: return ctrl ? 3 : -1;
        default: break;
    }
    if (ctrl) {
        if (vk == 0xDB) return 27;
        if (vk == 0xDC) return 28;
        if (vk == 0xDD) return 29;
        return -1;
    }
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return '0' + (vk - VK_NUMPAD0);
    switch (vk) {
        case VK_MULTIPLY: return '*';
        case VK_ADD: return '+';
        case VK_SUBTRACT: return '-';
        case VK_DECIMAL: return '.';
        case VK_DIVIDE: return '/';
        default: break;
    }
    if (vk >= '0' && vk <= '9' && !shift) return vk;
    for (const KeyOf& k : kPunct)
        if (k.vk == vk && k.shift == shift && k.ch != ' ') return k.ch;
    return -1;
}

// The reverse of charForKey for a plain or shifted key. A character with no key leaves vk at 0.
void keyForChar(int ch, int* vk, bool* shift) {
    *vk = 0;
    *shift = false;
    if (ch >= 'a' && ch <= 'z') {
        *vk = ch - 'a' + 'A';
    } else if (ch >= 'A' && ch <= 'Z') {
        *vk = ch;
        *shift = true;
    } else if (ch >= '0' && ch <= '9') {
        *vk = ch;
    } else if (ch == '\n' || ch == '\r') {
        *vk = VK_RETURN;
    } else if (ch == '\t') {
        *vk = VK_TAB;
    } else if (ch == '\b') {
        *vk = VK_BACK;
    } else if (ch == 27) {
        *vk = VK_ESCAPE;
    } else {
        for (const KeyOf& k : kPunct)
            if (k.ch == ch) {
                *vk = k.vk;
                *shift = k.shift;
            }
    }
}

void InjectMouseMove(int x, int y) {
    RawInput in;
    in.type = RawInput::Move;
    in.pt = POINT{x, y};
    // Each injected input moves the clock 10 ms before it is stamped, so queued times always
    // differ in a fixed, repeatable way.
    advanceClock(10);
    in.time = nowMs();
    queueInput(in);
}

void InjectButton(int button, bool down, int x, int y) {
    RawInput in;
    in.type = RawInput::Button;
    in.button = button;
    in.down = down;
    in.pt = POINT{x, y};
    advanceClock(10);
    in.time = nowMs();
    queueInput(in);
}

void InjectKey(int vk, bool down) {
    RawInput in;
    in.type = RawInput::Key;
    in.vk = vk;
    in.down = down;
    advanceClock(10);
    in.time = nowMs();
    queueInput(in);
}

void InjectChar(int ch) {
    RawInput in;
    in.type = RawInput::Char;
    in.ch = ch;
    advanceClock(10);
    in.time = nowMs();
    queueInput(in);
}

}  // namespace w16

using namespace w16;

extern "C" {

HWND WINAPI WindowFromPoint(POINT pt) { return windowAt(pt, false); }

// The point is in the parent's client coordinates. Only direct children are tested, hidden and
// disabled ones included; a point outside the parent gives 0, and one on no child gives the
// parent.
HWND WINAPI ChildWindowFromPoint(HWND parent, POINT pt) {
    Window* w = win(parent);
    if (!w) return 0;
    POINT s = pt;
    ClientToScreen(parent, &s);
    RECT r;
    GetWindowRect(parent, &r);
    if (!PtInRect(&r, s)) return 0;
    for (HWND k : w->children) {
        RECT kr;
        GetWindowRect(k, &kr);
        if (PtInRect(&kr, s)) return k;
    }
    return parent;
}

BOOL WINAPI GetCursorPos(LPPOINT pt) {
    if (!pt) return FALSE;
    *pt = I().cursor;
    return TRUE;
}

void WINAPI SetCursorPos(int x, int y) {
    W16_TRACE("SetCursorPos", x, y);
    // Only the stored position changes; no move message is queued, and the next converted mouse
    // input overwrites it.
    I().cursor = POINT{x, y};
}

HCURSOR WINAPI SetCursor(HCURSOR cursor) {
    W16_TRACE("SetCursor", cursor);
    InputState& s = I();
    HCURSOR old = s.shape;
    // A handle that is not a cursor leaves the shape as it was, while 0 is accepted and clears it.
    // The previous shape is returned either way.
    if (cursor == 0 || lookupHandle(cursor, Kind::Cursor)) s.shape = cursor;
    return old;
}

int WINAPI ShowCursor(BOOL show) {
    InputState& s = I();
    s.showCount += show ? 1 : -1;
    return s.showCount;
}

int WINAPI GetKeyState(int vk) {
    InputState& s = I();
    if (vk < 0 || vk > 255) return 0;
    int v = s.toggled[vk] ? 1 : 0;
    bool down = s.keys[vk] != 0;
    // Mouse presses are kept in the button mask and not in the key array, so these three codes are
    // answered from the mask.
    if (vk == VK_LBUTTON) down = (s.buttons & MK_LBUTTON) != 0;
    if (vk == VK_RBUTTON) down = (s.buttons & MK_RBUTTON) != 0;
    if (vk == VK_MBUTTON) down = (s.buttons & MK_MBUTTON) != 0;
    // The high bit is sign-extended, so a held key gives a negative result: -32768, or -32767 when
    // it is also toggled.
    if (down) v |= static_cast<int>(static_cast<int16_t>(0x8000));
    return v;
}

}  // extern "C"

