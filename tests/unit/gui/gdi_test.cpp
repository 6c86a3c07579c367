// Pens, brushes, fonts, icons, cursors and bitmaps over the drawing objects
// of the window system.
#include "kvgdi.h"
#include "kvtest.h"

namespace {

// Fixture that holds the screen's device context for the length of a test. The base class is set
// up first and torn down last, so the context is released while the base setup still stands.
class Gdi : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    dc = GetDC(0);
  }
  void TearDown() override {
    ReleaseDC(0, dc);
    LibraryTest::TearDown();
  }
  // True while the handle names a drawing object.
  static bool Alive(HGDIOBJ handle) {
    // GetObject returns 0 for a handle that no longer names an object, so a deleted pen or brush
    // fails both calls. The two structures cover the two kinds of object these tests track.
    LOGPEN lp;
    LOGBRUSH lb;
    return GetObject(handle, sizeof lp, &lp) > 0 || GetObject(handle, sizeof lb, &lb) > 0;
  }
  HDC dc = 0;
};

// Each pen is asked for width 5. The dotted and dashed styles come back as 1, while solid and
// transparent keep 5. Style 105 depends on the constructor: 1 when built from a colour object, 5
// when built from a name.
TEST_F(Gdi, DottedAndDashedPensDrawOnePixelWide) {
  kvColour blue("BLUE");
  struct Case {
    int16_t style;
    int fromColourWidth;
    int fromNameWidth;
  } cases[] = {
      {kvSOLID, 5, 5}, {kvDOT, 1, 1}, {kvLONG_DASH, 1, 1}, {kvSHORT_DASH, 1, 1},
      {kvDOT_DASH, 1, 1}, {105, 1, 5}, {kvTRANSPARENT, 5, 5},
  };
  for (const Case& c : cases) {
    kvPen fromColour(blue, 5, c.style);
    kvPen fromName("BLUE", 5, c.style);
    EXPECT_EQ(fromColour.GetWidth(), c.fromColourWidth) << c.style;
    EXPECT_EQ(fromName.GetWidth(), c.fromNameWidth) << c.style;
    EXPECT_NE(fromColour.GetColour(), &blue);  // its own copy
    EXPECT_EQ(fromColour.GetColour()->PixelValue(), blue.PixelValue());
  }
}

// kvDOT_DASH has no dash-dot mapping here and becomes solid, as do the unlisted values 110 and
// 999, while 105 counts as a dash.
TEST_F(Gdi, PenStylesMapToTheSystemsStyles) {
  struct Case {
    int16_t style;
    int mapped;
  } cases[] = {
      {kvSOLID, PS_SOLID}, {kvDOT, PS_DOT},   {kvLONG_DASH, PS_DASH}, {kvSHORT_DASH, PS_DASH},
      {kvDOT_DASH, PS_SOLID}, {105, PS_DASH}, {110, PS_SOLID},        {999, PS_SOLID},
  };
  for (const Case& c : cases) EXPECT_EQ(kvMapPenStyle(c.style), c.mapped) << c.style;
  kvPen dotDash("RED", 1, kvDOT_DASH);
  LOGPEN lp{};
  // The handle is read without calling Realise, so this constructor must already have made the
  // pen. The assertion stops the test before fields that were never filled in are compared.
  ASSERT_GT(GetObject(dotDash.gdiPen, sizeof lp, &lp), 0);
  EXPECT_EQ(lp.lopnStyle, PS_SOLID);
  EXPECT_EQ(lp.lopnColor, RGB(255, 0, 0));
}

