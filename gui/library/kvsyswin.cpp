// System windows and the library's window and dialog procedures.
#include "kvsyswin.h"

#include <cstring>
#include <vector>

#include "kvapp.h"
#include "kvframe.h"
#include "kvlibdata.h"
#include "kvlist.h"
#include "kvsysframe.h"
#include "kvtypetree.h"
#include "kvutils.h"
#include "kvwindow.h"

// Routes window messages to the kvSysWindow that owns the handle. Create marks its object while
// the window is being made, so that early messages find it; later KVWNDPROC uses the pointer
// stored in the window and KVDLGPROC the handle list. Both procedures record the message, divert
// those for detached or dying windows, then try DispatchCommon before their own cases. Handlers
// may delete the system window, so a watch on the stack reports whether it survived. Detach cuts
// the link before destroying the window, and what still arrives gets default handling.
kvSysWindow* kvWindowBeingCreated = nullptr;
int16_t kvShiftDown = 0;
int16_t kvControlDown = 0;

kvSysWindow* FindSysWindow(HWND hwnd) {
  if (!kvWindowHandleList || !hwnd) return nullptr;
  kvNode* node = kvWindowHandleList->FindKey(hwnd);
  // The cast relies on Create, which enters the system window itself as the payload under its
  // handle.
  return node ? static_cast<kvSysWindow*>(node->Payload()) : nullptr;
}

// ---- the system window ----

kvSysWindow::kvSysWindow() { backgroundBrush = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)); }

kvSysWindow::~kvSysWindow() {
  // Handlers still running on this object learn from their cleared watch that it is gone, and the
  // watch's own destructor then leaves the freed list alone.
  for (kvSysWindowWatch* w = watches; w; w = w->next) w->sysWindow = nullptr;
  // Without this, FindSysWindow would go on returning a deleted object for the handle.
  if (kvWindowHandleList) kvWindowHandleList->RemoveObject(this);
  if (kvWindowBeingCreated == this) kvWindowBeingCreated = nullptr;
}

// The old head is read into next before the body puts this watch in its place, so the order of
// these two steps matters.
kvSysWindowWatch::kvSysWindowWatch(kvSysWindow* watched) : sysWindow(watched), next(watched->watches) {
  watched->watches = this;
}

// Watches end in the reverse order of their start (they live on the stack
// of nested handlers), so this one is at the head of a living window's list.
kvSysWindowWatch::~kvSysWindowWatch() {
  // A null pointer means the system window was destroyed first, and there is no list left to
  // unlink from.
  if (sysWindow) sysWindow->watches = next;
}

// Values outside the range stop at its ends: 40000 becomes 32767 and -40000 becomes -32768.
int ClampScrollValue(int32_t value) { return value < -32768 ? -32768 : value > 32767 ? 32767 : value; }

// Far-off points and scroll offsets end at the edge of the 16-bit range.
void kvSysWindow::LogicalToDevice(float x, float y, int16_t* deviceX, int16_t* deviceY) {
  // The product is formed in double because a 32-bit position times the pixels per unit can exceed
  // 32 bits. At scroll position 10 with 8 pixels per unit, logical x 100 is device x 20.
  if (deviceX) *deviceX = ToShortUnits(static_cast<double>(x) - static_cast<double>(scrollPositionH) * pixelsPerUnitH);
  if (deviceY) *deviceY = ToShortUnits(static_cast<double>(y) - static_cast<double>(scrollPositionV) * pixelsPerUnitV);
}

void kvSysWindow::DeviceToLogical(int16_t x, int16_t y, float* logicalX, float* logicalY) {
  // The inverse adds the offset back, so device x 20 at position 10 with 8 pixels per unit is
  // logical 100. Widening to 64 bits comes before the multiplication to keep it from overflowing.
  if (logicalX) *logicalX = static_cast<float>(x + static_cast<int64_t>(scrollPositionH) * pixelsPerUnitH);
  if (logicalY) *logicalY = static_cast<float>(y + static_cast<int64_t>(scrollPositionV) * pixelsPerUnitV);
}

void kvSysWindow::OnCreate(CREATESTRUCT*) {}
// Answering true keeps KVWNDPROC from passing WM_PAINT to the default procedure.
bool kvSysWindow::OnPaint() { return true; }
void kvSysWindow::OnSize(int, int, int) {}
void kvSysWindow::OnHScroll(int, int, HWND) {}
void kvSysWindow::OnVScroll(int, int, HWND) {}
// Answering false makes DispatchCommon pass the command to DefaultProc.
bool kvSysWindow::OnCommand(WORD, WORD, HWND) { return false; }

