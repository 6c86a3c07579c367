// The panel item base: item operations, command processing through the
// event hooks, the geometry of the control window, and the making of an
// item's controls on its panel.
#include "kvitem.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "kvapp.h"
#include "kvevent.h"
#include "kvgdi.h"
#include "kvlibdata.h"
#include "kvlist.h"
#include "kvpanel.h"
#include "kvsyswin.h"
#include "kvtypetree.h"
#include "kvutils.h"

// HoldsControlId searches this list for the ids of an item's further controls; kvItem's destructor
// deletes it.
kvGenericItem::kvGenericItem() {
  kindId = kvKIND_ITEM;
  windowKind = kvWINDOW_CONTROL;
  subControlIds = new kvList();
}

kvGenericItem::kvGenericItem(kvGenericPanel* panel) : kvGenericItem() { TakePanelSettings(panel); }

// Fonts and colours are taken over as pointers, so a panel that later gets another font does not
// change items made before. With a null panel just the parent is set.
void kvGenericItem::TakePanelSettings(kvGenericPanel* panel) {
  parent = panel;
  if (!panel) return;
  labelPosition = panel->labelPosition;
  buttonFont = panel->GetButtonFont();
  labelFont = panel->GetLabelFont();
  colour1 = panel->GetColour1();
  colour2 = panel->GetColour2();
  colour3 = panel->GetColour3();
}

namespace {

// The watches in force, innermost first; an item that goes clears its own.
kvItemWatch* itemWatches = nullptr;

}  // namespace

// Watches form a chain through outer, and the destructor puts the outer one back as head, so they
// must end in reverse order of their making, as local variables do.
kvItemWatch::kvItemWatch(kvGenericItem* watched) : item(watched), outer(itemWatches) { itemWatches = this; }

kvItemWatch::~kvItemWatch() { itemWatches = outer; }

kvGenericItem::~kvGenericItem() {
  // The search goes through the whole chain, since nested command processing can have several
  // watches on the same item.
  for (kvItemWatch* watch = itemWatches; watch; watch = watch->outer)
    if (watch->item == this) watch->item = nullptr;
  if (auto* panel = dynamic_cast<kvGenericPanel*>(parent); panel && panel->defaultItem == this)
    panel->defaultItem = nullptr;
}

void kvGenericItem::SetClientSize(int width, int height) { SetSize(-1, -1, width, height); }

// Bit 1 of direction centres across and bit 2 down; an axis without its bit keeps its present
// place. An item 50 wide on a panel 200 wide gets x = 75, and one wider than the panel gets a
// negative x.
bool kvGenericItem::CentredPlace(int direction, int* x, int* y, int* width, int* height) {
  kvGenericWindow* panel = GetParent();
  if (!panel) return false;
  int panelWidth = 0, panelHeight = 0;
  panel->GetClientSize(&panelWidth, &panelHeight);
  GetSize(width, height);
  GetPosition(x, y);
  if (direction & 1) *x = (panelWidth - *width) / 2;
  if (direction & 2) *y = (panelHeight - *height) / 2;
  return true;
}

void kvGenericItem::Centre(int direction) {
  int x = 0, y = 0, width = 0, height = 0;
  if (CentredPlace(direction, &x, &y, &width, &height)) SetSize(x, y, width, height);
}

int16_t kvGenericItem::Command(kvCommandEvent*) { return 0; }
int16_t kvGenericItem::ProcessCommand(kvCommandEvent*) { return 0; }

