// The system windows of frames and status-line panes.
#include "kvsysframe.h"

#include <cstring>

#include "kvapp.h"
#include "kvframe.h"
#include "kvgdi.h"
#include "kvlist.h"
#include "kvutils.h"

DWORD FrameWindowStyle(int32_t style) {
  DWORD windowStyle = WS_OVERLAPPED;
  if (style & kvFRAME_CAPTION) windowStyle |= WS_CAPTION;
  if (style & kvFRAME_ICONIZE) windowStyle |= WS_MINIMIZE;
  if (style & kvFRAME_MAXIMIZE) windowStyle |= WS_MAXIMIZE;
  if (style & kvFRAME_THICK_BORDER) windowStyle |= WS_THICKFRAME;
  if (style & kvFRAME_SYSTEM_MENU) windowStyle |= WS_SYSMENU;
  if (style & kvFRAME_MINIMIZE_BOX) windowStyle |= WS_MINIMIZEBOX;
  if (style & kvFRAME_MAXIMIZE_BOX) windowStyle |= WS_MAXIMIZEBOX;
  return windowStyle;
}

// ---- what the frame system windows share ----

// The frame finds its system window already while the window is created,
// so the messages of the creation can use the frame's geometry.
kvSysFrameWindow::kvSysFrameWindow(kvGenericFrame* served) : frame(served) {
  if (served) served->sysWindow = this;
}

// Deleting the frame deletes this system window: nothing of it is touched
// afterwards. A close handler that deleted the frame itself has closed it.
bool kvSysFrameWindow::OnClose() {
  if (!window) return false;
  kvSysWindowWatch watch(this);
  bool agrees = window->OnClose();
  if (!watch.Alive()) return true;
  if (!agrees) return false;
  delete window;
  return true;
}

// An MDI parent forwards menu help and commands to its active child, which
// may be a frame being deleted: that one takes none.
void kvSysFrameWindow::MenuSelect(WORD id, WORD flags, HMENU menu) {
  if (!frame || frame->IsBeingDeleted()) return;
  if (flags == 0xFFFF && menu == 0) {
    frame->OnMenuHighlight(-1);
    return;
  }
  if (flags == MF_SEPARATOR) return;
  frame->OnMenuHighlight(static_cast<int16_t>(id));
}

bool kvSysFrameWindow::PaintFrame(HICON standardIcon, bool eraseIcon) {
  PAINTSTRUCT ps;
  HWND handle = hwnd;
  HDC dc = BeginPaint(handle, &ps);
  kvSysWindowWatch watch(this);
  if (iconic) {
    if (eraseIcon) DefWindowProc(handle, WM_ICONERASEBKGND, dc, 0);
    HICON shown = iconHandle ? iconHandle : standardIcon;
    RECT r{};
    GetClientRect(handle, &r);
    if (shown) DrawIcon(dc, (r.right - 32) / 2, (r.bottom - 32) / 2, shown);
  } else {
    paintDC = dc;
    if (window) window->OnPaint();
    if (watch.Alive()) paintDC = 0;
  }
  EndPaint(handle, &ps);
  return false;
}

void kvSysFrameWindow::NoteSizeType(int sizeType) {
  if (sizeType == SIZE_MINIMIZED) iconic = 1;
  if (sizeType == SIZE_RESTORED || sizeType == SIZE_MAXIMIZED) iconic = 0;
}

void kvSysFrameWindow::SizeFrame(int width, int height) {
  if (!frame) return;
  if (frame->statusLine) frame->LayOutPanes();
  frame->OnSize(width, height);
}

// ---- single-document frames ----

kvSysFrame::kvSysFrame(kvGenericFrame* served, kvSysWindow* owner, const char* title, int x, int y, int width,
                       int height, int32_t style)
    : kvSysFrameWindow(served) {
  Create(owner, "kvFrameClass", served, title, x, y, width, height, FrameWindowStyle(style), nullptr,
         (style & kvFRAME_STAY_ON_TOP) ? WS_EX_TOPMOST : 0);
}

bool kvSysFrame::OnPaint() {
  if (!GetUpdateRect(hwnd, nullptr, FALSE)) return true;
  return PaintFrame(kvFrameIcon, true);
}

