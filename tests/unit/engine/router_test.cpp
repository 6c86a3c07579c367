// Routers: priority order and activity, dispatch and its errors, direct
// files, string sources and destinations, the file router, and the exit
// sequence.
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <string>
#include <vector>

#include "engine_fixture.h"

using enginetest::ExitCodes;
using enginetest::TextOf;
using enginetest::Writes;

namespace {

// Routers that the tests add are taken away again after each test.
class Routers : public enginetest::EngineTest {
  protected:
    // Unregistering repeats until it answers 0, so a name registered more than once goes away
    // completely and a name the test never added costs one call. A test that registers a router
    // under a new name must add the name here; otherwise this loop leaves it in the list.
    void TearDown() override
    {
        for (const char *name :
             {"low", "equal-a", "a", "b", "two", "reader", "cr", "one", "off", "canceller"}) {
            while (UnregisterRouter(name)) {
            }
        }
    }
};

// The callbacks below log here in the order they are called. TearDown does not empty it, so a test
// clears it before the calls whose order it compares.
std::vector<std::string> Events;

// The comparison yields exactly 1 or 0, and the 1 matters: a claim is tested against that value,
// not against nonzero.
int ClaimsDemo(const char *logicalName) { return std::strcmp(logicalName, "demo") == 0; }
int ClaimsDemoWithTwo(const char *logicalName) { return ClaimsDemo(logicalName) ? 2 : 0; }
int PrintA(const char *, const char *text)
{
    Events.push_back(std::string("A:") + text);
    return 1;
}
int PrintB(const char *, const char *text)
{
    Events.push_back(std::string("B:") + text);
    return 1;
}
int GetZ(const char *) { return 'z'; }
int GetCarriageReturn(const char *) { return '\r'; }

int ExitOne(int code)
{
    Events.push_back("exit one " + std::to_string(code));
    return 1;
}
// The router goes away while the exit sequence is walking the list, so the walk must not depend on
// this router's record after the call.
int ExitTwo(int code)
{
    Events.push_back("exit two " + std::to_string(code));
    UnregisterRouter("two"); // an exit function may remove its own router
    return 1;
}
int ExitCancelling(int)
{
    Events.push_back("cancel");
    CancelTermination();
    return 1;
}

// Reads until the first -1 and consumes that -1 too, so a string source is left one position past
// its end.
std::string ReadAll(const char *name)
{
    std::string text;
    for (int c = ReadCharFromLogicalName(name); c != -1; c = ReadCharFromLogicalName(name))
        text += (char)c;
    return text;
}

struct ioRouter *RouterNamed(const char *name)
{
    for (struct ioRouter *router = FirstRouter(); router != nullptr; router = router->next)
        if (std::strcmp(router->name, name) == 0) return router;
    return nullptr;
}

} // namespace

TEST_F(Routers, TheListStandsInDescendingPriorityNewestFirstAmongEquals)
{
    RegisterRouter("low", -5, ClaimsDemo, PrintA, nullptr, nullptr, nullptr);
    RegisterRouter("equal-a", 0, ClaimsDemo, PrintA, nullptr, nullptr, nullptr);
    std::vector<std::string> names;
    for (struct ioRouter *router = FirstRouter(); router != nullptr; router = router->next)
        names.push_back(router->name);
    EXPECT_EQ(names, (std::vector<std::string>{"capture", "equal-a", "string", "fileio", "low"}));
}

TEST_F(Routers, AWriteReachesOnlyTheFirstActiveRouterThatClaimsTheName)
{
    Events.clear();
    RegisterRouter("a", 50, ClaimsDemo, PrintA, nullptr, nullptr, nullptr);
    RegisterRouter("b", 50, ClaimsDemo, PrintB, nullptr, nullptr, nullptr);
    EXPECT_EQ(WriteToLogicalName("demo", "one"), 1);
    // Disabling keeps the router in the list: after EnableRouter it has its old place ahead of a
    // again, as "three" shows. Unregistering is final, and a second call for the same name answers
    // 0.
    EXPECT_EQ(DisableRouter("b"), 1);
    WriteToLogicalName("demo", "two");
    EXPECT_EQ(EnableRouter("b"), 1);
    WriteToLogicalName("demo", "three");
    EXPECT_EQ(UnregisterRouter("b"), 1);
    EXPECT_EQ(UnregisterRouter("b"), 0);
    EXPECT_EQ(DisableRouter("b"), 0);
    WriteToLogicalName("demo", "four");
    EXPECT_EQ(Events, (std::vector<std::string>{"B:one", "A:two", "B:three", "A:four"}));

    // A router claims a name only when its query answers exactly 1.
    RegisterRouter("two", 60, ClaimsDemoWithTwo, PrintB, nullptr, nullptr, nullptr);
    Events.clear();
    WriteToLogicalName("demo", "five");
    EXPECT_EQ(Events, std::vector<std::string>{"A:five"});

    // A claiming router without a print function is passed over by writes,
    // but still makes the name recognised.
    RegisterRouter("reader", 70, ClaimsDemo, nullptr, GetZ, nullptr, nullptr);
    Events.clear();
    WriteToLogicalName("demo", "six");
    EXPECT_EQ(Events, std::vector<std::string>{"A:six"});
    EXPECT_EQ(ReadCharFromLogicalName("demo"), 'z');
    UnregisterRouter("a");
    EXPECT_EQ(LogicalNameRecognized("demo"), 1);
    EXPECT_EQ(LogicalNameRecognized("nobody"), 0);
}

