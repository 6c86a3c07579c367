// filecom_test.cpp: what the dribble transcript records and when, batch
// string sources, and the -f option, with the output captured below the
// dribble and batch routers.
#include <cstdio>
#include <string>

#include "language_fixture.h"

namespace {

// Records what reaches a low-priority output router and compares it with what the transcript and
// batch routers above it did to the same text. The fixture swaps the inherited capture router for
// this one, and the tests then write to logical names, read from stdin through batch sources, or
// run whole batch files. The transcript is read back from disk, mostly after it has been closed,
// because text can be pending before that.
int CaptureOutput(const char *logicalName)
{
    std::string name = logicalName;
    return (name == "stdout") || (name == "werror") || (name == "wdisplay") || (name == "wnelko");
}

// Notes the text together with its logical name, in order of arrival, and returns 1 as the
// printing router.
int CapturePrint(const char *logicalName, const char *text)
{
    enginetest::Writes().push_back({logicalName, text});
    return 1;
}

std::string FileText(const char *path)
{
    std::string text;
    FILE *file = std::fopen(path, "r");
    // A marker text keeps a file that cannot be opened apart from an empty transcript.
    if (file == nullptr) return "<unreadable>";
    int c;
    while ((c = std::fgetc(file)) != EOF) text += (char)c;
    std::fclose(file);
    return text;
}

void WriteFile(const char *path, const char *text)
{
    FILE *file = std::fopen(path, "w");
    std::fputs(text, file);
    std::fclose(file);
}

// Reads through the router system rather than from a file, so the active batch source supplies the
// characters and they are echoed.
std::string ReadStdin(int count)
{
    std::string text;
    for (int i = 0; i < count; i++) text += (char)ReadCharFromLogicalName("stdin");
    return text;
}

// The whole engine, with the test capture moved below the routers of this
// module (dribble 40, batch 20). Tests run in parallel in one folder, so
// each names its files after itself.
class FileCommandTest : public enginetest::LanguageTest {
  protected:
    void SetUp() override
    {
        // The base set-up comes first because it registers the capture router that is removed
        // next. At priority 10 the replacement sits below batch and dribble, so it sees output
        // after they have had their turn.
        LanguageTest::SetUp();
        UnregisterRouter("capture");
        RegisterRouter("capture-below", 10, CaptureOutput, CapturePrint, nullptr, nullptr, nullptr);
        std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        first_ = test + "-first.txt";
        second_ = test + "-second.txt";
    }
    void TearDown() override
    {
        // The transcript and the batch sources are closed before their files are removed; some
        // platforms refuse to delete a file that is open.
        DribbleOff();
        RemoveAllBatchSources();
        std::remove(first_.c_str());
        std::remove(second_.c_str());
    }
    const char *First() const { return first_.c_str(); }
    const char *Second() const { return second_.c_str(); }

  private:
    std::string first_;
    std::string second_;
};

} // namespace

TEST_F(FileCommandTest, CommandTextIsHeldBackUntilItIsComplete)
{
    ASSERT_EQ(DribbleOn(Second()), 1);
    ASSERT_EQ(OpenBatchString("typed", "ab\bcx\n", 0), 1);
    // A count of 0 or more means a command is being typed, so its text is held back and can still
    // be edited. At -1 no command is pending, and the next write puts the held text into the file.
    CommandInputCount = 0;
    WriteToLogicalName("wnelko", "NELKO> ");
    EXPECT_EQ(ReadStdin(4), "ab\bc");
    // The x read and given back leaves the pending text as it was.
    EXPECT_EQ(ReadStdin(1), "x");
    // The character given back has to leave the pending text too, or reading it again would record
    // "acxx" instead of "acx".
    UnreadCharToLogicalName('x', "stdin");
    EXPECT_EQ(ReadStdin(2), "x\n");
    CommandInputCount = -1;
    WriteToLogicalName("werror", "[X1] oops\n");
    ASSERT_EQ(DribbleOff(), 1);
    // The backspace removed the b while the text was still pending, so neither character shows up
    // in the file.
    EXPECT_EQ(FileText(Second()), "NELKO> acx\n[X1] oops\n");
    // The router below dribble saw the prompt, the batch echo (whose line
    // took the backspace too) and the error.
    EXPECT_EQ(enginetest::TextOf("wnelko"), "NELKO> ");
    EXPECT_EQ(enginetest::TextOf("werror"), "[X1] oops\n");
    EXPECT_EQ(enginetest::TextOf("stdout"), "acx\n");
    EXPECT_EQ(DribbleActive(), 0);
}

