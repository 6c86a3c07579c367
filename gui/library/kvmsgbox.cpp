// The library's message box: the system's message box, or with style bit
// 512 the library's own message dialog.
#include "kvmsgbox.h"

#include "kvprompt.h"
#include "kvsyswin.h"
#include "kvwindow.h"
#include "windows.h"

// The position is used only by the library's own dialog.
int ShowMessageBox(const char* text, const char* caption, int32_t style, kvGenericWindow* parent, int x, int y) {
  if (style & 512) return ShowLibraryMessageBox(text, caption, style, parent, x, y);
  kvSysWindow* parentSys = parent ? parent->GetSysWindow() : nullptr;
  HWND owner = parentSys ? parentSys->hwnd : 0;
  UINT type = MB_OK;
  if (style & 2) type = (style & 4) ? MB_YESNOCANCEL : MB_YESNO;
  if (style & 1) type = (style & 4) ? MB_OKCANCEL : MB_OK;
  if (style & 32) {
    type |= MB_ICONEXCLAMATION;
  } else if (style & 64) {
    type |= MB_ICONHAND;
  } else if (style & 256) {
    type |= MB_ICONASTERISK;
  } else if (style & 128) {
    type |= MB_ICONQUESTION;
  }
  if (!owner) type |= MB_TASKMODAL;
  switch (MessageBox(owner, text, caption, type)) {
    case IDCANCEL: return 4;
    case IDYES: return 8;
    case IDNO: return 16;
    default: return 1;
  }
}
