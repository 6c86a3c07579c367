// Frames: creation of the three kinds, geometry, showing, icons, status
// lines, menu bars, menu commands and destruction; the frame lists and the
// searches over them.
#include "kvframe.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "kvapp.h"
#include "kvevent.h"
#include "kvgdi.h"
#include "kvlibdata.h"
#include "kvlist.h"
#include "kvmenu.h"
#include "kvsysframe.h"
#include "kvtypetree.h"
#include "kvutils.h"

kvList& kvFramesAndDialogs() {
  static kvList frames;
  return frames;
}

kvList& kvTopLevelWindows() {
  static kvList windows;
  return windows;
}

namespace {

// The children a frame sizes and focuses: panels (for sizing dialog boxes
// too), text windows and canvases.
bool IsFrameContent(kvGenericWindow* child, bool dialogBoxes) {
  int16_t kind = child->kindId;
  if (TypeDescendsFrom(kind, kvKIND_TEXT_WINDOW) || TypeDescendsFrom(kind, kvKIND_CANVAS)) return true;
  return TypeDescendsFrom(kind, kvKIND_PANEL) && (dialogBoxes || !TypeDescendsFrom(kind, kvKIND_DIALOG_BOX));
}

kvSysFrameWindow* FrameSys(kvGenericFrame* frame) { return static_cast<kvSysFrameWindow*>(frame->sysWindow); }

}  // namespace

// ---- the generic frame ----

kvGenericFrame::kvGenericFrame(kvGenericWindow* parentFrame) {
  kindId = kvKIND_FRAME;
  if (!parentFrame) kvTopLevelWindows().Append(this);
}

kvGenericFrame::~kvGenericFrame() { kvTopLevelWindows().RemoveObject(this); }

int32_t kvGenericFrame::FrameKind() const {
  int32_t kind = style & kvFRAME_KIND_BITS;
  return kind == kvMDI_PARENT || kind == kvMDI_CHILD ? kind : kvSDI;
}

void kvGenericFrame::OnSize(int, int) {
  if (FrameKind() == kvMDI_PARENT) return;
  kvGenericWindow* only = nullptr;
  int count = 0;
  for (kvNode* node = children->Head(); node; node = node->Successor()) {
    auto* child = static_cast<kvGenericWindow*>(node->Payload());
    if (IsFrameContent(child, true)) {
      only = child;
      count++;
    }
  }
  if (count != 1) return;
  int width = 0, height = 0;
  GetClientSize(&width, &height);
  only->SetSize(0, 0, width, height);
}

void kvGenericFrame::OnActivated(bool active) {
  if (!active) return;
  for (kvNode* node = children->Head(); node; node = node->Successor()) {
    auto* child = static_cast<kvGenericWindow*>(node->Payload());
    if (IsFrameContent(child, false)) {
      child->SetFocus();
      return;
    }
  }
}

void kvGenericFrame::Centre(int direction) {
  int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  int width = 0, height = 0;
  GetSize(&width, &height);
  int x = -1, y = -1;
  if (direction & 1) x = (screenWidth - width) / 2;
  if (direction & 2) y = (screenHeight - height) / 2;
  SetSize(x, y, width, height);
}

void kvGenericFrame::OnMenuHighlight(int16_t id) {
  if (!statusLine) return;
  if (id == -1) {
    SetStatusText("", 0);
    return;
  }
  if (!menuBar) return;
  if (const char* help = menuBar->GetHelpString(id)) SetStatusText(help, 0);
}

void kvGenericFrame::OnMenuCommand(int16_t) {}
void kvGenericFrame::SetMenuBar(kvMenuBar*) {}
kvMenuBar* kvGenericFrame::GetMenuBar() { return menuBar; }
bool kvGenericFrame::HasStatusLine() { return statusLine != 0; }
void kvGenericFrame::Command(int16_t id) { ProcessMenuCommand(id); }

