// The help client: native help with ".hlp" added only when missing, on the
// top frame's window; the viewer over DDE with its commands, its start, the
// wait for it (pausing between attempts) and the time-out message; and the
// viewer ending the conversation.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kvhelp.h"
#include "kvlist.h"
#include "kvwintest.h"

namespace {

using Strings = std::vector<std::string>;

Strings Events(const char* prefix) {
  Strings matching;
  for (const std::string& event : w16::TakeEvents())
    if (event.rfind(prefix, 0) == 0) matching.push_back(event);
  return matching;
}

class NativeHelp : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    app = new ScriptedApp();
    frame = new NotingFrame(nullptr, "Quorvel", 10, 10, 300, 200);
    app->topFrame = frame;
    w16::TakeEvents();
  }
  void TearDown() override {
    app->topFrame = nullptr;
    delete frame;
    delete app;
    LibraryTest::TearDown();
  }
  ScriptedApp* app = nullptr;
  NotingFrame* frame = nullptr;
};

TEST_F(NativeHelp, TheFileOpensAtItsContentsOnTheTopFramesWindow) {
  kvHelpInstance help(true);
  EXPECT_EQ(help.kindId, kvKIND_HELP_INSTANCE);
  EXPECT_EQ(help.Prepare("quorvel", 0), 1);
  EXPECT_EQ(help.hostName, nullptr);
  EXPECT_EQ(help.serverNumber, -1);
  w16::SetTrace(true);
  EXPECT_EQ(help.OpenHelpFile(nullptr), 1);
  Strings calls;
  for (const std::string& call : w16::TakeTrace())
    if (call.rfind("WinHelp", 0) == 0) calls.push_back(call);
  w16::SetTrace(false);
  EXPECT_EQ(calls, Strings({"WinHelp(" + std::to_string(frame->Handle()) + ", \"quorvel.hlp\", 3, 0)"}));
  EXPECT_EQ(Events("WinHelp"), Strings({"WinHelp \"quorvel.hlp\" 3 0"}));
}

TEST_F(NativeHelp, HlpIsAddedOnlyWhenTheNameDoesNotEndInIt) {
  struct Case {
    const char* name;
    const char* opened;
  } cases[] = {
      {"quorvel", "quorvel.hlp"},       {"manual.hlp", "manual.hlp"}, {"MANUAL.HLP", "MANUAL.HLP.hlp"},
      {"hlp", "hlp.hlp"},               {".hlp", ".hlp"},             {"dir/guide.Hlp", "dir/guide.Hlp.hlp"},
  };
  kvHelpInstance help(true);
  for (const Case& c : cases) {
    EXPECT_EQ(help.OpenHelpFile(c.name), 1);
    EXPECT_EQ(Events("WinHelp"), Strings({std::string("WinHelp \"") + c.opened + "\" 3 0"})) << c.name;
  }
}

TEST_F(NativeHelp, ContextsAndKeywordsGoToTheWindowSystemButSectionsDoNot) {
  kvHelpInstance help(true);
  help.Prepare("quorvel", 0);
  EXPECT_EQ(help.ShowContents(), 1);
  EXPECT_EQ(help.ShowContext(42), 1);
  EXPECT_EQ(help.KeywordSearch("defrule"), 1);
  EXPECT_EQ(help.ShowSection(3), 0);
  EXPECT_EQ(Events("WinHelp"), Strings({"WinHelp \"quorvel.hlp\" 3 0", "WinHelp \"quorvel.hlp\" 1 42",
                                       "WinHelp \"quorvel.hlp\" 261 \"defrule\""}));
  EXPECT_EQ(help.Quit(), 1);  // no conversation to end
}

TEST_F(NativeHelp, WithoutAFileOrATopFrameNothingIsShown) {
  kvHelpInstance unnamed(true);
  EXPECT_EQ(unnamed.ShowContents(), 0);
  EXPECT_EQ(unnamed.OpenHelpFile(nullptr), 1);  // reported done all the same
  kvHelpInstance help(true);
  help.Prepare("quorvel", 0);
  app->topFrame = nullptr;
  EXPECT_EQ(help.ShowContents(), 0);
  EXPECT_EQ(help.ShowContext(1), 0);
  EXPECT_TRUE(Events("WinHelp").empty());
}

// ---- the viewer ----

// A viewer in this process: the service "4000" with the topic "KVHELP",
// noting the commands it is sent.
class Viewer : public kvDDEServer {
 public:
  class Connection : public kvDDEConnection {
   public:
    explicit Connection(Viewer* viewer) : viewer(viewer) {}
    int16_t OnExecute(const char*, char* data, int32_t, int16_t) override {
      viewer->commands.push_back(data);
      return 1;
    }
    Viewer* viewer;
  };
  Viewer() { Create("4000"); }
  kvGenericConnection* OnAcceptConnection(const char* topic) override {
    topics.push_back(topic);
    delete doomed;
    doomed = nullptr;
    if (kvHelpInstance* inner = nested) {
      nested = nullptr;
      inner->ShowContents();
    }
    last = new Connection(this);
    return last;
  }
  Strings commands;
  Strings topics;
  Connection* last = nullptr;
  // A help client that the next connection deletes, and one that it sends
  // a command.
  kvHelpInstance* doomed = nullptr;
  kvHelpInstance* nested = nullptr;
};

