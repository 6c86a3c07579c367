// Prompts: the text prompt with OK, Cancel and the close box, the choice
// prompts by selection and by double click, the shared answer record, the
// library's message dialog (through ShowMessageBox with style bit 512), the
// message lines and the placing of prompts, and the top frame going while a
// prompt is shown.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kvbutton.h"
#include "kvlistbox.h"
#include "kvmsgbox.h"
#include "kvpaneltest.h"
#include "kvprompt.h"
#include "kvtext.h"

namespace {

// Looks at the prompt when one of its buttons is pressed, before the
// button acts.
std::function<void(kvPromptDialog*, kvButton*)>& Inspect() {
  static std::function<void(kvPromptDialog*, kvButton*)> inspect;
  return inspect;
}

int16_t InspectPrompt(kvEvent* event, int16_t) {
  auto* button = dynamic_cast<kvButton*>(event->eventObject);
  auto* prompt = button ? dynamic_cast<kvPromptDialog*>(button->GetParent()) : nullptr;
  if (prompt && Inspect()) Inspect()(prompt, button);
  return 0;
}

class Prompts : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    AddEventHook(InspectPrompt, true, false, true);
  }
  void TearDown() override {
    Inspect() = nullptr;
    PanelTest::TearDown();
  }
  void Script(const std::string& script) { ASSERT_TRUE(w16::LoadScript(script)); }
  // The captions of the prompt's buttons, the default one marked with *.
  static std::vector<std::string> Buttons(kvPromptDialog* prompt) {
    std::vector<std::string> captions;
    for (kvNode* node = prompt->GetChildren()->Head(); node; node = node->Successor()) {
      auto* button = dynamic_cast<kvButton*>(static_cast<kvGenericWindow*>(node->Payload()));
      if (!button) continue;
      std::string caption = button->GetLabel();
      if (prompt->GetDefaultItem() == button) caption += "*";
      captions.push_back(caption);
    }
    return captions;
  }
  static std::vector<kvMessage*> Lines(kvPromptDialog* prompt) {
    std::vector<kvMessage*> lines;
    for (kvNode* node = prompt->GetChildren()->Head(); node; node = node->Successor())
      if (auto* line = dynamic_cast<kvMessage*>(static_cast<kvGenericWindow*>(node->Payload()))) lines.push_back(line);
    return lines;
  }
};

TEST_F(Prompts, TextPromptOkCancelAndTheCloseBox) {
  Script("type \"hello\"\nclick \"OK\"\n");
  char* answer = PromptForText("Fact to assert:", "Assert", "", nullptr);
  ASSERT_NE(answer, nullptr);
  EXPECT_STREQ(answer, "hello");
  EXPECT_EQ(kvPromptAnswers().code, kvANSWER_OK);

  // Return presses OK, the default button; the default text is there.
  Script("key Return\n");
  EXPECT_STREQ(PromptForText("Run limit:", "Run", "100", nullptr), "100");

  // Cancel and the close box answer null and leave the last text alone.
  Script("type \"lost\"\nclick \"Cancel\"\n");
  EXPECT_EQ(PromptForText("Fact:", "Assert", "", nullptr), nullptr);
  EXPECT_EQ(kvPromptAnswers().code, kvANSWER_CANCEL);
  Script("close \"Assert\"\n");
  EXPECT_EQ(PromptForText("Fact:", "Assert", "", nullptr), nullptr);
  EXPECT_STREQ(kvPromptAnswers().text, "100");
  EXPECT_EQ(kvModalStack().Number(), 0);
}

