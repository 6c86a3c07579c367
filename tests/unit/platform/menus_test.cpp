// Menus: items by position and command, states and texts, the resource
// menu, and scripted choices from pop-ups and menu bars.
#include "w16test.h"

namespace {

// Builds small menus, changes them through the menu calls and reads the result back, then lets
// scripted input choose from pop-ups and bars and checks which messages the window received. Most
// tests start from the bar that sample() returns, and the positions and command numbers they use
// are the ones set there. The scripted tests follow a fixed order: drain what window creation left
// behind, clear the record, load the script, run it, and then read the messages with of().
// TrackPopupMenu takes its script line by itself, while choices from a menu bar need
// loopUntilScriptTaken() to step the script.
class Menus : public W16Test {
protected:
    // Position 0 of the bar is the File pop-up, which holds 101, a separator and the More pop-up
    // with 201 in it; position 1 is the plain item 301. The tests count on these positions. Both
    // pop-ups are attached, so destroying the bar takes them with it, and a caller that gives the
    // bar to a window leaves its destruction to that window.
    HMENU sample() {
        HMENU bar = CreateMenu();
        HMENU file = CreatePopupMenu();
        HMENU sub = CreatePopupMenu();
        AppendMenu(file, MF_STRING, 101, "&Load...\tCtrl+L");
        AppendMenu(file, MF_SEPARATOR, 0, nullptr);
        AppendMenu(sub, MF_STRING, 201, "&Deep");
        AppendMenu(file, MF_POPUP, sub, "&More");
        AppendMenu(bar, MF_POPUP, file, "&File");
        AppendMenu(bar, MF_STRING | MF_MENUBREAK, 301, "&Run");
        return bar;
    }
    // Drains the queue after each script step, so that the messages one step causes are handled
    // before the next step runs. The loop ends when StepScript reports that it took nothing more.
    void loopUntilScriptTaken() {
        while (w16::StepScript()) drain();
    }
};

TEST_F(Menus, StatesAndStringsByCommandAndPosition) {
    HMENU bar = sample();
    // An unknown command gives all bits set, because 0 is already the state of a plain enabled,
    // unchecked item, as the next check shows.
    EXPECT_EQ(GetMenuState(bar, 999, MF_BYCOMMAND), static_cast<UINT>(-1));
    EXPECT_EQ(GetMenuState(bar, 201, MF_BYCOMMAND), 0);  // found through two pop-ups
    // CheckMenuItem and EnableMenuItem return the state from before the change, so the new state
    // has to be read back separately.
    EXPECT_EQ(CheckMenuItem(bar, 201, MF_CHECKED), MF_UNCHECKED);
    EXPECT_EQ(GetMenuState(bar, 201, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    EXPECT_EQ(EnableMenuItem(bar, 101, MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(GetMenuState(bar, 101, MF_BYCOMMAND), MF_GRAYED);
    EXPECT_EQ(EnableMenuItem(bar, 999, MF_GRAYED), -1);
    HMENU file = GetSubMenu(bar, 0);
    EXPECT_EQ(GetMenuState(file, 1, MF_BYPOSITION), MF_SEPARATOR);
    // For a pop-up the high byte holds the item count and the low byte the flags. File has 101,
    // the separator and More, so the separator counts too.
    EXPECT_EQ(GetMenuState(bar, 0, MF_BYPOSITION), (3u << 8) | MF_POPUP);  // a pop-up of 3 items
    // MF_STRING is 0, so the break flag is all that is left of this item's state.
    EXPECT_EQ(GetMenuState(bar, 1, MF_BYPOSITION), MF_MENUBREAK);
    char buf[8];
    EXPECT_EQ(GetMenuString(bar, 0, buf, sizeof buf, MF_BYPOSITION), 5);
    EXPECT_STREQ(buf, "&File");
    // The size includes the terminating zero: 5 leaves room for the four characters "&Loa", and
    // the returned length leaves the terminator out.
    EXPECT_EQ(GetMenuString(bar, 101, buf, 5, MF_BYCOMMAND), 4);
    EXPECT_STREQ(buf, "&Loa");
    EXPECT_EQ(GetMenuItemCount(bar), 2);
    // A pop-up has no command number, so asking for one gives the same all-ones value as a failed
    // lookup.
    EXPECT_EQ(GetMenuItemID(bar, 0), static_cast<UINT>(-1));
    EXPECT_EQ(GetMenuItemID(bar, 1), 301);
}

TEST_F(Menus, InsertModifyRemoveAndDestroy) {
    HMENU bar = sample();
    HMENU file = GetSubMenu(bar, 0);
    HMENU window = CreatePopupMenu();
    // Inserting at position 1 puts Window before Run, which moves on to position 2. Run is
    // addressed by its command below, so the shift does not matter there.
    EXPECT_TRUE(InsertMenu(bar, 1, MF_BYPOSITION | MF_POPUP, window, "&Window"));
    char buf[32];
    GetMenuString(bar, 1, buf, sizeof buf, MF_BYPOSITION);
    EXPECT_STREQ(buf, "&Window");
    // ModifyMenu replaces the command number as well as the text and state, so 301 can no longer
    // be found afterwards.
    EXPECT_TRUE(ModifyMenu(bar, 301, MF_BYCOMMAND | MF_STRING | MF_DISABLED, 302, "&Go"));
    EXPECT_EQ(GetMenuState(bar, 301, MF_BYCOMMAND), static_cast<UINT>(-1));
    EXPECT_EQ(GetMenuState(bar, 302, MF_BYCOMMAND), MF_DISABLED);
    // Removing detaches the pop-up without destroying it; destroying a menu destroys its pop-ups.
    EXPECT_TRUE(RemoveMenu(bar, 1, MF_BYPOSITION));
    EXPECT_TRUE(IsMenu(window));
    EXPECT_EQ(GetMenuItemCount(bar), 2);
    // By now the bar holds File and Go. File goes with it, while the Window pop-up was detached
    // above and stays valid.
    EXPECT_TRUE(DestroyMenu(bar));
    EXPECT_FALSE(IsMenu(bar));
    EXPECT_FALSE(IsMenu(file));
    EXPECT_TRUE(IsMenu(window));
}

TEST_F(Menus, TheResourceWindowMenu) {
    HMENU m = LoadMenu(w16::Instance(), "kvDefaultMenu");
    ASSERT_NE(m, 0);
    HMENU w = GetSubMenu(m, 0);
    char buf[32];
    GetMenuString(m, 0, buf, sizeof buf, MF_BYPOSITION);
    EXPECT_STREQ(buf, "&Window");
    const struct {
        UINT id;
        const char* text;
    } items[] = {{4002, "&Cascade"}, {4001, "&Tile"}, {4003, "&Arrange icons"}, {4004, "&Next"}};
    ASSERT_EQ(GetMenuItemCount(w), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(GetMenuItemID(w, i), items[i].id);
        GetMenuString(w, static_cast<UINT>(i), buf, sizeof buf, MF_BYPOSITION);
        EXPECT_STREQ(buf, items[i].text);
    }
    // An unknown name gives 0, and so does a known name without the program's instance.
    EXPECT_EQ(LoadMenu(w16::Instance(), "noMenu"), 0);
    EXPECT_EQ(LoadMenu(0, "kvDefaultMenu"), 0);
}

TEST_F(Menus, ScriptedPopupChoicePostsTheCommandToTheOwner) {
    HWND owner = top("Owner");
    drain();
    HMENU pop = CreatePopupMenu();
    AppendMenu(pop, MF_STRING, 11, "&One");
    AppendMenu(pop, MF_STRING | MF_GRAYED, 12, "&Two");
    // Each TrackPopupMenu call below takes one line, in order: the first chooses by command
    // number, the second by text without its ampersand, and the third dismisses the menu.
    w16::LoadScript("popup 11\npopup \"Two\"\npopup cancel\n");
    seen().clear();
    EXPECT_TRUE(TrackPopupMenu(pop, TPM_LEFTBUTTON, 5, 5, 0, owner, nullptr));
    EXPECT_TRUE(of(owner, WM_COMMAND).empty());  // posted, not sent
    drain();
    std::vector<Seen> cmds = of(owner, WM_COMMAND);
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].wp, 11);
    EXPECT_EQ(cmds[0].lp, 0);
    // A grayed item and a dismissed menu give no command.
    TrackPopupMenu(pop, TPM_LEFTBUTTON, 5, 5, 0, owner, nullptr);
    TrackPopupMenu(pop, TPM_LEFTBUTTON, 5, 5, 0, owner, nullptr);
    drain();
    // The record has not been cleared since the first choice, so a count still at 1 means that the
    // two later calls added nothing.
    EXPECT_EQ(of(owner, WM_COMMAND).size(), 1u);
}

TEST_F(Menus, MenuBarChoiceBrowsesThenCloses) {
    HWND f = top("Frame");
    HMENU bar = sample();
    SetMenu(f, bar);
    drain();
    seen().clear();
    // Deep sits two levels down, so the choice has to open File and then More before it reaches
    // 201.
    w16::LoadScript("menu \"Frame\" \"Deep\"\n");
    loopUntilScriptTaken();
    std::vector<Seen> sel = of(f, WM_MENUSELECT);
    // At least three selections are needed: the File pop-up, the item 201 and the closing notice,
    // which comes last. That is why the chosen item is looked for one place before the end.
    ASSERT_GE(sel.size(), 3u);
    EXPECT_EQ(sel[0].wp, GetSubMenu(bar, 0));  // the pop-up first
    EXPECT_EQ(sel[sel.size() - 2].wp, 201);
    // The high word names the menu that holds the selected item. More is at position 2 of File
    // because the separator takes position 1.
    EXPECT_EQ(HIWORD(sel[sel.size() - 2].lp), GetSubMenu(GetSubMenu(bar, 0), 2));
    EXPECT_EQ(LOWORD(sel.back().lp), 0xFFFF);  // the menu closed
    EXPECT_EQ(HIWORD(sel.back().lp), 0);
    std::vector<Seen> cmds = of(f, WM_COMMAND);
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].wp, 201);
    EXPECT_EQ(cmds[0].lp, 0);
    // WM_INITMENU comes once for the whole visit to the bar, however many pop-ups are opened on
    // the way.
    EXPECT_EQ(of(f, WM_INITMENU).size(), 1u);
}

TEST_F(Menus, AWindowsMenuBarGoesWithTheWindowButADetachedPopupSurvives) {
    HWND f = top("Frame");
    HMENU bar = sample();
    HMENU file = GetSubMenu(bar, 0);
    HMENU window = GetSubMenu(LoadMenu(w16::Instance(), "kvDefaultMenu"), 0);
    AppendMenu(bar, MF_POPUP, window, "&Window");
    SetMenu(f, bar);
    // Position 2 is the Window pop-up appended after File and Run. Taking it out before the window
    // is destroyed is what keeps it alive.
    RemoveMenu(bar, 2, MF_BYPOSITION);
    DestroyWindow(f);
    EXPECT_FALSE(IsMenu(bar));
    EXPECT_FALSE(IsMenu(file));
    EXPECT_TRUE(IsMenu(window));
}

TEST_F(Menus, ADisabledWindowsMenuBarDoesNothing) {
    HWND f = top("Frame");
    SetMenu(f, sample());
    EnableWindow(f, FALSE);
    drain();
    seen().clear();
    w16::LoadScript("menu \"Frame\" 301\n");
    loopUntilScriptTaken();
    EXPECT_TRUE(of(f, WM_COMMAND).empty());
    EXPECT_TRUE(of(f, WM_MENUSELECT).empty());
    std::vector<std::string> ev = w16::TakeEvents();
    // The script line is used up and reported even though it has no effect, so the script does not
    // stall on a disabled window.
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0], "script line 1: menu ignored, the window is disabled");
}

