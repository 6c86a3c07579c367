// The system controls: their states, messages, return values and the
// notifications they send for user actions (and only for those), window
// scroll bars, the dialog manager's Return with a default button, and
// screenshots of a panel holding each control.
#include <climits>
#include <cstdio>

#include "w16test.h"

namespace {

class Controls : public W16Test {
protected:
    HWND frame = 0, panel = 0;

    void SetUp() override {
        W16Test::SetUp();
        frame = top("Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300);
        panel = child(frame, 50, 0, 0, 380, 250);
        drain();
        seen().clear();
    }

    HWND control(const char* cls, const char* text, DWORD style, int id, int x, int y, int w, int h) {
        return CreateWindowEx(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, panel,
                              static_cast<HMENU>(id), w16::Instance(), nullptr);
    }

    // A press and release at client x, y of a window.
    void click(HWND h, int x, int y, bool twice = false) {
        POINT p{x, y};
        ClientToScreen(h, &p);
        for (int i = 0; i < (twice ? 2 : 1); ++i) {
            w16::InjectButton(0, true, p.x, p.y);
            w16::InjectButton(0, false, p.x, p.y);
        }
        drain();
    }

    void key(int vk) {
        w16::InjectKey(vk, true);
        w16::InjectKey(vk, false);
        drain();
    }

    // Runs script actions, dispatching what each queues.
    void script(const std::string& text) {
        ASSERT_TRUE(w16::LoadScript(text));
        while (w16::StepScript()) drain();
    }

    // The notification codes the panel received from one control, in order.
    std::vector<int> codesFrom(HWND ctl) {
        std::vector<int> codes;
        for (const Seen& s : of(panel, WM_COMMAND))
            if (LOWORD(s.lp) == ctl) codes.push_back(static_cast<int16_t>(HIWORD(s.lp)));
        return codes;
    }
};

std::string textOf(HWND h) {
    char buf[256];
    GetWindowText(h, buf, sizeof buf);
    return buf;
}

TEST_F(Controls, EditSendsUpdateAndChangeForEachCharacterAndForSetText) {
    HWND e = control("EDIT", "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 101, 10, 10, 150, 24);
    SetFocus(e);
    EXPECT_EQ(codesFrom(e), (std::vector<int>{EN_SETFOCUS}));
    seen().clear();
    script("type \"ab\"");
    EXPECT_EQ(textOf(e), "ab");
    EXPECT_EQ(codesFrom(e), (std::vector<int>{EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE}));
    seen().clear();
    SetWindowText(e, "xyz");
    EXPECT_EQ(codesFrom(e), (std::vector<int>{EN_UPDATE, EN_CHANGE}));
    // Typing goes on at the end; Backspace, Left and Delete edit there.
    script("type \"!\"\nkey back\nkey back\nkey left\nkey delete");
    EXPECT_EQ(textOf(e), "x");
    seen().clear();
    SendMessage(e, EM_LIMITTEXT, 2, 0);
    script("type \"123\"");
    EXPECT_EQ(textOf(e), "x1");
    EXPECT_EQ(codesFrom(e), (std::vector<int>{EN_UPDATE, EN_CHANGE, EN_MAXTEXT, EN_MAXTEXT}));
    seen().clear();
    SetFocus(panel);
    EXPECT_EQ(codesFrom(e), (std::vector<int>{EN_KILLFOCUS}));
}

TEST_F(Controls, MultiLineEditKeepsLinesAndScrollsToTheCaret) {
    HWND e = control("EDIT", "", WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_WANTRETURN | ES_AUTOHSCROLL, 102,
                     10, 10, 150, 60);
    SetFocus(e);
    script("type \"one\\ntwo\\nthree\\nfour\\nfive\"");
    EXPECT_EQ(textOf(e), "one\r\ntwo\r\nthree\r\nfour\r\nfive");
    // 58 pixels of client height hold three 16-pixel lines: the view follows the caret.
    int lo, hi;
    GetScrollRange(e, SB_VERT, &lo, &hi);
    EXPECT_EQ(hi, 4);
    EXPECT_EQ(GetScrollPos(e, SB_VERT), 2);
    // Backspace over a line break removes both of its characters.
    script("key home\nkey back");
    EXPECT_EQ(textOf(e), "one\r\ntwo\r\nthree\r\nfourfive");
}

TEST_F(Controls, ReturnInAnEditPressesThePanelsDefaultButton) {
    HWND e = control("EDIT", "", WS_BORDER | WS_TABSTOP, 101, 10, 10, 150, 24);
    HWND multi = control("EDIT", "", WS_BORDER | WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN, 102, 10, 40, 150, 50);
    HWND ok = control("BUTTON", "OK", WS_TABSTOP, 100, 10, 100, 60, 24);
    SendMessage(panel, DM_SETDEFID, 100, 0);
    // The default button takes the default look.
    EXPECT_EQ(GetWindowLong(ok, GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    EXPECT_TRUE(SendMessage(ok, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON);
    auto pressInDialog = [&](int vk) {
        w16::InjectKey(vk, true);
        w16::InjectKey(vk, false);
        MSG m;
        while (PeekMessage(&m, 0, 0, 0, PM_REMOVE))
            if (!IsDialogMessage(panel, &m)) {
                TranslateMessage(&m);
                DispatchMessage(&m);
            }
    };
    SetFocus(e);
    seen().clear();
    pressInDialog(VK_RETURN);
    std::vector<Seen> cmds = of(panel, WM_COMMAND);
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].wp, 100);
    EXPECT_EQ(LOWORD(cmds[0].lp), ok);
    EXPECT_EQ(HIWORD(cmds[0].lp), BN_CLICKED);
    EXPECT_EQ(textOf(e), "");
    // A multi-line edit that wants Return takes it as a line break.
    SetFocus(multi);
    seen().clear();
    pressInDialog(VK_RETURN);
    EXPECT_TRUE(codesFrom(ok).empty());
    EXPECT_EQ(textOf(multi), "\r\n");
    // Moving the default elsewhere gives the old button back its plain look.
    SendMessage(panel, DM_SETDEFID, 7, 0);
    EXPECT_EQ(GetWindowLong(ok, GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
}

TEST_F(Controls, ButtonsClickOnReleaseInsideAndOnSpace) {
    HWND b = control("BUTTON", "Do", WS_TABSTOP, 110, 10, 10, 60, 24);
    click(b, 5, 5);
    EXPECT_EQ(codesFrom(b), (std::vector<int>{BN_CLICKED}));
    EXPECT_EQ(GetFocus(), b);
    // Pressing inside and releasing outside is no click.
    seen().clear();
    POINT in{5, 5}, out{200, 200};
    ClientToScreen(b, &in);
    ClientToScreen(b, &out);
    w16::InjectButton(0, true, in.x, in.y);
    w16::InjectMouseMove(out.x, out.y);
    w16::InjectButton(0, false, out.x, out.y);
    drain();
    EXPECT_TRUE(codesFrom(b).empty());
    key(VK_SPACE);
    EXPECT_EQ(codesFrom(b), (std::vector<int>{BN_CLICKED}));
}

TEST_F(Controls, AutoCheckBoxTogglesBeforeItNotifies) {
    HWND c = control("BUTTON", "Watch", WS_TABSTOP | BS_AUTOCHECKBOX, 111, 10, 10, 100, 20);
    std::vector<LRESULT> stateAtNotify;
    setHook([&](HWND h, UINT m, WPARAM, LPARAM lp, LRESULT*) {
        if (h == panel && m == WM_COMMAND && LOWORD(lp) == c) stateAtNotify.push_back(SendMessage(c, BM_GETCHECK, 0, 0));
        return false;
    });
    click(c, 5, 10);
    click(c, 5, 10);
    EXPECT_EQ(stateAtNotify, (std::vector<LRESULT>{1, 0}));
    // Setting the state is no user action.
    SendMessage(c, BM_SETCHECK, 1, 0);
    EXPECT_EQ(SendMessage(c, BM_GETCHECK, 0, 0), 1);
    EXPECT_EQ(stateAtNotify.size(), 2u);
    SendMessage(c, BM_SETCHECK, 2, 0);
    EXPECT_EQ(SendMessage(c, BM_GETCHECK, 0, 0), 2);
}

TEST_F(Controls, AutoRadioButtonsOfAGroupUncheckEachOther) {
    // The frame lies over the buttons; clicks pass through it to them.
    HWND box = control("BUTTON", "Colour", BS_GROUPBOX, 120, 5, 5, 300, 60);
    HWND a = control("BUTTON", "Red", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 121, 10, 25, 80, 20);
    HWND b = control("BUTTON", "Green", BS_AUTORADIOBUTTON, 122, 100, 25, 80, 20);
    HWND c = control("BUTTON", "Blue", BS_AUTORADIOBUTTON, 123, 190, 25, 80, 20);
    HWND other = control("BUTTON", "Other", BS_AUTORADIOBUTTON | WS_GROUP, 124, 10, 80, 80, 20);
    SendMessage(a, BM_SETCHECK, 1, 0);
    SendMessage(other, BM_SETCHECK, 1, 0);
    click(b, 5, 10);
    EXPECT_EQ(SendMessage(a, BM_GETCHECK, 0, 0), 0);
    EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), 1);
    EXPECT_EQ(SendMessage(other, BM_GETCHECK, 0, 0), 1);
    EXPECT_EQ(codesFrom(b), (std::vector<int>{BN_CLICKED}));
    EXPECT_TRUE(codesFrom(box).empty());
    // An arrow key moves through the group and checks the button it reaches.
    seen().clear();
    w16::InjectKey(VK_RIGHT, true);
    w16::InjectKey(VK_RIGHT, false);
    MSG m;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE))
        if (!IsDialogMessage(panel, &m)) DispatchMessage(&m);
    EXPECT_EQ(GetFocus(), c);
    EXPECT_EQ(SendMessage(c, BM_GETCHECK, 0, 0), 1);
    EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), 0);
    EXPECT_EQ(codesFrom(c), (std::vector<int>{BN_CLICKED}));
}

