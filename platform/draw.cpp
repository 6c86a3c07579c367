// The drawing primitives: each is mapped to device coordinates, recorded in
// the display list of the DC's window, and rasterised into the surface of
// its top-level window (or the bitmap of a memory DC).
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "gdiintern.h"
#include "raster.h"
#include "trace.h"
#include "w16hooks.h"
#include "wintern.h"

namespace w16 {

namespace {

// Implements the GDI drawing calls on top of a device context. A drawing call typically looks up
// its DC, maps logical coordinates to device ones, passes a text entry to record() for the
// window's display list, and only then rasterises into the surface that targetOf() gives. Small
// helpers turn the selected pen, brush and font into text for the list and into specs for the
// rasteriser, so both come from the same DC state. Curved outlines become point lists and go
// through shape(), which records, fills and then strokes them.
const char* penStyleName(int s) {
    switch (s) {
        case PS_DASH: return "dash";
        case PS_DOT: return "dot";
        case PS_DASHDOT: return "dashdot";
        case PS_DASHDOTDOT: return "dashdotdot";
        case PS_NULL: return "null";
        case PS_INSIDEFRAME: return "insideframe";
        default: return "solid";
    }
}

// The result is always seven characters in red, green, blue order, the reverse of the byte order
// inside a COLORREF: RGB(255, 128, 0) gives "#ff8000".
std::string hex(COLORREF c) {
    char b[16];
    std::snprintf(b, sizeof b, "#%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
    return b;
}

// The text keeps the pen as it was created, with its logical width and own style, so a dashed pen
// of width 3 is listed as "dash/3" although penSpec() has it drawn solid and scaled.
std::string penText(const DCObj* dc) {
    PenObj* p = penOf(dc->pen);
    if (!p || p->style == PS_NULL) return "pen=null";
    return std::string("pen=") + penStyleName(p->style) + "/" + std::to_string(p->width) + "/" + hex(p->colour);
}

std::string brushText(HBRUSH h) {
    COLORREF sys = 0;
    HBRUSH b = realBrush(h, &sys);
    // realBrush() yields no brush object in two cases: a zero handle, listed as "none", and a
    // nonzero handle that stands for a system colour, whose value then comes back in sys.
    if (!b) return h ? "brush=solid/" + hex(sys) : "brush=none";
    BrushObj* o = brushOf(b);
    switch (o->style) {
        case BS_NULL: return "brush=null";
        case BS_HATCHED: return "brush=hatch" + std::to_string(o->hatch) + "/" + hex(o->colour);
        case BS_PATTERN: return "brush=pattern";
        default: return "brush=solid/" + hex(o->colour);
    }
}

// The usual mode adds nothing, and any other mode brings its own leading space, so callers append
// the result without a separator.
std::string ropText(const DCObj* dc) {
    return dc->rop2 == R2_COPYPEN ? std::string() : " rop=" + std::to_string(dc->rop2);
}

PenSpec penSpec(const DCObj* dc) {
    PenSpec s;
    PenObj* p = penOf(dc->pen);
    if (!p || p->style == PS_NULL) {
        s.null = true;
        return s;
    }
    // Broken line styles exist only for pens of logical width 0 or 1; anything wider is drawn
    // solid.
    s.style = p->width > 1 ? PS_SOLID : p->style;
    // Widths 0 and 1 mean one device pixel whatever the mapping. A wider pen is scaled, and the
    // lower bound of 1 keeps it visible when the mapping shrinks it to nothing.
    s.width = p->width <= 1 ? 1 : std::max(1, deviceWidth(dc, p->width));
    s.colour = p->colour;
    return s;
}

BrushSpec brushSpec(const DCObj* dc, HBRUSH h) {
    BrushSpec s;
    s.bk = dc->bk;
    s.opaqueBk = dc->bkMode == OPAQUE;
    COLORREF sys = 0;
    HBRUSH b = realBrush(h, &sys);
    if (!b) {
        // Only a zero handle paints nothing. A system colour handle also reaches this branch, but
        // keeps its colour and the default style of the spec.
        if (!h) s.null = true;
        s.colour = sys;
        return s;
    }
    BrushObj* o = brushOf(b);
    s.style = o->style;
    s.null = o->style == BS_NULL;
    s.colour = o->colour;
    s.hatch = o->hatch;
    if (o->style == BS_PATTERN) {
        // The pattern is borrowed from the brush object, not copied, so the spec must not be kept
        // after the brush is deleted or changed.
        s.pattern = &o->pattern;
        s.pw = o->pw;
        s.ph = o->ph;
    }
    return s;
}

// Adds one entry to the display list of the DC's window. Other DC types, such as memory DCs, have
// no list and return at once. Pass coversClient only when the operation hides everything drawn
// before it, since the older entries are then thrown away.
void record(const DCObj* dc, DrawOp op, bool coversClient = false) {
    if (dc->type != DCObj::Client && dc->type != DCObj::NonClient) return;
    Window* w = win(dc->hwnd);
    if (!w) return;
    // Clearing comes before adding, so the covering operation stays as the first entry of the new
    // list.
    if (coversClient) w->list.clear();
    w->list.add(std::move(op));
    HWND top = topLevelOf(w->h);
    if (top) CurrentPresenter().WindowChanged(top);
}

// Sorts the mapped corners, because a mapping may flip an axis and a caller may pass them swapped:
// corners mapped to (10,40) and (30,20) give {10,20,30,40}. The parameters are long so that PatBlt
// and BitBlt can pass a position plus a size without first narrowing the sum.
RECT deviceRect(const DCObj* dc, long l, long t, long r, long b) {
    POINT a = toDevice(dc, l, t), c = toDevice(dc, r, b);
    return RECT{std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
}

// The count must not be negative, as it is cast to size_t for the reservation; Polyline and
// Polygon reject counts below 2 beforehand.
std::vector<POINT> devicePoints(const DCObj* dc, const POINT* pts, int n) {
    std::vector<POINT> out;
    out.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) out.push_back(toDevice(dc, pts[i].x, pts[i].y));
    return out;
}

std::vector<int> flat(const std::vector<POINT>& pts) {
    std::vector<int> v;
    for (const POINT& p : pts) v.push_back(p.x), v.push_back(p.y);
    return v;
}

// Common path of the curved shapes. The outline must already be in device coordinates; args are
// the numbers shown in the display list and do not affect the pixels.
void shape(DCObj* dc, const char* name, RECT r, const std::vector<POINT>& outline, bool closed,
           bool fill, std::vector<int> args) {
    std::string attrs = penText(dc);
    if (fill) {
        attrs += ' ';
        attrs += brushText(dc->brush);
    }
    attrs += ropText(dc);
    DrawOp op{name, std::move(args), "", attrs};
    record(dc, std::move(op));
    Target t = targetOf(dc);
    // The entry has been recorded by now, so a window DC without a usable surface still gets its
    // line in the display list.
    if (!t.ok) return;
    (void)r;
    // The interior goes first so that the outline, drawn next, lies on top of it along the edge.
    if (fill) rasterFillPolygon(t, outline, brushSpec(dc, dc->brush), dc->rop2, dc->fillMode);
    rasterPolyline(t, outline, closed, penSpec(dc), dc->rop2);
}

std::vector<POINT> roundRectPoints(RECT r, int ew, int eh) {
    // The sides are widened first: a rectangle wider than the integer range
    // does not wrap.
    ew = static_cast<int>(std::min<int64_t>(ew, int64_t{r.right} - r.left));
    // A corner ellipse can't be larger than the rectangle: with a height of 20 and eh of 30, eh
    // becomes 20 and the corners meet halfway.
    eh = static_cast<int>(std::min<int64_t>(eh, int64_t{r.bottom} - r.top));
    RECT box{r.left, r.top, r.left + ew, r.top + eh};
    std::vector<POINT> pts;
    // Adds a quarter ellipse as nine points, 11.25 degrees apart, starting at angle a0. The radius
    // is (ew - 1) / 2 because the right and bottom edges are exclusive: with right 100 and ew 20
    // the centre is 89.5 and the radius 9.5, so the outermost point is 99. The sine is subtracted
    // since y grows downwards.
    auto corner = [&](int bx, int by, double a0) {
        double cx = bx + (ew - 1) / 2.0, cy = by + (eh - 1) / 2.0;
        for (int i = 0; i <= 8; ++i) {
            double a = a0 + (3.14159265358979323846 / 2) * i / 8;
            pts.push_back(POINT{static_cast<int>(std::lround(cx + (ew - 1) / 2.0 * std::cos(a))),
                                static_cast<int>(std::lround(cy - (eh - 1) / 2.0 * std::sin(a)))});
        }
    };
    (void)box;
    // The corners must stay in this order with these start angles. Together they run
    // counterclockwise on screen, from top right to bottom right, and the straight sides appear as
    // the joins between one corner's last point and the next one's first.
    corner(r.right - ew, r.top, 0);
    corner(r.left, r.top, 3.14159265358979323846 / 2);
    corner(r.left, r.bottom - eh, 3.14159265358979323846);
    corner(r.right - ew, r.bottom - eh, 3 * 3.14159265358979323846 / 2);
    return pts;
}

// Shared body of Arc, Pie and Chord. The start and end points are mapped like the box, and
// arcPoints() turns all of them into the curve; kind then decides how the curve is finished.
BOOL arcLike(HDC hdc, const char* name, int kind, int l, int t, int r, int b, int xs, int ys,
             int xe, int ye) {
    DCObj* dc = dcOf(hdc);
    if (!dc) return FALSE;
    RECT box = deviceRect(dc, l, t, r, b);
    POINT s = toDevice(dc, xs, ys), e = toDevice(dc, xe, ye);
    std::vector<POINT> pts = arcPoints(box, s, e);
    std::vector<int> args{box.left, box.top, box.right, box.bottom, s.x, s.y, e.x, e.y};
    // Kind 0 is an open curve: it is neither closed nor filled, and its entry names no brush.
    if (kind == 0) {
        shape(dc, name, box, pts, false, false, args);
        return TRUE;
    }
    // A pie gets the centre of the box as an extra point, so closing the outline draws both radii.
    // For left 10 and right 21 the covered pixels are 10 to 20 and the centre is 15. The sum is
    // made in 64 bits because two large coordinates can overflow an int. Kind 2 skips this and is
    // closed by a straight line.
    if (kind == 1)
        pts.push_back(POINT{static_cast<int>((int64_t{box.left} + box.right - 1) / 2),
                            static_cast<int>((int64_t{box.top} + box.bottom - 1) / 2)});
    shape(dc, name, box, pts, true, true, args);
    return TRUE;
}

TextStyle textStyleOf(const DCObj* dc) {
    TextStyle s;
    FontObj* f = fontOf(dc->font);
    s.lf = f ? f->lf : LOGFONT{};
    FontMetrics m = metricsOf(s.lf);
    // The font metrics are logical sizes and are scaled here. A strongly reducing mapping could
    // make them 0, so each is kept at one pixel or more.
    s.height = std::max(1, deviceHeight(dc, m.height));
    s.cell = std::max(1, deviceWidth(dc, m.aveWidth));
    s.colour = dc->text;
    s.bk = dc->bk;
    s.opaque = dc->bkMode == OPAQUE;
    return s;
}

}  // namespace

}  // namespace w16

using namespace w16;

extern "C" {

BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT old) {
    W16_TRACE("MoveToEx", hdc, x, y);
    DCObj* dc = dcOf(hdc);
    // Cleared before the DC is checked, so the caller finds (0,0) there, not garbage, when the
    // call fails.
    if (old) *old = POINT{};
    if (!dc) return FALSE;
    if (old) *old = dc->pos;
    // The position is stored in logical units. LineTo maps it when it draws, so a mapping changed
    // in between applies to the start point too.
    dc->pos = POINT{x, y};
    return TRUE;
}

BOOL WINAPI LineTo(HDC hdc, int x, int y) {
    W16_TRACE("LineTo", hdc, x, y);
    DCObj* dc = dcOf(hdc);
    if (!dc) return FALSE;
    // The old position has to be mapped before the next statement overwrites it with the end of
    // this line.
    POINT a = toDevice(dc, dc->pos.x, dc->pos.y), b = toDevice(dc, x, y);
    dc->pos = POINT{x, y};
    record(dc, DrawOp{"LineTo", {a.x, a.y, b.x, b.y}, "", penText(dc) + ropText(dc)});
    Target t = targetOf(dc);
    rasterLine(t, a, b, penSpec(dc), dc->rop2);
    return TRUE;
}

COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF colour) {
    W16_TRACE("SetPixel", hdc, x, y, colour);
    DCObj* dc = dcOf(hdc);
    if (!dc) return 0xFFFFFFFF;
    POINT p = toDevice(dc, x, y);
    record(dc, DrawOp{"SetPixel", {p.x, p.y}, "", "colour=" + hex(colour)});
    Target t = targetOf(dc);
    // A pixel is always copied, whatever drawing mode the DC has set, which is why the entry shows
    // no rop.
    rasterPixel(t, p.x, p.y, colour & 0xFFFFFF, R2_COPYPEN);
    return colour & 0xFFFFFF;
}

