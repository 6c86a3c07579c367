// Canvases: creation with their device context, scroll bars in units,
// scrolling by program and by keyboard, the drawing operations handed to
// the device context, and the canvas's system window.
#include "kvcanvas.h"

#include <algorithm>
#include <cstdint>

#include "kvdckinds.h"
#include "kvevent.h"
#include "kvframe.h"
#include "kvgdi.h"
#include "kvutils.h"

namespace {

// Sums and products of scroll values, kept within the 32-bit range.
int32_t Saturated(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }
// Widening one operand makes the whole addition 64-bit, so the sum is exact before it is narrowed:
// 2147483647 + 1 gives 2147483647 instead of wrapping to a negative position.
int32_t SaturatedSum(int32_t a, int32_t b) { return Saturated(int64_t{a} + b); }
// The product of two 32-bit values always fits in 64 bits: 65536 * 65536 is 4294967296 there and
// comes back as 2147483647.
int32_t SaturatedProduct(int32_t a, int32_t b) { return Saturated(int64_t{a} * b); }

}  // namespace

// ---- the generic canvas ----

kvGenericCanvas::kvGenericCanvas() { kindId = kvKIND_CANVAS; }

// Each key moves the start of the view by a unit or a page; a move the
// conditions do not allow does nothing. Page up stops short of the top
// rather than moving to 0.
void kvGenericCanvas::OnChar(kvKeyEvent& event) {
  // The page sizes also switch the keys on: an axis whose page is below 1 ignores its arrows, and
  // the vertical one its page keys too.
  int32_t pageX = 0, pageY = 0, x = 0, y = 0;
  GetUnitsPerPage(&pageX, &pageY);
  ViewStart(&x, &y);
  switch (event.keyCode) {
    case kvKEY_PRIOR:
      // The target must not go below 0, since Scroll takes a negative value as "leave this axis".
      // With a page of 10, a view at 25 moves to 15, then to 5, and stays there.
      if (pageY >= 1 && y >= pageY) Scroll(x, y - pageY);
      break;
    case kvKEY_NEXT:
      // A wrapped sum would be negative and Scroll would ignore it; a saturated one equals the
      // current position at the very end and Scroll returns early.
      if (pageY >= 1) Scroll(x, SaturatedSum(y, pageY));
      break;
    // Home needs no page size. Scroll itself skips an axis without pixels per unit.
    case kvKEY_HOME: Scroll(0, 0); break;
    case kvKEY_LEFT:
      // From x = 0 the target would be -1, Scroll's "no change" value, so the key stops at the
      // edge.
      if (pageX >= 1 && x >= 1) Scroll(x - 1, y);
      break;
    case kvKEY_UP:
      if (pageY >= 1 && y >= 1) Scroll(x, y - 1);
      break;
    case kvKEY_RIGHT:
      if (pageX >= 1) Scroll(SaturatedSum(x, 1), y);
      break;
    case kvKEY_DOWN:
      if (pageY >= 1) Scroll(x, SaturatedSum(y, 1));
      break;
    default: break;
  }
}

void kvGenericCanvas::Spare(int16_t, int16_t) {}

float kvGenericCanvas::GetCharWidth() { return dc ? dc->GetCharWidth() : 0.0f; }
float kvGenericCanvas::GetCharHeight() { return dc ? dc->GetCharHeight() : 0.0f; }

void kvGenericCanvas::GetTextExtent(const char* text, float* width, float* height, float* descent,
                                    float* externalLeading) {
  // Without a device context the results are left untouched, so callers must give them starting
  // values.
  if (dc) dc->GetTextExtent(text, width, height, descent, externalLeading);
}

// The handle must belong to the canvas's window. Clearing the pointer afterwards turns the drawing
// operations into no-ops and makes a second call harmless.
void kvGenericCanvas::ReleaseDrawingObjects(HDC handle) {
  if (!dc) return;
  dc->RestoreObjects(handle);
  delete dc;
  dc = nullptr;
}

