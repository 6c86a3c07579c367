// Library start-up and clean-up: what exists in between, and that nothing
// is left afterwards.
#include <string>

#include "kvcolour.h"
#include "kvevent.h"
#include "kvgdi.h"
#include "kvlibdata.h"
#include "kvtest.h"
#include "kvtypetree.h"

namespace {

// Checks the globals that InitialiseLibrary fills and CleanUpLibrary empties: the registered
// window classes, the default font, the scratch buffer, the stock drawing objects and the lists
// that hold them. The first three tests read this state as the start-up left it. The later ones
// drive the cycle themselves: one counts live objects over a clean-up and a fresh start, one
// starts a second time without a clean-up, and one lets local objects outlive the lists. Since the
// state is global to the process, a test that ends it must do so through CleanUp() or correct the
// started flag.
class Startup : public LibraryTest {};

TEST_F(Startup, TheFiveWindowClasses) {
  // A row with arrow false expects a class without a cursor, so the system sets none for its
  // windows. A brush of 0 likewise means that the class erases no background by itself.
  struct Case {
    const char* name;
    UINT style;
    bool arrow;
    HBRUSH brush;
  } cases[] = {
      {"kvFrameClass", CS_HREDRAW | CS_VREDRAW, true, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))},
      {"kvMDIFrameClass", CS_HREDRAW | CS_VREDRAW, true, 0},
      {"kvMDIChildFrameClass", CS_HREDRAW | CS_VREDRAW, true, 0},
      {"kvPanelClass", CS_HREDRAW | CS_VREDRAW, false, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH))},
      {"kvCanvasClass", 0x2B, false, 0},
  };
  for (const Case& c : cases) {
    WNDCLASS wc{};
    ASSERT_TRUE(GetClassInfo(kvInstance, c.name, &wc)) << c.name;
    EXPECT_EQ(wc.style, c.style) << c.name;
    // One window procedure serves all five classes, so a class registered with another one fails
    // here.
    EXPECT_EQ(wc.lpfnWndProc, KVWNDPROC) << c.name;
    EXPECT_EQ(wc.cbWndExtra, 4) << c.name;
    EXPECT_EQ(wc.hCursor, c.arrow ? LoadCursor(0, IDC_ARROW) : 0) << c.name;
    EXPECT_EQ(wc.hbrBackground, c.brush) << c.name;
    EXPECT_EQ(wc.hIcon, 0) << c.name;  // the resources hold no frame icons
  }
  EXPECT_NE(kvDefaultFont, 0);
  LOGFONT lf{};
  ASSERT_GT(GetObject(kvDefaultFont, sizeof lf, &lf), 0);
  // A positive height asks for a cell height of 16; the same font asked for by character height
  // would show a negative number.
  EXPECT_EQ(lf.lfHeight, 16);
  EXPECT_EQ(lf.lfWeight, 400);
  EXPECT_STREQ(lf.lfFaceName, "Arial");
  EXPECT_EQ(lf.lfQuality, PROOF_QUALITY);
  EXPECT_EQ(lf.lfPitchAndFamily, FF_SWISS);
}

TEST_F(Startup, SharedDataExistsWhileTheLibraryRuns) {
  ASSERT_NE(kvScratchBuffer, nullptr);
  // The accessor hands out the global buffer itself, not a copy, so two users of it overwrite each
  // other's text.
  EXPECT_EQ(ScratchBuffer(), kvScratchBuffer);
  EXPECT_EQ(kvGlobalColourDatabase->Number(), 70);
  EXPECT_STREQ(TypeNameOf(kvKIND_MENU_BAR), "menu bar");
  EXPECT_EQ(kvEventClasses().Number(), 3);
  EXPECT_EQ(kvEventTypes().Number(), 1);
  ASSERT_NE(kvWindowHandleList, nullptr);
  // Window handles, cast to int32_t, are the keys of this list, so it has to compare integers and
  // not strings.
  EXPECT_EQ(kvWindowHandleList->KeyType(), kvKEY_INTEGER);
}

