// GDI: device-context state, mapping modes, the display list in device
// coordinates, the text-metrics model, object selection and deletion,
// clipping, raster operations and screenshots.
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "w16test.h"

namespace {

class Gdi : public W16Test {};

const w16::DrawOp& lastOp(HWND h) {
    const w16::DisplayList* l = w16::GetDisplayList(h);
    EXPECT_TRUE(l && !l->ops.empty());
    return l->ops.back();
}

TEST_F(Gdi, AnisotropicMappingScalesToDeviceCoordinates) {
    HWND h = top("Map");
    HDC dc = GetDC(h);
    SetMapMode(dc, MM_ANISOTROPIC);
    SetViewportExtEx(dc, 1000, 1000, nullptr);
    SetWindowExtEx(dc, 264, 500, nullptr);
    MoveToEx(dc, 10, 10, nullptr);
    LineTo(dc, 132, 250);
    const w16::DrawOp& op = lastOp(h);
    EXPECT_EQ(op.name, "LineTo");
    EXPECT_EQ(op.args, (std::vector<int>{38, 20, 500, 500}));
    POINT p{500, 500};
    DPtoLP(dc, &p, 1);
    EXPECT_EQ(p.x, 132);
    EXPECT_EQ(p.y, 250);
    // Extents only apply in the scalable modes.
    SetMapMode(dc, MM_TEXT);
    SetWindowExtEx(dc, 5, 5, nullptr);
    POINT q{7, 7};
    LPtoDP(dc, &q, 1);
    EXPECT_EQ(q.x, 7);
    ReleaseDC(h, dc);
}

TEST_F(Gdi, PrivateDCKeepsItsStateOtherDCsStartFresh) {
    HWND own = top("Own", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100, "recown");
    HWND plain = top("Plain");
    HPEN red = CreatePen(PS_SOLID, 3, RGB(255, 0, 0));

    HDC a = GetDC(own);
    SelectObject(a, red);
    SetMapMode(a, MM_ANISOTROPIC);
    SetTextColor(a, RGB(0, 0, 255));
    ReleaseDC(own, a);
    HDC b = GetDC(own);
    EXPECT_EQ(a, b);
    EXPECT_EQ(SelectObject(b, GetStockObject(BLACK_PEN)), red);
    EXPECT_EQ(GetMapMode(b), MM_ANISOTROPIC);
    EXPECT_EQ(GetTextColor(b), RGB(0, 0, 255));
    PAINTSTRUCT ps;
    InvalidateRect(own, nullptr, FALSE);
    EXPECT_EQ(BeginPaint(own, &ps), b);  // painting uses the same private DC
    EndPaint(own, &ps);

    HDC c = GetDC(plain);
    SelectObject(c, red);
    SetBkMode(c, TRANSPARENT);
    ReleaseDC(plain, c);
    HDC d = GetDC(plain);
    EXPECT_EQ(SelectObject(d, red), GetStockObject(BLACK_PEN));
    EXPECT_EQ(GetBkMode(d), OPAQUE);
    EXPECT_EQ(GetTextColor(d), RGB(0, 0, 0));
    EXPECT_EQ(GetBkColor(d), RGB(255, 255, 255));
    EXPECT_EQ(GetMapMode(d), MM_TEXT);
    TEXTMETRIC tm;
    GetTextMetrics(d, &tm);  // the system font
    EXPECT_EQ(tm.tmHeight, 16);
    EXPECT_EQ(tm.tmAveCharWidth, 8);
    ReleaseDC(plain, d);
}

TEST_F(Gdi, PolygonIsRecordedInDeviceCoordinates) {
    HWND h = top("Poly");
    HDC dc = GetDC(h);
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, 1, 1, nullptr);
    SetViewportExtEx(dc, 2, 3, nullptr);
    SelectObject(dc, CreateHatchBrush(HS_CROSS, RGB(0, 128, 0)));
    SetPolyFillMode(dc, WINDING);
    POINT pts[] = {{10, 10}, {50, 10}, {30, 40}};
    Polygon(dc, pts, 3);
    const w16::DrawOp& op = lastOp(h);
    EXPECT_EQ(op.name, "Polygon");
    EXPECT_EQ(op.args, (std::vector<int>{20, 30, 100, 30, 60, 120}));
    EXPECT_EQ(w16::formatOp(op),
              "Polygon (20,30) (100,30) (60,120) pen=solid/1/#000000 brush=hatch4/#008000 winding");
    ReleaseDC(h, dc);
}

