// The default window procedure, windows made from dialog templates with the
// dialog manager's default procedure, the MDI client with its frame and
// child defaults, and accelerator translation.
#include <algorithm>
#include <cstring>

#include "gdiintern.h"
#include "resources.h"
#include "trace.h"
#include "w16hooks.h"
#include "wintern.h"

namespace w16 {

namespace {

constexpr int kDlgProcSlot = 0;
DLGPROC pendingDialogProc = nullptr;  // the dialog procedure's result for the current message

struct MdiClient {
    HMENU windowMenu = 0;
    UINT firstId = 4100;
    HWND active = 0;
    std::vector<HWND> children;  // in creation order
};

MdiClient* mdiOf(HWND client) {
    Window* w = win(client);
    if (!w || !w->control) return nullptr;
    return static_cast<MdiClient*>(w->control.get());
}

void refreshWindowMenu(HWND client) {
    MdiClient* m = mdiOf(client);
    if (!m || !IsMenu(m->windowMenu)) return;
    for (UINT id = m->firstId; id < m->firstId + 64; ++id) DeleteMenu(m->windowMenu, id, MF_BYCOMMAND);
    UINT id = m->firstId;
    int n = 1;
    for (HWND c : m->children) {
        char title[300];
        GetWindowText(c, title, 200);
        char label[320];
        std::snprintf(label, sizeof label, "&%d %s", n++, title);
        AppendMenu(m->windowMenu, MF_STRING | (c == m->active ? MF_CHECKED : 0), id++, label);
    }
}

void mdiActivate(HWND client, HWND child) {
    MdiClient* m = mdiOf(client);
    if (!m || m->active == child) return;
    HWND old = m->active;
    m->active = child;
    if (old && win(old)) sendMsg(old, WM_MDIACTIVATE, FALSE, MAKELPARAM(child, old));
    if (child && win(child)) {
        BringWindowToTop(child);
        sendMsg(child, WM_MDIACTIVATE, TRUE, MAKELPARAM(child, old));
    }
    refreshWindowMenu(client);
}

void mdiArrange(HWND client, UINT how) {
    MdiClient* m = mdiOf(client);
    if (!m) return;
    RECT cr;
    GetClientRect(client, &cr);
    std::vector<HWND> kids;
    for (HWND c : m->children)
        if (win(c) && !IsIconic(c) && (win(c)->style & WS_VISIBLE)) kids.push_back(c);
    int n = static_cast<int>(kids.size());
    if (n == 0) return;
    if (how == WM_MDICASCADE) {
        for (int i = 0; i < n; ++i)
            MoveWindow(kids[static_cast<size_t>(i)], i * 20, i * 20, cr.right * 2 / 3, cr.bottom * 2 / 3, TRUE);
    } else if (how == WM_MDITILE) {
        int h = cr.bottom / n;
        for (int i = 0; i < n; ++i) MoveWindow(kids[static_cast<size_t>(i)], 0, i * h, cr.right, h, TRUE);
    }
}

LRESULT CALLBACK mdiClientProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_CREATE: {
            auto m = std::make_shared<MdiClient>();
            auto* cs = reinterpret_cast<CREATESTRUCT*>(lp);
            if (cs && cs->lpCreateParams) {
                auto* ccs = static_cast<CLIENTCREATESTRUCT*>(cs->lpCreateParams);
                m->windowMenu = ccs->hWindowMenu;
                m->firstId = ccs->idFirstChild;
            }
            win(h)->control = m;
            return 0;
        }
        case WM_MDICREATE: {
            auto* mc = reinterpret_cast<MDICREATESTRUCT*>(lp);
            if (!mc) return 0;
            DWORD style = mc->style | WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU |
                          WS_CLIPSIBLINGS;
            int x = mc->x, y = mc->y, cx = mc->cx, cy = mc->cy;
            MdiClient* m = mdiOf(h);
            RECT cr;
            GetClientRect(h, &cr);
            int k = m ? static_cast<int>(m->children.size()) % 8 : 0;
            if (x == CW_USEDEFAULT || x == -32768) x = k * 20, y = k * 20;
            if (cx == CW_USEDEFAULT || cx == -32768) cx = cr.right * 2 / 3, cy = cr.bottom * 2 / 3;
            HWND child = CreateWindowEx(0, mc->szClass, mc->szTitle, style & ~WS_VISIBLE, x, y, cx, cy,
                                        h, static_cast<HMENU>(m ? m->firstId + m->children.size() : 0),
                                        mc->hOwner, reinterpret_cast<void*>(mc->lParam));
            if (!child) return 0;
            if ((m = mdiOf(h))) m->children.push_back(child);
            ShowWindow(child, SW_SHOW);
            mdiActivate(h, child);
            return child;
        }
        case WM_MDIDESTROY: {
            HWND child = wp;
            MdiClient* m = mdiOf(h);
            if (m) {
                m->children.erase(std::remove(m->children.begin(), m->children.end(), child),
                                  m->children.end());
                if (m->active == child) {
                    m->active = 0;
                    if (!m->children.empty()) mdiActivate(h, m->children.back());
                }
            }
            DestroyWindow(child);
            refreshWindowMenu(h);
            return 0;
        }
        case WM_MDIACTIVATE:
            mdiActivate(h, wp);
            return 0;
        case WM_MDIGETACTIVE: {
            MdiClient* m = mdiOf(h);
            return m ? m->active : 0;
        }
        case WM_MDINEXT: {
            MdiClient* m = mdiOf(h);
            if (!m || m->children.size() < 2) return 0;
            auto it = std::find(m->children.begin(), m->children.end(), m->active);
            size_t i = it == m->children.end() ? 0 : static_cast<size_t>(it - m->children.begin());
            mdiActivate(h, m->children[(i + 1) % m->children.size()]);
            return 0;
        }
        case WM_MDITILE:
        case WM_MDICASCADE:
            mdiArrange(h, msg);
            return 0;
        case WM_MDIICONARRANGE:
            return 0;
        case WM_MDISETMENU: {
            MdiClient* m = mdiOf(h);
            HWND frame = GetParent(h);
            HMENU old = GetMenu(frame);
            if (m && HIWORD(lp)) m->windowMenu = HIWORD(lp);
            if (LOWORD(lp)) SetMenu(frame, LOWORD(lp));
            refreshWindowMenu(h);
            return old;
        }
        default:
            return DefWindowProc(h, msg, wp, lp);
    }
}