// Read by MouseButton, which records a double click as the last mouse event but does not pass it
// to the window while this flag is 0.
void kvGenericCanvas::AllowDoubleClick(bool allow) { doubleClicks = allow ? 1 : 0; }
void kvGenericCanvas::Spare1() {}
void kvGenericCanvas::Spare2() {}
// The canvas keeps ownership. The result can be null, and a pointer kept by a caller dangles once
// ReleaseDrawingObjects has run.
kvCanvasDC* kvGenericCanvas::GetDC() { return dc; }

// After the device context is gone the drawing operations do nothing.
void kvGenericCanvas::FloodFill(float x, float y, kvColour* colour, int16_t style) {
  if (dc) dc->FloodFill(x, y, colour, style);
}
// False also means that there is no device context; the colour is then not written.
bool kvGenericCanvas::GetPixel(float x, float y, kvColour* colour) { return dc && dc->GetPixel(x, y, colour); }
void kvGenericCanvas::DrawLine(float x1, float y1, float x2, float y2) {
  if (dc) dc->DrawLine(x1, y1, x2, y2);
}
// Plain int arguments convert equally well to both DrawLine overloads and make the call ambiguous,
// so callers must pass float or int16_t values.
void kvGenericCanvas::DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (dc) dc->DrawLine(x1, y1, x2, y2);
}
void kvGenericCanvas::CrossHair(int16_t x, int16_t y) {
  if (dc) dc->CrossHair(x, y);
}
void kvGenericCanvas::DrawArc(float x1, float y1, float x2, float y2, float centreX, float centreY) {
  if (dc) dc->DrawArc(x1, y1, x2, y2, centreX, centreY);
}
void kvGenericCanvas::DrawPoint(float x, float y) {
  if (dc) dc->DrawPoint(x, y);
}
void kvGenericCanvas::DrawLines(kvList* points, float xOffset, float yOffset) {
  if (dc) dc->DrawLines(points, xOffset, yOffset);
}
void kvGenericCanvas::DrawLines(int32_t count, kvPixelPoint* points, int16_t xOffset, int16_t yOffset) {
  if (dc) dc->DrawLines(count, points, xOffset, yOffset);
}
void kvGenericCanvas::DrawLines(int32_t count, kvFloatPoint* points, float xOffset, float yOffset) {
  if (dc) dc->DrawLines(count, points, xOffset, yOffset);
}
void kvGenericCanvas::DrawPolygon(kvList* points, float xOffset, float yOffset, int16_t fillRule) {
  if (dc) dc->DrawPolygon(points, xOffset, yOffset, fillRule);
}
void kvGenericCanvas::DrawPolygon(int32_t count, kvFloatPoint* points, float xOffset, float yOffset,
                                  int16_t fillRule) {
  if (dc) dc->DrawPolygon(count, points, xOffset, yOffset, fillRule);
}
void kvGenericCanvas::DrawRectangle(float x, float y, float width, float height) {
  if (dc) dc->DrawRectangle(x, y, width, height);
}
void kvGenericCanvas::DrawRoundedRectangle(float x, float y, float width, float height, float radius) {
  if (dc) dc->DrawRoundedRectangle(x, y, width, height, radius);
}
void kvGenericCanvas::DrawEllipse(float x, float y, float width, float height) {
  if (dc) dc->DrawEllipse(x, y, width, height);
}
void kvGenericCanvas::DrawSpline(kvList* points) {
  if (dc) dc->DrawSpline(points);
}
void kvGenericCanvas::DrawSpline(float x1, float y1, float x2, float y2, float x3, float y3) {
  if (dc) dc->DrawSpline(x1, y1, x2, y2, x3, y3);
}
void kvGenericCanvas::Clear() {
  if (dc) dc->Clear();
}
// This and the setters below store nothing in the canvas: a setting made without a device context
// is lost, not applied later.
void kvGenericCanvas::SetFont(kvFont* newFont) {
  if (dc) dc->SetFont(newFont);
}
void kvGenericCanvas::SetPen(kvPen* pen) {
  if (dc) dc->SetPen(pen);
}
void kvGenericCanvas::SetBrush(kvBrush* brush) {
  if (dc) dc->SetBrush(brush);
}
void kvGenericCanvas::SetLogicalFunction(int16_t function) {
  if (dc) dc->SetLogicalFunction(function);
}
void kvGenericCanvas::SetBackground(kvBrush* brush) {
  if (dc) dc->SetBackground(brush);
}
void kvGenericCanvas::SetTextForeground(kvColour* colour) {
  if (dc) dc->SetTextForeground(colour);
}
void kvGenericCanvas::SetTextBackground(kvColour* colour) {
  if (dc) dc->SetTextBackground(colour);
}
void kvGenericCanvas::SetClippingRegion(float x, float y, float width, float height) {
  if (dc) dc->SetClippingRegion(x, y, width, height);
}
void kvGenericCanvas::DestroyClippingRegion() {
  if (dc) dc->DestroyClippingRegion();
}
void kvGenericCanvas::DrawText(const char* text, float x, float y) {
  if (dc) dc->DrawText(text, x, y);
}

