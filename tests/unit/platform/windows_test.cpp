// Windows: the messages of creation, sizing, showing and destruction, the
// tree, geometry with the non-client model, focus, activation and handles.
#include "w16test.h"

namespace {

class Windows : public W16Test {};

std::vector<UINT> messagesOf(HWND h, std::initializer_list<UINT> keep) {
    std::vector<UINT> r;
    for (const Seen& s : seen())
        if (s.hwnd == h)
            for (UINT k : keep)
                if (s.msg == k) r.push_back(s.msg);
    return r;
}

TEST_F(Windows, CreationSendsCreateThenSizeBeforeReturning) {
    HWND created = 0;
    setHook([&](HWND h, UINT m, WPARAM, LPARAM lp, LRESULT*) {
        if (m == WM_CREATE) {
            auto* cs = reinterpret_cast<CREATESTRUCT*>(lp);
            EXPECT_STREQ(cs->lpszName, "Main");
            EXPECT_EQ(cs->cx, 300);
            EXPECT_EQ(GetWindowLong(h, 0), 0);  // extra bytes start at 0
            created = h;
        }
        return false;
    });
    HWND h = top("Main", WS_OVERLAPPEDWINDOW);
    ASSERT_NE(h, 0);
    EXPECT_EQ(created, h);
    EXPECT_EQ(messagesOf(h, {WM_CREATE, WM_SIZE}), (std::vector<UINT>{WM_CREATE, WM_SIZE}));
    Seen size = of(h, WM_SIZE).at(0);
    EXPECT_EQ(size.wp, SIZE_RESTORED);
    RECT c;
    GetClientRect(h, &c);
    EXPECT_EQ(LOWORD(size.lp), c.right);
    EXPECT_EQ(HIWORD(size.lp), c.bottom);
}

TEST_F(Windows, CreationFailsWithoutParentForChildOrWhenCreateRefuses) {
    EXPECT_EQ(child(0, 1, 0, 0, 10, 10), 0);
    EXPECT_EQ(CreateWindow("nosuchclass", "", 0, 0, 0, 1, 1, 0, 0, w16::Instance(), nullptr), 0);
    setHook([](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
        if (m != WM_CREATE) return false;
        *r = -1;
        return true;
    });
    HWND refused = 0;
    EXPECT_EQ(refused = top("x"), 0);
}

TEST_F(Windows, MoveAndShowStatesSendSize) {
    HWND h = top("Main");
    seen().clear();
    MoveWindow(h, 20, 30, 200, 150, TRUE);
    ASSERT_EQ(of(h, WM_SIZE).size(), 1u);
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_EQ(r.left, 20);
    EXPECT_EQ(r.bottom, 180);

    struct Step {
        int cmd;
        WPARAM type;
        BOOL iconic;
    } steps[] = {{SW_MINIMIZE, SIZE_MINIMIZED, TRUE},
                 {SW_RESTORE, SIZE_RESTORED, FALSE},
                 {SW_SHOWMAXIMIZED, SIZE_MAXIMIZED, FALSE},
                 {SW_RESTORE, SIZE_RESTORED, FALSE}};
    for (const Step& s : steps) {
        seen().clear();
        ShowWindow(h, s.cmd);
        std::vector<Seen> sizes = of(h, WM_SIZE);
        ASSERT_EQ(sizes.size(), 1u) << "command " << s.cmd;
        EXPECT_EQ(sizes[0].wp, s.type) << "command " << s.cmd;
        EXPECT_EQ(IsIconic(h), s.iconic);
    }
    GetWindowRect(h, &r);
    EXPECT_EQ(r.left, 20);  // restored to where it was moved
    EXPECT_EQ(r.right, 220);
    seen().clear();
    ShowWindow(h, SW_SHOW);  // no state change: no size message
    EXPECT_TRUE(of(h, WM_SIZE).empty());
}

// A move tells only what changed: WM_SIZE for a new size, WM_MOVE for a
// new place; the same rectangle again sends nothing and repaints nothing.
TEST_F(Windows, MoveWindowSendsOnlyWhatChanged) {
    HWND f = top("Main");
    HWND c = child(f, 1, 10, 10, 100, 50);
    struct Step {
        int x, y, width, height;
        size_t sizes, moves;
    } steps[] = {{10, 10, 100, 50, 0, 0}, {20, 10, 100, 50, 0, 1}, {20, 10, 120, 60, 1, 0}, {0, 0, 80, 40, 1, 1}};
    for (const Step& s : steps) {
        drain();
        seen().clear();
        MoveWindow(c, s.x, s.y, s.width, s.height, TRUE);
        drain();
        std::string at = std::to_string(s.x) + "," + std::to_string(s.y) + " " + std::to_string(s.width) + "x" +
                         std::to_string(s.height);
        EXPECT_EQ(of(c, WM_SIZE).size(), s.sizes) << at;
        EXPECT_EQ(of(c, WM_MOVE).size(), s.moves) << at;
        EXPECT_EQ(of(c, WM_PAINT).empty(), s.sizes + s.moves == 0) << at;
    }
}

TEST_F(Windows, DestroySendsDestroyToParentFirstThenChildren) {
    HWND p = top("P");
    HWND a = child(p, 1, 0, 0, 50, 50);
    HWND b = child(a, 2, 0, 0, 10, 10);
    seen().clear();
    EXPECT_TRUE(DestroyWindow(p));
    std::vector<HWND> order;
    for (const Seen& s : seen())
        if (s.msg == WM_DESTROY) order.push_back(s.hwnd);
    EXPECT_EQ(order, (std::vector<HWND>{p, a, b}));
    EXPECT_FALSE(IsWindow(p));
    EXPECT_FALSE(IsWindow(a));
    EXPECT_FALSE(IsWindow(b));
}

TEST_F(Windows, DestroyFromInsideItsOwnProcedureIsSafe) {
    HWND p = top("P");
    HWND c = child(p, 7, 0, 0, 50, 50);
    int destroys = 0;
    setHook([&](HWND h, UINT m, WPARAM, LPARAM, LRESULT*) {
        if (m == WM_USER && h == c) {
            DestroyWindow(p);  // the parent, from a child's handler
            DestroyWindow(h);  // and itself again: already gone
            EXPECT_FALSE(IsWindow(h));
        }
        if (m == WM_DESTROY) {
            ++destroys;
            DestroyWindow(h);  // re-entrant destruction of the window being destroyed
        }
        return false;
    });
    SendMessage(c, WM_USER, 0, 0);
    EXPECT_EQ(destroys, 2);
    EXPECT_FALSE(IsWindow(p));
    // Calls on the dead handles are harmless no-ops with zeroed outputs.
    RECT r{1, 2, 3, 4};
    GetWindowRect(c, &r);
    EXPECT_EQ(r.right, 0);
    EXPECT_EQ(SendMessage(c, WM_USER, 0, 0), 0);
    EXPECT_FALSE(PostMessage(c, WM_USER, 0, 0));

    // A window destroying itself from its own procedure: WM_DESTROY to it
    // first, then to its children, and the procedure returns normally.
    HWND self = top("Self");
    HWND kid = child(self, 8, 0, 0, 20, 20);
    HWND grandchild = child(kid, 9, 0, 0, 5, 5);
    std::vector<HWND> order;
    bool returned = false;
    setHook([&](HWND h, UINT m, WPARAM, LPARAM, LRESULT* r) {
        if (m == WM_DESTROY) order.push_back(h);
        if (m != WM_USER + 1 || h != self) return false;
        EXPECT_TRUE(DestroyWindow(h));
        EXPECT_FALSE(IsWindow(h));
        returned = true;
        *r = 7;
        return true;
    });
    EXPECT_EQ(SendMessage(self, WM_USER + 1, 0, 0), 7);
    EXPECT_TRUE(returned);
    EXPECT_EQ(order, (std::vector<HWND>{self, kid, grandchild}));
    EXPECT_FALSE(IsWindow(kid));
    EXPECT_FALSE(IsWindow(grandchild));
}

TEST_F(Windows, HandlesAreTaggedAndNotReusedAtOnce) {
    HWND a = top("A");
    DestroyWindow(a);
    HWND b = top("B");
    EXPECT_NE(a, b);
    HMENU m = CreateMenu();
    // A menu handle is not a window, and a window handle is not a menu or a DC.
    EXPECT_FALSE(IsWindow(m));
    EXPECT_FALSE(IsMenu(b));
    EXPECT_EQ(ReleaseDC(b, b), 0);
    EXPECT_EQ(GetWindowTextLength(m), 0);
    EXPECT_FALSE(ShowWindow(0, SW_SHOW));
}

TEST_F(Windows, NonClientModelAndCoordinates) {
    // Caption, thick frame and menu bar.
    HWND f = top("Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200);
    RECT c;
    GetClientRect(f, &c);
    EXPECT_EQ(c.right, 300 - 2 * 4);
    EXPECT_EQ(c.bottom, 200 - 2 * 4 - 20);
    HMENU bar = CreateMenu();
    AppendMenu(bar, MF_STRING, 1, "&File");
    seen().clear();
    SetMenu(f, bar);
    GetClientRect(f, &c);
    EXPECT_EQ(c.bottom, 200 - 2 * 4 - 20 - 20);
    ASSERT_EQ(of(f, WM_SIZE).size(), 1u);
    EXPECT_EQ(HIWORD(of(f, WM_SIZE)[0].lp), c.bottom);

    // A bordered child with both scroll bars, inside the frame's client area.
    HWND k = child(f, 3, 5, 6, 100, 80, "rec", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL);
    GetClientRect(k, &c);
    EXPECT_EQ(c.right, 100 - 2 - 16);
    EXPECT_EQ(c.bottom, 80 - 2 - 16);
    POINT p{0, 0};
    ClientToScreen(k, &p);
    EXPECT_EQ(p.x, 10 + 4 + 5 + 1);
    EXPECT_EQ(p.y, 10 + 4 + 20 + 20 + 6 + 1);
    ScreenToClient(k, &p);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    RECT wr;
    GetWindowRect(k, &wr);
    EXPECT_EQ(wr.left, 10 + 4 + 5);
    EXPECT_EQ(wr.right - wr.left, 100);
    EXPECT_EQ(GetWindowWord(k, GWW_ID), 3);
    EXPECT_EQ(GetParent(k), f);
    EXPECT_EQ(WindowFromPoint(POINT{wr.left + 2, wr.top + 2}), k);
    EXPECT_EQ(WindowFromPoint(POINT{wr.right + 2, wr.top + 2}), f);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 480);
}

TEST_F(Windows, OwnedPopupsAnswerTheirOwnerAsParent) {
    HWND f = top("Frame");
    HWND k = child(f, 1, 0, 0, 10, 10);
    HWND pop = CreateWindow("rec", "Popup", WS_POPUP | WS_CAPTION, 0, 0, 100, 100, k, 0,
                            w16::Instance(), nullptr);
    EXPECT_EQ(GetParent(pop), f);  // the owner is the top-level window
    DestroyWindow(f);               // owned windows go with their owner
    EXPECT_FALSE(IsWindow(pop));
}

TEST_F(Windows, TextAndExtraBytes) {
    HWND h = top("Title");
    char buf[4];
    EXPECT_EQ(GetWindowText(h, buf, sizeof buf), 3);
    EXPECT_STREQ(buf, "Tit");
    SetWindowText(h, "New title");
    EXPECT_EQ(GetWindowTextLength(h), 9);
    int x = 0;
    SetWindowLongPtr(h, 0, reinterpret_cast<intptr_t>(&x));
    EXPECT_EQ(reinterpret_cast<int*>(GetWindowLongPtr(h, 0)), &x);
    SetWindowLong(h, 0, 0);
    EXPECT_EQ(GetWindowLongPtr(h, 0), 0);
    EXPECT_EQ(SetWindowLong(h, 4, 1), 0);  // beyond the 4 extra bytes
}

TEST_F(Windows, FocusMovesWithKillThenSetFocus) {
    HWND f = top("F");
    HWND a = child(f, 1, 0, 0, 10, 10);
    HWND b = child(f, 2, 20, 0, 10, 10);
    SetFocus(a);
    seen().clear();
    EXPECT_EQ(SetFocus(b), a);
    ASSERT_EQ(seen().size(), 2u);
    EXPECT_EQ(seen()[0].hwnd, a);
    EXPECT_EQ(seen()[0].msg, WM_KILLFOCUS);
    EXPECT_EQ(seen()[0].wp, b);
    EXPECT_EQ(seen()[1].hwnd, b);
    EXPECT_EQ(seen()[1].msg, WM_SETFOCUS);
    EXPECT_EQ(seen()[1].wp, a);
    EXPECT_EQ(GetFocus(), b);
    // A disabled window cannot take the focus, and disabling the focus window drops it.
    EnableWindow(a, FALSE);
    EXPECT_EQ(SetFocus(a), 0);
    EXPECT_EQ(GetFocus(), b);
    EnableWindow(f, FALSE);
    EXPECT_EQ(GetFocus(), 0);
}

TEST_F(Windows, AHiddenOrDestroyedFocusWindowGivesTheFocusBackToItsParent) {
    HWND f = top("F");
    HWND panel = child(f, 1, 0, 0, 100, 100);
    HWND a = child(panel, 2, 0, 0, 10, 10);
    HWND b = child(panel, 3, 20, 0, 10, 10);
    auto focusMessages = [&] {
        std::vector<std::pair<HWND, UINT>> r;
        for (const Seen& s : seen())
            if (s.msg == WM_KILLFOCUS || s.msg == WM_SETFOCUS || s.msg == WM_DESTROY) r.push_back({s.hwnd, s.msg});
        return r;
    };
    using Steps = std::vector<std::pair<HWND, UINT>>;
    SetFocus(a);
    seen().clear();
    ShowWindow(a, SW_HIDE);
    EXPECT_EQ(GetFocus(), panel);
    EXPECT_EQ(focusMessages(), (Steps{{a, WM_KILLFOCUS}, {panel, WM_SETFOCUS}}));
    EXPECT_EQ(of(a, WM_KILLFOCUS).at(0).wp, panel);
    SetFocus(b);
    seen().clear();
    DestroyWindow(b);
    EXPECT_EQ(GetFocus(), panel);
    EXPECT_EQ(focusMessages(), (Steps{{b, WM_KILLFOCUS}, {panel, WM_SETFOCUS}, {b, WM_DESTROY}}));
    // The focus deep inside a destroyed window goes to that window's parent.
    HWND inner = child(panel, 4, 0, 0, 50, 50);
    HWND deep = child(inner, 5, 0, 0, 10, 10);
    SetFocus(deep);
    DestroyWindow(inner);
    EXPECT_EQ(GetFocus(), panel);
    // Hiding the active window makes another active first; the focus moves there.
    HWND other = top("O");
    BringWindowToTop(f);
    SetFocus(panel);
    seen().clear();
    ShowWindow(f, SW_HIDE);
    EXPECT_EQ(GetActiveWindow(), other);
    EXPECT_EQ(GetFocus(), other);
    ASSERT_EQ(of(panel, WM_KILLFOCUS).size(), 1u);
    EXPECT_EQ(of(panel, WM_KILLFOCUS)[0].wp, other);
    DestroyWindow(other);
    // A top-level window's focus goes nowhere when nothing else is active.
    DestroyWindow(f);
    EXPECT_EQ(GetFocus(), 0);
}

TEST_F(Windows, AnActivatedWindowTakesTheFocusItsHandlerLeftOutside) {
    // Handlers that answer WM_ACTIVATE themselves, without the default procedure.
    setHook([](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
        if (m != WM_ACTIVATE) return false;
        *r = 0;
        return true;
    });
    HWND a = top("A");
    HWND ka = child(a, 1, 0, 0, 10, 10);
    HWND b = top("B");
    EXPECT_EQ(GetFocus(), b);
    seen().clear();
    SetFocus(ka);  // activates A on the way, and the focus stays where it was asked for
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_EQ(GetFocus(), ka);
    EXPECT_TRUE(of(a, WM_SETFOCUS).empty());
    seen().clear();
    BringWindowToTop(b);
    EXPECT_EQ(GetFocus(), b);
    ASSERT_EQ(of(ka, WM_KILLFOCUS).size(), 1u);
    EXPECT_EQ(of(ka, WM_KILLFOCUS)[0].wp, b);
    // Minimized, the active window holds no focus.
    BringWindowToTop(a);
    EXPECT_EQ(GetFocus(), a);
    ShowWindow(b, SW_SHOWMINIMIZED);
    EXPECT_EQ(GetActiveWindow(), b);
    EXPECT_EQ(GetFocus(), 0);
}

TEST_F(Windows, BringingATopLevelWindowToTopActivatesIt) {
    HWND a = top("A");
    HWND b = top("B");
    EXPECT_EQ(GetActiveWindow(), b);
    seen().clear();
    BringWindowToTop(a);
    EXPECT_EQ(GetActiveWindow(), a);
    std::vector<Seen> deact = of(b, WM_ACTIVATE), act = of(a, WM_ACTIVATE);
    ASSERT_EQ(deact.size(), 1u);
    ASSERT_EQ(act.size(), 1u);
    EXPECT_EQ(deact[0].wp, WA_INACTIVE);
    EXPECT_EQ(LOWORD(deact[0].lp), a);
    EXPECT_EQ(act[0].wp, WA_ACTIVE);
    EXPECT_EQ(LOWORD(act[0].lp), b);
    EXPECT_EQ(GetFocus(), a);  // the default procedure gives the activated window the focus
    EXPECT_EQ(GetWindow(a, GW_HWNDFIRST), a);
    DestroyWindow(a);
    EXPECT_EQ(GetActiveWindow(), b);
}

TEST_F(Windows, CallsOnBadHandlesAreNoOpsWithZeroedOutputs) {
    HWND w = top("W");
    HMENU menu = CreateMenu();
    for (HANDLE bad : {static_cast<HANDLE>(0), static_cast<HANDLE>(menu)}) {
        RECT r{1, 1, 1, 1};
        GetClientRect(bad, &r);
        EXPECT_TRUE(r.left == 0 && r.right == 0 && r.bottom == 0);
        char text[8] = "junk";
        EXPECT_EQ(GetWindowText(bad, text, sizeof text), 0);
        EXPECT_STREQ(text, "");
        TEXTMETRIC tm;
        tm.tmHeight = 5;
        EXPECT_FALSE(GetTextMetrics(bad, &tm));
        EXPECT_EQ(tm.tmHeight, 0);
        SIZE sz{3, 3};
        EXPECT_FALSE(GetTextExtentPoint(bad, "abc", 3, &sz));
        EXPECT_EQ(sz.cx, 0);
        EXPECT_FALSE(GetViewportExtEx(bad, &sz));
        EXPECT_EQ(sz.cy, 0);
        POINT p{4, 4};
        EXPECT_FALSE(MoveToEx(bad, 1, 1, &p));
        EXPECT_EQ(p.x, 0);
        EXPECT_EQ(GetClipBox(bad, &r), ERROR);
        EXPECT_EQ(r.right, 0);
        BITMAP bm;
        bm.bmWidth = 9;
        EXPECT_EQ(GetObject(bad, sizeof bm, &bm), 0);
        EXPECT_EQ(bm.bmWidth, 0);
        EXPECT_FALSE(LineTo(bad, 5, 5));
        EXPECT_EQ(SelectObject(bad, GetStockObject(BLACK_PEN)), 0);
        EXPECT_EQ(SetTextColor(bad, RGB(1, 2, 3)), 0u);
        EXPECT_FALSE(DestroyWindow(bad));
    }
    EXPECT_EQ(GetMenuItemCount(w), -1);  // a window is no menu
    EXPECT_EQ(GetMenuState(w, 0, MF_BYPOSITION), static_cast<UINT>(-1));
    EXPECT_EQ(SelectObject(GetDC(w), menu), 0);  // a menu is no GDI object
    EXPECT_NE(GetDC(0), 0);                        // the screen
}

}  // namespace
