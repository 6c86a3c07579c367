// Pens, brushes, fonts, icons, cursors and bitmaps over the drawing objects
// of the window system, their global lists and stock objects, two point
// classes and the screen's capabilities.
//
// A pen, brush, font or bitmap that goes is first taken out of every device
// context that holds it.
//
// Pens, brushes and fonts make their drawing objects when a device context
// first needs them; a pen or brush makes a new one only after an attribute
// changed, and deletes the one it replaced only at its next selection (the
// old one may still be selected somewhere until then).
#pragma once

#include <cstdint>

#include "kvcolour.h"
#include "kvroot.h"
#include "windows.h"

class kvBitmap;
class kvGenericFrame;

// Pen and brush styles.
enum : int16_t {
  kvSOLID = 100,
  kvDOT = 101,
  kvLONG_DASH = 102,
  kvSHORT_DASH = 103,
  kvDOT_DASH = 104,
  kvTRANSPARENT = 106,
  kvSTIPPLE = 110,
  kvBDIAGONAL_HATCH = 111,
  kvCROSSDIAG_HATCH = 112,
  kvFDIAGONAL_HATCH = 113,
  kvCROSS_HATCH = 114,
  kvHORIZONTAL_HATCH = 115,
  kvVERTICAL_HATCH = 116,
};

// Pen joins and caps (stored and returned only).
enum : int16_t { kvJOIN_ROUND = 122, kvCAP_ROUND = 130 };

// Font families, styles and weights.
enum : int16_t {
  kvDECORATIVE = 71,
  kvROMAN = 72,
  kvSCRIPT = 73,
  kvSWISS = 74,
  kvMODERN = 75,
  kvNORMAL = 90,
  kvLIGHT = 91,
  kvBOLD = 92,
  kvITALIC = 93,
  kvSLANT = 94,
};

// The pen style of the window system for a library style code.
int kvMapPenStyle(int16_t style);

class kvGenericPen : public kvRootObject {
 public:
  kvGenericPen();
  // Deletes the pen's own colour.
  ~kvGenericPen() override;
  kvGenericPen(const kvGenericPen&) = delete;
  kvGenericPen& operator=(const kvGenericPen&) = delete;

  // The colour setters replace the pen's colour with a new one (from the
  // low bytes of red, green and blue; from a name, unset when unknown; or a
  // copy) and return it.
  virtual kvColour* SetColour(int16_t red, int16_t green, int16_t blue);
  virtual kvColour* SetColour(const char* name);
  virtual kvColour* SetColour(const kvColour& colour);
  virtual void SetWidth(int16_t width);
  virtual void SetStyle(int16_t style);
  virtual void SetStipple(kvBitmap* stipple);
  virtual void SetDashes(int16_t count, const int8_t* dashes);
  virtual void SetJoin(int16_t join);
  virtual void SetCap(int16_t cap);
  virtual kvColour* GetColour();
  virtual int16_t GetWidth();
  virtual int16_t GetStyle();
  virtual int16_t GetJoin();
  virtual int16_t GetCap();
  // Returns the count.
  virtual int16_t GetDashes(const int8_t** dashes);
  virtual kvBitmap* GetStipple();

  int16_t width = 1;
  int16_t style = kvSOLID;
  int16_t join = kvJOIN_ROUND;
  int16_t cap = kvCAP_ROUND;
  kvBitmap* stipple = nullptr;
  int16_t dashCount = 0;
  const int8_t* dashes = nullptr;
  kvColour* colour = nullptr;
};

class kvPen : public kvGenericPen {
 public:
  kvPen();
  // The pen gets its own colour; dotted and dashed styles draw 1 pixel wide.
  kvPen(const kvColour& colour, int16_t width, int16_t style);
  kvPen(const char* colourName, int16_t width, int16_t style);
  ~kvPen() override;

  // Makes the drawing object when none exists or an attribute changed.
  void Realise();
  // Selects the pen (the null pen when it has none or is transparent) and
  // returns what was selected before.
  HGDIOBJ SelectInto(HDC dc);

  int16_t lastWidth = -1;
  int16_t lastStyle = -1;
  int16_t lastJoin = -1;
  int16_t lastCap = -1;
  int16_t lastDashCount = -1;
  const int8_t* lastDashes = nullptr;
  kvBitmap* lastStipple = nullptr;
  uint32_t lastPixel = 0;
  HPEN gdiPen = 0;
  HPEN supersededPen = 0;

