// Dialog boxes: their default place and size, geometry on the screen,
// modeless and modal showing, nested modal dialog boxes and the windows
// they disable, a modal dialog box deleted while shown, the quit message
// inside a modal loop, the close box, the focus in modal dialog boxes; and
// the file selector.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kvbutton.h"
#include "kvdialog.h"
#include "kvfilesel.h"
#include "kvlist.h"
#include "kvpaneltest.h"
#include "kvtypetree.h"

namespace {

// What the buttons of a test's dialog boxes do, by caption.
std::function<void(const std::string&)>& Pressed() {
  static std::function<void(const std::string&)> pressed;
  return pressed;
}

void PressButton(kvGenericWindow* button, kvCommandEvent*) {
  std::string caption = static_cast<kvButton*>(button)->GetLabel();
  if (Pressed()) Pressed()(caption);
}

class Dialogs : public PanelTest {
 protected:
  void TearDown() override {
    Pressed() = nullptr;
    PanelTest::TearDown();
  }
  static HWND Handle(kvGenericWindow* window) { return window->GetSysWindow()->hwnd; }
  static bool Enabled(kvGenericWindow* window) { return IsWindowEnabled(Handle(window)) != 0; }
  static kvButton* Button(kvDialogBox* dialog, const char* caption) {
    return new kvButton(dialog, PressButton, caption);
  }
};

TEST_F(Dialogs, ADialogBoxStartsAt300By300With500By500) {
  auto* dialog = new kvDialogBox(nullptr, "Watches");
  EXPECT_EQ(Placement(dialog), (std::vector<int>{300, 300, 500, 500}));
  EXPECT_STREQ(dialog->GetTitle(), "Watches");
  EXPECT_STREQ(dialog->GetLabel(), "Watches");
  EXPECT_EQ(dialog->kindId, kvKIND_DIALOG_BOX);
  EXPECT_TRUE(TypeDescendsFrom(dialog->kindId, kvKIND_PANEL));
  EXPECT_NE(kvTopLevelWindows().FindObject(dialog), nullptr);
  EXPECT_NE(kvFramesAndDialogs().FindObject(dialog), nullptr);  // modeless
  auto* modal = new kvDialogBox(nullptr, "Modal", true, 10, 20, 200, 100);
  EXPECT_EQ(Placement(modal), (std::vector<int>{10, 20, 200, 100}));
  EXPECT_EQ(kvFramesAndDialogs().FindObject(modal), nullptr);
  delete dialog;
  delete modal;
  EXPECT_EQ(kvTopLevelWindows().FindObject(dialog), nullptr);
  EXPECT_EQ(kvFramesAndDialogs().FindObject(dialog), nullptr);
}

TEST_F(Dialogs, ItemsAreLaidOutAndFitLikeAPanelsAndGeometryIsOnTheScreen) {
  auto* dialog = new kvDialogBox(frame, "Owned", false, 100, 120, -1, -1);
  EXPECT_EQ(dialog->GetParent(), frame);
  EXPECT_EQ(kvTopLevelWindows().FindObject(dialog), nullptr);
  new kvButton(dialog, nullptr, "One", -1, -1, 100, 25);
  new kvButton(dialog, nullptr, "Two", -1, -1, 100, 25);
  dialog->Fit();
  EXPECT_EQ(ClientRect(Handle(dialog)).right, 224);
  EXPECT_EQ(ClientRect(Handle(dialog)).bottom, 41);
  // The frame owns it, yet its corner is on the screen and stays put.
  EXPECT_EQ(Placement(dialog)[0], 100);
  EXPECT_EQ(Placement(dialog)[1], 120);
  dialog->SetSize(-1, -1, 300, 200);
  EXPECT_EQ(Placement(dialog), (std::vector<int>{100, 120, 300, 200}));
  dialog->SetTitle("Renamed");
  EXPECT_STREQ(dialog->GetTitle(), "Renamed");
  EXPECT_EQ(dialog->Reserved2(), 0);
  delete frame;  // deletes its dialog box with it
  frame = nullptr;
  panel = nullptr;
}

TEST_F(Dialogs, CentringOnTheScreenOrOnTheParent) {
  int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
  auto* dialog = new kvDialogBox(frame, "Centred", false, 10, 30, 200, 100);
  dialog->Centre(3);
  EXPECT_EQ(Placement(dialog), (std::vector<int>{(screenWidth - 200) / 2, (screenHeight - 100) / 2, 200, 100}));
  frame->SetSize(40, 50, 400, 300);
  dialog->SetSize(10, 30, -1, -1);
  dialog->Centre(4 | 1);
  // The parent's origin is added to both coordinates.
  EXPECT_EQ(Placement(dialog), (std::vector<int>{40 + (400 - 200) / 2, 50 + 30, 200, 100}));
  delete dialog;
}

TEST_F(Dialogs, AModalDialogBoxWithoutAWindowShowsNothing) {
  kvDialogBox windowless;
  windowless.modal = 1;
  windowless.Show(true);  // comes back at once
  EXPECT_EQ(windowless.inModalLoop, 0);
  EXPECT_EQ(kvModalStack().Number(), 0);
  EXPECT_TRUE(Enabled(frame));
}

TEST_F(Dialogs, AModelessDialogBoxIsShownAndHidden) {
  auto* dialog = new kvDialogBox(nullptr, "Modeless");
  EXPECT_FALSE(dialog->IsShown());
  dialog->Show(true);
  EXPECT_TRUE(IsWindowVisible(Handle(dialog)));
  EXPECT_TRUE(dialog->IsShown());
  EXPECT_TRUE(Enabled(frame));  // disables nothing
  dialog->Show(false);
  EXPECT_FALSE(IsWindowVisible(Handle(dialog)));
  delete dialog;
}

TEST_F(Dialogs, NestedModalDialogBoxesDisableAndEnableTheRightWindows) {
  auto* other = new NotingFrame(nullptr, "Disabled by the program", 0, 300, 200, 100);
  other->Show(true);
  other->Enable(false);
  auto* first = new kvDialogBox(nullptr, "First", true, 50, 50, 300, 200);
  auto* second = new kvDialogBox(nullptr, "Second", true, 80, 80, 300, 200);
  Button(first, "Open second");
  Button(first, "Close first");
  Button(second, "Close second");
  std::vector<std::string> states;
  auto note = [&](const std::string& when) {
    states.push_back(when + ": first " + (Enabled(first) ? "on" : "off") + ", frame " +
                     (Enabled(frame) ? "on" : "off") + ", other " + (Enabled(other) ? "on" : "off") + ", stack " +
                     std::to_string(kvModalStack().Number()));
  };
  Pressed() = [&](const std::string& caption) {
    if (caption == "Open second") {
      second->Show(true);  // returns when the second is hidden
      note("second hidden");
    } else if (caption == "Close second") {
      note("second shown");
      second->Show(false);
    } else if (caption == "Close first") {
      first->Show(false);
    }
  };
  ASSERT_TRUE(w16::LoadScript("click \"Open second\"\nclick \"Close second\"\nclick \"Close first\"\n"));
  first->Show(true);  // returns when the first is hidden
  note("first hidden");
  EXPECT_EQ(states, (std::vector<std::string>{
                        "second shown: first off, frame off, other off, stack 2",
                        "second hidden: first on, frame off, other off, stack 1",
                        "first hidden: first on, frame on, other off, stack 0",
                    }));
  EXPECT_EQ(w16::ScriptRemaining(), 0u);
  delete first;
  delete second;
  delete other;
}

// A modal dialog box opens with the focus on its first control, and one
// shown above it and hidden again gives the focus back to the control that
// had it: the space bar presses the button with the focus.
TEST_F(Dialogs, TheFocusIsOnTheFirstControlAndComesBackAfterANestedDialogBox) {
  auto* first = new kvDialogBox(nullptr, "First", true, 50, 50, 300, 200);
  auto* second = new kvDialogBox(nullptr, "Second", true, 80, 80, 300, 200);
  std::vector<kvButton*> buttons = {Button(first, "Top"), Button(first, "Open second"), Button(first, "Close first"),
                                    Button(second, "Close second")};
  std::vector<std::string> noted;
  auto note = [&](const std::string& when) {
    std::string focus = "none";
    for (kvButton* button : buttons)
      if (GetFocus() == button->controlHandle) focus = button->GetLabel();
    noted.push_back(when + ": " + focus);
  };
  Pressed() = [&](const std::string& caption) {
    note(caption);
    if (caption == "Open second") {
      second->Show(true);
      note("second hidden");
    } else if (caption == "Close second") {
      second->Show(false);
    } else if (caption == "Close first") {
      first->Show(false);
    }
  };
  ASSERT_TRUE(w16::LoadScript("key space\nkey tab\nkey space\nkey space\nkey tab\nkey space\n"));
  first->Show(true);
  EXPECT_EQ(noted, (std::vector<std::string>{"Top: Top", "Open second: Open second", "Close second: Close second",
                                             "second hidden: Open second", "Close first: Close first"}));
  EXPECT_EQ(w16::ScriptRemaining(), 0u);
  delete first;
  delete second;
}

TEST_F(Dialogs, ReturnInAModalDialogBoxPressesItsDefaultButton) {
  auto* dialog = new kvDialogBox(nullptr, "Ask", true, 50, 50, 300, 200);
  Button(dialog, "Other");
  Button(dialog, "Default")->SetDefault();
  std::vector<std::string> pressed;
  Pressed() = [&](const std::string& caption) {
    pressed.push_back(caption);
    dialog->Show(false);
  };
  ASSERT_TRUE(w16::LoadScript("key Return\n"));
  dialog->Show(true);
  EXPECT_EQ(pressed, std::vector<std::string>{"Default"});
  delete dialog;
}

TEST_F(Dialogs, DeletingAShownModalDialogBoxLeavesTheStackAndEnablesTheWindows) {
  auto* first = new kvDialogBox(nullptr, "First", true, 50, 50, 300, 200);
  auto* second = new kvDialogBox(nullptr, "Second", true, 80, 80, 300, 200);
  Button(first, "Open second");
  Button(first, "Close first");
  Button(second, "Delete second");
  bool firstEnabledAfter = false;
  Pressed() = [&](const std::string& caption) {
    if (caption == "Open second") {
      second->Show(true);
      firstEnabledAfter = Enabled(first);
    } else if (caption == "Delete second") {
      delete second;  // from inside its own loop and its own button
      second = nullptr;
    } else {
      first->Show(false);
    }
  };
  ASSERT_TRUE(w16::LoadScript("click \"Open second\"\nclick \"Delete second\"\nclick \"Close first\"\n"));
  first->Show(true);
  EXPECT_EQ(second, nullptr);
  EXPECT_TRUE(firstEnabledAfter);
  EXPECT_EQ(kvModalStack().Number(), 0);
  EXPECT_TRUE(Enabled(frame));

  // Deleted from outside while shown (from a frame's handler, say).
  auto* third = new kvDialogBox(nullptr, "Third", true, 50, 50, 300, 200);
  Button(third, "Delete");
  Pressed() = [&](const std::string&) { delete third; };
  ASSERT_TRUE(w16::LoadScript("click \"Delete\"\n"));
  third->Show(true);
  EXPECT_EQ(kvModalStack().Number(), 0);
  EXPECT_TRUE(Enabled(frame));
  delete first;
}

// Shown again from a handler of its own loop, the dialog box runs a loop
// inside the first; deleting it there ends both loops.
TEST_F(Dialogs, ADialogBoxShownAgainInsideItsLoopMayGoFromTheInnerLoop) {
  auto* dialog = new kvDialogBox(nullptr, "Twice", true, 50, 50, 300, 200);
  Button(dialog, "Again");
  Button(dialog, "Delete");
  std::vector<std::string> steps;
  Pressed() = [&](const std::string& caption) {
    if (caption == "Again") {
      dialog->Show(false);
      dialog->Show(true);
      steps.push_back(dialog ? "inner loop ended" : "inner loop ended, dialog gone");
    } else {
      delete dialog;
      dialog = nullptr;
    }
  };
  ASSERT_TRUE(w16::LoadScript("click \"Again\"\nclick \"Delete\"\n"));
  dialog->Show(true);
  EXPECT_EQ(steps, std::vector<std::string>{"inner loop ended, dialog gone"});
  EXPECT_EQ(w16::ScriptRemaining(), 0u);
  EXPECT_EQ(kvModalStack().Number(), 0);
  EXPECT_TRUE(Enabled(frame));
}

TEST_F(Dialogs, ShowingADialogBoxWhoseLoopRunsOnlyBringsItToTheTop) {
  auto* other = new kvDialogBox(nullptr, "Other", false, 400, 50, 200, 100);
  other->Show(true);
  auto* dialog = new kvDialogBox(nullptr, "Once", true, 50, 50, 300, 200);
  Button(dialog, "Again");
  Button(dialog, "Close");
  std::vector<std::string> steps;
  Pressed() = [&](const std::string& caption) {
    if (caption == "Again") {
      BringWindowToTop(Handle(other));
      dialog->Show(true);  // no second loop: it returns at once
      steps.push_back(GetWindow(Handle(dialog), GW_HWNDFIRST) == Handle(dialog) ? "on top" : "below");
      steps.push_back("returned");
    } else {
      dialog->Show(false);
      steps.push_back("hidden");
    }
  };
  ASSERT_TRUE(w16::LoadScript("click \"Again\"\nclick \"Close\"\n"));
  dialog->Show(true);
  EXPECT_EQ(steps, (std::vector<std::string>{"on top", "returned", "hidden"}));
  EXPECT_EQ(kvModalStack().Number(), 0);
  EXPECT_TRUE(Enabled(other));
  delete dialog;
  delete other;
}

TEST_F(Dialogs, AQuitMessageEndsTheModalLoopAndIsPostedAgain) {
  auto* dialog = new kvDialogBox(nullptr, "Busy", true, 50, 50, 300, 200);
  Button(dialog, "Quit");
  Pressed() = [](const std::string&) { PostQuitMessage(3); };
  ASSERT_TRUE(w16::LoadScript("click \"Quit\"\n"));
  dialog->Show(true);
  MSG quit{};
  ASSERT_TRUE(PeekMessage(&quit, 0, WM_QUIT, WM_QUIT, PM_NOREMOVE));
  EXPECT_EQ(quit.wParam, 3);
  EXPECT_EQ(dialog->inModalLoop, 0);
  delete dialog;  // still on the stack: leaving it gives the windows back
  EXPECT_EQ(kvModalStack().Number(), 0);
  EXPECT_TRUE(Enabled(frame));
  GetMessage(&quit, 0, 0, 0);
}

class ClosingDialog : public kvDialogBox {
 public:
  ClosingDialog(bool agrees, bool* gone)
      : kvDialogBox(nullptr, agrees ? "Agrees" : "Refuses", true, 50, 50, 200, 100), agrees(agrees), gone(gone) {}
  ~ClosingDialog() override { *gone = true; }
  bool OnClose() override {
    if (deletesItself) {
      delete this;
      return true;
    }
    if (!agrees) Show(false);  // ends the test's loop without going
    return agrees;
  }
  bool agrees;
  bool* gone;
  bool deletesItself = false;
};

TEST_F(Dialogs, TheCloseBoxHidesAndDeletesADialogBoxThatAgrees) {
  bool gone = false;
  auto* agreeing = new ClosingDialog(true, &gone);
  ASSERT_TRUE(w16::LoadScript("close \"Agrees\"\n"));
  agreeing->Show(true);
  EXPECT_TRUE(gone);
  EXPECT_EQ(kvModalStack().Number(), 0);

  gone = false;
  auto* refusing = new ClosingDialog(false, &gone);
  ASSERT_TRUE(w16::LoadScript("close \"Refuses\"\n"));
  refusing->Show(true);
  EXPECT_FALSE(gone);
  delete refusing;

  // A close handler that deletes the dialog box itself has closed it.
  gone = false;
  auto* leaving = new ClosingDialog(true, &gone);
  leaving->deletesItself = true;
  ASSERT_TRUE(w16::LoadScript("close \"Agrees\"\n"));
  leaving->Show(true);
  EXPECT_TRUE(gone);
  EXPECT_EQ(kvModalStack().Number(), 0);
  EXPECT_TRUE(Enabled(frame));
}

// A dialog box that deletes itself from its size handler or when it is
// activated, once armed.
class HandlerDeletingDialog : public kvDialogBox {
 public:
  HandlerDeletingDialog(bool modal, bool* gone)
      : kvDialogBox(nullptr, "Going", modal, 50, 50, 200, 100), gone(gone) {}
  ~HandlerDeletingDialog() override { *gone = true; }
  void OnSize(int, int) override {
    if (onSize) delete this;
  }
  void OnActivated(bool active) override {
    if (active && onActivation) delete this;
  }
  bool onSize = false;
  bool onActivation = false;
  bool* gone;
};

// Moving and showing touch nothing of a dialog box that a handler deleted
// meanwhile; a modal one gone while it is shown gives the windows back.
TEST_F(Dialogs, ADialogBoxMayGoWhileItIsMovedOrShown) {
  const std::vector<std::function<void(kvDialogBox*)>> steps = {
      [](kvDialogBox* d) { d->SetSize(10, 10, 250, 150); },
      [](kvDialogBox* d) { d->SetClientSize(250, 150); },
      [](kvDialogBox* d) { d->Show(true); },
      [](kvDialogBox* d) { d->Show(true); },
  };
  for (size_t i = 0; i < steps.size(); i++) {
    bool gone = false;
    auto* dialog = new HandlerDeletingDialog(i == 3, &gone);
    if (i < 2) dialog->onSize = true;
    else dialog->onActivation = true;
    steps[i](dialog);
    EXPECT_TRUE(gone) << i;
    EXPECT_EQ(kvModalStack().Number(), 0) << i;
    EXPECT_TRUE(Enabled(frame)) << i;
  }
}

// A frame that deletes itself when it loses the focus, once armed.
class KillFocusDeletingFrame : public NotingFrame {
 public:
  explicit KillFocusDeletingFrame(bool* gone) : NotingFrame(nullptr, "Focused", 400, 300, 200, 100) { deleted = gone; }
  void OnKillFocus() override {
    if (armed) delete this;
  }
  bool armed = false;
};

// Showing a modal dialog box disables the focus frame, whose handler may
// delete it while the other windows are being disabled.
TEST_F(Dialogs, AFrameMayGoWhileAModalDialogBoxDisablesIt) {
  bool frameGone = false, dialogGone = false;
  auto* focused = new KillFocusDeletingFrame(&frameGone);
  focused->Show(true);
  SetFocus(focused->Handle());
  ASSERT_EQ(GetFocus(), focused->Handle());
  focused->armed = true;
  auto* dialog = new ClosingDialog(true, &dialogGone);
  ASSERT_TRUE(w16::LoadScript("close \"Agrees\"\n"));
  dialog->Show(true);
  EXPECT_TRUE(frameGone);
  EXPECT_TRUE(dialogGone);
  EXPECT_EQ(kvModalStack().Number(), 0);
  EXPECT_TRUE(Enabled(frame));
}

// A presenter that notes what the file dialogs were asked and gives the
// answer the test chose.
class FilePresenter : public w16::Presenter {
 public:
  void WaitForInput() override { ADD_FAILURE() << "no input expected"; }
  w16::Answer AskFile(OPENFILENAME* ofn, bool save, std::string* path) override {
    asked = *ofn;
    filter.assign(ofn->lpstrFilter, ofn->lpstrFilter + FilterLength(ofn->lpstrFilter));
    auto text = [](const char* t) { return t ? std::string(t) : std::string("(null)"); };
    title = text(ofn->lpstrTitle);
    directory = text(ofn->lpstrInitialDir);
    file = text(ofn->lpstrFile);
    extension = text(ofn->lpstrDefExt);
    saving = save;
    if (answer.empty()) return w16::Answer::Cancelled;
    *path = answer;
    return w16::Answer::Given;
  }
  static size_t FilterLength(const char* f) {
    size_t n = 0;
    while (f[n] || f[n + 1]) n++;
    return n + 2;
  }
  // The record as the dialog got it; its texts as they were then.
  OPENFILENAME asked{};
  std::string title, directory, file, extension;
  std::string filter;
  bool saving = false;
  std::string answer;
};

class FileSelector : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    auto owned = std::make_unique<FilePresenter>();
    presenter = owned.get();
    w16::SetPresenter(std::move(owned));
  }
  void TearDown() override {
    w16::SetPresenter(nullptr);
    PanelTest::TearDown();
  }
  FilePresenter* presenter = nullptr;
};

