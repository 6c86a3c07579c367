// Canvases: creation, scroll ranges and start positions, scrolling by
// program and by keyboard, painting after scrolling, the private device
// context keeping its state between borrowings, erasing with the
// background brush, mouse positions in the device context's units, the
// drawing operations handed to the device context, and giving the drawing
// objects back.
#include <cstdint>
#include <string>
#include <vector>

#include "kvcanvastest.h"
#include "kvchildwin.h"
#include "kvevent.h"
#include "kvgdi.h"

namespace {

using Strings = std::vector<std::string>;

// Gives the tests two views of the scroll state: Range asks the window system what the bar shows,
// Start asks the library where the view begins. They can differ, as a start may lie outside the
// bar's range.
class Canvases : public CanvasTest {
 protected:
  // Returns low end, high end and bar position, in that order. The -1 presets make an output that
  // was never written show up as a wrong value.
  std::vector<int> Range(int bar) {
    int low = -1, high = -1;
    GetScrollRange(CanvasHandle(), bar, &low, &high);
    return {low, high, GetScrollPos(CanvasHandle(), bar)};
  }
  std::vector<int32_t> Start() {
    int32_t x = -1, y = -1;
    canvas->ViewStart(&x, &y);
    return {x, y};
  }
  // SendMessage returns after the key has been handled, so a test can check the start at once,
  // without RunInput.
  void Key(int virtualKey) {
    SendMessage(CanvasHandle(), WM_KEYDOWN, static_cast<WPARAM>(virtualKey), 0);
  }
};

TEST_F(Canvases, ACanvasIsAChildWindowOfTheCanvasClassWithItsOwnDeviceContext) {
  EXPECT_EQ(canvas->kindId, kvKIND_CANVAS);
  EXPECT_EQ(canvas->windowKind, kvWINDOW_OWN);
  EXPECT_EQ(canvas->GetParent(), frame);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(dc->canvas, canvas);
  EXPECT_EQ(dc->handle, 0);  // it borrows the window's
  char name[32] = {0};
  GetClassName(CanvasHandle(), name, sizeof name);
  EXPECT_STREQ(name, "kvCanvasClass");
  DWORD style = static_cast<DWORD>(GetWindowLong(CanvasHandle(), GWL_STYLE));
  // WS_BORDER is in the mask but not in the expected value, so this also checks that a canvas
  // without kvCANVAS_BORDER has no border.
  EXPECT_EQ(style & (WS_CHILD | WS_VISIBLE | WS_BORDER), DWORD{WS_CHILD | WS_VISIBLE});
  kvSysWindow* sys = canvas->GetSysWindow();
  EXPECT_EQ(sys->isCanvas, 1);
  EXPECT_EQ(sys->backgroundBrush, GetStockObject(WHITE_BRUSH));
  kvCanvas bordered(frame, 0, 0, 50, 50, kvCANVAS_BORDER);
  EXPECT_TRUE(GetWindowLong(bordered.GetSysWindow()->hwnd, GWL_STYLE) & WS_BORDER);
  // Made without a parent, this canvas has neither a system window nor a device context.
  // SetScrollbars still stores the pixels per unit, while GetScrollAreaSize leaves its outputs
  // alone, which is why w keeps its -1.
  kvCanvas bare;
  EXPECT_EQ(bare.GetDC(), nullptr);
  EXPECT_EQ(bare.GetSysWindow(), nullptr);
  bare.SetScrollbars(10, 10, 5, 5, 1, 1, 0, 0);  // nothing to scroll
  EXPECT_EQ(bare.pixelsPerUnitX, 10);
  int32_t w = -1, h = -1;
  bare.GetScrollAreaSize(&w, &h);
  EXPECT_EQ(w, -1);
  bare.DrawLine(0.0f, 0.0f, 1.0f, 1.0f);
}

// The window is 200 by 100 pixels.
TEST_F(Canvases, ScrollRangesReachTwoUnitsPastTheLastFullPage) {
  // 100 units of 10 pixels are 1000 pixels, so the largest horizontal start is (1000 - 200) / 10 +
  // 2 = 82. Vertically it is (500 - 100) / 10 + 2 = 42.
  canvas->SetScrollbars(10, 10, 100, 50, 5, 5, 0, 0);
  EXPECT_EQ(Range(SB_HORZ), std::vector<int>({0, 82, 0}));
  EXPECT_EQ(Range(SB_VERT), std::vector<int>({0, 42, 0}));
  int32_t width = 0, height = 0;
  canvas->GetScrollAreaSize(&width, &height);
  EXPECT_EQ(std::vector<int32_t>({width, height}), std::vector<int32_t>({1000, 500}));

  // A start is limited at the upper end alone: 90 becomes 82, but -4 is kept as given.
  canvas->SetScrollbars(10, 10, 100, 50, 5, 5, 90, -4);  // beyond the largest; below 0
  EXPECT_EQ(Start(), std::vector<int32_t>({82, -4}));
  EXPECT_EQ(Range(SB_HORZ)[2], 82);

  // With 0 units the ranges, the bar positions and the starts from the call before survive, and
  // the new starts of 3 are ignored.
  canvas->SetScrollbars(20, 20, 0, 0, 5, 5, 3, 3);  // no units: both bars as they were
  EXPECT_EQ(Range(SB_HORZ), std::vector<int>({0, 82, 82}));
  EXPECT_EQ(Range(SB_VERT)[1], 42);
  EXPECT_EQ(Start(), std::vector<int32_t>({82, -4}));

  // (40000 - 200) / 40 + 2 = 997. The product 40000 is above 32767, so 16-bit arithmetic would
  // give a wrong range.
  canvas->SetScrollbars(40, 10, 1000, 0, 5, 5, 0, 0);  // 40000 pixels: no 16-bit overflow
  EXPECT_EQ(Range(SB_HORZ)[1], 997);
}

TEST_F(Canvases, ScrollingMovesOnlyTheAxesAskedForAndRepaintsOnlyOnAChange) {
  canvas->SetScrollbars(10, 10, 100, 50, 5, 5, 2, 2);
  // Finishes the pending painting, and the Ops call after it throws away what that recorded, so
  // that the later lists hold the effects of Scroll alone.
  RunInput();
  Ops();
  // -1 leaves an axis where it is. The operations are read without RunInput, so the repaint has to
  // be done by the time Scroll returns.
  canvas->Scroll(-1, 7);
  EXPECT_EQ(Start(), std::vector<int32_t>({2, 7}));
  EXPECT_EQ(Range(SB_VERT)[2], 7);
  Strings ops = Ops();
  ASSERT_FALSE(ops.empty());  // the erase of the repaint
  // Asking for the present position and asking for no axis at all both count as no change, so
  // neither may cause a repaint.
  canvas->Scroll(2, 7);
  canvas->Scroll(-1, -1);
  EXPECT_TRUE(Ops().empty());
  // Unlike SetScrollbars, which would cut 500 down to 82, Scroll takes a start beyond the range as
  // it is.
  canvas->Scroll(500, -3);  // not clamped to the range; a negative axis stays
  EXPECT_EQ(Start(), std::vector<int32_t>({500, 7}));
}

TEST_F(Canvases, KeysMoveTheStartByUnitsAndPages) {
  struct Case {
    int key;
    // The page sizes, then the start before the key. A page of 0 stops the arrow keys on its axis
    // as well as the page keys, and the page keys move vertically.
    int32_t pageX, pageY, x, y;
    std::vector<int32_t> after;
  } cases[] = {
      {VK_PRIOR, 5, 5, 0, 3, {0, 3}},   // page up short of a page: nothing
      {VK_PRIOR, 5, 5, 0, 8, {0, 3}},
      {VK_NEXT, 5, 5, 0, 3, {0, 8}},    // page down past the range
      {VK_NEXT, 5, 0, 0, 3, {0, 3}},    // no page: nothing
      {VK_HOME, 5, 5, 4, 6, {0, 0}},
      {VK_END, 5, 5, 4, 6, {4, 6}},
      {VK_LEFT, 5, 5, 4, 6, {3, 6}},
      {VK_LEFT, 5, 5, 0, 6, {0, 6}},
      {VK_LEFT, 0, 5, 4, 6, {4, 6}},
      {VK_RIGHT, 5, 5, 4, 6, {5, 6}},
      {VK_RIGHT, 0, 5, 4, 6, {4, 6}},
      {VK_UP, 5, 5, 4, 6, {4, 5}},
      {VK_UP, 5, 5, 4, 0, {4, 0}},
      {VK_UP, 5, 0, 4, 6, {4, 6}},
      {VK_DOWN, 5, 5, 4, 6, {4, 7}},
      {VK_DOWN, 5, 0, 4, 6, {4, 6}},
  };
  for (const Case& c : cases) {
    // Every case sets its own start, so none depends on the one before. 40 by 20 units allow
    // starts up to 22 and 12, so no start in the table is cut down.
    canvas->SetScrollbars(10, 10, 40, 20, c.pageX, c.pageY, c.x, c.y);
    Key(c.key);
    EXPECT_EQ(Start(), c.after) << c.key << " from " << c.x << "," << c.y;
  }
  // (120 - 100) / 10 + 2 = 4. Page down still goes from 3 to 3 + 5 = 8, as the keyboard does not
  // stop at the bar's largest position.
  canvas->SetScrollbars(10, 10, 40, 12, 5, 5, 0, 3);  // the largest start is 4
  EXPECT_EQ(Range(SB_VERT), std::vector<int>({0, 4, 3}));
  Key(VK_NEXT);
  EXPECT_EQ(Start(), std::vector<int32_t>({0, 8}));
}

// A canvas whose paint handler draws the same figure at the same logical
// place every time.
class FigureCanvas : public kvCanvas {
 public:
  FigureCanvas(kvGenericFrame* parent) : kvCanvas(parent, 0, 0, 200, 100) {}
  // The coordinates never change, so a difference between two recorded lines comes from the scroll
  // offset or the mapping, not from the handler.
  void OnPaint() override {
    paints++;
    DrawLine(50.0f, 40.0f, 150.0f, 40.0f);
  }
  int paints = 0;
};

TEST_F(Canvases, PaintingAfterScrollingDrawsTheFigureShifted) {
  // The fixture's canvas is replaced by one with a paint handler. The member canvas has to point
  // to the new one, because the fixture's helpers work through it.
  delete canvas;
  auto* figure = new FigureCanvas(frame);
  canvas = figure;
  RunInput();
  Ops();
  figure->SetScrollbars(10, 10, 100, 50, 5, 5, 0, 0);
  Strings first = Ops();
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first.back(), "LineTo (50,40) (150,40) " + kBlackPen);
  // The start of 3 and 2 units is an offset of 30 and 20 pixels: x goes from 50 to 20 and from 150
  // to 120, y from 40 to 20.
  figure->Scroll(3, 2);
  Strings after = Ops();
  ASSERT_FALSE(after.empty());
  // The 22 characters end at the first letter of the brush, so the check covers the whole window's
  // rectangle, unshifted by the scroll, but not the colour.
  EXPECT_EQ(after.front().substr(0, 22), "FillRect 0 0 200 100 b");  // erased first
  EXPECT_EQ(after.back(), "LineTo (20,20) (120,20) " + kBlackPen);
  // One unit further right makes the offset 40 pixels, so the line now starts at 50 - 40 = 10.
  SendMessage(CanvasHandle(), WM_KEYDOWN, VK_RIGHT, 0);
  EXPECT_EQ(Ops().back(), "LineTo (10,20) (110,20) " + kBlackPen);
  int paints = figure->paints;
  figure->Scroll(4, 2);  // where it is: no repaint
  EXPECT_EQ(figure->paints, paints);
}