COLORREF WINAPI GetPixel(HDC hdc, int x, int y) {
    DCObj* dc = dcOf(hdc);
    if (!dc) return 0xFFFFFFFF;
    POINT p = toDevice(dc, x, y);
    Target t = targetOf(dc);
    // The surface offset is added in long, and the sum must survive clampToInt() unchanged before
    // it is narrowed; otherwise a far-off coordinate could wrap round to a pixel inside the
    // surface.
    long sx = long{p.x} + t.ox, sy = long{p.y} + t.oy;
    if (!t.ok || sx != clampToInt(sx) || sy != clampToInt(sy) || !t.inside(static_cast<int>(sx), static_cast<int>(sy)))
        return 0xFFFFFFFF;
    // Pixels lie row by row: in a surface 640 wide, the point (3,2) is element 1283.
    return t.px[static_cast<size_t>(sy) * static_cast<size_t>(t.w) + static_cast<size_t>(sx)];
}

BOOL WINAPI Polyline(HDC hdc, const POINT* pts, int count) {
    W16_TRACE("Polyline", hdc, count);
    DCObj* dc = dcOf(hdc);
    // Fewer than two points make no line, so nothing is recorded or drawn. The current position is
    // neither used nor moved.
    if (!dc || !pts || count < 2) return FALSE;
    std::vector<POINT> d = devicePoints(dc, pts, count);
    record(dc, DrawOp{"Polyline", flat(d), "", penText(dc) + ropText(dc)});
    Target t = targetOf(dc);
    rasterPolyline(t, d, false, penSpec(dc), dc->rop2);
    return TRUE;
}

