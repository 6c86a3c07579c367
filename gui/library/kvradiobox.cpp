// Radio boxes: the frame and its buttons, their layout, the selection and
// the commands.
#include "kvradiobox.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kvapp.h"
#include "kvevent.h"
#include "kvgdi.h"
#include "kvlibdata.h"
#include "kvlist.h"
#include "kvpanel.h"
#include "kvutils.h"

// ---- the generic radio box ----

kvGenericRadioBox::kvGenericRadioBox() { kindId = kvKIND_RADIO_BOX; }

kvGenericRadioBox::kvGenericRadioBox(kvGenericPanel* panel, kvCommandFunction) : kvItem(panel) {
  kindId = kvKIND_RADIO_BOX;
}

// An index outside the buttons leaves the selection as it is, yet the event is still processed and
// carries that index.
int16_t kvGenericRadioBox::Command(kvCommandEvent* event) {
  SetSelection(event->commandInt);
  return ProcessCommand(event);
}

int16_t kvGenericRadioBox::ProcessCommand(kvCommandEvent* event) { return ProcessWithHooks(event); }

// The text lies in the shared scratch buffer, so the next call that fills the buffer overwrites
// it. Copy it if it must last.
char* kvGenericRadioBox::GetStringSelection() {
  int16_t selected = GetSelection();
  return selected < 0 ? nullptr : GetString(selected);
}

// Answers 1 when a caption matched and 0, with the selection unchanged, when none did. No command
// is made either way.
int16_t kvGenericRadioBox::SetStringSelection(const char* text) {
  int16_t index = FindString(text);
  if (index < 0) return 0;
  SetSelection(index);
  return 1;
}

int16_t kvGenericRadioBox::Number() { return count; }

// ---- the radio box ----

kvRadioBox::kvRadioBox() = default;

kvRadioBox::kvRadioBox(kvGenericPanel* panel, kvCommandFunction function, const char* label, int x, int y,
                       int width, int height, int n, const char* const* texts, int m, int32_t styleBits, const char*)
    : kvGenericRadioBox(panel, function) {
  // The style has to be stored before Create runs, because Create reads it for the first button's
  // window style and again at the end. A null array of captions counts as no buttons, so the radio
  // box is refused.
  style = styleBits;
  Create(function, label, x, y, width, height, texts ? n : 0, texts, nullptr, m);
}

kvRadioBox::kvRadioBox(kvGenericPanel* panel, kvCommandFunction function, const char* label, int x, int y,
                       int width, int height, int n, kvBitmap* const* bitmaps, int m, int32_t styleBits,
                       const char*)
    : kvGenericRadioBox(panel, function) {
  style = styleBits;
  Create(function, label, x, y, width, height, bitmaps ? n : 0, nullptr, bitmaps, m);
}

// Without buttons there is nothing to lay out (the rows are counted per
// button): the radio box is refused and stays out of the panel, without
// windows, for its maker to delete.
void kvRadioBox::Create(kvCommandFunction function, const char* label, int x, int y, int width, int height, int n,
                        const char* const* texts, kvBitmap* const* bitmaps, int m) {
  if (n < 1) {
    parent = nullptr;
    return;
  }
  JoinPanel(&x, &y);
  // The count per line is 16-bit; one that reads 0 there (65536) puts
  // every button in one line like 0 does, rather than dividing by it.
  auto perLine = static_cast<int16_t>(m);
  buttonsPerLine = perLine == 0 ? static_cast<int16_t>(n) : perLine;
  // With -1 here, the first SetSelection below finds no earlier button to uncheck.
  selection = -1;
  controlHandle = CreateExtraWindow("BUTTON", label ? label : "", WS_CHILD | WS_VISIBLE | BS_GROUPBOX);
  GiveFont(controlHandle, labelFont);
  NewControlId();
  buttons = new HWND[static_cast<size_t>(n)]();
  fixedWidths = new int16_t[static_cast<size_t>(n)];
  fixedHeights = new int16_t[static_cast<size_t>(n)];
  for (int i = 0; i < n; i++) {
    DWORD buttonStyle = WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON;
    // WS_GROUP opens a group that runs until the next control with that style. The later buttons
    // go without it, so they fall in the first one's group.
    if (i == 0 && style == 0) buttonStyle |= WS_GROUP;
    int32_t id = NewControlId();
    char caption[32];
    const char* text = caption;
    if (bitmaps) {
      std::snprintf(caption, sizeof caption, "Toggle%d", i);
      // A missing bitmap gives 0 by 0, which still counts as a fixed size. Only -1, set for
      // captions below, tells SetSize to measure the text.
      fixedWidths[i] = bitmaps[i] ? bitmaps[i]->GetWidth() : 0;
      fixedHeights[i] = bitmaps[i] ? bitmaps[i]->GetHeight() : 0;
    } else {
      text = texts[i] ? texts[i] : "";
      fixedWidths[i] = fixedHeights[i] = -1;
    }
    // The windows start at size zero and get their places from SetSize below. For a child window
    // the menu argument carries the control id.
    buttons[i] = CreateWindowEx(0, "BUTTON", text, buttonStyle, 0, 0, 0, 0, PanelHandle(),
                                static_cast<HMENU>(static_cast<uint16_t>(id)), kvInstance, nullptr);
    GiveFont(buttons[i], buttonFont);
    subControlIds->Append(reinterpret_cast<void*>(static_cast<intptr_t>(static_cast<int16_t>(id))));
    IndexControlId(static_cast<int16_t>(id));
  }
  NewControlId();
  // The count must be set before the next two calls: SetSelection ignores any index while it is 0,
  // and SetSize returns at once.
  count = static_cast<int16_t>(n);
  SetSelection(0);
  SetSize(x, y, width, height);
  FinishCreation(function, label, style);
}

