// Device contexts: window DCs (the private DC of a CS_OWNDC window keeps
// its state, others start from the default state), the screen DC, memory
// and printer DCs; attributes, mapping modes, clipping, text metrics and
// device capabilities.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <strings.h>

#include "gdiintern.h"
#include "trace.h"
#include "w16hooks.h"
#include "wintern.h"

namespace w16 {

namespace {

// The map owns the DC objects, while the handle table holds a raw pointer to the same object under
// the same handle. freeDC therefore removes both entries.
std::map<HDC, std::unique_ptr<DCObj>>* dcs = nullptr;

// Runs ensureInit first, then creates the map on first use. After resetDCs has set the pointer to
// null, the next call starts again with an empty map.
std::map<HDC, std::unique_ptr<DCObj>>& D() {
    ensureInit();
    if (!dcs) dcs = new std::map<HDC, std::unique_ptr<DCObj>>();
    return *dcs;
}

// Builds a DC with the stock pen, brush and font selected; a memory DC also gets the default
// bitmap. The caller receives just the handle, and the object lives in the map until freeDC
// removes it.
HDC makeDC(DCObj::Type type, HWND hwnd) {
    auto dc = std::make_unique<DCObj>();
    dc->type = type;
    dc->hwnd = hwnd;
    dc->pen = GetStockObject(BLACK_PEN);
    dc->brush = GetStockObject(WHITE_BRUSH);
    dc->font = GetStockObject(SYSTEM_FONT);
    if (type == DCObj::Memory) dc->bitmap = defaultBitmap();
    // Moving the unique_ptr into the map does not move the object, so the pointer registered with
    // the handle table stays valid.
    DCObj* raw = dc.get();
    raw->h = allocHandle(Kind::DC, raw);
    D()[raw->h] = std::move(dc);
    return raw->h;
}

// a * b / c, rounded; a result too large for a long (only from coordinates
// and extents near the ends of the int range) is held inside its range.
long mulDiv(long a, long b, long c) {
    // A zero extent gives 0 rather than a division by zero.
    if (c == 0) return 0;
    double v = static_cast<double>(a) * static_cast<double>(b) / static_cast<double>(c);
    // A power of two is exact in a double, and this one leaves room for callers to add an int
    // origin without overflowing a 64-bit long.
    constexpr double kLimit = 0x1p62;
    return std::lround(std::clamp(v, -kLimit, kLimit));
}

// Shrinks the viewport extents until one logical unit has the same length on both axes, keeping
// their signs and so the axis directions. With window extents 100 by 100 and a viewport of 640 by
// 480 the scales are 6.4 and 4.8; the smaller wins and the viewport becomes 480 by 480.
void adjustIsotropic(DCObj* dc) {
    if (dc->mapMode != MM_ISOTROPIC || dc->winExt.cx == 0 || dc->winExt.cy == 0) return;
    double sx = std::fabs(static_cast<double>(dc->vpExt.cx) / dc->winExt.cx);
    double sy = std::fabs(static_cast<double>(dc->vpExt.cy) / dc->winExt.cy);
    double s = std::min(sx, sy);
    int signX = dc->vpExt.cx < 0 ? -1 : 1;
    int signY = dc->vpExt.cy < 0 ? -1 : 1;
    dc->vpExt.cx = signX * static_cast<int>(std::lround(std::abs(dc->winExt.cx) * s));
    dc->vpExt.cy = signY * static_cast<int>(std::lround(std::abs(dc->winExt.cy) * s));
}

// Disjoint rectangles give an empty one rather than an inverted one: spans 0 to 10 and 20 to 30
// yield left 20 and right 10, and right is then raised to 20.
RECT intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

RECT screenRectOf(const Window* w) {
    RECT r;
    GetWindowRect(w->h, &r);
    return r;
}

}  // namespace

// Resizes the pixel store, keeping the part of the old picture that fits and filling new area with
// white. Both sides are held within 0 to 4096, which also keeps the int index arithmetic below in
// range.
void Surface::ensure(int width, int height) {
    width = std::max(0, std::min(width, 4096));
    height = std::max(0, std::min(height, 4096));
    // An unchanged size must keep the pixels. Any other size swaps in a new buffer, so pointers
    // taken from px earlier no longer hold.
    if (width == w && height == h) return;
    std::vector<uint32_t> n(static_cast<size_t>(width) * static_cast<size_t>(height), 0xFFFFFF);
    for (int y = 0; y < std::min(h, height); ++y)
        for (int x = 0; x < std::min(w, width); ++x)
            n[static_cast<size_t>(y * width + x)] = px[static_cast<size_t>(y * w + x)];
    px.swap(n);
    w = width;
    h = height;
}

// Tests a surface pixel against the clip rectangle and then the covered areas. Left and top edges
// count as inside, right and bottom edges as outside, so touching rectangles share no pixel.
bool Target::inside(int sx, int sy) const {
    if (sx < clip.left || sx >= clip.right || sy < clip.top || sy >= clip.bottom) return false;
    for (const RECT& e : excl)
        if (sx >= e.left && sx < e.right && sy >= e.top && sy < e.bottom) return false;
    return true;
}

DCObj* dcOf(HDC h) { return lookup<DCObj>(h, Kind::DC); }

// Marking the DC private makes ReleaseDC leave it alone and DeleteDC refuse it, so its attributes
// survive between uses. windowDCsGone still frees it with its window.
HDC createPrivateDC(HWND hwnd) {
    HDC h = makeDC(DCObj::Client, hwnd);
    dcOf(h)->priv = true;
    return h;
}

HDC newWindowDC(HWND hwnd, bool nonClient) {
    return makeDC(nonClient ? DCObj::NonClient : DCObj::Client, hwnd);
}

// An information DC is not announced through printerMade; freeDC matches this by calling
// printerGone for the Printer type alone.
HDC createPrinterDC(const std::string& folder, bool infoOnly) {
    HDC h = makeDC(infoOnly ? DCObj::Info : DCObj::Printer, 0);
    if (!infoOnly) printerMade(h, folder);
    return h;
}

// Frees a DC of any type, private ones included; an unknown handle is ignored.
void freeDC(HDC h) {
    DCObj* dc = dcOf(h);
    if (!dc) return;
    if (dc->type == DCObj::Printer) printerGone(h);
    // A bitmap still selected here must be released, or it would go on naming a DC that no longer
    // exists and count as taken in RestoreDC.
    if (BitmapObj* b = bitmapOf(dc->bitmap)) {
        if (b->selectedIn == h) b->selectedIn = 0;
    }
    // The handle goes before the object, so no lookup can reach a destroyed DC.
    freeHandle(h);
    D().erase(h);
}

// Frees the window's client and non-client DCs. The handles are collected first because freeDC
// erases from the map being walked.
void windowDCsGone(HWND hwnd) {
    std::vector<HDC> gone;
    for (auto& d : D())
        if (d.second->hwnd == hwnd && (d.second->type == DCObj::Client || d.second->type == DCObj::NonClient))
            gone.push_back(d.first);
    for (HDC h : gone) freeDC(h);
}

// Sets the extra clip used while painting, or drops it when r is null. It is kept apart from the
// program's own clip, so SelectClipRgn with no region does not lift it.
void setPaintClip(HDC h, const RECT* r) {
    DCObj* dc = dcOf(h);
    if (!dc) return;
    dc->hasPaintClip = r != nullptr;
    if (r) dc->paintClip = *r;
}

// Swaps one object for another wherever a DC refers to it, so that no DC keeps a handle to an
// object that is going away.
void detachFromDCs(HGDIOBJ obj, HGDIOBJ replacement) {
    for (auto& d : D()) {
        DCObj* dc = d.second.get();
        if (dc->pen == obj) dc->pen = replacement;
        if (dc->brush == obj) dc->brush = replacement;
        if (dc->font == obj) dc->font = replacement;
        if (dc->bitmap == obj) dc->bitmap = replacement;
        // Saved states count too, since RestoreDC would bring the old handle back. One level is
        // enough because SaveDC stores copies whose own stack is empty.
        for (DCObj& s : dc->saved) {
            if (s.pen == obj) s.pen = replacement;
            if (s.brush == obj) s.brush = replacement;
            if (s.font == obj) s.font = replacement;
            if (s.bitmap == obj) s.bitmap = replacement;
        }
    }
}

int clampToInt(long v) { return static_cast<int>(std::clamp<long>(v, INT_MIN, INT_MAX)); }

// Maps a logical point to device units: subtract the window origin, scale by viewport over window
// extent, add the viewport origin. With window origin 0, window extent 100, viewport extent 200
// and viewport origin 10, x = 5 becomes 5 * 200 / 100 + 10 = 20.
POINT toDevice(const DCObj* dc, long x, long y) {
    POINT p;
    p.x = clampToInt(mulDiv(x - dc->winOrg.x, dc->vpExt.cx, dc->winExt.cx) + dc->vpOrg.x);
    p.y = clampToInt(mulDiv(y - dc->winOrg.y, dc->vpExt.cy, dc->winExt.cy) + dc->vpOrg.y);
    return p;
}

// The inverse of toDevice, with the roles of the origins and extents exchanged. Rounding in both
// directions means a round trip need not return the same point when the scale is not 1.
POINT toLogical(const DCObj* dc, long x, long y) {
    POINT p;
    p.x = clampToInt(mulDiv(x - dc->vpOrg.x, dc->winExt.cx, dc->vpExt.cx) + dc->winOrg.x);
    p.y = clampToInt(mulDiv(y - dc->vpOrg.y, dc->winExt.cy, dc->vpExt.cy) + dc->winOrg.y);
    return p;
}

// Lengths are scaled without the origins, and the sign is dropped because an extent may be
// negative.
int deviceWidth(const DCObj* dc, int logical) {
    return clampToInt(std::labs(mulDiv(logical, dc->vpExt.cx, dc->winExt.cx)));
}

int deviceHeight(const DCObj* dc, int logical) {
    return clampToInt(std::labs(mulDiv(logical, dc->vpExt.cy, dc->winExt.cy)));
}

// Works out where drawing on a DC lands: the pixel buffer, the offset from DC to buffer
// coordinates, the clip and the rectangles to leave out. Screen and information DCs, and windows
// not visible on screen, return without a pixel buffer and without ok being set.
Target targetOf(const DCObj* dc) {
    Target t;
    if (dc->type == DCObj::Memory) {
        BitmapObj* b = bitmapOf(dc->bitmap);
        // A stock bitmap is not drawn on.
        if (!b || b->stock) return t;
        t.px = b->px.data();
        t.w = b->w;
        t.h = b->h;
        t.clip = RECT{0, 0, b->w, b->h};
        if (dc->hasClip) t.clip = intersect(t.clip, dc->clip);
        t.ok = true;
        return t;
    }
    if (dc->type == DCObj::Printer) return pageTarget(dc);
    if (dc->type != DCObj::Client && dc->type != DCObj::NonClient) return t;
    Window* w = win(dc->hwnd);
    if (!w || !isVisibleOnScreen(w)) return t;
    Window* top = win(topLevelOf(w->h));
    if (!top) return t;
    if (!top->surface) top->surface = std::make_unique<Surface>();
    // Windows draw into the surface of their top-level window. It is brought to the window's size
    // before px is read, since resizing replaces the buffer.
    top->surface->ensure(top->rect.right - top->rect.left, top->rect.bottom - top->rect.top);
    t.px = top->surface->px.data();
    t.w = top->surface->w;
    t.h = top->surface->h;
    POINT topOrigin = windowOriginOnScreen(top);
    POINT dev = dc->type == DCObj::Client ? clientOriginOnScreen(w) : windowOriginOnScreen(w);
    // The offset takes a DC's device coordinates to surface coordinates. If the top-level window
    // sits at (100, 100) and the client area starts at (110, 140) on the screen, ox is 10 and oy
    // is 40.
    t.ox = dev.x - topOrigin.x;
    t.oy = dev.y - topOrigin.y;
    // The visible part: this window's area within every ancestor's client area.
    RECT vis = screenRectOf(w);
    if (dc->type == DCObj::Client) {
        POINT c = clientOriginOnScreen(w);
        vis = RECT{c.x, c.y, c.x + clientWidth(w), c.y + clientHeight(w)};
    }
    // The walk up the parents uses screen coordinates throughout; the result is moved to surface
    // coordinates afterwards.
    for (Window* a = w->parent ? win(w->parent) : nullptr; a; a = a->parent ? win(a->parent) : nullptr) {
        POINT c = clientOriginOnScreen(a);
        vis = intersect(vis, RECT{c.x, c.y, c.x + clientWidth(a), c.y + clientHeight(a)});
    }
    OffsetRect(&vis, -topOrigin.x, -topOrigin.y);
    t.clip = intersect(vis, RECT{0, 0, t.w, t.h});
    // Surfaces are at most 4096 on a side, so this rectangle stands for no clip at all. The DC's
    // clips are in its own device units and are narrowed there before the shift by ox and oy.
    RECT dcClip{-100000, -100000, 100000, 100000};
    if (dc->hasClip) dcClip = intersect(dcClip, dc->clip);
    if (dc->hasPaintClip) dcClip = intersect(dcClip, dc->paintClip);
    OffsetRect(&dcClip, t.ox, t.oy);
    t.clip = intersect(t.clip, dcClip);
    // Children of the window, and windows above it or above an ancestor, cover it.
    auto addExcl = [&](Window* x) {
        RECT r = screenRectOf(x);
        OffsetRect(&r, -topOrigin.x, -topOrigin.y);
        t.excl.push_back(r);
    };
    // A group box leaves what lies beneath it to its parent.
    if (dc->type == DCObj::Client)
        for (HWND k : w->children)
            if (Window* c = win(k); c && (c->style & WS_VISIBLE) && !isOverlay(c)) addExcl(c);
    // These apply to client and non-client DCs alike, whereas the window's own children are left
    // out of client drawing only.
    for (const RECT& r : windowsAbove(w, topOrigin)) t.excl.push_back(r);
    // An empty clip means there is nothing to draw, so callers can skip the work by checking ok.
    t.ok = !IsRectEmpty(&t.clip);
    return t;
}

// Collects the rectangles that cover a window, relative to origin, by looking at its siblings and
// then at the siblings of each ancestor. It stops at the window without a parent, so other
// top-level windows are not considered.
std::vector<RECT> windowsAbove(const Window* w, POINT origin) {
    std::vector<RECT> out;
    for (const Window* x = w; x && x->parent; x = win(x->parent)) {
        Window* p = win(x->parent);
        if (!p) break;
        for (HWND s : p->children) {
            // Children are listed front to back, so the siblings that come before x lie above it
            // and the rest lie below.
            if (s == x->h) break;
            Window* sib = win(s);
            // A group box's frame lies over its buttons without hiding them.
            if (!sib || !(sib->style & WS_VISIBLE) || isOverlay(sib)) continue;
            RECT r = screenRectOf(sib);
            OffsetRect(&r, -origin.x, -origin.y);
            out.push_back(r);
        }
    }
    return out;
}

// Tells whether drawing r, in device units, would reach the whole client area. A clip that extends
// to or past every client edge does not spoil this, but one that cuts into the area does.
bool fullClientCover(const DCObj* dc, const RECT& r) {
    if (dc->type != DCObj::Client) return false;
    Window* w = win(dc->hwnd);
    if (!w) return false;
    RECT client{0, 0, clientWidth(w), clientHeight(w)};
    if (dc->hasClip && !EqualRect(&dc->clip, &client) && !(dc->clip.left <= 0 && dc->clip.top <= 0 &&
        dc->clip.right >= client.right && dc->clip.bottom >= client.bottom))
        return false;
    if (dc->hasPaintClip && !(dc->paintClip.left <= 0 && dc->paintClip.top <= 0 &&
        dc->paintClip.right >= client.right && dc->paintClip.bottom >= client.bottom))
        return false;
    return r.left <= 0 && r.top <= 0 && r.right >= client.right && r.bottom >= client.bottom;
}

// Destroys the DC objects directly, without the per-DC steps of freeDC.
void resetDCs() {
    delete dcs;
    dcs = nullptr;
}

}  // namespace w16