class NotingHelp : public kvHelpInstance {
 public:
  NotingHelp() : kvHelpInstance(false) {}
  void OnQuit() override {
    quits++;
    if (quitOnQuit) Quit();
    if (leaveOnQuit) delete this;
  }
  int quits = 0;
  bool quitOnQuit = false;
  bool leaveOnQuit = false;
};

// The wait for the viewer runs on a clock that each pause moves on by a
// second, so it lasts no time.
int64_t fakeSeconds = 0;
int pauses = 0;
Viewer** viewerToStart = nullptr;
int startAtPause = -1;

int64_t FakeSeconds() { return fakeSeconds; }
void FakePause(int milliseconds) {
  EXPECT_GT(milliseconds, 0);
  pauses++;
  fakeSeconds++;
  if (viewerToStart && pauses == startAtPause) *viewerToStart = new Viewer();
}

class ViewerHelp : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    StartDDE();
    saved = kvHelpWait;
    kvHelpWait = kvHelpWaiting{FakeSeconds, FakePause};
    fakeSeconds = 1000;
    pauses = 0;
    viewerToStart = nullptr;
    startAtPause = -1;
    // A "kvhelp" that does nothing, so that starting the viewer starts no
    // real program.
    path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (std::string(KV_TEST_PROGRAMS) + ":" + path).c_str(), 1);
    w16::TakeEvents();
  }
  void TearDown() override {
    setenv("PATH", path.c_str(), 1);
    kvHelpWait = saved;
    LibraryTest::TearDown();
  }
  // A help client for the viewer, with its file, that a test deletes.
  static NotingHelp* NewHelp() {
    auto* help = new NotingHelp();
    help->Prepare("quorvel", 0);
    return help;
  }
  kvHelpWaiting saved{};
  std::string path;
};

TEST_F(ViewerHelp, CommandsGoToTheRunningViewer) {
  Viewer viewer;
  NotingHelp help;
  EXPECT_EQ(help.Prepare("quorvel", 12), 1);
  EXPECT_STREQ(help.hostName, "dummy");
  EXPECT_EQ(help.serverNumber, 12);
  EXPECT_EQ(help.OpenHelpFile(nullptr), 1);
  EXPECT_EQ(help.connected, 1);
  EXPECT_EQ(help.serverNumber, 4000);
  EXPECT_EQ(help.ShowContents(), 1);
  EXPECT_EQ(help.ShowSection(3), 1);
  EXPECT_EQ(help.ShowContext(77), 1);
  EXPECT_EQ(help.KeywordSearch("fuzzy sets"), 1);
  EXPECT_EQ(help.OpenHelpFile("guide"), 1);
  EXPECT_EQ(viewer.commands, Strings({"f quorvel", "s -1", "s 3", "b 77", "k fuzzy sets", "f guide"}));
  EXPECT_EQ(viewer.topics, Strings({"KVHELP"}));  // one conversation for all
  EXPECT_EQ(pauses, 0);
  EXPECT_TRUE(Events("WinExec").empty());  // running already: not started

  EXPECT_EQ(help.Quit(), 1);
  EXPECT_EQ(help.connected, 0);
  EXPECT_EQ(help.connection, nullptr);
  EXPECT_EQ(help.quits, 0);
  EXPECT_EQ(help.ShowContents(), 1);  // connects again
  EXPECT_EQ(viewer.topics.size(), 2u);
}

TEST_F(ViewerHelp, TheViewerEndingTheConversationLeavesTheClientUnconnected) {
  Viewer viewer;
  NotingHelp help;
  help.Prepare("quorvel", 0);
  help.ShowContents();
  ASSERT_NE(viewer.last, nullptr);
  viewer.last->Disconnect();
  delete viewer.last;
  EXPECT_EQ(help.quits, 1);
  EXPECT_EQ(help.connected, 0);
  EXPECT_EQ(help.connection, nullptr);
  EXPECT_EQ(help.serverNumber, -1);
  EXPECT_EQ(help.ShowSection(1), 1);
  EXPECT_EQ(viewer.commands, Strings({"s -1", "s 1"}));
}

TEST_F(ViewerHelp, AHelpClientThatTheViewerDeletesWhileConnectingSendsNothing) {
  Viewer viewer;
  NotingHelp* help = NewHelp();
  viewer.doomed = help;
  EXPECT_EQ(help->ShowContents(), 0);
  EXPECT_EQ(viewer.topics, Strings({"KVHELP"}));
  EXPECT_TRUE(viewer.commands.empty());
  EXPECT_EQ(viewer.connections->Number(), 0);  // the conversation was ended
  EXPECT_TRUE(w16::TakeEvents().empty());      // and the viewer not started
}