TEST_F(Startup, StockObjects) {
  struct PenCase {
    kvPen* pen;
    int red, green, blue, width, style;
  } pens[] = {
      {kvStockRedPen, 255, 0, 0, 3, kvSOLID},          {kvStockCyanPen, 0, 255, 255, 3, kvSOLID},
      {kvStockGreenPen, 0, 255, 0, 1, kvSOLID},        {kvStockBlackPen, 0, 0, 0, 1, kvSOLID},
      {kvStockWhitePen, 255, 255, 255, 1, kvSOLID},    {kvStockTransparentPen, 0, 0, 0, 1, kvTRANSPARENT},
      {kvStockBlackDashedPen, 0, 0, 0, 1, kvSHORT_DASH}, {kvStockGreyPen, 128, 128, 128, 1, kvSOLID},
      {kvStockMediumGreyPen, 100, 100, 100, 1, kvSOLID}, {kvStockLightGreyPen, 192, 192, 192, 1, kvSOLID},
  };
  for (const PenCase& c : pens) {
    ASSERT_NE(c.pen, nullptr);
    ASSERT_NE(c.pen->GetColour(), nullptr);
    // RGB puts red in the lowest byte: cyan, given as 0, 255, 255, is compared as 0xFFFF00.
    EXPECT_EQ(c.pen->GetColour()->PixelValue(), RGB(c.red, c.green, c.blue));
    EXPECT_EQ(c.pen->GetWidth(), c.width);
    EXPECT_EQ(c.pen->GetStyle(), c.style);
    EXPECT_EQ(c.pen->gdiPen != 0, c.style != kvTRANSPARENT);  // made at once, unless transparent
  }
  struct BrushCase {
    kvBrush* brush;
    int red, green, blue, style;
  } brushes[] = {
      {kvStockBlueBrush, 0, 0, 255, kvSOLID},        {kvStockGreenBrush, 0, 255, 0, kvSOLID},
      {kvStockWhiteBrush, 255, 255, 255, kvSOLID},   {kvStockBlackBrush, 0, 0, 0, kvSOLID},
      {kvStockTransparentBrush, 0, 0, 0, kvTRANSPARENT}, {kvStockCyanBrush, 0, 255, 255, kvSOLID},
      {kvStockRedBrush, 255, 0, 0, kvSOLID},         {kvStockGreyBrush, 128, 128, 128, kvSOLID},
      {kvStockMediumGreyBrush, 100, 100, 100, kvSOLID}, {kvStockLightGreyBrush, 192, 192, 192, kvSOLID},
  };
  for (const BrushCase& c : brushes) {
    ASSERT_NE(c.brush, nullptr);
    EXPECT_EQ(c.brush->GetColour()->PixelValue(), RGB(c.red, c.green, c.blue));
    EXPECT_EQ(c.brush->GetStyle(), c.style);
    // This holds only while nothing has selected a stock brush since the start-up, so no drawing
    // may come before it in this test.
    EXPECT_EQ(c.brush->gdiBrush, 0);  // made at the first selection
  }
  struct FontCase {
    kvFont* font;
    int size, family, style;
  } fonts[] = {
      {kvStockModernFont, 12, kvMODERN, kvNORMAL},
      {kvStockSmallFont, 10, kvSWISS, kvNORMAL},
      {kvStockItalicFont, 12, kvROMAN, kvITALIC},
      {kvStockSwissFont, 12, kvSWISS, kvNORMAL},
  };
  for (const FontCase& c : fonts) {
    ASSERT_NE(c.font, nullptr);
    EXPECT_EQ(c.font->pointSize, c.size);
    EXPECT_EQ(c.font->family, c.family);
    EXPECT_EQ(c.font->style, c.style);
    EXPECT_EQ(c.font->weight, kvNORMAL);
    EXPECT_EQ(c.font->gdiFont, 0);
  }
  struct ColourCase {
    kvColour* colour;
    COLORREF value;
  } colours[] = {
      {kvStockBlack, RGB(0, 0, 0)},   {kvStockWhite, RGB(255, 255, 255)}, {kvStockRed, RGB(255, 0, 0)},
      {kvStockBlue, RGB(0, 0, 255)},  {kvStockGreen, RGB(0, 255, 0)},     {kvStockCyan, RGB(0, 255, 255)},
      {kvStockLightGrey, RGB(192, 192, 192)},
  };
  for (const ColourCase& c : colours) {
    ASSERT_NE(c.colour, nullptr);
    EXPECT_TRUE(c.colour->IsSet());
    EXPECT_EQ(c.colour->PixelValue(), c.value);
  }
  HCURSOR arrow = LoadCursor(0, IDC_ARROW);
  EXPECT_EQ(kvStockStandardCursor->handle, arrow);
  EXPECT_EQ(kvStockHourglassCursor->handle, LoadCursor(0, IDC_WAIT));
  EXPECT_EQ(kvStockCrossCursor->handle, LoadCursor(0, IDC_CROSS));
  // These totals equal the rows of the pen, brush and font tables above and the three cursors. A
  // stock object added to the library without a row here makes its total wrong.
  EXPECT_EQ(kvGlobalPenList->Number(), 10);
  EXPECT_EQ(kvGlobalBrushList->Number(), 10);
  EXPECT_EQ(kvGlobalFontList->Number(), 4);
  EXPECT_EQ(kvGlobalCursorList->Number(), 3);
}