 private:
  void Register();
};

class kvGenericBrush : public kvRootObject {
 public:
  kvGenericBrush();
  ~kvGenericBrush() override;
  kvGenericBrush(const kvGenericBrush&) = delete;
  kvGenericBrush& operator=(const kvGenericBrush&) = delete;

  virtual kvColour* SetColour(int16_t red, int16_t green, int16_t blue);
  virtual kvColour* SetColour(const char* name);
  virtual kvColour* SetColour(const kvColour& colour);
  virtual void SetStyle(int16_t style);
  virtual void SetStipple(kvBitmap* stipple);
  virtual kvColour* GetColour();
  virtual int16_t GetStyle();
  virtual kvBitmap* GetStipple();

  int16_t style = kvSOLID;
  kvBitmap* stipple = nullptr;
  kvColour* colour = nullptr;
};

class kvBrush : public kvGenericBrush {
 public:
  kvBrush();
  kvBrush(const kvColour& colour, int16_t style);
  // The drawing object is made at the first selection.
  kvBrush(const char* colourName, int16_t style);
  ~kvBrush() override;

  void Realise();
  HGDIOBJ SelectInto(HDC dc);

  HBRUSH gdiBrush = 0;
  HBRUSH supersededBrush = 0;
  int16_t lastStyle = -1;
  kvBitmap* lastStipple = nullptr;
  uint32_t lastPixel = 0;

 private:
  void Register();
};

class kvGenericFont : public kvRootObject {
 public:
  kvGenericFont();

  int16_t pointSize = 0;
  int16_t family = kvSWISS;
  int16_t style = kvNORMAL;
  int16_t weight = kvNORMAL;
  int16_t underline = 0;
};

class kvFont : public kvGenericFont {
 public:
  kvFont();
  kvFont(int16_t pointSize, int16_t family, int16_t style, int16_t weight, int16_t underline);
  ~kvFont() override;
  kvFont(const kvFont&) = delete;
  kvFont& operator=(const kvFont&) = delete;

  // Makes the font once, for the device of the first caller; it is used
  // on every device after that.
  void Realise(HDC dc);
  HFONT GetHandle(HDC dc);

  HFONT gdiFont = 0;

 private:
  void Register();
};

class kvGenericIcon : public kvRootObject {
 public:
  kvGenericIcon();

  int16_t width = 0;
  int16_t height = 0;
};

class kvIcon : public kvGenericIcon {
 public:
  kvIcon();
  // From the program's resources; 32 by 32 whether or not it was found.
  explicit kvIcon(const char* name);
  // Makes no icon.
  kvIcon(const char* bits, int16_t width, int16_t height);
  ~kvIcon() override;
  kvIcon(const kvIcon&) = delete;
  kvIcon& operator=(const kvIcon&) = delete;

  HICON handle = 0;
  // The frame that owns the icon, which the icon leaves when it is deleted.
  kvGenericFrame* ownerFrame = nullptr;

 private:
  void Register();
};

class kvGenericCursor : public kvRootObject {
 public:
  kvGenericCursor();
};

class kvCursor : public kvGenericCursor {
 public:
  kvCursor();
  // From the program's resources.
  explicit kvCursor(const char* name);
  // A stock cursor by number.
  explicit kvCursor(int16_t stockId);
  // Makes no cursor.
  kvCursor(const char* bits, int16_t width, int16_t height, int16_t hotX, int16_t hotY);
  // Cursor handles are never destroyed.
  ~kvCursor() override;
  kvCursor(const kvCursor&) = delete;
  kvCursor& operator=(const kvCursor&) = delete;

  HCURSOR handle = 0;

 private:
  void Register();
};

class kvGenericBitmap : public kvRootObject {
 public:
  kvGenericBitmap();

  int16_t GetWidth() const { return width; }
  int16_t GetHeight() const { return height; }

  int16_t width = 0;
  int16_t height = 0;
  int16_t depth = 0;
  int16_t ok = 0;
};

