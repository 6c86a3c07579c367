// Child system windows: painting, sizing, scrolling, item commands, mouse
// and key translation, and the key-code tables.
#include "kvchildwin.h"

#include <algorithm>

#include "kvevent.h"
#include "kvgdi.h"
#include "kvitem.h"
#include "kvlist.h"
#include "kvmenu.h"
#include "kvtypetree.h"
#include "kvwindow.h"

kvCanvasPointConverter kvCanvasDeviceToLogical = nullptr;
kvControlScrollHandler kvSliderScroll = nullptr;

// ---- key codes ----

int16_t VKToKeyCode(int vk) {
  switch (vk) {
    case VK_BACK:
    case VK_TAB:
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_SPACE: return static_cast<int16_t>(vk);
    case VK_DELETE: return kvKEY_DELETE;
    case VK_CANCEL: return kvKEY_CANCEL;
    case VK_CLEAR: return kvKEY_CLEAR;
    case VK_SELECT: return kvKEY_SELECT;
    case VK_PRINT: return kvKEY_PRINT;
    case VK_EXECUTE: return kvKEY_EXECUTE;
    case VK_INSERT: return kvKEY_INSERT;
    case VK_HELP: return kvKEY_HELP;
    case VK_NUMLOCK: return kvKEY_NUMLOCK;
    case VK_SCROLL: return kvKEY_SCROLL;
    default: break;
  }
  if (vk >= VK_SHIFT && vk <= VK_PAUSE) return static_cast<int16_t>(kvKEY_SHIFT + vk - VK_SHIFT);
  if (vk >= VK_PRIOR && vk <= VK_DOWN) return static_cast<int16_t>(kvKEY_PRIOR + vk - VK_PRIOR);
  // The keypad and the function keys; the keypad separator (108) has none.
  if ((vk >= VK_NUMPAD0 && vk <= VK_ADD) || (vk >= VK_SUBTRACT && vk <= VK_F24)) return static_cast<int16_t>(vk + 230);
  return 0;
}

int KeyCodeToVK(int keyCode, int16_t* found) {
  // Every key code comes from a virtual key below 256.
  for (int vk = 1; vk < 256; vk++) {
    if (VKToKeyCode(vk) == keyCode && keyCode != 0) {
      if (found) *found = 1;
      return vk;
    }
  }
  if (found) *found = 0;
  return keyCode;
}

// ---- items ----

namespace {

kvItem* WalkForItem(kvGenericWindow* window, int32_t id) {
  if (!window || !window->GetChildren()) return nullptr;
  for (kvNode* node = window->GetChildren()->Head(); node; node = node->Successor()) {
    auto* child = static_cast<kvGenericWindow*>(node->Payload());
    if (TypeDescendsFrom(child->kindId, kvKIND_PANEL)) {
      if (kvItem* found = WalkForItem(child, id)) return found;
    } else if (auto* item = dynamic_cast<kvItem*>(child); item && item->HoldsControlId(id)) {
      return item;
    }
  }
  return nullptr;
}

}  // namespace

// The index of items by id answers what the walk would (a panel of many
// items would otherwise be walked for every notification of its fields).
kvItem* FindItemById(kvGenericWindow* window, int32_t id) {
  bool decided = false;
  kvItem* found = FindIndexedItem(window, id, &decided);
  return decided ? found : WalkForItem(window, id);
}

// ---- the child system window ----

kvSysChildWindow::kvSysChildWindow(kvSysWindow* parentSys, const char* className, kvGenericWindow* object, int x,
                                   int y, int width, int height, DWORD style, const char* dialogTemplate) {
  Create(parentSys, className, object, nullptr, x, y, width, height, style, dialogTemplate, 0);
}

bool kvSysChildWindow::OnPaint() {
  if (!GetUpdateRect(hwnd, nullptr, FALSE)) return false;
  PAINTSTRUCT ps;
  HWND handle = hwnd;
  paintDC = BeginPaint(handle, &ps);
  kvSysWindowWatch watch(this);
  if (window) window->OnPaint();
  if (watch.Alive()) paintDC = 0;
  EndPaint(handle, &ps);
  return true;
}