using namespace w16;

extern "C" {

// Window 0 and the desktop get a new screen DC, and an unknown window gets 0. Apart from a private
// DC, the result is a fresh DC that ReleaseDC destroys.
HDC WINAPI GetDC(HWND hwnd) {
    W16_TRACE("GetDC", hwnd);
    if (hwnd == 0 || hwnd == GetDesktopWindow()) return makeDC(DCObj::Screen, 0);
    Window* w = win(hwnd);
    if (!w) return 0;
    // The private DC is returned as it stands, with whatever was selected or set before. If its
    // handle is no longer valid, an ordinary DC is made instead.
    if (w->ownDC && dcOf(w->ownDC)) return w->ownDC;
    return newWindowDC(hwnd, false);
}

// Makes a new DC even for a window that has a private one, because the private DC covers the
// client area and this one the whole window.
HDC WINAPI GetWindowDC(HWND hwnd) {
    W16_TRACE("GetWindowDC", hwnd);
    if (hwnd == 0) return makeDC(DCObj::Screen, 0);
    if (!win(hwnd)) return 0;
    return newWindowDC(hwnd, true);
}

// Frees a window or screen DC. A private DC reports success but stays, and memory, printer and
// information DCs are refused because they belong to DeleteDC. The window argument is not checked
// against the DC.
int WINAPI ReleaseDC(HWND hwnd, HDC hdc) {
    W16_TRACE("ReleaseDC", hwnd, hdc);
    DCObj* dc = dcOf(hdc);
    if (!dc) return 0;
    if (dc->priv) return 1;
    if (dc->type == DCObj::Memory || dc->type == DCObj::Printer || dc->type == DCObj::Info) return 0;
    freeDC(hdc);
    return 1;
}

// The given DC is merely checked for validity; none of its attributes are taken over.
HDC WINAPI CreateCompatibleDC(HDC hdc) {
    W16_TRACE("CreateCompatibleDC", hdc);
    if (hdc && !dcOf(hdc)) return 0;
    return makeDC(DCObj::Memory, 0);
}

// The driver name DISPLAY, in any case, gives a screen DC. Any other driver, or a device without a
// driver, gives a printer DC; with neither, the call fails.
HDC WINAPI CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void*) {
    W16_TRACE("CreateDC", driver ? driver : "", device ? device : "", output ? output : "");
    if (driver && strcasecmp(driver, "DISPLAY") == 0) return makeDC(DCObj::Screen, 0);
    if (!driver && !device) return 0;
    return createPrinterDC("", false);
}