class kvBitmap : public kvGenericBitmap {
 public:
  kvBitmap();
  // Depth above 0: that many planes of 1 bit; otherwise compatible with the
  // screen, with the screen's planes as depth.
  kvBitmap(int16_t width, int16_t height, int16_t depth);
  // From the program's resources.
  explicit kvBitmap(const char* name);
  // Keeps the sizes and makes no bitmap.
  kvBitmap(const char* bits, int16_t width, int16_t height, int16_t depth);
  ~kvBitmap() override;
  kvBitmap(const kvBitmap&) = delete;
  kvBitmap& operator=(const kvBitmap&) = delete;

  HBITMAP handle = 0;

 private:
  void Register();
};

// Points for point lists; they have no kind id of their own.
class kvPixelPoint : public kvRootObject {
 public:
  kvPixelPoint() = default;
  kvPixelPoint(int16_t px, int16_t py) : x(px), y(py) {}
  int16_t x = 0;
  int16_t y = 0;
};

class kvFloatPoint : public kvRootObject {
 public:
  kvFloatPoint() = default;
  kvFloatPoint(float px, float py) : x(px), y(py) {}
  float x = 0;
  float y = 0;
};

// The global lists of GDI objects; each deletes what it still holds when it
// is deleted.
class kvPenList : public kvGDIList {
 public:
  void AddPen(kvPen* pen);
  void RemovePen(kvPen* pen);
  // Null for a null colour; else the first pen with this width, style and
  // colour, or a new one.
  kvPen* FindOrCreatePen(const kvColour* colour, int16_t width, int16_t style);
  // Null when the colour database does not hold the name.
  kvPen* FindOrCreatePen(const char* colourName, int16_t width, int16_t style);
};

class kvBrushList : public kvGDIList {
 public:
  void AddBrush(kvBrush* brush);
  void RemoveBrush(kvBrush* brush);
  kvBrush* FindOrCreateBrush(const kvColour* colour, int16_t style);
  kvBrush* FindOrCreateBrush(const char* colourName, int16_t style);
};

class kvFontList : public kvGDIList {
 public:
  void AddFont(kvFont* font);
  void RemoveFont(kvFont* font);
  kvFont* FindOrCreateFont(int16_t pointSize, int16_t family, int16_t style, int16_t weight,
                           int16_t underline);
};

extern kvPenList* kvGlobalPenList;
extern kvBrushList* kvGlobalBrushList;
extern kvFontList* kvGlobalFontList;
extern kvGDIList* kvGlobalIconList;
extern kvGDIList* kvGlobalBitmapList;
extern kvGDIList* kvGlobalCursorList;

extern kvFont* kvStockModernFont;
extern kvFont* kvStockSmallFont;
extern kvFont* kvStockItalicFont;
extern kvFont* kvStockSwissFont;

extern kvPen* kvStockRedPen;
extern kvPen* kvStockCyanPen;
extern kvPen* kvStockGreenPen;
extern kvPen* kvStockBlackPen;
extern kvPen* kvStockWhitePen;
extern kvPen* kvStockTransparentPen;
extern kvPen* kvStockBlackDashedPen;
extern kvPen* kvStockGreyPen;
extern kvPen* kvStockMediumGreyPen;
extern kvPen* kvStockLightGreyPen;

extern kvBrush* kvStockBlueBrush;
extern kvBrush* kvStockGreenBrush;
extern kvBrush* kvStockWhiteBrush;
extern kvBrush* kvStockBlackBrush;
extern kvBrush* kvStockTransparentBrush;
extern kvBrush* kvStockCyanBrush;
extern kvBrush* kvStockRedBrush;
extern kvBrush* kvStockGreyBrush;
extern kvBrush* kvStockMediumGreyBrush;
extern kvBrush* kvStockLightGreyBrush;

extern kvCursor* kvStockStandardCursor;
extern kvCursor* kvStockHourglassCursor;
extern kvCursor* kvStockCrossCursor;

// Makes the six lists and the stock objects (the colour database must be
// filled first).
void kvCreateStockObjects();
// Deletes the stock colours and cursors; the stock pens, brushes and fonts
// go with their lists.
void kvDeleteStockObjects();
// Deletes the six lists with what they still hold, in the order brush, pen,
// icon, font, bitmap, cursor.
void kvDeleteGDILists();

// Shows the cursor when one is given.
void kvSetCursor(kvCursor* cursor);
bool kvIsColourDisplay();
int kvGetDisplayPlanes();
void kvGetDisplaySize(int* width, int* height);
