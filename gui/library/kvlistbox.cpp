// Choices and list boxes: their controls, strings, selections, sizing and
// commands.
#include "kvlistbox.h"

#include <algorithm>
#include <string>
#include <vector>

#include "kvevent.h"
#include "kvlibdata.h"
#include "kvpanel.h"
#include "kvutils.h"

namespace {

// The string at the index of a list or combo box, read at its own length
// (the length message first, then the text into a buffer that holds it);
// at most 999 characters of it go into the scratch buffer. An index
// without a string gives "".
char* ReadEntry(HWND control, UINT lengthMessage, UINT textMessage, int16_t index) {
  // The result lies in the shared scratch buffer, not in storage of its own: a caller that needs
  // the string after further library calls has to copy it, as HandleItemCommand does.
  char* scratch = ScratchBuffer();
  scratch[0] = 0;
  LRESULT length = SendMessage(control, lengthMessage, static_cast<WPARAM>(index), 0);
  // The error answers of these messages are negative. An empty string answers 0 and goes on, so it
  // also ends as "".
  if (length < 0) return scratch;
  // The length messages leave out the terminating null, which the text message writes too; hence
  // the extra character.
  std::vector<char> text(static_cast<size_t>(length) + 1, 0);
  LRESULT read = SendMessage(control, textMessage, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  if (read < 0) return scratch;
  // The length message may answer more than the text message then copies, so the smaller number
  // counts. A string of 1500 characters keeps 999, and the null goes to scratch[999].
  size_t kept = std::min(static_cast<size_t>(std::min(read, length)), kvSCRATCH_SIZE - 1);
  std::copy_n(text.data(), kept, scratch);
  scratch[kept] = 0;
  return scratch;
}

}  // namespace

// ---- the generic choice ----

kvGenericChoice::kvGenericChoice() { kindId = kvKIND_CHOICE; }

// The command function is not stored at this level; the constructors of the concrete items hand it
// to FinishCreation once their windows exist.
kvGenericChoice::kvGenericChoice(kvGenericPanel* panel, kvCommandFunction) : kvItem(panel) {
  kindId = kvKIND_CHOICE;
}

// CB_SETCURSEL sends no CBN_SELCHANGE back, so selecting here does not start a second command; the
// hooks run only through ProcessCommand.
int16_t kvGenericChoice::Command(kvCommandEvent* event) {
  SetSelection(event->commandInt);
  return ProcessCommand(event);
}

int16_t kvGenericChoice::ProcessCommand(kvCommandEvent* event) { return ProcessWithHooks(event); }

char* kvGenericChoice::GetStringSelection() {
  int16_t selection = GetSelection();
  return selection < 0 ? nullptr : GetString(selection);
}

// Only moves the selection; no command is processed for it.
int16_t kvGenericChoice::SetStringSelection(const char* text) {
  int16_t index = FindString(text);
  if (index < 0) return 0;
  SetSelection(index);
  return 1;
}

// ---- the choice ----

kvChoice::kvChoice() = default;

kvChoice::kvChoice(kvGenericPanel* panel, kvCommandFunction function, const char* label, int x, int y, int width,
                   int height, int n, const char* const* texts, int32_t style, const char*)
    : kvGenericChoice(panel, function) {
  // The label is needed again in FinishCreation, after SetSize has read each string through the
  // scratch buffer. A label that itself lay in that buffer would be overwritten by then.
  const kvTextCopy labelCopy(label);  // the strings are measured in the scratch buffer
  label = labelCopy.get();
  JoinPanel(&x, &y);
  labelWindow = CreateLabelWindow(label, style);
  CreateControl("COMBOBOX", "",
                WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST);
  for (int i = 0; texts && i < n; i++) {
    LRESULT at = SendMessage(controlHandle, CB_INSERTSTRING, static_cast<WPARAM>(i),
                             reinterpret_cast<LPARAM>(texts[i]));
    // SetSize derives the width and the opened height from this count, so the strings have to be
    // in and counted before it is called. A string the control refuses is left out.
    if (at >= 0) count++;
  }
  // With no strings the control refuses this, and nothing is selected.
  SendMessage(controlHandle, CB_SETCURSEL, 0, 0);
  SetSize(x, y, width, height);
  FinishCreation(function, label, style);
}

kvChoice::~kvChoice() {
  if (labelWindow) DestroyWindow(labelWindow);
  labelWindow = 0;
}

void kvChoice::GetSize(int* width, int* height) { UnionSize({controlHandle, labelWindow}, width, height); }

void kvChoice::GetPosition(int* x, int* y) { UnionPosition({controlHandle, labelWindow}, x, y); }

// Places the label first, then the field below it or to its right, and last centres a horizontal
// label on the field. Strings are measured in the button font, the label in its own font. A width
// or height of 0 or below is worked out from the strings.
void kvChoice::SetSize(int x, int y, int width, int height) {
  KeepPosition(&x, &y);
  int fieldX = x, fieldY = y;
  int textHeight = 0;
  if (labelWindow) {
    int labelCharWidth = 0, labelLineHeight = 0, textWidth = 0;
    CharSize(labelFont, &labelCharWidth, &labelLineHeight);
    TextSize(WindowText(labelWindow, 300).c_str(), labelFont, &textWidth, &textHeight);
    MoveWindow(labelWindow, x, y, labelCharWidth + textWidth, textHeight, TRUE);
    if (labelPosition == kvVERTICAL) {
      fieldY += labelLineHeight;
    } else {
      fieldX += labelCharWidth + textWidth;
    }
  }
  int charWidth = 0, lineHeight = 0;
  CharSize(buttonFont, &charWidth, &lineHeight);
  // The field is the widest string plus five character widths: with characters 8 wide and a widest
  // string of 60 it becomes 5 * 8 + 60 = 100. An empty choice has nothing to measure and gets 100.
  if (width <= 0) {
    if (count == 0) {
      width = 100;
    } else {
      int widest = 0;
      for (int32_t i = 0; i < count; i++) {
        int textWidth = 0;
        TextSize(GetString(static_cast<int16_t>(i)), buttonFont, &textWidth, nullptr);
        widest = std::max(widest, textWidth);
      }
      width = 5 * charWidth + widest;
    }
  }
  int rows = static_cast<int>(std::min<int32_t>(count, 10));
  int total;
  if (height <= 0) {
    total = count == 0 ? 10 * lineHeight : (rows + 2) * lineHeight;
    MoveWindow(controlHandle, fieldX, fieldY, width, total, TRUE);
  } else {
    total = count == 0 ? 10 * height + 2 : rows * height + 2;
    MoveWindow(controlHandle, fieldX, fieldY, width, total, TRUE);
    // The index -1 addresses the selection field itself, not a row of the list.
    SendMessage(controlHandle, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), height);
  }
  // The field's real height is known only once the control has been sized, so the label is placed
  // a second time here. With a field 22 high and text 16 high it moves down by 3. The window
  // rectangle is in screen coordinates, so only its differences are used.
  if (labelWindow && labelPosition == kvHORIZONTAL) {
    LRESULT fieldHeight = SendMessage(controlHandle, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
    RECT r{};
    GetWindowRect(labelWindow, &r);
    int labelY = y + static_cast<int>((static_cast<double>(fieldHeight) - textHeight) / 2);
    MoveWindow(labelWindow, x, labelY, r.right - r.left, r.bottom - r.top, TRUE);
  }
  // Reports the field's width and the height it opens to; the label is not part of either.
  OnSize(width, total);
}

// The field keeps the height it opens to.
void kvChoice::Centre(int direction) {
  int dx = 0, dy = 0;
  if (!CentreOffset(direction, &dx, &dy)) return;
  RECT open{};
  // The window rectangle of a closed combo box covers only the field. The opened height is asked
  // for separately and passed on with the move, or the list would lose its room to drop down.
  SendMessage(controlHandle, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&open));
  MoveWindowBy(labelWindow, dx, dy);
  MoveWindowBy(controlHandle, dx, dy, open.bottom - open.top);
}

