// GDI: device contexts, pens, brushes, fonts, bitmaps, regions, mapping
// modes, clipping and the drawing primitives.
#ifndef W16_GDI_H
#define W16_GDI_H

#include "w16types.h"

// Stock objects.
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
// Both names are index 5, so a switch can carry only one of them as a case label; BS_HOLLOW and
// BS_NULL below are paired the same way.
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16

// Pen styles.
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6

// Brush styles and hatches.
#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define BS_PATTERN 3
#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5

// Background modes.
#define TRANSPARENT 1
// A DCObj starts out OPAQUE with a white background colour, so code that wants to keep the pixels
// behind its text has to set TRANSPARENT.
#define OPAQUE 2

// Binary raster operations (SetROP2).
#define R2_BLACK 1
// Each code is one more than a four-bit truth table, whose bits from the highest down are the
// results for pen and screen 11, 10, 01 and 00. R2_COPYPEN is 13, so 1100: the pen, whatever the
// screen holds. R2_XORPEN is 7, so 0110.
#define R2_NOTMERGEPEN 2
#define R2_MASKNOTPEN 3
#define R2_NOTCOPYPEN 4
#define R2_MASKPENNOT 5
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOTMASKPEN 8
#define R2_MASKPEN 9
#define R2_NOTXORPEN 10
#define R2_NOP 11
#define R2_MERGENOTPEN 12
#define R2_COPYPEN 13
#define R2_MERGEPENNOT 14
#define R2_MERGEPEN 15
#define R2_WHITE 16

// Ternary raster operations (BitBlt).
#define SRCCOPY 0x00CC0020L
// Bits 16 to 23 are a truth table over pattern F0, source CC and destination AA: SRCPAINT is CC |
// AA = EE, and PATINVERT is F0 ^ AA = 5A. Tables made without CC, such as PATCOPY's F0, need no
// source.
#define SRCPAINT 0x00EE0086L
#define SRCAND 0x008800C6L
#define SRCINVERT 0x00660046L
#define SRCERASE 0x00440328L
#define NOTSRCCOPY 0x00330008L
#define NOTSRCERASE 0x001100A6L
#define MERGECOPY 0x00C000CAL
#define MERGEPAINT 0x00BB0226L
#define PATCOPY 0x00F00021L
#define PATPAINT 0x00FB0A09L
#define PATINVERT 0x005A0049L
#define DSTINVERT 0x00550009L
#define BLACKNESS 0x00000042L
#define WHITENESS 0x00FF0062L

// Polygon fill modes.
#define ALTERNATE 1
#define WINDING 2

// Flood fill types.
#define FLOODFILLBORDER 0
#define FLOODFILLSURFACE 1

// Mapping modes.
#define MM_TEXT 1
#define MM_LOMETRIC 2
#define MM_HIMETRIC 3
#define MM_LOENGLISH 4
#define MM_HIENGLISH 5
#define MM_TWIPS 6
// In this mode and the next the caller's extents set the scale; the modes above have a fixed one.
// A DCObj starts in MM_TEXT with extents of 1, one unit to a pixel.
#define MM_ISOTROPIC 7
#define MM_ANISOTROPIC 8

// Device capabilities.
#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMBRUSHES 16
#define NUMPENS 18
#define NUMFONTS 22
#define NUMCOLORS 24
#define ASPECTX 40
#define ASPECTY 42
#define ASPECTXY 44
// Dots per logical inch. Printer pages are laid out at 96: 210 mm / 25.4 * 96 is 793.7, hence the
// kPageW of 794 in gdiintern.h.
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define DT_RASDISPLAY 1
#define DT_RASPRINTER 2

// Font weights, qualities, pitches and families.
#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_BOLD 700
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define DEFAULT_PITCH 0
// Pitch and family share one byte and are joined with OR: FIXED_PITCH | FF_MODERN is 0x31. fileFor
// in fonts.cpp takes them apart with the masks 3 and 0xF0.
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
#define FF_SCRIPT 0x40
#define FF_DECORATIVE 0x50
#define ANSI_CHARSET 0
#define OEM_CHARSET 255

// Region results.
#define ERROR 0
// As a macro this replaces the word ERROR in all code after the include, so an enumerator or
// constant of that name will not compile there.
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5

// The failure of the printing calls.
#define SP_ERROR (-1)

// Object types for GetObject's callers.
#define OBJ_PEN 1
#define OBJ_BRUSH 2

W16_EXTERN_C_BEGIN

// Device contexts.
HDC WINAPI CreateCompatibleDC(HDC hdc);
HDC WINAPI CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* init);
HDC WINAPI CreateIC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* init);
BOOL WINAPI DeleteDC(HDC hdc);
int WINAPI SaveDC(HDC hdc);
// saved is the number SaveDC returned, or a negative count back from the newest state, so that -1
// undoes the latest SaveDC.
BOOL WINAPI RestoreDC(HDC hdc, int saved);
int WINAPI GetDeviceCaps(HDC hdc, int index);

// Objects.
HGDIOBJ WINAPI GetStockObject(int index);
HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ obj);
// A DC refers to its objects by handle, so put back the one SelectObject returned before deleting
// its replacement.
BOOL WINAPI DeleteObject(HGDIOBJ obj);
int WINAPI GetObject(HGDIOBJ obj, int size, void* out);
HPEN WINAPI CreatePen(int style, int width, COLORREF colour);
HPEN WINAPI CreatePenIndirect(const LOGPEN* lp);
HBRUSH WINAPI CreateSolidBrush(COLORREF colour);
HBRUSH WINAPI CreateHatchBrush(int hatch, COLORREF colour);
// The brush record holds its own copy of the pixels and does not depend on the bitmap afterwards.
HBRUSH WINAPI CreatePatternBrush(HBITMAP bitmap);
HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH* lb);
HFONT WINAPI CreateFont(int height, int width, int escapement, int orientation, int weight,
                        BYTE italic, BYTE underline, BYTE strikeOut, BYTE charSet,
                        BYTE outPrecision, BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily,
                        LPCSTR face);