BOOL WINAPI Polygon(HDC hdc, const POINT* pts, int count) {
    W16_TRACE("Polygon", hdc, count);
    DCObj* dc = dcOf(hdc);
    if (!dc || !pts || count < 2) return FALSE;
    std::vector<POINT> d = devicePoints(dc, pts, count);
    // The fill mode is listed only when it is WINDING, so an entry without that word was filled
    // with the other mode.
    std::string attrs = penText(dc) + " " + brushText(dc->brush) +
                        (dc->fillMode == WINDING ? " winding" : "") + ropText(dc);
    record(dc, DrawOp{"Polygon", flat(d), "", attrs});
    Target t = targetOf(dc);
    rasterFillPolygon(t, d, brushSpec(dc, dc->brush), dc->rop2, dc->fillMode);
    rasterPolyline(t, d, true, penSpec(dc), dc->rop2);
    return TRUE;
}

BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    W16_TRACE("Rectangle", hdc, left, top, right, bottom);
    DCObj* dc = dcOf(hdc);
    if (!dc) return FALSE;
    RECT r = deviceRect(dc, left, top, right, bottom);
    record(dc, DrawOp{"Rectangle", {r.left, r.top, r.right, r.bottom}, "",
                      penText(dc) + " " + brushText(dc->brush) + ropText(dc)});
    Target t = targetOf(dc);
    if (!t.ok) return TRUE;
    PenSpec pen = penSpec(dc);
    // With a pen, the brush fills only what lies inside the one-pixel border: for {10,10,20,20}
    // that is pixels 11 to 18. With a null pen it starts at the left and top edge but still stops
    // one pixel short, covering 10 to 18.
    RECT inner = pen.null ? RECT{r.left, r.top, r.right - 1, r.bottom - 1}
                          : RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    rasterFillRect(t, inner, brushSpec(dc, dc->brush), dc->rop2);
    // An empty rectangle must not be outlined: its right corner, at right - 1, would lie left of
    // its left one and pixels outside it would be drawn.
    if (!pen.null && r.right > r.left && r.bottom > r.top) {
        std::vector<POINT> o{{r.left, r.top}, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1},
                             {r.left, r.bottom - 1}};
        rasterPolyline(t, o, true, pen, dc->rop2);
    }
    return TRUE;
}

