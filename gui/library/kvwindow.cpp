// The platform-independent window: its tree, user pointer, command function
// and the window operations' generic behaviour.
#include "kvwindow.h"

#include "kvgdi.h"
#include "kvlist.h"

kvGenericWindow::kvGenericWindow() {
  kindId = kvKIND_WINDOW;
  cursor = kvStockStandardCursor;
  children = new kvList();
}

// The Windows window's destructor has already detached the window, deleted
// the children and destroyed the system window; what is left here is the
// children list and the name.
kvGenericWindow::~kvGenericWindow() {
  delete children;
  children = nullptr;
  delete[] name;
  name = nullptr;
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

// Each child is taken out of the list before it is deleted, so its own
// removal from this window finds nothing left to remove.
void kvGenericWindow::DeleteChildren() {
  while (children && children->Head()) {
    kvNode* first = children->Head();
    kvGenericWindow* child = static_cast<kvGenericWindow*>(first->Payload());
    children->DeleteNode(first);
    delete child;
  }
}
