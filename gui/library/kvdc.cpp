// Device contexts: the generic drawing state and bounding box, and the
// Windows device context's primitives, attributes, clipping, mapping modes,
// conversions, documents and block transfers.
#include "kvdc.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "kvcanvas.h"
#include "kvgdi.h"
#include "kvlist.h"
#include "kvsyswin.h"
#include "kvutils.h"

// ---- the generic device context ----

kvGenericDC::kvGenericDC() { kindId = kvKIND_DC; }

kvGenericDC::~kvGenericDC() = default;

void kvGenericDC::SetAutoSetting(int16_t flag) { autoSetting = flag; }
void kvGenericDC::BeginDrawing() {}
void kvGenericDC::EndDrawing() {}

namespace {

// A copy of a point list as an array, for the array forms of lines and
// polygons.
std::vector<kvFloatPoint> PointsOf(kvList* points) {
  std::vector<kvFloatPoint> array;
  // A null list gives an empty array, so the array forms receive a count of 0.
  if (!points) return array;
  array.reserve(static_cast<size_t>(points->Number()));
  for (kvNode* node = points->Head(); node; node = node->Successor()) {
    auto* point = static_cast<kvFloatPoint*>(node->Payload());
    // A node without a point becomes 0, 0 rather than being skipped, so the array keeps one entry
    // per node.
    array.emplace_back(point ? point->x : 0.0f, point ? point->y : 0.0f);
  }
  return array;
}

}  // namespace

void kvGenericDC::DrawLines(kvList* points, float xOffset, float yOffset) {
  std::vector<kvFloatPoint> array = PointsOf(points);
  DrawLines(static_cast<int32_t>(array.size()), array.data(), xOffset, yOffset);
}

void kvGenericDC::DrawPolygon(kvList* points, float xOffset, float yOffset, int16_t fillRule) {
  std::vector<kvFloatPoint> array = PointsOf(points);
  DrawPolygon(static_cast<int32_t>(array.size()), array.data(), xOffset, yOffset, fillRule);
}

// The list holds the array's own points and lets go of them at the end.
void kvGenericDC::DrawSpline(int32_t count, kvFloatPoint* points) {
  kvList list;
  for (int32_t i = 0; points && i < count; i++) list.Append(&points[i]);
  DrawSpline(&list);
}

void kvGenericDC::DrawSpline(float x1, float y1, float x2, float y2, float x3, float y3) {
  // The points are declared before the list that refers to them, so they are destroyed after it.
  kvFloatPoint first(x1, y1), second(x2, y2), third(x3, y3);
  kvList list;
  list.Append(&first);
  list.Append(&second);
  list.Append(&third);
  DrawSpline(&list);
}

void kvGenericDC::SetTextForeground(kvColour* colour) {
  // The colour is copied, so the caller's object may go away afterwards; null leaves the present
  // colour as it is.
  if (colour) textForeground = *colour;
}

void kvGenericDC::SetTextBackground(kvColour* colour) {
  if (colour) textBackground = *colour;
}

void kvGenericDC::SetBackgroundMode(int16_t mode) { backgroundMode = mode; }
bool kvGenericDC::Ok() { return ok != 0; }
int16_t kvGenericDC::GetMapMode() { return mappingMode; }
kvBrush* kvGenericDC::GetBackground() { return backgroundBrush; }
kvBrush* kvGenericDC::GetBrush() { return brush; }
kvFont* kvGenericDC::GetFont() { return font; }
int16_t kvGenericDC::GetLogicalFunction() { return logicalFunction; }
kvPen* kvGenericDC::GetPen() { return pen; }
// Points at the member itself, so it stays valid only as long as this device context, and changes
// made through it alter the context's colour.
kvColour* kvGenericDC::GetTextForeground() { return &textForeground; }
kvColour* kvGenericDC::GetTextBackground() { return &textBackground; }

// Only the fields change here. The conversions read them at once, but a handle's window extent
// follows them only when kvDC::SetMapMode works it out again.
void kvGenericDC::SetLogicalOrigin(float x, float y) {
  logicalOriginX = x;
  logicalOriginY = y;
}

void kvGenericDC::SetDeviceOrigin(float x, float y) {
  deviceOriginX = x;
  deviceOriginY = y;
}

// kvDC::SetMapMode overwrites these two with the scale of its mode whenever the device reports its
// sizes.
void kvGenericDC::SetLogicalScale(float x, float y) {
  logicalScaleX = x;
  logicalScaleY = y;
}

void kvGenericDC::GetSize(float* width, float* height) {
  // The box counts as empty while all four fields hold their starting marks; the size is then 0
  // instead of the difference between the marks.
  bool empty = minX == kvEMPTY_BOX_MIN && minY == kvEMPTY_BOX_MIN && maxX == kvEMPTY_BOX_MAX &&
               maxY == kvEMPTY_BOX_MAX;
  if (width) *width = empty ? 0.0f : maxX - minX;
  if (height) *height = empty ? 0.0f : maxY - minY;
}

// The four tests are independent because the first point has to become both minimum and maximum.
// Points 10, 20 and then 4, 30 give a box from 4 to 10 across and from 20 to 30 down.
void kvGenericDC::CalcBoundingBox(float x, float y) {
  if (x < minX) minX = x;
  if (y < minY) minY = y;
  if (x > maxX) maxX = x;
  if (y > maxY) maxY = y;
}

