// The X11 presenter on a display of its own: each test process starts Xvfb
// (the tests skip when it is not installed). A window shows the same pixels
// as the headless raster; a pointer click and typed keys sent through the X
// server (XTest) reach a button and an edit field as scripted input does;
// the X close request sends WM_CLOSE; a message box waits for the user.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "w16hooks.h"
#include "windows.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

struct Seen {
    HWND hwnd;
    UINT msg;
    WPARAM wp;
    LPARAM lp;
};
std::vector<Seen> seen;

LRESULT CALLBACK recordingProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    seen.push_back(Seen{h, m, wp, lp});
    return DefWindowProc(h, m, wp, lp);
}

class X11 : public ::testing::Test {
protected:
    static pid_t server;
    static std::string display;

    // Xvfb on the first free display, which it names on a pipe.
    static void SetUpTestSuite() {
        if (access("/usr/bin/Xvfb", X_OK) != 0) return;
        int fds[2];
        if (pipe(fds) != 0) return;
        server = fork();
        if (server == 0) {
            close(fds[0]);
            std::string fd = std::to_string(fds[1]);
            // No reset when the last client leaves: a resetting server
            // refuses connections meanwhile and names its display again.
            execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x600x24", "-nolisten",
                  "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // The number, then a newline in a write of its own: the pipe stays
        // open until the newline came, or the server cannot finish starting.
        char buf[32] = {};
        size_t n = 0;
        while (n < sizeof buf - 1 && (n == 0 || buf[n - 1] != '\n')) {
            ssize_t got = read(fds[0], buf + n, sizeof buf - 1 - n);
            if (got <= 0) break;
            n += static_cast<size_t>(got);
        }
        close(fds[0]);
        if (n == 0) return;
        char name[40];
        std::snprintf(name, sizeof name, ":%d", std::atoi(buf));
        display = name;
    }

    // Asks the server to end, and kills it when it has not ended within ten
    // seconds: a loaded machine can leave it slow to act on the request.
    static void TearDownTestSuite() {
        if (server <= 0) return;
        kill(server, SIGTERM);
        for (int i = 0; i < 100; ++i) {
            if (waitpid(server, nullptr, WNOHANG) != 0) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        kill(server, SIGKILL);
        waitpid(server, nullptr, 0);
    }

    w16::Presenter* presenter = nullptr;
    w16::X11View* view = nullptr;
    Display* user = nullptr;  // our own connection, as the user's hand and eyes

    void SetUp() override {
        if (display.empty()) GTEST_SKIP() << "Xvfb is not installed";
        w16::Reset();
        seen.clear();
        auto p = w16::MakeX11Presenter(display.c_str());
        ASSERT_TRUE(p) << "cannot open " << display;
        presenter = p.get();
        view = dynamic_cast<w16::X11View*>(presenter);
        ASSERT_NE(view, nullptr);
        w16::SetPresenter(std::move(p));
        for (int i = 0; i < 9 && !user; ++i) {  // the server can refuse for a moment, as for the presenter
            user = XOpenDisplay(display.c_str());
            if (!user) std::this_thread::sleep_for(std::chrono::milliseconds(20 << std::min(i, 5)));
        }
        ASSERT_NE(user, nullptr);
        WNDCLASS wc{};
        wc.lpfnWndProc = recordingProc;
        wc.hInstance = w16::Instance();
        wc.hbrBackground = GetStockObject(LTGRAY_BRUSH);
        wc.lpszClassName = "rec";
        ASSERT_NE(RegisterClass(&wc), 0);
    }

    void TearDown() override {
        if (user) XCloseDisplay(user);
        w16::SetPresenter(nullptr);
        w16::Reset();
    }

    void drain() {
        MSG m;
        while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }

    // Dispatches what the X server sends until the condition holds (at most 5 s).
    bool until(const std::function<bool()>& done) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end) {
            drain();
            presenter->Sync();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    HWND frame(int x, int y, int w, int h) {
        return CreateWindowEx(0, "rec", "Quorvel", WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, y, w, h, 0, 0, w16::Instance(),
                              nullptr);
    }

    void clickAt(int x, int y) {
        XTestFakeMotionEvent(user, DefaultScreen(user), x, y, 0);
        XTestFakeButtonEvent(user, 1, True, 0);
        XTestFakeButtonEvent(user, 1, False, 0);
        XSync(user, False);
    }

    void typeKey(KeySym ks) {
        KeyCode code = XKeysymToKeycode(user, ks);
        XTestFakeKeyEvent(user, code, True, 0);
        XTestFakeKeyEvent(user, code, False, 0);
        XSync(user, False);
    }
};

pid_t X11::server = 0;
std::string X11::display;

TEST_F(X11, AWindowShowsTheSamePixelsAsTheRaster) {
    HWND f = frame(40, 30, 320, 240);
    HMENU bar = CreateMenu(), file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, 1, "&Open");
    AppendMenu(bar, MF_POPUP, file, "&File");
    SetMenu(f, bar);
    CreateWindowEx(0, "BUTTON", "OK", WS_CHILD | WS_VISIBLE, 20, 20, 60, 24, f, static_cast<HMENU>(100), 0, nullptr);
    HWND list = CreateWindowEx(0, "LISTBOX", "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL, 100, 20, 120, 80, f,
                               static_cast<HMENU>(101), 0, nullptr);
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("rules"));
    drain();
    HDC dc = GetDC(f);
    SelectObject(dc, CreatePen(PS_SOLID, 2, RGB(200, 0, 0)));
    MoveToEx(dc, 10, 150, nullptr);
    LineTo(dc, 290, 120);
    TextOut(dc, 20, 110, "Facts: 12", 9);
    ReleaseDC(f, dc);
    ASSERT_TRUE(until([&] { return view->XWindowOf(f) != 0; }));
    XSync(static_cast<Display*>(view->XDisplay()), False);
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    ASSERT_TRUE(w16::ComposeScreenshot(f, &w, &h, &px));
    XImage* grab = nullptr;
    until([&] {
        if (grab) XDestroyImage(grab);
        grab = XGetImage(user, static_cast<::Window>(view->XWindowOf(f)), 0, 0, static_cast<unsigned>(w),
                         static_cast<unsigned>(h), AllPlanes, ZPixmap);
        return grab != nullptr;
    });
    ASSERT_NE(grab, nullptr);
    int differ = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned long p = XGetPixel(grab, x, y);
            uint32_t ours = px[static_cast<size_t>(y * w + x)];
            uint32_t theirs = static_cast<uint32_t>(((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16));
            if (ours != theirs) ++differ;
        }
    XDestroyImage(grab);
    EXPECT_EQ(differ, 0);
    // The window stands where the platform put it.
    XWindowAttributes a;
    XGetWindowAttributes(user, static_cast<::Window>(view->XWindowOf(f)), &a);
    EXPECT_EQ(a.x, 40);
    EXPECT_EQ(a.y, 30);
    EXPECT_EQ(a.width, 320);
}

