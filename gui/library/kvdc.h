// Device contexts: the drawing surface of canvases, memory bitmaps and
// printers. The platform-independent device context fixes the drawing
// vocabulary in its slot order and keeps the drawing state and the bounding
// box of what was drawn; the Windows device context draws through a device
// context handle of its own or one that its canvas's window lends for each
// operation, shifting every point by the canvas's scroll offset.
//
// A device context does not own its pen, brush, background brush or font;
// one that is deleted while a device context uses it is detached from it
// first (kvForgetDrawingObject), so later drawing uses the stock object of
// the window system instead of freed memory.
#pragma once

#include <cstdint>

#include "kvcolour.h"
#include "kvroot.h"
#include "windows.h"

class kvBitmap;
class kvBrush;
class kvCanvas;
class kvFloatPoint;
class kvFont;
class kvIcon;
class kvList;
class kvPen;
class kvPixelPoint;

// Logical functions (raster operations) by the names the GUI functions use;
// every other code between 0 and 15 has a meaning of its own too.
enum : int16_t { kvXOR = 1, kvINVERT = 2, kvOR_REVERSE = 3, kvAND_REVERSE = 4, kvCOPY = 5 };

// Mapping modes: the logical unit is a pixel, a tenth of a millimetre, a
// twip, a point or a millimetre.
enum : int16_t { kvMM_PIXELS = 1, kvMM_TENTHS = 2, kvMM_TWIPS = 6, kvMM_POINTS = 7, kvMM_MILLIMETRES = 8 };

// Flood-fill styles: fill the area of the colour, or up to a border of it.
enum : int16_t { kvFLOOD_SURFACE = 1, kvFLOOD_BORDER = 2 };

// Polygon fill rules.
enum : int16_t { kvODDEVEN_RULE = 1, kvWINDING_RULE = 2 };

class kvGenericDC : public kvRootObject {
 public:
  // Kind 21; the bounding box at 0, 0, 0, 0; no clipping; auto-setting on.
  kvGenericDC();
  ~kvGenericDC() override;
  kvGenericDC(const kvGenericDC&) = delete;
  kvGenericDC& operator=(const kvGenericDC&) = delete;