float kvGenericDC::MinX() { return minX; }
float kvGenericDC::MaxX() { return maxX; }
float kvGenericDC::MinY() { return minY; }
float kvGenericDC::MaxY() { return maxY; }

void kvGenericDC::GetClippingRegion(float* x, float* y, float* width, float* height) {
  // Without a clipping region every result is 0, whatever the corner fields still hold from an
  // earlier one. Each result pointer may be null.
  bool set = clipping != 0;
  if (x) *x = set ? clipLeft : 0.0f;
  if (y) *y = set ? clipTop : 0.0f;
  if (width) *width = set ? static_cast<float>(clipRight - clipLeft) : 0.0f;
  if (height) *height = set ? static_cast<float>(clipBottom - clipTop) : 0.0f;
}

// ---- raster operations ----

int LogicalFunctionToROP2(int16_t function) {
  switch (function) {
    case 0: return R2_WHITE;
    case kvXOR: return R2_NOTXORPEN;
    case kvINVERT: return R2_NOT;
    case kvOR_REVERSE: return R2_MERGEPENNOT;
    case kvAND_REVERSE: return R2_MASKPENNOT;
    case 6: return R2_MASKPEN;
    case 7: return R2_MASKNOTPEN;
    case 11: return R2_NOTCOPYPEN;
    case 12: return R2_MERGENOTPEN;
    case 14: return R2_MERGEPEN;
    case 15: return R2_BLACK;
    // Codes without a case of their own draw as a plain copy of the pen.
    default: return R2_COPYPEN;
  }
}

DWORD LogicalFunctionToBlitOperation(int16_t function) {
  switch (function) {
    case 0: return WHITENESS;
    case kvXOR: return SRCINVERT;
    case kvINVERT: return DSTINVERT;
    case kvOR_REVERSE: return MERGEPAINT;
    case kvAND_REVERSE: return SRCERASE;
    case 6: return MERGECOPY;
    case 11: return NOTSRCCOPY;
    case 14: return MERGEPAINT;
    case 15: return BLACKNESS;
    default: return SRCCOPY;  // 5, 7, 12 and every other code
  }
}

// ---- the Windows device context ----

namespace {

// Head of a doubly linked list of the existing kvDC objects, chained through nextLive and
// previousLive. kvForgetDrawingObject walks it to reach each context that may refer to an object.
kvDC* liveDCs = nullptr;

// Null unless the canvas has a window with a handle, so callers need a single test before
// borrowing from it.
kvSysWindow* CanvasWindow(kvCanvas* canvas) {
  kvSysWindow* sys = canvas ? canvas->GetSysWindow() : nullptr;
  return sys && sys->hwnd ? sys : nullptr;
}

// The handle of one operation, given back when the operation ends.
class Drawing {
 public:
  // A canvas without a window gives the handle 0. Callers either test for it or let the GDI calls
  // fail on it.
  explicit Drawing(kvDC* dc) : dc_(dc), handle(dc->AcquireHandle()) {}
  ~Drawing() { dc_->ReleaseHandle(handle); }
  // A copy would return the same borrowed handle a second time when it is destroyed.
  Drawing(const Drawing&) = delete;
  Drawing& operator=(const Drawing&) = delete;

 private:
  kvDC* dc_;

 public:
  const HDC handle;
};

// A missing colour counts as the value 0, which is black.
uint32_t ValueOf(const kvColour* colour) { return colour ? colour->PixelValue() : 0; }

}  // namespace

kvDC::kvDC() {
  // New contexts go in at the front, so linking needs no walk through the list.
  nextLive = liveDCs;
  if (liveDCs) liveDCs->previousLive = this;
  liveDCs = this;
}

kvDC::~kvDC() {
  delete[] outputName;
  outputName = nullptr;
  if (handle) {
    // The handle's original objects go back in first, because GDI does not delete a pen, brush,
    // font or bitmap properly while a device context has it selected.
    RestoreObjects(handle);
    DeleteDC(handle);
    handle = 0;
  }
  // A context with no predecessor is the head of the list, so the head moves on instead.
  if (previousLive) previousLive->nextLive = nextLive;
  else liveDCs = nextLive;
  if (nextLive) nextLive->previousLive = previousLive;
}

// An own handle wins over the canvas's window. A borrowed one has to be matched by one
// ReleaseHandle, which is what Drawing takes care of.
HDC kvDC::AcquireHandle() {
  if (handle) return handle;
  if (kvSysWindow* sys = CanvasWindow(canvas)) return sys->BorrowDC();
  return 0;
}

void kvDC::ReleaseHandle(HDC dc) {
  // An own handle stays with the object until its destructor, and 0 means that nothing was
  // borrowed.
  if (handle || !dc) return;
  if (kvSysWindow* sys = CanvasWindow(canvas)) sys->ReturnDC();
}

void kvDC::BeginDrawing() {
  if (handle) return;
  if (kvSysWindow* sys = CanvasWindow(canvas)) {
    // This extra borrow is held until EndDrawing, around the borrows each operation makes for
    // itself. The count allows nested calls.
    sys->BorrowDC();
    drawingBorrows++;
  }
}

