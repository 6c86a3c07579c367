// Child windows: the key-code tables, keys and mouse messages turned into
// events, enter and leave, scroll ranges and steps, and item commands.
#include <cstdint>
#include <string>
#include <vector>

#include "kvitem.h"
#include "kvwintest.h"

namespace {

// VKToKeyCode gives 0 for a key without a library code. The function keys form an unbroken run,
// sampled at F1, F12 and F24: 342 + 11 = 353 and 342 + 23 = 365.
TEST(KeyCodes, VirtualKeysMapToLibraryCodes) {
  struct Case {
    int vk;
    int code;
  } cases[] = {
      {VK_BACK, 8},      {VK_TAB, 9},       {VK_RETURN, 13},   {VK_ESCAPE, 27},   {VK_SPACE, 32},
      {VK_DELETE, 127},  {VK_CANCEL, 303},  {VK_CLEAR, 305},   {VK_SHIFT, 306},   {VK_CONTROL, 307},
      {VK_MENU, 308},    {VK_PAUSE, 309},   {VK_PRIOR, 311},   {VK_NEXT, 312},    {VK_END, 313},
      {VK_HOME, 314},    {VK_LEFT, 315},    {VK_UP, 316},      {VK_RIGHT, 317},   {VK_DOWN, 318},
      {VK_SELECT, 320},  {VK_PRINT, 321},   {VK_EXECUTE, 322}, {VK_INSERT, 324},  {VK_HELP, 325},
      {VK_NUMPAD0, 326}, {VK_MULTIPLY, 336}, {VK_ADD, 337},    {VK_SUBTRACT, 339}, {VK_DECIMAL, 340},
      {VK_DIVIDE, 341},  {VK_F1, 342},      {VK_F12, 353},     {VK_F24, 365},     {VK_NUMLOCK, 366},
      {VK_SCROLL, 367},
      // No code: letters and digits (they come as characters), the keypad
      // separator, the caps lock and anything unknown.
      {'A', 0},          {'0', 0},          {108, 0},          {VK_CAPITAL, 0},   {0, 0},
      {200, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(VKToKeyCode(c.vk), c.code) << "virtual key " << c.vk;
}

// A code without a virtual key comes back unchanged, so the result alone does not tell success
// from failure: 97 is returned for 97, yet it is also the number of the keypad's 1 key. Callers
// have to look at found.
TEST(KeyCodes, TheInverseTableGivesTheVirtualKeyAndSaysWhetherItFoundOne) {
  struct Case {
    int code;
    int vk;
    int16_t found;
  } cases[] = {
      {306, VK_SHIFT, 1}, {127, VK_DELETE, 1}, {342, VK_F1, 1}, {9, VK_TAB, 1},   {367, VK_SCROLL, 1},
      {97, 97, 0},        {304, 304, 0},       {338, 338, 0},   {0, 0, 0},        {-5, -5, 0},
  };
  for (const Case& c : cases) {
    // Neither 0 nor 1, so a call that leaves found unwritten fails the check.
    int16_t found = -1;
    EXPECT_EQ(KeyCodeToVK(c.code, &found), c.vk) << "key code " << c.code;
    EXPECT_EQ(found, c.found) << "key code " << c.code;
  }
}

// Puts one event-recording child of canvas kind into a visible frame. The tests drive it in two
// ways: injected input, which needs RunInput to be delivered, and SendMessage or direct calls on
// its system window, which take effect at once.
class ChildWindows : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    frame = new NotingFrame(nullptr, "Main", 50, 40, 400, 300);
    frame->Show(true);
    child = new EventWindow(frame, 20, 20, 200, 150, kvKIND_CANVAS, "kvCanvasClass");
  }
  void TearDown() override {
    // The frame goes before the base class takes down the library, the reverse of the order in
    // SetUp. The child is not deleted separately.
    delete frame;
    LibraryTest::TearDown();
  }
  // A point of the child's client area on the screen.
  POINT Screen(int x, int y) {
    POINT p{x, y};
    ::ClientToScreen(child->Handle(), &p);
    return p;
  }
  void MoveTo(int x, int y) {
    // Injected mouse input takes screen coordinates, while the tests think in the child's client
    // coordinates.
    POINT p = Screen(x, y);
    w16::InjectMouseMove(p.x, p.y);
    RunInput();
  }
  void Button(bool down, int x, int y) {
    POINT p = Screen(x, y);
    // Button 0 is the left one: the tests see its press and release as event types 10030 and
    // 10031.
    w16::InjectButton(0, down, p.x, p.y);
    RunInput();
  }
  // The size message of the child's own size of 200 by 150, from which its
  // system window sets up the scroll bars (moving it to that size again
  // sends none).
  void SendOwnSize() { SendMessage(child->Handle(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(200, 150)); }
  NotingFrame* frame = nullptr;
  EventWindow* child = nullptr;
};

TEST_F(ChildWindows, KeysArriveWithTheLibrarysCodes) {
  struct Case {
    const char* script;
    // Each entry reads key(code,control,shift): ctrl+c gives key(99,1,0) and shift+a gives
    // key(65,0,1).
    std::vector<std::string> keys;
  } cases[] = {
      {"key F1", {"key(342,0,0)"}},
      {"key Delete", {"key(127,0,0)"}},
      {"key Escape", {"key(27,0,0)"}},
      {"key space", {"key(32,0,0)"}},
      // Characters 1 to 26 are control letters: Return is 'm' and Backspace
      // 'h' with control down; Tab comes once as its key code, once as 'i'.
      {"key Return", {"key(109,1,0)"}},
      {"key Backspace", {"key(104,1,0)"}},
      {"key Tab", {"key(9,0,0)", "key(105,1,0)"}},
      {"key ctrl+c", {"key(99,1,0)"}},
      {"key shift+a", {"key(65,0,1)"}},
      {"key Up", {"key(316,0,0)"}},
      {"key a", {"key(97,0,0)"}},
  };
  for (const Case& c : cases) {
    // Key input goes to the window with the focus, so the child is given it before each script
    // runs.
    SetFocus(child->Handle());
    child->keys.clear();
    ASSERT_TRUE(w16::LoadScript(std::string(c.script) + "\n"));
    RunInput();
    EXPECT_EQ(child->keys, c.keys) << c.script;
    // The two flags are globals. One left set by a case such as shift+a would carry over into the
    // keys that follow.
    EXPECT_EQ(kvShiftDown, 0);
    EXPECT_EQ(kvControlDown, 0);
  }
}

TEST_F(ChildWindows, AClickWithoutMovementSwallowsTheMotionAtThePressPoint) {
  MoveTo(50, 60);
  // Entries read mouse(type,x,y). The move that brings the pointer in gives the enter event 10037
  // and no motion event 10036 beside it.
  ASSERT_EQ(child->mouse, std::vector<std::string>{"mouse(10037,50,60)"});  // entering, no motion
  MoveTo(52, 60);
  Button(true, 52, 60);
  // The pointer has not moved since the press at (52,60), so no event may come of this, or a plain
  // click would look like a drag. The next move goes to another point and is reported.
  MoveTo(52, 60);  // the motion the press leaves behind
  MoveTo(53, 61);
  Button(false, 53, 61);
  EXPECT_EQ(child->mouse, (std::vector<std::string>{"mouse(10037,50,60)", "mouse(10036,52,60)", "mouse(10030,52,60)",
                                                     "mouse(10036,53,61)", "mouse(10031,53,61)"}));
  EXPECT_TRUE(child->lastMouse.LeftUp());
}

TEST_F(ChildWindows, TheThreePixelBorderOfTheClientAreaCountsAsOutside) {
  MoveTo(100, 100);
  MoveTo(101, 100);
  // x = 2 counts as outside and x = 3 as inside. Crossing the border gives the leave event 10038
  // with the new position, and no motion.
  MoveTo(2, 100);  // inside the window, inside its 3-pixel border
  EXPECT_EQ(child->mouse, (std::vector<std::string>{"mouse(10037,100,100)", "mouse(10036,101,100)",
                                                     "mouse(10038,2,100)"}));
  MoveTo(1, 100);  // still outside: nothing
  MoveTo(3, 100);  // back in
  EXPECT_EQ(child->mouse.back(), "mouse(10037,3,100)");
}

TEST_F(ChildWindows, DoubleClicksReachOnlyWindowsThatAllowThem) {
  HWND h = child->Handle();
  // doubleClicks is still off here, so both messages are dropped and not turned into presses. The
  // ordinary press after them is the one event recorded.
  SendMessage(h, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 6));
  SendMessage(h, WM_RBUTTONDBLCLK, MK_RBUTTON, MAKELPARAM(5, 6));
  SendMessage(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 6));
  EXPECT_EQ(child->mouse, std::vector<std::string>{"mouse(10030,5,6)"});
  child->doubleClicks = 1;
  // The button and shift states are taken from the message's key flags, so the left button counts
  // as up although it was pressed just before.
  SendMessage(h, WM_MBUTTONDBLCLK, MK_MBUTTON | MK_SHIFT, MAKELPARAM(5, 6));
  EXPECT_EQ(child->mouse.back(), "mouse(10040,5,6)");
  EXPECT_TRUE(child->lastMouse.MiddleIsDown());
  EXPECT_TRUE(child->lastMouse.ShiftDown());
  EXPECT_FALSE(child->lastMouse.LeftIsDown());
}