// OnMenuCommand may delete the frame, so nothing of it is read afterwards.
void kvGenericFrame::ProcessMenuCommand(int16_t id) {
  kvCommandEvent event(kvEVENT_MENU_COMMAND);
  event.commandInt = id;
  if (CallCommandHooks(&event, true) != 0) return;
  kvGenericMenuEntry* entry = menuBar ? menuBar->FindEntry(id, nullptr) : nullptr;
  if (entry && entry->checkable) menuBar->Check(id, !menuBar->IsChecked(id));
  OnMenuCommand(id);
  CallCommandHooks(&event, false);
}

void kvGenericFrame::ForgetIcon(kvIcon* gone) {
  if (icon != gone) return;
  icon = nullptr;
  if (sysWindow) FrameSys(this)->iconHandle = 0;
}

// ---- creation and destruction ----

kvFrame::kvFrame() = default;

kvFrame::kvFrame(kvGenericFrame* parentFrame, const char* title, int x, int y, int width, int height,
                 int32_t styleBits, const char*)
    : kvGenericFrame(parentFrame) {
  style = styleBits & kvFRAME_KIND_BITS;
  if (parentFrame) {
    parentFrame->AddChild(this);
    parent = parentFrame;
  }
  kvSysWindow* owner = parentFrame ? parentFrame->sysWindow : nullptr;
  auto* mdiParent = parentFrame && parentFrame->FrameKind() == kvMDI_PARENT
                        ? static_cast<kvSysMDIParent*>(parentFrame->sysWindow)
                        : nullptr;
  if (FrameKind() == kvMDI_CHILD && !(mdiParent && mdiParent->client)) style = kvSDI;
  switch (FrameKind()) {
    case kvMDI_PARENT:
      windowKind = kvWINDOW_OWN;
      sysWindow = new kvSysMDIParent(this, owner, title, x, y, width, height, styleBits);
      break;
    case kvMDI_CHILD:
      windowKind = kvWINDOW_MDI_CHILD;
      sysWindow = new kvSysMDIChild(this, mdiParent, title, x, y, width, height, styleBits);
      break;
    default:
      windowKind = kvWINDOW_OWN;
      sysWindow = new kvSysFrame(this, owner, title, x, y, width, height, styleBits);
      break;
  }
  kvFramesAndDialogs().Append(this);
}

// Handlers of other windows, and of this one, may run while the frame goes:
// its system window stays attached until the window destructor runs, but
// the frame itself runs no more handlers.
kvFrame::~kvFrame() {
  BeginDeletion();
  // The bar forgets the frame first: its delete may be put off until after
  // the frame is freed.
  if (kvMenuBar* bar = menuBar) {
    menuBar = nullptr;
    bar->frame = nullptr;
    delete bar;
  }
  DrainMessages();
  if (icon) {
    kvIcon* owned = icon;
    owned->ownerFrame = nullptr;
    ForgetIcon(owned);
    delete owned;
  }
  for (kvSysStatusLine*& pane : panes) {
    if (!pane) continue;
    kvSysStatusLine* going = pane;
    pane = nullptr;
    going->Detach();
    delete going;
  }
  DrainMessages();
  DrainMessages();
  if (kvTheApp && kvTheApp->topFrame == this) {
    kvTheApp->topFrame = nullptr;
    PostQuitMessage(0);
  }
  DrainMessages();
  kvFramesAndDialogs().RemoveObject(this);
  if (sysWindow) FrameSys(this)->frame = nullptr;
}

// ---- geometry ----

namespace {

// An MDI child's coordinates are those of its MDI client.
POINT FrameCorner(kvFrame* frame) {
  RECT r{};
  GetWindowRect(GetWindowHandle(frame), &r);
  POINT corner{r.left, r.top};
  if (frame->windowKind == kvWINDOW_MDI_CHILD && frame->GetParent())
    ::ScreenToClient(GetParent(GetWindowHandle(frame)), &corner);
  return corner;
}

}  // namespace

void kvFrame::GetSize(int* width, int* height) { kvWindow::GetSize(width, height); }

void kvFrame::GetPosition(int* x, int* y) {
  POINT corner = FrameCorner(this);
  if (x) *x = corner.x;
  if (y) *y = corner.y;
}

