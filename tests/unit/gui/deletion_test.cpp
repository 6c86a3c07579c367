// Windows deleted again while they are being deleted: by a handler of the
// window itself, of a child or of another window, run while the children
// go, while messages are drained, or while the focus and the activation
// are handed on; and an ancestor deleted meanwhile, which goes once the
// window is gone.
#include <functional>
#include <string>
#include <vector>

#include "kvdialog.h"
#include "kvlist.h"
#include "kvmenu.h"
#include "kvpanel.h"
#include "kvsysframe.h"
#include "kvwintest.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace {

// Whether a deleted window's memory is freed already; known only under the
// address sanitizer, and taken as freed otherwise.
bool Freed(const void* window) {
#if defined(__SANITIZE_ADDRESS__)
  return __asan_address_is_poisoned(window) != 0;
#else
  (void)window;
  return true;
#endif
}

// Whether a window's memory is still in use; taken as so without the
// address sanitizer.
bool NotFreed(const void* window) {
#if defined(__SANITIZE_ADDRESS__)
  return __asan_address_is_poisoned(window) == 0;
#else
  (void)window;
  return true;
#endif
}

class Deletion : public LibraryTest {};

// A child window whose focus and activation handlers run what the test
// gives them, and which notes that it went.
class HandlerWindow : public EventWindow {
 public:
  HandlerWindow(kvGenericWindow* parentWindow, bool* gone)
      : EventWindow(parentWindow, 10, 10, 60, 40), gone(gone) {}
  ~HandlerWindow() override { *gone = true; }
  void OnKillFocus() override {
    if (onKillFocus) onKillFocus();
  }
  std::function<void()> onKillFocus;
  bool* gone;
};

// A frame whose activation handler runs what the test gives it.
class ActivationFrame : public NotingFrame {
 public:
  ActivationFrame(kvGenericFrame* parentFrame, const char* title, bool* gone,
                  int32_t frameStyle = kvDEFAULT_FRAME_STYLE)
      : NotingFrame(parentFrame, title, 20, 20, 300, 200, frameStyle) {
    deleted = gone;
  }
  ~ActivationFrame() override {
    if (onDestroyed) onDestroyed();
  }
  void OnActivated(bool active) override {
    NotingFrame::OnActivated(active);
    if (onActivated) onActivated(active);
  }
  std::function<void(bool)> onActivated;
  std::function<void()> onDestroyed;
};

// A modeless dialog box that notes that it went.
class NotingDialog : public kvDialogBox {
 public:
  NotingDialog(kvGenericWindow* parentFrame, bool* gone)
      : kvDialogBox(parentFrame, "Dialog", false, 40, 40, 200, 150), gone(gone) {}
  ~NotingDialog() override { *gone = true; }
  bool* gone;
};

// A shown frame that owns a shown modeless dialog box, whose child window
// has the focus: it loses the focus when the dialog box is hidden as it goes.
struct FocusInADialogBox {
  FocusInADialogBox() {
    frame = new NotingFrame(nullptr, "Frame", 0, 0, 400, 300);
    frame->deleted = &frameGone;
    frame->Show(true);
    dialog = new NotingDialog(frame, &dialogGone);
    dialog->Show(true);
    child = new HandlerWindow(dialog, &childGone);
    child->SetFocus();
  }
  kvGenericWindow* Victim(bool deletesFrame) const {
    return deletesFrame ? static_cast<kvGenericWindow*>(frame) : dialog;
  }
  bool frameGone = false, dialogGone = false, childGone = false;
  NotingFrame* frame;
  NotingDialog* dialog;
  HandlerWindow* child;
};

// A frame deletes its children; a modeless dialog box among them is hidden
// as it goes, and the focused child of the dialog box loses the focus. Its
// handler deletes the frame, or the dialog box, again.
TEST_F(Deletion, AFocusHandlerRunWhileAFrameDeletesItsChildrenMayDeleteItAgain) {
  for (bool deletesFrame : {true, false}) {
    FocusInADialogBox w;
    ASSERT_EQ(GetFocus(), w.child->Handle());
    int calls = 0;
    kvGenericWindow* victim = w.Victim(deletesFrame);
    w.child->onKillFocus = [&] {
      calls++;
      delete victim;
    };
    delete w.frame;
    EXPECT_EQ(calls, 1) << deletesFrame;
    EXPECT_TRUE(w.frameGone && w.dialogGone && w.childGone) << deletesFrame;
    EXPECT_EQ(kvFramesAndDialogs().Number(), 0) << deletesFrame;
    EXPECT_EQ(kvTopLevelWindows().Number(), 0) << deletesFrame;
  }
}