HBRUSH kvSysWindow::OnCtlColor(HDC dc, HWND, int controlType, UINT, WPARAM, LPARAM) {
  // Static controls and buttons get the background brush. The text background colour is set as
  // well, since the characters' cells are filled with that colour and not with the brush.
  if ((controlType == CTLCOLOR_STATIC || controlType == CTLCOLOR_BTN) && backgroundBrush) {
    SetBkColor(dc, RGB(200, 200, 200));
    return backgroundBrush;
  }
  return 0;
}

// Answering false leaves the erasing to the default procedure, which uses the brush of the window
// class.
bool kvSysWindow::EraseBackground(HDC) { return false; }
void kvSysWindow::MenuSelect(WORD, WORD, HMENU) {}
// Answering false refuses the close, so a window stays open unless a derived class decides
// otherwise.
bool kvSysWindow::OnClose() { return false; }
bool kvSysWindow::OnDestroy() { return true; }

bool kvSysWindow::OnSetFocus(HWND) {
  if (!window) return false;
  // The window's handler may delete this object, so no member is read after the call. The same
  // holds in OnKillFocus.
  window->OnSetFocus();
  return true;
}

bool kvSysWindow::OnKillFocus(WORD) {
  if (!window) return false;
  window->OnKillFocus();
  return true;
}

void kvSysWindow::OnDropFiles(HDROP drop) {
  POINT at{};
  DragQueryPoint(drop, &at);
  int count = static_cast<int>(DragQueryFile(drop, 0xFFFF, nullptr, 0));
  std::vector<char*> names;
  char* scratch = ScratchBuffer();
  for (int i = 0; i < count; i++) {
    scratch[0] = 0;
    DragQueryFile(drop, static_cast<UINT>(i), scratch, static_cast<UINT>(kvSCRATCH_SIZE));
    scratch[kvSCRATCH_SIZE - 1] = 0;
    // Each name is read into the same scratch buffer, so it must be copied before the next one
    // overwrites it.
    names.push_back(DuplicateString(scratch));
  }
  // This frees the drop handle, so it has to follow the last query. Doing it before the window's
  // handler means the handle is released whatever that handler does.
  DragFinish(drop);
  if (window) window->OnFilesDropped(count, names.data(), at.x, at.y);
  // The names are freed as soon as the handler returns; a handler that wants to keep one must copy
  // it. Only locals are used here, so the handler may delete this object.
  for (char* n : names) delete[] n;
}

void kvSysWindow::OnLeftDown(int, int, WORD) {}
void kvSysWindow::OnLeftUp(int, int, WORD) {}
void kvSysWindow::OnLeftDoubleClick(int, int, WORD) {}
void kvSysWindow::OnMiddleDown(int, int, WORD) {}
void kvSysWindow::OnMiddleUp(int, int, WORD) {}
void kvSysWindow::OnMiddleDoubleClick(int, int, WORD) {}
void kvSysWindow::OnRightDown(int, int, WORD) {}
void kvSysWindow::OnRightUp(int, int, WORD) {}
void kvSysWindow::OnRightDoubleClick(int, int, WORD) {}
void kvSysWindow::OnMouseMove(int, int, WORD) {}
void kvSysWindow::OnMouseEnter(int, int, WORD) {}
void kvSysWindow::OnMouseLeave(int, int, WORD) {}
void kvSysWindow::OnChar(WORD, bool) {}

// An MDI parent that becomes active also activates its active child, unless
// that child is being deleted.
int kvSysWindow::OnActivate(int state, HWND, bool) {
  if (!window) return 1;
  bool active = state == WA_ACTIVE || state == WA_CLICKACTIVE;
  // The watch must exist before OnActivated runs, because the members read afterwards are valid
  // only if this object survived that call.
  kvSysWindowWatch watch(this);
  window->OnActivated(active);
  // Losing the activation is not passed on to the child; only gaining it is.
  if (!active || !watch.Alive()) return 0;
  auto* mdi = dynamic_cast<kvSysMDIParent*>(this);
  kvSysMDIChild* child = mdi ? mdi->activeChild : nullptr;
  if (child && mdi->frame && mdi->frame->style == kvMDI_PARENT && child->window &&
      !child->window->IsBeingDeleted())
    child->window->OnActivated(true);
  return 0;
}

