// Pens, brushes, fonts, icons, cursors and bitmaps, their global lists, the
// stock objects and the screen's capabilities.
#include "kvgdi.h"

#include "kvapp.h"
#include "kvdc.h"
#include "kvframe.h"

// Drawing objects wrap Windows GDI handles and enter a global list for their kind when
// constructed, leaving it again when destroyed. Pens and brushes separate description from handle:
// setters only store attributes, Realise builds a handle when they have changed, and SelectInto
// puts the current handle in a device context. Fonts wait for a device context before building
// theirs, because their height depends on its resolution. The FindOrCreate searches walk the
// lists, so callers asking for the same attributes share one object. kvCreateStockObjects must run
// before anything relies on the lists or stock objects; at the end come kvDeleteStockObjects and
// then kvDeleteGDILists.
kvPenList* kvGlobalPenList = nullptr;
kvBrushList* kvGlobalBrushList = nullptr;
kvFontList* kvGlobalFontList = nullptr;
kvGDIList* kvGlobalIconList = nullptr;
kvGDIList* kvGlobalBitmapList = nullptr;
kvGDIList* kvGlobalCursorList = nullptr;

// The stock pointers are null until kvCreateStockObjects fills them. Fonts, pens and brushes are
// reset by kvDeleteGDILists, the three cursors by kvDeleteStockObjects.
kvFont* kvStockModernFont = nullptr;
kvFont* kvStockSmallFont = nullptr;
kvFont* kvStockItalicFont = nullptr;
kvFont* kvStockSwissFont = nullptr;

kvPen* kvStockRedPen = nullptr;
kvPen* kvStockCyanPen = nullptr;
kvPen* kvStockGreenPen = nullptr;
kvPen* kvStockBlackPen = nullptr;
kvPen* kvStockWhitePen = nullptr;
kvPen* kvStockTransparentPen = nullptr;
kvPen* kvStockBlackDashedPen = nullptr;
kvPen* kvStockGreyPen = nullptr;
kvPen* kvStockMediumGreyPen = nullptr;
kvPen* kvStockLightGreyPen = nullptr;

kvBrush* kvStockBlueBrush = nullptr;
kvBrush* kvStockGreenBrush = nullptr;
kvBrush* kvStockWhiteBrush = nullptr;
kvBrush* kvStockBlackBrush = nullptr;
kvBrush* kvStockTransparentBrush = nullptr;
kvBrush* kvStockCyanBrush = nullptr;
kvBrush* kvStockRedBrush = nullptr;
kvBrush* kvStockGreyBrush = nullptr;
kvBrush* kvStockMediumGreyBrush = nullptr;
kvBrush* kvStockLightGreyBrush = nullptr;

kvCursor* kvStockStandardCursor = nullptr;
kvCursor* kvStockHourglassCursor = nullptr;
kvCursor* kvStockCrossCursor = nullptr;

namespace {

// A missing list is accepted, so objects can be constructed before the lists exist or after they
// are gone. Such an object is simply not registered, and the FindOrCreate searches cannot find it.
void Enlist(kvList* list, void* object) {
  if (list) list->Append(object);
}

void Delist(kvList* list, void* object) {
  if (list) list->RemoveObject(object);
}

// An object without a colour counts as 0, which GDI reads as black.
uint32_t ValueOf(const kvColour* colour) { return colour ? colour->PixelValue() : 0; }

// Puts a newly made colour in the slot and deletes the one it held. The new
// colour is made before the old one goes, so an object can be given a copy
// of its own colour.
kvColour* Replace(kvColour*& slot, kvColour* made) {
  // Pointers obtained earlier from GetColour or SetColour become invalid here, because the object
  // owns its colour and frees the old one.
  delete slot;
  slot = made;
  return made;
}

// Colours match by their red, green and blue values, not by address or name. A null on either side
// is no match, so a pen or brush without a colour is never found by a search.
bool SameComponents(const kvColour* a, const kvColour* b) {
  return a && b && a->Red() == b->Red() && a->Green() == b->Green() && a->Blue() == b->Blue();
}

}  // namespace

