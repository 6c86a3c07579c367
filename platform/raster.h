// The software rasteriser: lines, polygons, rectangles, pixels, text, flood
// fills and block transfers into a 32-bit surface, with the binary raster
// operations.
#ifndef W16_RASTER_H
#define W16_RASTER_H

#include <cstdint>
#include <string>
#include <vector>

#include "gdiintern.h"

namespace w16 {

struct PenSpec {
    bool null = false;
    int style = PS_SOLID;
    int width = 1;  // device pixels
    uint32_t colour = 0;
};

struct BrushSpec {
    bool null = false;
    int style = BS_SOLID;
    uint32_t colour = 0;
    int hatch = 0;
    const std::vector<uint32_t>* pattern = nullptr;
    int pw = 0, ph = 0;
    uint32_t bk = 0xFFFFFF;
    bool opaqueBk = true;
    uint32_t colourAt(int x, int y, bool* paint) const;
};

uint32_t applyRop2(int rop, uint32_t pen, uint32_t dst);

void rasterPixel(Target& t, int x, int y, uint32_t c, int rop);
void rasterLine(Target& t, POINT a, POINT b, const PenSpec& pen, int rop);
void rasterPolyline(Target& t, const std::vector<POINT>& pts, bool closed, const PenSpec& pen, int rop);
void rasterFillPolygon(Target& t, const std::vector<POINT>& pts, const BrushSpec& brush, int rop,
                       int fillMode);
void rasterFillRect(Target& t, RECT r, const BrushSpec& brush, int rop);
void rasterFlood(Target& t, int x, int y, uint32_t colour, bool surface, const BrushSpec& brush);
void rasterBlit(Target& dst, RECT d, Target* src, POINT s, uint32_t rop, const BrushSpec& pattern);

// Text: glyphs of the machine's fonts, each in its cell of the model's
// average width, the background filled when opaque.
struct TextStyle {
    LOGFONT lf{};
    int height = 16;  // device pixels
    int cell = 8;     // device pixels per character
    uint32_t colour = 0;
    uint32_t bk = 0xFFFFFF;
    bool opaque = true;
};
void rasterText(Target& t, int x, int y, const std::string& text, const TextStyle& style);

// The outline of an ellipse in the box, as a polygon.
std::vector<POINT> ellipsePoints(RECT box);
// The points of the arc of the ellipse in the box from the start radial to
// the end radial, counterclockwise.
std::vector<POINT> arcPoints(RECT box, POINT start, POINT end);

}  // namespace w16

#endif