// The item may be gone once its command function has run (a callback may
// delete its own window), so nothing of it is read afterwards. A hook run
// before may delete it too: its command function is then not called, and
// the hooks after processing run as they would have.
int16_t kvGenericItem::ProcessWithHooks(kvCommandEvent* event) {
  kvItemWatch watch(this);
  int16_t answer = CallCommandHooks(event, true);
  // A nonzero answer from the first hooks ends the processing: neither the command function nor
  // the later hooks run.
  if (answer != 0) return answer;
  if (watch.Alive() && commandFunction) commandFunction(this, event);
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

kvItem::kvItem(kvGenericPanel* panel) : kvGenericItem(panel) {}

namespace {

// Several items may hold the same id, hence the multimap. The static inside the function is built
// at first use, whatever the order in which globals are initialised.
std::unordered_multimap<int32_t, kvItem*>& ItemIndex() {
  static std::unordered_multimap<int32_t, kvItem*> index;
  return index;
}

}  // namespace

kvItem::~kvItem() {
  for (int32_t id : indexedIds) {
    auto [first, last] = ItemIndex().equal_range(id);
    for (auto entry = first; entry != last; ++entry) {
      if (entry->second != this) continue;
      ItemIndex().erase(entry);
      // The erase makes the iterator invalid, so the loop must stop here. An id indexed twice
      // stands twice in indexedIds, and each pass takes out one entry.
      break;
    }
  }
  if (kvGenericPanel* panel = Panel()) panel->ResetLayout();
  delete subControlIds;
  subControlIds = nullptr;
}

// The two records belong together: the destructor finds the entries to remove through indexedIds,
// and an entry left behind would point to a deleted item.
void kvItem::IndexControlId(int32_t id) {
  ItemIndex().emplace(id, this);
  indexedIds.push_back(id);
}

// Sets decided just when exactly one matching item lies under the window. A null answer with
// decided false leaves the question open, and the caller has to search the windows itself.
kvItem* FindIndexedItem(kvGenericWindow* window, int32_t id, bool* decided) {
  *decided = false;
  kvItem* found = nullptr;
  auto [first, last] = ItemIndex().equal_range(id);
  for (auto entry = first; entry != last; ++entry) {
    kvItem* item = entry->second;
    // The entry says what the id was when it was indexed; the item is asked whether it still holds
    // it.
    if (!item->HoldsControlId(id)) continue;
    bool under = false;
    // The climb passes through nested panels and ends at the first ancestor that is not a panel,
    // after comparing that one too. An item on a panel inside a panel in a frame is found from
    // either panel and from the frame, but not from above the frame.
    for (kvGenericWindow* up = item->GetParent(); up; up = up->GetParent()) {
      if (up == window) {
        under = true;
        break;
      }
      if (!TypeDescendsFrom(up->kindId, kvKIND_PANEL)) break;
    }
    if (!under) continue;
    if (found) return nullptr;  // two of them: the walk knows which comes first
    found = item;
  }
  *decided = found != nullptr;
  return found;
}

bool kvItem::HoldsControlId(int32_t id) const {
  // Zero means that no control was made, so it never matches here.
  if (controlId != 0 && controlId == id) return true;
  // The list keeps the id itself as the pointer value, not the address of a number.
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
  // GetWindowRect answers in screen coordinates. With the panel's client corner at (100, 50), a
  // control at (130, 70) is at (30, 20); without a parent window the screen coordinates are
  // returned.
  if (parent && parent->GetSysWindow()) ::ScreenToClient(parent->GetSysWindow()->hwnd, &corner);
  if (x) *x = corner.x;
  if (y) *y = corner.y;
}

void kvItem::SetSize(int x, int y, int width, int height) { kvWindow::SetSize(x, y, width, height); }

void kvItem::SetClientSize(int width, int height) { SetSize(-1, -1, width, height); }

void kvItem::SetFocus() { kvWindow::SetFocus(); }

char* kvItem::GetLabel() {
  char* scratch = ScratchBuffer();
  // Emptied first, so that a failed read gives an empty string and not what the buffer held
  // before. The caller does not own the text and should copy it to keep it.
  scratch[0] = 0;
  GetWindowText(controlHandle, scratch, static_cast<int>(kvSCRATCH_SIZE));
  return scratch;
}

void kvItem::Show(bool show) {
  // Acts on the main control alone; a separate label window is not shown or hidden here.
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

// ---- making the controls ----

kvGenericPanel* kvItem::Panel() const {
  // The parent must be of a panel kind and also pass the cast; an item whose parent is something
  // else counts as having no panel.
  if (!parent || !TypeDescendsFrom(parent->kindId, kvKIND_PANEL)) return nullptr;
  return dynamic_cast<kvGenericPanel*>(parent);
}

HWND kvItem::PanelHandle() const {
  kvSysWindow* panelSys = parent ? parent->GetSysWindow() : nullptr;
  return panelSys ? panelSys->hwnd : 0;
}

// The parent must be set before this call, because Panel reads it. Without a panel the coordinates
// stay as given; otherwise GetValidPosition may replace them.
void kvItem::JoinPanel(int* x, int* y) {
  kvGenericPanel* panel = Panel();
  if (!panel) return;
  panel->AddChild(this);
  buttonFont = panel->GetButtonFont();
  labelFont = panel->GetLabelFont();
  colour1 = panel->GetColour1();
  colour2 = panel->GetColour2();
  colour3 = panel->GetColour3();
  windowKind = kvWINDOW_CONTROL;
  panel->GetValidPosition(x, y);
}

// The new id is neither stored in controlId nor indexed, so a caller that expects commands from
// this window must record it. The window starts with no size and has to be placed afterwards.
HWND kvItem::CreateExtraWindow(const char* className, const char* text, DWORD style) {
  int32_t id = NewControlId();
  return CreateWindowEx(0, className, text, style, 0, 0, 0, 0, PanelHandle(), static_cast<HMENU>(id), kvInstance,
                        nullptr);
}

HWND kvItem::CreateControl(const char* className, const char* text, DWORD style) {
  // The id is kept as a signed 16-bit value, which is also the index key: 40000 would become
  // -25536, and a lookup must use that form. The cast through uint16_t below gives the window
  // 40000 again.
  controlId = static_cast<int16_t>(NewControlId());
  IndexControlId(controlId);
  controlHandle = CreateWindowEx(0, className, text, style, 0, 0, 0, 0, PanelHandle(),
                                 static_cast<HMENU>(static_cast<uint16_t>(controlId)), kvInstance, nullptr);
  GiveFont(controlHandle, buttonFont);
  return controlHandle;
}

HWND kvItem::CreateLabelWindow(const char* label, int32_t style) {
  if (!label) return 0;
  // For a digit-width label "Speed" the window first holds "00000", so measuring it gives the room
  // for five digits. FinishCreation puts in the real text.
  std::string shown = (style & kvDIGIT_WIDTH_LABEL) ? std::string(std::strlen(label), '0') : std::string(label);
  HWND window = CreateExtraWindow("STATIC", shown.c_str(), WS_CHILD | WS_VISIBLE);
  GiveFont(window, labelFont);
  return window;
}

// Must come after the layout is measured, since SetLabel replaces the zeros that stood in for a
// digit-width label.
void kvItem::FinishCreation(kvCommandFunction function, const char* label, int32_t style) {
  if (kvGenericPanel* panel = Panel()) panel->SetLastItem(this);
  SetCommandFunction(function);
  if ((style & kvDIGIT_WIDTH_LABEL) && label) SetLabel(label);
}

void kvItem::GiveFont(HWND window, kvFont* font) {
  if (!window || !font) return;
  HDC dc = GetWindowDC(window);
  // The first call for a font makes its drawing object for this device context. The window only
  // borrows the handle, so the kvFont must outlive its use there.
  HFONT handle = font->GetHandle(dc);
  if (handle) SendMessage(window, WM_SETFONT, handle, FALSE);
  ReleaseDC(window, dc);
}

// The size counts the closing zero: 300 reads at most 299 characters, and 0 or less is raised to
// 1, which gives an empty string.
std::string kvItem::WindowText(HWND window, int size) {
  std::vector<char> buffer(static_cast<size_t>(std::max(size, 1)) + 1, 0);
  GetWindowText(window, buffer.data(), std::max(size, 1));
  return buffer.data();
}

void kvItem::TextSize(const char* text, kvFont* font, int* width, int* height) {
  float w = 0, h = 0;
  GetTextExtent(text, &w, &h, nullptr, nullptr, font);
  // Fractions are cut off, not rounded: 41.7 becomes 41.
  if (width) *width = static_cast<int>(w);
  if (height) *height = static_cast<int>(h);
}

void kvItem::CharSize(kvFont* font, int* width, int* height) { GetFontCharSize(controlHandle, width, height, font); }

void kvItem::MeasureCaption(kvFont* font, int* textWidth, int* textHeight, int* charWidth) {
  std::string caption = WindowText(controlHandle, 300);
  TextSize(caption.c_str(), font, textWidth, textHeight);
  CharSize(font, charWidth, nullptr);
}

POINT kvItem::CornerOf(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  POINT corner{r.left, r.top};
  if (parent && parent->GetSysWindow()) ::ScreenToClient(parent->GetSysWindow()->hwnd, &corner);
  return corner;
}

// Gives the shift to the centred place instead of the place itself, so that an item of several
// windows can move them all alike. On false, dx and dy are left untouched.
bool kvItem::CentreOffset(int direction, int* dx, int* dy) {
  int x = 0, y = 0, width = 0, height = 0, fromX = 0, fromY = 0;
  if (!CentredPlace(direction, &x, &y, &width, &height)) return false;
  GetPosition(&fromX, &fromY);
  *dx = x - fromX;
  *dy = y - fromY;
  return true;
}

void kvItem::MoveWindowBy(HWND window, int dx, int dy, int height) {
  if (!window) return;
  RECT r{};
  GetWindowRect(window, &r);
  POINT corner = CornerOf(window);
  // MoveWindow expects a child's place in its parent's client coordinates, which is why the corner
  // goes through CornerOf. A negative height keeps the present one.
  MoveWindow(window, corner.x + dx, corner.y + dy, r.right - r.left, height < 0 ? r.bottom - r.top : height, TRUE);
}

// One shift for all keeps the windows' arrangement. If an item 80 wide starts at 10 on a panel 200
// wide, the shift is 50: a label at 10 goes to 60 and a control at 40 to 90.
void kvItem::CentreWindows(int direction, std::initializer_list<HWND> windows) {
  int dx = 0, dy = 0;
  if (!CentreOffset(direction, &dx, &dy)) return;
  for (HWND window : windows) MoveWindowBy(window, dx, dy);
}

void kvItem::FitWindowToText(HWND window, const char* text) {
  POINT corner = CornerOf(window);
  int width = 0, height = 0;
  TextSize(text, labelFont, &width, &height);
  // The corner stays and the width follows the text with 10 pixels to spare: a text 60 wide gets a
  // window of 70.
  MoveWindow(window, corner.x, corner.y, 10 + width, height, TRUE);
  SetWindowText(window, text);
}

void kvItem::SetLabelWindowText(HWND labelWindow, const char* text) {
  if (labelWindow) FitWindowToText(labelWindow, text);
}

char* kvItem::LabelWindowText(HWND labelWindow) {
  // Null says that there is no label window; a label without text gives an empty string.
  if (!labelWindow) return nullptr;
  char* scratch = ScratchBuffer();
  scratch[0] = 0;
  GetWindowText(labelWindow, scratch, 300);
  return scratch;
}

namespace {

// The union of the windows' screen rectangles; empty says there was none.
// (A flag, not a negative left edge, marks it empty: windows may lie left
// of the screen.)
RECT UnionRect(const HWND* windows, size_t count, bool* empty) {
  RECT u{};
  *empty = true;
  for (size_t i = 0; i < count; i++) {
    if (!windows[i]) continue;
    RECT r{};
    GetWindowRect(windows[i], &r);
    if (*empty) {
      // The first window starts the union. Starting from the zeroed rectangle would draw in the
      // screen's origin: windows spanning 100 to 150 and 160 to 300 would measure 300 wide instead
      // of 200.
      u = r;
      *empty = false;
      continue;
    }
    u.left = std::min(u.left, r.left);
    u.top = std::min(u.top, r.top);
    u.right = std::max(u.right, r.right);
    u.bottom = std::max(u.bottom, r.bottom);
  }
  return u;
}

}  // namespace

void kvItem::UnionSize(const HWND* windows, size_t count, int* width, int* height) {
  bool empty;
  RECT u = UnionRect(windows, count, &empty);
  if (width) *width = u.right - u.left;
  if (height) *height = u.bottom - u.top;
}

void kvItem::UnionPosition(const HWND* windows, size_t count, int* x, int* y) {
  bool empty;
  RECT u = UnionRect(windows, count, &empty);
  POINT corner{u.left, u.top};
  // With no window the answer stays (0, 0); converting it would give the screen origin as seen
  // from the panel.
  if (!empty && parent && parent->GetSysWindow()) ::ScreenToClient(parent->GetSysWindow()->hwnd, &corner);
  if (x) *x = corner.x;
  if (y) *y = corner.y;
}

// Each axis is filled in by itself: (-1, 20) for an item at (5, 8) becomes (5, 20). So -1 cannot
// be asked for as a real coordinate.
void kvItem::KeepPosition(int* x, int* y) {
  if (*x != -1 && *y != -1) return;
  int currentX = 0, currentY = 0;
  GetPosition(&currentX, &currentY);
  if (*x == -1) *x = currentX;
  if (*y == -1) *y = currentY;
}

// ---- dispatching ----

int16_t DispatchCommandEvent(kvEvent* event) {
  // The class test is what makes the static_cast below valid.
  if (!event || event->eventClass != kvKIND_COMMAND_EVENT) return 0;
  if (auto* item = dynamic_cast<kvGenericItem*>(event->eventObject))
    item->ProcessCommand(static_cast<kvCommandEvent*>(event));
  // The item's own answer is dropped, and the item may be gone by now, so nothing of it is read.
  return 0;
}
