// Shared pieces of the window-system tests.
#include "w16test.h"

namespace {
std::vector<Seen> g_seen;
Hook g_hook;
}

std::vector<Seen>& seen() { return g_seen; }
void setHook(Hook hook) { g_hook = std::move(hook); }

LRESULT CALLBACK recordingProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    // Recorded before the hook runs, so a message the hook answers itself still shows up in
    // seen().
    g_seen.push_back(Seen{h, m, wp, lp});
    if (g_hook) {
        // A hook that returns true without setting a result answers 0.
        LRESULT r = 0;
        if (g_hook(h, m, wp, lp, &r)) return r;
    }
    return DefWindowProc(h, m, wp, lp);
}

void W16Test::SetUp() {
    w16::Reset();
    g_seen.clear();
    g_hook = nullptr;
    registerClasses();
}

void W16Test::TearDown() {
    // Hooks capture locals of the test body by reference, and those are gone by now; dropping the
    // hook first keeps any message sent during Reset from reaching them.
    g_hook = nullptr;
    w16::Reset();
}

void W16Test::registerClasses() {
    const struct {
        const char* name;
        UINT style;
    } classes[] = {{"rec", 0}, {"recdbl", CS_DBLCLKS}, {"recown", CS_OWNDC | CS_DBLCLKS}};
    for (const auto& c : classes) {
        WNDCLASS wc{};
        wc.style = c.style;
        wc.lpfnWndProc = recordingProc;
        // Room for one 32-bit long at offset 0; offset 4 is already out of range.
        wc.cbWndExtra = 4;
        wc.hInstance = w16::Instance();
        wc.hbrBackground = GetStockObject(WHITE_BRUSH);
        wc.lpszClassName = c.name;
        ASSERT_NE(RegisterClass(&wc), 0);
    }
}

HWND W16Test::top(const char* title, DWORD style, int x, int y, int w, int h, const char* cls) {
    return CreateWindowEx(0, cls, title, style, x, y, w, h, 0, 0, w16::Instance(), nullptr);
}

HWND W16Test::child(HWND parent, int id, int x, int y, int w, int h, const char* cls, DWORD style) {
    // For a child window the menu argument carries its id.
    return CreateWindowEx(0, cls, "", style, x, y, w, h, parent, static_cast<HMENU>(id),
                          w16::Instance(), nullptr);
}

std::vector<Seen> W16Test::of(HWND h, UINT msg) const {
    std::vector<Seen> r;
    for (const Seen& s : g_seen)
        if (s.hwnd == h && s.msg == msg) r.push_back(s);
    return r;
}

void W16Test::drain() {
    MSG m;
    // Peeking without removing leaves WM_QUIT in the queue and ensures GetMessage has something to
    // fetch; messages posted by handlers meanwhile are dispatched too.
    while (PeekMessage(&m, 0, 0, 0, PM_NOREMOVE) && m.message != WM_QUIT) {
        GetMessage(&m, 0, 0, 0);
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
}
