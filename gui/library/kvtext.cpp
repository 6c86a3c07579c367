// Text items: their label windows and edit controls, sizing, values and
// commands.
#include "kvtext.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "kvevent.h"
#include "kvlibdata.h"
#include "kvpanel.h"
#include "kvutils.h"

// ---- the one-line text ----

kvGenericText::kvGenericText() { kindId = kvKIND_TEXT; }

// The command function is not stored at this level; kvText hands it to Create, which installs it
// last.
kvGenericText::kvGenericText(kvGenericPanel* panel, kvCommandFunction) : kvItem(panel) { kindId = kvKIND_TEXT; }

// Setting the text notifies the control's changes as commands, whose
// function may delete the item: then the event is not processed.
int16_t kvGenericText::Command(kvCommandEvent* event) {
  kvItemWatch watch(this);
  SetValue(event->commandString);
  return watch.Alive() ? ProcessCommand(event) : 0;
}

int16_t kvGenericText::ProcessCommand(kvCommandEvent* event) { return ProcessWithHooks(event); }

kvText::kvText() = default;

kvText::kvText(kvGenericPanel* panel, kvCommandFunction function, const char* label, const char* value, int x, int y,
               int width, int height, int32_t style, const char*)
    : kvGenericText(panel, function) {
  // The final true lets Create derive a missing width from the initial value. Multi-line texts
  // pass false and get the fixed default from Place.
  Create(function, label, value, x, y, width, height, style, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP |
                                                                  ES_AUTOHSCROLL,
         true);
}

kvText::~kvText() {
  if (labelWindow) DestroyWindow(labelWindow);
  labelWindow = 0;
}

void kvText::Create(kvCommandFunction function, const char* label, const char* value, int x, int y, int width,
                    int height, int32_t style, DWORD fieldStyle, bool defaultWidth) {
  // Setting the value notifies a command, which reads the value into the
  // scratch buffer, before the label is put in: the label is used as a copy.
  const kvTextCopy labelCopy(label);
  label = labelCopy.get();
  JoinPanel(&x, &y);
  labelWindow = CreateLabelWindow(label, style);
  CreateControl("EDIT", "", fieldStyle);
  // Only a negative width is replaced, and only when there is a value to measure. With a value 30
  // pixels wide and characters of 8, the width is 2 * 8 + 30 = 46; a label of 40 beside the field
  // adds 40 + 8, giving 94.
  if (defaultWidth && width < 0 && value && *value) {
    // In digit-width style each character is measured as a zero, so "125" is measured as "000" and
    // the width depends on the length of the value, not on its digits.
    std::string measured = (style & kvDIGIT_WIDTH_LABEL) ? std::string(std::strlen(value), '0') : std::string(value);
    int valueWidth = 0, charWidth = 0;
    TextSize(measured.c_str(), buttonFont, &valueWidth, nullptr);
    CharSize(buttonFont, &charWidth, nullptr);
    width = 2 * charWidth + valueWidth;
    if (label && *label && labelPosition == kvHORIZONTAL) {
      int labelWidth = 0;
      TextSize(WindowText(labelWindow, 300).c_str(), labelFont, &labelWidth, nullptr);
      width += labelWidth + charWidth;
    }
  }
  SetSize(x, y, width, height);
  if (value) SetWindowText(controlHandle, value);
  if (kvGenericPanel* panel = Panel()) panel->SetLastItem(this);
  // The function is installed after the initial value, so the change notification from setting
  // that value does not call it.
  SetCommandFunction(function);
  // SetSize measures the text the label window holds, so the caller's label is written only after
  // the layout has been worked out.
  if ((style & kvDIGIT_WIDTH_LABEL) && label) SetLabel(label);
}

void kvText::GetSize(int* width, int* height) { UnionSize({controlHandle, labelWindow}, width, height); }

void kvText::GetPosition(int* x, int* y) { UnionPosition({controlHandle, labelWindow}, x, y); }

