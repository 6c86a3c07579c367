// The questions a presenter with a user asks in our own windows: the
// message box, the file dialog, the print dialog, pop-up menus and the menu
// bar. Here the user is the input script: it clicks and types into the real
// windows instead of answering them outright.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "commdlg.h"
#include "w16test.h"

namespace {

// A user who acts out the input script, then has nothing more to do.
class ScriptedUser : public w16::UserPresenter {
public:
    void WaitForInput() override {
        if (w16::StepScript()) return;
        std::fprintf(stderr, "the input script ran out while a window waited\n");
        std::_Exit(W16_EXIT_SCRIPT_EXHAUSTED);
    }
};

class UserDialogs : public W16Test {
protected:
    void SetUp() override {
        W16Test::SetUp();
        w16::SetPresenter(std::make_unique<ScriptedUser>());
    }
    void TearDown() override {
        w16::SetPresenter(nullptr);
        W16Test::TearDown();
    }
};

TEST_F(UserDialogs, AMessageBoxIsAWindowWithItsButtons) {
    HWND f = top("Quorvel");
    ASSERT_TRUE(w16::LoadScript("click \"&No\""));
    EXPECT_EQ(MessageBox(f, "Save the rules?\nThey changed.", "Quorvel", MB_YESNOCANCEL | MB_ICONQUESTION), IDNO);
    EXPECT_TRUE(IsWindowEnabled(f));
    // Return takes the default button, Escape gives Cancel where there is one.
    ASSERT_TRUE(w16::LoadScript("key return"));
    EXPECT_EQ(MessageBox(f, "Retry?", "Quorvel", MB_RETRYCANCEL | MB_DEFBUTTON2), IDCANCEL);
    ASSERT_TRUE(w16::LoadScript("key escape"));
    EXPECT_EQ(MessageBox(f, "Done.", "Quorvel", MB_OK), IDOK);
    ASSERT_TRUE(w16::LoadScript("close active\nkey escape\nclick \"&Yes\""));
    EXPECT_EQ(MessageBox(f, "Really?", "Quorvel", MB_YESNO), IDYES);  // a Yes/No box can only be answered
}

TEST_F(UserDialogs, TheMessageBoxDisablesItsOwnerWhileItWaits) {
    HWND f = top("Quorvel");
    bool disabledMeanwhile = false;
    setHook([&](HWND h, UINT m, WPARAM, LPARAM, LRESULT*) {
        if (h == f && m == WM_ENABLE) disabledMeanwhile = disabledMeanwhile || !IsWindowEnabled(f);
        return false;
    });
    ASSERT_TRUE(w16::LoadScript("screenshot active \"" + ::testing::TempDir() + "messagebox.png\"\nclick \"OK\""));
    EXPECT_EQ(MessageBox(f, "The rules are loaded.", "Quorvel", MB_OK), IDOK);
    EXPECT_TRUE(disabledMeanwhile);
    EXPECT_TRUE(IsWindowEnabled(f));
}

TEST_F(UserDialogs, TheFileDialogListsTheFolderAndReturnsTheChosenFile) {
    char dir[] = "/tmp/w16fileXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string d = dir;
    for (const char* n : {"/zoo.nlk", "/farm.nlk", "/notes.txt"}) std::ofstream(d + n) << "x";
    mkdir((d + "/sub").c_str(), 0700);
    std::ofstream(d + "/sub/deep.nlk") << "x";
    char file[400] = "";
    OPENFILENAME ofn{};
    ofn.lStructSize = W16_SIZEOF_OPENFILENAME;
    ofn.lpstrFilter = "Files (*.nlk)\0*.nlk\0All (*.*)\0*.*\0\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = dir;
    ofn.lpstrTitle = "Load";
    // The files list holds farm.nlk, zoo.nlk (sorted, *.nlk only); a double
    // click on the first chooses it.
    ASSERT_TRUE(w16::LoadScript("dump \"" + ::testing::TempDir() + "filedialog.txt\"\nscreenshot active \"" +
                                ::testing::TempDir() + "filedialog.png\"\ndblclick #201 10 3"));
    ASSERT_TRUE(GetOpenFileName(&ofn));
    EXPECT_EQ(std::string(file), d + "/farm.nlk");
    std::ifstream dumped(::testing::TempDir() + "filedialog.txt");
    std::string all((std::istreambuf_iterator<char>(dumped)), std::istreambuf_iterator<char>());
    EXPECT_NE(all.find("0 \"farm.nlk\""), std::string::npos) << all;
    EXPECT_NE(all.find("1 \"zoo.nlk\""), std::string::npos);
    EXPECT_EQ(all.find("notes.txt"), std::string::npos);
    EXPECT_NE(all.find("\"[sub]\""), std::string::npos);
    // Into the subfolder by a double click, then a name typed and OK.
    ASSERT_TRUE(w16::LoadScript("dblclick #204 10 19\nclick #200\ntype \"new\"\nkey return"));
    ofn.lpstrDefExt = "nlk";
    ASSERT_TRUE(GetSaveFileName(&ofn));
    EXPECT_EQ(std::string(file), d + "/sub/new.nlk");
    // Cancel.
    ASSERT_TRUE(w16::LoadScript("click \"Cancel\""));
    EXPECT_FALSE(GetOpenFileName(&ofn));
    for (const char* n : {"/zoo.nlk", "/farm.nlk", "/notes.txt", "/sub/deep.nlk"}) unlink((d + n).c_str());
    rmdir((d + "/sub").c_str());
    rmdir(dir);
}

TEST_F(UserDialogs, ThePrintDialogAsksForTheFolder) {
    ASSERT_TRUE(w16::LoadScript("click #100\nkey end\ntype \"/pages\"\nclick \"OK\""));
    PRINTDLG pd{};
    pd.lStructSize = W16_SIZEOF_PRINTDLG;
    pd.Flags = PD_RETURNDC | PD_NOPAGENUMS | PD_NOSELECTION;
    ASSERT_TRUE(PrintDlg(&pd));
    EXPECT_NE(pd.hDC, 0);
    std::vector<std::string> ev = w16::TakeEvents();
    ASSERT_FALSE(ev.empty());
    EXPECT_EQ(ev.back().substr(ev.back().size() - 7), "/pages\"");
    DeleteDC(pd.hDC);
}

TEST_F(UserDialogs, APopupMenuIsBrowsedWithKeysAndClicks) {
    HWND f = top("Quorvel");
    HMENU menu = CreatePopupMenu(), more = CreatePopupMenu();
    AppendMenu(menu, MF_STRING, 11, "&Run");
    AppendMenu(menu, MF_STRING | MF_GRAYED, 12, "&Step");
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, MF_POPUP, more, "&More");
    AppendMenu(more, MF_STRING, 21, "&Reset");
    drain();
    seen().clear();
    // Down to Run, down again skips nothing grayed (grayed items are reached,
    // not chosen), down to More, right into its pop-up, Return on Reset.
    ASSERT_TRUE(w16::LoadScript("key down\nkey down\nkey down\nkey right\nkey return"));
    TrackPopupMenu(menu, TPM_LEFTBUTTON, 100, 100, 0, f, nullptr);
    drain();
    std::vector<Seen> cmds = of(f, WM_COMMAND);
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].wp, 21);
    EXPECT_EQ(cmds[0].lp, 0);
    std::vector<Seen> sel = of(f, WM_MENUSELECT);
    ASSERT_FALSE(sel.empty());
    EXPECT_EQ(LOWORD(sel.back().lp), 0xFFFF);  // the menus closed
    // A click on an item: items are 18 pixels high inside a 1-pixel border.
    seen().clear();
    ASSERT_TRUE(w16::LoadScript("click @110,110"));
    TrackPopupMenu(menu, TPM_LEFTBUTTON, 100, 100, 0, f, nullptr);
    drain();
    cmds = of(f, WM_COMMAND);
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].wp, 11);
    // A press outside dismisses the menu, and so does Escape: no command.
    for (const char* dismiss : {"click @400,400", "key escape"}) {
        seen().clear();
        ASSERT_TRUE(w16::LoadScript(dismiss));
        TrackPopupMenu(menu, TPM_LEFTBUTTON, 100, 100, 0, f, nullptr);
        drain();
        EXPECT_TRUE(of(f, WM_COMMAND).empty());
        EXPECT_EQ(LOWORD(of(f, WM_MENUSELECT).back().lp), 0xFFFF);
    }
}

