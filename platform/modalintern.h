// The modal windows a user answers: dialog windows run by a nested loop, the
// message box, the file and print dialogs, and the menu windows.
#ifndef W16_MODALINTERN_H
#define W16_MODALINTERN_H

#include <functional>
#include <string>

#include "commdlg.h"
#include "w16hooks.h"
#include "windows.h"

namespace w16 {

// A dialog window's procedure: TRUE when it handled the message.
using DialogHandler = std::function<BOOL(HWND, UINT, WPARAM, LPARAM)>;

// A dialog window of the given client size, centred on its owner's window
// (or the screen), hidden until it runs.
HWND createModalDialog(HWND owner, const char* title, int clientW, int clientH, DialogHandler handler);
HWND createDialogWindow(DWORD exStyle, const char* title, DWORD style, int x, int y, int w, int h, HWND owner,
                        DLGPROC proc);
HWND addControl(HWND dlg, const char* cls, const char* text, DWORD style, int id, int x, int y, int w, int h);
// Shows the dialog and dispatches messages (through the dialog manager)
// until `done` is set, with the owner's top-level window disabled; then
// destroys the dialog.
void runModal(HWND dlg, HWND owner, const bool& done);
std::string fieldText(HWND field);

int showMessageBox(HWND owner, const char* text, const char* caption, UINT style);
Answer showFileDialog(OPENFILENAME* ofn, bool save, std::string* path);
Answer showPrintDialog(PRINTDLG* pd, std::string* folder);
std::string defaultPrintFolder();

// Pop-up menus and the menu bar, browsed with the mouse and the keyboard.
void trackPopupMenu(HMENU menu, int x, int y, HWND owner);
void registerMenuWindowClass();
// The item of a window's menu bar drawn highlighted while the user browses
// the bar, or -1.
int menuBarHighlight(HWND owner);

}  // namespace w16

#endif