BOOL WINAPI RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height) {
    W16_TRACE("RoundRect", hdc, left, top, right, bottom, width, height);
    DCObj* dc = dcOf(hdc);
    if (!dc) return FALSE;
    RECT r = deviceRect(dc, left, top, right, bottom);
    int ew = deviceWidth(dc, width), eh = deviceHeight(dc, height);
    // The entry shows the corner size as mapped, while roundRectPoints() limits its own copies to
    // the rectangle, so the listed size may exceed the drawn one.
    shape(dc, "RoundRect", r, roundRectPoints(r, ew, eh), true, true,
          {r.left, r.top, r.right, r.bottom, ew, eh});
    return TRUE;
}

BOOL WINAPI Ellipse(HDC hdc, int left, int top, int right, int bottom) {
    W16_TRACE("Ellipse", hdc, left, top, right, bottom);
    DCObj* dc = dcOf(hdc);
    if (!dc) return FALSE;
    RECT r = deviceRect(dc, left, top, right, bottom);
    shape(dc, "Ellipse", r, ellipsePoints(r), true, true, {r.left, r.top, r.right, r.bottom});
    return TRUE;
}

BOOL WINAPI Arc(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
    W16_TRACE("Arc", hdc, l, t, r, b, xs, ys, xe, ye);
    return arcLike(hdc, "Arc", 0, l, t, r, b, xs, ys, xe, ye);
}

