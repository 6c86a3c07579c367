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

// An activated dialog gives the focus to a control: the first usable tab
// stop when it opens, the control that had the focus last when it is
// activated again, and the first tab stop when that control can no longer
// take it.
TEST_F(Dialogs, AnActivatedDialogGivesTheFocusToAControl) {
    DLGPROC plain = [](HWND, UINT, WPARAM, LPARAM) -> BOOL { return FALSE; };
    HWND other = top("Other");
    HWND dlg = CreateDialog(w16::Instance(), "kvDummyDialog", 0, plain);
    ASSERT_NE(dlg, 0);
    DWORD s = WS_CHILD | WS_VISIBLE;
    child(dlg, 1, 0, 0, 50, 20, "rec", s);                    // no tab stop
    HWND off = child(dlg, 2, 0, 20, 50, 20, "rec", s | WS_TABSTOP | WS_DISABLED);
    HWND a = child(dlg, 3, 0, 40, 50, 20, "rec", s | WS_TABSTOP);
    HWND b = child(dlg, 4, 0, 60, 50, 20, "rec", s | WS_TABSTOP);
    (void)off;
    ShowWindow(dlg, SW_SHOW);
    EXPECT_EQ(GetActiveWindow(), dlg);
    EXPECT_EQ(GetFocus(), a);
    press(dlg, VK_TAB);
    EXPECT_EQ(GetFocus(), b);
    SetActiveWindow(other);
    EXPECT_NE(GetFocus(), b);
    SetActiveWindow(dlg);
    EXPECT_EQ(GetFocus(), b);
    // Hidden while the dialog is inactive, b gives way to the first tab stop.
    SetActiveWindow(other);
    ShowWindow(b, SW_HIDE);
    SetActiveWindow(dlg);
    EXPECT_EQ(GetFocus(), a);
    // Disabled while it holds the focus (as under a modal dialog), it gives
    // the focus back to the same control once enabled and active again.
    ShowWindow(b, SW_SHOW);
    SetFocus(b);
    EnableWindow(dlg, FALSE);
    EXPECT_EQ(GetFocus(), 0);
    SetActiveWindow(other);
    EnableWindow(dlg, TRUE);
    SetActiveWindow(dlg);
    EXPECT_EQ(GetFocus(), b);

    // A dialog without a control that takes the focus keeps it itself.
    HWND bare = CreateDialog(w16::Instance(), "kvDummyDialog", 0, plain);
    child(bare, 1, 0, 0, 50, 20, "rec", s);
    ShowWindow(bare, SW_SHOW);
    EXPECT_EQ(GetFocus(), bare);
}