int16_t kvSysWindow::MDIActivate(bool, HWND, HWND) { return 1; }

LRESULT kvSysWindow::DefaultProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, message, wParam, lParam);
}

bool kvSysWindow::PreTranslate(MSG*) { return false; }

void RemoveWindowMenu(kvSysWindow* sysWindow) {
  if (!sysWindow || !sysWindow->menu) return;
  int count = GetMenuItemCount(sysWindow->menu);
  for (int position = 0; position < count; position++) {
    char text[101] = {0};
    GetMenuString(sysWindow->menu, static_cast<UINT>(position), text, 100, MF_BYPOSITION);
    if (std::strcmp(text, "&Window") == 0) {
      // Removing an item shifts the later ones down by one, so the position and count would no
      // longer match. The search therefore ends at the first match.
      RemoveMenu(sysWindow->menu, static_cast<UINT>(position), MF_BYPOSITION);
      return;
    }
  }
}

BOOL kvSysWindow::Detach() {
  // Destroying a window also destroys the menu attached to it with its pop-ups, so the shared
  // pop-up has to be out of the menu before DestroyWindow runs.
  RemoveWindowMenu(this);
  HWND handle = hwnd;
  // The stored pointer and hwnd are cleared before the window is destroyed. Messages sent by
  // DestroyWindow can still find this object through the handle list, and the zero hwnd then tells
  // both procedures to use DetachedDefault instead of the handlers.
  if (handle) SetWindowLongPtr(handle, 0, 0);
  hwnd = 0;
  // For frames and dialog boxes, the parent, or the application's top frame when there is no
  // parent, is raised while this window still exists. A window that is itself the top frame raises
  // nothing.
  if (window && (TypeDescendsFrom(window->kindId, kvKIND_FRAME) || TypeDescendsFrom(window->kindId, kvKIND_DIALOG_BOX))) {
    kvGenericWindow* parentWindow = window->GetParent();
    if (parentWindow) {
      kvSysWindow* parentSys = parentWindow->GetSysWindow();
      if (parentSys && parentSys->hwnd) BringWindowToTop(parentSys->hwnd);
    } else if (kvTheApp && kvTheApp->topFrame && kvTheApp->topFrame != window) {
      kvSysWindow* topSys = kvTheApp->topFrame->GetSysWindow();
      if (topSys && topSys->hwnd) BringWindowToTop(topSys->hwnd);
    }
  }
  // A second call finds no handle and returns FALSE without destroying anything.
  return handle ? DestroyWindow(handle) : FALSE;
}

kvCreationMark::kvCreationMark(kvSysWindow* sysWindow) : outer(kvWindowBeingCreated) {
  kvWindowBeingCreated = sysWindow;
}

kvCreationMark::~kvCreationMark() { kvWindowBeingCreated = outer; }

