// Screenshots of frames compared with reviewed PNG fixtures: a
// single-document frame with a menu bar, a text window and a status line,
// an MDI parent with its "&Window" menu and two children, a frame holding
// a scrolled canvas with a drawing, and a panel holding every kind of item.
// A screenshot that differs is written beside the test as NAME.actual.png;
// after review, QUORVEL_ACCEPT=1 writes the new fixtures.
#include <cstdlib>
#include <string>
#include <vector>

#include "kvbutton.h"
#include "kvcanvas.h"
#include "kvdckinds.h"
#include "kvgdi.h"
#include "kvlistbox.h"
#include "kvpanel.h"
#include "kvradiobox.h"
#include "kvslider.h"
#include "kvsysframe.h"
#include "kvtext.h"
#include "kvtextwin.h"
#include "kvwintest.h"

#ifdef KV_SCREENSHOT_FIXTURES
#include <png.h>
#endif

namespace {

// Each test builds one window with fixed text, styles and starting geometry, calls RunInput and
// hands the handle to ExpectLikeFixture under a name of its own. The helper composes the window
// into pixels and holds them against the PNG of that name, colour for colour with no tolerance. A
// changed caption, coordinate or order of items in a test therefore needs a new fixture, and two
// tests sharing a name would compare with the same picture. KV_SCREENSHOT_FIXTURES is both the
// switch that compiles the comparison in and the directory it reads from.
class Screenshots : public LibraryTest {
 protected:
  // GTEST_SKIP returns from SetUp at once, so without fixtures the base SetUp is not reached and
  // GoogleTest does not run the test body.
  void SetUp() override {
#ifndef KV_SCREENSHOT_FIXTURES
    GTEST_SKIP() << "screenshots need FreeType and libpng";
#endif
    LibraryTest::SetUp();
  }