HFONT WINAPI CreateFontIndirect(const LOGFONT* lf);
HBITMAP WINAPI CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int width, int height);
HRGN WINAPI CreateRectRgn(int left, int top, int right, int bottom);
HRGN WINAPI CreateRectRgnIndirect(LPCRECT rect);
void WINAPI SetRectRgn(HRGN rgn, int left, int top, int right, int bottom);
int WINAPI GetRgnBox(HRGN rgn, LPRECT rect);
// dst must be an existing region, because the result is written into it and the return value only
// tells its kind.
int WINAPI CombineRgn(HRGN dst, HRGN a, HRGN b, int mode);

// Attributes.
COLORREF WINAPI SetTextColor(HDC hdc, COLORREF colour);
COLORREF WINAPI GetTextColor(HDC hdc);
COLORREF WINAPI SetBkColor(HDC hdc, COLORREF colour);
COLORREF WINAPI GetBkColor(HDC hdc);
int WINAPI SetBkMode(HDC hdc, int mode);
int WINAPI GetBkMode(HDC hdc);
int WINAPI SetROP2(HDC hdc, int rop);
int WINAPI GetROP2(HDC hdc);
int WINAPI SetPolyFillMode(HDC hdc, int mode);
int WINAPI GetPolyFillMode(HDC hdc);
int WINAPI SetMapMode(HDC hdc, int mode);
int WINAPI GetMapMode(HDC hdc);
BOOL WINAPI SetViewportExtEx(HDC hdc, int x, int y, LPSIZE old);
BOOL WINAPI SetWindowExtEx(HDC hdc, int x, int y, LPSIZE old);
BOOL WINAPI SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT old);
BOOL WINAPI SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT old);
BOOL WINAPI GetViewportExtEx(HDC hdc, LPSIZE out);
BOOL WINAPI GetWindowExtEx(HDC hdc, LPSIZE out);
BOOL WINAPI GetViewportOrgEx(HDC hdc, LPPOINT out);
BOOL WINAPI GetWindowOrgEx(HDC hdc, LPPOINT out);
BOOL WINAPI LPtoDP(HDC hdc, LPPOINT pts, int count);
BOOL WINAPI DPtoLP(HDC hdc, LPPOINT pts, int count);
BOOL WINAPI GetCurrentPositionEx(HDC hdc, LPPOINT out);

// Clipping.
int WINAPI IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
// The region is in device coordinates, unlike the logical rectangle of IntersectClipRect; a null
// region takes the clip away.
int WINAPI SelectClipRgn(HDC hdc, HRGN rgn);
int WINAPI GetClipBox(HDC hdc, LPRECT rect);

// Text.
BOOL WINAPI GetTextMetrics(HDC hdc, LPTEXTMETRIC tm);
BOOL WINAPI GetTextExtentPoint(HDC hdc, LPCSTR text, int count, LPSIZE size);
// Width in the low word and height in the high one: 100 by 16 comes back as 0x00100064.
// GetTextExtentPoint has room for larger extents.
DWORD WINAPI GetTextExtent(HDC hdc, LPCSTR text, int count);
BOOL WINAPI TextOut(HDC hdc, int x, int y, LPCSTR text, int count);
int WINAPI GetTextFace(HDC hdc, int max, LPSTR face);

// Primitives, in logical coordinates.
BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT old);
BOOL WINAPI LineTo(HDC hdc, int x, int y);
COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF colour);
COLORREF WINAPI GetPixel(HDC hdc, int x, int y);
BOOL WINAPI Polyline(HDC hdc, const POINT* pts, int count);
BOOL WINAPI Polygon(HDC hdc, const POINT* pts, int count);
// The right and bottom edges are left out: in MM_TEXT, 0, 0, 10, 10 covers pixels 0 to 9 each way.
BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom);
BOOL WINAPI RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height);
BOOL WINAPI Ellipse(HDC hdc, int left, int top, int right, int bottom);
// The start and end points only give directions from the centre of the ellipse and need not lie on
// it.
BOOL WINAPI Arc(HDC hdc, int left, int top, int right, int bottom, int xStart, int yStart,
                int xEnd, int yEnd);
BOOL WINAPI Pie(HDC hdc, int left, int top, int right, int bottom, int xStart, int yStart,
                int xEnd, int yEnd);
BOOL WINAPI Chord(HDC hdc, int left, int top, int right, int bottom, int xStart, int yStart,
                  int xEnd, int yEnd);
// With FLOODFILLBORDER colour is the edge that stops the fill, with FLOODFILLSURFACE the colour
// being replaced. FloodFill is the border form.
BOOL WINAPI ExtFloodFill(HDC hdc, int x, int y, COLORREF colour, UINT type);
BOOL WINAPI FloodFill(HDC hdc, int x, int y, COLORREF colour);
BOOL WINAPI PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop);
BOOL WINAPI BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, DWORD rop);

// Printing.
int WINAPI StartDoc(HDC hdc, const DOCINFO* info);
int WINAPI EndDoc(HDC hdc);
// Page calls go in pairs between StartDoc and EndDoc, one StartPage and EndPage for each page.
int WINAPI StartPage(HDC hdc);
int WINAPI EndPage(HDC hdc);
int WINAPI AbortDoc(HDC hdc);

W16_EXTERN_C_END

#endif
