// KERNEL: the program entry, the module file name, program start, fatal
// exit, debug output, temporary names, free memory and the profile calls.
#ifndef W16_KERNEL_H
#define W16_KERNEL_H

#include "w16types.h"

W16_EXTERN_C_BEGIN

// The entry function a program defines; our start-up calls it with the
// command line that follows the program name.
int PASCAL WinMain(HINSTANCE inst, HINSTANCE prev, LPSTR cmdLine, int show);

int WINAPI GetModuleFileName(HINSTANCE inst, LPSTR buf, int max);
HINSTANCE WINAPI GetModuleHandle(LPCSTR name);
void WINAPI FatalAppExit(UINT action, LPCSTR text);
void WINAPI FatalExit(int code);
UINT WINAPI WinExec(LPCSTR cmdLine, UINT show);
FARPROC WINAPI MakeProcInstance(FARPROC proc, HINSTANCE inst);
void WINAPI FreeProcInstance(FARPROC proc);
void WINAPI OutputDebugString(LPCSTR text);
int WINAPI GetTempFileName(BYTE drive, LPCSTR prefix, UINT unique, LPSTR buf);
DWORD WINAPI GetFreeSpace(UINT flags);
int WINAPI GetProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buf, int max);
BOOL WINAPI WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value);
int WINAPI GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buf, int max,
                                   LPCSTR file);
BOOL WINAPI WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);
DWORD WINAPI GetVersion(void);
int WINAPI lstrlen(LPCSTR s);
LPSTR WINAPI lstrcpy(LPSTR dst, LPCSTR src);
LPSTR WINAPI lstrcat(LPSTR dst, LPCSTR src);
int WINAPI lstrcmp(LPCSTR a, LPCSTR b);
int WINAPI lstrcmpi(LPCSTR a, LPCSTR b);

W16_EXTERN_C_END

#endif