HDC WINAPI CreateIC(LPCSTR driver, LPCSTR device, LPCSTR, const void*) {
    if (driver && strcasecmp(driver, "DISPLAY") == 0) return makeDC(DCObj::Screen, 0);
    if (!driver && !device) return 0;
    return createPrinterDC("", true);
}

// Accepts every DC except a private one, which has to last as long as its window.
BOOL WINAPI DeleteDC(HDC hdc) {
    W16_TRACE("DeleteDC", hdc);
    DCObj* dc = dcOf(hdc);
    if (!dc || dc->priv) return FALSE;
    freeDC(hdc);
    return TRUE;
}

// Pushes a copy of the current state and returns its level, counted from 1, or 0 for a bad handle.
int WINAPI SaveDC(HDC hdc) {
    DCObj* dc = dcOf(hdc);
    if (!dc) return 0;
    DCObj copy = *dc;
    // Without this, each saved state would carry all earlier ones and the copies would nest.
    copy.saved.clear();
    dc->saved.push_back(copy);
    return static_cast<int>(dc->saved.size());
}

// Returns to a saved state and drops that level and all above it. The DC keeps its identity:
// handle, window, private mark and type are carried over the assignment.
BOOL WINAPI RestoreDC(HDC hdc, int which) {
    DCObj* dc = dcOf(hdc);
    if (!dc || dc->saved.empty()) return FALSE;
    int n = static_cast<int>(dc->saved.size());
    // Positive numbers name a level, negative ones count back from the top. With three states
    // saved, 2 gives index 1 and -1 gives index 2; 0 gives -1 and fails.
    int idx = which < 0 ? n + which : which - 1;
    if (idx < 0 || idx >= n) return FALSE;
    DCObj s = dc->saved[static_cast<size_t>(idx)];
    // Copied out now, because the assignment below replaces the stack along with the other fields.
    std::vector<DCObj> keep(dc->saved.begin(), dc->saved.begin() + idx);
    HDC h = dc->h;
    HWND hw = dc->hwnd;
    bool priv = dc->priv;
    DCObj::Type type = dc->type;
    // The bitmap comes back as SelectObject would bring it: the one this DC
    // gives up is free for other DCs again, and one that another DC took
    // meanwhile stays there, this DC keeping its current bitmap.
    HBITMAP current = dc->bitmap;
    BitmapObj* back = bitmapOf(s.bitmap);
    if (s.bitmap != current && back && back->selectedIn && back->selectedIn != h && !back->stock)
        s.bitmap = current;
    if (s.bitmap != current) {
        if (BitmapObj* gone = bitmapOf(current); gone && gone->selectedIn == h) gone->selectedIn = 0;
        if (back && !back->stock) back->selectedIn = h;
    }
    *dc = s;
    // The restored copy has an empty stack, so the levels below it are put back here.
    dc->saved = keep;
    dc->h = h;
    dc->hwnd = hw;
    dc->priv = priv;
    dc->type = type;
    return TRUE;
}