TEST_F(Gdi, TextMetricsAndExtentsFollowTheModel) {
    HDC dc = GetDC(0);
    struct Case {
        int height;
        int ave, descent;
    } cases[] = {{16, 8, 4}, {-13, 7, 3}, {25, 13, 6}};
    for (const Case& c : cases) {
        HFONT f = CreateFont(c.height, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, PROOF_QUALITY, FF_SWISS, "Arial");
        HGDIOBJ old = SelectObject(dc, f);
        TEXTMETRIC tm;
        GetTextMetrics(dc, &tm);
        int h = c.height < 0 ? -c.height : c.height;
        EXPECT_EQ(tm.tmHeight, h);
        EXPECT_EQ(tm.tmAveCharWidth, c.ave);
        EXPECT_EQ(tm.tmDescent, c.descent);
        EXPECT_EQ(tm.tmExternalLeading, 0);
        SIZE s;
        GetTextExtentPoint(dc, "Hello", 5, &s);
        EXPECT_EQ(s.cx, 5 * c.ave);
        EXPECT_EQ(s.cy, h);
        SelectObject(dc, old);
        DeleteObject(f);
    }
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 640);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 480);
    EXPECT_EQ(GetDeviceCaps(dc, HORZSIZE), 169);
    EXPECT_EQ(GetDeviceCaps(dc, VERTSIZE), 127);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(dc, NUMCOLORS), 16);
    EXPECT_EQ(GetDeviceCaps(dc, PLANES), 1);
    ReleaseDC(0, dc);
}

TEST_F(Gdi, DeletingASelectedObjectDetachesItFirst) {
    HWND h = top("Del");
    HDC dc = GetDC(h);
    HBRUSH b = CreateSolidBrush(RGB(1, 2, 3));
    SelectObject(dc, b);
    EXPECT_TRUE(DeleteObject(b));
    EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_BRUSH)), GetStockObject(WHITE_BRUSH));
    EXPECT_FALSE(DeleteObject(b));
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN)));  // stock objects stay
    EXPECT_EQ(GetObject(GetStockObject(BLACK_PEN), 0, nullptr), 0);
    LOGPEN lp;
    EXPECT_EQ(GetObject(GetStockObject(BLACK_PEN), sizeof lp, &lp), static_cast<int>(sizeof lp));
    ReleaseDC(h, dc);

    // A bitmap is selected into one memory DC at a time.
    HDC m1 = CreateCompatibleDC(0), m2 = CreateCompatibleDC(0);
    HBITMAP bm = CreateBitmap(20, 10, 1, 1, nullptr);
    EXPECT_NE(SelectObject(m1, bm), 0);
    EXPECT_EQ(SelectObject(m2, bm), 0);
    BITMAP info;
    GetObject(bm, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, 20);
    EXPECT_EQ(info.bmHeight, 10);
    EXPECT_EQ(info.bmPlanes, 1);
    DeleteDC(m1);
    EXPECT_NE(SelectObject(m2, bm), 0);
    DeleteDC(m2);
}

TEST_F(Gdi, ClipRectanglesIntersectAndPixelsHonourThem) {
    HWND h = top("Clip", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HDC dc = GetDC(h);
    RECT all{0, 0, 100, 100};
    FillRect(dc, &all, GetStockObject(WHITE_BRUSH));
    IntersectClipRect(dc, 10, 10, 60, 60);
    IntersectClipRect(dc, 40, 40, 90, 90);
    RECT box;
    GetClipBox(dc, &box);
    EXPECT_EQ(box.left, 40);
    EXPECT_EQ(box.right, 60);
    FillRect(dc, &all, GetStockObject(BLACK_BRUSH));
    EXPECT_EQ(GetPixel(dc, 50, 50), RGB(0, 0, 0));
    SelectClipRgn(dc, 0);
    EXPECT_EQ(GetPixel(dc, 20, 20), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 70, 70), RGB(255, 255, 255));
    // XOR drawing twice restores what was there.
    SetROP2(dc, R2_XORPEN);
    SelectObject(dc, CreatePen(PS_SOLID, 1, RGB(255, 255, 255)));
    MoveToEx(dc, 0, 5, nullptr);
    LineTo(dc, 100, 5);
    EXPECT_EQ(GetPixel(dc, 30, 5), RGB(0, 0, 0));
    MoveToEx(dc, 0, 5, nullptr);
    LineTo(dc, 100, 5);
    EXPECT_EQ(GetPixel(dc, 30, 5), RGB(255, 255, 255));
    ReleaseDC(h, dc);
}