// A dialog box being deleted hides its window first; its focused child's
// handler deletes the dialog box again, or the frame that owns it, which
// then goes once the dialog box is gone.
TEST_F(Deletion, AChildsHandlerRunWhileADialogBoxGoesMayDeleteItOrItsFrame) {
  for (bool deletesFrame : {false, true}) {
    FocusInADialogBox w;
    kvGenericWindow* victim = w.Victim(deletesFrame);
    w.child->onKillFocus = [&] {
      delete victim;
      // The frame waits for the dialog box, which is still leaving it.
      EXPECT_FALSE(w.frameGone);
    };
    delete w.dialog;
    EXPECT_TRUE(w.dialogGone && w.childGone) << deletesFrame;
    EXPECT_EQ(w.frameGone, deletesFrame);
    if (!deletesFrame) {
      EXPECT_EQ(w.frame->GetChildren()->Number(), 0);
      delete w.frame;
    }
    EXPECT_EQ(kvFramesAndDialogs().Number(), 0) << deletesFrame;
  }
}

// A frame that goes hands the activation to another frame, whose handler
// deletes the frame being deleted again; or the frame goes with its MDI
// parent, and the MDI child activated next deletes that parent again.
TEST_F(Deletion, AnActivationHandlerRunWhileAFrameGoesMayDeleteItAgain) {
  bool goingGone = false, otherGone = false;
  auto* other = new ActivationFrame(nullptr, "Other", &otherGone);
  other->Show(true);
  auto* going = new ActivationFrame(nullptr, "Going", &goingGone);
  going->Show(true);
  ASSERT_EQ(GetActiveWindow(), going->Handle());
  int calls = 0;
  kvGenericWindow* victim = going;
  other->onActivated = [&](bool active) {
    if (!active) return;
    calls++;
    delete victim;
  };
  delete going;
  EXPECT_TRUE(goingGone);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(otherGone);
  delete other;

  constexpr int32_t parentStyle = kvDEFAULT_FRAME_STYLE - kvSDI + kvMDI_PARENT;
  constexpr int32_t childStyle = kvDEFAULT_FRAME_STYLE - kvSDI + kvMDI_CHILD;
  bool parentGone = false, firstGone = false, secondGone = false;
  auto* parent = new ActivationFrame(nullptr, "Parent", &parentGone, parentStyle);
  parent->Show(true);
  auto* second = new ActivationFrame(parent, "Second", &secondGone, childStyle);
  auto* first = new ActivationFrame(parent, "First", &firstGone, childStyle);
  // The first child (which goes first) is the active one; activating the
  // second deletes the parent.
  parent->GetChildren()->RemoveObject(first);
  parent->GetChildren()->Insert(first);
  int activations = 0;
  kvGenericWindow* parentWindow = parent;
  second->onActivated = [&](bool active) {
    if (!active) return;
    activations++;
    delete parentWindow;
  };
  delete parent;
  EXPECT_EQ(activations, 1);
  EXPECT_TRUE(parentGone && firstGone && secondGone);
  EXPECT_EQ(kvFramesAndDialogs().Number(), 0);
}

