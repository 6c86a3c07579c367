// USER: window classes, windows, the message queue, painting, input, scroll
// bars, resources and message boxes. Message numbers and flag values follow
// the 16-bit system's numbering.
#ifndef W16_USER_H
#define W16_USER_H

#include <stdarg.h>

#include "w16types.h"

// Window messages.
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETREDRAW 0x000B
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUERYENDSESSION 0x0011
// WM_QUIT is not delivered to a window procedure. It makes GetMessage return zero, which ends the
// message loop, and its wParam carries the exit code given to PostQuitMessage.
#define WM_QUIT 0x0012
#define WM_QUERYOPEN 0x0013
#define WM_ERASEBKGND 0x0014
#define WM_SYSCOLORCHANGE 0x0015
#define WM_SHOWWINDOW 0x0018
#define WM_CTLCOLOR 0x0019
#define WM_SETCURSOR 0x0020
#define WM_CHILDACTIVATE 0x0022
#define WM_MOUSEACTIVATE 0x0021
#define WM_ICONERASEBKGND 0x0027
#define WM_NEXTDLGCTL 0x0028
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
// This arrives after WM_DESTROY, when the child windows are already gone, and is the last message
// a window gets. Data that other messages still use can be freed here.
#define WM_NCDESTROY 0x0082
#define WM_GETDLGCODE 0x0087
#define WM_NCMOUSEMOVE 0x00A0
#define WM_NCLBUTTONDOWN 0x00A1
#define WM_NCLBUTTONUP 0x00A2
#define WM_NCLBUTTONDBLCLK 0x00A3
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
// The key range runs from 0x0100 to 0x0108, so as a GetMessage or PeekMessage filter it takes in
// WM_CHAR and the WM_SYS key messages as well as plain key presses.
#define WM_KEYFIRST WM_KEYDOWN
#define WM_KEYLAST 0x0108
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_INITMENU 0x0116
#define WM_INITMENUPOPUP 0x0117
#define WM_MENUSELECT 0x011F
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
// The range 0x0200 to 0x0209 covers client-area mouse messages only. The non-client ones start at
// 0x00A0, so a filter on this range leaves them in the queue.
#define WM_MOUSEFIRST WM_MOUSEMOVE
#define WM_MOUSELAST WM_MBUTTONDBLCLK
#define WM_PARENTNOTIFY 0x0210
#define WM_MDICREATE 0x0220
#define WM_MDIDESTROY 0x0221
#define WM_MDIACTIVATE 0x0222
#define WM_MDIRESTORE 0x0223
#define WM_MDINEXT 0x0224
#define WM_MDIMAXIMIZE 0x0225
#define WM_MDITILE 0x0226
#define WM_MDICASCADE 0x0227
#define WM_MDIICONARRANGE 0x0228
#define WM_MDIGETACTIVE 0x0229
#define WM_MDISETMENU 0x0230
#define WM_DROPFILES 0x0233
// Numbers from here up belong to the window class, so the same number means different things to
// different classes. A dialog procedure that defines its own WM_USER + 0 or + 1 collides with
// DM_GETDEFID and DM_SETDEFID below.
#define WM_USER 0x0400

// Dialog messages (WM_USER-based).
#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
// DM_GETDEFID returns this mark in the high word and the button's id in the low word. With id 1
// the answer is 0x534B0001. Without the mark, the low word is not a default button.
#define DC_HASDEFID 0x534B

// WM_GETDLGCODE answers.
#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
// This is the same bit as DLGC_WANTALLKEYS, so an answer cannot tell the two apart.
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

