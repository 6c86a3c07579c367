// Input: scripted clicks, keys and text reach windows as messages with
// client coordinates and key flags; double clicks only for CS_DBLCLKS
// classes; capture and disabled windows; the ends of a script.
#include <fstream>

#include "shellapi.h"
#include "w16test.h"

namespace {

// Input is fed in as script text or injected button events, and the tests check which window
// received which messages. The run helper loads a script and alternates one script step with
// draining the message queue, so each step's messages are handled before the next step begins.
// Windows record what they receive in seen(), which of() and mouse() filter by window. Tests that
// compare whole message lists therefore drain and clear that record after creating their windows,
// or creation messages would mix with the input.
class Input : public W16Test {
protected:
    // Runs the message loop until the script has been taken and its
    // messages dispatched.
    void run(const std::string& script) {
        std::string err;
        // A failed ASSERT_TRUE leaves only this helper; the calling test goes on and checks its
        // expectations without any input having been sent.
        ASSERT_TRUE(w16::LoadScript(script, &err)) << err;
        while (w16::StepScript()) drain();
    }
    // Relies on the button messages of all three buttons having consecutive numbers, with
    // WM_MOUSEMOVE just below the range. Pointer moves are therefore left out, and the lists hold
    // only presses, releases and double clicks in order of arrival.
    std::vector<UINT> mouse(HWND h) {
        std::vector<UINT> r;
        for (const Seen& s : seen())
            if (s.hwnd == h && s.msg >= WM_LBUTTONDOWN && s.msg <= WM_MBUTTONDBLCLK) r.push_back(s.msg);
        return r;
    }
};

TEST_F(Input, ClickArrivesWithClientCoordinatesAndKeyFlags) {
    HWND f = top("Main");
    HWND k = child(f, 5, 10, 10, 100, 80);
    drain();
    seen().clear();
    run("click \"Main\"/#5 12 34 shift\nclick #5 3 4 right\n");
    std::vector<Seen> down = of(k, WM_LBUTTONDOWN), up = of(k, WM_LBUTTONUP);
    ASSERT_EQ(down.size(), 1u);
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(LOWORD(down[0].lp), 12);
    EXPECT_EQ(HIWORD(down[0].lp), 34);
    // The flags describe the state after the event: the press includes its own button, while the
    // release below carries only the shift key.
    EXPECT_EQ(down[0].wp, MK_LBUTTON | MK_SHIFT);
    EXPECT_EQ(up[0].wp, MK_SHIFT);
    std::vector<Seen> rdown = of(k, WM_RBUTTONDOWN);
    ASSERT_EQ(rdown.size(), 1u);
    EXPECT_EQ(rdown[0].wp, MK_RBUTTON);
    EXPECT_EQ(LOWORD(rdown[0].lp), 3);
    POINT p;
    GetCursorPos(&p);
    // The script moves the pointer as well, so it still rests where the last click fell; converted
    // to the child's coordinates that is 3, 4 again.
    ScreenToClient(k, &p);
    EXPECT_EQ(p.x, 3);
    EXPECT_EQ(p.y, 4);
}

TEST_F(Input, DoubleClicksOnlyForClassesThatAskForThem) {
    HWND f = top("Main");
    HWND plain = child(f, 1, 0, 0, 50, 50, "rec");
    HWND dbl = child(f, 2, 60, 0, 50, 50, "recdbl");
    drain();
    seen().clear();
    // The first child gets one double click. The second gets a double click and then two single
    // ones, which makes eight messages for it.
    run("dblclick #1\ndblclick #2\nclick #2\nclick #2\n");
    EXPECT_EQ(mouse(plain), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}));
    // Two separate clicks are too far apart in time to make a double click.
    EXPECT_EQ(mouse(dbl), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP,
                                             WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}));
    // The right and middle buttons the same way.
    struct Case {
        const char* button;
        UINT down, up, dblclk;
    } cases[] = {{"right", WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK},
                 {"middle", WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK}};
    for (const Case& c : cases) {
        seen().clear();
        run(std::string("dblclick #1 5 5 ") + c.button + "\ndblclick #2 5 5 " + c.button + "\n");
        EXPECT_EQ(mouse(plain), (std::vector<UINT>{c.down, c.up, c.down, c.up})) << c.button;
        EXPECT_EQ(mouse(dbl), (std::vector<UINT>{c.down, c.up, c.dblclk, c.up})) << c.button;
    }
}

