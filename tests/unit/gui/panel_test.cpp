// Panels: placing items from left to right and in rows, Fit, spacings and
// margins, the layout reset when an item goes, label positions, nested
// panels, the default item with Return, and deleting a filled panel.
#include <string>
#include <vector>

#include <cstring>
#include <functional>

#include "kvbutton.h"
#include "kvlibdata.h"
#include "kvlistbox.h"
#include "kvpaneltest.h"
#include "kvradiobox.h"
#include "kvslider.h"
#include "kvtext.h"

namespace {

using Panels = PanelTest;

kvButton* Button(kvGenericPanel* panel, const char* label, int width = 100, int height = 25) {
  return new kvButton(panel, NoteCommand, label, -1, -1, width, height);
}

TEST_F(Panels, ItemsFlowFromLeftToRightAndNewLinesStartRowsBelowTheTallest) {
  kvButton* first = Button(panel, "One");
  kvButton* second = Button(panel, "Two");
  EXPECT_EQ(Placement(first), (std::vector<int>{8, 8, 100, 25}));
  EXPECT_EQ(Placement(second), (std::vector<int>{116, 8, 100, 25}));
  panel->NewLine();
  kvButton* third = Button(panel, "Three");
  EXPECT_EQ(Placement(third), (std::vector<int>{8, 41, 100, 25}));

  // The row below a taller item starts below it; two new lines leave twice
  // the spacing.
  Button(panel, "Tall", 50, 40);
  panel->NewLine();
  panel->NewLine();
  kvButton* fifth = Button(panel, "Five");
  EXPECT_EQ(Placement(fifth), (std::vector<int>{8, 41 + 40 + 16, 100, 25}));

  // An explicit position is taken as it is, and the next item follows it.
  auto* placed = new kvButton(panel, NoteCommand, "Placed", 300, 200, 40, 20);
  EXPECT_EQ(Placement(placed), (std::vector<int>{300, 200, 40, 20}));
  EXPECT_EQ(Placement(Button(panel, "After")), (std::vector<int>{348, 200, 100, 25}));
}

TEST_F(Panels, FitSizesTheClientAreaToTheItemsAndTheMargins) {
  struct Case {
    int buttons;
    bool newLine;
    int width, height;
  } cases[] = {
      {1, false, 116, 41},
      {2, false, 224, 41},
      {3, true, 224, 74},  // the third below the first
      {2, true, 224, 41},  // a new row without an item adds nothing
  };
  for (const Case& c : cases) {
    delete panel;
    panel = new kvPanel(frame, 0, 0, 560, 400);
    for (int i = 0; i < c.buttons; i++) {
      if (c.newLine && i == 2) panel->NewLine();
      Button(panel, "B");
    }
    if (c.newLine && c.buttons == 2) panel->NewLine();
    panel->Fit();
    EXPECT_EQ(ClientRect(PanelHandle()).right, c.width) << c.buttons;
    EXPECT_EQ(ClientRect(PanelHandle()).bottom, c.height) << c.buttons;
  }
}

TEST_F(Panels, ATabWidensTheExtentButNotThePlaceOfTheNextItem) {
  Button(panel, "One");
  Button(panel, "Two");
  panel->Tab(200);
  panel->Tab();
  int x = 0, y = 0;
  panel->GetCursor(&x, &y);
  EXPECT_EQ(x, 116 + 208);  // the cursor had not passed the second button yet
  EXPECT_EQ(Placement(Button(panel, "Three")), (std::vector<int>{224, 8, 100, 25}));
  panel->Fit();
  EXPECT_EQ(ClientRect(PanelHandle()).right, 332);
}

TEST_F(Panels, SpacingsFixTheMarginsAtTheFirstItem) {
  panel->SetHorizontalSpacing(20);
  EXPECT_EQ(panel->GetHorizontalSpacing(), 20);
  kvButton* first = Button(panel, "One");
  EXPECT_EQ(Placement(first), (std::vector<int>{20, 8, 100, 25}));
  panel->SetHorizontalSpacing(4);
  panel->SetVerticalSpacing(30);
  EXPECT_EQ(Placement(Button(panel, "Two")), (std::vector<int>{124, 8, 100, 25}));
  panel->NewLine();
  // The left margin stays 20 and the row gap is the new vertical spacing.
  EXPECT_EQ(Placement(Button(panel, "Three")), (std::vector<int>{20, 8 + 25 + 30, 100, 25}));
}

TEST_F(Panels, DeletingAnyItemResetsTheLayoutToANewPanels) {
  panel->SetHorizontalSpacing(20);
  panel->SetLabelPosition(kvVERTICAL);
  auto* font = new kvFont(12, 0, 0, 0, 0);
  panel->SetButtonFont(font);
  kvButton* first = Button(panel, "One");
  Button(panel, "Two");
  panel->NewLine();
  kvButton* third = Button(panel, "Three");
  third->SetDefault();
  delete first;
  EXPECT_EQ(panel->GetHorizontalSpacing(), 8);
  EXPECT_EQ(panel->labelPosition, kvHORIZONTAL);
  EXPECT_EQ(panel->lastItem, nullptr);
  int x = 0, y = 0;
  panel->GetCursor(&x, &y);
  EXPECT_EQ(std::vector<int>({x, y}), std::vector<int>({4, 4}));
  // The fonts and the default item stay; the next item starts afresh at
  // the first place although others are still there.
  EXPECT_EQ(panel->GetButtonFont(), font);
  EXPECT_EQ(panel->GetDefaultItem(), third);
  EXPECT_EQ(Placement(Button(panel, "Again")), (std::vector<int>{8, 8, 100, 25}));
  // Deleting the default item clears it.
  delete third;
  EXPECT_EQ(panel->GetDefaultItem(), nullptr);
}

TEST_F(Panels, ItemsTakeTheLabelPositionTheyFindWhenTheyAreMade) {
  auto* beside = new kvText(panel, nullptr, "Name:", nullptr, -1, -1, 200, -1);
  panel->SetLabelPosition(kvVERTICAL);
  auto* above = new kvText(panel, nullptr, "Name:", nullptr, -1, -1, 200, -1);
  EXPECT_EQ(beside->GetLabelPosition(), kvHORIZONTAL);
  EXPECT_EQ(above->GetLabelPosition(), kvVERTICAL);
  std::vector<int> label = ChildRect(beside->labelWindow), field = ChildRect(beside->controlHandle);
  EXPECT_EQ(field[1], 8);
  EXPECT_GT(field[0], label[0] + label[2]);  // the field is right of its label
  label = ChildRect(above->labelWindow);
  field = ChildRect(above->controlHandle);
  EXPECT_EQ(field[0], label[0]);
  EXPECT_EQ(field[1], label[1] + label[3] + 3);  // and below it
  // Push buttons always place their caption on themselves.
  EXPECT_EQ(Button(panel, "OK")->GetLabelPosition(), kvHORIZONTAL);
}

TEST_F(Panels, ANestedPanelIsPlacedLikeAnItemAndTakesItsParentsSettings) {
  auto* font = new kvFont(14, 0, 0, 0, 0);
  panel->SetLabelFont(font);
  Button(panel, "One");
  auto* inner = new kvPanel(panel, -1, -1, 150, 60, kvPANEL_BORDER);
  EXPECT_EQ(Placement(inner), (std::vector<int>{116, 8, 150, 60}));
  EXPECT_EQ(inner->GetLabelFont(), font);
  EXPECT_NE(GetWindowLong(inner->GetSysWindow()->hwnd, GWL_STYLE) & WS_BORDER, 0);
  EXPECT_EQ(Placement(Button(panel, "Two")), (std::vector<int>{274, 8, 100, 25}));
  // Items of the inner panel live in its window; their commands reach them
  // through the outer panel's children.
  kvButton* deep = Button(inner, "Deep");
  EXPECT_EQ(Placement(deep), (std::vector<int>{8, 8, 100, 25}));
  EXPECT_EQ(FindItemById(panel, deep->controlId), deep);
  // The outer panel forgets a nested panel placed last that goes.
  auto* last = new kvPanel(panel, -1, -1, 10, 10);
  delete last;
  EXPECT_EQ(panel->lastItem, nullptr);
  EXPECT_EQ(panel->GetChildAt(1), inner);
  EXPECT_EQ(panel->GetChildAt(5), nullptr);
}

TEST_F(Panels, CommandsFindTheItemOfTheirIdUnderTheWindowOnly) {
  kvButton* mine = Button(panel, "Mine");
  auto* elsewhere = new NotingFrame(nullptr, "Elsewhere", 0, 0, 200, 200);
  auto* theirs = new kvPanel(elsewhere, 0, 0, 100, 100);
  kvButton* other = Button(theirs, "Theirs");
  EXPECT_EQ(FindItemById(panel, mine->controlId), mine);
  EXPECT_EQ(FindItemById(frame, mine->controlId), mine);  // through the panel
  EXPECT_EQ(FindItemById(panel, other->controlId), nullptr);
  EXPECT_EQ(FindItemById(elsewhere, other->controlId), other);
  int16_t gone = other->controlId;
  delete other;
  EXPECT_EQ(FindItemById(elsewhere, gone), nullptr);
  // An id given by hand is found by walking the children.
  mine->controlId = 31000;
  EXPECT_EQ(FindItemById(panel, 31000), mine);
  delete elsewhere;
}

TEST_F(Panels, PanelsWithoutAParentHaveNoWindow) {
  kvPanel loose(static_cast<kvGenericFrame*>(nullptr), 0, 0, 100, 100);
  EXPECT_EQ(loose.GetSysWindow(), nullptr);
  kvPanel nested(static_cast<kvPanel*>(nullptr), -1, -1, 100, 100);
  EXPECT_EQ(nested.GetSysWindow(), nullptr);
  loose.SetSize(1, 2, 3, 4);  // nothing to move; no crash
  loose.OnDefaultAction(nullptr);
}

TEST_F(Panels, SizingCentringAndEnabling) {
  panel->SetSize(10, 20, 200, 100);
  EXPECT_EQ(Placement(panel), (std::vector<int>{10, 20, 200, 100}));
  panel->SetSize(-1, -1, 300, -1);
  EXPECT_EQ(Placement(panel), (std::vector<int>{10, 20, 300, 100}));
  int clientWidth = 0, clientHeight = 0;
  frame->GetClientSize(&clientWidth, &clientHeight);
  panel->Centre(1);
  EXPECT_EQ(Placement(panel), (std::vector<int>{(clientWidth - 300) / 2, 20, 300, 100}));
  panel->Centre(2);
  EXPECT_EQ(Placement(panel), (std::vector<int>{(clientWidth - 300) / 2, (clientHeight - 100) / 2, 300, 100}));

  // Enable acts on the window and leaves the window's flag alone.
  panel->Enable(false);
  EXPECT_FALSE(IsWindowEnabled(PanelHandle()));
  EXPECT_EQ(panel->enabled, 1);
  panel->Enable(true);
  EXPECT_TRUE(IsWindowEnabled(PanelHandle()));
}

TEST_F(Panels, ReturnPressesTheDefaultButtonAndTheDefaultActionIssuesItsCommand) {
  auto* entry = new kvText(panel, NoteCommand, "Fact:", nullptr, -1, -1, 200, -1);
  kvButton* other = Button(panel, "Other");
  kvButton* doIt = Button(panel, "Do");
  doIt->SetDefault();
  EXPECT_EQ(panel->GetDefaultItem(), doIt);
  entry->SetFocus();
  TakeCommands();
  Run("key Return\n");
  EXPECT_EQ(TakeCommands(), std::vector<std::string>{"10001:0:(null)"});

  // The panel's default action is what a list box's double click asks for.
  panel->OnDefaultAction(other);
  EXPECT_EQ(TakeCommands(), std::vector<std::string>{"10001:0:(null)"});
  (void)other;
}

// An item may be made with a label that another item handed back in the
// scratch buffer. Making it uses that buffer (the slider's
// numbers, the choice's strings, the text's first command), and with the
// digit-width style the label is put in last: it still shows the label given.
TEST_F(Panels, ItemsMadeWithATextFromTheScratchBufferShowThatText) {
  const char* strings[] = {"alpha", "beta"};
  auto scratch = [](const char* text) { return std::strcpy(ScratchBuffer(), text); };
  auto windowText = [](HWND window) {
    char text[64] = {0};
    GetWindowText(window, text, sizeof text);
    return std::string(text);
  };
  struct Case {
    const char* kind;
    std::function<kvItem*(const char* label)> make;
  } cases[] = {
      {"slider", [&](const char* l) { return new kvSlider(panel, nullptr, l, 5, -100, 100, 300, -1, -1, kvDIGIT_WIDTH_LABEL); }},
      {"choice", [&](const char* l) { return new kvChoice(panel, nullptr, l, -1, -1, -1, -1, 2, strings, kvDIGIT_WIDTH_LABEL); }},
      {"list box", [&](const char* l) {
         return new kvListBox(panel, nullptr, l, kvLB_SINGLE, -1, -1, -1, -1, 2, strings, kvDIGIT_WIDTH_LABEL);
       }},
      {"text", [&](const char* l) { return new kvText(panel, nullptr, l, "v", -1, -1, -1, -1, kvDIGIT_WIDTH_LABEL); }},
      {"multi text", [&](const char* l) { return new kvMultiText(panel, nullptr, l, "a", -1, -1, -1, -1, kvDIGIT_WIDTH_LABEL); }},
      {"radio box", [&](const char* l) { return new kvRadioBox(panel, nullptr, l, -1, -1, -1, -1, 2, strings, 0, kvDIGIT_WIDTH_LABEL); }},
  };
  for (const Case& c : cases) {
    kvItem* item = c.make(scratch("Level:"));
    const char* label = item->GetLabel();  // the radio box's frame holds its label
    EXPECT_EQ(label ? std::string(label) : windowText(item->controlHandle), "Level:") << c.kind;
    delete item;
  }
}

TEST_F(Panels, DeletingAPanelDeletesItsItemsWhileItIsWhole) {
  for (int i = 0; i < 5; i++) Button(panel, "B")->SetDefault();
  new kvText(panel, nullptr, "Label", "value", -1, -1, -1, -1);
  delete panel;  // each item resets the layout of its panel as it goes
  panel = nullptr;
  EXPECT_EQ(frame->GetChildren()->Number(), 0);
}

TEST_F(Panels, ThePanelErasesWithItsBackgroundBrush) {
  ASSERT_TRUE(panel->GetSysWindow()->backgroundBrush);
  HDC dc = GetDC(PanelHandle());
  EXPECT_TRUE(panel->GetSysWindow()->EraseBackground(dc));
  ReleaseDC(PanelHandle(), dc);
  panel->GetSysWindow()->backgroundBrush = 0;
  dc = GetDC(PanelHandle());
  EXPECT_FALSE(panel->GetSysWindow()->EraseBackground(dc));
  ReleaseDC(PanelHandle(), dc);
}

}  // namespace