// An unknown index and a bad handle both give 0.
int WINAPI GetDeviceCaps(HDC hdc, int index) {
    DCObj* dc = dcOf(hdc);
    if (!dc) return 0;
    bool printer = dc->type == DCObj::Printer || dc->type == DCObj::Info;
    switch (index) {
        case DRIVERVERSION: return 0x300;
        case TECHNOLOGY: return printer ? DT_RASPRINTER : DT_RASDISPLAY;
        // The size in millimetres has to agree with SetMapMode, whose MM_LOMETRIC window extents
        // of 1690 by 1270 are 169 by 127 mm in tenths.
        case HORZSIZE: return printer ? kPageMmW : 169;
        case VERTSIZE: return printer ? kPageMmH : 127;
        case HORZRES: return printer ? kPageW : kScreenW;
        case VERTRES: return printer ? kPageH : kScreenH;
        case BITSPIXEL: return 4;
        case PLANES: return 1;
        case NUMBRUSHES: return -1;
        case NUMPENS: return 80;
        case NUMFONTS: return 0;
        // Sixteen colours follow from 4 bits in 1 plane. This is what programs are told; Surface
        // itself stores 32 bits per pixel.
        case NUMCOLORS: return 16;
        case ASPECTX: case ASPECTY: return 10;
        case ASPECTXY: return 14;
        case LOGPIXELSX: case LOGPIXELSY: return 96;
        default: return 0;
    }
}