TEST_F(UserDialogs, TheMenuBarOpensItsMenusUnderTheirTitles) {
    HWND f = top("Quorvel", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300);
    HMENU bar = CreateMenu(), file = CreatePopupMenu(), help = CreatePopupMenu();
    AppendMenu(file, MF_STRING, 101, "&Load...");
    AppendMenu(file, MF_STRING, 102, "&Save");
    AppendMenu(bar, MF_POPUP, file, "&File");
    AppendMenu(help, MF_STRING, 201, "&About");
    AppendMenu(bar, MF_POPUP, help, "&Help");
    SetMenu(f, bar);
    drain();
    seen().clear();
    // The bar lies under the caption: border 4, caption 20, so y = 24 + 10.
    // "File" spans 8 + 4 * 8 + 8 pixels; its menu opens below the bar.
    ASSERT_TRUE(w16::LoadScript("click @20,34\nclick @20,68"));
    w16::StepScript();
    drain();
    std::vector<Seen> cmds = of(f, WM_COMMAND);
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].wp, 102);  // the second item: 44 + 1 + 18 + 5
    EXPECT_EQ(of(f, WM_INITMENU).size(), 1u);
    ASSERT_FALSE(of(f, WM_INITMENUPOPUP).empty());
    EXPECT_EQ(of(f, WM_INITMENUPOPUP)[0].wp, file);
    // Moving along the bar with the button held switches menus; the arrow keys too.
    seen().clear();
    ASSERT_TRUE(w16::LoadScript("click @20,34\nkey right\nkey return"));
    w16::StepScript();
    drain();
    cmds = of(f, WM_COMMAND);
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].wp, 201);
    // From the keyboard alone: Alt and a title's letter open its menu, F10
    // highlights the first title.
    for (const char* keys : {"key alt+h\nkey return", "key f10\nkey right\nkey down\nkey return"}) {
        seen().clear();
        ASSERT_TRUE(w16::LoadScript(keys));
        w16::StepScript();
        drain();
        cmds = of(f, WM_COMMAND);
        ASSERT_EQ(cmds.size(), 1u) << keys;
        EXPECT_EQ(cmds[0].wp, 201);
    }
}

}  // namespace
