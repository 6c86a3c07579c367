// Windows: the platform-independent window's tree, user pointer, command
// function and generic behaviour, and the Windows window's operations over
// the window system.
#include "kvwindow.h"

#include <cstring>
#include <vector>

#include "kvapp.h"
#include "kvgdi.h"
#include "kvlist.h"
#include "kvmenu.h"
#include "kvsyswin.h"

kvGenericWindow::kvGenericWindow() {
  kindId = kvKIND_WINDOW;
  cursor = kvStockStandardCursor;
  children = new kvList();
}

// The Windows window's destructor has already detached the window, deleted
// the children and destroyed the system window; what is left here is the
// children list and the name. A window that is not deleted (an automatic
// one) then gives back the holds on its ancestors; a deleted one does so
// once it is freed.
kvGenericWindow::~kvGenericWindow() {
  delete children;
  children = nullptr;
  delete[] name;
  name = nullptr;
  if (beingDeleted == kvBEING_DESTROYED) ReleaseChain(parent);
}

// The destructor runs first and the memory is freed afterwards, as for any
// deletion; a deletion that may not run now does nothing, or waits. An
// ancestor that a handler deleted meanwhile goes only after the window is
// freed: the ancestor's handlers may delete the window again, and while
// its last destructors run it is an object of an abstract class, which
// cannot be deleted even to do nothing.
void kvGenericWindow::operator delete(kvGenericWindow* window, std::destroying_delete_t) {
  if (!window || window->beingDeleted) return;
  if (window->holds > 0) {
    window->deletePending = 1;
    return;
  }
  window->BeginDeletion();
  window->beingDeleted = kvBEING_FREED;
  kvGenericWindow* up = window->parent;
  void* block = dynamic_cast<void*>(window);
  window->~kvGenericWindow();
  ::operator delete(block);
  ReleaseChain(up);
}

void* kvGenericWindow::operator new(std::size_t size) { return ::operator new(size); }

void kvGenericWindow::operator delete(void* block) { ::operator delete(block); }

// While a window goes, its ancestors stay: a handler that deletes one of
// them would otherwise free the parent that the window is still leaving.
void kvGenericWindow::BeginDeletion() {
  if (beingDeleted) return;
  beingDeleted = kvBEING_DESTROYED;
  deletePending = 0;
  HoldChain(parent);
}

// A window is held with its ancestors, since deleting any of them would
// delete it too.
void kvGenericWindow::HoldChain(kvGenericWindow* first) {
  for (kvGenericWindow* up = first; up; up = up->parent) up->holds++;
}

// Nearest first; the chain is listed before, since a window that goes frees
// the link to its parent.
void kvGenericWindow::ReleaseChain(kvGenericWindow* first) {
  std::vector<kvGenericWindow*> chain;
  for (kvGenericWindow* up = first; up; up = up->parent) chain.push_back(up);
  for (kvGenericWindow* window : chain) {
    if (--window->holds > 0 || !window->deletePending || window->beingDeleted) continue;
    window->deletePending = 0;
    delete window;
  }
}

void kvGenericWindow::SetCommandFunction(kvCommandFunction function) {
  if (function) commandFunction = function;
}

void kvGenericWindow::OnPaint() {}
void kvGenericWindow::OnSize(int, int) {}
void kvGenericWindow::OnEvent(kvMouseEvent&) {}
void kvGenericWindow::OnChar(kvKeyEvent&) {}
bool kvGenericWindow::OnClose() { return false; }
void kvGenericWindow::OnActivated(bool) {}
void kvGenericWindow::OnSetFocus() {}
void kvGenericWindow::OnKillFocus() {}
void kvGenericWindow::OnFilesDropped(int, char**, int, int) {}
char* kvGenericWindow::GetLabel() { return nullptr; }
kvSysWindow* kvGenericWindow::GetSysWindow() { return sysWindow; }
kvGenericWindow* kvGenericWindow::GetParent() { return parent; }
kvGenericWindow* kvGenericWindow::GetGrandparent() { return parent ? parent->GetParent() : nullptr; }
kvList* kvGenericWindow::GetChildren() { return children; }
void kvGenericWindow::GetTextExtent(const char*, float*, float*, float*, float*) {}
void kvGenericWindow::SetTitle(const char*) {}
void kvGenericWindow::Fit() {}
void kvGenericWindow::Centre(int) {}

int16_t kvGenericWindow::SetStateFlag(int16_t value) {
  stateFlag = value;
  return stateFlag;
}

void kvGenericWindow::Refresh() { OnPaint(); }

void kvGenericWindow::AddChild(kvGenericWindow* child) {
  if (children && child) children->Append(child);
}

void kvGenericWindow::RemoveChild(kvGenericWindow* child) {
  if (children) children->RemoveObject(child);
}