// Returns the previous colour. The top byte is masked off, so 0x020000FF is stored as 0x0000FF. A
// bad handle returns 0, which is also the value of black.
COLORREF WINAPI SetTextColor(HDC hdc, COLORREF c) {
    W16_TRACE("SetTextColor", hdc, c);
    DCObj* dc = dcOf(hdc);
    if (!dc) return 0;
    COLORREF old = dc->text;
    dc->text = c & 0xFFFFFF;
    return old;
}

COLORREF WINAPI GetTextColor(HDC hdc) {
    DCObj* dc = dcOf(hdc);
    return dc ? dc->text : 0;
}

COLORREF WINAPI SetBkColor(HDC hdc, COLORREF c) {
    W16_TRACE("SetBkColor", hdc, c);
    DCObj* dc = dcOf(hdc);
    if (!dc) return 0;
    COLORREF old = dc->bk;
    dc->bk = c & 0xFFFFFF;
    return old;
}

COLORREF WINAPI GetBkColor(HDC hdc) {
    DCObj* dc = dcOf(hdc);
    return dc ? dc->bk : 0;
}

// An unknown mode returns 0 and leaves the current one in place; SetROP2, SetPolyFillMode and
// SetMapMode treat bad values the same way.
int WINAPI SetBkMode(HDC hdc, int mode) {
    W16_TRACE("SetBkMode", hdc, mode);
    DCObj* dc = dcOf(hdc);
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    int old = dc->bkMode;
    dc->bkMode = mode;
    return old;
}