void kvSysFrame::OnSize(int width, int height, int sizeType) {
  NoteSizeType(sizeType);
  if (!iconic) SizeFrame(width, height);
}

bool kvSysFrame::OnCommand(WORD id, WORD notification, HWND) {
  if (notification != 0 && notification != 1) return false;
  if (frame) frame->Command(static_cast<int16_t>(id));
  return true;
}

bool kvSysFrame::PreTranslate(MSG* message) {
  return accelerators && TranslateAccelerator(hwnd, accelerators, message);
}

// ---- MDI parent frames ----

kvSysMDIParent::kvSysMDIParent(kvGenericFrame* served, kvSysWindow* owner, const char* title, int x, int y,
                               int width, int height, int32_t style)
    : kvSysFrameWindow(served) {
  windowMenuSource = LoadMenu(kvInstance, "kvDefaultMenu");
  parentMenu = 1;
  Create(owner, "kvMDIFrameClass", served, title, x, y, width, height, FrameWindowStyle(style), nullptr, 0);
}

kvSysMDIParent::~kvSysMDIParent() {
  if (windowMenuSource) DestroyMenu(windowMenuSource);
}

// Child ids from 4100 on belong to the MDI client's list of windows.
void kvSysMDIParent::OnCreate(CREATESTRUCT*) {
  CLIENTCREATESTRUCT ccs{};
  ccs.hWindowMenu = windowMenuSource;
  ccs.idFirstChild = 4100;
  client = CreateWindowEx(0, "mdiclient", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0, hwnd, 0,
                          kvInstance, &ccs);
}

HMENU kvSysMDIParent::WindowMenu() const { return windowMenuSource ? GetSubMenu(windowMenuSource, 0) : 0; }

// The new menu resizes the frame's client area, whose handlers may delete
// the frame: nothing of this system window is read afterwards.
void kvSysMDIParent::ShowMenu(HMENU topMenu) {
  HWND frameWindow = hwnd;
  SendMessage(client, WM_MDISETMENU, 0, MAKELPARAM(topMenu, WindowMenu()));
  DrawMenuBar(frameWindow);
}

bool kvSysMDIParent::OnPaint() {
  if (!GetUpdateRect(hwnd, nullptr, FALSE)) return true;
  DefaultProc(WM_PAINT, 0, 0);
  return PaintFrame(kvMDIParentFrameIcon, false);
}

// Sizing the client sizes a maximized child, whose handler may delete this
// frame: nothing of it is touched afterwards.
void kvSysMDIParent::OnSize(int width, int height, int sizeType) {
  NoteSizeType(sizeType);
  if (iconic) return;
  kvSysWindowWatch watch(this);
  if (frame && frame->statusLine && frame->panes[0]) {
    PlaceClient(width, height);
    if (watch.Alive()) frame->LayOutPanes();
  } else {
    DefaultProc(WM_SIZE, static_cast<WPARAM>(sizeType), MAKELPARAM(width, height));
  }
  if (watch.Alive() && frame) frame->OnSize(width, height);
}

void kvSysMDIParent::PlaceClient(int width, int height) {
  int paneHeight = frame && frame->statusLine && frame->panes[0] ? frame->panes[0]->height : 0;
  MoveWindow(client, 0, 0, width, height - paneHeight, TRUE);
}

bool kvSysMDIParent::OnCommand(WORD id, WORD notification, HWND control) {
  if (notification != 0) return false;
  switch (id) {
    case 4001: SendMessage(client, WM_MDITILE, 1, 0); return true;
    case 4002: SendMessage(client, WM_MDICASCADE, 2, 0); return true;
    case 4003: SendMessage(client, WM_MDIICONARRANGE, 0, 0); return true;
    case 4004: SendMessage(client, WM_MDINEXT, 0, 0); return true;
    default: break;
  }
  if (id >= 0xF000 || id >= 4100) return false;
  if (parentMenu) {
    if (frame) frame->Command(static_cast<int16_t>(id));
    return true;
  }
  if (activeChild) return activeChild->OnCommand(id, notification, control);
  return false;
}

bool kvSysMDIParent::EraseBackground(HDC) { return true; }

