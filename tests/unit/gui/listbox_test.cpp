// Choices and list boxes: sizes, strings and counts, selections set by code
// and by scripted clicks and keys in the three selection modes, the
// commands with their index, string and client value, the double click as
// the panel's default action, and strings read at their own length.
#include <cstring>
#include <string>
#include <vector>

#include "kvbutton.h"
#include "kvlibdata.h"
#include "kvlistbox.h"
#include "kvpaneltest.h"

namespace {

// Builds choices and list boxes on the fixture's panel and checks them from two sides: through
// their own methods, and through messages and rectangles read from the system control behind them.
// Input is given as script lines, such as those from ClickRow, which Run plays. Commands come back
// either through NoteCommand, whose record TakeCommands reads and empties, or through a static
// string filled by the test's own command function. Expected positions are worked out from kChar
// and kLine, so they hold only for a font with cells of 8 by 16.
constexpr int kChar = 8;
constexpr int kLine = 16;

class Lists : public PanelTest {
 protected:
  // The height a choice opens to.
  static int OpenHeight(kvChoice* choice) {
    // The message gives the rectangle of the opened state even while the list is closed. It is in
    // screen coordinates, so only the difference is of use here.
    RECT r{};
    SendMessage(choice->controlHandle, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&r));
    return r.bottom - r.top;
  }
  // A click on a row of a list box (rows are a line high).
  static std::string ClickRow(kvItem* list, int row, const char* keys = "") {
    // Aims at the middle of the row: row 2 gives y = 2 * 16 + 8 = 40. The keys are appended as
    // they are, so they must bring their own leading blank, as in " shift".
    return "click " + Id(list) + " 20 " + std::to_string(row * kLine + kLine / 2) + keys + "\n";
  }
  // Copies the indices at once, because the array belongs to the list box and the next query frees
  // it. With nothing selected the pointer stays null and the count 0, which makes an empty vector.
  std::vector<int> Selections(kvListBox* list) {
    int16_t* indices = nullptr;
    int16_t count = list->GetSelections(&indices);
    return std::vector<int>(indices, indices + count);
  }
  const char* colours[3] = {"red", "green", "blue"};
};

TEST_F(Lists, AChoiceShowsItsFirstStringAndFitsTheWidest) {
  auto* choice = new kvChoice(panel, nullptr, nullptr, -1, -1, -1, -1, 3, colours);
  EXPECT_STREQ(choice->GetStringSelection(), "red");
  EXPECT_EQ(choice->GetSelection(), 0);
  // Five characters of "green" and five more of extra width make 80.
  EXPECT_EQ(Placement(choice)[2], 5 * kChar + 5 * kChar);  // "green"
  EXPECT_EQ(OpenHeight(choice), 5 * kLine);                // 3 strings and 2 lines of field and frame

  const char* many[25];
  for (const char*& s : many) s = "x";
  // A field of 0 means that the field height is not checked in that row. The open height stops
  // growing: 25 strings give 12 lines and not 27, and an empty choice still opens to 10 lines.
  // With a given height of 20 it is 202 for either count.
  struct Case {
    int count;
    int height;
    int open;
    int field;
  } cases[] = {
      {25, -1, 12 * kLine, 0},
      {25, 20, 202, 20},
      {0, -1, 10 * kLine, 0},
      {0, 20, 202, 20},
  };
  for (const Case& c : cases) {
    auto* sized = new kvChoice(panel, nullptr, nullptr, -1, -1, -1, c.height, c.count, many);
    EXPECT_EQ(OpenHeight(sized), c.open) << c.count << " " << c.height;
    if (c.field) {
      // The index -1 asks for the height of the closed field; an index from 0 on would ask for a
      // row of the list.
      EXPECT_EQ(SendMessage(sized->controlHandle, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), c.field);
    }
    if (c.count == 0) {
      // Without strings there is no widest one to measure, so the width falls back to 100.
      EXPECT_EQ(Placement(sized)[2], 100);
      EXPECT_EQ(sized->GetStringSelection(), nullptr);
    }
    delete sized;
  }
}