TEST_F(FileCommandTest, ANewTranscriptClosesTheOldOne)
{
    CommandInputCount = -1;
    ASSERT_EQ(DribbleOn(First()), 1);
    WriteToLogicalName("stdout", "one\n");
    ASSERT_EQ(DribbleOn(Second()), 1);
    WriteToLogicalName("stdout", "two\n");
    EXPECT_EQ(FileText(First()), "one\n");
    // A transcript that cannot be created leaves none open.
    EXPECT_EQ(DribbleOn("no-such-folder/x.txt"), 0);
    EXPECT_EQ(DribbleActive(), 0);
    EXPECT_EQ(FileText(Second()), "two\n");
    // Turning the transcript off succeeds even when none is open.
    EXPECT_EQ(DribbleOff(), 1);
}

TEST_F(FileCommandTest, TheEngineEndWritesThePendingText)
{
    // The variable is static so that the hook, a lambda without captures, can use it.
    static int statuses = 0;
    // Each call appends a digit, 2 for on and 1 for off. One start gives 0 * 10 + 1 + 1 = 2, and
    // one stop then gives 2 * 10 + 0 + 1 = 21.
    SetDribbleStatusHook([](int on) { statuses = statuses * 10 + on + 1; });
    ASSERT_EQ(DribbleOn(Second()), 1);
    CommandInputCount = 0;
    WriteToLogicalName("stdout", "(unfinished");
    TerminateEngine(0);
    EXPECT_EQ(FileText(Second()), "(unfinished");
    DribbleOff();
    EXPECT_EQ(statuses, 21);
    SetDribbleStatusHook(nullptr);
}

TEST_F(FileCommandTest, BatchSourcesStackAndQueue)
{
    ASSERT_EQ(OpenBatchString("bottom", "b\n", 0), 1);
    // A string source name that is already in use is refused, so "again" never appears in the
    // input.
    ASSERT_EQ(OpenBatchString("bottom", "again\n", 0), 0);
    ASSERT_EQ(OpenBatchString("queued", "q\n", 1), 1);
    // A last argument of 0 puts a source on top, to be read at once, and 1 puts it behind the
    // others. The order is therefore top, bottom, queued.
    ASSERT_EQ(OpenBatchString("top", "t\n", 0), 1);
    std::string read;
    int c;
    while ((c = ReadBatchChar("stdin", 1)) != -1) read += (char)c;
    EXPECT_EQ(read, "t\nb\nq\n");
    EXPECT_EQ(BatchActive(), 0);
    // Reading a source to its end also closes its string stream.
    EXPECT_EQ(FindStringStream("top"), nullptr);
    EXPECT_EQ(enginetest::TextOf("stdout"), "t\nb\nq\n");
}

TEST_F(FileCommandTest, TheBatchLoopRunsAFileToItsEnd)
{
    // The inner batch command stacks the second file above the rest of the first, so (- 5 1) runs
    // before (* 2 3).
    std::string inner = std::string("(batch \"") + Second() + "\")";
    WriteFile(First(), ("(+ 1 2)\n" + inner + "\n(* 2 3)").c_str());
    WriteFile(Second(), "(- 5 1)\n");
    RunBatchFileCommands(First());
    // The last command has no newline after it. It still runs at the end of the file, and its
    // result follows the echoed text directly.
    EXPECT_EQ(enginetest::TextOf("stdout"),
              "(+ 1 2)\n3\n" + inner + "\nTRUE\n(- 5 1)\n4\n(* 2 3)6\n");
    EXPECT_EQ(BatchActive(), 0);
}

TEST_F(FileCommandTest, TheFOptionQueuesBatchFilesInOrder)
{
    WriteFile(First(), "1\n");
    WriteFile(Second(), "2\n");
    std::string firstName = First(), secondName = Second();
    char program[] = "nelko", f[] = "-f";
    // The option code takes writable char pointers, so they point into the two strings, which have
    // to outlive the calls.
    char *one = firstName.data(), *two = secondName.data();
    char *two_files[] = {program, f, one, f, two};
    ProcessCommandLineBatchOption(5, two_files);
    std::string read;
    int c;
    while ((c = ReadBatchChar("stdin", 1)) != -1) read += (char)c;
    EXPECT_EQ(read, "1\n2\n");

    // Here -f is the last argument, with no file name after it, which gives the error message and
    // queues nothing.
    char *dangling[] = {program, one, f};
    ProcessCommandLineBatchOption(3, dangling);
    EXPECT_EQ(enginetest::TextOf("werror"), "[SYSDEP1] No file found for -f option\n");
    char *too_few[] = {program, f};
    ProcessCommandLineBatchOption(2, too_few);
    EXPECT_EQ(BatchActive(), 0);
}
