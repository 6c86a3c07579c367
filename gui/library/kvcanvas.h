// Canvases: child windows for free drawing. A canvas owns the device
// context that all drawing on it goes through, scrolls in units of a chosen
// number of pixels (with the keyboard too), and repeats most drawing
// operations of its device context as its own.
#pragma once

#include <cstdint>

#include "kvchildwin.h"
#include "kvwindow.h"

class kvBrush;
class kvCanvasDC;
class kvColour;
class kvFloatPoint;
class kvFont;
class kvGenericFrame;
class kvKeyEvent;
class kvList;
class kvPen;
class kvPixelPoint;

// Canvas style bits.
enum : int32_t { kvCANVAS_BORDER = 0x40 };

class kvGenericCanvas : public kvWindow {
 public:
  kvGenericCanvas();

  // Page up and down, home and the arrows move the view (see kvcanvas.cpp).
  void OnChar(kvKeyEvent& event) override;
  void Spare(int16_t a, int16_t b) override;
  // Measured in the canvas's device context with its font.
  float GetCharWidth() override;
  float GetCharHeight() override;
  void GetTextExtent(const char* text, float* width, float* height, float* descent,
                     float* externalLeading) override;
  // Gives the device context's displaced objects back to the handle and
  // deletes the device context.
  void ReleaseDrawingObjects(HDC dc) override;

  virtual void AllowDoubleClick(bool allow);
  // Pixels per unit, units, units per page and the start position of each
  // axis; an axis with 0 units keeps its scroll bar.
  virtual void SetScrollbars(int16_t pixelsX, int16_t pixelsY, int32_t unitsX, int32_t unitsY, int32_t pageX,
                             int32_t pageY, int32_t positionX, int32_t positionY) = 0;
  // -1 (or a negative value) leaves an axis where it is.
  virtual void Scroll(int32_t x, int32_t y) = 0;
  virtual void ViewStart(int32_t* x, int32_t* y) = 0;
  virtual void GetUnitsPerPage(int32_t* x, int32_t* y) = 0;
  virtual void Spare1();
  virtual void Spare2();

  // The drawing operations of the device context, in its order.
  virtual void FloodFill(float x, float y, kvColour* colour, int16_t style);
  virtual bool GetPixel(float x, float y, kvColour* colour);
  virtual void DrawLine(float x1, float y1, float x2, float y2);
  virtual void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
  virtual void CrossHair(int16_t x, int16_t y);
  virtual void DrawArc(float x1, float y1, float x2, float y2, float centreX, float centreY);
  virtual void DrawPoint(float x, float y);
  virtual void DrawLines(kvList* points, float xOffset, float yOffset);
  virtual void DrawLines(int32_t count, kvPixelPoint* points, int16_t xOffset, int16_t yOffset);
  virtual void DrawLines(int32_t count, kvFloatPoint* points, float xOffset, float yOffset);
  virtual void DrawPolygon(kvList* points, float xOffset, float yOffset, int16_t fillRule);
  virtual void DrawPolygon(int32_t count, kvFloatPoint* points, float xOffset, float yOffset, int16_t fillRule);
  virtual void DrawRectangle(float x, float y, float width, float height);
  virtual void DrawRoundedRectangle(float x, float y, float width, float height, float radius);
  virtual void DrawEllipse(float x, float y, float width, float height);
  virtual void DrawSpline(kvList* points);
  virtual void DrawSpline(float x1, float y1, float x2, float y2, float x3, float y3);
  virtual void Clear();
  virtual void SetFont(kvFont* font);
  virtual void SetPen(kvPen* pen);
  virtual void SetBrush(kvBrush* brush);
  virtual void SetLogicalFunction(int16_t function);
  virtual void SetBackground(kvBrush* brush);
  virtual void SetTextForeground(kvColour* colour);
  virtual void SetTextBackground(kvColour* colour);
  virtual void SetClippingRegion(float x, float y, float width, float height);
  virtual void DestroyClippingRegion();
  virtual void DrawText(const char* text, float x, float y);

  // Units times pixels per unit of each axis.
  virtual void GetScrollAreaSize(int32_t* width, int32_t* height) = 0;
  virtual kvCanvasDC* GetDC();
  // Whether scrolling moves the window's contents (else it repaints).
  virtual void SetBlitScrolling(bool horizontal, bool vertical) = 0;
  // Puts the pointer at a point of the canvas's scrolled area.
  virtual void MovePointer(float x, float y) = 0;

  kvCanvasDC* dc = nullptr;
  int16_t pixelsPerUnitX = 0;
  int16_t pixelsPerUnitY = 0;
};

class kvCanvas : public kvGenericCanvas {
 public:
  // A canvas object without a window or device context.
  kvCanvas();
  // A child of the frame's window; style bit 0x40 gives it a border. The
  // name is not used.
  kvCanvas(kvGenericFrame* parent, int x, int y, int width, int height, int32_t style = 0,
           const char* name = nullptr);
  // Deletes the device context before the window goes.
  ~kvCanvas() override;

  void SetScrollbars(int16_t pixelsX, int16_t pixelsY, int32_t unitsX, int32_t unitsY, int32_t pageX, int32_t pageY,
                     int32_t positionX, int32_t positionY) override;
  void Scroll(int32_t x, int32_t y) override;
  void ViewStart(int32_t* x, int32_t* y) override;
  void GetUnitsPerPage(int32_t* x, int32_t* y) override;
  void GetScrollAreaSize(int32_t* width, int32_t* height) override;
  void SetBlitScrolling(bool horizontal, bool vertical) override;
  void MovePointer(float x, float y) override;
};

// The canvas's system window: a child window of the class with a private
// device context, which erases with the canvas's background brush.
class kvSysCanvas : public kvSysChildWindow {
 public:
  kvSysCanvas(kvSysWindow* parent, kvGenericCanvas* canvas, int x, int y, int width, int height, DWORD style);

  // Fills the client area with the background brush in pixels and puts the
  // canvas's mapping back; false without a brush.
  bool EraseBackground(HDC dc) override;
};