LRESULT CALLBACK dialogClassProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    // The first message of a window made by CreateDialog takes the dialog procedure.
    Window* w = win(h);
    if (w && !w->dialog && pendingDialogProc) {
        w->dialog = true;
        w->dlgProc = pendingDialogProc;
        pendingDialogProc = nullptr;
    }
    return DefDlgProc(h, msg, wp, lp);
}

}  // namespace

void registerSystemClasses() {
    WNDCLASS wc{};
    wc.lpfnWndProc = mdiClientProc;
    wc.lpszClassName = "mdiclient";
    wc.hbrBackground = GetStockObject(GRAY_BRUSH);
    RegisterClass(&wc);
    findClass("mdiclient", 0)->system = true;
    WNDCLASS dc{};
    dc.lpfnWndProc = dialogClassProc;
    dc.lpszClassName = "#32770";
    dc.cbWndExtra = 30;
    dc.hbrBackground = COLOR_WINDOW + 1;
    RegisterClass(&dc);
    findClass("#32770", 0)->system = true;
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
            return TRUE;
        case WM_GETTEXT: {
            char* buf = reinterpret_cast<char*>(lp);
            if (!buf || wp == 0) return 0;
            size_t n = std::min<size_t>(wp - 1u, w->text.size());
            std::memcpy(buf, w->text.data(), n);
            buf[n] = 0;
            return static_cast<LRESULT>(n);
        }
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(w->text.size());
        case WM_PAINT: {
            PAINTSTRUCT ps;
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
            int mode = dc->mapMode;
            SIZE we = dc->winExt, ve = dc->vpExt;
            POINT wo = dc->winOrg, vo = dc->vpOrg;
            dc->mapMode = MM_TEXT;
            dc->winExt = dc->vpExt = SIZE{1, 1};
            dc->winOrg = dc->vpOrg = POINT{};
            FillRect(wp, &r, b);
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
            // Alt+F4 closes the top-level window.
            if (wp == VK_F4 && (lp & 0x20000000)) {
                if (HWND top = topLevelOf(hwnd)) sendMsg(top, WM_SYSCOMMAND, SC_CLOSE, 0);
            }
            return 0;
        case WM_ACTIVATE:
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
            // Remembered for every window: panels that are not dialogs have a default button too.
            w->defId = wp;
            return TRUE;
        case DM_GETDEFID:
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
    HWND h = CreateWindowEx(0, "#32770", t->caption.c_str(), style & ~WS_VISIBLE, t->x, t->y,
                            t->cx, t->cy, owner, 0, inst, nullptr);
    pendingDialogProc = nullptr;
    Window* w = win(h);
    if (!w) return 0;
    if (!t->font.empty()) {
        LOGFONT lf{};
        lf.lfHeight = t->pointSize * 96 / 72;
        lf.lfWeight = FW_BOLD;
        std::strncpy(lf.lfFaceName, t->font.c_str(), LF_FACESIZE - 1);
        HFONT f = CreateFontIndirect(&lf);
        w->dlgFont = f;
        w->templateFont = f;
        sendMsg(h, WM_SETFONT, f, FALSE);
    }
    if (!win(h)) return 0;
    sendMsg(h, WM_INITDIALOG, 0, init);
    if (win(h) && (t->style & WS_VISIBLE)) ShowWindow(h, SW_SHOW);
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
        if (msg == WM_CTLCOLOR && r) return r;
        if (r) return msg == WM_INITDIALOG ? r : GetWindowLong(hwnd, kDlgProcSlot);
        if (!win(hwnd)) return 0;
    }
    switch (msg) {
        case WM_INITDIALOG:
            return TRUE;
        case WM_CLOSE:
            // The dialog manager turns the close box into Cancel.
            sendMsg(hwnd, WM_COMMAND, IDCANCEL, 0);
            return 0;
        case WM_ERASEBKGND:
        default:
            return DefWindowProc(hwnd, msg, wp, lp);
    }
}

