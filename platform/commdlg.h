// COMMDLG: the file-open, file-save and print dialogs. They are modal; the
// input script answers them (a path or cancel, a print folder or cancel),
// and with a display the user does. CommDlgExtendedError says why one
// answered FALSE.
#ifndef W16_COMMDLG_H
#define W16_COMMDLG_H

#include "w16types.h"

#define OFN_READONLY 0x00000001L
#define OFN_OVERWRITEPROMPT 0x00000002L
#define OFN_HIDEREADONLY 0x00000004L
#define OFN_NOCHANGEDIR 0x00000008L
#define OFN_PATHMUSTEXIST 0x00000800L
#define OFN_FILEMUSTEXIST 0x00001000L

#define PD_ALLPAGES 0x00000000L
#define PD_SELECTION 0x00000001L
#define PD_PAGENUMS 0x00000002L
#define PD_NOSELECTION 0x00000004L
#define PD_NOPAGENUMS 0x00000008L
#define PD_PRINTTOFILE 0x00000020L
#define PD_RETURNDC 0x00000100L
#define PD_RETURNIC 0x00000200L
#define PD_RETURNDEFAULT 0x00000400L

// CommDlgExtendedError answers: 0 after a cancel, or what went wrong.
#define CDERR_STRUCTSIZE 0x0001
#define CDERR_INITIALIZATION 0x0002
#define PDERR_NODEFAULTPRN 0x1008
#define FNERR_BUFFERTOOSMALL 0x3003

typedef struct tagOPENFILENAME {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCSTR lpstrFilter;       // pairs of texts, each ending in NUL, the list in a second NUL
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;       // from 1
    LPSTR lpstrFile;          // in: the default name; out: the chosen path
    DWORD nMaxFile;
    LPSTR lpstrFileTitle;     // out: the chosen name without its folder
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;
    DWORD Flags;
    UINT nFileOffset;         // out: where the name starts in lpstrFile
    UINT nFileExtension;      // out: where its extension starts (0 when none)
    LPCSTR lpstrDefExt;       // added to a name typed without extension
    LPARAM lCustData;
    void* lpfnHook;
    LPCSTR lpTemplateName;
} OPENFILENAME, *LPOPENFILENAME;

typedef struct tagPRINTDLG {
    DWORD lStructSize;
    HWND hwndOwner;
    HGLOBAL hDevMode;
    HGLOBAL hDevNames;
    HDC hDC;                  // out, with PD_RETURNDC or PD_RETURNIC
    DWORD Flags;
    UINT nFromPage;
    UINT nToPage;
    UINT nMinPage;
    UINT nMaxPage;
    UINT nCopies;
    HINSTANCE hInstance;
    LPARAM lCustData;
    void* lpfnPrintHook;
    void* lpfnSetupHook;
    LPCSTR lpPrintTemplateName;
    LPCSTR lpSetupTemplateName;
    HGLOBAL hPrintTemplate;
    HGLOBAL hSetupTemplate;
} PRINTDLG, *LPPRINTDLG;

W16_EXTERN_C_BEGIN

BOOL WINAPI GetOpenFileName(LPOPENFILENAME ofn);
BOOL WINAPI GetSaveFileName(LPOPENFILENAME ofn);
BOOL WINAPI PrintDlg(LPPRINTDLG pd);
DWORD WINAPI CommDlgExtendedError(void);

W16_EXTERN_C_END

#endif
