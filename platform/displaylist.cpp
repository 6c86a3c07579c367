// The per-window display list: bounded, and emptied when an opaque fill
// covers everything drawn before.
#include "displaylist.h"

#include <algorithm>
#include <cstdio>

namespace w16 {

namespace {
// Keeps a window's drawing record bounded and turns its entries into text. Entries leave by age,
// by being covered or by clearing, and each way adds to dropped, so dropped plus the current size
// still counts what was added. An opaque primitive's rectangle must go to dropCovered before its
// own entry is added, or that entry could be removed too.
constexpr size_t kMaxOps = 4096;
}

void DisplayList::add(DrawOp op) {
    if (ops.size() >= kMaxOps) {
        // Dropping a quarter at once spares shifting the vector on every add: at 4096 entries the
        // oldest 1024 go, and 3073 remain after the push.
        size_t drop = kMaxOps / 4;
        ops.erase(ops.begin(), ops.begin() + static_cast<std::ptrdiff_t>(drop));
        dropped += drop;
    }
    ops.push_back(std::move(op));
}

void DisplayList::dropCovered(int l, int t, int r, int b) {
    size_t before = ops.size();
    ops.erase(std::remove_if(ops.begin(), ops.end(),
                             [&](const DrawOp& o) {
                                 // An empty cover means nothing is known for sure, so such entries
                                 // stay. A partly overlapped entry stays too: 0,0,10,10 survives a
                                 // fill of 0,0,9,10.
                                 return o.cover[2] > o.cover[0] && o.cover[3] > o.cover[1] &&
                                        o.cover[0] >= l && o.cover[1] >= t && o.cover[2] <= r &&
                                        o.cover[3] <= b;
                             }),
              ops.end());
    dropped += before - ops.size();
}

void DisplayList::clear() {
    dropped += ops.size();
    ops.clear();
}

std::string formatOp(const DrawOp& op) {
    std::string s = op.name;
    bool pairs = op.name == "Polyline" || op.name == "Polygon" || op.name == "LineTo" ||
                 op.name == "SetPixel" || op.name == "TextOut" || op.name == "ExtFloodFill" ||
                 op.name == "DrawIcon";
    char buf[48];
    for (size_t i = 0; i < op.args.size(); ++i) {
        // An odd last argument is printed alone: 1, 2, 3 gives " (1,2) 3".
        if (pairs && i + 1 < op.args.size()) {
            std::snprintf(buf, sizeof buf, " (%d,%d)", op.args[i], op.args[i + 1]);
            ++i;
        } else {
            std::snprintf(buf, sizeof buf, " %d", op.args[i]);
        }
        s += buf;
    }
    if (op.name == "TextOut") {
        s += " \"";
        for (char c : op.text) {
            if (c == '"' || c == '\\') s += '\\';
            // Without the cast, bytes above 127 would be negative where char is signed and be
            // escaped as control characters. A newline becomes \x0a, keeping the entry on one
            // line.
            if (static_cast<unsigned char>(c) < 32) {
                std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned char>(c));
                s += buf;
            } else {
                s += c;
            }
        }
        s += '"';
    }
    if (!op.attrs.empty()) s += " " + op.attrs;
    return s;
}

}  // namespace w16