// A child window's pixels lie at an offset in its top-level window's
// surface; a fill whose sides reach the ends of the integer range still
// covers the whole child.
TEST_F(Gdi, AFillReachingTheEndsOfTheIntegerRangeCoversAChildWindow) {
    HWND h = top("Offset", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND c = child(h, 1, 10, 20, 50, 40);
    HDC dc = GetDC(c);
    RECT all{0, 0, 50, 40};
    FillRect(dc, &all, GetStockObject(WHITE_BRUSH));
    RECT huge{-2147483647 - 1, -2147483647 - 1, 2147483647, 2147483647};
    FillRect(dc, &huge, GetStockObject(BLACK_BRUSH));
    for (POINT p : {POINT{0, 0}, POINT{49, 39}, POINT{25, 20}})
        EXPECT_EQ(GetPixel(dc, p.x, p.y), RGB(0, 0, 0)) << p.x << "," << p.y;
    ReleaseDC(c, dc);
}

TEST_F(Gdi, HiddenEntriesLeaveTheDisplayList) {
    HWND h = top("List");
    HDC dc = GetDC(h);
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, 5, 5);
    RECT part{0, 0, 10, 10}, all;
    GetClientRect(h, &all);
    FillRect(dc, &part, GetStockObject(GRAY_BRUSH));
    EXPECT_EQ(w16::GetDisplayList(h)->ops.size(), 2u);
    FillRect(dc, &all, GetStockObject(WHITE_BRUSH));
    const w16::DisplayList* l = w16::GetDisplayList(h);
    ASSERT_EQ(l->ops.size(), 1u);
    EXPECT_EQ(l->dropped, 2u);
    // A line of text rewritten in place, longer, hides the earlier text; a
    // transparent text hides nothing.
    TextOut(dc, 8, 0, "NELKO> ", 7);
    TextOut(dc, 8, 16, "next", 4);
    TextOut(dc, 8, 0, "NELKO> (facts)", 14);
    SetBkMode(dc, TRANSPARENT);
    TextOut(dc, 8, 16, "next line", 9);
    ASSERT_EQ(l->ops.size(), 4u);
    EXPECT_EQ(l->ops[1].text, "next");
    EXPECT_EQ(l->ops[2].text, "NELKO> (facts)");
    EXPECT_EQ(l->dropped, 3u);
    ReleaseDC(h, dc);
}

// A white 100 x 100 memory bitmap selected into its own DC, with the black
// brush selected; both are deleted at the end of the test.
struct WhiteMemoryBitmap {
    HDC mem = CreateCompatibleDC(0);
    HBITMAP bm = CreateCompatibleBitmap(mem, 100, 100);
    RECT all{0, 0, 100, 100};
    WhiteMemoryBitmap()
    {
        SelectObject(mem, bm);
        FillRect(mem, &all, GetStockObject(WHITE_BRUSH));
        SelectObject(mem, GetStockObject(BLACK_BRUSH));
    }
    ~WhiteMemoryBitmap()
    {
        DeleteDC(mem);
        DeleteObject(bm);
    }
    WhiteMemoryBitmap(const WhiteMemoryBitmap &) = delete;
    WhiteMemoryBitmap &operator=(const WhiteMemoryBitmap &) = delete;
};

