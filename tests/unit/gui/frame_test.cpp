// Frames: the three kinds and their styles, geometry with and without a
// status line, the status line's panes, menu help and checkable commands,
// MDI menus, commands and activation, icons, the searches over frames, and
// the end of the program when the top frame goes.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kvevent.h"
#include "kvpanel.h"
#include "kvsysframe.h"
#include "kvtextwin.h"
#include "kvwintest.h"

namespace {

// Checks frames from both sides: what the library objects report, and what the window system shows
// through its styles, menus, positions and recorded drawing. Input comes as sent messages or as a
// short script that RunInput works through. The general tests make their own frames, the MDI tests
// share a parent frame from their fixture, and the last ones run a program through WinMain. Many
// tests have a handler delete its frame, its parent or itself in mid-operation; they then read a
// flag outside the frame and the global window lists, since the frame can no longer be asked. Menu
// bars, icons and child windows go with their frame.
class Frames : public LibraryTest {};

std::string ClassOf(HWND h) {
  char name[64] = {0};
  GetClassName(h, name, sizeof name);
  return name;
}

TEST_F(Frames, TheStyleChoosesTheKindAndTheDecorations) {
  const DWORD decorations = WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  struct Case {
    int32_t style;
    const char* className;
    DWORD present;
    DWORD absent;
    int32_t kind;
  } cases[] = {
      {kvDEFAULT_FRAME_STYLE, "kvFrameClass", decorations, WS_MINIMIZE | WS_MAXIMIZE, kvSDI},
      {0, "kvFrameClass", 0, decorations, kvSDI},
      {kvSDI | kvMDI_PARENT, "kvFrameClass", 0, decorations, kvSDI},  // two kind bits: single-document
      {kvMDI_CHILD, "kvFrameClass", 0, 0, kvSDI},                     // no MDI parent: single-document
      {kvMDI_PARENT | kvFRAME_CAPTION | kvFRAME_STAY_ON_TOP, "kvMDIFrameClass", WS_CAPTION, WS_THICKFRAME,
       kvMDI_PARENT},
      {kvFRAME_CAPTION | kvFRAME_SYSTEM_MENU, "kvFrameClass", WS_CAPTION | WS_SYSMENU, WS_THICKFRAME, kvSDI},
      {kvSDI | kvFRAME_ICONIZE, "kvFrameClass", WS_MINIMIZE, WS_MAXIMIZE | decorations, kvSDI},
      {kvSDI | kvFRAME_MAXIMIZE, "kvFrameClass", WS_MAXIMIZE, WS_MINIMIZE | decorations, kvSDI},
  };
  for (const Case& c : cases) {
    // A local of the loop body, so each window is destroyed before the next case makes its own.
    NotingFrame frame(nullptr, "Styled", 10, 10, 200, 150, c.style);
    DWORD style = static_cast<DWORD>(GetWindowLong(frame.Handle(), GWL_STYLE));
    EXPECT_EQ(ClassOf(frame.Handle()), c.className) << c.style;
    // Bits listed as present must all be set and bits listed as absent all be clear; a bit in
    // neither column is left open, as in the lone MDI child's row, where the class and kind are
    // what count.
    EXPECT_EQ(style & c.present, c.present) << c.style;
    EXPECT_EQ(style & c.absent, 0u) << c.style;
    EXPECT_EQ(frame.windowKind, kvWINDOW_OWN) << c.style;
    // Reports the kind that was made, not the one asked for: kvMDI_CHILD without a parent comes
    // back as kvSDI.
    EXPECT_EQ(frame.FrameKind(), c.kind) << c.style;
    // A frame made minimized knows it from its first size message.
    EXPECT_EQ(static_cast<kvSysFrameWindow*>(frame.sysWindow)->iconic, (c.style & kvFRAME_ICONIZE) ? 1 : 0)
        << c.style;
  }
  NotingFrame topmost(nullptr, "Top", 0, 0, 100, 100, kvSDI | kvFRAME_STAY_ON_TOP);
  EXPECT_TRUE(GetWindowLong(topmost.Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  // An MDI parent ignores the stay-on-top style, which a single-document frame turns into
  // WS_EX_TOPMOST.
  NotingFrame mdi(nullptr, "MDI", 0, 0, 100, 100, kvMDI_PARENT | kvFRAME_STAY_ON_TOP);
  EXPECT_FALSE(GetWindowLong(mdi.Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
}

TEST_F(Frames, GeometryOfATopLevelFrame) {
  NotingFrame frame(nullptr, "Geometry", 30, 40, 320, 240);
  int x, y, w, h;
  frame.GetPosition(&x, &y);
  frame.GetSize(&w, &h);
  EXPECT_EQ(std::vector<int>({x, y, w, h}), std::vector<int>({30, 40, 320, 240}));
  // Sets the inner area; the frame grows around it while its corner stays at 30, 40.
  frame.SetClientSize(500, 300);
  frame.GetClientSize(&w, &h);
  EXPECT_EQ(w, 500);
  EXPECT_EQ(h, 300);
  frame.GetPosition(&x, &y);
  EXPECT_EQ(x, 30);
  EXPECT_EQ(y, 40);
  // -1 keeps a value as it is, so only y changes here.
  frame.SetSize(-1, 5, -1, -1);
  frame.GetPosition(&x, &y);
  EXPECT_EQ(x, 30);
  EXPECT_EQ(y, 5);

  // 1 centres across the screen and leaves y at 5; 2, further down, centres from top to bottom.
  frame.Centre(1);
  frame.GetPosition(&x, &y);
  frame.GetSize(&w, &h);
  EXPECT_EQ(x, (GetSystemMetrics(SM_CXSCREEN) - w) / 2);
  EXPECT_EQ(y, 5);
  frame.Centre(2);
  frame.GetPosition(&x, &y);
  EXPECT_EQ(y, (GetSystemMetrics(SM_CYSCREEN) - h) / 2);
  EXPECT_STREQ(frame.GetTitle(), "Geometry");
  frame.SetTitle("Renamed");
  EXPECT_STREQ(frame.GetLabel(), "Renamed");
}

TEST_F(Frames, AFramesOnlyChildFollowsItsClientSizeAndTwoChildrenStayAsTheyAre) {
  NotingFrame frame(nullptr, "Sizing", 0, 0, 400, 300);
  // As the only child it gives up its own place and size at the next resize and fills the client
  // area from 0, 0.
  auto* panel = new EventWindow(&frame, 5, 5, 50, 50);
  frame.SetSize(-1, -1, 500, 350);
  int w, h, pw, ph, px, py;
  frame.GetClientSize(&w, &h);
  panel->GetSize(&pw, &ph);
  panel->GetPosition(&px, &py);
  EXPECT_EQ(std::vector<int>({px, py, pw, ph}), std::vector<int>({0, 0, w, h}));

  // The panes do not count as a second child: the panel still fills the frame, now 27 pixels less
  // high.
  frame.CreateStatusLine(1, "status");
  frame.SetSize(-1, -1, 450, 330);
  frame.GetClientSize(&w, &h);
  panel->GetSize(&pw, &ph);
  EXPECT_EQ(ph, h);
  EXPECT_EQ(h, ClientRect(frame.Handle()).bottom - 27);

  auto* text = new kvTextWindow(&frame, 0, 100, 60, 60);
  // The panel is set back to 50 by 50 by hand, so that it would show if the next resize still
  // stretched it.
  panel->SetSize(5, 5, 50, 50);
  frame.SetSize(-1, -1, 300, 250);
  panel->GetSize(&pw, &ph);
  EXPECT_EQ(pw, 50);
  EXPECT_EQ(ph, 50);
  text->GetSize(&pw, &ph);
  EXPECT_EQ(pw, 60);
}

TEST_F(Frames, FitMakesRoomForThePanelsAndNothingElse) {
  NotingFrame frame(nullptr, "Fit", 0, 0, 400, 300);
  new EventWindow(&frame, 0, 0, 100, 50);
  new EventWindow(&frame, 10, 60, 120, 40);
  new EventWindow(&frame, 300, 300, 10, 10, kvKIND_DIALOG_BOX);  // dialog boxes are left out
  frame.Fit();
  int w, h;
  frame.GetClientSize(&w, &h);
  // The second panel reaches furthest both ways: 10 + 120 = 130 and 60 + 40 = 100. Counting the
  // dialog box would give 310 for each.
  EXPECT_EQ(w, 130);
  EXPECT_EQ(h, 100);
}

TEST_F(Frames, StatusLinePanesShareTheWidthAlongTheBottom) {
  NotingFrame frame(nullptr, "Status", 0, 0, 600, 400);
  frame.SetClientSize(500, 300);
  EXPECT_FALSE(frame.HasStatusLine());
  frame.CreateStatusLine(3, "status");
  EXPECT_TRUE(frame.HasStatusLine());
  ASSERT_EQ(frame.paneCount, 3);
  for (int i = 0; i < 3; i++) {
    RECT r = WindowRect(frame.panes[i]->hwnd);
    POINT corner{r.left, r.top};
    ScreenToClient(frame.Handle(), &corner);
    // 500 / 3 is 166 in whole pixels, so the panes start at 0, 166 and 332 and two pixels stay
    // free at the right.
    EXPECT_EQ(corner.x, 166 * i);
    EXPECT_EQ(corner.y, 300 - 27);
    EXPECT_EQ(r.right - r.left, 166);
    EXPECT_EQ(r.bottom - r.top, 27);  // a 16-pixel line: 16 * 4 / 3 + 6
    EXPECT_EQ(frame.panes[i]->height, 27);
  }
  // Slots past paneCount are null.
  EXPECT_EQ(frame.panes[3], nullptr);
  int w, h;
  frame.GetClientSize(&w, &h);
  EXPECT_EQ(h, 300 - 27);

  // The panes follow the frame.
  frame.SetSize(-1, -1, 400, 200);
  // The full client area of the window is needed here, because GetClientSize leaves out the status
  // line.
  RECT client = ClientRect(frame.Handle());
  RECT last = WindowRect(frame.panes[2]->hwnd);
  POINT corner{last.left, last.top};
  ScreenToClient(frame.Handle(), &corner);
  // The division comes first, so the width of one pane is rounded down before it is doubled.
  EXPECT_EQ(corner.x, client.right / 3 * 2);
  EXPECT_EQ(corner.y, client.bottom - 27);

  frame.CreateStatusLine(2, "again");  // a second one does nothing
  EXPECT_EQ(frame.paneCount, 3);
}

TEST_F(Frames, APaneCountOutsideOneToFiveIsClamped) {
  for (int asked : {0, -3, 6, 40}) {
    NotingFrame frame(nullptr, "Clamp", 0, 0, 300, 200);
    frame.CreateStatusLine(asked, nullptr);
    // 0 and -3 become 1 pane, 6 and 40 become 5.
    EXPECT_EQ(frame.paneCount, asked < 1 ? 1 : 5) << asked;
    for (int i = 0; i < frame.paneCount; i++) EXPECT_NE(frame.panes[i], nullptr);
    frame.SetStatusText("x", 5);  // past the panes: nothing
    frame.SetStatusText("x", -1);
  }
}

TEST_F(Frames, StatusTextIsKeptAndDrawnInThePane) {
  NotingFrame frame(nullptr, "Status", 0, 0, 600, 300);
  frame.SetStatusText("before", 0);  // no status line yet: nothing
  frame.CreateStatusLine(2, nullptr);
  frame.SetStatusText("Ready", 1);
  EXPECT_STREQ(frame.panes[1]->text, "Ready");
  // The text is drawn by SetStatusText itself; no input has to run before the drawing can be
  // looked up.
  const w16::DisplayList* list = w16::GetDisplayList(frame.panes[1]->hwnd);
  ASSERT_NE(list, nullptr);
  ASSERT_FALSE(list->ops.empty());
  const w16::DrawOp& drawn = list->ops.back();
  EXPECT_EQ(drawn.name, "TextOut");
  EXPECT_EQ(drawn.text, "Ready");
  EXPECT_EQ(drawn.args.at(0), 7);
  // Centres a 16-pixel line in the 27-pixel pane: 11 / 2 gives 5.
  EXPECT_EQ(drawn.args.at(1), (27 - 16) / 2);
  frame.SetStatusText(nullptr, 1);
  // A null text leaves the pane with null, not with an empty string.
  EXPECT_EQ(frame.panes[1]->text, nullptr);
}

// A menu bar with a File menu (a checkable entry with help, a plain entry
// without help) and a Help menu.
// A frame that deletes itself from its size handler once armed.
class SizeDeletingFrame : public NotingFrame {
 public:
  explicit SizeDeletingFrame(bool* gone, int32_t frameStyle = kvDEFAULT_FRAME_STYLE)
      : NotingFrame(nullptr, "Sizing", 0, 0, 300, 200, frameStyle) {
    deleted = gone;
  }
  void OnSize(int width, int height) override {
    // Showing or minimizing the frame also sends sizes, so a test arms it just before the call it
    // is about. Once deleted, the handler has to return without reaching the base class.
    if (armed) {
      delete this;
      return;
    }
    NotingFrame::OnSize(width, height);
  }
  bool armed = false;
};

// Each call builds new objects, since a bar belongs to one frame and goes with it. The tests send
// the ids 10, 11 and 90 as commands.
kvMenuBar* FileAndHelp() {
  auto* file = new kvMenu();
  file->Append(10, "&Wrap", "Wrap long lines", true);
  file->Append(11, "&Plain", nullptr, false);
  auto* help = new kvMenu();
  help->Append(90, "&About", "About this program", false);
  auto* bar = new kvMenuBar();
  bar->Append(file, "&File");
  bar->Append(help, "&Help");
  return bar;
}

std::vector<std::string> MenuTexts(HMENU menu) {
  std::vector<std::string> texts;
  // Goes by position, because the top entries of a bar open submenus and have no command id to
  // look them up by.
  for (int i = 0; i < GetMenuItemCount(menu); i++) {
    char text[101] = {0};
    GetMenuString(menu, static_cast<UINT>(i), text, 100, MF_BYPOSITION);
    texts.push_back(text);
  }
  return texts;
}

TEST_F(Frames, ACheckableEntryIsToggledBeforeOnMenuCommandRuns) {
  NotingFrame frame(nullptr, "Main", 0, 0, 400, 300);
  frame.Show(true);
  frame.SetMenuBar(FileAndHelp());
  EXPECT_EQ(MenuTexts(GetMenu(frame.Handle())), (std::vector<std::string>{"&File", "&Help"}));
  // A script line names an entry by its id or by its label; "Wrap" finds "&Wrap", so the ampersand
  // need not be written.
  ASSERT_TRUE(w16::LoadScript("menu \"Main\" 10\nmenu \"Main\" 11\nmenu \"Main\" \"Wrap\"\n"));
  RunInput();
  // The second number is the check state that the handler saw: 1 after the first toggle, 0 for the
  // plain entry, and 0 again after the second toggle.
  EXPECT_EQ(frame.commands, (std::vector<std::string>{"command(10,1)", "command(11,0)", "command(10,0)"}));
}

// Hooks on frame menu commands: what they saw, as "before/after:type:id".
std::vector<std::string>& HookCalls() {
  // Hooks are plain functions and cannot capture a list, so they share this one. It outlives a
  // test, which is why the test clears it first.
  static std::vector<std::string> calls;
  return calls;
}

int16_t NoteHook(kvEvent* event, const char* when, int16_t answer) {
  auto* command = static_cast<kvCommandEvent*>(event);
  HookCalls().push_back(std::string(when) + ":" + std::to_string(command->eventType) + ":" +
                        std::to_string(command->commandInt));
  return answer;
}

int16_t BeforeAnswering(kvEvent* event, int16_t) { return NoteHook(event, "before", 1); }
int16_t After(kvEvent* event, int16_t) { return NoteHook(event, "after", 0); }

TEST_F(Frames, ABeforeHookThatAnswersEndsAMenuCommandBeforeTheToggle) {
  HookCalls().clear();
  NotingFrame frame(nullptr, "Main", 0, 0, 400, 300);
  frame.SetMenuBar(FileAndHelp());
  AddEventHook(After, false, false, true);
  frame.Command(10);
  EXPECT_EQ(frame.commands, std::vector<std::string>{"command(10,1)"});
  // Goes into the before list with the stop flag, so its answer of 1 ends the command.
  AddEventHook(BeforeAnswering, true, true, true);
  frame.Command(10);  // neither toggled nor handed on, and the after hooks do not run
  EXPECT_EQ(frame.commands, std::vector<std::string>{"command(10,1)"});
  // Still 1 from the first command; a toggle by the second would have made it 0.
  EXPECT_EQ(frame.GetMenuBar()->IsChecked(10), 1);
  EXPECT_EQ(HookCalls(), (std::vector<std::string>{"after:10009:10", "before:10009:10"}));
  // The hook lists are global and outlast the frame, so both hooks are taken out by hand.
  RemoveEventHook(BeforeAnswering, true);
  RemoveEventHook(After, false);
}

TEST_F(Frames, AMenuCommandMayDeleteItsFrame) {
  bool gone = false;
  auto* frame = new NotingFrame(nullptr, "Main", 0, 0, 400, 300);
  frame->deleted = &gone;
  frame->Show(true);
  frame->SetMenuBar(FileAndHelp());
  frame->CreateStatusLine(2, nullptr);
  // Deletes the frame while its own menu command is still being handled. The bar and the panes are
  // there so that their removal at that moment is covered too.
  frame->onCommand = [frame](int16_t) { delete frame; };
  ASSERT_TRUE(w16::LoadScript("menu \"Main\" 10\n"));
  RunInput();
  EXPECT_TRUE(gone);
  EXPECT_EQ(kvFramesAndDialogs().Number(), 0);
  EXPECT_EQ(kvTopLevelWindows().Number(), 0);
}

// A frame's size handler may delete the frame: the operations that resize
// it (a first menu bar shrinks the client area) touch nothing of it
// afterwards.
TEST_F(Frames, AFrameMayGoWhileItIsResized) {
  // The position in this list matters: entry 4 needs a minimized frame and entry 6 an MDI parent,
  // and the loop prepares both by index. That is why SetMenuBar stands here twice.
  const std::vector<std::function<void(NotingFrame*)>> resizes = {
      [](NotingFrame* f) { f->SetSize(5, 5, 320, 240); },
      [](NotingFrame* f) { f->SetClientSize(320, 240); },
      [](NotingFrame* f) { f->Centre(3); },
      [](NotingFrame* f) { f->Maximize(true); },
      [](NotingFrame* f) { f->Iconize(false); },
      [](NotingFrame* f) { f->SetMenuBar(FileAndHelp()); },
      [](NotingFrame* f) { f->SetMenuBar(FileAndHelp()); },
  };
  for (size_t i = 0; i < resizes.size(); i++) {
    bool gone = false;
    // Swaps the kind bit and keeps the decorations. Adding kvMDI_PARENT without taking kvSDI out
    // would leave two kind bits, which makes a single-document frame.
    auto* frame = new SizeDeletingFrame(&gone, i == 6 ? kvDEFAULT_FRAME_STYLE - kvSDI + kvMDI_PARENT
                                                       : kvDEFAULT_FRAME_STYLE);
    frame->Show(true);
    // Restoring changes the size only if the frame was minimized before, and that has to happen
    // while it is not armed yet.
    if (i == 4) frame->Iconize(true);
    frame->armed = true;
    resizes[i](frame);
    EXPECT_TRUE(gone) << i;
    EXPECT_EQ(kvFramesAndDialogs().Number(), 0) << i;
  }
}

// A frame that deletes itself from its close handler or its paint handler.
class HandlerDeletingFrame : public NotingFrame {
 public:
  HandlerDeletingFrame(bool* gone, bool inPaint) : NotingFrame(nullptr, "Going", 0, 0, 300, 200), inPaint(inPaint) {
    deleted = gone;
  }
  bool OnClose() override {
    // In the paint case the close handler refuses, so that the frame can go through its paint
    // handler alone.
    if (inPaint) return false;
    delete this;
    // Nothing of the object is used after the delete, just this constant.
    return true;
  }
  void OnPaint() override {
    if (inPaint) delete this;
  }
  bool inPaint;
};

// The close box and a paint touch nothing of a frame that their handler
// deleted.
TEST_F(Frames, AFrameMayDeleteItselfFromItsCloseOrPaintHandler) {
  for (bool inPaint : {false, true}) {
    bool gone = false;
    auto* frame = new HandlerDeletingFrame(&gone, inPaint);
    frame->Show(true);
    if (inPaint)
      InvalidateRect(frame->Handle(), nullptr, TRUE);
    else
      ASSERT_TRUE(w16::LoadScript("close \"Going\"\n"));
    // Delivers the scripted close or the paint that the invalid area asks for; the handler runs in
    // here.
    RunInput();
    EXPECT_TRUE(gone) << inPaint;
    EXPECT_EQ(kvFramesAndDialogs().Number(), 0) << inPaint;
    EXPECT_EQ(kvTopLevelWindows().Number(), 0) << inPaint;
  }
}

// A window of a frame whose size handler deletes a victim once (itself or
// its frame).
template <typename Window>
class SizeDeletingWindow : public Window {
 public:
  using Window::Window;
  void OnSize(int width, int height) override {
    // The victim may be this window or the frame that owns it, so the field is read and cleared
    // before the delete; afterwards it may no longer exist. Clearing it first also keeps a further
    // size message from deleting again.
    if (kvGenericWindow* going = victim) {
      victim = nullptr;
      delete going;
      return;
    }
    Window::OnSize(width, height);
  }
  kvGenericWindow* victim = nullptr;
};

// Resizing a panel or a text window touches nothing of it once its size
// handler deleted it or its frame.
TEST_F(Frames, APanelOrTextWindowMayGoWhileItIsResized) {
  for (int kind = 0; kind < 2; kind++) {
    for (bool frameGoes : {false, true}) {
      bool frameGone = false;
      auto* frame = new NotingFrame(nullptr, "Main", 0, 0, 400, 300);
      frame->deleted = &frameGone;
      kvGenericWindow* window;
      if (kind == 0) {
        auto* panel = new SizeDeletingWindow<kvPanel>(frame, 0, 0, 100, 100);
        // The cast gives both branches one type, since a frame and a panel pointer do not convert
        // to each other.
        panel->victim = frameGoes ? static_cast<kvGenericWindow*>(frame) : panel;
        window = panel;
      } else {
        auto* text = new SizeDeletingWindow<kvTextWindow>(frame, 0, 0, 100, 100);
        text->victim = frameGoes ? static_cast<kvGenericWindow*>(frame) : text;
        window = text;
      }
      window->SetSize(5, 5, 120, 90);
      EXPECT_EQ(frameGone, frameGoes) << kind;
      // When only the window went, its frame must have dropped it from its children; the frame is
      // then still the test's to delete.
      if (!frameGone) {
        EXPECT_EQ(frame->GetChildren()->Number(), 0) << kind;
        delete frame;
      }
      EXPECT_EQ(kvFramesAndDialogs().Number(), 0) << kind;
    }
  }
}

TEST_F(Frames, MenuHelpTextsShowInTheFirstPaneUntilTheMenuCloses) {
  NotingFrame frame(nullptr, "Main", 0, 0, 400, 300);
  frame.SetMenuBar(FileAndHelp());
  frame.CreateStatusLine(2, nullptr);
  HWND h = frame.Handle();
  HMENU bar = GetMenu(h);
  frame.SetStatusText("Ready", 0);
  // The word parameter is the entry's id, and the long one packs the flags low and the menu handle
  // high.
  SendMessage(h, WM_MENUSELECT, 10, MAKELPARAM(MF_HILITE, bar));
  EXPECT_STREQ(frame.panes[0]->text, "Wrap long lines");
  SendMessage(h, WM_MENUSELECT, 11, MAKELPARAM(MF_HILITE, bar));  // no help text: unchanged
  EXPECT_STREQ(frame.panes[0]->text, "Wrap long lines");
  SendMessage(h, WM_MENUSELECT, 0, MAKELPARAM(MF_SEPARATOR, bar));  // a separator: ignored
  EXPECT_STREQ(frame.panes[0]->text, "Wrap long lines");
  // Flags of 0xFFFF with no menu are how Windows reports that the menu closed. The pane is then
  // emptied, not set back to "Ready".
  SendMessage(h, WM_MENUSELECT, 0, MAKELPARAM(0xFFFF, 0));
  EXPECT_STREQ(frame.panes[0]->text, "");

  // A scripted choice highlights its entry and closes the menu.
  frame.Show(true);
  frame.SetStatusText("Ready", 0);
  ASSERT_TRUE(w16::LoadScript("menu \"Main\" 90\n"));
  RunInput();
  EXPECT_STREQ(frame.panes[0]->text, "");
  EXPECT_EQ(frame.commands, std::vector<std::string>{"command(90,0)"});
}

TEST_F(Frames, ReplacingTheMenuBarDeletesTheOldOne) {
  NotingFrame frame(nullptr, "Main", 0, 0, 400, 300);
  int32_t before = kvRootObject::LiveCount();
  frame.SetMenuBar(FileAndHelp());
  // The native handle is kept because the bar object behind it is gone after the next SetMenuBar;
  // IsMenu can still be asked about it.
  HMENU first = GetMenu(frame.Handle());
  auto* other = new kvMenuBar();
  auto* tools = new kvMenu();
  tools->Append(30, "&Run", nullptr, false);
  other->Append(tools, "&Tools");
  frame.SetMenuBar(other);
  EXPECT_EQ(frame.GetMenuBar(), other);
  EXPECT_FALSE(IsMenu(first));
  EXPECT_EQ(MenuTexts(GetMenu(frame.Handle())), std::vector<std::string>{"&Tools"});
  EXPECT_EQ(other->frame, &frame);
  frame.SetMenuBar(other);  // the same bar again keeps its menus
  EXPECT_EQ(MenuTexts(GetMenu(frame.Handle())), std::vector<std::string>{"&Tools"});
  EXPECT_TRUE(IsMenu(tools->attachedHandle));
  // Labels are compared without ampersands on either side: "Tools" finds "&Tools", and "&Run"
  // finds itself.
  EXPECT_EQ(FindMenuItemInFrame(&frame, "Tools", "&Run"), 30);
  EXPECT_GT(kvRootObject::LiveCount(), before);
}

TEST_F(Frames, AMenuBarBelongsToTheFrameThatShowsIt) {
  NotingFrame one(nullptr, "One", 0, 0, 300, 200);
  NotingFrame two(nullptr, "Two", 0, 0, 300, 200);
  kvMenuBar* bar = FileAndHelp();
  one.SetMenuBar(bar);
  two.SetMenuBar(bar);  // refused: the first frame owns it
  EXPECT_EQ(two.GetMenuBar(), nullptr);
  EXPECT_EQ(GetMenu(two.Handle()), 0);
  EXPECT_EQ(bar->frame, &one);

  // Deleted while shown, the bar leaves its frame, which keeps showing its
  // top menu and still takes the commands.
  HMENU shown = GetMenu(one.Handle());
  delete bar;
  EXPECT_EQ(one.GetMenuBar(), nullptr);
  EXPECT_EQ(GetMenu(one.Handle()), shown);
  one.ProcessMenuCommand(10);
  // With the bar gone nobody knows the entry's check state, so the handler gets -1 instead of 0 or
  // 1.
  EXPECT_EQ(one.commands, std::vector<std::string>{"command(10,-1)"});
  // The search goes through the bar object, so it finds nothing even though the native menu is
  // still on show.
  EXPECT_EQ(FindMenuItemInFrame(&one, "File", "Wrap"), -1);
}

TEST_F(Frames, IconsBelongToTheFrameAlone) {
  NotingFrame frame(nullptr, "Icons", 0, 0, 200, 150);
  int32_t icons = kvGlobalIconList->Number();
  auto* first = new kvIcon("DOOR_ICN");
  auto* second = new kvIcon("ORNA_ICN");
  frame.SetIcon(first);
  // The system window keeps its own copy of the native handle, which has to change together with
  // the frame's icon; a stale one would be drawn after the icon is freed.
  EXPECT_EQ(static_cast<kvSysFrameWindow*>(frame.sysWindow)->iconHandle, first->handle);
  frame.SetIcon(second);  // frees the first
  // One more than at the start although two icons were made: the first has left the global list.
  EXPECT_EQ(kvGlobalIconList->Number(), icons + 1);
  EXPECT_EQ(frame.icon, second);
  delete second;  // deleted elsewhere: it leaves the frame
  EXPECT_EQ(frame.icon, nullptr);
  EXPECT_EQ(static_cast<kvSysFrameWindow*>(frame.sysWindow)->iconHandle, 0);

  auto* third = new kvIcon("DOOR_ICN");
  {
    // The inner scope ends the first owner early. Its destructor must leave the icon alone, as
    // that now belongs to the outer frame.
    NotingFrame owner(nullptr, "Owner", 0, 0, 200, 150);
    owner.SetIcon(third);
    frame.SetIcon(third);  // taken over: the first owner lets go
    EXPECT_EQ(owner.icon, nullptr);
  }
  EXPECT_EQ(frame.icon, third);
  EXPECT_EQ(kvGlobalIconList->Number(), icons + 1);
}

TEST_F(Frames, AMinimizedFrameDrawsItsIconCentred) {
  NotingFrame frame(nullptr, "Iconic", 0, 0, 200, 150);
  frame.Show(true);
  frame.SetIcon(new kvIcon("DOOR_ICN"));
  EXPECT_EQ(frame.Iconize(true), 1);
  EXPECT_TRUE(frame.IsIconized());
  EXPECT_EQ(static_cast<kvSysFrameWindow*>(frame.sysWindow)->iconic, 1);
  InvalidateRect(frame.Handle(), nullptr, TRUE);
  // Cleared after the area is marked invalid and before the input runs, so the list holds just
  // what the coming paint draws.
  w16::ClearDisplayList(frame.Handle());
  RunInput();
  const w16::DisplayList* list = w16::GetDisplayList(frame.Handle());
  ASSERT_NE(list, nullptr);
  bool drawn = false;
  RECT client = ClientRect(frame.Handle());
  for (const w16::DrawOp& op : list->ops)
    if (op.name == "DrawIcon") {
      drawn = true;
      // The icon is 32 pixels wide and high, so half of what remains on each axis is its corner.
      EXPECT_EQ(op.args.at(0), (client.right - 32) / 2);
      EXPECT_EQ(op.args.at(1), (client.bottom - 32) / 2);
    }
  EXPECT_TRUE(drawn);

  EXPECT_EQ(frame.Iconize(false), 0);
  EXPECT_FALSE(frame.IsIconized());
  frame.Maximize(true);
  EXPECT_TRUE(IsZoomed(frame.Handle()));
  EXPECT_EQ(frame.iconized, 0);
  // A table that does not exist gives 0 and does not fail otherwise.
  EXPECT_EQ(frame.LoadAccelerators("kvNoSuchTable"), 0);
}

TEST_F(Frames, ShowingAFrameActivatesItAndFocusesItsFirstPanel) {
  NotingFrame frame(nullptr, "Show", 0, 0, 300, 200);
  // Made first on purpose: the focus has to pass over a dialog box and go to the first real panel.
  new EventWindow(&frame, 0, 0, 50, 50, kvKIND_DIALOG_BOX);
  auto* panel = new EventWindow(&frame, 0, 60, 50, 50);
  frame.Show(true);
  EXPECT_TRUE(IsWindowVisible(frame.Handle()));
  EXPECT_EQ(frame.activations.back(), "OnActivated(1)");
  EXPECT_EQ(GetFocus(), panel->Handle());
  frame.Show(false);
  EXPECT_FALSE(IsWindowVisible(frame.Handle()));
}

TEST_F(Frames, SearchesByLabelAndByMenuItem) {
  NotingFrame alpha(nullptr, "Alpha Main", 0, 0, 200, 150);
  NotingFrame beta(nullptr, "Beta", 0, 0, 200, 150);
  NotingFrame inner(&alpha, "Inner Beta", 0, 0, 100, 100);
  // Case is ignored and a part of the title is enough. "Inner Beta" lies below "Alpha Main", whose
  // branch is searched before the frame titled "Beta".
  EXPECT_EQ(FindWindowByLabel(nullptr, "beta"), &inner);  // depth first from the first top-level window
  // With a window given, the search starts at that window instead of the top-level list.
  EXPECT_EQ(FindWindowByLabel(&beta, "BETA"), &beta);
  EXPECT_EQ(FindWindowByLabel(nullptr, "main"), &alpha);
  EXPECT_EQ(FindWindowByLabel(nullptr, "Gamma"), nullptr);
  // The inner frame has a parent, so it counts among the three frames but not among the two
  // top-level windows.
  EXPECT_EQ(kvTopLevelWindows().Number(), 2);
  EXPECT_EQ(kvFramesAndDialogs().Number(), 3);
  {
    // A label in the buffer that frames' titles are read into.
    NotingFrame delta(nullptr, "Delta", 0, 0, 200, 150);
    // The search needs its own copy of the label. Reading the next title into the same buffer
    // would make it equal to itself, and the first frame would be found.
    EXPECT_EQ(FindWindowByLabel(nullptr, delta.GetTitle()), &delta);
  }

  EXPECT_EQ(FindMenuItemInFrame(&alpha, "File", "Wrap"), -1);  // no menu bar
  alpha.SetMenuBar(FileAndHelp());
  EXPECT_EQ(FindMenuItemInFrame(&alpha, "&File", "Wrap"), 10);
  EXPECT_EQ(FindMenuItemInFrame(&alpha, "Help", "&About"), 90);
  EXPECT_EQ(FindMenuItemInFrame(&alpha, "Edit", "Wrap"), -1);
}

TEST_F(Frames, AFrameWithoutAParentGivesTheTopToTheTopFrameWhenItGoes) {
  ScriptedApp app;
  NotingFrame top(nullptr, "Top", 0, 0, 300, 200);
  app.topFrame = &top;
  NotingFrame third(nullptr, "Third", 20, 20, 300, 200);
  auto* going = new NotingFrame(nullptr, "Going", 40, 40, 300, 200);
  going->Show(true);
  // Puts another frame in front, so that the top frame can come first only through the deletion.
  BringWindowToTop(third.Handle());
  delete going;
  EXPECT_EQ(GetWindow(top.Handle(), GW_HWNDFIRST), top.Handle());
  // Both objects are locals. Cleared here, so that the frame is no longer the program's top frame
  // when it is destroyed.
  app.topFrame = nullptr;
}

TEST_F(Frames, OtherHandlersRunWhileAFrameGoesAndFindItHalfGone) {
  ScriptedApp app;
  auto* going = new NotingFrame(nullptr, "Going", 0, 0, 300, 200);
  going->SetMenuBar(FileAndHelp());
  going->CreateStatusLine(2, nullptr);
  app.topFrame = going;
  NotingFrame other(nullptr, "Other", 0, 0, 300, 200);
  bool seen = false;
  other.onCommand = [&](int16_t) {
    // Runs while the going frame drains its messages: its menu bar is
    // already gone.
    seen = true;
    EXPECT_EQ(going->GetMenuBar(), nullptr);
    // Must cope with a frame whose destructor is already under way, as must the menu highlight
    // after it.
    going->SetStatusText("too late", 0);
    going->OnMenuHighlight(10);
  };
  // Posted, not sent: the command waits in the queue until the deletion below drains it, which is
  // the moment to be tested.
  PostMessage(other.Handle(), WM_COMMAND, 77, 0);
  delete going;
  EXPECT_TRUE(seen);
  // Deleting the top frame clears the application's pointer and posts the quit message.
  EXPECT_EQ(app.topFrame, nullptr);
  EXPECT_TRUE(QuitPosted());
}

// ---- MDI ----

// The default decorations on an MDI parent and on MDI children.
constexpr int32_t kParentStyle = kvDEFAULT_FRAME_STYLE - kvSDI + kvMDI_PARENT;
constexpr int32_t kChildStyle = kvDEFAULT_FRAME_STYLE - kvSDI + kvMDI_CHILD;

class MDIFrames : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    parent = new NotingFrame(nullptr, "Workspace", 0, 0, 640, 480, kParentStyle);
    parent->Show(true);
    // The cast holds because the parent style makes the system window an MDI parent.
    mdi = static_cast<kvSysMDIParent*>(parent->sysWindow);
  }
  void TearDown() override {
    // Takes the children along. A test that deletes the parent itself must set this pointer to
    // null, or it would be deleted twice.
    delete parent;
    LibraryTest::TearDown();
  }
  NotingFrame* Child(const char* title, int x = 10, int y = 20) {
    return new NotingFrame(parent, title, x, y, 200, 150, kChildStyle);
  }
  NotingFrame* parent = nullptr;
  kvSysMDIParent* mdi = nullptr;
};

TEST_F(MDIFrames, ChildrenLiveInTheMDIClientAndReportItsCoordinates) {
  ASSERT_NE(mdi->client, 0);
  EXPECT_EQ(ClassOf(mdi->client), "mdiclient");
  EXPECT_EQ(GetParent(mdi->client), parent->Handle());
  NotingFrame* child = Child("Doc", 15, 25);
  EXPECT_EQ(child->windowKind, kvWINDOW_MDI_CHILD);
  EXPECT_EQ(ClassOf(child->Handle()), "kvMDIChildFrameClass");
  // The window system has the MDI client as the child's parent, while GetParent on the child
  // answers the frame, as checked at the end.
  EXPECT_EQ(GetParent(child->Handle()), mdi->client);
  EXPECT_EQ(FindSysWindow(child->Handle()), child->sysWindow);
  int x, y;
  child->GetPosition(&x, &y);
  EXPECT_EQ(x, 15);
  EXPECT_EQ(y, 25);
  // Given in the client's coordinates like the position read back; -1 leaves y at 25.
  child->SetSize(30, -1, -1, -1);
  child->GetPosition(&x, &y);
  EXPECT_EQ(x, 30);
  EXPECT_EQ(y, 25);
  child->SetClientSize(100, 80);
  child->GetPosition(&x, &y);
  EXPECT_EQ(x, 30);
  EXPECT_EQ(ClientRect(child->Handle()).right, 100);
  EXPECT_EQ(mdi->activeChild, child->sysWindow);
  EXPECT_EQ(child->GetParent(), parent);
}

// A maximized child is sized with the MDI client while its parent is
// sized; its size handler may delete the parent, which is then touched no
// further.
class ParentDeletingChild : public kvFrame {
 public:
  using kvFrame::kvFrame;
  void OnSize(int width, int height) override {
    kvFrame::OnSize(width, height);
    // The flag is set before the delete because the parent takes this child, and with it these
    // fields, along. The base class has finished by then, so nothing follows.
    if (kvGenericWindow* going = victim) {
      victim = nullptr;
      *deleted = true;
      delete going;
    }
  }
  kvGenericWindow* victim = nullptr;
  bool* deleted = nullptr;
};

TEST_F(MDIFrames, AMaximizedChildsSizeHandlerMayDeleteTheParentBeingSized) {
  bool deleted = false;
  auto* child = new ParentDeletingChild(parent, "Doc", 10, 20, 200, 150, kChildStyle);
  // Maximizing sizes the child too, so the victim is set only afterwards.
  child->Maximize(true);
  child->deleted = &deleted;
  child->victim = parent;
  parent->SetSize(-1, -1, 500, 400);  // the child goes with the parent
  EXPECT_TRUE(deleted);
  EXPECT_EQ(kvFramesAndDialogs().Number(), 0);
  parent = nullptr;
}

TEST_F(MDIFrames, TheWindowMenuGoesBeforeHelpOrLast) {
  parent->SetMenuBar(FileAndHelp());
  EXPECT_EQ(MenuTexts(GetMenu(parent->Handle())), (std::vector<std::string>{"&File", "&Window", "&Help"}));
  // Position 1 lies between File and Help. The same native menu is put into whichever bar is
  // shown.
  HMENU windowMenu = GetSubMenu(GetMenu(parent->Handle()), 1);
  EXPECT_EQ(windowMenu, mdi->WindowMenu());
  EXPECT_EQ(MenuTexts(windowMenu), (std::vector<std::string>{"&Cascade", "&Tile", "&Arrange icons", "&Next"}));

  NotingFrame* child = Child("Doc");
  auto* edit = new kvMenu();
  edit->Append(20, "&Copy", nullptr, false);
  auto* bar = new kvMenuBar();
  bar->Append(edit, "&Edit");
  // Starts with the word but goes on, so the window menu must not be put before it.
  bar->Append(new kvMenu(), "&Helper");  // not a help menu
  child->SetMenuBar(bar);
  // The child's menu is shown at once, with the window menu last.
  EXPECT_EQ(MenuTexts(GetMenu(parent->Handle())), (std::vector<std::string>{"&Edit", "&Helper", "&Window"}));
  // parentMenu is 0 while the child's menu is shown and 1 while the parent's is.
  EXPECT_EQ(mdi->parentMenu, 0);

  // "Help" without its ampersand is a help menu too.
  NotingFrame* other = Child("Other");
  auto* plain = new kvMenuBar();
  plain->Append(new kvMenu(), "&View");
  plain->Append(new kvMenu(), "Help");
  other->SetMenuBar(plain);
  EXPECT_EQ(MenuTexts(GetMenu(parent->Handle())), (std::vector<std::string>{"&View", "&Window", "Help"}));
}

TEST_F(MDIFrames, CommandsReachTheActiveChildOnlyWhileItsMenuIsShown) {
  parent->SetMenuBar(FileAndHelp());
  HMENU parentTop = GetMenu(parent->Handle());
  NotingFrame* first = Child("First");
  auto* edit = new kvMenu();
  edit->Append(20, "&Copy", nullptr, false);
  auto* bar = new kvMenuBar();
  bar->Append(edit, "&Edit");
  first->SetMenuBar(bar);
  HMENU childTop = GetMenu(parent->Handle());

  HWND h = parent->Handle();
  // Menu commands arrive at the parent's window, which owns the visible menu, and are passed on to
  // the active child because the menu shown is the child's.
  SendMessage(h, WM_COMMAND, 20, 0);
  EXPECT_EQ(first->commands, std::vector<std::string>{"command(20,0)"});
  EXPECT_TRUE(parent->commands.empty());

  // A child without a menu: the parent's menu comes back and takes the
  // commands.
  NotingFrame* second = Child("Second");
  // A new child becomes the active one at once.
  EXPECT_EQ(mdi->activeChild, second->sysWindow);
  EXPECT_EQ(GetMenu(h), parentTop);
  EXPECT_EQ(mdi->parentMenu, 1);
  SendMessage(h, WM_COMMAND, 10, 0);
  EXPECT_EQ(parent->commands, std::vector<std::string>{"command(10,1)"});
  EXPECT_EQ(second->commands.size(), 0u);

  // The window list (ids from 4100) activates the first child again.
  SendMessage(h, WM_COMMAND, 4100, 0);
  EXPECT_EQ(mdi->activeChild, first->sysWindow);
  EXPECT_EQ(GetMenu(h), childTop);
  EXPECT_EQ(first->activations.back(), "OnActivated(1)");
  EXPECT_EQ(second->activations.back(), "OnActivated(0)");

  // System commands and commands from controls are not the frames'.
  SendMessage(h, WM_COMMAND, 0xF060, 0);
  SendMessage(h, WM_COMMAND, 20, MAKELPARAM(0, 1));
  EXPECT_EQ(first->commands.size(), 1u);

  // Deleting the active child gives the parent its menu back.
  HMENU windowMenu = mdi->WindowMenu();
  delete first;
  EXPECT_EQ(GetMenu(h), parentTop);
  EXPECT_FALSE(IsMenu(childTop));
  EXPECT_TRUE(IsMenu(windowMenu));
  EXPECT_EQ(MenuTexts(parentTop), (std::vector<std::string>{"&File", "&Window", "&Help"}));
  EXPECT_EQ(mdi->activeChild, second->sysWindow);
}

TEST_F(MDIFrames, MenuHelpGoesToTheFrameWhoseMenuIsShown) {
  parent->SetMenuBar(FileAndHelp());
  parent->CreateStatusLine(1, nullptr);
  NotingFrame* first = Child("First");
  first->CreateStatusLine(1, nullptr);
  auto* edit = new kvMenu();
  edit->Append(20, "&Copy", "Copy the selection", false);
  auto* bar = new kvMenuBar();
  bar->Append(edit, "&Edit");
  first->SetMenuBar(bar);
  // The two status lines start with different texts, so help written to the wrong frame would
  // show.
  parent->SetStatusText("parent", 0);
  first->SetStatusText("child", 0);

  HWND h = parent->Handle();
  SendMessage(h, WM_MENUSELECT, 20, MAKELPARAM(MF_HILITE, GetMenu(h)));
  EXPECT_STREQ(first->panes[0]->text, "Copy the selection");
  EXPECT_STREQ(parent->panes[0]->text, "parent");
  SendMessage(h, WM_MENUSELECT, 0, MAKELPARAM(0xFFFF, 0));
  EXPECT_STREQ(first->panes[0]->text, "");

  NotingFrame* second = Child("Second");  // no menu: the parent's is shown
  (void)second;
  // The next message relies on the parent's menu being shown, so the test stops here if it is not.
  ASSERT_EQ(mdi->parentMenu, 1);
  SendMessage(h, WM_MENUSELECT, 10, MAKELPARAM(MF_HILITE, GetMenu(h)));
  EXPECT_STREQ(parent->panes[0]->text, "Wrap long lines");
  EXPECT_STREQ(first->panes[0]->text, "");
}

// An MDI child whose handler deletes it, or its parent, as it loses the
// activation.
class LeavingChild : public NotingFrame {
 public:
  LeavingChild(kvGenericFrame* parentFrame, const char* title)
      : NotingFrame(parentFrame, title, 10, 20, 200, 150, kChildStyle) {}
  void OnActivated(bool active) override {
    NotingFrame::OnActivated(active);
    if (active || !onDeactivation) return;
    // The function is copied to the stack and the field cleared first. Running it may delete this
    // frame, and the field with it, while the function is still executing.
    auto going = onDeactivation;
    onDeactivation = nullptr;
    going();
  }
  std::function<void()> onDeactivation;
};

TEST_F(MDIFrames, AChildMayGoWhenItLosesTheActivation) {
  parent->SetMenuBar(FileAndHelp());
  HMENU parentTop = GetMenu(parent->Handle());
  auto* first = new LeavingChild(parent, "First");
  auto* edit = new kvMenu();
  edit->Append(20, "&Copy", nullptr, false);
  auto* bar = new kvMenuBar();
  bar->Append(edit, "&Edit");
  first->SetMenuBar(bar);
  NotingFrame* second = Child("Second", 40, 40);
  // Creating the second child made it active, so the first has to be brought back before it can
  // lose the activation. Its handler is not set yet.
  SendMessage(mdi->client, WM_MDIACTIVATE, first->Handle(), 0);
  ASSERT_EQ(mdi->activeChild, first->sysWindow);
  bool gone = false;
  first->deleted = &gone;
  first->onDeactivation = [first] { delete first; };
  // The first child deletes itself in the middle of this switch, which must still complete: the
  // second becomes active and, having no menu, brings the parent's back.
  SendMessage(mdi->client, WM_MDIACTIVATE, second->Handle(), 0);
  EXPECT_TRUE(gone);
  EXPECT_EQ(mdi->activeChild, second->sysWindow);
  EXPECT_EQ(parent->GetChildren()->Number(), 1);
  EXPECT_EQ(GetMenu(parent->Handle()), parentTop);

  // Deleting the parent from the child's handler takes both.
  auto* third = new LeavingChild(parent, "Third");
  bool parentGone = false;
  parent->deleted = &parentGone;
  // Captures the fixture, which outlives the frames, and sets its pointer to null for the
  // tear-down.
  third->onDeactivation = [this] {
    delete parent;
    parent = nullptr;
  };
  SendMessage(mdi->client, WM_MDIACTIVATE, second->Handle(), 0);
  EXPECT_TRUE(parentGone);
  EXPECT_EQ(parent, nullptr);
}

TEST_F(MDIFrames, TheWindowMenuArrangesTheChildren) {
  NotingFrame* first = Child("First", 5, 5);
  NotingFrame* second = Child("Second", 50, 50);
  SendMessage(parent->Handle(), WM_COMMAND, 4001, 0);  // tile
  RECT client = ClientRect(mdi->client);
  int x, y, w, h;
  first->GetPosition(&x, &y);
  first->GetSize(&w, &h);
  // Tiling puts the children one above the other at full width; the first starts at 0, 0.
  EXPECT_EQ(std::vector<int>({x, y, w}), std::vector<int>({0, 0, client.right}));
  SendMessage(parent->Handle(), WM_COMMAND, 4002, 0);  // cascade
  second->GetPosition(&x, &y);
  // Cascading shifts each child from the one before, and the second stands 20 pixels in.
  EXPECT_EQ(x, 20);
  // The second child is active as the last one made, so "next" goes round to the first.
  SendMessage(parent->Handle(), WM_COMMAND, 4004, 0);  // next
  EXPECT_EQ(mdi->activeChild, first->sysWindow);
}

TEST_F(MDIFrames, ActivatingTheParentActivatesItsActiveChild) {
  NotingFrame* child = Child("Doc");
  // Making and showing the frames has already noted activations; clearing them leaves those from
  // the messages below.
  child->activations.clear();
  parent->activations.clear();
  SendMessage(parent->Handle(), WM_ACTIVATE, WA_CLICKACTIVE, 0);
  EXPECT_EQ(parent->activations, std::vector<std::string>{"OnActivated(1)"});
  EXPECT_EQ(child->activations, std::vector<std::string>{"OnActivated(1)"});
  SendMessage(parent->Handle(), WM_ACTIVATE, WA_INACTIVE, 0);
  // Still one entry: the child hears of the parent's activation but not of its deactivation.
  EXPECT_EQ(child->activations.size(), 1u);
}

TEST_F(MDIFrames, AStatusLineLeavesRoomForTheMDIClient) {
  parent->CreateStatusLine(2, nullptr);
  // The first pass checks the layout right after the status line is made, the second after a
  // resize.
  for (int resized = 0; resized < 2; resized++) {
    RECT client = ClientRect(parent->Handle());
    RECT inside = WindowRect(mdi->client);
    EXPECT_EQ(inside.right - inside.left, client.right);
    // The MDI client gives up the 27 pixels of the status line at the bottom and keeps the full
    // width.
    EXPECT_EQ(inside.bottom - inside.top, client.bottom - 27);
    parent->SetSize(-1, -1, 600, 400);
  }
}

// ---- the end of the program ----

class TopFrame : public ::testing::Test {
 protected:
  void SetUp() override { w16::Reset(); }
};

TEST_F(TopFrame, DeletingTheTopFrameEndsTheProgramWithCode0AndAnotherFrameDoesNot) {
  ScriptedApp app;
  bool mainGone = false, otherGone = false;
  // The window returned from here becomes the program's top frame; the other one is an ordinary
  // frame beside it.
  app.onInit = [&]() -> kvGenericWindow* {
    auto* main = new NotingFrame(nullptr, "Main", 0, 0, 300, 200);
    main->deleted = &mainGone;
    auto* other = new NotingFrame(nullptr, "Other", 50, 50, 200, 100);
    other->deleted = &otherGone;
    other->Show(true);
    return main;
  };
  // The order matters: if closing "Other" ended the program, the close of "Main" would be left in
  // the script and the count of remaining steps would not be 0.
  ASSERT_TRUE(w16::LoadScript("close \"Other\"\nclose \"Main\"\n"));
  // An array and not a literal, because WinMain takes its command line as a writable string.
  char line[] = "";
  EXPECT_EQ(WinMain(w16::Instance(), 0, line, SW_SHOW), 0);
  EXPECT_TRUE(otherGone);
  EXPECT_TRUE(mainGone);
  EXPECT_EQ(w16::ScriptRemaining(), 0u);
  EXPECT_EQ(app.topFrame, nullptr);
}

TEST_F(TopFrame, AFrameThatRefusesToCloseStays) {
  ScriptedApp app;
  // Declared outside onInit, since the command handler refers to it long after onInit has
  // returned.
  NotingFrame* main = nullptr;
  app.onInit = [&]() -> kvGenericWindow* {
    main = new NotingFrame(nullptr, "Main", 0, 0, 300, 200);
    main->closable = false;
    main->onCommand = [&](int16_t) { main->closable = true; };
    auto* bar = new kvMenuBar();
    auto* file = new kvMenu();
    file->Append(1, "&Allow closing", nullptr, false);
    bar->Append(file, "&File");
    main->SetMenuBar(bar);
    return main;
  };
  // The first close is refused, the menu command lifts the refusal, and the second close ends the
  // program. Had the first one succeeded, two steps would remain.
  ASSERT_TRUE(w16::LoadScript("close \"Main\"\nmenu \"Main\" 1\nclose \"Main\"\n"));
  char line[] = "";
  EXPECT_EQ(WinMain(w16::Instance(), 0, line, SW_SHOW), 0);
  EXPECT_EQ(w16::ScriptRemaining(), 0u);
}

}  // namespace