BOOL WINAPI Pie(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
    W16_TRACE("Pie", hdc, l, t, r, b, xs, ys, xe, ye);
    return arcLike(hdc, "Pie", 1, l, t, r, b, xs, ys, xe, ye);
}

BOOL WINAPI Chord(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
    W16_TRACE("Chord", hdc, l, t, r, b, xs, ys, xe, ye);
    return arcLike(hdc, "Chord", 2, l, t, r, b, xs, ys, xe, ye);
}

BOOL WINAPI ExtFloodFill(HDC hdc, int x, int y, COLORREF colour, UINT type) {
    W16_TRACE("ExtFloodFill", hdc, x, y, colour, type);
    DCObj* dc = dcOf(hdc);
    if (!dc) return FALSE;
    POINT p = toDevice(dc, x, y);
    // Any type other than FLOODFILLSURFACE is treated as a border fill, both in this text and in
    // the call to the rasteriser.
    record(dc, DrawOp{"ExtFloodFill", {p.x, p.y}, "",
                      std::string(type == FLOODFILLSURFACE ? "surface=" : "border=") + hex(colour) +
                          " " + brushText(dc->brush)});
    Target t = targetOf(dc);
    rasterFlood(t, p.x, p.y, colour, type == FLOODFILLSURFACE, brushSpec(dc, dc->brush));
    return t.ok ? TRUE : FALSE;
}

BOOL WINAPI FloodFill(HDC hdc, int x, int y, COLORREF colour) {
    // The colour is the border at which filling stops, not the colour being replaced.
    return ExtFloodFill(hdc, x, y, colour, FLOODFILLBORDER);
}

BOOL WINAPI PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
    W16_TRACE("PatBlt", hdc, x, y, width, height, rop);
    DCObj* dc = dcOf(hdc);
    if (!dc) return FALSE;
    RECT r = deviceRect(dc, x, y, long{x} + width, long{y} + height);
    // Only a PATCOPY over the whole client area empties the list first. Other raster operations
    // may depend on the pixels already there, so the earlier entries still matter.
    record(dc, DrawOp{"PatBlt", {r.left, r.top, r.right, r.bottom}, "",
                      brushText(dc->brush) + " rop=" + std::to_string(rop)},
           rop == PATCOPY && fullClientCover(dc, r));
    Target t = targetOf(dc);
    rasterBlit(t, r, nullptr, POINT{}, rop, brushSpec(dc, dc->brush));
    return TRUE;
}