// The button windows go before the arrays, since the loop reads their handles from there. A
// refused radio box has a count of 0 and null arrays, so every step passes it by.
kvRadioBox::~kvRadioBox() {
  if (labelWindow) DestroyWindow(labelWindow);
  labelWindow = 0;
  for (int i = 0; buttons && i < count; i++) DestroyWindow(buttons[i]);
  if (controlHandle) DestroyWindow(controlHandle);
  controlHandle = 0;
  delete[] buttons;
  delete[] fixedWidths;
  delete[] fixedHeights;
  buttons = nullptr;
  fixedWidths = fixedHeights = nullptr;
}

namespace {

// The label window, the frame and the buttons.
std::vector<HWND> WindowsOf(const kvRadioBox& box) {
  std::vector<HWND> windows{box.labelWindow, box.controlHandle};
  for (int i = 0; box.buttons && i < box.count; i++) windows.push_back(box.buttons[i]);
  return windows;
}

}  // namespace

void kvRadioBox::GetSize(int* width, int* height) {
  std::vector<HWND> windows = WindowsOf(*this);
  UnionSize(windows.data(), windows.size(), width, height);
}

void kvRadioBox::GetPosition(int* x, int* y) {
  std::vector<HWND> windows = WindowsOf(*this);
  UnionPosition(windows.data(), windows.size(), x, y);
}

// The layout follows from the buttons alone: the width and height asked for do not stretch or
// shrink the frame, and are only handed on to OnSize at the end.
void kvRadioBox::SetSize(int x, int y, int width, int height) {
  // Without buttons the count per line is 0 and the size arrays are null, so the division and the
  // reads of the first entry below depend on this return.
  if (count < 1) return;
  KeepPosition(&x, &y);
  int cx = x, cy = y;
  int charWidth = 0, lineHeight = 0;
  CharSize(buttonFont, &charWidth, &lineHeight);
  std::vector<int> widths(static_cast<size_t>(count)), heights(static_cast<size_t>(count));
  int widest = -1, tallest = -1;
  for (int i = 0; i < count; i++) {
    if (fixedWidths[i] >= 0) {
      widths[i] = fixedWidths[i];
      heights[i] = fixedHeights[i];
    } else {
      int textWidth = 0, textHeight = 0;
      TextSize(WindowText(buttons[i], 300).c_str(), buttonFont, &textWidth, &textHeight);
      // A caption measuring 50 by 16 gives a button of 70 by 24: 20 more in width and half as much
      // again in height.
      widths[i] = 20 + textWidth;
      heights[i] = 3 * textHeight / 2;
    }
    // The largest width and height set the spacing for all buttons, so rows and columns line up
    // even when the captions differ in length.
    widest = std::max(widest, widths[i]);
    tallest = std::max(tallest, heights[i]);
  }
  const int m = buttonsPerLine;
  const bool columns = labelPosition == kvVERTICAL;
  // Bitmap buttons have half a line more between their lines.
  const int lineGap = fixedWidths[0] > 0 ? lineHeight / 2 : 0;
  if (controlHandle) {
    // The division rounds up so that a partly filled line counts. Five buttons at two per line
    // give (5 + 1) / 2 = 3 lines, which means 3 rows of 2, or 2 rows and 3 columns with the
    // vertical label position.
    int lines = (count + m - 1) / m;
    int rows = columns ? m : lines;
    int cols = columns ? lines : m;
    // The first button decides for the whole box. With a line height of 16, a tallest button of 24
    // and 3 rows, captions need 8 + 72 = 80, while bitmaps add the half line to each row and need
    // 3 * 32 = 96.
    int innerHeight = fixedWidths[0] < 0 ? lineHeight / 2 + rows * tallest : rows * (lineHeight / 2 + tallest);
    int innerWidth = cols * (widest + charWidth);
    MoveWindow(controlHandle, x, y, innerWidth + charWidth, innerHeight + 3 * lineHeight / 2, TRUE);
    // The buttons start inside the frame, one character in from the left and below the line that
    // holds the frame's label.
    cx += charWidth;
    cy += lineHeight;
  }
  cy += lineHeight / 2;
  const int startX = cx, startY = cy;
  for (int i = 0; i < count; i++) {
    // Each m-th button opens a new line: with two per line, buttons 2 and 4 do. A column layout
    // goes back to the top and moves right, a row layout goes back to the left and moves down.
    if (i != 0 && i % m == 0) {
      if (columns) {
        cy = startY;
        cx += widest + charWidth;
      } else {
        cx = startX;
        cy += tallest + lineGap;
      }
    }
    MoveWindow(buttons[i], cx, cy, widths[i], heights[i], TRUE);
    if (columns) {
      cy += tallest + lineGap;
    } else {
      cx += widest + charWidth;
    }
  }
  OnSize(width, height);
}