int WINAPI GetBkMode(HDC hdc) {
    DCObj* dc = dcOf(hdc);
    return dc ? dc->bkMode : 0;
}

int WINAPI SetROP2(HDC hdc, int rop) {
    W16_TRACE("SetROP2", hdc, rop);
    DCObj* dc = dcOf(hdc);
    if (!dc || rop < R2_BLACK || rop > R2_WHITE) return 0;
    int old = dc->rop2;
    dc->rop2 = rop;
    return old;
}

int WINAPI GetROP2(HDC hdc) {
    DCObj* dc = dcOf(hdc);
    return dc ? dc->rop2 : 0;
}

int WINAPI SetPolyFillMode(HDC hdc, int mode) {
    W16_TRACE("SetPolyFillMode", hdc, mode);
    DCObj* dc = dcOf(hdc);
    if (!dc || (mode != ALTERNATE && mode != WINDING)) return 0;
    int old = dc->fillMode;
    dc->fillMode = mode;
    return old;
}

int WINAPI GetPolyFillMode(HDC hdc) {
    DCObj* dc = dcOf(hdc);
    return dc ? dc->fillMode : 0;
}

// Sets the extents that go with a mapping mode and returns the previous mode. The window and
// viewport origins are not touched.
int WINAPI SetMapMode(HDC hdc, int mode) {
    W16_TRACE("SetMapMode", hdc, mode);
    DCObj* dc = dcOf(hdc);
    if (!dc || mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
    int old = dc->mapMode;
    dc->mapMode = mode;
    switch (mode) {
        case MM_TEXT: dc->winExt = SIZE{1, 1}; dc->vpExt = SIZE{1, 1}; break;
        // The window extents give the 169 by 127 mm screen in the mode's unit: 127 mm is 5 inches,
        // hence 500, 5000 and 7200 in the modes below. The negative viewport height makes y grow
        // upwards.
        case MM_LOMETRIC: dc->winExt = SIZE{1690, 1270}; dc->vpExt = SIZE{kScreenW, -kScreenH}; break;
        case MM_HIMETRIC: dc->winExt = SIZE{16900, 12700}; dc->vpExt = SIZE{kScreenW, -kScreenH}; break;
        case MM_LOENGLISH: dc->winExt = SIZE{665, 500}; dc->vpExt = SIZE{kScreenW, -kScreenH}; break;
        case MM_HIENGLISH: dc->winExt = SIZE{6654, 5000}; dc->vpExt = SIZE{kScreenW, -kScreenH}; break;
        case MM_TWIPS: dc->winExt = SIZE{9581, 7200}; dc->vpExt = SIZE{kScreenW, -kScreenH}; break;
        case MM_ISOTROPIC:
            // Extents set under MM_ANISOTROPIC are kept and then evened out; coming from any other
            // mode, they start from the metric ones.
            if (old != MM_ANISOTROPIC) {
                dc->winExt = SIZE{1690, 1270};
                dc->vpExt = SIZE{kScreenW, -kScreenH};
            }
            adjustIsotropic(dc);
            break;
        default: break;  // MM_ANISOTROPIC keeps the extents it finds
    }
    return old;
}

int WINAPI GetMapMode(HDC hdc) {
    DCObj* dc = dcOf(hdc);
    return dc ? dc->mapMode : 0;
}

// The previous extents are reported even when the call changes nothing. Modes with fixed extents
// ignore the new values and still return TRUE.
BOOL WINAPI SetViewportExtEx(HDC hdc, int x, int y, LPSIZE old) {
    W16_TRACE("SetViewportExtEx", hdc, x, y);
    DCObj* dc = dcOf(hdc);
    if (old) *old = SIZE{};
    if (!dc) return FALSE;
    if (old) *old = dc->vpExt;
    if (dc->mapMode != MM_ISOTROPIC && dc->mapMode != MM_ANISOTROPIC) return TRUE;
    // Extents serve as divisors in toDevice and toLogical, so zero is refused.
    if (x == 0 || y == 0) return FALSE;
    dc->vpExt = SIZE{x, y};
    adjustIsotropic(dc);
    return TRUE;
}

// In MM_ISOTROPIC this changes the viewport as well, and the size first asked for is not
// remembered. From window 100 by 100 and viewport 480 by 480, a window of 200 by 100 gives scales
// 2.4 and 4.8, so the viewport becomes 480 by 240.
BOOL WINAPI SetWindowExtEx(HDC hdc, int x, int y, LPSIZE old) {
    W16_TRACE("SetWindowExtEx", hdc, x, y);
    DCObj* dc = dcOf(hdc);
    if (old) *old = SIZE{};
    if (!dc) return FALSE;
    if (old) *old = dc->winExt;
    if (dc->mapMode != MM_ISOTROPIC && dc->mapMode != MM_ANISOTROPIC) return TRUE;
    if (x == 0 || y == 0) return FALSE;
    dc->winExt = SIZE{x, y};
    adjustIsotropic(dc);
    return TRUE;
}

// Takes device units and, unlike the extents, applies in every mapping mode.
BOOL WINAPI SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT old) {
    W16_TRACE("SetViewportOrgEx", hdc, x, y);
    DCObj* dc = dcOf(hdc);
    if (old) *old = POINT{};
    if (!dc) return FALSE;
    if (old) *old = dc->vpOrg;
    dc->vpOrg = POINT{x, y};
    return TRUE;
}