// Each child is deleted while its node heads the list, so the removal in
// its destructor finds it at once and a window of many children is emptied
// in linear time. A child that names another parent would not take itself
// out of this list: it is taken out here first. A child whose deletion is
// under way (a handler run while it goes called this again) leaves the list
// itself when it is done, and a held child goes when its holds end: both
// are passed over. The window is held meanwhile, so that a child's handler
// that deletes it waits until the walk is done.
void kvGenericWindow::DeleteChildren() {
  kvWindowHold hold(this);
  kvNode* node = children ? children->Head() : nullptr;
  while (node) {
    auto* child = static_cast<kvGenericWindow*>(node->Payload());
    if (child->beingDeleted || child->holds > 0) {
      if (!child->beingDeleted) delete child;  // goes when its holds end
      node = node->Successor();
      continue;
    }
    if (child->parent != this) children->DeleteNode(node);
    delete child;
    node = children->Head();
  }
}

// ---- the Windows window ----

kvMenu* kvPendingPopupMenu = nullptr;

HWND GetWindowHandle(kvGenericWindow* window) {
  auto* w = dynamic_cast<kvWindow*>(window);
  if (!w) return window && window->sysWindow ? window->sysWindow->hwnd : 0;
  if (w->windowKind == kvWINDOW_OWN || w->windowKind == kvWINDOW_MDI_CHILD)
    return w->sysWindow ? w->sysWindow->hwnd : 0;
  return w->controlHandle;
}

kvWindow::kvWindow() = default;

kvWindow::~kvWindow() {
  BeginDeletion();
  if (parent) parent->RemoveChild(this);
  DeleteChildren();
  switch (windowKind) {
    case kvWINDOW_OWN:
      if (sysWindow) {
        HWND handle = sysWindow->hwnd;
        HDC dc = GetDC(handle);
        kvWindow::ReleaseDrawingObjects(dc);
        ReleaseDC(handle, dc);
        sysWindow->Detach();
        delete sysWindow;
      }
      break;
    case kvWINDOW_CONTROL:
      if (controlHandle) DestroyWindow(controlHandle);
      controlHandle = 0;
      break;
    case kvWINDOW_MDI_CHILD:
      if (sysWindow) {
        sysWindow->Detach();
        delete sysWindow;
      }
      break;
    default:
      break;
  }
  sysWindow = nullptr;
  delete children;
  children = nullptr;
}

namespace {

RECT WindowRectOf(kvGenericWindow* window) {
  RECT r{};
  GetWindowRect(GetWindowHandle(window), &r);
  return r;
}

// The top-left corner of a window, in its parent's client coordinates when
// it has a parent.
POINT CornerInParent(kvGenericWindow* window) {
  RECT r = WindowRectOf(window);
  POINT corner{r.left, r.top};
  if (window->GetParent()) ::ScreenToClient(GetWindowHandle(window->GetParent()), &corner);
  return corner;
}

}  // namespace

void kvWindow::GetSize(int* width, int* height) {
  RECT r = WindowRectOf(this);
  if (width) *width = r.right - r.left;
  if (height) *height = r.bottom - r.top;
}

void kvWindow::GetPosition(int* x, int* y) {
  POINT corner = CornerInParent(this);
  if (x) *x = corner.x;
  if (y) *y = corner.y;
}

void kvWindow::GetClientSize(int* width, int* height) {
  RECT r{};
  GetClientRect(GetWindowHandle(this), &r);
  if (width) *width = r.right;
  if (height) *height = r.bottom;
}

void kvWindow::KeepUnchanged(int* x, int* y, int* width, int* height) {
  int currentX, currentY, currentWidth, currentHeight;
  GetPosition(&currentX, &currentY);
  GetSize(&currentWidth, &currentHeight);
  if (*x == -1) *x = currentX;
  if (*y == -1) *y = currentY;
  if (*width == -1) *width = currentWidth;
  if (*height == -1) *height = currentHeight;
}

// The window's size handler runs during the move too, and may delete it.
void kvWindow::SetSize(int x, int y, int width, int height) {
  KeepUnchanged(&x, &y, &width, &height);
  HWND handle = GetWindowHandle(this);
  if (WindowOutlives(this, [&] { MoveWindow(handle, x, y, width, height, TRUE); })) OnSize(width, height);
}

void kvWindow::SetClientSize(int width, int height) {
  HWND handle = GetWindowHandle(this);
  RECT client{}, outer{};
  GetClientRect(handle, &client);
  GetWindowRect(handle, &outer);
  int outerWidth = width + (outer.right - outer.left) - client.right;
  int outerHeight = height + (outer.bottom - outer.top) - client.bottom;
  POINT corner = CornerInParent(this);
  if (WindowOutlives(this, [&] { MoveWindow(handle, corner.x, corner.y, outerWidth, outerHeight, TRUE); }))
    OnSize(outerWidth, outerHeight);
}