TEST_F(Gdi, ShapesFillTheirInsidesInAMemoryBitmap) {
    WhiteMemoryBitmap bitmap;
    HDC mem = bitmap.mem;
    struct Shape {
        const char* name;
        std::function<void()> draw;
        POINT in, out;
    } shapes[] = {
        {"Ellipse", [&] { Ellipse(mem, 10, 10, 50, 30); }, {30, 20}, {11, 11}},
        {"RoundRect", [&] { RoundRect(mem, 60, 10, 90, 40, 20, 20); }, {75, 25}, {60, 10}},
        {"Pie", [&] { Pie(mem, 10, 50, 50, 90, 50, 70, 30, 50); }, {35, 65}, {25, 80}},
        {"Rectangle", [&] { Rectangle(mem, 60, 50, 70, 60); }, {65, 55}, {70, 60}},
    };
    for (const Shape& sh : shapes) {
        sh.draw();
        EXPECT_EQ(GetPixel(mem, sh.in.x, sh.in.y), RGB(0, 0, 0)) << sh.name;
        EXPECT_EQ(GetPixel(mem, sh.out.x, sh.out.y), RGB(255, 255, 255)) << sh.name;
    }
    // A flood fill stops at the border colour.
    SelectObject(mem, GetStockObject(WHITE_BRUSH));
    Rectangle(mem, 75, 70, 95, 95);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    SelectObject(mem, red);
    ExtFloodFill(mem, 85, 80, RGB(0, 0, 0), FLOODFILLBORDER);
    EXPECT_EQ(GetPixel(mem, 85, 80), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(mem, 75, 70), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(mem, 97, 97), RGB(255, 255, 255));
    // Copying the bitmap onto a window.
    HWND h = top("Blit", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HDC dc = GetDC(h);
    BitBlt(dc, 0, 0, 100, 100, mem, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(dc, 85, 80), RGB(255, 0, 0));
    BitBlt(dc, 0, 0, 100, 100, mem, 0, 0, DSTINVERT);
    EXPECT_EQ(GetPixel(dc, 85, 80), RGB(0, 255, 255));
    // A rectangle reaching far outside the window copies the part it shows,
    // at the cost of that part.
    BitBlt(dc, -1000000, -1000000, 1000100, 1000100, mem, -1000000, -1000000, SRCCOPY);
    EXPECT_EQ(GetPixel(dc, 85, 80), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 97, 97), RGB(255, 255, 255));
    ReleaseDC(h, dc);
    DeleteObject(red);
}

// A circle of radius 6 * 10^8 whose top crosses the bitmap: its visible
// edge is drawn from an outline of bounded size that still follows the
// curve within a pixel.
TEST_F(Gdi, AHugeEllipseDrawsTheEdgeItShows) {
    WhiteMemoryBitmap bitmap;
    HDC mem = bitmap.mem;
    const RECT &all = bitmap.all;
    const int r = 600000000;
    Ellipse(mem, 50 - r, 50, 50 + r + 1, 50 + 2 * r + 1);
    for (int x : {0, 50, 99}) {
        EXPECT_EQ(GetPixel(mem, x, 49), RGB(255, 255, 255)) << x;
        EXPECT_EQ(GetPixel(mem, x, 50), RGB(0, 0, 0)) << x;
        EXPECT_EQ(GetPixel(mem, x, 55), RGB(0, 0, 0)) << x;
    }
    FillRect(mem, &all, GetStockObject(WHITE_BRUSH));
    Arc(mem, 50 - r, 50, 50 + r + 1, 50 + 2 * r + 1, 50 + r, 50 + r, 50 - r, 50 + r);  // the upper half
    for (int x : {0, 50, 99}) {
        EXPECT_EQ(GetPixel(mem, x, 50), RGB(0, 0, 0)) << x;
        EXPECT_EQ(GetPixel(mem, x, 51), RGB(255, 255, 255)) << x;
    }
}

// A triangle whose far corners lie 10^9 pixels outside the bitmap fills
// the part it covers, row by row at the cost of the visible span.
TEST_F(Gdi, APolygonReachingFarOutsideFillsThePartItShows) {
    WhiteMemoryBitmap bitmap;
    HDC mem = bitmap.mem;
    SelectObject(mem, GetStockObject(NULL_PEN));
    const int far = 1000000000;
    POINT pts[] = {{-far, 20}, {far, 20}, {50, 80}};
    for (int mode : {ALTERNATE, WINDING}) {
        SetPolyFillMode(mem, mode);
        Polygon(mem, pts, 3);
        for (int x : {0, 50, 99}) {
            EXPECT_EQ(GetPixel(mem, x, 19), RGB(255, 255, 255)) << mode << " " << x;
            EXPECT_EQ(GetPixel(mem, x, 20), RGB(0, 0, 0)) << mode << " " << x;
        }
        EXPECT_EQ(GetPixel(mem, 0, 79), RGB(0, 0, 0)) << mode;
        EXPECT_EQ(GetPixel(mem, 0, 80), RGB(255, 255, 255)) << mode;
        FillRect(mem, &bitmap.all, GetStockObject(WHITE_BRUSH));
    }
}

