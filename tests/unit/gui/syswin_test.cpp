// System windows: creation, the window and dialog procedures' dispatch of
// each message to its operation, detaching, and dropped files.
#include <algorithm>
#include <string>
#include <vector>

#include "kvgdi.h"
#include "kvlibdata.h"
#include "kvtest.h"

namespace {

// Drives real window messages through the window and dialog procedures and checks which operation
// of the system window object each one ends in. MakeFrame ties a RecordingSysWindow to a
// TestWindow; a message sent to its handle is noted in the recorder's calls, and Take hands those
// over and empties the list. Setting answer to false makes the recorder's operations report a
// message as unhandled, which brings the default procedure into play. Tests call Take before a
// step so that earlier messages, above all those of creation, don't mix with its results. System
// windows put in owned are detached and deleted by TearDown.
class SysWindows : public LibraryTest {
 protected:
  // A top-level window of the frame class served by a recording system
  // window and a test window object.
  RecordingSysWindow* MakeFrame(int x = 10, int y = 20, int w = 300, int h = 200) {
    auto* s = new RecordingSysWindow();
    // Listed before Create runs, so TearDown deletes the object even if creation fails or a later
    // assertion ends the test.
    owned.push_back(s);
    s->Create(nullptr, "kvFrameClass", &window, "frame", x, y, w, h, WS_OVERLAPPEDWINDOW, nullptr, 0);
    return s;
  }
  void TearDown() override {
    for (kvSysWindow* s : owned) {
      // The handle is 0 after an earlier Detach or a failed creation, and then there is nothing to
      // detach. This loop must come before the library's own TearDown, since Detach still works
      // with the library's windows.
      if (s->hwnd) s->Detach();
      delete s;
    }
    LibraryTest::TearDown();
  }
  bool Noted(RecordingSysWindow* s, const std::string& call) {
    // Searches without emptying the list, so several calls can be looked for in turn.
    return std::find(s->calls.begin(), s->calls.end(), call) != s->calls.end();
  }
  // A member rather than a local of MakeFrame, because the system windows point to it until
  // TearDown has deleted them.
  TestWindow window;
  std::vector<kvSysWindow*> owned;
};

TEST_F(SysWindows, MessagesSentDuringCreationReachTheNewObject) {
  RecordingSysWindow* s = MakeFrame();
  ASSERT_NE(s->hwnd, 0);
  EXPECT_EQ(s->calls.at(0), "OnCreate");
  RECT client;
  GetClientRect(s->hwnd, &client);
  EXPECT_TRUE(Noted(s, Call("OnSize", client.right, client.bottom, 0)));
  EXPECT_EQ(FindSysWindow(s->hwnd), s);
  // The object's address is kept in the window's extra bytes at offset 0, besides the entry in the
  // handle list that FindSysWindow searches.
  EXPECT_EQ(reinterpret_cast<kvSysWindow*>(GetWindowLongPtr(s->hwnd, 0)), s);
  EXPECT_EQ(kvWindowBeingCreated, nullptr);
  EXPECT_EQ(s->window, &window);
}

TEST_F(SysWindows, EachMessageReachesItsOperation) {
  RecordingSysWindow* s = MakeFrame();
  HWND h = s->hwnd;
  // MAKELPARAM takes the low word first: command 301 with MAKELPARAM(44, 2) arrives as id 301,
  // notification 2, control 44. Mouse positions are signed, so 0xFFFF becomes -1, and the key
  // flags pass through as bits: MK_RBUTTON | MK_CONTROL is 2 + 8 = 10. The WM_DESTROY row only
  // sends the message; the window itself stays for the row after it.
  struct Case {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::string call;
    LRESULT result;
  } cases[] = {
      {WM_SIZE, 2, MAKELPARAM(120, 80), "OnSize(120,80,2)", 0},
      {WM_ACTIVATE, WA_CLICKACTIVE, MAKELPARAM(7, 1), "OnActivate(2,7,1)", 0},
      {WM_SETFOCUS, 9, 0, "OnSetFocus(9)", 0},
      {WM_KILLFOCUS, 3, MAKELPARAM(11, 0), "OnKillFocus(11)", 0},
      {WM_COMMAND, 301, MAKELPARAM(44, 2), "OnCommand(301,2,44)", 0},
      {WM_HSCROLL, SB_PAGEDOWN, MAKELPARAM(17, 5), "OnHScroll(3,17,5)", 0},
      {WM_VSCROLL, SB_THUMBPOSITION, MAKELPARAM(9, 0), "OnVScroll(4,9,0)", 0},
      {WM_MENUSELECT, 205, MAKELPARAM(0x800, 12), "MenuSelect(205,2048,12)", 0},
      {WM_MOUSEMOVE, MK_SHIFT, MAKELPARAM(5, 6), "OnMouseMove(5,6,4)", 0},
      {WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 6), "OnLeftDown(5,6,1)", 0},
      {WM_LBUTTONUP, 0, MAKELPARAM(7, 8), "OnLeftUp(7,8,0)", 0},
      {WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(1, 2), "OnLeftDoubleClick(1,2,1)", 0},
      {WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(1, 2), "OnMiddleDown(1,2,16)", 0},
      {WM_MBUTTONUP, 0, MAKELPARAM(1, 2), "OnMiddleUp(1,2,0)", 0},
      {WM_MBUTTONDBLCLK, 0, MAKELPARAM(1, 2), "OnMiddleDoubleClick(1,2,0)", 0},
      {WM_RBUTTONDOWN, MK_RBUTTON | MK_CONTROL, MAKELPARAM(3, 4), "OnRightDown(3,4,10)", 0},
      {WM_RBUTTONUP, 0, MAKELPARAM(0xFFFF, 4), "OnRightUp(-1,4,0)", 0},
      {WM_RBUTTONDBLCLK, 0, MAKELPARAM(3, 4), "OnRightDoubleClick(3,4,0)", 0},
      {WM_CHAR, 'q', 0, "OnChar(113,1,0)", 0},
      {WM_KEYDOWN, VK_F1, 0, "OnChar(112,0,0)", 0},
      {WM_MDIACTIVATE, 1, MAKELPARAM(21, 22), "MDIActivate(1,21,22)", -2},
      {WM_CLOSE, 0, 0, "OnClose", 0},
      {WM_ERASEBKGND, 0, 0, "EraseBackground", 1},
      {WM_CTLCOLOR, 0, MAKELPARAM(33, CTLCOLOR_EDIT), "OnCtlColor(33,1,25)", 0},
      {WM_DESTROY, 0, 0, "OnDestroy", 0},
      {WM_TIMER, 1, 0, Call("DefaultProc", 275, h), 0},
  };
  for (const Case& c : cases) {
    s->Take();
    EXPECT_EQ(SendMessage(h, c.message, c.wParam, c.lParam), c.result) << c.call;
    std::vector<std::string> calls = s->Take();
    // Exactly one call also proves that a handled message does not go on to the default procedure.
    ASSERT_EQ(calls.size(), 1u) << c.call;
    EXPECT_EQ(calls[0], c.call);
    // The raw message is kept beside the decoded call, so that an operation can still pass the
    // original on to the default procedure.
    EXPECT_EQ(s->lastMessage, c.message) << c.call;
    EXPECT_EQ(s->lastWParam, c.wParam) << c.call;
    EXPECT_EQ(s->lastLParam, c.lParam) << c.call;
  }
  // The window procedure answers 1 here, whereas the dialog procedure answers 0 to the same
  // message.
  EXPECT_EQ(SendMessage(h, WM_INITDIALOG, 0, 0), 1);
  EXPECT_EQ(SendMessage(h, WM_SETFONT, 0, 0), 0);
  // A colour change goes to the system's default procedure, past every operation.
  EXPECT_EQ(SendMessage(h, WM_SYSCOLORCHANGE, 0, 0), 0);
  EXPECT_EQ(s->lastMessage, static_cast<UINT>(WM_SYSCOLORCHANGE));
  EXPECT_TRUE(s->Take().empty());
}