void kvWindow::ClientToScreen(int* x, int* y) {
  POINT p{x ? *x : 0, y ? *y : 0};
  ::ClientToScreen(GetWindowHandle(this), &p);
  if (x) *x = p.x;
  if (y) *y = p.y;
}

void kvWindow::ScreenToClient(int* x, int* y) {
  POINT p{x ? *x : 0, y ? *y : 0};
  ::ScreenToClient(GetWindowHandle(this), &p);
  if (x) *x = p.x;
  if (y) *y = p.y;
}

namespace {

// The handle that focus, capture, enabling and dropped files act on: the
// system window's for windows of their own, the control's for items; 0 for
// any other kind.
HWND InputHandle(kvWindow* window) {
  if (window->windowKind == kvWINDOW_OWN) return window->sysWindow ? window->sysWindow->hwnd : 0;
  if (window->windowKind == kvWINDOW_CONTROL) return window->controlHandle;
  return 0;
}

}  // namespace

void kvWindow::Enable(bool enable) {
  enabled = enable ? 1 : 0;
  if (HWND h = InputHandle(this)) EnableWindow(h, enable);
}

void kvWindow::SetFocus() {
  if (HWND h = InputHandle(this)) ::SetFocus(h);
}

void kvWindow::CaptureMouse() {
  if (HWND h = InputHandle(this)) SetCapture(h);
}

void kvWindow::ReleaseMouse() { ReleaseCapture(); }

void kvWindow::AcceptDroppedFiles(bool accept) {
  if (HWND h = InputHandle(this)) DragAcceptFiles(h, accept);
}

void kvWindow::Show(bool show) {
  HWND handle = GetWindowHandle(this);
  ShowWindow(handle, show ? SW_SHOW : SW_HIDE);
  if (show) BringWindowToTop(handle);
}

kvCursor* kvWindow::SetCursor(kvCursor* newCursor) {
  kvCursor* previous = cursor;
  cursor = newCursor;
  if (newCursor) {
    POINT at{};
    GetCursorPos(&at);
    RECT r = WindowRectOf(this);
    if (PtInRect(&r, at)) ::SetCursor(newCursor->handle);
  }
  return previous;
}

void kvWindow::Spare(int16_t, int16_t) {}

TEXTMETRIC TextMetricsOf(HWND window) {
  HDC dc = GetDC(window);
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  ReleaseDC(window, dc);
  return tm;
}

void MeasureText(HWND window, const char* text, kvFont* font, float* width, float* height, float* descent,
                 float* externalLeading) {
  HDC dc = GetDC(window);
  HFONT handle = font ? font->GetHandle(dc) : 0;
  HGDIOBJ previous = handle ? SelectObject(dc, handle) : 0;
  const char* measured = text ? text : "";
  SIZE extent{};
  GetTextExtentPoint(dc, measured, static_cast<int>(std::strlen(measured)), &extent);
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  if (handle) SelectObject(dc, previous);
  ReleaseDC(window, dc);
  if (width) *width = static_cast<float>(extent.cx);
  if (height) *height = static_cast<float>(extent.cy);
  if (descent) *descent = static_cast<float>(tm.tmDescent);
  if (externalLeading) *externalLeading = static_cast<float>(tm.tmExternalLeading);
}

float kvWindow::GetCharWidth() { return static_cast<float>(TextMetricsOf(GetWindowHandle(this)).tmAveCharWidth); }

float kvWindow::GetCharHeight() { return static_cast<float>(TextMetricsOf(GetWindowHandle(this)).tmHeight); }

void kvWindow::GetTextExtent(const char* text, float* width, float* height, float* descent,
                             float* externalLeading) {
  MeasureText(GetWindowHandle(this), text, nullptr, width, height, descent, externalLeading);
}

// The chosen entry's WM_COMMAND is dispatched while the menu is still
// pending: the child system window hands it to the pending menu. Pop-up
// menus do not nest.
int kvWindow::PopupMenu(kvMenu* menu, float x, float y) {
  HWND handle = GetWindowHandle(this);
  POINT at{static_cast<int>(x), static_cast<int>(y)};
  ::ClientToScreen(handle, &at);
  kvPendingPopupMenu = menu;
  TrackPopupMenu(menu ? menu->controlHandle : 0, TPM_LEFTBUTTON, at.x, at.y, 0, handle, nullptr);
  DrainMessages();
  kvPendingPopupMenu = nullptr;
  return 1;
}

int16_t kvWindow::HandleItemCommand(int16_t, int16_t) { return 0; }

void kvWindow::ReleaseDrawingObjects(HDC) {}