// Transparency has no mapping here: kvPen::Realise returns before calling this for kvTRANSPARENT,
// and SelectInto uses the stock NULL_PEN instead.
int kvMapPenStyle(int16_t style) {
  switch (style) {
    case kvDOT: return PS_DOT;
    case kvLONG_DASH:
    case kvSHORT_DASH:
    case 105: return PS_DASH;
    default: return PS_SOLID;  // kvDOT_DASH draws solid lines too
  }
}

// ---- pens ----

kvGenericPen::kvGenericPen() { kindId = kvKIND_PEN; }

// The colour is the only attribute owned here. The stipple bitmap and the dash array are borrowed
// and are left alone.
kvGenericPen::~kvGenericPen() { delete colour; }

// The returned pointer still belongs to the pen and lasts until the next SetColour or the pen's
// destruction. The GDI pen keeps its old colour until Realise runs.
kvColour* kvGenericPen::SetColour(int16_t r, int16_t g, int16_t b) { return Replace(colour, new kvColour(r, g, b)); }
kvColour* kvGenericPen::SetColour(const char* name) { return Replace(colour, new kvColour(name)); }
kvColour* kvGenericPen::SetColour(const kvColour& c) { return Replace(colour, new kvColour(c)); }

void kvGenericPen::SetWidth(int16_t w) { width = w; }
void kvGenericPen::SetStyle(int16_t s) { style = s; }
void kvGenericPen::SetStipple(kvBitmap* b) { stipple = b; }

void kvGenericPen::SetDashes(int16_t count, const int8_t* array) {
  // Only the pointer is stored, so the array must outlive its use by the pen. Realise compares the
  // address too: editing the same array in place does not count as a change.
  dashCount = count;
  dashes = array;
}

void kvGenericPen::SetJoin(int16_t j) { join = j; }
void kvGenericPen::SetCap(int16_t c) { cap = c; }
kvColour* kvGenericPen::GetColour() { return colour; }
int16_t kvGenericPen::GetWidth() { return width; }
int16_t kvGenericPen::GetStyle() { return style; }
int16_t kvGenericPen::GetJoin() { return join; }
int16_t kvGenericPen::GetCap() { return cap; }

int16_t kvGenericPen::GetDashes(const int8_t** out) {
  // A null argument is allowed for callers that want only the count. Otherwise they receive the
  // very pointer given to SetDashes.
  if (out) *out = dashes;
  return dashCount;
}

kvBitmap* kvGenericPen::GetStipple() { return stipple; }

void kvPen::Register() { Enlist(kvGlobalPenList, this); }

kvPen::kvPen() { Register(); }

kvPen::kvPen(const kvColour& c, int16_t w, int16_t s) {
  Register();
  colour = new kvColour(c.Red(), c.Green(), c.Blue());
  style = s;
  // GDI draws dotted and dashed pens of this kind only at width 1; a wider one would come out
  // solid. Asking for width 3 with kvDOT therefore stores 1, while styles outside the range keep
  // the width given.
  width = s >= kvDOT && s <= 105 ? 1 : w;
  Realise();
}

kvPen::kvPen(const char* colourName, int16_t w, int16_t s) {
  Register();
  colour = new kvColour(colourName);
  style = s;
  width = s >= kvDOT && s <= kvDOT_DASH ? 1 : w;
  Realise();
}

kvPen::~kvPen() {
  // This comes before the handles are deleted, and the order matters: GDI does not delete a pen
  // that is still selected in a device context.
  kvForgetDrawingObject(this);
  Delist(kvGlobalPenList, this);
  if (gdiPen) DeleteObject(gdiPen);
  if (supersededPen) DeleteObject(supersededPen);
}

