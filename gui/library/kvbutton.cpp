// Buttons, check boxes and messages: their controls, sizes, values and
// commands.
#include "kvbutton.h"

#include "kvevent.h"
#include "kvlibdata.h"
#include "kvpanel.h"
#include "kvutils.h"

// ---- push buttons ----

kvGenericButton::kvGenericButton() {
  kindId = kvKIND_BUTTON;
  labelPosition = kvHORIZONTAL;
}

// The command function is not stored here; Create hands it to SetCommandFunction once the control
// exists.
kvGenericButton::kvGenericButton(kvGenericPanel* panel, kvCommandFunction) : kvItem(panel) {
  kindId = kvKIND_BUTTON;
  labelPosition = kvHORIZONTAL;
}

int16_t kvGenericButton::Command(kvCommandEvent* event) { return ProcessCommand(event); }
int16_t kvGenericButton::ProcessCommand(kvCommandEvent* event) { return ProcessWithHooks(event); }

kvButton::kvButton() = default;

// The last two arguments are ignored; all the work happens in Create.
kvButton::kvButton(kvGenericPanel* panel, kvCommandFunction function, const char* label, int x, int y, int width,
                   int height, int32_t, const char*)
    : kvGenericButton(panel, function) {
  Create(function, label, x, y, width, height);
}

kvButton::kvButton(kvGenericPanel* panel, kvCommandFunction function, kvBitmap*, int x, int y, int width,
                   int height, int32_t, const char*)
    : kvGenericButton(panel, function) {
  Create(function, "not implemented", x, y, width, height);
}

// The control is created without WS_VISIBLE, sized and only then shown, so it never appears at a
// provisional size. JoinPanel takes x and y by address and must come first, because SetSize uses
// the values it leaves.
void kvButton::Create(kvCommandFunction function, const char* caption, int x, int y, int width, int height) {
  JoinPanel(&x, &y);
  CreateControl("BUTTON", caption, WS_CHILD | WS_TABSTOP);
  SetSize(x, y, width, height);
  ShowWindow(controlHandle, SW_SHOW);
  SetCommandFunction(function);
  if (kvGenericPanel* panel = Panel()) panel->SetLastItem(this);
}

// A negative width or height asks for a size fitted to the caption, each independently of the
// other. With a caption 40 wide and 15 high and a character width of 8, SetSize(x, y, -1, -1)
// gives 3 * 8 + 40 = 64 by 22, the 22.5 being truncated.
void kvButton::SetSize(int x, int y, int width, int height) {
  KeepPosition(&x, &y);
  int textWidth = 0, textHeight = 0, charWidth = 0;
  MeasureCaption(buttonFont, &textWidth, &textHeight, &charWidth);
  if (width < 0) width = 3 * charWidth + textWidth;
  if (height < 0) height = static_cast<int>(textHeight * 1.5);
  MoveWindow(controlHandle, x, y, width, height, TRUE);
  OnSize(width, height);
}

void kvButton::SetFocus() { kvWindow::SetFocus(); }

// The result lies in the scratch buffer, so the caller must not free it, and should copy it if it
// has to last. At most 299 characters fit before the terminating null; clearing the first byte
// leaves an empty string if no text is fetched.
char* kvButton::GetLabel() {
  char* scratch = ScratchBuffer();
  scratch[0] = 0;
  GetWindowText(controlHandle, scratch, 300);
  return scratch;
}

// The command function may delete the button: nothing of it is read after
// the command.
int16_t kvButton::HandleItemCommand(int16_t notification, int16_t) {
  if (notification != BN_CLICKED) return 0;
  kvCommandEvent event(kvEVENT_BUTTON_COMMAND);
  event.eventObject = this;
  ProcessCommand(&event);
  return 1;
}

// Only the text changes: the control keeps its size until SetSize is called with a negative width
// or height.
void kvButton::SetLabel(const char* text) { SetWindowText(controlHandle, text); }
void kvButton::SetColour1(kvColour*) {}
void kvButton::SetColour2(kvColour*) {}
void kvButton::SetColour3(kvColour*) {}

// Records the default on the panel and tells its window through the control id, so the control
// must exist already. Without a panel nothing happens.
void kvButton::SetDefault() {
  kvGenericPanel* panel = Panel();
  if (!panel) return;
  panel->defaultItem = this;
  SendMessage(PanelHandle(), DM_SETDEFID, static_cast<WPARAM>(controlId), 0);
}

void kvButton::Reserved1(int32_t) {}

// ---- check boxes ----

kvGenericCheckBox::kvGenericCheckBox() { kindId = kvKIND_CHECK_BOX; }

kvGenericCheckBox::kvGenericCheckBox(kvGenericPanel* panel, kvCommandFunction) : kvItem(panel) {
  kindId = kvKIND_CHECK_BOX;
}

// The state is set before the command runs, so a function that reads the box sees the event's
// value. BM_SETCHECK raises no click notification, so the command runs once.
int16_t kvGenericCheckBox::Command(kvCommandEvent* event) {
  SetValue(event->commandInt);
  return ProcessCommand(event);
}