// Where a point lies in a window (the wParam of the non-client mouse
// messages, whose lParam holds the screen point).
#define HTERROR (-2)
// The two negative codes survive in an LRESULT, which is signed, but WPARAM is an unsigned 16-bit
// type: -1 stored there reads back as 65535 and no longer equals HTTRANSPARENT unless it is cast
// to int16_t first.
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
#define HTSYSMENU 3
#define HTSIZE 4
#define HTMENU 5
#define HTHSCROLL 6
#define HTVSCROLL 7
#define HTMINBUTTON 8
#define HTMAXBUTTON 9
// The eight sizing edges and corners are consecutive, 10 to 17, so one range test from HTLEFT to
// HTBOTTOMRIGHT recognises them.
#define HTLEFT 10
#define HTRIGHT 11
#define HTTOP 12
#define HTTOPLEFT 13
#define HTTOPRIGHT 14
#define HTBOTTOM 15
#define HTBOTTOMLEFT 16
#define HTBOTTOMRIGHT 17
#define HTBORDER 18

// The click notification of buttons, which the dialog manager also sends.
#define BN_CLICKED 0

// WM_ACTIVATE states.
#define WA_INACTIVE 0
// Both active states are nonzero, so a plain truth test of the state is enough unless the mouse
// click matters.
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

// WM_SIZE types.
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2

// WM_SYSCOMMAND codes.
#define SC_SIZE 0xF000
// The low four bits of a WM_SYSCOMMAND wParam are reserved for the system, so mask with 0xFFF0
// before comparing: 0xF012 & 0xFFF0 gives 0xF010, SC_MOVE.
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_NEXTWINDOW 0xF040
#define SC_CLOSE 0xF060
#define SC_RESTORE 0xF120

// WM_CTLCOLOR types.
#define CTLCOLOR_MSGBOX 0
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC 6

// Mouse key flags.
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

// Virtual keys.
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
// Virtual keys are not characters, although the numbers overlap: VK_PRIOR is 0x21, the code of
// '!', and VK_F1 is 0x70, the code of 'p'. Compare these names with WM_KEYDOWN's wParam, not with
// WM_CHAR's.
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SELECT 0x29
#define VK_PRINT 0x2A
#define VK_EXECUTE 0x2B
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_HELP 0x2F
// The digit and letter keys have no names here because their codes are the ASCII digits and
// capital letters. The keypad digits are consecutive, so vk - VK_NUMPAD0 is the digit: 0x67 - 0x60
// = 7.
#define VK_NUMPAD0 0x60
#define VK_NUMPAD1 0x61
#define VK_NUMPAD2 0x62
#define VK_NUMPAD3 0x63
#define VK_NUMPAD4 0x64
#define VK_NUMPAD5 0x65
#define VK_NUMPAD6 0x66
#define VK_NUMPAD7 0x67
#define VK_NUMPAD8 0x68
#define VK_NUMPAD9 0x69
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SEPARATOR 0x6C
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
// Function key n is VK_F1 + n - 1, so F10 is 0x70 + 9 = 0x79.
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
#define VK_F13 0x7C
#define VK_F14 0x7D
#define VK_F15 0x7E
#define VK_F16 0x7F
#define VK_F17 0x80
#define VK_F18 0x81
#define VK_F19 0x82
#define VK_F20 0x83
#define VK_F21 0x84
#define VK_F22 0x85
#define VK_F23 0x86
#define VK_F24 0x87
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91

// Window styles.
#define WS_OVERLAPPED 0x00000000L
// WS_OVERLAPPED is zero and cannot be tested with &; a window is overlapped when neither WS_POPUP
// nor WS_CHILD is set. WS_POPUP is the top bit, so a style kept in a 32-bit LONG turns negative
// with it: test the bit, not the sign or the size.
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
// This is WS_BORDER and WS_DLGFRAME together. Test it with (style & WS_CAPTION) == WS_CAPTION,
// because a window with just a border also gives a nonzero result.
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
// This bit and the next are the same as WS_GROUP and WS_TABSTOP. On a control they mean grouping
// and tab stops, on a framed window the two boxes, so look at the kind of window before reading
// them.
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
// The parts add up to 0x00CF0000.
#define WS_OVERLAPPEDWINDOW \
    (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)