  virtual void SetAutoSetting(int16_t flag);
  // A series of operations between these two uses one borrowed handle.
  virtual void BeginDrawing();
  virtual void EndDrawing();
  virtual void FloodFill(float x, float y, kvColour* colour, int16_t style) = 0;
  virtual bool GetPixel(float x, float y, kvColour* colour) = 0;
  virtual void DrawLine(float x1, float y1, float x2, float y2) = 0;
  virtual void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2) = 0;
  virtual void CrossHair(int16_t x, int16_t y) = 0;
  // An arc from the start point to the end point around the centre.
  virtual void DrawArc(float x1, float y1, float x2, float y2, float centreX, float centreY) = 0;
  virtual void DrawPoint(float x, float y) = 0;
  // The points of a list of kvFloatPoint, through the array form.
  virtual void DrawLines(kvList* points, float xOffset, float yOffset);
  virtual void DrawLines(int32_t count, kvPixelPoint* points, int16_t xOffset, int16_t yOffset) = 0;
  virtual void DrawLines(int32_t count, kvFloatPoint* points, float xOffset, float yOffset) = 0;
  virtual void DrawPolygon(kvList* points, float xOffset, float yOffset, int16_t fillRule);
  // Fill rule 1 alternates, any other winds.
  virtual void DrawPolygon(int32_t count, kvFloatPoint* points, float xOffset, float yOffset, int16_t fillRule) = 0;
  virtual void DrawRectangle(float x, float y, float width, float height) = 0;
  virtual void DrawRoundedRectangle(float x, float y, float width, float height, float radius) = 0;
  virtual void DrawEllipse(float x, float y, float width, float height) = 0;
  // The spline through a point list (kvspline.h); the array and three-point
  // forms make a list and come here.
  virtual void DrawSpline(int32_t count, kvFloatPoint* points);
  virtual void DrawSpline(kvList* points);
  virtual void DrawSpline(float x1, float y1, float x2, float y2, float x3, float y3);
  virtual void DrawIcon(kvIcon* icon, float x, float y) = 0;
  virtual void DrawText(const char* text, float x, float y) = 0;
  virtual void Clear() = 0;
  virtual bool StartDoc(const char* message) = 0;
  virtual void EndDoc() = 0;
  virtual void StartPage() = 0;
  virtual void EndPage() = 0;
  virtual void SetFont(kvFont* font) = 0;
  virtual void SetPen(kvPen* pen) = 0;
  virtual void SetBrush(kvBrush* brush) = 0;
  virtual void SetLogicalFunction(int16_t function) = 0;
  virtual void SetBackground(kvBrush* brush) = 0;
  // Copies the colour when one is given.
  virtual void SetTextForeground(kvColour* colour);
  virtual void SetTextBackground(kvColour* colour);
  // 106 (transparent) or anything else (opaque).
  virtual void SetBackgroundMode(int16_t mode);
  virtual void SetClippingRegion(float x, float y, float width, float height) = 0;
  virtual void DestroyClippingRegion() = 0;
  virtual float GetCharHeight() = 0;
  virtual float GetCharWidth() = 0;
  // Descent and external leading are written only when given.
  virtual void GetTextExtent(const char* text, float* width, float* height, float* descent,
                             float* externalLeading) = 0;
  virtual bool Ok();
  virtual void SetMapMode(int16_t mode) = 0;
  virtual int16_t GetMapMode();
  virtual kvBrush* GetBackground();
  virtual kvBrush* GetBrush();
  virtual kvFont* GetFont();
  virtual int16_t GetLogicalFunction();
  virtual kvPen* GetPen();
  virtual kvColour* GetTextForeground();
  virtual kvColour* GetTextBackground();
  virtual void SetLogicalOrigin(float x, float y);
  virtual void SetDeviceOrigin(float x, float y);
  virtual void SetLogicalScale(float x, float y);
  virtual void SetUserScale(float x, float y) = 0;
  virtual float DeviceToLogicalX(int16_t x) = 0;
  virtual float DeviceToLogicalY(int16_t y) = 0;
  virtual float DeviceToLogicalXRel(int16_t distance) = 0;
  virtual float DeviceToLogicalYRel(int16_t distance) = 0;
  virtual int16_t LogicalToDeviceX(float x) = 0;
  virtual int16_t LogicalToDeviceY(float y) = 0;
  virtual int16_t LogicalToDeviceXRel(float distance) = 0;
  virtual int16_t LogicalToDeviceYRel(float distance) = 0;
  // The bounding box's extent; 0 by 0 while the box is still empty.
  virtual void GetSize(float* width, float* height);
  virtual void CalcBoundingBox(float x, float y);
  virtual float MinX();
  virtual float MaxX();
  virtual float MinY();
  virtual float MaxY();
  // True when the window system copied the block.
  virtual bool Blit(float x, float y, float width, float height, kvGenericDC* source, float sourceX, float sourceY,
                    int16_t function) = 0;

  // Left, top, width and height of the clipping rectangle; four zeros
  // without one.
  void GetClippingRegion(float* x, float* y, float* width, float* height);

  int16_t ok = 0;
  int16_t clipping = 0;
  float logicalOriginX = 0.0f;
  float logicalOriginY = 0.0f;
  float deviceOriginX = 0.0f;
  float deviceOriginY = 0.0f;
  float logicalScaleX = 1.0f;
  float logicalScaleY = 1.0f;
  float userScaleX = 1.0f;
  float userScaleY = 1.0f;
  int16_t mappingMode = kvMM_PIXELS;
  float minX = 0.0f;
  float minY = 0.0f;
  float maxX = 0.0f;
  float maxY = 0.0f;
  int16_t logicalFunction = -1;
  // 106 is transparent; until it is set, text backgrounds are opaque.
  int16_t backgroundMode = 0;
  kvPen* pen = nullptr;
  kvBrush* brush = nullptr;
  kvBrush* backgroundBrush = nullptr;
  kvColour textForeground;
  kvColour textBackground;
  kvFont* font = nullptr;
  int16_t autoSetting = 1;
  int16_t clipLeft = 0;
  int16_t clipTop = 0;
  int16_t clipRight = 0;
  int16_t clipBottom = 0;
};

// The bounding box of a printer device context before anything is drawn.
constexpr float kvEMPTY_BOX_MIN = 1000.0f;
constexpr float kvEMPTY_BOX_MAX = -1000.0f;

class kvDC : public kvGenericDC {
 public:
  kvDC();
  // Gives the displaced objects back to an own handle and deletes it.
  ~kvDC() override;

