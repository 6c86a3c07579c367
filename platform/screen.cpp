// Screenshots: a copy of a top-level window's surface with the frames,
// captions, menu bars and scroll bars of the window and its visible
// descendants drawn over it, written as a PNG file.
#include <cstdio>
#include <cstring>

#include "gdiintern.h"
#include "raster.h"
#include "w16hooks.h"
#include "wintern.h"

#ifdef W16_HAVE_PNG
#include <png.h>
#endif

namespace w16 {

namespace {

struct Canvas {
    Surface s;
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
    style.cell = 8;
    style.colour = c;
    style.opaque = false;
    rasterText(t, x, y, s, style);
}

std::string stripAmp(const std::string& s) {
    std::string o;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\t') break;
        if (s[i] == '&' && i + 1 < s.size()) ++i;
        o += s[i];
    }
    return o;
}

void nonClient(Target& t, HWND h, POINT topOrigin) {
    Window* w = win(h);
    if (!w || !(w->style & WS_VISIBLE)) return;
    RECT r;
    GetWindowRect(h, &r);
    OffsetRect(&r, -topOrigin.x, -topOrigin.y);
    Insets in = insetsOf(w);
    int b = in.left;
    if (w->style & WS_MINIMIZE) {
        frame(t, r, 0x000000);
    } else if (b > 0) {
        if (b > 1)
            for (int i = 0; i < b; ++i) frame(t, RECT{r.left + i, r.top + i, r.right - i, r.bottom - i}, 0xC0C0C0);
        frame(t, r, 0x000000);
    }
    int y = r.top + b;
    if ((w->style & WS_CAPTION) == WS_CAPTION && !(w->style & WS_MINIMIZE)) {
        bool active = activeWindow() == h || activeWindow() == topLevelOf(h);
        RECT cap{r.left + b, y, r.right - b, y + kCaption};
        fill(t, cap, active ? 0x800000 : 0xFFFFFF);
        fill(t, RECT{cap.left, cap.bottom - 1, cap.right, cap.bottom}, 0x000000);
        int tw = static_cast<int>(w->text.size()) * 8;
        text(t, cap.left + std::max(2, (cap.right - cap.left - tw) / 2), cap.top + 2, w->text,
             active ? 0xFFFFFF : 0x000000);
        y += kCaption;
    }
    if (!isChildStyle(w) && GetMenu(h) && !(w->style & WS_MINIMIZE)) {
        RECT bar{r.left + b, y, r.right - b, y + kMenuBar};
        fill(t, bar, 0xFFFFFF);
        fill(t, RECT{bar.left, bar.bottom - 1, bar.right, bar.bottom}, 0x000000);
        HMENU m = GetMenu(h);
        int x = bar.left + 8;
        for (int i = 0; i < GetMenuItemCount(m); ++i) {
            char label[128];
            GetMenuString(m, static_cast<UINT>(i), label, sizeof label, MF_BYPOSITION);
            std::string s = stripAmp(label);
            UINT st = GetMenuState(m, static_cast<UINT>(i), MF_BYPOSITION);
            text(t, x, bar.top + 2, s, (st & MF_GRAYED) ? 0x808080 : 0x000000);
            x += static_cast<int>(s.size()) * 8 + 16;
        }
    }
    POINT c = clientOriginOnScreen(w);
    c.x -= topOrigin.x;
    c.y -= topOrigin.y;
    int cw = clientWidth(w), ch = clientHeight(w);
    if (w->style & WS_VSCROLL) {
        RECT sb{c.x + cw, c.y, c.x + cw + kScrollBar, c.y + ch};
        fill(t, sb, 0xC0C0C0);
        frame(t, sb, 0x000000);
        frame(t, RECT{sb.left, sb.top, sb.right, sb.top + kScrollBar}, 0x000000);
        frame(t, RECT{sb.left, sb.bottom - kScrollBar, sb.right, sb.bottom}, 0x000000);
    }
    if (w->style & WS_HSCROLL) {
        RECT sb{c.x, c.y + ch, c.x + cw, c.y + ch + kScrollBar};
        fill(t, sb, 0xC0C0C0);
        frame(t, sb, 0x000000);
        frame(t, RECT{sb.left, sb.top, sb.left + kScrollBar, sb.bottom}, 0x000000);
        frame(t, RECT{sb.right - kScrollBar, sb.top, sb.right, sb.bottom}, 0x000000);
    }
    std::vector<HWND> kids = w->children;
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) nonClient(t, *it, topOrigin);
}

bool compose(HWND hwnd, Canvas* out) {
    HWND top = topLevelOf(hwnd);
    Window* w = win(top);
    if (!w) return false;
    if (!w->surface) w->surface = std::make_unique<Surface>();
    w->surface->ensure(w->rect.right - w->rect.left, w->rect.bottom - w->rect.top);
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
    if (pixels) pixels->swap(c.s.px);
    return true;
}

uint32_t ScreenshotPixel(HWND hwnd, int x, int y) {
    Canvas c;
    if (!compose(hwnd, &c) || x < 0 || y < 0 || x >= c.s.w || y >= c.s.h) return 0xFFFFFFFF;
    return c.s.px[static_cast<size_t>(y * c.s.w + x)];
}

bool WriteScreenshot(HWND hwnd, const char* path) {
    Canvas c;
    if (!compose(hwnd, &c) || c.s.w == 0 || c.s.h == 0 || !path) return false;
#ifdef W16_HAVE_PNG
    std::vector<png_byte> rgb(static_cast<size_t>(c.s.w) * static_cast<size_t>(c.s.h) * 3);
    for (size_t i = 0; i < c.s.px.size(); ++i) {
        uint32_t p = c.s.px[i];
        rgb[i * 3] = GetRValue(p);
        rgb[i * 3 + 1] = GetGValue(p);
        rgb[i * 3 + 2] = GetBValue(p);
    }
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(c.s.w);
    img.height = static_cast<png_uint_32>(c.s.h);
    img.format = PNG_FORMAT_RGB;
    bool ok = png_image_write_to_file(&img, path, 0, rgb.data(), 0, nullptr) != 0;
    png_image_free(&img);
    return ok;
#else
    return false;
#endif
}

}  // namespace w16