// An ancestor of a frame that is going, deleted by a handler run meanwhile,
// waits until the frame is gone (and freed, so that the ancestor's own
// handlers find nothing half destroyed): an MDI child that goes activates the next
// one, whose handler deletes the MDI parent; a child frame that goes brings
// its parent to the top, and the frame that was active deletes itself and
// that parent as it is deactivated.
TEST_F(Deletion, AnAncestorDeletedWhileAFrameGoesWaitsForIt) {
  constexpr int32_t parentStyle = kvDEFAULT_FRAME_STYLE - kvSDI + kvMDI_PARENT;
  constexpr int32_t childStyle = kvDEFAULT_FRAME_STYLE - kvSDI + kvMDI_CHILD;
  for (bool mdi : {true, false}) {
    bool parentGone = false, childGone = false, otherGone = false;
    auto* parent = new ActivationFrame(nullptr, "Parent", &parentGone, mdi ? parentStyle : kvDEFAULT_FRAME_STYLE);
    parent->Show(true);
    ActivationFrame* other = nullptr;
    if (mdi) other = new ActivationFrame(parent, "Next", &otherGone, childStyle);
    auto* child = new ActivationFrame(parent, "Child", &childGone, mdi ? childStyle : kvDEFAULT_FRAME_STYLE);
    child->Show(true);
    if (!mdi) {
      other = new ActivationFrame(nullptr, "Active", &otherGone);
      other->Show(true);
    }
    int calls = 0;
    bool goneInHandler = true;
    other->onActivated = [&](bool active) {
      if (active != mdi || calls++) return;
      // Copied first: were the parent to go at once, this handler would go
      // with it in the MDI case.
      bool* gone = &parentGone;
      bool* seen = &goneInHandler;
      kvGenericWindow* itself = mdi ? nullptr : other;
      delete parent;
      *seen = *gone;
      if (itself) delete itself;
    };
    parent->onDestroyed = [&, child] { EXPECT_TRUE(Freed(child)) << mdi; };
    delete child;
    EXPECT_EQ(calls, 1) << mdi;
    EXPECT_FALSE(goneInHandler) << mdi;  // the child was still leaving it
    EXPECT_TRUE(childGone && parentGone && otherGone) << mdi;
    EXPECT_EQ(kvFramesAndDialogs().Number(), 0) << mdi;
    EXPECT_EQ(kvTopLevelWindows().Number(), 0) << mdi;
  }
}

// A frame whose messages are drained while it goes: a paint handler of its
// panel, run by the drain, deletes the frame again.
class PaintHandlerPanel : public kvPanel {
 public:
  using kvPanel::kvPanel;
  void OnPaint() override {
    if (onPaint) onPaint();
  }
  std::function<void()> onPaint;
};

// Deletes a shown frame whose panel's paint handler, run by the drain,
// runs what the test gives it (once); the frame is gone afterwards.
void DeleteAFrameWhosePanelPaints(const std::function<void(kvFrame*)>& paint) {
  ScriptedApp app;
  bool frameGone = false;
  auto* frame = new NotingFrame(nullptr, "Drained", 0, 0, 400, 300);
  frame->deleted = &frameGone;
  frame->Show(true);
  auto* panel = new PaintHandlerPanel(frame, 0, 0, 300, 200);
  RunInput();
  int paints = 0;
  panel->onPaint = [&] {
    if (paints++ == 0) paint(frame);
  };
  InvalidateRect(panel->GetSysWindow()->hwnd, nullptr, TRUE);
  delete frame;
  EXPECT_EQ(paints, 1);
  EXPECT_TRUE(frameGone);
  EXPECT_EQ(kvFramesAndDialogs().Number(), 0);
}

TEST_F(Deletion, AHandlerRunByTheDrainOfAFrameMayDeleteItAgain) {
  DeleteAFrameWhosePanelPaints([](kvFrame* frame) {
    kvGenericWindow* frameWindow = frame;
    delete frameWindow;
  });
}

// A handler run by the drain that gives the going frame a new bar: the bar
// goes with the frame, not after it.
TEST_F(Deletion, ABarGivenToAFrameWhileItGoesGoesWithIt) {
  kvMenuBar* given = nullptr;
  DeleteAFrameWhosePanelPaints([&](kvFrame* frame) {
    given = new kvMenuBar();
    given->Append(new kvMenu(), "&File");
    frame->SetMenuBar(given);
  });
  ASSERT_NE(given, nullptr);
  EXPECT_TRUE(Freed(given));
}

// Deleting the children of a window that a child's handler deletes: the
// window waits until the walk is done, and the children are all gone.
TEST_F(Deletion, AWindowDeletedWhileItDeletesItsChildrenGoesAfterwards) {
  FocusInADialogBox w;
  kvGenericWindow* frameWindow = w.frame;
  w.child->onKillFocus = [&] {
    delete frameWindow;
    EXPECT_FALSE(w.frameGone);
  };
  w.frame->DeleteChildren();
  EXPECT_TRUE(w.dialogGone && w.childGone && w.frameGone);
  EXPECT_EQ(kvFramesAndDialogs().Number(), 0);
}