  void FloodFill(float x, float y, kvColour* colour, int16_t style) override;
  // Reading pixels is not supported: false, and the colour is left alone.
  bool GetPixel(float x, float y, kvColour* colour) override;
  void DrawLine(float x1, float y1, float x2, float y2) override;
  void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2) override;
  void CrossHair(int16_t x, int16_t y) override;
  void DrawArc(float x1, float y1, float x2, float y2, float centreX, float centreY) override;
  void DrawPoint(float x, float y) override;
  void DrawLines(kvList* points, float xOffset, float yOffset) override;
  void DrawLines(int32_t count, kvPixelPoint* points, int16_t xOffset, int16_t yOffset) override;
  void DrawLines(int32_t count, kvFloatPoint* points, float xOffset, float yOffset) override;
  void DrawPolygon(kvList* points, float xOffset, float yOffset, int16_t fillRule) override;
  void DrawPolygon(int32_t count, kvFloatPoint* points, float xOffset, float yOffset, int16_t fillRule) override;
  void DrawRectangle(float x, float y, float width, float height) override;
  void DrawRoundedRectangle(float x, float y, float width, float height, float radius) override;
  void DrawEllipse(float x, float y, float width, float height) override;
  void DrawIcon(kvIcon* icon, float x, float y) override;
  void DrawText(const char* text, float x, float y) override;
  void Clear() override;
  bool StartDoc(const char* message) override;
  void EndDoc() override;
  void StartPage() override;
  void EndPage() override;
  void SetFont(kvFont* font) override;
  void SetPen(kvPen* pen) override;
  void SetBrush(kvBrush* brush) override;
  void SetLogicalFunction(int16_t function) override;
  void SetBackground(kvBrush* brush) override;
  void SetBackgroundMode(int16_t mode) override;
  void SetClippingRegion(float x, float y, float width, float height) override;
  void DestroyClippingRegion() override;
  float GetCharHeight() override;
  float GetCharWidth() override;
  void GetTextExtent(const char* text, float* width, float* height, float* descent,
                     float* externalLeading) override;
  void SetMapMode(int16_t mode) override;
  void SetUserScale(float x, float y) override;
  float DeviceToLogicalX(int16_t x) override;
  float DeviceToLogicalY(int16_t y) override;
  float DeviceToLogicalXRel(int16_t distance) override;
  float DeviceToLogicalYRel(int16_t distance) override;
  int16_t LogicalToDeviceX(float x) override;
  int16_t LogicalToDeviceY(float y) override;
  int16_t LogicalToDeviceXRel(float distance) override;
  int16_t LogicalToDeviceYRel(float distance) override;
  void BeginDrawing() override;
  void EndDrawing() override;
  bool Blit(float x, float y, float width, float height, kvGenericDC* source, float sourceX, float sourceY,
            int16_t function) override;

  // Selects the displaced bitmap, pen, brush and font back into the handle,
  // each only when one was displaced, and forgets them.
  void RestoreObjects(HDC dc);
  // Clips the handle to the clipping rectangle while one is set.
  void ApplyClipping(HDC dc);

  // The handle operations draw through: the own one, else one the canvas's
  // window lends (given back with ReleaseHandle), else 0.
  HDC AcquireHandle();
  void ReleaseHandle(HDC dc);
  // The canvas's scroll offset in device pixels; 0, 0 without a canvas.
  POINT CanvasOffset();
  // A logical point truncated to 16 bits and shifted by the canvas.
  POINT DevicePoint(double x, double y);
  // Forgets a pen, brush, font or bitmap that is being deleted.
  void Forget(const void* object);

  int16_t windowExtentX = 1000;
  int16_t windowExtentY = 1000;
  kvCanvas* canvas = nullptr;
  kvBitmap* selectedBitmap = nullptr;
  char* outputName = nullptr;
  HDC handle = 0;
  HDC backgroundColourHandle = 0;
  uint32_t backgroundColour = 0;
  HGDIOBJ displacedBitmap = 0;
  HGDIOBJ displacedPen = 0;
  HGDIOBJ displacedBrush = 0;
  HGDIOBJ displacedFont = 0;

 private:
  // Selects into the handle, keeping what the first selection of a kind
  // displaced.
  void SelectKeeping(HDC dc, HGDIOBJ object, HGDIOBJ& displaced);
  enum class BoxShape { Rectangle, RoundedRectangle, Ellipse };
  void StrokeLine(double x1, double y1, double x2, double y2);
  void DrawBoxShape(BoxShape shape, float x, float y, float width, float height, int corner);
  // Re-selects the current pen or brush before a primitive (auto-setting).
  void AutoPen();
  void AutoBrush();

  int16_t drawingBorrows = 0;
  // Every living Windows device context, for kvForgetDrawingObject.
  kvDC* previousLive = nullptr;
  kvDC* nextLive = nullptr;
  friend void kvForgetDrawingObject(const void* object);
};

// The raster operation of SetROP2 and of Blit for a logical function.
int LogicalFunctionToROP2(int16_t function);
DWORD LogicalFunctionToBlitOperation(int16_t function);

// Called by a pen, brush, font or bitmap as it is deleted: every device
// context that holds it lets go of it, and its handle gets the window
// system's stock object of that kind (a memory device context its first
// bitmap back).
void kvForgetDrawingObject(const void* object);