// Lines from 10^9 pixels away draw the part they show, at the cost of that
// part: the pen and its dashes are where a line walked from its far end
// would put them.
TEST_F(Gdi, LinesFromFarAwayDrawThePartTheyShow) {
    WhiteMemoryBitmap bitmap;
    HDC mem = bitmap.mem;
    const int far = 1000000000;
    auto row = [&](int y) {
        std::string s;
        for (int x = 0; x < 100; ++x) s += GetPixel(mem, x, y) == RGB(0, 0, 0) ? '#' : '.';
        return s;
    };
    auto line = [&](int x1, int y1, int x2, int y2) {
        MoveToEx(mem, x1, y1, nullptr);
        LineTo(mem, x2, y2);
    };
    line(-far, 5, far, 5);
    EXPECT_EQ(row(5), std::string(100, '#'));
    EXPECT_EQ(row(4) + row(6), std::string(200, '.'));
    // 10^9 steps before x = 0 put the dash pattern 280 steps in, as a line
    // starting at x = -280 does.
    HPEN dash = CreatePen(PS_DASH, 1, RGB(0, 0, 0));
    SelectObject(mem, dash);
    line(-far, 10, far, 10);
    line(-280, 11, 200, 11);
    EXPECT_EQ(row(10), row(11));
    EXPECT_NE(row(10), std::string(100, '#'));
    // A slope of 1/2 from far away meets the surface where the same slope
    // from near does.
    SelectObject(mem, GetStockObject(BLACK_PEN));
    auto rows = [&] {
        std::string s;
        for (int y = 0; y < 100; ++y) s += row(y) + "\n";
        return s;
    };
    FillRect(mem, &bitmap.all, GetStockObject(WHITE_BRUSH));
    line(-far, -far / 2, far, far / 2);
    std::string fromFar = rows();
    FillRect(mem, &bitmap.all, GetStockObject(WHITE_BRUSH));
    line(-200, -100, 200, 100);
    EXPECT_EQ(fromFar, rows());
    EXPECT_EQ(row(25).find('#'), 49u);
    // A wide pen, and an outline of 3000 such points.
    HPEN wide = CreatePen(PS_SOLID, 5, RGB(0, 0, 0));
    SelectObject(mem, wide);
    FillRect(mem, &bitmap.all, GetStockObject(WHITE_BRUSH));
    line(far, 95, -far, 95);
    EXPECT_EQ(row(93) + row(97), std::string(200, '#'));
    EXPECT_EQ(row(98), std::string(100, '.'));
    FillRect(mem, &bitmap.all, GetStockObject(WHITE_BRUSH));
    std::vector<POINT> zigzag;
    for (int i = 0; i < 3000; ++i) zigzag.push_back(POINT{i % 2 ? far : -far, 20 + i % 2});
    Polyline(mem, zigzag.data(), static_cast<int>(zigzag.size()));
    EXPECT_EQ(row(20) + row(21), std::string(200, '#'));
    SelectObject(mem, GetStockObject(BLACK_PEN));
    DeleteObject(dash);
    DeleteObject(wide);
}

// Shapes whose boxes are wider than the integer range still draw the top
// edge where it crosses the bitmap.
TEST_F(Gdi, ShapesWiderThanTheIntegerRangeDrawTheEdgeTheyShow) {
    WhiteMemoryBitmap bitmap;
    HDC mem = bitmap.mem;
    SelectObject(mem, GetStockObject(NULL_BRUSH));
    const int far = 2000000000;
    for (const char* shape : {"Ellipse", "RoundRect"}) {
        if (std::string(shape) == "Ellipse") Ellipse(mem, -far, 50, far, far);
        else RoundRect(mem, -far, 50, far, far, 20, 20);
        for (int x : {0, 50, 99}) {
            EXPECT_EQ(GetPixel(mem, x, 49), RGB(255, 255, 255)) << shape << " " << x;
            EXPECT_EQ(GetPixel(mem, x, 50), RGB(0, 0, 0)) << shape << " " << x;
            EXPECT_EQ(GetPixel(mem, x, 51), RGB(255, 255, 255)) << shape << " " << x;
        }
        FillRect(mem, &bitmap.all, GetStockObject(WHITE_BRUSH));
    }
}