void kvSysWindow::Create(kvSysWindow* parentSys, const char* className, kvGenericWindow* object, const char* title,
                         int x, int y, int width, int height, DWORD style, const char* dialogTemplate,
                         DWORD extendedStyle) {
  // These members are set before the creation call, because handlers already run while it is in
  // progress.
  window = object;
  isDialog = dialogTemplate ? 1 : 0;
  RECT r{0, 0, 100, 100};
  HWND owner = parentSys ? parentSys->hwnd : 0;
  if (parentSys) {
    RECT parentRect{};
    GetWindowRect(parentSys->hwnd, &parentRect);
    // The parent gives only its size, not its screen position, so the default rectangle starts at
    // 0, 0.
    r.right = parentRect.right - parentRect.left;
    r.bottom = parentRect.bottom - parentRect.top;
  }
  // With a parent 600 pixels wide, x = 50 and width = -1 give left 50 and right 600, a window 550
  // wide. With width = 200, right becomes 250.
  if (x >= 0) r.left = x;
  r.top = y >= 0 ? y : 0;
  if (width >= 0) r.right = r.left + width;
  if (height >= 0) r.bottom = r.top + height;

  HWND created = 0;
  {
    // The mark lasts for the creation call alone. Messages such as WM_CREATE arrive before the
    // call returns, when neither the stored pointer nor the handle list knows the window yet.
    kvCreationMark mark(this);
    if (dialogTemplate) {
      created = CreateDialog(kvInstance, dialogTemplate, owner, KVDLGPROC);
      if (created) {
        // CreateDialog takes the size from the template, so the requested rectangle is applied
        // afterwards, without a repaint.
        MoveWindow(created, r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
      } else {
        MessageBox(0, "Can't find dummy dialog template!\nCheck resource include path for finding kv.",
                   "Kovalt Error", MB_ICONEXCLAMATION);
      }
    } else {
      created = CreateWindowEx(extendedStyle, className, title, style, r.left, r.top, r.right - r.left,
                               r.bottom - r.top, owner, 0, kvInstance, nullptr);
    }
  }
  if (!created) return;
  hwnd = created;
  if (kvWindowHandleList) kvWindowHandleList->AppendWithKey(created, this);
  // The window class must reserve extra bytes for this pointer. In a dialog box that place belongs
  // to the dialog manager, so KVDLGPROC relies on the handle list entered above.
  if (!isDialog) SetWindowLongPtr(created, 0, reinterpret_cast<intptr_t>(this));
}

HDC kvSysWindow::BorrowDC() {
  // While painting, the paint context is lent without being counted, and ReturnDC ignores its
  // return by the same test. A borrow and its return must therefore both fall inside painting or
  // both outside it.
  if (paintDC) return paintDC;
  if (borrowCount == 0) borrowedDC = GetDC(hwnd);
  borrowCount++;
  return borrowedDC;
}

void kvSysWindow::ReturnDC() {
  if (paintDC || borrowCount == 0) return;
  // Only the last return releases the context: after two nested borrows the first return takes the
  // count from 2 to 1 and the outer borrower can still draw.
  if (--borrowCount == 0) {
    ReleaseDC(hwnd, borrowedDC);
    borrowedDC = 0;
  }
}

// ---- the window procedures ----

namespace {

// Mouse coordinates can be negative, for instance while the mouse is captured and left of the
// window. LOWORD would give 65531 for -5; the cast to 16 bits restores the sign.
int LowSigned(LPARAM value) { return static_cast<int16_t>(LOWORD(value)); }
int HighSigned(LPARAM value) { return static_cast<int16_t>(HIWORD(value)); }

// The system window marked as being created, when the message can be for
// its window: one whose handle is not yet known, or is this handle.
kvSysWindow* CreatingWindowFor(HWND hwnd) {
  kvSysWindow* creating = kvWindowBeingCreated;
  // Once the first message has fixed the handle, messages for other windows are turned away, even
  // when they arrive during the same creation.
  if (!creating || (creating->hwnd && creating->hwnd != hwnd)) return nullptr;
  // Recording the handle here lets handlers use hwnd before the creation call has returned it.
  creating->hwnd = hwnd;
  return creating;
}

// A message for a system window already detached from its window (while
// the window is being destroyed): answered by the default procedure with
// the handle lent back for the one call.
LRESULT DetachedDefault(kvSysWindow* sysWindow, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // DefaultProc works on the hwnd member, not on a parameter, hence the loan. Setting it back to
  // zero keeps the object recognisable as detached for the next message.
  sysWindow->hwnd = hwnd;
  LRESULT result = sysWindow->DefaultProc(message, wParam, lParam);
  sysWindow->hwnd = 0;
  return result;
}

// True when the system window serves a window that is being deleted: the
// window (its derived parts already gone, or going) runs no more handlers.
bool ServesWindowBeingDeleted(kvSysWindow* sysWindow) {
  return sysWindow->window && sysWindow->window->IsBeingDeleted();
}

// A message for a window being deleted: a close is refused (the deletion
// under way destroys the window), the MDI activation still keeps the
// frames' menus and active child right, and the rest goes to the default
// procedure, as for a detached system window.
LRESULT WhileBeingDeleted(kvSysWindow* sysWindow, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE: return 1;
    case WM_MDIACTIVATE:
      return sysWindow->MDIActivate(wParam != 0, static_cast<HWND>(LOWORD(lParam)),
                                    static_cast<HWND>(HIWORD(lParam)));
    default: return sysWindow->DefaultProc(message, wParam, lParam);
  }
}

void Remember(kvSysWindow* sysWindow, UINT message, WPARAM wParam, LPARAM lParam) {
  // A message sent from inside a handler overwrites these fields, so a handler that needs them
  // must read them before making such calls.
  sysWindow->lastMessage = message;
  sysWindow->lastWParam = wParam;
  sysWindow->lastLParam = lParam;
}

}  // namespace