// Setters only mark a change, and Realise makes the new pen. The replaced handle waits in
// supersededPen until SelectInto has put the new one in the device context, because a pen should
// not be deleted while it is selected.
TEST_F(Gdi, APenIsRemadeOnlyAfterAChangeAndTheOldOneGoesAtTheNextSelection) {
  kvPen pen("BLACK", 1, kvSOLID);
  HPEN first = pen.gdiPen;
  ASSERT_NE(first, 0);
  pen.Realise();
  EXPECT_EQ(pen.gdiPen, first);  // nothing changed
  // Puts the first pen into the context, so that the later SelectInto has it to return as the
  // previous object.
  pen.SelectInto(dc);
  pen.SetWidth(4);
  pen.Realise();
  HPEN second = pen.gdiPen;
  EXPECT_NE(second, first);
  EXPECT_EQ(pen.supersededPen, first);
  EXPECT_TRUE(Alive(first));  // it may still be selected somewhere
  HGDIOBJ previous = pen.SelectInto(dc);
  EXPECT_EQ(previous, first);
  EXPECT_FALSE(Alive(first));
  EXPECT_EQ(pen.supersededPen, 0);
  pen.SetColour(10, 20, 30);
  pen.Realise();
  LOGPEN lp{};
  GetObject(pen.gdiPen, sizeof lp, &lp);
  EXPECT_EQ(lp.lopnColor, RGB(10, 20, 30));
  // Changing the colour keeps the width set earlier, since the new pen is built from all the
  // current attributes.
  EXPECT_EQ(lp.lopnWidth.x, 4);
  // A second change before any selection: the pen replaced in between
  // (never selected) goes at once.
  pen.SetStyle(kvDOT);
  pen.Realise();
  EXPECT_FALSE(Alive(second));
}

TEST_F(Gdi, TransparentPensAndBrushesSelectTheNullObjects) {
  kvPen pen("BLACK", 1, kvTRANSPARENT);
  pen.Realise();
  EXPECT_EQ(pen.gdiPen, 0);
  pen.SelectInto(dc);
  // SelectObject returns what was selected before, which shows what SelectInto chose. It also puts
  // a visible pen back, so the check on the unmade pen below cannot pass on a leftover null pen.
  EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_PEN)), GetStockObject(NULL_PEN));
  kvBrush brush("BLACK", kvTRANSPARENT);
  brush.Realise();
  EXPECT_EQ(brush.gdiBrush, 0);
  brush.SelectInto(dc);
  EXPECT_EQ(SelectObject(dc, GetStockObject(WHITE_BRUSH)), GetStockObject(NULL_BRUSH));
  kvPen unmade;  // no drawing object yet: the null pen too
  unmade.SelectInto(dc);
  EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_PEN)), GetStockObject(NULL_PEN));
}

// A stipple style without a bitmap falls back to solid, and so does kvDOT, which is no brush
// pattern. A hatch of -1 means that lbHatch is not compared, as it only names a hatch for
// BS_HATCHED.
TEST_F(Gdi, BrushStyles) {
  // Declared outside the loop so that it outlives each brush that is given its address.
  kvBitmap stipple(8, 8, 1);
  struct Case {
    int16_t style;
    bool withStipple;
    UINT brushStyle;
    int hatch;
  } cases[] = {
      {kvSOLID, false, BS_SOLID, -1},          {kvSTIPPLE, true, BS_PATTERN, -1},
      {kvSTIPPLE, false, BS_SOLID, -1},        {kvBDIAGONAL_HATCH, false, BS_HATCHED, HS_BDIAGONAL},
      {kvCROSSDIAG_HATCH, false, BS_HATCHED, HS_DIAGCROSS}, {kvFDIAGONAL_HATCH, false, BS_HATCHED, HS_FDIAGONAL},
      {kvCROSS_HATCH, false, BS_HATCHED, HS_CROSS},         {kvHORIZONTAL_HATCH, false, BS_HATCHED, HS_HORIZONTAL},
      {kvVERTICAL_HATCH, false, BS_HATCHED, HS_VERTICAL},   {kvDOT, false, BS_SOLID, -1},
  };
  for (const Case& c : cases) {
    kvBrush brush("RED", c.style);
    if (c.withStipple) brush.SetStipple(&stipple);
    brush.Realise();
    LOGBRUSH lb{};
    ASSERT_GT(GetObject(brush.gdiBrush, sizeof lb, &lb), 0) << c.style;
    EXPECT_EQ(lb.lbStyle, c.brushStyle) << c.style;
    if (c.hatch >= 0) {
      EXPECT_EQ(lb.lbHatch, c.hatch) << c.style;
    }
    // The system ignores lbColor for pattern brushes, so the colour is compared only for the
    // others.
    if (c.brushStyle != BS_PATTERN) {
      EXPECT_EQ(lb.lbColor, RGB(255, 0, 0)) << c.style;
    }
  }
}