TEST_F(Controls, ListBoxAnswersItsMessagesWithTheirReturnValues) {
    HWND l = control("LISTBOX", "", WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 130, 10, 10, 150, 80);
    auto send = [&](UINT m, WPARAM wp, LPARAM lp) { return SendMessage(l, m, wp, lp); };
    auto str = [](const char* s) { return reinterpret_cast<LPARAM>(s); };
    EXPECT_EQ(send(LB_ADDSTRING, 0, str("red")), 0);
    EXPECT_EQ(send(LB_ADDSTRING, 0, str("green")), 1);
    EXPECT_EQ(send(LB_INSERTSTRING, 1, str("blue")), 1);  // red blue green
    EXPECT_EQ(send(LB_INSERTSTRING, static_cast<WPARAM>(-1), str("grey")), 3);
    EXPECT_EQ(send(LB_INSERTSTRING, 9, str("x")), LB_ERR);
    char buf[32];
    EXPECT_EQ(send(LB_GETTEXT, 1, reinterpret_cast<LPARAM>(buf)), 4);
    EXPECT_STREQ(buf, "blue");
    EXPECT_EQ(send(LB_GETTEXT, 4, reinterpret_cast<LPARAM>(buf)), LB_ERR);
    EXPECT_EQ(send(LB_GETTEXTLEN, 2, 0), 5);
    // Exact search ignores case and starts after the index given, round the end.
    EXPECT_EQ(send(LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), str("GREEN")), 2);
    EXPECT_EQ(send(LB_FINDSTRINGEXACT, 0, str("red")), 0);
    EXPECT_EQ(send(LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), str("gre")), LB_ERR);
    int token = 0;
    EXPECT_EQ(send(LB_SETITEMDATA, 2, reinterpret_cast<LPARAM>(&token)), LB_OKAY);
    EXPECT_EQ(send(LB_GETITEMDATA, 2, 0), reinterpret_cast<LPARAM>(&token));
    EXPECT_EQ(send(LB_GETITEMDATA, 7, 0), LB_ERR);
    EXPECT_EQ(send(LB_SETITEMDATA, 7, 1), LB_ERR);
    // Single selection.
    EXPECT_EQ(send(LB_GETCURSEL, 0, 0), LB_ERR);
    EXPECT_EQ(send(LB_SETCURSEL, 2, 0), 2);
    EXPECT_EQ(send(LB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(send(LB_GETSEL, 2, 0), 1);
    EXPECT_EQ(send(LB_GETSEL, 1, 0), 0);
    EXPECT_EQ(send(LB_GETSEL, 9, 0), LB_ERR);
    EXPECT_EQ(send(LB_SETCURSEL, 9, 0), LB_ERR);
    EXPECT_EQ(send(LB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(send(LB_SETCURSEL, static_cast<WPARAM>(-1), 0), LB_ERR);  // clears
    EXPECT_EQ(send(LB_GETCURSEL, 0, 0), LB_ERR);
    EXPECT_EQ(send(LB_SETSEL, 1, 0), LB_ERR);       // a multiple-selection message
    EXPECT_EQ(send(LB_GETSELCOUNT, 0, 0), LB_ERR);
    EXPECT_EQ(send(LB_SETTOPINDEX, 2, 0), 0);
    EXPECT_EQ(send(LB_GETTOPINDEX, 0, 0), 2);
    EXPECT_EQ(send(LB_SETTOPINDEX, 4, 0), LB_ERR);
    // Deleting answers the count left.
    send(LB_SETCURSEL, 3, 0);
    EXPECT_EQ(send(LB_DELETESTRING, 0, 0), 3);
    EXPECT_EQ(send(LB_GETCURSEL, 0, 0), 2);  // the selection moved with its item
    EXPECT_EQ(send(LB_DELETESTRING, 5, 0), LB_ERR);
    EXPECT_EQ(send(LB_GETCOUNT, 0, 0), 3);
    send(LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(send(LB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(send(LB_GETCURSEL, 0, 0), LB_ERR);
    // None of these was a user action.
    EXPECT_TRUE(codesFrom(l).empty());
}

TEST_F(Controls, ListBoxShowsItsScrollBarOnlyWhileThereIsSomethingToScroll) {
    // 80 high with its border: four rows of 16 fit.
    HWND l = control("LISTBOX", "", WS_BORDER | WS_VSCROLL, 136, 10, 10, 150, 80);
    HWND kept = control("LISTBOX", "", WS_BORDER | WS_VSCROLL | LBS_DISABLENOSCROLL, 137, 200, 10, 150, 80);
    auto bar = [](HWND h) { return (GetWindowLong(h, GWL_STYLE) & WS_VSCROLL) != 0; };
    auto clientWidth = [](HWND h) {
        RECT r{};
        GetClientRect(h, &r);
        return r.right;
    };
    auto add = [](HWND h, int n) {
        for (int i = 0; i < n; i++) SendMessage(h, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("row"));
    };
    EXPECT_FALSE(bar(l));
    EXPECT_TRUE(bar(kept));
    add(l, 4);
    add(kept, 4);
    EXPECT_FALSE(bar(l));
    EXPECT_EQ(clientWidth(l), 148);
    add(l, 1);
    EXPECT_TRUE(bar(l));
    EXPECT_EQ(clientWidth(l), 148 - GetSystemMetrics(SM_CXVSCROLL));
    SendMessage(l, LB_DELETESTRING, 0, 0);
    EXPECT_FALSE(bar(l));
    add(l, 3);
    SendMessage(l, LB_RESETCONTENT, 0, 0);
    SendMessage(kept, LB_RESETCONTENT, 0, 0);
    EXPECT_FALSE(bar(l));
    EXPECT_TRUE(bar(kept));
    // A taller list box has room for more.
    add(l, 5);
    MoveWindow(l, 10, 10, 150, 98, TRUE);
    EXPECT_FALSE(bar(l));
}

TEST_F(Controls, MultipleSelectionListBoxReportsItsSelectedItemsAscending) {
    HWND l = control("LISTBOX", "", WS_BORDER | LBS_NOTIFY | LBS_MULTIPLESEL, 131, 10, 10, 150, 100);
    for (const char* s : {"a", "b", "c", "d", "e", "f"}) SendMessage(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    SendMessage(l, LB_SETSEL, TRUE, 5);
    SendMessage(l, LB_SETSEL, TRUE, 0);
    SendMessage(l, LB_SETSEL, TRUE, 2);
    EXPECT_EQ(SendMessage(l, LB_SETSEL, TRUE, 6), LB_ERR);
    EXPECT_EQ(SendMessage(l, LB_GETSELCOUNT, 0, 0), 3);
    int16_t got[8] = {-7, -7, -7, -7, -7, -7, -7, -7};
    EXPECT_EQ(SendMessage(l, LB_GETSELITEMS, 8, reinterpret_cast<LPARAM>(got)), 3);
    EXPECT_EQ(got[0], 0);
    EXPECT_EQ(got[1], 2);
    EXPECT_EQ(got[2], 5);
    EXPECT_EQ(got[3], -7);
    EXPECT_EQ(SendMessage(l, LB_GETSELITEMS, 2, reinterpret_cast<LPARAM>(got)), 2);  // no more than asked
    EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), LB_ERR);
    EXPECT_EQ(SendMessage(l, LB_SETCURSEL, 1, 0), LB_ERR);
    SendMessage(l, LB_SETSEL, FALSE, -1);  // every item
    EXPECT_EQ(SendMessage(l, LB_GETSELCOUNT, 0, 0), 0);
    EXPECT_TRUE(codesFrom(l).empty());
    // A click toggles the item under the pointer.
    click(l, 5, 16 + 3);
    click(l, 5, 48 + 3);
    click(l, 5, 16 + 3);
    EXPECT_EQ(SendMessage(l, LB_GETSELCOUNT, 0, 0), 1);
    EXPECT_EQ(SendMessage(l, LB_GETSEL, 3, 0), 1);
    EXPECT_EQ(codesFrom(l), (std::vector<int>{LBN_SETFOCUS, LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE}));
}

TEST_F(Controls, ListBoxNotifiesOnlyTheUsersSelectionsAndDoubleClicks) {
    HWND l = control("LISTBOX", "", WS_BORDER | LBS_NOTIFY, 132, 10, 10, 150, 100);
    HWND quiet = control("LISTBOX", "", WS_BORDER, 133, 200, 10, 150, 100);
    for (HWND h : {l, quiet})
        for (const char* s : {"a", "b", "c"}) SendMessage(h, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    SendMessage(l, LB_SETCURSEL, 1, 0);
    EXPECT_TRUE(codesFrom(l).empty());
    click(l, 5, 3);  // item 0
    EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(codesFrom(l), (std::vector<int>{LBN_SETFOCUS, LBN_SELCHANGE}));
    seen().clear();
    click(l, 5, 12);  // the same item again (too far away for a double click): no change
    EXPECT_TRUE(codesFrom(l).empty());
    key(VK_DOWN);
    EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(codesFrom(l), (std::vector<int>{LBN_SELCHANGE}));
    seen().clear();
    w16::TakeEvents();
    click(l, 5, 32 + 3, true);  // a double click on item 2
    EXPECT_EQ(codesFrom(l), (std::vector<int>{LBN_SELCHANGE, LBN_DBLCLK}));
    // Without LBS_NOTIFY the parent hears nothing.
    click(quiet, 5, 16 + 3, true);
    EXPECT_EQ(SendMessage(quiet, LB_GETCURSEL, 0, 0), 1);
    EXPECT_TRUE(codesFrom(quiet).empty());
}

TEST_F(Controls, ExtendedSelectionSelectsOneARangeOrToggles) {
    HWND l = control("LISTBOX", "", WS_BORDER | LBS_NOTIFY | LBS_EXTENDEDSEL, 134, 10, 10, 150, 100);
    for (const char* s : {"a", "b", "c", "d", "e"}) SendMessage(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    auto selected = [&]() {
        int16_t got[8];
        int n = static_cast<int>(SendMessage(l, LB_GETSELITEMS, 8, reinterpret_cast<LPARAM>(got)));
        return std::vector<int>(got, got + n);
    };
    click(l, 5, 16 + 3);
    EXPECT_EQ(selected(), (std::vector<int>{1}));
    script("click " "#134 5 51 shift");
    EXPECT_EQ(selected(), (std::vector<int>{1, 2, 3}));
    script("click #134 5 3 ctrl");
    EXPECT_EQ(selected(), (std::vector<int>{0, 1, 2, 3}));
    click(l, 5, 64 + 3);
    EXPECT_EQ(selected(), (std::vector<int>{4}));
}

TEST_F(Controls, ComboBoxAnswersItsMessagesAndKeepsTheListOutOfItsWindow) {
    HWND c = control("COMBOBOX", "", WS_BORDER | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST, 140,
                     10, 10, 120, 202);
    auto send = [&](UINT m, WPARAM wp, LPARAM lp) { return SendMessage(c, m, wp, lp); };
    auto str = [](const char* s) { return reinterpret_cast<LPARAM>(s); };
    EXPECT_EQ(send(CB_INSERTSTRING, 0, str("red")), 0);
    EXPECT_EQ(send(CB_INSERTSTRING, 1, str("green")), 1);
    EXPECT_EQ(send(CB_ADDSTRING, 0, str("blue")), 2);
    EXPECT_EQ(send(CB_INSERTSTRING, 7, str("x")), CB_ERR);
    EXPECT_EQ(send(CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(send(CB_SETCURSEL, 1, 0), 1);
    EXPECT_EQ(textOf(c), "green");
    EXPECT_EQ(send(CB_SETCURSEL, 5, 0), CB_ERR);
    EXPECT_EQ(send(CB_GETCURSEL, 0, 0), CB_ERR);  // an invalid index clears
    send(CB_SETCURSEL, 0, 0);
    EXPECT_EQ(send(CB_SETCURSEL, static_cast<WPARAM>(-1), 0), CB_ERR);
    EXPECT_EQ(send(CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(textOf(c), "");
    EXPECT_EQ(send(CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), str("BLUE")), 2);
    EXPECT_EQ(send(CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), str("pink")), CB_ERR);
    char buf[32];
    EXPECT_EQ(send(CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(buf)), 5);
    EXPECT_STREQ(buf, "green");
    EXPECT_EQ(send(CB_GETLBTEXT, 3, reinterpret_cast<LPARAM>(buf)), CB_ERR);
    // The window is as high as the selection field; the height given holds the list too.
    EXPECT_EQ(send(CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), 20), CB_OKAY);
    EXPECT_EQ(send(CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), 20);
    RECT r, dropped;
    GetWindowRect(c, &r);
    EXPECT_EQ(r.bottom - r.top, 22);  // the field and its border
    EXPECT_EQ(r.right - r.left, 120);
    send(CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
    EXPECT_EQ(dropped.bottom - dropped.top, 202);
    GetClientRect(c, &r);
    EXPECT_EQ(r.right, 118);  // the scroll-bar styles are the list's, not the field's
    EXPECT_EQ(send(CB_DELETESTRING, 0, 0), 2);
    EXPECT_EQ(send(CB_DELETESTRING, 2, 0), CB_ERR);
    EXPECT_EQ(send(CB_RESETCONTENT, 0, 0), CB_OKAY);
    EXPECT_EQ(send(CB_GETCOUNT, 0, 0), 0);
    EXPECT_TRUE(codesFrom(c).empty());
}

TEST_F(Controls, ComboBoxSelectionsOfTheUserNotify) {
    HWND c = control("COMBOBOX", "", WS_BORDER | WS_VSCROLL | CBS_DROPDOWNLIST, 141, 10, 10, 120, 100);
    for (const char* s : {"red", "green", "blue"}) SendMessage(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    SendMessage(c, CB_SETCURSEL, 0, 0);
    // A press on the field drops the list, a click on an item chooses it.
    click(c, 5, 5);
    EXPECT_TRUE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
    RECT r;
    GetWindowRect(c, &r);
    int itemHeight = static_cast<int>(SendMessage(c, CB_GETITEMHEIGHT, 0, 0));
    POINT item{r.left + 5, r.bottom + 1 + 2 * itemHeight + 3};  // the third item
    w16::InjectButton(0, true, item.x, item.y);
    w16::InjectButton(0, false, item.x, item.y);
    drain();
    EXPECT_FALSE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(codesFrom(c), (std::vector<int>{CBN_SETFOCUS, CBN_DROPDOWN, CBN_CLOSEUP, CBN_SELCHANGE}));
    // The keyboard on the closed field changes the selection too; a press
    // outside the dropped list closes it without a choice.
    seen().clear();
    key(VK_UP);
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 1);
    click(c, 5, 5);
    click(panel, 300, 200);
    EXPECT_FALSE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(codesFrom(c), (std::vector<int>{CBN_SELCHANGE, CBN_DROPDOWN, CBN_CLOSEUP}));
}

// A typed letter goes to the next item that begins with it, round the end
// and without regard to case, as a choice of the user's; in a dropped list
// it moves the pick, which Return then chooses.
TEST_F(Controls, ATypedLetterGoesToTheNextItemThatBeginsWithIt) {
    HWND l = control("LISTBOX", "", WS_BORDER | LBS_NOTIFY, 135, 10, 10, 150, 100);
    HWND c = control("COMBOBOX", "", WS_BORDER | WS_VSCROLL | CBS_DROPDOWNLIST, 142, 200, 10, 120, 100);
    for (const char* s : {"alpha", "beta", "Bravo", "charlie"}) {
        SendMessage(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        SendMessage(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    }
    struct Step {
        const char* typed;
        int selection;
    } steps[] = {{"b", 1}, {"B", 2}, {"b", 1}, {"x", 1}, {"c", 3}, {"A", 0}};
    for (HWND h : {l, c}) {
        SetFocus(h);
        seen().clear();
        UINT current = h == l ? LB_GETCURSEL : CB_GETCURSEL;
        for (const Step& step : steps) {
            script(std::string("type \"") + step.typed + "\"");
            EXPECT_EQ(SendMessage(h, current, 0, 0), step.selection) << step.typed;
        }
        int change = h == l ? LBN_SELCHANGE : CBN_SELCHANGE;
        EXPECT_EQ(codesFrom(h), std::vector<int>(5, change));
    }
    key(VK_F4);
    script("type \"c\"");
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 0);
    key(VK_RETURN);
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 3);
}

TEST_F(Controls, ScrollBarControlReportsActionsAndNeverMovesItsThumb) {
    HWND s = control("SCROLLBAR", "", SBS_HORZ, 150, 10, 10, 200, 16);
    SetScrollRange(s, SB_CTL, 0, 100, FALSE);
    EXPECT_EQ(SetScrollPos(s, SB_CTL, 150, TRUE), 0);
    EXPECT_EQ(GetScrollPos(s, SB_CTL), 100);  // clamped
    EXPECT_EQ(SetScrollPos(s, SB_CTL, -5, TRUE), 100);
    EXPECT_EQ(GetScrollPos(s, SB_CTL), 0);
    SetScrollPos(s, SB_CTL, 50, FALSE);
    auto scrolls = [&]() {
        std::vector<std::pair<int, int>> out;
        for (const Seen& m : of(panel, WM_HSCROLL)) {
            EXPECT_EQ(HIWORD(m.lp), s);
            out.push_back({m.wp, static_cast<int16_t>(LOWORD(m.lp))});
        }
        seen().clear();
        return out;
    };
    using V = std::vector<std::pair<int, int>>;
    click(s, 190, 8);  // the right arrow
    EXPECT_EQ(scrolls(), (V{{SB_LINEDOWN, 0}, {SB_ENDSCROLL, 0}}));
    click(s, 30, 8);  // the track left of the thumb
    EXPECT_EQ(scrolls(), (V{{SB_PAGEUP, 0}, {SB_ENDSCROLL, 0}}));
    // The thumb of 0..100 at 50 stands at 16 + 0.5 * (168 - 16) = 92: drag it right.
    script("drag #150 100 8 176 8");
    V got = scrolls();
    ASSERT_GE(got.size(), 3u);
    for (size_t i = 0; i + 2 < got.size(); ++i) EXPECT_EQ(got[i].first, SB_THUMBTRACK);
    EXPECT_EQ(got[got.size() - 2], (std::pair<int, int>{SB_THUMBPOSITION, 100}));
    EXPECT_EQ(got.back().first, SB_ENDSCROLL);
    EXPECT_EQ(GetScrollPos(s, SB_CTL), 50);

    // The widest range there is: position 0 puts the thumb in the middle.
    SetScrollRange(s, SB_CTL, INT_MIN, INT_MAX, FALSE);
    SetScrollPos(s, SB_CTL, 0, TRUE);
    click(s, 60, 8);
    click(s, 150, 8);
    EXPECT_EQ(scrolls(), (V{{SB_PAGEUP, 0}, {SB_ENDSCROLL, 0}, {SB_PAGEDOWN, 0}, {SB_ENDSCROLL, 0}}));
}

TEST_F(Controls, WindowScrollBarsClampAndSendTheUsersActions) {
    HWND v = child(panel, 160, 10, 10, 200, 150, "rec", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL);
    SetScrollRange(v, SB_VERT, 0, 20, FALSE);
    SetScrollPos(v, SB_VERT, 30, TRUE);
    EXPECT_EQ(GetScrollPos(v, SB_VERT), 20);
    SetScrollRange(v, SB_VERT, 0, 10, TRUE);
    EXPECT_EQ(GetScrollPos(v, SB_VERT), 10);  // a narrower range clamps the position
    seen().clear();
    RECT cr;
    GetClientRect(v, &cr);
    // The down arrow of the vertical bar, just right of the client area.
    click(v, cr.right + 8, cr.bottom - 8);
    std::vector<Seen> vs = of(v, WM_VSCROLL);
    ASSERT_EQ(vs.size(), 2u);
    EXPECT_EQ(vs[0].wp, SB_LINEDOWN);
    EXPECT_EQ(HIWORD(vs[0].lp), 0);  // a window scroll bar, not a control
    EXPECT_EQ(vs[1].wp, SB_ENDSCROLL);
    EXPECT_TRUE(of(v, WM_LBUTTONDOWN).empty());
    click(v, 8, cr.bottom + 8);  // the left arrow of the horizontal bar
    std::vector<Seen> hs = of(v, WM_HSCROLL);
    ASSERT_EQ(hs.size(), 2u);
    EXPECT_EQ(hs[0].wp, SB_LINEUP);
}

// A scroll handler that destroys the frame while the arrow of its scroll
// bar is still held: the press ends at once instead of waiting for a
// release the gone window would never see.
TEST_F(Controls, AScrollHandlerThatDestroysTheFrameEndsThePress) {
    HWND s = control("SCROLLBAR", "", SBS_HORZ, 150, 10, 10, 200, 16);
    SetScrollRange(s, SB_CTL, 0, 100, FALSE);
    HWND f = frame;
    setHook([this, f](HWND h, UINT m, WPARAM wp, LPARAM, LRESULT* r) {
        if (h != panel || m != WM_HSCROLL || wp != SB_LINEDOWN) return false;
        DestroyWindow(f);
        *r = 0;
        return true;
    });
    POINT p{190, 8};  // the right arrow
    ClientToScreen(s, &p);
    w16::InjectButton(0, true, p.x, p.y);
    drain();  // hung here while the press waited for its release
    setHook(nullptr);
    EXPECT_FALSE(IsWindow(s));
    EXPECT_FALSE(IsWindow(f));
    w16::InjectButton(0, false, p.x, p.y);
    drain();
}

// Destroying a focused edit gives the focus back to its panel; the edit's
// EN_KILLFOCUS may destroy the whole frame meanwhile (a text item's command
// runs on every notification), and the destruction ends without touching
// the windows gone.
TEST_F(Controls, AFocusLossHandlerThatDestroysTheFrameEndsTheDestruction) {
    HWND e = control("EDIT", "", WS_BORDER, 155, 10, 10, 100, 20);
    SetFocus(e);
    ASSERT_EQ(GetFocus(), e);
    HWND f = frame;
    setHook([this, e, f](HWND h, UINT m, WPARAM, LPARAM lp, LRESULT* r) {
        if (h != panel || m != WM_COMMAND || LOWORD(lp) != e || HIWORD(lp) != EN_KILLFOCUS) return false;
        DestroyWindow(f);
        *r = 0;
        return true;
    });
    EXPECT_TRUE(DestroyWindow(e));
    setHook(nullptr);
    EXPECT_FALSE(IsWindow(e));
    EXPECT_FALSE(IsWindow(f));
    EXPECT_EQ(GetFocus(), 0);
}

TEST_F(Controls, StaticTextHonoursPrefixesAndLetsClicksThrough) {
    HWND s = control("STATIC", "&File", 0, 170, 10, 10, 100, 20);
    HWND raw = control("STATIC", "&File", SS_NOPREFIX, 171, 10, 40, 100, 20);
    UpdateWindow(s);
    UpdateWindow(raw);
    auto texts = [](HWND h) {
        std::vector<std::string> t;
        for (const w16::DrawOp& op : w16::GetDisplayList(h)->ops)
            if (op.name == "TextOut") t.push_back(op.text);
        return t;
    };
    EXPECT_EQ(texts(s), (std::vector<std::string>{"File"}));
    EXPECT_EQ(texts(raw), (std::vector<std::string>{"&File"}));
    bool underlined = false;
    for (const w16::DrawOp& op : w16::GetDisplayList(s)->ops) underlined = underlined || op.name == "LineTo";
    EXPECT_TRUE(underlined);
    click(s, 5, 5);
    EXPECT_EQ(of(panel, WM_LBUTTONDOWN).size(), 1u);
    EXPECT_EQ(SendMessage(s, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
}

TEST_F(Controls, TheTraceHoldsTheProgramsCallsNotTheControlsOwn) {
    HWND l = control("LISTBOX", "", WS_BORDER | LBS_NOTIFY, 135, 10, 10, 150, 100);
    setHook([&](HWND h, UINT m, WPARAM, LPARAM lp, LRESULT*) {
        if (h == panel && m == WM_COMMAND && HIWORD(lp) == LBN_SELCHANGE) SetWindowText(frame, "picked");
        return false;
    });
    w16::TakeTrace();
    w16::SetTrace(true);
    SendMessage(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("only"));
    click(l, 5, 3);  // paints the list and notifies the panel
    w16::SetTrace(false);
    std::vector<std::string> t = w16::TakeTrace();
    auto has = [&](const std::string& prefix) {
        for (const std::string& line : t)
            if (line.rfind(prefix, 0) == 0) return true;
        return false;
    };
    EXPECT_TRUE(has("SendMessage(" + std::to_string(l)));
    EXPECT_TRUE(has("SetWindowText(" + std::to_string(frame) + ", \"picked\")"));
    EXPECT_FALSE(has("TextOut("));
    EXPECT_FALSE(has("BeginPaint(" + std::to_string(l)));
}

TEST_F(Controls, ScreenshotOfAPanelWithEachControl) {
    LRESULT brush = 0;
    setHook([&](HWND h, UINT m, WPARAM wp, LPARAM lp, LRESULT* r) {
        // As the library's panels answer for texts and buttons.
        if (h == panel && m == WM_CTLCOLOR && (HIWORD(lp) == CTLCOLOR_STATIC || HIWORD(lp) == CTLCOLOR_BTN)) {
            SetBkColor(wp, RGB(200, 200, 200));
            *r = brush = GetStockObject(LTGRAY_BRUSH);
            return true;
        }
        if (h == panel && m == WM_ERASEBKGND) {
            RECT rc;
            GetClientRect(h, &rc);
            FillRect(wp, &rc, GetStockObject(LTGRAY_BRUSH));
            *r = 1;
            return true;
        }
        return false;
    });
    InvalidateRect(panel, nullptr, TRUE);
    HWND ok = control("BUTTON", "OK", WS_TABSTOP, 100, 8, 8, 60, 24);
    control("BUTTON", "Cancel", WS_TABSTOP, 101, 76, 8, 72, 24);
    SendMessage(panel, DM_SETDEFID, 100, 0);
    HWND check = control("BUTTON", "Watch facts", BS_AUTOCHECKBOX | WS_TABSTOP, 102, 160, 10, 120, 20);
    SendMessage(check, BM_SETCHECK, 1, 0);
    HWND group = control("BUTTON", "Strategy", BS_GROUPBOX, 103, 8, 40, 200, 50);
    HWND depth = control("BUTTON", "Depth", BS_AUTORADIOBUTTON | WS_GROUP, 104, 16, 60, 80, 20);
    control("BUTTON", "Breadth", BS_AUTORADIOBUTTON, 105, 110, 60, 90, 20);
    SendMessage(depth, BM_SETCHECK, 1, 0);
    control("STATIC", "Name:", 0, 106, 220, 44, 48, 16);
    HWND edit = control("EDIT", "ruleset", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 107, 272, 40, 100, 24);
    HWND list = control("LISTBOX", "", WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 108, 8, 100, 150, 84);
    for (const char* s : {"alpha", "beta", "gamma", "delta", "epsilon", "zeta"})
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    SendMessage(list, LB_SETCURSEL, 1, 0);
    HWND combo = control("COMBOBOX", "", WS_BORDER | WS_VSCROLL | CBS_DROPDOWNLIST, 109, 170, 100, 120, 120);
    SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("red"));
    SendMessage(combo, CB_SETCURSEL, 0, 0);
    HWND bar = control("SCROLLBAR", "", SBS_HORZ, 110, 170, 140, 190, 16);
    SetScrollRange(bar, SB_CTL, 0, 10, FALSE);
    SetScrollPos(bar, SB_CTL, 3, FALSE);
    HWND multi = control("EDIT", "", WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_WANTRETURN, 111, 170, 162, 120, 60);
    SetWindowText(multi, "one\r\ntwo\r\nthree\r\nfour\r\nfive\r\nsix");
    SetFocus(edit);
    drain();
    std::string path = std::string(::testing::TempDir()) + "controls-panel.png";
    ASSERT_TRUE(w16::WriteScreenshot(frame, path.c_str()));
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    std::printf("screenshot: %s\n", path.c_str());
    auto pixel = [&](HWND h, int x, int y) {
        POINT p{x, y}, o{0, 0};
        ClientToScreen(h, &p);
        ClientToScreen(frame, &o);
        RECT fr;
        GetWindowRect(frame, &fr);
        return w16::ScreenshotPixel(frame, p.x - fr.left, p.y - fr.top);
    };
    EXPECT_EQ(pixel(panel, 300, 220), 0xC0C0C0u);   // the panel's grey
    EXPECT_EQ(pixel(ok, 30, 1), 0x000000u);         // the default button's heavy frame
    EXPECT_EQ(pixel(ok, 30, 12), 0xC0C0C0u);        // its face
    EXPECT_EQ(pixel(check, 6, 8), 0xFFFFFFu);       // inside the check box
    EXPECT_EQ(pixel(list, 100, 16 + 8), 0x800000u); // the selected item, 0xBBGGRR navy
    EXPECT_EQ(pixel(list, 100, 8), 0xFFFFFFu);      // an item not selected
    EXPECT_EQ(pixel(edit, 90, 8), 0xFFFFFFu);       // the field
    RECT mc;
    GetClientRect(multi, &mc);
    EXPECT_EQ(mc.right, 120 - 2 - 16);  // the border and the vertical bar
    // Set text leaves the caret at its end, so the last three of the six
    // lines are in view, the first of them at the top.
    EXPECT_EQ(GetScrollPos(multi, SB_VERT), 3);
    int inked = 0;
    for (int x = 0; x < 4 * 8; ++x)
        for (int y = 0; y < 16; ++y) inked += pixel(multi, x, y) != 0xFFFFFFu;
    EXPECT_GT(inked, 10);                         // "four"
    EXPECT_EQ(pixel(multi, 80, 8), 0xFFFFFFu);    // right of it
    // The panel's grey shows inside the group box, whose frame stays over
    // the panel painted again.
    EXPECT_EQ(pixel(group, 100, 44), 0xC0C0C0u);
    InvalidateRect(panel, nullptr, TRUE);
    drain();
    EXPECT_EQ(pixel(group, 100, 49), 0x000000u);
    EXPECT_EQ(pixel(group, 100, 44), 0xC0C0C0u);
    EXPECT_NE(brush, 0);
}

}  // namespace