#define WS_CHILDWINDOW WS_CHILD
// The extended styles form a second word with its own numbering. They are passed in
// CreateWindowEx's first argument and read through GWL_EXSTYLE; mixed into the ordinary style they
// would set unrelated low bits.
#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_NOPARENTNOTIFY 0x00000004L
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_ACCEPTFILES 0x00000010L
#define WS_EX_TRANSPARENT 0x00000020L

// Dialog styles.
#define DS_ABSALIGN 0x01L
#define DS_SYSMODAL 0x02L
#define DS_LOCALEDIT 0x20L
// With this bit a template also carries a font size and face name before its items. Code that
// walks a template must check it, or it reads the items from the wrong place.
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_NOIDLEMSG 0x100L

// Class styles.
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_KEYCVTWINDOW 0x0004
// Without this style the second press of a double click arrives as another button-down message and
// the WM_xBUTTONDBLCLK messages do not come.
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040
#define CS_PARENTDC 0x0080
#define CS_NOCLOSE 0x0200
#define CS_SAVEBITS 0x0800
#define CS_GLOBALCLASS 0x4000

// With a 32-bit int this is +32768, not the -32768 it would be in 16 bits. A position narrowed to
// int16_t on the way no longer compares equal to it.
#define CW_USEDEFAULT ((int)0x8000)

// Window-long offsets.
#define GWL_WNDPROC (-4)
#define GWW_HINSTANCE (-6)
#define GWW_HWNDPARENT (-8)
#define GWW_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
// Class offsets and window offsets reuse the same numbers: -12 is GCW_HCURSOR for GetClassWord but
// GWW_ID for GetWindowWord. Passing one to the other family names a different field instead of an
// unknown one.
#define GCW_HBRBACKGROUND (-10)
#define GCW_HCURSOR (-12)
#define GCW_HICON (-14)
#define GCW_STYLE (-26)
#define GCW_CBWNDEXTRA (-18)
#define GCL_WNDPROC (-24)

// ShowWindow commands.
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9

// GetWindow relations.
#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5

// System metrics.
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CYVTHUMB 9
#define SM_CXHTHUMB 10
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_CYKANJIWINDOW 18
#define SM_MOUSEPRESENT 19
#define SM_CYVSCROLL 20
#define SM_CXHSCROLL 21
#define SM_DEBUG 22
#define SM_SWAPBUTTON 23
#define SM_CXMIN 28
#define SM_CYMIN 29
#define SM_CXSIZE 30
#define SM_CYSIZE 31
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CXMINTRACK 34
#define SM_CYMINTRACK 35
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
// This is a count, not a metric: the indexes run from 0 to 37, with 24 to 27 unnamed here.
#define SM_CMETRICS 38

// System colours.
#define COLOR_SCROLLBAR 0
// A window class may give a system colour as its background brush by storing the index plus one,
// so that COLOR_SCROLLBAR, which is 0, differs from no brush. COLOR_WINDOW is then stored as 6.
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20

// PeekMessage options.
#define PM_NOREMOVE 0x0000
// PM_NOREMOVE is zero, so it is recognised by PM_REMOVE being clear. PM_NOYIELD can be combined
// with either.
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

// Scroll bars and their codes.
#define SB_HORZ 0
#define SB_VERT 1
#define SB_CTL 2
// SB_BOTH is for ShowScrollBar; a position or range belongs to one bar. The codes that follow
// reuse the numbers 0 to 3 for scroll actions, so a bar and a code must not be mixed up.
#define SB_BOTH 3
#define SB_LINEUP 0
#define SB_LINEDOWN 1
#define SB_PAGEUP 2
#define SB_PAGEDOWN 3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_BOTTOM 7
#define SB_ENDSCROLL 8

