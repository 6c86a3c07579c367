// The dialog manager's keyboard interface.
#include "w16test.h"

namespace {

class Dialogs : public W16Test {
protected:
    void press(HWND dlg, int vk, bool shift = false) {
        if (shift) w16::InjectKey(VK_SHIFT, true);
        w16::InjectKey(vk, true);
        w16::InjectKey(vk, false);
        if (shift) w16::InjectKey(VK_SHIFT, false);
        MSG m;
        while (PeekMessage(&m, 0, 0, 0, PM_REMOVE))
            if (!IsDialogMessage(dlg, &m)) {
                TranslateMessage(&m);
                DispatchMessage(&m);
            }
    }
};

TEST_F(Dialogs, TabReturnAndEscapeAreTheDialogManagersUnlessTheControlWantsThem) {
    HWND f = top("Panel host");
    HWND panel = child(f, 50, 0, 0, 200, 100);
    HWND a = child(panel, 1, 0, 0, 50, 20, "rec", WS_CHILD | WS_VISIBLE | WS_TABSTOP);
    child(panel, 2, 0, 30, 50, 20, "rec", WS_CHILD | WS_VISIBLE);  // no tab stop
    HWND c = child(panel, 3, 0, 60, 50, 20, "rec", WS_CHILD | WS_VISIBLE | WS_TABSTOP);
    HWND other = top("Other");
    drain();
    BringWindowToTop(f);
    SetFocus(a);
    SendMessage(panel, DM_SETDEFID, 3, 0);
    // Like a multi-line edit control, c wants Return (and only Return).
    setHook([&](HWND h, UINT m, WPARAM, LPARAM lp, LRESULT* r) {
        if (m == WM_GETDLGCODE && h == c) {
            const MSG* k = reinterpret_cast<const MSG*>(lp);
            *r = k && k->wParam == VK_RETURN ? DLGC_WANTALLKEYS : 0;
            return true;
        }
        return false;
    });
    drain();
    seen().clear();
    press(panel, VK_TAB);
    EXPECT_EQ(GetFocus(), c);
    press(panel, VK_TAB);
    EXPECT_EQ(GetFocus(), a);
    press(panel, VK_TAB, true);
    EXPECT_EQ(GetFocus(), c);
    // The focus control wants every key: Return reaches it as a character.
    press(panel, VK_RETURN);
    EXPECT_TRUE(of(panel, WM_COMMAND).empty());
    ASSERT_EQ(of(c, WM_CHAR).size(), 1u);
    SetFocus(a);
    press(panel, VK_RETURN);
    press(panel, VK_ESCAPE);
    std::vector<Seen> cmds = of(panel, WM_COMMAND);
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(cmds[0].wp, 3);  // the default id
    EXPECT_EQ(LOWORD(cmds[0].lp), c);
    EXPECT_EQ(HIWORD(cmds[0].lp), BN_CLICKED);
    EXPECT_EQ(cmds[1].wp, IDCANCEL);
    // Messages of other windows are not the dialog's.
    MSG m{};
    m.hwnd = other;
    m.message = WM_USER;
    EXPECT_FALSE(IsDialogMessage(panel, &m));
    m.hwnd = a;
    EXPECT_TRUE(IsDialogMessage(panel, &m));  // dispatched by the dialog manager
    EXPECT_EQ(of(a, WM_USER).size(), 1u);
}

TEST_F(Dialogs, ArrowsMoveWithinAGroup) {
    HWND f = top("Host");
    HWND panel = child(f, 50, 0, 0, 200, 100);
    DWORD s = WS_CHILD | WS_VISIBLE;
    HWND a = child(panel, 1, 0, 0, 50, 20, "rec", s | WS_GROUP | WS_TABSTOP);
    HWND b = child(panel, 2, 0, 20, 50, 20, "rec", s);
    HWND hidden = child(panel, 3, 0, 40, 50, 20, "rec", WS_CHILD);
    HWND c = child(panel, 4, 0, 60, 50, 20, "rec", s | WS_GROUP | WS_TABSTOP);
    (void)hidden;
    EXPECT_EQ(GetNextDlgGroupItem(panel, a, FALSE), b);
    EXPECT_EQ(GetNextDlgGroupItem(panel, b, FALSE), a);  // round the group, past the hidden one
    EXPECT_EQ(GetNextDlgGroupItem(panel, a, TRUE), b);
    EXPECT_EQ(GetNextDlgGroupItem(panel, c, FALSE), c);  // a group of one
    SetFocus(a);
    press(panel, VK_DOWN);
    EXPECT_EQ(GetFocus(), b);
    EXPECT_EQ(GetNextDlgTabItem(panel, b, FALSE), c);  // from a control without a tab stop
}

}  // namespace