TEST_F(ViewerHelp, AHelpClientThatOnQuitDeletesIsLeftAlone) {
  Viewer viewer;
  NotingHelp* help = NewHelp();
  help->leaveOnQuit = true;
  EXPECT_EQ(help->ShowContents(), 1);
  ASSERT_NE(viewer.last, nullptr);
  EXPECT_EQ(viewer.last->Disconnect(), 1);
  delete viewer.last;
}

TEST_F(ViewerHelp, AHelpClientMayQuitWhenTheViewerQuits) {
  Viewer viewer;
  NotingHelp help;
  help.Prepare("quorvel", 0);
  help.quitOnQuit = true;
  EXPECT_EQ(help.ShowContents(), 1);
  ASSERT_NE(viewer.last, nullptr);
  EXPECT_EQ(viewer.last->Disconnect(), 1);
  delete viewer.last;
  EXPECT_EQ(help.quits, 1);
  EXPECT_EQ(help.connected, 0);
  EXPECT_EQ(help.connection, nullptr);
  EXPECT_EQ(help.connections->Number(), 0);
}

// A command that the viewer's accept handler sends makes a second
// conversation; neither calls back once the help client is gone.
TEST_F(ViewerHelp, NoConversationOfADeletedHelpClientCallsItBack) {
  Viewer viewer;
  NotingHelp* help = NewHelp();
  viewer.nested = help;
  EXPECT_EQ(help->ShowContents(), 1);
  EXPECT_EQ(viewer.commands, Strings({"s -1", "s -1"}));
  EXPECT_EQ(help->connections->Number(), 2);
  delete help;
  EXPECT_EQ(viewer.connections->Number(), 2);
}

// The conversation the accept handler's own command made first is no longer
// the client's: its end leaves the client on the one it uses, which Quit ends.
TEST_F(ViewerHelp, TheViewerEndingAConversationNoLongerUsedLeavesTheCurrentOne) {
  Viewer viewer;
  NotingHelp help;
  help.Prepare("quorvel", 0);
  viewer.nested = &help;
  EXPECT_EQ(help.ShowContents(), 1);
  kvHelpConnection* current = help.connection;
  ASSERT_NE(current, nullptr);
  ASSERT_EQ(viewer.connections->Number(), 2);
  auto* older = static_cast<kvGenericConnection*>(viewer.connections->Head()->Payload());
  ASSERT_NE(older, viewer.last);
  EXPECT_EQ(older->Disconnect(), 1);
  delete older;
  EXPECT_EQ(help.quits, 0);
  EXPECT_EQ(help.connected, 1);
  EXPECT_EQ(help.connection, current);
  EXPECT_EQ(help.serverNumber, 4000);
  EXPECT_EQ(help.ShowSection(2), 1);
  EXPECT_EQ(viewer.topics.size(), 2u);  // sent on the current conversation
  EXPECT_EQ(help.Quit(), 1);
  EXPECT_EQ(viewer.connections->Number(), 0);  // and that one ended too
  EXPECT_EQ(viewer.commands, Strings({"s -1", "s -1", "s 2"}));
}

TEST_F(ViewerHelp, AViewerThatDoesNotAnswerTimesOutAfterThirtySeconds) {
  NotingHelp help;
  help.Prepare("quorvel", 0);
  // The time-out message is the library's own message dialog with OK.
  std::string dump = ::testing::TempDir() + "help-timeout.dump";
  ASSERT_TRUE(w16::LoadScript("dump \"" + dump + "\"\nclick \"Message\"/\"OK\"\n"));
  EXPECT_EQ(help.ShowContents(), 0);
  EXPECT_EQ(help.connected, 0);
  EXPECT_EQ(pauses, 30);  // tried with a pause between, up to 29 seconds after the start
  EXPECT_EQ(w16::TakeEvents(), Strings({"WinExec \"kvhelp -server 4000\""}));
  EXPECT_EQ(w16::ScriptRemaining(), 0u);
  std::ifstream in(dump);
  std::string shown((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(shown.find("text \"Connection to kvHelp timed out in 30 seconds\""), std::string::npos) << shown;
  kvHelpInstance unnamed(false);
  EXPECT_EQ(unnamed.Connect(), 0);  // no file: not tried
  EXPECT_EQ(pauses, 30);
}

TEST_F(ViewerHelp, AViewerThatStartsWhileTheClientWaitsIsUsed) {
  Viewer* started = nullptr;
  viewerToStart = &started;
  startAtPause = 3;
  NotingHelp help;
  help.Prepare("quorvel", 0);
  EXPECT_EQ(help.OpenHelpFile(nullptr), 1);
  EXPECT_EQ(pauses, 3);
  ASSERT_NE(started, nullptr);
  EXPECT_EQ(started->commands, Strings({"f quorvel"}));
  EXPECT_EQ(Events("WinExec"), Strings({"WinExec \"kvhelp -server 4000\""}));
  EXPECT_EQ(help.Connect(), 0);  // connected already
  delete started;
}

}  // namespace
