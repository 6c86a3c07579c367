// Dialog boxes: creation from the dialog template, geometry on the screen,
// showing modeless and modal dialog boxes with the modal stack and the
// modal message loop, and their system window.
#include "kvdialog.h"

#include <memory>
#include <vector>

#include "kvapp.h"
#include "kvframe.h"
#include "kvlibdata.h"
#include "kvlist.h"

kvList& kvModalStack() {
  static kvList stack;
  return stack;
}

// ---- the generic dialog box ----

kvGenericDialogBox::kvGenericDialogBox(kvGenericWindow* parentFrame) {
  kindId = kvKIND_DIALOG_BOX;
  if (!parentFrame) kvTopLevelWindows().Append(this);
}

kvGenericDialogBox::~kvGenericDialogBox() { kvTopLevelWindows().RemoveObject(this); }

// The reference origin is added to both coordinates, whether or not that
// axis was centred.
void kvGenericDialogBox::Centre(int direction) {
  int referenceX = 0, referenceY = 0;
  int referenceWidth = GetSystemMetrics(SM_CXSCREEN), referenceHeight = GetSystemMetrics(SM_CYSCREEN);
  if ((direction & 4) && parent) {
    parent->GetPosition(&referenceX, &referenceY);
    parent->GetSize(&referenceWidth, &referenceHeight);
  }
  int x = 0, y = 0, width = 0, height = 0;
  GetSize(&width, &height);
  GetPosition(&x, &y);
  if (direction & 1) x = (referenceWidth - width) / 2;
  if (direction & 2) y = (referenceHeight - height) / 2;
  SetSize(x + referenceX, y + referenceY, width, height);
}

// ---- the dialog box ----

// The state of a running modal loop; the dialog box's destructor marks it
// ended, so the loop reads nothing of a dialog box that went. A dialog box
// hidden and shown again by a handler of its loop runs a second loop inside
// the first: the loops are chained, innermost first, and all are ended.
struct kvDialogBox::ModalLoop {
  bool ended = false;
  ModalLoop* outer = nullptr;
};

kvDialogBox::kvDialogBox() = default;

kvDialogBox::kvDialogBox(kvGenericWindow* parentFrame, const char* title, bool isModal, int x, int y, int width,
                         int height, int32_t, const char*)
    : kvGenericDialogBox(parentFrame) {
  if (parentFrame) {
    parentFrame->AddChild(this);
    parent = parentFrame;
  }
  windowKind = kvWINDOW_OWN;
  auto* dialogSys = new kvSysDialog(parentFrame ? parentFrame->GetSysWindow() : nullptr, this, x < 0 ? 300 : x,
                                    y < 0 ? 300 : y, width < 0 ? 500 : width, height < 0 ? 500 : height);
  if (dialogSys->hwnd) {
    sysWindow = dialogSys;
  } else {
    delete dialogSys;  // the template is missing: no window
  }
  SetWindowText(Handle(), title);
  if (!isModal) kvFramesAndDialogs().Append(this);
  modal = isModal ? 1 : 0;
}

// Hiding the dialog box runs its children's focus handlers, which may
// delete it (or its parent) again: that waits, or does nothing.
kvDialogBox::~kvDialogBox() {
  BeginDeletion();
  for (ModalLoop* running = loop; running; running = running->outer) running->ended = true;
  loop = nullptr;
  inModalLoop = 0;
  if (kvModalStack().FindObject(this)) LeaveModalStack();
  ShowWindow(Handle(), SW_HIDE);
  if (!modal) kvFramesAndDialogs().RemoveObject(this);
}

HWND kvDialogBox::Handle() const { return sysWindow ? sysWindow->hwnd : 0; }

void kvDialogBox::GetPosition(int* x, int* y) {
  RECT r{};
  GetWindowRect(Handle(), &r);
  if (x) *x = r.left;
  if (y) *y = r.top;
}

// Moving, showing and hiding run the dialog box's handlers, which may
// delete it; each step goes on only while the dialog box exists.
void kvDialogBox::SetSize(int x, int y, int width, int height) {
  KeepUnchanged(&x, &y, &width, &height);
  HWND handle = Handle();
  if (WindowOutlives(this, [&] { MoveWindow(handle, x, y, width, height, TRUE); })) OnSize(width, height);
}

void kvDialogBox::SetClientSize(int width, int height) {
  HWND handle = Handle();
  RECT client{}, outer{};
  GetClientRect(handle, &client);
  GetWindowRect(handle, &outer);
  int outerWidth = width + (outer.right - outer.left) - client.right;
  int outerHeight = height + (outer.bottom - outer.top) - client.bottom;
  if (WindowOutlives(this, [&] { MoveWindow(handle, outer.left, outer.top, outerWidth, outerHeight, TRUE); }))
    OnSize(outerWidth, outerHeight);
}

char* kvDialogBox::GetLabel() { return GetTitle(); }

void kvDialogBox::SetTitle(const char* title) { SetWindowText(Handle(), title); }