TEST_F(SysWindows, UnhandledAnswersGoToTheDefaultProcedure) {
  RecordingSysWindow* s = MakeFrame();
  // From here on the operations report that they did not handle the message, so each row expects
  // two calls in order: the operation, then the default procedure.
  s->answer = false;
  HWND h = s->hwnd;
  struct Case {
    UINT message;
    std::vector<std::string> calls;
  } cases[] = {
      {WM_COMMAND, {"OnCommand(1,0,0)", Call("DefaultProc", 273, h)}},
      {WM_PAINT, {"OnPaint", Call("DefaultProc", 15, h)}},
      {WM_ERASEBKGND, {"EraseBackground", Call("DefaultProc", 20, h)}},
      {WM_DESTROY, {"OnDestroy", Call("DefaultProc", 2, h)}},
  };
  for (const Case& c : cases) {
    s->Take();
    // Only the command row needs an id, the 1 that shows up in OnCommand(1,0,0).
    SendMessage(h, c.message, c.message == WM_COMMAND ? 1 : 0, 0);
    EXPECT_EQ(s->Take(), c.calls);
  }
  // A window that refuses to close stays: the answer is 1 and the default
  // procedure, which would destroy it, is not asked.
  EXPECT_EQ(SendMessage(h, WM_CLOSE, 0, 0), 1);
  EXPECT_EQ(s->Take(), std::vector<std::string>{"OnClose"});
  EXPECT_TRUE(IsWindow(h));
}

