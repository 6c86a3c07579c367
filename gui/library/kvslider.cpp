// Sliders: their windows, layout, value and the scroll handler.
#include "kvslider.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "kvapp.h"
#include "kvchildwin.h"
#include "kvevent.h"
#include "kvlibdata.h"
#include "kvlist.h"
#include "kvpanel.h"
#include "kvutils.h"

// Builds a slider from a Windows scroll bar and static texts for the label, the current value and
// both ends of the range. The table maps each scroll bar handle to its slider, so the scroll hook
// can find the object and call Scroll, which works out the new position, stores it through
// SetValue and processes a command event. The scroll bar itself holds the current value; the
// object keeps no copy. The constructor enters the bar in the table and the destructor takes the
// slider out again. Number texts share the scratch buffer, so each one lasts only until the buffer
// is next filled.
kvList& kvSliderTable() {
  static kvList table(kvKEY_INTEGER);
  return table;
}

namespace {

void ScrollSlider(HWND control, int code, int position) {
  // A scroll bar that belongs to no slider has no entry here and is passed over.
  kvNode* node = kvSliderTable().FindKey(control);
  if (node) static_cast<kvSlider*>(node->Payload())->Scroll(code, position);
}

// The number in the scratch buffer.
const char* NumberText(int value) {
  char* scratch = ScratchBuffer();
  std::snprintf(scratch, kvSCRATCH_SIZE, "%d", value);
  return scratch;
}

}  // namespace

kvGenericSlider::kvGenericSlider() { kindId = kvKIND_SLIDER; }

kvGenericSlider::kvGenericSlider(kvGenericPanel* panel, kvCommandFunction) : kvItem(panel) {
  kindId = kvKIND_SLIDER;
}

// SetValue makes no command of its own, so the event is processed once.
int16_t kvGenericSlider::Command(kvCommandEvent* event) {
  SetValue(event->commandInt);
  return ProcessCommand(event);
}

int16_t kvGenericSlider::ProcessCommand(kvCommandEvent* event) { return ProcessWithHooks(event); }

kvSlider::kvSlider() = default;

kvSlider::kvSlider(kvGenericPanel* panel, kvCommandFunction function, const char* label, int16_t value,
                   int16_t minimumValue, int16_t maximumValue, int width, int x, int y, int32_t style, const char*)
    : kvGenericSlider(panel, function) {
  const kvTextCopy labelCopy(label);  // the number labels are made in the scratch buffer
  label = labelCopy.get();
  kvSliderScroll = ScrollSlider;
  JoinPanel(&x, &y);
  labelWindow = CreateLabelWindow(label, style);
  valueLabel = CreateExtraWindow("STATIC", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | SS_NOPREFIX);
  // Copied out of the scratch buffer because the text is used for two windows, with other library
  // calls in between.
  std::string minimumText = NumberText(minimumValue);
  minimumLabel = CreateExtraWindow("STATIC", minimumText.c_str(), WS_CHILD | WS_VISIBLE);
  controlId = static_cast<int16_t>(NewControlId());
  IndexControlId(controlId);
  HWND bar = CreateWindowEx(0, "SCROLLBAR", minimumText.c_str(), WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, PanelHandle(),
                            static_cast<HMENU>(static_cast<uint16_t>(controlId)), kvInstance, nullptr);
  kvSliderTable().AppendWithKey(bar, this);
  // A tenth of the range, rounded toward zero: 0 to 100 gives 10. A range under 10 gives 0, and
  // Scroll then ignores page clicks.
  pageStep = static_cast<int16_t>((maximumValue - minimumValue) / 10);
  maximum = maximumValue;
  minimum = minimumValue;
  // The range goes first because Windows limits a scroll position to the range in force when it is
  // set.
  SetScrollRange(bar, SB_CTL, minimumValue, maximumValue, FALSE);
  SetScrollPos(bar, SB_CTL, value, FALSE);
  ShowWindow(bar, SW_SHOW);
  // SetSize and SetValue below work on this handle, so it must be stored before they run.
  controlHandle = bar;
  maximumLabel = CreateExtraWindow("STATIC", NumberText(maximumValue), WS_CHILD | WS_VISIBLE);
  for (HWND number : {minimumLabel, maximumLabel, valueLabel}) GiveFont(number, buttonFont);
  SetSize(x, y, width, -1);
  SetValue(value);
  FinishCreation(function, label, style);
}

kvSlider::~kvSlider() {
  for (HWND* window : {&minimumLabel, &maximumLabel, &valueLabel, &labelWindow}) {
    if (*window) DestroyWindow(*window);
    *window = 0;
  }
  // Takes the entry out so that the scroll hook can no longer reach the deleted object.
  kvSliderTable().RemoveObject(this);
}

void kvSlider::GetSize(int* width, int* height) {
  UnionSize({controlHandle, labelWindow, minimumLabel, maximumLabel, valueLabel}, width, height);
}