TEST_F(FileSelector, TheDialogRecordAndTheAnswer) {
  presenter->answer = "/tmp/rules.nlk";
  char* chosen = ShowFileSelector("Load", "/tmp", "start.nlk", "nlk", nullptr, kvFILE_HIDE_READONLY, frame);
  ASSERT_NE(chosen, nullptr);
  EXPECT_STREQ(chosen, "/tmp/rules.nlk");
  const OPENFILENAME& ofn = presenter->asked;
  EXPECT_FALSE(presenter->saving);
  EXPECT_EQ(presenter->filter, std::string("Files (*.*)\0*.*\0\0", 17));
  EXPECT_EQ(ofn.lStructSize, 72u);
  EXPECT_EQ(ofn.nFilterIndex, 1u);
  EXPECT_EQ(ofn.nMaxFile, 400u);
  EXPECT_EQ(ofn.nMaxFileTitle, 50u);
  EXPECT_EQ(ofn.hwndOwner, frame->Handle());
  EXPECT_EQ(presenter->title, "Load");
  EXPECT_EQ(presenter->directory, "/tmp");
  EXPECT_EQ(presenter->file, "start.nlk");
  EXPECT_EQ(presenter->extension, "nlk");
  EXPECT_EQ(ofn.Flags, static_cast<DWORD>(OFN_HIDEREADONLY));
  EXPECT_EQ(ofn.lpstrCustomFilter, nullptr);

  // Saving asks before overwriting; the answer goes into the same buffer.
  presenter->answer = "/tmp/out.nlk";
  char* saved = ShowFileSelector("Save", nullptr, nullptr, nullptr, "*.nlk", kvFILE_SAVE | kvFILE_OVERWRITE_PROMPT,
                                 nullptr);
  EXPECT_EQ(saved, chosen);
  EXPECT_STREQ(saved, "/tmp/out.nlk");
  EXPECT_TRUE(presenter->saving);
  EXPECT_EQ(presenter->asked.Flags, static_cast<DWORD>(OFN_OVERWRITEPROMPT));
  EXPECT_EQ(presenter->asked.hwndOwner, 0);
  EXPECT_EQ(presenter->filter, std::string("Files (*.nlk)\0*.nlk\0\0", 21));

  presenter->answer.clear();
  EXPECT_EQ(ShowFileSelector("Load", nullptr, "x", nullptr, nullptr, 0, nullptr), nullptr);
}