TEST_F(ChildWindows, EachButtonMessageGivesItsEventType) {
  HWND h = child->Handle();
  // Without this the three double-click rows would give no event.
  child->doubleClicks = 1;
  struct Case {
    UINT message;
    WPARAM keys;
    int16_t type;
    // The event's own test for exactly this type, called through a member pointer so that one loop
    // can serve the nine rows.
    bool (kvMouseEvent::*is)();
    int button;
  } cases[] = {
      {WM_LBUTTONDOWN, MK_LBUTTON, kvEVENT_LEFT_DOWN, &kvMouseEvent::LeftDown, 1},
      {WM_LBUTTONUP, 0, kvEVENT_LEFT_UP, &kvMouseEvent::LeftUp, 1},
      {WM_LBUTTONDBLCLK, MK_LBUTTON, kvEVENT_LEFT_DCLICK, &kvMouseEvent::LeftDClick, 1},
      {WM_MBUTTONDOWN, MK_MBUTTON, kvEVENT_MIDDLE_DOWN, &kvMouseEvent::MiddleDown, 2},
      {WM_MBUTTONUP, 0, kvEVENT_MIDDLE_UP, &kvMouseEvent::MiddleUp, 2},
      {WM_MBUTTONDBLCLK, MK_MBUTTON, kvEVENT_MIDDLE_DCLICK, &kvMouseEvent::MiddleDClick, 2},
      {WM_RBUTTONDOWN, MK_RBUTTON, kvEVENT_RIGHT_DOWN, &kvMouseEvent::RightDown, 3},
      {WM_RBUTTONUP, 0, kvEVENT_RIGHT_UP, &kvMouseEvent::RightUp, 3},
      {WM_RBUTTONDBLCLK, MK_RBUTTON, kvEVENT_RIGHT_DCLICK, &kvMouseEvent::RightDClick, 3},
  };
  for (const Case& c : cases) {
    child->mouse.clear();
    SendMessage(h, c.message, c.keys, MAKELPARAM(7, 9));
    EXPECT_EQ(child->mouse, std::vector<std::string>{"mouse(" + std::to_string(c.type) + ",7,9)"}) << c.type;
    EXPECT_TRUE((child->lastMouse.*c.is)()) << c.type;
    EXPECT_EQ(child->sysWindow->lastMouseEventType, c.type);
    // Button asks which button the event is about and holds for a release too. ButtonIsDown asks
    // for the state after the event, so it is false for the rows with key flags of 0; -1 stands
    // for any button.
    EXPECT_TRUE(child->lastMouse.Button(c.button)) << c.type;
    EXPECT_EQ(child->lastMouse.ButtonIsDown(c.button), c.keys != 0) << c.type;
    EXPECT_EQ(child->lastMouse.ButtonIsDown(-1), c.keys != 0) << c.type;
  }
}