void kvDC::EndDrawing() {
  // Without a matching BeginDrawing there is nothing to return, and a surplus ReturnDC would upset
  // the window's pairing of borrows.
  if (handle || drawingBorrows == 0) return;
  drawingBorrows--;
  if (kvSysWindow* sys = CanvasWindow(canvas)) sys->ReturnDC();
}

// The device position of logical 0, 0, which the array forms add to each point in place of
// converting the points one by one. It is 0, 0 without a canvas window.
POINT kvDC::CanvasOffset() {
  kvSysWindow* sys = canvas ? canvas->GetSysWindow() : nullptr;
  if (!sys) return POINT{0, 0};
  int16_t x = 0, y = 0;
  sys->LogicalToDevice(0.0f, 0.0f, &x, &y);
  return POINT{x, y};
}

// The coordinates are cut to 16-bit whole units before the window shifts them, so 10.9 is placed
// as 10. Without a canvas window the cut values are used unshifted.
POINT kvDC::DevicePoint(double x, double y) {
  int16_t px = ToShortUnits(x), py = ToShortUnits(y);
  kvSysWindow* sys = canvas ? canvas->GetSysWindow() : nullptr;
  if (sys) sys->LogicalToDevice(px, py, &px, &py);
  return POINT{px, py};
}

void kvDC::SelectKeeping(HDC dc, HGDIOBJ object, HGDIOBJ& displaced) {
  HGDIOBJ previous = SelectObject(dc, object);
  // Only the first displaced object is kept, since that is the handle's own. Selecting font A and
  // then font B displaces A the second time, and A must not end up as the one to restore.
  if (!displaced) displaced = previous;
}

void kvDC::RestoreObjects(HDC dc) {
  // Each slot is cleared afterwards, so the next selection records a fresh original instead of
  // keeping a stale one.
  for (HGDIOBJ* displaced : {&displacedBitmap, &displacedPen, &displacedBrush, &displacedFont}) {
    if (*displaced) SelectObject(dc, *displaced);
    *displaced = 0;
  }
}

// With automatic setting on, the pen is realised and selected again before drawing, so changes
// made to it since SetPen take effect. AutoBrush does the same for the brush.
void kvDC::AutoPen() {
  if (autoSetting && pen) SetPen(pen);
}

void kvDC::AutoBrush() {
  if (autoSetting && brush) SetBrush(brush);
}

void kvDC::Forget(const void* object) {
  if (!object) return;
  // The handle is acquired only on a match, because kvForgetDrawingObject calls this for every
  // live context and most of that borrowing would be for nothing.
  if (pen == object || brush == object || font == object) {
    Drawing d(this);
    if (pen == object) {
      pen = nullptr;
      // A stock pen takes the place of the forgotten one, so the handle no longer holds it when
      // its GDI object is deleted. The brush and the font below follow the same rule.
      if (d.handle) SelectObject(d.handle, GetStockObject(BLACK_PEN));
    }
    if (brush == object) {
      brush = nullptr;
      if (d.handle) SelectObject(d.handle, GetStockObject(WHITE_BRUSH));
    }
    if (font == object) {
      font = nullptr;
      if (d.handle) SelectObject(d.handle, GetStockObject(SYSTEM_FONT));
    }
  }
  if (backgroundBrush == object) {
    // The canvas's window erases with the brush's drawing object.
    kvSysWindow* sys = canvas ? canvas->GetSysWindow() : nullptr;
    // This reads gdiBrush from the brush itself, so the object must still be intact when it is
    // forgotten. A window that has since been given another brush keeps that one.
    if (sys && sys->backgroundBrush == backgroundBrush->gdiBrush)
      sys->backgroundBrush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    backgroundBrush = nullptr;
  }
  if (selectedBitmap == object) {
    selectedBitmap = nullptr;
    // The bitmap the handle had at first goes back in. The slot is then cleared, so RestoreObjects
    // does not select it again.
    if (handle && displacedBitmap) SelectObject(handle, displacedBitmap);
    displacedBitmap = 0;
  }
}

void kvForgetDrawingObject(const void* object) {
  // Several contexts can share one pen, brush or font, so the walk does not stop at the first
  // match.
  for (kvDC* dc = liveDCs; dc; dc = dc->nextLive) dc->Forget(object);
}

// ---- primitives ----

void kvDC::FloodFill(float x, float y, kvColour* colour, int16_t style) {
  AutoBrush();
  Drawing d(this);
  POINT p = DevicePoint(x, y);
  // With the surface style the fill spreads over the area that has the given colour; otherwise it
  // spreads until it meets that colour. The box grows by the starting point alone, since the
  // filled extent is not known here.
  ExtFloodFill(d.handle, p.x, p.y, ValueOf(colour), style == kvFLOOD_SURFACE ? FLOODFILLSURFACE : FLOODFILLBORDER);
  CalcBoundingBox(ToShortUnits(x), ToShortUnits(y));
}

// Pixels cannot be read back: the result is false and the colour object is left untouched.
bool kvDC::GetPixel(float, float, kvColour*) { return false; }