TEST_F(SysWindows, FocusAndActivationReachTheWindowObject) {
  RecordingSysWindow* s = MakeFrame();
  // Drops whatever creation already told the window object, so that the four messages below
  // account for the whole list.
  window.calls.clear();
  SendMessage(s->hwnd, WM_SETFOCUS, 0, 0);
  SendMessage(s->hwnd, WM_KILLFOCUS, 0, 0);
  SendMessage(s->hwnd, WM_ACTIVATE, WA_ACTIVE, 0);
  SendMessage(s->hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
  EXPECT_EQ(window.calls, (std::vector<std::string>{"OnSetFocus", "OnKillFocus", "OnActivated(1)", "OnActivated(0)"}));

  // Without a window object the focus messages are not handled here.
  s->window = nullptr;
  // The qualified name skips the recorder's override and tests the base operation itself.
  EXPECT_FALSE(s->kvSysWindow::OnSetFocus(0));
  EXPECT_EQ(s->kvSysWindow::OnActivate(WA_ACTIVE, 0, false), 1);
}

TEST_F(SysWindows, AnIconicWindowIsNotErased) {
  RecordingSysWindow* s = MakeFrame();
  ShowWindow(s->hwnd, SW_MINIMIZE);
  ASSERT_TRUE(IsIconic(s->hwnd));
  // Minimising sends messages of its own; they are dropped before the erase request. That request
  // is answered with 1, as if erased, without reaching the operation.
  s->Take();
  EXPECT_EQ(SendMessage(s->hwnd, WM_ERASEBKGND, 0, 0), 1);
  EXPECT_FALSE(Noted(s, "EraseBackground"));
}

TEST_F(SysWindows, ShiftAndControlFlagsFollowTheKeys) {
  RecordingSysWindow* s = MakeFrame();
  HWND h = s->hwnd;
  s->Take();
  // The modifier keys only change the global flags. Neither their presses nor their releases make
  // an OnChar call, which is why the list at the end holds just the two A's.
  SendMessage(h, WM_KEYDOWN, VK_SHIFT, 0);
  EXPECT_EQ(kvShiftDown, 1);
  SendMessage(h, WM_KEYDOWN, 'A', 0);
  SendMessage(h, WM_KEYUP, VK_SHIFT, 0);
  EXPECT_EQ(kvShiftDown, 0);
  SendMessage(h, WM_KEYDOWN, 'A', 0);
  SendMessage(h, WM_KEYDOWN, VK_CONTROL, 0);
  EXPECT_EQ(kvControlDown, 1);
  SendMessage(h, WM_KEYUP, VK_CONTROL, 0);
  EXPECT_EQ(kvControlDown, 0);
  // The shift flag stood while the first A was handed on, not the second.
  EXPECT_EQ(s->Take(), (std::vector<std::string>{"OnChar(65,0,1)", "OnChar(65,0,0)"}));
}

TEST_F(SysWindows, SpaceReturnBackspaceAndEscapeComeOnlyAsCharacters) {
  RecordingSysWindow* s = MakeFrame();
  s->Take();
  // These four keys also produce a WM_CHAR, so passing on the key press as well would report each
  // of them twice.
  for (WPARAM key : {VK_SPACE, VK_RETURN, VK_BACK, VK_ESCAPE}) SendMessage(s->hwnd, WM_KEYDOWN, key, 0);
  EXPECT_TRUE(s->Take().empty());
  for (WPARAM key : {32, 13, 8, 27}) SendMessage(s->hwnd, WM_CHAR, key, 0);
  EXPECT_EQ(s->Take(), (std::vector<std::string>{"OnChar(32,1,0)", "OnChar(13,1,0)", "OnChar(8,1,0)", "OnChar(27,1,0)"}));
}

TEST_F(SysWindows, DefaultExtentFillsTheParent) {
  RecordingSysWindow* parent = MakeFrame(0, 0, 300, 200);
  auto* child = new RecordingSysWindow();
  owned.push_back(child);
  child->Create(parent, "kvPanelClass", nullptr, nullptr, 20, 10, -1, -1, WS_CHILD | WS_VISIBLE, nullptr, 0);
  RECT r;
  GetWindowRect(child->hwnd, &r);
  // An extent of -1 takes what is left of the parent after the offset: 300 - 20 = 280 wide and 200
  // - 10 = 190 high.
  EXPECT_EQ(r.right - r.left, 280);
  EXPECT_EQ(r.bottom - r.top, 190);
  EXPECT_EQ(GetParent(child->hwnd), parent->hwnd);

  auto* top = new RecordingSysWindow();
  owned.push_back(top);
  top->Create(nullptr, "kvFrameClass", nullptr, "t", -5, -5, -1, -1, WS_OVERLAPPEDWINDOW, nullptr, 0);
  GetWindowRect(top->hwnd, &r);
  // With no parent to fill, an extent of -1 becomes 100, whatever the position.
  EXPECT_EQ(r.right - r.left, 100);
  EXPECT_EQ(r.bottom - r.top, 100);
}

TEST_F(SysWindows, AMissingDialogTemplateShowsTheLibrarysErrorBoxAndMakesNoWindow) {
  auto* s = new RecordingSysWindow();
  owned.push_back(s);
  w16::TakeEvents();
  // The null class with a template name asks for a dialog instead of a plain window.
  s->Create(nullptr, nullptr, nullptr, "t", 10, 10, 50, 50, 0, "noSuchTemplate", 0);
  EXPECT_EQ(s->hwnd, 0);
  EXPECT_EQ(kvWindowHandleList->Number(), 0);
  std::vector<std::string> events = w16::TakeEvents();
  ASSERT_EQ(events.size(), 1u);
  // The logged event ends in " ->" and the box's answer, which is cut off before comparing.
  EXPECT_EQ(events[0].substr(0, events[0].rfind(" ->")),
            "MessageBox \"Kovalt Error\" \"Can't find dummy dialog template!\nCheck resource include path for "
            "finding kv.\"");
  // The failing path has to clear this pointer just as a successful creation does.
  EXPECT_EQ(kvWindowBeingCreated, nullptr);
}

TEST_F(SysWindows, AfterDetachingMessagesGetTheDefaultProcedureWithTheHandle) {
  RecordingSysWindow* s = MakeFrame();
  // Kept separately because Detach sets the object's own handle to 0.
  HWND h = s->hwnd;
  s->Take();
  EXPECT_TRUE(s->Detach());
  EXPECT_EQ(s->hwnd, 0);
  EXPECT_FALSE(IsWindow(h));
  std::vector<std::string> calls = s->Take();
  EXPECT_FALSE(Noted(s, "OnDestroy"));
  // The WM_DESTROY sent while detaching bypasses OnDestroy, and the default procedure gets the
  // real handle although the object no longer holds it.
  EXPECT_NE(std::find(calls.begin(), calls.end(), Call("DefaultProc", 2, h)), calls.end());
  EXPECT_EQ(std::find(calls.begin(), calls.end(), "OnDestroy"), calls.end());
  // Still listed until its destructor runs.
  EXPECT_EQ(FindSysWindow(h), s);
}

TEST_F(SysWindows, TheDestructorLeavesTheHandleList) {
  RecordingSysWindow* s = MakeFrame();
  HWND h = s->hwnd;
  // This test deletes the object itself; left in the list, it would be deleted again by TearDown.
  owned.clear();
  s->Detach();
  delete s;
  EXPECT_EQ(FindSysWindow(h), nullptr);
  EXPECT_EQ(kvWindowHandleList->Number(), 0);
}

TEST_F(SysWindows, DialogProcedureDispatch) {
  RecordingSysWindow* s = MakeFrame();
  HWND h = s->hwnd;
  s->Take();
  // The procedure finds its system window by handle, so a frame window serves here and no dialog
  // has to be made.
  EXPECT_EQ(KVDLGPROC(h, WM_INITDIALOG, 0, 0), 0);
  EXPECT_EQ(KVDLGPROC(h, WM_SETFONT, 0, 0), 0);
  EXPECT_EQ(KVDLGPROC(h, WM_CLOSE, 0, 0), 0);
  EXPECT_EQ(KVDLGPROC(h, WM_ERASEBKGND, 0, 0), 1);
  EXPECT_EQ(KVDLGPROC(h, WM_SIZE, 0, MAKELPARAM(4, 5)), 0);
  EXPECT_EQ(KVDLGPROC(h, WM_LBUTTONDOWN, 0, 0), 0);  // not dispatched: the dialog manager's
  EXPECT_EQ(KVDLGPROC(h, WM_PAINT, 0, 0), 0);
  s->answer = false;
  EXPECT_EQ(KVDLGPROC(h, WM_CLOSE, 0, 0), 1);
  EXPECT_EQ(KVDLGPROC(h, WM_ERASEBKGND, 0, 0), 0);
  // Only close, erase and size reached an operation: three calls while the answer was true, then
  // close and erase again with it false. A refused close gives 1 and an unhandled erase gives 0.
  EXPECT_EQ(s->Take(), (std::vector<std::string>{"OnClose", "EraseBackground", "OnSize(4,5,0)", "OnClose",
                                                  "EraseBackground"}));
  EXPECT_EQ(KVDLGPROC(0, WM_CLOSE, 0, 0), 0);  // no system window: nothing

  // The rest of the dialog table: focus changes answer the operation's
  // result, a control colour its brush, a command 0 unless the operation
  // leaves it to the default procedure; scrolling, dropped files and a
  // colour change answer 0.
  s->answer = true;
  HDC dc = GetDC(h);
  const LRESULT grey = static_cast<LRESULT>(GetStockObject(LTGRAY_BRUSH));
  // Rows with an empty call list reach no operation, yet the raw message is still recorded for
  // them. In OnCtlColor(33,6,25) the 6 is CTLCOLOR_STATIC and the 25 is WM_CTLCOLOR.
  struct Case {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::vector<std::string> calls;
    LRESULT result;
  } cases[] = {
      {WM_CREATE, 0, 0, {"OnCreate"}, 0},
      {WM_ACTIVATE, WA_ACTIVE, MAKELPARAM(7, 0), {"OnActivate(1,7,0)"}, 0},
      {WM_SETFOCUS, 9, 0, {"OnSetFocus(9)"}, 1},
      {WM_KILLFOCUS, 3, MAKELPARAM(11, 0), {"OnKillFocus(11)"}, 1},
      {WM_CTLCOLOR, static_cast<WPARAM>(dc), MAKELPARAM(33, CTLCOLOR_STATIC), {"OnCtlColor(33,6,25)"}, grey},
      {WM_COMMAND, 301, MAKELPARAM(44, 2), {"OnCommand(301,2,44)"}, 0},
      {WM_HSCROLL, SB_PAGEDOWN, MAKELPARAM(17, 5), {"OnHScroll(3,17,5)"}, 0},
      {WM_VSCROLL, SB_THUMBPOSITION, MAKELPARAM(9, 0), {"OnVScroll(4,9,0)"}, 0},
      {WM_DROPFILES, 0, 0, {"OnDropFiles"}, 0},
      {WM_SYSCOLORCHANGE, 0, 0, {}, 0},
      {WM_MENUSELECT, 205, MAKELPARAM(0x800, 12), {}, 0},
      {WM_CHAR, 'q', 0, {}, 0},
  };
  for (const Case& c : cases) {
    s->Take();
    EXPECT_EQ(KVDLGPROC(h, c.message, c.wParam, c.lParam), c.result) << c.message;
    EXPECT_EQ(s->Take(), c.calls) << c.message;
    EXPECT_EQ(s->lastMessage, c.message);
    EXPECT_EQ(s->lastLParam, c.lParam) << c.message;
  }
  s->answer = false;
  KVDLGPROC(h, WM_COMMAND, 302, 0);
  EXPECT_EQ(s->Take(), (std::vector<std::string>{"OnCommand(302,0,0)", Call("DefaultProc", 273, h)}));
  ReleaseDC(h, dc);
}

TEST_F(SysWindows, DroppedFilesReachTheWindowObject) {
  RecordingSysWindow* s = MakeFrame();
  DragAcceptFiles(s->hwnd, TRUE);
  std::string longName(1500, 'n');
  ASSERT_TRUE(w16::LoadScript("drop \"frame\" 5 6 \"a.nlk\" \"dir/b.nlk\" \"" + longName + "\"\n"));
  MSG m;
  // Runs until the script is used up and the queue is empty. PM_NOREMOVE leaves the message for
  // GetMessage to fetch, and the limit of 50 keeps a stuck script from looping forever.
  for (int i = 0; i < 50 && (w16::ScriptRemaining() > 0 || PeekMessage(&m, 0, 0, 0, PM_NOREMOVE)); i++) {
    GetMessage(&m, 0, 0, 0);
    DispatchMessage(&m);
  }
  EXPECT_TRUE(Noted(s, "OnDropFiles"));
  // A name longer than the scratch buffer arrives cut to fit it.
  EXPECT_EQ(window.calls.back(),
            "OnFilesDropped(3 a.nlk dir/b.nlk " + std::string(999, 'n') + " at 5,6)");
}

TEST_F(SysWindows, ControlColoursForStaticsAndButtons) {
  RecordingSysWindow* s = MakeFrame();
  HDC dc = GetDC(s->hwnd);
  HBRUSH grey = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
  // Called on the base class directly, with a real device context, since the operation also sets
  // the background colour there.
  EXPECT_EQ(s->kvSysWindow::OnCtlColor(dc, 0, CTLCOLOR_STATIC, WM_CTLCOLOR, 0, 0), grey);
  EXPECT_EQ(GetBkColor(dc), RGB(200, 200, 200));
  EXPECT_EQ(s->kvSysWindow::OnCtlColor(dc, 0, CTLCOLOR_BTN, WM_CTLCOLOR, 0, 0), grey);
  // No brush is supplied for edit fields, nor for statics once the background brush is 0.
  EXPECT_EQ(s->kvSysWindow::OnCtlColor(dc, 0, CTLCOLOR_EDIT, WM_CTLCOLOR, 0, 0), 0);
  s->backgroundBrush = 0;
  EXPECT_EQ(s->kvSysWindow::OnCtlColor(dc, 0, CTLCOLOR_STATIC, WM_CTLCOLOR, 0, 0), 0);
  ReleaseDC(s->hwnd, dc);
}

TEST_F(SysWindows, ScrollOffsetsConvertCoordinates) {
  // The conversion needs only the scroll fields, so no window is created. The offset is position
  // times unit: 100 - 3 * 10 = 70 across and 50 - 2 * 5 = 40 down; the way back adds it again.
  kvSysWindow s;
  s.scrollPositionH = 3;
  s.pixelsPerUnitH = 10;
  s.scrollPositionV = 2;
  s.pixelsPerUnitV = 5;
  int16_t dx, dy;
  s.LogicalToDevice(100.0f, 50.0f, &dx, &dy);
  EXPECT_EQ(dx, 70);
  EXPECT_EQ(dy, 40);
  float lx, ly;
  s.DeviceToLogical(70, 40, &lx, &ly);
  EXPECT_EQ(lx, 100.0f);
  EXPECT_EQ(ly, 50.0f);
}

TEST_F(SysWindows, BorrowedDeviceContextsAreShared) {
  RecordingSysWindow* s = MakeFrame();
  HDC first = s->BorrowDC();
  EXPECT_NE(first, 0);
  // A second borrow returns the same context and only raises the count to 2. Each return lowers
  // it, and the context is given up when it reaches 0.
  EXPECT_EQ(s->BorrowDC(), first);
  s->ReturnDC();
  EXPECT_EQ(s->borrowCount, 1);
  s->ReturnDC();
  EXPECT_EQ(s->borrowedDC, 0);
  s->paintDC = 77;
  // During painting the paint context is lent instead and is not counted, so no ReturnDC follows.
  // The 77 is no real handle and must be gone before teardown.
  EXPECT_EQ(s->BorrowDC(), 77);
  EXPECT_EQ(s->borrowCount, 0);
  s->paintDC = 0;
}

TEST_F(SysWindows, DetachTakesTheWindowMenuOut) {
  RecordingSysWindow* s = MakeFrame();
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  HMENU windows = CreatePopupMenu();
  AppendMenu(bar, MF_POPUP, file, "&File");
  AppendMenu(bar, MF_POPUP, windows, "&Window");
  s->menu = bar;
  RemoveWindowMenu(s);
  ASSERT_EQ(GetMenuItemCount(bar), 1);
  char text[32];
  GetMenuString(bar, 0, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "&File");
  EXPECT_TRUE(IsMenu(windows));  // taken out, not destroyed
  // Once taken out, the popup no longer belongs to the bar, so destroying the bar would not
  // destroy it too.
  DestroyMenu(windows);
  DestroyMenu(bar);
  // The bar is destroyed by now, so the Detach in TearDown must not find its handle.
  s->menu = 0;
}

TEST_F(SysWindows, DetachingAFrameBringsItsParentToTheTop) {
  TestWindow frameObject(kvKIND_FRAME);
  TestWindow ownerObject(kvKIND_FRAME);
  auto* ownerSys = new RecordingSysWindow();
  owned.push_back(ownerSys);
  ownerSys->Create(nullptr, "kvFrameClass", &ownerObject, "owner", 0, 0, 200, 200, WS_OVERLAPPEDWINDOW, nullptr, 0);
  // Links the owner both ways: the detaching frame reaches its parent object, and through that the
  // parent's system window.
  ownerObject.sysWindow = ownerSys;
  RecordingSysWindow* other = MakeFrame();
  auto* frameSys = new RecordingSysWindow();
  owned.push_back(frameSys);
  frameObject.parent = &ownerObject;
  frameSys->Create(ownerSys, "kvFrameClass", &frameObject, "child", 0, 0, 100, 100, WS_OVERLAPPEDWINDOW, nullptr, 0);
  // Puts another window on top first; otherwise the owner might already be there and the check
  // would prove nothing.
  BringWindowToTop(other->hwnd);
  frameSys->Detach();
  EXPECT_EQ(GetWindow(ownerSys->hwnd, GW_HWNDFIRST), ownerSys->hwnd);
  // The window objects end with this test; their system windows go later.
  ownerObject.sysWindow = nullptr;
  ownerSys->window = nullptr;
  frameSys->window = nullptr;
}

}  // namespace
