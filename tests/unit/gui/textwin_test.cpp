// Text windows: writing with newlines and wrapping, drawing the changed
// line at once, keeping the newest line in view, loading and saving files,
// the contents, and stream-style output.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kvtextwin.h"
#include "kvwintest.h"

namespace {

// Checks a text window by writing or loading text through its public calls, then reading back its
// lines and the state of the system window behind it. Each test starts with one text window in a
// shown frame. Lines() returns the stored text, while Drawn() returns what was drawn and empties
// the record, so where it is called between writes matters. The cases rest on the rule that a
// window holds at least one line and that output goes to the last one, indexed by
// sys->currentLine.
class TextWindows : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    frame = new NotingFrame(nullptr, "Console", 0, 0, 500, 300);
    frame->Show(true);
    text = new kvTextWindow(frame, 0, 0, 400, 200);
    sys = static_cast<kvSysTextWindow*>(text->GetSysWindow());
  }
  void TearDown() override {
    // The frame deletes the text window as its child, so text is not deleted here. This has to
    // happen before the library is torn down.
    delete frame;
    LibraryTest::TearDown();
  }
  std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    char buffer[600];
    for (int32_t i = 0; i < text->GetNumberOfLines(); i++) {
      text->GetLineText(i, buffer);
      lines.push_back(buffer);
    }
    return lines;
  }
  // The texts drawn into the window since the last look, with their
  // positions.
  std::vector<std::string> Drawn() {
    std::vector<std::string> drawn;
    // A window without a display list gives an empty result. Empty texts are skipped; the rest
    // become text@x,y.
    if (const w16::DisplayList* list = w16::GetDisplayList(sys->hwnd))
      for (const w16::DrawOp& op : list->ops)
        if (op.name == "TextOut" && !op.text.empty())
          drawn.push_back(op.text + "@" + std::to_string(op.args.at(0)) + "," + std::to_string(op.args.at(1)));
    w16::ClearDisplayList(sys->hwnd);
    return drawn;
  }
  std::string WriteFile(const std::string& name, const std::string& contents) {
    // The temporary stream closes at the end of the statement, so the file is complete before its
    // name is returned. Binary mode keeps CR and LF as given.
    std::ofstream(name, std::ios::binary) << contents;
    return name;
  }
  NotingFrame* frame = nullptr;
  kvTextWindow* text = nullptr;
  kvSysTextWindow* sys = nullptr;
};

TEST_F(TextWindows, WritingExtendsTheLastLineAndANewlineOpensAnother) {
  // A line takes 491 written characters, so 1000 break into 491 + 491 + 18. After 490, the y still
  // fits and the z opens a new line.
  struct Case {
    std::vector<std::string> writes;
    std::vector<std::string> lines;
  } cases[] = {
      {{"abc", "def\n"}, {"abcdef", ""}},
      {{"\n\n"}, {"", "", ""}},
      {{"a\nb", "c"}, {"a", "bc"}},
      {{""}, {""}},
      {{std::string(1000, 'x')}, {std::string(491, 'x'), std::string(491, 'x'), std::string(18, 'x')}},
      {{std::string(490, 'x'), "yz"}, {std::string(490, 'x') + "y", "z"}},
      // A newline that comes when the line is full just ends it.
      {{std::string(491, 'x'), "\n"}, {std::string(491, 'x'), ""}},
  };
  for (const Case& c : cases) {
    text->Clear();
    for (const std::string& w : c.writes) text->WriteText(w.c_str());
    EXPECT_EQ(Lines(), c.lines) << c.writes.front().substr(0, 20);
    EXPECT_EQ(sys->lineCount, static_cast<int32_t>(c.lines.size()));
    EXPECT_EQ(sys->currentLine, sys->lineCount - 1);
  }
  EXPECT_EQ(text->Modified(), 0);
}

TEST_F(TextWindows, EachWriteDrawsOnlyTheLineItChanged) {
  text->WriteText("one\ntwo\n");
  // Discards the drawing of the first write, so the next look sees only what the second one
  // changed.
  Drawn();
  text->WriteText("thr");
  // Two lines lie above, so the third is drawn at y = 2 * 16 = 32.
  EXPECT_EQ(Drawn(), std::vector<std::string>{"thr@8,32"});
  text->WriteText("ee\nfour");
  // The continued line is drawn again whole, as three and not just ee, before the new line below
  // it.
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"three@8,32", "four@8,48"}));
}

