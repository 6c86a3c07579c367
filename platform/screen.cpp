// Screenshots: a copy of a top-level window's surface with the frames,
// captions, menu bars and scroll bars of the window and its visible
// descendants drawn over it, written as a PNG file.
#include <cstdio>
#include <cstring>

#include "ctlintern.h"
#include "menuintern.h"
#include "modalintern.h"
#include "gdiintern.h"
#include "raster.h"
#include "w16hooks.h"
#include "wintern.h"

#ifdef W16_HAVE_PNG
#include <png.h>
#endif

namespace w16 {

namespace {

// Composes a picture of a top-level window in memory and can hand it out as pixels, as one pixel
// or as a PNG file. The public functions go through compose, which finds the top-level window,
// copies its surface into a Canvas and lets nonClient draw frames, captions, menu bars and scroll
// bars over the copy, window by window down the tree. Window rectangles arrive in screen
// coordinates and are shifted by the top-level window's origin, either by hand or inside
// RasterPainter.
struct Canvas {
    Surface s;
    // The Target borrows the pixel buffer, so it is good only while the canvas lives and its
    // vector is not resized or swapped away.
    Target t() {
        Target x;
        x.px = s.px.data();
        x.w = s.w;
        x.h = s.h;
        x.clip = RECT{0, 0, s.w, s.h};
        x.ok = s.w > 0 && s.h > 0;
        return x;
    }
};

void fill(Target& t, RECT r, uint32_t c) {
    BrushSpec b;
    b.colour = c;
    rasterFillRect(t, r, b, R2_COPYPEN);
}

// Draws a one pixel outline that lies wholly inside r: right and bottom are exclusive, hence the
// strips at right - 1 and bottom - 1.
void frame(Target& t, RECT r, uint32_t c) {
    fill(t, RECT{r.left, r.top, r.right, r.top + 1}, c);
    fill(t, RECT{r.left, r.bottom - 1, r.right, r.bottom}, c);
    fill(t, RECT{r.left, r.top, r.left + 1, r.bottom}, c);
    fill(t, RECT{r.right - 1, r.top, r.right, r.bottom}, c);
}

void text(Target& t, int x, int y, const std::string& s, uint32_t c) {
    TextStyle style;
    style.lf.lfHeight = 16;
    style.lf.lfWeight = FW_BOLD;
    std::strcpy(style.lf.lfFaceName, "System");
    style.height = 16;
    // Eight pixels a character is also what nonClient assumes when it centres a title, so the two
    // must change together.
    style.cell = 8;
    style.colour = c;
    style.opaque = false;
    rasterText(t, x, y, s, style);
}

// Turns a menu label into what is shown: "&Open\tCtrl+O" gives "Open", "&&" gives a single "&",
// and a lone "&" at the very end is kept.
std::string stripAmp(const std::string& s) {
    std::string o;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\t') break;
        if (s[i] == '&' && i + 1 < s.size()) ++i;
        o += s[i];
    }
    return o;
}

// The painter of the non-client parts: straight into the composed pixels.
class RasterPainter : public Painter {
public:
    // Keeps a reference to the Target, which must outlive the painter. Rectangles passed to fill
    // are in screen coordinates, and origin is taken off them there.
    RasterPainter(Target& t, POINT origin) : t_(t), origin_(origin) {}
    void fill(const RECT& r, int sysColour) override {
        RECT x = r;
        OffsetRect(&x, -origin_.x, -origin_.y);
        // The qualifier is needed because the member fill hides the free function of the same
        // name.
        w16::fill(t_, x, GetSysColor(sysColour));
    }

private:
    Target& t_;
    POINT origin_;
};

// A caption box: raised, with a glyph.
void captionBox(RasterPainter& p, const RECT& box, int glyph) {
    if (IsRectEmpty(&box)) return;
    // The face stops one row above the bottom of the box, and the dividing line below is drawn one
    // pixel to the left of the box.
    RECT face{box.left, box.top, box.right, box.bottom - 1};
    p.fill(face, COLOR_BTNFACE);
    p.edge(face, false, 1);
    p.fill(RECT{box.left - 1, box.top, box.left, box.bottom - 1}, COLOR_WINDOWFRAME);
    if (glyph < 0) {  // the system-menu box: a bar
        int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
        // The bar is 11 by 3 pixels: with cx at 10 it covers columns 5 to 15.
        p.fill(RECT{cx - 5, cy - 1, cx + 6, cy + 2}, COLOR_BTNTEXT);
    } else {
        p.arrow(face, glyph, COLOR_BTNTEXT);
    }
}

void nonClient(Target& top, HWND h, POINT topOrigin) {
    Window* w = win(h);
    // A hidden window returns before its children are reached, so its whole subtree stays out of
    // the picture.
    if (!w || !(w->style & WS_VISIBLE)) return;
    // The windows above this one hide its frame as they hide its client area.
    Target t = top;
    // The exclusions go into a copy of the Target. The recursion passes top on, so one window's
    // exclusions do not pile up on its children or siblings.
    for (const RECT& r : windowsAbove(w, topOrigin)) t.excl.push_back(r);
    RECT r;
    GetWindowRect(h, &r);
    OffsetRect(&r, -topOrigin.x, -topOrigin.y);
    Insets in = insetsOf(w);
    int b = in.left;
    if (w->style & WS_MINIMIZE) {
        frame(t, r, 0x000000);
    } else if (b > 0) {
        // With a border of 4, four grey rings are drawn from the outside in and the outermost is
        // then painted black, leaving three grey. A border of 1 gets just the black line.
        if (b > 1)
            for (int i = 0; i < b; ++i) frame(t, RECT{r.left + i, r.top + i, r.right - i, r.bottom - i}, 0xC0C0C0);
        frame(t, r, 0x000000);
    }
    RasterPainter painter(t, topOrigin);
    CaptionParts cp = captionParts(w);
    if (!IsRectEmpty(&cp.caption)) {
        // A top-level window when it is active; an MDI child when it is its
        // client's active child in the active window.
        bool active = activeWindow() == h;
        if (w->parent) {
            Window* p = win(w->parent);
            active = activeWindow() == topLevelOf(h) && (!p || !isMdiClient(p) || mdiActiveChild(w->parent) == h);
        }
        RECT cap = cp.caption;
        OffsetRect(&cap, -topOrigin.x, -topOrigin.y);
        fill(t, cap, GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
        fill(t, RECT{cap.left, cap.bottom - 1, cap.right, cap.bottom}, 0x000000);
        int tw = static_cast<int>(w->text.size()) * 8;
        // A title of 10 characters in a caption 200 wide starts at (200 - 80) / 2 = 60. One too
        // long for the caption starts 2 pixels in, so its beginning stays visible.
        text(t, cap.left + std::max(2, (cap.right - cap.left - tw) / 2), cap.top + 2, w->text,
             GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        captionBox(painter, cp.sysBox, -1);
        captionBox(painter, cp.minBox, ArrowDown);
        captionBox(painter, cp.maxBox, IsZoomed(h) ? ArrowLeft : ArrowUp);
        if (!IsRectEmpty(&cp.maxBox) && IsZoomed(h)) {
            RECT face{cp.maxBox.left, cp.maxBox.top, cp.maxBox.right, cp.maxBox.bottom - 1};
            painter.fill(face, COLOR_BTNFACE);
            painter.edge(face, false, 1);
            // A zoomed window shows an up and a down arrow on a fresh face. The halves overlap by
            // two rows: for a face from 0 to 19, up covers 0 to 9 and down starts at 8.
            RECT up{face.left, face.top, face.right, (face.top + face.bottom) / 2 + 1};
            RECT down{face.left, (face.top + face.bottom) / 2 - 1, face.right, face.bottom};
            painter.arrow(up, ArrowUp, COLOR_BTNTEXT);
            painter.arrow(down, ArrowDown, COLOR_BTNTEXT);
        }
    }
    RECT bar = menuBarRect(w);
    if (!IsRectEmpty(&bar)) {
        OffsetRect(&bar, -topOrigin.x, -topOrigin.y);
        fill(t, bar, GetSysColor(COLOR_MENU));
        fill(t, RECT{bar.left, bar.bottom - 1, bar.right, bar.bottom}, 0x000000);
        std::vector<MenuEntry> items = menuEntries(GetMenu(h));
        std::vector<RECT> titles = menuBarItemRects(w);
        int lit = menuBarHighlight(h);
        // Entries and rectangles come from separate calls, so the loop stops at the shorter list.
        for (size_t i = 0; i < items.size() && i < titles.size(); ++i) {
            RECT r = titles[i];
            OffsetRect(&r, -topOrigin.x, -topOrigin.y);
            bool on = static_cast<int>(i) == lit;
            if (on) fill(t, r, GetSysColor(COLOR_HIGHLIGHT));
            // Grey wins over the highlight colour, so a disabled item keeps its grey text even on
            // the highlighted background.
            int colour = (items[i].flags & MF_GRAYED) ? COLOR_GRAYTEXT : on ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT;
            text(t, r.left + 8, r.top + 2, stripAmp(items[i].text), GetSysColor(colour));
        }
    }
    bool enabled = !(w->style & WS_DISABLED);
    for (int which : {SB_VERT, SB_HORZ}) {
        RECT sb = windowScrollBarRect(w, which);
        if (IsRectEmpty(&sb)) continue;
        paintScrollBar(painter, BarLayout{sb, which == SB_VERT}, w->bars[which], enabled);
    }
    RECT v = windowScrollBarRect(w, SB_VERT), hz = windowScrollBarRect(w, SB_HORZ);
    // The corner where both bars meet belongs to neither: it takes its columns from the vertical
    // bar and its rows from the horizontal one.
    if (!IsRectEmpty(&v) && !IsRectEmpty(&hz)) painter.fill(RECT{v.left, hz.top, v.right, hz.bottom}, COLOR_BTNFACE);
    std::vector<HWND> kids = w->children;
    // Siblings are drawn from the last to the first, so the first child in the list ends up on
    // top.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) nonClient(top, *it, topOrigin);
}

bool compose(HWND hwnd, Canvas* out) {
    HWND top = topLevelOf(hwnd);
    Window* w = win(top);
    if (!w) return false;
    if (!w->surface) w->surface = std::make_unique<Surface>();
    w->surface->ensure(w->rect.right - w->rect.left, w->rect.bottom - w->rect.top);
    // The surface is copied, so the frames drawn next do not reach the window's own pixels.
    out->s = *w->surface;
    Target t = out->t();
    if (t.ok) nonClient(t, top, windowOriginOnScreen(w));
    return true;
}

}  // namespace

bool ComposeScreenshot(HWND hwnd, int* width, int* height, std::vector<uint32_t>* pixels) {
    Canvas c;
    if (!compose(hwnd, &c)) return false;
    if (width) *width = c.s.w;
    if (height) *height = c.s.h;
    // The swap empties the canvas without copying the pixels, so the width and height are read
    // from it beforehand.
    if (pixels) pixels->swap(c.s.px);
    return true;
}

// The coordinates count from the corner of the top-level window, even if hwnd is a child.
// 0xFFFFFFFF stands for a failed or outside read. The whole picture is composed again on each
// call.
uint32_t ScreenshotPixel(HWND hwnd, int x, int y) {
    Canvas c;
    if (!compose(hwnd, &c) || x < 0 || y < 0 || x >= c.s.w || y >= c.s.h) return 0xFFFFFFFF;
    return c.s.px[static_cast<size_t>(y * c.s.w + x)];
}

// pixels must hold at least width * height values, row by row; that is not checked here. Without
// PNG support the result is false.
bool writePng(const char* path, int width, int height, const std::vector<uint32_t>& pixels) {
    if (!path || width <= 0 || height <= 0) return false;
#ifdef W16_HAVE_PNG
    std::vector<png_byte> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    for (size_t i = 0; i < rgb.size() / 3; ++i) {
        uint32_t p = pixels[i];
        rgb[i * 3] = GetRValue(p);
        rgb[i * 3 + 1] = GetGValue(p);
        rgb[i * 3 + 2] = GetBValue(p);
    }
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(width);
    img.height = static_cast<png_uint_32>(height);
    img.format = PNG_FORMAT_RGB;
    // A row stride of 0 lets libpng work it out from the width and format, which fits the tightly
    // packed rows built above.
    bool ok = png_image_write_to_file(&img, path, 0, rgb.data(), 0, nullptr) != 0;
    png_image_free(&img);
    return ok;
#else
    (void)pixels;
    return false;
#endif
}

bool WriteScreenshot(HWND hwnd, const char* path) {
    Canvas c;
    if (!compose(hwnd, &c)) return false;
    return writePng(path, c.s.w, c.s.h, c.s.px);
}

}  // namespace w16