void kvRadioBox::SetFocus() {
  if (count > 0) ::SetFocus(buttons[0]);
}

char* kvRadioBox::GetLabel() { return LabelWindowText(labelWindow); }

void kvRadioBox::SetLabel(const char* text) { SetLabelWindowText(labelWindow, text); }

// Hiding the focused button gives the focus to the panel, whose handler
// may delete the radio box: then nothing more of it is shown or hidden.
void kvRadioBox::Show(bool show) {
  int how = show ? SW_SHOW : SW_HIDE;
  kvItemWatch watch(this);
  if (labelWindow) ShowWindow(labelWindow, how);
  if (watch.Alive() && controlHandle) ShowWindow(controlHandle, how);
  for (int i = 0; watch.Alive() && i < count; i++) ShowWindow(buttons[i], how);
}

// A click on a button that is not the radio box's keeps the selection and
// still makes the command.
int16_t kvRadioBox::HandleItemCommand(int16_t notification, int16_t id) {
  if (notification != BN_CLICKED) return 0;
  for (int i = 0; i < count; i++) {
    // The automatic radio button has already moved the check mark, so only the index is recorded.
    // Both ids are compared as unsigned words because the 16-bit id is signed: 40000 arrives as
    // -25536 and matches again after the cast.
    if (GetWindowWord(buttons[i], GWW_ID) == static_cast<WORD>(id)) selection = static_cast<int16_t>(i);
  }
  kvCommandEvent event(kvEVENT_RADIOBOX_COMMAND);
  event.commandInt = selection;
  event.eventObject = this;
  // No member is read after this call. Keep it that way, since a handler may delete the item.
  ProcessCommand(&event);
  return 1;
}

void kvRadioBox::SetColour1(kvColour*) {}
void kvRadioBox::SetColour2(kvColour*) {}
void kvRadioBox::SetColour3(kvColour*) {}

// The captions are read into the scratch buffer, which may hold the text
// itself (a caption or selection this or another item handed back): the
// text is compared as a copy.
int16_t kvRadioBox::FindString(const char* text) {
  const kvTextCopy wanted(text);
  // A null text skips the loop and answers -1. With equal captions the lowest index wins.
  for (int i = 0; text && i < count; i++) {
    if (std::strcmp(GetString(static_cast<int16_t>(i)), wanted.get()) == 0) return static_cast<int16_t>(i);
  }
  return -1;
}

void kvRadioBox::SetSelection(int16_t index) {
  if (index < 0 || index >= count) return;
  // BM_SETCHECK changes just the button it is sent to, unlike a click, so the old button has to be
  // unchecked here. It also sends no click notification, so no command follows.
  if (selection >= 0 && selection < count) SendMessage(buttons[selection], BM_SETCHECK, 0, 0);
  SendMessage(buttons[index], BM_SETCHECK, 1, 0);
  selection = index;
}

int16_t kvRadioBox::GetSelection() { return selection; }

char* kvRadioBox::GetString(int16_t index) {
  char* scratch = ScratchBuffer();
  // Emptied first, so an index out of range answers "" and not the text of an earlier call.
  scratch[0] = 0;
  if (index >= 0 && index < count) GetWindowText(buttons[index], scratch, static_cast<int>(kvSCRATCH_SIZE));
  return scratch;
}

void kvRadioBox::Enable(int16_t index, bool enable) {
  if (index < 0) {
    kvItem::Enable(enable);
  } else if (index < count) {
    EnableWindow(buttons[index], enable);
  }
}

void kvRadioBox::Show(int16_t index, bool show) {
  if (index < 0) {
    Show(show);
  } else if (index < count) {
    ShowWindow(buttons[index], show ? SW_SHOW : SW_HIDE);
  }
}

char* kvRadioBox::GetButtonLabel(int index) {
  if (index < 0 || index >= count) return nullptr;
  return DuplicateString(WindowText(buttons[index], 300).c_str());
}

void kvRadioBox::SetButtonLabel(int index, const char* text) {
  if (index < 0 || index >= count) return;
  SetWindowText(buttons[index], text);
  // A button sized by a bitmap is measured by its caption from now on. The new size shows at the
  // next SetSize, as nothing is moved here. For button 0 this also switches the line spacing of
  // the whole box to that of captions.
  fixedWidths[index] = fixedHeights[index] = -1;
}

void kvRadioBox::SetButtonBitmap(int, kvBitmap*) {}