void kvSlider::GetPosition(int* x, int* y) {
  UnionPosition({controlHandle, labelWindow, minimumLabel, maximumLabel, valueLabel}, x, y);
}

void kvSlider::SetSize(int x, int y, int width, int height) {
  KeepPosition(&x, &y);
  int cx = x, cy = y;
  int charWidth = 0, lineHeight = 0;
  CharSize(buttonFont, &charWidth, &lineHeight);
  if (labelWindow) {
    int labelCharWidth = 0, labelLineHeight = 0, textWidth = 0, textHeight = 0;
    CharSize(labelFont, &labelCharWidth, &labelLineHeight);
    TextSize(WindowText(labelWindow, 300).c_str(), labelFont, &textWidth, &textHeight);
    int labelOffset = 0, rowOffset = 0;
    // The smaller of the two fonts is moved down to centre it on the other. With a label line of
    // 20 and a number line of 16, the numbers drop by 2; the other way round, the label does.
    if (labelLineHeight > lineHeight) {
      rowOffset = (labelLineHeight - lineHeight) / 2;
    } else {
      labelOffset = (lineHeight - labelLineHeight) / 2;
    }
    MoveWindow(labelWindow, x, y + labelOffset, 2 * labelCharWidth + textWidth, textHeight, TRUE);
    if (labelPosition == kvHORIZONTAL) {
      cx += 3 * labelCharWidth + textWidth;
      cy += rowOffset;
    } else {
      cy += labelLineHeight;
    }
  }
  int minimumWidth = 0, maximumWidth = 0, numberHeight = 0;
  TextSize(WindowText(minimumLabel, 300).c_str(), buttonFont, &minimumWidth, &numberHeight);
  TextSize(WindowText(maximumLabel, 300).c_str(), buttonFont, &maximumWidth, nullptr);
  // The value text is as wide as the wider end number, so the bar stays put while the value
  // changes.
  int valueWidth = std::max(minimumWidth, maximumWidth);
  MoveWindow(valueLabel, cx, cy, valueWidth, numberHeight, TRUE);
  cx += valueWidth + charWidth;
  MoveWindow(minimumLabel, cx, cy, minimumWidth, lineHeight, TRUE);
  cx += minimumWidth + charWidth;
  // The bar gets what the texts leave over: with a width of 300, 60 used so far, a maximum text of
  // 24 and a character width of 8, that is 208. A negative remainder, as from a width of -1, gives
  // 100, and the slider then runs past the width asked for.
  int barWidth = width - (cx - x) - maximumWidth - charWidth;
  if (barWidth < 0) barWidth = 100;
  MoveWindow(controlHandle, cx, cy, barWidth, lineHeight, TRUE);
  cx += barWidth + charWidth;
  MoveWindow(maximumLabel, cx, cy, maximumWidth, lineHeight, TRUE);
  OnSize(width, height);
}

void kvSlider::Centre(int direction) {
  CentreWindows(direction, {labelWindow, valueLabel, minimumLabel, controlHandle, maximumLabel});
}

char* kvSlider::GetLabel() { return LabelWindowText(labelWindow); }

void kvSlider::SetLabel(const char* text) { SetLabelWindowText(labelWindow, text); }

void kvSlider::SetColour1(kvColour*) {}
void kvSlider::SetColour2(kvColour*) {}
void kvSlider::SetColour3(kvColour*) {}

int16_t kvSlider::GetValue() { return static_cast<int16_t>(GetScrollPos(controlHandle, SB_CTL)); }

// Moves the thumb and rewrites the number beside it, so the two change together.
void kvSlider::SetValue(int16_t value) {
  SetScrollPos(controlHandle, SB_CTL, value, TRUE);
  SetWindowText(valueLabel, NumberText(value));
}

// The command function may delete the slider: nothing of it is read after
// the command.
void kvSlider::Scroll(int code, int thumbPosition) {
  int position = GetValue();
  int step;
  switch (code) {
    case SB_LINEUP: step = -1; break;
    case SB_LINEDOWN: step = 1; break;
    case SB_PAGEUP: step = -pageStep; break;
    case SB_PAGEDOWN: step = pageStep; break;
    // Tracking reports an absolute position, turned into a step here: a thumb at 45 with the value
    // at 30 gives 15. Codes not listed, such as SB_ENDSCROLL, give 0, so releasing the thumb makes
    // no further command.
    case SB_THUMBTRACK: step = static_cast<int16_t>(thumbPosition) - position; break;
    default: step = 0; break;
  }
  if (step == 0) return;
  int next = position + step;
  // A step that would leave the range is dropped whole, not cut short: at 95 in a range of 0 to
  // 100, a page step of 10 changes nothing and makes no command.
  if (next < minimum || next > maximum) return;
  SetValue(static_cast<int16_t>(next));
  kvCommandEvent event(kvEVENT_SLIDER_COMMAND);
  event.commandInt = static_cast<int16_t>(next);
  event.eventObject = this;
  ProcessCommand(&event);
}