TEST_F(ChildWindows, MousePositionsAreLogicalWithTheScrollOffset) {
  kvSysWindow* s = child->sysWindow;
  // The fields are set directly, so no range is worked out. The position is the pixel plus start
  // times pixels per unit: 5 + 3 * 10 = 35 and 6 + 2 * 20 = 46.
  s->pixelsPerUnitH = 10;
  s->scrollPositionH = 3;
  s->pixelsPerUnitV = 20;
  s->scrollPositionV = 2;
  SendMessage(child->Handle(), WM_RBUTTONDOWN, MK_RBUTTON | MK_CONTROL, MAKELPARAM(5, 6));
  EXPECT_EQ(child->mouse, std::vector<std::string>{"mouse(10034,35,46)"});
  EXPECT_TRUE(child->lastMouse.ControlDown());
  // The system window remembers the logical position, after the offset has been added, not the
  // pixels of the message.
  EXPECT_EQ(s->lastMouseX, 35.0f);
  EXPECT_EQ(s->lastMouseY, 46.0f);
  EXPECT_EQ(s->lastMouseEventType, kvEVENT_RIGHT_DOWN);
}

TEST_F(ChildWindows, ScrollRangesComeFromUnitsPixelsPerUnitAndTheClientSize) {
  kvSysWindow* s = child->sysWindow;
  s->unitsV = 10;
  s->pixelsPerUnitV = 20;
  s->unitsH = 5;
  s->pixelsPerUnitH = 20;
  // Deliberately beyond the largest start of 4, so that the size message has to pull it back.
  s->scrollPositionV = 9;
  SendOwnSize();
  int low = -1, high = -1;
  GetScrollRange(child->Handle(), SB_VERT, &low, &high);
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 4);  // (200 - 150) / 20 + 2
  EXPECT_EQ(s->scrollPositionV, 4);
  EXPECT_EQ(GetScrollPos(child->Handle(), SB_VERT), 4);
  // (100 - 200) / 20 + 2 is -3. A negative result means that everything fits, and the range is
  // held at 0.
  GetScrollRange(child->Handle(), SB_HORZ, &low, &high);
  EXPECT_EQ(high, 0);  // 100 pixels in 200: (100 - 200) / 20 + 2 is 0 after the division

  // Pixels per unit of 0 or less mean no scrolling on that axis.
  for (int16_t pixels : {0, -20}) {
    s->pixelsPerUnitV = pixels;
    s->unitsV = 50;
    // The height is 120 on the first pass and 100 on the second. It has to change each time, since
    // moving a window to the size it has sends no size message. The range of 4 from before must
    // survive it.
    MoveWindow(child->Handle(), 0, 0, 200, 120 + pixels, TRUE);
    GetScrollRange(child->Handle(), SB_VERT, &low, &high);
    EXPECT_EQ(high, 4);
    // Both directions are tried, because a step the wrong way could hide behind a limit at one end
    // of the range.
    s->OnVScroll(SB_BOTTOM, 0, 0);
    s->OnVScroll(SB_LINEUP, 0, 0);
    EXPECT_EQ(s->scrollPositionV, 4);
  }
  EXPECT_EQ(LargestScrollPosition(10, -20, 150), 0);
  EXPECT_EQ(LargestScrollPosition(0, 20, 150), 0);
}