// Brings the GDI pen in line with the attributes. A transparent pen needs no handle, and one it
// had from an earlier style is kept for a later change back.
void kvPen::Realise() {
  if (style == kvTRANSPARENT) return;
  uint32_t value = ValueOf(colour);
  // The handle is tested first, so a creation that failed is tried again even though the recorded
  // values match. Colour is compared by value: a new colour object with the same value does not
  // cause a new pen. Dashes and stipple are compared by address.
  if (gdiPen && width == lastWidth && style == lastStyle && join == lastJoin && cap == lastCap &&
      dashCount == lastDashCount && dashes == lastDashes && stipple == lastStipple && value == lastPixel)
    return;
  lastWidth = width;
  lastStyle = style;
  lastJoin = join;
  lastCap = cap;
  lastDashCount = dashCount;
  lastDashes = dashes;
  lastStipple = stipple;
  lastPixel = value;
  if (gdiPen) {
    if (supersededPen) DeleteObject(supersededPen);
    // The replaced handle may still be selected in a device context, so it is parked here for
    // SelectInto to delete. With handle A in use, one change parks A and creates B; a second
    // change without a SelectInto between them deletes A, parks B and creates C.
    supersededPen = gdiPen;
  }
  // Only style, width and colour reach GDI. Join, cap, dashes and stipple take part in the
  // comparison above but do not alter the pen created.
  gdiPen = CreatePen(kvMapPenStyle(style), width, value);
}

HGDIOBJ kvPen::SelectInto(HDC dc) {
  // Selects the handle as it stands without calling Realise, so changed attributes show only if
  // Realise ran first. A transparent pen, or one without a handle, becomes NULL_PEN, which draws
  // no lines.
  HGDIOBJ selected = gdiPen && style != kvTRANSPARENT ? gdiPen : GetStockObject(NULL_PEN);
  HGDIOBJ previous = SelectObject(dc, selected);
  // The superseded pen goes only after the new one is selected, since GDI refuses to delete a pen
  // while a device context holds it.
  if (supersededPen) {
    DeleteObject(supersededPen);
    supersededPen = 0;
  }
  return previous;
}

// ---- brushes ----

kvGenericBrush::kvGenericBrush() { kindId = kvKIND_BRUSH; }

kvGenericBrush::~kvGenericBrush() { delete colour; }

kvColour* kvGenericBrush::SetColour(int16_t r, int16_t g, int16_t b) { return Replace(colour, new kvColour(r, g, b)); }
kvColour* kvGenericBrush::SetColour(const char* name) { return Replace(colour, new kvColour(name)); }
kvColour* kvGenericBrush::SetColour(const kvColour& c) { return Replace(colour, new kvColour(c)); }

// As with pens, the setters leave the GDI brush alone until Realise runs, and the stipple bitmap
// stays the caller's.
void kvGenericBrush::SetStyle(int16_t s) { style = s; }
void kvGenericBrush::SetStipple(kvBitmap* b) { stipple = b; }
kvColour* kvGenericBrush::GetColour() { return colour; }
int16_t kvGenericBrush::GetStyle() { return style; }
kvBitmap* kvGenericBrush::GetStipple() { return stipple; }

void kvBrush::Register() { Enlist(kvGlobalBrushList, this); }

kvBrush::kvBrush() { Register(); }

kvBrush::kvBrush(const kvColour& c, int16_t s) {
  Register();
  colour = new kvColour(c.Red(), c.Green(), c.Blue());
  style = s;
  Realise();
}

// Unlike the constructor from a colour object, this one makes no GDI brush. Until Realise is
// called, SelectInto falls back to NULL_BRUSH.
kvBrush::kvBrush(const char* colourName, int16_t s) {
  Register();
  colour = new kvColour(colourName);
  style = s;
}

kvBrush::~kvBrush() {
  kvForgetDrawingObject(this);
  Delist(kvGlobalBrushList, this);
  if (gdiBrush) DeleteObject(gdiBrush);
  if (supersededBrush) DeleteObject(supersededBrush);
}