TEST_F(Prompts, MessageLinesStandOneAboveTheOtherCentredWhenAsked) {
  std::vector<std::vector<int>> seen;
  int clientWidth = 0;
  Inspect() = [&](kvPromptDialog* prompt, kvButton*) {
    int height = 0;
    prompt->GetClientSize(&clientWidth, &height);
    for (kvMessage* line : Lines(prompt)) seen.push_back(Placement(line));
    EXPECT_NE(prompt->textItem, nullptr);
  };
  Script("click \"OK\"\n");
  PromptForText("First line\nsecond", "Two lines", "", nullptr, -1, -1, true);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0][0], (clientWidth - seen[0][2]) / 2);
  EXPECT_EQ(seen[1][0], (clientWidth - seen[1][2]) / 2);
  EXPECT_EQ(seen[1][1], seen[0][1] + seen[0][3] + 8);

  seen.clear();
  Script("click \"OK\"\n");
  PromptForText("First line\nsecond\n", "Not centred", "", nullptr, -1, -1, false);
  ASSERT_EQ(seen.size(), 3u);  // a last, empty line
  EXPECT_EQ(seen[0][0], 8);
  EXPECT_EQ(seen[1][0], 8);
  seen.clear();
  Script("click \"OK\"\n");
  PromptForText("", "No lines", "", nullptr);
  EXPECT_TRUE(seen.empty());
}

TEST_F(Prompts, APromptIsCentredOnAxesWithoutACoordinate) {
  int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
  std::vector<int> placed;
  Inspect() = [&](kvPromptDialog* prompt, kvButton*) { placed = Placement(prompt); };
  Script("click \"OK\"\n");
  PromptForText("Where?", "Placed", "", nullptr, 100, 100);
  ASSERT_EQ(placed.size(), 4u);
  EXPECT_EQ(placed[0], (screenWidth - placed[2]) / 2);  // the text prompt is always centred across
  EXPECT_EQ(placed[1], 100);
  Script("click \"OK\"\n");
  const char* strings[] = {"a", "b"};
  PromptForChoice("Where?", "Placed", 2, strings, nullptr, 100, -1);
  EXPECT_EQ(placed[0], 100);
  EXPECT_EQ(placed[1], (screenHeight - placed[3]) / 2);
  Script("click \"OK\"\n");
  PromptForChoice("Where?", "Placed", 2, strings, nullptr, -1, -1);
  EXPECT_EQ(placed[0], (screenWidth - placed[2]) / 2);
  EXPECT_EQ(placed[1], (screenHeight - placed[3]) / 2);
}

TEST_F(Prompts, ChoicePromptsBySelectionAndByDoubleClick) {
  const char* rules[] = {"greet", "count", "stop"};
  kvListBox* list = nullptr;
  Inspect() = [&](kvPromptDialog* prompt, kvButton*) { list = prompt->listBox; };
  // The list's rows are a line high; the list is the prompt's first list
  // box.
  Script("click class:LISTBOX 20 24\nclick \"OK\"\n");
  EXPECT_STREQ(PromptForChoice("Rule:", "Choose", 3, rules, nullptr), "count");
  ASSERT_NE(list, nullptr);
  Script("dblclick class:LISTBOX 20 40\n");
  EXPECT_STREQ(PromptForChoice("Rule:", "Choose", 3, rules, nullptr), "stop");
  EXPECT_EQ(kvPromptAnswers().index, 2);
  Script("click class:LISTBOX 20 8\nclick \"Cancel\"\n");
  EXPECT_EQ(PromptForChoice("Rule:", "Choose", 3, rules, nullptr), nullptr);
  EXPECT_STREQ(kvPromptAnswers().string, "stop");  // the record keeps the last OK

  Script("click class:LISTBOX 20 8\nclick \"OK\"\n");
  EXPECT_EQ(PromptForChoiceIndex("Rule:", "Choose", 3, rules, nullptr), 0);
  Script("click class:LISTBOX 20 24\nclick \"Cancel\"\n");
  EXPECT_EQ(PromptForChoiceIndex("Rule:", "Choose", 3, rules, nullptr), -1);
  EXPECT_EQ(kvPromptAnswers().index, 0);  // the record keeps the last OK

  int values[] = {10, 20, 30};
  void* data[] = {&values[0], &values[1], &values[2]};
  Script("click class:LISTBOX 20 40\nclick \"OK\"\n");
  EXPECT_EQ(PromptForChoiceData("Rule:", "Choose", 3, rules, data, nullptr), &values[2]);
  Script("click class:LISTBOX 20 8\nclose \"Choose\"\n");
  EXPECT_EQ(PromptForChoiceData("Rule:", "Choose", 3, rules, data, nullptr), nullptr);
  EXPECT_EQ(kvPromptAnswers().clientData, &values[2]);
  // Made empty and then filled, the list has nothing selected: OK answers
  // null.
  Script("click \"OK\"\n");
  EXPECT_EQ(PromptForChoiceData("Rule:", "Choose", 3, rules, data, nullptr), nullptr);
  EXPECT_EQ(kvPromptAnswers().code, kvANSWER_OK);
  EXPECT_EQ(kvPromptAnswers().string, nullptr);
  EXPECT_EQ(kvPromptAnswers().index, -1);
  Script("click \"OK\"\n");
  EXPECT_EQ(PromptForChoice("Nothing to choose", "Choose", 0, nullptr, nullptr), nullptr);
}