// ---- the Windows canvas ----

kvCanvas::kvCanvas() = default;

kvCanvas::kvCanvas(kvGenericFrame* parentFrame, int x, int y, int width, int height, int32_t style, const char*) {
  windowKind = kvWINDOW_OWN;
  // Scroll bars need no style bit here, because SetScrollRange shows a bar as soon as its range is
  // not empty. Only the border bit of the style argument has an effect.
  DWORD windowStyle = WS_CHILD | WS_VISIBLE;
  if (style & kvCANVAS_BORDER) windowStyle |= WS_BORDER;
  parent = parentFrame;
  auto* sys = new kvSysCanvas(parentFrame ? parentFrame->GetSysWindow() : nullptr, this, x, y, width, height,
                              windowStyle);
  // A stock brush belongs to Windows and need not be deleted.
  sys->backgroundBrush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  sysWindow = sys;
  if (parentFrame) parentFrame->AddChild(this);
  pixelsPerUnitX = 0;
  pixelsPerUnitY = 0;
  // Until this line dc is null, so a message arriving while the window is being set up finds no
  // device context, and the null checks in the drawing and conversion code cover it.
  dc = new kvCanvasDC(this);
}

// The window's handle gets back what the device context displaced from it.
kvCanvas::~kvCanvas() {
  if (!dc) return;
  HWND handle = sysWindow ? sysWindow->hwnd : 0;
  if (handle) {
    // The global qualifier is required: the canvas's own GetDC, which takes no arguments, hides
    // the Windows function.
    HDC window = ::GetDC(handle);
    ReleaseDrawingObjects(window);
    ReleaseDC(handle, window);
  }
  // After ReleaseDrawingObjects dc is already null and this does nothing; it matters only for a
  // canvas without a window handle.
  delete dc;
  dc = nullptr;
}

namespace {

// One axis of the scroll bars: the largest position for the window's
// outer extent, the start lowered to it, the bar's range and position.
// An axis whose pixels per unit is not above 0 does not scroll.
void SetScrollAxis(HWND hwnd, int bar, int32_t units, int32_t pixels, int32_t extent, int32_t requested,
                   int32_t& position) {
  // Bar, range and position all stay as they were. To remove a bar, pass units above 0 with 0
  // pixels per unit: the range becomes 0 to 0, which hides it, and the position 0.
  if (units <= 0) return;
  // For 100 units of 10 pixels in a window 300 pixels wide this is (1000 - 300) / 10 + 2 = 72, so
  // a requested position of 90 becomes 72. A window larger than the area gives 0.
  int32_t largest = LargestScrollPosition(units, pixels, extent);
  position = pixels > 0 ? std::min(requested, largest) : 0;
  // The range is set without redrawing because SetScrollPos redraws the bar once with both values.
  // Only the bar gets clamped numbers; the position keeps its full 32-bit value.
  SetScrollRange(hwnd, bar, 0, ClampScrollValue(largest), FALSE);
  SetScrollPos(hwnd, bar, ClampScrollValue(position), TRUE);
}

}  // namespace

