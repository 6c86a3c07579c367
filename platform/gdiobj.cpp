// GDI objects: pens, brushes, fonts, bitmaps, regions and the stock
// objects; selection into device contexts and deletion (a selected object is
// detached first); the text-metrics model.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "gdiintern.h"
#include "handles.h"
#include "trace.h"
#include "wintern.h"

namespace w16 {

namespace {

// Keeps the drawing objects and the stock set behind 16-bit handles. Each map owns its objects,
// while the handle table holds plain pointers to them, so an object and its handle must be
// released together. The add helpers build an object, register it and store it under the new
// handle; they use the state directly, so public creators make sure of initialisation first.
// Selection only records a handle in a device context, and deletion swaps that handle for a stock
// or default one before the object is freed.
struct GdiState {
    std::map<HGDIOBJ, std::unique_ptr<PenObj>> pens;
    std::map<HGDIOBJ, std::unique_ptr<BrushObj>> brushes;
    std::map<HGDIOBJ, std::unique_ptr<FontObj>> fonts;
    std::map<HGDIOBJ, std::unique_ptr<BitmapObj>> bitmaps;
    std::map<HGDIOBJ, std::unique_ptr<RegionObj>> regions;
    HGDIOBJ stock[17] = {};
    HBITMAP defaultBitmap = 0;
};

GdiState* gs = nullptr;

// Calling this also triggers start-up, so creators call it for that effect even when they drop the
// result. While initGdi is still running it returns the half-filled state, because ensureInit
// returns at once during start-up.
GdiState& G() {
    ensureInit();
    return *gs;
}

HPEN addPen(int style, int width, COLORREF c, bool stock) {
    auto p = std::make_unique<PenObj>();
    p->style = style;
    p->width = width;
    // Only the low 24 bits are kept: 0x02112233 is stored as 0x112233.
    p->colour = c & 0xFFFFFF;
    p->stock = stock;
    // The table gets the raw address before ownership moves into the map. Moving a unique_ptr does
    // not move the object, so the pointer in the table stays valid until the map entry is erased.
    HPEN h = allocHandle(Kind::Pen, p.get());
    gs->pens[h] = std::move(p);
    return h;
}

HBRUSH addBrush(int style, COLORREF c, int hatch, bool stock) {
    auto b = std::make_unique<BrushObj>();
    b->style = style;
    b->colour = c & 0xFFFFFF;
    b->hatch = hatch;
    b->stock = stock;
    HBRUSH h = allocHandle(Kind::Brush, b.get());
    gs->brushes[h] = std::move(b);
    return h;
}

HFONT addFont(const LOGFONT& lf, bool stock) {
    auto f = std::make_unique<FontObj>();
    f->lf = lf;
    f->stock = stock;
    HFONT h = allocHandle(Kind::Font, f.get());
    gs->fonts[h] = std::move(f);
    return h;
}

HFONT stockFont(int height, int width, BYTE pitchFamily, const char* face) {
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfWeight = FW_NORMAL;
    lf.lfPitchAndFamily = pitchFamily;
    // The structure starts zeroed and at most LF_FACESIZE - 1 characters are copied, so a long
    // face name is cut and still ends in a zero.
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return addFont(lf, true);
}

// Tries one kind after another; a lookup with the wrong kind gives null, so at most one test
// matches. Regions have no stock form and fall through to false, as do invalid handles.
bool isStock(HGDIOBJ h) {
    if (PenObj* p = penOf(h)) return p->stock;
    if (BrushObj* b = brushOf(h)) return b->stock;
    if (FontObj* f = fontOf(h)) return f->stock;
    if (BitmapObj* b = bitmapOf(h)) return b->stock;
    return false;
}

}  // namespace

// Runs inside ensureInit. Every add call takes the next free handle, so reordering these lines
// changes the handle values that programs see. Stock slots not assigned here stay 0.
void initGdi() {
    gs = new GdiState();
    HGDIOBJ* s = gs->stock;
    s[WHITE_BRUSH] = addBrush(BS_SOLID, RGB(255, 255, 255), 0, true);
    s[LTGRAY_BRUSH] = addBrush(BS_SOLID, RGB(192, 192, 192), 0, true);
    s[GRAY_BRUSH] = addBrush(BS_SOLID, RGB(128, 128, 128), 0, true);
    s[DKGRAY_BRUSH] = addBrush(BS_SOLID, RGB(64, 64, 64), 0, true);
    s[BLACK_BRUSH] = addBrush(BS_SOLID, RGB(0, 0, 0), 0, true);
    s[NULL_BRUSH] = addBrush(BS_NULL, 0, 0, true);
    s[WHITE_PEN] = addPen(PS_SOLID, 1, RGB(255, 255, 255), true);
    s[BLACK_PEN] = addPen(PS_SOLID, 1, RGB(0, 0, 0), true);
    s[NULL_PEN] = addPen(PS_NULL, 1, 0, true);
    s[OEM_FIXED_FONT] = stockFont(16, 8, FF_MODERN | FIXED_PITCH, "Terminal");
    s[ANSI_FIXED_FONT] = stockFont(12, 0, FF_MODERN | FIXED_PITCH, "Courier");
    s[ANSI_VAR_FONT] = stockFont(12, 0, FF_SWISS | VARIABLE_PITCH, "Helv");
    s[SYSTEM_FONT] = stockFont(16, 8, FF_SWISS | VARIABLE_PITCH, "System");
    s[DEVICE_DEFAULT_FONT] = stockFont(16, 8, FF_SWISS | VARIABLE_PITCH, "System");
    s[SYSTEM_FIXED_FONT] = stockFont(16, 8, FF_MODERN | FIXED_PITCH, "Fixedsys");
    // The default bitmap is a single zero pixel and has no stock index. Being marked stock, it can
    // sit in several memory contexts at once and survives DeleteObject.
    auto bm = std::make_unique<BitmapObj>();
    bm->w = bm->h = 1;
    bm->px.assign(1, 0);
    bm->stock = true;
    gs->defaultBitmap = allocHandle(Kind::Bitmap, bm.get());
    gs->bitmaps[gs->defaultBitmap] = std::move(bm);
}

// Device contexts go first, while the objects they name still exist. Handle table entries are not
// cleared here; resetHandles drops them together with the table.
void resetGdi() {
    resetDCs();
    delete gs;
    gs = nullptr;
}

PenObj* penOf(HPEN h) { return lookup<PenObj>(h, Kind::Pen); }
BrushObj* brushOf(HBRUSH h) { return lookup<BrushObj>(h, Kind::Brush); }
FontObj* fontOf(HFONT h) { return lookup<FontObj>(h, Kind::Font); }
BitmapObj* bitmapOf(HBITMAP h) { return lookup<BitmapObj>(h, Kind::Bitmap); }
RegionObj* regionOf(HRGN h) { return lookup<RegionObj>(h, Kind::Region); }
HBITMAP defaultBitmap() { return G().defaultBitmap; }

// A brush argument can be a system colour index plus one instead of a handle: 1 means colour 0.
// Real handles start at 0x0100, so the two ranges do not meet. For a colour the result is 0 and
// the colour goes to sysColour; for an invalid handle the result is also 0, but sysColour is left
// untouched, which is how a caller can tell them apart.
HBRUSH realBrush(HBRUSH h, COLORREF* sysColour) {
    if (h >= 1 && h <= COLOR_BTNHIGHLIGHT + 1) {
        if (sysColour) *sysColour = GetSysColor(h - 1);
        return 0;
    }
    return brushOf(h) ? h : 0;
}

// Worked out in 64 bits: a height as large as an int holds (or the most
// negative one) is measured as the largest int instead of overflowing.
FontMetrics metricsOf(const LOGFONT& lf) {
    // The sign of the height is ignored and zero means 16. A height of -13 with no width or weight
    // gives height 13, average width (13 + 1) / 2 = 7, descent 13 / 4 = 3 and normal weight.
    FontMetrics m;
    long long h = std::min<long long>(std::llabs(static_cast<long long>(lf.lfHeight)), INT_MAX);
    if (h == 0) h = 16;
    m.height = static_cast<int>(h);
    m.aveWidth = lf.lfWidth > 0 ? lf.lfWidth : static_cast<int>((h + 1) / 2);
    m.descent = m.height / 4;
    m.weight = lf.lfWeight ? lf.lfWeight : FW_NORMAL;
    return m;
}

}  // namespace w16

