// The library's message box.
#pragma once

#include <cstdint>

class kvGenericWindow;

// Style bits: 1 OK (with 4: OK and Cancel), 2 Yes and No (with 4: Yes, No
// and Cancel), 4 Cancel, 32 exclamation, 64 stop, 128 question and 256
// information icon, 512 the library's own message dialog. Answers 1 (OK),
// 4 (Cancel), 8 (Yes) or 16 (No).
int ShowMessageBox(const char* text, const char* caption, int32_t style, kvGenericWindow* parent, int x, int y);