TEST_F(Gdi, ABrushKeepsItsObjectUntilAChangeAndTheOldOneUntilSelection) {
  kvColour green("GREEN");
  kvBrush brush(green, kvSOLID);  // made at once
  HBRUSH first = brush.gdiBrush;
  ASSERT_NE(first, 0);
  brush.Realise();
  EXPECT_EQ(brush.gdiBrush, first);
  brush.SetColour("BLUE");
  brush.Realise();
  EXPECT_NE(brush.gdiBrush, first);
  EXPECT_TRUE(Alive(first));
  // The first brush was never selected here, yet it still lives until this call; replacement alone
  // does not delete it.
  brush.SelectInto(dc);
  EXPECT_FALSE(Alive(first));
}

TEST_F(Gdi, ColourSettersReplaceTheColour) {
  kvPen pen("RED", 1, kvSOLID);
  kvColour* own = pen.GetColour();
  // The argument refers to the very colour being replaced, so the setter has to read it before
  // letting it go. Afterwards own serves only as an address to compare.
  kvColour* copy = pen.SetColour(*own);  // a copy of its own colour is safe
  EXPECT_NE(copy, own);
  EXPECT_EQ(copy->PixelValue(), RGB(255, 0, 0));
  // An unknown name still yields a colour object, but one that is not set, so callers test IsSet
  // rather than the pointer.
  EXPECT_FALSE(pen.SetColour("no such colour")->IsSet());
  // Components are cut to their low byte: 263 - 256 leaves 7.
  EXPECT_EQ(pen.SetColour(256 + 7, 0, 0)->Red(), 7);
  kvBrush brush;
  EXPECT_EQ(brush.GetColour(), nullptr);
  kvColour unset;
  EXPECT_FALSE(brush.SetColour(unset)->IsSet());
}