// Points mapped past the range of an int are held at its ends, in both
// directions, instead of wrapping round to the other side.
TEST_F(Gdi, MappedPointsPastTheIntegerRangeAreHeldAtItsEnds) {
    HDC dc = CreateCompatibleDC(0);
    struct Case {
        int winOrg, vpOrg, winExt, vpExt;
        int in;
        int device;
    } cases[] = {
        {-10, 0, 1, 1, INT_MAX, INT_MAX},          // the point less the window origin
        {0, 100, 1, 1, INT_MAX, INT_MAX},          // the viewport origin added
        {0, -100, 1, 1, INT_MIN, INT_MIN},
        {0, 0, 1, 1000, 10000000, INT_MAX},        // scaled past the range
        {0, 0, 1, -1000, 10000000, INT_MIN},
        {0, 0, 1, 1000, 1000000, 1000000000},      // in range: exact
        {7, 3, 2, 5, 11, 13},
    };
    for (const Case& c : cases) {
        SetMapMode(dc, MM_ANISOTROPIC);
        SetWindowExtEx(dc, c.winExt, c.winExt, nullptr);
        SetViewportExtEx(dc, c.vpExt, c.vpExt, nullptr);
        SetWindowOrgEx(dc, c.winOrg, c.winOrg, nullptr);
        SetViewportOrgEx(dc, c.vpOrg, c.vpOrg, nullptr);
        POINT p{c.in, c.in};
        LPtoDP(dc, &p, 1);
        EXPECT_EQ(p.x, c.device) << c.in << " scaled by " << c.vpExt;
        EXPECT_EQ(p.y, c.device) << c.in << " scaled by " << c.vpExt;
        POINT back{INT_MAX, INT_MIN};
        DPtoLP(dc, &back, 1);  // the reverse mapping keeps the order of the ends too
        EXPECT_EQ(back.x > back.y, c.vpExt > 0) << back.x << " " << back.y;
    }
    DeleteDC(dc);
}

