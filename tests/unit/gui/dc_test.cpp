// Device contexts against the display list and the handles they draw
// through: the initial state of each kind, points through the canvas's
// scroll offset and the bounding box, arcs, pens and auto-setting, text and
// its colours, clipping, the logical functions, the mapping modes with the
// screen's fixed metrics, memory device contexts with bitmaps, printer
// device contexts whose pages become PNG files, and drawing objects deleted
// while a device context holds them.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "kvcanvastest.h"
#include "kvgdi.h"
#include "kvlist.h"

namespace {

using Strings = std::vector<std::string>;

// Ops() hands over the drawing operations logged since the last call and empties the log. A bare
// call therefore drops what the preparation of a test has logged.
class DeviceContexts : public CanvasTest {};

std::string Box(kvGenericDC* dc) {
  char text[80];
  std::snprintf(text, sizeof text, "%g %g %g %g", dc->MinX(), dc->MinY(), dc->MaxX(), dc->MaxY());
  return text;
}

TEST_F(DeviceContexts, ACanvasDeviceContextDrawsWithABlackPenAndFillsWhite) {
  EXPECT_EQ(dc->kindId, kvKIND_DC);
  EXPECT_TRUE(dc->Ok());
  EXPECT_EQ(dc->GetPen(), kvStockBlackPen);
  EXPECT_EQ(dc->GetBrush(), kvStockWhiteBrush);
  EXPECT_EQ(dc->GetBackground(), kvStockWhiteBrush);
  EXPECT_EQ(dc->GetLogicalFunction(), -1);
  EXPECT_EQ(dc->GetFont(), nullptr);
  EXPECT_EQ(dc->GetTextForeground()->PixelValue(), kvStockBlack->PixelValue());
  EXPECT_TRUE(dc->GetTextForeground()->IsSet());
  EXPECT_FALSE(dc->GetTextBackground()->IsSet());
  EXPECT_EQ(GetMapMode(WindowHandle()), MM_ANISOTROPIC);
  // Equal window and viewport extents make one logical unit one pixel at the start.
  SIZE window{}, viewport{};
  GetWindowExtEx(WindowHandle(), &window);
  GetViewportExtEx(WindowHandle(), &viewport);
  EXPECT_EQ(std::vector<long>({window.cx, window.cy, viewport.cx, viewport.cy}),
            std::vector<long>({1000, 1000, 1000, 1000}));
  // The call takes a position and a size, the log shows corners: 10 + 40 = 50 and 20 + 30 = 50.
  dc->DrawRectangle(10, 20, 40, 30);
  EXPECT_EQ(Ops(), Strings({"Rectangle 10 20 50 50 " + kBlackPen + " " + kWhiteBrush}));
  // The starting values of -1 show that GetSize writes zeros even without a canvas, rather than
  // leaving its arguments alone.
  float width = -1, height = -1;
  kvCanvasDC fresh;
  fresh.GetSize(&width, &height);
  EXPECT_EQ(width, 0.0f);
  EXPECT_EQ(height, 0.0f);
  EXPECT_EQ(fresh.GetPen(), nullptr);  // no handle: nothing selected
}

// The canvas scrolled to (2, 3) units of 10 pixels.
TEST_F(DeviceContexts, PointsAreTruncatedThenShiftedByTheScrollOffset) {
  kvIcon icon("door_icn");
  // The offset is 2 * 10 = 20 pixels across and 3 * 10 = 30 down, and is taken from every point
  // below.
  canvas->SetScrollbars(10, 10, 100, 100, 5, 5, 2, 3);
  Ops();
  // 25.9 is cut to 25 and then loses 20, which gives 5; the y of 40 loses 30, which gives 10.
  dc->DrawLine(25.9f, 40.0f, 60.0f, 40.0f);
  EXPECT_EQ(Ops(), Strings({"LineTo (5,10) (40,10) " + kBlackPen}));
  EXPECT_EQ(Box(dc), "0 0 60 40");  // the box is in logical units and holds the origin
  EXPECT_EQ(dc->MinX(), 0.0f);
  // The box keeps fractions and grows only where the point lies outside it: -1.5 becomes the new
  // left edge, while 0.5 is already between 0 and 40.
  dc->CalcBoundingBox(-1.5f, 0.5f);
  EXPECT_EQ(Box(dc), "-1.5 0 60 40");

  // A far corner is cut after position and size are added: 20.5 + 10.6 is 31.1, cut to 31, less 20
  // gives 11. Cutting goes towards zero, so the ellipse's -5.5 becomes -5 and lands at -25, and
  // its right edge 4.5 becomes 4 and lands at -16.
  struct Case {
    std::function<void()> draw;
    std::string op;
  } cases[] = {
      {[&] { dc->DrawLine(int16_t{21}, int16_t{31}, int16_t{22}, int16_t{32}); }, "LineTo (1,1) (2,2)"},
      {[&] { dc->DrawPoint(20.9f, 30.9f); }, "SetPixel (0,0) colour=#000000"},
      {[&] { dc->DrawRectangle(20.5f, 30.5f, 10.6f, 10.4f); }, "Rectangle 0 0 11 10"},
      {[&] { dc->DrawEllipse(-5.5f, 30, 10, 10); }, "Ellipse -25 0 -16 10"},
      {[&] { dc->DrawRoundedRectangle(20, 30, 60, 40, 20.7f); }, "RoundRect 0 0 60 40 20 20"},
      {[&] { dc->DrawRectangle(0.1f, 0.1f, 0.9f, 0.9f); }, "Rectangle -20 -30 -19 -29"},  // 0.1 + 0.9 is 1
      {[&] { dc->FloodFill(25, 35, kvStockRed, 1); }, "ExtFloodFill (5,5) surface=#ff0000"},
      {[&] { dc->FloodFill(25, 35, kvStockRed, 0); }, "ExtFloodFill (5,5) border=#ff0000"},
      {[&] { dc->DrawText("hi", 20, 30); }, "TextOut (0,0) \"hi\""},
      {[&] { dc->DrawIcon(&icon, 30.7f, 40.2f); }, "DrawIcon (10,10) icon="},
  };
  for (const Case& c : cases) {
    c.draw();
    Strings ops = Ops();
    ASSERT_EQ(ops.size(), 1u) << c.op;
    // Just the start of the line is compared, since the pen, brush, font or icon handle that may
    // follow is not the subject here.
    EXPECT_EQ(ops[0].substr(0, c.op.size()), c.op);
  }
}

TEST_F(DeviceContexts, ArraysTakeTheOffsetOnceAndTheBoxTakesTheOffsetArgument) {
  canvas->SetScrollbars(10, 10, 100, 100, 5, 5, 1, 1);
  Ops();
  kvPixelPoint pixels[] = {{10, 10}, {30, 20}, {50, 10}};
  dc->DrawLines(3, pixels, 5, 7);
  kvFloatPoint floats[] = {{10.7f, 10.2f}, {30.5f, 20.9f}, {50.0f, 10.0f}};
  // Points and offset arguments are cut separately before they are added: 10.7 and 5.9 give 10 + 5
  // - 10 = 5, where cutting the sum 16.6 would give 6. The -0.9 becomes 0.
  dc->DrawLines(3, floats, 5.9f, -0.9f);
  dc->DrawPolygon(3, floats, 0.0f, 0.0f, kvWINDING_RULE);
  EXPECT_EQ(Ops(), Strings({"Polyline (5,7) (25,17) (45,7) " + kBlackPen,
                            "Polyline (5,0) (25,10) (45,0) " + kBlackPen,
                            "Polygon (0,0) (20,10) (40,0) " + kBlackPen + " " + kWhiteBrush + " winding"}));
  EXPECT_EQ(GetPolyFillMode(WindowHandle()), ALTERNATE);  // given back after the polygon
  // The box uses the uncut offset argument and no scroll offset: 50 + 5.9 = 55.9 across, and 20 +
  // 7 = 27 down from the first call.
  EXPECT_EQ(Box(dc), "0 0 55.9 27");
  // A count of 0 and a null array both draw nothing.
  dc->DrawLines(0, floats, 0, 0);
  dc->DrawLines(3, static_cast<kvFloatPoint*>(nullptr), 0, 0);
  EXPECT_TRUE(Ops().empty());
}

// A device context that notes what reaches the array forms.
class NotingDC : public kvCanvasDC {
 public:
  using kvCanvasDC::DrawLines;
  using kvCanvasDC::DrawPolygon;
  // The overrides record the call instead of drawing. Without the using lines above, they would
  // hide the overloads that take a list, which the test below calls.
  void DrawLines(int32_t count, kvFloatPoint* points, float x, float y) override { Note("lines", count, points, x, y); }
  void DrawPolygon(int32_t count, kvFloatPoint* points, float x, float y, int16_t rule) override {
    Note("polygon", count, points, x, y);
    rules.push_back(rule);
  }
  void Note(const char* what, int32_t count, kvFloatPoint* points, float x, float y) {
    char text[64];
    std::snprintf(text, sizeof text, "%s %d", what, count);
    std::string call = text;
    for (int32_t i = 0; i < count; i++) {
      std::snprintf(text, sizeof text, " %g,%g", points[i].x, points[i].y);
      call += text;
    }
    std::snprintf(text, sizeof text, " +%g,%g", x, y);
    calls.push_back(call + text);
  }
  Strings calls;
  std::vector<int16_t> rules;
};

TEST_F(DeviceContexts, PointListsReachTheArrayFormsInListOrder) {
  NotingDC noting;
  kvList empty;
  // An empty list is still passed on, with a count of 0; the array form is the one that decides to
  // draw nothing.
  noting.DrawLines(&empty, 1, 2);
  kvFloatPoint a(1, 2), b(3, 4);
  kvList two({&a, &b});
  noting.DrawLines(&two, 0, 0);
  noting.DrawPolygon(&two, 5, 6, kvODDEVEN_RULE);
  EXPECT_EQ(noting.calls, Strings({"lines 0 +1,2", "lines 2 1,2 3,4 +0,0", "polygon 2 1,2 3,4 +5,6"}));
  EXPECT_EQ(noting.rules, std::vector<int16_t>({kvODDEVEN_RULE}));
}

TEST_F(DeviceContexts, ArcsAreCirclesPiesOrOpenArcs) {
  // Equal ends: the full circle around the centre.
  dc->DrawArc(10, 0, 10, 0, 0, 0);
  EXPECT_EQ(Ops(), Strings({"Ellipse -10 -10 10 10 " + kBlackPen + " " + kWhiteBrush}));
  // The radius is the distance from the centre to the start point, here 10, and the box takes in
  // the whole circle.
  EXPECT_EQ(Box(dc), "-10 -10 10 10");
  // The brush decides the shape: one that fills gives a pie, while a transparent brush or none
  // gives an open arc.
  struct Case {
    kvBrush* brush;
    std::string op;
  } cases[] = {
      {kvStockTransparentBrush, "Arc -300 -300 300 300 300 0 0 300 " + kBlackPen},
      {kvStockRedBrush, "Pie -300 -300 300 300 300 0 0 300 " + kBlackPen + " brush=solid/#ff0000"},
      {nullptr, "Arc -300 -300 300 300 300 0 0 300 " + kBlackPen},
  };
  for (const Case& c : cases) {
    dc->SetBrush(c.brush);
    dc->DrawArc(300, 0, 0, 300, 0, 0);  // a radius of 300 pixels
    EXPECT_EQ(Ops(), Strings({c.op}));
  }
}

TEST_F(DeviceContexts, CrossHairArmsEndAtTheEdgeOfTheRange) {
  // Each arm reaches 2000 units from the crossing: 100 - 2000 = -1900 and 100 + 2000 = 2100, and
  // likewise -1950 and 2050 down.
  dc->CrossHair(100, 50);
  EXPECT_EQ(Ops(), Strings({"LineTo (-1900,50) (2100,50) " + kBlackPen, "LineTo (100,-1950) (100,2050) " + kBlackPen}));
  // Here 31000 + 2000 = 33000 stops at 32767 and -32000 - 2000 = -34000 stops at -32768. The box
  // below holds these limited ends, not the values beyond them.
  dc->CrossHair(31000, -32000);
  EXPECT_EQ(Ops(), Strings({"LineTo (29000,-32000) (32767,-32000) " + kBlackPen,
                            "LineTo (31000,-32768) (31000,-30000) " + kBlackPen}));
  EXPECT_EQ(Box(dc), "-1900 -32768 32767 2050");
}

// Coordinates from outside reach the window system saturated at the edges
// of the 16-bit range, NaN as 0.
TEST_F(DeviceContexts, OutsideCoordinatesAreSaturated) {
  // Converting a float that is infinite, NaN or too large to an integer type is undefined in C++,
  // so such values have to be limited before the conversion.
  const float inf = INFINITY;
  dc->DrawLine(1e9f, -1e9f, NAN, inf);
  // The right edge is -infinity + infinity, which is NaN and so becomes 0. The bottom edge is
  // 40000 + 1e30 and stops at 32767.
  dc->DrawRectangle(-inf, 40000.0f, inf, 1e30f);
  dc->DrawRoundedRectangle(0, 0, 10, 10, NAN);
  EXPECT_EQ(Ops(), Strings({"LineTo (32767,-32768) (0,32767) " + kBlackPen,
                            "Rectangle -32768 32767 0 32767 " + kBlackPen + " " + kWhiteBrush,
                            "RoundRect 0 0 10 10 0 0 " + kBlackPen + " " + kWhiteBrush}));
}

TEST_F(DeviceContexts, AutoSettingReselectsTheCurrentPenBeforeEachPrimitive) {
  kvPen red("RED", 3, kvSOLID);
  dc->SetPen(&red);
  dc->DrawLine(0.0f, 0.0f, 10.0f, 0.0f);
  // The pen is changed while the device context holds it, with no new SetPen. The next line still
  // comes out 5 wide, because auto-setting selects the pen again before drawing.
  red.SetWidth(5);
  dc->DrawLine(0.0f, 0.0f, 10.0f, 0.0f);
  dc->SetAutoSetting(0);
  red.SetWidth(2);
  dc->DrawLine(0.0f, 0.0f, 10.0f, 0.0f);  // the pen of width 5 is still selected
  EXPECT_EQ(Ops(), Strings({"LineTo (0,0) (10,0) pen=solid/3/#ff0000", "LineTo (0,0) (10,0) pen=solid/5/#ff0000",
                            "LineTo (0,0) (10,0) pen=solid/5/#ff0000"}));
  dc->SetAutoSetting(1);
  // A point has no pen of its own in the log, but it takes its colour from the current pen.
  dc->DrawPoint(4, 4);
  EXPECT_EQ(Ops(), Strings({"SetPixel (4,4) colour=#ff0000"}));
  // The pen is a local that dies before the fixture's device context, so it is taken out first.
  dc->SetPen(nullptr);
}

TEST_F(DeviceContexts, TextTakesTheColoursAndTheBackgroundMode) {
  kvColour red("RED"), green("GREEN");
  HDC h = WindowHandle();
  // An unusual background colour, so that the check after the text can tell a restored value from
  // a default or from the green used for the text.
  SetBkColor(h, RGB(1, 2, 3));
  dc->SetTextForeground(&red);
  dc->SetTextForeground(nullptr);  // keeps red
  dc->SetTextBackground(&green);
  dc->DrawText("abc", 5, 6);
  EXPECT_EQ(GetBkColor(h), RGB(1, 2, 3));  // given back after the text
  dc->SetBackgroundMode(kvTRANSPARENT);
  // Null text is drawn as an empty string and still logs an operation.
  dc->DrawText(nullptr, 5, 6);
  Strings ops = Ops();
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(ops[0], "TextOut (5,6) \"abc\" font=16 fg=#ff0000 bg=#00ff00");
  EXPECT_EQ(ops[1], "TextOut (5,6) \"\" font=16 fg=#ff0000 transparent");
  EXPECT_NE(dc->GetTextForeground(), dc->GetTextBackground());
  EXPECT_NE(dc->GetTextForeground(), &red);  // copies
  float width = 0, height = 0, descent = -1, leading = -1;
  // The descent and leading pointers may be null; the second call below passes both.
  dc->GetTextExtent("abc", &width, &height, nullptr, nullptr);
  EXPECT_EQ(width, 3 * dc->GetCharWidth());
  EXPECT_EQ(height, dc->GetCharHeight());
  // Text widens the box by its measured extent from the point where it starts, hence 5 + width and
  // 6 + height.
  EXPECT_EQ(Box(dc), "0 0 " + std::to_string(static_cast<int>(5 + width)) + " " +
                         std::to_string(static_cast<int>(6 + height)));
  dc->GetTextExtent("abc", &width, &height, &descent, &leading);
  EXPECT_GE(descent, 0);
  EXPECT_GE(leading, 0);
}

TEST_F(DeviceContexts, AFontIsSelectedWhenSetAndMeasuresFromThen) {
  float before = dc->GetCharHeight();
  kvFont big(24, kvSWISS, kvNORMAL, kvBOLD, 0);
  dc->SetFont(&big);
  // SetFont has to leave the font with a handle, since the measuring and drawing below depend on
  // it.
  ASSERT_NE(big.gdiFont, 0);
  EXPECT_GT(dc->GetCharHeight(), before);
  dc->DrawText("x", 0, 0);
  Strings ops = Ops();
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(ops[0].find("font=16"), std::string::npos) << ops[0];
  dc->SetFont(nullptr);
}

TEST_F(DeviceContexts, ClippingRectanglesIntersectAndShiftWithTheCanvas) {
  canvas->SetScrollbars(10, 10, 100, 100, 5, 5, 1, 0);
  HDC h = WindowHandle();
  dc->SetClippingRegion(10.9f, 10, 100, 100);
  // The two regions meet at x from 50 to 110.9 and y from 50 to 110. Cut and shifted by the 10
  // pixels of scrolling, the right edge is 110 - 10 = 100. The bottom stops at 100 because the
  // window is that high.
  dc->SetClippingRegion(50, 50, 100.5f, 100);
  RECT box{};
  GetClipBox(h, &box);
  EXPECT_EQ(std::vector<long>({box.left, box.top, box.right, box.bottom}), std::vector<long>({40, 50, 100, 100}));
  float x, y, width, height;
  // This gives back the last rectangle set, with 100.5 cut to 100, and not the intersection that
  // the handle clips to.
  dc->GetClippingRegion(&x, &y, &width, &height);
  EXPECT_EQ(std::vector<float>({x, y, width, height}), std::vector<float>({50, 50, 100, 100}));
  dc->DestroyClippingRegion();
  GetClipBox(h, &box);
  EXPECT_EQ(std::vector<long>({box.left, box.top, box.right, box.bottom}), std::vector<long>({0, 0, 200, 100}));
  dc->GetClippingRegion(&x, &y, &width, &height);
  EXPECT_EQ(std::vector<float>({x, y, width, height}), std::vector<float>({0, 0, 0, 0}));
}

TEST_F(DeviceContexts, LogicalFunctionsChooseTheRasterOperations) {
  // Drawing and blitting translate a code separately, so the two results need not match: code 7 is
  // R2_MASKNOTPEN for drawing but plain SRCCOPY for a blit. The out-of-range 99 copies in both.
  struct Case {
    int16_t code;
    int rop2;
    DWORD blit;
  } cases[] = {
      {0, R2_WHITE, WHITENESS},          {kvXOR, R2_NOTXORPEN, SRCINVERT},
      {kvINVERT, R2_NOT, DSTINVERT},     {kvOR_REVERSE, R2_MERGEPENNOT, MERGEPAINT},
      {kvAND_REVERSE, R2_MASKPENNOT, SRCERASE}, {kvCOPY, R2_COPYPEN, SRCCOPY},
      {6, R2_MASKPEN, MERGECOPY},        {7, R2_MASKNOTPEN, SRCCOPY},
      {9, R2_COPYPEN, SRCCOPY},          {11, R2_NOTCOPYPEN, NOTSRCCOPY},
      {12, R2_MERGENOTPEN, SRCCOPY},     {14, R2_MERGEPEN, MERGEPAINT},
      {15, R2_BLACK, BLACKNESS},         {99, R2_COPYPEN, SRCCOPY},
  };
  HDC h = WindowHandle();
  for (const Case& c : cases) {
    dc->SetLogicalFunction(c.code);
    EXPECT_EQ(GetROP2(h), c.rop2) << c.code;
    EXPECT_EQ(dc->GetLogicalFunction(), c.code);
    EXPECT_EQ(LogicalFunctionToBlitOperation(c.code), c.blit) << c.code;
  }
  dc->SetLogicalFunction(kvXOR);
  dc->SetLogicalFunction(-3);  // stored, nothing applied
  // The handle keeps the operation of the previous kvXOR call.
  EXPECT_EQ(GetROP2(h), R2_NOTXORPEN);
  EXPECT_EQ(dc->GetLogicalFunction(), -3);
}

TEST_F(DeviceContexts, MappingModesScaleByTheScreensPixelsPerMillimetre) {
  // The screen is 640 by 480 pixels and 169 by 127 millimetres.
  struct Case {
    // The scale is pixels per unit, 640 / 169 = 3.78698 across and 480 / 127 = 3.77953 down for
    // millimetres. The window extent is 1000 divided by the scale and cut: 1000 / 3.78698 = 264.06
    // gives 264. The unknown mode 5 behaves like pixels.
    int16_t mode;
    float scaleX, scaleY;
    int extentX, extentY;
  } cases[] = {
      {kvMM_MILLIMETRES, 3.78698f, 3.77953f, 264, 264},
      {kvMM_TENTHS, 0.378698f, 0.377953f, 2640, 2645},
      {kvMM_TWIPS, 0.0667980f, 0.0666667f, 14970, 15000},
      {kvMM_POINTS, 1.33596f, 1.33333f, 748, 750},  // 96 dots per inch down: 750 points
      {kvMM_PIXELS, 1.0f, 1.0f, 1000, 1000},
      {5, 1.0f, 1.0f, 1000, 1000},
  };
  HDC h = WindowHandle();
  for (const Case& c : cases) {
    dc->SetMapMode(c.mode);
    EXPECT_EQ(dc->GetMapMode(), c.mode);
    EXPECT_NEAR(dc->logicalScaleX, c.scaleX, 1e-4) << c.mode;
    EXPECT_NEAR(dc->logicalScaleY, c.scaleY, 1e-4) << c.mode;
    SIZE window{};
    GetWindowExtEx(h, &window);
    EXPECT_EQ(std::vector<long>({dc->windowExtentX, dc->windowExtentY, window.cx, window.cy}),
              std::vector<long>({c.extentX, c.extentY, c.extentX, c.extentY}))
        << c.mode;
  }
  // Ten millimetres are 37.87 pixels on this screen.
  dc->SetMapMode(kvMM_MILLIMETRES);
  // The handle maps through the whole-number extents and rounds, 10 * 1000 / 264 = 37.88 to 38,
  // whereas LogicalToDeviceX below cuts 37.87 to 37. The two may therefore differ by a pixel.
  dc->DrawLine(0.0f, 0.0f, 10.0f, 10.0f);
  EXPECT_EQ(Ops(), Strings({"LineTo (0,0) (38,38) " + kBlackPen}));
  EXPECT_EQ(dc->LogicalToDeviceX(10), 37);
  EXPECT_EQ(dc->DeviceToLogicalX(38), 10.0f);
  // Negative distances are cut towards zero, so -37.8 gives -37.
  EXPECT_EQ(dc->LogicalToDeviceYRel(-10), -37);
  EXPECT_EQ(dc->DeviceToLogicalYRel(76), 20.0f);
  // Whole millimetres and tenths of the screen come out whole: the width of
  // 640 pixels is 169 mm, not 168.99 cut to 168; 48 pixels of the 480 over
  // 127 mm are 12.7 mm, 127 tenths.
  EXPECT_EQ(dc->DeviceToLogicalX(640), 169.0f);
  EXPECT_EQ(dc->DeviceToLogicalYRel(480), 127.0f);
  EXPECT_EQ(dc->LogicalToDeviceX(169), 640);
  dc->SetMapMode(kvMM_TENTHS);
  EXPECT_EQ(dc->DeviceToLogicalXRel(64), 169.0f);
  EXPECT_EQ(dc->DeviceToLogicalYRel(48), 127.0f);
  EXPECT_EQ(dc->DeviceToLogicalY(480), 1270.0f);
  EXPECT_EQ(dc->LogicalToDeviceY(1270), 480);
}

TEST_F(DeviceContexts, OriginsAndTheUserScaleEnterTheConversionsAndTheExtent) {
  // The user scale divides the extent: 1000 / 2 = 500 and 1000 / 0.5 = 2000.
  dc->SetUserScale(2.0f, 0.5f);
  EXPECT_EQ(dc->windowExtentX, 500);
  EXPECT_EQ(dc->windowExtentY, 2000);
  dc->SetLogicalOrigin(10, 20);
  dc->SetDeviceOrigin(100, 200);
  // A position is (logical - logical origin) * scale + device origin, cut at the end. For 15.9
  // that is 5.9 * 2 + 100 = 111.8, so 111 across, and -4.1 * 0.5 + 200 = 197.95, so 197 down.
  struct Case {
    float logical;
    int16_t deviceX, deviceY;
  } cases[] = {{10, 100, 195}, {15.9f, 111, 197}, {-10, 60, 185}};
  for (const Case& c : cases) {
    EXPECT_EQ(dc->LogicalToDeviceX(c.logical), c.deviceX) << c.logical;
    EXPECT_EQ(dc->LogicalToDeviceY(c.logical), c.deviceY) << c.logical;
  }
  // The way back is (111 - 100) / 2 + 10 = 15.5, cut to 15, so a round trip from 15.9 loses the
  // fraction.
  EXPECT_EQ(dc->DeviceToLogicalX(111), 15.0f);
  EXPECT_EQ(dc->DeviceToLogicalY(185), -10.0f);
  EXPECT_EQ(dc->LogicalToDeviceXRel(15.9f), 31);  // distances take no origin
  EXPECT_EQ(dc->LogicalToDeviceYRel(15.9f), 7);
  // A scale of 0 divides by zero: the result saturates instead.
  dc->SetUserScale(0.0f, 1.0f);
  EXPECT_EQ(dc->windowExtentX, 32767);
  EXPECT_EQ(dc->DeviceToLogicalXRel(5), 32767.0f);
  // The logical origin of 10 does not show in the result, because adding it to NaN still gives
  // NaN.
  EXPECT_EQ(dc->DeviceToLogicalX(100), 0.0f);  // 0 / 0: NaN becomes 0
}

TEST_F(DeviceContexts, BackgroundBrushesColourTheHandleAndTheCanvasErase) {
  HDC h = WindowHandle();
  kvBrush blue("BLUE", kvSOLID);
  // One call reaches two places: the background colour of the handle, used behind text, and the
  // brush with which the canvas window is erased.
  dc->SetBackground(&blue);
  EXPECT_EQ(GetBkColor(h), RGB(0, 0, 255));
  EXPECT_EQ(canvas->GetSysWindow()->backgroundBrush, blue.gdiBrush);
  dc->Clear();
  EXPECT_EQ(Ops(), Strings({"FillRect 0 0 200 100 brush=solid/#0000ff"}));
  // Clearing leaves the mapping mode as it was, so later drawing is still scaled.
  EXPECT_EQ(GetMapMode(h), MM_ANISOTROPIC);
  dc->SetBackground(kvStockTransparentBrush);
  // With the null brush, erasing the window paints nothing.
  EXPECT_EQ(canvas->GetSysWindow()->backgroundBrush, GetStockObject(NULL_BRUSH));
  dc->SetBackground(nullptr);
  EXPECT_EQ(dc->GetBackground(), nullptr);
}

TEST_F(DeviceContexts, BoundingBoxSizesOfCanvasAndPrinterDeviceContexts) {
  dc->DrawLine(10.0f, 10.0f, 20.0f, 30.0f);
  float width = 0, height = 0;
  dc->GetSize(&width, &height);
  // The canvas box includes the origin, so the line ending at (20, 30) gives 20 by 30. The same
  // line on the printer below measures 10 by 20, its own extent.
  EXPECT_EQ(std::vector<float>({width, height}), std::vector<float>({20, 30}));
  kvPrinterDC printer("PRINTER", "Quorvel printer", "out.prn", 0);
  ASSERT_TRUE(printer.Ok());
  printer.GetSize(&width, &height);
  EXPECT_EQ(std::vector<float>({width, height}), std::vector<float>({0, 0}));
  printer.DrawLine(10.0f, 10.0f, 20.0f, 30.0f);
  printer.GetSize(&width, &height);
  EXPECT_EQ(std::vector<float>({width, height}), std::vector<float>({10, 20}));
  EXPECT_FALSE(dc->StartDoc("not a printer"));
}

// ---- memory device contexts ----

TEST_F(DeviceContexts, AMemoryDeviceContextDrawsIntoItsBitmapAndBlitsIt) {
  kvMemoryDC memory;
  ASSERT_TRUE(memory.Ok());
  kvBitmap bitmap(40, 30, 0);
  memory.SelectObject(&bitmap);
  EXPECT_EQ(GetMapMode(memory.handle), MM_TEXT);  // the mapping is not applied
  kvBrush green("GREEN", kvSOLID);
  memory.SetBackground(&green);
  memory.Clear();  // the whole bitmap in the background colour
  memory.SetBrush(kvStockRedBrush);
  // The transparent pen leaves out the outline, so the rectangle shows the brush's red alone.
  memory.SetPen(kvStockTransparentPen);
  memory.DrawRectangle(10, 10, 10, 10);
  EXPECT_EQ(GetPixel(memory.handle, 0, 0), RGB(0, 255, 0));
  // The last pixel of a 40 by 30 bitmap, to show that Clear reaches the far corner.
  EXPECT_EQ(GetPixel(memory.handle, 39, 29), RGB(0, 255, 0));
  EXPECT_EQ(GetPixel(memory.handle, 12, 12), RGB(255, 0, 0));
  kvColour out;
  EXPECT_FALSE(memory.GetPixel(12, 12, &out));  // reading pixels is not supported
  EXPECT_FALSE(out.IsSet());

  canvas->SetScrollbars(10, 10, 100, 100, 5, 5, 1, 1);
  Ops();
  // The scroll offset of 10 applies to the target, 20 - 10 = 10, while the memory source is read
  // from (0, 0) unshifted. The far corner is 10 + 40 and 10 + 30.
  EXPECT_TRUE(dc->Blit(20, 20, 40, 30, &memory, 0, 0, kvCOPY));
  EXPECT_EQ(Ops(), Strings({"BitBlt 10 10 50 40 0 0 rop=" + std::to_string(SRCCOPY)}));
  RunInput();
  RECT client = ClientRect(frame->Handle());
  POINT at{12, 12};
  ClientToScreen(CanvasHandle(), &at);
  RECT frameRect = WindowRect(frame->Handle());
  (void)client;
  // The bitmap lies at (10, 10) in the canvas, so its red pixel (12, 12) is canvas pixel (22, 22):
  // the point 12 plus 10. The screenshot counts from the frame's outer corner, which is why the
  // frame's position is subtracted.
  EXPECT_EQ(w16::ScreenshotPixel(frame->Handle(), at.x - frameRect.left + 10, at.y - frameRect.top + 10),
            RGB(255, 0, 0));

  kvMemoryDC compatible(dc);  // compatible with the canvas's handle
  EXPECT_TRUE(compatible.Ok());
}

TEST_F(DeviceContexts, ACanvasSourceBlitsThroughItsWindowShiftedByItsOwnScrollOffset) {
  auto* other = new kvCanvas(frame, 200, 0, 150, 100);
  other->SetScrollbars(10, 10, 100, 100, 5, 5, 1, 2);
  canvas->SetScrollbars(10, 10, 100, 100, 5, 5, 2, 3);
  Ops();
  w16::SetTrace(true);
  // Unlike the corners of a rectangle, width and height are cut by themselves: 25 - 20 = 5 and 5 +
  // 40 = 45, though 25.5 + 40.7 is 66.2. The source loses its own offset, 15 - 10 = 5 and 27 - 20
  // = 7.
  EXPECT_TRUE(dc->Blit(25.5f, 35.5f, 40.7f, 30.2f, other->GetDC(), 15.9f, 27.1f, kvXOR));
  std::vector<std::string> trace = w16::TakeTrace();
  w16::SetTrace(false);
  EXPECT_EQ(Ops(), Strings({"BitBlt 5 5 45 35 5 7 rop=" + std::to_string(SRCINVERT)}));
  EXPECT_EQ(Box(dc), "0 0 0 0");  // a transfer leaves the box alone
  HWND source = other->GetSysWindow()->hwnd;
  // Counts the traced calls of one function whose first argument is the source window.
  auto count = [&](const std::string& call) {
    return std::count_if(trace.begin(), trace.end(), [&](const std::string& line) {
      return line.rfind(call + "(" + std::to_string(source), 0) == 0;
    });
  };
  EXPECT_EQ(count("GetDC"), 1);
  // The handle borrowed from the source window must be given back, once for the one GetDC, or it
  // would stay in use after the blit.
  EXPECT_EQ(count("ReleaseDC"), 1);
}

TEST_F(DeviceContexts, SelectingABitmapHeldByAnotherMemoryDeviceContextIsFatal) {
  kvBitmap bitmap(8, 8, 0);
  kvMemoryDC first;
  first.SelectObject(&bitmap);
  // The failing statement runs in a child process, so the abort leaves this process and the first
  // selection intact.
  EXPECT_DEATH(
      {
        kvMemoryDC second;
        second.SelectObject(&bitmap);
      },
      "Kovalt Fatal Error: Error in kvMemoryDC::SelectObject\nBitmap may not be loaded, or may be selected in "
      "another kvMemoryDC.\nDelete the first kvMemoryDC to deselect bitmap.");
  // Making a bitmap from an unknown name is not an error in itself; selecting it is.
  kvBitmap unloaded("no such bitmap");
  kvMemoryDC third;
  EXPECT_DEATH(third.SelectObject(&unloaded), "Bitmap may not be loaded");
}

TEST_F(DeviceContexts, AMemoryDeviceContextGivesItsBitmapBackAtTheEnd) {
  kvBitmap bitmap(8, 8, 0);
  {
    // The inner block ends the life of this device context while the bitmap lives on.
    kvMemoryDC memory;
    memory.SelectObject(&bitmap);
  }
  kvMemoryDC again;
  again.SelectObject(&bitmap);  // free again: not fatal
  EXPECT_EQ(again.selectedBitmap, &bitmap);
}

// ---- printer device contexts ----

class PrinterDeviceContexts : public DeviceContexts {
 protected:
  void SetUp() override {
    DeviceContexts::SetUp();
    // The process id in the name keeps test processes running side by side out of each other's
    // folder. The removal below clears what an earlier run with the same id may have left.
    folder = std::filesystem::temp_directory_path() / ("kvprint-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // Set after the folder exists and before a test makes its printer, because the pages are
    // written to the folder named here.
    setenv("W16_PRINT_DIR", folder.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("W16_PRINT_DIR");
    std::filesystem::remove_all(folder);
    DeviceContexts::TearDown();
  }
  std::filesystem::path folder;
};

TEST_F(PrinterDeviceContexts, PagesBecomePngFilesAndRectanglesFillBlack) {
  kvPrinterDC printer("PRINTER", "Quorvel printer", "report.prn", 0);
  ASSERT_TRUE(printer.Ok());
  // A printer starts with a black brush, where a canvas starts with a white one, so a plain
  // rectangle comes out filled.
  EXPECT_EQ(printer.GetBrush(), kvStockBlackBrush);
  EXPECT_EQ(printer.GetPen(), kvStockBlackPen);
  ASSERT_TRUE(printer.StartDoc("Report"));
  printer.StartPage();
  printer.DrawRectangle(100, 100, 200, 100);
  EXPECT_EQ(GetPixel(printer.handle, 150, 150), RGB(0, 0, 0));  // filled black
  EXPECT_EQ(GetPixel(printer.handle, 50, 50), RGB(255, 255, 255));
  printer.EndPage();
  printer.StartPage();
  printer.DrawText("page two", 50, 50);
  printer.EndPage();
  printer.EndDoc();
  // The file name comes from the title given to StartDoc and a page number that starts at 1, not
  // from "report.prn".
  EXPECT_TRUE(std::filesystem::exists(folder / "Report-1.png"));
  EXPECT_TRUE(std::filesystem::exists(folder / "Report-2.png"));
  EXPECT_FALSE(std::filesystem::exists(folder / "Report-3.png"));
}

TEST_F(PrinterDeviceContexts, ThePrintDialogChoosesThePrinterOrCancels) {
  // The script answers the dialogs in order: the first printer below gets the cancel, the second
  // gets the folder to print to.
  ASSERT_TRUE(w16::LoadScript("print cancel\nprint \"" + folder.string() + "\"\n"));
  kvPrinterDC cancelled(nullptr, nullptr, nullptr, 0);
  EXPECT_FALSE(cancelled.Ok());
  EXPECT_FALSE(cancelled.StartDoc("never"));
  // A missing device name is enough to bring up the dialog, even though the driver and output file
  // are given.
  kvPrinterDC chosen("PRINTER", nullptr, "out.prn", 0);
  ASSERT_TRUE(chosen.Ok());
  EXPECT_NE(chosen.handle, 0);
  EXPECT_EQ(GetMapMode(chosen.handle), MM_ANISOTROPIC);
  ASSERT_TRUE(chosen.StartDoc("Chosen"));
  chosen.StartPage();
  chosen.EndPage();
  chosen.EndDoc();
  EXPECT_TRUE(std::filesystem::exists(folder / "Chosen-1.png"));
}

// ---- drawing objects deleted while in use ----

TEST_F(DeviceContexts, ADeletedPenBrushOrFontLeavesTheStockObjectInUse) {
  auto* pen = new kvPen("RED", 4, kvSOLID);
  auto* brush = new kvBrush("BLUE", kvSOLID);
  auto* font = new kvFont(20, kvROMAN, kvNORMAL, kvNORMAL, 0);
  auto* background = new kvBrush("GREEN", kvSOLID);
  dc->SetPen(pen);
  dc->SetBrush(brush);
  dc->SetFont(font);
  dc->SetBackground(background);
  // The four objects go while the device context still holds them. It has to drop its pointers and
  // select stock objects, or the drawing below would use handles that no longer exist.
  delete pen;
  delete brush;
  delete font;
  delete background;
  EXPECT_EQ(dc->GetPen(), nullptr);
  EXPECT_EQ(dc->GetBrush(), nullptr);
  EXPECT_EQ(dc->GetFont(), nullptr);
  EXPECT_EQ(dc->GetBackground(), nullptr);
  // The window's erase brush was the deleted one, so it too must be replaced.
  EXPECT_EQ(canvas->GetSysWindow()->backgroundBrush, GetStockObject(WHITE_BRUSH));
  dc->DrawRectangle(0, 0, 10, 10);
  dc->DrawText("t", 0, 0);
  Strings ops = Ops();
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(ops[0], "Rectangle 0 0 10 10 " + kBlackPen + " " + kWhiteBrush);
  // The comparison stops after 21 characters, inside the word "font", so the test does not depend
  // on which font takes over.
  EXPECT_EQ(ops[1].substr(0, 21), "TextOut (0,0) \"t\" fon");
  // This asks for the background to be erased, which would reach the deleted brush if the window
  // still held it.
  InvalidateRect(CanvasHandle(), nullptr, TRUE);
  RunInput();  // erasing with the stock brush
}

TEST_F(DeviceContexts, ADeletedBitmapLeavesTheMemoryDeviceContext) {
  kvMemoryDC memory;
  auto* bitmap = new kvBitmap(16, 16, 0);
  memory.SelectObject(bitmap);
  // The bitmap is deleted while selected, so it has to take itself out of the device context.
  delete bitmap;
  EXPECT_EQ(memory.selectedBitmap, nullptr);
  memory.Clear();  // an empty area now
  auto* next = new kvBitmap(16, 16, 0);
  memory.SelectObject(next);
  EXPECT_EQ(memory.selectedBitmap, next);
  // Deleted while selected once more, this time leaving the device context to end without a
  // bitmap.
  delete next;
}

}  // namespace