void kvBrush::Realise() {
  if (style == kvTRANSPARENT) return;
  uint32_t value = ValueOf(colour);
  // The stipple is compared by address, so giving the same bitmap object a different handle does
  // not rebuild the brush.
  if (gdiBrush && style == lastStyle && stipple == lastStipple && value == lastPixel) return;
  if (gdiBrush) {
    if (supersededBrush) DeleteObject(supersededBrush);
    // Parked rather than deleted, because a device context may still hold it; SelectInto deletes
    // it once the new brush is selected.
    supersededBrush = gdiBrush;
  }
  switch (style) {
    case kvSTIPPLE:
      // A stipple style without a bitmap falls back to a solid brush in the brush's colour.
      gdiBrush = stipple ? CreatePatternBrush(stipple->handle) : CreateSolidBrush(value);
      break;
    case kvBDIAGONAL_HATCH: gdiBrush = CreateHatchBrush(HS_BDIAGONAL, value); break;
    case kvCROSSDIAG_HATCH: gdiBrush = CreateHatchBrush(HS_DIAGCROSS, value); break;
    case kvFDIAGONAL_HATCH: gdiBrush = CreateHatchBrush(HS_FDIAGONAL, value); break;
    case kvCROSS_HATCH: gdiBrush = CreateHatchBrush(HS_CROSS, value); break;
    case kvHORIZONTAL_HATCH: gdiBrush = CreateHatchBrush(HS_HORIZONTAL, value); break;
    case kvVERTICAL_HATCH: gdiBrush = CreateHatchBrush(HS_VERTICAL, value); break;
    // Any style not listed above paints solid. kvTRANSPARENT does not get this far, as it returned
    // at the top.
    default: gdiBrush = CreateSolidBrush(value); break;
  }
  lastStyle = style;
  lastStipple = stipple;
  lastPixel = value;
}

HGDIOBJ kvBrush::SelectInto(HDC dc) {
  // NULL_BRUSH leaves areas unfilled, which is how a transparent brush or one without a handle
  // behaves. Like the pen, the brush is not realised here, so Realise has to come first after a
  // change.
  HGDIOBJ selected = gdiBrush && style != kvTRANSPARENT ? gdiBrush : GetStockObject(NULL_BRUSH);
  HGDIOBJ previous = SelectObject(dc, selected);
  if (supersededBrush) {
    DeleteObject(supersededBrush);
    supersededBrush = 0;
  }
  return previous;
}

// ---- fonts ----

kvGenericFont::kvGenericFont() { kindId = kvKIND_FONT; }

void kvFont::Register() { Enlist(kvGlobalFontList, this); }

kvFont::kvFont() { Register(); }

// No GDI font is made yet: its height in pixels needs the resolution of a device context, which
// first arrives with Realise or GetHandle.
kvFont::kvFont(int16_t size, int16_t fam, int16_t st, int16_t wt, int16_t ul) {
  pointSize = size;
  family = fam;
  style = st;
  weight = wt;
  underline = ul;
  Register();
}

kvFont::~kvFont() {
  kvForgetDrawingObject(this);
  Delist(kvGlobalFontList, this);
  if (gdiFont) DeleteObject(gdiFont);
}

void kvFont::Realise(HDC dc) {
  // The font is built once. The first device context fixes its pixel height, and later calls
  // return at once whatever their context or the current attributes.
  if (gdiFont) return;
  // These defaults serve a family not listed below. kvDECORATIVE clears the face name, which
  // leaves the choice of typeface to GDI's font mapper, guided by the family.
  BYTE pitchAndFamily = FF_SWISS;
  const char* face = "MS Sans Serif";
  switch (family) {
    case kvDECORATIVE: pitchAndFamily = FF_DECORATIVE; face = nullptr; break;
    case kvROMAN: pitchAndFamily = FF_ROMAN; face = "Times New Roman"; break;
    case kvSCRIPT: pitchAndFamily = FF_SCRIPT; face = "Script"; break;
    case kvSWISS: pitchAndFamily = FF_SWISS; face = "Arial"; break;
    case kvMODERN: pitchAndFamily = FF_MODERN; face = "Courier New"; break;
    default: break;
  }
  BYTE italic = style == kvITALIC || style == kvSLANT ? 1 : 0;
  // A weight outside the three known ones stays 0, which lets GDI use its default weight.
  int gdiWeight = 0;
  switch (weight) {
    case kvNORMAL: gdiWeight = 400; break;
    case kvLIGHT: gdiWeight = 300; break;
    case kvBOLD: gdiWeight = 700; break;
    default: break;
  }
  // Computed in 32 bits: large point sizes would wrap around in 16.
  int height = GetDeviceCaps(dc, LOGPIXELSY) * pointSize / 72;
  // The height multiplies before dividing, to keep precision: 12 points at 96 pixels per inch give
  // 96 * 12 / 72 = 16, and 10 points give 13 after truncation. Being positive, it is taken as the
  // cell height, which includes internal leading.
  gdiFont = CreateFont(height, 0, 0, 0, gdiWeight, italic, static_cast<BYTE>(underline != 0), 0, 0, 0, 0,
                       PROOF_QUALITY, pitchAndFamily, face);
}