int16_t kvGenericCheckBox::ProcessCommand(kvCommandEvent* event) { return ProcessWithHooks(event); }

kvCheckBox::kvCheckBox() = default;

kvCheckBox::kvCheckBox(kvGenericPanel* panel, kvCommandFunction function, const char* label, int x, int y,
                       int width, int height, int32_t, const char*)
    : kvGenericCheckBox(panel, function) {
  Create(function, label, x, y, width, height);
}

kvCheckBox::kvCheckBox(kvGenericPanel* panel, kvCommandFunction function, kvBitmap*, int x, int y, int width,
                       int height, int32_t, const char*)
    : kvGenericCheckBox(panel, function) {
  Create(function, "toggle", x, y, width, height);
}

void kvCheckBox::Create(kvCommandFunction function, const char* caption, int x, int y, int width, int height) {
  JoinPanel(&x, &y);
  // BS_AUTOCHECKBOX makes the control flip its own state on a click, before it notifies its
  // parent; HandleItemCommand relies on this and only reads the value.
  CreateControl("BUTTON", caption, WS_CHILD | WS_TABSTOP | BS_AUTOCHECKBOX);
  SetSize(x, y, width, height);
  ShowWindow(controlHandle, SW_SHOW);
  if (kvGenericPanel* panel = Panel()) panel->SetLastItem(this);
  SetCommandFunction(function);
}

void kvCheckBox::SetSize(int x, int y, int width, int height) {
  KeepPosition(&x, &y);
  int textWidth = 0, textHeight = 0;
  MeasureCaption(buttonFont, &textWidth, &textHeight, nullptr);
  // A caption 50 wide gives a box 70 wide; the height is that of the text alone.
  if (width < 0) width = 20 + textWidth;
  if (height < 0) height = textHeight;
  MoveWindow(controlHandle, x, y, width, height, TRUE);
  OnSize(width, height);
}

// Unlike kvButton::GetLabel, this returns a fresh copy that the caller owns and releases with
// delete[].
char* kvCheckBox::GetLabel() { return DuplicateString(WindowText(controlHandle, 300).c_str()); }

// The event carries the state after the click. The box is not touched once ProcessCommand returns.
int16_t kvCheckBox::HandleItemCommand(int16_t, int16_t) {
  kvCommandEvent event(kvEVENT_CHECKBOX_COMMAND);
  event.commandInt = GetValue();
  event.eventObject = this;
  ProcessCommand(&event);
  return 1;
}

void kvCheckBox::SetLabel(const char* text) { SetWindowText(controlHandle, text); }
void kvCheckBox::SetColour1(kvColour*) {}
void kvCheckBox::SetColour2(kvColour*) {}
void kvCheckBox::SetColour3(kvColour*) {}

void kvCheckBox::SetValue(int16_t state) { SendMessage(controlHandle, BM_SETCHECK, static_cast<WPARAM>(state), 0); }

// The mask keeps the two low bits, which hold the check state: 0 clear, 1 checked, 2
// indeterminate.
int16_t kvCheckBox::GetValue() { return static_cast<int16_t>(SendMessage(controlHandle, BM_GETCHECK, 0, 0) & 3); }

void kvCheckBox::Reserved1(int32_t) {}

// ---- messages ----

kvGenericMessage::kvGenericMessage() { kindId = kvKIND_MESSAGE; }

kvGenericMessage::kvGenericMessage(kvGenericPanel* panel) : kvItem(panel) { kindId = kvKIND_MESSAGE; }

kvMessage::kvMessage() = default;

// The static control's id is not kept: a message takes no commands.
kvMessage::kvMessage(kvGenericPanel* panel, const char* text, int x, int y, int32_t, const char*)
    : kvGenericMessage(panel) {
  // Null pointers leave the position out of this call; GetValidPosition settles it below, before
  // SetSize needs it.
  JoinPanel(nullptr, nullptr);
  controlHandle = CreateExtraWindow("STATIC", text, WS_CHILD | WS_VISIBLE);
  GiveFont(controlHandle, labelFont);
  if (kvGenericPanel* owner = Panel()) owner->GetValidPosition(&x, &y);
  SetSize(x, y, -1, -1);
  if (kvGenericPanel* owner = Panel()) owner->SetLastItem(this);
}

void kvMessage::SetSize(int x, int y, int width, int height) {
  KeepPosition(&x, &y);
  int textWidth = 0, textHeight = 0, charWidth = 0;
  MeasureCaption(labelFont, &textWidth, &textHeight, &charWidth);
  // One character width is added to the text: 40 wide with a character width of 8 gives 48.
  if (width < 0) width = charWidth + textWidth;
  if (height < 0) height = textHeight;
  MoveWindow(controlHandle, x, y, width, height, TRUE);
  OnSize(width, height);
}

// Unlike the button and check box setters, this goes through FitWindowToText, so the control's
// size follows the new text.
void kvMessage::SetLabel(const char* text) { FitWindowToText(controlHandle, text); }
void kvMessage::SetColour1(kvColour*) {}
void kvMessage::SetColour2(kvColour*) {}
void kvMessage::SetColour3(kvColour*) {}
