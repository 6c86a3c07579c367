// The hooks for tests and the KERNEL calls: the state dump, the call trace,
// fatal exits, program start and the profile calls.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "w16test.h"

namespace {

// These tests run the Windows-style calls in-process and then read back what the layer recorded as
// text or in the file system. State is compared through the string from w16::DumpState, and calls
// through the list from w16::TakeTrace. Started programs are judged by the files they leave and by
// their process state under /proc, so those tests poll with a time limit instead of expecting an
// immediate result.
class Hooks : public W16Test {};

TEST_F(Hooks, DumpShowsTheTreeWithRectanglesTextsMenusAndDrawing) {
    HWND f = top("Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 20, 300, 200);
    HMENU bar = CreateMenu(), file = CreatePopupMenu();
    AppendMenu(file, MF_STRING | MF_CHECKED, 101, "&Load");
    AppendMenu(bar, MF_POPUP, file, "&File");
    SetMenu(f, bar);
    // WS_VSCROLL alone gives the child its scroll bar. No range is ever set, so the dump shows the
    // initial one, 0 to 100 at position 0.
    HWND k = child(f, 7, 5, 5, 50, 40, "rec", WS_CHILD | WS_VISIBLE | WS_VSCROLL);
    SetWindowText(k, "Kid");
    HDC dc = GetDC(k);
    // The count 8 covers say, a blank and the quoted hi with both its quotes. The dump escapes
    // those quotes, hence the doubled backslashes in the expected line.
    TextOut(dc, 1, 2, "say \"hi\"", 8);
    ReleaseDC(k, dc);
    MessageBox(f, "Note", "Caption", MB_OK);
    std::string d = w16::DumpState();
    // A failed search prints the entire dump, since the missing piece alone would not show what
    // was written in its place.
    auto has = [&](const std::string& s) {
        EXPECT_NE(d.find(s), std::string::npos) << "missing: " << s << "\nin:\n" << d;
    };
    has("window " + std::to_string(f) + " class \"rec\" text \"Main\"\n");
    // The rectangle is left, top, right, bottom: 10 + 300 = 310 and 20 + 200 = 220. The client
    // size is smaller by the frame, caption and menu bar, so removing the menu would change it.
    has("  rect 10 20 310 220 client 292 152 style 0x10cf0000 visible active focus\n");
    has("  menu " + std::to_string(bar) + "\n    \"&File\" >\n      101 \"&Load\" checked\n");
    has("  window " + std::to_string(k) + " class \"rec\" id 7 text \"Kid\"\n");
    has("    vscroll 0 100 pos 0\n");
    has("      TextOut (1,2) \"say \\\"hi\\\"\" font=16 fg=#000000 bg=#ffffff\n");
    has("events\n  MessageBox \"Caption\" \"Note\" -> 1\n");
    // The dump follows the z-order: the child comes after its parent's lines.
    EXPECT_LT(d.find("text \"Main\""), d.find("text \"Kid\""));
}

TEST_F(Hooks, TraceRecordsCallsWithTheirArguments) {
    HWND h = top("T");
    HDC dc = GetDC(h);
    // Taking the trace empties it, so nothing recorded earlier can add to the three entries
    // counted below.
    w16::TakeTrace();
    w16::SetTrace(true);
    MoveToEx(dc, 1, 2, nullptr);
    SetROP2(dc, R2_XORPEN);
    SetWindowText(h, "x");
    w16::SetTrace(false);
    // Drawn after tracing is off, so it must not appear; a fourth entry would mean the switch has
    // no effect.
    LineTo(dc, 3, 4);
    std::vector<std::string> t = w16::TakeTrace();
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0], "MoveToEx(" + std::to_string(dc) + ", 1, 2)");
    EXPECT_EQ(t[1], "SetROP2(" + std::to_string(dc) + ", 7)");
    EXPECT_EQ(t[2], "SetWindowText(" + std::to_string(h) + ", \"x\")");
    ReleaseDC(h, dc);
}

TEST_F(Hooks, FatalAppExitEndsTheRunWithItsCode) {
    // EXPECT_EXIT runs the call in a child process, so the exit ends that child and not the test
    // program. The text is matched against its standard error.
    EXPECT_EXIT(FatalAppExit(0, "Fatal error: exiting"), ::testing::ExitedWithCode(W16_EXIT_FATAL),
                "Fatal error: exiting");
}

