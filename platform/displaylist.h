// The display list: every drawing primitive a window receives, recorded in
// the device coordinates of the window's client area, for tests and dumps.
#ifndef W16_DISPLAYLIST_H
#define W16_DISPLAYLIST_H

#include <cstddef>
#include <string>
#include <vector>

namespace w16 {

struct DrawOp {
    std::string name;      // the primitive: "LineTo", "Polygon", "TextOut", "FillRect", ...
    std::vector<int> args; // device coordinates (points as x, y pairs; rectangles as l, t, r, b)
    std::string text;      // the text of TextOut
    std::string attrs;     // the drawing attributes in effect (pen, brush, colours, raster op)
};

struct DisplayList {
    std::vector<DrawOp> ops;
    size_t dropped = 0;  // older entries dropped: covered by an opaque fill or over the limit
    void add(DrawOp op);
    void clear();
};

// One line of text for an entry, as the state dump writes it.
std::string formatOp(const DrawOp& op);

}  // namespace w16

#endif