void kvDC::DrawLine(float x1, float y1, float x2, float y2) { StrokeLine(x1, y1, x2, y2); }

void kvDC::DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2) { StrokeLine(x1, y1, x2, y2); }

// Both forms: the box grows by the points as given (integers convert
// exactly).
void kvDC::StrokeLine(double x1, double y1, double x2, double y2) {
  AutoPen();
  Drawing d(this);
  POINT a = DevicePoint(x1, y1), b = DevicePoint(x2, y2);
  MoveToEx(d.handle, a.x, a.y, nullptr);
  LineTo(d.handle, b.x, b.y);
  // The box takes the points as the caller gave them, not the shifted device points, so it does
  // not depend on how far the canvas is scrolled.
  CalcBoundingBox(static_cast<float>(x1), static_cast<float>(y1));
  CalcBoundingBox(static_cast<float>(x2), static_cast<float>(y2));
}

// The arms reach 2000 units each way, ending at the edge of the 16-bit
// range.
void kvDC::CrossHair(int16_t x, int16_t y) {
  AutoPen();
  Drawing d(this);
  // The arms are worked out in double, so the sum itself cannot overflow: from x = 32000 the right
  // arm would reach 34000 and stops at 32767.
  POINT left = DevicePoint(x - 2000.0, y), right = DevicePoint(x + 2000.0, y);
  POINT top = DevicePoint(x, y - 2000.0), bottom = DevicePoint(x, y + 2000.0);
  MoveToEx(d.handle, left.x, left.y, nullptr);
  LineTo(d.handle, right.x, right.y);
  MoveToEx(d.handle, top.x, top.y, nullptr);
  LineTo(d.handle, bottom.x, bottom.y);
  CalcBoundingBox(ToShortUnits(x - 2000.0), ToShortUnits(y - 2000.0));
  CalcBoundingBox(ToShortUnits(x + 2000.0), ToShortUnits(y + 2000.0));
}

// Equal start and end points make a full circle; otherwise an open arc, or
// a filled pie with any brush that is not transparent.
void kvDC::DrawArc(float x1, float y1, float x2, float y2, float centreX, float centreY) {
  // The radius is the distance from the centre to the first point: centre 50, 50 and start 53, 54
  // give 5. The second point only sets the direction in which the arc ends.
  double dx = static_cast<double>(centreX) - x1, dy = static_cast<double>(centreY) - y1;
  double radius = std::sqrt(dx * dx + dy * dy);
  // The points are compared after truncation, so 10.2 and 10.9 count as equal and also give the
  // full circle.
  if (ToShortUnits(x1) == ToShortUnits(x2) && ToShortUnits(y1) == ToShortUnits(y2)) {
    DrawEllipse(static_cast<float>(centreX - radius), static_cast<float>(centreY - radius),
                static_cast<float>(2 * radius), static_cast<float>(2 * radius));
    return;
  }
  AutoPen();
  Drawing d(this);
  POINT start = DevicePoint(x1, y1), end = DevicePoint(x2, y2), centre = DevicePoint(centreX, centreY);
  // The radius is measured again between the device points, so the square passed to GDI fits the
  // truncated and shifted centre and start rather than the original floats.
  double ex = static_cast<double>(centre.x) - start.x, ey = static_cast<double>(centre.y) - start.y;
  double deviceRadius = std::sqrt(ex * ex + ey * ey);
  MoveToEx(d.handle, start.x, start.y, nullptr);
  int left = ToShortUnits(centre.x - deviceRadius), top = ToShortUnits(centre.y - deviceRadius);
  int right = ToShortUnits(centre.x + deviceRadius), bottom = ToShortUnits(centre.y + deviceRadius);
  if (!brush || brush->style == kvTRANSPARENT) {
    // GDI draws from the start to the end counter-clockwise unless the handle's arc direction was
    // changed, so swapping the two points draws the other part of the circle.
    Arc(d.handle, left, top, right, bottom, start.x, start.y, end.x, end.y);
  } else {
    AutoBrush();
    Pie(d.handle, left, top, right, bottom, start.x, start.y, end.x, end.y);
  }
  // The box grows by the whole circle even when only a small part of it was drawn.
  CalcBoundingBox(static_cast<float>(centreX - radius), static_cast<float>(centreY - radius));
  CalcBoundingBox(static_cast<float>(centreX + radius), static_cast<float>(centreY + radius));
}

void kvDC::DrawPoint(float x, float y) {
  AutoPen();
  Drawing d(this);
  POINT p = DevicePoint(x, y);
  // SetPixel takes its colour as an argument and ignores the selected pen, so the pen's colour is
  // passed on; without a pen the point is black.
  SetPixel(d.handle, p.x, p.y, pen ? ValueOf(pen->colour) : 0);
  CalcBoundingBox(x, y);
}

void kvDC::DrawLines(kvList* points, float xOffset, float yOffset) {
  // The base class copies the list into an array and passes it to the array form, so list and
  // array drawing share one path.
  kvGenericDC::DrawLines(points, xOffset, yOffset);
}

void kvDC::DrawPolygon(kvList* points, float xOffset, float yOffset, int16_t fillRule) {
  kvGenericDC::DrawPolygon(points, xOffset, yOffset, fillRule);
}

