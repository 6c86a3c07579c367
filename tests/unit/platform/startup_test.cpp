// Start-up and resources: the command line handed to WinMain, the module
// path, the exit code, and the program's resources looked up by name.
#include <cstring>
#include <string>

#include "w16test.h"

namespace {

class Startup : public W16Test {};

std::string g_cmd;
HINSTANCE g_inst;

int PASCAL fakeEntry(HINSTANCE inst, HINSTANCE prev, LPSTR cmd, int) {
    g_cmd = cmd;
    g_inst = inst;
    EXPECT_EQ(prev, 0);
    char path[200];
    EXPECT_GT(GetModuleFileName(inst, path, sizeof path), 0);
    EXPECT_EQ(path[0], '/');
    PostQuitMessage(5);
    MSG m;
    while (GetMessage(&m, 0, 0, 0)) DispatchMessage(&m);
    return m.wParam;
}

TEST_F(Startup, TheEntryGetsTheCommandLineAndItsResultIsTheExitCode) {
    char prog[] = "/usr/bin/quorvel";
    char a1[] = "-nelko";
    char a2[] = "rules.nlk";
    char* argv[] = {prog, a1, a2, nullptr};
    EXPECT_EQ(w16::Start(3, argv, fakeEntry), 5);
    EXPECT_EQ(g_cmd, "-nelko rules.nlk");
    EXPECT_EQ(g_inst, w16::Instance());
    char* only[] = {prog, nullptr};
    w16::Start(1, only, fakeEntry);
    EXPECT_EQ(g_cmd, "");
}

TEST_F(Startup, ResourcesAreFoundWhateverTheCaseOfTheirNames) {
    HINSTANCE inst = w16::Instance();
    EXPECT_NE(LoadIcon(inst, "door_icn"), 0);
    EXPECT_EQ(LoadIcon(inst, "DOOR_ICN"), LoadIcon(inst, "Door_Icn"));
    EXPECT_NE(LoadIcon(inst, "ORNA_ICN"), 0);
    for (const char* missing : {"kvSTD_FRAME", "kvSTD_MDIPARENTFRAME", "kvSTD_MDICHILDFRAME"})
        EXPECT_EQ(LoadIcon(inst, missing), 0) << missing;
    for (const char* c : {"kvCURSOR_HAND", "kvCURSOR_BULLSEYE", "kvCURSOR_PENCIL", "kvCURSOR_MAGNIFIER",
                          "kvCURSOR_NO_ENTRY", "kvCURSOR_SIZING", "kvCURSOR_ROLLER", "kvCURSOR_WATCH",
                          "kvCURSOR_PBRUSH", "kvCURSOR_PLEFT", "kvCURSOR_PRIGHT", "kvCURSOR_QARROW",
                          "kvCURSOR_BLANK"})
        EXPECT_NE(LoadCursor(inst, c), 0) << c;
    EXPECT_EQ(LoadCursor(inst, "kvCURSOR_NONE"), 0);
    EXPECT_NE(LoadCursor(0, IDC_ARROW), 0);
    EXPECT_EQ(LoadCursor(0, "KVCURSOR_HAND"), 0);  // program resources need the program's instance
    EXPECT_EQ(LoadAccelerators(inst, "anything"), 0);
    EXPECT_EQ(SetCursor(LoadCursor(0, IDC_WAIT)), 0);
}

TEST_F(Startup, DialogFromTheTemplateGetsItsFontThenInitDialog) {
    HWND owner = top("Owner");
    std::vector<UINT> order;
    static std::vector<UINT>* log;
    log = &order;
    DLGPROC proc = [](HWND, UINT m, WPARAM, LPARAM) -> BOOL {
        if (m == WM_SETFONT || m == WM_INITDIALOG || m == WM_CREATE) log->push_back(m);
        return FALSE;
    };
    HWND d = CreateDialog(w16::Instance(), "kvDummyDialog", owner, proc);
    ASSERT_NE(d, 0);
    EXPECT_EQ(order, (std::vector<UINT>{WM_CREATE, WM_SETFONT, WM_INITDIALOG}));
    EXPECT_FALSE(IsWindowVisible(d));
    EXPECT_EQ(GetParent(d), owner);
    LONG style = GetWindowLong(d, GWL_STYLE);
    EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
    EXPECT_TRUE(SendMessage(d, DM_SETDEFID, 7, 0));
    EXPECT_EQ(LOWORD(SendMessage(d, DM_GETDEFID, 0, 0)), 7);
    EXPECT_EQ(CreateDialog(w16::Instance(), "noDialog", owner, proc), 0);
}

}  // namespace