TEST_F(Lists, AChoicesLabelStandsBesideOrAboveTheField) {
  auto* beside = new kvChoice(panel, nullptr, "Unit:", 10, 10, 100, -1, 3, colours);
  std::vector<int> label = ChildRect(beside->labelWindow);
  std::vector<int> field = ChildRect(beside->controlHandle);
  // The label takes 48, its five characters and one more, and the field follows directly: 10 + 48
  // = 58.
  EXPECT_EQ(field[0], 10 + kChar + 5 * kChar);
  int fieldHeight = static_cast<int>(SendMessage(beside->controlHandle, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
  // The label is a single line, set halfway down the field. The field height is read from the
  // control, since no height was given when it was made.
  EXPECT_EQ(label, (std::vector<int>{10, 10 + (fieldHeight - kLine) / 2, kChar + 5 * kChar, kLine}));
  // The panel's label position is used when an item is made, so it has to be set before the next
  // choice; the first one stays as it is.
  panel->SetLabelPosition(kvVERTICAL);
  auto* above = new kvChoice(panel, nullptr, "Unit:", 10, 100, 100, -1, 3, colours);
  EXPECT_EQ(ChildRect(above->controlHandle)[0], 10);
  EXPECT_EQ(ChildRect(above->controlHandle)[1], 100 + kLine);
  EXPECT_STREQ(above->GetLabel(), "Unit:");
}

TEST_F(Lists, CentringAChoiceMovesItWithoutResizingIt) {
  auto* choice = new kvChoice(panel, nullptr, "Unit:", 10, 10, -1, -1, 3, colours);
  auto fieldHeight = [&] {
    return SendMessage(choice->controlHandle, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
  };
  // All three are needed: the whole item is centred, and its label and field must then keep their
  // offsets within it.
  std::vector<int> before = Placement(choice), label = ChildRect(choice->labelWindow),
                   field = ChildRect(choice->controlHandle);
  LRESULT height = fieldHeight();
  int open = OpenHeight(choice);
  int clientWidth = 0, clientHeight = 0;
  panel->GetClientSize(&clientWidth, &clientHeight);
  // The second 3 must find nothing left to move, which would reveal a drift by repeated rounding.
  // The 1 centres across alone, so y stays where the 3 had put it.
  for (int direction : {3, 3, 1}) {
    choice->Centre(direction);
    int x = (clientWidth - before[2]) / 2, y = (clientHeight - before[3]) / 2;
    EXPECT_EQ(Placement(choice), (std::vector<int>{x, y, before[2], before[3]})) << direction;
    // The label starts at the item's left edge, so x is its whole position, while its distance
    // from the top is carried over. For the field below it is the other way round.
    EXPECT_EQ(ChildRect(choice->labelWindow), (std::vector<int>{x, y + label[1] - before[1], label[2], label[3]}));
    EXPECT_EQ(ChildRect(choice->controlHandle), (std::vector<int>{x + field[0] - before[0], y, field[2], field[3]}));
    EXPECT_EQ(fieldHeight(), height);
    // The height given to a combo box when it is moved sets its opened height, so a move that
    // passed the height of the closed field would shrink the list.
    EXPECT_EQ(OpenHeight(choice), open);
  }
  // Without a label the field alone moves; Centre(2) keeps x.
  auto* plain = new kvChoice(panel, nullptr, nullptr, 30, 40, -1, -1, 3, colours);
  std::vector<int> alone = Placement(plain);
  plain->Centre(2);
  EXPECT_EQ(Placement(plain), (std::vector<int>{30, (clientHeight - alone[3]) / 2, alone[2], alone[3]}));
}

TEST_F(Lists, PickingAStringInAChoiceIsACommandWithItsIndexAndACopy) {
  // The command function is written without captures, so it can reach the result only through a
  // static variable.
  static std::string seen;
  auto* choice = new kvChoice(panel, [](kvGenericWindow*, kvCommandEvent* event) {
    seen = std::to_string(event->eventType) + ":" + std::to_string(event->commandInt) + ":" + event->commandString;
    // The string is a copy, not the scratch buffer.
    EXPECT_NE(event->commandString, ScratchBuffer());
  }, nullptr, -1, -1, -1, -1, 3, colours);
  // The second click goes to the opened list, a window of its own, found by its class. Its y of 24
  // is the middle of row 1: 16 + 8.
  Run("click " + Id(choice) + "\nclick class:LISTBOX 20 24\n");  // drop the list, pick the second row
  EXPECT_EQ(seen, "10004:1:green");
  choice->SetFocus();
  Run("key Down\n");
  EXPECT_EQ(seen, "10004:2:blue");
  // Opening the list is a notification but no choice of a string, so the handler answers 0.
  EXPECT_EQ(choice->HandleItemCommand(CBN_DROPDOWN, choice->controlId), 0);

  // By code: the event's index is selected before the command function runs.
  kvCommandEvent event(kvEVENT_CHOICE_COMMAND);
  event.commandInt = 0;
  // A writable array, because the event's string is a plain char pointer that a literal cannot be
  // given to.
  char text[] = "red";
  event.commandString = text;
  choice->Command(&event);
  EXPECT_EQ(choice->GetSelection(), 0);
  EXPECT_EQ(seen, "10004:0:red");

  // The answer is 1 for found and 0 for not found, not an index; the index has to be asked for
  // separately.
  EXPECT_EQ(choice->SetStringSelection("BLUE"), 1);  // letter case aside
  EXPECT_EQ(choice->GetSelection(), 2);
  EXPECT_EQ(choice->SetStringSelection("mauve"), 0);
  EXPECT_EQ(choice->FindString("mauve"), -1);
}

TEST_F(Lists, AChoiceEntryWithoutTextGivesTheEmptyString) {
  // Three outcomes stay distinct: "unset" if no command came, "(null)" if it brought no string,
  // and the empty string that is wanted.
  static std::string seen = "unset";
  const char* texts[] = {"", "b"};
  auto* choice = new kvChoice(panel, [](kvGenericWindow*, kvCommandEvent* event) {
    seen = event->commandString ? event->commandString : "(null)";
  }, nullptr, -1, -1, -1, -1, 2, texts);
  // Starts on row 1 so that the Up key has somewhere to go: it lands on row 0, the entry without
  // text.
  choice->SetSelection(1);
  choice->SetFocus();
  Run("key Up\n");
  EXPECT_EQ(seen, "");
  EXPECT_STREQ(choice->GetString(7), "");  // no string there
  // Append answers the index of the new string, 2, which is one less than the count after it.
  EXPECT_EQ(choice->Append("c"), 2);
  EXPECT_EQ(choice->count, 3);
  choice->Clear();
  EXPECT_EQ(choice->count, 0);
  EXPECT_EQ(choice->GetSelection(), -1);
}

TEST_F(Lists, ListBoxSizesWithTheirLabels) {
  auto* plain = new kvListBox(panel, nullptr, nullptr, kvLB_SINGLE, 10, 10, -1, -1, 3, colours);
  // A size of -1 by -1 becomes 200 by 80.
  EXPECT_EQ(ChildRect(plain->controlHandle), (std::vector<int>{10, 10, 200, 80}));
  auto* beside = new kvListBox(panel, nullptr, "Room:", kvLB_SINGLE, 10, 100, 200, 80, 3, colours);
  EXPECT_EQ(ChildRect(beside->labelWindow), (std::vector<int>{10, 100, 5 * kChar + kChar, kLine}));
  // Label and gap take 56 from the width given: the box starts at 66 and is 144 wide, so the right
  // edge is still at 10 + 200 = 210.
  EXPECT_EQ(ChildRect(beside->controlHandle), (std::vector<int>{10 + 5 * kChar + 2 * kChar, 100, 200 - 56, 80}));
  panel->SetLabelPosition(kvVERTICAL);
  auto* above = new kvListBox(panel, nullptr, "Room:", kvLB_SINGLE, 300, 10, 150, 100, 3, colours);
  EXPECT_EQ(ChildRect(above->labelWindow), (std::vector<int>{300, 10, 5 * kChar, kLine}));
  // The box gives up 19 of its height for the label line and a gap of 3. It runs from 29 to 110,
  // which keeps the whole item within the 100 asked for.
  EXPECT_EQ(ChildRect(above->controlHandle), (std::vector<int>{300, 10 + kLine + 3, 150, 100 - kLine - 3}));
  EXPECT_EQ(Placement(above), (std::vector<int>{300, 10, 150, 100}));
  // Bit 8 of the mode keeps the scroll bar shown; without it the bar shows
  // only while the strings do not fit.
  auto* always = new kvListBox(panel, nullptr, nullptr, kvLB_SINGLE | kvLB_ALWAYS_SCROLLBAR, 0, 0, -1, -1, 0, nullptr);
  EXPECT_NE(GetWindowLong(always->controlHandle, GWL_STYLE) & LBS_DISABLENOSCROLL, 0);
  EXPECT_NE(GetWindowLong(always->controlHandle, GWL_STYLE) & WS_VSCROLL, 0);
  EXPECT_EQ(GetWindowLong(plain->controlHandle, GWL_STYLE) & WS_VSCROLL, 0);
  const char* more[] = {"a", "b", "c", "d", "e"};
  // Three rows need 48 of the 80 available. The five strings are added to them, and eight rows
  // need 128, so the bar must appear.
  plain->SetStrings(5, more);
  EXPECT_NE(GetWindowLong(plain->controlHandle, GWL_STYLE) & WS_VSCROLL, 0);
}

TEST_F(Lists, SingleSelection) {
  auto* list = new kvListBox(panel, NoteCommand, nullptr, kvLB_SINGLE, -1, -1, -1, -1, 3, colours);
  EXPECT_EQ(list->GetSelection(), 0);  // mode 0 selects the first string
  list->SetSelection(2, true);
  EXPECT_EQ(list->GetSelection(), 2);
  EXPECT_STREQ(list->GetStringSelection(), "blue");
  // In this mode the index given to Deselect does not matter: row 2 was selected, row 0 is named,
  // and the selection is gone all the same.
  list->Deselect(0);
  EXPECT_EQ(list->GetSelection(), -1);
  EXPECT_EQ(list->GetStringSelection(), nullptr);
  list->SetSelection(1, true);
  list->SetSelection(1, false);
  EXPECT_EQ(list->GetSelection(), -1);

  Run(ClickRow(list, 1));
  EXPECT_EQ(TakeCommands(), std::vector<std::string>{"10005:1:green"});
  EXPECT_EQ(Selections(list), std::vector<int>{1});
  // The answer for a selected row is tested for being positive, not for being 1; for any other row
  // it is 0.
  EXPECT_GT(list->Selected(1), 0);
  EXPECT_EQ(list->Selected(0), 0);
}

TEST_F(Lists, MultipleAndExtendedSelection) {
  auto* multiple = new kvListBox(panel, nullptr, nullptr, kvLB_MULTIPLE, -1, -1, -1, -1, 0, nullptr);
  // The client value is a number carried in the pointer, 100 plus the row; it is not an address
  // and must not be followed.
  for (int i = 0; i < 3; i++) multiple->Append(colours[i], reinterpret_cast<void*>(static_cast<intptr_t>(100 + i)));
  EXPECT_TRUE(Selections(multiple).empty());  // nothing selected at first
  static std::string seen;
  multiple->SetCommandFunction([](kvGenericWindow*, kvCommandEvent* event) {
    seen = std::to_string(event->commandInt) + ":" + event->commandString + ":" +
           std::to_string(reinterpret_cast<intptr_t>(event->clientData));
  });
  // A click in this mode toggles its row and leaves the others alone, so the two clicks select
  // rows 2 and 1 together.
  Run(ClickRow(multiple, 2) + ClickRow(multiple, 1));
  EXPECT_EQ(seen, "1:green:101");  // the lowest selected string
  EXPECT_EQ(Selections(multiple), (std::vector<int>{1, 2}));
  EXPECT_EQ(multiple->GetSelection(), -1);  // never one selection here
  Run(ClickRow(multiple, 1) + ClickRow(multiple, 2));
  // The second pair of clicks takes both rows out again. The command still runs, with index -1, an
  // empty string and no client value.
  EXPECT_EQ(seen, "-1::0");  // nothing left selected
  multiple->SetSelection(0, true);
  multiple->SetSelection(2, true);
  multiple->Deselect(0);
  EXPECT_EQ(Selections(multiple), std::vector<int>{2});

  auto* extended = new kvListBox(panel, nullptr, nullptr, kvLB_EXTENDED, -1, -1, -1, -1, 3, colours);
  // The shift click extends the selection from row 0 to row 2, taking in row 1, which was not
  // clicked. The ctrl click later removes row 1 alone.
  Run(ClickRow(extended, 0) + ClickRow(extended, 2, " shift"));
  EXPECT_EQ(Selections(extended), (std::vector<int>{0, 1, 2}));
  Run(ClickRow(extended, 1, " ctrl"));
  EXPECT_EQ(Selections(extended), (std::vector<int>{0, 2}));
}

TEST_F(Lists, SelectionArraysBelongToTheListBox) {
  auto* list = new kvListBox(panel, nullptr, nullptr, kvLB_MULTIPLE, -1, -1, -1, -1, 3, colours);
  list->SetSelection(0, true);
  int16_t* first = nullptr;
  ASSERT_EQ(list->GetSelections(&first), 1);
  list->Deselect(0);
  // Holds the old address for comparison only. When nothing is selected the list box leaves the
  // caller's pointer alone, so after an answer of 0 it may point to freed memory: callers must
  // look at the count first.
  int16_t* untouched = first;
  EXPECT_EQ(list->GetSelections(&untouched), 0);  // the earlier array is freed
  EXPECT_EQ(untouched, first);
  EXPECT_EQ(list->selections, nullptr);
  list->SetSelection(1, true);
  list->GetSelections(&first);
  list->GetSelection();  // frees the array too
  EXPECT_EQ(list->selections, nullptr);
}

TEST_F(Lists, ADoubleClickIsThePanelsDefaultActionAndNoListCommand) {
  // Writes into the same record that NoteCommand uses, so the order of the list's and the button's
  // commands can be checked in one comparison.
  auto* list = new kvListBox(panel, [](kvGenericWindow*, kvCommandEvent*) { NotedCommands().push_back("list"); },
                             nullptr, kvLB_SINGLE, -1, -1, -1, -1, 3, colours);
  auto* button = new kvButton(panel, NoteCommand, "OK");
  button->SetDefault();
  list->doubleClicks = 1;
  Run("dblclick " + Id(list) + " 20 24\n");
  // The first click selects; the double click presses the default button.
  EXPECT_EQ(TakeCommands(), (std::vector<std::string>{"list", "10001:0:(null)"}));
  // Gaining the focus is a notification without a selection, so it must be answered with 0.
  EXPECT_EQ(list->HandleItemCommand(LBN_SETFOCUS, list->controlId), 0);
}

TEST_F(Lists, CommandSelectsOrOnlyDeselects) {
  auto* list = new kvListBox(panel, NoteCommand, nullptr, kvLB_MULTIPLE, -1, -1, -1, -1, 3, colours);
  kvCommandEvent event(kvEVENT_LISTBOX_COMMAND);
  event.commandInt = 2;
  // A value of 1 makes the event select its row; 0, further down, makes it deselect the row and
  // answer 0.
  event.extraLong = 1;
  list->Command(&event);
  EXPECT_EQ(Selections(list), std::vector<int>{2});
  // The event's string was not set, and Command passes it on as it is: the text of row 2 is not
  // looked up.
  EXPECT_EQ(TakeCommands(), std::vector<std::string>{"10005:2:(null)"});
  event.extraLong = 0;
  EXPECT_EQ(list->Command(&event), 0);
  EXPECT_TRUE(Selections(list).empty());
  EXPECT_TRUE(TakeCommands().empty());  // no command function, no hooks
}

TEST_F(Lists, TheCountFollowsWhatTheControlAccepted) {
  auto* list = new kvListBox(panel, nullptr, nullptr, kvLB_SINGLE, -1, -1, -1, -1, 0, nullptr);
  EXPECT_EQ(list->Append("a"), 0);
  // With a client value Append answers LB_OKAY and not the index, which would be 1 here. Code that
  // needs the index must not take it from this form.
  EXPECT_EQ(list->Append("b", reinterpret_cast<void*>(42)), LB_OKAY);
  EXPECT_EQ(list->GetClientData(1), reinterpret_cast<void*>(42));
  list->Delete(0);
  EXPECT_EQ(list->Number(), 1);
  list->Delete(7);  // refused by the control
  EXPECT_EQ(list->Number(), 1);
  // The answer counts the strings accepted by this call, 2; with "b" still there the box holds 3.
  EXPECT_EQ(list->SetStrings(2, colours), 2);  // added to what is there
  EXPECT_EQ(list->Number(), 3);
  EXPECT_EQ(SendMessage(list->controlHandle, LB_GETCOUNT, 0, 0), 3);
  // The list box is hidden while the strings go in and has to be visible again afterwards.
  EXPECT_TRUE(IsWindowVisible(list->controlHandle));
  EXPECT_EQ(list->FindString("GREEN"), 2);
  EXPECT_EQ(list->SetStringSelection("red"), 1);
  EXPECT_EQ(list->GetSelection(), 1);
  EXPECT_EQ(list->SetStringSelection("mauve"), 0);
  list->Clear();
  EXPECT_EQ(list->Number(), 0);
}

// Hiding the focused list box while its strings are set gives the focus to
// the panel, whose handler may delete the list box.
TEST_F(Lists, AListBoxDeletedWhileItsStringsAreSetIsTouchedNoFurther) {
  auto* own = new DeletingPanel<kvListBox>(panel, 0, 0, 300, 200);
  auto* list = new kvListBox(own, nullptr, nullptr, kvLB_SINGLE, 10, 10, -1, -1, 0, nullptr);
  list->SetFocus();
  // Set only after the list box has the focus, so that the deletion happens inside SetStrings and
  // not before it.
  own->victim = list;
  // The answer has to come from values that do not belong to the deleted list box. From here on
  // list is a dead pointer, so the check below looks at the panel instead.
  EXPECT_EQ(list->SetStrings(3, colours), 3);
  EXPECT_EQ(own->victim, nullptr);
}

TEST_F(Lists, StringsAreReadAtTheirOwnLength) {
  std::string longest(1500, 'y');
  auto* list = new kvListBox(panel, nullptr, nullptr, kvLB_SINGLE, -1, -1, -1, -1, 0, nullptr);
  list->Append("short");
  list->Append(longest.c_str());
  EXPECT_STREQ(list->GetString(0), "short");
  // A longer string is cut to its first 999 characters, and the string of the selection, read
  // below, has the same limit.
  EXPECT_EQ(std::string(list->GetString(1)), longest.substr(0, 999));
  EXPECT_STREQ(list->GetString(5), "");  // LB_ERR
  EXPECT_STREQ(list->GetString(-1), "");
  list->SetSelection(1, true);
  EXPECT_EQ(std::strlen(list->GetStringSelection()), 999u);

  for (int i = 0; i < 20; i++) list->Append("more");
  // The search ignores letter case and answers the index of the string, or -1 when there is none.
  EXPECT_EQ(list->ScrollToString("SHORT"), 0);
  EXPECT_EQ(list->ScrollToString("absent"), -1);
  // The 22 strings exceed the five visible rows by enough for row 12 to reach the top; with fewer
  // strings the control would stop scrolling earlier.
  list->ScrollToIndex(12);
  EXPECT_EQ(SendMessage(list->controlHandle, LB_GETTOPINDEX, 0, 0), 12);
}

}  // namespace