namespace {

// The device points of an array: each point plus the offset, truncated.
// Sums of coordinates are taken in single precision, as the coordinates are
// floats (so 0.1 and 0.9 make 1, not 0.99999998).
template <typename Point>
std::vector<POINT> DeviceArray(int32_t count, const Point* points, float xOffset, float yOffset) {
  std::vector<POINT> array;
  // A null array or a count of 0 or less gives no points, and the callers then have nothing to add
  // to the box.
  if (!points || count <= 0) return array;
  array.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; i++)
    array.push_back(POINT{ToShortUnits(points[i].x + xOffset), ToShortUnits(points[i].y + yOffset)});
  return array;
}

}  // namespace

void kvDC::DrawLines(int32_t count, kvPixelPoint* points, int16_t xOffset, int16_t yOffset) {
  AutoPen();
  Drawing d(this);
  POINT shift = CanvasOffset();
  std::vector<POINT> array =
      DeviceArray(count, points, static_cast<float>(shift.x + xOffset), static_cast<float>(shift.y + yOffset));
  Polyline(d.handle, array.data(), static_cast<int>(array.size()));
  // The loop runs to the size of the converted array, not to count, because that array is empty
  // when points is null.
  for (int32_t i = 0; i < static_cast<int32_t>(array.size()); i++)
    CalcBoundingBox(static_cast<float>(points[i].x + xOffset), static_cast<float>(points[i].y + yOffset));
}

void kvDC::DrawLines(int32_t count, kvFloatPoint* points, float xOffset, float yOffset) {
  AutoPen();
  Drawing d(this);
  POINT shift = CanvasOffset();
  // The offset is truncated before it is added, while the point keeps its fraction until the sum
  // is cut. Without a shift, a point at 1.5 with the offset 2.7 is drawn at 1.5 + 2 = 3.5, cut to
  // 3; the box takes 4.2.
  std::vector<POINT> array = DeviceArray(count, points, static_cast<float>(shift.x + ToShortUnits(xOffset)),
                                         static_cast<float>(shift.y + ToShortUnits(yOffset)));
  Polyline(d.handle, array.data(), static_cast<int>(array.size()));
  for (int32_t i = 0; i < static_cast<int32_t>(array.size()); i++)
    CalcBoundingBox(points[i].x + xOffset, points[i].y + yOffset);
}

void kvDC::DrawPolygon(int32_t count, kvFloatPoint* points, float xOffset, float yOffset, int16_t fillRule) {
  AutoPen();
  Drawing d(this);
  POINT shift = CanvasOffset();
  std::vector<POINT> array = DeviceArray(count, points, static_cast<float>(shift.x + ToShortUnits(xOffset)),
                                         static_cast<float>(shift.y + ToShortUnits(yOffset)));
  // The fill mode belongs to the handle, which later operations may use too, so the previous one
  // is put back. A result of 0 means the call failed and there is nothing to restore.
  int previous = SetPolyFillMode(d.handle, fillRule == kvODDEVEN_RULE ? ALTERNATE : WINDING);
  Polygon(d.handle, array.data(), static_cast<int>(array.size()));
  if (previous) SetPolyFillMode(d.handle, previous);
  for (int32_t i = 0; i < static_cast<int32_t>(array.size()); i++)
    CalcBoundingBox(points[i].x + xOffset, points[i].y + yOffset);
}

void kvDC::DrawRectangle(float x, float y, float width, float height) {
  DrawBoxShape(BoxShape::Rectangle, x, y, width, height, 0);
}

// The radius is the corner ellipse's width and height.
void kvDC::DrawRoundedRectangle(float x, float y, float width, float height, float radius) {
  DrawBoxShape(BoxShape::RoundedRectangle, x, y, width, height, ToShortUnits(radius));
}

void kvDC::DrawEllipse(float x, float y, float width, float height) {
  DrawBoxShape(BoxShape::Ellipse, x, y, width, height, 0);
}

// The corners are the point and the point plus the size, each truncated
// and shifted; the box grows by both.
void kvDC::DrawBoxShape(BoxShape shape, float x, float y, float width, float height, int corner) {
  AutoPen();
  Drawing d(this);
  // The far corner is summed first and truncated afterwards, so the size in pixels can differ from
  // the truncated size: x = 10.6 with width 5.6 runs from 10 to 16, which is 6 and not 5.
  float right = x + width, bottom = y + height;
  POINT a = DevicePoint(x, y), b = DevicePoint(right, bottom);
  switch (shape) {
    case BoxShape::Rectangle: Rectangle(d.handle, a.x, a.y, b.x, b.y); break;
    case BoxShape::RoundedRectangle: RoundRect(d.handle, a.x, a.y, b.x, b.y, corner, corner); break;
    case BoxShape::Ellipse: Ellipse(d.handle, a.x, a.y, b.x, b.y); break;
  }
  CalcBoundingBox(x, y);
  CalcBoundingBox(right, bottom);
}

void kvDC::DrawIcon(kvIcon* icon, float x, float y) {
  Drawing d(this);
  POINT p = DevicePoint(x, y);
  ::DrawIcon(d.handle, p.x, p.y, icon ? icon->handle : 0);
  // The box grows by the icon's top left corner only; its size is not added.
  CalcBoundingBox(x, y);
}