LONG WINAPI SendDlgItemMessage(HWND dlg, int id, UINT msg, WPARAM wp, LPARAM lp) {
    return static_cast<LONG>(SendMessage(GetDlgItem(dlg, id), msg, wp, lp));
}

LRESULT WINAPI DefFrameProc(HWND hwnd, HWND client, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_SIZE:
            if (win(client) && wp != SIZE_MINIMIZED) {
                RECT r;
                GetClientRect(hwnd, &r);
                MoveWindow(client, 0, 0, r.right, r.bottom, TRUE);
            }
            return 0;
        case WM_COMMAND:
            if (MdiClient* m = mdiOf(client)) {
                if (wp >= m->firstId && wp < m->firstId + m->children.size()) {
                    mdiActivate(client, m->children[wp - m->firstId]);
                    return 0;
                }
            }
            return DefWindowProc(hwnd, msg, wp, lp);
        case WM_SETFOCUS:
            if (MdiClient* m = mdiOf(client))
                if (m->active && win(m->active)) SetFocus(m->active);
            return 0;
        default:
            return DefWindowProc(hwnd, msg, wp, lp);
    }
}

LRESULT WINAPI DefMDIChildProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = win(hwnd);
    if (!w) return 0;
    switch (msg) {
        case WM_CLOSE:
            if (w->parent) sendMsg(w->parent, WM_MDIDESTROY, hwnd, 0);
            return 0;
        case WM_CHILDACTIVATE:
        case WM_MOUSEACTIVATE:
            if (w->parent) mdiActivate(w->parent, hwnd);
            return 0;
        case WM_SETTEXT: {
            LRESULT r = DefWindowProc(hwnd, msg, wp, lp);
            if (w->parent) refreshWindowMenu(w->parent);
            return r;
        }
        default:
            return DefWindowProc(hwnd, msg, wp, lp);
    }
}

int WINAPI TranslateAccelerator(HWND hwnd, HACCEL accel, LPMSG msg) {
    const std::vector<AccelEntry>* table = acceleratorsOf(accel);
    if (!table || !msg || !win(hwnd)) return 0;
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return 0;
    bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0,
         alt = GetKeyState(VK_MENU) < 0;
    for (const AccelEntry& e : *table) {
        if (!(e.flags & FVIRTKEY) || e.key != msg->wParam) continue;
        if (((e.flags & FSHIFT) != 0) != shift || ((e.flags & FCONTROL) != 0) != ctrl ||
            ((e.flags & FALT) != 0) != alt)
            continue;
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