BOOL WINAPI BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, DWORD rop) {
    W16_TRACE("BitBlt", dst, x, y, width, height, src, sx, sy, rop);
    DCObj* d = dcOf(dst);
    if (!d) return FALSE;
    DCObj* s = dcOf(src);
    RECT r = deviceRect(d, x, y, long{x} + width, long{y} + height);
    // Without a source DC the source point stays unmapped and the rasteriser gets a null source,
    // as suits operations that use only the brush or the destination.
    POINT sp = s ? toDevice(s, sx, sy) : POINT{sx, sy};
    record(d, DrawOp{"BitBlt", {r.left, r.top, r.right, r.bottom, sp.x, sp.y}, "",
                     "rop=" + std::to_string(rop)});
    Target t = targetOf(d);
    Target st;
    if (s) st = targetOf(s);
    rasterBlit(t, r, s ? &st : nullptr, sp, rop, brushSpec(d, d->brush));
    return TRUE;
}

BOOL WINAPI TextOut(HDC hdc, int x, int y, LPCSTR text, int count) {
    // The trace runs before the arguments are checked, so it must cope with a null text and a
    // negative count by itself.
    W16_TRACE("TextOut", hdc, x, y, text ? std::string(text, static_cast<size_t>(std::max(0, count))) : "");
    DCObj* dc = dcOf(hdc);
    if (!dc || !text || count < 0) return FALSE;
    std::string s(text, static_cast<size_t>(count));
    POINT p = toDevice(dc, x, y);
    TextStyle style = textStyleOf(dc);
    std::string attrs = "font=" + std::to_string(style.height) + " fg=" + hex(dc->text) +
                        (dc->bkMode == OPAQUE ? " bg=" + hex(dc->bk) : std::string(" transparent"));
    DrawOp op{"TextOut", {p.x, p.y}, s, attrs};
    if (dc->bkMode == OPAQUE && !s.empty()) {
        // The box that the opaque background paints, from a fixed cell width per character: five
        // characters of cell 8 at x 10 reach x 50. It is computed in long and clamped, as a long
        // string may pass the int range.
        int box[4] = {p.x, p.y, clampToInt(p.x + static_cast<long>(s.size()) * style.cell),
                      clampToInt(long{p.y} + style.height)};
        std::copy(box, box + 4, op.cover);
        // Older entries hidden by this box are dropped before the new one is recorded; the other
        // way round, the new text could be dropped by its own box.
        if (Window* w = win(dc->hwnd); w && (dc->type == DCObj::Client || dc->type == DCObj::NonClient))
            w->list.dropCovered(box[0], box[1], box[2], box[3]);
    }
    record(dc, std::move(op));
    Target t = targetOf(dc);
    rasterText(t, p.x, p.y, s, style);
    return TRUE;
}

int WINAPI FillRect(HDC hdc, LPCRECT rect, HBRUSH brush) {
    W16_TRACE("FillRect", hdc, rect ? rect->left : 0, rect ? rect->top : 0, rect ? rect->right : 0,
              rect ? rect->bottom : 0, brush);
    DCObj* dc = dcOf(hdc);
    if (!dc || !rect) return 0;
    RECT r = deviceRect(dc, rect->left, rect->top, rect->right, rect->bottom);
    BrushSpec b = brushSpec(dc, brush);
    // A hatched brush leaves gaps unless the background mode is OPAQUE, so without it earlier
    // drawing shows through and the list must be kept.
    bool opaque = !b.null && (b.style == BS_SOLID || b.style == BS_PATTERN || b.opaqueBk);
    record(dc, DrawOp{"FillRect", {r.left, r.top, r.right, r.bottom}, "", brushText(brush)},
           opaque && fullClientCover(dc, r));
    Target t = targetOf(dc);
    rasterFillRect(t, r, b, R2_COPYPEN);
    return 1;
}

int WINAPI FrameRect(HDC hdc, LPCRECT rect, HBRUSH brush) {
    W16_TRACE("FrameRect", hdc, rect ? rect->left : 0, rect ? rect->top : 0, rect ? rect->right : 0,
              rect ? rect->bottom : 0, brush);
    DCObj* dc = dcOf(hdc);
    if (!dc || !rect) return 0;
    RECT r = deviceRect(dc, rect->left, rect->top, rect->right, rect->bottom);
    record(dc, DrawOp{"FrameRect", {r.left, r.top, r.right, r.bottom}, "", brushText(brush)});
    Target t = targetOf(dc);
    BrushSpec b = brushSpec(dc, brush);
    // Four strips, each one device pixel thick whatever the mapping. For {10,10,20,20} the right
    // strip covers x 19 only. The corners are painted twice, which copying makes harmless.
    rasterFillRect(t, RECT{r.left, r.top, r.right, r.top + 1}, b, R2_COPYPEN);
    rasterFillRect(t, RECT{r.left, r.bottom - 1, r.right, r.bottom}, b, R2_COPYPEN);
    rasterFillRect(t, RECT{r.left, r.top, r.left + 1, r.bottom}, b, R2_COPYPEN);
    rasterFillRect(t, RECT{r.right - 1, r.top, r.right, r.bottom}, b, R2_COPYPEN);
    return 1;
}