void kvFrame::GetClientSize(int* width, int* height) {
  RECT r{};
  GetClientRect(GetWindowHandle(this), &r);
  int paneHeight = statusLine && panes[0] ? panes[0]->height : 0;
  if (width) *width = r.right;
  if (height) *height = r.bottom - paneHeight;
}

// The frame's size handler runs during the move too, and may delete it.
void kvFrame::SetSize(int x, int y, int width, int height) {
  KeepUnchanged(&x, &y, &width, &height);
  if (!sysWindow) return;
  HWND handle = sysWindow->hwnd;
  if (WindowOutlives(this, [&] { MoveWindow(handle, x, y, width, height, TRUE); })) OnSize(width, height);
}

void kvFrame::SetClientSize(int width, int height) {
  HWND handle = GetWindowHandle(this);
  RECT client{}, outer{};
  GetClientRect(handle, &client);
  GetWindowRect(handle, &outer);
  int outerWidth = (outer.right - outer.left) - client.right + width;
  int outerHeight = (outer.bottom - outer.top) - client.bottom + height;
  POINT corner = FrameCorner(this);
  if (WindowOutlives(this, [&] { MoveWindow(handle, corner.x, corner.y, outerWidth, outerHeight, TRUE); }))
    OnSize(outerWidth, outerHeight);
}

// Showing, bringing to the top and activating run the frame's handlers,
// which may delete it; each step goes on only while the frame exists.
void kvFrame::Show(bool show) {
  HWND handle = GetWindowHandle(this);
  if (!WindowOutlives(this, [&] { ShowWindow(handle, show ? SW_SHOW : SW_HIDE); }) || !show) return;
  if (WindowOutlives(this, [&] { BringWindowToTop(handle); })) OnActivated(true);
}

void kvFrame::SetTitle(const char* title) { SetWindowText(GetWindowHandle(this), title); }

char* kvFrame::GetTitle() {
  char* scratch = ScratchBuffer();
  scratch[0] = 0;
  GetWindowText(GetWindowHandle(this), scratch, static_cast<int>(kvSCRATCH_SIZE));
  return scratch;
}

char* kvFrame::GetLabel() { return GetTitle(); }

void kvFrame::Fit() {
  int right = 0, bottom = 0;
  for (kvNode* node = children->Head(); node; node = node->Successor()) {
    auto* child = static_cast<kvGenericWindow*>(node->Payload());
    if (!IsFrameContent(child, false)) continue;
    int x = 0, y = 0, width = 0, height = 0;
    child->GetPosition(&x, &y);
    child->GetSize(&width, &height);
    if (x + width > right) right = x + width;
    if (y + height > bottom) bottom = y + height;
  }
  SetClientSize(right, bottom);
}

int16_t kvFrame::Iconize(bool iconize) {
  int16_t flag = iconize ? 1 : 0;
  HWND handle = GetWindowHandle(this);
  if (WindowOutlives(this, [&] {
        if (!iconize) Show(true);
      }) &&
      WindowOutlives(this, [&] { ShowWindow(handle, iconize ? SW_MINIMIZE : SW_RESTORE); }))
    iconized = flag;
  return flag;
}

bool kvFrame::IsIconized() { return IsIconic(GetWindowHandle(this)) != 0; }

void kvFrame::Maximize(bool maximize) {
  HWND handle = GetWindowHandle(this);
  if (WindowOutlives(this, [&] { Show(true); }) &&
      WindowOutlives(this, [&] { ShowWindow(handle, maximize ? SW_SHOWMAXIMIZED : SW_RESTORE); }))
    iconized = 0;
}

HACCEL kvFrame::LoadAccelerators(const char* name) {
  if (!sysWindow) return 0;
  sysWindow->accelerators = ::LoadAccelerators(kvInstance, name);
  return sysWindow->accelerators;
}

// ---- icons ----

// The frame owns its icon alone: the icon it replaces is deleted, and an
// icon deleted elsewhere leaves the frame (ForgetIcon).
void kvFrame::SetIcon(kvIcon* newIcon) {
  if (newIcon == icon) return;
  if (kvIcon* previous = icon) {
    previous->ownerFrame = nullptr;
    icon = nullptr;
    delete previous;
  }
  if (newIcon && newIcon->ownerFrame) newIcon->ownerFrame->ForgetIcon(newIcon);
  icon = newIcon;
  if (icon) icon->ownerFrame = this;
  if (sysWindow) FrameSys(this)->iconHandle = icon ? icon->handle : 0;
}

