// Sliders: the layout of the label, the value labels and the scroll bar,
// values set by code and by scripted clicks and drags, the refused steps,
// and the slider table.
#include <sstream>
#include <string>
#include <vector>

#include "kvchildwin.h"
#include "kvgdi.h"
#include "kvlist.h"
#include "kvpaneltest.h"
#include "kvslider.h"

namespace {

constexpr int kChar = 8;
constexpr int kLine = 16;

class Sliders : public PanelTest {
 protected:
  static std::string Text(HWND window) {
    char text[64] = {0};
    GetWindowText(window, text, sizeof text);
    return text;
  }
  static std::string Click(kvItem* item, int x) {
    std::ostringstream line;
    line << "click " << Id(item) << " " << x << " 8\n";
    return line.str();
  }
  // The commands' values since the last look.
  static std::vector<int> Values() {
    std::vector<int> values;
    for (const std::string& c : TakeCommands()) {
      EXPECT_EQ(c.substr(0, 6), "10010:") << c;
      values.push_back(std::stoi(c.substr(6)));
    }
    return values;
  }
};

TEST_F(Sliders, TheRowHoldsTheValueTheMinimumTheBarAndTheMaximum) {
  auto* slider = new kvSlider(panel, nullptr, "Level:", 30, 0, 100, 400, 50, 20);
  std::vector<int> label = ChildRect(slider->labelWindow), value = ChildRect(slider->valueLabel),
                   minimum = ChildRect(slider->minimumLabel), bar = ChildRect(slider->controlHandle),
                   maximum = ChildRect(slider->maximumLabel);
  EXPECT_EQ(label, (std::vector<int>{50, 20, 2 * kChar + 6 * kChar, kLine}));
  int x = 50 + 3 * kChar + 6 * kChar;
  EXPECT_EQ(value, (std::vector<int>{x, 20, 3 * kChar, kLine}));  // as wide as the wider number
  x += 3 * kChar + kChar;
  EXPECT_EQ(minimum, (std::vector<int>{x, 20, kChar, kLine}));
  x += kChar + kChar;
  EXPECT_EQ(bar[0], x);
  EXPECT_EQ(maximum[0] + maximum[2], 50 + 400);  // the maximum ends at x + width
  EXPECT_EQ(Text(slider->valueLabel), "30");
  EXPECT_EQ(Text(slider->minimumLabel), "0");
  EXPECT_EQ(Text(slider->maximumLabel), "100");
  EXPECT_EQ(Placement(slider), (std::vector<int>{50, 20, 400, kLine}));
  EXPECT_STREQ(slider->GetLabel(), "Level:");

  // Too narrow for its labels, the bar is 100 wide.
  auto* narrow = new kvSlider(panel, nullptr, nullptr, 0, 0, 10, -1, 0, 100);
  EXPECT_EQ(ChildRect(narrow->controlHandle)[2], 100);
  EXPECT_EQ(narrow->GetLabel(), nullptr);

  // With the label above, the row starts below it at x.
  panel->SetLabelPosition(kvVERTICAL);
  auto* above = new kvSlider(panel, nullptr, "Level:", 5, 0, 10, 300, 0, 200);
  EXPECT_EQ(ChildRect(above->valueLabel)[0], 0);
  EXPECT_EQ(ChildRect(above->valueLabel)[1], 200 + kLine);
}

// The taller of the label and the row stays at y; the other is moved down
// by half the difference.
TEST_F(Sliders, TheLabelAndTheRowAreCentredOnEachOther) {
  struct Case {
    int16_t points;
    int labelY, rowY;
  } cases[] = {{18, 100, 104}, {9, 102, 100}};  // 24 and 12 pixels high, beside a 16-pixel row
  for (const Case& c : cases) {
    panel->SetLabelFont(new kvFont(c.points, kvSWISS, kvNORMAL, kvNORMAL, 0));  // the font list frees it
    auto* slider = new kvSlider(panel, nullptr, "Level:", 30, 0, 100, 400, 50, 100);
    EXPECT_EQ(ChildRect(slider->labelWindow)[1], c.labelY) << c.points;
    for (HWND row : {slider->valueLabel, slider->minimumLabel, slider->controlHandle, slider->maximumLabel})
      EXPECT_EQ(ChildRect(row)[1], c.rowY) << c.points;
    delete slider;
  }
}

TEST_F(Sliders, SetValueMovesTheThumbAndShowsTheNumber) {
  auto* slider = new kvSlider(panel, NoteCommand, nullptr, 10, 0, 100, 300);
  slider->SetValue(30);
  EXPECT_EQ(slider->GetValue(), 30);
  EXPECT_EQ(GetScrollPos(slider->controlHandle, SB_CTL), 30);
  EXPECT_EQ(Text(slider->valueLabel), "30");
  kvCommandEvent event(kvEVENT_SLIDER_COMMAND);
  event.commandInt = 55;
  slider->Command(&event);
  EXPECT_EQ(slider->GetValue(), 55);
  EXPECT_EQ(Values(), std::vector<int>{55});
  EXPECT_TRUE(TakeCommands().empty());
}

TEST_F(Sliders, StepsThatLeaveTheRangeOrChangeNothingAreRefused) {
  struct Case {
    int16_t minimum, maximum, value;
    int code, thumb;
    std::vector<int> commands;
  } cases[] = {
      {0, 100, 50, SB_LINEDOWN, 0, {51}},
      {0, 100, 50, SB_LINEUP, 0, {49}},
      {0, 100, 50, SB_PAGEDOWN, 0, {60}},
      {0, 100, 50, SB_PAGEUP, 0, {40}},
      {0, 100, 100, SB_LINEDOWN, 0, {}},  // not clamped to the end: refused
      {0, 100, 95, SB_PAGEDOWN, 0, {}},
      {0, 5, 2, SB_PAGEDOWN, 0, {}},  // a page step of 0
      {0, 100, 50, SB_THUMBTRACK, 70, {70}},
      {0, 100, 50, SB_THUMBTRACK, 50, {}},
      {0, 100, 50, SB_THUMBPOSITION, 70, {}},
      {0, 100, 50, SB_ENDSCROLL, 0, {}},
      {-50, 50, -50, SB_LINEUP, 0, {}},
  };
  for (const Case& c : cases) {
    auto* slider = new kvSlider(panel, NoteCommand, nullptr, c.value, c.minimum, c.maximum, 300);
    TakeCommands();
    slider->Scroll(c.code, c.thumb);
    EXPECT_EQ(Values(), c.commands) << c.maximum << " " << c.value << " " << c.code;
    EXPECT_EQ(slider->GetValue(), c.commands.empty() ? c.value : c.commands.back());
    delete slider;
  }
  EXPECT_EQ(kvSlider(panel, nullptr, nullptr, 0, 0, 100, 300).pageStep, 10);
}

TEST_F(Sliders, ScriptedClicksAndDragsMoveTheSlider) {
  auto* slider = new kvSlider(panel, NoteCommand, nullptr, 10, 0, 100, 300, 10, 10);
  int width = ChildRect(slider->controlHandle)[2];
  TakeCommands();
  // The right arrow, then the page area right of the thumb.
  Run(Click(slider, width - 4));
  EXPECT_EQ(Values(), std::vector<int>{11});
  Run(Click(slider, width - 24));
  EXPECT_EQ(Values(), std::vector<int>{21});

  // Dragging the thumb makes a command for each position it reports, each
  // with the new value; letting go makes none.
  SendMessage(PanelHandle(), WM_HSCROLL, SB_THUMBTRACK, MAKELPARAM(30, slider->controlHandle));
  SendMessage(PanelHandle(), WM_HSCROLL, SB_THUMBTRACK, MAKELPARAM(30, slider->controlHandle));
  SendMessage(PanelHandle(), WM_HSCROLL, SB_THUMBTRACK, MAKELPARAM(40, slider->controlHandle));
  SendMessage(PanelHandle(), WM_HSCROLL, SB_THUMBPOSITION, MAKELPARAM(40, slider->controlHandle));
  EXPECT_EQ(Values(), (std::vector<int>{30, 40}));
  // The thumb of the bar at 40: arrows and thumb are as wide as the bar is
  // high.
  int thumb = kLine + (40 * (width - 3 * kLine) + 50) / 100 + kLine / 2;
  std::ostringstream drag;
  drag << "drag " << Id(slider) << " " << thumb << " 8 " << thumb + 60 << " 8\n";
  Run(drag.str());
  std::vector<int> dragged = Values();
  ASSERT_FALSE(dragged.empty());
  for (size_t i = 1; i < dragged.size(); i++) EXPECT_GT(dragged[i], dragged[i - 1]);
  EXPECT_EQ(dragged.back(), slider->GetValue());
  EXPECT_GT(slider->GetValue(), 40);
  EXPECT_EQ(Text(slider->valueLabel), std::to_string(slider->GetValue()));
}

TEST_F(Sliders, TheTableFindsLivingSlidersOnly) {
  auto* slider = new kvSlider(panel, NoteCommand, nullptr, 10, 0, 100, 300);
  HWND bar = slider->controlHandle;
  ASSERT_NE(kvSliderTable().FindKey(bar), nullptr);
  TakeCommands();
  kvSliderScroll(bar, SB_LINEDOWN, 0);
  EXPECT_EQ(Values(), std::vector<int>{11});
  HWND valueLabel = slider->valueLabel;
  delete slider;
  EXPECT_EQ(kvSliderTable().FindKey(bar), nullptr);
  EXPECT_FALSE(IsWindow(valueLabel));
  kvSliderScroll(bar, SB_LINEDOWN, 0);  // a scroll bar no slider owns: ignored
  EXPECT_TRUE(TakeCommands().empty());
}

}  // namespace