// Message boxes.
#define MB_OK 0x0000
#define MB_OKCANCEL 0x0001
#define MB_ABORTRETRYIGNORE 0x0002
#define MB_YESNOCANCEL 0x0003
#define MB_YESNO 0x0004
#define MB_RETRYCANCEL 0x0005
// A style packs several four-bit fields. MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2 is
// 0x0123: this mask gives 3, the button set, and MB_DEFMASK gives 0x0100, the second button.
#define MB_TYPEMASK 0x000F
#define MB_ICONHAND 0x0010
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONQUESTION 0x0020
// The icons are numbers within a field, not separate bits: this one equals MB_ICONHAND |
// MB_ICONQUESTION. Mask with 0x00F0 and compare the whole field.
#define MB_ICONEXCLAMATION 0x0030
#define MB_ICONASTERISK 0x0040
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_DEFBUTTON1 0x0000
#define MB_DEFBUTTON2 0x0100
#define MB_DEFBUTTON3 0x0200
#define MB_DEFMASK 0x0F00
#define MB_APPLMODAL 0x0000
#define MB_SYSTEMMODAL 0x1000
#define MB_TASKMODAL 0x2000
// The answers start at 1, which leaves 0 free to mean that no box was shown. Dialogs use IDOK and
// IDCANCEL as well, for the Enter and Escape keys.
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

// System cursors and icons (integer resources of the system).
#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDC_UPARROW MAKEINTRESOURCE(32516)
#define IDC_SIZE MAKEINTRESOURCE(32640)
#define IDC_ICON MAKEINTRESOURCE(32641)
#define IDC_SIZENWSE MAKEINTRESOURCE(32642)
#define IDC_SIZENESW MAKEINTRESOURCE(32643)
#define IDC_SIZEWE MAKEINTRESOURCE(32644)
#define IDC_SIZENS MAKEINTRESOURCE(32645)
// The icons reuse the cursors' numbers, 32512 being both IDC_ARROW and IDI_APPLICATION. Only the
// choice of LoadIcon or LoadCursor tells them apart. The values are small numbers in pointer form
// and must not be read as strings.
#define IDI_APPLICATION MAKEINTRESOURCE(32512)
#define IDI_HAND MAKEINTRESOURCE(32513)
#define IDI_QUESTION MAKEINTRESOURCE(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCE(32515)
#define IDI_ASTERISK MAKEINTRESOURCE(32516)

// Accelerator entry flags.
#define FVIRTKEY 0x01
#define FNOINVERT 0x02
// The modifier flags go with FVIRTKEY entries. When FVIRTKEY is clear, the entry's key is a
// character code, so 0x70 means 'p' and not VK_F1.
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10

// Clipboard formats (also the formats of DDE data).
#define CF_TEXT 1

// Help commands.
#define HELP_CONTEXT 0x0001
#define HELP_QUIT 0x0002
#define HELP_INDEX 0x0003
#define HELP_CONTENTS 0x0003
#define HELP_HELPONHELP 0x0004
#define HELP_SETINDEX 0x0005
// For the keyword commands WinHelp's data is a pointer to the text, while HELP_CONTEXT passes a
// number. That is why the parameter is pointer-wide.
#define HELP_KEY 0x0101
#define HELP_PARTIALKEY 0x0105

// C linkage lets C and C++ sources share these functions, and it rules out overloading any of
// them. Keep C++ headers and templates outside the block.
W16_EXTERN_C_BEGIN

// Window classes and windows.
ATOM WINAPI RegisterClass(const WNDCLASS* wc);
BOOL WINAPI UnregisterClass(LPCSTR name, HINSTANCE inst);
BOOL WINAPI GetClassInfo(HINSTANCE inst, LPCSTR name, WNDCLASS* wc);
int WINAPI GetClassName(HWND hwnd, LPSTR buf, int max);
WORD WINAPI GetClassWord(HWND hwnd, int index);
LONG WINAPI GetClassLong(HWND hwnd, int index);
// For a WS_CHILD window menuOrId is the control's id, otherwise a menu handle. The type has 16
// bits, so an id of -1 is kept as 0xFFFF. The procedure finds param in the CREATESTRUCT that
// WM_CREATE's lParam points to.
HWND WINAPI CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y,
                           int width, int height, HWND parent, HMENU menuOrId, HINSTANCE inst,
                           void* param);