int32_t LargestScrollPosition(int32_t units, int32_t pixelsPerUnit, int32_t extent) {
  if (units <= 0 || pixelsPerUnit <= 0) return 0;
  int64_t largest = (static_cast<int64_t>(units) * pixelsPerUnit - extent) / pixelsPerUnit + 2;
  return static_cast<int32_t>(std::clamp<int64_t>(largest, 0, INT32_MAX));
}

namespace {

// Sets one scroll bar of a window to the range 0..largest and the position,
// as far as the window system's 16-bit scroll bars reach.
void ShowScrollState(HWND hwnd, int bar, int32_t largest, int32_t position) {
  SetScrollRange(hwnd, bar, 0, ClampScrollValue(largest), FALSE);
  SetScrollPos(hwnd, bar, ClampScrollValue(position), TRUE);
}

}  // namespace

void kvSysChildWindow::OnSize(int width, int height, int) {
  if (unitsH > 0 && pixelsPerUnitH > 0) {
    int32_t largest = LargestScrollPosition(unitsH, pixelsPerUnitH, width);
    scrollPositionH = std::min(scrollPositionH, largest);
    ShowScrollState(hwnd, SB_HORZ, largest, scrollPositionH);
  }
  if (unitsV > 0 && pixelsPerUnitV > 0) {
    int32_t largest = LargestScrollPosition(unitsV, pixelsPerUnitV, height);
    scrollPositionV = std::min(scrollPositionV, largest);
    ShowScrollState(hwnd, SB_VERT, largest, scrollPositionV);
  }
  HWND handle = hwnd;
  HDC dc = GetDC(handle);
  paintDC = dc;
  kvSysWindowWatch watch(this);
  if (window) window->OnSize(width, height);
  ReleaseDC(handle, dc);
  if (watch.Alive()) paintDC = 0;
}

void kvSysChildWindow::OnHScroll(int code, int position, HWND control) {
  if (control) {
    if (kvSliderScroll) kvSliderScroll(control, code, position);
    return;
  }
  int64_t delta = 0;
  switch (code) {
    case SB_LINEUP: delta = -1; break;
    case SB_LINEDOWN: delta = 1; break;
    case SB_PAGEUP: delta = -static_cast<int64_t>(unitsPerPageH); break;
    case SB_PAGEDOWN: delta = unitsPerPageH; break;
    case SB_THUMBPOSITION: delta = static_cast<int64_t>(position) - scrollPositionH; break;
    default: break;
  }
  ScrollBy(SB_HORZ, delta);
}

void kvSysChildWindow::OnVScroll(int code, int position, HWND) {
  int64_t page = unitsPerPageV >= 1 ? unitsPerPageV : 1;
  int64_t delta = 0;
  switch (code) {
    case SB_LINEUP: delta = -1; break;
    case SB_LINEDOWN: delta = 1; break;
    case SB_PAGEUP: delta = -page; break;
    case SB_PAGEDOWN: delta = page; break;
    case SB_THUMBPOSITION: delta = static_cast<int64_t>(position) - scrollPositionV; break;
    case SB_TOP: delta = -static_cast<int64_t>(scrollPositionV); break;
    case SB_BOTTOM: delta = static_cast<int64_t>(unitsV) - scrollPositionV; break;
    default: break;
  }
  ScrollBy(SB_VERT, delta);
}

// The step is clamped to the positions 0 up to the largest one for the
// window's outer extent; an axis with pixels per unit not above 0 does not
// scroll. The arithmetic is 64-bit: a position a program set may lie far
// outside the range.
void kvSysChildWindow::ScrollBy(int bar, int64_t delta) {
  bool vertical = bar == SB_VERT;
  int32_t& position = vertical ? scrollPositionV : scrollPositionH;
  int32_t pixels = vertical ? pixelsPerUnitV : pixelsPerUnitH;
  if (pixels <= 0) return;
  RECT r{};
  GetWindowRect(hwnd, &r);
  int32_t extent = vertical ? r.bottom - r.top : r.right - r.left;
  int32_t largest = LargestScrollPosition(vertical ? unitsV : unitsH, pixels, extent);
  delta = std::min<int64_t>(delta, static_cast<int64_t>(largest) - position);
  if (delta < -static_cast<int64_t>(position)) delta = -static_cast<int64_t>(position);
  if (delta == 0) return;
  position = static_cast<int32_t>(position + delta);
  if (vertical ? scrollByWindowV : scrollByWindowH) {
    int moved = static_cast<int>(std::clamp<int64_t>(-delta * pixels, -32768, 32767));
    ScrollWindow(hwnd, vertical ? 0 : moved, vertical ? moved : 0, nullptr, nullptr);
  } else {
    InvalidateRect(hwnd, nullptr, FALSE);
  }
  SetScrollPos(hwnd, bar, ClampScrollValue(position), TRUE);
}

