// The entry function, the application and the message loop.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "kvlibdata.h"
#include "kvtest.h"
#include "kvtypetree.h"

namespace {

// An application whose start hook a test gives as a function.
class TestApp : public kvApp {
 public:
  TestApp() : kvApp(2) {}
  kvGenericWindow* OnInit() override {
    for (int i = 0; i < argc; i++) arguments.push_back(argv[i]);
    return onInit ? onInit(*this) : nullptr;
  }
  int16_t OnExit() override {
    exits++;
    return 0;
  }
  std::function<kvGenericWindow*(TestApp&)> onInit;
  std::vector<std::string> arguments;
  int exits = 0;
};

// A top-level window on the screen, served by a recording system window.
struct Frame {
  Frame() {
    sys = new RecordingSysWindow();
    sys->Create(nullptr, "kvFrameClass", &window, "frame", 10, 10, 200, 150, WS_OVERLAPPEDWINDOW, nullptr, 0);
    window.sysWindow = sys;
  }
  ~Frame() {
    if (sys->hwnd) sys->Detach();
    delete sys;
    window.sysWindow = nullptr;
  }
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;
  TestWindow window{kvKIND_FRAME};
  RecordingSysWindow* sys;
};

class Entry : public ::testing::Test {
 protected:
  void SetUp() override { w16::Reset(); }
  int Run(const char* commandLine) {
    std::vector<char> line(commandLine, commandLine + std::strlen(commandLine) + 1);
    return WinMain(w16::Instance(), 0, line.data(), SW_SHOW);
  }
};

std::string ProgramPath() {
  char path[4096] = {0};
  GetModuleFileName(w16::Instance(), path, sizeof path);
  return path;
}

TEST_F(Entry, TheCommandLineIsSplitAtBlanks) {
  TestApp app;
  EXPECT_EQ(Run("alpha  beta"), 1);  // no top frame: exit code 1
  EXPECT_EQ(app.arguments, (std::vector<std::string>{ProgramPath(), "alpha", "beta"}));
  EXPECT_EQ(app.argc, 3);  // the count stays; the texts went with the entry function
  EXPECT_EQ(app.argv, nullptr);

  app.arguments.clear();
  EXPECT_EQ(Run(""), 1);
  EXPECT_EQ(app.arguments, std::vector<std::string>{ProgramPath()});

  app.arguments.clear();
  Run("  -nelko\tfile \"quoted word\" ");  // tabs and quotes are ordinary characters
  EXPECT_EQ(app.arguments, (std::vector<std::string>{ProgramPath(), "-nelko\tfile", "\"quoted", "word\""}));
}

TEST_F(Entry, ALongCommandLineKeepsItsFirstFiftyArguments) {
  TestApp app;
  std::string line;
  for (int i = 0; i < 80; i++) line += "word" + std::to_string(i) + std::string(40, ' ');
  Run(line.c_str());
  ASSERT_EQ(app.arguments.size(), 50u);
  EXPECT_EQ(app.arguments[1], "word0");
  EXPECT_EQ(app.arguments[49], "word48");
}

TEST_F(Entry, WithoutAnApplicationAMessageSaysSoAndTheExitCodeIs0) {
  ASSERT_EQ(kvTheApp, nullptr);
  // The library's own message dialog: its lines are message items, its one
  // button OK.
  std::string dump = ::testing::TempDir() + "no-application.dump";
  ASSERT_TRUE(w16::LoadScript("dump \"" + dump + "\"\nclick \"Message\"/\"OK\"\n"));
  EXPECT_EQ(Run("x"), 0);
  EXPECT_EQ(w16::ScriptRemaining(), 0u);
  std::ifstream in(dump);
  std::string shown((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(shown.find("\"Message\""), std::string::npos) << shown;
  EXPECT_NE(shown.find("\"Kovalt error: You have to define an instance of kvApp!\""), std::string::npos) << shown;
  size_t buttons = 0;
  for (size_t at = shown.find("class \"BUTTON\""); at != std::string::npos; at = shown.find("class \"BUTTON\"", at + 1))
    buttons++;
  EXPECT_EQ(buttons, 1u) << shown;
}

TEST_F(Entry, TheLastApplicationConstructedIsTheApplication) {
  TestApp first;
  {
    TestApp second;
    EXPECT_EQ(kvTheApp, &second);
  }
  EXPECT_EQ(kvTheApp, nullptr);  // the one that went is no longer the application
  TestApp third;
  EXPECT_EQ(kvTheApp, &third);
  EXPECT_EQ(third.kindId, kvKIND_APPLICATION);
}

TEST_F(Entry, KindsAreKnownBeforeTheStartHookRuns) {
  TestApp app;
  const char* name = nullptr;
  app.onInit = [&](TestApp&) -> kvGenericWindow* {
    name = TypeNameOf(kvKIND_FRAME);
    return nullptr;
  };
  Run("");
  EXPECT_STREQ(name, "frame");
}

TEST_F(Entry, AFrameWithoutItsWindowEndsAtOnceWithCode1) {
  TestApp app;
  TestWindow noWindow(kvKIND_FRAME);
  app.onInit = [&](TestApp&) -> kvGenericWindow* { return &noWindow; };
  EXPECT_EQ(Run(""), 1);
  EXPECT_TRUE(noWindow.calls.empty());  // not shown
}

TEST_F(Entry, TheQuitMessageEndsTheLoopWithItsCode) {
  TestApp app;
  Frame* frame = nullptr;
  app.onInit = [&](TestApp&) -> kvGenericWindow* {
    frame = new Frame();
    PostMessage(frame->sys->hwnd, WM_USER + 1, 0, 0);
    PostQuitMessage(5);
    return &frame->window;
  };
  EXPECT_EQ(Run(""), 5);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->window.calls.at(0), "Show(1)");
  // The posted message was dispatched before the quit ended the loop.
  std::vector<std::string> calls = frame->sys->calls;
  EXPECT_NE(std::find(calls.begin(), calls.end(), Call("DefaultProc", 1025, frame->sys->hwnd)),
            calls.end());
  EXPECT_EQ(kvWindowHandleList, nullptr);  // the library was cleaned up
  delete frame;
}

TEST_F(Entry, TheIdleFunctionRunsOnceEachTimeTheQueueIsFoundEmpty) {
  static int idles;
  idles = 0;
  int idlesAtClose = -1;
  TestApp app;
  app.idleFunction = [](kvApp*) { idles++; };
  Frame* frame = nullptr;
  app.onInit = [&](TestApp&) -> kvGenericWindow* {
    frame = new Frame();
    frame->sys->onClose = [&] {
      idlesAtClose = idles;
      PostQuitMessage(3);
    };
    return &frame->window;
  };
  // The close arrives only once the loop waits for input.
  ASSERT_TRUE(w16::LoadScript("close \"frame\"\n"));
  EXPECT_EQ(Run(""), 3);
  EXPECT_EQ(idlesAtClose, 1);
  EXPECT_EQ(idles, 1);  // the quit message was waiting: no idle call before it
  EXPECT_EQ(app.IdleHook(), 0);
  EXPECT_EQ(idles, 2);
  // Asking whether a message waits runs the idle function first and takes
  // nothing from the queue.
  EXPECT_FALSE(app.MessagePending());
  EXPECT_EQ(idles, 3);
  PostMessage(frame->sys->hwnd, WM_USER, 0, 0);
  EXPECT_TRUE(app.MessagePending());
  EXPECT_TRUE(app.MessagePending());
  EXPECT_EQ(idles, 5);
  delete frame;
}

class Loop : public LibraryTest {};

TEST_F(Loop, DrainingLeavesTheQuitMessageForTheMainLoop) {
  TestApp app;
  Frame frame;
  frame.sys->Take();
  for (WPARAM i = 1; i <= 3; i++) PostMessage(frame.sys->hwnd, WM_USER, i, 0);
  PostQuitMessage(7);
  EXPECT_EQ(DrainMessages(), 1);
  int dispatched = 0;
  for (const std::string& call : frame.sys->Take()) dispatched += call.rfind("DefaultProc(1024,", 0) == 0;
  EXPECT_EQ(dispatched, 3);
  MSG waiting;
  ASSERT_TRUE(PeekMessage(&waiting, 0, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(waiting.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(app.RunMessageLoop(), 7);
  EXPECT_EQ(app.running, 0);
}

TEST_F(Loop, DispatchOneStopsTheLoopAtTheQuitMessage) {
  TestApp app;
  app.running = 1;
  PostQuitMessage(0);
  EXPECT_EQ(app.DispatchOne(), 0);
  EXPECT_EQ(app.running, 0);
  EXPECT_FALSE(app.HasTopFrame());
}

TEST_F(Loop, AMessageIsOfferedUpTheChainOfItsWindowOnce) {
  TestApp app;
  Frame frame;
  app.topFrame = &frame.window;
  auto* panel = new RecordingSysWindow();
  panel->Create(frame.sys, "kvPanelClass", nullptr, nullptr, 0, 0, 100, 100, WS_CHILD | WS_VISIBLE, nullptr, 0);
  // A control inside the panel has no system window of its own.
  HWND control = CreateWindowEx(0, "kvPanelClass", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, panel->hwnd, 0,
                                kvInstance, nullptr);
  std::vector<std::string> order;
  frame.sys->label = "frame";
  panel->label = "panel";
  frame.sys->preTranslations = &order;
  panel->preTranslations = &order;

  MSG message{};
  message.hwnd = control;
  message.message = WM_KEYDOWN;
  EXPECT_FALSE(app.PreTranslate(&message));
  EXPECT_EQ(order, (std::vector<std::string>{"panel", "frame"}));

  order.clear();
  panel->consumes = true;
  EXPECT_TRUE(app.PreTranslate(&message));
  EXPECT_EQ(order, std::vector<std::string>{"panel"});

  // A window outside the top frame: its own chain, then the top frame.
  order.clear();
  Frame other;
  other.sys->label = "other";
  other.sys->preTranslations = &order;
  message.hwnd = other.sys->hwnd;
  EXPECT_FALSE(app.PreTranslate(&message));
  EXPECT_EQ(order, (std::vector<std::string>{"other", "frame"}));

  // A consumed message is neither translated nor dispatched.
  order.clear();
  other.sys->consumes = true;
  other.sys->Take();
  PostMessage(other.sys->hwnd, WM_USER, 0, 0);
  EXPECT_EQ(app.StepMessage(), 1);
  EXPECT_TRUE(other.sys->Take().empty());

  app.topFrame = nullptr;
  DestroyWindow(control);
  panel->Detach();
  delete panel;
}

TEST(LibraryFatalExitDeathTest, RunsTheExitHookAndEndsTheProgram) {
  w16::Reset();
  InitialiseLibrary(w16::Instance());
  struct Noisy : public kvApp {
    Noisy() : kvApp(2) {}
    int16_t OnExit() override {
      std::fputs("exit hook ran\n", stderr);
      return 0;
    }
  } app;
  EXPECT_DEATH(LibraryFatalExit(), "exit hook ran(.|\n)*Fatal error: exiting");
  CleanUpLibrary();
}

}  // namespace