  // The ASSERT checks leave only this helper, not the calling test, which is why each test makes
  // this call its last real step.
  void ExpectLikeFixture(HWND window, const std::string& name) {
#ifdef KV_SCREENSHOT_FIXTURES
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(w16::ComposeScreenshot(window, &width, &height, &pixels));
    std::string fixture = std::string(KV_SCREENSHOT_FIXTURES) + "/" + name + ".png";
    // Accepting overwrites the fixture and returns before any comparison, so a run with the
    // variable set, whatever its value, says nothing about whether the old picture matched.
    if (std::getenv("QUORVEL_ACCEPT")) {
      ASSERT_TRUE(w16::WriteScreenshot(window, fixture.c_str()));
      return;
    }
    png_image image{};
    // libpng's simplified reader refuses an image whose version is not set before the read begins.
    image.version = PNG_IMAGE_VERSION;
    std::vector<png_byte> rgb;
    bool read = png_image_begin_read_from_file(&image, fixture.c_str()) != 0;
    if (read) {
      // The format has to be chosen between begin and finish: PNG_IMAGE_SIZE depends on it, and
      // the conversion to three bytes a pixel happens in finish. The row stride of 0 passed there
      // means rows packed without padding, which the index 3 * i below relies on.
      image.format = PNG_FORMAT_RGB;
      rgb.resize(PNG_IMAGE_SIZE(image));
      read = png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
    }
    // Needed when the read stops halfway, and harmless after a finished one. It leaves width and
    // height in the struct, which are still read below.
    png_image_free(&image);
    int differing = 0;
    std::string first;
    // Equal dimensions keep i within both buffers, since each then holds width * height pixels.
    if (read && static_cast<int>(image.width) == width && static_cast<int>(image.height) == height) {
      for (int i = 0; i < width * height; i++) {
        uint32_t expected = RGB(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);  // the pixels are colour references
        if (expected == pixels[i]) continue;
        // Only the first difference is located, as column and row: in a picture 480 wide, i = 965
        // gives "5,2".
        if (differing++ == 0) first = std::to_string(i % width) + "," + std::to_string(i / width);
      }
    }
    if (read && differing == 0 && static_cast<int>(image.width) == width) return;
    // A relative name, so the picture lands in the directory the test is run from.
    std::string actual = name + ".actual.png";
    w16::WriteScreenshot(window, actual.c_str());
    ADD_FAILURE() << name << ": " << (read ? "" : "no fixture; ") << differing << " pixels differ (first at " << first
                  << "), size " << width << "x" << height << "; see " << actual;
#else
    (void)window;
    (void)name;
#endif
  }
};

// A negative id stands for a separator and its label is not looked at, so nullptr may be given
// there.
kvMenu* MenuOf(std::initializer_list<std::pair<int16_t, const char*>> entries) {
  auto* menu = new kvMenu();
  for (const auto& [id, label] : entries) {
    if (id < 0) {
      menu->AppendSeparator();
    } else {
      menu->Append(id, label, nullptr, false);
    }
  }
  return menu;
}

TEST_F(Screenshots, AFrameWithAMenuBarATextWindowAndAStatusLine) {
  NotingFrame frame(nullptr, "NELKO console", 20, 20, 480, 320);
  auto* bar = new kvMenuBar();
  bar->Append(MenuOf({{1, "&Load..."}, {2, "&Save..."}, {-1, nullptr}, {3, "E&xit"}}), "&File");
  bar->Append(MenuOf({{10, "&Reset"}, {11, "R&un"}}), "&Rules");
  bar->Append(MenuOf({{90, "&About"}}), "&Help");
  frame.SetMenuBar(bar);
  frame.CreateStatusLine(3, "status");
  auto* console = new kvTextWindow(&frame, 0, 0, 100, 100);
  frame.Show(true);
  frame.SetSize(-1, -1, 480, 320);
  console->WriteText("         NELKO (V6.00)\nNELKO> (facts)\nf-0     (initial-fact)\n");
  console->WriteText("For a total of 1 fact.\nNELKO> ");
  frame.SetStatusText("Ready", 0);
  frame.SetStatusText("Line 5", 1);
  frame.SetStatusText("MAIN", 2);
  RunInput();
  ExpectLikeFixture(frame.Handle(), "frame-console");
}

TEST_F(Screenshots, AnMDIParentWithItsWindowMenuAndTwoChildren) {
  // Subtracting and adding swaps one frame kind for another. This works only while the default
  // style contains kvSDI; otherwise the subtraction would disturb other style bits.
  NotingFrame parent(nullptr, "Workspace", 10, 10, 560, 400, kvDEFAULT_FRAME_STYLE - kvSDI + kvMDI_PARENT);
  auto* bar = new kvMenuBar();
  bar->Append(MenuOf({{1, "&New"}, {2, "&Close"}}), "&File");
  bar->Append(MenuOf({{90, "&About"}}), "&Help");
  parent.SetMenuBar(bar);
  parent.CreateStatusLine(2, "status");
  parent.Show(true);
  const int32_t childStyle = kvDEFAULT_FRAME_STYLE - kvSDI + kvMDI_CHILD;
  auto* rules = new NotingFrame(&parent, "Rules", 10, 10, 260, 180, childStyle);
  auto* rulesText = new kvTextWindow(rules, 0, 0, 100, 100);
  rules->SetSize(-1, -1, 260, 180);
  rulesText->WriteText("(defrule greet\n  =>\n  (printout t \"hello\" crlf))\n");
  auto* facts = new NotingFrame(&parent, "Facts", 150, 110, 300, 170, childStyle);
  auto* factsText = new kvTextWindow(facts, 0, 0, 100, 100);
  facts->SetSize(-1, -1, 300, 170);
  factsText->WriteText("f-0     (initial-fact)\nf-1     (colour red)\n");
  // Sent once both children exist, because they start out overlapping: Rules reaches to 270,190
  // and Facts begins at 150,110.
  SendMessage(parent.Handle(), WM_COMMAND, 4001, 0);  // "&Tile"
  parent.SetStatusText("2 windows", 0);
  RunInput();
  ExpectLikeFixture(parent.Handle(), "frame-mdi");
}

// A canvas that paints shapes, a spline and text in pens and brushes of
// several colours.
class DrawingCanvas : public kvCanvas {
 public:
  explicit DrawingCanvas(kvGenericFrame* parent) : kvCanvas(parent, 0, 0, 100, 100) {}
  void OnPaint() override {
    kvPen thick("BLUE", 3, kvSOLID);
    kvBrush yellow("YELLOW", kvSOLID);
    kvBrush hatched("RED", kvCROSS_HATCH);
    kvFloatPoint star[] = {{60, 20}, {75, 65}, {35, 37}, {85, 37}, {45, 65}};
    SetPen(&thick);
    SetBrush(&yellow);
    // The points visit every second corner of a pentagon, so the outline crosses itself. The
    // winding rule fills the middle too, where an odd-even fill would leave a hole.
    DrawPolygon(5, star, 20, 20, kvWINDING_RULE);
    SetPen(kvStockBlackPen);
    SetBrush(&hatched);
    DrawEllipse(150, 30, 80, 50);
    SetBrush(kvStockCyanBrush);
    DrawRoundedRectangle(150, 100, 90, 40, 16);
    DrawArc(60, 160, 20, 120, 20, 160);
    SetPen(kvStockGreenPen);
    DrawSpline(20, 190, 120, 110, 230, 190);
    kvColour navy("NAVY");
    SetTextForeground(&navy);
    // A transparent background keeps whatever is already painted visible between the letters.
    GetDC()->SetBackgroundMode(kvTRANSPARENT);
    DrawText("scrolled by 1, 1", 150, 160);
    // Leaves the canvas with no pen or brush selected. The local ones were already replaced by
    // stock objects above, before they go out of scope.
    SetPen(nullptr);
    SetBrush(nullptr);
  }
};

TEST_F(Screenshots, AFrameWithAScrolledCanvasAndADrawing) {
  NotingFrame frame(nullptr, "Canvas", 20, 20, 300, 230);
  auto* canvas = new DrawingCanvas(&frame);
  frame.Show(true);
  frame.SetSize(-1, -1, 300, 230);
  // The last two arguments are the starting scroll position, the one the painted text names;
  // changing them means changing that text.
  canvas->SetScrollbars(10, 10, 40, 30, 5, 5, 1, 1);
  RunInput();
  ExpectLikeFixture(frame.Handle(), "canvas-drawing");
}

// Items placed at -1, -1 follow one another along a row until NewLine, so the choice shares its
// row with the check box, and Assert with Cancel. The radio box is left at its initial selection,
// the first button.
TEST_F(Screenshots, APanelHoldingEveryKindOfItem) {
  NotingFrame frame(nullptr, "Fact entry", 30, 30, 520, 420);
  auto* panel = new kvPanel(&frame, 0, 0, 100, 100);
  frame.Show(true);
  new kvMessage(panel, "Describe the reading and press Assert.");
  panel->NewLine();
  auto* name = new kvText(panel, nullptr, "Sensor:", "temperature", -1, -1, 300, -1);
  panel->NewLine();
  auto* notes = new kvMultiText(panel, nullptr, "Notes:", "", -1, -1, 300, 60);
  notes->SetValue("read at noon\r\nby the north door");
  panel->NewLine();
  const char* units[] = {"celsius", "kelvin", "fahrenheit"};
  new kvChoice(panel, nullptr, "Unit:", -1, -1, -1, -1, 3, units);
  auto* trusted = new kvCheckBox(panel, nullptr, "Trusted");
  trusted->SetValue(1);
  panel->NewLine();
  const char* rooms[] = {"hall", "kitchen", "cellar", "attic", "garage"};
  auto* list = new kvListBox(panel, nullptr, "Room:", kvLB_SINGLE, -1, -1, 220, 70, 5, rooms);
  list->SetSelection(2, true);
  panel->NewLine();
  new kvSlider(panel, nullptr, "Certainty:", 80, 0, 100, 360);
  panel->NewLine();
  const char* kinds[] = {"fact", "rule", "fuzzy"};
  new kvRadioBox(panel, nullptr, "Kind", -1, -1, -1, -1, 3, kinds);
  panel->NewLine();
  auto* assertButton = new kvButton(panel, nullptr, "Assert");
  new kvButton(panel, nullptr, "Cancel");
  assertButton->SetDefault();
  // The panel is fitted to its items first, so that the frame is then fitted to a panel of final
  // size.
  panel->Fit();
  frame.Fit();
  RunInput();
  ExpectLikeFixture(frame.Handle(), "panel-items");
  (void)name;
}

}  // namespace
