// The state dump: the window tree in z-order with each window's class,
// text, rectangles, state, menu, scroll bars and display list, then the
// record of thin calls.
#include <cstdio>

#include "input.h"
#include "menuintern.h"
#include "resources.h"
#include "w16hooks.h"
#include "wintern.h"

namespace w16 {

namespace {

// Builds a readable text of the whole window state, for a string or a file. DumpState() walks the
// top-level windows and has each one written with its children nested two spaces deeper, then adds
// the pointer and the recorded events. Window classes can add lines of their own through a hook.
// The display list shown here is the one that the drawing calls fill, and two further functions
// give access to it or empty it.
void dumpWindow(HWND h, const std::string& in, std::string& out) {
    Window* w = win(h);
    if (!w) return;
    char b[256];
    std::snprintf(b, sizeof b, "window %u class \"%s\"", h, w->cls->name.c_str());
    out += in + b;
    // The id is printed only for windows with a parent.
    if (w->parent) out += " id " + std::to_string(w->id);
    out += " text \"" + w->text + "\"\n";
    RECT r;
    GetWindowRect(h, &r);
    std::snprintf(b, sizeof b, "  rect %d %d %d %d client %d %d style 0x%08x", r.left, r.top,
                  r.right, r.bottom, clientWidth(w), clientHeight(w), w->style);
    out += in + b;
    if (w->style & WS_VISIBLE) out += " visible";
    if (w->style & WS_DISABLED) out += " disabled";
    if (w->style & WS_MINIMIZE) out += " minimized";
    if (w->style & WS_MAXIMIZE) out += " maximized";
    if (activeWindow() == h) out += " active";
    if (focusWindow() == h) out += " focus";
    if (captureWindow() == h) out += " capture";
    if (w->owner) out += " owner " + std::to_string(w->owner);
    out += "\n";
    if (w->style & WS_HSCROLL) {
        std::snprintf(b, sizeof b, "  hscroll %d %d pos %d\n", w->bars[SB_HORZ].min, w->bars[SB_HORZ].max,
                      w->bars[SB_HORZ].pos);
        out += in + b;
    }
    if (w->style & WS_VSCROLL) {
        std::snprintf(b, sizeof b, "  vscroll %d %d pos %d\n", w->bars[SB_VERT].min, w->bars[SB_VERT].max,
                      w->bars[SB_VERT].pos);
        out += in + b;
    }
    // The class gets the current indentation and must return complete lines, each ending in a
    // newline.
    if (w->cls->dumpState) out += w->cls->dumpState(w, in);
    if (HMENU m = GetMenu(h)) {
        out += in + "  menu " + std::to_string(m) + "\n";
        out += dumpMenu(m, in + "    ");
    }
    // The section also appears when entries were dropped and none remain, so the count isn't lost.
    if (!w->list.ops.empty() || w->list.dropped) {
        out += in + "  draw";
        if (w->list.dropped) out += " (" + std::to_string(w->list.dropped) + " earlier)";
        out += "\n";
        for (const DrawOp& op : w->list.ops) out += in + "    " + formatOp(op) + "\n";
    }
    std::vector<HWND> kids = w->children;
    // Works on a copy of the child list, so the loop does not depend on the window's own vector.
    for (HWND k : kids) dumpWindow(k, in + "  ", out);
}

}  // namespace

std::string DumpState() {
    std::string out;
    std::vector<HWND> tops = topLevels();
    for (HWND t : tops) dumpWindow(t, "", out);
    POINT p;
    GetCursorPos(&p);
    std::string shape = cursorName(currentCursor());
    out += "pointer " + std::to_string(p.x) + " " + std::to_string(p.y);
    if (!shape.empty()) out += " cursor " + shape;
    out += "\n";
    const std::vector<std::string>& ev = eventsSoFar();
    if (!ev.empty()) {
        out += "events\n";
        for (const std::string& e : ev) out += "  " + e + "\n";
    }
    return out;
}

bool WriteDump(const char* path) {
    FILE* f = std::fopen(path, "w");
    if (!f) return false;
    std::string d = DumpState();
    bool ok = std::fwrite(d.data(), 1, d.size(), f) == d.size();
    // fclose() stands first so that the file is closed even after a failed write. Its result
    // counts too, because buffered data may fail to reach the disk only then.
    return std::fclose(f) == 0 && ok;
}

// The pointer leads into the window itself, so it must not be used once the window is destroyed.
// An unknown handle gives null.
const DisplayList* GetDisplayList(HWND hwnd) {
    Window* w = win(hwnd);
    return w ? &w->list : nullptr;
}

void ClearDisplayList(HWND hwnd) {
    if (Window* w = win(hwnd)) {
        // Empties the record only; pixels already drawn stay. The dropped count must go as well,
        // or the dump would still report earlier entries.
        w->list.ops.clear();
        w->list.dropped = 0;
    }
}

}  // namespace w16