TEST_F(Routers, AnUnclaimedNameIsReportedAsRouterOne)
{
    EXPECT_EQ(WriteToLogicalName("nowhere", "text"), 0);
    EXPECT_EQ(TextOf("werror"),
              "[ROUTER1] Logical name nowhere was not recognized by any routers\n");
    // The report reaches the capture router in four writes. TextOf joins them, so only this
    // comparison notices when the pieces are cut differently.
    std::vector<std::string> pieces;
    for (const auto &write : Writes())
        pieces.push_back(write.text);
    EXPECT_EQ(pieces, (std::vector<std::string>{"[ROUTER1] ", "Logical name ", "nowhere",
                                                " was not recognized by any routers\n"}));

    Writes().clear();
    EXPECT_EQ(ReadCharFromLogicalName("nowhere"), -1);
    EXPECT_EQ(UnreadCharToLogicalName('x', "nowhere"), -1);
    EXPECT_EQ(TextOf("werror"),
              "[ROUTER1] Logical name nowhere was not recognized by any routers\n"
              "[ROUTER1] Logical name nowhere was not recognized by any routers\n");
}

TEST_F(Routers, AnUnclaimedWriteToWerrorIsDroppedSilently)
{
    // capture and fileio both claim werror, so both must be off to leave it unclaimed. A report
    // about werror would itself go to werror and be unclaimed in turn, which is why this case has
    // to stay silent.
    DisableRouter("capture");
    DisableRouter("fileio");
    EXPECT_EQ(WriteToLogicalName("werror", "lost"), 0);
    EXPECT_EQ(WriteToLogicalName("elsewhere", "lost too"), 0); // its ROUTER1 goes nowhere either
    EnableRouter("fileio");
    EnableRouter("capture");
    EXPECT_TRUE(Writes().empty());
}

TEST_F(Routers, CarriageReturnsArriveAsNewlines)
{
    RegisterRouter("cr", 50, ClaimsDemo, nullptr, GetCarriageReturn, nullptr, nullptr);
    EXPECT_EQ(ReadCharFromLogicalName("demo"), '\n');

    // Each carriage return is turned on its own, without joining a CR LF pair: the four characters
    // a, CR, LF, b come back as a, two newlines and b.
    BeginStringInput("cr-text", "a\r\nb", 0);
    EXPECT_EQ(ReadAll("cr-text"), "a\n\nb");
    EndStringInput("cr-text");

    FILE *file = std::tmpfile();
    std::fputs("x\ry", file);
    std::rewind(file);
    SetDirectLoadFile(file);
    // The address of the FILE serves as the logical name; it is matched as a pointer and not read
    // as text. Reaching the end does not clear the direct file, so it has to be reset before
    // fclose makes the pointer invalid.
    EXPECT_EQ(ReadAll((const char *)file), "x\ny");
    EXPECT_EQ(GetDirectLoadFile(), file);
    SetDirectLoadFile(nullptr);
    std::fclose(file);
}

TEST_F(Routers, DirectFilesAreRecognisedByIdentityBeforeAnyRouter)
{
    FILE *file = std::tmpfile();
    SetDirectSaveFile(file);
    // The 2 tells a direct write from one taken by a router, which answers 1, and from an
    // unclaimed one, which answers 0.
    EXPECT_EQ(WriteToLogicalName((const char *)file, "(defrule x =>)\n"), 2);
    EXPECT_EQ(GetDirectSaveFile(), file);
    SetDirectSaveFile(nullptr);
    EXPECT_TRUE(Writes().empty());

    std::rewind(file);
    SetDirectLoadFile(file);
    EXPECT_EQ(ReadCharFromLogicalName((const char *)file), '(');
    EXPECT_EQ(UnreadCharToLogicalName('(', (const char *)file), '(');
    EXPECT_EQ(ReadAll((const char *)file), "(defrule x =>)\n");
    SetDirectLoadFile(nullptr);
    std::fclose(file);
}