void kvCanvas::SetScrollbars(int16_t pixelsX, int16_t pixelsY, int32_t unitsX, int32_t unitsY, int32_t pageX,
                             int32_t pageY, int32_t positionX, int32_t positionY) {
  // The canvas keeps the values as given, even without a window. Scrolling reads the system
  // window's copies, where a negative value becomes 0, meaning that the axis does not scroll.
  pixelsPerUnitX = pixelsX;
  pixelsPerUnitY = pixelsY;
  if (!sysWindow) return;
  sysWindow->pixelsPerUnitH = pixelsX > 0 ? pixelsX : 0;
  sysWindow->pixelsPerUnitV = pixelsY > 0 ? pixelsY : 0;
  // These fields must be set before the bars change: showing or hiding a bar alters the client
  // area, and a resulting resize runs OnSize, which computes its limits from them.
  sysWindow->unitsH = unitsX;
  sysWindow->unitsV = unitsY;
  sysWindow->unitsPerPageH = pageX;
  sysWindow->unitsPerPageV = pageY;
  HWND handle = sysWindow->hwnd;
  RECT outer{};
  // The outer size does not change when bars appear or vanish, and ScrollBy measures the same
  // rectangle, so both arrive at the same largest position.
  GetWindowRect(handle, &outer);
  SetScrollAxis(handle, SB_HORZ, unitsX, pixelsX, outer.right - outer.left, positionX, sysWindow->scrollPositionH);
  SetScrollAxis(handle, SB_VERT, unitsY, pixelsY, outer.bottom - outer.top, positionY, sysWindow->scrollPositionV);
  InvalidateRect(handle, nullptr, TRUE);
  // Paints before returning, so the window's paint handler runs inside this call.
  UpdateWindow(handle);
}

// The position is not clamped to the scroll range; an axis that does not
// scroll stays at 0.
void kvCanvas::Scroll(int32_t x, int32_t y) {
  if (!sysWindow) return;
  int32_t currentX = 0, currentY = 0;
  ViewStart(&currentX, &currentY);
  // Nothing is repainted when neither axis would change. Negative values other than -1 pass this
  // test, move nothing and still cause a repaint.
  if ((x == -1 || x == currentX) && (y == -1 || y == currentY)) return;
  HWND handle = sysWindow->hwnd;
  if (x >= 0 && sysWindow->pixelsPerUnitH > 0) {
    sysWindow->scrollPositionH = x;
    SetScrollPos(handle, SB_HORZ, ClampScrollValue(x), TRUE);
  }
  if (y >= 0 && sysWindow->pixelsPerUnitV > 0) {
    sysWindow->scrollPositionV = y;
    SetScrollPos(handle, SB_VERT, ClampScrollValue(y), TRUE);
  }
  // Unlike ScrollBy, this repaints the whole window whatever SetBlitScrolling has chosen.
  InvalidateRect(handle, nullptr, TRUE);
  UpdateWindow(handle);
}

// The position is in scroll units, not pixels; either pointer may be null.
void kvCanvas::ViewStart(int32_t* x, int32_t* y) {
  if (x) *x = sysWindow ? sysWindow->scrollPositionH : 0;
  if (y) *y = sysWindow ? sysWindow->scrollPositionV : 0;
}