HWND WINAPI CreateWindow(LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width,
                         int height, HWND parent, HMENU menuOrId, HINSTANCE inst, void* param);
BOOL WINAPI DestroyWindow(HWND hwnd);
BOOL WINAPI IsWindow(HWND hwnd);
BOOL WINAPI IsChild(HWND parent, HWND hwnd);
BOOL WINAPI IsWindowVisible(HWND hwnd);
BOOL WINAPI IsWindowEnabled(HWND hwnd);
BOOL WINAPI IsIconic(HWND hwnd);
BOOL WINAPI IsZoomed(HWND hwnd);
BOOL WINAPI ShowWindow(HWND hwnd, int cmd);
BOOL WINAPI MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
void WINAPI BringWindowToTop(HWND hwnd);
BOOL WINAPI EnableWindow(HWND hwnd, BOOL enable);
HWND WINAPI SetFocus(HWND hwnd);
HWND WINAPI GetFocus(void);
HWND WINAPI SetActiveWindow(HWND hwnd);
HWND WINAPI GetActiveWindow(void);
HWND WINAPI SetCapture(HWND hwnd);
void WINAPI ReleaseCapture(void);
HWND WINAPI GetCapture(void);
void WINAPI GetWindowRect(HWND hwnd, LPRECT rect);
// The result is relative to the client area itself, so left and top are 0 and right and bottom are
// the size. GetWindowRect answers in screen coordinates; convert with ClientToScreen before
// comparing the two.
void WINAPI GetClientRect(HWND hwnd, LPRECT rect);
void WINAPI ClientToScreen(HWND hwnd, LPPOINT pt);
void WINAPI ScreenToClient(HWND hwnd, LPPOINT pt);
HWND WINAPI GetParent(HWND hwnd);
HWND WINAPI SetParent(HWND child, HWND parent);
HWND WINAPI GetWindow(HWND hwnd, UINT rel);
HWND WINAPI GetDesktopWindow(void);
HWND WINAPI GetDlgItem(HWND dlg, int id);
int WINAPI GetDlgCtrlID(HWND hwnd);
LONG WINAPI GetWindowLong(HWND hwnd, int offset);
LONG WINAPI SetWindowLong(HWND hwnd, int offset, LONG value);
WORD WINAPI GetWindowWord(HWND hwnd, int offset);
WORD WINAPI SetWindowWord(HWND hwnd, int offset, WORD value);
// Pointer-wide slots over the extra bytes: a 64-bit host keeps a pointer
// stored at offset N here; GetWindowLong(N) reads its low 32 bits.
intptr_t WINAPI GetWindowLongPtr(HWND hwnd, int offset);
intptr_t WINAPI SetWindowLongPtr(HWND hwnd, int offset, intptr_t value);
BOOL WINAPI SetWindowText(HWND hwnd, LPCSTR text);
int WINAPI GetWindowText(HWND hwnd, LPSTR buf, int max);
// The length leaves out the terminating zero, so a buffer for GetWindowText needs one more
// character.
int WINAPI GetWindowTextLength(HWND hwnd);
HWND WINAPI WindowFromPoint(POINT pt);
// The point is in the parent's client coordinates, whereas WindowFromPoint takes screen
// coordinates.
HWND WINAPI ChildWindowFromPoint(HWND parent, POINT pt);
BOOL WINAPI GetCursorPos(LPPOINT pt);
void WINAPI SetCursorPos(int x, int y);
HCURSOR WINAPI SetCursor(HCURSOR cursor);
int WINAPI ShowCursor(BOOL show);
int WINAPI GetSystemMetrics(int index);
DWORD WINAPI GetSysColor(int index);
int WINAPI GetKeyState(int vk);