char* kvChoice::GetLabel() { return LabelWindowText(labelWindow); }

void kvChoice::SetLabel(const char* text) { SetLabelWindowText(labelWindow, text); }

// The copy of the string belongs to this call and goes after the command;
// an entry without text gives "".
int16_t kvChoice::HandleItemCommand(int16_t notification, int16_t) {
  if (notification != CBN_SELCHANGE) return 0;
  kvCommandEvent event(kvEVENT_CHOICE_COMMAND);
  event.commandInt = GetSelection();
  const char* selected = GetStringSelection();
  // The string lies in the scratch buffer, which a command function may overwrite by reading
  // another string; the event therefore gets its own copy.
  char* copy = DuplicateString(selected ? selected : "");
  event.commandString = copy;
  event.eventObject = this;
  ProcessCommand(&event);
  delete[] copy;
  return 1;
}

// Colours are accepted and ignored: these overrides leave the control as it is.
void kvChoice::SetColour1(kvColour*) {}
void kvChoice::SetColour2(kvColour*) {}
void kvChoice::SetColour3(kvColour*) {}

// A negative answer is passed on and not counted. The control is not resized here; a new string
// affects its width and opened height only at the next SetSize.
int32_t kvChoice::Append(const char* text) {
  auto at = static_cast<int32_t>(SendMessage(controlHandle, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
  if (at >= 0) count++;
  return at;
}

void kvChoice::Clear() {
  SendMessage(controlHandle, CB_RESETCONTENT, 0, 0);
  count = 0;
}

// CB_ERR is -1 and stays -1 when narrowed, which is how "nothing selected" reaches the callers.
int16_t kvChoice::GetSelection() { return static_cast<int16_t>(SendMessage(controlHandle, CB_GETCURSEL, 0, 0)); }

// An index of -1 clears the selection.
void kvChoice::SetSelection(int16_t index) { SendMessage(controlHandle, CB_SETCURSEL, static_cast<WPARAM>(index), 0); }

int16_t kvChoice::FindString(const char* text) {
  // The start index -1 makes the search begin at the first string.
  return static_cast<int16_t>(
      SendMessage(controlHandle, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text)));
}

char* kvChoice::GetString(int16_t index) { return ReadEntry(controlHandle, CB_GETLBTEXTLEN, CB_GETLBTEXT, index); }

// ---- the generic list box ----

kvGenericListBox::kvGenericListBox() { kindId = kvKIND_LIST_BOX; }

kvGenericListBox::kvGenericListBox(kvGenericPanel* panel, kvCommandFunction) : kvItem(panel) {
  kindId = kvKIND_LIST_BOX;
}

kvGenericListBox::~kvGenericListBox() {
  delete[] selections;
  selections = nullptr;
}

int16_t kvGenericListBox::Command(kvCommandEvent* event) {
  if (event->extraLong == 0) {
    // In single mode this clears the selection whatever the index is. The hooks are not run for a
    // deselection.
    Deselect(event->commandInt);
    return 0;
  }
  SetSelection(event->commandInt, true);
  return ProcessCommand(event);
}

int16_t kvGenericListBox::ProcessCommand(kvCommandEvent* event) { return ProcessWithHooks(event); }

// In the multiple modes GetSelection answers -1, so the result there is null even with strings
// selected. The call also frees the array handed out by GetSelections.
char* kvGenericListBox::GetStringSelection() {
  int16_t selection = GetSelection();
  return selection < 0 ? nullptr : GetString(selection);
}

int16_t kvGenericListBox::SetStringSelection(const char* text) {
  int16_t index = FindString(text);
  if (index < 0) return 0;
  // In the multiple modes this adds the string to those already selected; in single mode it
  // replaces the selection.
  SetSelection(index, true);
  return 1;
}

int32_t kvGenericListBox::Number() { return count; }

// ---- the list box ----

kvListBox::kvListBox() = default;

kvListBox::kvListBox(kvGenericPanel* panel, kvCommandFunction function, const char* label, int16_t mode, int x,
                     int y, int width, int height, int n, const char* const* texts, int32_t style, const char*)
    : kvGenericListBox(panel, function) {
  JoinPanel(&x, &y);
  // The low two bits are the selection mode, and the scroll bar flag is tested on the full mode
  // below. Mode 9 (8 + 1) gives selectionMode 1 together with LBS_DISABLENOSCROLL.
  selectionMode = static_cast<int16_t>(mode & 3);
  labelWindow = CreateLabelWindow(label, style);
  // WS_VISIBLE is left out: the list is filled while hidden and shown by ShowWindow afterwards.
  DWORD listStyle = WS_CHILD | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY;
  if (selectionMode == kvLB_MULTIPLE) listStyle |= LBS_MULTIPLESEL;
  if (selectionMode == kvLB_EXTENDED) listStyle |= LBS_EXTENDEDSEL;
  if (mode & kvLB_ALWAYS_SCROLLBAR) listStyle |= LBS_DISABLENOSCROLL;
  CreateControl("LISTBOX", "", listStyle);
  for (int i = 0; texts && i < n; i++) {
    if (SendMessage(controlHandle, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(texts[i])) >= 0) count++;
  }
  // The whole mode is tested, so only a plain 0 preselects; mode 8, also single selection, starts
  // with nothing selected.
  if (mode == 0) SendMessage(controlHandle, LB_SETCURSEL, 0, 0);
  ShowWindow(controlHandle, SW_SHOW);
  SetSize(x, y, width, height);
  FinishCreation(function, label, style);
}

kvListBox::~kvListBox() {
  if (labelWindow) DestroyWindow(labelWindow);
  labelWindow = 0;
}

void kvListBox::GetSize(int* width, int* height) { UnionSize({controlHandle, labelWindow}, width, height); }

void kvListBox::GetPosition(int* x, int* y) { UnionPosition({controlHandle, labelWindow}, x, y); }

// The size covers label and list together, and the list gets what the label leaves. In a width of
// 200, a horizontal label with text 40 wide and characters 8 wide takes 48, and the list starts 56
// to the right and is 144 wide. In a height of 80, a label 16 high above the list leaves it 61,
// starting 19 down.
void kvListBox::SetSize(int x, int y, int width, int height) {
  KeepPosition(&x, &y);
  if (width <= 0) width = 200;
  if (height <= 0) height = 80;
  int listX = x, listY = y, listWidth = width, listHeight = height;
  if (labelWindow) {
    int labelCharWidth = 0, textWidth = 0, textHeight = 0;
    CharSize(labelFont, &labelCharWidth, nullptr);
    TextSize(WindowText(labelWindow, 300).c_str(), labelFont, &textWidth, &textHeight);
    if (labelPosition == kvHORIZONTAL) {
      MoveWindow(labelWindow, x, y, textWidth + labelCharWidth, textHeight, TRUE);
      listX = x + textWidth + 2 * labelCharWidth;
      listWidth = width - (listX - x);
    } else {
      MoveWindow(labelWindow, x, y, textWidth, textHeight, TRUE);
      listY = y + textHeight + 3;
      listHeight = height - textHeight - 3;
    }
  }
  // Taking off the label can leave nothing for the list; it then falls back to the default size
  // and extends past the size asked for.
  if (listHeight <= 0) listHeight = 80;
  if (listWidth <= 0) listWidth = 200;
  MoveWindow(controlHandle, listX, listY, listWidth, listHeight, TRUE);
  // Reports the size of label and list together, not the list's own.
  OnSize(width, height);
}

void kvListBox::Centre(int direction) { CentreWindows(direction, {labelWindow, controlHandle}); }

char* kvListBox::GetLabel() { return LabelWindowText(labelWindow); }

void kvListBox::SetLabel(const char* text) { SetLabelWindowText(labelWindow, text); }

int16_t kvListBox::HandleItemCommand(int16_t notification, int16_t) {
  if (notification == LBN_DBLCLK) {
    // The double click counts as handled even when there is no panel to tell.
    if (kvGenericPanel* panel = Panel()) panel->OnDefaultAction(this);
    return 1;
  }
  if (notification != LBN_SELCHANGE) return 0;
  kvCommandEvent event(kvEVENT_LISTBOX_COMMAND);
  int16_t* chosen = nullptr;
  char* copy;
  // GetSelections serves all modes, where GetSelection would answer -1 in the multiple ones. The
  // array is valid only until the next selection query, so its first index is used up before the
  // hooks run. Deselecting the last string in a multiple mode leads to the else branch: index -1
  // and an empty string.
  if (GetSelections(&chosen) > 0) {
    event.commandInt = chosen[0];
    event.clientData = GetClientData(chosen[0]);
    copy = DuplicateString(GetString(chosen[0]));
  } else {
    event.commandInt = -1;
    copy = DuplicateString("");
  }
  event.commandString = copy;
  event.eventObject = this;
  ProcessCommand(&event);
  delete[] copy;
  return 1;
}

void kvListBox::SetColour1(kvColour*) {}
void kvListBox::SetColour2(kvColour*) {}
void kvListBox::SetColour3(kvColour*) {}

int32_t kvListBox::Append(const char* text, void* clientData) {
  auto at = static_cast<int32_t>(SendMessage(controlHandle, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
  if (at < 0) return at;
  count++;
  // The client value is attached at the index the control answered, so it goes with the string
  // just added.
  return static_cast<int32_t>(SendMessage(controlHandle, LB_SETITEMDATA, static_cast<WPARAM>(at),
                                          reinterpret_cast<LPARAM>(clientData)));
}

int32_t kvListBox::Append(const char* text) {
  auto at = static_cast<int32_t>(SendMessage(controlHandle, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
  if (at >= 0) count++;
  return at;
}

// The strings are added to those already there, and counted as the
// control takes them. Hiding the control may move the focus, and a focus
// handler may delete the list box, its control with it: then nothing more
// is done.
int kvListBox::SetStrings(int n, const char* const* texts) {
  // The handle is kept in a local because the members may be gone after ShowWindow; until IsWindow
  // has answered, only locals are read.
  HWND control = controlHandle;
  ShowWindow(control, SW_HIDE);
  if (!IsWindow(control)) return n;
  for (int i = 0; texts && i < n; i++) {
    if (SendMessage(controlHandle, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(texts[i])) >= 0) count++;
  }
  ShowWindow(controlHandle, SW_SHOW);
  return n;
}

int16_t kvListBox::FindString(const char* text) {
  return static_cast<int16_t>(
      SendMessage(controlHandle, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text)));
}

void kvListBox::Clear() {
  SendMessage(controlHandle, LB_RESETCONTENT, 0, 0);
  count = 0;
}

// LB_SETSEL takes the flag first and the index second and changes that one string. It works only
// in the multiple modes; single mode needs LB_SETCURSEL, where -1 clears the selection.
void kvListBox::SetSelection(int16_t index, bool select) {
  if (MultipleSelection()) {
    SendMessage(controlHandle, LB_SETSEL, select ? 1 : 0, MAKELPARAM(index, 0));
  } else {
    SendMessage(controlHandle, LB_SETCURSEL, static_cast<WPARAM>(select ? index : -1), 0);
  }
}

// The index must belong to a string: LB_ERR would come back as a pointer with all bits set, not as
// null. A string added without a client value gives null.
void* kvListBox::GetClientData(int16_t index) {
  return reinterpret_cast<void*>(SendMessage(controlHandle, LB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}

void kvListBox::Deselect(int16_t index) {
  if (MultipleSelection()) {
    SendMessage(controlHandle, LB_SETSEL, 0, MAKELPARAM(index, 0));
  } else {
    SendMessage(controlHandle, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  }
}

int16_t kvListBox::GetSelection() {
  delete[] selections;
  selections = nullptr;
  // In a multiple-selection list LB_GETCURSEL gives the item with the focus, selected or not, so
  // it is not asked.
  if (MultipleSelection()) return -1;
  return static_cast<int16_t>(SendMessage(controlHandle, LB_GETCURSEL, 0, 0));
}

int16_t kvListBox::Selected(int16_t index) {
  return static_cast<int16_t>(SendMessage(controlHandle, LB_GETSEL, static_cast<WPARAM>(index), 0));
}

void kvListBox::Delete(int16_t index) {
  // The control answers with the number of strings left, so 0 is a success when the last one goes;
  // only LB_ERR leaves the count alone.
  if (SendMessage(controlHandle, LB_DELETESTRING, static_cast<WPARAM>(index), 0) != LB_ERR) count--;
}

int16_t kvListBox::GetSelections(int16_t** indices) {
  delete[] selections;
  selections = nullptr;
  int16_t found;
  if (MultipleSelection()) {
    LRESULT selected = SendMessage(controlHandle, LB_GETSELCOUNT, 0, 0);
    if (selected <= 0) return 0;
    // The count is returned as an int16_t, so at most 32767 indices are fetched.
    auto wanted = static_cast<WPARAM>(std::min<LRESULT>(selected, 0x7FFF));
    selections = new int16_t[wanted]();
    LRESULT got = SendMessage(controlHandle, LB_GETSELITEMS, wanted, reinterpret_cast<LPARAM>(selections));
    // A failure (LB_ERR, -1) becomes 0 here and is reported as no selection.
    found = static_cast<int16_t>(std::clamp<LRESULT>(got, 0, wanted));
  } else {
    LRESULT current = SendMessage(controlHandle, LB_GETCURSEL, 0, 0);
    if (current < 0) return 0;
    // Single mode also answers through an array, of one element, so callers read both modes alike.
    selections = new int16_t[1]{static_cast<int16_t>(current)};
    found = 1;
  }
  if (found == 0) return 0;
  if (indices) *indices = selections;
  return found;
}

char* kvListBox::GetString(int16_t index) { return ReadEntry(controlHandle, LB_GETTEXTLEN, LB_GETTEXT, index); }

int16_t kvListBox::ScrollToString(const char* text) {
  int16_t index = FindString(text);
  if (index < 0) return index;
  ScrollToIndex(index);
  return index;
}

void kvListBox::ScrollToIndex(int16_t index) {
  // Near the end of the list the string may stay below the top line, since the control scrolls no
  // further than its last page.
  SendMessage(controlHandle, LB_SETTOPINDEX, static_cast<WPARAM>(index), 0);
}
