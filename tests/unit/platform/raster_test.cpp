// The line rasteriser: a walk clipped to the surface must leave the same
// pixels as a plain step-by-step walk of the whole line, for every pen
// width, dash style and raster operation, and a line from far away must
// cost only its visible part.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "raster.h"

namespace {

using w16::PenSpec;
using w16::Target;

// A 48 x 40 surface whose device origin lies at (3, 2), clipped to a
// smaller rectangle with one window over it, so that every clip edge and
// the excluded part are crossed. The pixels start as a pattern so that
// raster operations that read them show up.
struct Surface {
    // The target points into this vector, so a Surface must not be copied: the copy's target would
    // still draw into the first one's pixels.
    std::vector<uint32_t> px;
    Target t;
    Surface() : px(48 * 40) {
        // The pattern depends on the index alone, so two new surfaces start out equal and any
        // later difference comes from the drawing. The mask keeps the 24 colour bits.
        for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF;
        t.px = px.data();
        t.w = 48;
        t.h = 40;
        t.ox = 3;
        t.oy = 2;
        // The clip is in surface coordinates with the right and bottom edges excluded. With the
        // origin at (3, 2), the left edge 5 is device column 2, and the last column 40 is device
        // column 37.
        t.clip = RECT{5, 4, 41, 33};
        t.excl = {RECT{20, 10, 26, 14}};
        t.ok = true;
    }
};

// The plain walk: every step from a to b, the end point excluded, each
// stamp testing every pixel of its square against the disc.
bool dashOn(int style, int step) {
    // The style is a repeating pattern of steps. A dash is 18 steps on and 6 off, and a dot is 3
    // on and 3 off. The mixed styles put dots behind a dash: in PS_DASHDOT steps 0 to 17 and 24 to
    // 26 of each 30 are drawn.
    switch (style) {
        case PS_DASH: return step % 24 < 18;
        case PS_DOT: return step % 6 < 3;
        case PS_DASHDOT: { int s = step % 30; return s < 18 || (s >= 24 && s < 27); }
        case PS_DASHDOTDOT: { int s = step % 36; return s < 18 || (s >= 24 && s < 27) || (s >= 30 && s < 33); }
        default: return true;
    }
}

// Moves the device point to the surface and drops it unless it is on the surface and inside the
// clip. The bounds are tested in 64 bits before the casts and the indexing. Device (2, 2) becomes
// (5, 4), which is pixel 4 * 48 + 5 = 197. The old pixel goes into the raster operation, so
// plotting a point twice can matter.
void plainPlot(Target& t, int64_t x, int64_t y, const PenSpec& pen, int rop) {
    int64_t sx = x + t.ox, sy = y + t.oy;
    if (sx < 0 || sy < 0 || sx >= t.w || sy >= t.h || !t.inside(static_cast<int>(sx), static_cast<int>(sy))) return;
    uint32_t& p = t.px[static_cast<size_t>(sy * t.w + sx)];
    p = w16::applyRop2(rop, pen.colour, p) & 0xFFFFFF;
}

// An integer Bresenham walk: dy is kept negative, and err decides after each point whether x, y or
// both move. From (0, 0) to (4, 2) it starts with dx 4, dy -2 and err 2 and visits (0, 0), (1, 1),
// (2, 1) and (3, 2). The counter in step moves on in the gaps as well, since it measures the way
// along the line and not the pixels drawn.
void plainLine(Target& t, POINT a, POINT b, const PenSpec& pen, int rop, int* step) {
    int64_t dx = std::abs(int64_t{b.x} - a.x), sx = a.x < b.x ? 1 : -1;
    int64_t dy = -std::abs(int64_t{b.y} - a.y), sy = a.y < b.y ? 1 : -1;
    int64_t err = dx + dy, x = a.x, y = a.y;
    // Leaving out the end point means that a corner shared by two segments is visited once, which
    // matters for XOR, where a second visit undoes the first. A line whose ends are equal draws
    // nothing.
    while (x != b.x || y != b.y) {
        if (dashOn(pen.style, *step)) {
            if (pen.width <= 1) {
                plainPlot(t, x, y, pen, rop);
            } else {
                // Widths 2 and 3 both give r = 1, and the limit r * r + r = 2 then fills the whole
                // 3 x 3 square. With r = 2 the limit is 6, so the four corners of the 5 x 5
                // square, at 8, drop out. Neighbouring stamps overlap and each one applies the
                // raster operation again, so the clipped walk has to repeat that too.
                int64_t r = pen.width / 2;
                for (int64_t j = -r; j <= r; ++j)
                    for (int64_t i = -r; i <= r; ++i)
                        if (i * i + j * j <= r * r + r) plainPlot(t, x + i, y + j, pen, rop);
            }
        }
        *step = (*step + 1) % 360;
        int64_t e2 = 2 * err;
        if (e2 >= dy) err += dy, x += sx;
        if (e2 <= dx) err += dx, y += sy;
    }
}

void plainPolyline(Target& t, const std::vector<POINT>& pts, bool closed, const PenSpec& pen, int rop) {
    // One counter runs through all segments, the closing one included, so the dashes continue
    // around corners. It wraps at 360, which is a multiple of the pattern lengths 24, 6, 30 and
    // 36, so wrapping does not shift the pattern.
    int step = 0;
    for (size_t i = 0; i + 1 < pts.size(); ++i) plainLine(t, pts[i], pts[i + 1], pen, rop, &step);
    if (closed && pts.size() > 1) plainLine(t, pts.back(), pts.front(), pen, rop, &step);
}

struct Case {
    std::string name;
    std::vector<POINT> pts;
    int width;
    int style;
    // The defaults let the table entries below that name neither an operation nor closing stand
    // for open lines drawn with the plain pen.
    int rop = R2_COPYPEN;
    bool closed = false;
};

// Spells out the whole case, so that a random one that fails can be copied into the fixed table.
std::string describe(const Case& c) {
    std::string s = c.name + ":";
    for (const POINT& p : c.pts) s += " (" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    return s + " width " + std::to_string(c.width) + " style " + std::to_string(c.style) + " rop " +
           std::to_string(c.rop) + (c.closed ? " closed" : "");
}

// Draws the same case on two equal surfaces, once with the rasteriser and once with the plain
// walk, and compares the whole buffers, so that a stray pixel outside the clip is found as well.
void expectSamePixels(const Case& c) {
    Surface clipped, plain;
    PenSpec pen;
    pen.width = c.width;
    pen.style = c.style;
    pen.colour = 0x00C060;
    w16::rasterPolyline(clipped.t, c.pts, c.closed, pen, c.rop);
    plainPolyline(plain.t, c.pts, c.closed, pen, c.rop);
    for (size_t i = 0; i < plain.px.size(); ++i)
        if (clipped.px[i] != plain.px[i]) {
            // One report per case is enough. The position is in surface coordinates, so device (2,
            // 2) would show as (5,4).
            ADD_FAILURE() << describe(c) << ": first differing pixel (" << i % 48 << "," << i / 48 << ")";
            return;
        }
}

// In device coordinates the clip runs from (2, 2) to (37, 30) inclusive.
TEST(Raster, AClippedLineLeavesThePixelsOfTheWholeWalk) {
    // Several cases sit one pixel either side of an edge. A pen of width 7 reaches 3 pixels out,
    // so from x = -1 it touches the first visible column, 2, and from x = -2 it stops at 1. A line
    // that ends at x = 2 leaves that column empty, since the end point is not drawn. The far lines
    // check that the dash pattern is in the right phase after the skipped part.
    const Case cases[] = {
        {"shallow", {{-7, 3}, {60, 17}}, 1, PS_SOLID},
        {"shallow reversed", {{60, 17}, {-7, 3}}, 1, PS_SOLID},
        {"steep", {{10, -9}, {22, 50}}, 1, PS_SOLID},
        {"steep reversed", {{22, 50}, {10, -9}}, 1, PS_DOT},
        {"diagonal", {{-20, -20}, {60, 60}}, 1, PS_DASH},
        {"anti-diagonal", {{60, -20}, {-20, 60}}, 3, PS_SOLID},
        {"far horizontal dash", {{-10000, 12}, {10000, 12}}, 1, PS_DASH},
        {"far horizontal dot", {{10000, 13}, {-10003, 13}}, 1, PS_DOT},
        {"far dash-dot", {{-9999, 14}, {9000, 15}}, 1, PS_DASHDOT},
        {"far dash-dot-dot", {{-7777, 20}, {7000, 16}}, 1, PS_DASHDOTDOT},
        {"far steep dash", {{15, -20000}, {18, 20000}}, 1, PS_DASH},
        {"far steep wide", {{-20000, -19990}, {20000, 20011}}, 5, PS_SOLID},
        {"wide crossing the top left corner", {{-30, 10}, {10, -30}}, 9, PS_SOLID},
        {"wide crossing the bottom right corner", {{30, 45}, {45, 25}}, 8, PS_SOLID},
        {"wide just reaching the first column", {{-1, -50}, {-1, 80}}, 7, PS_SOLID},
        {"wide just short of the first column", {{-2, -50}, {-2, 80}}, 7, PS_SOLID},
        {"ending on the left edge", {{30, 20}, {2, 20}}, 1, PS_SOLID},
        {"ending before the left edge", {{30, 21}, {1, 21}}, 1, PS_SOLID},
        {"ending on the bottom edge", {{9, 0}, {9, 30}}, 1, PS_SOLID},
        {"starting past the right edge", {{38, 8}, {20, 8}}, 2, PS_SOLID},
        {"a point", {{12, 12}, {12, 12}}, 6, PS_SOLID},
        {"wide xor", {{-100, 3}, {200, 25}}, 6, PS_SOLID, R2_XORPEN},
        {"wide not-merge", {{5, -100}, {19, 100}}, 4, PS_SOLID, R2_NOTMERGEPEN},
        {"dashes carried from segment to segment", {{-500, 5}, {20, 5}, {20, 500}, {-3000, -3000}}, 1, PS_DASHDOT},
        {"closed outline far around", {{-5000, -5000}, {5000, -4000}, {30, 30}}, 1, PS_DASH, R2_XORPEN, true},
        {"wide outline through the window over it", {{15, 5}, {30, 16}, {15, 27}}, 5, PS_SOLID, R2_NOT, true},
    };
    for (const Case& c : cases) expectSamePixels(c);
}

TEST(Raster, RandomLinesAndOutlinesLeaveThePixelsOfTheWholeWalk) {
    // The fixed seed repeats the same cases on each run with the same standard library.
    std::mt19937 random(20261227);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    // Width 1 is listed twice, so a quarter of the cases use the thin pen, which is drawn without
    // stamps.
    const int widths[] = {1, 1, 2, 3, 4, 5, 7, 12};
    const int styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT};
    const int rops[] = {R2_COPYPEN, R2_XORPEN, R2_NOT, R2_MASKPENNOT, R2_MERGEPEN};
    for (int i = 0; i < 3000; ++i) {
        // Members in a braced list are evaluated from left to right, so the order of the random
        // picks is fixed. One case in four is closed.
        Case c{"random " + std::to_string(i), {}, widths[pick(0, 7)], styles[pick(0, 4)], rops[pick(0, 4)],
               pick(0, 3) == 0};
        int n = pick(2, 5);
        for (int j = 0; j < n; ++j) {
            // About one point in three may lie up to 3000 away. The others stay within 40 of (20,
            // 15), near the middle of the clip, so that many lines cross it.
            int range = pick(0, 2) == 0 ? 3000 : 40;
            c.pts.push_back(POINT{pick(-range, range) + 20, pick(-range, range) + 15});
        }
        expectSamePixels(c);
    }
}

}  // namespace