// The owner's highlight handler may empty the bar, or give the window
// another one, while a title is being pressed: nothing opens or is
// chosen, and the keys that move along the bar or into the gone pop-up do
// nothing.
TEST_F(Menus, AHighlightHandlerThatChangesTheBarOpensNothing) {
    for (bool replace : {false, true}) {
        HWND f = top("Frame");
        HMENU bar = sample();
        SetMenu(f, bar);
        drain();
        bool changed = false;
        // The flag lets the first highlight alone change the bar, so the keys that follow meet a
        // bar that is already changed. Returning false passes each message on to its usual
        // handling.
        setHook([&](HWND, UINT msg, WPARAM, LPARAM lp, LRESULT*) {
            if (msg != WM_MENUSELECT || !(LOWORD(lp) & MF_HILITE) || changed) return false;
            changed = true;
            if (replace) {
                // The window gets its new bar first, so the old one is no longer attached when it
                // is destroyed.
                SetMenu(f, sample());
                DestroyMenu(bar);
            } else {
                while (GetMenuItemCount(bar) > 0) DeleteMenu(bar, 0, MF_BYPOSITION);
            }
            return false;
        });
        POINT client{0, 0};
        ClientToScreen(f, &client);
        seen().clear();
        // The point lies 6 pixels above the client area, where the bar is, and 10 pixels in from
        // the left, on the first title.
        w16::LoadScript("click @" + std::to_string(client.x + 10) + "," + std::to_string(client.y - 6) +
                        "\nkey Right\nkey Left\nkey Down\nkey Escape\n");
        loopUntilScriptTaken();
        // The hook refers to locals of this round, so it has to be gone before they are.
        setHook(nullptr);
        // Without this check the test would also pass if the click missed the bar, since the
        // records below would be empty then too.
        EXPECT_TRUE(changed) << replace;
        EXPECT_TRUE(of(f, WM_INITMENUPOPUP).empty()) << replace;
        EXPECT_TRUE(of(f, WM_COMMAND).empty()) << replace;
        DestroyWindow(f);
    }
}

}  // namespace