HFONT kvFont::GetHandle(HDC dc) {
  Realise(dc);
  return gdiFont;
}

// ---- icons ----

kvGenericIcon::kvGenericIcon() { kindId = kvKIND_ICON; }

void kvIcon::Register() { Enlist(kvGlobalIconList, this); }

kvIcon::kvIcon() { Register(); }

kvIcon::kvIcon(const char* iconName) {
  handle = LoadIcon(kvInstance, iconName);
  // The size is a fixed 32 by 32, recorded even when LoadIcon finds nothing and the handle is 0.
  width = 32;
  height = 32;
  Register();
}

// The name is ignored and no icon is loaded; only the size is kept.
kvIcon::kvIcon(const char*, int16_t w, int16_t h) {
  width = w;
  height = h;
  Register();
}

kvIcon::~kvIcon() {
  // The frame has to drop its pointer while this object and its handle still exist, or it would be
  // left referring to a deleted icon.
  if (ownerFrame) ownerFrame->ForgetIcon(this);
  Delist(kvGlobalIconList, this);
  if (handle) DestroyIcon(handle);
}

// ---- cursors ----

kvGenericCursor::kvGenericCursor() { kindId = kvKIND_CURSOR; }

void kvCursor::Register() { Enlist(kvGlobalCursorList, this); }

kvCursor::kvCursor() { Register(); }

kvCursor::kvCursor(const char* cursorName) {
  handle = LoadCursor(kvInstance, cursorName);
  Register();
}

kvCursor::kvCursor(int16_t stockId) {
  // A case sets either a resource name, loaded from the application's own module, or a system
  // cursor, loaded with instance 0. The resource name wins if set. Number 5 loads kvCURSOR_HAND
  // from the module, number 23 the system wait cursor, and number 1 sets neither and gets the
  // arrow.
  const char* resource = nullptr;
  LPCSTR system = IDC_ARROW;
  switch (stockId) {
    case 2: resource = "kvCURSOR_BULLSEYE"; break;
    case 4: system = IDC_CROSS; break;
    case 5: resource = "kvCURSOR_HAND"; break;
    case 6: system = IDC_IBEAM; break;
    case 8: resource = "kvCURSOR_MAGNIFIER"; break;
    case 10: resource = "kvCURSOR_NO_ENTRY"; break;
    case 11: resource = "kvCURSOR_PBRUSH"; break;
    case 12: resource = "kvCURSOR_PENCIL"; break;
    case 13: resource = "kvCURSOR_PLEFT"; break;
    case 14: resource = "kvCURSOR_PRIGHT"; break;
    case 15: resource = "kvCURSOR_QARROW"; break;
    case 17: system = IDC_SIZENESW; break;
    case 18: system = IDC_SIZENS; break;
    case 19: system = IDC_SIZENWSE; break;
    case 20: system = IDC_SIZEWE; break;
    case 21: resource = "kvCURSOR_SIZING"; break;
    case 22: resource = "kvCURSOR_ROLLER"; break;
    case 23: system = IDC_WAIT; break;
    case 24: resource = "kvCURSOR_WATCH"; break;
    case 25: resource = "kvCURSOR_BLANK"; break;
    default: break;  // 1, 3, 7, 9, 16 and every other number: the arrow
  }
  handle = resource ? LoadCursor(kvInstance, resource) : LoadCursor(0, system);
  Register();
}

// All arguments are ignored; the result is a registered cursor without a loaded image.
kvCursor::kvCursor(const char*, int16_t, int16_t, int16_t, int16_t) { Register(); }

// The handle is not destroyed: LoadCursor returns shared cursors, which must not be passed to
// DestroyCursor.
kvCursor::~kvCursor() { Delist(kvGlobalCursorList, this); }

void kvSetCursor(kvCursor* cursor) {
  // A null object leaves the current cursor alone, whereas an object whose handle is 0 makes
  // Windows remove the cursor from the screen.
  if (cursor) SetCursor(cursor->handle);
}

// ---- bitmaps ----