void kvText::SetSize(int x, int y, int width, int height) { Place(x, y, width, height, false); }

// Positions are worked out in floats and truncated when the windows move.
void kvText::Place(int x, int y, int width, int height, bool multiLine) {
  KeepPosition(&x, &y);
  int charWidth = 0, lineHeight = 0;
  CharSize(buttonFont, &charWidth, &lineHeight);
  // A missing height gets its default here only for multi-line texts. For a single line it stays
  // open, because it depends on the fonts and on where the label is.
  if (multiLine && height <= 0) height = 80;
  if (width <= 0) width = 200;
  float fieldX = static_cast<float>(x), fieldY = static_cast<float>(y);
  float fieldWidth = static_cast<float>(width), fieldHeight = static_cast<float>(height);
  float labelX = 0, labelY = 0, labelWidth = 0, labelHeight = 0;
  if (labelWindow) {
    int labelCharWidth = 0, labelLineHeight = 0, textWidth = 0, textHeight = 0;
    CharSize(labelFont, &labelCharWidth, &labelLineHeight);
    TextSize(WindowText(labelWindow, 300).c_str(), labelFont, &textWidth, &textHeight);
    labelX = static_cast<float>(x);
    labelY = static_cast<float>(y);
    if (labelPosition == kvHORIZONTAL) {
      // Half a line is added to the taller of the two fonts: line heights of 16 and 14 give 24.
      // The label is then centred in that height, so a text 16 high sits 4 pixels below y.
      if (!multiLine && height <= 0) height = static_cast<int>(std::max(labelLineHeight, lineHeight) * 1.5);
      if (!multiLine) labelY = static_cast<float>(y + (height - textHeight) / 2);
      labelWidth = static_cast<float>(textWidth + labelCharWidth);
      labelHeight = static_cast<float>(textHeight);
      // The field starts after the label and a gap of one character in each font, and its width
      // shrinks by the same amount, so the right edge stays at x + width. With x = 10, width =
      // 200, a label of 40 and both characters 8 wide, the field starts at 66 and is 144 wide.
      fieldX = static_cast<float>(x + textWidth + labelCharWidth + charWidth);
      fieldWidth = static_cast<float>(width) - (fieldX - static_cast<float>(x));
      fieldHeight = static_cast<float>(height);
    } else {
      labelWidth = static_cast<float>(textWidth);
      labelHeight = static_cast<float>(textHeight);
      // With the label on top, the field begins 3 pixels below it and a given height covers both:
      // height 50 with a label 16 high leaves 31 for the field.
      fieldY = static_cast<float>(y + textHeight + 3);
      if (!multiLine && height <= 0) {
        fieldHeight = static_cast<float>(lineHeight * 1.5);
      } else {
        fieldHeight = static_cast<float>(height - textHeight - 3);
      }
    }
  }
  // These fallbacks also catch a label that uses up the whole item. With a width of 50 and a label
  // offset of 56 the field would be -6 wide; it gets 200 instead, and the item extends beyond the
  // requested width.
  if (fieldHeight <= 0) fieldHeight = multiLine ? 80.0f : static_cast<float>(lineHeight * 1.5);
  if (fieldWidth <= 0) fieldWidth = 200.0f;
  if (labelWindow)
    MoveWindow(labelWindow, static_cast<int>(labelX), static_cast<int>(labelY), static_cast<int>(labelWidth),
               static_cast<int>(labelHeight), TRUE);
  MoveWindow(controlHandle, static_cast<int>(fieldX), static_cast<int>(fieldY), static_cast<int>(fieldWidth),
             static_cast<int>(fieldHeight), TRUE);
  OnSize(width, height);
}

void kvText::Centre(int direction) { CentreWindows(direction, {labelWindow, controlHandle}); }

void kvText::SetFocus() { kvWindow::SetFocus(); }

char* kvText::GetLabel() { return LabelWindowText(labelWindow); }