// Rectangles.
BOOL WINAPI PtInRect(LPCRECT rect, POINT pt);
void WINAPI SetRect(LPRECT rect, int left, int top, int right, int bottom);
void WINAPI SetRectEmpty(LPRECT rect);
BOOL WINAPI IsRectEmpty(LPCRECT rect);
// Right and bottom edges lie outside a rectangle. {0,0,10,10} and {10,0,20,10} touch but share no
// point, so the intersection is empty and the result is zero.
BOOL WINAPI IntersectRect(LPRECT out, LPCRECT a, LPCRECT b);
BOOL WINAPI UnionRect(LPRECT out, LPCRECT a, LPCRECT b);
void WINAPI OffsetRect(LPRECT rect, int dx, int dy);
void WINAPI InflateRect(LPRECT rect, int dx, int dy);
BOOL WINAPI EqualRect(LPCRECT a, LPCRECT b);
void WINAPI CopyRect(LPRECT dst, LPCRECT src);

// Messages.
LRESULT WINAPI SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The message is handled later, from the queue, so anything lParam points to must still exist by
// then. The result tells only whether the message was queued; use SendMessage when the procedure's
// answer is needed.
BOOL WINAPI PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The code travels in the 16-bit wParam of WM_QUIT, so -1 comes out as 65535.
void WINAPI PostQuitMessage(int code);
// A first and last of 0 mean no filter. When nothing is waiting, the current presenter's
// WaitForInput is called, which in a headless run takes the next script actions. Zero is returned
// for WM_QUIT.
BOOL WINAPI GetMessage(LPMSG msg, HWND hwnd, UINT first, UINT last);
// Unlike GetMessage this returns at once when nothing is waiting, after giving the presenter a
// chance to Poll. A WM_QUIT is returned like other messages, so the caller must check for it.
BOOL WINAPI PeekMessage(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT flags);
// This leaves the message as it is and queues a WM_CHAR for a key press that makes a character.
// Call it before DispatchMessage.
BOOL WINAPI TranslateMessage(const MSG* msg);
LRESULT WINAPI DispatchMessage(const MSG* msg);
BOOL WINAPI WaitMessage(void);
DWORD WINAPI GetMessagePos(void);
LONG WINAPI GetMessageTime(void);
// The count wraps after about 49.7 days. Subtract two DWORD readings rather than comparing them:
// 0x00000010 - 0xFFFFFFF0 is 0x20, a correct 32 ms.
DWORD WINAPI GetTickCount(void);
BOOL WINAPI InSendMessage(void);
LRESULT WINAPI CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT WINAPI DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Call this before TranslateMessage. A nonzero result means the key has become a command, and
// dispatching the message as well would handle it twice.
int WINAPI TranslateAccelerator(HWND hwnd, HACCEL accel, LPMSG msg);
BOOL WINAPI TranslateMDISysAccel(HWND client, LPMSG msg);
LRESULT WINAPI DefFrameProc(HWND hwnd, HWND client, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT WINAPI DefMDIChildProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Dialogs from templates.
HWND WINAPI CreateDialog(HINSTANCE inst, LPCSTR templ, HWND owner, DLGPROC proc);
// init reaches the dialog procedure as the lParam of WM_INITDIALOG. The call returns while the
// dialog is still open, so the program's own loop must pass messages through IsDialogMessage for
// the keyboard to work.
HWND WINAPI CreateDialogParam(HINSTANCE inst, LPCSTR templ, HWND owner, DLGPROC proc, LPARAM init);
LRESULT WINAPI DefDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The result is a 32-bit LONG, while SendMessage returns a pointer-wide LRESULT. For an answer
// that is a pointer, use GetDlgItem and SendMessage.
LONG WINAPI SendDlgItemMessage(HWND dlg, int id, UINT msg, WPARAM wParam, LPARAM lParam);
// A nonzero result means the message has been processed, so it must not be translated or
// dispatched again.
BOOL WINAPI IsDialogMessage(HWND dlg, LPMSG msg);
HWND WINAPI GetNextDlgTabItem(HWND dlg, HWND ctl, BOOL previous);
HWND WINAPI GetNextDlgGroupItem(HWND dlg, HWND ctl, BOOL previous);

// Painting.
HDC WINAPI BeginPaint(HWND hwnd, LPPAINTSTRUCT ps);
// Pair this with each BeginPaint and pass the same record, even when nothing was drawn. BeginPaint
// is what validates the update area; a WM_PAINT handler that skips the pair keeps getting the
// message.
void WINAPI EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
BOOL WINAPI GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase);
void WINAPI InvalidateRect(HWND hwnd, LPCRECT rect, BOOL erase);
void WINAPI ValidateRect(HWND hwnd, LPCRECT rect);
// InvalidateRect only marks an area for a later WM_PAINT. This sends the WM_PAINT straight to the
// procedure, ahead of queued messages, and does nothing when no area is marked.
void WINAPI UpdateWindow(HWND hwnd);
void WINAPI ScrollWindow(HWND hwnd, int dx, int dy, LPCRECT scroll, LPCRECT clip);
HDC WINAPI GetDC(HWND hwnd);
HDC WINAPI GetWindowDC(HWND hwnd);
// Each GetDC or GetWindowDC needs one release with the same window. A context from BeginPaint is
// given back by EndPaint instead.
int WINAPI ReleaseDC(HWND hwnd, HDC hdc);
int WINAPI FillRect(HDC hdc, LPCRECT rect, HBRUSH brush);
int WINAPI FrameRect(HDC hdc, LPCRECT rect, HBRUSH brush);
void WINAPI InvertRect(HDC hdc, LPCRECT rect);
BOOL WINAPI DrawIcon(HDC hdc, int x, int y, HICON icon);
#define DT_LEFT 0x0000
#define DT_CENTER 0x0001
#define DT_RIGHT 0x0002
#define DT_VCENTER 0x0004
#define DT_BOTTOM 0x0008
#define DT_SINGLELINE 0x0020
#define DT_NOPREFIX 0x0800
// A count of -1 means the text ends at its zero byte. DT_VCENTER and DT_BOTTOM need DT_SINGLELINE,
// and unless DT_NOPREFIX is given an '&' is not drawn but underlines the next character.
int WINAPI DrawText(HDC hdc, LPCSTR text, int count, LPRECT rect, UINT format);