// The program is started directly: its words are its arguments (quotes group
// blanks), and no shell gives the other characters a meaning.
TEST_F(Hooks, WinExecStartsTheProgramItselfAndAnswersWhetherItStarted) {
    char dir[] = "/tmp/w16execXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string d = dir;
    // Split at blanks, this gives touch three file arguments: one ending in "/a;touch", one ending
    // in "/b", and the quoted one with its blank kept. A shell would instead have cut the line at
    // the semicolon and made "/a".
    EXPECT_GE(WinExec(("touch " + d + "/a;touch " + d + "/b \"" + d + "/two words\"").c_str(), SW_SHOW), 32u);
    auto exists = [](const std::string& path) { return access(path.c_str(), F_OK) == 0; };
    // The program runs on its own, so wait up to 200 x 10 ms for its last argument; touch handles
    // them in order, so the other files exist by then.
    for (int i = 0; i < 200 && !exists(d + "/two words"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(exists(d + "/a;touch"));
    EXPECT_TRUE(exists(d + "/b"));
    EXPECT_TRUE(exists(d + "/two words"));
    EXPECT_FALSE(exists(d + "/a"));
    EXPECT_LT(WinExec("", SW_SHOW), 32u);
    EXPECT_LT(WinExec("   ", SW_SHOW), 32u);
    EXPECT_LT(WinExec("w16-no-such-program --flag", SW_SHOW), 32u);
    for (const char* name : {"/a;touch", "/b", "/two words"}) unlink((d + name).c_str());
    rmdir(dir);
}

// The children of this process that have ended and not been waited for.
int EndedChildrenNotWaitedFor() {
    int count = 0;
    std::filesystem::directory_iterator end;
    for (std::filesystem::directory_iterator it("/proc"); it != end; ++it) {
        std::ifstream stat(it->path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // The program name stands in parentheses and may itself hold blanks or parentheses.
        // Searching for the last one puts the state and parent number right after it.
        size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 1));
        char state = 0;
        long parent = 0;
        rest >> state >> parent;
        if (state == 'Z' && parent == getpid()) count++;
    }
    return count;
}

TEST_F(Hooks, WinExecWaitsForTheProgramsItStartedOnceTheyEnd) {
    // Polls for up to 5 seconds until at least the wanted number has ended, then counts afresh, so
    // a surplus shows too.
    auto settle = [](int wanted) {
        for (int i = 0; i < 500 && EndedChildrenNotWaitedFor() < wanted; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return EndedChildrenNotWaitedFor();
    };
    ASSERT_GE(WinExec("true", SW_SHOW), 32u);
    ASSERT_EQ(settle(1), 1);
    // The next start waits for the one that ended; only the new one is left.
    ASSERT_GE(WinExec("true", SW_SHOW), 32u);
    // Gives the second program time to end. Without the pause, a first one left unwaited could
    // satisfy settle(1) by itself and hide the error.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(settle(1), 1);
    // A start that fails still collects the earlier program and leaves no ended child of its own,
    // so the count drops to 0.
    EXPECT_LT(WinExec("w16-no-such-program", SW_SHOW), 32u);
    EXPECT_EQ(EndedChildrenNotWaitedFor(), 0);
}

TEST_F(Hooks, ProfileTempNamesAndFreeSpace) {
    char buf[64];
    // The key is absent, so the default is copied; the result 9 is its length without the closing
    // null.
    EXPECT_EQ(GetProfileString("kv", "missing", "$$default", buf, sizeof buf), 9);
    EXPECT_STREQ(buf, "$$default");
    WriteProfileString("KV", "Key", "value");
    // Written as KV and Key but read as kv and key: section and key names match regardless of
    // case.
    GetProfileString("kv", "key", "$$default", buf, sizeof buf);
    EXPECT_STREQ(buf, "value");
    char a[300], b[300];
    // With 0 as the number the call picks a unique name and creates the file, which is why both
    // are unlinked afterwards.
    GetTempFileName(0, "kvt", 0, a);
    GetTempFileName(0, "kvt", 0, b);
    EXPECT_STRNE(a, b);
    unlink(a);
    unlink(b);
    EXPECT_GT(GetFreeSpace(0), 65536u);
}

}  // namespace