kvGenericBitmap::kvGenericBitmap() { kindId = kvKIND_BITMAP; }

void kvBitmap::Register() { Enlist(kvGlobalBitmapList, this); }

kvBitmap::kvBitmap() { Register(); }

kvBitmap::kvBitmap(int16_t w, int16_t h, int16_t d) {
  width = w;
  height = h;
  if (d > 0) {
    // A positive depth is used as bits per pixel in one plane, so 1 gives a monochrome bitmap. No
    // initial bits are passed, and the contents are undefined until something is drawn.
    handle = CreateBitmap(w, h, static_cast<UINT>(d), 1, nullptr);
    depth = d;
  } else {
    // With no depth given, the bitmap takes the screen's format. The context must come from the
    // screen: a fresh memory context would yield a monochrome bitmap.
    HDC screen = GetDC(0);
    handle = CreateCompatibleBitmap(screen, w, h);
    ReleaseDC(0, screen);
    // In this branch depth holds the number of colour planes, as it does for a bitmap loaded from
    // a resource, not the bits per pixel.
    depth = static_cast<int16_t>(kvGetDisplayPlanes());
  }
  // Width, height and depth are already set even if creation failed, so ok is what tells whether
  // there is a handle.
  ok = handle != 0;
  Register();
}

kvBitmap::kvBitmap(const char* bitmapName) {
  handle = LoadBitmap(kvInstance, bitmapName);
  // Size, depth and ok are filled in only for a bitmap that was found. A failed load still gives a
  // registered object, just without these values.
  if (handle) {
    BITMAP info{};
    GetObject(handle, sizeof info, &info);
    width = static_cast<int16_t>(info.bmWidth);
    height = static_cast<int16_t>(info.bmHeight);
    depth = info.bmPlanes;
    ok = 1;
  }
  Register();
}

kvBitmap::kvBitmap(const char*, int16_t w, int16_t h, int16_t d) {
  width = w;
  height = h;
  depth = d;
  Register();
}

kvBitmap::~kvBitmap() {
  // Comes before DeleteObject for the same reason as with pens: a bitmap still selected in a
  // device context cannot be deleted.
  kvForgetDrawingObject(this);
  Delist(kvGlobalBitmapList, this);
  if (handle) DeleteObject(handle);
}

// ---- lists ----

void kvPenList::AddPen(kvPen* pen) { Append(pen); }
// A pen's destructor makes this same call on the global list, so a pen need not be removed by hand
// before it is deleted.
void kvPenList::RemovePen(kvPen* pen) { RemoveObject(pen); }

// Looks for a pen with the same width, style and colour components, ignoring join, cap, dashes and
// stipple. The result may be shared with other callers, so changing or deleting it affects them
// too.
kvPen* kvPenList::FindOrCreatePen(const kvColour* c, int16_t w, int16_t s) {
  if (!c) return nullptr;
  for (kvNode* node = Head(); node; node = node->Successor()) {
    kvPen* pen = static_cast<kvPen*>(node->Payload());
    if (pen->width == w && pen->style == s && SameComponents(pen->colour, c)) return pen;
  }
  // The constructor appends the new pen to kvGlobalPenList, not to the list searched here. Only on
  // the global list will the next identical request find it.
  return new kvPen(*c, w, s);
}

kvPen* kvPenList::FindOrCreatePen(const char* colourName, int16_t w, int16_t s) {
  // The name is resolved to a colour first, so an unknown name or a missing database gives null
  // and creates nothing. The match is on components: a pen made under another name for the same
  // colour is returned as well.
  kvColour* known = kvGlobalColourDatabase ? kvGlobalColourDatabase->LookupColour(colourName) : nullptr;
  if (!known) return nullptr;
  for (kvNode* node = Head(); node; node = node->Successor()) {
    kvPen* pen = static_cast<kvPen*>(node->Payload());
    if (pen->width == w && pen->style == s && SameComponents(pen->colour, known)) return pen;
  }
  return new kvPen(colourName, w, s);
}

// The brush constructors already append to the global list when it exists, so adding such a brush
// there by hand appends it a second time.
void kvBrushList::AddBrush(kvBrush* brush) { Append(brush); }
void kvBrushList::RemoveBrush(kvBrush* brush) { RemoveObject(brush); }