TEST_F(Startup, CleanUpLeavesNoObjectBehind) {
  CleanUp();  // the first start made the library's lasting records
  // The baseline is taken with the library down but after one full cycle, so records that outlast
  // a clean-up are counted on both sides of the later comparison.
  int32_t idle = kvRootObject::LiveCount();
  InitialiseLibrary(w16::Instance());
  // A loose lower bound: it proves that the start-up made objects at all, without which the
  // equality at the end would say nothing.
  EXPECT_GT(kvRootObject::LiveCount(), idle + 200);
  // What a program leaves behind goes with the lists.
  new kvPen("RED", 2, kvSOLID);
  // None of these pointers is kept, so nothing in the test could delete the objects. A kind that
  // the clean-up missed would leave the live count above idle.
  new kvBrush(*kvStockBlue, kvCROSS_HATCH);
  new kvFont(10, kvROMAN, kvNORMAL, kvBOLD, 1);
  new kvIcon("DOOR_ICN");
  new kvBitmap(8, 8, 1);
  new kvCursor(static_cast<int16_t>(5));
  new kvColour(1, 2, 3);
  AddGeneralHook([](kvEvent*, int16_t) -> int16_t { return 0; });
  CleanUpLibrary();
  EXPECT_EQ(kvRootObject::LiveCount(), idle);
  // The braces copy the globals after the clean-up has run. The casts give pointers of different
  // types one element type, which the loop needs.
  for (void* global : {static_cast<void*>(kvScratchBuffer), static_cast<void*>(kvGlobalColourList),
                       static_cast<void*>(kvGlobalColourDatabase), static_cast<void*>(kvGlobalPenList),
                       static_cast<void*>(kvGlobalBrushList), static_cast<void*>(kvGlobalFontList),
                       static_cast<void*>(kvGlobalIconList), static_cast<void*>(kvGlobalBitmapList),
                       static_cast<void*>(kvGlobalCursorList), static_cast<void*>(kvStockBlack),
                       static_cast<void*>(kvStockBlackPen), static_cast<void*>(kvStockStandardCursor),
                       static_cast<void*>(kvWindowHandleList)}) {
    EXPECT_EQ(global, nullptr);
  }
  EXPECT_EQ(kvDefaultFont, 0);
  // These three are reached through functions that return references, so the lists themselves
  // remain and are checked for being empty; the hook added above must be gone.
  for (kvList* list : {&kvGeneralHooks(), &kvEventClasses(), &kvEventTypes()}) EXPECT_EQ(list->Number(), 0);
  // The test called CleanUpLibrary directly, so the fixture's flag would otherwise still say that
  // the library runs.
  started = false;
}

TEST_F(Startup, ASecondStartUpWhileTheLibraryRunsChangesNothing) {
  HWND window = CreateWindow("kvPanelClass", "p", 0, 0, 0, 10, 10, 0, 0, kvInstance, nullptr);
  // The entry serves as a marker: a second start that rebuilt or emptied the handle list would
  // lose it.
  kvWindowHandleList->AppendWithKey(static_cast<int32_t>(window), this);
  kvList* handles = kvWindowHandleList;
  char* scratch = kvScratchBuffer;
  kvColourDatabase* colours = kvGlobalColourDatabase;
  kvPen* red = kvStockRedPen;
  HFONT font = kvDefaultFont;
  // Counted after the marker is in, so that whatever the entry added is part of both counts.
  int32_t live = kvRootObject::LiveCount();
  InitialiseLibrary(w16::Instance());
  EXPECT_EQ(kvRootObject::LiveCount(), live);
  EXPECT_EQ(kvWindowHandleList, handles);
  ASSERT_NE(kvWindowHandleList->FindKey(static_cast<int32_t>(window)), nullptr);
  EXPECT_EQ(kvScratchBuffer, scratch);
  EXPECT_EQ(kvGlobalColourDatabase, colours);
  EXPECT_EQ(kvStockRedPen, red);
  EXPECT_EQ(kvDefaultFont, font);
  EXPECT_EQ(kvEventClasses().Number(), 3);
  EXPECT_EQ(kvEventTypes().Number(), 1);
  // The payload is the test object itself, which does not outlive this test, so the entry must not
  // stay behind.
  kvWindowHandleList->DeleteNode(kvWindowHandleList->FindKey(static_cast<int32_t>(window)));
  DestroyWindow(window);
}

TEST_F(Startup, ObjectsThatOutliveCleanUpFindTheirListsGone) {
  // A stack object must not be deleted by the clean-up. Its destructor runs at the end of the
  // test, after that of late, and both then have to manage without a list to leave.
  kvColour local("RED");
  CleanUp();
  EXPECT_EQ(local.Red(), 255);  // the colour list let go of it without deleting it
  kvPen late;  // made while no list exists, deleted the same way
}

}  // namespace
