// The library's shared functions: strings, ids, numbers, paths, matching.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kvlist.h"
#include "kvutils.h"

namespace {

// Checks free functions that need no window, mostly through tables of inputs and expected results.
// Texts come back in different ways that callers must respect: in a buffer passed with its size,
// as a new array the caller frees, or, as with IntToText, in a buffer the next call overwrites.
// The id counters outlast a single test, so later ids are compared with the first one taken.
TEST(Utils, StripMenuCodes) {
  struct Case {
    const char* label;
    const char* stripped;
  } cases[] = {
      {"&File", "File"}, {"Fish && &Chips", "Fish & Chips"}, {"&Open...\tCtrl+O", "Open..."},
      {"end&", "end"},   {"", ""},
  };
  for (const Case& c : cases) {
    char out[64];
    // The result counts the characters written, without the terminator. A doubled & gives one, a
    // single & is dropped even at the end, and a tab cuts off the rest.
    EXPECT_EQ(StripMenuCodes(c.label, out, sizeof out), std::string(c.stripped).size()) << c.label;
    EXPECT_STREQ(out, c.stripped) << c.label;
  }
  char small[4];
  // Returns the 3 characters that fit beside the terminator, not the 6 of the whole text.
  EXPECT_EQ(StripMenuCodes("&Window", small, sizeof small), 3u);  // cut to fit
  EXPECT_STREQ(small, "Win");
}

TEST(Utils, PathParts) {
  // Both kinds of separator count within one path, and the last of either decides.
  EXPECT_STREQ(StripDirectory("c:\\dir/sub\\file.nlk"), "file.nlk");
  EXPECT_STREQ(StripDirectory("a/b/c"), "c");
  EXPECT_STREQ(StripDirectory("plain"), "plain");
  EXPECT_EQ(StripDirectory(nullptr), nullptr);
  EXPECT_STREQ(DirectoryOf("C:\\rules\\demo.nlk"), "C:\\rules");
  EXPECT_STREQ(DirectoryOf("/usr/lib/x"), "/usr/lib");
  EXPECT_EQ(DirectoryOf("/top"), nullptr);  // the only separator comes first
  EXPECT_EQ(DirectoryOf("bare.nlk"), nullptr);
  std::string deep(5000, 'd');
  deep += "/name";
  EXPECT_EQ(std::string(DirectoryOf(deep.c_str())), std::string(5000, 'd'));  // long paths are not cut
  EXPECT_TRUE(IsAbsolutePath("\\x"));
  EXPECT_TRUE(IsAbsolutePath("c:x"));
  EXPECT_FALSE(IsAbsolutePath("x/y"));
}

TEST(Utils, NumberTexts) {
  int16_t n = 12;
  // Empty and null texts leave the number as it was, so a caller can preset a default.
  TextToInt("", n);
  TextToInt(nullptr, n);
  EXPECT_EQ(n, 12);
  TextToInt("-34", n);
  EXPECT_EQ(n, -34);
  int32_t l = 0;
  TextToLong("70000", l);
  EXPECT_EQ(l, 70000);
  double d = 0;
  TextToDouble("2.5", d);
  EXPECT_EQ(d, 2.5);
  float f = 7.0f;
  TextToFloat("", f);
  TextToFloat(nullptr, f);
  EXPECT_EQ(f, 7.0f);
  TextToFloat("-0.25", f);
  EXPECT_EQ(f, -0.25f);

  const char* first = IntToText(5);
  EXPECT_STREQ(first, "5");
  IntToText(-77);
  EXPECT_STREQ(first, "-77");  // the next call overwrites the buffer
  // INT_MIN has no positive counterpart in an int, so changing the sign first would overflow.
  EXPECT_STREQ(LongToText(INT_MIN), "-2147483648");
  EXPECT_STREQ(RealToText(1.5f), "1.50");
  // 1e300 has 301 digits before the point, and .00 adds 3.
  EXPECT_EQ(std::string(DoubleToText(1e300)).size(), 301u + 3u);  // the whole number, not cut
}

TEST(Utils, WildcardMatch) {
  // With sixty letters and no b, a matcher that tried every placement of the last pattern's seven
  // a's would face about 386 million before giving up.
  const std::string manyAs(60, 'a');
  // Stars at the end may match nothing, as in ab** against ab, yet a lone star does not match an
  // empty text.
  struct Case {
    const char* pattern;
    const char* text;
    bool match;
  } cases[] = {
      {"*.nlk", "demo.nlk", true},   {"*.nlk", "DEMO.NLK", false}, {"d?mo", "demo", true},
      {"d?mo", "dmo", false},        {"d?mo", "deemo", false},     {"*", "x", true},
      {"a*b*c", "aXXbYYc", true},    {"a*b*c", "aXXbYY", false},   {"ab**", "ab", true},
      {"", "x", false},              {"*", "", false},             {"*a*a*a*a*a*a*a*b", manyAs.c_str(), false},
  };
  for (const Case& c : cases) EXPECT_EQ(WildcardMatch(c.pattern, c.text), c.match) << c.pattern << " ~ " << c.text;
  EXPECT_TRUE(HasWildcards("a?"));
  EXPECT_FALSE(HasWildcards("ab"));
}

TEST(Utils, StringMatch) {
  // The first flag searches anywhere in the text and the second asks for the whole text; with
  // neither, only the length of the shorter is compared. Letter case is ignored in all three.
  EXPECT_TRUE(StringMatch("ell", "HELLO", true, false));
  EXPECT_FALSE(StringMatch("elx", "HELLO", true, false));
  EXPECT_TRUE(StringMatch("hello", "HELLO", false, true));
  EXPECT_FALSE(StringMatch("hell", "HELLO", false, true));
  EXPECT_TRUE(StringMatch("hell", "HELLO", false, false));  // agrees over the shorter
  EXPECT_FALSE(StringMatch("help", "HELLO", false, false));
}

TEST(Utils, Ids) {
  int32_t a = NewControlId();
  EXPECT_GE(a, 100);
  EXPECT_EQ(NewControlId(), a + 1);
  // Registering an id moves the counter past it and returns the next free one, which the last
  // NewControlId() then hands out.
  EXPECT_EQ(RegisterControlId(a + 10), a + 11);
  EXPECT_EQ(RegisterControlId(a), a + 11);  // below the counter: unchanged
  EXPECT_EQ(NewControlId(), a + 11);

  int32_t first = NewObjectId();
  EXPECT_GE(first, 1000000);  // far from the small numbers rule code uses
  EXPECT_EQ(NewObjectId(), first + 1);
}

TEST(Utils, FixedPlatformTextsFitTheCallersBuffer) {
  struct Case {
    int (*function)(char*, size_t);
    const char* text;
  } cases[] = {{GetPlatformName, "windows"}, {GetUserId, "user"}, {GetHostName, "unknown"}};
  for (const Case& c : cases) {
    // The short buffer holds 3 characters and the terminator, so windows becomes win, and the call
    // still returns 1.
    char whole[16], cut[4];
    EXPECT_EQ(c.function(whole, sizeof whole), 1);
    EXPECT_STREQ(whole, c.text);
    EXPECT_EQ(c.function(cut, sizeof cut), 1);
    EXPECT_EQ(std::string(cut), std::string(c.text, 3));
  }
}

TEST(Utils, DuplicateString) {
  char* copy = DuplicateString("abc");
  EXPECT_STREQ(copy, "abc");
  // The copy comes from new[] and belongs to the caller.
  delete[] copy;
  EXPECT_EQ(DuplicateString(nullptr), nullptr);
}

TEST(Utils, FilesAndPathLists) {
  std::string dir = ::testing::TempDir() + "kvutils_paths";
  std::string file = dir + "/found.txt";
  // Clears what an earlier run may have left, the file first because a directory must be empty to
  // be removed.
  RemoveFile(file.c_str());
  RemoveDirectory(dir.c_str());
  ASSERT_TRUE(MakeDirectory(dir.c_str()));
  EXPECT_TRUE(PathExists(dir.c_str()));
  EXPECT_FALSE(FileIsReadable(file.c_str()));
  FILE* f = std::fopen(file.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("one", f);
  std::fclose(f);
  EXPECT_TRUE(FileIsReadable(file.c_str()));
  EXPECT_FALSE(FileIsReadable(nullptr));

  std::string joined = dir + "/joined.txt";
  // The same file may be given twice: one and one make the 6 characters read back below.
  EXPECT_TRUE(ConcatenateFiles(file.c_str(), file.c_str(), joined.c_str()));
  std::string copied = dir + "/copied.txt";
  std::string renamed = dir + "/renamed.txt";
  // The copy goes to renamed.txt first and the rename moves it to copied.txt, so only copied.txt
  // remains.
  EXPECT_TRUE(CopyFile(joined.c_str(), renamed.c_str()));
  EXPECT_TRUE(RenameFile(renamed.c_str(), copied.c_str()));
  EXPECT_FALSE(RenameFile(renamed.c_str(), copied.c_str()));  // gone already
  EXPECT_FALSE(FileIsReadable(renamed.c_str()));
  f = std::fopen(copied.c_str(), "r");
  char text[16] = {0};
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::fread(text, 1, sizeof text - 1, f), 6u);
  std::fclose(f);
  EXPECT_STREQ(text, "oneone");
  EXPECT_FALSE(CopyFile((dir + "/missing").c_str(), copied.c_str()));

  kvStringList paths;
  // A semicolon and a space both separate entries, and a directory that does not exist is still
  // listed, which makes 3.
  setenv("KVUTILS_TEST_PATH", ("/nonexistent;" + dir + " /other").c_str(), 1);
  AddPathsFromVariable("KVUTILS_TEST_PATH", paths);
  EXPECT_EQ(paths.Number(), 3);
  AddDirectoryOfFile((dir + "/x.nlk").c_str(), paths);  // already there
  EXPECT_EQ(paths.Number(), 3);
  AddDirectoryOfFile("/OTHER/y.nlk", paths);  // the same letters in capitals: there too
  EXPECT_EQ(paths.Number(), 3);
  AddDirectoryOfFile("/third/z.nlk", paths);
  EXPECT_EQ(paths.Number(), 4);
  EXPECT_TRUE(PathInList("/THIRD", paths));
  // An entry has to agree in full, not just at its start.
  EXPECT_FALSE(PathInList("/thir", paths));
  const char* found = FindFileInPath("found.txt", paths);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(std::string(found), file);
  EXPECT_STREQ(FindFileInPath("/elsewhere/found.txt", paths), file.c_str());  // only the name counts
  EXPECT_EQ(FindFileInPath("absent.txt", paths), nullptr);

  // The directory can be removed only once it is empty, so any further file this test creates has
  // to be added here.
  for (const std::string& p : {file, joined, copied}) EXPECT_TRUE(RemoveFile(p.c_str()));
  EXPECT_TRUE(RemoveDirectory(dir.c_str()));
}

TEST(Utils, SlashConversions) {
  // The text is changed in place, so it must be an array and not a literal. ToForwardSlashes also
  // turns capitals into small letters.
  char a[] = "C:\\Dir\\File";
  ToForwardSlashes(a);
  EXPECT_STREQ(a, "c:/dir/file");
  char b[] = "a/b/c";
  ToBackslashes(b);
  EXPECT_STREQ(b, "a\\b\\c");
}

}  // namespace