void kvSysMDIParent::MenuSelect(WORD id, WORD flags, HMENU menu) {
  if (parentMenu) {
    kvSysFrameWindow::MenuSelect(id, flags, menu);
  } else if (activeChild) {
    activeChild->MenuSelect(id, flags, menu);
  }
}

bool kvSysMDIParent::OnDestroy() { return false; }

LRESULT kvSysMDIParent::DefaultProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return DefFrameProc(hwnd, client, message, wParam, lParam);
}

bool kvSysMDIParent::PreTranslate(MSG* message) {
  if (activeChild && activeChild->hwnd && activeChild->PreTranslate(message)) return true;
  if (accelerators && TranslateAccelerator(hwnd, accelerators, message)) return true;
  if (message->message == WM_KEYDOWN || message->message == WM_SYSKEYDOWN)
    return TranslateMDISysAccel(client, message) != 0;
  return false;
}

// ---- MDI child frames ----

namespace {

// The MDI child whose window is being destroyed right now.
HWND childBeingDestroyed = 0;

}  // namespace

kvSysMDIChild::kvSysMDIChild(kvGenericFrame* served, kvSysMDIParent* parent, const char* title, int x, int y,
                             int width, int height, int32_t style)
    : kvSysFrameWindow(served), parentSys(parent) {
  window = served;
  MDICREATESTRUCT mc{};
  mc.szClass = "kvMDIChildFrameClass";
  mc.szTitle = title;
  mc.hOwner = kvInstance;
  mc.x = x < 0 ? CW_USEDEFAULT : x;
  mc.y = y < 0 ? CW_USEDEFAULT : y;
  mc.cx = width < 0 ? CW_USEDEFAULT : width;
  mc.cy = height < 0 ? CW_USEDEFAULT : height;
  mc.style = FrameWindowStyle(style);
  mc.lParam = 0;
  HWND created = 0;
  {
    kvCreationMark mark(this);
    created = static_cast<HWND>(SendMessage(parent->client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mc)));
  }
  if (!created) return;
  hwnd = created;
  if (kvWindowHandleList) kvWindowHandleList->AppendWithKey(created, this);
  SetWindowLongPtr(created, 0, reinterpret_cast<intptr_t>(this));
}

bool kvSysMDIChild::OnPaint() {
  if (!GetUpdateRect(hwnd, nullptr, FALSE)) return true;
  return PaintFrame(kvFrameIcon, false);
}

void kvSysMDIChild::OnSize(int width, int height, int sizeType) {
  if (hwnd == childBeingDestroyed) return;
  DefaultProc(WM_SIZE, static_cast<WPARAM>(sizeType), MAKELPARAM(width, height));
  NoteSizeType(sizeType);
  if (!iconic) SizeFrame(width, height);
}

bool kvSysMDIChild::OnCommand(WORD id, WORD notification, HWND) {
  if (notification != 0) return false;
  if (frame && !frame->IsBeingDeleted()) frame->Command(static_cast<int16_t>(id));
  return true;
}

// A child frame being deleted keeps the menus and the active child right
// but runs no activation handler.
int16_t kvSysMDIChild::MDIActivate(bool activate, HWND, HWND) {
  kvSysMDIParent* p = parentSys;
  kvGenericFrame* served = frame && !frame->IsBeingDeleted() ? frame : nullptr;
  if (activate) {
    active = 1;
    p->activeChild = this;
    if (menu) {
      p->parentMenu = 0;
      p->ShowMenu(menu);
    }
    if (served) served->OnActivated(true);
    return 0;
  }
  if (p->activeChild == this) p->activeChild = nullptr;
  // The frame's handler may delete the child frame, or the parent frame
  // with it.
  kvSysWindowWatch child(this), parentWatch(p);
  if (served) served->OnActivated(false);
  if (!parentWatch.Alive()) return 0;
  if (child.Alive()) active = 0;
  if (p->menu) {
    p->parentMenu = 1;
    p->ShowMenu(p->menu);
  }
  return 0;
}

LRESULT kvSysMDIChild::DefaultProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return IsWindow(hwnd) ? DefMDIChildProc(hwnd, message, wParam, lParam) : 0;
}

