// The MDI client with the frame and child defaults: children, activation,
// the window list in the window menu, menu switching, maximizing within the
// client and the arrangements.
#include "w16test.h"

namespace {

class Mdi : public W16Test {
protected:
    HWND frame = 0, client = 0;
    HMENU source = 0, windowMenu = 0;

    void SetUp() override {
        W16Test::SetUp();
        frame = top("MDI", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300);
        source = LoadMenu(w16::Instance(), "kvDefaultMenu");
        windowMenu = GetSubMenu(source, 0);
        CLIENTCREATESTRUCT ccs{windowMenu, 4100};
        client = CreateWindow("mdiclient", "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0, frame, 0,
                              w16::Instance(), &ccs);
        ASSERT_NE(client, 0);
        DefFrameProc(frame, client, WM_SIZE, SIZE_RESTORED, 0);
        seen().clear();
    }

    HWND make(const char* title, DWORD style = 0) {
        MDICREATESTRUCT mc{"rec", title, w16::Instance(), CW_USEDEFAULT, 0, CW_USEDEFAULT, 0, style, 0};
        return static_cast<HWND>(SendMessage(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mc)));
    }

    HWND active() { return LOWORD(SendMessage(client, WM_MDIGETACTIVE, 0, 0)); }

    std::vector<std::string> entries(HMENU m) {
        std::vector<std::string> out;
        for (int i = 0; i < GetMenuItemCount(m); ++i) {
            char buf[64];
            UINT st = GetMenuState(m, static_cast<UINT>(i), MF_BYPOSITION);
            if (st & MF_SEPARATOR) {
                out.push_back("-");
                continue;
            }
            GetMenuString(m, static_cast<UINT>(i), buf, sizeof buf, MF_BYPOSITION);
            out.push_back(std::string(buf) + ((st & MF_CHECKED) ? " *" : ""));
        }
        return out;
    }
};

using Entries = std::vector<std::string>;

TEST_F(Mdi, ChildrenActivateAndAreListedInTheWindowMenu) {
    RECT fc, cc;
    GetClientRect(frame, &fc);
    GetClientRect(client, &cc);
    EXPECT_EQ(cc.right, fc.right);
    EXPECT_EQ(cc.bottom, fc.bottom);
    HWND one = make("One"), two = make("Two");
    ASSERT_NE(one, 0);
    ASSERT_NE(two, 0);
    EXPECT_EQ(GetParent(one), client);
    EXPECT_EQ(GetWindowWord(two, GWW_ID), 4101);
    EXPECT_EQ(active(), two);
    std::vector<Seen> off = of(one, WM_MDIACTIVATE);
    ASSERT_EQ(off.size(), 2u);
    EXPECT_EQ(off[1].wp, FALSE);
    EXPECT_EQ(LOWORD(off[1].lp), two);  // activated
    EXPECT_EQ(HIWORD(off[1].lp), one);  // deactivated
    EXPECT_EQ(entries(windowMenu),
              (Entries{"&Cascade", "&Tile", "&Arrange icons", "&Next", "-", "&1 One", "&2 Two *"}));
    // Choosing an entry of the list activates its child.
    DefFrameProc(frame, client, WM_COMMAND, 4100, 0);
    EXPECT_EQ(active(), one);
    EXPECT_EQ(GetFocus(), one);
    // Closing the active child activates the next; the list follows.
    DefMDIChildProc(one, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(one));
    EXPECT_EQ(active(), two);
    EXPECT_EQ(GetWindowWord(two, GWW_ID), 4100);
    EXPECT_EQ(entries(windowMenu), (Entries{"&Cascade", "&Tile", "&Arrange icons", "&Next", "-", "&1 Two *"}));
    // A child destroyed directly leaves the list as well.
    DestroyWindow(two);
    EXPECT_EQ(active(), 0);
    EXPECT_EQ(entries(windowMenu), (Entries{"&Cascade", "&Tile", "&Arrange icons", "&Next"}));
}

