// The message queue: sent and posted messages, GetMessage and PeekMessage
// (posted messages, then input, then the quit state, then WM_PAINT for
// windows with an update region), TranslateMessage and DispatchMessage.
#include <deque>

#include "input.h"
#include "trace.h"
#include "w16hooks.h"
#include "wintern.h"

namespace w16 {

namespace {

// Chooses the next message for the program and carries messages to window procedures. Posted
// messages wait in a deque, while quit is a flag and WM_PAINT is made up on demand from pending
// update regions. GetMessage, PeekMessage and WaitMessage all go through takeNext, which fixes the
// priority among these sources, and turn to the presenter when it finds nothing. DispatchMessage
// and SendMessage meet in sendMsg, which calls the window procedure directly. The state is created
// on first use and lasts until resetQueue.
struct QueueState {
    std::deque<MSG> posted;
    bool quit = false;
    int quitCode = 0;
    int sendDepth = 0;
    DWORD lastTime = 0;
    POINT lastPt{};
};

QueueState* qs = nullptr;

QueueState& Q() {
    ensureInit();
    if (!qs) qs = new QueueState();
    return *qs;
}

bool inRange(UINT msg, UINT first, UINT last) {
    // Both bounds zero means no filter; otherwise both ends are included.
    if (first == 0 && last == 0) return true;
    return msg >= first && msg <= last;
}

bool matches(const MSG& m, HWND hwnd, UINT first, UINT last) {
    if (hwnd && m.hwnd != hwnd) return false;
    return inRange(m.message, first, last);
}

// The next message, removed from the queue when asked; false when none waits.
bool takeNext(MSG* out, HWND hwnd, UINT first, UINT last, bool remove) {
    QueueState& q = Q();
    for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
        // Messages that fail the filter are stepped over and keep their place for a later call.
        if (!matches(*it, hwnd, first, last)) continue;
        *out = *it;
        if (remove) q.posted.erase(it);
        return true;
    }
    MSG im;
    while (peekInput(&im)) {
        if (im.hwnd == 0) {  // input that reached no window
            // Dropped even when only peeking, since it would otherwise block the input behind it.
            dropInput();
            continue;
        }
        // Input is not searched past its front: an event that fails the filter stays there, which
        // keeps input in order, and the search moves on to quit and paint.
        if (!matches(im, hwnd, first, last)) break;
        *out = im;
        if (remove) dropInput();
        return true;
    }
    // Quit is reported only once no matching posted message or input remains, and only to a caller
    // that names no window.
    if (q.quit && hwnd == 0 && inRange(WM_QUIT, first, last)) {
        *out = MSG{};
        out->message = WM_QUIT;
        out->wParam = static_cast<WPARAM>(q.quitCode);
        out->time = nowMs();
        if (remove) q.quit = false;
        return true;
    }
    if (inRange(WM_PAINT, first, last)) {
        HWND p = 0;
        // The remove flag plays no part here: the message is offered again until the update region
        // is cleared, as BeginPaint or ValidateRect does.
        if (needsPaint(&p) && (!hwnd || p == hwnd)) {
            *out = MSG{};
            out->hwnd = p;
            out->message = WM_PAINT;
            out->time = nowMs();
            GetCursorPos(&out->pt);
            return true;
        }
    }
    return false;
}

}  // namespace

LRESULT sendMsg(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = win(h);
    if (!w || !w->proc) return 0;
    WNDPROC proc = w->proc;
    QueueState& q = Q();
    ++q.sendDepth;
    // The condition holds only while a window of a quiet class still runs its class procedure;
    // replacing the procedure makes it false.
    TraceScope scope(w->cls->quiet && proc == w->cls->proc);
    // The handler may destroy the window, so w is not used after this call.
    LRESULT r = proc(h, msg, wp, lp);
    --q.sendDepth;
    return r;
}

void postMsg(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    MSG m{};
    m.hwnd = h;
    m.message = msg;
    m.wParam = wp;
    m.lParam = lp;
    // Time and cursor position are those of posting, not of retrieval.
    m.time = nowMs();
    GetCursorPos(&m.pt);
    Q().posted.push_back(m);
}

