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
    // The device rectangle an opaque primitive covers completely (empty when
    // it covers nothing for sure); not part of the printed form.
    int cover[4] = {0, 0, 0, 0};
};

struct DisplayList {
    std::vector<DrawOp> ops;
    size_t dropped = 0;  // older entries dropped: covered by an opaque fill or over the limit
    void add(DrawOp op);
    // Drops the earlier entries whose cover lies inside the rectangle: an
    // opaque primitive over them hides them (text rewritten in place).
    void dropCovered(int left, int top, int right, int bottom);
    void clear();
};

// One line of text for an entry, as the state dump writes it.
std::string formatOp(const DrawOp& op);

}  // namespace w16

#endif