// Window scroll bars and scroll-bar controls (SB_CTL).
int WINAPI SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
int WINAPI GetScrollPos(HWND hwnd, int bar);
// Set the range before the position, since a position is held within the current range. Equal
// limits hide a window's bar.
void WINAPI SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw);
void WINAPI GetScrollRange(HWND hwnd, int bar, LPINT min, LPINT max);
void WINAPI ShowScrollBar(HWND hwnd, int bar, BOOL show);

// Resources of a program instance (names compare without regard to case).
HICON WINAPI LoadIcon(HINSTANCE inst, LPCSTR name);
BOOL WINAPI DestroyIcon(HICON icon);
HCURSOR WINAPI LoadCursor(HINSTANCE inst, LPCSTR name);
HMENU WINAPI LoadMenu(HINSTANCE inst, LPCSTR name);
HACCEL WINAPI LoadAccelerators(HINSTANCE inst, LPCSTR name);
HBITMAP WINAPI LoadBitmap(HINSTANCE inst, LPCSTR name);

// Message boxes, sounds and help.
int WINAPI MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style);
void WINAPI MessageBeep(UINT type);
BOOL WINAPI WinHelp(HWND hwnd, LPCSTR file, UINT command, ULONG_PTR data);
// No buffer size is passed, so buf must have room for the whole result and its terminating zero.
// The argument list is used up by the call and cannot be read again.
int WINAPI wvsprintf(LPSTR buf, LPCSTR format, va_list args);
int wsprintf(LPSTR buf, LPCSTR format, ...);

W16_EXTERN_C_END

#endif