bool kvSysMDIChild::PreTranslate(MSG* message) {
  return accelerators && TranslateAccelerator(parentSys->hwnd, accelerators, message);
}

// While the child goes its system window is detached, so the MDI client's
// activation of the next child is not seen here: an active child first
// gives the parent its own menu back, which the next child's activation
// may replace, and the child's menu is destroyed only once no frame shows
// it.
BOOL kvSysMDIChild::Detach() {
  kvSysMDIParent* p = parentSys;
  if (p->activeChild == this) {
    p->activeChild = nullptr;
    if (p->menu && !p->parentMenu) {
      p->parentMenu = 1;
      p->ShowMenu(p->menu);
    }
  }
  HWND handle = hwnd;
  HMENU ownMenu = menu;
  BOOL result = kvSysWindow::Detach();
  childBeingDestroyed = handle;
  SendMessage(p->client, WM_MDIDESTROY, handle, 0);
  childBeingDestroyed = 0;
  menu = 0;
  if (ownMenu) DestroyMenu(ownMenu);
  return result;
}

// ---- status-line panes ----

kvSysStatusLine::kvSysStatusLine(kvSysWindow* frameSys, int16_t paneHeight)
    : height(paneHeight), brush(static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH))) {
  Create(frameSys, "kvPanelClass", nullptr, nullptr, 0, 0, 100, 100, WS_CHILD, nullptr, 0);
  ShowWindow(hwnd, SW_SHOW);
  text = DuplicateString("");
}

kvSysStatusLine::~kvSysStatusLine() { delete[] text; }

void kvSysStatusLine::DrawPaneText(HDC dc, bool fill) {
  RECT client{};
  GetClientRect(hwnd, &client);
  HGDIOBJ previousFont = SelectObject(dc, kvDefaultFont);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  int lineHeight = tm.tmHeight + tm.tmExternalLeading;
  int y = (client.bottom - lineHeight) / 2;
  if (fill) {
    RECT inner = client;
    InflateRect(&inner, -4, -4);
    FillRect(dc, &inner, brush);
  }
  IntersectClipRect(dc, 6, y - 1, client.right - 4, client.bottom);
  if (text) TextOut(dc, 7, y, text, static_cast<int>(std::strlen(text)));
  SelectClipRgn(dc, 0);
  SelectObject(dc, previousFont);
}

void kvSysStatusLine::SetText(const char* newText) {
  delete[] text;
  text = DuplicateString(newText);
  HWND handle = hwnd;
  HDC dc = GetDC(handle);
  DrawPaneText(dc, true);
  ReleaseDC(handle, dc);
}

// A sunken pane: dark top and left edges, light bottom and right edges.
bool kvSysStatusLine::OnPaint() {
  if (!GetUpdateRect(hwnd, nullptr, FALSE)) return true;
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT client{};
  GetClientRect(hwnd, &client);
  int w = client.right, h = client.bottom;
  HGDIOBJ previousFont = SelectObject(dc, kvDefaultFont);
  SetBkMode(dc, TRANSPARENT);
  FillRect(dc, &client, brush);
  kvPen* light = kvGlobalPenList ? kvGlobalPenList->FindOrCreatePen("WHITE", 1, kvSOLID) : nullptr;
  kvPen* dark = kvGlobalPenList ? kvGlobalPenList->FindOrCreatePen("DIM GREY", 1, kvSOLID) : nullptr;
  HGDIOBJ previousBrush = kvStockGreyBrush ? kvStockGreyBrush->SelectInto(dc) : 0;
  HGDIOBJ previousPen = light ? light->SelectInto(dc) : 0;
  MoveToEx(dc, w - 3, 3, nullptr);
  LineTo(dc, w - 3, h - 3);
  LineTo(dc, 3, h - 3);
  if (dark) dark->SelectInto(dc);
  LineTo(dc, 3, 3);
  LineTo(dc, w - 3, 3);
  DrawPaneText(dc, false);
  if (previousPen) SelectObject(dc, previousPen);
  if (previousBrush) SelectObject(dc, previousBrush);
  SelectObject(dc, previousFont);
  EndPaint(hwnd, &ps);
  return false;
}