namespace {

// True when a handler took the message itself, or when it deleted the
// window (a window's own callback may), so that nothing more is done with
// the system window.
template <typename Call>
bool HandledOrGone(kvSysWindow* s, Call call) {
  kvSysWindowWatch watch(s);
  // After a true result the caller must not touch the system window, since it may no longer exist.
  // Only a false result promises that it is still there for DefaultProc.
  return call() || !watch.Alive();
}

// The messages that both procedures hand on alike; true when the message
// was one of them, with its result.
bool DispatchCommon(kvSysWindow* s, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  *result = 0;
  switch (message) {
    case WM_CREATE: s->OnCreate(reinterpret_cast<CREATESTRUCT*>(lParam)); return true;
    case WM_SIZE: s->OnSize(LOWORD(lParam), HIWORD(lParam), wParam); return true;
    case WM_ACTIVATE: s->OnActivate(wParam, static_cast<HWND>(LOWORD(lParam)), HIWORD(lParam) != 0); return true;
    case WM_SYSCOLORCHANGE: *result = DefWindowProc(hwnd, message, wParam, lParam); return true;
    case WM_CTLCOLOR:
      *result = s->OnCtlColor(static_cast<HDC>(wParam), static_cast<HWND>(LOWORD(lParam)), HIWORD(lParam), message,
                              wParam, lParam);
      return true;
    case WM_COMMAND:
      // The control's handle is in the low word of lParam and the notification code in the high
      // word, so they are swapped into the order OnCommand expects.
      if (!HandledOrGone(s, [&] { return s->OnCommand(wParam, HIWORD(lParam), static_cast<HWND>(LOWORD(lParam))); }))
        *result = s->DefaultProc(message, wParam, lParam);
      return true;
    // Here wParam is the scroll code, the low word the thumb position and the high word the scroll
    // bar's handle.
    case WM_HSCROLL: s->OnHScroll(wParam, LOWORD(lParam), static_cast<HWND>(HIWORD(lParam))); return true;
    case WM_VSCROLL: s->OnVScroll(wParam, LOWORD(lParam), static_cast<HWND>(HIWORD(lParam))); return true;
    case WM_DROPFILES: s->OnDropFiles(static_cast<HDROP>(wParam)); return true;
    default: return false;
  }
}

}  // namespace