using namespace w16;

extern "C" {

HGDIOBJ WINAPI GetStockObject(int index) {
    // The bound matches the last slot of the stock array. An index inside the range that has no
    // object yields 0.
    if (index < 0 || index > SYSTEM_FIXED_FONT) return 0;
    return G().stock[index];
}

HPEN WINAPI CreatePen(int style, int width, COLORREF colour) {
    W16_TRACE("CreatePen", style, width, colour);
    G();
    // An unknown style becomes a solid pen and a negative width becomes 0, so these arguments
    // never make the call fail.
    if (style < PS_SOLID || style > PS_INSIDEFRAME) style = PS_SOLID;
    return addPen(style, width < 0 ? 0 : width, colour, false);
}

HPEN WINAPI CreatePenIndirect(const LOGPEN* lp) {
    if (!lp) return 0;
    return CreatePen(lp->lopnStyle, lp->lopnWidth.x, lp->lopnColor);
}

HBRUSH WINAPI CreateSolidBrush(COLORREF colour) {
    W16_TRACE("CreateSolidBrush", colour);
    // addBrush uses the state pointer without checking it, so start-up has to happen before the
    // call.
    G();
    return addBrush(BS_SOLID, colour, 0, false);
}

HBRUSH WINAPI CreateHatchBrush(int hatch, COLORREF colour) {
    W16_TRACE("CreateHatchBrush", hatch, colour);
    G();
    // Unlike an unknown pen style, an unknown hatch is refused and no handle is used up.
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return 0;
    return addBrush(BS_HATCHED, colour, hatch, false);
}

// The brush takes its own copy of the size and pixels, so the bitmap can be changed or deleted
// afterwards without affecting it. An invalid bitmap handle gives 0 before anything is allocated.
HBRUSH WINAPI CreatePatternBrush(HBITMAP bitmap) {
    W16_TRACE("CreatePatternBrush", bitmap);
    BitmapObj* bm = bitmapOf(bitmap);
    if (!bm) return 0;
    HBRUSH h = addBrush(BS_PATTERN, 0, 0, false);
    BrushObj* b = brushOf(h);
    b->pw = bm->w;
    b->ph = bm->h;
    b->pattern = bm->px;
    return h;
}

HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH* lb) {
    if (!lb) return 0;
    // A null style returns the shared stock brush, which DeleteObject leaves alone. For a pattern,
    // lbHatch carries the bitmap handle rather than a hatch number. Styles not listed become
    // solid.
    switch (lb->lbStyle) {
        case BS_NULL: return GetStockObject(NULL_BRUSH);
        case BS_HATCHED: return CreateHatchBrush(lb->lbHatch, lb->lbColor);
        case BS_PATTERN: return CreatePatternBrush(static_cast<HBITMAP>(lb->lbHatch));
        default: return CreateSolidBrush(lb->lbColor);
    }
}