BOOL WINAPI SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT old) {
    W16_TRACE("SetWindowOrgEx", hdc, x, y);
    DCObj* dc = dcOf(hdc);
    if (old) *old = POINT{};
    if (!dc) return FALSE;
    if (old) *old = dc->winOrg;
    dc->winOrg = POINT{x, y};
    return TRUE;
}

// The output is cleared before the handle is checked, so a failed call leaves zeros rather than
// stale values. The getters below follow the same pattern.
BOOL WINAPI GetViewportExtEx(HDC hdc, LPSIZE out) {
    DCObj* dc = dcOf(hdc);
    if (out) *out = SIZE{};
    if (!dc || !out) return FALSE;
    *out = dc->vpExt;
    return TRUE;
}

BOOL WINAPI GetWindowExtEx(HDC hdc, LPSIZE out) {
    DCObj* dc = dcOf(hdc);
    if (out) *out = SIZE{};
    if (!dc || !out) return FALSE;
    *out = dc->winExt;
    return TRUE;
}

BOOL WINAPI GetViewportOrgEx(HDC hdc, LPPOINT out) {
    DCObj* dc = dcOf(hdc);
    if (out) *out = POINT{};
    if (!dc || !out) return FALSE;
    *out = dc->vpOrg;
    return TRUE;
}

BOOL WINAPI GetWindowOrgEx(HDC hdc, LPPOINT out) {
    DCObj* dc = dcOf(hdc);
    if (out) *out = POINT{};
    if (!dc || !out) return FALSE;
    *out = dc->winOrg;
    return TRUE;
}

// Converts the points in place. A count of zero or less converts nothing and still succeeds.
BOOL WINAPI LPtoDP(HDC hdc, LPPOINT pts, int count) {
    DCObj* dc = dcOf(hdc);
    if (!dc || !pts) return FALSE;
    for (int i = 0; i < count; ++i) pts[i] = toDevice(dc, pts[i].x, pts[i].y);
    return TRUE;
}

BOOL WINAPI DPtoLP(HDC hdc, LPPOINT pts, int count) {
    DCObj* dc = dcOf(hdc);
    if (!dc || !pts) return FALSE;
    for (int i = 0; i < count; ++i) pts[i] = toLogical(dc, pts[i].x, pts[i].y);
    return TRUE;
}

BOOL WINAPI GetCurrentPositionEx(HDC hdc, LPPOINT out) {
    DCObj* dc = dcOf(hdc);
    if (out) *out = POINT{};
    if (!dc || !out) return FALSE;
    *out = dc->pos;
    return TRUE;
}

// Narrows the program's clip, or starts one if there is none. The clip is stored in device units,
// so later changes of mapping do not move it.
int WINAPI IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
    W16_TRACE("IntersectClipRect", hdc, left, top, right, bottom);
    DCObj* dc = dcOf(hdc);
    if (!dc) return ERROR;
    POINT a = toDevice(dc, left, top);
    POINT b = toDevice(dc, right, bottom);
    // A negative extent swaps the corners, so they are put in order after conversion.
    RECT r{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    dc->clip = dc->hasClip ? intersect(dc->clip, r) : r;
    dc->hasClip = true;
    return IsRectEmpty(&dc->clip) ? NULLREGION : SIMPLEREGION;
}

// Copies the region's rectangle unconverted, as device units; later changes to the region object
// do not reach the DC. A null region removes the clip.
int WINAPI SelectClipRgn(HDC hdc, HRGN rgn) {
    W16_TRACE("SelectClipRgn", hdc, rgn);
    DCObj* dc = dcOf(hdc);
    if (!dc) return ERROR;
    if (!rgn) {
        dc->hasClip = false;
        return SIMPLEREGION;
    }
    RegionObj* r = regionOf(rgn);
    if (!r) return ERROR;
    dc->hasClip = true;
    dc->clip = r->r;
    return IsRectEmpty(&r->r) ? NULLREGION : SIMPLEREGION;
}