bool kvSysChildWindow::OnCommand(WORD id, WORD notification, HWND) {
  // The pending menu is cleared before its command runs, which may show
  // another pop-up menu.
  if (kvMenu* menu = kvPendingPopupMenu) {
    kvPendingPopupMenu = nullptr;
    return menu->HandleItemCommand(static_cast<int16_t>(notification), static_cast<int16_t>(id)) != 0;
  }
  // An item being deleted (its control going) takes no more commands.
  kvItem* item = FindItemById(window, static_cast<int16_t>(id));
  return item && !item->IsBeingDeleted() &&
         item->HandleItemCommand(static_cast<int16_t>(notification), static_cast<int16_t>(id)) != 0;
}

// ---- the mouse ----

void kvSysChildWindow::ToLogical(float x, float y, float* logicalX, float* logicalY) {
  if (isCanvas && kvCanvasDeviceToLogical) kvCanvasDeviceToLogical(this, &x, &y);
  DeviceToLogical(static_cast<int16_t>(x), static_cast<int16_t>(y), logicalX, logicalY);
}

namespace {

// Steps 1 to 3 of every mouse event: the type, the position in logical
// units and the buttons and keys that were down.
void FillMouseEvent(kvMouseEvent& event, float x, float y, WORD keys) {
  event.x = x;
  event.y = y;
  event.leftDown = static_cast<int16_t>(keys & MK_LBUTTON);
  event.rightDown = static_cast<int16_t>(keys & MK_RBUTTON);
  event.shiftDown = static_cast<int16_t>(keys & MK_SHIFT);
  event.controlDown = static_cast<int16_t>(keys & MK_CONTROL);
  event.middleDown = static_cast<int16_t>(keys & MK_MBUTTON);
}

bool IsDoubleClick(int16_t type) {
  return type == kvEVENT_LEFT_DCLICK || type == kvEVENT_MIDDLE_DCLICK || type == kvEVENT_RIGHT_DCLICK;
}

bool IsButtonDown(int16_t type) {
  return type == kvEVENT_LEFT_DOWN || type == kvEVENT_MIDDLE_DOWN || type == kvEVENT_RIGHT_DOWN;
}

}  // namespace

// The event is remembered before the window's handler runs, which may
// delete the window and this system window with it.
void kvSysChildWindow::MouseButton(int16_t type, int x, int y, WORD keys) {
  kvMouseEvent event(type);
  float lx, ly;
  ToLogical(static_cast<float>(x), static_cast<float>(y), &lx, &ly);
  FillMouseEvent(event, lx, ly, keys);
  lastMouseX = lx;
  lastMouseY = ly;
  lastMouseEventType = type;
  if (!window) return;
  if (IsDoubleClick(type) && !window->doubleClicks) return;
  window->OnEvent(event);
}

void kvSysChildWindow::OnLeftDown(int x, int y, WORD keys) { MouseButton(kvEVENT_LEFT_DOWN, x, y, keys); }
void kvSysChildWindow::OnLeftUp(int x, int y, WORD keys) { MouseButton(kvEVENT_LEFT_UP, x, y, keys); }
void kvSysChildWindow::OnLeftDoubleClick(int x, int y, WORD keys) { MouseButton(kvEVENT_LEFT_DCLICK, x, y, keys); }
void kvSysChildWindow::OnMiddleDown(int x, int y, WORD keys) { MouseButton(kvEVENT_MIDDLE_DOWN, x, y, keys); }
void kvSysChildWindow::OnMiddleUp(int x, int y, WORD keys) { MouseButton(kvEVENT_MIDDLE_UP, x, y, keys); }
void kvSysChildWindow::OnMiddleDoubleClick(int x, int y, WORD keys) {
  MouseButton(kvEVENT_MIDDLE_DCLICK, x, y, keys);
}
void kvSysChildWindow::OnRightDown(int x, int y, WORD keys) { MouseButton(kvEVENT_RIGHT_DOWN, x, y, keys); }
void kvSysChildWindow::OnRightUp(int x, int y, WORD keys) { MouseButton(kvEVENT_RIGHT_UP, x, y, keys); }
void kvSysChildWindow::OnRightDoubleClick(int x, int y, WORD keys) {
  MouseButton(kvEVENT_RIGHT_DCLICK, x, y, keys);
}