TEST_F(TextWindows, OutputKeepsTheNewestLineInView) {
  RECT client = ClientRect(sys->hwnd);
  int visible = client.bottom / sys->lineHeight;
  for (int i = 0; i < 40; i++) text->WriteText(("line " + std::to_string(i) + "\n").c_str());
  ASSERT_GT(sys->scrollPositionV, 0);
  int32_t y = (sys->currentLine - sys->scrollPositionV) * sys->lineHeight;
  EXPECT_GE(y, 0);
  // Amounts to y < client.bottom: the newest line must start inside the client area but may be cut
  // off at its lower edge.
  EXPECT_LT(y + sys->lineHeight, client.bottom + sys->lineHeight);
  EXPECT_EQ(GetScrollPos(sys->hwnd, SB_VERT), sys->scrollPositionV);
  int low, high;
  GetScrollRange(sys->hwnd, SB_VERT, &low, &high);
  // Forty newlines make 41 lines, the last one empty. If 10 lines fit, the range ends at 41 + 2 -
  // 10 = 33.
  EXPECT_EQ(high, 41 + 2 - visible);

  // Painting draws the lines in view from the first one scrolled to.
  w16::ClearDisplayList(sys->hwnd);
  InvalidateRect(sys->hwnd, nullptr, TRUE);
  RunInput();
  std::vector<std::string> drawn = Drawn();
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn.front(), "line " + std::to_string(sys->scrollPositionV) + "@8,0");
  // The extra one allows for a line only partly visible at the bottom.
  EXPECT_LE(static_cast<int>(drawn.size()), visible + 1);
}

TEST_F(TextWindows, AHundredThousandLinesKeepTheirOrderAndTheNewestInView) {
  for (int i = 0; i < 100000; i++) text->WriteText(("entry " + std::to_string(i) + "\n").c_str());
  EXPECT_EQ(text->GetNumberOfLines(), 100001);
  EXPECT_EQ(sys->currentLine, 100000);
  char buffer[600];
  EXPECT_EQ(text->GetLineText(99999, buffer), 11);
  EXPECT_STREQ(buffer, "entry 99999");
  EXPECT_EQ(text->GetLineText(50000, buffer), 11);
  EXPECT_STREQ(buffer, "entry 50000");
  // The window's own position has to run far past the scroll bar's limit of 32767, or the newest
  // line would come out far below the client area.
  int32_t y = (sys->currentLine - sys->scrollPositionV) * sys->lineHeight;
  EXPECT_GE(y, 0);
  EXPECT_LT(y, ClientRect(sys->hwnd).bottom);
  EXPECT_EQ(GetScrollPos(sys->hwnd, SB_VERT), 32767);  // the scroll bar's range ends there
}

TEST_F(TextWindows, ClearLeavesOneEmptyLineAtTheTop) {
  for (int i = 0; i < 30; i++) text->WriteText("x\n");
  text->Clear();
  EXPECT_EQ(Lines(), std::vector<std::string>{""});
  EXPECT_EQ(sys->currentLine, 0);
  EXPECT_EQ(sys->scrollPositionV, 0);
  text->WriteText("again");
  text->DiscardEdits();
  EXPECT_EQ(Lines(), std::vector<std::string>{""});
}

TEST_F(TextWindows, LoadFileShowsTheLinesAfterTheEmptyFirstLine) {
  // Loading gives an empty line and then the file's lines; a final newline opens one more. A read
  // takes at most 499 characters, so 600 become 499 + 101. In the last case a read ends after 498
  // letters and the CR: the LF left for the next read must not open an extra line, nor the CR stay
  // in the text.
  struct Case {
    const char* name;
    std::string contents;
    std::vector<std::string> lines;
  } cases[] = {
      {"textwin-two-lines.txt", "alpha\nbeta\n", {"", "alpha", "beta", ""}},
      {"textwin-no-newline.txt", "alpha\nbeta", {"", "alpha", "beta"}},
      {"textwin-crlf.txt", "alpha\r\nbeta\r\n", {"", "alpha", "beta", ""}},
      {"textwin-empty.txt", "", {"", ""}},
      {"textwin-long.txt", std::string(600, 'q') + "\n", {"", std::string(499, 'q'), std::string(101, 'q'), ""}},
      // A CRLF line whose CR is the last character a read takes.
      {"textwin-crlf-full.txt", std::string(498, 'r') + "\r\nnext\r\n", {"", std::string(498, 'r'), "next", ""}},
  };
  for (const Case& c : cases) {
    // Leaves a line that would show up in Lines() if LoadFile did not replace the old contents.
    text->WriteText("old\n");
    EXPECT_EQ(text->LoadFile(WriteFile(c.name, c.contents).c_str()), 1) << c.name;
    EXPECT_EQ(Lines(), c.lines) << c.name;
    EXPECT_EQ(sys->currentLine, static_cast<int32_t>(c.lines.size()) - 1);
    EXPECT_STREQ(text->fileName, c.name);
    std::remove(c.name);
  }
  // Output goes on after the loaded lines.
  text->WriteText("more");
  EXPECT_EQ(Lines().back(), "more");
}

TEST_F(TextWindows, LoadFileOfAMissingFileLeavesTheLinesAsTheyWere) {
  text->WriteText("kept\n");
  // A file that cannot be opened must fail before anything is cleared, and its name is not
  // remembered.
  EXPECT_EQ(text->LoadFile("textwin-no-such-file.txt"), 0);
  EXPECT_EQ(text->LoadFile(nullptr), 0);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"kept", ""}));
  EXPECT_EQ(text->fileName, nullptr);
  // A directory opens but cannot be read: not loaded, and the window is
  // cleared.
  EXPECT_EQ(text->LoadFile("."), 0);
  EXPECT_EQ(Lines(), (std::vector<std::string>{""}));
  EXPECT_EQ(text->GetNumberOfLines(), 1);
}

