// The shared functions that go through the window system.
#include <cstring>
#include <string>
#include <vector>

#include "kvgdi.h"
#include "kvlibdata.h"
#include "kvtest.h"
#include "kvutils.h"

namespace {

// Exercises the shared system helpers inside a simulated window system, which keeps a log of what
// programs asked of it. A test calls a helper, then checks its answer, its output parameters or
// the log that w16::TakeEvents hands over. Profile values are written first and read back from the
// same file name, with a null file name as a separate profile.
class SystemUtils : public LibraryTest {};

TEST_F(SystemUtils, ProgramStartsBeepsAndDebugTextAreHandedToTheSystem) {
  w16::TakeEvents();
  EXPECT_TRUE(RunProgram("true"));
  EXPECT_FALSE(RunProgram(""));
  Beep();
  DebugMessage("%s=%d", "count", 3);
  EXPECT_EQ(w16::TakeEvents(),
            (std::vector<std::string>{"WinExec \"true\"", "MessageBeep -1", "OutputDebugString \"count=3\""}));
}

TEST_F(SystemUtils, FontCharacterSizes) {
  HWND w = CreateWindowEx(0, "kvFrameClass", "t", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0, kvInstance, nullptr);
  int width = 0, height = 0;
  // 24 points of 1/72 inch at 96 pixels per inch give 24 * 96 / 72 = 32.
  kvFont big(24, kvSWISS, kvNORMAL, kvNORMAL, 0);  // 32 pixels at 96 per inch
  EXPECT_EQ(GetFontCharSize(w, &width, &height, &big), 32);
  EXPECT_EQ(width, 16);
  EXPECT_EQ(height, 32);
  HDC dc = GetDC(w);
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  ReleaseDC(w, dc);
  // A null height and a null font are both accepted; the result is still the line height.
  EXPECT_EQ(GetFontCharSize(w, &width, nullptr, nullptr), tm.tmHeight + tm.tmExternalLeading);
  EXPECT_EQ(width, tm.tmAveCharWidth);
  DestroyWindow(w);
}

TEST_F(SystemUtils, ProfileTextsAndNumbers) {
  char* text = nullptr;
  EXPECT_EQ(ReadProfileText("Quorvel", "Absent", &text, "q.ini"), 0);
  EXPECT_TRUE(WriteProfileText("Quorvel", "Name", "rules", "q.ini"));
  EXPECT_EQ(ReadProfileText("Quorvel", "Name", &text, "q.ini"), 1);
  EXPECT_STREQ(text, "rules");
  // A successful read gives the caller an array to free with delete[].
  delete[] text;
  EXPECT_EQ(ReadProfileText("Quorvel", "Name", &text, nullptr), 0);  // another profile
  // A section, key or file named by a text handed back in the scratch
  // buffer, which the read uses.
  for (int which = 0; which < 3; which++) {
    char* scratch = std::strcpy(ScratchBuffer(), which == 0 ? "Quorvel" : which == 1 ? "Name" : "q.ini");
    text = nullptr;
    EXPECT_EQ(ReadProfileText(which == 0 ? scratch : "Quorvel", which == 1 ? scratch : "Name", &text,
                              which == 2 ? scratch : "q.ini"),
              1)
        << which;
    EXPECT_STREQ(text, "rules");
    delete[] text;
  }

  WriteProfileFloat("S", "f", 1.25, nullptr);
  WriteProfileLong("S", "l", -70000, nullptr);
  WriteProfileInt("S", "i", 12, nullptr);
  WriteProfileText("S", "d", "$$default", nullptr);  // reads as absent
  double f = 0;
  int32_t l = 0;
  int16_t i = 0;
  EXPECT_EQ(ReadProfileFloat("S", "f", &f, nullptr), 1);
  EXPECT_EQ(ReadProfileLong("S", "l", &l, nullptr), 1);
  EXPECT_EQ(ReadProfileInt("S", "i", &i, nullptr), 1);
  EXPECT_EQ(f, 1.25);
  EXPECT_EQ(l, -70000);
  EXPECT_EQ(i, 12);
  EXPECT_EQ(ReadProfileInt("S", "d", &i, nullptr), 0);
  // A failed read leaves the target as it was, so the 12 of the earlier read stands.
  EXPECT_EQ(i, 12);
}

TEST_F(SystemUtils, TemporaryNamesFitTheBuffer) {
  char name[512];
  MakeTempFileName("kvt", name, sizeof name);
  EXPECT_NE(std::strstr(name, "kvt"), nullptr);
  char small[6];
  MakeTempFileName("kvt", small, sizeof small);
  // Six bytes hold five characters and the terminator, so the longer name is cut.
  EXPECT_EQ(std::strlen(small), 5u);
  std::remove(name);
  int major = 0, minor = 0;
  EXPECT_EQ(GetPlatformVersion(&major, &minor), 3);
  EXPECT_EQ(minor, 1);
  char platform[4];
  EXPECT_EQ(GetPlatformName(platform, sizeof platform), 1);
  EXPECT_STREQ(platform, "win");
}

TEST(ErrorQuestionDeathTest, NoEndsTheProgram) {
  w16::Reset();
  InitialiseLibrary(w16::Instance());
  // The answers are used up in order. The death test's statement runs in a child process, so this
  // process survives the "no" and still cleans up.
  ASSERT_TRUE(w16::LoadScript("msgbox yes\nmsgbox no\n"));
  ErrorQuestion("disk full", "Problem");  // yes: goes on
  EXPECT_DEATH(ErrorQuestion("disk full", "Problem"), "Fatal error: exiting");
  CleanUpLibrary();
}

}  // namespace
