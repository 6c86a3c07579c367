// The default window procedure, windows made from dialog templates with the
// dialog manager's default procedure, and accelerator translation.
#include <algorithm>
#include <cstring>

#include "ctlintern.h"
#include "gdiintern.h"
#include "menuintern.h"
#include "modalintern.h"
#include "resources.h"
#include "trace.h"
#include "w16hooks.h"
#include "wintern.h"

namespace w16 {

namespace {

// Gives windows their standard behaviour for messages their own code leaves unanswered. A message
// to a dialog class window goes through dialogClassProc to DefDlgProc, which asks the attached
// dialog procedure first and passes what neither handles to DefWindowProc. The creation functions
// hand that procedure over in the shared pendingDialogProc, because the window gets messages
// before CreateWindowEx returns. registerSystemClasses has to run before a dialog is created,
// since it registers the class dialogs use. Accelerators take a separate path that turns a key
// message into WM_COMMAND.
constexpr int kDlgProcSlot = 0;
// Holds a procedure only from just before CreateWindowEx until the new window's first message
// claims it.
DLGPROC pendingDialogProc = nullptr;  // the dialog procedure's result for the current message

LRESULT CALLBACK dialogClassProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    // The first message of a window made by CreateDialog takes the dialog procedure.
    Window* w = win(h);
    if (w && !w->dialog && pendingDialogProc) {
        w->dialog = true;
        w->dlgProc = pendingDialogProc;
        // Emptied before the message is passed on, so that a second dialog class window created
        // while handling it cannot claim the same procedure.
        pendingDialogProc = nullptr;
    }
    return DefDlgProc(h, msg, wp, lp);
}

// The push button with an id among a window's descendants.
HWND pushButtonWithId(HWND under, int id) {
    Window* w = win(under);
    if (!w || id == 0) return 0;
    for (HWND k : w->children) {
        Window* c = win(k);
        // Ids need not be unique to buttons, so the control is asked for its dialog code; a label
        // or edit field with the same id is passed over. The search is depth first, a child before
        // its own descendants.
        if (c && c->id == static_cast<WORD>(id) && (sendMsg(k, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
            return k;
        if (HWND d = pushButtonWithId(k, id)) return d;
    }
    return 0;
}

void setDefaultButton(HWND hwnd, WPARAM id) {
    Window* w = win(hwnd);
    if (!w) return;
    int old = w->defId;
    w->defId = id;
    // Setting the same id again sends no style messages. Changing from 1 to 2 redraws button 1 as
    // plain and button 2 as default; changing to 0 only resets the old one, since id 0 never
    // matches a button.
    if (old == static_cast<int>(id)) return;
    if (HWND b = pushButtonWithId(hwnd, old)) sendMsg(b, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    if (HWND b = pushButtonWithId(hwnd, static_cast<int>(id))) sendMsg(b, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

}  // namespace

void registerSystemClasses() {
    registerMdiClientClass();
    WNDCLASS dc{};
    dc.lpfnWndProc = dialogClassProc;
    dc.lpszClassName = "#32770";
    dc.cbWndExtra = 30;
    // A class brush may be a system colour index plus one, which keeps colour 0 distinct from no
    // brush.
    dc.hbrBackground = COLOR_WINDOW + 1;
    RegisterClass(&dc);
    // The lookup result is used unchecked, so this must follow the registration of the class.
    findClass("#32770", 0)->system = true;
    registerControlClasses();
    registerMenuWindowClass();
}

// The window is created hidden even if the style asks for WS_VISIBLE, and no WM_INITDIALOG is sent
// here; both are left to the caller.
HWND createDialogWindow(DWORD exStyle, const char* title, DWORD style, int x, int y, int w, int h, HWND owner,
                        DLGPROC proc) {
    pendingDialogProc = proc;
    HWND dlg = CreateWindowEx(exStyle, "#32770", title, style & ~WS_VISIBLE, x, y, w, h, owner, 0, programInstance(),
                              nullptr);
    // If creation fails before a message arrives, the procedure is still pending and would attach
    // to the next dialog class window.
    pendingDialogProc = nullptr;
    return dlg;
}

}  // namespace w16

using namespace w16;

extern "C" {

LRESULT WINAPI DefWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = win(hwnd);
    if (!w) return 0;
    switch (msg) {
        case WM_SETTEXT:
            w->text = lp ? reinterpret_cast<const char*>(lp) : "";
            if ((w->style & WS_CAPTION) == WS_CAPTION) nonClientChanged(hwnd);
            return TRUE;
        case WM_GETTEXT: {
            char* buf = reinterpret_cast<char*>(lp);
            if (!buf || wp == 0) return 0;
            // One byte is kept for the terminator: with wp 5 and the text "Window", four
            // characters are copied, buf[4] becomes 0 and the answer is 4.
            size_t n = std::min<size_t>(wp - 1u, w->text.size());
            std::memcpy(buf, w->text.data(), n);
            buf[n] = 0;
            return static_cast<LRESULT>(n);
        }
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(w->text.size());
        case WM_PAINT: {
            PAINTSTRUCT ps;
            // The Begin/End pair validates the update region; without it WM_PAINT would keep
            // coming back.
            BeginPaint(hwnd, &ps);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_ERASEBKGND: {
            HBRUSH b = w->cls->brush;
            if (!b) return 0;
            RECT r;
            GetClientRect(hwnd, &r);
            DCObj* dc = dcOf(wp);
            if (!dc) return 0;
            // The client rectangle is in pixels, so the mapping is set to one unit per pixel with
            // zero origins for the fill, then the program's own mapping is put back.
            int mode = dc->mapMode;
            SIZE we = dc->winExt, ve = dc->vpExt;
            POINT wo = dc->winOrg, vo = dc->vpOrg;
            dc->mapMode = MM_TEXT;
            dc->winExt = dc->vpExt = SIZE{1, 1};
            dc->winOrg = dc->vpOrg = POINT{};
            FillRect(wp, &r, b);
            // The DC is looked up again after the fill instead of trusting the earlier pointer.
            if ((dc = dcOf(wp))) {
                dc->mapMode = mode;
                dc->winExt = we;
                dc->vpExt = ve;
                dc->winOrg = wo;
                dc->vpOrg = vo;
            }
            return 1;
        }
        case WM_ICONERASEBKGND: {
            RECT r;
            GetClientRect(hwnd, &r);
            FillRect(wp, &r, COLOR_BACKGROUND + 1);
            return 1;
        }
        case WM_SYSCOMMAND:
            // The low four bits of a system command are reserved for the system's use and must be
            // masked off before comparing.
            switch (wp & 0xFFF0) {
                case SC_CLOSE: sendMsg(hwnd, WM_CLOSE, 0, 0); return 0;
                case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); return 0;
                case SC_MAXIMIZE: ShowWindow(hwnd, SW_SHOWMAXIMIZED); return 0;
                case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); return 0;
                default: return 0;
            }
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        case WM_SYSKEYDOWN:
            // Alt+F4 closes the top-level window; F10 enters its menu bar.
            if (wp == VK_F4 && (lp & 0x20000000)) {
                // Sent as a system command rather than destroying the window directly, so the
                // window can intercept SC_CLOSE or the WM_CLOSE that follows from it.
                if (HWND top = topLevelOf(hwnd)) sendMsg(top, WM_SYSCOMMAND, SC_CLOSE, 0);
            } else if (wp == VK_F10) {
                if (HWND top = topLevelOf(hwnd)) trackMenuBarKeys(top, 0);
            }
            return 0;
        case WM_SYSCHAR:
            // Alt and a letter open the menu of the title with that mnemonic.
            if (wp > ' ' && (lp & 0x20000000))
                if (HWND top = topLevelOf(hwnd); top && GetMenu(top)) trackMenuBarKeys(top, wp);
            return 0;
        case WM_ACTIVATE:
            // A nonzero high word of lp means the window is minimized, and then it takes no focus.
            if (LOWORD(wp) != WA_INACTIVE && !HIWORD(lp)) SetFocus(hwnd);
            return 0;
        case WM_CTLCOLOR: {
            DCObj* dc = dcOf(wp);
            if (dc) {
                dc->bk = GetSysColor(COLOR_WINDOW);
                dc->text = GetSysColor(COLOR_WINDOWTEXT);
            }
            return GetStockObject(WHITE_BRUSH);
        }
        case WM_NCDESTROY:
        case WM_SYSCOLORCHANGE:
        default:
            return 0;
        case WM_QUERYENDSESSION:
        case WM_QUERYOPEN:
            return TRUE;
        case DM_SETDEFID:
            // Remembered for every window: panels that are not dialogs have a
            // default button too, and it takes the default button's look.
            setDefaultButton(hwnd, wp);
            return TRUE;
        case WM_NCLBUTTONDOWN:
            return nonClientButtonDown(hwnd, wp, POINT{static_cast<int16_t>(LOWORD(lp)), static_cast<int16_t>(HIWORD(lp))});
        case DM_GETDEFID:
            // The high word tells a real id from none; IsDialogMessage falls back to IDOK when
            // DC_HASDEFID is absent.
            return w->defId ? MAKELRESULT(w->defId, DC_HASDEFID) : 0;
        case WM_SETFONT:
            if (w->dialog) w->dlgFont = wp;
            return 0;
        case WM_GETFONT:
            return w->dialog ? w->dlgFont : 0;
    }
}

HWND WINAPI CreateDialogParam(HINSTANCE inst, LPCSTR templ, HWND owner, DLGPROC proc, LPARAM init) {
    W16_TRACE("CreateDialog", inst, IS_INTRESOURCE(templ) ? "#" : templ, owner);
    const DialogTemplate* t = findDialogTemplate(inst, templ);
    if (!t) return 0;
    DWORD style = t->style & ~static_cast<DWORD>(DS_SETFONT);
    pendingDialogProc = proc;
    // Created hidden so that the font and WM_INITDIALOG are dealt with before the user sees the
    // dialog; WS_VISIBLE in the template is honoured at the end.
    HWND h = CreateWindowEx(0, "#32770", t->caption.c_str(), style & ~WS_VISIBLE, t->x, t->y,
                            t->cx, t->cy, owner, 0, inst, nullptr);
    pendingDialogProc = nullptr;
    Window* w = win(h);
    if (!w) return 0;
    if (!t->font.empty()) {
        LOGFONT lf{};
        // Points become pixels at 96 per inch, with the fraction cut off: 9 points give 12, 8
        // points give 10.
        lf.lfHeight = t->pointSize * 96 / 72;
        lf.lfWeight = FW_BOLD;
        // The structure starts zeroed and the last byte is never written, so a long face name is
        // still terminated.
        std::strncpy(lf.lfFaceName, t->font.c_str(), LF_FACESIZE - 1);
        HFONT f = CreateFontIndirect(&lf);
        w->dlgFont = f;
        w->templateFont = f;
        sendMsg(h, WM_SETFONT, f, FALSE);
    }
    if (!win(h)) return 0;
    sendMsg(h, WM_INITDIALOG, 0, init);
    if (win(h) && (t->style & WS_VISIBLE)) ShowWindow(h, SW_SHOW);
    // The dialog procedure may destroy the window during WM_INITDIALOG or showing; the caller then
    // gets 0 instead of a dead handle.
    return win(h) ? h : 0;
}

HWND WINAPI CreateDialog(HINSTANCE inst, LPCSTR templ, HWND owner, DLGPROC proc) {
    return CreateDialogParam(inst, templ, owner, proc, 0);
}

LRESULT WINAPI DefDlgProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = win(hwnd);
    if (!w) return 0;
    if (w->dlgProc) {
        DLGPROC p = w->dlgProc;
        BOOL r = p(hwnd, msg, wp, lp);
        // For WM_CTLCOLOR the procedure's return value is itself the brush, so it bypasses the
        // result slot.
        if (msg == WM_CTLCOLOR && r) return r;
        // A true return only means handled; the actual answer is the value the procedure stored in
        // the window's slot 0. WM_INITDIALOG answers directly.
        if (r) return msg == WM_INITDIALOG ? r : GetWindowLong(hwnd, kDlgProcSlot);
        // The procedure may have destroyed the window, which would leave w dangling for the code
        // below.
        if (!win(hwnd)) return 0;
    }
    switch (msg) {
        case WM_INITDIALOG:
            return TRUE;
        case WM_CLOSE:
            // The dialog manager turns the close box into Cancel.
            sendMsg(hwnd, WM_COMMAND, IDCANCEL, 0);
            return 0;
        case WM_ACTIVATE:
            // An activated dialog gives the focus to the control that had it
            // last, or else to its first tab stop; the dialog itself keeps
            // it only when no control takes it.
            if (LOWORD(wp) != WA_INACTIVE && !HIWORD(lp) && !IsChild(hwnd, GetFocus())) {
                HWND to = w->focusSave;
                // The saved control may have gone, been hidden or been disabled since. Passing 0
                // makes the tab search begin at the first child.
                if (!IsChild(hwnd, to) || !shownAndEnabled(to)) to = GetNextDlgTabItem(hwnd, 0, FALSE);
                if (to) {
                    SetFocus(to);
                    return 0;
                }
            }
            return DefWindowProc(hwnd, msg, wp, lp);
        case WM_ERASEBKGND:
        default:
            return DefWindowProc(hwnd, msg, wp, lp);
    }
}

LONG WINAPI SendDlgItemMessage(HWND dlg, int id, UINT msg, WPARAM wp, LPARAM lp) {
    return static_cast<LONG>(SendMessage(GetDlgItem(dlg, id), msg, wp, lp));
}

int WINAPI TranslateAccelerator(HWND hwnd, HACCEL accel, LPMSG msg) {
    const std::vector<AccelEntry>* table = acceleratorsOf(accel);
    if (!table || !msg || !win(hwnd)) return 0;
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return 0;
    bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0,
         alt = GetKeyState(VK_MENU) < 0;
    for (const AccelEntry& e : *table) {
        if (!(e.flags & FVIRTKEY) || e.key != msg->wParam) continue;
        // Modifiers must match exactly in both directions: an entry for Ctrl+S does not fire on
        // Ctrl+Shift+S.
        if (((e.flags & FSHIFT) != 0) != shift || ((e.flags & FCONTROL) != 0) != ctrl ||
            ((e.flags & FALT) != 0) != alt)
            continue;
        // The 1 in the high word of lp marks the command as coming from an accelerator, where a
        // menu choice has 0.
        sendMsg(hwnd, WM_COMMAND, e.cmd, MAKELPARAM(0, 1));
        return 1;
    }
    return 0;
}

BOOL WINAPI TranslateMDISysAccel(HWND client, LPMSG msg) {
    (void)client;
    (void)msg;
    return FALSE;
}

}  // extern "C"