void kvDC::DrawText(const char* text, float x, float y) {
  const char* shown = text ? text : "";
  Drawing d(this);
  POINT p = DevicePoint(x, y);
  // The font is selected before the text is drawn and measured, so the extent added to the box at
  // the end belongs to the same font.
  if (font && font->gdiFont) SelectKeeping(d.handle, font->gdiFont, displacedFont);
  if (textForeground.IsSet()) SetTextColor(d.handle, textForeground.PixelValue());
  COLORREF previousBackground = 0;
  if (textBackground.IsSet()) previousBackground = SetBkColor(d.handle, textBackground.PixelValue());
  // In the transparent mode the pixels behind the letters stay; otherwise they are filled with the
  // background colour set just above.
  SetBkMode(d.handle, backgroundMode == kvTRANSPARENT ? TRANSPARENT : OPAQUE);
  TextOut(d.handle, p.x, p.y, shown, static_cast<int>(std::strlen(shown)));
  // The handle's background colour is put back because Clear fills with it, and a text's
  // background must not become the colour of the cleared area.
  if (textBackground.IsSet()) SetBkColor(d.handle, previousBackground);
  float width = 0.0f, height = 0.0f;
  GetTextExtent(shown, &width, &height, nullptr, nullptr);
  int16_t tx = ToShortUnits(x), ty = ToShortUnits(y);
  CalcBoundingBox(tx, ty);
  // The box runs from the truncated position over the measured extent: a text 40 wide at x = 10.7
  // adds 10 to 50.
  CalcBoundingBox(tx + width, ty + height);
}

// Fills the canvas's client area or the selected bitmap with the handle's
// background colour, in pixels, then puts the handle back into the
// anisotropic mapping.
void kvDC::Clear() {
  Drawing d(this);
  RECT area{0, 0, 0, 0};
  if (kvSysWindow* sys = CanvasWindow(canvas)) {
    // The canvas's window comes before a selected bitmap. With neither, the rectangle stays empty
    // and nothing is filled.
    GetClientRect(sys->hwnd, &area);
  } else if (selectedBitmap) {
    area = RECT{0, 0, selectedBitmap->width, selectedBitmap->height};
  }
  ::SetMapMode(d.handle, MM_TEXT);
  // The brush is made for this one fill and is never selected into the handle, so it can be
  // deleted straight afterwards.
  HBRUSH fill = CreateSolidBrush(GetBkColor(d.handle));
  FillRect(d.handle, &area, fill);
  DeleteObject(fill);
  ::SetMapMode(d.handle, MM_ANISOTROPIC);
  // Switching to MM_TEXT replaced the extents, so both are set again, the window's from the fields
  // that SetMapMode worked out.
  SetViewportExtEx(d.handle, 1000, 1000, nullptr);
  SetWindowExtEx(d.handle, windowExtentX, windowExtentY, nullptr);
}

// ---- documents ----

bool kvDC::StartDoc(const char* message) {
  // A document needs the context's own handle; one that only borrows from a canvas reports false,
  // and the other document and page calls do nothing for it.
  if (!handle) return false;
  DOCINFO info{W16_SIZEOF_DOCINFO, message, outputName};
  // GDI returns a job number above 0 on success, and 0 or less on failure.
  return ::StartDoc(handle, &info) > 0;
}

void kvDC::EndDoc() {
  if (handle) ::EndDoc(handle);
}

void kvDC::StartPage() {
  if (handle) ::StartPage(handle);
}

void kvDC::EndPage() {
  if (handle) ::EndPage(handle);
}

// ---- attributes ----

void kvDC::SetFont(kvFont* newFont) {
  font = newFont;
  // Null only drops the record: the handle keeps the font it had. SetPen and SetBrush treat null
  // in the same way.
  if (!newFont) return;
  Drawing d(this);
  newFont->Realise(d.handle);
  if (newFont->gdiFont) SelectKeeping(d.handle, newFont->gdiFont, displacedFont);
}

void kvDC::SetPen(kvPen* newPen) {
  pen = newPen;
  if (!newPen) return;
  newPen->Realise();
  Drawing d(this);
  HGDIOBJ previous = newPen->SelectInto(d.handle);
  // SelectInto does the selecting itself and returns what it displaced, so the rule of
  // SelectKeeping, to record only the first, is repeated here and in SetBrush.
  if (!displacedPen) displacedPen = previous;
}

void kvDC::SetBrush(kvBrush* newBrush) {
  brush = newBrush;
  if (!newBrush) return;
  newBrush->Realise();
  Drawing d(this);
  HGDIOBJ previous = newBrush->SelectInto(d.handle);
  if (!displacedBrush) displacedBrush = previous;
}

void kvDC::SetLogicalFunction(int16_t function) {
  logicalFunction = function;
  // A negative code is recorded, but the handle keeps its present raster operation.
  if (function < 0) return;
  Drawing d(this);
  if (d.handle) SetROP2(d.handle, LogicalFunctionToROP2(function));
}