TEST_F(Mdi, SetMenuMovesTheWindowListToTheNewWindowMenu) {
    HMENU frameMenu = CreateMenu(), childMenu = CreateMenu();
    HMENU childWindows = CreatePopupMenu();
    AppendMenu(childMenu, MF_POPUP, childWindows, "&Window");
    SetMenu(frame, frameMenu);
    make("Doc");
    EXPECT_EQ(entries(windowMenu).size(), 6u);
    LRESULT old = SendMessage(client, WM_MDISETMENU, 0, MAKELPARAM(childMenu, childWindows));
    EXPECT_EQ(old, frameMenu);
    EXPECT_EQ(GetMenu(frame), childMenu);
    EXPECT_EQ(entries(windowMenu), (Entries{"&Cascade", "&Tile", "&Arrange icons", "&Next"}));
    EXPECT_EQ(entries(childWindows), (Entries{"-", "&1 Doc *"}));
    SetWindowText(active(), "Renamed");
    DefMDIChildProc(active(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Renamed"));
    EXPECT_EQ(entries(childWindows), (Entries{"-", "&1 Renamed *"}));
}

// A maximized child's frame lies outside the client; its caption stays.
TEST_F(Mdi, MaximizedChildrenFillTheClientAndFollowIt) {
    HWND a = make("A");
    const int caption = GetSystemMetrics(SM_CYCAPTION);
    SendMessage(client, WM_MDIMAXIMIZE, a, 0);
    EXPECT_TRUE(IsZoomed(a));
    EXPECT_EQ(HIWORD(SendMessage(client, WM_MDIGETACTIVE, 0, 0)), 1);
    RECT cr, ar;
    GetClientRect(client, &cr);
    GetClientRect(a, &ar);
    EXPECT_EQ(ar.right, cr.right);
    EXPECT_EQ(ar.bottom, cr.bottom - caption);
    MoveWindow(frame, 0, 0, 500, 350, TRUE);
    DefFrameProc(frame, client, WM_SIZE, SIZE_RESTORED, 0);
    GetClientRect(client, &cr);
    GetClientRect(a, &ar);
    EXPECT_EQ(ar.right, cr.right);
    EXPECT_EQ(ar.bottom, cr.bottom - caption);
    SendMessage(client, WM_MDIRESTORE, a, 0);
    EXPECT_FALSE(IsZoomed(a));
}

// A coordinate or extent left to the default takes the default even when
// its partner is given: a child placed at a given x with its y left open,
// or given a width with its height left open, gets the default y or height
// (not 0x8000). A default x or width brings the default y or height with
// it, whatever that one says.
TEST_F(Mdi, EachDefaultedCoordinateAndExtentTakesTheDefault) {
    RECT cr;
    GetClientRect(client, &cr);
    const int w = cr.right * 2 / 3, h = cr.bottom * 2 / 3;
    const int D = CW_USEDEFAULT;
    // The default place of the n-th child is 20 * n across and down.
    const struct {
        int x, y, cx, cy;
        RECT want;  // in the client's coordinates
    } cases[] = {
        {D, 0, D, 0, {0, 0, w, h}},
        {30, 50, 200, 100, {30, 50, 230, 150}},
        {30, D, 200, 100, {30, 40, 230, 140}},
        {D, 50, 200, 100, {60, 60, 260, 160}},
        {30, 50, 200, D, {30, 50, 230, 50 + h}},
        {30, 50, D, 100, {30, 50, 30 + w, 50 + h}},
    };
    POINT o{0, 0};
    ClientToScreen(client, &o);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        MDICREATESTRUCT mc{"rec", "child", w16::Instance(), c.x, c.y, c.cx, c.cy, 0, 0};
        HWND child = static_cast<HWND>(SendMessage(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mc)));
        ASSERT_NE(child, 0);
        RECT r;
        GetWindowRect(child, &r);
        OffsetRect(&r, -o.x, -o.y);
        EXPECT_TRUE(EqualRect(&r, &c.want)) << "case " << i << ": " << r.left << " " << r.top << " " << r.right
                                            << " " << r.bottom;
    }
}

TEST_F(Mdi, TileCascadeAndNext) {
    HWND a = make("A"), b = make("B"), c = make("C");
    RECT cr;
    GetClientRect(client, &cr);
    SendMessage(client, WM_MDITILE, 1, 0);  // one row each
    RECT r;
    GetWindowRect(b, &r);
    POINT o{0, 0};
    ClientToScreen(client, &o);
    EXPECT_EQ(r.top - o.y, cr.bottom / 3);
    EXPECT_EQ(r.right - r.left, cr.right);
    SendMessage(client, WM_MDICASCADE, 2, 0);
    GetWindowRect(c, &r);
    EXPECT_EQ(r.left - o.x, 40);
    EXPECT_EQ(active(), c);
    SendMessage(client, WM_MDINEXT, 0, 0);
    EXPECT_EQ(active(), a);
    SendMessage(client, WM_MDINEXT, 0, 1);  // previous
    EXPECT_EQ(active(), c);
}

TEST_F(Mdi, AChildInFrontHidesTheFrameOfTheOneBehind) {
    HWND back = make("Back"), front = make("Front");
    drain();
    RECT b, f, fr;
    GetWindowRect(back, &b);
    GetWindowRect(front, &f);
    GetWindowRect(frame, &fr);
    // The back child's right border runs through the front child's client area.
    int x = b.right - 1 - fr.left, y = (f.top + f.bottom) / 2 - fr.top;
    ASSERT_LT(f.left, b.right - 1);
    ASSERT_GT(f.right, b.right);
    EXPECT_EQ(w16::ScreenshotPixel(frame, x, y), 0xFFFFFFu);
    // Brought forward, the back child shows its border there.
    SendMessage(client, WM_MDIACTIVATE, back, 0);
    drain();
    EXPECT_EQ(w16::ScreenshotPixel(frame, x, y), 0x000000u);
}

TEST_F(Mdi, APressInAChildActivatesIt) {
    HWND a = make("A"), b = make("B");
    SendMessage(client, WM_MDICASCADE, 2, 0);
    EXPECT_EQ(active(), b);
    RECT r;
    GetWindowRect(a, &r);
    // The part of A's caption that B does not cover.
    w16::InjectButton(0, true, r.left + 30, r.top + 10);
    w16::InjectButton(0, false, r.left + 30, r.top + 10);
    drain();
    EXPECT_EQ(active(), a);
}

}  // namespace