void kvDialogBox::Reserved1(int16_t) {}

int16_t kvDialogBox::Reserved2() { return 0; }

char* kvDialogBox::GetTitle() {
  char* scratch = ScratchBuffer();
  scratch[0] = 0;
  GetWindowText(Handle(), scratch, static_cast<int>(kvSCRATCH_SIZE));
  return scratch;
}

void kvDialogBox::Show(bool show) {
  shown = show ? 1 : 0;
  HWND handle = Handle();
  if (!modal) {
    if (WindowOutlives(this, [&] { ShowWindow(handle, show ? SW_SHOW : SW_HIDE); }) && show)
      BringWindowToTop(handle);
    return;
  }
  if (!show) {
    if (WindowOutlives(this, [&] {
          LeaveModalStack();
          ShowWindow(handle, SW_HIDE);
        }))
      inModalLoop = 0;
    return;
  }
  if (inModalLoop) {
    BringWindowToTop(handle);
    return;
  }
  // A dialog box without a window (its template was missing) could never
  // be closed: there is nothing to show and no loop to run.
  if (!handle) return;
  inModalLoop = 1;
  // On the stack before the other windows are disabled and it is shown, so
  // that a handler that deletes it meanwhile gives those windows back.
  kvList& stack = kvModalStack();
  if (!stack.FindObject(this)) stack.Append(this);
  // Disabling the focus window runs its handlers, which may delete windows
  // of both lists (or this dialog box): the handles are taken first.
  std::vector<HWND> others;
  for (kvNode* node = stack.Head(); node; node = node->Successor()) {
    auto* below = static_cast<kvDialogBox*>(node->Payload());
    if (below != this) others.push_back(below->Handle());
  }
  for (kvNode* node = kvFramesAndDialogs().Head(); node; node = node->Successor())
    others.push_back(GetWindowHandle(static_cast<kvGenericWindow*>(node->Payload())));
  if (!WindowOutlives(this, [&] {
        for (HWND other : others) EnableWindow(other, FALSE);
      }))
    return;
  if (!WindowOutlives(this, [&] { ShowWindow(handle, SW_SHOW); })) return;
  EnableWindow(handle, TRUE);
  if (!WindowOutlives(this, [&] { BringWindowToTop(handle); })) return;
  RunModalLoop();
}

// Handlers dispatched here may hide the dialog box (which ends the loop) or
// delete it, so the loop asks its own state first. A quit message ends the
// loop and is posted again, so the loops outside end too.
void kvDialogBox::RunModalLoop() {
  auto state = std::make_unique<ModalLoop>();
  state->outer = loop;
  loop = state.get();
  MSG message;
  while (!state->ended && inModalLoop) {
    if (!GetMessage(&message, 0, 0, 0)) {
      if (!state->ended) inModalLoop = 0;
      PostQuitMessage(message.wParam);
      break;
    }
    HWND handle = state->ended ? 0 : Handle();
    if (!handle || !IsDialogMessage(handle, &message)) {
      TranslateMessage(&message);
      DispatchMessage(&message);
    }
  }
  if (!state->ended) loop = state->outer;
}

// A window that the program disabled itself (its enabled flag clear) stays
// disabled.
void kvDialogBox::LeaveModalStack() {
  kvList& stack = kvModalStack();
  stack.RemoveObject(this);
  if (kvNode* last = stack.Tail()) {
    auto* top = static_cast<kvDialogBox*>(last->Payload());
    if (top->enabled) EnableWindow(top->Handle(), TRUE);
    BringWindowToTop(top->Handle());
    return;
  }
  for (kvNode* node = kvFramesAndDialogs().Head(); node; node = node->Successor()) {
    auto* window = dynamic_cast<kvWindow*>(static_cast<kvGenericWindow*>(node->Payload()));
    if (window && window->enabled) EnableWindow(GetWindowHandle(window), TRUE);
  }
}

// ---- the system window ----

kvSysDialog::kvSysDialog(kvSysWindow* parentSys, kvGenericWindow* object, int x, int y, int width, int height)
    : kvSysChildWindow(parentSys, nullptr, object, x, y, width, height, 0, "kvDummyDialog") {}

bool kvSysDialog::EraseBackground(HDC dc) { return EraseWithBackgroundBrush(this, dc); }

// The dialog box and this system window are gone when it returns true. Its
// close handler, or a handler run while it is hidden, may have deleted it
// already.
bool kvSysDialog::OnClose() {
  auto* dialog = dynamic_cast<kvDialogBox*>(window);
  if (!dialog) return false;
  kvSysWindowWatch watch(this);
  bool agrees = dialog->OnClose();
  if (!watch.Alive()) return true;
  if (!agrees) return false;
  dialog->Show(false);
  if (watch.Alive()) delete dialog;
  return true;
}

bool kvSysDialog::PreTranslate(MSG* message) { return hwnd && IsDialogMessage(hwnd, message); }
