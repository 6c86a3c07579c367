// The library's message box over the system's message box.
#include "kvmsgbox.h"

#include "kvsyswin.h"
#include "kvwindow.h"
#include "windows.h"

// The library's own message dialog is built from its dialog classes; until
// a program has them, style bit 512 shows the system's box with the same
// buttons and icon.
int ShowMessageBox(const char* text, const char* caption, int32_t style, kvGenericWindow* parent, int, int) {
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