TEST_F(Canvases, ThePrivateDeviceContextKeepsItsStateBetweenBorrowings) {
  delete canvas;
  auto* figure = new FigureCanvas(frame);
  canvas = figure;
  // The fixture's dc was the deleted canvas's, so it has to be fetched again before use.
  dc = figure->GetDC();
  kvPen red("RED", 2, kvSOLID);
  dc->SetPen(&red);
  dc->SetMapMode(kvMM_MILLIMETRES);
  dc->SetAutoSetting(0);  // nothing is selected again before drawing
  RunInput();
  Ops();
  InvalidateRect(CanvasHandle(), nullptr, TRUE);
  RunInput();  // the paint handle is the window's own, set up outside painting
  Strings ops = Ops();
  ASSERT_FALSE(ops.empty());
  // The mapping has 1000 pixels to 264 mm: 50 mm give 189.4, 40 mm 151.5 and 150 mm 568.2, each
  // rounded. Pen and mapping were set before this paint, so finding both here shows that they
  // outlast it.
  EXPECT_EQ(ops.back(), "LineTo (189,152) (568,152) pen=solid/2/#ff0000");
  // The pen is a local of this test, so the device context must let go of it before it is
  // destroyed.
  dc->SetPen(nullptr);
}

TEST_F(Canvases, TheBackgroundBrushErasesInPixelsAndKeepsTheMapping) {
  dc->SetMapMode(kvMM_MILLIMETRES);
  kvBrush yellow("YELLOW", kvSOLID);
  dc->SetBackground(&yellow);
  InvalidateRect(CanvasHandle(), nullptr, TRUE);
  RunInput();
  Strings ops = Ops();
  ASSERT_FALSE(ops.empty());
  // The rectangle is the client area in pixels. Filled through the millimetre mapping, 200 by 100
  // would come out as about 758 by 379 pixels.
  EXPECT_EQ(ops.front(), "FillRect 0 0 200 100 brush=solid/#ffff00");
  // Erasing must put the mapping back, or drawing after it would be in pixels. 264 window units to
  // 1000 viewport units is the millimetre scale.
  SIZE window{}, viewport{};
  GetWindowExtEx(WindowHandle(), &window);
  GetViewportExtEx(WindowHandle(), &viewport);
  EXPECT_EQ(std::vector<long>({window.cx, viewport.cx}), std::vector<long>({264, 1000}));
  EXPECT_EQ(GetMapMode(WindowHandle()), MM_ANISOTROPIC);

  dc->SetBackground(kvStockTransparentBrush);
  InvalidateRect(CanvasHandle(), nullptr, TRUE);
  RunInput();
  for (const std::string& op : Ops()) EXPECT_EQ(op.find("#ffff00"), std::string::npos) << op;
  kvSysCanvas* sys = static_cast<kvSysCanvas*>(canvas->GetSysWindow());
  // With a transparent background and no brush of its own the window has nothing to erase with,
  // and EraseBackground reports that by returning false.
  sys->backgroundBrush = 0;
  EXPECT_FALSE(sys->EraseBackground(WindowHandle()));
}

