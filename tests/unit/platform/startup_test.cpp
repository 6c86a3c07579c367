// Start-up and resources: the command line handed to WinMain, the module
// path, the exit code, and the program's resources looked up by name.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "w16test.h"

namespace {

// Runs w16::Start with small entry functions in place of a real program and checks what they
// receive and which exit code comes back, then looks up icons, cursors and a dialog template by
// name. One entry posts its own quit message, so it can run inside the test. The other waits for
// scripted input and may end the process, so it runs in a child process and is judged by its exit
// code and the dump file it leaves.
class Startup : public W16Test {};

// The entry is a plain function with a fixed signature, so it hands its arguments back to the test
// through these globals.
std::string g_cmd;
HINSTANCE g_inst;

int PASCAL fakeEntry(HINSTANCE inst, HINSTANCE prev, LPSTR cmd, int) {
    g_cmd = cmd;
    g_inst = inst;
    EXPECT_EQ(prev, 0);
    char path[200];
    EXPECT_GT(GetModuleFileName(inst, path, sizeof path), 0);
    EXPECT_EQ(path[0], '/');
    // The quit message is posted before the loop starts, so the loop ends without any input, and
    // its code 5 travels through wParam to the result of Start.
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
    // The program's own path is left out, and the remaining arguments are joined with a space.
    EXPECT_EQ(g_cmd, "-nelko rules.nlk");
    EXPECT_EQ(g_inst, w16::Instance());
    char* only[] = {prog, nullptr};
    // Without arguments the entry still gets an empty string and not a null pointer, which its
    // assignment to a std::string could not take.
    w16::Start(1, only, fakeEntry);
    EXPECT_EQ(g_cmd, "");
}

TEST_F(Startup, ResourcesAreFoundWhateverTheCaseOfTheirNames) {
    HINSTANCE inst = w16::Instance();
    EXPECT_NE(LoadIcon(inst, "door_icn"), 0);
    // All spellings give the same handle, so the lookup does not load a second copy for a
    // different case.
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
    // A zero instance asks for the system's own cursors.
    EXPECT_NE(LoadCursor(0, IDC_ARROW), 0);
    EXPECT_EQ(LoadCursor(0, "KVCURSOR_HAND"), 0);  // program resources need the program's instance
    EXPECT_EQ(LoadAccelerators(inst, "anything"), 0);
    // SetCursor returns the cursor that was set before; 0 here means that loading the others did
    // not set one.
    EXPECT_EQ(SetCursor(LoadCursor(0, IDC_WAIT)), 0);
}

TEST_F(Startup, DialogFromTheTemplateGetsItsFontThenInitDialog) {
    HWND owner = top("Owner");
    std::vector<UINT> order;
    // A lambda that captures something cannot become a DLGPROC, so the procedure reaches the local
    // vector through this static pointer. It holds good while the test runs.
    static std::vector<UINT>* log;
    log = &order;
    DLGPROC proc = [](HWND, UINT m, WPARAM, LPARAM) -> BOOL {
        if (m == WM_SETFONT || m == WM_INITDIALOG || m == WM_CREATE) log->push_back(m);
        return FALSE;
    };
    HWND d = CreateDialog(w16::Instance(), "kvDummyDialog", owner, proc);
    ASSERT_NE(d, 0);
    // The font arrives before WM_INITDIALOG, so a dialog procedure can rely on it while it sets up
    // its controls.
    EXPECT_EQ(order, (std::vector<UINT>{WM_CREATE, WM_SETFONT, WM_INITDIALOG}));
    EXPECT_FALSE(IsWindowVisible(d));
    EXPECT_EQ(GetParent(d), owner);
    LONG style = GetWindowLong(d, GWL_STYLE);
    EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
    EXPECT_TRUE(SendMessage(d, DM_SETDEFID, 7, 0));
    // The low word carries the default button's number; the high word holds a flag and is left out
    // of the comparison.
    EXPECT_EQ(LOWORD(SendMessage(d, DM_GETDEFID, 0, 0)), 7);
    EXPECT_EQ(CreateDialog(w16::Instance(), "noDialog", owner, proc), 0);
}

// A minimal program for the headless run. A click writes its client coordinates into the window's
// title, where the dump can show them, and destroying the window quits with code 3. The title
// "App" is what the script lines use to find the window.
int PASCAL clickCounter(HINSTANCE inst, HINSTANCE, LPSTR, int) {
    WNDCLASS wc{};
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_LBUTTONDOWN) {
            char t[32];
            std::snprintf(t, sizeof t, "clicked at %d,%d", LOWORD(lp), HIWORD(lp));
            SetWindowText(h, t);
        }
        if (m == WM_DESTROY) PostQuitMessage(3);
        return DefWindowProc(h, m, wp, lp);
    };
    wc.hInstance = inst;
    wc.lpszClassName = "counter";
    RegisterClass(&wc);
    CreateWindow("counter", "App", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, 0, 0, inst, nullptr);
    MSG m;
    while (GetMessage(&m, 0, 0, 0)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    return m.wParam;
}

// A whole headless run as a program's main drives it: the script from
// W16_SCRIPT, the dump at the end into W16_DUMP.
TEST_F(Startup, AHeadlessRunTakesItsScriptAndEndsWithTheDiagnosticCode) {
    // mkdtemp replaces the X's in place, so the name has to be a writable array.
    char dir[] = "/tmp/w16runXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string script = std::string(dir) + "/run.w16", dump = std::string(dir) + "/dump.txt";
    {
        // The stream is a temporary, so the script is flushed and closed at the end of this
        // statement, before the child process opens it.
        std::ofstream(script) << "# click the client area, then run dry\nclick \"App\" 7 9\n";
    }
    char prog[] = "/usr/bin/app";
    char* argv[] = {prog, nullptr};
    // The statement runs in a child process, so neither its exit nor its environment reaches the
    // test. That is why the second run sets W16_SCRIPT again and has no W16_DUMP.
    EXPECT_EXIT(
        {
            setenv("W16_SCRIPT", script.c_str(), 1);
            setenv("W16_DUMP", dump.c_str(), 1);
            std::exit(w16::Start(1, argv, clickCounter));
        },
        ::testing::ExitedWithCode(W16_EXIT_SCRIPT_EXHAUSTED), "exhausted");
    std::ifstream in(dump);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The click at 7,9 comes back unchanged, so the script's coordinates are relative to the
    // client area of the window it names.
    EXPECT_NE(all.find("text \"clicked at 7,9\""), std::string::npos) << all;
    // Closing the window ends the run normally with the quit code.
    {
        std::ofstream(script) << "close \"App\"\n";
    }
    EXPECT_EXIT(
        {
            setenv("W16_SCRIPT", script.c_str(), 1);
            std::exit(w16::Start(1, argv, clickCounter));
        },
        ::testing::ExitedWithCode(3), "");
    // rmdir removes only an empty directory, so both files have to go first.
    std::remove(script.c_str());
    std::remove(dump.c_str());
    rmdir(dir);
}

}  // namespace