kvBrush* kvBrushList::FindOrCreateBrush(const kvColour* c, int16_t s) {
  if (!c) return nullptr;
  for (kvNode* node = Head(); node; node = node->Successor()) {
    kvBrush* brush = static_cast<kvBrush*>(node->Payload());
    // Style and colour decide the match; the stipple is not compared, so a stippled brush found
    // here may carry a different bitmap.
    if (brush->style == s && SameComponents(brush->colour, c)) return brush;
  }
  return new kvBrush(*c, s);
}

kvBrush* kvBrushList::FindOrCreateBrush(const char* colourName, int16_t s) {
  kvColour* known = kvGlobalColourDatabase ? kvGlobalColourDatabase->LookupColour(colourName) : nullptr;
  if (!known) return nullptr;
  for (kvNode* node = Head(); node; node = node->Successor()) {
    kvBrush* brush = static_cast<kvBrush*>(node->Payload());
    if (brush->style == s && SameComponents(brush->colour, known)) return brush;
  }
  return new kvBrush(colourName, s);
}

void kvFontList::AddFont(kvFont* font) { Append(font); }
void kvFontList::RemoveFont(kvFont* font) { RemoveObject(font); }

kvFont* kvFontList::FindOrCreateFont(int16_t size, int16_t fam, int16_t st, int16_t wt, int16_t ul) {
  // All five attributes must be equal. Sharing a font also shares its GDI handle, with the height
  // fixed by the first context it was realised for.
  for (kvNode* node = Head(); node; node = node->Successor()) {
    kvFont* font = static_cast<kvFont*>(node->Payload());
    if (font->pointSize == size && font->family == fam && font->style == st && font->weight == wt &&
        font->underline == ul)
      return font;
  }
  return new kvFont(size, fam, st, wt, ul);
}

// ---- stock objects ----

void kvCreateStockObjects() {
  // The lists come first because constructors register only in a list that exists. A stock object
  // made earlier would be missing from the searches and would not go away with its list.
  kvGlobalBrushList = new kvBrushList();
  kvGlobalPenList = new kvPenList();
  kvGlobalIconList = new kvGDIList();
  kvGlobalFontList = new kvFontList();
  kvGlobalBitmapList = new kvGDIList();
  kvGlobalCursorList = new kvGDIList();

  kvStockModernFont = new kvFont(12, kvMODERN, kvNORMAL, kvNORMAL, 0);
  kvStockSmallFont = new kvFont(10, kvSWISS, kvNORMAL, kvNORMAL, 0);
  kvStockItalicFont = new kvFont(12, kvROMAN, kvITALIC, kvNORMAL, 0);
  kvStockSwissFont = new kvFont(12, kvSWISS, kvNORMAL, kvNORMAL, 0);

  kvStockRedPen = new kvPen("RED", 3, kvSOLID);
  kvStockCyanPen = new kvPen("CYAN", 3, kvSOLID);
  kvStockGreenPen = new kvPen("GREEN", 1, kvSOLID);
  kvStockBlackPen = new kvPen("BLACK", 1, kvSOLID);
  kvStockWhitePen = new kvPen("WHITE", 1, kvSOLID);
  // Its colour never shows: Realise returns early for this style and SelectInto picks NULL_PEN.
  // The transparent brush below works the same way.
  kvStockTransparentPen = new kvPen("BLACK", 1, kvTRANSPARENT);
  kvStockBlackDashedPen = new kvPen("BLACK", 1, kvSHORT_DASH);
  kvStockGreyPen = new kvPen("GREY", 1, kvSOLID);
  kvStockMediumGreyPen = new kvPen("MEDIUM GREY", 1, kvSOLID);
  kvStockLightGreyPen = new kvPen("LIGHT GREY", 1, kvSOLID);

  kvStockBlueBrush = new kvBrush("BLUE", kvSOLID);
  kvStockGreenBrush = new kvBrush("GREEN", kvSOLID);
  kvStockWhiteBrush = new kvBrush("WHITE", kvSOLID);
  kvStockBlackBrush = new kvBrush("BLACK", kvSOLID);
  kvStockTransparentBrush = new kvBrush("BLACK", kvTRANSPARENT);
  kvStockCyanBrush = new kvBrush("CYAN", kvSOLID);
  kvStockRedBrush = new kvBrush("RED", kvSOLID);
  kvStockGreyBrush = new kvBrush("GREY", kvSOLID);
  kvStockMediumGreyBrush = new kvBrush("MEDIUM GREY", kvSOLID);
  kvStockLightGreyBrush = new kvBrush("LIGHT GREY", kvSOLID);

  kvCreateStockColours();

  // The numbers are those of the stock cursor constructor: 1 falls to the default arrow, 23 is the
  // wait cursor and 4 the cross, all three from the system.
  kvStockStandardCursor = new kvCursor(static_cast<int16_t>(1));
  kvStockHourglassCursor = new kvCursor(static_cast<int16_t>(23));
  kvStockCrossCursor = new kvCursor(static_cast<int16_t>(4));
}

