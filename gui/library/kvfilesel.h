// The file selector: the common file-open and file-save dialogs with one
// filter entry made from a wildcard.
#pragma once

#include <cstdint>

class kvGenericWindow;

// Style bits of the file selector.
enum : int32_t {
  kvFILE_SAVE = 2,            // the save dialog; otherwise the open dialog
  kvFILE_OVERWRITE_PROMPT = 4,
  kvFILE_HIDE_READONLY = 8,
};

// The chosen path in a static buffer of 400 characters (valid until the
// next call), or null when the user cancelled or the dialog failed. A null
// wildcard means "*.*". The position is not used.
char* ShowFileSelector(const char* title, const char* directory, const char* fileName, const char* extension,
                       const char* wildcard, int32_t style, kvGenericWindow* parent, int x = -1, int y = -1);