TEST_F(ChildWindows, ScrollStepsStayWithinTheRange) {
  kvSysWindow* s = child->sysWindow;
  s->unitsV = 10;
  s->pixelsPerUnitV = 20;
  s->unitsPerPageV = 3;
  s->unitsH = 30;
  s->pixelsPerUnitH = 10;
  s->unitsPerPageH = 4;
  // (200 - 150) / 20 + 2 = 4 and (300 - 200) / 10 + 2 = 12. Without the size message the bars
  // would have no range yet.
  SendOwnSize();  // largest: 4 vertically, 12 horizontally
  // The cases run as one sequence, each from where the last one ended, so their order matters.
  // Vertically: 0 to 1, then 1 + 3 = 4, held at 4, 4 - 3 = 1, 0, and held at 0. Thumb tracking
  // does not move the start, a thumb position of 40 is cut to 12, and SB_TOP has no effect
  // horizontally.
  struct Case {
    bool vertical;
    int code;
    int position;
    int32_t expected;
  } cases[] = {
      {true, SB_LINEDOWN, 0, 1},    {true, SB_PAGEDOWN, 0, 4},  {true, SB_LINEDOWN, 0, 4},
      {true, SB_PAGEUP, 0, 1},      {true, SB_LINEUP, 0, 0},    {true, SB_LINEUP, 0, 0},
      {true, SB_BOTTOM, 0, 4},      {true, SB_TOP, 0, 0},       {true, SB_THUMBPOSITION, 3, 3},
      {true, SB_THUMBTRACK, 1, 3},  {false, SB_PAGEDOWN, 0, 4}, {false, SB_THUMBPOSITION, 40, 12},
      {false, SB_LINEUP, 0, 11},    {false, SB_TOP, 0, 11},
  };
  for (const Case& c : cases) {
    if (c.vertical) {
      s->OnVScroll(c.code, c.position, 0);
      EXPECT_EQ(s->scrollPositionV, c.expected) << "vertical code " << c.code;
      // The bar has to follow the start, or its thumb would show a place the window is not at.
      EXPECT_EQ(GetScrollPos(child->Handle(), SB_VERT), c.expected);
    } else {
      s->OnHScroll(c.code, c.position, 0);
      EXPECT_EQ(s->scrollPositionH, c.expected) << "horizontal code " << c.code;
    }
  }
}

