// The Windows window: geometry in the parent's client coordinates and on
// the screen, SetSize keeping values, client sizes, text metrics, cursors,
// and the order in which a window goes with its children.
#include <string>
#include <vector>

#include "kvwintest.h"

namespace {

class Windows : public LibraryTest {};

TEST_F(Windows, SetSizeKeepsEveryValueGivenAsMinusOneAndThenCallsOnSize) {
  NotingFrame frame(nullptr, "Geometry", 100, 50, 400, 300);
  EventWindow child(&frame, 10, 20, 120, 80);
  child.sizes.clear();

  child.SetSize(-1, -1, -1, -1);
  ASSERT_FALSE(child.sizes.empty());
  EXPECT_EQ(child.sizes.back(), "OnSize(120,80)");
  int x, y, w, h;
  child.GetPosition(&x, &y);
  child.GetSize(&w, &h);
  EXPECT_EQ(std::vector<int>({x, y, w, h}), std::vector<int>({10, 20, 120, 80}));

  child.sizes.clear();
  child.SetSize(30, -1, -1, 40);
  child.GetPosition(&x, &y);
  child.GetSize(&w, &h);
  EXPECT_EQ(std::vector<int>({x, y, w, h}), std::vector<int>({30, 20, 120, 40}));
  EXPECT_EQ(child.sizes.back(), "OnSize(120,40)");
}

TEST_F(Windows, ChildrenAreInTheParentsClientCoordinatesAndTopLevelWindowsOnTheScreen) {
  NotingFrame frame(nullptr, "Positions", 100, 50, 400, 300);
  EventWindow child(&frame, 10, 20, 120, 80);
  int x, y;
  frame.GetPosition(&x, &y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 50);
  child.GetPosition(&x, &y);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 20);
  // The child's screen corner is the frame's client origin moved by the
  // child's position.
  RECT r = WindowRect(child.Handle());
  int cx = 0, cy = 0;
  frame.ClientToScreen(&cx, &cy);
  EXPECT_EQ(r.left, cx + 10);
  EXPECT_EQ(r.top, cy + 20);
  int sx = r.left, sy = r.top;
  child.ScreenToClient(&sx, &sy);
  EXPECT_EQ(sx, 0);
  EXPECT_EQ(sy, 0);

  int w, h;
  child.GetClientSize(&w, &h);
  EXPECT_EQ(w, 120);
  EXPECT_EQ(h, 80);
}

TEST_F(Windows, SetClientSizeMakesTheClientAreaThatSizeWhereTheWindowIs) {
  NotingFrame frame(nullptr, "Client", 100, 50, 400, 300);
  EventWindow child(&frame, 10, 20, 120, 80);
  ASSERT_EQ(SetWindowLong(child.Handle(), GWL_STYLE, WS_CHILD | WS_VISIBLE | WS_BORDER) != 0, true);
  child.sizes.clear();
  child.kvWindow::SetClientSize(200, 100);
  RECT client = ClientRect(child.Handle());
  EXPECT_EQ(client.right, 200);
  EXPECT_EQ(client.bottom, 100);
  int x, y, w, h;
  child.GetPosition(&x, &y);
  child.GetSize(&w, &h);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 20);
  EXPECT_GT(w, 200);  // the border is outside the client area
  EXPECT_EQ(child.sizes.back(), Call("OnSize", w, h));
}

TEST_F(Windows, TextExtentFillsOnlyTheOutputsGiven) {
  NotingFrame frame(nullptr, "Text", 0, 0, 300, 200);
  EventWindow child(&frame, 0, 0, 100, 100);
  float width = -1, height = -1, descent = -7, leading = -7;
  child.kvWindow::GetTextExtent("abcd", &width, &height, nullptr, nullptr);
  EXPECT_GT(width, 0);
  EXPECT_GT(height, 0);
  EXPECT_EQ(descent, -7);
  child.kvWindow::GetTextExtent("abcd", nullptr, nullptr, &descent, &leading);
  EXPECT_GE(descent, 0);
  EXPECT_GE(leading, 0);
  EXPECT_EQ(child.GetCharHeight(), height);
  EXPECT_GT(child.GetCharWidth(), 0);
}

TEST_F(Windows, ACursorSetWhileThePointerIsOutsideIsShownOnlyWhenThePointerEnters) {
  NotingFrame frame(nullptr, "Cursor", 0, 0, 300, 200);
  frame.Show(true);
  EventWindow child(&frame, 10, 10, 100, 100, kvKIND_CANVAS, "kvCanvasClass");
  RECT r = WindowRect(child.Handle());
  w16::InjectMouseMove(r.right + 50, r.bottom + 50);
  RunInput();
  auto cursorsShown = [] {
    int shown = 0;
    for (const std::string& call : w16::TakeTrace())
      if (call.rfind("SetCursor(", 0) == 0) shown++;
    return shown;
  };
  w16::SetTrace(true);
  EXPECT_EQ(child.SetCursor(kvStockCrossCursor), kvStockStandardCursor);
  EXPECT_EQ(cursorsShown(), 0);  // nothing shown yet

  w16::InjectMouseMove(r.left + 50, r.top + 50);
  RunInput();
  EXPECT_GT(cursorsShown(), 0);

  // Inside, a new cursor shows at once.
  EXPECT_EQ(child.SetCursor(kvStockHourglassCursor), kvStockCrossCursor);
  EXPECT_EQ(cursorsShown(), 1);
  w16::SetTrace(false);
}