// A blit or a text whose far side lies past the range of an int covers
// everything from its near side on.
TEST_F(Gdi, BlitsAndTextReachingPastTheIntegerRangeCoverTheirNearSide) {
    WhiteMemoryBitmap bitmap;
    HDC mem = bitmap.mem;
    PatBlt(mem, 50, 0, INT_MAX, 100, BLACKNESS);
    BitBlt(mem, 0, 60, 100, INT_MAX, 0, 0, 0, BLACKNESS);
    for (POINT p : {POINT{49, 10}, POINT{10, 59}})
        EXPECT_EQ(GetPixel(mem, p.x, p.y), RGB(255, 255, 255)) << p.x << "," << p.y;
    for (POINT p : {POINT{50, 0}, POINT{99, 10}, POINT{0, 60}, POINT{49, 99}})
        EXPECT_EQ(GetPixel(mem, p.x, p.y), RGB(0, 0, 0)) << p.x << "," << p.y;

    // Opaque text in the largest font hides what was drawn before it.
    HWND h = top("Cover", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND c = child(h, 1, 10, 20, 50, 40);
    HDC dc = GetDC(c);
    TextOut(dc, 0, 0, "small", 5);
    HFONT font = CreateFont(INT_MAX, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, PROOF_QUALITY, FF_SWISS, "Arial");
    HGDIOBJ old = SelectObject(dc, font);
    TextOut(dc, 0, 0, "WW", 2);
    for (const w16::DrawOp& op : w16::GetDisplayList(c)->ops) EXPECT_NE(op.text, "small");
    const w16::DrawOp& big = lastOp(c);
    EXPECT_EQ(std::vector<int>(big.cover, big.cover + 4), (std::vector<int>{0, 0, INT_MAX, INT_MAX}));
    SelectObject(dc, old);
    DeleteObject(font);

    // Text centred or put against the right end of a box at the end of the
    // range, and an icon and a pixel there.
    RECT box{INT_MAX - 100, 0, INT_MAX, 20};
    SIZE ext{};
    GetTextExtentPoint(dc, "ab", 2, &ext);
    DrawText(dc, "ab", 2, &box, DT_CENTER | DT_SINGLELINE);
    EXPECT_EQ(lastOp(c).args[0], INT_MAX - 50 - ext.cx / 2);
    DrawText(dc, "ab", 2, &box, DT_RIGHT | DT_SINGLELINE);
    EXPECT_EQ(lastOp(c).args[0], INT_MAX - ext.cx);
    EXPECT_TRUE(DrawIcon(dc, INT_MAX - 10, INT_MAX - 10, LoadIcon(0, IDI_APPLICATION)));
    EXPECT_EQ(GetPixel(dc, INT_MAX, 0), 0xFFFFFFFFu);
    ReleaseDC(c, dc);
}

// Text whose row starts at the end of the range: its opaque box and its
// underline and strike-out end there too, and nothing shows.
TEST_F(Gdi, TextAtTheEndOfTheRangeDrawsNothingPastIt) {
    WhiteMemoryBitmap bitmap;
    HDC mem = bitmap.mem;
    HFONT font = CreateFont(16, 0, 0, 0, FW_NORMAL, 0, TRUE, TRUE, 0, 0, 0, PROOF_QUALITY, FF_SWISS, "Arial");
    HGDIOBJ old = SelectObject(mem, font);
    SetBkMode(mem, OPAQUE);
    SetBkColor(mem, RGB(0, 0, 0));
    for (int y : {INT_MAX, INT_MAX - 8}) TextOut(mem, 0, y, "text", 4);
    for (POINT p : {POINT{0, 0}, POINT{10, 99}, POINT{99, 99}})
        EXPECT_EQ(GetPixel(mem, p.x, p.y), RGB(255, 255, 255)) << p.x << "," << p.y;
    SelectObject(mem, old);
    DeleteObject(font);
}

// A bitmap that RestoreDC gives back to a memory DC is selected there again,
// and the one it gives up is free for other DCs.
TEST_F(Gdi, RestoringADCMovesItsBitmapSelection) {
    HDC m1 = CreateCompatibleDC(0), m2 = CreateCompatibleDC(0);
    HBITMAP a = CreateBitmap(10, 10, 1, 1, nullptr), b = CreateBitmap(10, 10, 1, 1, nullptr);
    SelectObject(m1, a);
    int saved = SaveDC(m1);
    SelectObject(m1, b);
    ASSERT_TRUE(RestoreDC(m1, saved));
    EXPECT_EQ(SelectObject(m2, a), 0);  // a is m1's again
    HGDIOBJ first = SelectObject(m2, b);
    EXPECT_NE(first, 0);  // b was given up
    SelectObject(m2, first);

    // A bitmap that another DC took meanwhile stays there: m1 keeps b.
    saved = SaveDC(m1);
    SelectObject(m1, b);
    EXPECT_NE(SelectObject(m2, a), 0);
    ASSERT_TRUE(RestoreDC(m1, saved));
    HBITMAP c = CreateBitmap(1, 1, 1, 1, nullptr);
    EXPECT_EQ(SelectObject(m1, c), b);
    EXPECT_EQ(SelectObject(m1, a), 0);
    DeleteDC(m2);

    // Deleting the DC frees what it holds after a restore.
    saved = SaveDC(m1);
    SelectObject(m1, a);
    ASSERT_TRUE(RestoreDC(m1, saved));
    DeleteDC(m1);
    HDC m3 = CreateCompatibleDC(0);
    for (HBITMAP bm : {a, b, c}) {
        HGDIOBJ before = SelectObject(m3, bm);
        EXPECT_NE(before, 0);
        SelectObject(m3, before);
    }
    DeleteDC(m3);
    DeleteObject(c);
    DeleteObject(a);
    DeleteObject(b);
}

// Only the characters that reach the bitmap are drawn: a long text from
// far away leaves the same pixels as its last characters alone.
TEST_F(Gdi, TextRunningFarPastTheSurfaceDrawsThePartItShows) {
    WhiteMemoryBitmap whole, tail;
    HFONT font = CreateFont(1000, 0, 0, 0, FW_NORMAL, 0, TRUE, TRUE, 0, 0, 0, PROOF_QUALITY, FF_SWISS, "Arial");
    SelectObject(whole.mem, font);
    SelectObject(tail.mem, font);
    SIZE cell{};
    GetTextExtentPoint(whole.mem, "W", 1, &cell);
    ASSERT_EQ(cell.cx, 500);
    std::string text(100000, 'W');
    int count = static_cast<int>(text.size());
    TextOut(whole.mem, 60 - (count - 2) * cell.cx, -400, text.c_str(), count);
    TextOut(tail.mem, 60 - cell.cx, -400, "WWW", 3);
    TextOut(tail.mem, 0, 1000000, text.c_str(), count);  // far below: nothing
    int differ = 0, dark = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            differ += GetPixel(whole.mem, x, y) != GetPixel(tail.mem, x, y);
            dark += GetPixel(tail.mem, x, y) != RGB(255, 255, 255);
        }
    EXPECT_EQ(differ, 0);
    EXPECT_GT(dark, 0);
    DeleteObject(font);
}

