// The GDI records shared by the GDI and USER modules: objects, device
// contexts, the mapping from logical to device coordinates, and the
// surfaces that drawing lands on.
#ifndef W16_GDIINTERN_H
#define W16_GDIINTERN_H

#include <cstdint>
#include <string>
#include <vector>

#include "windows.h"

namespace w16 {

struct PenObj {
    int style = PS_SOLID;
    int width = 1;
    COLORREF colour = 0;
    bool stock = false;
};

struct BrushObj {
    int style = BS_SOLID;
    COLORREF colour = 0;
    int hatch = 0;
    int pw = 0, ph = 0;
    std::vector<uint32_t> pattern;  // pattern brushes: the bitmap's pixels, copied
    bool stock = false;
};

struct FontObj {
    LOGFONT lf{};
    bool stock = false;
};

struct BitmapObj {
    int w = 0, h = 0, planes = 1, bpp = 1;
    std::vector<uint32_t> px;  // 0xRRGGBB
    HDC selectedIn = 0;
    bool stock = false;
};

struct RegionObj {
    RECT r{};
};

// A top-level window's pixels, in window coordinates.
struct Surface {
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    void ensure(int width, int height);
};

struct DCObj {
    enum Type { Client, NonClient, Screen, Memory, Printer, Info } type = Client;
    HDC h = 0;
    HWND hwnd = 0;
    bool priv = false;      // the private DC of a CS_OWNDC window
    bool transient = false; // made by BeginPaint for a window without a private DC
    HPEN pen = 0;
    HBRUSH brush = 0;
    HFONT font = 0;
    HBITMAP bitmap = 0;
    COLORREF text = 0;
    COLORREF bk = 0xFFFFFF;
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    int fillMode = ALTERNATE;
    int mapMode = MM_TEXT;
    POINT winOrg{}, vpOrg{};
    SIZE winExt{1, 1}, vpExt{1, 1};
    POINT pos{};
    bool hasClip = false;
    RECT clip{};  // device coordinates
    bool hasPaintClip = false;
    RECT paintClip{};
    std::vector<DCObj> saved;
};

// Printers: a page of A4 at the screen's 96 dots per inch, and the print
// jobs of printer DCs, whose pages become PNG files in a folder (the
// folder named by W16_PRINT_DIR, or the current one, when none is given).
constexpr int kPageW = 794;
constexpr int kPageH = 1123;
constexpr int kPageMmW = 210;
constexpr int kPageMmH = 297;
HDC createPrinterDC(const std::string& folder, bool infoOnly);
void printerMade(HDC h, const std::string& folder);
void printerGone(HDC h);
// Writes 0xRRGGBB pixels as a PNG file; false when it cannot.
bool writePng(const char* path, int width, int height, const std::vector<uint32_t>& pixels);

DCObj* dcOf(HDC h);
HDC createPrivateDC(HWND hwnd);
HDC newWindowDC(HWND hwnd, bool nonClient);
void windowDCsGone(HWND hwnd);
void freeDC(HDC h);
void setPaintClip(HDC h, const RECT* deviceRect);
void detachFromDCs(HGDIOBJ obj, HGDIOBJ replacement);
void resetDCs();
void registerSystemClasses();

PenObj* penOf(HPEN h);
BrushObj* brushOf(HBRUSH h);
FontObj* fontOf(HFONT h);
BitmapObj* bitmapOf(HBITMAP h);
RegionObj* regionOf(HRGN h);
HBITMAP defaultBitmap();

// Logical to device coordinates of a DC, and device sizes of logical lengths;
// a point past the range of an int is held at its ends. The coordinates are
// taken as longs so that a point and a size can be added without overflow.
POINT toDevice(const DCObj* dc, long x, long y);
POINT toLogical(const DCObj* dc, long x, long y);
int clampToInt(long v);
int deviceWidth(const DCObj* dc, int logical);
int deviceHeight(const DCObj* dc, int logical);

// The text-metrics model: a font's height, average width and descent.
struct FontMetrics {
    int height = 16;
    int aveWidth = 8;
    int descent = 4;
    int weight = FW_NORMAL;
};
FontMetrics metricsOf(const LOGFONT& lf);

// The pixels a DC draws on: the surface of its window's top-level window (or
// of its memory DC's bitmap), the offset of its device origin, the clip, and
// the rectangles of windows that lie over it.
struct Target {
    uint32_t* px = nullptr;
    int w = 0, h = 0;
    int ox = 0, oy = 0;  // device (0, 0) in surface coordinates
    RECT clip{};         // surface coordinates
    std::vector<RECT> excl;
    bool ok = false;
    bool inside(int sx, int sy) const;
};
Target targetOf(const DCObj* dc);
// The rectangles of the windows above a window or above one of its
// ancestors (they hide it), relative to an origin on the screen.
struct Window;
std::vector<RECT> windowsAbove(const Window* w, POINT origin);
Target pageTarget(const DCObj* dc);  // a printer DC's page
// The device rectangle of everything the DC can draw on (client area, paint
// clip and clip rectangle), for the display list's covered-by-a-fill test.
bool fullClientCover(const DCObj* dc, const RECT& deviceRect);

// Brush colours of stock colour-index brushes (class brushes given as
// COLOR_xxx + 1).
HBRUSH realBrush(HBRUSH h, COLORREF* sysColour);

}  // namespace w16

#endif
