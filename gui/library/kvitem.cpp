// The panel item base: item operations, command processing through the
// event hooks, and the geometry of the control window.
#include "kvitem.h"

#include "kvevent.h"
#include "kvlibdata.h"
#include "kvlist.h"
#include "kvsyswin.h"

kvGenericItem::kvGenericItem() {
  kindId = kvKIND_ITEM;
  windowKind = kvWINDOW_CONTROL;
  subControlIds = new kvList();
}

void kvGenericItem::SetClientSize(int width, int height) { SetSize(-1, -1, width, height); }

void kvGenericItem::Centre(int direction) {
  kvGenericWindow* panel = GetParent();
  if (!panel) return;
  int panelWidth = 0, panelHeight = 0, width = 0, height = 0, x = 0, y = 0;
  panel->GetClientSize(&panelWidth, &panelHeight);
  GetSize(&width, &height);
  GetPosition(&x, &y);
  if (direction & 1) x = (panelWidth - width) / 2;
  if (direction & 2) y = (panelHeight - height) / 2;
  SetSize(x, y, width, height);
}

int16_t kvGenericItem::Command(kvCommandEvent*) { return 0; }
int16_t kvGenericItem::ProcessCommand(kvCommandEvent*) { return 0; }

// The item may be gone once its command function has run (a callback may
// delete its own window), so nothing of it is read afterwards.
int16_t kvGenericItem::ProcessWithHooks(kvCommandEvent* event) {
  int16_t answer = CallCommandHooks(event, true);
  if (answer != 0) return answer;
  if (commandFunction) commandFunction(this, event);
  return CallCommandHooks(event, false);
}
int16_t kvGenericItem::GetLabelPosition() { return labelPosition; }
void kvGenericItem::SetLabelPosition(int16_t position) { labelPosition = position; }
kvFont* kvGenericItem::GetLabelFont() { return labelFont; }
kvFont* kvGenericItem::GetButtonFont() { return buttonFont; }
kvColour* kvGenericItem::GetColour1() { return colour1; }
kvColour* kvGenericItem::GetColour2() { return colour2; }
kvColour* kvGenericItem::GetColour3() { return colour3; }

// ---- the Windows item ----

kvItem::kvItem() = default;

kvItem::~kvItem() {
  delete subControlIds;
  subControlIds = nullptr;
}

bool kvItem::HoldsControlId(int32_t id) const {
  if (controlId != 0 && controlId == id) return true;
  return subControlIds && subControlIds->FindObject(reinterpret_cast<const void*>(static_cast<intptr_t>(id)));
}

void kvItem::GetSize(int* width, int* height) {
  RECT r{};
  GetWindowRect(controlHandle, &r);
  if (width) *width = r.right - r.left;
  if (height) *height = r.bottom - r.top;
}

void kvItem::GetPosition(int* x, int* y) {
  RECT r{};
  GetWindowRect(controlHandle, &r);
  POINT corner{r.left, r.top};
  if (parent && parent->GetSysWindow()) ::ScreenToClient(parent->GetSysWindow()->hwnd, &corner);
  if (x) *x = corner.x;
  if (y) *y = corner.y;
}

void kvItem::SetSize(int x, int y, int width, int height) { kvWindow::SetSize(x, y, width, height); }

void kvItem::SetClientSize(int width, int height) { SetSize(-1, -1, width, height); }

void kvItem::SetFocus() { kvWindow::SetFocus(); }

char* kvItem::GetLabel() {
  char* scratch = ScratchBuffer();
  scratch[0] = 0;
  GetWindowText(controlHandle, scratch, static_cast<int>(kvSCRATCH_SIZE));
  return scratch;
}

void kvItem::Show(bool show) {
  ShowWindow(controlHandle, show ? SW_SHOW : SW_HIDE);
  if (show) BringWindowToTop(controlHandle);
}

float kvItem::GetCharWidth() { return static_cast<float>(TextMetricsOf(controlHandle).tmAveCharWidth); }

float kvItem::GetCharHeight() { return static_cast<float>(TextMetricsOf(controlHandle).tmHeight); }

void kvItem::SetLabel(const char* text) { SetWindowText(controlHandle, text); }

void kvItem::GetTextExtent(const char* text, float* width, float* height, float* descent, float* externalLeading,
                           kvFont* font) {
  MeasureText(controlHandle, text, font, width, height, descent, externalLeading);
}

void kvItem::SetColour1(kvColour* colour) { colour1 = colour; }
void kvItem::SetColour2(kvColour* colour) { colour2 = colour; }
void kvItem::SetColour3(kvColour* colour) { colour3 = colour; }