TEST_F(Routers, AStringSourceReadsToItsEndAndEveryReadCanBePushedBack)
{
    // Starting at 1 skips the a. Two characters and three reads at the end then take the position
    // from 1 to 6, since a read past the end counts too.
    ASSERT_EQ(BeginStringInput("source", "abc", 1), 1);
    EXPECT_EQ(ReadCharFromLogicalName("source"), 'b');
    EXPECT_EQ(ReadCharFromLogicalName("source"), 'c');
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(ReadCharFromLogicalName("source"), -1);
    EXPECT_EQ(FindStringStream("source")->position, 6);
    // Each pushback of -1 undoes one read past the end: 6, 5, 4, 3. A caller can thus return
    // whatever it read, the end included.
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(UnreadCharToLogicalName(-1, "source"), 1);
    EXPECT_EQ(FindStringStream("source")->position, 3); // back at the end of the text
    EXPECT_EQ(UnreadCharToLogicalName('c', "source"), 1);
    EXPECT_EQ(ReadCharFromLogicalName("source"), 'c');

    // A second source of that name is refused; the first keeps its place.
    EXPECT_EQ(BeginStringInput("source", "xyz", 0), 0);
    EXPECT_EQ(BeginStringOutput("source", nullptr, 0), 0);
    EXPECT_EQ(ReadCharFromLogicalName("source"), -1);
    EXPECT_EQ(EndStringInput("source"), 1);
    EXPECT_EQ(EndStringInput("source"), 0);
    EXPECT_EQ(FindStringStream("source"), nullptr);

    EXPECT_EQ(BeginStringInput("empty", nullptr, 5), 1);
    EXPECT_EQ(ReadCharFromLogicalName("empty"), -1);
    EndStringInput("empty");

    EXPECT_EQ(BeginStringInputRange("range", "abcdef", 2, 4), 1);
    EXPECT_EQ(ReadAll("range"), "cd");
    EndStringOutput("range"); // either end closes either kind
    EXPECT_EQ(FindStringStream("range"), nullptr);

    // Bytes above 127 come back as 0 to 255.
    BeginStringInput("high", "\xE9", 0);
    // Where char is signed, 0xE9 would come back as -23 without the conversion, and 0xFF as -1,
    // the same as the end of the input.
    EXPECT_EQ(ReadCharFromLogicalName("high"), 0xE9);
    EndStringInput("high");
}

TEST_F(Routers, AStringDestinationNeverWritesPastItsLastByte)
{
    char buffer[10];
    std::memset(buffer, '#', sizeof(buffer));
    // Of the 10 bytes, 9 hold text and one the terminator. The first write moves the position to
    // 6; the second has room for ghi only, yet the position counts its full length and becomes 12.
    // Once the position is past the room, a further write changes neither buffer nor position.
    ASSERT_EQ(BeginStringOutput("dest", buffer, 10), 1);
    EXPECT_EQ(WriteToLogicalName("dest", "abcdef"), 1);
    EXPECT_EQ(WriteToLogicalName("dest", "ghijkl"), 1);
    EXPECT_EQ(std::string(buffer), "abcdefghi");
    EXPECT_EQ(FindStringStream("dest")->position, 12);
    WriteToLogicalName("dest", "m");
    EXPECT_EQ(std::string(buffer), "abcdefghi");
    EXPECT_EQ(FindStringStream("dest")->position, 12);

    // A destination reads nothing and pushes nothing back.
    EXPECT_EQ(ReadCharFromLogicalName("dest"), -1);
    EXPECT_EQ(UnreadCharToLogicalName('a', "dest"), 0);
    EXPECT_EQ(EndStringOutput("dest"), 1);

    // A short text leaves the rest of the room zeroed and the text terminated.
    std::memset(buffer, '#', sizeof(buffer));
    BeginStringOutput("dest", buffer, 10);
    WriteToLogicalName("dest", "abc");
    EXPECT_EQ(std::string(buffer), "abc");
    EXPECT_EQ(buffer[8], '\0');
    EndStringOutput("dest");

    // Writing to a source changes nothing.
    BeginStringInput("src", "text", 0);
    EXPECT_EQ(WriteToLogicalName("src", "more"), 1);
    EXPECT_EQ(ReadAll("src"), "text");
    EndStringInput("src");
}