// The list of a choice prompt has the focus when the prompt opens, so the
// keys choose without a Tab first; a letter goes to the entry it begins.
TEST_F(Prompts, TheKeysOfAChoicePromptReachItsList) {
  const char* rules[] = {"greet", "count", "stop"};
  Script("key End\nkey Up\nkey Return\n");
  EXPECT_STREQ(PromptForChoice("Rule:", "Choose", 3, rules, nullptr), "count");
  Script("key Home\nclick \"OK\"\n");
  EXPECT_EQ(PromptForChoiceIndex("Rule:", "Choose", 3, rules, nullptr), 0);
  Script("type \"s\"\nkey Return\n");
  EXPECT_STREQ(PromptForChoice("Rule:", "Choose", 3, rules, nullptr), "stop");
}

TEST_F(Prompts, TheLibrarysMessageDialog) {
  struct Case {
    int32_t style;
    const char* press;
    std::vector<std::string> buttons;
    int answer;
  } cases[] = {
      {512 + 2 + 4, "Yes", {"Yes*", "No", "Cancel"}, 8},
      {512 + 2 + 4, "No", {"Yes*", "No", "Cancel"}, 16},
      {512 + 2 + 4, "Cancel", {"Yes*", "No", "Cancel"}, 4},
      {512 + 1, "OK", {"OK*"}, 1},
      {512 + 1 + 4, "OK", {"OK*", "Cancel"}, 1},
      {512 + 3, "Yes", {"Yes", "No", "OK*"}, 8},
  };
  for (const Case& c : cases) {
    std::vector<std::string> buttons;
    Inspect() = [&](kvPromptDialog* prompt, kvButton*) { buttons = Buttons(prompt); };
    Script(std::string("click \"") + c.press + "\"\n");
    EXPECT_EQ(ShowMessageBox("Really?", "Question", c.style, nullptr, -1, -1), c.answer) << c.style;
    EXPECT_EQ(buttons, c.buttons) << c.style;
  }

  // One OK button is centred, and so are the lines.
  std::vector<int> ok, line;
  int clientWidth = 0;
  Inspect() = [&](kvPromptDialog* prompt, kvButton* button) {
    int height = 0;
    prompt->GetClientSize(&clientWidth, &height);
    ok = Placement(button);
    line = Placement(Lines(prompt).at(0));
  };
  Script("key Return\n");
  EXPECT_EQ(ShowMessageBox("About this program", "About", 513, nullptr, -1, -1), 1);
  EXPECT_EQ(ok[0], (clientWidth - ok[2]) / 2);
  EXPECT_EQ(line[0], (clientWidth - line[2]) / 2);

  // Without buttons only the close box ends it, with Cancel.
  Script("close \"Nothing\"\n");
  EXPECT_EQ(ShowLibraryMessageBox("No buttons", "Nothing", 512, nullptr), 4);
}