TEST_F(Windows, EnablingAndShowingActOnTheWindow) {
  NotingFrame frame(nullptr, "Enable", 0, 0, 300, 200);
  EventWindow child(&frame, 0, 0, 100, 100);
  child.Enable(false);
  EXPECT_EQ(child.enabled, 0);
  EXPECT_FALSE(IsWindowEnabled(child.Handle()));
  child.Enable(true);
  EXPECT_TRUE(IsWindowEnabled(child.Handle()));
  child.Show(false);
  EXPECT_FALSE(IsWindowVisible(child.Handle()));
  child.kvWindow::Show(true);
  EXPECT_TRUE(GetWindowLong(child.Handle(), GWL_STYLE) & WS_VISIBLE);
}

// A child that notes, when it goes, how many windows its parent still holds
// and whether its own window still exists.
class GoingChild : public EventWindow {
 public:
  GoingChild(kvGenericWindow* parentWindow, std::vector<std::string>* notes, const char* label)
      : EventWindow(parentWindow, 0, 0, 50, 50), notes_(notes), label_(label) {}
  ~GoingChild() override {
    notes_->push_back(label_ + " parent holds " + std::to_string(parent->GetChildren()->Number()) +
                      (IsWindow(GetWindowHandle(parent)) ? ", parent window alive" : ", parent window gone"));
  }

 private:
  std::vector<std::string>* notes_;
  std::string label_;
};

TEST_F(Windows, AWindowDeletesItsChildrenBeforeItsOwnWindowAndEachChildLeavesTheList) {
  std::vector<std::string> notes;
  auto* frame = new NotingFrame(nullptr, "Parent", 0, 0, 300, 200);
  auto* panel = new EventWindow(frame, 0, 0, 200, 100);
  new GoingChild(panel, &notes, "a");
  new GoingChild(panel, &notes, "b");
  HWND panelHandle = panel->Handle();
  delete panel;
  // Each child is still in the list while its destructor runs and takes
  // itself out, from the head, so emptying the list is linear.
  EXPECT_EQ(notes, (std::vector<std::string>{"a parent holds 2, parent window alive",
                                             "b parent holds 1, parent window alive"}));
  EXPECT_FALSE(IsWindow(panelHandle));
  EXPECT_EQ(frame->GetChildren()->Number(), 0);
  EXPECT_EQ(FindSysWindow(panelHandle), nullptr);

  // A window listed as a child without naming this parent is taken out by
  // the parent itself.
  auto* holder = new EventWindow(frame, 0, 0, 100, 100);
  auto* stray = new EventWindow(nullptr, 0, 0, 50, 50);
  HWND strayHandle = stray->Handle();
  holder->AddChild(stray);
  delete holder;
  EXPECT_FALSE(IsWindow(strayHandle));
  EXPECT_EQ(frame->GetChildren()->Number(), 0);
  delete frame;
}

}  // namespace

namespace {

// A window that deletes itself from one of its handlers, as a callback may.
class SelfDeleting : public EventWindow {
 public:
  SelfDeleting(kvGenericWindow* parentWindow, bool* gone) : EventWindow(parentWindow, 10, 10, 100, 80), gone_(gone) {}
  ~SelfDeleting() override { *gone_ = true; }
  void OnSize(int, int) override {
    if (onSize) delete this;
  }
  void OnEvent(kvMouseEvent&) override { delete this; }
  void OnPaint() override {
    if (onPaint) delete this;
  }
  bool onSize = false;
  bool onPaint = false;

 private:
  bool* gone_;
};

TEST_F(Windows, AHandlerMayDeleteItsOwnWindow) {
  NotingFrame frame(nullptr, "Host", 0, 0, 300, 200);
  frame.Show(true);
  bool gone = false;
  auto* sizing = new SelfDeleting(&frame, &gone);
  sizing->onSize = true;
  HWND h = sizing->Handle();
  MoveWindow(h, 0, 0, 120, 90, TRUE);
  EXPECT_TRUE(gone);
  EXPECT_FALSE(IsWindow(h));

  // SetSize and SetClientSize move the window (whose handler deletes it)
  // and then call no handler of the window that went; a frame resizing
  // its only child does the same.
  for (int how = 0; how < 3; how++) {
    gone = false;
    auto* resized = new SelfDeleting(&frame, &gone);
    resized->onSize = true;
    if (how == 0) resized->SetSize(0, 0, 60, 50);
    if (how == 1) resized->SetClientSize(60, 50);
    if (how == 2) frame.SetSize(-1, -1, 280, 190);
    EXPECT_TRUE(gone) << how;
  }

  gone = false;
  auto* clicked = new SelfDeleting(&frame, &gone);
  SendMessage(clicked->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_TRUE(gone);

  gone = false;
  auto* painted = new SelfDeleting(&frame, &gone);
  painted->onPaint = true;
  InvalidateRect(painted->Handle(), nullptr, TRUE);
  RunInput();
  EXPECT_TRUE(gone);
  EXPECT_EQ(frame.GetChildren()->Number(), 0);
}

}  // namespace