TEST_F(Gdi, FontsAreMadeOnceWithHeightFromTheFirstDevice) {
  kvFont font(12, kvSWISS, kvITALIC, kvBOLD, 1);
  // The constructor makes no system font; the first GetHandle call does, using that device's
  // resolution.
  EXPECT_EQ(font.gdiFont, 0);
  HFONT handle = font.GetHandle(dc);  // 96 logical pixels per inch
  ASSERT_NE(handle, 0);
  LOGFONT lf{};
  ASSERT_GT(GetObject(handle, sizeof lf, &lf), 0);
  // 12 points * 96 pixels per inch / 72 points per inch = 16.
  EXPECT_EQ(lf.lfHeight, 16);
  EXPECT_EQ(lf.lfWeight, 700);
  EXPECT_EQ(lf.lfItalic, 1);
  EXPECT_EQ(lf.lfUnderline, 1);
  EXPECT_EQ(lf.lfQuality, PROOF_QUALITY);
  EXPECT_STREQ(lf.lfFaceName, "Arial");
  HDC other = CreateCompatibleDC(dc);
  EXPECT_EQ(font.GetHandle(other), handle);  // reused on every device
  DeleteDC(other);

  struct Look {
    int16_t style, weight;
    BYTE italic;
    int gdiWeight;
  } looks[] = {{kvNORMAL, kvNORMAL, 0, 400}, {kvITALIC, kvLIGHT, 1, 300}, {kvSLANT, kvBOLD, 1, 700}, {91, 95, 0, 0}};
  for (const Look& c : looks) {
    kvFont f(12, kvSWISS, c.style, c.weight, 0);
    LOGFONT l{};
    GetObject(f.GetHandle(dc), sizeof l, &l);
    EXPECT_EQ(l.lfItalic, c.italic) << c.style;
    EXPECT_EQ(l.lfWeight, c.gdiWeight) << c.weight;
  }

  struct Case {
    int16_t family;
    const char* face;
    BYTE pitchAndFamily;
  } cases[] = {
      {kvROMAN, "Times New Roman", FF_ROMAN},   {kvSCRIPT, "Script", FF_SCRIPT},
      {kvMODERN, "Courier New", FF_MODERN},     {70, "MS Sans Serif", FF_SWISS},
      {kvDECORATIVE, "", FF_DECORATIVE},
  };
  for (const Case& c : cases) {
    kvFont f(10, c.family, kvNORMAL, kvLIGHT, 0);
    LOGFONT l{};
    GetObject(f.GetHandle(dc), sizeof l, &l);
    EXPECT_STREQ(l.lfFaceName, c.face) << c.family;
    EXPECT_EQ(l.lfPitchAndFamily, c.pitchAndFamily) << c.family;
    EXPECT_EQ(l.lfWeight, 300) << c.family;
    EXPECT_EQ(l.lfHeight, 13) << c.family;  // 96 * 10 / 72, truncated
  }
  // The product 400 * 96 = 38400 is above the 16-bit limit of 32767, so it needs a wider type
  // before the division by 72 gives 533.
  kvFont huge(400, kvSWISS, kvNORMAL, kvNORMAL, 0);
  LOGFONT l{};
  GetObject(huge.GetHandle(dc), sizeof l, &l);
  EXPECT_EQ(l.lfHeight, 533);  // no 16-bit wrap-around
}

TEST_F(Gdi, StockCursors) {
  HCURSOR arrow = LoadCursor(0, IDC_ARROW);
  // These ids all fall back to the arrow, including the negative one.
  for (int16_t id : {1, 3, 7, 9, 16, 26, -4}) {
    kvCursor c(id);
    EXPECT_EQ(c.handle, arrow) << id;
    EXPECT_EQ(c.kindId, kvKIND_CURSOR);
  }
  kvCursor hand(static_cast<int16_t>(5));
  EXPECT_NE(hand.handle, 0);
  EXPECT_NE(hand.handle, arrow);
  EXPECT_EQ(hand.handle, LoadCursor(kvInstance, "KVCURSOR_HAND"));
  struct System {
    int16_t id;
    LPCSTR cursor;
  } systems[] = {{4, IDC_CROSS},    {6, IDC_IBEAM},    {17, IDC_SIZENESW}, {18, IDC_SIZENS},
                 {19, IDC_SIZENWSE}, {20, IDC_SIZEWE}, {23, IDC_WAIT}};
  // LoadCursor returns the same shared handle for repeated loads, so comparing handles is enough
  // and nothing has to be destroyed.
  for (const System& c : systems) EXPECT_EQ(kvCursor(c.id).handle, LoadCursor(0, c.cursor)) << c.id;
  struct Resource {
    int16_t id;
    const char* name;
  } resources[] = {{2, "KVCURSOR_BULLSEYE"}, {8, "KVCURSOR_MAGNIFIER"}, {10, "KVCURSOR_NO_ENTRY"},
                   {11, "KVCURSOR_PBRUSH"},  {12, "KVCURSOR_PENCIL"},   {13, "KVCURSOR_PLEFT"},
                   {14, "KVCURSOR_PRIGHT"},  {15, "KVCURSOR_QARROW"},   {21, "KVCURSOR_SIZING"},
                   {22, "KVCURSOR_ROLLER"},  {24, "KVCURSOR_WATCH"},    {25, "KVCURSOR_BLANK"}};
  for (const Resource& c : resources) {
    HCURSOR expected = LoadCursor(kvInstance, c.name);
    // Without this check a resource that failed to load would give 0 on both sides and the
    // comparison below would pass.
    EXPECT_NE(expected, 0) << c.name;
    EXPECT_EQ(kvCursor(c.id).handle, expected) << c.id;
  }
  EXPECT_EQ(kvCursor("no such cursor").handle, 0);
}