TEST_F(Input, CaptureTakesTheMouseAndDisabledWindowsGetNone) {
    HWND f = top("Main");
    HWND a = child(f, 1, 0, 0, 50, 50);
    HWND b = child(f, 2, 60, 0, 50, 50);
    drain();
    // The capture has to be taken while the press is handled, because the rest of the drag goes by
    // who holds it.
    setHook([&](HWND h, UINT m, WPARAM, LPARAM, LRESULT*) {
        if (h == a && m == WM_LBUTTONDOWN) SetCapture(a);
        return false;
    });
    seen().clear();
    // The drag ends at x = 70, over the second child, which spans 60 to 109. Only the capture
    // keeps the release with the first.
    run("drag #1 10 10 70 10\n");
    std::vector<Seen> up = of(a, WM_LBUTTONUP);
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(static_cast<int16_t>(LOWORD(up[0].lp)), 70);  // outside a, still sent to a
    EXPECT_TRUE(mouse(b).empty());
    // If the capture stayed, the next click would go to the first child and say nothing about
    // disabled windows.
    ReleaseCapture();
    EnableWindow(b, FALSE);
    seen().clear();
    run("click #2\n");
    EXPECT_TRUE(mouse(b).empty());
    EXPECT_EQ(mouse(f).size(), 2u);  // a disabled child's clicks go to its parent
    EnableWindow(f, FALSE);             // a disabled top-level window gets none
    seen().clear();
    run("click #2\n");
    EXPECT_TRUE(mouse(b).empty());
    EXPECT_TRUE(mouse(f).empty());
}

TEST_F(Input, ThePointerPassesTheWindowsOnItsWay) {
    // A popup without a frame has its client area at the screen origin. The children cover 0 to
    // 149 and 250 to 399, leaving a gap of 100 pixels where the parent itself lies under the
    // pointer.
    HWND f = top("Main", WS_POPUP | WS_VISIBLE, 0, 0, 400, 100);
    HWND a = child(f, 1, 0, 0, 150, 100);
    HWND b = child(f, 2, 250, 0, 150, 100);
    run("move #1\n");
    seen().clear();
    run("move #2\n");
    std::vector<HWND> order;
    // Consecutive moves in the same window count once, so the result does not depend on how many
    // steps the pointer takes. Jumping straight to the target would lose the parent from the list.
    for (const Seen& s : seen())
        if (s.msg == WM_MOUSEMOVE && (order.empty() || order.back() != s.hwnd)) order.push_back(s.hwnd);
    EXPECT_EQ(order, (std::vector<HWND>{a, f, b}));
}

TEST_F(Input, TypedTextReachesTheFocusWindowAsCharacters) {
    HWND f = top("Main");
    HWND e = child(f, 9, 0, 0, 50, 20);
    SetFocus(e);
    drain();
    seen().clear();
    // Ctrl+C arrives as character 3 and Return as a carriage return. The parenthesis and the
    // capital H need the shift key, and the last check makes sure it was let go again.
    run("type \"(Hi) 2\"\nkey ctrl+c\nkey Return\n");
    std::string typed;
    for (const Seen& s : of(e, WM_CHAR)) typed += static_cast<char>(s.wp);
    EXPECT_EQ(typed, "(Hi) 2\x03\r");
    EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);
}