TEST_F(Routers, TheStringRouterAskedForAMissingStreamIsAnInternalError)
{
    struct ioRouter *router = RouterNamed("string");
    ASSERT_NE(router, nullptr);
    // Calling the router's functions directly skips its query; through ReadCharFromLogicalName the
    // name would be unclaimed and get the "not recognized" message instead.
    EXPECT_EQ(router->getCharacter("no-such-stream"), -1);
    EXPECT_EQ(router->ungetCharacter('a', "no-such-stream"), 0);
    EXPECT_EQ(router->print("no-such-stream", "text"), 1);
    std::string error = TextOf("werror");
    for (const char *id : {"ID = ROUTER1\n", "ID = ROUTER2\n", "ID = ROUTER3\n"})
        EXPECT_NE(error.find(id), std::string::npos) << id;
    // Each internal error asks for an exit with code 5. The fixture records the codes and the
    // process runs on, so one test can collect three.
    EXPECT_EQ(ExitCodes(), (std::vector<int>{5, 5, 5}));
}

TEST_F(Routers, TheFileRouterServesOpenedFilesAndTheStandardNames)
{
    for (const char *name :
         {"stdout", "stdin", "wtrace", "wdialog", "wnelko", "wdisplay", "werror", "wwarning"}) {
        EXPECT_EQ(IsOpenLogicalName(name), 1) << name; // open refuses these names
    }
    EXPECT_EQ(FileOfLogicalName("stdin"), stdin);
    EXPECT_EQ(FileOfLogicalName("wwarning"), stdout);
    EXPECT_EQ(IsOpenLogicalName("data"), 0);
    EXPECT_EQ(CloseEveryFile(), 0);

    char path[] = "/tmp/routertestXXXXXX";
    int descriptor = mkstemp(path);
    ASSERT_GE(descriptor, 0);
    close(descriptor);
    std::string logicalName = "data";
    ASSERT_EQ(OpenFileUnderName(path, "w", logicalName.c_str()), 1);
    logicalName = "changed"; // the file router keeps its own copy of the name
    EXPECT_EQ(IsOpenLogicalName("data"), 1);
    EXPECT_EQ(WriteToLogicalName("data", "line one\n"), 1);
    EXPECT_EQ(CloseFileUnderName("data"), 1);
    EXPECT_EQ(CloseFileUnderName("data"), 0);

    ASSERT_EQ(OpenFileUnderName(path, "r", "input"), 1);
    EXPECT_EQ(ReadCharFromLogicalName("input"), 'l');
    EXPECT_EQ(UnreadCharToLogicalName('l', "input"), 'l');
    EXPECT_EQ(ReadAll("input"), "line one\n");
    EXPECT_EQ(CloseEveryFile(), 1);
    EXPECT_EQ(IsOpenLogicalName("input"), 0);

    EXPECT_EQ(OpenFileUnderName("/nonexistent-dir/file", "r", "missing"), 0);
    EXPECT_EQ(IsOpenLogicalName("missing"), 0);
    std::remove(path);
}

TEST_F(Routers, TheExitSequenceRunsEveryActiveExitFunctionThenEndsTheProcess)
{
    Events.clear();
    RegisterRouter("one", 30, ClaimsDemo, nullptr, nullptr, nullptr, ExitOne);
    RegisterRouter("two", 20, ClaimsDemo, nullptr, nullptr, nullptr, ExitTwo);
    RegisterRouter("off", 10, ClaimsDemo, nullptr, nullptr, nullptr, ExitOne);
    DisableRouter("off");

    char path[] = "/tmp/routerexitXXXXXX";
    int descriptor = mkstemp(path);
    ASSERT_GE(descriptor, 0);
    close(descriptor);
    ASSERT_EQ(OpenFileUnderName(path, "w", "log"), 1);

    // The call returns because the fixture records the exit code. Priorities 30 and 20 fix the
    // order of the two events. The router off shares its exit function with one, so a call to it
    // would show as a second "exit one 4".
    TerminateEngine(4);
    EXPECT_EQ(Events, (std::vector<std::string>{"exit one 4", "exit two 4"}));
    EXPECT_EQ(RouterNamed("two"), nullptr);
    EXPECT_EQ(IsOpenLogicalName("log"), 0); // the file router closed its files
    EXPECT_EQ(ExitCodes(), std::vector<int>{4});
    std::remove(path);

    // An exit function that cancels keeps the process alive, once.
    RegisterRouter("canceller", 40, ClaimsDemo, nullptr, nullptr, nullptr, ExitCancelling);
    Events.clear();
    // canceller runs first at 40, yet one at 30 is still called: cancelling withholds the final
    // exit, not the rest of the sequence. The router two has removed itself, so it logs nothing.
    TerminateEngine(-1);
    EXPECT_EQ(Events, (std::vector<std::string>{"cancel", "exit one -1"}));
    EXPECT_EQ(ExitCodes(), std::vector<int>{4});
    UnregisterRouter("canceller");
    // The cancellation does not carry over: with canceller gone, the sequence ends with its exit
    // code again.
    TerminateEngine(2);
    EXPECT_EQ(ExitCodes(), (std::vector<int>{4, 2}));
}