TEST_F(ChildWindows, ScrollingMovesTheContentsOrRepaintsTheWholeWindow) {
  kvSysWindow* s = child->sysWindow;
  s->unitsV = 10;
  s->pixelsPerUnitV = 20;
  SendOwnSize();
  w16::SetTrace(true);
  // Throws away the calls traced so far, so that what is collected below comes from the four
  // scroll calls.
  w16::TakeTrace();
  s->OnVScroll(SB_LINEDOWN, 0, 0);
  s->OnVScroll(SB_LINEUP, 0, 0);
  s->OnVScroll(SB_LINEUP, 0, 0);  // at the top: no step, nothing scrolled
  // Switches this axis from moving the window's contents to repainting, so the next step shows up
  // as InvalidateRect and not as ScrollWindow.
  s->scrollByWindowV = 0;
  s->OnVScroll(SB_LINEDOWN, 0, 0);
  std::vector<std::string> scrolls;
  for (const std::string& call : w16::TakeTrace())
    if (call.rfind("ScrollWindow(", 0) == 0 || call.rfind("InvalidateRect(", 0) == 0) scrolls.push_back(call);
  // Tracing is switched off before the ASSERT, which can leave the test early and would otherwise
  // leave it on.
  w16::SetTrace(false);
  ASSERT_EQ(scrolls.size(), 3u);
  // Scrolling down by one unit moves the contents 20 pixels up, hence the negative distance; the
  // step back moves them down again.
  EXPECT_NE(scrolls[0].find("-20"), std::string::npos) << scrolls[0];
  EXPECT_NE(scrolls[1].find("20"), std::string::npos) << scrolls[1];
  EXPECT_EQ(scrolls[2].rfind("InvalidateRect(", 0), 0u) << scrolls[2];
}

