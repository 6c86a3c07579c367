// Menus: menu bars, pop-up menus, their items and states, and pop-up
// tracking.
#ifndef W16_MENUS_H
#define W16_MENUS_H

#include "w16types.h"

#define MF_INSERT 0x0000
#define MF_CHANGE 0x0080
#define MF_APPEND 0x0100
#define MF_DELETE 0x0200
#define MF_REMOVE 0x1000
// Zero, so it cannot be tested with a mask: an item is named by command whenever MF_BYPOSITION is
// absent. MF_ENABLED, MF_UNCHECKED and MF_STRING work the same way.
#define MF_BYCOMMAND 0x0000
#define MF_BYPOSITION 0x0400
#define MF_SEPARATOR 0x0800
#define MF_ENABLED 0x0000
#define MF_GRAYED 0x0001
#define MF_DISABLED 0x0002
#define MF_UNCHECKED 0x0000
#define MF_CHECKED 0x0008
#define MF_USECHECKBITMAPS 0x0200
#define MF_STRING 0x0000
#define MF_BITMAP 0x0004
#define MF_OWNERDRAW 0x0100
#define MF_POPUP 0x0010
#define MF_MENUBARBREAK 0x0020
#define MF_MENUBREAK 0x0040
#define MF_UNHILITE 0x0000
#define MF_HILITE 0x0080
#define MF_SYSMENU 0x2000
#define MF_HELP 0x4000
#define MF_MOUSESELECT 0x8000

#define TPM_LEFTBUTTON 0x0000
#define TPM_RIGHTBUTTON 0x0002
#define TPM_LEFTALIGN 0x0000
#define TPM_CENTERALIGN 0x0004
#define TPM_RIGHTALIGN 0x0008

W16_EXTERN_C_BEGIN

HMENU WINAPI CreateMenu(void);
HMENU WINAPI CreatePopupMenu(void);
BOOL WINAPI DestroyMenu(HMENU menu);
BOOL WINAPI IsMenu(HMENU menu);
// idOrPopup is a menu handle when flags has MF_POPUP, otherwise a command id.
BOOL WINAPI AppendMenu(HMENU menu, UINT flags, UINT idOrPopup, LPCSTR text);
BOOL WINAPI InsertMenu(HMENU menu, UINT where, UINT flags, UINT idOrPopup, LPCSTR text);
BOOL WINAPI ModifyMenu(HMENU menu, UINT where, UINT flags, UINT idOrPopup, LPCSTR text);
BOOL WINAPI RemoveMenu(HMENU menu, UINT where, UINT flags);
BOOL WINAPI DeleteMenu(HMENU menu, UINT where, UINT flags);
BOOL WINAPI EnableMenuItem(HMENU menu, UINT where, UINT flags);
BOOL WINAPI CheckMenuItem(HMENU menu, UINT where, UINT flags);
UINT WINAPI GetMenuState(HMENU menu, UINT where, UINT flags);
int WINAPI GetMenuString(HMENU menu, UINT where, LPSTR buf, int max, UINT flags);
int WINAPI GetMenuItemCount(HMENU menu);
UINT WINAPI GetMenuItemID(HMENU menu, int pos);
HMENU WINAPI GetSubMenu(HMENU menu, int pos);
HMENU WINAPI GetMenu(HWND hwnd);
BOOL WINAPI SetMenu(HWND hwnd, HMENU menu);
void WINAPI DrawMenuBar(HWND hwnd);
HMENU WINAPI GetSystemMenu(HWND hwnd, BOOL revert);
BOOL WINAPI HiliteMenuItem(HWND hwnd, HMENU menu, UINT item, UINT flags);
BOOL WINAPI TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                           LPCRECT rect);

W16_EXTERN_C_END

#endif