void kvCanvas::GetUnitsPerPage(int32_t* x, int32_t* y) {
  if (x) *x = sysWindow ? sysWindow->unitsPerPageH : 0;
  if (y) *y = sysWindow ? sysWindow->unitsPerPageV : 0;
}

void kvCanvas::GetScrollAreaSize(int32_t* width, int32_t* height) {
  // Without a window the results are not written, whereas ViewStart and GetUnitsPerPage report 0.
  if (!sysWindow) return;
  if (width) *width = SaturatedProduct(sysWindow->unitsH, sysWindow->pixelsPerUnitH);
  if (height) *height = SaturatedProduct(sysWindow->unitsV, sysWindow->pixelsPerUnitV);
}

void kvCanvas::SetBlitScrolling(bool horizontal, bool vertical) {
  if (!sysWindow) return;
  // Only ScrollBy, which serves the scroll bars, reads these flags.
  sysWindow->scrollByWindowH = horizontal ? 1 : 0;
  sysWindow->scrollByWindowV = vertical ? 1 : 0;
}

void kvCanvas::MovePointer(float x, float y) {
  if (!sysWindow) return;
  RECT outer{};
  GetWindowRect(sysWindow->hwnd, &outer);
  int16_t deviceX = 0, deviceY = 0;
  sysWindow->LogicalToDevice(x, y, &deviceX, &deviceY);
  // SetCursorPos wants screen coordinates: device point (40, 30) in a window at (200, 100) puts
  // the pointer at (240, 130).
  SetCursorPos(deviceX + outer.left, deviceY + outer.top);
}

// ---- the canvas's system window ----

void kvSysWindow::ConvertCanvasPosition(float* x, float* y) {
  auto* canvas = isCanvas ? dynamic_cast<kvGenericCanvas*>(window) : nullptr;
  kvCanvasDC* dc = canvas ? canvas->GetDC() : nullptr;
  // The values then stay in device units, and ToLogical goes on with them as they are.
  if (!dc) return;
  if (x) *x = dc->DeviceToLogicalX(ToShortUnits(*x));
  if (y) *y = dc->DeviceToLogicalY(ToShortUnits(*y));
}

namespace {

// The child windows' mouse and key handling reaches the conversion through
// this hook, which the first canvas system window installs.
void ConvertPositionOf(kvSysWindow* sysWindow, float* x, float* y) {
  if (sysWindow) sysWindow->ConvertCanvasPosition(x, y);
}

}  // namespace

kvSysCanvas::kvSysCanvas(kvSysWindow* parentSys, kvGenericCanvas* canvas, int x, int y, int width, int height,
                         DWORD style)
    : kvSysChildWindow(parentSys, "kvCanvasClass", canvas, x, y, width, height, style, nullptr) {
  isCanvas = 1;
  // Every canvas stores the same function, so repeating this changes nothing. Before the first
  // canvas exists the hook is null and ToLogical skips it.
  kvCanvasDeviceToLogical = ConvertPositionOf;
}

bool kvSysCanvas::EraseBackground(HDC handle) {
  if (!backgroundBrush) return false;
  RECT client{};
  GetClientRect(hwnd, &client);
  // The client rectangle is in pixels, so the fill needs the mode in which one logical unit is one
  // pixel.
  int previous = SetMapMode(handle, MM_TEXT);
  FillRect(handle, &client, backgroundBrush);
  SetMapMode(handle, previous);
  auto* canvas = dynamic_cast<kvGenericCanvas*>(window);
  kvCanvasDC* dc = canvas ? canvas->GetDC() : nullptr;
  // Switching to MM_TEXT resets the extents, and going back to a scalable mode does not restore
  // them. They are set after the mode is back because the fixed modes ignore them. With a window
  // extent of 500, one logical unit covers 1000 / 500 = 2 pixels.
  SetViewportExtEx(handle, 1000, 1000, nullptr);
  if (dc) SetWindowExtEx(handle, dc->windowExtentX, dc->windowExtentY, nullptr);
  return true;
}
