// The message queue: posted messages and the quit state, PeekMessage and
// GetMessage agreeing, WM_PAINT from update regions, and the characters
// TranslateMessage makes of keys.
#include "w16test.h"

namespace {

// Checks in what order messages leave the queue and what GetMessage and PeekMessage make of posted
// messages, the quit state, update regions and keys. Each test opens a window, and most drain the
// messages that creating it caused before they start. From there messages are either read by hand
// into an MSG or run through drain(), after which of() gives what a window received. setHook()
// lets a test answer messages itself or act from inside a handler.
class Queue : public W16Test {};

TEST_F(Queue, QuitComesAfterEveryPostedMessage) {
    HWND h = top("Q");
    PostMessage(h, WM_USER + 1, 0, 0);
    // The quit request stands between the two posts but is kept as a state rather than a place in
    // the queue. GetMessage hands it out once no posted message is left, so both user messages
    // come first.
    PostQuitMessage(5);
    PostMessage(h, WM_USER + 2, 0, 0);
    MSG m;
    std::vector<UINT> got;
    while (GetMessage(&m, 0, 0, 0)) {
        // The window has just been created and the queue was not drained, so messages below
        // WM_USER may turn up here and are left out of the comparison.
        if (m.message >= WM_USER) got.push_back(m.message);
        DispatchMessage(&m);
    }
    EXPECT_EQ(got, (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
    // GetMessage fills in the message even when it returns FALSE, so the exit code can be read
    // from m after the loop.
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 5);
    // The quit state was taken.
    EXPECT_FALSE(PeekMessage(&m, 0, WM_QUIT, WM_QUIT, PM_NOREMOVE));
}

TEST_F(Queue, PeekWithoutRemovingReportsWhatGetReturns) {
    HWND h = top("Q");
    drain();
    PostMessage(h, WM_USER, 7, 8);
    PostQuitMessage(0);
    MSG peek, got;
    ASSERT_TRUE(PeekMessage(&peek, 0, 0, 0, PM_NOREMOVE));
    // The second peek shows that the first one left the message in place.
    ASSERT_TRUE(PeekMessage(&peek, 0, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(peek.message, WM_USER);
    ASSERT_TRUE(GetMessage(&got, 0, 0, 0));
    EXPECT_EQ(got.message, peek.message);
    EXPECT_EQ(got.wParam, 7);
    EXPECT_EQ(got.lParam, 8);
    // A loop that stops at WM_QUIT leaves it for the outer loop.
    drain();
    ASSERT_TRUE(PeekMessage(&peek, 0, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(peek.message, WM_QUIT);
    // Looking at WM_QUIT twice leaves it there as well; GetMessage then takes it and returns
    // FALSE.
    ASSERT_TRUE(PeekMessage(&peek, 0, 0, 0, PM_NOREMOVE));
    EXPECT_FALSE(GetMessage(&got, 0, 0, 0));
}

TEST_F(Queue, PaintComesFromUpdateRegionsAndBeginPaintValidates) {
    HWND h = top("P");
    HWND k = child(h, 1, 0, 0, 50, 50);
    drain();
    seen().clear();
    MSG m;
    EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_NOREMOVE));
    RECT a{1, 2, 10, 10}, b{20, 5, 30, 40};
    InvalidateRect(k, &a, FALSE);
    InvalidateRect(k, &b, TRUE);
    RECT u;
    // The update rectangle is the box around both invalidated parts: (1,2)-(10,10) and
    // (20,5)-(30,40) give (1,2)-(30,40).
    EXPECT_TRUE(GetUpdateRect(k, &u, FALSE));
    EXPECT_EQ(u.left, 1);
    EXPECT_EQ(u.top, 2);
    EXPECT_EQ(u.right, 30);
    EXPECT_EQ(u.bottom, 40);
    // Removing WM_PAINT from the queue does not clear the update region. BeginPaint still finds it
    // below, and it is gone after that.
    ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_PAINT);
    EXPECT_EQ(m.hwnd, k);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(k, &ps);
    EXPECT_NE(dc, 0);
    EXPECT_EQ(ps.rcPaint.right, 30);
    EXPECT_EQ(of(k, WM_ERASEBKGND).size(), 1u);  // erase requested by the second invalidation
    EndPaint(k, &ps);
    EXPECT_FALSE(GetUpdateRect(k, &u, FALSE));
    EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_NOREMOVE));
    // UpdateWindow paints at once; a window without an update region gets nothing.
    InvalidateRect(k, nullptr, TRUE);
    seen().clear();
    UpdateWindow(k);
    EXPECT_EQ(of(k, WM_PAINT).size(), 1u);
    UpdateWindow(k);
    EXPECT_EQ(of(k, WM_PAINT).size(), 1u);
}

TEST_F(Queue, BeginPaintSaysWhetherTheBackgroundStillNeedsErasing) {
    HWND h = top("E");
    drain();
    // The erase message's answer decides; without an erase request nothing is left to erase.
    struct Case {
        BOOL erase;
        LRESULT answer;
        size_t erases;
        BOOL fErase;
    } cases[] = {{FALSE, 1, 0, FALSE}, {TRUE, 1, 1, FALSE}, {TRUE, 0, 1, TRUE}};
    for (const Case& c : cases) {
        // Returning true ends the handling here with *r as the result, so the default erasing does
        // not run and the answer is exactly the case's.
        setHook([&](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
            if (m != WM_ERASEBKGND) return false;
            *r = c.answer;
            return true;
        });
        seen().clear();
        InvalidateRect(h, nullptr, c.erase);
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        EXPECT_EQ(of(h, WM_ERASEBKGND).size(), c.erases) << "erase " << c.erase << " answer " << c.answer;
        EXPECT_EQ(ps.fErase, c.fErase) << "erase " << c.erase << " answer " << c.answer;
        EndPaint(h, &ps);
    }
}

TEST_F(Queue, NestedLoopsSeeMessagesPostedByHandlers) {
    HWND h = top("N");
    drain();
    int inner = 0;
    setHook([&](HWND w, UINT m, WPARAM wp, LPARAM, LRESULT*) {
        // The posted 0 starts the inner loop. Its two messages come back through this same hook
        // with 1 and 2, and each adds one to inner, while the 0 adds nothing.
        if (m == WM_USER && wp == 0) {
            PostMessage(w, WM_USER, 1, 0);
            PostMessage(w, WM_USER, 2, 0);
            MSG x;
            // A modal loop inside the handler, ended by the second message.
            while (GetMessage(&x, 0, 0, 0)) {
                DispatchMessage(&x);
                // The check comes after the dispatch, so the message that ends the loop is counted
                // too.
                if (x.message == WM_USER && x.wParam == 2) break;
            }
        }
        if (m == WM_USER && wp > 0) ++inner;
        return false;
    });
    PostMessage(h, WM_USER, 0, 0);
    drain();
    EXPECT_EQ(inner, 2);
}

TEST_F(Queue, TranslateMessageMakesCharacters) {
    HWND h = top("K");
    drain();
    struct Case {
        std::vector<int> held;
        int vk;
        int ch;  // -1: no character
    } cases[] = {
        {{}, 'A', 'a'},          {{VK_SHIFT}, 'A', 'A'},       {{VK_CONTROL}, 'C', 3},
        {{VK_CONTROL}, 'Z', 26}, {{}, VK_RETURN, 13},          {{}, VK_BACK, 8},
        {{}, VK_TAB, 9},         {{}, VK_ESCAPE, 27},          {{}, VK_SPACE, 32},
        {{}, '7', '7'},          {{VK_SHIFT}, '9', '('},       {{}, VK_F1, -1},
        {{}, VK_LEFT, -1},       {{VK_SHIFT}, 0xBA, ':'},      {{}, VK_NUMPAD4, '4'},
    };
    for (const Case& c : cases) {
        // The held keys go down before the key and come up after it, so that it is translated with
        // them pressed and the next case starts with none held.
        for (int k : c.held) w16::InjectKey(k, true);
        w16::InjectKey(c.vk, true);
        w16::InjectKey(c.vk, false);
        for (int k : c.held) w16::InjectKey(k, false);
        // The record can be cleared after the keys are injected because they reach the window
        // during the drain that follows.
        seen().clear();
        drain();
        std::vector<Seen> chars = of(h, WM_CHAR);
        if (c.ch < 0) {
            EXPECT_TRUE(chars.empty()) << "key " << c.vk;
        } else {
            ASSERT_EQ(chars.size(), 1u) << "key " << c.vk;
            EXPECT_EQ(chars[0].wp, c.ch) << "key " << c.vk;
        }
        // The key press itself must arrive in each case; otherwise a lost key would look like one
        // that makes no character.
        ASSERT_FALSE(of(h, WM_KEYDOWN).empty());
    }
}

}  // namespace