HFONT WINAPI CreateFont(int height, int width, int escapement, int orientation, int weight,
                        BYTE italic, BYTE underline, BYTE strikeOut, BYTE charSet,
                        BYTE outPrecision, BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily,
                        LPCSTR face) {
    W16_TRACE("CreateFont", height, width, weight, italic, underline, quality, pitchAndFamily,
              face ? face : "");
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    lf.lfStrikeOut = strikeOut;
    lf.lfCharSet = charSet;
    lf.lfOutPrecision = outPrecision;
    lf.lfClipPrecision = clipPrecision;
    lf.lfQuality = quality;
    lf.lfPitchAndFamily = pitchAndFamily;
    // A null face leaves the name empty. Otherwise the last byte of the zeroed name is never
    // written, so it stays terminated.
    if (face) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    G();
    return addFont(lf, false);
}

HFONT WINAPI CreateFontIndirect(const LOGFONT* lf) {
    if (!lf) return 0;
    G();
    LOGFONT copy = *lf;
    // The caller's face name may fill the whole array without a terminator, so one is forced in a
    // copy and the caller's structure is left unchanged.
    copy.lfFaceName[LF_FACESIZE - 1] = 0;
    return addFont(copy, false);
}

HBITMAP WINAPI CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel,
                            const void* bits) {
    W16_TRACE("CreateBitmap", width, height, planes, bitsPerPixel);
    // The limit also keeps the pixel index within an int: 8192 * 8192 is 67108864.
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) return 0;
    G();
    auto bm = std::make_unique<BitmapObj>();
    bm->w = width;
    bm->h = height;
    bm->planes = planes ? planes : 1;
    bm->bpp = bitsPerPixel ? bitsPerPixel : 1;
    // One element per pixel whatever the depth, all black at first. Bits passed for anything but a
    // one-plane, one-bit bitmap are not read, so such a bitmap stays black.
    bm->px.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    if (bits && bm->planes == 1 && bm->bpp == 1) {
        // Monochrome rows are padded to a 16-bit boundary; a set bit is white.
        const BYTE* b = static_cast<const BYTE*>(bits);
        // Width 17 gives (17 + 15) / 16 = 2 words, or 4 bytes a row. The leftmost pixel is the top
        // bit of its byte: pixel 10 is in byte 1 under mask 0x20.
        int rowBytes = ((width + 15) / 16) * 2;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (b[y * rowBytes + x / 8] & (0x80 >> (x % 8)))
                    bm->px[static_cast<size_t>(y * width + x)] = 0xFFFFFF;
    }
    HBITMAP h = allocHandle(Kind::Bitmap, bm.get());
    gs->bitmaps[h] = std::move(bm);
    return h;
}

HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int width, int height) {
    W16_TRACE("CreateCompatibleBitmap", hdc, width, height);
    DCObj* dc = dcOf(hdc);
    if (!dc) return 0;
    // A memory context takes after the bitmap selected in it: a monochrome one gives a monochrome
    // result. Every other valid context gives one plane of four bits.
    BitmapObj* sel = dc->type == DCObj::Memory ? bitmapOf(dc->bitmap) : nullptr;
    if (sel && sel->bpp == 1 && sel->planes == 1) return CreateBitmap(width, height, 1, 1, nullptr);
    return CreateBitmap(width, height, 1, 4, nullptr);
}

HRGN WINAPI CreateRectRgn(int left, int top, int right, int bottom) {
    W16_TRACE("CreateRectRgn", left, top, right, bottom);
    G();
    auto r = std::make_unique<RegionObj>();
    // Corners may come in any order: (10, 10, 0, 0) is stored as (0, 0, 10, 10). The other region
    // functions can then rely on left <= right and top <= bottom.
    r->r = RECT{std::min(left, right), std::min(top, bottom), std::max(left, right),
                std::max(top, bottom)};
    HRGN h = allocHandle(Kind::Region, r.get());
    gs->regions[h] = std::move(r);
    return h;
}

HRGN WINAPI CreateRectRgnIndirect(LPCRECT rect) {
    if (!rect) return 0;
    return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

// Reuses the handle and orders the corners as CreateRectRgn does. An invalid handle is ignored
// silently.
void WINAPI SetRectRgn(HRGN rgn, int left, int top, int right, int bottom) {
    if (RegionObj* r = regionOf(rgn))
        r->r = RECT{std::min(left, right), std::min(top, bottom), std::max(left, right),
                    std::max(top, bottom)};
}

int WINAPI GetRgnBox(HRGN rgn, LPRECT rect) {
    RegionObj* r = regionOf(rgn);
    // Cleared before the handle is checked, so a caller that ignores ERROR still reads an empty
    // rectangle.
    if (rect) *rect = RECT{};
    if (!r || !rect) return ERROR;
    *rect = r->r;
    return IsRectEmpty(&r->r) ? NULLREGION : SIMPLEREGION;
}

// The result is built in a local and stored last, so the destination may also be one of the
// sources, and an ERROR return leaves it unchanged. The destination must already exist as a
// region.
int WINAPI CombineRgn(HRGN dst, HRGN a, HRGN b, int mode) {
    RegionObj* d = regionOf(dst);
    RegionObj* ra = regionOf(a);
    RegionObj* rb = regionOf(b);
    if (!d || !ra) return ERROR;
    RECT out = ra->r;
    switch (mode) {
        // Copying is the one mode that works without a valid second region.
        case RGN_COPY: break;
        case RGN_AND:
            if (!rb) return ERROR;
            // For (0, 0, 10, 10) and (5, 5, 20, 20) the intersection is (5, 5, 10, 10). The union
            // below gives the bounding box (0, 0, 20, 20), which also covers corners that neither
            // source contains.
            IntersectRect(&out, &ra->r, &rb->r);
            break;
        case RGN_OR:
            if (!rb) return ERROR;
            UnionRect(&out, &ra->r, &rb->r);
            break;
        default:
            // Rectangles only: the difference and exclusive-or keep the first region's box.
            if (!rb) return ERROR;
            break;
    }
    d->r = out;
    return IsRectEmpty(&out) ? NULLREGION : SIMPLEREGION;
}

// The kind stored with the handle decides which slot is replaced. Pens, brushes, fonts and bitmaps
// return the previous handle so that the caller can restore it; 0 means nothing was selected.
HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ obj) {
    W16_TRACE("SelectObject", hdc, obj);
    DCObj* dc = dcOf(hdc);
    if (!dc) return 0;
    HGDIOBJ old = 0;
    switch (handleKind(obj)) {
        case Kind::Pen:
            old = dc->pen;
            dc->pen = obj;
            return old;
        case Kind::Brush:
            old = dc->brush;
            dc->brush = obj;
            return old;
        case Kind::Font:
            old = dc->font;
            dc->font = obj;
            return old;
        case Kind::Bitmap: {
            if (dc->type != DCObj::Memory) return 0;
            BitmapObj* bm = bitmapOf(obj);
            // A bitmap belongs to one context at a time, so one selected elsewhere is refused.
            // Stock bitmaps are exempt and are never marked.
            if (bm->selectedIn && bm->selectedIn != hdc && !bm->stock) return 0;
            old = dc->bitmap;
            // The old mark is cleared before the new one is set. When the same bitmap is selected
            // again, the reverse order would leave it unmarked.
            if (BitmapObj* ob = bitmapOf(old)) ob->selectedIn = 0;
            if (!bm->stock) bm->selectedIn = hdc;
            dc->bitmap = obj;
            return old;
        }
        case Kind::Region:
            // A region sets the clipping instead of filling a slot, so the value returned is the
            // region type from SelectClipRgn and not a previous handle.
            return static_cast<HGDIOBJ>(SelectClipRgn(hdc, obj));
        default:
            return 0;
    }
}

