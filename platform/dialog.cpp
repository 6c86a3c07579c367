// The dialog manager's keyboard interface: Tab and Shift+Tab among the
// WS_TABSTOP controls, arrows within WS_GROUP groups, Return for the default
// button and Escape for Cancel, unless the focus control asks for the key
// (WM_GETDLGCODE); every other message of the dialog is translated and
// dispatched here.
#include "ctlintern.h"
#include "gdiintern.h"
#include "trace.h"
#include "wintern.h"

namespace w16 {

bool shownAndEnabled(HWND h) {
    Window* w = win(h);
    return w && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED);
}

namespace {

// The direct child of the dialog that holds a window.
HWND controlOf(HWND dlg, HWND h) {
    for (Window* w = win(h); w && w->parent; w = win(w->parent))
        if (w->parent == dlg) return w->h;
    return 0;
}

HWND findById(HWND under, int id) {
    Window* w = win(under);
    if (!w) return 0;
    for (HWND k : w->children) {
        Window* c = win(k);
        if (c && c->id == static_cast<WORD>(id)) return k;
        if (HWND d = findById(k, id)) return d;
    }
    return 0;
}

void command(HWND dlg, int id) {
    HWND button = findById(dlg, id);
    if (button && !isEnabledForInput(win(button))) {
        MessageBeep(0);
        return;
    }
    sendMsg(dlg, WM_COMMAND, static_cast<WPARAM>(id), MAKELPARAM(button, BN_CLICKED));
}

}  // namespace

}  // namespace w16

using namespace w16;

extern "C" {

HWND WINAPI GetNextDlgTabItem(HWND dlg, HWND ctl, BOOL previous) {
    Window* d = win(dlg);
    if (!d || d->children.empty()) return 0;
    const std::vector<HWND>& kids = d->children;
    size_t n = kids.size(), at = n;
    HWND from = controlOf(dlg, ctl);
    for (size_t i = 0; i < n; ++i)
        if (kids[i] == from) at = i;
    // From the control's place in the z-order, the next (or previous) tab stop, round the end.
    size_t start = at == n ? (previous ? 0 : n - 1) : at;
    for (size_t step = 1; step <= n; ++step) {
        size_t i = previous ? (start + n - step) % n : (start + step) % n;
        if (shownAndEnabled(kids[i]) && (win(kids[i])->style & WS_TABSTOP)) return kids[i];
    }
    return 0;
}

HWND WINAPI GetNextDlgGroupItem(HWND dlg, HWND ctl, BOOL previous) {
    Window* d = win(dlg);
    HWND from = controlOf(dlg, ctl);
    if (!d || !from) return 0;
    const std::vector<HWND>& kids = d->children;
    size_t at = 0;
    while (at < kids.size() && kids[at] != from) ++at;
    size_t first = at, last = at;
    while (first > 0 && !(win(kids[first]) && (win(kids[first])->style & WS_GROUP))) --first;
    while (last + 1 < kids.size() && !(win(kids[last + 1]) && (win(kids[last + 1])->style & WS_GROUP))) ++last;
    size_t n = last - first + 1;
    for (size_t step = 1; step < n; ++step) {
        size_t i = previous ? first + (at - first + n - step) % n : first + (at - first + step) % n;
        if (shownAndEnabled(kids[i])) return kids[i];
    }
    return from;
}

BOOL WINAPI IsDialogMessage(HWND dlg, LPMSG msg) {
    if (!msg || !win(dlg)) return FALSE;
    if (msg->hwnd != dlg && !IsChild(dlg, msg->hwnd)) return FALSE;
    if (msg->message == WM_KEYDOWN) {
        LRESULT code = sendMsg(msg->hwnd, WM_GETDLGCODE, 0, reinterpret_cast<LPARAM>(msg));
        bool wantsAll = (code & DLGC_WANTMESSAGE) != 0;
        switch (msg->wParam) {
            case VK_TAB:
                if (wantsAll || (code & DLGC_WANTTAB)) break;
                if (HWND next = GetNextDlgTabItem(dlg, msg->hwnd, GetKeyState(VK_SHIFT) < 0)) SetFocus(next);
                return TRUE;
            case VK_LEFT:
            case VK_UP:
            case VK_RIGHT:
            case VK_DOWN:
                if (wantsAll || (code & DLGC_WANTARROWS) || msg->hwnd == dlg) break;
                if (HWND next = GetNextDlgGroupItem(dlg, msg->hwnd, msg->wParam == VK_LEFT || msg->wParam == VK_UP)) {
                    SetFocus(next);
                    // Moving to a radio button checks it, as a click would.
                    if (win(next) && GetFocus() == next && (sendMsg(next, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON))
                        sendMsg(next, kClickMessage, 0, 0);
                }
                return TRUE;
            case VK_RETURN: {
                if (wantsAll) break;
                LRESULT def = sendMsg(dlg, DM_GETDEFID, 0, 0);
                command(dlg, HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK);
                return TRUE;
            }
            case VK_ESCAPE:
                if (wantsAll) break;
                command(dlg, IDCANCEL);
                return TRUE;
            default:
                break;
        }
    }
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
}

}  // extern "C"
