// Radio boxes: rows and columns of buttons in the frame, bitmap buttons,
// the selection by code and by clicks that reach the radio box through its
// further control ids, and a radio box without buttons.
#include <string>
#include <vector>

#include "kvgdi.h"
#include "kvpaneltest.h"
#include "kvradiobox.h"

namespace {

constexpr int kChar = 8;
constexpr int kLine = 16;

class RadioBoxes : public PanelTest {
 protected:
  std::vector<std::vector<int>> ButtonCorners(kvRadioBox* box) {
    std::vector<std::vector<int>> corners;
    for (int i = 0; i < box->count; i++) {
      std::vector<int> r = ChildRect(box->buttons[i]);
      corners.push_back({r[0], r[1]});
    }
    return corners;
  }
  std::vector<int> Checks(kvRadioBox* box) {
    std::vector<int> checks;
    for (int i = 0; i < box->count; i++)
      checks.push_back(static_cast<int>(SendMessage(box->buttons[i], BM_GETCHECK, 0, 0)));
    return checks;
  }
  const char* five[5] = {"one", "two", "three", "four", "five"};
};

TEST_F(RadioBoxes, ButtonsStandInRowsOrInColumns) {
  // Cells are as wide as the widest caption with its 20 pixels of box, and
  // a character; the buttons start a character in and a line and a half
  // down.
  const int cell = 20 + 5 * kChar + kChar, row = kLine * 3 / 2;
  auto* rows = new kvRadioBox(panel, nullptr, "Count", 10, 10, -1, -1, 5, five, 2);
  EXPECT_EQ(ButtonCorners(rows), (std::vector<std::vector<int>>{
                                     {18, 34}, {18 + cell, 34}, {18, 34 + row}, {18 + cell, 34 + row}, {18, 34 + 2 * row}}));
  EXPECT_EQ(ChildRect(rows->controlHandle), (std::vector<int>{10, 10, 2 * cell + kChar, kLine / 2 + 3 * row + 3 * kLine / 2}));

  panel->SetLabelPosition(kvVERTICAL);
  auto* columns = new kvRadioBox(panel, nullptr, "Count", 10, 200, -1, -1, 5, five, 2);
  EXPECT_EQ(ButtonCorners(columns), (std::vector<std::vector<int>>{
                                        {18, 224}, {18, 224 + row}, {18 + cell, 224}, {18 + cell, 224 + row}, {18 + 2 * cell, 224}}));
  EXPECT_EQ(ChildRect(columns->controlHandle), (std::vector<int>{10, 200, 3 * cell + kChar, kLine / 2 + 2 * row + 3 * kLine / 2}));
  // Every button in one row when buttons per line is 0.
  panel->SetLabelPosition(kvHORIZONTAL);
  auto* line = new kvRadioBox(panel, nullptr, nullptr, 0, 320, -1, -1, 3, five);
  EXPECT_EQ(ButtonCorners(line)[2][1], ButtonCorners(line)[0][1]);
  EXPECT_EQ(Placement(line), (std::vector<int>{0, 320, 3 * cell + kChar, kLine / 2 + row + 3 * kLine / 2}));
  // A count that does not fit the 16-bit field as anything but 0 is 0.
  auto* wide = new kvRadioBox(panel, nullptr, nullptr, 0, 320, -1, -1, 3, five, 65536);
  EXPECT_EQ(wide->buttonsPerLine, 3);
  EXPECT_EQ(Placement(wide), Placement(line));
}

TEST_F(RadioBoxes, BitmapButtonsAreToggleCaptionsOfTheBitmapsSize) {
  kvBitmap* bitmaps[] = {new kvBitmap(30, 20, 1), new kvBitmap(30, 20, 1)};
  auto* box = new kvRadioBox(panel, nullptr, "Pictures", 0, 0, -1, -1, 2, bitmaps, 1);
  EXPECT_STREQ(box->GetString(0), "Toggle0");
  EXPECT_STREQ(box->GetString(1), "Toggle1");
  EXPECT_EQ(ChildRect(box->buttons[0]), (std::vector<int>{8, 24, 30, 20}));
  EXPECT_EQ(ChildRect(box->buttons[1]), (std::vector<int>{8, 24 + 20 + kLine / 2, 30, 20}));  // half a line more
  // A new caption sizes the button from its text again.
  box->SetButtonLabel(1, "Map");
  box->SetSize(-1, -1, -1, -1);
  EXPECT_EQ(ChildRect(box->buttons[1])[2], 20 + 3 * kChar);
  char* label = box->GetButtonLabel(1);
  EXPECT_STREQ(label, "Map");
  delete[] label;
  EXPECT_EQ(box->GetButtonLabel(2), nullptr);
  delete bitmaps[0];
  delete bitmaps[1];
}

TEST_F(RadioBoxes, TheSelectionByCodeAndByClicks) {
  auto* box = new kvRadioBox(panel, NoteCommand, "Kind", -1, -1, -1, -1, 3, five);
  EXPECT_EQ(box->GetSelection(), 0);
  EXPECT_EQ(Checks(box), (std::vector<int>{1, 0, 0}));
  box->SetSelection(7);
  box->SetSelection(-1);
  EXPECT_EQ(Checks(box), (std::vector<int>{1, 0, 0}));
  box->SetSelection(2);
  EXPECT_EQ(Checks(box), (std::vector<int>{0, 0, 1}));
  EXPECT_STREQ(box->GetStringSelection(), "three");
  EXPECT_TRUE(TakeCommands().empty());  // no command from code

  // The buttons' ids are the radio box's; the frame's id is not kept.
  EXPECT_EQ(box->controlId, 0);
  int16_t second = static_cast<int16_t>(GetWindowWord(box->buttons[1], GWW_ID));
  EXPECT_EQ(FindItemById(panel, second), box);
  Run("click \"two\"\n");
  EXPECT_EQ(TakeCommands(), std::vector<std::string>{"10011:1:(null)"});
  EXPECT_EQ(Checks(box), (std::vector<int>{0, 1, 0}));
  // A click of an id the radio box does not hold keeps the selection.
  EXPECT_EQ(box->HandleItemCommand(BN_CLICKED, 9999), 1);
  EXPECT_EQ(TakeCommands(), std::vector<std::string>{"10011:1:(null)"});
  EXPECT_EQ(box->HandleItemCommand(BN_DOUBLECLICKED, second), 0);

  kvCommandEvent event(kvEVENT_RADIOBOX_COMMAND);
  event.commandInt = 0;
  box->Command(&event);
  EXPECT_EQ(Checks(box), (std::vector<int>{1, 0, 0}));
  EXPECT_EQ(TakeCommands(), std::vector<std::string>{"10011:0:(null)"});
}

TEST_F(RadioBoxes, StringsLabelsEnablingAndShowing) {
  auto* box = new kvRadioBox(panel, nullptr, "Kind", -1, -1, -1, -1, 3, five);
  EXPECT_EQ(box->FindString("two"), 1);
  EXPECT_EQ(box->FindString("TWO"), -1);  // exactly
  EXPECT_EQ(box->SetStringSelection("three"), 1);
  EXPECT_EQ(box->GetSelection(), 2);
  EXPECT_EQ(box->SetStringSelection("six"), 0);
  EXPECT_STREQ(box->GetString(3), "");
  EXPECT_EQ(box->Number(), 3);
  EXPECT_EQ(box->GetLabel(), nullptr);  // the frame shows the label; there is no label window
  char frame[16] = {0};
  GetWindowText(box->controlHandle, frame, sizeof frame);
  EXPECT_STREQ(frame, "Kind");

  box->Enable(1, false);
  EXPECT_FALSE(IsWindowEnabled(box->buttons[1]));
  box->Enable(-1, false);
  EXPECT_FALSE(IsWindowEnabled(box->controlHandle));
  box->Enable(5, true);  // out of range: nothing
  box->Show(0, false);
  EXPECT_FALSE(IsWindowVisible(box->buttons[0]));
  box->Show(-1, true);
  EXPECT_TRUE(IsWindowVisible(box->buttons[0]));
  box->Show(false);
  EXPECT_FALSE(IsWindowVisible(box->buttons[2]));
  EXPECT_FALSE(IsWindowVisible(box->controlHandle));

  box->SetFocus();
  EXPECT_EQ(GetFocus(), box->buttons[0]);
  HWND button = box->buttons[1];
  delete box;
  EXPECT_FALSE(IsWindow(button));
}

// A caption or selection that an item handed back in the scratch buffer is
// found, although the captions are read into that buffer as they are
// compared.
TEST_F(RadioBoxes, ATextHandedBackInTheScratchBufferIsFound) {
  auto* box = new kvRadioBox(panel, nullptr, "Kind", -1, -1, -1, -1, 3, five);
  EXPECT_EQ(box->FindString(box->GetString(2)), 2);
  box->SetSelection(1);
  EXPECT_EQ(box->SetStringSelection(box->GetStringSelection()), 1);
  EXPECT_EQ(box->GetSelection(), 1);
  auto* other = new kvRadioBox(panel, nullptr, "Other", -1, -1, -1, -1, 3, five);
  other->SetSelection(2);
  EXPECT_EQ(box->SetStringSelection(other->GetStringSelection()), 1);
  EXPECT_EQ(box->GetSelection(), 2);
}

TEST_F(RadioBoxes, ARadioBoxWithoutButtonsIsRefused) {
  auto* before = new kvRadioBox(panel, nullptr, "One", -1, -1, -1, -1, 1, five);
  kvRadioBox empty(panel, nullptr, "None", -1, -1, -1, -1, 0, five);
  kvRadioBox none(panel, nullptr, "Null", -1, -1, -1, -1, 3, static_cast<const char* const*>(nullptr));
  for (kvRadioBox* refused : {&empty, &none}) {
    EXPECT_EQ(refused->controlHandle, 0);
    EXPECT_EQ(refused->Number(), 0);
    EXPECT_EQ(refused->GetParent(), nullptr);
    refused->SetSelection(0);
    refused->SetSize(-1, -1, -1, -1);
    EXPECT_EQ(refused->FindString("one"), -1);
  }
  EXPECT_EQ(panel->GetChildren()->Number(), 1);
  // The panel's layout goes on after the one before.
  auto* after = new kvRadioBox(panel, nullptr, "Two", -1, -1, -1, -1, 1, five);
  EXPECT_EQ(Placement(after)[0], Placement(before)[0] + Placement(before)[2] + 8);
}

// Hiding the focused button gives the focus to the panel, whose handler may
// delete the radio box while the rest of it is being hidden.
TEST_F(RadioBoxes, ARadioBoxDeletedWhileItIsHiddenIsTouchedNoFurther) {
  auto* own = new DeletingPanel<kvRadioBox>(panel, 0, 0, 300, 200);
  auto* box = new kvRadioBox(own, nullptr, "Pick", 10, 10, -1, -1, 5, five);
  box->SetFocus();
  own->victim = box;
  box->Show(false);
  EXPECT_EQ(own->victim, nullptr);
  EXPECT_EQ(own->GetChildren()->Number(), 0);
}

}  // namespace