void kvText::SetLabel(const char* text) { SetLabelWindowText(labelWindow, text); }

// The event's text is the scratch buffer itself.
int16_t kvText::HandleItemCommand(int16_t, int16_t) {
  kvCommandEvent event(kvEVENT_TEXT_COMMAND);
  event.commandString = GetValue();
  event.eventObject = this;
  // The event is on the stack and its text in the scratch buffer, so a command function that wants
  // to keep either has to copy it. The item is not used after this call.
  ProcessCommand(&event);
  return 1;
}

void kvText::SetColour1(kvColour*) {}
void kvText::SetColour2(kvColour*) {}
void kvText::SetColour3(kvColour*) {}

char* kvText::GetValue() {
  char* scratch = ScratchBuffer();
  scratch[0] = 0;
  // The limit of 500 includes the terminator, so at most 499 characters are returned. The result
  // is the shared buffer: the caller must not free it, and the next use of the buffer replaces it.
  GetWindowText(controlHandle, scratch, 500);
  return scratch;
}

void kvText::SetValue(const char* text) { SetWindowText(controlHandle, text); }

// ---- the multi-line text ----

kvGenericMultiText::kvGenericMultiText() { kindId = kvKIND_MULTI_TEXT; }

kvGenericMultiText::kvGenericMultiText(kvGenericPanel* panel, kvCommandFunction) {
  kindId = kvKIND_MULTI_TEXT;
  // The base is built without the panel here, so the panel's settings are taken over by this
  // separate call.
  TakePanelSettings(panel);
}

int16_t kvGenericMultiText::Command(kvCommandEvent* event) {
  kvItemWatch watch(this);
  SetValue(event->commandString);
  return watch.Alive() ? ProcessCommand(event) : 0;
}

int16_t kvGenericMultiText::ProcessCommand(kvCommandEvent* event) { return ProcessWithHooks(event); }

kvMultiText::kvMultiText() = default;

kvMultiText::kvMultiText(kvGenericPanel* panel, kvCommandFunction function, const char* label, const char* value,
                         int x, int y, int width, int height, int32_t style, const char*)
    : kvGenericMultiText(panel, function) {
  // Only exactly -1 means 50 pixels; zero or another negative height reaches Place, which uses 80.
  if (height == -1) height = 50;
  // ES_WANTRETURN makes Enter start a new line in the field, where a dialog would otherwise press
  // its default button.
  Create(function, label, value, x, y, width, height, style,
         WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | ES_MULTILINE | ES_AUTOHSCROLL |
             ES_WANTRETURN,
         false);
}

void kvMultiText::SetSize(int x, int y, int width, int height) { Place(x, y, width, height, true); }

char* kvMultiText::GetValue() {
  constexpr int kLongest = 999;
  char* scratch = ScratchBuffer();
  int length = GetWindowTextLength(controlHandle);
  bool limited = length > kLongest;
  if (limited) length = kLongest;
  scratch[0] = 0;
  // The count passed includes the terminator, hence length + 1. A text of 1500 characters is cut
  // to its first 999.
  SendMessage(controlHandle, WM_GETTEXT, static_cast<WPARAM>(length + 1), reinterpret_cast<LPARAM>(scratch));
  if (limited) scratch[kLongest] = 0;
  return scratch;
}

void kvMultiText::GetValue(char* buffer, int maximum) {
  if (!buffer) return;
  // The maximum counts characters without the terminator, so the buffer needs room for maximum + 1
  // bytes. A negative maximum becomes 0 and yields an empty string.
  maximum = std::clamp(maximum, 0, 32766);
  std::string text = WindowText(controlHandle, GetWindowTextLength(controlHandle) + 1);
  size_t count = std::min(text.size(), static_cast<size_t>(maximum));
  std::memcpy(buffer, text.data(), count);
  // For a text of 25 characters and a maximum of 10, ten are copied and the terminator goes into
  // buffer[10].
  buffer[count] = 0;
}