TEST_F(TextWindows, SaveFileWritesEveryLineWithANewline) {
  EXPECT_EQ(text->SaveFile(nullptr), 0);  // no name given and none remembered
  text->WriteText("first\nsecond");
  const char* name = "textwin-saved.txt";
  EXPECT_EQ(text->SaveFile(name), 1);
  std::stringstream saved;
  saved << std::ifstream(name).rdbuf();
  // The last line was written without a newline and still gets one, here and in GetContents().
  EXPECT_EQ(saved.str(), "first\nsecond\n");
  char* contents = text->GetContents();
  EXPECT_STREQ(contents, "first\nsecond\n");
  // GetContents() hands over an array made with new[], which the caller frees.
  delete[] contents;

  text->WriteText("\nthird");
  EXPECT_EQ(text->SaveFile(nullptr), 1);  // the remembered name
  std::stringstream again;
  again << std::ifstream(name).rdbuf();
  EXPECT_EQ(again.str(), "first\nsecond\nthird\n");
  std::remove(name);

  // A file that cannot be written is not reported as saved.
  EXPECT_EQ(text->SaveFile("textwin-no-such-dir/file.txt"), 0);
  // This device opens but refuses the data, so success has to depend on the writing and closing,
  // not on the open alone.
  EXPECT_EQ(text->SaveFile("/dev/full"), 0);
}

TEST_F(TextWindows, LinesOutsideTheWindowHaveNoLengthOrText) {
  text->WriteText("abc");
  // Starts with text so that the last check proves the buffer is emptied even when the line does
  // not exist.
  char buffer[600] = "untouched";
  EXPECT_EQ(text->GetLineLength(0), 3);
  EXPECT_EQ(text->GetLineLength(1), -1);
  EXPECT_EQ(text->GetLineLength(-1), -1);
  EXPECT_EQ(text->GetLineText(5, buffer), -1);
  EXPECT_STREQ(buffer, "");
}

TEST_F(TextWindows, StreamOutputFormatsItsValues) {
  text->StreamText("n=").StreamInt(42).StreamChar(' ').StreamReal(2.5).StreamChar(' ').StreamFloat(2.5f);
  // No separators are added, so -70000 and 1.00 run together. 1.005 is held as a binary value
  // slightly below it, hence 1.00 and not 1.01.
  text->StreamChar(' ').StreamLong(-70000).StreamReal(1.005).StreamChar('\n');
  EXPECT_EQ(Lines(), (std::vector<std::string>{"n=42 2.50 2.50 -700001.00", ""}));
}

TEST_F(TextWindows, TheScrollModelFollowsTheFontAndTheWindowSize) {
  EXPECT_EQ(sys->pixelsPerUnitH, sys->charWidth);
  EXPECT_EQ(sys->pixelsPerUnitV, sys->lineHeight);
  EXPECT_GT(sys->lineHeight, 0);
  EXPECT_EQ(sys->unitsH, 300);
  EXPECT_EQ(text->GetFont(), kvStockSwissFont);
  DWORD style = static_cast<DWORD>(GetWindowLong(sys->hwnd, GWL_STYLE));
  EXPECT_EQ(style & (WS_VSCROLL | WS_HSCROLL | WS_CHILD), DWORD(WS_VSCROLL | WS_HSCROLL | WS_CHILD));
  EXPECT_FALSE(style & WS_BORDER);

  text->SetSize(-1, -1, 300, 160);
  RECT client = ClientRect(sys->hwnd);
  EXPECT_EQ(sys->clientHeight, client.bottom);
  EXPECT_EQ(sys->unitsPerPageV, client.bottom / sys->lineHeight);
  int low, high;
  GetScrollRange(sys->hwnd, SB_HORZ, &low, &high);
  // With a character width of 8 and a client width of 280, this is (2400 - 280) / 8 + 2 = 267.
  EXPECT_EQ(high, (300 * sys->charWidth - client.right) / sys->charWidth + 2);

  // Being a local, it goes before TearDown deletes the frame and takes itself out of the frame's
  // children, so the frame does not delete it again.
  kvTextWindow bordered(frame, 0, 0, 100, 100, kvTEXT_WINDOW_BORDER);
  EXPECT_TRUE(GetWindowLong(bordered.GetSysWindow()->hwnd, GWL_STYLE) & WS_BORDER);
  EXPECT_EQ(frame->GetChildren()->Number(), 2);
}

TEST_F(TextWindows, TheOnlyTextWindowOfAFrameFillsItsClientArea) {
  // Only the frame is resized; the text window, created 400 by 200, has to follow.
  frame->SetSize(-1, -1, 450, 280);
  int w, h, tw, th;
  frame->GetClientSize(&w, &h);
  text->GetSize(&tw, &th);
  EXPECT_EQ(tw, w);
  EXPECT_EQ(th, h);
  EXPECT_EQ(sys->clientHeight, ClientRect(sys->hwnd).bottom);
}

}  // namespace