// A transparent background brush leaves the canvas unerased. The handle's
// background colour is set only when the colour or the handle changed.
void kvDC::SetBackground(kvBrush* newBrush) {
  backgroundBrush = newBrush;
  if (!newBrush) return;
  newBrush->Realise();
  // The window is taken even when it has no handle yet, so the brush is already recorded for its
  // later erasing.
  if (kvSysWindow* sys = canvas ? canvas->GetSysWindow() : nullptr) {
    sys->backgroundBrush = newBrush->style == kvTRANSPARENT ? static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))
                                                           : newBrush->gdiBrush;
  }
  Drawing d(this);
  uint32_t colour = ValueOf(newBrush->colour);
  // A background colour belongs to the handle, not to this object, so a different handle needs it
  // set even when the colour is the same as before.
  if (colour != backgroundColour || d.handle != backgroundColourHandle) {
    SetBkColor(d.handle, colour);
    backgroundColour = colour;
    backgroundColourHandle = d.handle;
  }
}

void kvDC::SetBackgroundMode(int16_t mode) {
  backgroundMode = mode;
  Drawing d(this);
  SetBkMode(d.handle, mode == kvTRANSPARENT ? TRANSPARENT : OPAQUE);
}

// ---- clipping ----

void kvDC::SetClippingRegion(float x, float y, float width, float height) {
  // The region is recorded whether or not a handle can be had, so ApplyClipping can put it into
  // one later.
  clipping = 1;
  clipLeft = ToShortUnits(x);
  clipTop = ToShortUnits(y);
  clipRight = ToShortUnits(x + width);
  clipBottom = ToShortUnits(y + height);
  Drawing d(this);
  ApplyClipping(d.handle);
}

// Intersected with the clipping the handle has already.
void kvDC::ApplyClipping(HDC dc) {
  if (!clipping || !dc) return;
  POINT shift = CanvasOffset();
  // The fields stay unshifted and the canvas offset is added only here, so the same region can be
  // applied again after scrolling. As the call intersects, it can only narrow the clipping;
  // DestroyClippingRegion has to come first to widen it.
  IntersectClipRect(dc, clipLeft + shift.x, clipTop + shift.y, clipRight + shift.x, clipBottom + shift.y);
}

void kvDC::DestroyClippingRegion() {
  Drawing d(this);
  if (clipping && d.handle) {
    HRGN everything = CreateRectRgn(0, 0, 32000, 32000);
    // GDI takes a copy of the region, so this one can be deleted right after the call.
    SelectClipRgn(d.handle, everything);
    DeleteObject(everything);
  }
  // Cleared even without a handle, so that ApplyClipping does not bring the old region back.
  clipping = 0;
}

// ---- text metrics ----

float kvDC::GetCharHeight() {
  Drawing d(this);
  // Zeroed beforehand, so a failed call, for instance on the handle 0, yields a height of 0.
  // GetCharWidth and GetTextExtent rely on the same.
  TEXTMETRIC tm{};
  GetTextMetrics(d.handle, &tm);
  return static_cast<float>(tm.tmHeight);
}

float kvDC::GetCharWidth() {
  Drawing d(this);
  TEXTMETRIC tm{};
  GetTextMetrics(d.handle, &tm);
  return static_cast<float>(tm.tmAveCharWidth);
}

// Measured with the font the handle has selected.
void kvDC::GetTextExtent(const char* text, float* width, float* height, float* descent, float* externalLeading) {
  const char* measured = text ? text : "";
  Drawing d(this);
  SIZE extent{};
  GetTextExtentPoint(d.handle, measured, static_cast<int>(std::strlen(measured)), &extent);
  TEXTMETRIC tm{};
  GetTextMetrics(d.handle, &tm);
  if (width) *width = static_cast<float>(extent.cx);
  if (height) *height = static_cast<float>(extent.cy);
  if (descent) *descent = static_cast<float>(tm.tmDescent);
  if (externalLeading) *externalLeading = static_cast<float>(tm.tmExternalLeading);
}

// ---- mapping modes and conversions ----