TEST_F(X11, PointerAndKeysReachAButtonAndAnEditField) {
    HWND f = frame(50, 50, 300, 200);
    HWND button = CreateWindowEx(0, "BUTTON", "Do", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 20, 20, 60, 24, f,
                                 static_cast<HMENU>(100), 0, nullptr);
    HWND edit = CreateWindowEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 20, 60, 150, 24, f,
                               static_cast<HMENU>(101), 0, nullptr);
    ASSERT_TRUE(until([&] { return view->XWindowOf(f) != 0; }));
    auto codesFrom = [&](HWND ctl) {
        std::vector<int> codes;
        for (const Seen& s : seen)
            if (s.hwnd == f && s.msg == WM_COMMAND && LOWORD(s.lp) == ctl) codes.push_back(HIWORD(s.lp));
        return codes;
    };
    RECT r;
    GetWindowRect(button, &r);
    clickAt(r.left + 10, r.top + 10);
    ASSERT_TRUE(until([&] { return !codesFrom(button).empty(); }));
    EXPECT_EQ(codesFrom(button), (std::vector<int>{BN_CLICKED}));
    SetFocus(edit);
    seen.clear();
    typeKey(XK_a);
    typeKey(XK_b);
    ASSERT_TRUE(until([&] { return GetWindowTextLength(edit) == 2; }));
    char text[8];
    GetWindowText(edit, text, sizeof text);
    EXPECT_STREQ(text, "ab");
    // The same notifications as the typed text of an input script.
    EXPECT_EQ(codesFrom(edit), (std::vector<int>{EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE}));
}