// A menu whose going runs what the test gives it, as a handler run while
// it goes would (a prompt it owns being hidden, say).
class GoingMenu : public kvMenu {
 public:
  using kvMenu::kvMenu;
  ~GoingMenu() override {
    if (onGoing) onGoing();
  }
  std::function<void()> onGoing;
};

// A shown frame with a bar of one menu, which holds a submenu.
struct FrameWithABar {
  FrameWithABar() {
    frame->deleted = &frameGone;
    menu->AppendSubMenu(1, "&More", submenu, nullptr);
    bar->Append(menu, "&File");
    frame->SetMenuBar(bar);
    frame->Show(true);
  }
  bool frameGone = false;
  NotingFrame* frame = new NotingFrame(nullptr, "Menus", 0, 0, 300, 200);
  kvMenuBar* bar = new kvMenuBar();
  kvMenu* menu = new kvMenu();
  GoingMenu* submenu = new GoingMenu();
};

// A bar or a menu whose delete is put off (held, as while a window it owns
// goes) outlives what points to it: the frame, the bar, and each one left
// must forget the other, and nothing is deleted twice.
TEST_F(Deletion, AMenuOrABarPutOffOutlivesItsFrameAndItsBar) {
  struct Case {
    const char* what;
    bool holdBar;  // else the menu is held
    bool replaceBar;
    bool deleteBarFirst;
  };
  const Case cases[] = {
      {"a held bar; the frame goes", true, false, false},
      {"a held bar; replaced, then the frame goes", true, true, false},
      {"a held menu; the frame goes", false, false, false},
      {"a held menu; its bar, then the frame goes", false, false, true},
      {"a held menu; its bar replaced, then the frame goes", false, true, false},
  };
  for (const Case& c : cases) {
    FrameWithABar w;
    kvGenericWindow* held = c.holdBar ? static_cast<kvGenericWindow*>(w.bar) : w.menu;
    kvGenericWindow* bar = w.bar;
    {
      kvWindowHold hold(held);
      if (c.replaceBar) {
        auto* next = new kvMenuBar();
        next->Append(new kvMenu(), "&Edit");
        w.frame->SetMenuBar(next);
        EXPECT_EQ(w.frame->GetMenuBar(), next) << c.what;
      }
      if (c.deleteBarFirst) {
        delete bar;
        EXPECT_EQ(w.frame->GetMenuBar(), nullptr) << c.what;
      }
      delete w.frame;
      EXPECT_TRUE(w.frameGone) << c.what;
      EXPECT_TRUE(NotFreed(held)) << c.what;
    }
    EXPECT_TRUE(Freed(held) && Freed(bar)) << c.what;
  }
}

// A submenu whose going deletes the frame, while the frame's delete of its
// bar reaches the submenu's holder: the holder waits, then goes without its
// bar.
TEST_F(Deletion, AHandlerRunWhileASubmenuGoesMayDeleteTheFrameOfItsBar) {
  FrameWithABar w;
  kvGenericWindow* frameWindow = w.frame;
  kvMenu* holder = w.menu;
  w.submenu->onGoing = [&] {
    delete frameWindow;
    EXPECT_TRUE(w.frameGone);
    EXPECT_TRUE(NotFreed(holder));
  };
  delete w.submenu;
  EXPECT_TRUE(Freed(holder) && Freed(w.bar));
  EXPECT_EQ(kvFramesAndDialogs().Number(), 0);
}

// Replacing a bar deletes the old one, whose menus' going may run handlers
// that delete the frame: the frame is left alone from then on.
TEST_F(Deletion, AHandlerRunWhileAReplacedBarGoesMayDeleteTheFrame) {
  FrameWithABar w;
  kvGenericWindow* frameWindow = w.frame;
  w.submenu->onGoing = [&] { delete frameWindow; };
  auto* next = new kvMenuBar();
  next->Append(new kvMenu(), "&Edit");
  w.frame->SetMenuBar(next);
  EXPECT_TRUE(w.frameGone);
  EXPECT_TRUE(Freed(w.bar) && Freed(next));
  EXPECT_EQ(kvFramesAndDialogs().Number(), 0);
}

}  // namespace