// A canvas that notes the positions of its mouse events.
class MouseCanvas : public kvCanvas {
 public:
  MouseCanvas(kvGenericFrame* parent) : kvCanvas(parent, 0, 0, 200, 100) {}
  void OnEvent(kvMouseEvent& event) override { positions.push_back(Call("at", event.x, event.y)); }
  Strings positions;
};

TEST_F(Canvases, MousePositionsPassThroughTheDeviceContextThenTheScrollOffset) {
  delete canvas;
  auto* mouse = new MouseCanvas(frame);
  canvas = mouse;
  mouse->SetScrollbars(10, 10, 100, 50, 5, 5, 1, 2);
  mouse->GetDC()->SetMapMode(kvMM_MILLIMETRES);
  SendMessage(CanvasHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(38, 76));
  // 3 pixels are 0.79 mm, which becomes 0 and not 1, so the scroll offset of 10 and 20 is all that
  // is left.
  SendMessage(CanvasHandle(), WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
  EXPECT_EQ(mouse->positions, Strings({"at(20,40)", "at(10,20)"}));  // 10 mm + 10 px, 20 mm + 20 px
  mouse->GetDC()->SetMapMode(kvMM_PIXELS);
  SendMessage(CanvasHandle(), WM_LBUTTONUP, 0, MAKELPARAM(38, 76));
  EXPECT_EQ(mouse->positions.back(), "at(48,96)");
  // The conversion itself: truncated, then in millimetres; the frame's own
  // system window is no canvas and leaves a point alone.
  mouse->GetDC()->SetMapMode(kvMM_MILLIMETRES);
  float x = 38.9f, y = 76.9f;
  // 38.9 is cut to 38 pixels and gives 10 mm, 76.9 to 76 and 20 mm. The scroll offset is not part
  // of this conversion.
  mouse->GetSysWindow()->ConvertCanvasPosition(&x, &y);
  EXPECT_EQ(std::vector<float>({x, y}), std::vector<float>({10, 20}));
  x = 38.9f;
  frame->GetSysWindow()->ConvertCanvasPosition(&x, nullptr);
  EXPECT_EQ(x, 38.9f);
}

TEST_F(Canvases, TheCanvasDrawingOperationsGiveTheDeviceContextsPrimitives) {
  kvFloatPoint points[] = {{10, 10}, {40, 10}, {25, 30}};
  kvPixelPoint pixels[] = {{1, 2}, {3, 4}};
  kvColour red("RED");
  // A generic lambda, so that the very same calls can go to the canvas and to its device context,
  // which are of different types. Both runs share that context's state, so the clipping region and
  // the logical function are reset at the end; otherwise the second run would start with a
  // different state.
  auto drawAll = [&](auto& on) {
    on.SetBackground(kvStockCyanBrush);
    on.Clear();
    on.SetPen(kvStockRedPen);
    on.SetBrush(kvStockBlueBrush);
    on.SetTextForeground(&red);
    on.SetLogicalFunction(kvXOR);
    on.DrawLine(1.0f, 2.0f, 3.0f, 4.0f);
    on.DrawLine(int16_t{1}, int16_t{2}, int16_t{3}, int16_t{4});
    on.CrossHair(10, 10);
    on.DrawArc(20, 0, 0, 20, 0, 0);
    on.DrawPoint(5, 5);
    on.DrawLines(2, pixels, 1, 1);
    on.DrawLines(3, points, 0.0f, 0.0f);
    on.DrawPolygon(3, points, 1.0f, 1.0f, kvODDEVEN_RULE);
    on.DrawRectangle(1, 1, 5, 5);
    on.DrawRoundedRectangle(1, 1, 50, 50, 10);
    on.DrawEllipse(1, 1, 5, 5);
    on.DrawSpline(0, 0, 20, 0, 20, 20);
    on.FloodFill(3, 3, &red, 1);
    on.SetClippingRegion(0, 0, 150, 80);
    on.DrawText("text", 7, 8);
    on.DestroyClippingRegion();
    on.SetLogicalFunction(kvCOPY);
  };
  drawAll(*canvas);
  Strings byCanvas = Ops();
  drawAll(*dc);
  EXPECT_EQ(Ops(), byCanvas);
  // Two empty or shortened lists would also compare equal, so the number of operations is checked
  // too.
  EXPECT_EQ(byCanvas.size(), 16u);
  EXPECT_EQ(canvas->GetCharHeight(), dc->GetCharHeight());
  EXPECT_EQ(canvas->GetCharWidth(), dc->GetCharWidth());
}

TEST_F(Canvases, ReleasingTheDrawingObjectsGivesTheHandleItsOwnBackAndDropsTheDeviceContext) {
  HDC h = WindowHandle();
  HGDIOBJ originalPen = GetStockObject(BLACK_PEN);
  kvPen red("RED", 1, kvSOLID);
  dc->SetPen(&red);
  canvas->ReleaseDrawingObjects(h);
  EXPECT_EQ(canvas->GetDC(), nullptr);
  // SelectObject returns the object selected until then. That is the stock black pen only if the
  // release took the red one out of the handle.
  HGDIOBJ now = SelectObject(h, originalPen);
  EXPECT_EQ(now, originalPen);
  // Without a device context the drawing and setting calls do nothing, and GetPixel returns false
  // even with no colour to fill in.
  canvas->DrawLine(0.0f, 0.0f, 5.0f, 5.0f);  // nothing to draw with now
  canvas->SetPen(kvStockRedPen);
  EXPECT_FALSE(canvas->GetPixel(0, 0, nullptr));
  EXPECT_TRUE(Ops().empty());
  // A repaint still has to get through with the device context gone. There is no check after it;
  // the test just has to reach its end.
  InvalidateRect(CanvasHandle(), nullptr, TRUE);
  RunInput();
}

TEST_F(Canvases, NoScrollingOnAnAxisWithoutPositivePixelsPerUnit) {
  // Neither -10 nor 0 pixels per unit can give an offset, so the starts of 3 become 0. Keys,
  // Scroll and scroll bar messages must then leave them there, and drawing is not shifted.
  canvas->SetScrollbars(-10, 0, 100, 100, 5, 5, 3, 3);
  EXPECT_EQ(Start(), std::vector<int32_t>({0, 0}));
  Key(VK_RIGHT);
  Key(VK_DOWN);
  canvas->Scroll(4, 4);
  EXPECT_EQ(Start(), std::vector<int32_t>({0, 0}));
  Ops();
  dc->DrawLine(10.0f, 10.0f, 20.0f, 20.0f);
  EXPECT_EQ(Ops(), Strings({"LineTo (10,10) (20,20) " + kBlackPen}));
  SendMessage(CanvasHandle(), WM_HSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(Start(), std::vector<int32_t>({0, 0}));
  EXPECT_EQ(canvas->pixelsPerUnitX, -10);
}

// Starts, units and pages at the edges of the 32-bit range: sums and
// products saturate, and a step from a start far below 0 ends at 0 as any
// step below 0 does.
TEST_F(Canvases, ScrollValuesAtTheEdgesOfTheRangeNeitherWrapNorOverflow) {
  delete canvas;
  auto* mouse = new MouseCanvas(frame);
  canvas = mouse;
  // INT32_MAX units of 10 pixels do not fit into 32 bits, so the width is held at INT32_MAX. The
  // height is the plain 50 * 10 = 500.
  canvas->SetScrollbars(10, 10, INT32_MAX, 50, INT32_MAX, INT32_MAX, 0, 10);
  int32_t width = 0, height = 0;
  canvas->GetScrollAreaSize(&width, &height);
  EXPECT_EQ(std::vector<int32_t>({width, height}), std::vector<int32_t>({INT32_MAX, 500}));
  Key(VK_NEXT);  // 10 + a page of INT32_MAX units
  EXPECT_EQ(Start(), std::vector<int32_t>({0, INT32_MAX}));
  canvas->Scroll(INT32_MAX, -1);
  Key(VK_RIGHT);
  Key(VK_DOWN);
  EXPECT_EQ(Start(), std::vector<int32_t>({INT32_MAX, INT32_MAX}));
  SendMessage(CanvasHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  // The exact sum is 21474836475. A float of this size holds only multiples of 2048, and the
  // nearest one is 21474836480.
  EXPECT_EQ(mouse->positions, Strings({"at(21474836480,21474836480)"}));  // 5 + INT32_MAX units of 10

  canvas->SetScrollbars(10, 10, 100, 50, 5, 5, INT32_MIN, INT32_MIN);  // below 0: kept
  EXPECT_EQ(Start(), std::vector<int32_t>({INT32_MIN, INT32_MIN}));
  SendMessage(CanvasHandle(), WM_HSCROLL, SB_LINEDOWN, 0);
  // The way from INT32_MIN to the largest start, (500 - 100) / 10 + 2 = 42, is itself longer than
  // a 32-bit integer can hold.
  SendMessage(CanvasHandle(), WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(Start(), std::vector<int32_t>({0, 42}));
}

TEST_F(Canvases, ThePointerMovesToAPointOfTheScrolledArea) {
  canvas->SetScrollbars(10, 10, 100, 100, 5, 5, 2, 1);
  // The start of 2 and 1 units hides 20 and 10 pixels, so the point (50,30) of the area lies at
  // (30,20) in the window.
  canvas->MovePointer(50, 30);
  POINT at{};
  GetCursorPos(&at);
  // The cursor position is in screen coordinates, so the window's corner is subtracted. The canvas
  // has no border, so that corner is also the origin of its client area.
  RECT outer = WindowRect(CanvasHandle());
  EXPECT_EQ(std::vector<long>({at.x - outer.left, at.y - outer.top}), std::vector<long>({30, 20}));
  canvas->SetBlitScrolling(false, true);
  EXPECT_EQ(canvas->GetSysWindow()->scrollByWindowH, 0);
  EXPECT_EQ(canvas->GetSysWindow()->scrollByWindowV, 1);
}

}  // namespace
