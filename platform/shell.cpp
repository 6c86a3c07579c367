// Dropped files: windows that accept them receive WM_DROPFILES with a drop
// handle holding the names and the drop point.
#include "shellapi.h"

#include <cstring>
#include <map>
#include <memory>

#include "dropintern.h"
#include "handles.h"
#include "trace.h"
#include "wintern.h"

namespace w16 {

namespace {

// Keeps the file names and drop point behind each drop handle until the program finishes with it.
// makeDrop creates the object and registers its address under a handle, the query functions find
// it through lookup, and DragFinish releases both. The drops map owns the objects; the handle
// table has a bare pointer.
struct DropObj {
    std::vector<std::string> files;
    POINT pt{};
};

std::map<HDROP, std::unique_ptr<DropObj>>* drops = nullptr;

}  // namespace

void resetDrops() {
    delete drops;
    drops = nullptr;
}

bool acceptsFiles(HWND hwnd) {
    Window* w = win(hwnd);
    return w && w->acceptFiles;
}

HDROP makeDrop(const std::vector<std::string>& files, POINT clientPt) {
    ensureInit();
    if (!drops) drops = new std::map<HDROP, std::unique_ptr<DropObj>>();
    auto d = std::make_unique<DropObj>();
    d->files = files;
    d->pt = clientPt;
    // The handle is made from the raw pointer before the move; moving the unique_ptr leaves the
    // object's address unchanged.
    HDROP h = allocHandle(Kind::Drop, d.get());
    (*drops)[h] = std::move(d);
    return h;
}

}  // namespace w16

using namespace w16;

extern "C" {

void WINAPI DragAcceptFiles(HWND hwnd, BOOL accept) {
    W16_TRACE("DragAcceptFiles", hwnd, accept);
    if (Window* w = win(hwnd)) w->acceptFiles = accept != 0;
}

UINT WINAPI DragQueryFile(HDROP drop, UINT index, LPSTR buf, UINT max) {
    DropObj* d = lookup<DropObj>(drop, Kind::Drop);
    // Emptied first, so an unknown handle or index leaves an empty string.
    if (buf && max > 0 && index != 0xFFFF) buf[0] = 0;
    if (!d) return 0;
    if (index == 0xFFFF) return static_cast<UINT>(d->files.size());
    if (index >= d->files.size()) return 0;
    const std::string& f = d->files[index];
    if (!buf || max == 0) return static_cast<UINT>(f.size());
    // Room is kept for the terminator: "A.TXT" with max 5 yields "A.TX" and returns 4. A null
    // buffer returns 5, so the caller needs 6 bytes.
    size_t n = std::min<size_t>(max - 1u, f.size());
    std::memcpy(buf, f.data(), n);
    buf[n] = 0;
    return static_cast<UINT>(n);
}

BOOL WINAPI DragQueryPoint(HDROP drop, LPPOINT pt) {
    DropObj* d = lookup<DropObj>(drop, Kind::Drop);
    if (pt) *pt = POINT{};
    if (!d || !pt) return FALSE;
    *pt = d->pt;
    return TRUE;
}

void WINAPI DragFinish(HDROP drop) {
    W16_TRACE("DragFinish", drop);
    // Also guards drops, which is null until the first makeDrop.
    if (!lookup<DropObj>(drop, Kind::Drop)) return;
    freeHandle(drop);
    drops->erase(drop);
}

}  // extern "C"