// ---- the status line ----

void kvFrame::CreateStatusLine(int count, const char*) {
  if (statusLine || !sysWindow) return;
  if (count < 1) count = 1;
  if (count > kvMAX_STATUS_PANES) count = kvMAX_STATUS_PANES;
  statusLine = 1;
  paneCount = static_cast<int16_t>(count);

  HWND handle = sysWindow->hwnd;
  HDC dc = GetDC(handle);
  HGDIOBJ previous = SelectObject(dc, kvDefaultFont);
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, previous);
  ReleaseDC(handle, dc);
  int lineHeight = tm.tmHeight + tm.tmExternalLeading;
  auto paneHeight = static_cast<int16_t>(lineHeight * 4.0 / 3.0 + 6.0);

  // The panes' edge pens, kept in the pen list for the library's life.
  if (kvGlobalPenList) {
    kvGlobalPenList->FindOrCreatePen("DIM GREY", 1, kvSOLID);
    kvGlobalPenList->FindOrCreatePen("WHITE", 1, kvSOLID);
  }
  for (int i = 0; i < count; i++) panes[i] = new kvSysStatusLine(sysWindow, paneHeight);
  LayOutPanes();
  // An MDI client that covered the whole client area would hide the panes
  // until the next size change.
  if (FrameKind() == kvMDI_PARENT) {
    RECT r{};
    GetClientRect(sysWindow->hwnd, &r);
    static_cast<kvSysMDIParent*>(sysWindow)->PlaceClient(r.right, r.bottom);
  }
}

void kvGenericFrame::LayOutPanes() {
  if (!sysWindow || paneCount < 1) return;
  RECT r{};
  GetClientRect(sysWindow->hwnd, &r);
  int width = r.right / paneCount;
  for (int i = 0; i < paneCount; i++) {
    if (!panes[i]) continue;
    MoveWindow(panes[i]->hwnd, width * i, r.bottom - panes[i]->height, width, panes[i]->height, TRUE);
  }
}

void kvFrame::SetStatusText(const char* text, int pane) {
  if (!statusLine || pane < 0 || pane >= paneCount || !panes[pane]) return;
  panes[pane]->SetText(text);
}

// ---- menu bars ----

namespace {

// Inserts the "&Window" pop-up before the help menu, or appends it when
// there is none.
void InsertWindowMenu(HMENU top, HMENU windowMenu) {
  if (!windowMenu) return;
  int count = GetMenuItemCount(top);
  for (int position = 0; position < count; position++) {
    char text[101] = {0};
    GetMenuString(top, static_cast<UINT>(position), text, 100, MF_BYPOSITION);
    if (text[0] && (std::strcmp(text, "&Help") == 0 || std::strcmp(text, "Help") == 0)) {
      InsertMenu(top, static_cast<UINT>(position), MF_BYPOSITION | MF_POPUP, windowMenu, "&Window");
      return;
    }
  }
  AppendMenu(top, MF_POPUP, windowMenu, "&Window");
}

std::vector<HMENU> PopupsOf(HMENU top) {
  std::vector<HMENU> popups;
  for (int i = 0, n = GetMenuItemCount(top); i < n; i++) popups.push_back(GetSubMenu(top, i));
  return popups;
}

// A top menu that is no longer shown is destroyed without the pop-ups the
// new one shares with it (the "&Window" pop-up, menus appended again).
void DestroyReplacedMenu(HMENU previous, HMENU current, const std::vector<HMENU>& shared) {
  if (!previous || previous == current) return;
  for (int position = GetMenuItemCount(previous) - 1; position >= 0; position--) {
    HMENU popup = GetSubMenu(previous, position);
    if (popup && std::find(shared.begin(), shared.end(), popup) != shared.end())
      RemoveMenu(previous, static_cast<UINT>(position), MF_BYPOSITION);
  }
  DestroyMenu(previous);
}

}  // namespace