// The logical scale follows from the device's pixels per millimetre; the
// handle maps a window of the scaled extent onto a viewport of 1000 by
// 1000 pixels.
void kvDC::SetMapMode(int16_t mode) {
  mappingMode = mode;
  Drawing d(this);
  int horzRes = GetDeviceCaps(d.handle, HORZRES), vertRes = GetDeviceCaps(d.handle, VERTRES);
  int horzSize = GetDeviceCaps(d.handle, HORZSIZE), vertSize = GetDeviceCaps(d.handle, VERTSIZE);
  // A size of 0 in millimetres would divide by zero. If any of the four values is 0, the logical
  // scale keeps what it had.
  if (horzRes && vertRes && horzSize && vertSize) {
    float px = static_cast<float>(horzRes) / static_cast<float>(horzSize);
    float py = static_cast<float>(vertRes) / static_cast<float>(vertSize);
    // Tenths divide by 10 rather than multiply by 0.1f, which is not exact
    // in floating point and would put whole numbers of tenths just below.
    switch (mode) {
      case kvMM_TENTHS: logicalScaleX = px / 10.0f, logicalScaleY = py / 10.0f; break;
      // A twip is 1/1440 inch, 25.4 / 1440 = 0.017638889 mm; the factor for points below is 25.4 /
      // 72 = 0.352777778 mm.
      case kvMM_TWIPS: logicalScaleX = px * 0.017638889f, logicalScaleY = py * 0.017638889f; break;
      case kvMM_POINTS: logicalScaleX = px * 0.352777778f, logicalScaleY = py * 0.352777778f; break;
      case kvMM_MILLIMETRES: logicalScaleX = px, logicalScaleY = py; break;
      default: logicalScaleX = logicalScaleY = 1.0f; break;
    }
  }
  ::SetMapMode(d.handle, MM_ANISOTROPIC);
  SetViewportExtEx(d.handle, 1000, 1000, nullptr);
  // This is the logical position of device pixel 1000. With both origins 0, logical scale 1 and
  // user scale 2 it is 500, so 500 logical units cover 1000 pixels and each takes 2. The scales
  // must not be 0.
  windowExtentX = ToShortUnits((1000.0f - deviceOriginX) / (logicalScaleX * userScaleX) + logicalOriginX);
  windowExtentY = ToShortUnits((1000.0f - deviceOriginY) / (logicalScaleY * userScaleY) + logicalOriginY);
  SetWindowExtEx(d.handle, windowExtentX, windowExtentY, nullptr);
}

void kvDC::SetUserScale(float x, float y) {
  userScaleX = x;
  userScaleY = y;
  // The window extent depends on the user scale, so the mode is set again to bring the handle into
  // line; otherwise only the conversions would change.
  SetMapMode(mappingMode);
}

// The conversions compute in single precision, as the fields are floats:
// in double precision the rounding of the scale shows, so that 640 pixels of
// a screen 169 mm wide would come out as 168.99 mm and truncate to 168.
float kvDC::DeviceToLogicalX(int16_t x) {
  // With device origin 20, combined scale 2 and logical origin 5, pixel 100 becomes (100 - 20) / 2
  // + 5 = 45.
  return ToShortUnits((static_cast<float>(x) - deviceOriginX) / (logicalScaleX * userScaleX) + logicalOriginX);
}

float kvDC::DeviceToLogicalY(int16_t y) {
  return ToShortUnits((static_cast<float>(y) - deviceOriginY) / (logicalScaleY * userScaleY) + logicalOriginY);
}

float kvDC::DeviceToLogicalXRel(int16_t distance) {
  // A distance has no position, so both origins are left out: at a combined scale of 2, 80 pixels
  // are 40 units.
  return ToShortUnits(static_cast<float>(distance) / (logicalScaleX * userScaleX));
}

float kvDC::DeviceToLogicalYRel(int16_t distance) {
  return ToShortUnits(static_cast<float>(distance) / (logicalScaleY * userScaleY));
}

int16_t kvDC::LogicalToDeviceX(float x) {
  // The reverse of DeviceToLogicalX: (45 - 5) * 2 + 20 = 100. Both directions truncate, so a round
  // trip can lose a little: with the same figures pixel 101 gives 45.5, cut to 45, and comes back
  // as 100.
  return ToShortUnits((x - logicalOriginX) * logicalScaleX * userScaleX + deviceOriginX);
}

int16_t kvDC::LogicalToDeviceY(float y) {
  return ToShortUnits((y - logicalOriginY) * logicalScaleY * userScaleY + deviceOriginY);
}

int16_t kvDC::LogicalToDeviceXRel(float distance) { return ToShortUnits(distance * logicalScaleX * userScaleX); }

int16_t kvDC::LogicalToDeviceYRel(float distance) { return ToShortUnits(distance * logicalScaleY * userScaleY); }

// ---- block transfers ----

// The source draws through its own handle, or through one fresh from its
// canvas's window; each point is shifted by its own device context's canvas.
bool kvDC::Blit(float x, float y, float width, float height, kvGenericDC* source, float sourceX, float sourceY,
                int16_t function) {
  Drawing d(this);
  // A source that is null or of another class gives null here. The source handle then stays 0,
  // which is enough only for operations that read no source, such as BLACKNESS.
  auto* from = dynamic_cast<kvDC*>(source);
  HDC sourceHandle = 0;
  HWND freshFrom = 0;
  if (from && from->handle) {
    sourceHandle = from->handle;
  } else if (kvSysWindow* sys = from ? CanvasWindow(from->canvas) : nullptr) {
    freshFrom = sys->hwnd;
    sourceHandle = GetDC(freshFrom);
  }
  POINT to = DevicePoint(x, y);
  // Without a kvDC there is no canvas to shift by, so the source point is only truncated.
  POINT at = from ? from->DevicePoint(sourceX, sourceY) : POINT{ToShortUnits(sourceX), ToShortUnits(sourceY)};
  // The width and height apply to both sides and are only truncated, never scaled, so pixels are
  // copied one to one.
  BOOL done = BitBlt(d.handle, to.x, to.y, ToShortUnits(width), ToShortUnits(height), sourceHandle, at.x, at.y,
                     LogicalFunctionToBlitOperation(function));
  // Only a handle obtained here through GetDC is released; the source's own handle stays with the
  // source.
  if (freshFrom) ReleaseDC(freshFrom, sourceHandle);
  return done != 0;
}