// Starts from the full area of the screen, page, window client or bitmap, narrows it by both clips
// and returns it in logical units. Covering windows and ancestors are not taken into account, as
// they are in targetOf.
int WINAPI GetClipBox(HDC hdc, LPRECT rect) {
    DCObj* dc = dcOf(hdc);
    if (rect) *rect = RECT{};
    if (!dc || !rect) return ERROR;
    RECT r{0, 0, kScreenW, kScreenH};
    if (dc->type == DCObj::Printer || dc->type == DCObj::Info) r = RECT{0, 0, kPageW, kPageH};
    if (Window* w = win(dc->hwnd)) r = RECT{0, 0, clientWidth(w), clientHeight(w)};
    if (dc->type == DCObj::Memory)
        if (BitmapObj* b = bitmapOf(dc->bitmap)) r = RECT{0, 0, b->w, b->h};
    if (dc->hasClip) r = intersect(r, dc->clip);
    if (dc->hasPaintClip) r = intersect(r, dc->paintClip);
    POINT a = toLogical(dc, r.left, r.top);
    POINT b = toLogical(dc, r.right, r.bottom);
    *rect = RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    return IsRectEmpty(rect) ? NULLREGION : SIMPLEREGION;
}

// Fills the metrics from the selected font, or from an empty LOGFONT if the font handle is not
// valid. Ascent is derived so that ascent plus descent equals the height.
BOOL WINAPI GetTextMetrics(HDC hdc, LPTEXTMETRIC tm) {
    DCObj* dc = dcOf(hdc);
    if (!tm) return FALSE;
    *tm = TEXTMETRIC{};
    if (!dc) return FALSE;
    FontObj* f = fontOf(dc->font);
    LOGFONT lf = f ? f->lf : LOGFONT{};
    FontMetrics m = metricsOf(lf);
    tm->tmHeight = m.height;
    tm->tmDescent = m.descent;
    tm->tmAscent = m.height - m.descent;
    tm->tmAveCharWidth = m.aveWidth;
    // Same as the average, in line with GetTextExtentPoint, which gives every character the same
    // width.
    tm->tmMaxCharWidth = m.aveWidth;
    tm->tmWeight = m.weight;
    tm->tmItalic = lf.lfItalic;
    tm->tmUnderlined = lf.lfUnderline;
    tm->tmStruckOut = lf.lfStrikeOut;
    tm->tmFirstChar = 32;
    tm->tmLastChar = 255;
    tm->tmDefaultChar = '?';
    tm->tmBreakChar = ' ';
    tm->tmPitchAndFamily = lf.lfPitchAndFamily;
    tm->tmCharSet = lf.lfCharSet;
    tm->tmDigitizedAspectX = 96;
    tm->tmDigitizedAspectY = 96;
    return TRUE;
}

// Computes the width as count times the average width, so 5 characters of width 8 measure 40. The
// text itself is read just to find its length when count is negative.
BOOL WINAPI GetTextExtentPoint(HDC hdc, LPCSTR text, int count, LPSIZE size) {
    DCObj* dc = dcOf(hdc);
    if (!size) return FALSE;
    *size = SIZE{};
    if (!dc) return FALSE;
    if (count < 0) count = text ? static_cast<int>(std::strlen(text)) : 0;
    FontObj* f = fontOf(dc->font);
    FontMetrics m = metricsOf(f ? f->lf : LOGFONT{});
    // The product is formed in 64 bits and capped, since a large count would overflow an int.
    size->cx = static_cast<int>(std::min<long long>(INT_MAX, 1LL * count * m.aveWidth));
    size->cy = m.height;
    return TRUE;
}

// Packs the width into the low word and the height into the high word: 40 by 16 gives 0x00100028.
// With a bad handle the size has been cleared, so the result is 0.
DWORD WINAPI GetTextExtent(HDC hdc, LPCSTR text, int count) {
    SIZE s;
    GetTextExtentPoint(hdc, text, count, &s);
    return static_cast<DWORD>(MAKELONG(s.cx, s.cy));
}

// Copies as much of the face name as fits and always terminates it. With max 5, the name System
// becomes Syst and 4 is returned, the terminator not counted.
int WINAPI GetTextFace(HDC hdc, int max, LPSTR face) {
    DCObj* dc = dcOf(hdc);
    if (face && max > 0) face[0] = 0;
    if (!dc || !face || max <= 0) return 0;
    FontObj* f = fontOf(dc->font);
    const char* name = f ? f->lf.lfFaceName : "";
    int n = std::min<int>(max - 1, static_cast<int>(std::strlen(name)));
    std::memcpy(face, name, static_cast<size_t>(n));
    face[n] = 0;
    return n;
}

}  // extern "C"