// A menu bar that another frame shows is refused: the frame that shows a
// bar owns it. The frame holds the new bar before its top menu is shown:
// showing it changes the client area, and a size handler that deletes the
// frame then deletes the bar with it; the replaced top menu goes either way.
void kvFrame::SetMenuBar(kvMenuBar* bar) {
  if (!bar || (bar->frame && bar->frame != this)) return;
  // A frame being deleted has let its bar go already: one handed to it by
  // a handler run meanwhile goes at once rather than outlive the frame.
  if (IsBeingDeleted()) {
    if (bar != menuBar) delete bar;
    return;
  }
  HMENU top = CreateMenu();
  for (int i = 0; i < bar->menuCount; i++) {
    kvMenu* menu = bar->menus[i];
    if (!menu) continue;
    if (menu->controlHandle) menu->attachedHandle = menu->controlHandle;
    menu->controlHandle = 0;
    AppendMenu(top, MF_POPUP, menu->attachedHandle, bar->titles[i]);
  }
  bar->controlHandle = top;
  kvMenuBar* replaced = menuBar != bar ? menuBar : nullptr;
  if (replaced) replaced->frame = nullptr;
  menuBar = bar;
  bar->frame = this;
  HMENU previous = sysWindow ? sysWindow->menu : 0;
  if (sysWindow) sysWindow->menu = top;
  int32_t kind = FrameKind();
  kvSysMDIParent* mdi = nullptr;
  if (kind == kvMDI_PARENT) mdi = static_cast<kvSysMDIParent*>(sysWindow);
  if (kind == kvMDI_CHILD) mdi = static_cast<kvSysMDIChild*>(sysWindow)->parentSys;
  // An MDI parent shows its menu at once and takes the commands; an MDI
  // child's menu is shown at once too, and the commands go to the child.
  if (mdi) InsertWindowMenu(top, mdi->WindowMenu());
  std::vector<HMENU> shared = PopupsOf(top);
  HWND handle = sysWindow ? sysWindow->hwnd : 0;
  WindowOutlives(this, [&] {
    if (mdi) {
      mdi->parentMenu = kind == kvMDI_PARENT ? 1 : 0;
      mdi->ShowMenu(top);
    } else if (handle) {
      ::SetMenu(handle, top);
    }
  });
  DestroyReplacedMenu(previous, top, shared);
  // Last, and whether or not the frame is still there: handlers run while
  // the old bar's menus go may delete the frame.
  delete replaced;
}

// ---- searches ----

namespace {

// A check box answers its label as a copy of its own, which the search
// frees; every other window answers a buffer it keeps.
kvGenericWindow* SearchByLabel(kvGenericWindow* window, const char* label) {
  char* own = window->GetLabel();
  bool matches = own && StringMatch(label, own, true, false);
  if (TypeDescendsFrom(window->kindId, kvKIND_CHECK_BOX)) delete[] own;
  if (matches) return window;
  kvList* children = window->GetChildren();
  if (!children) return nullptr;
  for (kvNode* node = children->Head(); node; node = node->Successor())
    if (kvGenericWindow* found = SearchByLabel(static_cast<kvGenericWindow*>(node->Payload()), label)) return found;
  return nullptr;
}

}  // namespace

// The label is copied first: it may be a buffer that the windows' own
// labels are read into (a frame's title is in the scratch buffer).
kvGenericWindow* FindWindowByLabel(kvGenericWindow* window, const char* label) {
  if (!label) return nullptr;
  const std::string wanted(label);
  if (window) return SearchByLabel(window, wanted.c_str());
  for (kvNode* node = kvTopLevelWindows().Head(); node; node = node->Successor())
    if (kvGenericWindow* found = SearchByLabel(static_cast<kvGenericWindow*>(node->Payload()), wanted.c_str()))
      return found;
  return nullptr;
}

int16_t FindMenuItemInFrame(kvGenericFrame* frame, const char* menuLabel, const char* itemLabel) {
  kvMenuBar* bar = frame ? frame->GetMenuBar() : nullptr;
  return bar ? bar->FindMenuItem(menuLabel, itemLabel) : -1;
}
