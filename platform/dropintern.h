// Drops made by injected input.
#ifndef W16_DROPINTERN_H
#define W16_DROPINTERN_H

#include <string>
#include <vector>

#include "windows.h"

namespace w16 {

bool acceptsFiles(HWND hwnd);
HDROP makeDrop(const std::vector<std::string>& files, POINT clientPt);

}  // namespace w16

#endif