void kvDeleteStockObjects() {
  // Only the stock colours and cursors go here; stock pens, brushes and fonts stay usable until
  // kvDeleteGDILists. Call this first, so that the cursors leave their list while it still exists,
  // as kvDeleteGDILists does not reset the cursor pointers.
  kvDeleteStockColours();
  // The loop walks the addresses of the globals so that the globals themselves become null; a
  // repeated call then deletes null, which does nothing.
  for (kvCursor** stock : {&kvStockStandardCursor, &kvStockHourglassCursor, &kvStockCrossCursor}) {
    delete *stock;
    *stock = nullptr;
  }
}

void kvDeleteGDILists() {
  // Each list pointer is cleared only after its delete. From then on Enlist and Delist skip that
  // list, so objects that outlive it can still be destroyed.
  delete kvGlobalBrushList;
  kvGlobalBrushList = nullptr;
  delete kvGlobalPenList;
  kvGlobalPenList = nullptr;
  delete kvGlobalIconList;
  kvGlobalIconList = nullptr;
  delete kvGlobalFontList;
  kvGlobalFontList = nullptr;
  delete kvGlobalBitmapList;
  kvGlobalBitmapList = nullptr;
  delete kvGlobalCursorList;
  kvGlobalCursorList = nullptr;
  // The stock pens, brushes and fonts went with their lists.
  for (kvFont** f : {&kvStockModernFont, &kvStockSmallFont, &kvStockItalicFont, &kvStockSwissFont}) *f = nullptr;
  // Without this reset, code that tests a stock pointer for null would take a deleted object for a
  // live one.
  for (kvPen** p : {&kvStockRedPen, &kvStockCyanPen, &kvStockGreenPen, &kvStockBlackPen, &kvStockWhitePen,
                    &kvStockTransparentPen, &kvStockBlackDashedPen, &kvStockGreyPen, &kvStockMediumGreyPen,
                    &kvStockLightGreyPen})
    *p = nullptr;
  for (kvBrush** b : {&kvStockBlueBrush, &kvStockGreenBrush, &kvStockWhiteBrush, &kvStockBlackBrush,
                      &kvStockTransparentBrush, &kvStockCyanBrush, &kvStockRedBrush, &kvStockGreyBrush,
                      &kvStockMediumGreyBrush, &kvStockLightGreyBrush})
    *b = nullptr;
}

// ---- the screen ----

bool kvIsColourDisplay() {
  HDC screen = GetDC(0);
  int colours = GetDeviceCaps(screen, NUMCOLORS);
  ReleaseDC(0, screen);
  return colours > 2;
}

int kvGetDisplayPlanes() {
  // GetDC(0) yields a context for the whole screen, which has to be given back with ReleaseDC once
  // the value is read. The kvBitmap constructor uses this result as the depth of a
  // screen-compatible bitmap.
  HDC screen = GetDC(0);
  int planes = GetDeviceCaps(screen, PLANES);
  ReleaseDC(0, screen);
  return planes;
}

void kvGetDisplaySize(int* width, int* height) {
  HDC screen = GetDC(0);
  // Sizes are in pixels. Either pointer may be null when the caller needs only the other
  // dimension.
  if (width) *width = GetDeviceCaps(screen, HORZRES);
  if (height) *height = GetDeviceCaps(screen, VERTRES);
  ReleaseDC(0, screen);
}