void kvSysChildWindow::ShowWindowCursor() {
  if (window && window->cursor) ::SetCursor(window->cursor->handle);
}

void kvSysChildWindow::OnMouseMove(int x, int y, WORD keys) {
  POINT at{};
  GetCursorPos(&at);
  bool inside = false;
  if (WindowFromPoint(at) == hwnd) {
    RECT outer{}, client{};
    GetWindowRect(hwnd, &outer);
    GetClientRect(hwnd, &client);
    InflateRect(&client, -3, -3);
    POINT relative{at.x - outer.left, at.y - outer.top};
    inside = PtInRect(&client, relative) != 0;
  }
  if (inside && mouseInside) {
    ShowWindowCursor();
    kvMouseEvent event(kvEVENT_MOTION);
    float lx, ly;
    ToLogical(static_cast<float>(x), static_cast<float>(y), &lx, &ly);
    FillMouseEvent(event, lx, ly, keys);
    // The motion the window system reports right after a click at the same
    // place is no movement.
    bool stillAfterPress = IsButtonDown(lastMouseEventType) && lx == lastMouseX && ly == lastMouseY;
    lastMouseX = lx;
    lastMouseY = ly;
    lastMouseEventType = kvEVENT_MOTION;
    if (!stillAfterPress && window) window->OnEvent(event);
  } else if (inside) {
    mouseInside = 1;
    ShowWindowCursor();
    OnMouseEnter(x, y, keys);
  } else if (mouseInside) {
    mouseInside = 0;
    OnMouseLeave(x, y, keys);
  }
}

void kvSysChildWindow::CrossingEvent(int16_t type, int x, int y, WORD keys) {
  ShowWindowCursor();
  kvMouseEvent event(type);
  float lx, ly;
  ToLogical(static_cast<float>(x), static_cast<float>(y), &lx, &ly);
  FillMouseEvent(event, lx, ly, keys);
  lastMouseX = lx;
  lastMouseY = ly;
  lastMouseEventType = type;
  if (window) window->OnEvent(event);
}

void kvSysChildWindow::OnMouseEnter(int x, int y, WORD keys) { CrossingEvent(kvEVENT_ENTER_WINDOW, x, y, keys); }
void kvSysChildWindow::OnMouseLeave(int x, int y, WORD keys) { CrossingEvent(kvEVENT_LEAVE_WINDOW, x, y, keys); }

// ---- keys ----

// Characters 1 to 26 are control letters and arrive as the lower-case
// letter with control down (so Return arrives as 'm' and Backspace as 'h');
// keys going down arrive as their key codes, those without one not at all.
void kvSysChildWindow::OnChar(WORD key, bool isCharacter) {
  int32_t code;
  bool controlLetter = false;
  if (isCharacter) {
    code = key;
    if (code >= 1 && code <= 26) {
      code += 96;
      controlLetter = true;
    }
  } else {
    code = VKToKeyCode(key);
    if (code == 0) code = -1;
  }
  if (code < 0 || !window) return;
  kvKeyEvent event(kvEVENT_CHAR);
  event.eventObject = window;
  event.shiftDown = kvShiftDown ? 1 : 0;
  event.controlDown = kvControlDown || controlLetter ? 1 : 0;
  event.keyCode = code;
  POINT at{};
  GetCursorPos(&at);
  RECT outer{};
  GetWindowRect(hwnd, &outer);
  ToLogical(static_cast<float>(at.x - outer.left), static_cast<float>(at.y - outer.top), &event.x, &event.y);
  window->OnChar(event);
}