extern "C" LRESULT CALLBACK KVWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The stored pointer is the normal route. It is null during creation, when the mark answers, and
  // after Detach, when the handle list still finds the object.
  kvSysWindow* s = reinterpret_cast<kvSysWindow*>(GetWindowLongPtr(hwnd, 0));
  if (!s) s = CreatingWindowFor(hwnd);
  if (!s) s = FindSysWindow(hwnd);
  if (!s) {
    // Zero lets the creation continue; -1 would make it fail.
    if (message == WM_CREATE) return 0;
    return DefWindowProc(hwnd, message, wParam, lParam);
  }
  if (!s->hwnd) return DetachedDefault(s, hwnd, message, wParam, lParam);
  Remember(s, message, wParam, lParam);
  if (ServesWindowBeingDeleted(s)) return WhileBeingDeleted(s, message, wParam, lParam);

  LRESULT result;
  if (DispatchCommon(s, hwnd, message, wParam, lParam, &result)) return result;
  switch (message) {
    case WM_SETFONT: return 0;
    case WM_INITDIALOG: return 1;
    case WM_DESTROY:
      if (HandledOrGone(s, [&] { return s->OnDestroy(); })) return 0;
      return s->DefaultProc(message, wParam, lParam);
    case WM_SETFOCUS:
      if (HandledOrGone(s, [&] { return s->OnSetFocus(static_cast<HWND>(wParam)); })) return 0;
      return s->DefaultProc(message, wParam, lParam);
    case WM_KILLFOCUS:
      if (HandledOrGone(s, [&] { return s->OnKillFocus(LOWORD(lParam)); })) return 0;
      return s->DefaultProc(message, wParam, lParam);
    case WM_PAINT:
      if (HandledOrGone(s, [&] { return s->OnPaint(); })) return 0;
      return s->DefaultProc(message, wParam, lParam);
    case WM_CLOSE:
      // The window is never handed to the default procedure, which would
      // destroy it: the library decides itself whether it goes.
      return s->OnClose() ? 0 : 1;
    case WM_ERASEBKGND:
      // A minimized window is reported as erased without being touched, and neither handler nor
      // default procedure is asked.
      if (IsIconic(hwnd)) return 1;
      if (HandledOrGone(s, [&] { return s->EraseBackground(static_cast<HDC>(wParam)); })) return 1;
      return s->DefaultProc(message, wParam, lParam);
    case WM_KEYDOWN:
      switch (wParam) {
        case VK_SHIFT: kvShiftDown = 1; break;
        case VK_CONTROL: kvControlDown = 1; break;
        case VK_BACK:
        case VK_RETURN:
        case VK_ESCAPE:
        case VK_SPACE: break;  // these come through WM_CHAR
        // A letter key reaches OnChar twice, first from here as a key code with false, then from
        // WM_CHAR as a character with true. The flag is how a handler tells them apart.
        default: s->OnChar(wParam, false); break;
      }
      return 0;
    case WM_KEYUP:
      if (wParam == VK_SHIFT) kvShiftDown = 0;
      if (wParam == VK_CONTROL) kvControlDown = 0;
      return 0;
    case WM_CHAR:
      s->OnChar(wParam, true);
      return 0;
    case WM_MENUSELECT:
      s->MenuSelect(wParam, LOWORD(lParam), static_cast<HMENU>(HIWORD(lParam)));
      return 0;
    case WM_MOUSEMOVE: s->OnMouseMove(LowSigned(lParam), HighSigned(lParam), wParam); return 0;
    case WM_LBUTTONDOWN: s->OnLeftDown(LowSigned(lParam), HighSigned(lParam), wParam); return 0;
    case WM_LBUTTONUP: s->OnLeftUp(LowSigned(lParam), HighSigned(lParam), wParam); return 0;
    case WM_LBUTTONDBLCLK: s->OnLeftDoubleClick(LowSigned(lParam), HighSigned(lParam), wParam); return 0;
    case WM_MBUTTONDOWN: s->OnMiddleDown(LowSigned(lParam), HighSigned(lParam), wParam); return 0;
    case WM_MBUTTONUP: s->OnMiddleUp(LowSigned(lParam), HighSigned(lParam), wParam); return 0;
    case WM_MBUTTONDBLCLK: s->OnMiddleDoubleClick(LowSigned(lParam), HighSigned(lParam), wParam); return 0;
    case WM_RBUTTONDOWN: s->OnRightDown(LowSigned(lParam), HighSigned(lParam), wParam); return 0;
    case WM_RBUTTONUP: s->OnRightUp(LowSigned(lParam), HighSigned(lParam), wParam); return 0;
    case WM_RBUTTONDBLCLK: s->OnRightDoubleClick(LowSigned(lParam), HighSigned(lParam), wParam); return 0;
    case WM_MDIACTIVATE:
      return s->MDIActivate(wParam != 0, static_cast<HWND>(LOWORD(lParam)), static_cast<HWND>(HIWORD(lParam)));
    default: return s->DefaultProc(message, wParam, lParam);
  }
}

extern "C" BOOL CALLBACK KVDLGPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The handle list comes first because dialog boxes store no pointer to their system window. The
  // creation mark covers the messages sent before Create has entered the handle.
  kvSysWindow* s = FindSysWindow(hwnd);
  if (!s) s = CreatingWindowFor(hwnd);
  // Zero tells the dialog manager that the message was not processed, so it does its own handling.
  if (!s) return 0;
  if (!s->hwnd) return static_cast<BOOL>(DetachedDefault(s, hwnd, message, wParam, lParam));
  Remember(s, message, wParam, lParam);
  // The dialog manager's own handling, and no close, for a dialog box being
  // deleted.
  if (ServesWindowBeingDeleted(s)) return message == WM_CLOSE ? 1 : 0;

  LRESULT result;
  if (DispatchCommon(s, hwnd, message, wParam, lParam, &result)) return static_cast<BOOL>(result);
  switch (message) {
    // A false answer needs no call of DefaultProc here: the dialog manager continues by itself,
    // and nothing touches the object after the handler returns.
    case WM_SETFOCUS: return s->OnSetFocus(static_cast<HWND>(wParam));
    case WM_KILLFOCUS: return s->OnKillFocus(LOWORD(lParam));
    // A refused close returns 1, which stops the dialog manager from acting on the message as
    // well.
    case WM_CLOSE: return s->OnClose() ? 0 : 1;
    case WM_ERASEBKGND: return s->EraseBackground(static_cast<HDC>(wParam));
    default: return 0;  // WM_SETFONT, WM_INITDIALOG and the rest: the dialog manager's
  }
}