void WINAPI InvertRect(HDC hdc, LPCRECT rect) {
    DCObj* dc = dcOf(hdc);
    if (!dc || !rect) return;
    RECT r = deviceRect(dc, rect->left, rect->top, rect->right, rect->bottom);
    record(dc, DrawOp{"InvertRect", {r.left, r.top, r.right, r.bottom}, "", ""});
    Target t = targetOf(dc);
    // The operation uses no brush, so a default spec is enough. Inverting the same rectangle again
    // restores the pixels.
    rasterBlit(t, r, nullptr, POINT{}, DSTINVERT, BrushSpec{});
}

BOOL WINAPI DrawIcon(HDC hdc, int x, int y, HICON icon) {
    W16_TRACE("DrawIcon", hdc, x, y, icon);
    DCObj* dc = dcOf(hdc);
    if (!dc || !lookupHandle(icon, Kind::Icon)) return FALSE;
    POINT p = toDevice(dc, x, y);
    record(dc, DrawOp{"DrawIcon", {p.x, p.y}, "", "icon=" + std::to_string(icon)});
    Target t = targetOf(dc);
    if (!t.ok) return TRUE;
    BrushSpec face;
    face.colour = RGB(255, 255, 128);
    // An icon whose far edge lies past the range of an int shows nothing.
    if (p.x > INT_MAX - kIconSize || p.y > INT_MAX - kIconSize) return TRUE;
    // The icon is shown as a filled square with an outline, whichever icon was passed. Its size is
    // fixed in device pixels and doesn't follow the mapping.
    rasterFillRect(t, RECT{p.x, p.y, p.x + kIconSize, p.y + kIconSize}, face, R2_COPYPEN);
    PenSpec pen;
    rasterPolyline(t, {{p.x, p.y}, {p.x + kIconSize - 1, p.y}, {p.x + kIconSize - 1, p.y + kIconSize - 1},
                       {p.x, p.y + kIconSize - 1}}, true, pen, R2_COPYPEN);
    return TRUE;
}

int WINAPI DrawText(HDC hdc, LPCSTR text, int count, LPRECT rect, UINT format) {
    DCObj* dc = dcOf(hdc);
    if (!dc || !text || !rect) return 0;
    std::string s = count < 0 ? std::string(text) : std::string(text, static_cast<size_t>(count));
    if (!(format & DT_NOPREFIX)) {
        std::string o;
        for (size_t i = 0; i < s.size(); ++i) {
            // A prefix is dropped and the character after it copied unseen, so "&File" becomes
            // "File" and "a&&b" becomes "a&b". An ampersand at the very end has nothing to mark
            // and is kept.
            if (s[i] == '&' && i + 1 < s.size()) ++i;
            o += s[i];
        }
        s = o;
    }
    SIZE ext;
    // Measured after the prefixes are gone, since they would otherwise widen the text and shift
    // centred or right-aligned output.
    GetTextExtentPoint(hdc, s.c_str(), static_cast<int>(s.size()), &ext);
    long x = rect->left, y = rect->top;
    // For a rectangle from 10 to 110 and a text 40 wide, x becomes 40. The sums are made in long
    // and clamped only when handed to TextOut.
    if (format & DT_CENTER) x = (long{rect->left} + rect->right - ext.cx) / 2;
    else if (format & DT_RIGHT) x = long{rect->right} - ext.cx;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER) y = (long{rect->top} + rect->bottom - ext.cy) / 2;
        else if (format & DT_BOTTOM) y = long{rect->bottom} - ext.cy;
    }
    TextOut(hdc, clampToInt(x), clampToInt(y), s.c_str(), static_cast<int>(s.size()));
    return ext.cy;
}

}  // extern "C"