void windowGone(HWND h) {
    // Looks at qs rather than calling Q(), so a window going away does not create a queue.
    if (!qs) return;
    auto& p = qs->posted;
    for (auto it = p.begin(); it != p.end();) {
        if (it->hwnd == h) it = p.erase(it);
        else ++it;
    }
}

void resetQueue() {
    delete qs;
    qs = nullptr;
}

}  // namespace w16

using namespace w16;

extern "C" {

LRESULT WINAPI SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    W16_TRACE("SendMessage", hwnd, msg, wParam, static_cast<long long>(lParam));
    return sendMsg(hwnd, msg, wParam, lParam);
}

BOOL WINAPI PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    W16_TRACE("PostMessage", hwnd, msg, wParam, static_cast<long long>(lParam));
    // A null window is accepted; DispatchMessage later returns 0 for such a message, so the
    // program's loop must handle it itself.
    if (hwnd && !win(hwnd)) return FALSE;
    postMsg(hwnd, msg, wParam, lParam);
    return TRUE;
}

void WINAPI PostQuitMessage(int code) {
    W16_TRACE("PostQuitMessage", code);
    QueueState& q = Q();
    q.quit = true;
    // A second call before the quit is taken replaces the exit code.
    q.quitCode = code;
}

BOOL WINAPI GetMessage(LPMSG msg, HWND hwnd, UINT first, UINT last) {
    MSG m{};
    for (;;) {
        if (takeNext(&m, hwnd, first, last, true)) break;
        CurrentPresenter().WaitForInput();
    }
    QueueState& q = Q();
    q.lastTime = m.time;
    q.lastPt = m.pt;
    if (msg) *msg = m;
    // FALSE ends the usual message loop.
    return m.message == WM_QUIT ? FALSE : TRUE;
}

BOOL WINAPI PeekMessage(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT flags) {
    MSG m{};
    bool remove = (flags & PM_REMOVE) != 0;
    if (!takeNext(&m, hwnd, first, last, remove)) {
        // Nothing waits: the presenter shows what changed and takes the
        // input that arrived meanwhile.
        CurrentPresenter().Poll();
        if (!takeNext(&m, hwnd, first, last, remove)) return FALSE;
    }
    if (msg) *msg = m;
    return TRUE;
}

BOOL WINAPI WaitMessage(void) {
    // Peeks without removing, so the message is still there for the next GetMessage.
    MSG m;
    while (!takeNext(&m, 0, 0, 0, false)) CurrentPresenter().WaitForInput();
    return TRUE;
}

BOOL WINAPI TranslateMessage(const MSG* msg) {
    if (!msg) return FALSE;
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return FALSE;
    int ch = charForKey(msg->wParam);
    // A key without a character still counts as translated, but posts nothing.
    if (ch < 0) return TRUE;
    // The character joins the end of the posted messages, yet arrives before further key input,
    // because takeNext looks at posted messages first.
    postMsg(msg->hwnd, msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, static_cast<WPARAM>(ch),
            msg->lParam);
    return TRUE;
}

LRESULT WINAPI DispatchMessage(const MSG* msg) {
    if (!msg || !msg->hwnd) return 0;
    HWND h = msg->hwnd;
    Window* w = win(h);
    if (!w) return 0;
    unsigned paints = w->paints;
    LRESULT r = sendMsg(h, msg->message, msg->wParam, msg->lParam);
    // The window is looked up again because the handler may have destroyed it.
    if (msg->message == WM_PAINT && (w = win(h)) && w->paints == paints) {
        // A paint handler that never began painting would be asked again forever.
        w->hasUpdate = false;
        w->erase = false;
    }
    return r;
}

DWORD WINAPI GetMessagePos(void) {
    QueueState& q = Q();
    // x goes in the low word and y in the high word: (10, 20) gives 20 * 65536 + 10 = 1310730.
    return static_cast<DWORD>(MAKELONG(q.lastPt.x, q.lastPt.y));
}

LONG WINAPI GetMessageTime(void) { return static_cast<LONG>(Q().lastTime); }

DWORD WINAPI GetTickCount(void) { return nowMs(); }

BOOL WINAPI InSendMessage(void) { return FALSE; }

LRESULT WINAPI CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

}  // extern "C"
