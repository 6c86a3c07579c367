// Push buttons, check boxes and messages, and what every item shares:
// sizes from the caption, commands from clicks and from code, the event
// hooks around the command function, labels, colours, centring and the
// dispatch of command events.
#include <cstring>
#include <string>
#include <vector>

#include "kvbutton.h"
#include "kvcolour.h"
#include "kvlibdata.h"
#include "kvlistbox.h"
#include "kvpaneltest.h"
#include "kvslider.h"
#include "kvtext.h"

namespace {

using Buttons = PanelTest;

// The system font of the window system: 8 pixels a character, 16 high.
constexpr int kChar = 8;
constexpr int kLine = 16;

TEST_F(Buttons, NegativeSizesComeFromTheCaption) {
  struct Case {
    const char* what;
    kvItem* item;
    std::vector<int> size;
  } cases[] = {
      {"button", new kvButton(panel, nullptr, "OK"), {3 * kChar + 2 * kChar, kLine * 3 / 2}},
      {"check box", new kvCheckBox(panel, nullptr, "Trusted"), {20 + 7 * kChar, kLine}},
      {"message", new kvMessage(panel, "Hello"), {kChar + 5 * kChar, kLine}},
      {"given width", new kvButton(panel, nullptr, "OK", -1, -1, 70, -1), {70, kLine * 3 / 2}},
      {"zero", new kvCheckBox(panel, nullptr, "Zero", -1, -1, 0, 0), {0, 0}},
  };
  for (const Case& c : cases) {
    std::vector<int> placement = Placement(c.item);
    EXPECT_EQ(std::vector<int>(placement.begin() + 2, placement.end()), c.size) << c.what;
  }
  // The message is placed at the cursor like the others.
  EXPECT_EQ(Placement(cases[2].item)[0], Placement(cases[1].item)[0] + Placement(cases[1].item)[2] + 8);
}

TEST_F(Buttons, AClickIsAButtonCommandAndOtherNotificationsAreLeftAlone) {
  auto* button = new kvButton(panel, NoteCommand, "Run");
  Run("click \"Run\"\n");
  EXPECT_EQ(TakeCommands(), std::vector<std::string>{"10001:0:(null)"});
  EXPECT_EQ(button->HandleItemCommand(BN_DOUBLECLICKED, button->controlId), 0);
  EXPECT_TRUE(TakeCommands().empty());
  EXPECT_EQ(button->GetLabelPosition(), kvHORIZONTAL);
}

TEST_F(Buttons, ACheckBoxTogglesBeforeItsCommandAndCommandSetsTheState) {
  std::vector<int> seen;
  static std::vector<int>* states;
  states = &seen;
  auto* box = new kvCheckBox(panel, [](kvGenericWindow* item, kvCommandEvent* event) {
    states->push_back(event->Checked());
    states->push_back(static_cast<kvCheckBox*>(item)->GetValue());
  }, "Trusted");
  EXPECT_EQ(box->GetValue(), 0);
  Run("click \"Trusted\"\nclick \"Trusted\"\n");
  EXPECT_EQ(seen, (std::vector<int>{1, 1, 0, 0}));

  seen.clear();
  kvCommandEvent event(kvEVENT_CHECKBOX_COMMAND);
  event.commandInt = 1;
  box->Command(&event);
  EXPECT_EQ(seen, (std::vector<int>{1, 1}));  // checked before the function ran
  box->SetValue(0);
  EXPECT_EQ(box->GetValue(), 0);
}

int16_t ConsumeBefore(kvEvent*, int16_t) {
  NotedCommands().push_back("before");
  return 7;
}
int16_t PassBefore(kvEvent*, int16_t) {
  NotedCommands().push_back("before");
  return 0;
}
int16_t After(kvEvent*, int16_t) {
  NotedCommands().push_back("after");
  return 3;
}

TEST_F(Buttons, TheHooksRunAroundTheCommandFunction) {
  auto* button = new kvButton(panel, NoteCommand, "Go");
  auto* bare = new kvButton(panel, nullptr, "Bare");
  kvCommandEvent event(kvEVENT_BUTTON_COMMAND);

  AddEventHook(PassBefore, true, false, true);
  AddEventHook(After, false, false, true);
  EXPECT_EQ(button->ProcessCommand(&event), 3);
  EXPECT_EQ(TakeCommands(), (std::vector<std::string>{"before", "10001:0:(null)", "after"}));
  // Without a command function the hooks still see the event.
  EXPECT_EQ(bare->Command(&event), 3);
  EXPECT_EQ(TakeCommands(), (std::vector<std::string>{"before", "after"}));

  // A hook before that consumes the command stops it: no function, no hooks
  // after.
  RemoveEventHook(PassBefore, true);
  AddEventHook(ConsumeBefore, true, true, true);
  EXPECT_EQ(button->ProcessCommand(&event), 1);
  EXPECT_EQ(TakeCommands(), std::vector<std::string>{"before"});
}

TEST_F(Buttons, LabelsCaptionsAndBitmaps) {
  auto* button = new kvButton(panel, nullptr, "Start");
  auto* box = new kvCheckBox(panel, nullptr, "Trusted");
  auto* message = new kvMessage(panel, "Note");

  // The check box hands out a copy of its own; the button the scratch
  // buffer, which the next user overwrites.
  char* copy = box->GetLabel();
  char* shared = button->GetLabel();
  EXPECT_EQ(shared, ScratchBuffer());
  message->GetLabel();
  EXPECT_STREQ(copy, "Trusted");
  EXPECT_STREQ(shared, "Note");
  delete[] copy;
  // The search by label frees the copies it is handed.
  EXPECT_EQ(FindWindowByLabel(frame, "trust"), box);
  EXPECT_EQ(FindWindowByLabel(frame, "Absent"), nullptr);

  button->SetLabel("Stop");
  box->SetLabel("Sure");
  copy = box->GetLabel();
  EXPECT_STREQ(button->GetLabel(), "Stop");
  EXPECT_STREQ(copy, "Sure");
  delete[] copy;

  // A message takes the size of its new text plus 10 and keeps its corner.
  std::vector<int> before = Placement(message);
  message->SetLabel("A longer note");
  EXPECT_EQ(Placement(message), (std::vector<int>{before[0], before[1], 10 + 13 * kChar, kLine}));
  EXPECT_EQ(message->controlId, 0);  // takes no commands

  EXPECT_STREQ(kvButton(panel, nullptr, static_cast<kvBitmap*>(nullptr)).GetLabel(), "not implemented");
  copy = kvCheckBox(panel, nullptr, static_cast<kvBitmap*>(nullptr)).GetLabel();
  EXPECT_STREQ(copy, "toggle");
  delete[] copy;
}

TEST_F(Buttons, ItemsKeepThePanelsColoursAndFonts) {
  kvColour red(255, 0, 0);
  kvColour blue(0, 0, 255);
  auto* font = new kvFont(10, 0, 0, 0, 0);
  panel->SetColour1(&red);  // the Windows panel offers no way to set them
  EXPECT_EQ(panel->GetColour1(), nullptr);
  panel->kvGenericPanel::SetColour1(&red);
  panel->SetButtonFont(font);
  auto* button = new kvButton(panel, nullptr, "Go");
  EXPECT_EQ(button->GetColour1(), &red);
  EXPECT_EQ(button->GetButtonFont(), font);
  button->SetColour1(&blue);
  EXPECT_EQ(button->GetColour1(), &red);
  // The control draws with the button font.
  EXPECT_NE(SendMessage(button->controlHandle, WM_GETFONT, 0, 0), 0);
}

TEST_F(Buttons, CentringPlacesAnItemInThePanelsClientArea) {
  panel->SetSize(0, 0, 300, 200);
  auto* button = new kvButton(panel, nullptr, "Wide", 5, 5, 100, 20);
  button->Centre(1);
  EXPECT_EQ(Placement(button), (std::vector<int>{100, 5, 100, 20}));
  button->Centre(3);
  EXPECT_EQ(Placement(button), (std::vector<int>{100, 90, 100, 20}));
  button->SetClientSize(50, 10);  // keeps the corner
  EXPECT_EQ(Placement(button), (std::vector<int>{100, 90, 50, 10}));
  // Show acts on the control alone.
  button->Show(false);
  EXPECT_FALSE(IsWindowVisible(button->controlHandle));
}

TEST_F(Buttons, CentringAnItemOfSeveralWindowsKeepsTheirSizes) {
  // A label above its control and wider than it.
  panel->SetSize(0, 0, 400, 300);
  panel->SetLabelPosition(kvVERTICAL);
  const char* wide = "A label wider than the control below";
  const char* strings[] = {"one", "two"};
  struct Case {
    const char* what;
    kvItem* item;
  } cases[] = {
      {"text", new kvText(panel, nullptr, wide, nullptr, 5, 5, 100, -1)},
      {"multi-line text", new kvMultiText(panel, nullptr, wide, nullptr, 5, 5, 100, 60)},
      {"list box", new kvListBox(panel, nullptr, wide, kvLB_SINGLE, 5, 5, 100, 80, 2, strings)},
      {"slider", new kvSlider(panel, nullptr, wide, 3, 0, 10, 150, 5, 5)},
  };
  for (const Case& c : cases) {
    std::vector<int> before = Placement(c.item), control = ChildRect(c.item->controlHandle);
    c.item->Centre(3);
    int x = (400 - before[2]) / 2, y = (300 - before[3]) / 2;
    EXPECT_EQ(Placement(c.item), (std::vector<int>{x, y, before[2], before[3]})) << c.what;
    EXPECT_EQ(ChildRect(c.item->controlHandle),
              (std::vector<int>{control[0] - before[0] + x, control[1] - before[1] + y, control[2], control[3]}))
        << c.what;
    delete c.item;
  }
}

TEST_F(Buttons, ADefaultButtonWithoutAPanelAndDispatchedEvents) {
  kvButton loose;
  loose.SetDefault();  // no parent: nothing happens
  auto* button = new kvButton(panel, NoteCommand, "Go");
  kvCommandEvent event(kvEVENT_BUTTON_COMMAND);
  event.eventObject = button;
  EXPECT_EQ(DispatchCommandEvent(&event), 0);
  EXPECT_EQ(TakeCommands(), std::vector<std::string>{"10001:0:(null)"});
  kvMouseEvent mouse(kvEVENT_LEFT_DOWN);
  mouse.eventObject = button;
  DispatchCommandEvent(&mouse);  // not a command: nothing
  EXPECT_TRUE(TakeCommands().empty());
}

TEST_F(Buttons, ACommandFunctionMayDeleteItsOwnButton) {
  static kvPanel* owner;
  owner = panel;
  new kvButton(panel, [](kvGenericWindow* item, kvCommandEvent*) { delete item; }, "Gone");
  Run("click \"Gone\"\n");
  EXPECT_EQ(owner->GetChildren()->Number(), 0);
}

// A hook before processing may delete the item it sees (or the item's
// panel): the command function is not called, and the hooks after
// processing still run.
int16_t DeleteBefore(kvEvent* event, int16_t) {
  NotedCommands().push_back("before");
  delete event->eventObject;
  return 0;
}

TEST_F(Buttons, AHookBeforeMayDeleteTheItemItSees) {
  AddEventHook(DeleteBefore, true, false, true);
  AddEventHook(After, false, false, true);
  new kvButton(panel, NoteCommand, "Gone");
  Run("click \"Gone\"\n");
  EXPECT_EQ(TakeCommands(), (std::vector<std::string>{"before", "after"}));
  EXPECT_EQ(panel->GetChildren()->Number(), 0);

  // The same through a list box, whose command reads the item afterwards.
  const char* texts[] = {"one", "two"};
  auto* list = new kvListBox(panel, NoteCommand, nullptr, kvLB_SINGLE, 0, 0, 100, 80, 2, texts);
  kvCommandEvent event(kvEVENT_LISTBOX_COMMAND);
  event.eventObject = list;
  event.commandInt = 1;
  event.extraLong = 1;
  EXPECT_EQ(list->Command(&event), 3);
  EXPECT_EQ(TakeCommands(), (std::vector<std::string>{"before", "after"}));
  EXPECT_EQ(panel->GetChildren()->Number(), 0);
  RemoveEventHook(DeleteBefore, true);
  RemoveEventHook(After, false);
}

}  // namespace
