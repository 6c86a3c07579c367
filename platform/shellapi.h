// SHELL: files dropped on windows that accept them.
#ifndef W16_SHELLAPI_H
#define W16_SHELLAPI_H

#include "w16types.h"

W16_EXTERN_C_BEGIN

void WINAPI DragAcceptFiles(HWND hwnd, BOOL accept);
UINT WINAPI DragQueryFile(HDROP drop, UINT index, LPSTR buf, UINT max);
BOOL WINAPI DragQueryPoint(HDROP drop, LPPOINT pt);
void WINAPI DragFinish(HDROP drop);

W16_EXTERN_C_END

#endif