TEST_F(FileSelector, LongWildcardsAndNamesStayInTheirBuffers) {
  std::string wildcard(5000, '?');
  std::string name(1000, 'n');
  presenter->answer.clear();
  EXPECT_EQ(ShowFileSelector("Load", nullptr, name.c_str(), nullptr, wildcard.c_str(), 0, nullptr), nullptr);
  EXPECT_EQ(presenter->filter, "Files (" + wildcard + ")" + std::string(1, '\0') + wildcard + std::string(2, '\0'));
  EXPECT_EQ(presenter->file, name.substr(0, 399));  // the default name, cut to fit
}

// The answer lives in the buffer the default name is copied into: given
// again as the next dialog's default name or folder, it is what that dialog
// offers.
TEST_F(FileSelector, TheLastAnswerCanBeOfferedAgain) {
  presenter->answer = "/tmp/work";
  char* folder = ShowFileSelector("Folder", nullptr, nullptr, nullptr, nullptr, 0, nullptr);
  ASSERT_NE(folder, nullptr);
  presenter->answer = "/tmp/work/rules.nlk";
  char* chosen = ShowFileSelector(folder, folder, "rules.nlk", nullptr, nullptr, 0, nullptr);
  EXPECT_EQ(presenter->title, "/tmp/work");
  EXPECT_EQ(presenter->directory, "/tmp/work");
  EXPECT_EQ(presenter->file, "rules.nlk");
  ASSERT_NE(chosen, nullptr);
  presenter->answer = "/tmp/work/saved.nlk";
  EXPECT_STREQ(ShowFileSelector("Save", nullptr, chosen, nullptr, chosen, kvFILE_SAVE, nullptr), "/tmp/work/saved.nlk");
  EXPECT_EQ(presenter->file, "/tmp/work/rules.nlk");
  EXPECT_EQ(presenter->filter, std::string("Files (/tmp/work/rules.nlk)\0/tmp/work/rules.nlk\0\0", 49));
}

}  // namespace
