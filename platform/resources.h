// The resource table of the program instance: icons, cursors, menus, dialog
// templates, accelerator tables and bitmaps, looked up by name without
// regard to case.
#ifndef W16_RESOURCES_H
#define W16_RESOURCES_H

#include <string>
#include <vector>

#include "windows.h"

namespace w16 {

struct DialogTemplate {
    std::string name;
    DWORD style = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    std::string caption;
    std::string font;  // empty: no font
    int pointSize = 0;
};

struct AccelEntry {
    BYTE flags = 0;  // FVIRTKEY, FSHIFT, FCONTROL, FALT
    WORD key = 0;
    WORD cmd = 0;
};

const DialogTemplate* findDialogTemplate(HINSTANCE inst, LPCSTR name);
const std::vector<AccelEntry>* acceleratorsOf(HACCEL accel);
std::string iconName(HICON icon);
std::string cursorName(HCURSOR cursor);

}  // namespace w16

#endif