// Fonts as large as an int holds are measured without overflowing.
TEST_F(Gdi, TheLargestFontsAreMeasuredWithoutOverflow) {
    HDC dc = CreateCompatibleDC(0);
    for (int height : {INT_MIN, INT_MIN + 1, INT_MAX}) {
        HFONT font = CreateFont(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, PROOF_QUALITY, FF_SWISS, "Arial");
        HGDIOBJ old = SelectObject(dc, font);
        TEXTMETRIC tm{};
        GetTextMetrics(dc, &tm);
        EXPECT_EQ(tm.tmHeight, INT_MAX) << height;
        EXPECT_EQ(tm.tmAveCharWidth, INT_MAX / 2 + 1) << height;
        SIZE extent{};
        GetTextExtentPoint(dc, "abc", 3, &extent);
        EXPECT_EQ(extent.cx, INT_MAX) << height;
        SelectObject(dc, old);
        DeleteObject(font);
    }
    DeleteDC(dc);
}

// A character taller than any surface is drawn at the largest size a
// surface can show instead of one computed past the range of an int.
TEST_F(Gdi, TextTallerThanAnySurfaceIsDrawnAtTheLargestSize) {
    WhiteMemoryBitmap bitmap;
    HFONT font = CreateFont(100000000, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, PROOF_QUALITY, FF_SWISS, "Arial");
    SelectObject(bitmap.mem, font);
    SetBkMode(bitmap.mem, TRANSPARENT);
    EXPECT_TRUE(TextOut(bitmap.mem, -20000000, -75000000, "W", 1));
    DeleteObject(font);
}

#ifdef W16_SCREENSHOTS
TEST_F(Gdi, ScreenshotShowsTheWindowWithALineARectangleAndText) {
    HWND h = top("Screenshot", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 320, 200);
    HMENU bar = CreateMenu();
    AppendMenu(bar, MF_STRING, 1, "&File");
    AppendMenu(bar, MF_STRING, 2, "&Help");
    SetMenu(h, bar);
    drain();  // the first paint erases with the class brush
    HDC dc = GetDC(h);
    HPEN pen = CreatePen(PS_SOLID, 2, RGB(200, 0, 0));
    SelectObject(dc, pen);
    MoveToEx(dc, 10, 10, nullptr);
    LineTo(dc, 290, 120);
    RECT r{30, 60, 130, 110};
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 200));
    FillRect(dc, &r, blue);
    HFONT f = CreateFont(20, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, PROOF_QUALITY, FF_SWISS, "Arial");
    SelectObject(dc, f);
    TextOut(dc, 150, 20, "Hello, Quorvel", 14);
    ReleaseDC(h, dc);

    // Written to the temporary folder, so a run never leaves it behind in the tree.
    const std::string path = (std::filesystem::temp_directory_path() / "platform-screenshot.png").string();
    ASSERT_TRUE(w16::WriteScreenshot(h, path.c_str()));
    {
        std::ifstream in(path, std::ios::binary);
        char sig[8];
        in.read(sig, 8);
        EXPECT_EQ(std::string(sig + 1, 3), "PNG");
    }
    std::filesystem::remove(path);
    // Client origin: frame 4 and caption 20 and menu bar 20 down, frame 4 across.
    int ox = 4, oy = 4 + 20 + 20;
    EXPECT_EQ(w16::ScreenshotPixel(h, ox + 80, oy + 85), 0xC80000u);  // 0xBBGGRR: blue 200
    EXPECT_EQ(w16::ScreenshotPixel(h, ox + 5, oy + 100), 0xFFFFFFu);  // the erased background
    EXPECT_EQ(w16::ScreenshotPixel(h, 0, 0), 0x000000u);              // the frame's outline
    int inked = 0;
    for (int x = 150; x < 150 + 14 * 10; ++x)
        for (int y = 20; y < 40; ++y)
            if (w16::ScreenshotPixel(h, ox + x, oy + y) != 0xFFFFFFu) ++inked;
    EXPECT_GT(inked, 100);  // the text left ink in its extent
}
#endif

}  // namespace
