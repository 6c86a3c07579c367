// Text and multi-line text items: their sizes with and without labels, the
// digit-width label style, values set by code and by typing, commands from
// every notification of the field, and the read limits.
#include <cstring>
#include <string>
#include <vector>

#include "kvbutton.h"
#include "kvpaneltest.h"
#include "kvtext.h"
#include "kvtypetree.h"

namespace {

using Texts = PanelTest;

constexpr int kChar = 8;
constexpr int kLine = 16;

TEST_F(Texts, SizesWithLabelsBesideAndAbove) {
  struct Case {
    const char* what;
    const char* label;
    const char* value;
    int16_t labelPosition;
    int width, height;
    std::vector<int> field;  // x offset from the item, y offset, width, height
    std::vector<int> total;  // width and height of the whole item
  } cases[] = {
      // The label and one label character, one field character, the field.
      {"label, no value", "Name: ", nullptr, kvHORIZONTAL, -1, -1, {64, 0, 136, 24}, {200, 24}},
      {"label and value", "Name: ", "abc", kvHORIZONTAL, -1, -1, {64, 0, 32, 24}, {96, 24}},
      {"value only", nullptr, "abc", kvHORIZONTAL, -1, -1, {0, 0, 40, 24}, {40, 24}},
      {"label above", "Name: ", "abc", kvVERTICAL, -1, -1, {0, 19, 40, 24}, {48, 43}},
      {"label above, given height", "Name: ", nullptr, kvVERTICAL, 100, 50, {0, 19, 100, 31}, {100, 50}},
      {"given height", "Id", nullptr, kvHORIZONTAL, 150, 30, {32, 0, 118, 30}, {150, 30}},
  };
  for (const Case& c : cases) {
    panel->SetLabelPosition(c.labelPosition);
    auto* text = new kvText(panel, nullptr, c.label, c.value, 20, 30, c.width, c.height);
    std::vector<int> field = ChildRect(text->controlHandle);
    EXPECT_EQ((std::vector<int>{field[0] - 20, field[1] - 30, field[2], field[3]}), c.field) << c.what;
    std::vector<int> whole = Placement(text);
    EXPECT_EQ((std::vector<int>{whole[0], whole[1]}), (std::vector<int>{20, 30})) << c.what;
    EXPECT_EQ((std::vector<int>{whole[2], whole[3]}), c.total) << c.what;
    if (c.label && c.labelPosition == kvHORIZONTAL) {
      // The label is centred on the field's height.
      EXPECT_EQ(ChildRect(text->labelWindow)[1], 30 + (field[3] - kLine) / 2) << c.what;
    }
    EXPECT_STREQ(text->GetValue(), c.value ? c.value : "") << c.what;
    delete text;
  }
}

TEST_F(Texts, MultiLineFieldsDefaultTo80OrTo50WhenMadeWithMinusOne) {
  struct Case {
    const char* label;
    int height;
    std::vector<int> field;
  } cases[] = {
      {nullptr, -1, {0, 0, 200, 50}},
      {nullptr, 0, {0, 0, 200, 80}},
      {nullptr, -5, {0, 0, 200, 80}},
      {"Notes", 60, {56, 0, 144, 60}},  // the label stands at the field's top
  };
  for (const Case& c : cases) {
    auto* text = new kvMultiText(panel, nullptr, c.label, nullptr, 10, 10, -1, c.height);
    std::vector<int> field = ChildRect(text->controlHandle);
    EXPECT_EQ((std::vector<int>{field[0] - 10, field[1] - 10, field[2], field[3]}), c.field) << c.height;
    if (c.label) {
      EXPECT_EQ(ChildRect(text->labelWindow)[1], 10);
    }
    EXPECT_EQ(text->kindId, kvKIND_MULTI_TEXT);
    EXPECT_TRUE(TypeDescendsFrom(text->kindId, kvKIND_TEXT));
    delete text;
  }
}

TEST_F(Texts, TheDigitWidthStyleMeasuresLabelsAsZeros) {
  w16::SetTrace(true);
  w16::TakeTrace();
  auto* first = new kvText(panel, nullptr, "iiii:", nullptr, 0, 0, 200, -1, kvDIGIT_WIDTH_LABEL);
  std::vector<std::string> trace = w16::TakeTrace();
  w16::SetTrace(false);
  bool zeros = false;
  for (const std::string& line : trace) zeros = zeros || line.find("\"STATIC\", \"00000\"") != std::string::npos;
  EXPECT_TRUE(zeros) << "the label window is made showing '0' characters";
  EXPECT_STREQ(first->GetLabel(), "iiii:");  // and then gets the label
  auto* second = new kvText(panel, nullptr, "WWWW:", nullptr, 0, 40, 200, -1, kvDIGIT_WIDTH_LABEL);
  EXPECT_EQ(ChildRect(first->controlHandle)[0], ChildRect(second->controlHandle)[0]);
  EXPECT_EQ(ChildRect(second->labelWindow)[2], 10 + 5 * kChar);  // resized to the real label
}

TEST_F(Texts, TypingMakesACommandForEveryNotificationWithTheCurrentText) {
  auto* text = new kvText(panel, NoteCommand, "Fact:", nullptr, -1, -1, 200, -1);
  text->SetFocus();
  TakeCommands();
  Run("type \"a\"\n");
  std::vector<std::string> commands = TakeCommands();
  EXPECT_EQ(commands, (std::vector<std::string>{"10007:0:a", "10007:0:a"}));  // EN_UPDATE and EN_CHANGE
  EXPECT_STREQ(text->GetValue(), "a");

  // Command puts the event's text in first (the field's own notifications
  // come too), then processes the event.
  kvCommandEvent event(kvEVENT_TEXT_COMMAND);
  char abc[] = "abc";
  event.commandString = abc;
  text->Command(&event);
  EXPECT_EQ(TakeCommands(), (std::vector<std::string>{"10007:0:abc", "10007:0:abc", "10007:0:abc"}));
  text->SetValue("set by code");
  EXPECT_STREQ(text->GetValue(), "set by code");

  // A multi-line field takes Return as a line break, not as the panel's
  // default key, and its value holds the break as the edit control keeps it.
  auto* button = new kvButton(panel, NoteCommand, "OK");
  button->SetDefault();
  auto* multi = new kvMultiText(panel, NoteCommand, nullptr, nullptr, -1, -1, 200, -1);
  multi->SetFocus();
  TakeCommands();
  Run("type \"ab\\ncd\"\n");
  EXPECT_STREQ(multi->GetValue(), "ab\r\ncd");
  EXPECT_EQ(TakeCommands(), (std::vector<std::string>{"10007:0:a", "10007:0:a", "10007:0:ab", "10007:0:ab",
                                                      "10007:0:ab\r\n", "10007:0:ab\r\n", "10007:0:ab\r\nc",
                                                      "10007:0:ab\r\nc", "10007:0:ab\r\ncd",
                                                      "10007:0:ab\r\ncd"}));
  multi->SetValue("one\r\ntwo");
  EXPECT_STREQ(multi->GetValue(), "one\r\ntwo");
}

// Command's new text makes the field notify its changes as commands, and
// the command function may delete the field then: the event is not
// processed afterwards.
TEST_F(Texts, CommandStopsWhenTheNotificationsOfItsTextDeletedTheField) {
  kvCommandFunction deleteItem = [](kvGenericWindow* item, kvCommandEvent*) { delete item; };
  for (bool multiLine : {false, true}) {
    kvText* text = multiLine ? new kvMultiText(panel, deleteItem, nullptr, nullptr)
                             : new kvText(panel, deleteItem, nullptr, nullptr);
    kvCommandEvent event(kvEVENT_TEXT_COMMAND);
    char abc[] = "abc";
    event.commandString = abc;
    text->Command(&event);
    EXPECT_EQ(panel->GetChildren()->Number(), 0) << multiLine;
  }
}

TEST_F(Texts, ValuesAreReadWithinTheirLimits) {
  std::string long1500(1500, 'x');
  auto* line = new kvText(panel, nullptr, nullptr, nullptr);
  line->SetValue(long1500.c_str());
  EXPECT_EQ(std::strlen(line->GetValue()), 499u);
  auto* multi = new kvMultiText(panel, nullptr, nullptr, nullptr);
  multi->SetValue(long1500.c_str());
  EXPECT_EQ(std::strlen(multi->GetValue()), 999u);

  multi->SetValue("abcdef");
  char buffer[8];
  std::memset(buffer, '#', sizeof buffer);
  multi->GetValue(buffer, 3);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(buffer[4], '#');  // nothing beyond maximum + 1 bytes
  multi->GetValue(buffer, 7);
  EXPECT_STREQ(buffer, "abcdef");
  multi->GetValue(buffer, -4);
  EXPECT_STREQ(buffer, "");
}

TEST_F(Texts, LabelsShowingAndColours) {
  auto* bare = new kvText(panel, nullptr, nullptr, "v");
  EXPECT_EQ(bare->GetLabel(), nullptr);
  bare->SetLabel("ignored");
  EXPECT_EQ(bare->labelWindow, 0);

  auto* labelled = new kvText(panel, nullptr, "Id:", "v", 10, 10, 200, -1);
  std::vector<int> field = ChildRect(labelled->controlHandle);
  labelled->SetLabel("Identifier:");
  EXPECT_STREQ(labelled->GetLabel(), "Identifier:");
  std::vector<int> label = ChildRect(labelled->labelWindow);
  EXPECT_EQ(label, (std::vector<int>{10, 14, 10 + 11 * kChar, kLine}));  // keeps its corner
  EXPECT_EQ(ChildRect(labelled->controlHandle), field);                 // the field stays

  labelled->Show(false);
  EXPECT_FALSE(IsWindowVisible(labelled->controlHandle));
  EXPECT_TRUE(IsWindowVisible(labelled->labelWindow));
  labelled->Show(true);

  HWND labelWindow = labelled->labelWindow;
  delete labelled;
  EXPECT_FALSE(IsWindow(labelWindow));
}

}  // namespace