TEST_F(X11, ClosingTheXWindowSendsWmClose) {
    HWND f = frame(60, 60, 200, 150);
    ASSERT_TRUE(until([&] { return view->XWindowOf(f) != 0; }));
    ::Window xw = static_cast<::Window>(view->XWindowOf(f));
    // What a window manager sends when the user closes the window.
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = xw;
    ev.xclient.message_type = XInternAtom(user, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(user, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(user, xw, False, NoEventMask, &ev);
    XSync(user, False);
    auto closed = [&] {
        for (const Seen& s : seen)
            if (s.hwnd == f && s.msg == WM_CLOSE) return true;
        return false;
    };
    ASSERT_TRUE(until(closed));
    // The default procedure destroyed the window; its X window goes too.
    EXPECT_FALSE(IsWindow(f));
    EXPECT_EQ(view->XWindowOf(f), 0u);
}

TEST_F(X11, AMessageBoxWaitsForTheUser) {
    HWND f = frame(60, 60, 300, 200);
    ASSERT_TRUE(until([&] { return view->XWindowOf(f) != 0; }));
    // The user's Return is on its way before the box opens: the box, modal,
    // waits until it arrives and takes it for its default button.
    typeKey(XK_Return);
    EXPECT_EQ(MessageBox(f, "Save the rules?", "Quorvel", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_TRUE(IsWindowEnabled(f));  // the owner is enabled again
}

// Which presenter a program's start-up takes.
w16::Presenter* chosen = nullptr;
int PASCAL notePresenter(HINSTANCE, HINSTANCE, LPSTR, int) {
    chosen = &w16::CurrentPresenter();
    return 0;
}

TEST_F(X11, StartUpShowsOnTheDisplayUnlessAScriptOrASettingSaysOtherwise) {
    char prog[] = "/usr/bin/quorvel";
    char* argv[] = {prog, nullptr};
    auto start = [&](const char* displayName, const char* script, const char* setting) {
        w16::SetPresenter(nullptr);
        auto set = [](const char* name, const char* value) {
            if (value) setenv(name, value, 1);
            else unsetenv(name);
        };
        set("DISPLAY", displayName);
        set("W16_SCRIPT", script);
        set("W16_PRESENTER", setting);
        w16::Start(1, argv, notePresenter);
        return dynamic_cast<w16::X11View*>(chosen) != nullptr;
    };
    char script[] = "/tmp/w16x11XXXXXX";
    int fd = mkstemp(script);
    ASSERT_GE(fd, 0);
    close(fd);
    const char* d = display.c_str();
    EXPECT_TRUE(start(d, nullptr, nullptr));
    EXPECT_FALSE(start(nullptr, nullptr, nullptr));
    EXPECT_FALSE(start(d, nullptr, "headless"));
    EXPECT_FALSE(start(d, script, nullptr));  // a scripted run is a test
    EXPECT_TRUE(start(d, script, "x11"));
    start(nullptr, nullptr, nullptr);
    unlink(script);
}

}  // namespace