BOOL WINAPI DeleteObject(HGDIOBJ obj) {
    W16_TRACE("DeleteObject", obj);
    Kind k = handleKind(obj);
    if (k != Kind::Pen && k != Kind::Brush && k != Kind::Font && k != Kind::Bitmap &&
        k != Kind::Region)
        return FALSE;
    // Stock objects report success but stay alive, so a program may delete whatever it got without
    // knowing where it came from.
    if (isStock(obj)) return TRUE;
    GdiState& g = G();
    // Detach the object from every DC that holds it.
    detachFromDCs(obj, k == Kind::Pen ? g.stock[BLACK_PEN]
                       : k == Kind::Brush ? g.stock[WHITE_BRUSH]
                       : k == Kind::Font ? g.stock[SYSTEM_FONT]
                       : k == Kind::Bitmap ? g.defaultBitmap
                                           : 0);
    // The handle is released before the object is destroyed, so no lookup can reach a dead object.
    // The handle is a key in just one map, and erasing it from the others does nothing.
    freeHandle(obj);
    g.pens.erase(obj);
    g.brushes.erase(obj);
    g.fonts.erase(obj);
    g.bitmaps.erase(obj);
    g.regions.erase(obj);
    return TRUE;
}

// Copies at most size bytes and returns the number copied, so a short buffer receives the start of
// the structure.
int WINAPI GetObject(HGDIOBJ obj, int size, void* out) {
    if (!out || size <= 0) return 0;
    auto copy = [&](const void* src, int n) {
        int c = std::min(size, n);
        std::memcpy(out, src, static_cast<size_t>(c));
        return c;
    };
    if (BitmapObj* b = bitmapOf(obj)) {
        BITMAP bm{};
        bm.bmWidth = b->w;
        bm.bmHeight = b->h;
        // Rows are rounded up to 16 bits: 17 pixels at 4 bits are 68 bits, so (68 + 15) / 16 = 5
        // words, or 10 bytes.
        bm.bmWidthBytes = ((b->w * b->bpp + 15) / 16) * 2;
        bm.bmPlanes = static_cast<BYTE>(b->planes);
        bm.bmBitsPixel = static_cast<BYTE>(b->bpp);
        return copy(&bm, sizeof bm);
    }
    if (PenObj* p = penOf(obj)) {
        LOGPEN lp{};
        lp.lopnStyle = static_cast<UINT>(p->style);
        lp.lopnWidth.x = p->width;
        lp.lopnColor = p->colour;
        return copy(&lp, sizeof lp);
    }
    if (BrushObj* b = brushOf(obj)) {
        LOGBRUSH lb{};
        lb.lbStyle = static_cast<UINT>(b->style);
        lb.lbColor = b->colour;
        lb.lbHatch = b->hatch;
        return copy(&lb, sizeof lb);
    }
    if (FontObj* f = fontOf(obj)) return copy(&f->lf, sizeof f->lf);
    // Regions and invalid handles end here: the caller's whole buffer is cleared and 0 returned.
    std::memset(out, 0, static_cast<size_t>(size));
    return 0;
}

}  // extern "C"