TEST_F(ChildWindows, LongScrollsAreKeptIn32BitsAndShownClampedTo16) {
  kvSysWindow* s = child->sysWindow;
  s->unitsV = 100000;
  s->pixelsPerUnitV = 20;
  SendOwnSize();
  int low, high;
  GetScrollRange(child->Handle(), SB_VERT, &low, &high);
  // The bar takes 16-bit values, so its range stops at 32767 while the start itself goes on to
  // 99994. The bar can therefore not be used to read the start back.
  EXPECT_EQ(high, 32767);
  s->OnVScroll(SB_BOTTOM, 0, 0);
  EXPECT_EQ(s->scrollPositionV, 99994);  // (2,000,000 - 150) / 20 + 2
  EXPECT_EQ(GetScrollPos(child->Handle(), SB_VERT), 32767);
  float x, y;
  s->DeviceToLogical(0, 10, &x, &y);
  EXPECT_EQ(y, 99994.0f * 20 + 10);

  // Steps of many units of many pixels do not overflow on their way to the
  // window system.
  s->unitsV = 2000000000;
  s->pixelsPerUnitV = 30000;
  s->OnVScroll(SB_BOTTOM, 0, 0);
  // The range formula alone would give 1,999,999,999 + 2 = 2,000,000,001; the start ends at the
  // number of units instead.
  EXPECT_EQ(s->scrollPositionV, 2000000000);
  s->OnVScroll(SB_TOP, 0, 0);
  EXPECT_EQ(s->scrollPositionV, 0);
  s->unitsH = 10;
  s->pixelsPerUnitH = 20;
  s->unitsPerPageH = INT32_MIN;
  s->OnHScroll(SB_PAGEUP, 0, 0);  // a page of -2^31 units backwards is 2^31 forwards
  // This is (200 - 200) / 20 + 2 = 2. The negated page does not fit into 32 bits, so a wrapped
  // value would leave the start at 0.
  EXPECT_EQ(s->scrollPositionH, LargestScrollPosition(10, 20, 200));
}

// An item with a control id and further ids that notes the commands it is
// handed.
class NotedItem : public kvItem {
 public:
  NotedItem(kvGenericWindow* panel, int16_t id, std::vector<int32_t> more) {
    parent = panel;
    controlId = id;
    // The list holds pointers, so each id is stored as the pointer's own value. Nothing lies
    // behind it, and it must not be followed.
    for (int32_t other : more) subControlIds->Append(reinterpret_cast<void*>(static_cast<intptr_t>(other)));
    // The search goes through a window's children, so an item that is not added to its panel would
    // not be found.
    panel->AddChild(this);
  }
  int16_t HandleItemCommand(int16_t notification, int16_t id) override {
    commands.push_back(Call("command", notification, id));
    return 1;
  }
  std::vector<std::string> commands;
};

TEST_F(ChildWindows, ItemCommandsReachTheItemWithThatIdThroughNestedPanels) {
  auto* panel = new EventWindow(child, 0, 0, 100, 100, kvKIND_PANEL);
  auto* inner = new EventWindow(panel, 0, 0, 50, 50, kvKIND_DIALOG_BOX);
  auto* direct = new NotedItem(panel, 200, {});
  auto* radio = new NotedItem(inner, 300, {301, 302});
  // Lives on the stack and goes at the end of the test body, before TearDown deletes the frame
  // that is its parent.
  EventWindow notAPanel(frame, 0, 0, 10, 10, kvKIND_CANVAS);
  new NotedItem(&notAPanel, 400, {});

  EXPECT_EQ(FindItemById(child, 200), direct);
  // 302 is one of the item's further ids, and the item sits two panels down, so this needs both
  // the id list and the nested search. The search starts at a canvas, so the kind matters for the
  // windows below the start, not for the start itself.
  EXPECT_EQ(FindItemById(child, 302), radio);
  EXPECT_EQ(FindItemById(frame, 400), nullptr);  // only panels are searched inside
  EXPECT_EQ(FindItemById(child, 999), nullptr);

  // The low word of the first parameter is the id and the high word of the second the notification
  // code, 5. The item is handed the id that was sent, 301, not its control id of 300.
  EXPECT_EQ(SendMessage(panel->Handle(), WM_COMMAND, 301, MAKELPARAM(0, 5)), 0);
  EXPECT_EQ(radio->commands, std::vector<std::string>{"command(5,301)"});
  EXPECT_TRUE(direct->commands.empty());
}

}  // namespace