TEST_F(Gdi, IconsAndBitmaps) {
  kvIcon door("door_icn");
  EXPECT_NE(door.handle, 0);
  kvIcon missing("kvSTD_FRAME");
  EXPECT_EQ(missing.handle, 0);
  // An icon that fails to load still reports 32 by 32, so only the handle tells whether it exists.
  EXPECT_EQ(missing.width, 32);
  EXPECT_EQ(missing.height, 32);
  EXPECT_EQ(missing.kindId, kvKIND_FONT);  // icons share the font's kind id

  // Depth 0 asks for the display's own plane count; a nonzero depth, such as 3 below, is kept as
  // given.
  kvBitmap screenLike(16, 8, 0);
  EXPECT_EQ(screenLike.depth, kvGetDisplayPlanes());
  EXPECT_TRUE(screenLike.ok);
  BITMAP bm{};
  ASSERT_GT(GetObject(screenLike.handle, sizeof bm, &bm), 0);
  EXPECT_EQ(bm.bmWidth, 16);
  EXPECT_EQ(bm.bmHeight, 8);
  kvBitmap planes(4, 4, 3);
  EXPECT_EQ(planes.depth, 3);
  kvBitmap absent("no such bitmap");
  EXPECT_FALSE(absent.ok);
  EXPECT_EQ(absent.GetWidth(), 0);
  kvBitmap fromBits("xx", 5, 6, 1);
  EXPECT_FALSE(fromBits.ok);
  // The requested height is stored even though ok is false, so a size does not prove that there is
  // a usable bitmap.
  EXPECT_EQ(fromBits.GetHeight(), 6);
}

TEST_F(Gdi, TheScreen) {
  EXPECT_TRUE(kvIsColourDisplay());
  int w = 0, h = 0;
  kvGetDisplaySize(&w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  // A colour display can report one plane, because its colours may be held as several bits per
  // pixel in that plane.
  EXPECT_EQ(kvGetDisplayPlanes(), 1);
}

// Lookups return the stored object itself, so equality is checked by pointer. Stock objects are
// found in the same lists, and an unknown colour name or a null colour gives a null result.
TEST_F(Gdi, FindOrCreateReusesEqualObjects) {
  kvPen* red = kvGlobalPenList->FindOrCreatePen("RED", 3, kvSOLID);
  EXPECT_EQ(red, kvStockRedPen);
  kvPen* made = kvGlobalPenList->FindOrCreatePen(kvStockBlue, 2, kvSOLID);
  // Rules out null first, since two failed lookups would also compare equal below.
  EXPECT_NE(made, nullptr);
  EXPECT_EQ(kvGlobalPenList->FindOrCreatePen(kvStockBlue, 2, kvSOLID), made);
  EXPECT_EQ(kvGlobalPenList->FindOrCreatePen("CHARTREUSE", 1, kvSOLID), nullptr);
  // The cast picks the overload taking a colour pointer, as a bare nullptr would also fit a name.
  EXPECT_EQ(kvGlobalPenList->FindOrCreatePen(static_cast<kvColour*>(nullptr), 1, kvSOLID), nullptr);
  EXPECT_EQ(kvGlobalBrushList->FindOrCreateBrush("WHITE", kvSOLID), kvStockWhiteBrush);
  EXPECT_EQ(kvGlobalFontList->FindOrCreateFont(12, kvMODERN, kvNORMAL, kvNORMAL, 0), kvStockModernFont);
  // Only the last argument, underline, differs from the stock font, and that is enough to get a
  // separate object.
  kvFont* other = kvGlobalFontList->FindOrCreateFont(12, kvMODERN, kvNORMAL, kvNORMAL, 1);
  EXPECT_NE(other, kvStockModernFont);
}

}  // namespace