TEST_F(Input, CloseAndDropActions) {
    HWND f = top("Main");
    child(f, 4, 0, 0, 50, 50);
    // Only the parent accepts files, while the script drops them on its child; the message is
    // expected at the parent, with the point in the parent's coordinates.
    DragAcceptFiles(f, TRUE);
    drain();
    std::vector<std::string> files;
    POINT at{};
    setHook([&](HWND h, UINT m, WPARAM wp, LPARAM, LRESULT*) {
        if (h == f && m == WM_DROPFILES) {
            HDROP d = wp;
            // The index 0xFFFF asks for the number of files instead of a name. Names and point
            // must be read before DragFinish, which releases the handle.
            UINT n = DragQueryFile(d, 0xFFFF, nullptr, 0);
            for (UINT i = 0; i < n; ++i) {
                char buf[100];
                DragQueryFile(d, i, buf, sizeof buf);
                files.push_back(buf);
            }
            DragQueryPoint(d, &at);
            DragFinish(d);
        }
        return false;
    });
    // The close comes last because it destroys the window that the drop needs.
    run("drop #4 5 6 \"a.nlk\" \"b c.nlk\"\nclose \"Main\"\n");
    EXPECT_EQ(files, (std::vector<std::string>{"a.nlk", "b c.nlk"}));
    EXPECT_EQ(at.x, 5 + 0);  // the child sits at the frame's client origin
    EXPECT_EQ(at.y, 6);
    EXPECT_FALSE(IsWindow(f));  // the close box: WM_SYSCOMMAND, WM_CLOSE, DestroyWindow
}

TEST_F(Input, ExhaustedScriptEndsTheRunWithTheDiagnosticCode) {
    EXPECT_EXIT(
        {
            w16::LoadScript("click @5,5\n");
            MSG m;
            while (GetMessage(&m, 0, 0, 0)) DispatchMessage(&m);
        },
        ::testing::ExitedWithCode(W16_EXIT_SCRIPT_EXHAUSTED), "input script is exhausted");
}

TEST_F(Input, ScriptLinesThatCannotBeCarriedOutEndTheRun) {
    std::string err;
    // An unknown action is refused at loading, and the error counts lines from 1. A missing
    // window, as in the next case, is noticed only when the step is carried out.
    EXPECT_FALSE(w16::LoadScript("click #1\nfly away\n", &err));
    EXPECT_NE(err.find("line 2"), std::string::npos);
    EXPECT_EXIT(
        {
            w16::LoadScript("click \"No such window\"\n");
            MSG m;
            GetMessage(&m, 0, 0, 0);
        },
        ::testing::ExitedWithCode(W16_EXIT_SCRIPT_ERROR), "no window");
}

TEST_F(Input, MessageBoxAnswersComeFromTheScript) {
    w16::LoadScript("msgbox no\n");
    // The one scripted answer is used up by this box. The later boxes find none left and fall back
    // to their default buttons, and each box still adds an event.
    EXPECT_EQ(MessageBox(0, "Really?", "Question", MB_YESNO), IDNO);
    EXPECT_EQ(MessageBox(0, "Again?", "Question", MB_YESNO), IDYES);  // the default button
    EXPECT_EQ(MessageBox(0, "Done", "Note", MB_OK), IDOK);
    std::vector<std::string> ev = w16::TakeEvents();
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[0], "MessageBox \"Question\" \"Really?\" -> 7");
}

// A press on an inactive window activates it first; a handler of that
// activation that takes the waiting input itself gets the press, and the
// press is not delivered a second time.
TEST_F(Input, AnActivationHandlerMayTakeThePressThatActivatedItsWindow) {
    HWND a = top("A", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 150);
    // Created second, this window is the active one, so a press on the other has to activate it
    // first.
    HWND b = top("B", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 10, 200, 150);
    drain();
    ASSERT_EQ(GetActiveWindow(), b);
    setHook([a](HWND h, UINT msg, WPARAM wp, LPARAM, LRESULT*) {
        if (h == a && msg == WM_ACTIVATE && wp != WA_INACTIVE) {
            // Runs inside the activation, before the press has been delivered, and empties the
            // queue. This nested loop is what takes the press and dispatches it.
            MSG m;
            while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) DispatchMessage(&m);
        }
        return false;
    });
    seen().clear();
    POINT p{20, 20};
    ClientToScreen(a, &p);
    // Both events are queued before draining, so the release is already waiting when the handler
    // looks. The point lies in the first window, which ends at x = 210, well clear of the second
    // at 300.
    w16::InjectButton(0, true, p.x, p.y);
    w16::InjectButton(0, false, p.x, p.y);
    drain();
    setHook(nullptr);
    EXPECT_EQ(GetActiveWindow(), a);
    // A press delivered again after the handler took it would show up as a further WM_LBUTTONDOWN
    // in this list.
    EXPECT_EQ(mouse(a), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
}

}  // namespace