TEST_F(Prompts, AQuitWhileAPromptIsShownStillEndsTheProgram) {
  app->topFrame = frame;
  static NotingFrame** top;
  top = &frame;
  auto* goAway = new kvButton(panel, [](kvGenericWindow*, kvCommandEvent*) {
    delete *top;
    *top = nullptr;
  }, "Go away");
  // The frame is disabled under the prompt; its command comes as a posted
  // message (as from a timer or a DDE callback), which the prompt's loop
  // dispatches. The top frame goes, and the quit ends the prompt.
  PostMessage(PanelHandle(), WM_COMMAND, static_cast<WPARAM>(goAway->controlId),
              MAKELPARAM(goAway->controlHandle, BN_CLICKED));
  panel = nullptr;
  EXPECT_EQ(PromptForText("Waiting", "Prompt", "", nullptr), nullptr);
  EXPECT_EQ(frame, nullptr);
  EXPECT_EQ(kvModalStack().Number(), 0);
  // The quit stays for the main loop, with its exit code.
  MSG quit{};
  ASSERT_TRUE(PeekMessage(&quit, 0, WM_QUIT, WM_QUIT, PM_NOREMOVE));
  EXPECT_EQ(quit.wParam, 0);
  EXPECT_EQ(app->RunMessageLoop(), 0);
}

TEST_F(Prompts, APromptOwnedByAFrameThatGoesGoesWithIt) {
  static NotingFrame** owner;
  owner = &frame;
  auto* goAway = new kvButton(panel, [](kvGenericWindow*, kvCommandEvent*) {
    delete *owner;
    *owner = nullptr;
  }, "Go away");
  PostMessage(PanelHandle(), WM_COMMAND, static_cast<WPARAM>(goAway->controlId),
              MAKELPARAM(goAway->controlHandle, BN_CLICKED));
  panel = nullptr;
  EXPECT_EQ(PromptForText("Waiting", "Prompt", "", frame), nullptr);
  EXPECT_EQ(frame, nullptr);
  EXPECT_EQ(kvModalStack().Number(), 0);
}

// A frame that deletes itself when it loses the activation, once armed.
class DeactivationDeletingFrame : public NotingFrame {
 public:
  explicit DeactivationDeletingFrame(bool* gone) : NotingFrame(nullptr, "Owner", 50, 50, 300, 200) { deleted = gone; }
  void OnActivated(bool active) override {
    if (armed && !active) {
      delete this;
      return;
    }
    NotingFrame::OnActivated(active);
  }
  bool armed = false;
};

// The text of a prompt taking the focus deactivates the prompt's owner,
// whose handler may delete it and the prompt with it: the prompt is then
// cancelled.
TEST_F(Prompts, APromptWhoseOwnerGoesWhileThePromptIsMadeIsCancelled) {
  bool gone = false;
  auto* owner = new DeactivationDeletingFrame(&gone);
  owner->Show(true);
  ASSERT_EQ(GetActiveWindow(), owner->Handle());
  owner->armed = true;
  EXPECT_EQ(PromptForText("Name:", "Ask", "x", owner), nullptr);
  EXPECT_TRUE(gone);
  EXPECT_EQ(kvPromptAnswers().code, kvANSWER_CANCEL);
  EXPECT_EQ(kvModalStack().Number(), 0);
}

// A handler may delete the prompt's entry field or list before OK acts: OK
// then answers an empty text, or no selection.
TEST_F(Prompts, OkAfterAHandlerDeletedTheFieldOrTheList) {
  Inspect() = [](kvPromptDialog* prompt, kvButton*) {
    delete prompt->textItem;
    delete prompt->listBox;
  };
  Script("type \"typed\"\nclick \"OK\"\n");
  EXPECT_STREQ(PromptForText("Name:", "Ask", "old", nullptr), "");
  const char* rules[] = {"greet", "count"};
  Script("click class:LISTBOX 20 8\nclick \"OK\"\n");
  EXPECT_EQ(PromptForChoiceIndex("Rule:", "Choose", 2, rules, nullptr), -1);
  EXPECT_EQ(kvPromptAnswers().code, kvANSWER_OK);
  EXPECT_EQ(kvPromptAnswers().string, nullptr);
}

}  // namespace
